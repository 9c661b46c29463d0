#include "platform/ui/WindowPlacement.h"

#include "platform/ui/KeyboardOwner.h"
#include "platform/ui/Monitor.h"
#include "platform/ui/WindowRecord.h"
#include "platform/ui/X11Desktop.h"

#include <QEvent>
#include <QIcon>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <utility>

namespace {

// The widget that is the window on the screen: a frame's outer widget, or the client itself.
QWidget* OuterOf(CWnd* wnd)
{
    const platform::ui::WindowRecord* rec = wnd ? platform::ui::Lookup(wnd->GetSafeHwnd()) : nullptr;
    return rec && rec->widget ? platform::ui::Outer(rec) : nullptr;
}

QWidget* TopLevel(CWnd* wnd)
{
    QWidget* w = OuterOf(wnd);
    return w && w->isWindow() ? w : nullptr;
}

RECT FromQRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Gives a top-level window the frame rectangle (MoveWindow of a top-level
// window takes the frame's). The native window is made first, so that the
// window manager can say what frame it gives the window before it shows.
void PlaceFrame(CWnd* wnd, const RECT& frame)
{
    OuterOf(wnd)->winId();
    wnd->MoveWindow(frame, true);
}

// Without a window manager nothing maximises a window: it covers the work
// area itself, so that it shows as maximised as the program takes it to be.
// Its native window is placed, as a manager would place it: a geometry set
// on the widget would end its maximised state and forget its normal one.
void CoverWorkArea(QWidget* top, const RECT& normal)
{
    MONITORINFO info;
    if (top->windowHandle() && GetMonitorInfo(MonitorFromRect(normal, MONITOR_DEFAULTTONEAREST), &info)) {
        const RECT& work = info.rcWork;
        top->windowHandle()->setGeometry(QRect(work.left, work.top, work.right - work.left, work.bottom - work.top));
    }
}

} // namespace

namespace platform::ui {

namespace {

bool IsNormal(Qt::WindowStates s) { return !(s & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)); }

// A dialog without a sizing border keeps the size the program gives it.
bool HasFixedSize(const WindowRecord& rec)
{
    return (rec.style & WS_CAPTION) == WS_CAPTION && !(rec.style & WS_THICKFRAME);
}

// A window with a title bar has the boxes its style gives it; one without
// (a frame made without a style) is left as Qt shows it.
bool HasTitleBar(const WindowRecord& rec) { return (rec.style & WS_CAPTION) == WS_CAPTION; }

// A window held to a largest size is not maximised.
bool MayMaximise(const WindowRecord& rec)
{
    return !HasFixedSize(rec) && rec.placement.maxTrack.width() < 0 && rec.placement.maxTrack.height() < 0 &&
           (!HasTitleBar(rec) || (rec.style & WS_MAXIMIZEBOX));
}

bool MayMinimise(const WindowRecord& rec) { return !HasTitleBar(rec) || (rec.style & WS_MINIMIZEBOX); }

// The window manager sizes a window only within its size hints: they are
// the limits the window's own sizing holds its frame to, less the frame
// (of the manager they were given under). No placement takes the window
// past them either.
void ApplySizeLimits(WindowRecord& rec, const QMargins& frame)
{
    if (HasFixedSize(rec)) {
        ApplyTitleButtons(rec);
        return;
    }
    WindowRecord::Placement& p = rec.placement;
    if (p.trackManager == WindowManagerId())
        p.trackFrame = frame;
    const auto client = [](int limit, int margins, int none) {
        return limit < 0 ? none : std::max(0, limit - margins);
    };
    const int mx = p.trackFrame.left() + p.trackFrame.right(), my = p.trackFrame.top() + p.trackFrame.bottom();
    const QSize minimum(client(p.minTrack.width(), mx, 0), client(p.minTrack.height(), my, 0));
    // The minimum wins over a smaller maximum, as in the window's own sizing.
    const QSize maximum =
        QSize(client(p.maxTrack.width(), mx, QWIDGETSIZE_MAX), client(p.maxTrack.height(), my, QWIDGETSIZE_MAX))
            .expandedTo(minimum);
    QWidget* o = Outer(&rec);
    o->setMinimumSize(minimum);
    o->setMaximumSize(maximum);
    ApplyTitleButtons(rec);
}

// A manager may offer every window it may size a maximise and a full
// screen, and every dialog a minimise (openbox does, whatever the Motif
// hints say, and minimises the owner with it): a window whose style has no
// such box asks it to restore the window. A window that had the keyboard
// was the one minimised, and so was one another program (a pager, a task
// bar) asked the manager to minimise; the others a manager minimises with
// their owner (the main window's box) go with it.
void RefuseStatesOutsideStyle(const WindowRecord& rec, QWidget* w)
{
    Qt::WindowStates refused;
    if (!MayMaximise(rec))
        refused |= Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!MayMinimise(rec) && (w->windowState() & Qt::WindowMinimized)) {
        // A request is taken by the minimise it brought, whoever has the
        // keyboard: left, it would refuse the next one, the owner's.
        const bool asked = OtherProgramAskedToMinimise(w);
        if (asked || w->isActiveWindow())
            refused |= Qt::WindowMinimized;
    }
    if (!(w->windowState() & refused))
        return;
    const bool hadKeyboard = (w->windowState() & refused).testFlag(Qt::WindowMinimized);
    QMetaObject::invokeMethod(
        w,
        [w, refused, hadKeyboard] {
            w->setWindowState(w->windowState() & ~refused);
            // The manager moved the keyboard off the windows it minimised.
            if (hadKeyboard)
                RequestActivation(w, Unanswered::AskAgain);
        },
        Qt::QueuedConnection);
}

// Notes the geometry of a window in the normal state: the window system's
// (a change reports its size and its move one after the other, both of the
// same new geometry), and the one before its last change.
void NoteNormalGeometry(QWidget* w, WindowRecord::Placement& kept)
{
    if (!IsNormal(w->windowState()))
        return;
    const QRect now = w->windowHandle() ? w->windowHandle()->geometry() : w->geometry();
    if (kept.normal == now)
        return;
    kept.normalBefore = kept.normal;
    kept.normal = now;
}

// A window manager may maximise a window in one direction only, which Qt
// does not count as maximised: its geometry before stays the normal one,
// and a window that may not be maximised refuses it as it refuses a
// maximise in both. Read at each change of place or size (a window held to
// a size on that side is only moved).
void NoteOneWayMaximise(QWidget* w, WindowRecord& rec)
{
    const MaximisedDirections sides = IsNormal(w->windowState()) ? ManagerMaximised(w) : MaximisedDirections{};
    rec.placement.maximisedOneWay = sides.horizontal != sides.vertical;
    if (rec.placement.maximisedOneWay && !MayMaximise(rec))
        AskManagerToUnmaximise(w);
}

} // namespace

