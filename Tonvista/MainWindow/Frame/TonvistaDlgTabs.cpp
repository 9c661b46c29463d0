// The main window's side of the data tabs: what a selected tab shows, closing
// data tabs and dragging one out as a WAV file.
#include "MainWindow/Frame/TonvistaDlg.h"

#include "ChildTools/WorkFiles.h"
#include "Options/OptionDlg.h"
#include "Settings/SystemProfile.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/Gdi.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <algorithm>

namespace Dialog {

namespace {

// Tab 0 is the live view and tab 1 the recording target, which is item 0. Closable data tabs start
// at 2 and hold item 1 onwards, so the item index is the tab number minus one.
constexpr int kLiveTab = 0, kRecordTab = 1;
constexpr int kTimeModeGraphCursor = 1;
// Where a format the option sheet is told comes from.
constexpr int kRealtimeFormat = 1, kRecordedFormat = 2;

} // namespace

// A sheet that has not been made yet needs no message, because GetOptionDlg sends it the format on
// creation.
void CTonvistaDlg::OnShownDataChanged()
{
    if (optionDlg)
        BroadcastShownFormat(*optionDlg);
    UpdateTimeGraph2Layout();
}

// The sheet is a parameter because GetOptionDlg calls this before it stores the new sheet in
// optionDlg.
void CTonvistaDlg::BroadcastShownFormat(COptionDlg& sheet)
{
    const bool live = tab.GetCurSel() == kLiveTab;
    sheet.BroadcastWaveFormat(live ? captureControl.GetFormat() : recordings.GetCurrent().GetFormat(),
                              live ? kRealtimeFormat : kRecordedFormat);
}

// True when the selected tab has stored data to show. The recording tab does not count while a
// capture is running, but the other data tabs do.
bool CTonvistaDlg::HasShownData()
{
    const int selected = tab.GetCurSel();
    if (selected == kLiveTab || !recordings.GetCurrent().HasData())
        return false;
    return selected != kRecordTab || !captureControl.IsCapturing();
}

bool CTonvistaDlg::IsTimeGraph2Active()
{
    return HasShownData() && CSystemProfile::GetCurrent().TimeGraph.Mode == kTimeModeGraphCursor;
}

// The result depends on the selected tab, its data, the capture state and the time graph mode, so
// this has to run again when one of them changes.
void CTonvistaDlg::UpdateTimeGraph2Layout()
{
    paneLayout.ArrangeGraphPair(IsTimeGraph2Active(), PaneLayout::kPaneFrameIds[PaneLayout::TimePane],
                                Graph::kTimeGraphId, Graph::kTimeGraph2Id, 1);
    UpdateCopyCommands();
}

// With recordingTab set, tab 1 is updated from item 0, whichever tab is selected. Otherwise the
// selected tab is updated from the current recording, which requires the two to match. The live
// tab gets no mark.
void CTonvistaDlg::UpdateTabModifiedMark(bool recordingTab)
{
    if (recordingTab) {
        if (const SoundData::CRecordDataCore* target = recordings.GetAt(0))
            tab.SetUnsavedMark(1, target->modified);
        return;
    }
    const int selected = tab.GetCurSel();
    if (selected >= 1)
        tab.SetUnsavedMark(selected, recordings.GetCurrent().modified);
}

void CTonvistaDlg::CloseDataTab(int tabIndex)
{
    if (tabIndex >= 2)
        CloseDataTabs({tabIndex});
}

// The tab numbers must be ascending and without duplicates, because the loops below remove them
// from the back. A single number out of range makes the whole call do nothing, and Cancel at the
// question leaves all the tabs open.
void CTonvistaDlg::CloseDataTabs(const std::vector<int>& tabs)
{
    if (tabs.empty())
        return;
    for (int t : tabs)
        if (t < 2 || static_cast<std::size_t>(t - 1) >= recordings.GetCount())
            return;
    std::vector<std::size_t> indices;
    for (int t : tabs)
        indices.push_back(static_cast<std::size_t>(t - 1));
    if (!QuerySaveUnsavedData(SaveQueryKind::Listed, &indices))
        return;
    const int selected = tab.GetCurSel();
    // Removing from the back keeps the remaining numbers valid: for tabs 2 and 4, item 3 goes
    // first and item 1 is still in its place.
    for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
        const auto index = static_cast<std::size_t>(*it - 1);
        auto element = std::next(recordings.list.begin(), static_cast<std::ptrdiff_t>(index));
        // The current iterator must leave an element before it is erased; item 0 cannot be closed
        // and so always remains as a target.
        if (element == recordings.current)
            recordings.current = recordings.list.begin();
        recordings.list.erase(element);
    }
    for (auto it = tabs.rbegin(); it != tabs.rend(); ++it)
        tab.RemoveTab(*it);
    // If the selected tab was closed, the same number is selected again, or the last tab if there
    // are fewer now: closing tab 4 of five gives min(4, 3) = 3.
    if (std::find(tabs.begin(), tabs.end(), selected) != tabs.end())
        tab.SetCurSel(std::min(selected, tab.GetTabCount() - 1), true);
}

// The live tab has no item and is refused, as is an item without data. The recording tab can be
// dragged like the others.
bool CTonvistaDlg::DragDataTabOut(int tabIndex)
{
    if (tabIndex <= 0)
        return false;
    const auto index = static_cast<std::size_t>(tabIndex - 1);
    const SoundData::CRecordDataCore* element = recordings.GetAt(index);
    if (!element || !element->HasData())
        return false;
    // Written only when a target takes the drop; the element keeps its mark.
    return Utils::DragWorkFileOut(this, GenericUtility::WideToUtf8(tab.GetTabName(tabIndex)), ".wav",
                                  [this, index](const std::string& path) {
                                      // SaveCurrent writes the current item, so the dragged one is
                                      // selected just for the call, and the previous choice is put
                                      // back whether or not the save worked.
                                      const std::size_t remembered = recordings.GetCurrentIndex();
                                      recordings.Select(index);
                                      const bool saved = recordings.SaveCurrent(path, true, nullptr);
                                      recordings.Select(remembered);
                                      return saved;
                                  });
}

bool CTonvistaDlg::OnEraseBkgnd(CDC* dc)
{
    // The tab control's area is never erased by the window: the background
    // is erased in the bands around it.
    const RECT client = WindowUtility::GetClientRect(this);
    const RECT t = WindowUtility::GetWindowRectIn(GetDlgItem(Tab::kControlId), this);
    // The top and bottom bands take the full width and the side bands only the height of the tab
    // control, so no two overlap.
    const RECT bands[] = {{client.left, client.top, client.right, t.top},
                          {client.left, t.bottom, client.right, client.bottom},
                          {client.left, t.top, t.left, t.bottom},
                          {t.right, t.top, client.right, t.bottom}};
    bool erased = false;
    for (const RECT& band : bands) {
        // A band is empty where the tab control reaches the edge of the client area.
        if (band.right <= band.left || band.bottom <= band.top)
            continue;
        CRgn region;
        region.CreateRectRgn(band.left, band.top, band.right, band.bottom);
        dc->SelectClipRgn(&region);
        // The call stands to the left of the || so that it runs for each band, even after an
        // earlier one has returned true.
        erased = Base::OnEraseBkgnd(dc) || erased;
    }
    // Removes the clipping, which would otherwise leave the device context limited to the last
    // band.
    dc->SelectClipRgn(nullptr);
    return erased;
}

} // namespace Dialog
