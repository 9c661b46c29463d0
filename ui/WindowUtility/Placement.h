// Normal rectangles of top-level windows, kept reachable on the monitors
// present, and scope guards that put back the active window or a placement.
#pragma once

#include "platform/ui/WindowPlacement.h"

namespace WindowUtility {

// rcNormalPosition of the placement; (0, 0, 0, 0) for a null window.
RECT GetNormalPosition(CWnd* w);
void StoreNormalPosition(RECT& out, CWnd* w);
// Nothing for a null window or an empty rect; otherwise rect is first fitted
// to the nearest monitor's work area and brought wholly inside it (the
// caller's rectangle changes), then set as the normal rectangle with showCmd.
void RestoreWindowPlacement(CWnd* w, RECT& rect, UINT showCmd);
// A maximised window is put back on its normal rectangle, so that what is
// measured of it on the way out (a list's width) is of the normal state.
void ShowNormalIfMaximised(CWnd* w);

// Makes the window that was active when it was made active again.
class CActiveWindowRestorer {
public:
    CActiveWindowRestorer();
    ~CActiveWindowRestorer();
    CActiveWindowRestorer(const CActiveWindowRestorer&) = delete;
    CActiveWindowRestorer& operator=(const CActiveWindowRestorer&) = delete;

private:
    HWND window; // a handle, so a window destroyed meanwhile is simply not found
};

// Puts the window's placement back as it was when the guard was made.
class CPlacementRestorer {
public:
    explicit CPlacementRestorer(CWnd* w);
    ~CPlacementRestorer();
    CPlacementRestorer(const CPlacementRestorer&) = delete;
    CPlacementRestorer& operator=(const CPlacementRestorer&) = delete;

private:
    HWND window;
    WINDOWPLACEMENT placement;
};

} // namespace WindowUtility
