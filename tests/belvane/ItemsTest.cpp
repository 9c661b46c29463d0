// The items as the tool scans and applies them, and the preview it shows,
// in a temporary desktop.
#include "Belvane/Items.h"
#include "Belvane/Preview.h"

#include "platform/shell/DesktopIntegration.h"
#include "tests/platform_shell/TempDesktop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Belvane;
using namespace shell_testing;
using platform::shell::Release;
using platform::shell::ShortcutPath;

namespace {

// The change words of a preview, in the order they stand.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    for (std::size_t at = text.find("\r\n    "); at != std::string::npos; at = text.find("\r\n    ", at + 1)) {
        const std::size_t start = at + 6, end = text.find("\r\n", start);
        words.push_back(text.substr(start, end - start));
    }
    return words;
}

class Items : public testing::Test {
protected:
    TempDesktop desktop;
    std::string target = desktop.root + "/bin/Korvex";
    const ItemFlags none{}, all{1, 1, 1, 1, 1, 1};
};

TEST_F(Items, PreviewWordsInGroupOrder)
{
    EXPECT_STREQ(ChangeWord(0, 1, true), "作成\r\n");
    EXPECT_STREQ(ChangeWord(0, 1, false), "作成できません\r\n");
    EXPECT_STREQ(ChangeWord(1, 0, true), "削除\r\n");
    EXPECT_STREQ(ChangeWord(0, 0, false), "変更なし\r\n");
    EXPECT_STREQ(ChangeWord(1, 1, true), "変更なし\r\n");

    // The desktop of all users (the second word) has no place here.
    const std::string k = "変更なし", c = "作成", d = "削除", x = "作成できません";
    const struct {
        ItemFlags options, present;
        std::vector<std::string> words; // desktop 0, 2; menu 1, 3; Send To 4; open-with 5
    } cases[] = {
        {none, none, {k, k, k, k, k, k}},
        {all, none, {c, x, c, c, c, c}},
        {{1, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, {c, d, k, k, k, k}},
        {{0, 0, 1, 0, 0, 0}, none, {k, x, k, k, k, k}},
        {{0, 1, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, {k, k, c, d, k, k}},
        {{0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 1}, {k, k, k, k, c, d}},
    };
    for (const auto& t : cases)
        EXPECT_EQ(Words(PreviewText(t.options, t.present, target)), t.words);
}

TEST_F(Items, PreviewNamesThePlacesAndAMissingAnalyser)
{
    const std::string text = PreviewText(none, none, target);
    EXPECT_EQ(
        text.rfind("Korvex のパス : " + target + "\r\nKorvex が存在しません。\r\n\r\nデスクトップアイコン\r\n", 0), 0u);
    EXPECT_NE(text.find("  現在のユーザ : " + ShortcutPath(Item::DesktopUser) + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("  すべてのユーザ : (なし)\r\n"), std::string::npos);
    // The file manager's script is named by its menu.
    EXPECT_NE(text.find("[スクリプト] メニュー (現在のユーザ) : " + ShortcutPath(Item::SendTo) + "\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("  wav : audio/x-wav\r\n  wav : audio/vnd.wave\r\n  wav : audio/wav\r\n  mp3 : audio/mpeg\r\n"),
              std::string::npos);
    WriteText(target, "");
    EXPECT_EQ(PreviewText(none, none, target).find("存在しません"), std::string::npos);
}

TEST_F(Items, ApplyCreatesAndDeletesByTheLastScan)
{
    EXPECT_EQ(ScanItems(), none);
    ApplyItems(all, ScanItems(), target);
    // The desktop of all users cannot be made here; the preview says so
    // before and after.
    const ItemFlags present = ScanItems();
    EXPECT_EQ(present, (ItemFlags{1, 1, 0, 1, 1, 1}));
    EXPECT_EQ(Words(PreviewText(all, present, target))[1], "作成できません");

    // Flags of a scan before the files came: nothing is deleted.
    ApplyItems(none, none, target);
    EXPECT_EQ(ScanItems(), present);
    ApplyItems(none, present, target);
    EXPECT_EQ(ScanItems(), none);
}

TEST_F(Items, OpenWithForOneTypeOnlyCountsAsAbsent)
{
    ASSERT_TRUE(platform::shell::CreateVerb(".wav", target));
    EXPECT_EQ(ScanItems()[5], 0);
    ApplyItems({0, 0, 0, 0, 0, 1}, ScanItems(), target);
    EXPECT_TRUE(platform::shell::HasVerb(".wav"));
    EXPECT_TRUE(platform::shell::HasVerb(".mp3"));
    EXPECT_EQ(ScanItems()[5], 1);
}

TEST_F(Items, RemovingLeavesUnmarkedFilesAlone)
{
    const std::string own = ShortcutPath(Item::ProgramsUser);
    WriteText(own, "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n");
    ApplyItems({1, 0, 0, 0, 1, 0}, ScanItems(), target);
    const ItemFlags present = ScanItems();
    EXPECT_EQ(present, (ItemFlags{1, 1, 0, 0, 1, 0}));
    ApplyItems(none, present, target);
    EXPECT_EQ(ScanItems(), (ItemFlags{0, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(IsFile(own));
}

TEST_F(Items, OldItemsAreFoundAndRemovedWithoutTheCurrentOnes)
{
    ApplyItems(all, ScanItems(), target);
    const ItemFlags current = ScanItems();
    EXPECT_EQ(ScanOldItems(), none); // the current open-with entry is no old one
    for (int k = 0; k < 5; ++k)
        platform::shell::CreateShortcut(static_cast<Item>(k), ShortcutPath(static_cast<Item>(k), Release::Older),
                                        target);
    EXPECT_EQ(ScanOldItems(), (ItemFlags{1, 1, 0, 1, 1, 0}));
    RemoveOldItems();
    EXPECT_EQ(ScanOldItems(), none);
    EXPECT_EQ(ScanItems(), current);
}

// Yes to the question about old items removes only what Belvane marked, so
// only that counts: a user's own file of an old name would otherwise bring
// the question back at every start.
TEST_F(Items, OldItemsCountOnlyWhereTheirRemovalTakesThem)
{
    const std::string oldMenu = ShortcutPath(Item::ProgramsUser, Release::Older);
    const std::string oldScript = ShortcutPath(Item::SendTo, Release::Older);
    const std::string verb = platform::shell::OpenWithEntryPath();
    const std::string ownEntry = "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine %F\n";
    const std::string oldVerb = "[Desktop Entry]\nType=Application\nName=Kor Vex で開く\nExec=old %F\n"
                                "MimeType=audio/mpeg;\n";
    const char* mark = "X-Korvex-Belvane=true\n";
    struct Case {
        const char* what;
        std::string path;
        std::string text;
        ItemFlags found;
    };
    const Case cases[] = {
        {"the user's own menu entry", oldMenu, ownEntry, none},
        {"the user's own script", oldScript, "#!/bin/sh\nexec mine \"$@\"\n", none},
        {"the user's own open-with entry with the old caption", verb, oldVerb, none},
        {"Belvane's old menu entry", oldMenu, ownEntry + mark, {0, 1, 0, 0, 0, 0}},
        {"Belvane's old script", oldScript, "#!/bin/sh\n# X-Korvex-Belvane=true\nexec old\n", {0, 0, 0, 0, 1, 0}},
        {"Belvane's old open-with entry", verb, oldVerb + mark, {0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(c.path, c.text);
        EXPECT_EQ(ScanOldItems(), c.found);
        RemoveOldItems();
        EXPECT_EQ(ScanOldItems(), none) << "nothing is asked about twice";
        EXPECT_EQ(IsFile(c.path), c.found == none) << "the user's own file stays";
        std::remove(c.path.c_str());
    }
}

} // namespace
