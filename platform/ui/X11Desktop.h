// What the X server knows of the desktop beyond what Qt reports (internal to
// the layer): the frame the window manager gives a top-level window, also
// before the window is first mapped, and whether a mouse button is held while
// the manager moves a window. Without X11 (the offscreen platform) nothing is known.
#pragma once

#include <QMargins>

#include <optional>
#include <vector>

class QWidget;

namespace platform::ui {

// The frame extents (_NET_FRAME_EXTENTS) the window manager set on the
// native window of a top-level widget (made here when it has none yet); for a
// window it has not framed yet, asked of it first (_NET_REQUEST_FRAME_EXTENTS).
// None without X11 or a window manager, or when the manager does not answer.
std::optional<QMargins> WindowManagerFrame(QWidget* top);

// The frame the window manager last gave a top-level widget in the normal
// state (non-empty extents), also once the manager has gone; none where no
// manager framed it.
std::optional<QMargins> LastManagerFrame(QWidget* top);

// Whether the windows are on an X server that no window manager manages
// (nothing maximises a window there); false without X11.
bool NoWindowManager();

// The directions in which the window manager has maximised a shown
// top-level widget (_NET_WM_STATE): a manager may maximise in one only (a
// middle or right click on openbox's button). None without X11.
struct MaximisedDirections {
    bool horizontal = false;
    bool vertical = false;
};
MaximisedDirections ManagerMaximised(QWidget* top);

// Asks the window manager to take back a maximise in either direction.
void AskManagerToUnmaximise(QWidget* top);

// The window the running window manager names itself with
// (_NET_SUPPORTING_WM_CHECK): another one once a manager has replaced it;
// 0 without a manager or without X11.
unsigned long WindowManagerId();

// The root window's children as the X server stacks them, the bottom one
// first (on a server without a manager, the top-level windows); empty
// without X11.
std::vector<unsigned long> StackingOrder();

// Whether a mouse button is down now, as the X server has it; false without X11.
bool PointerButtonDown();

// Waits until the X server has answered a request, so that the events it
// sent before are with the program; nothing without X11.
void SyncWithDisplayServer();

// Gives the shown top-level widget the keyboard at once: through the window
// manager as a request of the person's (the program moves the keyboard
// where the person's last step sends it), or without one from the X server.
// Qt's own request carries the time of the last event it read, which a
// server or manager that moved the keyboard since refuses. False without X11.
bool GiveKeyboardOnServer(QWidget* top);

// From now on a keyboard grab is not taken for a change of the active window
// (the application must exist).
void IgnoreGrabFocusChanges();

// From now on the layer notes the requests of other programs (a pager, a
// task bar) that the window manager minimise one of its windows; nothing
// without X11 (the application must exist).
void WatchMinimiseRequests();
// Whether another program asked the manager to minimise the shown top-level
// widget since this was last asked of it: the manager may minimise others
// with it (openbox minimises a dialog's owner with the dialog, and the
// dialog with its owner). False without X11 or without a watch.
bool OtherProgramAskedToMinimise(QWidget* top);

} // namespace platform::ui
