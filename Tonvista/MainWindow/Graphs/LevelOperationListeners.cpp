// The time graphs' listeners: the data cursor, the shown time span and their menus.
#include "MainWindow/Frame/TonvistaDlg.h"
#include "MainWindow/Graphs/GraphListenerMenu.h"
#include "MainWindow/Graphs/GraphListeners.h"
#include "Settings/SystemProfile.h"

#include <algorithm>
#include <cmath>

namespace Dialog {

namespace {

constexpr UINT kFullRangeText = 138, kDataPointsText = 139;
constexpr int kCursorMask = Graph::kAllGraphs;
// Sonograph modes of SetCursorTime: following a drag, and placed once.
constexpr int kCursorDragging = 2, kCursorPlaced = 3;

// The `struct` keyword is needed because the data member System hides the type of the same name.
const struct CSystemProfile::System& SystemSettings() { return CSystemProfile::GetCurrent().System; }

// "(%.3g)" of the auto-range maximum of a time graph; empty when there is none.
std::wstring AutoMaxText(CTonvistaDlg& dlg, std::uint32_t type)
{
    double lo = 0, hi = 0;
    return dlg.GetAutoValueRange(type, lo, hi) ? GraphMenu::ValueText({hi}) : std::wstring{};
}

} // namespace

// ---- both time graphs -----------------------------------------------------------

bool TimeOperationListenerBase::QueryOptionRangeItem(GraphId, bool& enabled, std::wstring* valueText)
{
    enabled = true;
    if (valueText)
        *valueText = GraphMenu::ValueText({dlg->GetGraph().timeGraphSettings.MaxValue});
    return true;
}

void TimeOperationListenerBase::AddMenuItems(CMenu& menu, GraphId graph)
{
    using namespace GraphMenu;
    InsertAfter(menu, kMenuAutoRange, MF_STRING, kMenuFullRange, Text(kFullRangeText));
    menu.AppendMenu(MF_STRING | Checked(dlg->GetGraph().dataPointMask & graph), kMenuDataPoints, Text(kDataPointsText));
}

void TimeOperationListenerBase::OnMenuCommand(unsigned id, GraphId graph)
{
    Graph& g = dlg->GetGraph();
    const auto bit = static_cast<std::uint32_t>(graph);
    if (id == kMenuFullRange)
        dlg->SetValueRange(Graph::kTimeMax, 0, 1);
    else if (id == kMenuDataPoints)
        g.SetDataPointDisplay(bit, !(g.dataPointMask & bit));
}

// ---- time graph ---------------------------------------------------------------

bool LevelOperationListener::CanCursor() { return dlg->HasShownData(); }

bool LevelOperationListener::CanSelect() { return dlg->CanOperateOnData(); }

// The old cursor has to be saved before OnCursorMove replaces it, since OnCursorCancel restores it
// from these two fields.
void LevelOperationListener::OnCursorBegin(double x, GraphId graph)
{
    Graph& g = dlg->GetGraph();
    cursorWasSet = g.HasCursor();
    savedCursorTime = cursorWasSet ? g.GetCursorTime() : 0;
    OnCursorMove(x, graph);
}

void LevelOperationListener::OnCursorMove(double x, GraphId)
{
    if (!CanCursor())
        return;
    dlg->StopPlay(false, false);
    double start = 0, end = 0;
    dlg->GetRecordings().GetRangeSeconds(start, end);
    Graph& g = dlg->GetGraph();
    // The pointer marks the end of the analysed block.
    g.SetCursorTime(std::max(x - g.GetBlockSeconds(), start), kCursorMask, kCursorDragging, true, false);
}

void LevelOperationListener::OnCursorEnd(double, GraphId)
{
    Graph& g = dlg->GetGraph();
    if (!CanCursor() || !g.HasCursor())
        return;
    // A time-limited sonograph was only following the drag; setting the same time again in the
    // placed mode settles it. The recording's position is set once here, not on each move.
    if (g.sonographSettings.DisplaySizeOnTimeLimited > 0)
        g.SetCursorTime(g.GetCursorTime(), kCursorMask, kCursorPlaced, false, false);
    dlg->GetRecordings().SetPosition(g.GetCursorTime());
}

void LevelOperationListener::OnCursorCancel(GraphId)
{
    if (!CanCursor())
        return;
    if (cursorWasSet)
        dlg->GetGraph().SetCursorTime(savedCursorTime, kCursorMask, kCursorPlaced, false, false);
    else
        // Whatever the right-click setting says: the drag made this cursor.
        RemoveCursor();
}

// Returns true only when a cursor was there and has been removed. A negative OperationIndicate
// switches the click off.
bool LevelOperationListener::OnCursorRightClick(GraphId)
{
    if (!CanCursor() || SystemSettings().OperationIndicate < 0 || !dlg->GetGraph().HasCursor())
        return false;
    RemoveCursor();
    return true;
}

void LevelOperationListener::RemoveCursor()
{
    // Without a cursor neither playback nor the position is touched. Otherwise playback is stopped
    // with both flags set, unlike during a drag, and the position becomes -1.
    if (!dlg->GetGraph().HasCursor())
        return;
    dlg->StopPlay(true, true);
    dlg->GetRecordings().SetPosition(-1);
}

void LevelOperationListener::GetXDataRange(double& lo, double& hi)
{
    lo = 0;
    hi = dlg->GetRecordings().GetCurrent().GetDurationSeconds();
}

void LevelOperationListener::OnSelectMove(double lo, double width, GraphId)
{
    if (!CanSelect())
        return;
    Graph& g = dlg->GetGraph();
    g.timeGraph->rangeCursors[1].SetRange(lo, width);
    // A time-limited sonograph shows another time axis: nothing to mirror.
    if (!g.IsSonographTimeLimited())
        g.sonograph->timeCursors[1].SetRange(lo, width == 0 ? g.GetInterval() : width);
}

// Clears both marks even when the sonograph is time-limited, as its mark may date from before
// that.
void LevelOperationListener::HideSelection()
{
    Graph& g = dlg->GetGraph();
    g.timeGraph->rangeCursors[1].SetRange(0, 0);
    g.sonograph->timeCursors[1].SetRange(0, 0);
}

// The marks go first, then the selection becomes the shown span. It snaps, so partly covered
// milliseconds at the edges are included.
void LevelOperationListener::OnSelectEnd(double lo, double width, GraphId)
{
    if (!CanSelect())
        return;
    HideSelection();
    dlg->GetGraph().SetTimeRangeEdits(lo, lo + width, true);
}

void LevelOperationListener::OnSelectCancel(GraphId)
{
    if (CanSelect())
        HideSelection();
}

bool LevelOperationListener::OnSelectRightClick(GraphId graph)
{
    if (!CanSelect() || SystemSettings().OperationRange < 0)
        return false;
    OnShowAll(graph);
    return true;
}

void LevelOperationListener::OnPanEnd(double lo, double width, GraphId)
{
    if (!CanSelect())
        return;
    HideSelection();
    // Panning rounds instead of snapping. Both ends of a span that is whole milliseconds wide have
    // the same fraction and round alike, so 0.5004 to 0.7504 s stays 250 ms wide, where snapping
    // at 8000 Hz would give 251.
    dlg->GetGraph().SetTimeRangeEdits(lo, lo + width, false);
}

bool LevelOperationListener::OnZoomInX(double lo, double width, GraphId)
{
    if (!CanSelect())
        return false;
    dlg->GetGraph().SetTimeRangeEdits(lo, lo + width, false);
    return true;
}

// The setting can switch off zooming out alone; the span itself is applied just as for zooming in.
bool LevelOperationListener::OnZoomOutX(double lo, double width, GraphId graph)
{
    if (SystemSettings().OperationZoom < 0)
        return false;
    return OnZoomInX(lo, width, graph);
}

void LevelOperationListener::OnShowAll(GraphId)
{
    // For an empty recording both ends come out as 0 ms, and SetTimeRangeEdits leaves the span
    // alone.
    if (CanSelect())
        dlg->GetGraph().SetTimeRangeEdits(0, dlg->GetRecordings().GetCurrent().GetDurationSeconds(), true);
}

bool LevelOperationListener::QueryAutoRangeItem(GraphId, bool& enabled, std::wstring* valueText)
{
    // The live tab offers the item whether or not the graph has data, and leaves the value text
    // untouched.
    if (dlg->GetTabPart().GetCurSel() == GraphMenu::kLiveTab) {
        enabled = true;
        return true;
    }
    enabled = GraphMenu::HasData(dlg->GetGraph().timeGraph.get());
    const bool recordingNow =
        dlg->GetTabPart().GetCurSel() == GraphMenu::kRecordTab && dlg->GetCaptureControl().IsRecording();
    // During recording the item stays available, but no value is given with it.
    if (valueText && enabled && !recordingNow)
        *valueText = AutoMaxText(*dlg, Graph::kTimeGraph);
    return true;
}

// ---- second time graph ------------------------------------------------------

bool LevelOperationListener2::QueryAutoRangeItem(GraphId, bool& enabled, std::wstring* valueText)
{
    enabled = GraphMenu::HasData(dlg->GetGraph().timeGraph2.get());
    // The value is left out during playback, while the item itself depends only on the graph
    // having data.
    if (valueText && enabled && !dlg->GetPlayControl().IsPlaying())
        *valueText = AutoMaxText(*dlg, Graph::kTimeGraph2);
    return true;
}

} // namespace Dialog
