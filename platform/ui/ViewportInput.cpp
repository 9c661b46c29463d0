/*
 * Translates a Qt mouse event into a layer message, sends the cursor query and then the message
 * itself, and tells from the dispatch result whether Qt still handles the event.
 */
#include "platform/ui/ViewportInput.h"

#include <QMouseEvent>
#include <QWidget>

namespace platform::ui {

namespace {

UINT MessageOf(const QMouseEvent* e)
{
    if (e->type() == QEvent::MouseMove)
        return WM_MOUSEMOVE;
    const bool press = e->type() == QEvent::MouseButtonPress;
    const bool dbl = e->type() == QEvent::MouseButtonDblClick;
    switch (e->button()) {
    case Qt::LeftButton:
        return dbl ? WM_LBUTTONDBLCLK : press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton:
        return dbl ? WM_RBUTTONDBLCLK : press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton:
        // A middle double-click is sent as another WM_MBUTTONDOWN.
        return press || dbl ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return WM_NULL;
    }
}

} // namespace

bool RouteViewportMouse(HWND h, QMouseEvent* e)
{
    const UINT message = MessageOf(e);
    WindowRecord* rec = Lookup(h);
    // Other buttons, and windows without a record or widget, are left to Qt.
    if (message == WM_NULL || !rec || !rec->widget)
        return true;
    if (!AcceptsInput(h))
        return false;
    const QPoint g = e->globalPosition().toPoint();
    // Goes through screen coordinates because the event's own position is relative to the
    // viewport, not to the widget.
    const QPoint local = rec->widget->mapFromGlobal(g);
    MSG msg{h,
            message,
            MouseKeyState(e->buttons(), e->modifiers()),
            MAKELPARAM(local.x(), local.y()),
            TickMs(),
            POINT{g.x(), g.y()}};
    if (!CWnd::GetCapture()) {
        MSG sc{h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, message), msg.time, msg.pt};
        DispatchSystem(sc);
        if (!Lookup(h))
            return false;
    }
    // A handler may destroy the window, so the lookup has to follow the dispatch.
    return DispatchSystem(msg).toQt && Lookup(h);
}

} // namespace platform::ui
