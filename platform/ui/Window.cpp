#include "platform/ui/Window.h"

#include "platform/ui/DropFiles.h"

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cctype>
#include <clocale>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <locale.h>
#include <mutex>
#include <set>
#include <vector>

namespace {

// Windows alive, for PostMessage from other threads. Windows are created and
// destroyed on the UI thread; other threads only look them up.
std::mutex g_registryMutex;
std::set<const CWnd*> g_alive;

CWnd* g_capture = nullptr;
CWnd* g_cursorWindow = nullptr; // window whose mouse message is being handled

DWORD TickMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<DWORD>(clock.elapsed());
}

Qt::CursorShape ToQt(StandardCursor c)
{
    // In the order of StandardCursor.
    static constexpr Qt::CursorShape kShapes[] = {Qt::ArrowCursor,  Qt::PointingHandCursor, Qt::CrossCursor,
                                                  Qt::SizeAllCursor, Qt::SizeHorCursor,      Qt::SizeVerCursor,
                                                  Qt::ForbiddenCursor, Qt::WaitCursor,       Qt::IBeamCursor};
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
LRESULT DispatchPlain(CWnd* w, UINT message, WPARAM wParam = 0, LPARAM lParam = 0, DWORD time = TickMs())
{
    MSG msg{w, message, wParam, lParam, time, POINT{0, 0}};
    return w->DispatchFromSystem(msg);
}

// A window that goes away: no thread may post to it any more, and it holds
// neither the capture nor the pointer.
void Forget(const CWnd* w)
{
    {
        std::lock_guard lock(g_registryMutex);
        g_alive.erase(w);
    }
    if (g_capture == w)
        g_capture = nullptr;
    if (g_cursorWindow == w)
        g_cursorWindow = nullptr;
}

} // namespace

HCURSOR LoadStandardCursor(StandardCursor which)
{
    static const StandardCursor table[] = {StandardCursor::Arrow,  StandardCursor::Hand,   StandardCursor::Cross,
                                           StandardCursor::SizeAll, StandardCursor::SizeWE, StandardCursor::SizeNS,
                                           StandardCursor::No,      StandardCursor::Wait,   StandardCursor::IBeam};
    return &table[static_cast<int>(which)];
}

struct WindowAccess {
    static void SetCursorField(CWnd* w, HCURSOR c) { w->cursor = c; }
};

HCURSOR SetCursor(HCURSOR c)
{
    CWnd* w = g_capture ? g_capture : g_cursorWindow;
    if (!w)
        return nullptr;
    HCURSOR old = w->GetWindowCursor();
    if (w->GetWidget() && c)
        w->GetWidget()->setCursor(QCursor(ToQt(*c)));
    WindowAccess::SetCursorField(w, c);
    return old;
}

struct CWnd::TimerSet {
    struct Entry {
        int qtId;
        UINT interval;
    };
    std::map<UINT_PTR, Entry> byId;
};

// The QWidget behind a CWnd: turns Qt events into messages.
class WindowHost : public QWidget {
public:
    WindowHost(CWnd* owner, QWidget* parent) : QWidget(parent), wnd(owner)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // A child window's widget goes with its parent's; its CWnd must then
    // forget it rather than keep a dangling pointer.
    ~WindowHost() override
    {
        if (wnd)
            wnd->OnHostDestroyed();
    }
    CWnd* wnd;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (!IsRectEmpty(wnd->invalid))
            wnd->RunPaint();
        QPainter p(this);
        p.drawImage(e->rect().topLeft(), wnd->backing, e->rect());
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (wnd->backing.width() != width() || wnd->backing.height() != height()) {
            wnd->ResizeBacking(width(), height());
            wnd->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width(), height()));
        }
    }
    void moveEvent(QMoveEvent*) override { wnd->SendMessage(WM_MOVE, 0, MAKELPARAM(x(), y())); }
    void mousePressEvent(QMouseEvent* e) override { Mouse(e, true); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, true); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e, true); }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, false); }
    void wheelEvent(QWheelEvent* e) override
    {
        const int delta = e->angleDelta().y();
        const QPoint g = e->globalPosition().toPoint();
        MSG msg{wnd, WM_MOUSEWHEEL,
                static_cast<WPARAM>((static_cast<std::uint32_t>(delta & 0xFFFF) << 16) |
                                    KeyFlags(e->buttons(), e->modifiers())),
                MAKELPARAM(g.x(), g.y()), TickMs(), POINT{g.x(), g.y()}};
        CWnd* target = g_capture ? g_capture : wnd;
        msg.hwnd = target;
        target->DispatchFromSystem(msg);
        e->accept();
    }
    void dragEnterEvent(QDragEnterEvent* e) override { platform::ui::HandleFileDrag(wnd, e); }
    void dragMoveEvent(QDragMoveEvent* e) override { platform::ui::HandleFileDrag(wnd, e); }
    void dropEvent(QDropEvent* e) override { platform::ui::HandleFileDrag(wnd, e); }
    void leaveEvent(QEvent*) override
    {
        if (wnd->trackLeave) {
            wnd->trackLeave = false;
            DispatchPlain(wnd, WM_MOUSELEAVE);
        }
    }
    void timerEvent(QTimerEvent* e) override
    {
        if (!wnd->timers)
            return;
        for (const auto& [id, entry] : wnd->timers->byId) {
            if (entry.qtId == e->timerId()) {
                DispatchPlain(wnd, WM_TIMER, id);
                return;
            }
        }
    }

