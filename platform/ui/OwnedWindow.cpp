// Owned top-level windows as the window manager sees them. The system keeps
// a window above its owner and out of the task bar, and a modal one takes
// the activation its held owner would get; on X a window manager does the
// same for a dialog transient for its owner, marked modal while it holds it.
#include "platform/ui/WindowRecord.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::ui {

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Puts the modal state on a window's native window as it is about to map:
// Qt keeps the states it finds on a window that is not mapped yet and adds
// its own; a manager drops them when the window goes. (Made at the show,
// since winId() before would also make every widget beside a window that
// has a parent widget, as a file dialog has, a native window.)
class ModalMark : public QObject {
public:
    ModalMark(xcb_connection_t* c, QWidget* window) : QObject(window), connection(c) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* window = static_cast<QWidget*>(watched);
        if (e->type() == QEvent::Show && !e->spontaneous() && window->internalWinId()) {
            const xcb_atom_t modal = Atom(connection, "_NET_WM_STATE_MODAL");
            xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window->internalWinId()),
                                Atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &modal);
            xcb_flush(connection);
        }
        return false;
    }

private:
    xcb_connection_t* connection;
};

} // namespace

void SetWindowOwner(WindowRecord& rec, HWND owner)
{
    rec.owner = owner;
    QWidget* window = Outer(&rec);
    if (rec.parent || !window->isWindow())
        return;
    const WindowRecord* top = Lookup(TopLevelOf(owner));
    QWidget* ownerWindow = top && top != &rec ? Outer(top) : nullptr;
    const Qt::WindowType type = ownerWindow ? Qt::Dialog : Qt::Window;
    if (window->windowType() != type) {
        // A new type hides a shown window.
        const bool shown = window->isVisible();
        window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | type);
        if (shown)
            window->show();
    }
    if (!ownerWindow) {
        if (window->windowHandle())
            window->windowHandle()->setTransientParent(nullptr);
        return;
    }
    // The transient parent is the owner's native window, told to the window
    // manager when this one maps: both are made now.
    window->winId();
    ownerWindow->winId();
    window->windowHandle()->setTransientParent(ownerWindow->windowHandle());
}

void MarkModal(QWidget* window)
{
    // Other platforms (offscreen included) have no window manager to tell.
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (x11 && x11->connection() && window->isWindow())
        window->installEventFilter(new ModalMark(x11->connection(), window));
}

} // namespace platform::ui