bool MaximisedSidesChanged(WindowRecord& rec, QWidget* top)
{
    // The window system tells the state before the geometry: Qt's state is
    // the new one by the change of size, and the manager's by the time it is read.
    const MaximisedDirections manager = ManagerMaximised(top);
    const bool both = top->windowState() & Qt::WindowMaximized;
    const unsigned sides = (both || manager.horizontal ? 1u : 0u) | (both || manager.vertical ? 2u : 0u);
    return std::exchange(rec.placement.maximisedSides, sides) != sides;
}

namespace {

// Whether the window's frame covers the work area of its screen, as a
// maximised one does.
bool CoversWorkArea(QWidget* w)
{
    MONITORINFO info;
    const QRect f = FrameGeometry(w);
    const RECT frame{f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
    if (!GetMonitorInfo(MonitorFromRect(frame, MONITOR_DEFAULTTONEAREST), &info))
        return false;
    const RECT& work = info.rcWork;
    return frame.left <= work.left && frame.top <= work.top && frame.right >= work.right && frame.bottom >= work.bottom;
}

// Holds a top-level window's geometry against the window system's reports
// while it is not on the screen: Qt places a hidden window only when it
// shows, and a report of the native window's geometry of an earlier moment
// (openbox answers a question for the frame of a window so) arrives after
// the program has placed it elsewhere. Notes the state the window system
// reports, for the frame of the normal state.
class PlacementKeeper : public QObject {
public:
    explicit PlacementKeeper(HWND h) : handle(h) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        WindowRecord* rec = Lookup(handle);
        if (!rec || watched != Outer(rec))
            return false;
        auto* w = static_cast<QWidget*>(watched);
        WindowRecord::Placement& kept = rec->placement;
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (e->spontaneous() && !w->isVisible() && kept.unmapped && w->geometry() != *kept.unmapped) {
                w->setGeometry(*kept.unmapped);
                return true;
            }
            if (w->isVisible()) {
                NoteOneWayMaximise(w, *rec);
                if (!kept.maximisedOneWay)
                    NoteNormalGeometry(w, kept);
            }
            return false;
        case QEvent::Hide:
            if (!e->spontaneous())
                kept.unmapped = w->geometry();
            return false;
        case QEvent::WindowStateChange:
            // Qt tells a widget the state its window has as an override.
            if (!e->spontaneous() && !static_cast<QWindowStateChangeEvent*>(e)->isOverride())
                return false;
            kept.reportedState = w->windowState();
            if (!IsNormal(w->windowState()) && kept.normal && *kept.normal == w->geometry() && CoversWorkArea(w))
                kept.normal = kept.normalBefore;
            RefuseStatesOutsideStyle(*rec, w);
            return false;
        default:
            return false;
        }
    }

private:
    HWND handle;
};