private:
    void Mouse(QMouseEvent* e, bool buttonChange)
    {
        UINT message = WM_MOUSEMOVE;
        const bool press = e->type() == QEvent::MouseButtonPress;
        const bool dbl = e->type() == QEvent::MouseButtonDblClick;
        if (e->type() != QEvent::MouseMove) {
            switch (e->button()) {
            case Qt::LeftButton:
                message = dbl ? WM_LBUTTONDBLCLK : press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
                break;
            case Qt::RightButton:
                message = dbl ? WM_RBUTTONDBLCLK : press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
                break;
            case Qt::MiddleButton:
                message = press || dbl ? WM_MBUTTONDOWN : WM_MBUTTONUP;
                break;
            default:
                return;
            }
        }
        const QPoint g = e->globalPosition().toPoint();
        CWnd* target = g_capture ? g_capture : wnd;
        const QPoint local = target->widget ? target->widget->mapFromGlobal(g) : e->position().toPoint();
        MSG msg{target, message, KeyFlags(e->buttons(), e->modifiers()), MAKELPARAM(local.x(), local.y()), TickMs(),
                POINT{g.x(), g.y()}};
        // The system asks for the pointer shape on moves and button changes, but not while captured.
        (void)buttonChange;
        if (!g_capture) {
            MSG sc{target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, message), msg.time,
                   msg.pt};
            target->DispatchFromSystem(sc);
        }
        target->DispatchFromSystem(msg);
        e->accept();
    }
};

CWnd::CWnd() : timers(std::make_unique<TimerSet>()) {}

CWnd::~CWnd() { DestroyWindow(); }

bool CWnd::Create(CWnd* parentWnd, const RECT& rect, UINT id, const std::wstring& title)
{
    platform::ui::EnsureApplication();
    if (widget)
        return false;
    parent = parentWnd;
    ctrlId = id;
    auto* host = new WindowHost(this, parentWnd ? parentWnd->widget : nullptr);
    widget = host;
    if (!title.empty())
        host->setWindowTitle(QString::fromStdWString(title));
    {
        std::lock_guard lock(g_registryMutex);
        g_alive.insert(this);
    }
    SendMessage(WM_CREATE);
    MoveWindow(rect, false);
    if (parentWnd)
        host->show();
    return true;
}

void CWnd::OnHostDestroyed()
{
    Forget(this);
    timers->byId.clear(); // Qt stops the timers of a deleted widget
    widget = nullptr;
}

void CWnd::DestroyWindow()
{
    if (!widget)
        return;
    SendMessage(WM_DESTROY);
    Forget(this);
    for (auto& [id, entry] : timers->byId)
        widget->killTimer(entry.qtId);
    timers->byId.clear();
    QWidget* w = widget;
    widget = nullptr;
    static_cast<WindowHost*>(w)->wnd = nullptr;
    delete w;
}

CWnd* CWnd::FromWidget(QWidget* w)
{
    auto* host = dynamic_cast<WindowHost*>(w);
    return host ? host->wnd : nullptr;
}

CWnd* CWnd::GetDlgItem(UINT id) const
{
    if (!widget)
        return nullptr;
    for (QObject* child : widget->children()) {
        if (auto* host = dynamic_cast<WindowHost*>(child); host && host->wnd && host->wnd->ctrlId == id)
            return host->wnd;
    }
    return nullptr;
}

bool CWnd::SubclassWindow(CWnd* existing)
{
    if (!existing || existing == this || !existing->widget || widget)
        return false;
    widget = std::exchange(existing->widget, nullptr);
    static_cast<WindowHost*>(widget)->wnd = this;
    parent = existing->parent;
    ctrlId = existing->ctrlId;
    backing = std::move(existing->backing);
    invalid = existing->invalid;
    eraseNeeded = existing->eraseNeeded;
    trackLeave = existing->trackLeave;
    cursor = existing->cursor;
    std::swap(timers, existing->timers);
    existing->timers->byId.clear();
    {
        std::lock_guard lock(g_registryMutex);
        g_alive.erase(existing);
        g_alive.insert(this);
    }
    if (g_capture == existing)
        g_capture = this;
    PreSubclassWindow();
    return true;
}

