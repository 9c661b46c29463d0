/*
 * Turns mouse input on a graph into cursor, select, pan, zoom and scroll calls to a listener. A
 * left press asks the listener for its mode and, for modes 1 to 3, keeps it in dragMode until the
 * release or a right press ends the drag. Moves in between go to OnDragTo or OnPanDrag, which send
 * the interim and the final notifications. Derived classes supply the conversion between pixels
 * and values, while the listener supplies the data limits.
 */
#include "ui/GraphUtility/GraphOperation.h"

#include <algorithm>
#include <cstdlib>

namespace GraphUtility {

namespace {
bool IsDrag(int mode) { return mode >= 1 && mode <= 3; }
} // namespace

void CGraphOperation::OnLButtonDown(POINT point)
{
    if (IsDrag(dragMode) || !listener)
        return;
    dragMode = listener->GetOperationMode();
    if (!IsDrag(dragMode)) {
        dragMode = 0; // zoom acts at the release
        return;
    }
    // Capture keeps moves and the release coming while the mouse is outside the window.
    if (owner)
        owner->SetCapture();
    lastPoint = point;
    if (dragMode == 3) {
        panStart = point;
        double lo, hi;
        // A shift of 0 pixels reports the starting view. Without a usable data range the drag goes
        // on, but no begin is sent.
        if (GetPannedXRange(0, false, lo, hi))
            listener->OnPanBegin(lo, hi - lo, graphId);
        return;
    }
    if (PixelToXValue(point.x, pressValue)) {
        if (dragMode == 1)
            listener->OnCursorBegin(pressValue, graphId);
        else
            listener->OnSelectBegin(pressValue, 0, graphId);
    }
}

void CGraphOperation::OnDragTo(int x, bool moving)
{
    double v;
    if (!listener || !PixelToXValue(x, v))
        return;
    if (dragMode == 1) {
        if (moving)
            listener->OnCursorMove(v, graphId);
        else
            listener->OnCursorEnd(v, graphId);
    } else if (dragMode == 2) {
        // Dragging left of the press still gives a positive width: a press at 5 and a move to 3
        // yield lo = 3 and width 2.
        const double lo = std::min(pressValue, v), hi = std::max(pressValue, v);
        if (moving)
            listener->OnSelectMove(lo, hi - lo, graphId);
        else
            listener->OnSelectEnd(lo, hi - lo, graphId);
    }
}

void CGraphOperation::OnPanDrag(int dx, bool moving)
{
    if (!listener || dragMode != 3)
        return;
    double lo, hi;
    if (!GetPannedXRange(dx, !moving, lo, hi))
        return;
    if (moving)
        listener->OnPanMove(lo, hi - lo, graphId);
    else
        listener->OnPanEnd(lo, hi - lo, graphId);
}

bool CGraphOperation::GetPannedXRange(int dx, bool ending, double& lo, double& hi)
{
    double dataLo, dataHi;
    if (!listener || !GetDataRange(false, dataLo, dataHi))
        return false;
    // The final range is shifted against the mouse: dragging 30 pixels to the right passes -30.
    // Interim ranges pass +30 with the mirrored flag instead.
    return ShiftXRange(ending ? -dx : dx, dataLo, dataHi, !ending, lo, hi);
}

void CGraphOperation::OnLButtonUp(POINT point)
{
    if (IsDrag(dragMode)) {
        CWnd::ReleaseCapture();
        if (dragMode == 3)
            OnPanDrag(point.x - panStart.x, false);
        else
            OnDragTo(point.x, false);
        // Cleared only after the final notification, because OnPanDrag and OnDragTo choose their
        // action by dragMode.
        dragMode = 0;
        return;
    }
    if (listener && listener->GetOperationMode() == 4)
        ZoomXAt(point.x, true, 1.0);
}

void CGraphOperation::OnRButtonDown()
{
    if (!IsDrag(dragMode)) {
        rightConsumed = false;
        return;
    }
    CWnd::ReleaseCapture();
    if (listener) {
        if (dragMode == 1)
            listener->OnCursorCancel(graphId);
        else if (dragMode == 2)
            listener->OnSelectCancel(graphId);
        else
            listener->OnPanCancel(graphId);
    }
    dragMode = 0;
    // Remembers that this press cancelled a drag, so that its release opens no menu.
    rightConsumed = true;
}

void CGraphOperation::OnRButtonUp(POINT point)
{
    const bool consumed = rightConsumed;
    // Cleared before any return, so one cancelled drag suppresses just one release.
    rightConsumed = false;
    if (IsDrag(dragMode) || !listener || consumed)
        return;
    const int mode = listener->GetOperationMode();
    bool handled;
    switch (mode) {
    case 1:
        handled = listener->OnCursorRightClick(graphId);
        break;
    case 2:
        handled = listener->OnSelectRightClick(graphId);
        break;
    case 4:
        // A zoom out that fails or that the listener declines counts as unhandled, and the context
        // menu opens instead.
        handled = ZoomXAt(point.x, false, 1.0);
        break;
    case 3:
    case 5:
        handled = false;
        break;
    default:
        return;
    }
    if (handled)
        return;
    POINT screen = point;
    if (owner)
        owner->ClientToScreen(&screen);
    listener->ShowContextMenu(screen, graphId);
}

namespace {

void ClampToData(double dataLo, double dataHi, double& lo, double& hi)
{
    lo = std::max(std::min(lo, dataHi), dataLo);
    // Bounded below by lo rather than dataLo, so the range never turns round. With data 0 to 100,
    // a range of -20 to 130 becomes 0 to 100.
    hi = std::max(std::min(hi, dataHi), lo);
}

} // namespace

// Callers check the listener first, as it is used here without a test. An empty range, which is
// also the listener's default answer, makes pan, zoom and scroll do nothing.
bool CGraphOperation::GetDataRange(bool vertical, double& lo, double& hi)
{
    if (vertical)
        listener->GetYDataRange(lo, hi);
    else
        listener->GetXDataRange(lo, hi);
    return lo < hi;
}

bool CGraphOperation::ZoomAt(bool vertical, int pos, bool zoomIn, double exponent)
{
    double lo, hi;
    if (!listener ||
        !(vertical ? ZoomYRange(pos, zoomIn, exponent, lo, hi) : ZoomXRange(pos, zoomIn, exponent, lo, hi)))
        return false;
    double dataLo, dataHi;
    if (!GetDataRange(vertical, dataLo, dataHi))
        return false;
    ClampToData(dataLo, dataHi, lo, hi);
    if (zoomIn) {
        // The zoom in is done whatever the listener answers.
        (void)(vertical ? listener->OnZoomInY(lo, hi - lo, graphId) : listener->OnZoomInX(lo, hi - lo, graphId));
        return true;
    }
    return vertical ? listener->OnZoomOutY(lo, hi - lo, graphId) : listener->OnZoomOutX(lo, hi - lo, graphId);
}

bool CGraphOperation::ZoomXAt(int x, bool zoomIn, double exponent) { return ZoomAt(false, x, zoomIn, exponent); }

bool CGraphOperation::ZoomYAt(int y, bool zoomIn, double exponent) { return ZoomAt(true, y, zoomIn, exponent); }

void CGraphOperation::UpdateCursorShape()
{
    // During a drag the mode taken at the press decides the shape, even if the listener has since
    // changed its mode.
    const int mode = IsDrag(dragMode) ? dragMode : listener ? listener->GetOperationMode() : 0;
    // The shapes of operation modes 1 to 5; any other mode cannot operate.
    static constexpr StandardCursor kShapes[] = {StandardCursor::Hand, StandardCursor::Cross, StandardCursor::SizeAll,
                                                 StandardCursor::SizeWE, StandardCursor::Arrow};
    const StandardCursor shape = mode >= 1 && mode <= 5 ? kShapes[mode - 1] : StandardCursor::No;
    ::SetCursor(LoadStandardCursor(shape));
}

void CGraphOperation::OnMouseMove(POINT point)
{
    // The press also sets lastPoint, so a move message at the same spot sends no notification.
    if (!IsDrag(dragMode) || (point.x == lastPoint.x && point.y == lastPoint.y))
        return;
    lastPoint = point;
    if (dragMode == 3)
        OnPanDrag(point.x - panStart.x, true);
    else
        OnDragTo(point.x, true);
}

int CGraphOperation::WheelPixels(short delta, int gesture)
{
    // Touchpads send steps far below a notch (120 = 10 pixels); adding them
    // up keeps slow scrolling moving instead of dropping every step.
    if (gesture != wheelGesture) {
        wheelGesture = gesture;
        wheelRemainder = 0;
    }
    // Two steps of 30 give 300, which is 2 pixels with 60 left over, then 360, which is 3 pixels
    // with nothing left. Division truncates toward zero, so negative steps keep a negative
    // remainder.
    const int total = delta * 10 + wheelRemainder;
    wheelRemainder = total % 120;
    return total / 120;
}

bool CGraphOperation::OnMouseWheel(UINT flags, short delta, POINT screenPoint)
{
    // The wheel is left to default handling during a drag, since the pan below borrows dragMode
    // and resets it to 0.
    if (dragMode != 0)
        return false;
    POINT p = screenPoint;
    if (owner)
        owner->ScreenToClient(&p);
    // A full notch of 120 gives an exponent of 0.1, against 1.0 for a click.
    const double e = std::abs(static_cast<int>(delta)) * 0.1 / 120;
    const bool shift = flags & MK_SHIFT, ctrl = flags & MK_CONTROL;
    if (shift && !ctrl) {
        const int d = WheelPixels(delta, 1);
        // OnPanDrag works only in mode 3, so the mode is set just for this call. The listener gets
        // a single OnPanEnd, without a begin or moves.
        dragMode = 3;
        OnPanDrag(d, false);
        dragMode = 0;
        return true;
    }
    if (shift && ctrl)
        return ZoomXAt(p.x, delta > 0, e);
    if (ctrl)
        return ZoomYAt(p.y, delta > 0, e);
    if (!listener)
        return true;
    double lo, hi;
    if (!GetDataRange(true, lo, hi))
        return true;
    const int d = WheelPixels(delta, 2);
    double newLo, newHi;
    // Scrolling goes through the unmirrored shift with the sign reversed, like the end of a pan.
    // The message counts as handled even when nothing can scroll.
    if (ShiftYRange(-d, lo, hi, false, newLo, newHi))
        listener->OnScrollY(newLo, newHi - newLo, graphId);
    return true;
}

} // namespace GraphUtility