// The frame kept for the window's normal state, while the manager that gave
// it still runs.
std::optional<QMargins> KeptNormalFrame(const QWidget* top)
{
    const WindowRecord* rec = RecordOfWidgetExactly(top);
    if (!rec || !rec->placement.normalFrame || rec->placement.normalFrameManager != WindowManagerId())
        return std::nullopt;
    return rec->placement.normalFrame;
}

} // namespace

void ApplyTitleButtons(WindowRecord& rec)
{
    QWidget* o = Outer(&rec);
    if (!o->isWindow())
        return;
    constexpr Qt::WindowFlags kTitle = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                       Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                       Qt::WindowMaximizeButtonHint;
    Qt::WindowFlags flags = o->windowFlags();
    if (HasTitleBar(rec)) {
        flags = (flags & ~kTitle) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (rec.style & WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (MayMinimise(rec))
            flags |= Qt::WindowMinimizeButtonHint;
    }
    flags.setFlag(Qt::WindowMaximizeButtonHint, MayMaximise(rec));
    if (flags == o->windowFlags())
        return;
    // Qt tells the manager through the Motif hints, also on a shown window.
    o->overrideWindowFlags(flags);
    if (QWindow* native = o->windowHandle())
        native->setFlags(flags);
}

QMargins FrameMargins(QWidget* top)
{
    // Without a manager frame and client coincide: Qt keeps the frame the
    // last manager gave a window once it has gone.
    if (NoWindowManager())
        return QMargins();
    // Qt learns the frame when the window manager reports a change of the
    // framed window; before that (and before the window is first mapped)
    // the manager is asked what it gives the window.
    const QRect f = top->frameGeometry();
    const QRect g = top->geometry();
    const QMargins known(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    if (!known.isNull())
        return known;
    // Until the manager has framed it again, a window keeps the frame it had
    // in the normal state: what a manager leaves on a window it let go (no
    // extents, or none at all) is not the frame it gives it when it shows.
    // A frame another manager gave (none, before a manager started) is not
    // this one's.
    if (const std::optional<QMargins> kept = KeptNormalFrame(top); kept && IsNormal(top->windowState()))
        return *kept;
    return WindowManagerFrame(top).value_or(QMargins());
}

QMargins NormalFrameMargins(QWidget* top)
{
    WindowRecord* rec = RecordOfWidgetExactly(top);
    if (!rec)
        return FrameMargins(top);
    WindowRecord::Placement& kept = rec->placement;
    // A manager may frame a maximised window without borders (one maximised
    // in a direction without the borders across it). Until the
    // window system reports the normal state again after a maximised one,
    // the frame it shows may still be the maximised frame.
    if (IsNormal(top->windowState()) && IsNormal(kept.reportedState) && !kept.maximisedOneWay) {
        kept.normalFrame = FrameMargins(top);
        kept.normalFrameManager = WindowManagerId();
    }
    return KeptNormalFrame(top).value_or(FrameMargins(top));
}

void PlaceTopLevel(WindowRecord& rec, const RECT& frameRect)
{
    QWidget* o = Outer(&rec);
    if (!rec.placement.keeper) {
        WatchMinimiseRequests();
        rec.placement.keeper = std::make_unique<PlacementKeeper>(rec.handle);
        o->installEventFilter(rec.placement.keeper.get());
    }
    const bool fixed = HasFixedSize(rec);
    // Fixed before the manager is first asked for the frame: it frames a
    // window it may not size without the sizing borders.
    if (fixed && o->minimumSize() != o->maximumSize())
        o->setFixedSize(o->size());
    const QMargins frame = NormalFrameMargins(o);
    ApplySizeLimits(rec, frame);
    const int cx = std::max(0, static_cast<int>(frameRect.right - frameRect.left) - frame.left() - frame.right());
    const int cy = std::max(0, static_cast<int>(frameRect.bottom - frameRect.top) - frame.top() - frame.bottom());
    // The client is placed itself (the position Qt asks of the window
    // system is the client's), as Qt may not know the frame yet.
    QRect client(static_cast<int>(frameRect.left) + frame.left(), static_cast<int>(frameRect.top) + frame.top(), cx,
                 cy);
    if (!fixed)
        client.setSize(client.size().expandedTo(o->minimumSize()).boundedTo(o->maximumSize()));
    if (fixed && client.size() != o->size()) {
        // Equal minimum and maximum size tell the manager the window cannot
        // be sized (no sizing border, no maximise); while the size changes
        // they span both sizes, so neither cuts the other.
        o->setMinimumSize(o->size().boundedTo(client.size()));
        o->setMaximumSize(o->size().expandedTo(client.size()));
    }
    o->setGeometry(client);
    if (IsNormal(o->windowState()))
        rec.placement.normal = rec.placement.normalBefore = client;
    if (fixed) {
        o->setMinimumSize(client.size());
        o->setMaximumSize(client.size());
    }
    if (!o->isVisible())
        rec.placement.unmapped = client;
}

QRect FrameGeometry(QWidget* top) { return top->geometry() + FrameMargins(top); }

RECT FrameRect(CWnd* wnd)
{
    QWidget* w = OuterOf(wnd);
    if (!w)
        return RECT{0, 0, 0, 0};
    if (w->isWindow())
        return FromQRect(FrameGeometry(w));
    return FromQRect(w->geometry());
}

RECT NormalRectToKeep(CWnd* wnd)
{
    WINDOWPLACEMENT p;
    if (!GetWindowPlacement(wnd, &p))
        return RECT{0, 0, 0, 0};
    QWidget* w = TopLevel(wnd);
    const std::optional<QMargins> last = w && NoWindowManager() ? LastManagerFrame(w) : std::nullopt;
    if (!last)
        return p.rcNormalPosition;
    const RECT& r = p.rcNormalPosition;
    return RECT{r.left - last->left(), r.top - last->top(), r.right + last->right(), r.bottom + last->bottom()};
}

RECT ClientRectOnScreen(CWnd* wnd)
{
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w)
        return RECT{0, 0, 0, 0};
    return FromQRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

void SetSizeLimits(CWnd* wnd, SIZE minimum, SIZE maximum)
{
    WindowRecord* rec = wnd ? Lookup(wnd->GetSafeHwnd()) : nullptr;
    QWidget* o = rec && rec->widget ? Outer(rec) : nullptr;
    if (!o || !o->isWindow())
        return;
    rec->placement.minTrack = QSize(static_cast<int>(minimum.cx), static_cast<int>(minimum.cy));
    rec->placement.maxTrack = QSize(static_cast<int>(maximum.cx), static_cast<int>(maximum.cy));
    rec->placement.trackManager = WindowManagerId();
    ApplySizeLimits(*rec, NormalFrameMargins(o));
    if (!o->isVisible() && rec->placement.unmapped)
        rec->placement.unmapped = o->geometry();
}

bool SetWindowIconFile(CWnd* wnd, const std::string& imagePath)
{
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    const QIcon icon(QString::fromStdString(imagePath));
    if (!w || icon.isNull())
        return false;
    w->window()->setWindowIcon(icon);
    return true;
}

} // namespace platform::ui

bool GetWindowPlacement(CWnd* wnd, WINDOWPLACEMENT* p)
{
    QWidget* w = OuterOf(wnd);
    if (!w || !p)
        return false;
    *p = WINDOWPLACEMENT{};
    if (!w->isWindow()) {
        p->showCmd = w->isVisible() ? SW_SHOWNORMAL : SW_HIDE;
        p->rcNormalPosition = FromQRect(w->geometry());
        return true;
    }
    const Qt::WindowStates state = w->windowState();
    if (state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
        const platform::ui::WindowRecord* rec = platform::ui::RecordOfWidgetExactly(w);
        const QRect normal = rec && rec->placement.normal    ? *rec->placement.normal
                             : w->normalGeometry().isValid() ? w->normalGeometry()
                                                             : w->geometry();
        p->rcNormalPosition = FromQRect(normal + platform::ui::NormalFrameMargins(w));
    } else if (const platform::ui::WindowRecord* rec = platform::ui::RecordOfWidgetExactly(w);
               rec && rec->placement.maximisedOneWay && rec->placement.normal) {
        p->rcNormalPosition = FromQRect(*rec->placement.normal + platform::ui::NormalFrameMargins(w));
    } else {
        p->rcNormalPosition = FromQRect(platform::ui::FrameGeometry(w));
    }
    if (!w->isVisible() && !(state & (Qt::WindowMaximized | Qt::WindowMinimized)))
        p->showCmd = SW_HIDE;
    else if (state & Qt::WindowMinimized)
        p->showCmd = SW_SHOWMINIMIZED;
    else if (state & Qt::WindowMaximized)
        p->showCmd = SW_SHOWMAXIMIZED;
    else
        p->showCmd = SW_SHOWNORMAL;
    return true;
}

bool SetWindowPlacement(CWnd* wnd, const WINDOWPLACEMENT* p)
{
    QWidget* w = OuterOf(wnd);
    if (!w || !p)
        return false;
    if (!w->isWindow()) {
        wnd->MoveWindow(p->rcNormalPosition, true);
        wnd->ShowWindow(p->showCmd != SW_HIDE);
        return true;
    }
    // The normal rectangle is set in the normal state, so Qt keeps it as
    // the geometry to restore to.
    w->setWindowState(w->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    PlaceFrame(wnd, p->rcNormalPosition);
    switch (p->showCmd) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWMAXIMIZED:
        w->setWindowState(Qt::WindowMaximized);
        w->show();
        if (platform::ui::NoWindowManager())
            CoverWorkArea(w, p->rcNormalPosition);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        w->setWindowState(Qt::WindowMinimized);
        w->show();
        break;
    default:
        w->show();
        break;
    }
    return true;
}

bool IsZoomed(CWnd* wnd)
{
    QWidget* w = TopLevel(wnd);
    return w && (w->windowState() & Qt::WindowMaximized);
}

bool IsIconic(CWnd* wnd)
{
    QWidget* w = TopLevel(wnd);
    return w && (w->windowState() & Qt::WindowMinimized);
}

bool SetWindowPos(CWnd* wnd, int x, int y, int cx, int cy, UINT flags)
{
    QWidget* w = OuterOf(wnd);
    if (!w)
        return false;
    const RECT now = platform::ui::FrameRect(wnd);
    if (flags & SWP_NOMOVE) {
        x = now.left;
        y = now.top;
    }
    if (flags & SWP_NOSIZE) {
        cx = now.right - now.left;
        cy = now.bottom - now.top;
    }
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        const RECT frame{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
        if (w->isWindow()) {
            PlaceFrame(wnd, frame);
        } else {
            wnd->MoveWindow(frame, true);
        }
    }
    if (flags & SWP_SHOWWINDOW)
        wnd->ShowWindow(true);
    if (flags & SWP_HIDEWINDOW)
        wnd->ShowWindow(false);
    return true;
}

void CenterWindow(CWnd* wnd, CWnd* alternateOwner)
{
    QWidget* w = OuterOf(wnd);
    if (!w)
        return;
    CWnd* owner = alternateOwner ? alternateOwner : wnd->GetParent();
    const RECT r = platform::ui::FrameRect(wnd);
    const LONG cx = r.right - r.left, cy = r.bottom - r.top;
    if (!w->isWindow()) {
        // A child is centred in its parent's client area.
        if (!wnd->GetParent())
            return;
        RECT client;
        wnd->GetParent()->GetClientRect(&client);
        wnd->MoveWindow(RECT{(client.right - cx) / 2, (client.bottom - cy) / 2, (client.right - cx) / 2 + cx,
                             (client.bottom - cy) / 2 + cy});
        return;
    }
    HMONITOR monitor = MonitorFromWindow(owner ? owner : wnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info;
    if (!GetMonitorInfo(monitor, &info))
        return;
    const RECT& work = info.rcWork;
    RECT around = work;
    if (QWidget* o = OuterOf(owner); o && o->isVisible() && !IsIconic(owner))
        around = platform::ui::FrameRect(owner);
    LONG x = (around.left + around.right) / 2 - cx / 2;
    LONG y = (around.top + around.bottom) / 2 - cy / 2;
    // Inside the work area, the top-left corner winning for a window larger than it.
    x = std::max(work.left, std::min(x, work.right - cx));
    y = std::max(work.top, std::min(y, work.bottom - cy));
    SetWindowPos(wnd, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
