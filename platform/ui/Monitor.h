// Monitors, their work areas, the pointer and the window under it.
//
// A monitor is a QScreen: its rectangle is the screen's geometry, its work
// area the available geometry (what panels and docks leave free, from the
// window manager's work area on X11). Tests may replace the monitors with a
// layout of their own (SetMonitorLayout), as SetMenuChooser replaces menus.
#pragma once

#include "platform/ui/Window.h"

#include <vector>

struct MonitorEntry;
using HMONITOR = const MonitorEntry*;

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;

struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor{0, 0, 0, 0};
    RECT rcWork{0, 0, 0, 0};
    DWORD dwFlags = 0;
};

using MONITORENUMPROC = bool (*)(HMONITOR monitor, void* dc, RECT* monitorRect, LPARAM data);

// Every monitor in the system's order, the primary first. Enumeration stops
// when the callback returns false (the result is then false).
bool EnumDisplayMonitors(void* dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data);
// The monitor with the largest share of the rectangle; without any share,
// by the flags: none, the primary, or the one nearest to the rectangle.
HMONITOR MonitorFromRect(const RECT& rect, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromWindow(CWnd* wnd, DWORD flags);
// False for a handle that is no monitor (any more).
bool GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);

// The pointer in screen coordinates.
bool GetCursorPos(POINT* point);
// Where the pointer was for the mouse message being handled (screen
// coordinates, packed as MAKELPARAM; read with GET_X_LPARAM/GET_Y_LPARAM):
// a press handler gets the press's point even when the pointer has gone on
// since. Outside a mouse message, the pointer's position now.
DWORD GetMessagePos();
// The window of this process under the point (the innermost one made by
// this layer), or null when the point shows another program or the desktop.
CWnd* WindowFromPoint(POINT point);

namespace platform::ui {

// Whether any window of this process (made by this layer or not) shows at
// the point: the stand-in for asking which process owns the window there.
bool IsOwnWindowAt(POINT point);

struct MonitorLayout {
    RECT monitor;
    RECT work;
};
// Test seam: the monitors are these (the first is the primary) instead of
// the screens. An empty list gives the screens back.
void SetMonitorLayout(std::vector<MonitorLayout> layout);

} // namespace platform::ui
