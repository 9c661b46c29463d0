// List-view helpers the tool dialogs share: column widths kept between
// sessions, and check boxes of a multiple selection that change together.
#pragma once

#include "platform/ui/ListView.h"

#include <vector>

namespace WindowUtility {

// widths: cleared, then one width per column the header holds.
void GetColumnWidths(std::vector<int>& widths, CListCtrl* list);
// Only when widths has exactly one entry per column.
void SetColumnWidths(const std::vector<int>& widths, CListCtrl* list);

// For the owner's LVN_ITEMCHANGED: when the notifying item's check box was
// switched (state image 1 to 2 or back), every other selected item gets the
// same check. True when it was a switch of a check box (also when no other
// item is selected). The notifications of the other items change nothing
// further, since they already hold the new state.
bool SyncCheckOfSelectedItems(const NMLISTVIEW* n);

} // namespace WindowUtility
