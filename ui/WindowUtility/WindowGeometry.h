// Rectangles of windows for the layout helpers and the tool windows: null
// windows give empty rectangles and moves of them do nothing.
#pragma once

#include "platform/ui/Window.h"

namespace WindowUtility {

RECT GetWindowRect(CWnd* w);
SIZE GetWindowSize(CWnd* w);
RECT GetClientRect(CWnd* w);
SIZE GetClientSize(CWnd* w);
// The window rectangle in the client coordinates of its parent (screen
// coordinates for a window without one).
RECT GetWindowRectInParent(CWnd* w);
// The window rectangle in the client coordinates of another window.
RECT GetWindowRectIn(CWnd* w, CWnd* reference);
// Moves w to a rectangle given in the client coordinates of reference.
void MoveWindowFrom(CWnd* w, CWnd* reference, const RECT& rect);
// Converts screenRect to the parent's client coordinates (in place) and moves there.
void MoveWindowToScreenRect(CWnd* w, RECT& screenRect);
void OffsetWindow(CWnd* w, POINT offset);
void ExtendWindowBottom(CWnd* w, int delta);
bool IsWindowVisible(CWnd* w);

} // namespace WindowUtility
