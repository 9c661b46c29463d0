/*
 * Reads and sets list-view column widths, and spreads a check box change over the selected items.
 * Both width functions ask the header control for the column count, so a list without a window
 * counts as having no columns. The check box function works from a change notification and sends
 * messages straight to the control.
 */
#include "ui/WindowUtility/ListViewUtility.h"

#include "platform/ui/Header.h"

namespace WindowUtility {

namespace {

int ColumnCount(CListCtrl* list)
{
    CHeaderCtrl* header = list && list->GetSafeHwnd() ? list->GetHeaderCtrl() : nullptr;
    return header ? header->GetItemCount() : 0;
}

// The state image index sits in bits 12 to 15; for check boxes 1 means unchecked and 2 checked.
UINT StateImage(UINT state) { return (state & LVIS_STATEIMAGEMASK) >> 12; }

} // namespace

void GetColumnWidths(std::vector<int>& widths, CListCtrl* list)
{
    widths.clear();
    const int n = ColumnCount(list);
    for (int c = 0; c < n; ++c)
        widths.push_back(list->GetColumnWidth(c));
}

void SetColumnWidths(const std::vector<int>& widths, CListCtrl* list)
{
    const int n = ColumnCount(list);
    if (n == 0 || widths.size() != static_cast<std::size_t>(n))
        return;
    for (int c = 0; c < n; ++c)
        list->SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), static_cast<LPARAM>(widths[c] & 0xFFFF));
}

bool SyncCheckOfSelectedItems(const NMLISTVIEW* n)
{
    if (!n)
        return false;
    CWnd* list = CWnd::FromHandle(n->hdr.hwndFrom);
    if (!list)
        return false;
    const UINT before = StateImage(n->uOldState), after = StateImage(n->uNewState);
    // Changes from or to index 0 are left out, so an item that is just being given its check box
    // does not count as switched.
    if (!((before == 1 && after == 2) || (before == 2 && after == 1)))
        return false;
    LVITEMW item;
    // The mask confines the change to the check bits, so the selection that the loop is walking
    // through stays as it is.
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(after);
    // Starting from -1 finds the first selected item; the message returns -1 when there are no
    // more, which ends the loop.
    for (int i = static_cast<int>(list->SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
         i = static_cast<int>(list->SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) {
        if (i != n->iItem)
            list->SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    return true;
}

} // namespace WindowUtility
