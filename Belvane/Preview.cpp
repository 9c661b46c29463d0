/*
 * Builds the preview text from the two flag sets and the paths the shell layer reports. Each item
 * gets its path and then the word for its pending change, chosen by the same comparison that
 * ApplyItems makes, so the two must be changed together.
 */
#include "Belvane/Preview.h"

#include "platform/core/FileSystem.h"

namespace Belvane {

using namespace platform::shell;

namespace {

std::string PathOrNone(const std::string& path) { return path.empty() ? "(なし)" : path; }

} // namespace

const char* ChangeWord(int present, int option, bool hasPlace)
{
    // The place matters only for creation; an item that is present and not chosen reads as a
    // deletion whatever hasPlace says.
    if (!present && option)
        return hasPlace ? "作成\r\n" : "作成できません\r\n";
    if (present && !option)
        return "削除\r\n";
    return "変更なし\r\n";
}

std::string PreviewText(const ItemFlags& options, const ItemFlags& present, const std::string& target)
{
    // An empty path means the item has no place here, which turns the creation word into the one
    // for impossible.
    auto word = [&](Item item) {
        const int k = static_cast<int>(item);
        const std::string place = item == Item::OpenWith ? OpenWithEntryPath() : ShortcutPath(item);
        return std::string("    ") + ChangeWord(present[k], options[k], !place.empty());
    };
    auto path = [](Item item) { return PathOrNone(ShortcutPath(item)); };
    std::string text = "Korvex のパス : " + target + "\r\n";
    // A missing target only adds a warning line; the items are still listed.
    text += platform::FileExists(target) ? "\r\n" : "Korvex が存在しません。\r\n\r\n";

    text += "デスクトップアイコン\r\n";
    text += "  現在のユーザ : " + path(Item::DesktopUser) + "\r\n" + word(Item::DesktopUser);
    text += "  すべてのユーザ : " + path(Item::DesktopAllUsers) + "\r\n" + word(Item::DesktopAllUsers);
    text += "\r\n";
    text += "プログラムメニュー\r\n";
    text += "  現在のユーザ : " + path(Item::ProgramsUser) + "\r\n" + word(Item::ProgramsUser);
    text += "  すべてのユーザ : " + path(Item::ProgramsAllUsers) + "\r\n" + word(Item::ProgramsAllUsers);
    text += "\r\n";
    text += "[スクリプト] メニュー (現在のユーザ) : " + path(Item::SendTo) + "\r\n" + word(Item::SendTo);
    text += "\r\n";
    text += "[Korvex で開く] メニュー (現在のユーザ) : " + OpenWithEntryPath() + "\r\n";
    // ext + 1 skips the dot, so ".wav" is shown as "wav", with one line per type the verb is
    // registered under.
    for (const char* ext : {".wav", ".mp3"})
        for (const std::string& type : VerbTypes(ext))
            text += std::string("  ") + (ext + 1) + " : " + type + "\r\n";
    text += word(Item::OpenWith);
    return text;
}

} // namespace Belvane
