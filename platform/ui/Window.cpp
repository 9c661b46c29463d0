#include "platform/ui/Window.h"

#include "platform/ui/DropFiles.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardOwner.h"
#include "platform/ui/Monitor.h"
#include "platform/ui/VisualStyle.h"
#include "platform/ui/WindowRecord.h"
#include "platform/ui/X11Desktop.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QTranslator>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <unistd.h>

// The layer's access to the protected members of the system's window objects.
struct WindowAccess {
    static bool PreTranslate(CWnd* w, MSG* msg) { return w->PreTranslateMessage(msg); }
    static bool ChildNotify(CWnd* w, UINT m, WPARAM wp, LPARAM lp, LRESULT* r)
    {
        return w->OnChildNotify(m, wp, lp, r);
    }
    static void PostNcDestroy(CWnd* w) { w->PostNcDestroy(); }
    static LRESULT Proc(CWnd* w, UINT m, WPARAM wp, LPARAM lp) { return w->WindowProc(m, wp, lp); }
};

namespace platform::ui {

namespace {

// Records by handle. Windows are created and destroyed on the UI thread;
// other threads only look them up (PostMessage), under the mutex.
std::mutex g_registryMutex;
std::unordered_map<HWND, std::unique_ptr<WindowRecord>> g_records;
std::unordered_map<const QWidget*, HWND> g_byWidget;
std::uintptr_t g_nextHandle = 0x10000;

HWND g_capture = nullptr;
HWND g_cursorWindow = nullptr; // window whose mouse message is being handled

// The messages being handled, innermost last: Default() and the Qt hand-over
// read them here, so an object deleted inside its handler leaves nothing behind.
struct Frame {
    HWND hwnd;
    MSG msg;
    bool toQt;
};
std::vector<Frame> g_frames;

} // namespace

DWORD TickMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<DWORD>(clock.elapsed());
}

WindowRecord* Lookup(HWND h)
{
    if (!h)
        return nullptr;
    auto it = g_records.find(h);
    return it == g_records.end() ? nullptr : it->second.get();
}

WindowRecord* RecordOfWidgetExactly(const QWidget* widget)
{
    auto it = g_byWidget.find(widget);
    return it == g_byWidget.end() ? nullptr : Lookup(it->second);
}

// Popups and dialogs of Qt's own (menus) are windows of their own: the walk stops there.
WindowRecord* RecordOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (WindowRecord* r = RecordOfWidgetExactly(w))
            return r;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void RegisterWidget(QWidget* widget, HWND h)
{
    std::lock_guard lock(g_registryMutex);
    g_byWidget[widget] = h;
}

CWnd* WindowRecord::Object()
{
    if (!wnd) {
        if (!own) {
            own = cls->MakeObject();
            own->m_hWnd = handle;
        }
        wnd = own.get();
    }
    return wnd;
}

std::wstring ToW(const QString& s) { return s.toStdWString(); }
QString ToQ(const std::wstring& s) { return QString::fromStdWString(s); }

bool InDispatch() { return !g_frames.empty(); }

void PassToQt()
{
    if (!g_frames.empty())
        g_frames.back().toQt = true;
}

LRESULT Send(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = Lookup(h);
    if (!rec)
        return 0;
    CWnd* w = rec->Object();
    const QPoint g = QCursor::pos();
    g_frames.push_back(Frame{h, MSG{h, message, wParam, lParam, TickMs(), POINT{g.x(), g.y()}}, false});
    const LRESULT r = WindowAccess::Proc(w, message, wParam, lParam);
    g_frames.pop_back();
    return r;
}

bool AcceptsInput(HWND h)
{
    for (WindowRecord* r = Lookup(h); r; r = Lookup(r->parent))
        if (!r->enabled)
            return false;
    return true;
}

bool PreTranslateChain(MSG& msg)
{
    // The target, its parents, then the owner of the top-level window and its parents.
    HWND h = msg.hwnd;
    int guard = 0;
    while (WindowRecord* r = Lookup(h)) {
        if (++guard > 64)
            break;
        if (WindowAccess::PreTranslate(r->Object(), &msg))
            return true;
        // An owner held by a modal run takes nothing of the windows over it
        // (a graph of the main window must not turn with a wheel over a box).
        if (!r->parent && !AcceptsInput(r->owner))
            break;
        h = r->parent ? r->parent : r->owner;
    }
    return false;
}

namespace {

// Whether the widget lies in a disabled top-level window of the layer (one a
// modal run holds): no part of it takes input then.
bool InHeldWindow(const QWidget* widget)
{
    const WindowRecord* r = RecordOf(widget);
    const WindowRecord* top = r ? Lookup(TopLevelOf(r->handle)) : nullptr;
    return top && !top->enabled;
}

bool IsPointerInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

// Presses, and wheel turns, which Qt answers by giving the keyboard to the
// widget under the pointer before any filter of the widget sees them.
bool TakesFocus(QEvent::Type t)
{
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::Wheel ||
           t == QEvent::TabletPress || t == QEvent::TouchBegin;
}

// The top-level widget of the layer that shows in the window, if it is held.
bool IsHeldWindow(const QWindow* window)
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    return std::any_of(tops.begin(), tops.end(),
                       [&](const QWidget* w) { return w->windowHandle() == window && InHeldWindow(w); });
}

// The pointer half of input blocking for the Qt widgets inside a window that
// are not windows of the layer (the menu bar strip and its menus, scroll
// bars, a control's inner parts): the layer's own windows drop their input
// when routing it, but these take theirs from Qt directly. Keys all pass the
// keyboard filter, which drops them for a disabled window.
// A press on a held window is dropped where it reaches the window, before Qt
// moves the keyboard to the widget under the pointer: the keyboard stays with
// the modal window the held one waits for, which comes to the front.
class InputGate : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        // The keyboard given to a held window (by another program, or by a
        // manager that ignores its refusal) goes on to its box.
        if (t == QEvent::FocusIn && watched->isWindowType() && IsHeldWindow(static_cast<QWindow*>(watched))) {
            QMetaObject::invokeMethod(
                this, [] { ActivateInnermostModalWindow(); }, Qt::QueuedConnection);
            return false;
        }
        if (!IsPointerInput(t))
            return false;
        if (watched->isWindowType()) {
            if (!TakesFocus(t) || !IsHeldWindow(static_cast<QWindow*>(watched)))
                return false;
            if (t != QEvent::Wheel)
                ActivateInnermostModalWindow();
            return true;
        }
        if (!watched->isWidgetType() || !InHeldWindow(static_cast<QWidget*>(watched)))
            return false;
        e->ignore(); // a drop is refused
        return true;
    }
};

} // namespace

void InstallInputGate()
{
    static InputGate* gate = nullptr;
    if (gate || !QApplication::instance())
        return;
    gate = new InputGate;
    gate->setParent(QApplication::instance());
    QApplication::instance()->installEventFilter(gate);
}

DispatchResult DispatchSystem(MSG& msg, bool translate)
{
    DispatchResult out;
    if (translate && PreTranslateChain(msg)) {
        out.translated = true;
        return out;
    }
    WindowRecord* rec = Lookup(msg.hwnd);
    if (!rec)
        return out;
    CWnd* w = rec->Object();
    const HWND savedCursorWindow = g_cursorWindow;
    const bool mouse = (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MOUSEWHEEL) || msg.message == WM_SETCURSOR;
    if (mouse)
        g_cursorWindow = msg.hwnd;
    g_frames.push_back(Frame{msg.hwnd, msg, false});
    out.result = WindowAccess::Proc(w, msg.message, msg.wParam, msg.lParam);
    out.toQt = g_frames.back().toQt;
    g_frames.pop_back();
    if (mouse)
        g_cursorWindow = Lookup(savedCursorWindow) ? savedCursorWindow : nullptr;
    return out;
}

