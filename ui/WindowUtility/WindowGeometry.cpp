/*
 * Reads window rectangles and moves windows, converting between screen, client and parent
 * coordinates. The moving functions end in MoveWindow, which takes a child's position in its
 * parent's client coordinates, so rectangles are brought into that system first.
 */
#include "ui/WindowUtility/WindowGeometry.h"

namespace WindowUtility {

namespace {

RECT ConvertRect(CWnd* w, const RECT& r, bool toScreen)
{
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    // Converts both corners in place, since the window calls work on single points.
    for (POINT* p : {&a, &b})
        toScreen ? w->ClientToScreen(p) : w->ScreenToClient(p);
    return RECT{a.x, a.y, b.x, b.y};
}

RECT ScreenToClientRect(CWnd* w, const RECT& r) { return ConvertRect(w, r, false); }
RECT ClientToScreenRect(CWnd* w, const RECT& r) { return ConvertRect(w, r, true); }

} // namespace

RECT GetWindowRect(CWnd* w)
{
    RECT r{0, 0, 0, 0};
    if (w && w->GetSafeHwnd())
        w->GetWindowRect(&r);
    return r;
}

SIZE GetWindowSize(CWnd* w)
{
    const RECT r = GetWindowRect(w);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

RECT GetClientRect(CWnd* w)
{
    RECT r{0, 0, 0, 0};
    if (w && w->GetSafeHwnd())
        w->GetClientRect(&r);
    return r;
}

SIZE GetClientSize(CWnd* w)
{
    const RECT r = GetClientRect(w);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

RECT GetWindowRectIn(CWnd* w, CWnd* reference)
{
    const RECT r = GetWindowRect(w);
    // Without an existing reference window the result stays in screen coordinates.
    return reference && reference->GetSafeHwnd() ? ScreenToClientRect(reference, r) : r;
}

RECT GetWindowRectInParent(CWnd* w) { return GetWindowRectIn(w, w ? w->GetParent() : nullptr); }

void MoveWindowFrom(CWnd* w, CWnd* reference, const RECT& rect)
{
    if (!w || !w->GetSafeHwnd())
        return;
    RECT r = rect;
    CWnd* parent = w->GetParent();
    // A rectangle relative to the parent is already in the right system. Otherwise it goes through
    // screen coordinates, and with a null reference it is taken as being in them already.
    if (reference != parent) {
        if (reference && reference->GetSafeHwnd())
            r = ClientToScreenRect(reference, r);
        if (parent && parent->GetSafeHwnd())
            r = ScreenToClientRect(parent, r);
    }
    w->MoveWindow(r, true);
}

void MoveWindowToScreenRect(CWnd* w, RECT& screenRect)
{
    if (!w || !w->GetParent())
        return;
    // The caller's rectangle is overwritten, so it must not be reused as a screen rectangle
    // afterwards.
    screenRect = ScreenToClientRect(w->GetParent(), screenRect);
    w->MoveWindow(screenRect, true);
}

void OffsetWindow(CWnd* w, POINT offset)
{
    if (!w)
        return;
    RECT r = GetWindowRectInParent(w);
    w->MoveWindow(RECT{r.left + offset.x, r.top + offset.y, r.right + offset.x, r.bottom + offset.y}, true);
}

void ExtendWindowBottom(CWnd* w, int delta)
{
    if (!w)
        return;
    RECT r = GetWindowRectInParent(w);
    // The top edge stays put and a negative delta shrinks the window: bottom 50 with delta -5
    // becomes 45.
    r.bottom += delta;
    w->MoveWindow(r, true);
}

bool IsWindowVisible(CWnd* w) { return w && w->IsWindowVisible(); }

} // namespace WindowUtility
