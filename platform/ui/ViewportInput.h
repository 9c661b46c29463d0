// Mouse input on the viewport of a scrolling Qt control (a list's rows, a
// header's items) as messages of the control's window (internal to the layer).
// The layer's event filter sits on the control's widget, which never sees
// the events of its viewport.
#pragma once

#include "platform/ui/WindowRecord.h"

class QMouseEvent;

namespace platform::ui {

// Dispatches the event as a mouse message of window h (client coordinates of
// its widget), WM_SETCURSOR first. True when the message reached the
// control's default handling, so Qt is to handle the event.
bool RouteViewportMouse(HWND h, QMouseEvent* e);

} // namespace platform::ui