LRESULT NotifyCommand(HWND control, UINT code)
{
    WindowRecord* rec = Lookup(control);
    if (!rec || !rec->parent)
        return 0;
    const HWND parent = rec->parent;
    const WPARAM w = MAKEWPARAM(static_cast<int>(rec->id), static_cast<int>(code));
    return Send(parent, WM_COMMAND, w, reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR& hdr)
{
    WindowRecord* rec = Lookup(control);
    if (!rec || !rec->parent)
        return 0;
    hdr.hwndFrom = control;
    hdr.idFrom = rec->id;
    return Send(rec->parent, WM_NOTIFY, rec->id, reinterpret_cast<LPARAM>(&hdr));
}

LRESULT NotifyScroll(HWND control, UINT message, int code, int pos)
{
    WindowRecord* rec = Lookup(control);
    if (!rec || !rec->parent)
        return 0;
    return Send(rec->parent, message, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(control));
}

} // namespace platform::ui

using namespace platform::ui;

HCURSOR LoadStandardCursor(StandardCursor which)
{
    static const StandardCursor table[] = {StandardCursor::Arrow,   StandardCursor::Hand,   StandardCursor::Cross,
                                           StandardCursor::SizeAll, StandardCursor::SizeWE, StandardCursor::SizeNS,
                                           StandardCursor::No,      StandardCursor::Wait,   StandardCursor::IBeam};
    return &table[static_cast<int>(which)];
}

namespace {

Qt::CursorShape ToQt(StandardCursor c)
{
    // In the order of StandardCursor.
    static constexpr Qt::CursorShape kShapes[] = {Qt::ArrowCursor,     Qt::PointingHandCursor, Qt::CrossCursor,
                                                  Qt::SizeAllCursor,   Qt::SizeHorCursor,      Qt::SizeVerCursor,
                                                  Qt::ForbiddenCursor, Qt::WaitCursor,         Qt::IBeamCursor};
    const auto i = static_cast<std::size_t>(c);
    return i < std::size(kShapes) ? kShapes[i] : Qt::ArrowCursor;
}

UINT KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

// A message from the system that carries no mouse position.
DispatchResult DispatchPlain(HWND h, UINT message, WPARAM wParam = 0, LPARAM lParam = 0, DWORD time = TickMs())
{
    MSG msg{h, message, wParam, lParam, time, POINT{0, 0}};
    return DispatchSystem(msg);
}

UINT MouseMessage(const QMouseEvent* e)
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
        return press || dbl ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return WM_NULL;
    }
}

} // namespace

HCURSOR SetCursor(HCURSOR c)
{
    WindowRecord* r = Lookup(g_capture ? g_capture : g_cursorWindow);
    if (!r)
        return nullptr;
    HCURSOR old = r->cursor;
    if (r->widget && c)
        r->widget->setCursor(QCursor(ToQt(*c)));
    r->cursor = c;
    return old;
}

namespace platform::ui {

// The layer's own move and size loop, run from the presses a window's
// WM_NCHITTEST answers with the caption or a border: each step sends
// WM_MOVING or WM_SIZING with a rectangle the handler may change.
struct MoveSizeLoop {
    HWND top = nullptr;
    LRESULT hit = HTNOWHERE;
    QPoint start;
    RECT startRect{};
    bool active = false;
};
MoveSizeLoop g_loop;

WPARAM SizingEdge(LRESULT hit)
{
    switch (hit) {
    case HTLEFT:
        return WMSZ_LEFT;
    case HTRIGHT:
        return WMSZ_RIGHT;
    case HTTOP:
        return WMSZ_TOP;
    case HTTOPLEFT:
        return WMSZ_TOPLEFT;
    case HTTOPRIGHT:
        return WMSZ_TOPRIGHT;
    case HTBOTTOM:
        return WMSZ_BOTTOM;
    case HTBOTTOMLEFT:
        return WMSZ_BOTTOMLEFT;
    default:
        return WMSZ_BOTTOMRIGHT; // HTBOTTOMRIGHT and the size grip
    }
}

bool IsSizingHit(LRESULT hit) { return hit == HTGROWBOX || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT); }

HWND TopLevelOf(HWND h)
{
    WindowRecord* r = Lookup(h);
    while (r && r->parent)
        r = Lookup(r->parent);
    return r ? r->handle : nullptr;
}

void BeginMoveSize(HWND h, LRESULT hit, QPoint global)
{
    g_loop.top = TopLevelOf(h);
    CWnd* top = CWnd::FromHandle(g_loop.top);
    if (!top)
        return;
    g_loop.hit = hit;
    g_loop.start = global;
    top->GetWindowRect(&g_loop.startRect);
    g_loop.active = true;
    Send(g_loop.top, WM_ENTERSIZEMOVE);
}

void StepMoveSize(QPoint global)
{
    CWnd* top = CWnd::FromHandle(g_loop.top);
    if (!top || !Lookup(g_loop.top)) {
        g_loop.active = false;
        return;
    }
    const int dx = global.x() - g_loop.start.x(), dy = global.y() - g_loop.start.y();
    RECT r = g_loop.startRect;
    if (g_loop.hit == HTCAPTION) {
        OffsetRect(r, dx, dy);
        Send(g_loop.top, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    } else {
        const WPARAM edge = SizingEdge(g_loop.hit);
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
            r.left += dx;
        if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT)
            r.right += dx;
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
            r.top += dy;
        if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT)
            r.bottom += dy;
        Send(g_loop.top, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
    }
    if (CWnd* t = CWnd::FromHandle(g_loop.top))
        t->MoveWindow(r, true);
}

// The window whose move the layer is reporting after the fact, and where it
// was: until its WM_MOVE it reports that rectangle, so a handler that starts
// tracking on WM_ENTERSIZEMOVE measures from where the window was.
struct SeenMove {
    HWND window = nullptr;
    RECT before{0, 0, 0, 0};
};
SeenMove g_seenMove;
// The window the layer itself is moving (its move events are not the manager's).
HWND g_layerMoving = nullptr;

// How often the pointer is asked whether the manager's drag has ended.
constexpr int kReleasePollMs = 50;
void WatchForRelease(HWND h);

// Whether a change of a window's place or size is the window manager's: a
// top-level window on the screen that neither the layer nor its move and
// size loop is moving.
bool ManagerChange(HWND h, const QWidget* outer)
{
    return outer->isWindow() && g_layerMoving != h && !g_loop.active && outer->isVisible();
}

// One tracking step for a change the window manager made, seen after the
// fact: WM_ENTERSIZEMOVE while the window still reports the rectangle it had,
// the change itself (report: WM_MOVE or WM_SIZE), WM_EXITSIZEMOVE. A move of
// the window as a whole (dragging) also sends WM_MOVING; a rectangle its
// handler changed is applied once no button is held, since during the
// manager's drag the manager places the window (the step for the release has
// no change to report).
void ManagerStep(HWND h, const RECT& before, bool moved, const std::function<void()>& report)
{
    RECT now;
    CWnd::FromHandle(h)->GetWindowRect(&now);
    const SeenMove saved = g_seenMove;
    g_seenMove = SeenMove{h, before};
    Send(h, WM_ENTERSIZEMOVE);
    RECT proposal = now;
    if (moved && Lookup(h))
        Send(h, WM_MOVING, 0, reinterpret_cast<LPARAM>(&proposal));
    g_seenMove = saved;
    if (Lookup(h))
        report();
    if (Lookup(h) && !EqualRect(proposal, now)) {
        if (PointerButtonDown())
            WatchForRelease(h);
        else
            CWnd::FromHandle(h)->MoveWindow(proposal, true);
    }
    if (Lookup(h))
        Send(h, WM_EXITSIZEMOVE);
}

