// Message boxes: a dialog of the layer's own with an icon, the text and the
// buttons the type asks for, run modally over its owner.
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
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;

// Returns the id of the button chosen (IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY, IDIGNORE).
// An empty caption shows the program's name (SetApplicationName).
int MessageBox(CWnd* owner, const std::wstring& text, const std::wstring& caption, UINT type = MB_OK);
// With the program's name as the caption and the active window as owner.
int AfxMessageBox(const std::wstring& text, UINT type = MB_OK);

namespace platform::ui {

struct MessageBoxRequest {
    CWnd* owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = MB_OK;
};
// Test seam: when set, message boxes do not open; the chooser answers (one of
// the box's buttons; any other answer counts as closing the box: its Cancel
// answer, which is 0 for a box that cannot be closed). Pass an empty
// function to restore the real boxes.
using MessageBoxChooser = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxChooser(MessageBoxChooser chooser);
// Told of each box as it opens on the screen, for scripts and tests that
// drive the real program and must name a box they did not ask for (the
// window system shows only its caption). Empty: nobody is told.
using MessageBoxReporter = std::function<void(const MessageBoxRequest&)>;
void SetMessageBoxReporter(MessageBoxReporter reporter);
void SetApplicationName(const std::wstring& name);
// The buttons of a type, in order, as ids.
std::vector<int> MessageBoxButtons(UINT type);

} // namespace platform::ui
