/*
 * Lays out three panes stacked in the main window: time graph, frequency graph and sonograph. Size
 * helper 0 ties the tab control and the pane frames to the window, and helpers 1 to 3 tie each
 * pane's controls to its frame. A change of height moves the frames, lets helpers 1 to 3 follow,
 * then recomputes the panes' shares of the window and captures the result as the new starting
 * point. Splitters sit between neighbouring shown panes and are rearranged when a pane is hidden
 * or shown. Initialize must run before the other layout calls, since it gives the helpers their
 * parents.
 */
#include "MainWindow/Frame/PaneLayout.h"

#include "Settings/SystemProfile.h"
#include "platform/ui/WindowPlacement.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <algorithm>
#include <initializer_list>

namespace Dialog {

namespace {

using DialogUtility::Factor;
using DialogUtility::FactorBoth;
using DialogUtility::FactorOff;
using DialogUtility::FactorVertical;

// Local copies, so the table below needs no other file's initialisation.
constexpr Factor kVertical{1, 1.0, 0, 0.0};
// The first pair of a Factor is the vertical direction and the second the horizontal one, each a
// switch followed by the part of the parent's change to take.
constexpr Factor kBoth{1, 1.0, 1, 1.0};
constexpr Factor kOff{0, 0.0, 0, 0.0};
// For one of two stacked graphs: if the frame grows by 40 pixels, each graph gets 20 in height,
// but both take the full change in width.
constexpr Factor kHalfHeightFullWidth{1, 0.5, 1, 1.0};

constexpr UINT kTab = 1021;
constexpr UINT kTimeFrame = 1003, kTimeGraph = 1001, kTimeGraph2 = 1002;
constexpr UINT kFreqFrame = 1012, kFreqGraph = 1010, kFreqGraph2 = 1011;
constexpr UINT kSonographFrame = 1020, kSonograph = 1019, kColorBar = 1044;
constexpr UINT kFreqMinUnit = 1015, kFreqMax = 1016;

// Range edits and up-downs at the left of each pane; the first one's height
// decides whether they fit.
const std::initializer_list<UINT> kRangeControls[PaneLayout::kPaneCount] = {
    {1369, 1370}, {1371, 1372, 1373, 1374}, {1375, 1376, 1377, 1378}};

int Height(const RECT& r) { return r.bottom - r.top; }

// How each pane control follows its frame: the graphs grow, the edits and
// labels under them keep their distance from the frame's bottom (the right
// ones also from its right edge), the colour bar only stretches vertically.
struct Registration {
    // Index into sizeHelpers, 1 to 3, and so the pane whose frame the control follows.
    int helper;
    UINT id;
    Factor size;
    Factor position;
};
// A control's helper need not be that of the pane it serves. 1371 and 1372 are range controls of
// the frequency pane but hang on helper 1: they follow the bottom of the time frame, above their
// own pane. 1375 and 1376 do the same for the sonograph with helper 2.
constexpr Registration kRegistrations[] = {
    {1, kTimeGraph, kBoth, kOff},
    {1, kTimeGraph2, kHalfHeightFullWidth, kVertical},
    {1, 1006, kOff, kVertical},
    {1, 1004, kOff, kVertical},
    {1, 1005, kOff, kVertical},
    {1, 1009, kOff, kBoth},
    {1, 1007, kOff, kBoth},
    {1, 1008, kOff, kBoth},
    {1, 1371, kOff, kVertical},
    {1, 1372, kOff, kVertical},
    {2, 1373, kOff, kVertical},
    {2, 1374, kOff, kVertical},
    {2, kFreqGraph, kBoth, kVertical},
    {2, kFreqGraph2, kHalfHeightFullWidth, kVertical},
    {2, kFreqMinUnit, kOff, kVertical},
    {2, 1013, kOff, kVertical},
    {2, 1014, kOff, kVertical},
    {2, 1018, kOff, kBoth},
    {2, kFreqMax, kOff, kBoth},
    {2, 1017, kOff, kBoth},
    {2, 1375, kOff, kVertical},
    {2, 1376, kOff, kVertical},
    {3, kColorBar, kVertical, kVertical},
    {3, 1377, kOff, kVertical},
    {3, 1378, kOff, kVertical},
    {3, kSonograph, kBoth, kVertical},
};

} // namespace

CWnd* PaneLayout::Item(UINT id) const { return window ? window->GetDlgItem(static_cast<int>(id)) : nullptr; }

RECT PaneLayout::RectOf(UINT id) const { return WindowUtility::GetWindowRectIn(Item(id), window); }

int PaneLayout::GetPaneHeight(int pane) const { return Height(RectOf(kPaneFrameIds[Clamp(pane)])); }

void PaneLayout::RequestAdjust()
{
    if (adjustRequest)
        adjustRequest();
}

// Order matters: each helper gets its parent, then its controls, and only then captures the layout
// that later changes are measured from. UpdatePaneProportions adds the pane frames to helper 0, so
// it comes before that helper's capture.
void PaneLayout::Initialize()
{
    if (!window)
        return;
    sizeHelpers[0].parent = window;
    UpdatePaneProportions();
    sizeHelpers[0].AddSize(Item(kTab), FactorBoth, 0);
    sizeHelpers[0].CaptureLayout();

    // Helpers 1-3 keep each pane's controls relative to its frame.
    for (int helper = 1; helper <= kPaneCount; ++helper)
        sizeHelpers[static_cast<size_t>(helper)].parent = Item(kPaneFrameIds[helper - 1]);
    for (const Registration& r : kRegistrations)
        sizeHelpers[static_cast<size_t>(r.helper)].Add(Item(r.id), r.size, r.position, 1);
    for (int helper = 1; helper <= kPaneCount; ++helper)
        sizeHelpers[static_cast<size_t>(helper)].CaptureLayout();
}

// Shares out a change of the window's height by the panes' present heights. Heights of 200, 100
// and 100 give shares 0.5, 0.25 and 0.25 and running totals 0.5, 0.75 and 1: the last pane's
// bottom moves by the whole change. A collapsed pane has share 0 and stays collapsed when the
// window grows.
void PaneLayout::UpdatePaneProportions()
{
    if (!window)
        return;
    std::array<int, kPaneCount> h{};
    int sum = 0;
    for (int i = 0; i < kPaneCount; ++i)
        sum += h[static_cast<size_t>(i)] = GetPaneHeight(i);
    // Nothing to share out, and the division below would be by zero; the earlier factors stay.
    if (sum == 0)
        return;
    const SIZE windowSize = WindowUtility::GetWindowSize(window);
    // The smallest width closes the gap between the labels at both ends of the frequency axis to 5
    // pixels, and the smallest height leaves the panes none. A window of 800 by 600 with a gap of
    // 300 and panes totalling 400 may shrink to 505 by 200.
    const SIZE minSize{windowSize.cx - (RectOf(kFreqMax).left - RectOf(kFreqMinUnit).right) + 5, windowSize.cy - sum};
    sizeHelpers[0].SetSizeLimits(&minSize, nullptr);
    double cumulative = 0;
    for (int i = 0; i < kPaneCount; ++i) {
        const double share = static_cast<double>(h[static_cast<size_t>(i)]) / sum;
        cumulative += share;
        sizeHelpers[0].Add(Item(kPaneFrameIds[i]), Factor{1, share, 1, 1.0}, Factor{1, cumulative, 0, 0.0}, 0);
    }
    UpdateRangeControls();
}

// Shows or hides a pane's range controls together, so half a set does not remain. The pane must be
// taller than the first control, which also hides them in a collapsed pane.
void PaneLayout::UpdateRangeControls()
{
    for (int i = 0; i < kPaneCount; ++i) {
        const auto& ids = kRangeControls[i];
        const bool fits = Height(RectOf(*ids.begin())) < GetPaneHeight(i);
        for (UINT id : ids)
            if (CWnd* c = Item(id))
                c->ShowWindow(fits);
    }
}

// Splitter s serves pane s and the next shown pane below it. With the middle pane hidden, splitter
// 0 joins panes 0 and 2, and splitter 1 is switched off.
void PaneLayout::ArrangeSplitters()
{
    int s = 0;
    // Hidden panes at the top have no shown pane above them, so their splitters are switched off.
    while (s < kPaneCount - 1 && !IsPaneShown(s))
        splitters[static_cast<size_t>(s++)].enabled = 0;
    while (s < kPaneCount - 1) {
        int t = s + 1;
        while (t < kPaneCount && !IsPaneShown(t))
            ++t;
        // No shown pane is left below s, so this splitter and the later ones have nothing to
        // divide.
        if (t >= kPaneCount) {
            for (int i = s; i < kPaneCount - 1; ++i)
                splitters[static_cast<size_t>(i)].enabled = 0;
            return;
        }
        auto& sp = splitters[static_cast<size_t>(s)];
        sp.Initialize(window);
        sp.AddWindow(sp.sideA.get(), Item(kPaneFrameIds[s]), 0);
        sp.AddWindow(sp.sideB.get(), Item(kPaneFrameIds[t]), 0);
        // The hidden panes in between join the upper side, so that their frames go along with the
        // bar.
        for (int hidden = s + 1; hidden < t; ++hidden) {
            sp.AddWindow(sp.sideA.get(), Item(kPaneFrameIds[hidden]), 1);
            splitters[static_cast<size_t>(hidden)].enabled = 0;
        }
        s = t;
    }
}

// The helper must be the one whose parent is this frame, because the new factors and the captured
// layout are relative to it.
void PaneLayout::ArrangeGraphPair(bool twoGraphs, UINT frameId, UINT graphId, UINT graph2Id, int helper)
{
    CWnd* graph = Item(graphId);
    CWnd* graph2 = Item(graph2Id);
    if (!graph || !graph2)
        return;
    const RECT frame = RectOf(frameId);
    RECT g = RectOf(graphId);
    auto& sizeHelper = sizeHelpers[static_cast<size_t>(helper)];
    if (twoGraphs) {
        // Two pixels less than half for each graph leaves a gap between them: a frame of 100 gives
        // two graphs of 48 and a gap of 4, one of 101 a gap of 5.
        const int half = Height(frame) / 2 - 2;
        g.top = frame.top;
        g.bottom = frame.top + half;
        WindowUtility::MoveWindowFrom(graph, window, g);
        sizeHelper.Add(graph, kHalfHeightFullWidth, Factor{1, 0.5, 0, 0.0}, 1);
        RECT g2{g.left, frame.bottom - half, g.right, frame.bottom};
        WindowUtility::MoveWindowFrom(graph2, window, g2);
        graph2->ShowWindow(true);
    } else {
        g.top = frame.top;
        g.bottom = frame.bottom;
        WindowUtility::MoveWindowFrom(graph, window, g);
        sizeHelper.Add(graph, FactorBoth, FactorVertical, 1);
        graph2->ShowWindow(false);
    }
    // Captured after the graphs have moved and their factors changed; otherwise the next resize
    // would start from the old arrangement.
    sizeHelper.CaptureLayout();
}

// Changes one pane by resizing the whole window, so the other panes keep their heights and those
// below shift. Returns the height before the change, which HidePane keeps for showing the pane
// again. A negative height counts as 0.
int PaneLayout::SetPaneHeight(int pane, int height, bool onlyIfCollapsed)
{
    pane = Clamp(pane);
    height = std::max(0, height);
    // Read before the window is resized, because the resize may lay the frames out again by their
    // shares.
    std::array<RECT, kPaneCount> frames{};
    for (int i = 0; i < kPaneCount; ++i)
        frames[static_cast<size_t>(i)] = RectOf(kPaneFrameIds[i]);
    const int old = Height(frames[static_cast<size_t>(pane)]);
    if (onlyIfCollapsed && old != 0)
        return old;
    int d = height - old;
    RECT windowRect = WindowUtility::GetWindowRect(window);
    // When growing, the window goes first, since it decides how much room there is. Raising a pane
    // from 100 to 250 asks for 150; if the window grows by just 100, d becomes 100 and the pane
    // ends at 200.
    if (d > 0) {
        const int before = Height(windowRect);
        windowRect.bottom += d;
        window->MoveWindow(windowRect, true);
        // The monitor or the size limits may give less than asked.
        d = Height(WindowUtility::GetWindowRect(window)) - before;
    }
    frames[static_cast<size_t>(pane)].bottom += d;
    for (int i = pane + 1; i < kPaneCount; ++i) {
        frames[static_cast<size_t>(i)].top += d;
        frames[static_cast<size_t>(i)].bottom += d;
    }
    // When shrinking, d is negative and the new frame positions are already worked out, so the
    // window can simply give up that height.
    if (d < 0) {
        windowRect.bottom += d;
        window->MoveWindow(windowRect, true);
    }
    // The frames are placed after the window's resize, so the positions computed here replace
    // whatever the resize made of them. Each pane's helper then fits the controls to the moved
    // frame.
    for (int i = 0; i < kPaneCount; ++i) {
        WindowUtility::MoveWindowFrom(Item(kPaneFrameIds[i]), window, frames[static_cast<size_t>(i)]);
        sizeHelpers[static_cast<size_t>(i + 1)].Relayout();
    }
    // The shares come from the new heights and the capture follows them; without both, the next
    // window resize would work from the old division.
    UpdatePaneProportions();
    sizeHelpers[0].CaptureLayout();
    RequestAdjust();
    return old;
}

// Does nothing for a pane already hidden, which protects the saved height from being overwritten
// with 0.
void PaneLayout::HidePane(int pane)
{
    if (pane < 0 || pane >= kPaneCount || !IsPaneShown(pane))
        return;
    savedHeights[static_cast<size_t>(pane)] = SetPaneHeight(pane, 0, false);
    ArrangeSplitters();
}

void PaneLayout::ShowPane(int pane)
{
    if (pane < 0 || pane >= kPaneCount || IsPaneShown(pane))
        return;
    SetPaneHeight(pane, savedHeights[static_cast<size_t>(pane)], true);
    // -1 means no height is saved. Restore skips negative heights in the settings in the same way.
    savedHeights[static_cast<size_t>(pane)] = -1;
    ArrangeSplitters();
}

// If the window's placement cannot be read, the stored rectangle and mode stay as they were. A
// hidden pane stores the height it would come back with, not 0.
void PaneLayout::SaveLayout(CSystemProfile& settings) const
{
    WINDOWPLACEMENT placement{};
    if (window && GetWindowPlacement(window, &placement)) {
        settings.View.DialogRect = platform::ui::NormalRectToKeep(window);
        settings.View.DialogMode = static_cast<int>(placement.showCmd);
    }
    int* heights[kPaneCount] = {&settings.View.TimeGraphHeight, &settings.View.FrequencyGraphHeight,
                                &settings.View.SonographHeight};
    for (int i = 0; i < kPaneCount; ++i)
        *heights[i] = IsPaneShown(i) ? GetPaneHeight(i) : savedHeights[static_cast<size_t>(i)];
}

// The graph pairs are arranged before any pane is hidden, because they are measured from their
// frame: a collapsed one would give each graph a height of 0 / 2 - 2, below zero. Heights come
// last, when it is settled which panes are shown.
void PaneLayout::Restore(const CSystemProfile& settings)
{
    const auto& view = settings.View;
    ArrangeSplitters();
    ArrangeGraphPair(settings.TimeGraph.Mode != 0, kTimeFrame, kTimeGraph, kTimeGraph2, 1);
    ArrangeGraphPair(settings.FrequencyGraph.Mode != 0, kFreqFrame, kFreqGraph, kFreqGraph2, 2);
    if (!view.Sonograph)
        HidePane(SonographPane);
    if (!view.FrequencyGraph)
        HidePane(FrequencyPane);
    if (!view.TimeGraph)
        HidePane(TimePane);
    const int heights[kPaneCount] = {view.TimeGraphHeight, view.FrequencyGraphHeight, view.SonographHeight};
    for (int i = 0; i < kPaneCount; ++i) {
        if (heights[i] < 0)
            continue;
        // For a hidden pane the stored height replaces the one HidePane has just saved, so a later
        // ShowPane opens it at the user's height rather than at the one it had on start.
        if (IsPaneShown(i))
            SetPaneHeight(i, heights[i], false);
        else
            savedHeights[static_cast<size_t>(i)] = heights[i];
    }
}

// Helper 0 comes first in the array, and must: it moves the frames that the other helpers then
// measure their controls against.
void PaneLayout::OnSize()
{
    for (auto& helper : sizeHelpers)
        helper.Relayout();
    UpdateRangeControls();
    RequestAdjust();
}

// Goes to helper 0 because UpdatePaneProportions sets the window's size limits there.
void PaneLayout::OnSizing(UINT edge, RECT* rect) { sizeHelpers[0].OnSizing(edge, rect); }

void PaneLayout::OnLButtonDown(POINT point)
{
    for (auto& sp : splitters)
        sp.OnLButtonDown(point);
}

// True when a splitter took the movement; the first one to do so ends the search.
bool PaneLayout::OnMouseMove(POINT point)
{
    for (int s = 0; s < kPaneCount - 1; ++s) {
        if (!splitters[static_cast<size_t>(s)].OnMouseMove(point))
            continue;
        // The pane above the bar, the one below, and hidden ones moved with it.
        sizeHelpers[static_cast<size_t>(s + 1)].Relayout();
        int below = s + 1;
        sizeHelpers[static_cast<size_t>(below + 1)].Relayout();
        // With the middle pane hidden and splitter 0 dragged, below starts at 1 and helper 2 is
        // laid out; pane 1 is not shown, so the loop goes on to helper 3 for the pane that really
        // changed.
        while (!IsPaneShown(below) && below + 1 < kPaneCount)
            sizeHelpers[static_cast<size_t>(++below + 1)].Relayout();
        // The drag changed the division of the height, so shares and captured layout are renewed
        // at each step; otherwise the next window resize would start from the heights before the
        // drag.
        UpdatePaneProportions();
        sizeHelpers[0].CaptureLayout();
        RequestAdjust();
        return true;
    }
    return false;
}

// Ends the drag only; the layout already followed the bar in OnMouseMove.
void PaneLayout::OnLButtonUp()
{
    for (auto& sp : splitters)
        if (sp.enabled && sp.IsReady() && sp.dragging)
            sp.EndDrag();
}

bool PaneLayout::IsInSplitterGap(POINT point) const
{
    // Only splitters in use: a disabled one's old gap is no gap any more.
    return std::any_of(splitters.begin(), splitters.end(), [point](const DialogUtility::CSplitterHelper& sp) {
        return sp.enabled && sp.IsReady() && sp.HitTest(point);
    });
}

} // namespace Dialog