// The window whose manager-made move waits for the release of the button.
HWND g_releaseWatched = nullptr;

void WatchForRelease(HWND h)
{
    static QTimer* poll = nullptr;
    if (!poll) {
        poll = new QTimer(qApp);
        poll->setInterval(kReleasePollMs);
        QObject::connect(poll, &QTimer::timeout, [] {
            if (PointerButtonDown())
                return;
            poll->stop();
            const HWND watched = std::exchange(g_releaseWatched, nullptr);
            WindowRecord* rec = Lookup(watched);
            if (!rec || !Outer(rec)->isVisible())
                return;
            RECT now;
            rec->Object()->GetWindowRect(&now);
            ManagerStep(watched, now, true, [] {});
        });
    }
    g_releaseWatched = h;
    poll->start();
}

void ReportMove(HWND h, QWidget* outer, QPoint from, QPoint to)
{
    WindowRecord* rec = Lookup(h);
    if (!rec)
        return;
    // A maximise or a restore places and sizes the window at once: nothing
    // snaps that place, as the system sends no WM_MOVING for it.
    bool dragged = !std::exchange(rec->managerMovesWithSize, false);
    const auto moved = [h, outer] { Send(h, WM_MOVE, 0, MAKELPARAM(outer->x(), outer->y())); };
    if (!ManagerChange(h, outer) || from == to) {
        moved();
        return;
    }
    // A manager reports such a change as a size and one or more moves (the
    // frame's border comes or goes apart from the move), the later ones a
    // while after on a busy machine: every move since a change of the
    // maximised state is the system's, until one comes with a button held
    // (a person drags the window again).
    if (rec->placedByStateChange) {
        if (PointerButtonDown())
            rec->placedByStateChange = false;
        else
            dragged = false;
    }
    // The event's positions are the client area's when the window system
    // reports the move, the frame's when Qt reports a move it was asked for:
    // the displacement is the same either way.
    const int dx = to.x() - from.x(), dy = to.y() - from.y();
    RECT now;
    CWnd::FromHandle(h)->GetWindowRect(&now);
    ManagerStep(h, RECT{now.left - dx, now.top - dy, now.right - dx, now.bottom - dy}, dragged, moved);
}

void EndMoveSize()
{
    const HWND top = g_loop.top;
    g_loop = MoveSizeLoop{};
    Send(top, WM_EXITSIZEMOVE);
}

// Mouse input of any window: hit test, the move/size loop, set-cursor, then the message.
// Returns true when the event was taken (not for the Qt widget).
bool RouteMouse(HWND h, QMouseEvent* e)
{
    const UINT message = MouseMessage(e);
    if (message == WM_NULL)
        return false;
    const QPoint g = e->globalPosition().toPoint();
    if (g_loop.active) {
        if (message == WM_MOUSEMOVE)
            StepMoveSize(g);
        else if (message == WM_LBUTTONUP)
            EndMoveSize();
        return true;
    }
    HWND target = g_capture ? g_capture : h;
    if (!g_capture) {
        // Presses a window answers as transparent go to its parent.
        int guard = 0;
        while (Lookup(target) && ++guard < 64) {
            // The answer is read as 32 bits, as the system reads it: a handler
            // that gives HTTRANSPARENT zero-extended (0xFFFFFFFF) means -1.
            const LRESULT hit = static_cast<std::int32_t>(Send(target, WM_NCHITTEST, 0, MAKELPARAM(g.x(), g.y())));
            if (hit == HTTRANSPARENT) {
                WindowRecord* r = Lookup(target);
                if (!r->parent)
                    break;
                target = r->parent;
                continue;
            }
            const bool nonClient = hit == HTCAPTION || IsSizingHit(hit);
            if (nonClient && (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)) {
                // As on the system: a press outside the client area is a
                // message of its own, whose default handling runs the loop, so a
                // handler sees it before the window moves (docking starts here).
                if (AcceptsInput(target))
                    Send(target, message == WM_LBUTTONDOWN ? WM_NCLBUTTONDOWN : WM_NCLBUTTONDBLCLK,
                         static_cast<WPARAM>(hit), MAKELPARAM(g.x(), g.y()));
                return true;
            }
            break;
        }
    }
    if (!AcceptsInput(target)) {
        // A move over a disabled control is its parent's, as the system sends
        // it: a dialog's tips show over its disabled controls too.
        if (message != WM_MOUSEMOVE || g_capture)
            return true;
        while (Lookup(target) && !AcceptsInput(target))
            target = Lookup(target)->parent;
        if (!target)
            return true;
    }
    WindowRecord* rec = Lookup(target);
    if (!rec)
        return true;
    const QPoint local = rec->widget ? rec->widget->mapFromGlobal(g) : e->position().toPoint();
    MSG msg{target,
            message,
            KeyFlags(e->buttons(), e->modifiers()),
            MAKELPARAM(local.x(), local.y()),
            TickMs(),
            POINT{g.x(), g.y()}};
    // The system asks for the pointer shape on moves and button changes, but not while captured.
    if (!g_capture) {
        MSG sc{target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, message), msg.time, msg.pt};
        DispatchSystem(sc);
    }
    const DispatchResult r = DispatchSystem(msg);
    // A control gets the event itself when its message reached the default handling.
    return !(r.toQt && target == h);
}

bool RouteControlMouse(HWND h, QMouseEvent* e, bool viewport)
{
    const bool taken = RouteMouse(h, e);
    if (taken || e->type() != QEvent::MouseMove || e->buttons() != Qt::NoButton)
        return taken;
    const WindowRecord* rec = Lookup(h);
    return rec && (viewport ? rec->layerTracksViewport : rec->layerTracksWidget);
}

// Timers and, for Qt controls, the event filter of a window.
class RecordAgent : public QObject {
public:
    explicit RecordAgent(HWND h) : handle(h) {}
    HWND handle;

protected:
    void timerEvent(QTimerEvent* e) override
    {
        WindowRecord* rec = Lookup(handle);
        if (!rec)
            return;
        for (const auto& [id, entry] : rec->timers) {
            if (entry.qtId == e->timerId()) {
                DispatchPlain(handle, WM_TIMER, id);
                return;
            }
        }
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        WindowRecord* rec = Lookup(handle);
        if (!rec || watched != rec->widget)
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return RouteControlMouse(handle, static_cast<QMouseEvent*>(e), false);
        case QEvent::Wheel:
            return !AcceptsInput(handle);
        case QEvent::FocusIn:
            Send(handle, WM_SETFOCUS);
            return false;
        case QEvent::FocusOut:
            Send(handle, WM_KILLFOCUS);
            return false;
        case QEvent::Resize: {
            const QSize s = rec->widget->size();
            Send(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(s.width(), s.height()));
            return false;
        }
        default:
            return false;
        }
    }
};

} // namespace platform::ui

namespace {

// Tool tips and the window's own move handlers need every move over a
// control, as the system sends them; Qt tracks the mouse only on some.
void TrackControlMoves(WindowRecord* rec)
{
    QWidget* w = rec->widget;
    rec->layerTracksWidget = !w->hasMouseTracking();
    w->setMouseTracking(true);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        rec->layerTracksViewport = !area->viewport()->hasMouseTracking();
        area->viewport()->setMouseTracking(true);
    }
}

void StartAgent(WindowRecord* rec)
{
    rec->agent = std::make_unique<RecordAgent>(rec->handle);
    if (rec->cls->FiltersEvents()) {
        rec->widget->installEventFilter(rec->agent.get());
        TrackControlMoves(rec);
    }
}

} // namespace

