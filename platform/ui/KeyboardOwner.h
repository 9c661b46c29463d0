// Who has the keyboard: the window the program asks to take it (activation
// wishes, carried out on the window system's terms), the windows a modal run
// lets take it, and the keys typed ahead for a window that does not have it
// yet. What a key does once it is with a window is Keyboard.h's; where a
// window stands is WindowPlacement.h's.
#pragma once

#include "platform/ui/Window.h"

class QKeyEvent;
class QWidget;

// Raises the top-level window of wnd and makes it the active one (nothing on
// the offscreen platform, which has no stacking order).
bool SetForegroundWindow(CWnd* wnd);
// The program's active top-level window, null when none of its windows is
// active (another program's is).
CWnd* GetActiveWindow();
// Makes the top-level window of wnd the active one (on the desktop's terms:
// the activation arrives as an event); false for a window that does not exist.
bool SetActiveWindow(CWnd* wnd);

namespace platform::ui {

// Raises a top-level widget and gives it the keyboard.
void BringToFront(QWidget* top);
// What a wish for the window asked for last, carried out and not answered by
// the window system yet, does to a new one. Such a wish stays unanswered where
// the window had the keyboard already (the server moves nothing).
enum class Unanswered {
    // Nothing is asked: asked again, the wish would be carried out after a
    // move of the keyboard the person made meanwhile and take it back.
    Wait,
    // Asked again: a window going with the keyboard takes the person's move
    // with it, and the keyboard must not be left on the root.
    AskAgain,
};
// Gives a top-level widget the keyboard, once it shows when it does not yet;
// the last window asked for is the one that gets it.
void RequestActivation(QWidget* top, Unanswered unanswered = Unanswered::Wait);
// Whether the window may be given the keyboard now: shown, and not held by
// a modal box.
bool TakesActivation(const QWidget* top);

// Brings the window of the innermost modal run (a dialog or message box of
// the layer, or a file dialog) to the front with the keyboard: the window a
// person must answer before a window it holds takes input again.
void ActivateInnermostModalWindow();

// Hands a key that reached a window other than the one that is to have the
// keyboard to that one (its focused control), as keys typed ahead wait for a
// window that does not have the keyboard yet; true when it was handed on.
// A key that reached a window held by a modal run is the run's window's
// (once it shows). One that reached another window of the layer while the
// window the program gave the keyboard last (a tool window a command showed,
// a box) does not have it yet is that window's: a command's window takes the
// keys typed after the command. A key to any other window stays its own.
bool HandKeyToKeyboardOwner(const QWidget* receiver, const QKeyEvent& key);

// Whether a top-level window that shows, or is given the focus, takes the
// keyboard: always while no modal run holds a window; during one, only the
// run's own window and the windows it owns (a box's own dialogs), so a
// window the program shows meanwhile leaves the keyboard with the box.
bool MayTakeKeyboard(const QWidget* top);

// The window that takes the keyboard in place of `top` where that one may
// not take it now (see MayTakeKeyboard): the innermost run's window once it
// shows, else none. `top` itself where it may.
QWidget* KeyboardTakerFor(QWidget* top);

} // namespace platform::ui
