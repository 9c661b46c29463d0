// Where top-level windows are: frame and client rectangles on the screen,
// placement with a show state and a normal rectangle, centring and moving.
//
// A top-level window's rectangle is its frame's, decorations included, in
// screen coordinates; a child's is in its parent's client coordinates. The
// frame is what the window manager gives the window (asked of it before the
// window first shows); with no window manager frame and client coincide.
// Normal rectangles are in screen coordinates, frame included; a window not
// on the screen is where it was last placed.
#pragma once

#include <string>

#include "platform/ui/Window.h"

constexpr UINT SW_HIDE = 0;
constexpr UINT SW_SHOWNORMAL = 1;
constexpr UINT SW_SHOWMINIMIZED = 2;
constexpr UINT SW_SHOWMAXIMIZED = 3;
constexpr UINT SW_SHOWNOACTIVATE = 4;
constexpr UINT SW_SHOW = 5;
constexpr UINT SW_MINIMIZE = 6;
constexpr UINT SW_SHOWMINNOACTIVE = 7;
constexpr UINT SW_SHOWNA = 8;
constexpr UINT SW_RESTORE = 9;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = SW_SHOWNORMAL;
    POINT ptMinPosition{0, 0};
    POINT ptMaxPosition{0, 0};
    RECT rcNormalPosition{0, 0, 0, 0};
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);

// showCmd: SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED, SW_SHOWNORMAL or (hidden)
// SW_HIDE; rcNormalPosition: the rectangle the window has when restored.
bool GetWindowPlacement(CWnd* wnd, WINDOWPLACEMENT* placement);
// Gives the window its normal rectangle, then the show state. A hidden
// window asked to be maximised keeps both for when it is shown.
bool SetWindowPlacement(CWnd* wnd, const WINDOWPLACEMENT* placement);
bool IsZoomed(CWnd* wnd);
bool IsIconic(CWnd* wnd);

// Moves, sizes, shows or hides. x, y, cx, cy are the window rectangle's
// (the frame's for a top-level window).
bool SetWindowPos(CWnd* wnd, int x, int y, int cx, int cy, UINT flags);
// Centres the window over its owner (alternateOwner when given, else its
// parent) or, without one, on the work area of its monitor; a top-level
// window is kept inside that work area.
void CenterWindow(CWnd* wnd, CWnd* alternateOwner = nullptr);

namespace platform::ui {

// The window rectangle (see above); empty for a window that does not exist.
RECT FrameRect(CWnd* wnd);
// The normal rectangle a window keeps for the next run: rcNormalPosition,
// but where a window manager framed the window and has gone since, with the
// frame it last gave the window around the client: the window as the person
// last saw it framed, and as a manager at the next start frames it again.
RECT NormalRectToKeep(CWnd* wnd);
// The client area in screen coordinates.
RECT ClientRectOnScreen(CWnd* wnd);
// The smallest and largest frame a person may give a top-level window, as
// its own sizing holds it (a side below 0: no limit there). The window
// manager is told them (a side with equal limits cannot be sized), no
// placement makes the window smaller or larger, and only a window without
// a maximum may be maximised. Nothing for a child window.
void SetSizeLimits(CWnd* wnd, SIZE minimum, SIZE maximum);
// The icon of the top-level window of wnd, from an image file (also ":/"
// resources); false when the file holds no image.
bool SetWindowIconFile(CWnd* wnd, const std::string& imagePath);

} // namespace platform::ui