namespace {

void ResizeBackingOf(WindowRecord* rec, int cx, int cy)
{
    QImage next;
    if (cx > 0 && cy > 0) {
        next = QImage(cx, cy, QImage::Format_RGB32);
        next.fill(0xFFFFFFFFu);
        if (!rec->backing.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, rec->backing);
        }
    }
    rec->backing = std::move(next);
    rec->invalid = RECT{0, 0, cx, cy};
    rec->eraseNeeded = true;
}

} // namespace

// The QWidget behind a painted window: turns Qt events into messages.
class WindowHost : public QWidget {
public:
    WindowHost(HWND h, QWidget* parent) : QWidget(parent), handle(h)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // Qt may delete the widget itself (it goes with a parent widget that is
    // not a window of the layer); the window is then destroyed without it.
    ~WindowHost() override;
    HWND handle;

protected:
    WindowRecord* Rec() const { return Lookup(handle); }
    void paintEvent(QPaintEvent* e) override
    {
        WindowRecord* rec = Rec();
        if (!rec)
            return;
        if (!IsRectEmpty(rec->invalid))
            CWnd::FromHandle(handle)->UpdateWindow();
        rec = Rec();
        if (!rec)
            return;
        QPainter p(this);
        p.drawImage(e->rect().topLeft(), rec->backing, e->rect());
    }
    void resizeEvent(QResizeEvent*) override
    {
        WindowRecord* rec = Rec();
        if (!rec || (rec->backing.width() == width() && rec->backing.height() == height()))
            return;
        const auto sized = [this] {
            if (WindowRecord* r = Rec()) {
                ResizeBackingOf(r, width(), height());
                Send(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width(), height()));
            }
        };
        const bool sidesChanged = isWindow() && MaximisedSidesChanged(*rec, this);
        if (!ManagerChange(handle, this) || rec->backing.isNull()) {
            sized();
            return;
        }
        // Sized by the window manager: seen after the fact as one tracking
        // step, so docking follows it (the window's corner has not moved yet).
        RECT now;
        CWnd::FromHandle(handle)->GetWindowRect(&now);
        const int dw = width() - rec->backing.width(), dh = height() - rec->backing.height();
        // Qt reports the size of a change before its move: the window
        // system has the window elsewhere already when the change moves it too.
        rec->managerMovesWithSize = windowHandle() && windowHandle()->geometry().topLeft() != geometry().topLeft();
        if (sidesChanged)
            rec->placedByStateChange = true;
        ManagerStep(handle, RECT{now.left, now.top, now.right - dw, now.bottom - dh}, false, sized);
    }
    // A top-level window the window manager moved is seen after the fact, as
    // one tracking step, so docking can follow it.
    void moveEvent(QMoveEvent* e) override { ReportMove(handle, this, e->oldPos(), e->pos()); }
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore(); // the window goes when its WM_CLOSE handling destroys it
        if (Rec() && AcceptsInput(handle))
            Send(handle, WM_CLOSE);
    }
    void focusInEvent(QFocusEvent*) override { Send(handle, WM_SETFOCUS); }
    void focusOutEvent(QFocusEvent*) override { Send(handle, WM_KILLFOCUS); }
    void mousePressEvent(QMouseEvent* e) override { Mouse(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // A move without a button comes here over a child window only when
        // that window's control left it unaccepted (a check box does): the
        // child had its message, and the system sends one window each move.
        if (e->buttons() == Qt::NoButton && OverChildWindow(e->position().toPoint())) {
            e->accept();
            return;
        }
        Mouse(e);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        e->accept();
        const HWND target = g_capture ? g_capture : handle;
        if (!AcceptsInput(target))
            return;
        const int delta = e->angleDelta().y();
        const QPoint g = e->globalPosition().toPoint();
        MSG msg{target,
                WM_MOUSEWHEEL,
                static_cast<WPARAM>((static_cast<std::uint32_t>(delta & 0xFFFF) << 16) |
                                    KeyFlags(e->buttons(), e->modifiers())),
                MAKELPARAM(g.x(), g.y()),
                TickMs(),
                POINT{g.x(), g.y()}};
        DispatchSystem(msg);
    }
    void dragEnterEvent(QDragEnterEvent* e) override { platform::ui::HandleFileDrag(handle, e); }
    void dragMoveEvent(QDragMoveEvent* e) override { platform::ui::HandleFileDrag(handle, e); }
    void dropEvent(QDropEvent* e) override { platform::ui::HandleFileDrag(handle, e); }
    void leaveEvent(QEvent*) override
    {
        WindowRecord* rec = Rec();
        if (rec && rec->trackLeave) {
            rec->trackLeave = false;
            DispatchPlain(handle, WM_MOUSELEAVE);
        }
    }

private:
    bool OverChildWindow(QPoint at) const
    {
        const QWidget* child = childAt(at);
        const WindowRecord* rec = child ? RecordOf(child) : nullptr;
        return rec && rec->handle != handle;
    }
    void Mouse(QMouseEvent* e)
    {
        RouteMouse(handle, e);
        e->accept();
    }
};

