/*
 * Keeps a list of tab entries in step with the items of the main window's tab control and tells
 * the window which data to show. Adding, removing, renaming and reordering change the entries
 * first and then the control, whose titles are built from the entries. A selection change ends in
 * OnSelectionChanged, which switches between the live view and the recordings. The subclassed
 * control adds dragging a tab out and closing by middle click, both passed to the window. The back
 * pointer to the window must be set before Create, which shows tab 0 at once.
 */
#include "MainWindow/Frame/DataTabs.h"

#include "MainWindow/Frame/TonvistaDlg.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/Resource.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace Dialog {

namespace {

// A missing string resource gives an empty name, so the tab is still made and the indexes stay
// right.
std::wstring LoadName(UINT id)
{
    std::string utf8;
    return platform::LoadString(id, utf8) ? GenericUtility::Utf8ToWide(utf8) : std::wstring{};
}

void SetItemText(CTabCtrl& control, int index, const std::wstring& text)
{
    // TCITEMW wants a writable buffer, hence the copy. It lives until SendMessage has returned,
    // and the mask limits the change to the text.
    std::wstring copy = text;
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = copy.data();
    control.SendMessage(TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

} // namespace

// When the window takes the press as a drag, the base class does not see it, so the press does not
// select the tab. A press beside the tabs hits -1 and goes to the base class.
void CTabCtrlEx::OnLButtonDown(UINT flags, POINT point)
{
    const int hit = HitTest(point);
    if (hit >= 0 && owner && owner->DragDataTabOut(hit))
        return;
    CTabCtrl::OnLButtonDown(flags, point);
}

LRESULT CTabCtrlEx::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The coordinates are taken as signed numbers, because with the mouse captured the pointer may
    // be left of or above the control.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (msg == WM_MBUTTONDOWN && !(wParam & (MK_SHIFT | MK_CONTROL))) {
        middlePressTab = HitTest(point);
        if (middlePressTab >= 0) {
            // With the capture, the release arrives here even when the pointer has left the
            // control; otherwise the remembered press would stay pending.
            SetCapture();
            return 0;
        }
    } else if (msg == WM_MBUTTONUP && middlePressTab >= 0) {
        const int pressed = middlePressTab;
        // Cleared before the capture is released and the tab closed, since both can send further
        // messages to this control. The local copy keeps the index for the comparison.
        middlePressTab = -1;
        ReleaseCapture();
        if (HitTest(point) == pressed && owner)
            owner->CloseDataTab(pressed);
        return 0;
    }
    return CTabCtrl::WindowProc(msg, wParam, lParam);
}

// May run again on a new control: the old subclassing is taken off before its object is replaced.
// Selecting an item by code sends no notification, so OnSelectionChanged is called by hand at the
// end.
void Tab::Create()
{
    entries = {{LoadName(kRealtimeNameId), false}, {LoadName(kRecordNameId), false}};
    if (control)
        control->UnsubclassWindow();
    control = std::make_shared<CTabCtrlEx>(dlg);
    control->SubclassDlgItem(kControlId, dlg);
    control->DeleteAllItems();
    control->InsertItem(0, entries[0].name);
    control->InsertItem(1, entries[1].name);
    control->SetCurSel(0);
    previousSelection = 0;
    OnSelectionChanged();
}

// Works without a control too: the entry is kept and its index returned. After Create the first
// tab added gets index 2. The callback comes last, when entry and item both exist.
int Tab::AddTab(const std::wstring& name, bool unsaved)
{
    entries.push_back({name, unsaved});
    const int index = static_cast<int>(entries.size()) - 1;
    const std::wstring title = MakeTitle(name, unsaved);
    if (control)
        control->InsertItem(index, title);
    if (onAdded)
        onAdded(index, title);
    return index;
}

void Tab::RemoveDataTabs()
{
    // Without this test resize would add blank entries to a list shorter than two.
    if (entries.size() > 2)
        entries.resize(2);
    if (!control)
        return;
    // Deletes from the end, so that the indexes still to be visited do not shift.
    for (int i = control->GetItemCount() - 1; i >= 2; --i)
        control->DeleteItem(i);
}

