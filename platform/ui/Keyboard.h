// The one keyboard path of the layer: an application-level filter claims
// every shortcut override (no Qt shortcut fires), turns each key into
// WM_KEYDOWN / WM_CHAR / WM_KEYUP for the window with the focus, offers it to
// PreTranslateMessage of that window, its parents and its owner, then to the
// accelerators and the dialog manager, and only then to the window.
#pragma once

#include "platform/core/Accel.h"
#include "platform/ui/Window.h"

#include <vector>

class QKeyEvent;

// The layer's accelerator table (ACCEL and HACCEL come from platform/core/Accel.h,
// shared with the headless settings): HACCEL points at one. The layer makes
// them for platform::CreateAcceleratorTable once its filter is installed.
struct HACCEL__ {
    explicit HACCEL__(std::vector<ACCEL> entries) : entries(std::move(entries)) {}
    const std::vector<ACCEL>& Entries() const { return entries; }

private:
    std::vector<ACCEL> entries;
};
using CAcceleratorTable = HACCEL__;

// Sends WM_COMMAND (high word 1) to the window when the key message matches
// an entry; true when it did. A key aimed at a window under another top-level
// window (one the window owns) is never translated.
bool TranslateAccelerator(HWND hwnd, const CAcceleratorTable* table, const MSG* msg);
// The dialog manager, over the controls that show and take input (every
// window up to the dialog shown and enabled): Tab and Shift+Tab between
// WS_TABSTOP controls, the arrow keys within a group (WS_GROUP) for controls
// that leave them to the dialog, Enter (the focused push button or the
// default id), Esc (IDCANCEL), Ctrl+Tab / Ctrl+PageDown (and back) through
// the tabs of its tab control, and mnemonics: a character typed with Alt
// (WM_SYSCHAR), or typed into a control that takes no characters (WM_CHAR).
bool IsDialogMessage(HWND dialog, MSG* msg);
// Down state of a virtual key as of the key event being handled (or the
// last one): the high bit set while it is held (shift, control, alt only).
short GetKeyState(int vk);
// The same asked of the display server now, so it holds also before any
// input event reached the program (a key held while it starts).
short GetAsyncKeyState(int vk);

namespace platform::ui {

// Accelerators the message loop runs for keys of a top-level window (not of
// the windows it owns) after pre-translation.
void SetWindowAccelerators(HWND topLevel, const CAcceleratorTable* table);
// Marks a top-level window as a dialog, so the loop runs the dialog manager for it.
void SetDialogWindow(HWND topLevel, bool isDialog);
// Gives the keyboard to the dialog's first tab stop that shows and takes
// input, as the dialog manager does when a dialog starts; false when none.
bool FocusFirstTabStop(HWND dialog);
// Called as a window is disabled: when it has the keyboard, or holds the
// control that has it, the keyboard goes where a Return does no harm (the
// first control of its dialog, a nested page's first, that is no push
// button, else the default button), never on to the next button, which a
// second Return would press.
void MoveFocusOffDisabled(HWND window);

// Virtual-key code of a key: letters and F-keys from Qt's key, digits and
// punctuation from the unshifted symbol of the physical key (X11 key codes),
// so Shift+1 is '1' with Shift, not '!'.
UINT VirtualKeyFromKey(int qtKey, unsigned scanCode, bool keypad);
UINT VirtualKeyOf(const QKeyEvent& e);

// Installs the filter on the application; EnsureApplication does it.
void InstallKeyboardFilter();

} // namespace platform::ui