namespace platform::ui {

namespace {

// Destroys a window: WM_DESTROY, the children, WM_NCDESTROY, then the record.
// The widget is deleted at once, or after the event being handled when a
// message is being dispatched (the widget may be inside its own event).
void DestroyRecord(HWND h, bool deleteWidget)
{
    WindowRecord* rec = Lookup(h);
    if (!rec || rec->destroying)
        return;
    rec->destroying = true;
    if (QWidget* o = Outer(rec))
        o->hide();
    Send(h, WM_DESTROY);
    if ((rec = Lookup(h)) == nullptr)
        return;
    for (HWND child : std::vector<HWND>(rec->children))
        DestroyRecord(child, false);
    Send(h, WM_NCDESTROY);
    if ((rec = Lookup(h)) == nullptr)
        return;
    if (g_capture == h)
        g_capture = nullptr;
    if (g_cursorWindow == h)
        g_cursorWindow = nullptr;
    if (g_loop.top == h)
        g_loop = MoveSizeLoop{};
    if (WindowRecord* p = Lookup(rec->parent))
        std::erase(p->children, h);
    for (auto& [id, t] : rec->timers)
        rec->agent->killTimer(t.qtId);
    rec->timers.clear();
    std::unique_ptr<WindowRecord> gone;
    {
        std::lock_guard lock(g_registryMutex);
        auto it = g_records.find(h);
        gone = std::move(it->second);
        g_records.erase(it);
        g_byWidget.erase(gone->widget);
        g_byWidget.erase(gone->outer);
    }
    QWidget* widget = gone->widget;
    if (auto* host = dynamic_cast<WindowHost*>(widget))
        host->handle = nullptr;
    if (widget) {
        if (gone->agent)
            widget->removeEventFilter(gone->agent.get());
        QWidget* top = gone->outer ? gone->outer : widget;
        if (deleteWidget) {
            if (InDispatch())
                top->deleteLater();
            else
                delete top;
        }
    }
    if (gone->agent && InDispatch())
        gone->agent.release()->deleteLater();
    CWnd* attached = gone->wnd;
    if (gone->own)
        gone->own->m_hWnd = nullptr;
    if (attached && attached != gone->own.get()) {
        attached->m_hWnd = nullptr;
        gone.reset();
        WindowAccess::PostNcDestroy(attached); // may delete the object
    }
}

} // namespace

void DestroyWindowHandle(HWND h) { DestroyRecord(h, true); }

HWND CreateRecord(const WindowClass& cls, CWnd* object, HWND parent, const RECT& rect, UINT id,
                  const std::wstring& text, DWORD style)
{
    EnsureApplication();
    // For programs that made their own application object.
    InstallKeyboardFilter();
    IgnoreGrabFocusChanges();
    InstallInputGate();
    WindowRecord* parentRec = Lookup(parent);
    if (parent && !parentRec)
        return nullptr;
    auto rec = std::make_unique<WindowRecord>();
    const HWND h = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;
    rec->handle = h;
    rec->cls = &cls;
    rec->parent = parent;
    rec->id = id;
    rec->style = style | (parent ? WS_CHILD : 0);
    rec->enabled = !(style & WS_DISABLED);
    WindowRecord* raw = rec.get();
    {
        std::lock_guard lock(g_registryMutex);
        g_records.emplace(h, std::move(rec));
    }
    if (object) {
        object->m_hWnd = h;
        raw->wnd = object;
    }
    raw->widget = cls.CreateWidget(*raw, parentRec ? parentRec->widget : nullptr);
    {
        std::lock_guard lock(g_registryMutex);
        g_byWidget[raw->widget] = h;
    }
    if (parentRec)
        parentRec->children.push_back(h);
    if (!text.empty()) {
        if (parent)
            Send(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        else
            Outer(raw)->setWindowTitle(ToQ(text));
    }
    StartAgent(raw);
    cls.Attach(*raw);
    Send(h, WM_CREATE);
    if (!Lookup(h))
        return nullptr;
    CWnd::FromHandle(h)->MoveWindow(rect, false);
    // Controls grey themselves; painted windows only drop input.
    if (!raw->enabled && cls.FiltersEvents())
        raw->widget->setEnabled(false);
    if (parent && !(style & WS_VISIBLE) && (style & WS_CHILD))
        raw->widget->hide();
    else if (parent)
        raw->widget->show();
    return h;
}

namespace {

bool IsMouseButtonOrMove(UINT msg) { return msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONUP; }
bool IsKey(UINT msg) { return msg >= WM_KEYDOWN && msg <= WM_SYSCHAR; }

} // namespace

LRESULT WindowClass::DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const
{
    if (IsMouseButtonOrMove(msg) || IsKey(msg)) {
        PassToQt(); // the control's own Qt handling
        return 0;
    }
    switch (msg) {
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_NCLBUTTONDOWN:
        if (static_cast<LRESULT>(wParam) == HTCAPTION || IsSizingHit(static_cast<LRESULT>(wParam)))
            BeginMoveSize(rec.handle, static_cast<LRESULT>(wParam), QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_CLOSE:
        DestroyWindowHandle(rec.handle);
        return 0;
    case WM_SETTEXT:
        if (rec.widget && lParam) {
            Outer(&rec)->setWindowTitle(QString::fromWCharArray(reinterpret_cast<const wchar_t*>(lParam)));
            return 1;
        }
        return 0;
    case WM_GETTEXTLENGTH:
        return rec.widget ? Outer(&rec)->windowTitle().toStdWString().size() : 0;
    case WM_GETTEXT: {
        if (!rec.widget || wParam == 0 || !lParam)
            return 0;
        const std::wstring t = Outer(&rec)->windowTitle().toStdWString();
        const std::size_t n = std::min<std::size_t>(t.size(), wParam - 1);
        auto* out = reinterpret_cast<wchar_t*>(lParam);
        std::copy_n(t.data(), n, out);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_MOUSEWHEEL:
        if (rec.parent)
            return Send(rec.parent, msg, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

QWidget* PaintedWindowClass::CreateWidget(WindowRecord& rec, QWidget* parent) const
{
    return new WindowHost(rec.handle, parent);
}

LRESULT PaintedWindowClass::DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const
{
    if (IsMouseButtonOrMove(msg))
        return 0; // a painted window's own code handles the mouse
    switch (msg) {
    case WM_PAINT: {
        CPaintDC dc(CWnd::FromHandle(rec.handle));
        return 0;
    }
    case WM_ERASEBKGND: {
        if (auto* dc = reinterpret_cast<CDC*>(wParam))
            dc->FillSolidRect(RECT{0, 0, rec.backing.width(), rec.backing.height()}, 0xFFFFFF);
        return 1;
    }
    case WM_SETCURSOR:
        ::SetCursor(LoadStandardCursor(StandardCursor::Arrow));
        return 1;
    default:
        return WindowClass::DefProc(rec, msg, wParam, lParam);
    }
}

const WindowClass& PaintedClass()
{
    static const PaintedWindowClass cls;
    return cls;
}

} // namespace platform::ui

WindowHost::~WindowHost()
{
    if (handle)
        DestroyRecord(handle, false);
}

// ---------------------------------------------------------------- CWnd

CWnd::CWnd() = default;

// Only the attached object takes the window along; others just stop referring to it.
CWnd::~CWnd()
{
    WindowRecord* rec = Rec();
    if (rec && rec->wnd == this)
        DestroyWindow();
}

WindowRecord* CWnd::Rec() const { return Lookup(m_hWnd); }

bool CWnd::Create(CWnd* parentWnd, const RECT& rect, UINT id, const std::wstring& title, DWORD style)
{
    return CreateOfClass(PaintedClass(), parentWnd, rect, id, title, style | (parentWnd ? WS_VISIBLE : 0));
}

bool CWnd::CreateOfClass(const WindowClass& cls, CWnd* parentWnd, const RECT& rect, UINT id, const std::wstring& text,
                         DWORD style)
{
    if (Rec())
        return false;
    HWND parentHandle = parentWnd ? parentWnd->GetSafeHwnd() : nullptr;
    if (parentWnd && !parentHandle)
        return false;
    return CreateRecord(cls, this, parentHandle, rect, id, text, style) != nullptr;
}

void CWnd::DestroyWindow()
{
    if (Rec())
        DestroyWindowHandle(m_hWnd);
}

HWND CWnd::GetSafeHwnd() const { return Rec() ? m_hWnd : nullptr; }

CWnd* CWnd::FromHandle(HWND h)
{
    WindowRecord* rec = Lookup(h);
    return rec ? rec->Object() : nullptr;
}

QWidget* CWnd::GetWidget() const
{
    WindowRecord* rec = Rec();
    return rec ? rec->widget : nullptr;
}

CWnd* CWnd::GetParent() const
{
    WindowRecord* rec = Rec();
    return rec ? FromHandle(rec->parent) : nullptr;
}

CWnd* CWnd::GetOwner() const
{
    WindowRecord* rec = Rec();
    return rec ? FromHandle(rec->owner ? rec->owner : rec->parent) : nullptr;
}

void CWnd::SetOwner(CWnd* owner)
{
    if (WindowRecord* rec = Rec())
        SetWindowOwner(*rec, owner ? owner->GetSafeHwnd() : nullptr);
}

UINT CWnd::GetDlgCtrlID() const
{
    WindowRecord* rec = Rec();
    return rec ? rec->id : 0;
}

DWORD CWnd::GetStyle() const
{
    WindowRecord* rec = Rec();
    return rec ? rec->style : 0;
}

void CWnd::ModifyStyle(DWORD remove, DWORD add)
{
    WindowRecord* rec = Rec();
    if (!rec)
        return;
    const DWORD style = (rec->style & ~remove) | add;
    if (style == rec->style)
        return;
    rec->style = style;
    if (rec->cls && rec->widget)
        rec->cls->StyleChanged(*rec);
    if (rec->widget && !rec->parent)
        ApplyTitleButtons(*rec);
}

CWnd* CWnd::FromWidget(QWidget* w)
{
    WindowRecord* rec = w ? RecordOfWidgetExactly(w) : nullptr;
    return rec ? rec->Object() : nullptr;
}

CWnd* CWnd::GetDlgItem(UINT id) const
{
    WindowRecord* rec = Rec();
    if (!rec)
        return nullptr;
    for (HWND child : rec->children)
        if (WindowRecord* c = Lookup(child); c && c->id == id)
            return c->Object();
    return nullptr;
}

CWnd* CWnd::GetWindow(UINT command) const
{
    WindowRecord* rec = Rec();
    if (!rec)
        return nullptr;
    if (command == GW_CHILD)
        return rec->children.empty() ? nullptr : FromHandle(rec->children.front());
    WindowRecord* parent = Lookup(rec->parent);
    if (command != GW_HWNDNEXT || !parent)
        return nullptr;
    const auto it = std::find(parent->children.begin(), parent->children.end(), rec->handle);
    return it == parent->children.end() || std::next(it) == parent->children.end() ? nullptr
                                                                                   : FromHandle(*std::next(it));
}

bool CWnd::SubclassWindow(HWND hwnd)
{
    WindowRecord* rec = Lookup(hwnd);
    if (!rec || rec->wnd == this || Rec())
        return false;
    rec->wnd = this; // the object that made the window keeps referring to it
    m_hWnd = hwnd;
    PreSubclassWindow();
    return true;
}

bool CWnd::SubclassDlgItem(UINT id, CWnd* parentWnd)
{
    CWnd* item = parentWnd ? parentWnd->GetDlgItem(id) : nullptr;
    return item && SubclassWindow(item->GetSafeHwnd());
}

HWND CWnd::UnsubclassWindow()
{
    WindowRecord* rec = Rec();
    if (!rec || rec->wnd != this)
        return nullptr;
    rec->wnd = rec->own.get();
    const HWND h = m_hWnd;
    m_hWnd = nullptr;
    return h;
}

void CWnd::GetClientRect(RECT* rect) const
{
    WindowRecord* rec = Rec();
    if (!rec || !rec->widget) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    if (rec->cls->FiltersEvents())
        *rect = RECT{0, 0, rec->widget->width(), rec->widget->height()};
    else
        *rect = RECT{0, 0, rec->backing.width(), rec->backing.height()};
}

void CWnd::GetWindowRect(RECT* rect) const
{
    if (m_hWnd && m_hWnd == g_seenMove.window) {
        *rect = g_seenMove.before;
        return;
    }
    WindowRecord* rec = Rec();
    if (!rec || !rec->widget) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    QWidget* w = rec->widget;
    if (Outer(rec)->isWindow()) {
        const QRect f = FrameGeometry(Outer(rec));
        *rect = RECT{f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
        return;
    }
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    *rect = RECT{p.x(), p.y(), p.x() + w->width(), p.y() + w->height()};
}

void CWnd::ClientToScreen(POINT* p) const
{
    if (QWidget* w = GetWidget()) {
        const QPoint g = w->mapToGlobal(QPoint(p->x, p->y));
        *p = POINT{g.x(), g.y()};
    }
}

void CWnd::ScreenToClient(POINT* p) const
{
    if (QWidget* w = GetWidget()) {
        const QPoint l = w->mapFromGlobal(QPoint(p->x, p->y));
        *p = POINT{l.x(), l.y()};
    }
}

void CWnd::MoveWindow(const RECT& rect, bool repaint)
{
    WindowRecord* rec = Rec();
    if (!rec || !rec->widget)
        return;
    QWidget* w = rec->widget;
    int cx = std::max(0, static_cast<int>(rect.right - rect.left));
    int cy = std::max(0, static_cast<int>(rect.bottom - rect.top));
    const HWND wasMoving = g_layerMoving;
    g_layerMoving = m_hWnd;
    if (Outer(rec)->isWindow()) {
        // The rectangle is the frame's: the client is what is left inside the decorations.
        PlaceTopLevel(*rec, rect);
        if (rec->outer)
            LayOutFrame(*rec);
        cx = w->width();
        cy = w->height();
    } else {
        w->setGeometry(rect.left, rect.top, cx, cy);
    }
    g_layerMoving = wasMoving;
    if ((rec = Rec()) == nullptr)
        return;
    // Hidden widgets get their resize event only when shown; the window's
    // size is known at once, as the system's code expects.
    if (!rec->cls->FiltersEvents() && (rec->backing.width() != cx || rec->backing.height() != cy)) {
        ResizeBackingOf(rec, cx, cy);
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    }
    if (repaint && (rec = Rec()) != nullptr)
        rec->widget->update();
}

void CWnd::ShowWindow(bool show)
{
    if (WindowRecord* rec = Rec()) {
        QWidget* outer = Outer(rec);
        // A top-level window shown comes up on top with the keyboard, as a
        // window manager puts a new window; without one, mapping leaves it
        // where it was made (a window made hidden at start lies under the
        // windows made after it) and the keyboard where it was.
        // While a box holds the program's attention, a window shown beside
        // it (not one of its own) leaves the keyboard with it, also where a
        // manager would give a new window the keyboard.
        const bool comesUp = show && !rec->parent && outer->isHidden();
        const bool takesKeyboard = comesUp && MayTakeKeyboard(outer);
        if (comesUp) {
            // Qt reads the attribute when it makes the native window; later
            // shows read its property.
            outer->setAttribute(Qt::WA_ShowWithoutActivating, !takesKeyboard);
            if (QWindow* native = outer->windowHandle())
                native->setProperty("_q_showWithoutActivating", !takesKeyboard);
        }
        // A window going with the keyboard, or going beside a box, hands the
        // keyboard to its owner (or the box): else it goes nowhere on a
        // server without a manager, and to a held window under openbox.
        // Asked again where the box was asked for and the server has not
        // answered: the person's click may have given the keyboard to this
        // window since, before the program read of it.
        const bool goes = !show && !rec->parent && outer->isVisible();
        const bool handsOn = goes && (outer->isActiveWindow() || !MayTakeKeyboard(outer));
        outer->setVisible(show);
        if (handsOn)
            if (const WindowRecord* owner = Lookup(TopLevelOf(rec->owner)); owner && Outer(owner)->isVisible())
                RequestActivation(Outer(owner)->window(), Unanswered::AskAgain);
        if (takesKeyboard)
            BringToFront(outer);
        else if (comesUp && QGuiApplication::platformName() != "offscreen")
            outer->raise();
        rec->style = show ? (rec->style | WS_VISIBLE) : (rec->style & ~WS_VISIBLE);
    }
}

bool CWnd::IsWindowVisible() const
{
    WindowRecord* rec = Rec();
    return rec && rec->widget && Outer(rec)->isVisible();
}

namespace {

void SetActivation(QWidget* top, bool takes)
{
    top->overrideWindowFlags(takes ? top->windowFlags() & ~Qt::WindowDoesNotAcceptFocus
                                   : top->windowFlags() | Qt::WindowDoesNotAcceptFocus);
    if (QWindow* window = top->windowHandle())
        window->setFlag(Qt::WindowDoesNotAcceptFocus, !takes);
}

} // namespace

bool CWnd::EnableWindow(bool enable)
{
    WindowRecord* rec = Rec();
    if (!rec)
        return false;
    const bool wasDisabled = !rec->enabled;
    if (rec->enabled != enable) {
        rec->enabled = enable;
        rec->style = enable ? (rec->style & ~WS_DISABLED) : (rec->style | WS_DISABLED);
        // Before Qt passes the keyboard on to the next control (a button Return would press).
        if (!enable && rec->parent)
            MoveFocusOffDisabled(rec->handle);
        // Controls grey themselves; a disabled top-level window only stops taking input,
        // so a modal dialog leaves its owner's look and other windows alone.
        if (rec->cls->FiltersEvents() && rec->parent)
            rec->widget->setEnabled(enable);
        // Nor is it activated: the window system gives a clicked window the
        // keyboard before any press reaches the layer.
        if (!rec->parent)
            SetActivation(Outer(rec), enable);
        SendMessage(WM_ENABLE, enable ? 1 : 0);
    }
    return wasDisabled;
}

bool CWnd::IsWindowEnabled() const
{
    WindowRecord* rec = Rec();
    return rec && rec->enabled;
}

void CWnd::SetFocus()
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    w->setFocus(Qt::OtherFocusReason);
    // The keyboard moving into another shown top-level window activates that
    // window; a held one refuses it (its box keeps the keyboard).
    QWidget* top = w->window();
    if (top->isVisible() && !top->isActiveWindow() && AcceptsInput(TopLevelOf(GetSafeHwnd())) && MayTakeKeyboard(top))
        RequestActivation(top);
}

CWnd* CWnd::GetFocus()
{
    QWidget* f = QApplication::focusWidget();
    WindowRecord* rec = f ? RecordOf(f) : nullptr;
    return rec ? rec->Object() : nullptr;
}

void CWnd::SetWindowText(const std::wstring& text)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring CWnd::GetWindowText() const
{
    auto* self = const_cast<CWnd*>(this);
    const LRESULT n = self->SendMessage(WM_GETTEXTLENGTH);
    if (n <= 0)
        return {};
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    const LRESULT got = self->SendMessage(WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
    return s;
}

void CWnd::SetFont(const CFont* font, bool redraw) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }

LRESULT CWnd::SendDlgItemMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CWnd* item = GetDlgItem(id);
    return item ? item->SendMessage(msg, wParam, lParam) : 0;
}

void CWnd::SetDlgItemText(UINT id, const std::wstring& text)
{
    if (CWnd* item = GetDlgItem(id))
        item->SetWindowText(text);
}

std::wstring CWnd::GetDlgItemText(UINT id) const
{
    CWnd* item = GetDlgItem(id);
    return item ? item->GetWindowText() : std::wstring{};
}

void CWnd::Invalidate(bool erase) { InvalidateRect(nullptr, erase); }

void CWnd::InvalidateRect(const RECT* rect, bool erase)
{
    WindowRecord* rec = Rec();
    if (!rec)
        return;
    if (rec->cls->FiltersEvents()) {
        rec->widget->update();
        return;
    }
    RECT client{0, 0, rec->backing.width(), rec->backing.height()};
    RECT r = client;
    if (rect)
        IntersectRect(r, *rect, client);
    if (IsRectEmpty(r))
        return;
    RECT& inv = rec->invalid;
    if (IsRectEmpty(inv))
        inv = r;
    else
        inv = RECT{std::min(inv.left, r.left), std::min(inv.top, r.top), std::max(inv.right, r.right),
                   std::max(inv.bottom, r.bottom)};
    rec->eraseNeeded = rec->eraseNeeded || erase;
    rec->widget->update(ToQRect(r));
}

void CWnd::UpdateWindow()
{
    WindowRecord* rec = Rec();
    if (!rec || IsRectEmpty(rec->invalid) || rec->cls->FiltersEvents())
        return;
    const HWND h = m_hWnd;
    DispatchPlain(h, WM_PAINT);
    // A handler that drew nothing still validates the window.
    if (WindowRecord* after = Lookup(h))
        after->invalid = RECT{0, 0, 0, 0};
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return Send(m_hWnd, msg, wParam, lParam); }

LRESULT CWnd::DispatchFromSystem(MSG& msg)
{
    msg.hwnd = m_hWnd;
    return DispatchSystem(msg).result;
}

bool CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessageTo(m_hWnd, msg, wParam, lParam); }

// Posting from any thread: the window is looked up by handle, and looked up
// again when the message is delivered on the UI thread.
bool PostMessageTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard lock(g_registryMutex);
        if (!hwnd || !g_records.count(hwnd))
            return false;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const DWORD time = TickMs();
    return QMetaObject::invokeMethod(
        app, [hwnd, msg, wParam, lParam, time] { DispatchPlain(hwnd, msg, wParam, lParam, time); },
        Qt::QueuedConnection);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs)
{
    WindowRecord* rec = Rec();
    if (!rec)
        return 0;
    const UINT interval = std::max(elapseMs, USER_TIMER_MINIMUM);
    if (auto it = rec->timers.find(id); it != rec->timers.end()) {
        rec->agent->killTimer(it->second.qtId);
        rec->timers.erase(it);
    }
    const int qtId = rec->agent->startTimer(static_cast<int>(std::min<UINT>(interval, 0x7FFFFFFF)), Qt::PreciseTimer);
    if (qtId == 0)
        return 0;
    rec->timers[id] = WindowRecord::Timer{qtId, interval};
    return id == 0 ? 1 : id;
}

bool CWnd::KillTimer(UINT_PTR id)
{
    WindowRecord* rec = Rec();
    if (!rec)
        return false;
    auto it = rec->timers.find(id);
    if (it == rec->timers.end())
        return false;
    rec->agent->killTimer(it->second.qtId);
    rec->timers.erase(it);
    return true;
}

bool CWnd::HasTimer(UINT_PTR id) const
{
    WindowRecord* rec = Rec();
    return rec && rec->timers.count(id) != 0;
}

UINT CWnd::GetTimerInterval(UINT_PTR id) const
{
    WindowRecord* rec = Rec();
    if (!rec)
        return 0;
    auto it = rec->timers.find(id);
    return it == rec->timers.end() ? 0 : it->second.interval;
}

CWnd* CWnd::SetCapture()
{
    const HWND old = g_capture;
    if (old && old != m_hWnd)
        Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(this));
    g_capture = GetSafeHwnd();
    return FromHandle(old);
}

CWnd* CWnd::GetCapture() { return FromHandle(g_capture); }

bool CWnd::ReleaseCapture()
{
    const HWND old = g_capture;
    g_capture = nullptr;
    if (old)
        Send(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

bool CWnd::TrackMouseLeave()
{
    WindowRecord* rec = Rec();
    if (!rec)
        return false;
    rec->trackLeave = true;
    return true;
}

bool CWnd::IsTrackingMouseLeave() const
{
    WindowRecord* rec = Rec();
    return rec && rec->trackLeave;
}

HCURSOR CWnd::GetWindowCursor() const
{
    WindowRecord* rec = Rec();
    return rec ? rec->cursor : nullptr;
}

QImage& CWnd::GetBackingImage()
{
    static QImage none;
    WindowRecord* rec = Rec();
    return rec ? rec->backing : none;
}

DWORD GetMessagePos()
{
    for (auto it = g_frames.rbegin(); it != g_frames.rend(); ++it)
        if (it->msg.message >= WM_MOUSEMOVE && it->msg.message <= WM_MOUSEWHEEL)
            return static_cast<DWORD>(MAKELPARAM(it->msg.pt.x, it->msg.pt.y));
    platform::ui::EnsureApplication();
    const QPoint p = QCursor::pos();
    return static_cast<DWORD>(MAKELPARAM(p.x(), p.y()));
}

LRESULT CWnd::Default()
{
    for (auto it = g_frames.rbegin(); it != g_frames.rend(); ++it)
        if (it->hwnd == m_hWnd)
            return DefWindowProc(it->msg.message, it->msg.wParam, it->msg.lParam);
    return 0;
}

bool CWnd::PreTranslateMessage(MSG*) { return false; }

bool CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const UINT flags = static_cast<UINT>(wParam);
    // Mouse messages whose handler takes the key flags and the client point.
    static constexpr struct {
        UINT message;
        void (CWnd::*handler)(UINT, POINT);
    } kMouseHandlers[] = {
        {WM_MOUSEMOVE, &CWnd::OnMouseMove},     {WM_LBUTTONDOWN, &CWnd::OnLButtonDown},
        {WM_LBUTTONUP, &CWnd::OnLButtonUp},     {WM_LBUTTONDBLCLK, &CWnd::OnLButtonDblClk},
        {WM_RBUTTONDOWN, &CWnd::OnRButtonDown}, {WM_RBUTTONUP, &CWnd::OnRButtonUp},
    };
    for (const auto& route : kMouseHandlers) {
        if (route.message == msg) {
            (this->*route.handler)(flags, client);
            return 0;
        }
    }
    // Keys: repeat count in the low word of lParam, flags in the high word.
    static constexpr struct {
        UINT message;
        void (CWnd::*handler)(UINT, UINT, UINT);
    } kKeyHandlers[] = {
        {WM_KEYDOWN, &CWnd::OnKeyDown},
        {WM_KEYUP, &CWnd::OnKeyUp},
        {WM_CHAR, &CWnd::OnChar},
    };
    for (const auto& route : kKeyHandlers) {
        if (route.message == msg) {
            (this->*route.handler)(static_cast<UINT>(wParam), static_cast<UINT>(LOWORD(lParam)),
                                   static_cast<UINT>(HIWORD(lParam)));
            return 0;
        }
    }
    // Notifications of a control go to it first (reflection), then to its parent's handler.
    auto reflected = [&](HWND from, LRESULT* result) {
        return from && from != m_hWnd && Lookup(from) &&
               WindowAccess::ChildNotify(FromHandle(from), msg, wParam, lParam, result);
    };
    switch (msg) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam)) ? 1 : 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_MOVE:
        OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_MOUSEWHEEL:
        return OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), client) ? 1 : 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(reinterpret_cast<CWnd*>(lParam));
        return 0;
    case WM_SETCURSOR:
        return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam)) ? 1 : 0;
    case WM_NOTIFY: {
        LRESULT result = 0;
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr && reflected(hdr->hwndFrom, &result))
            return result;
        if (OnNotify(wParam, lParam, &result))
            return result;
        return 0;
    }
    case WM_COMMAND: {
        LRESULT result = 0;
        if (reflected(reinterpret_cast<HWND>(lParam), &result))
            return result;
        return OnCommand(wParam, lParam) ? 1 : 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        LRESULT result = 0;
        const HWND bar = reinterpret_cast<HWND>(lParam);
        if (reflected(bar, &result))
            return result;
        if (msg == WM_HSCROLL)
            OnHScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(bar));
        else
            OnVScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(bar));
        return 0;
    }
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    default:
        return DefWindowProc(msg, wParam, lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = Rec();
    return rec ? rec->cls->DefProc(*rec, msg, wParam, lParam) : 0;
}