bool CWnd::SubclassDlgItem(UINT id, CWnd* parentWnd)
{
    return parentWnd && SubclassWindow(parentWnd->GetDlgItem(id));
}

void CWnd::GetClientRect(RECT* rect) const
{
    *rect = RECT{0, 0, backing.width(), backing.height()};
}

void CWnd::GetWindowRect(RECT* rect) const
{
    POINT p{0, 0};
    ClientToScreen(&p);
    *rect = RECT{p.x, p.y, p.x + backing.width(), p.y + backing.height()};
}

void CWnd::ClientToScreen(POINT* p) const
{
    if (!widget)
        return;
    const QPoint g = widget->mapToGlobal(QPoint(p->x, p->y));
    *p = POINT{g.x(), g.y()};
}

void CWnd::ScreenToClient(POINT* p) const
{
    if (!widget)
        return;
    const QPoint l = widget->mapFromGlobal(QPoint(p->x, p->y));
    *p = POINT{l.x(), l.y()};
}

void CWnd::MoveWindow(const RECT& rect, bool repaint)
{
    if (!widget)
        return;
    const int cx = std::max(0, static_cast<int>(rect.right - rect.left));
    const int cy = std::max(0, static_cast<int>(rect.bottom - rect.top));
    widget->setGeometry(rect.left, rect.top, cx, cy);
    // Hidden widgets get their resize event only when shown; the window's
    // size is known at once, as the system's code expects.
    if (backing.width() != cx || backing.height() != cy) {
        ResizeBacking(cx, cy);
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    }
    if (repaint)
        widget->update();
}

void CWnd::ShowWindow(bool show)
{
    if (widget)
        widget->setVisible(show);
}

void CWnd::ResizeBacking(int cx, int cy)
{
    QImage next;
    if (cx > 0 && cy > 0) {
        next = QImage(cx, cy, QImage::Format_RGB32);
        next.fill(0xFFFFFFFFu);
        if (!backing.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, backing);
        }
    }
    backing = std::move(next);
    invalid = RECT{0, 0, cx, cy};
    eraseNeeded = true;
}

void CWnd::Invalidate(bool erase) { InvalidateRect(nullptr, erase); }

void CWnd::InvalidateRect(const RECT* rect, bool erase)
{
    RECT client;
    GetClientRect(&client);
    RECT r = client;
    if (rect)
        IntersectRect(r, *rect, client);
    if (IsRectEmpty(r))
        return;
    if (IsRectEmpty(invalid))
        invalid = r;
    else
        invalid = RECT{std::min(invalid.left, r.left), std::min(invalid.top, r.top), std::max(invalid.right, r.right),
                       std::max(invalid.bottom, r.bottom)};
    eraseNeeded = eraseNeeded || erase;
    if (widget)
        widget->update(ToQRect(r));
}

void CWnd::UpdateWindow()
{
    if (widget && !IsRectEmpty(invalid))
        RunPaint();
}

void CWnd::RunPaint()
{
    DispatchPlain(this, WM_PAINT);
    // A handler that drew nothing still validates the window.
    invalid = RECT{0, 0, 0, 0};
}

void CWnd::FlushToScreen()
{
    if (widget)
        widget->update();
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const MSG saved = current;
    current = MSG{this, msg, wParam, lParam, TickMs(), POINT{0, 0}};
    const QPoint g = QCursor::pos();
    current.pt = POINT{g.x(), g.y()};
    const LRESULT r = WindowProc(msg, wParam, lParam);
    current = saved;
    return r;
}

LRESULT CWnd::DispatchFromSystem(MSG& msg)
{
    // The target and its ancestors see the message first.
    for (CWnd* w = this; w; w = w->parent) {
        if (w->PreTranslateMessage(&msg))
            return 0;
    }
    CWnd* savedCursorWindow = g_cursorWindow;
    const bool mouse = (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MOUSEWHEEL) || msg.message == WM_SETCURSOR;
    if (mouse)
        g_cursorWindow = this;
    const MSG saved = current;
    current = msg;
    const LRESULT r = WindowProc(msg.message, msg.wParam, msg.lParam);
    current = saved;
    g_cursorWindow = savedCursorWindow;
    return r;
}

bool CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return PostMessageTo(this, msg, wParam, lParam);
}

