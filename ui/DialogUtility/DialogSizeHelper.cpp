/*
 * Moves and sizes a dialog's controls as its client area changes, and holds a dragged window edge
 * to size limits. Controls are added first, then CaptureLayout records the client area and each
 * control's rectangle as the reference. Relayout later compares the current client area with that
 * reference and gives each control a size step, then a position step. The limits work apart from
 * this, on the rectangle of a drag in progress.
 */
#include "ui/DialogUtility/DialogSizeHelper.h"

#include "platform/ui/WindowPlacement.h"
#include "ui/GraphUtility/GraphMath.h"
#include "ui/WindowUtility/WindowGeometry.h"

namespace DialogUtility {

// An axis takes part only where its switch is 1; the 1.0 beside a 0 has no effect.
const Factor FactorVertical{1, 1.0, 0, 1.0};
const Factor FactorHorizontal{0, 1.0, 1, 1.0};
const Factor FactorBoth{1, 1.0, 1, 1.0};
const Factor FactorOff{0, 1.0, 0, 1.0};

namespace {

int Change(int delta, double factor) { return GraphUtility::ToPixelTrunc(delta * factor); }

// Shifts [lo, hi] so that the chosen edge lands on target, keeping its length.
void ShiftTo(LONG& lo, LONG& hi, LONG target, bool placeHigh)
{
    const LONG d = target - (placeHigh ? hi : lo);
    lo += d;
    hi += d;
}

} // namespace

// The change is measured from the reference, not from the last layout, so repeated resizing adds
// up no rounding error. Say the client grows from 400 to 500 wide and a control spanned 10 to 60.
// Size with factor 0.5 makes it 50 + 50 = 100 wide from its current left; PositionRightBottom with
// factor 1 puts its right edge at 160 and keeps its current width.
RECT ComputeLayoutRect(LayoutStep step, const Factor& f, const RECT& referenceClient, const RECT& currentClient,
                       const RECT& ref, const RECT& cur)
{
    const int dW = (currentClient.right - currentClient.left) - (referenceClient.right - referenceClient.left);
    const int dH = (currentClient.bottom - currentClient.top) - (referenceClient.bottom - referenceClient.top);
    RECT r = cur;
    const bool horizontal = f.horizontalOn == 1, vertical = f.verticalOn == 1;
    switch (step) {
    case LayoutStep::Size:
        if (horizontal)
            r.right = cur.left + (ref.right - ref.left) + Change(dW, f.horizontalFactor);
        if (vertical)
            r.bottom = cur.top + (ref.bottom - ref.top) + Change(dH, f.verticalFactor);
        break;
    case LayoutStep::PositionRightBottom:
        if (horizontal)
            ShiftTo(r.left, r.right, ref.right + Change(dW, f.horizontalFactor), true);
        if (vertical)
            ShiftTo(r.top, r.bottom, ref.bottom + Change(dH, f.verticalFactor), true);
        break;
    case LayoutStep::PositionLeftTop:
        if (horizontal)
            ShiftTo(r.left, r.right, ref.left + Change(dW, f.horizontalFactor), false);
        if (vertical)
            ShiftTo(r.top, r.bottom, ref.top + Change(dH, f.verticalFactor), false);
        break;
    }
    return r;
}

void ClampSizingRect(UINT edge, RECT& rect, SIZE minSize, SIZE maxSize)
{
    // A negative bound means no limit. The minimum is tested first, and limit is written only when
    // the result is true.
    auto limitOf = [](LONG length, LONG min, LONG max, LONG& limit) {
        if (min >= 0 && length < min)
            limit = min;
        else if (max >= 0 && length > max)
            limit = max;
        else
            return false;
        return true;
    };
    LONG limit;
    // Edges 1 and 2 are the plain left and right ones, which leave the height alone. The dragged
    // edge gives way and the opposite one stays: with a minimum width of 200, a left drag to
    // 350..500 becomes 300..500.
    if (edge > 2 && limitOf(rect.bottom - rect.top, minSize.cy, maxSize.cy, limit)) {
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
            rect.top = rect.bottom - limit;
        else if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT)
            rect.bottom = rect.top + limit;
    }
    if (limitOf(rect.right - rect.left, minSize.cx, maxSize.cx, limit)) {
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
            rect.left = rect.right - limit;
        else if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT)
            rect.right = rect.left + limit;
    }
}

CDialogSizeHelper::CDialogSizeHelper(int batch, int anchor) : redrawBatch(batch), anchorLeftTop(anchor) {}

// A null size removes that limit. The window manager hears of the limits only if parent is already
// set.
void CDialogSizeHelper::SetSizeLimits(const SIZE* minSize, const SIZE* maxSize)
{
    minTrackSize = minSize ? *minSize : SIZE{-1, -1};
    maxTrackSize = maxSize ? *maxSize : SIZE{-1, -1};
    // A window manager sizes the window by its frame without asking the
    // window: it is told the same limits.
    if (parent)
        platform::ui::SetSizeLimits(parent, minTrackSize, maxTrackSize);
}

void CDialogSizeHelper::Add(CWnd* control, const Factor& size, const Factor& position, int invalidate)
{
    if (!control)
        return;
    // Adding a control again replaces its entry and empties its reference rectangle, so
    // CaptureLayout must run before the next Relayout.
    const Entry e{control, size, position, RECT{0, 0, 0, 0}, invalidate};
    for (auto& existing : entries)
        if (existing.control == control) {
            existing = e;
            return;
        }
    entries.push_back(e);
}

void CDialogSizeHelper::CaptureLayout()
{
    if (!parent)
        return;
    referenceClient = WindowUtility::GetClientRect(parent);
    for (auto& e : entries)
        e.referenceRect = WindowUtility::GetWindowRectIn(e.control, parent);
}

void CDialogSizeHelper::ApplyStep(Entry& e, LayoutStep step, const Factor& factor)
{
    const RECT client = WindowUtility::GetClientRect(parent);
    // Read afresh for each step, because the position step must see the size that the size step
    // has just given.
    const RECT current = WindowUtility::GetWindowRectIn(e.control, parent);
    const RECT next = ComputeLayoutRect(step, factor, referenceClient, client, e.referenceRect, current);
    if (!EqualRect(next, current))
        WindowUtility::MoveWindowFrom(e.control, parent, next);
}

void CDialogSizeHelper::Relayout()
{
    if (!parent)
        return;
    const LayoutStep position = anchorLeftTop ? LayoutStep::PositionLeftTop : LayoutStep::PositionRightBottom;
    for (auto& e : entries) {
        // Size goes first, since placing by the right or bottom edge depends on the final length.
        // In the example above, factor 1 for both steps gives 10..160, and the right edge is then
        // already at 160.
        ApplyStep(e, LayoutStep::Size, e.sizeFactor);
        ApplyStep(e, position, e.positionFactor);
    }
    // Batched: one repaint of the whole parent instead of one per control.
    if (redrawBatch) {
        parent->Invalidate(true);
        return;
    }
    for (auto& e : entries)
        if (e.invalidate)
            e.control->Invalidate(false);
}

void CDialogSizeHelper::OnSizing(UINT edge, RECT* windowRect)
{
    if (parent && windowRect)
        ClampSizingRect(edge, *windowRect, minTrackSize, maxTrackSize);
}

} // namespace DialogUtility