void CWnd::OnPaint() { Default(); }
bool CWnd::OnEraseBkgnd(CDC*) { return Default() != 0; }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnMouseMove(UINT, POINT) { Default(); }
void CWnd::OnLButtonDown(UINT, POINT) { Default(); }
void CWnd::OnLButtonUp(UINT, POINT) { Default(); }
void CWnd::OnLButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnRButtonDown(UINT, POINT) { Default(); }
void CWnd::OnRButtonUp(UINT, POINT) { Default(); }
bool CWnd::OnMouseWheel(UINT, short, POINT) { return Default() != 0; }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
bool CWnd::OnSetCursor(CWnd*, UINT, UINT) { return Default() != 0; }
bool CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return false; }
bool CWnd::OnCommand(WPARAM, LPARAM) { return false; }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() {}
void CWnd::OnDropFiles(HDROP) { Default(); }

CPaintDC::CPaintDC(CWnd* w) : wnd(w)
{
    WindowRecord* rec = Lookup(w->GetSafeHwnd());
    if (!rec)
        return;
    m_ps_rcPaint = rec->invalid;
    const bool erase = rec->eraseNeeded;
    rec->invalid = RECT{0, 0, 0, 0};
    rec->eraseNeeded = false;
    rec->inPaint = true;
    AttachSurface(&rec->backing, &m_ps_rcPaint);
    if (erase)
        w->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(static_cast<CDC*>(this)), 0);
}

