// Message boxes: a text, a caption, an icon and a set of buttons; the
// result is the id of the button pressed.
#pragma once

#include "platform/ui/Window.h"

#include <functional>
#include <string>

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;

// Button ids, also the results of dialogs.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows the box modal to the owner's top-level window (the owner alone is
// blocked); returns the button's id. Esc gives IDCANCEL where the box has a
// Cancel button (IDOK for a box with OK alone) and does nothing otherwise.
int MessageBox(CWnd* owner, const std::wstring& text, const std::wstring& caption, UINT type);
// The same with the program's name as caption and the active window as owner.
int AfxMessageBox(const std::wstring& text, UINT type = MB_OK);

namespace platform::ui {

struct MessageBoxRequest {
    CWnd* owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = MB_OK;
};
// The button ids the type offers, in the order they are shown.
std::vector<int> MessageBoxButtons(UINT type);
// Test seam: when set, boxes do not open; the chooser presses a button. An
// id the box does not offer counts as a failure (the result is 0). Pass an
// empty function to restore the real boxes.
using MessageBoxChooser = std::function<int(const MessageBoxRequest& request)>;
void SetMessageBoxChooser(MessageBoxChooser chooser);
// The caption AfxMessageBox uses.
void SetApplicationName(const std::wstring& name);

} // namespace platform::ui
