// The six entry points as the tool handles them: which are there, creating
// what is chosen and missing, deleting what is there and not chosen, and
// finding and removing what an older release left.
#pragma once

#include "platform/shell/DesktopIntegration.h"

#include <array>
#include <string>

namespace Belvane {

using platform::shell::Item;
// One flag (0 or 1) per item, in item order.
using ItemFlags = std::array<int, platform::shell::kItemCount>;

// Items 0-4: the item's file exists; item 5: the open-with entry covers both
// .wav and .mp3 (one of them alone counts as absent).
ItemFlags ScanItems();
// The older release's items that RemoveOldItems takes, and no others: its
// files that carry Belvane's mark, and its marked open-with entry for either
// type.
ItemFlags ScanOldItems();
// Deletes the older release's files and its open-with entry, never the current one.
void RemoveOldItems();

// Brings the system to the options, judged by the flags of the last scan
// (not read again): an item chosen and absent is created for target, one
// present and not chosen deleted. Results show in the next scan only.
void ApplyItems(const ItemFlags& options, const ItemFlags& present, const std::string& target);

} // namespace Belvane
