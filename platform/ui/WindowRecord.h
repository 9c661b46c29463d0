// The window records behind HWND (internal to the layer): what a window is,
// independent of the objects of the system's code that refer to it.
#pragma once

#include "platform/ui/Window.h"

#include <QImage>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QMouseEvent;
class QWidget;

namespace platform::ui {

// One window class: how its widget is made and what its default window
// procedure does. The painted class draws from the backing image; control
// classes wrap a Qt widget and answer their control messages.
class WindowClass {
public:
    virtual ~WindowClass() = default;
    virtual QWidget* CreateWidget(WindowRecord& rec, QWidget* parent) const = 0;
    // Called once the record has its widget (signals connected here).
    virtual void Attach(WindowRecord&) const {}
    // The object the layer makes for a window of this class (GetDlgItem's answer).
    virtual std::unique_ptr<CWnd> MakeObject() const { return std::make_unique<CWnd>(); }
    virtual LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const;
    // True for windows whose input reaches the widget through the layer's
    // event filter (Qt controls); painted hosts turn events into messages themselves.
    virtual bool FiltersEvents() const { return true; }
    // The style bits changed after creation (ModifyStyle); the widget follows.
    virtual void StyleChanged(WindowRecord&) const {}
};

// Windows drawn by their own code into a backing image (CWnd::Create).
class PaintedWindowClass : public WindowClass {
public:
    QWidget* CreateWidget(WindowRecord& rec, QWidget* parent) const override;
    bool FiltersEvents() const override { return false; }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override;
};

// The painted window class of CWnd::Create.
const WindowClass& PaintedClass();

// State a control class keeps per window.
struct ControlState {
    virtual ~ControlState() = default;
};

struct WindowRecord {
    HWND handle = nullptr;
    const WindowClass* cls = nullptr;
    QWidget* widget = nullptr; // the client: painted host or Qt control
    QWidget* outer = nullptr;  // a frame's top-level widget around the menu bar and the client
    CWnd* wnd = nullptr;       // attached: gets the messages
    std::unique_ptr<CWnd> own; // the object the layer made for it, if any
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children; // in creation order, which is the tab order
    UINT id = 0;
    DWORD style = 0;
    QImage backing;
    RECT invalid{0, 0, 0, 0};
    bool eraseNeeded = false;
    bool trackLeave = false;
    bool inPaint = false;
    bool destroying = false;
    bool enabled = true;
    bool dialog = false; // the dialog manager runs for it
    // A control's moves without a button reach the layer only when Qt tracks
    // the mouse on it: the layer turns tracking on where the Qt control (or
    // its viewport) has it off, and keeps those moves from the Qt control,
    // which would leave them unaccepted for the parent window to get again.
    bool layerTracksWidget = false;
    bool layerTracksViewport = false;
    // The window manager sized the window and moved it in the same change
    // (a maximise, a restore): the move that Qt reports after the size is
    // the window system's placing, not a move a person drags.
    bool managerMovesWithSize = false;
    // The window manager changed the window's maximised state with its last
    // size: its moves since are the window system's placing.
    bool placedByStateChange = false;
    const struct HACCEL__* accel = nullptr;
    // A top-level window's menu bar (a MenuBarWidget), which the keyboard reaches.
    QPointer<QWidget> menuBar;
    HCURSOR cursor = nullptr;
    struct Timer {
        int qtId;
        UINT interval;
    };
    std::map<UINT_PTR, Timer> timers;
    std::unique_ptr<QObject> agent; // timers and the event filter of control widgets
    std::unique_ptr<ControlState> state;
    // Set while the layer itself changes a control, for notifications Windows does not send then.
    int quiet = 0;
    // A top-level window's geometry as the layer keeps it (WindowPlacement.cpp).
    struct Placement {
        // The client geometry of a window that is not on the screen: what
        // the window system reports for an unmapped window is not its place.
        std::optional<QRect> unmapped;
        // The frame the window manager gives the window in the normal state,
        // kept while it is maximised (a maximised frame has other margins),
        // and the manager that gave it (WindowManagerId; 0: none): another
        // manager, or none, frames the window anew.
        std::optional<QMargins> normalFrame;
        unsigned long normalFrameManager = 0;
        // The state as the window system last reported it.
        Qt::WindowStates reportedState;
        // The client geometry of the normal state, and the one it had before
        // its last change: a window system may report a maximised state
        // after the maximised geometry, which then came as a normal one.
        std::optional<QRect> normal, normalBefore;
        // Maximised in one direction only (Qt's state stays normal): the
        // normal geometry stays the one before.
        bool maximisedOneWay = false;
        // The directions the window was maximised in at its last change of
        // size (bit 0 across, bit 1 up and down).
        unsigned maximisedSides = 0;
        // The smallest and largest frame a person may give the window, as
        // its own sizing holds it (-1: no limit on that side).
        QSize minTrack{-1, -1}, maxTrack{-1, -1};
        // The manager those limits were given under and the frame they were
        // last measured against under it: the client keeps its limits when
        // another manager (or none) frames the window.
        unsigned long trackManager = 0;
        QMargins trackFrame;
        std::unique_ptr<QObject> keeper; // the event filter that keeps the above
    } placement;

