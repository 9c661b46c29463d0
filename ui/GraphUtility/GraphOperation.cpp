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
    if (owner)
        owner->SetCapture();
    lastPoint = point;
    if (dragMode == 3) {
        panStart = point;
        double lo, hi;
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
    if (!listener)
        return false;
    double dataLo, dataHi;
    listener->GetXDataRange(dataLo, dataHi);
    if (!(dataLo < dataHi))
        return false;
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
    rightConsumed = true;
}

void CGraphOperation::OnRButtonUp(POINT point)
{
    const bool consumed = rightConsumed;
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
    hi = std::max(std::min(hi, dataHi), lo);
}

} // namespace

bool CGraphOperation::ZoomXAt(int x, bool zoomIn, double exponent)
{
    double lo, hi;
    if (!listener || !ZoomXRange(x, zoomIn, exponent, lo, hi))
        return false;
    double dataLo, dataHi;
    listener->GetXDataRange(dataLo, dataHi);
    if (!(dataLo < dataHi))
        return false;
    ClampToData(dataLo, dataHi, lo, hi);
    if (zoomIn) {
        listener->OnZoomInX(lo, hi - lo, graphId);
        return true;
    }
    return listener->OnZoomOutX(lo, hi - lo, graphId);
}

bool CGraphOperation::ZoomYAt(int y, bool zoomIn, double exponent)
{
    double lo, hi;
    if (!listener || !ZoomYRange(y, zoomIn, exponent, lo, hi))
        return false;
    double dataLo, dataHi;
    listener->GetYDataRange(dataLo, dataHi);
    if (!(dataLo < dataHi))
        return false;
    ClampToData(dataLo, dataHi, lo, hi);
    if (zoomIn) {
        listener->OnZoomInY(lo, hi - lo, graphId);
        return true;
    }
    return listener->OnZoomOutY(lo, hi - lo, graphId);
}

void CGraphOperation::UpdateCursorShape()
{
    const int mode = IsDrag(dragMode) ? dragMode : listener ? listener->GetOperationMode() : 0;
    StandardCursor shape;
    switch (mode) {
    case 1:
        shape = StandardCursor::Hand;
        break;
    case 2:
        shape = StandardCursor::Cross;
        break;
    case 3:
        shape = StandardCursor::SizeAll;
        break;
    case 4:
        shape = StandardCursor::SizeWE;
        break;
    case 5:
        shape = StandardCursor::Arrow;
        break;
    default:
        shape = StandardCursor::No;
    }
    ::SetCursor(LoadStandardCursor(shape));
}

void CGraphOperation::OnMouseMove(POINT point)
{
    if (!IsDrag(dragMode) || (point.x == lastPoint.x && point.y == lastPoint.y))
        return;
    lastPoint = point;
    if (dragMode == 3)
        OnPanDrag(point.x - panStart.x, true);
    else
        OnDragTo(point.x, true);
}

bool CGraphOperation::OnMouseWheel(UINT flags, short delta, POINT screenPoint)
{
    if (dragMode != 0)
        return false;
    POINT p = screenPoint;
    if (owner)
        owner->ScreenToClient(&p);
    const int d = (delta * 10) / 120;
    const double e = std::abs(static_cast<int>(delta)) * 0.1 / 120;
    const bool shift = flags & MK_SHIFT, ctrl = flags & MK_CONTROL;
    if (shift && !ctrl) {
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
    listener->GetYDataRange(lo, hi);
    if (!(lo < hi))
        return true;
    double newLo, newHi;
    if (ShiftYRange(-d, lo, hi, false, newLo, newHi))
        listener->OnScrollY(newLo, newHi - newLo, graphId);
    return true;
}

} // namespace GraphUtility
