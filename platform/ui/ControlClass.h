// Shared pieces of the control classes (internal to the layer).
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/WindowRecord.h"

#include <QRect>
#include <QWidget>

#include <vector>

class QComboBox;
class QPainter;

namespace platform::ui {

// A control class registered under the names templates use.
struct ControlClassEntry {
    const char* name;
    const WindowClass* cls;
};

template <class W>
W* Widget(WindowRecord& rec)
{
    return static_cast<W*>(rec.widget);
}

// Text carried in lParam of WM_SETTEXT and the string-adding messages.
inline QString TextArg(LPARAM l)
{
    return l ? QString::fromWCharArray(reinterpret_cast<const wchar_t*>(l)) : QString();
}
// Copies into a WM_GETTEXT-style buffer of capacity wParam characters; returns the length copied.
LRESULT CopyText(const QString& text, WPARAM capacity, LPARAM buffer);
// Copies into a buffer of unknown size (CB_GETLBTEXT, LB_GETTEXT): the caller sized it from the length message.
LRESULT CopyTextUnbounded(const QString& text, LPARAM buffer);
// The text without its mnemonic marks ("&&" stays one '&').
QString WithoutMnemonics(const QString& text);
// The style's focus frame around rect, for a control that has the keyboard
// where its Qt widget draws none (the parts the layer paints itself).
void DrawFocusFrame(QPainter& painter, const QWidget* control, const QRect& rect);

const WindowClass& StaticClass();
const WindowClass& ButtonClass();
const WindowClass& EditClass();
const WindowClass& ComboBoxClass();
const WindowClass& ListBoxClass();
const WindowClass& SliderClass();
const WindowClass& ProgressClass();
const WindowClass& UpDownClass();
const WindowClass& TabClass();
// Dialogs, top-level or nested in another (a property page).
const WindowClass& DialogClass();
// The combo box, the layer's or any other (a file dialog's), whose dropped
// list the widget belongs to (the list is a window of Qt's own), or none.
QComboBox* ComboOfDroppedList(const QWidget* widget);
// The same for the layer's combo boxes.
WindowRecord* DroppedListOf(const QWidget* widget);
// Whether the window is a combo box with its list dropped: the list holds the keyboard.
bool IsDroppedList(HWND h);
// A key message (WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR...; `ctrl` held) for a
// dropped list: every such key is the list's, whatever combo box it belongs
// to. True when the key goes on: to the list's own handling, which moves
// the highlight, or, where the key closed the list (Tab), to the combo box.
bool DroppedListKey(QComboBox& combo, UINT msg, WPARAM key, bool ctrl);
// An arrow key in the buddy of an up-down with UDS_ARROWKEYS: the up-down
// steps (WM_KEYDOWN) or ends its steps (WM_KEYUP). False for any other key or window.
bool UpDownBuddyKey(HWND buddy, UINT msg, WPARAM key);
// The control's group: its siblings from the one with WS_GROUP at or before
// it up to the next one, in creation order (the whole parent without marks).
std::vector<HWND> GroupOf(HWND control);
// Selects a tab of a tab control as a click on that tab does: the parent is
// asked first (TCN_SELCHANGING) and told after (TCN_SELCHANGE). False when
// the tab stays.
bool SelectTabAsUser(HWND tab, int index);
// The class a style picks within a family (an owner-drawn static is painted).
const WindowClass& ClassForStyle(const WindowClass& cls, DWORD style);

// While one lives, changes the layer makes to a control on a message's behalf
// raise no notification (the Windows controls send none for them).
class QuietScope {
public:
    explicit QuietScope(WindowRecord& r) : r_(r) { ++r_.quiet; }
    ~QuietScope() { --r_.quiet; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    WindowRecord& r_;
};

} // namespace platform::ui