    CWnd* Object(); // attached object, made on demand
};

WindowRecord* Lookup(HWND h);
// The widget that is the window on the screen: the frame's, or the client itself.
inline QWidget* Outer(const WindowRecord* r) { return r->outer ? r->outer : r->widget; }
// Places a frame's menu bar and client inside its outer widget.
void LayOutFrame(WindowRecord& rec);
// Registers another widget as standing for the window (a frame's outer widget).
void RegisterWidget(QWidget* widget, HWND h);
// The record of the widget or of its nearest ancestor that has one.
WindowRecord* RecordOf(const QWidget* widget);
WindowRecord* RecordOfWidgetExactly(const QWidget* widget);

HWND CreateRecord(const WindowClass& cls, CWnd* object, HWND parent, const RECT& rect, UINT id,
                  const std::wstring& text, DWORD style);
void DestroyWindowHandle(HWND h);

// WM_MOVE for a move of the window's outer widget from one position to
// another (both as its move event gives them); a move the window manager made
// is reported as one tracking step (WM_ENTERSIZEMOVE, WM_MOVING, WM_MOVE,
// WM_EXITSIZEMOVE), the window keeping its old rectangle until WM_MOVE. Where
// the handler of WM_MOVING changes the rectangle, the window goes there once
// no mouse button is held (at the end of the manager's drag).
void ReportMove(HWND h, QWidget* outer, QPoint from, QPoint to);

// Whether the directions the top-level widget is maximised in changed since
// its last change of size: a change of size that comes with one is a
// maximise or a restore, whose move follows.
bool MaximisedSidesChanged(WindowRecord& rec, QWidget* top);

// How far a top-level widget's frame reaches beyond its client area: what Qt
// knows once the window manager has framed the window, else what the manager
// says it gives it; none without a manager.
QMargins FrameMargins(QWidget* top);
// The frame the window has in the normal state, also while it is maximised.
QMargins NormalFrameMargins(QWidget* top);
// A top-level widget's frame rectangle on the screen.
QRect FrameGeometry(QWidget* top);
// Puts a top-level window's frame on the rectangle, the client area inside
// it (see WindowPlacement.cpp).
void PlaceTopLevel(WindowRecord& rec, const RECT& frame);

// Sends a message to the attached object's WindowProc.
LRESULT Send(HWND h, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Dispatches one message from the system: pre-translation (target, parents,
// owner) first. Returns whether the message reached the class's default
// handling for a Qt event (then Qt delivers the event to the widget).
struct DispatchResult {
    LRESULT result = 0;
    bool toQt = false;
    bool translated = false; // a PreTranslateMessage took it
};
DispatchResult DispatchSystem(MSG& msg, bool translate = true);
bool PreTranslateChain(MSG& msg);
HWND TopLevelOf(HWND h);
// Records the window's owner; an owned top-level window becomes a dialog
// transient for the owner's top-level window (one without an owner, a
// normal window).
void SetWindowOwner(WindowRecord& rec, HWND owner);
// The buttons on a top-level window's title follow its style: close with
// the system menu, minimise and maximise with their boxes (maximise only
// where the window may be maximised). Made so as the window is placed and
// when its style or owner changes.
void ApplyTitleButtons(WindowRecord& rec);
// On a server without a window manager, raises the shown windows the
// top-level window owns (transient for it, file dialogs included) above it
// where one stands below it, as a manager keeps them: called where the
// owner may have come over them (shown, raised, activated, given the
// keyboard back). Nothing under a manager.
void KeepOwnedWindowsAbove(QWidget* owner);
// Tells the window manager that a window transient for its owner, about to
// show, holds that owner: the manager keeps the activation with it.
void MarkModal(QWidget* window);
// Marks the message being handled as passed on to the Qt widget.
void PassToQt();
bool InDispatch();
DWORD TickMs();

// Notifications to the parent, reflected to the control first.
LRESULT NotifyCommand(HWND control, UINT code);
LRESULT NotifyParent(HWND control, NMHDR& hdr);
LRESULT NotifyScroll(HWND control, UINT message, int code, int pos);

// Whether input may reach the window: it and its ancestors are enabled.
bool AcceptsInput(HWND h);
// Keeps pointer input from the Qt widgets of a disabled top-level window
// that are not windows of the layer (its menu bar strip, its menus).
void InstallInputGate();
// Mouse input of a window (hit test, the move/size loop, set-cursor, the
// message). True when the event was taken, false when it is the Qt widget's.
bool RouteMouse(HWND h, QMouseEvent* e);
// RouteMouse for the input a control's widget (or, with viewport, its
// scrolling view) receives; a move without a button that only the layer
// tracks is taken.
bool RouteControlMouse(HWND h, QMouseEvent* e, bool viewport);

// Helpers on strings carried in messages.
std::wstring ToW(const QString& s);
QString ToQ(const std::wstring& s);

} // namespace platform::ui