CPaintDC::~CPaintDC()
{
    WindowRecord* rec = Lookup(wnd->m_hWnd);
    if (!rec)
        return;
    rec->inPaint = false;
    // Shown by the host's paint event that is running, or by the next one.
    if (rec->widget)
        rec->widget->update(ToQRect(m_ps_rcPaint));
}

CClientDC::CClientDC(CWnd* w) : wnd(w) { AttachSurface(&w->GetBackingImage(), nullptr); }

CClientDC::~CClientDC()
{
    if (drawn)
        if (QWidget* widget = wnd->GetWidget())
            widget->update();
}

namespace platform::ui {

void RestoreCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

bool InstallQtTranslations()
{
    // Qt's own dialogs (file dialogs, their buttons) speak the interface's
    // language; without the catalogue they stay in English and work as well.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "korvex";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole process
    // The program's own loops decide when they end, not the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
    RestoreCNumericLocale();
    InstallKeyboardFilter();
    IgnoreGrabFocusChanges();
    InstallInputGate();
    ApplyThemeAppProperties();
    InstallQtTranslations();
}

namespace {

QtMessageHandler g_previousHandler = nullptr;
void (*g_startFailed)(const char*) = nullptr;

// Qt ends the process with a fatal message when no platform can be opened.
void OnStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (g_previousHandler)
            g_previousHandler(type, context, message);
        return;
    }
    if (g_startFailed)
        g_startFailed(message.toLocal8Bit().constData());
    // A normal end, not _exit: what the program made before (its work
    // folder) goes with the process.
    std::exit(1);
}

} // namespace

