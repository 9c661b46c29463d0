// Owned top-level windows as the window manager sees them. The system keeps
// a window above its owner and out of the task bar, and a modal one takes
// the activation its held owner would get; on X a window manager does the
// same for a dialog transient for its owner, marked modal while it holds it.
// Without a manager the layer restacks them itself.
#include "platform/ui/WindowRecord.h"
#include "platform/ui/X11Desktop.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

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

// A window of the kinds that own others (not a popup or tip).
bool IsOwnerKind(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && (type == Qt::Dialog || type == Qt::Window);
}

// The shown windows transient for the owner (the layer's owned windows,
// file dialogs), as the server stacks them, the bottom one first.
std::vector<QWidget*> OwnedWindowsOf(const QWidget* owner, const std::vector<unsigned long>& order)
{
    std::vector<std::pair<std::ptrdiff_t, QWidget*>> owned;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QWindow* native = w->windowHandle();
        if (!w->isVisible() || !native || native->transientParent() != owner->windowHandle() || !IsOwnerKind(w))
            continue;
        const auto at = std::find(order.begin(), order.end(), static_cast<unsigned long>(w->internalWinId()));
        if (at != order.end())
            owned.emplace_back(at - order.begin(), w);
    }
    std::sort(owned.begin(), owned.end());
    std::vector<QWidget*> out;
    for (const auto& [at, w] : owned)
        out.push_back(w);
    return out;
}

std::ptrdiff_t StackedAt(const QWidget* w, const std::vector<unsigned long>& order)
{
    return std::find(order.begin(), order.end(), static_cast<unsigned long>(w->internalWinId())) - order.begin();
}

// Whether a window the owner owns, or one they own in turn, stands below its owner.
bool AnyBelowItsOwner(const QWidget* owner, const std::vector<unsigned long>& order)
{
    for (const QWidget* w : OwnedWindowsOf(owner, order))
        if (StackedAt(w, order) < StackedAt(owner, order) || AnyBelowItsOwner(w, order))
            return true;
    return false;
}

// Raises the owned windows above the owner, each followed by its own, in
// the order they stand among themselves.
void RaiseOwnedWindows(const QWidget* owner, const std::vector<unsigned long>& order)
{
    for (QWidget* w : OwnedWindowsOf(owner, order)) {
        w->raise();
        RaiseOwnedWindows(w, order);
    }
}

// A window that maps comes over the windows it owns that showed before it
// (tool windows restored before the main window); one activated (the server
// gives a clicked window the keyboard, and its owner gets it back when a box
// goes) may stand over them.
class StackingWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if ((e->type() != QEvent::Show && e->type() != QEvent::WindowActivate) || !watched->isWidgetType() ||
            !IsOwnerKind(static_cast<QWidget*>(watched)))
            return false;
        // Shown, it maps after the event.
        QPointer<QWidget> window = static_cast<QWidget*>(watched);
        QMetaObject::invokeMethod(
            this, [window] { KeepOwnedWindowsAbove(window); }, Qt::QueuedConnection);
        return false;
    }
};

void WatchStacking()
{
    static const bool watching = [] {
        qApp->installEventFilter(new StackingWatch);
        return true;
    }();
    (void)watching;
}

} // namespace

void KeepOwnedWindowsAbove(QWidget* owner)
{
    // A manager keeps transient windows above their owner itself; the
    // offscreen platform has no stacking order.
    if (!owner || !owner->isVisible() || !owner->internalWinId() || !NoWindowManager())
        return;
    const std::vector<unsigned long> order = StackingOrder();
    if (AnyBelowItsOwner(owner, order))
        RaiseOwnedWindows(owner, order);
}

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
        // Qt gives a new type its own title buttons.
        ApplyTitleButtons(rec);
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
    WatchStacking();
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
