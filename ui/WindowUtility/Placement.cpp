/*
 * Reads, corrects and sets the normal rectangle of a window, and restores window state at the end
 * of a scope. A rectangle read by GetNormalPosition can later go to RestoreWindowPlacement, which
 * adjusts it to the present monitors first. The two guards save state in their constructors and
 * put it back in their destructors.
 */
#include "ui/WindowUtility/Placement.h"

#include "platform/ui/KeyboardOwner.h"
#include "ui/WindowUtility/Monitors.h"

namespace WindowUtility {

RECT GetNormalPosition(CWnd* w)
{
    WINDOWPLACEMENT p;
    // Failure gives an empty rectangle, which RestoreWindowPlacement ignores, so a failed read
    // never moves a window later.
    if (!w || !w->GetSafeHwnd() || !GetWindowPlacement(w, &p))
        return RECT{0, 0, 0, 0};
    return p.rcNormalPosition;
}

void StoreNormalPosition(RECT& out, CWnd* w) { out = GetNormalPosition(w); }

void RestoreWindowPlacement(CWnd* w, RECT& rect, UINT showCmd)
{
    if (!w || !w->GetSafeHwnd() || IsRectEmpty(rect))
        return;
    // A rectangle filling a work area that starts at (0, 0) is moved to (1, 1) here and back by
    // the next call.
    FitRectToMonitor(rect);
    // Saved on a larger screen, or partly off this one, the window would
    // show without its edges or buttons.
    KeepRectInsideWorkArea(rect);
    WINDOWPLACEMENT p;
    p.flags = 0;
    p.showCmd = showCmd;
    p.rcNormalPosition = rect;
    SetWindowPlacement(w, &p);
}

void ShowNormalIfMaximised(CWnd* w)
{
    WINDOWPLACEMENT p;
    if (!w || !w->GetSafeHwnd() || !IsZoomed(w) || !GetWindowPlacement(w, &p))
        return;
    // Only the show command changes; the rest of the placement goes back as read, including the
    // normal rectangle.
    p.showCmd = SW_SHOWNORMAL;
    SetWindowPlacement(w, &p);
}

CActiveWindowRestorer::CActiveWindowRestorer() : window(nullptr)
{
    if (CWnd* w = ::GetActiveWindow())
        window = w->GetSafeHwnd();
}

CActiveWindowRestorer::~CActiveWindowRestorer()
{
    if (CWnd* w = CWnd::FromHandle(window))
        ::SetActiveWindow(w);
}

CPlacementRestorer::CPlacementRestorer(CWnd* w) : window(w ? w->GetSafeHwnd() : nullptr)
{
    // Clearing the handle keeps the destructor from applying a placement that was never read.
    if (!w || !GetWindowPlacement(w, &placement))
        window = nullptr;
}

CPlacementRestorer::~CPlacementRestorer()
{
    if (CWnd* w = CWnd::FromHandle(window))
        SetWindowPlacement(w, &placement);
}

} // namespace WindowUtility