void EnsureApplicationOrExit(void (*failed)(const char* reason))
{
    g_startFailed = failed;
    g_previousHandler = qInstallMessageHandler(OnStartMessage);
    EnsureApplication();
    qInstallMessageHandler(g_previousHandler);
    g_startFailed = nullptr;
}

UINT MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) { return KeyFlags(buttons, modifiers); }

void PumpEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TakeInWindowChanges()
{
    // What the server sent before it answers the round trip is read with it.
    SyncWithDisplayServer();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

namespace {

// One conversion: its length modifier and letter, e.g. "ld" or "s".
bool NextConversion(const std::string& f, size_t& i, std::string& conv, bool& bad)
{
    bad = false;
    while (i < f.size()) {
        if (f[i] != '%') {
            ++i;
            continue;
        }
        ++i;
        if (i < f.size() && f[i] == '%') {
            ++i;
            continue;
        }
        while (i < f.size() && std::string("-+ #0'").find(f[i]) != std::string::npos)
            ++i;
        while (i < f.size() && (std::isdigit(static_cast<unsigned char>(f[i])) || f[i] == '.'))
            ++i;
        if (i < f.size() && f[i] == '*') {
            bad = true;
            return false;
        }
        conv.clear();
        while (i < f.size() && std::string("hlLqjzt").find(f[i]) != std::string::npos)
            conv += f[i++];
        if (i >= f.size()) {
            bad = true;
            return false;
        }
        char c = f[i++];
        if (c == 'i')
            c = 'd';
        if (std::string("diouxXeEfFgGaAcsp").find(c) == std::string::npos) {
            bad = true; // %n and unknown conversions
            return false;
        }
        conv += c;
        return true;
    }
    return false;
}

} // namespace

std::wstring FormatCW(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = platform::FormatCV(format, args);
    va_end(args);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toStdWString();
}

bool FormatMatches(const std::string& format, const std::string& expected)
{
    size_t i = 0, j = 0;
    std::string a, b;
    bool badA = false, badB = false;
    for (;;) {
        const bool hasA = NextConversion(format, i, a, badA);
        const bool hasB = NextConversion(expected, j, b, badB);
        if (badA || badB)
            return false;
        if (hasA != hasB)
            return false;
        if (!hasA)
            return true;
        if (a != b)
            return false;
    }
}

} // namespace platform::ui
