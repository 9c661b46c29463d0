/*
 * Turns Shift plus the left mouse button over the sonograph into live edits of its colour range.
 * PreTranslateMessage drives it: a press records the start point, the range in use, the profile's
 * range and the background setting, moves go to MoveTo, and a button release goes to EndDrag.
 * While a drag runs, the dialog holds the mouse capture. The cursor hook has its own small life
 * cycle: InstallCursorHook sets it, the hook marks itself inactive once neither the drag nor Shift
 * needs it, and a later message takes it off the control.
 */
#include "MainWindow/Graphs/SonographColorEditor.h"

#include "MainWindow/Frame/TonvistaDlg.h"
#include "MainWindow/Graphs/Graph.h"
#include "platform/core/Accel.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Messages.h"
#include "ui/GraphUtility/GraphMath.h"
#include "ui/WindowUtility/WindowGeometry.h"

#include <cmath>
#include <cstdlib>

namespace Dialog {

namespace {

constexpr int kScaleLinear = 1;

bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }

} // namespace

CSonographColorEditor::~CSonographColorEditor() = default;

// The rectangle test comes last because it needs a live window; a sonograph that is missing, has
// no window or is hidden counts as not hit.
bool CSonographColorEditor::OverSonograph(POINT screen) const
{
    Control::CSonographCtrl* s = graph.sonograph.get();
    return s && s->GetSafeHwnd() && graph.IsGraphVisible(Graph::kSonograph) &&
           PtInRect(WindowUtility::GetWindowRect(s), screen);
}

void CSonographColorEditor::InstallCursorHook()
{
    hookActive = hookInstalled = true;
    graph.sonograph->SetSetCursorHook([this](CWnd*, UINT, UINT) {
        if (!hookActive)
            return false;
        if (dragging || ShiftHeld()) {
            SetCursor(LoadStandardCursor(StandardCursor::SizeAll));
        } else {
            SetCursor(LoadStandardCursor(StandardCursor::Arrow));
            // Removed lazily: the hook must not destroy itself while it runs.
            hookActive = false;
        }
        return true;
    });
}

bool CSonographColorEditor::PreTranslateMessage(const MSG* msg)
{
    if (hookInstalled && !hookActive && !dragging) {
        graph.sonograph->SetSetCursorHook({});
        hookInstalled = false;
    }
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (msg->wParam != VK_SHIFT || dragging || !OverSonograph(msg->pt))
            return false;
        SetCursor(LoadStandardCursor(StandardCursor::SizeAll));
        InstallCursorHook();
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (msg->wParam != VK_SHIFT || !OverSonograph(msg->pt))
            return false;
        SetCursor(LoadStandardCursor(StandardCursor::Arrow));
        return true;
    case WM_LBUTTONDOWN:
        if (dragging || !(msg->wParam & MK_SHIFT) || !OverSonograph(msg->pt))
            return false;
        InstallCursorHook();
        dlg->SetCapture();
        startPoint = lastPoint = msg->pt;
        dragging = true;
        // Two ranges are kept: the one in use, from which MoveTo computes, and the profile's
        // stored values, which EndDrag writes back on a cancel.
        startMin = graph.GetSonographMinValue();
        startMax = graph.GetSonographMaxValue();
        startProfileMin = graph.ShownProfile().SonographMinValue;
        startProfileMax = graph.ShownProfile().SonographMaxValue;
        savedColorBackground = graph.IsSonographColorBackground();
        // The frequency graph shows the colour mapping while the drag runs.
        graph.SetSonographColorBackground(true);
        columns.clear();
        return true;
    case WM_MOUSEMOVE:
        if (!dragging)
            return false;
        MoveTo(msg->pt);
        return true;
    case WM_LBUTTONUP:
        if (!dragging)
            return false;
        EndDrag(false);
        return true;
    case WM_RBUTTONUP:
        if (!dragging)
            return false;
        EndDrag(true);
        return true;
    default:
        return false;
    }
}

void CSonographColorEditor::MoveTo(POINT screen)
{
    if (screen.x == lastPoint.x && screen.y == lastPoint.y)
        return;
    lastPoint = screen;
    // Each move is computed from the range at the press, not from the previous result, so rounding
    // does not add up and returning to the start point gives the starting range again.
    const bool log = graph.sonographSettings.ValueScale != kScaleLinear;
    const int p0 = -kVirtualHalfAxis, p1 = kVirtualHalfAxis;
    GraphUtility::ValueToPixel toPixel;
    GraphUtility::PixelToValue toValue;
    toPixel.Set(startMin, startMax, p0, p1, log);
    toValue.Set(p0, p1, startMin, startMax, log);
    double lo = startMin, hi = startMax;
    if (!GraphUtility::ShiftRangeByPixels(kLowestValue, kHighestValue, screen.y - startPoint.y, p0, p1, toPixel,
                                          toValue, false, lo, hi))
        return;
    const int dx = screen.x - startPoint.x;
    // The zoom works on the shifted range, so the axis is mapped again first. Pixel 0 is the
    // middle of the axis and stays fixed; with kZoomPerPixel at 0.01, 100 pixels sideways are a
    // factor of 2, to the right or left in opposite directions.
    toValue.Set(p0, p1, lo, hi, log);
    if (!GraphUtility::ZoomRangeAtPixel(0, p0, p1, toValue, dx > 0, std::abs(dx) * kZoomPerPixel, lo, hi))
        return;
    // A range that is not finite is dropped and the last one applied stays.
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return;
    graph.SetCodomainRange(Graph::kSonographMin | Graph::kSonographMax, lo, hi);
}

void CSonographColorEditor::EndDrag(bool restore)
{
    if (restore) {
        // Back to what the profile held, so a range that followed the
        // settings follows them again; still dragging, so the kept
        // columns are coloured again.
        graph.SetCodomainRange(Graph::kSonographMin | Graph::kSonographMax, startProfileMin, startProfileMax);
    }
    CWnd::ReleaseCapture();
    dragging = false;
    graph.SetSonographColorBackground(savedColorBackground);
    columns.clear();
    columns.shrink_to_fit();
}

} // namespace Dialog