// Later tabs move down by one: after removing tab 2, the former tab 3 is tab 2, so indexes held
// elsewhere must be adjusted. Showing other data in place of a removed tab is left to the caller.
bool Tab::RemoveTab(int index)
{
    if (index < 2 || index >= GetTabCount())
        return false;
    entries.erase(entries.begin() + index);
    if (control)
        control->DeleteItem(index);
    return true;
}

int Tab::GetCurSel() const { return control ? control->GetCurSel() : 0; }

void Tab::SetCurSel(int index, bool notify)
{
    if (!control)
        return;
    if (control->SetCurSel(index) >= 0 || notify)
        OnSelectionChanged();
}

void Tab::SelectQuietly(int index)
{
    if (control && control->GetCurSel() != index)
        control->SetCurSel(index);
    // Recorded although no view is switched, so that the next OnSelectionChanged knows whether the
    // live tab is being left.
    previousSelection = index;
}

// No selection, reported as a negative index, counts as the live tab. Otherwise tab 3 shows
// element 2, and the second argument tells whether the view comes from the live tab. That
// comparison with 0 is the sole use of previousSelection, so it needs no correction when data tabs
// move.
void Tab::OnSelectionChanged()
{
    const int selected = GetCurSel();
    if (selected <= 0) {
        dlg->ShowRealtimeView();
        previousSelection = 0;
    } else {
        dlg->ShowRecordData(selected - 1, previousSelection == 0);
        previousSelection = selected;
    }
    dlg->OnShownDataChanged();
}

std::wstring Tab::GetTabName(int index) const
{
    return index >= 0 && index < GetTabCount() ? entries[static_cast<size_t>(index)].name : std::wstring{};
}

void Tab::SetUnsavedMark(int index, bool unsaved)
{
    if (index < 1 || index >= GetTabCount())
        return;
    Entry& entry = entries[static_cast<size_t>(index)];
    if (entry.unsaved == unsaved)
        return;
    entry.unsaved = unsaved;
    if (control)
        SetItemText(*control, index, MakeTitle(entry.name, unsaved));
}

void Tab::SetTabName(int index, const std::wstring& name)
{
    if (index < 2 || index >= GetTabCount())
        return;
    Entry& entry = entries[static_cast<size_t>(index)];
    entry.name = name;
    if (control)
        SetItemText(*control, index, MakeTitle(entry.name, entry.unsaved));
}

// With five tabs, newOrder {4, 2, 3} gives order {0, 1, 4, 2, 3}: old tab 4 moves to position 2.
// Sorted, the list must read 0 to 4, which rules out gaps and duplicates. If old tab 3 was
// selected, it is found at position 4 and selected there.
bool Tab::Reorder(const std::vector<int>& newOrder)
{
    const int count = GetTabCount();
    if (static_cast<int>(newOrder.size()) + 2 != count)
        return false;
    // A permutation of the data tabs only: an index out of range or named
    // twice would lose a tab or point past the entries.
    std::vector<int> order{0, 1};
    order.insert(order.end(), newOrder.begin(), newOrder.end());
    std::vector<int> sorted(order);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < count; ++i)
        if (sorted[static_cast<size_t>(i)] != i)
            return false;

    std::vector<Entry> reordered;
    reordered.reserve(entries.size());
    for (int old : order)
        reordered.push_back(entries[static_cast<size_t>(old)]);
    entries = std::move(reordered);
    if (!control)
        return true;
    // Titles come from the entries, never from the items' text.
    const int selected = control->GetCurSel();
    // The selection is read before this, because it is lost with the items.
    control->DeleteAllItems();
    int newSelection = -1;
    for (int i = 0; i < count; ++i) {
        const Entry& e = entries[static_cast<size_t>(i)];
        control->InsertItem(i, MakeTitle(e.name, e.unsaved));
        if (order[static_cast<size_t>(i)] == selected)
            newSelection = i;
    }
    if (newSelection >= 0)
        control->SetCurSel(newSelection); // no notification: the same data stay shown
    return true;
}

std::wstring Tab::MakeTitle(const std::wstring& name, bool unsaved) { return unsaved ? name + L" *" : name; }

} // namespace Dialog
