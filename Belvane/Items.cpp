/*
 * Maps item flags to shell operations. The first five items are shortcut files handled by index in
 * a loop; the last is the open-with verb, handled apart because it spans two file types. Scans
 * produce flags, and applying compares two sets of them, acting only where they differ.
 */
#include "Belvane/Items.h"

namespace Belvane {

using namespace platform::shell;

namespace {

constexpr const char* kWav = ".wav";
constexpr const char* kMp3 = ".mp3";
constexpr int kShortcutItems = 5;

} // namespace

ItemFlags ScanItems()
{
    ItemFlags present{};
    for (int k = 0; k < kShortcutItems; ++k)
        present[k] = Exists(ShortcutPath(static_cast<Item>(k))) ? 1 : 0;
    // Both types are required here, so with the verb on .wav alone the flag is 0 and choosing the
    // item creates it for both.
    present[static_cast<int>(Item::OpenWith)] = HasVerb(kWav) && HasVerb(kMp3) ? 1 : 0;
    return present;
}

ItemFlags ScanOldItems()
{
    // Only what RemoveOldItems would take counts: a user's own file of an
    // old name stays, so asking about it would come back at every start.
    ItemFlags present{};
    for (int k = 0; k < kShortcutItems; ++k)
        present[k] = IsMarked(ShortcutPath(static_cast<Item>(k), Release::Older)) ? 1 : 0;
    // Either type is enough here, unlike in ScanItems, since a single leftover is already worth
    // removing.
    present[static_cast<int>(Item::OpenWith)] = HasOldVerb(kWav) || HasOldVerb(kMp3) ? 1 : 0;
    return present;
}

void RemoveOldItems()
{
    for (int k = 0; k < kShortcutItems; ++k)
        DeleteShortcut(ShortcutPath(static_cast<Item>(k), Release::Older));
    DeleteOldVerb(kWav);
    DeleteOldVerb(kMp3);
}

void ApplyItems(const ItemFlags& options, const ItemFlags& present, const std::string& target)
{
    // Equal flags fall through both branches: present 1 and option 1 leaves the existing shortcut
    // untouched rather than writing it again.
    for (int k = 0; k < kShortcutItems; ++k) {
        const std::string path = ShortcutPath(static_cast<Item>(k));
        if (!present[k] && options[k])
            CreateShortcut(static_cast<Item>(k), path, target);
        else if (present[k] && !options[k])
            DeleteShortcut(path);
    }
    const int verb = static_cast<int>(Item::OpenWith);
    if (!present[verb] && options[verb]) {
        CreateVerb(kWav, target);
        CreateVerb(kMp3, target);
    } else if (present[verb] && !options[verb]) {
        DeleteVerb(kWav);
        DeleteVerb(kMp3);
    }
}

} // namespace Belvane