// Posting from any thread: the window is looked up in the registry, and
// looked up again when the message is delivered on the UI thread.
bool PostMessageTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard lock(g_registryMutex);
    if (!g_alive.count(hwnd))
        return false;
    QWidget* w = hwnd->GetWidget();
    if (!w)
        return false;
    const DWORD time = TickMs();
    return QMetaObject::invokeMethod(
        w,
        [hwnd, msg, wParam, lParam, time] {
            {
                std::lock_guard lock2(g_registryMutex);
                if (!g_alive.count(hwnd))
                    return;
            }
            DispatchPlain(hwnd, msg, wParam, lParam, time);
        },
        Qt::QueuedConnection);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs)
{
    if (!widget)
        return 0;
    const UINT interval = std::max(elapseMs, USER_TIMER_MINIMUM);
    if (auto it = timers->byId.find(id); it != timers->byId.end()) {
        widget->killTimer(it->second.qtId);
        timers->byId.erase(it);
    }
    const int qtId = widget->startTimer(static_cast<int>(std::min<UINT>(interval, 0x7FFFFFFF)), Qt::PreciseTimer);
    if (qtId == 0)
        return 0;
    timers->byId[id] = TimerSet::Entry{qtId, interval};
    return id == 0 ? 1 : id;
}

bool CWnd::KillTimer(UINT_PTR id)
{
    auto it = timers->byId.find(id);
    if (it == timers->byId.end() || !widget)
        return false;
    widget->killTimer(it->second.qtId);
    timers->byId.erase(it);
    return true;
}

bool CWnd::HasTimer(UINT_PTR id) const { return timers->byId.count(id) != 0; }

UINT CWnd::GetTimerInterval(UINT_PTR id) const
{
    auto it = timers->byId.find(id);
    return it == timers->byId.end() ? 0 : it->second.interval;
}

CWnd* CWnd::SetCapture()
{
    CWnd* old = g_capture;
    if (old && old != this)
        old->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(this));
    g_capture = this;
    return old;
}

CWnd* CWnd::GetCapture() { return g_capture; }

bool CWnd::ReleaseCapture()
{
    CWnd* old = g_capture;
    g_capture = nullptr;
    if (old)
        old->SendMessage(WM_CAPTURECHANGED, 0, 0);
    return true;
}

bool CWnd::TrackMouseLeave()
{
    trackLeave = widget != nullptr;
    return trackLeave;
}

LRESULT CWnd::Default() { return DefWindowProc(current.message, current.wParam, current.lParam); }

bool CWnd::PreTranslateMessage(MSG*) { return false; }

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
        return OnSetCursor(reinterpret_cast<CWnd*>(wParam), LOWORD(lParam), HIWORD(lParam)) ? 1 : 0;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (OnNotify(wParam, lParam, &result))
            return result;
        return 0;
    }
    case WM_COMMAND:
        return OnCommand(wParam, lParam) ? 1 : 0;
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
    switch (msg) {
    case WM_PAINT: {
        CPaintDC dc(this);
        return 0;
    }
    case WM_ERASEBKGND: {
        if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
            RECT r;
            GetClientRect(&r);
            dc->FillSolidRect(r, 0xFFFFFF);
        }
        return 1;
    }
    case WM_SETCURSOR:
        ::SetCursor(LoadStandardCursor(StandardCursor::Arrow));
        return 1;
    case WM_MOUSEWHEEL:
        // Unhandled wheel turns go to the parent, as the system does.
        if (parent)
            return parent->SendMessage(msg, wParam, lParam);
        return 0;
    default:
        return 0;
    }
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
void CWnd::OnDestroy() {}
void CWnd::OnDropFiles(HDROP) { Default(); }

CPaintDC::CPaintDC(CWnd* w) : wnd(w)
{
    m_ps_rcPaint = w->invalid;
    const bool erase = w->eraseNeeded;
    w->invalid = RECT{0, 0, 0, 0};
    w->eraseNeeded = false;
    w->inPaint = true;
    AttachSurface(&w->backing, &m_ps_rcPaint);
    if (erase)
        w->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(static_cast<CDC*>(this)), 0);
}

CPaintDC::~CPaintDC()
{
    wnd->inPaint = false;
    // Shown by the host's paint event that is running, or by the next one.
    if (wnd->widget)
        wnd->widget->update(ToQRect(m_ps_rcPaint));
}

CClientDC::CClientDC(CWnd* w) : wnd(w) { AttachSurface(&w->backing, nullptr); }

CClientDC::~CClientDC()
{
    if (drawn)
        wnd->FlushToScreen();
}

namespace platform::ui {

void RestoreCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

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
    RestoreCNumericLocale();
}

UINT MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) { return KeyFlags(buttons, modifiers); }

void PumpEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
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

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

std::string VFormatC(const char* format, va_list args)
{
    locale_t old = uselocale(CLocale());
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    uselocale(old);
    return out;
}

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

std::string FormatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = VFormatC(format, args);
    va_end(args);
    return s;
}

std::wstring FormatCW(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = VFormatC(format, args);
    va_end(args);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toStdWString();
}

bool ParseDoubleC(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const double v = strtod_l(text.c_str(), &end, CLocale());
    if (end == text.c_str() || *end != '\0')
        return false;
    value = v;
    return true;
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
