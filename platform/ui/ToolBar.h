// The tool bar: a strip of 16×15 images with push buttons, check buttons and
// separators, each shown, hidden, enabled or checked by its command id, made
// by hand or from a `toolbar` resource (LoadToolBar). A click on an enabled
// button sends WM_COMMAND (command id, the bar's HWND) to the parent; changes
// made through the messages send nothing. The button under the pointer is
// the hot one: each change sends TBN_HOTITEMCHANGE to the parent (the last
// with HICF_LEAVING when the pointer leaves) and the button's tip is the part
// after "\n" of the string-table entry of its command.
#pragma once

#include "platform/ui/StatusBar.h"

#include <QImage>

#include <vector>

constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;

constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
constexpr UINT TB_ISBUTTONHIDDEN = WM_USER + 12;
constexpr UINT TB_SETSTATE = WM_USER + 17;
constexpr UINT TB_GETSTATE = WM_USER + 18;
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
constexpr UINT TB_GETBUTTON = WM_USER + 23;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
constexpr UINT TB_GETITEMRECT = WM_USER + 29;
constexpr UINT TB_ADDBUTTONSW = WM_USER + 68;

constexpr UINT TBN_HOTITEMCHANGE = static_cast<UINT>(-713);
constexpr DWORD HICF_MOUSE = 0x01;
constexpr DWORD HICF_LEAVING = 0x20;

// TBN_HOTITEMCHANGE: command ids of the old and the new hot button, 0 for none.
struct NMTBHOTITEM {
    NMHDR hdr;
    int idOld = 0;
    int idNew = 0;
    DWORD dwFlags = 0;
};

class CToolTipCtrl;

struct TBBUTTON {
    int iBitmap = 0; // image index in the strip; a separator's width when non-zero
    int idCommand = 0;
    BYTE fsState = TBSTATE_ENABLED;
    BYTE fsStyle = TBSTYLE_BUTTON;
    DWORD_PTR dwData = 0;
    INT_PTR iString = 0;
};

class CToolBar : public CWnd {
public:
    static constexpr int kImageWidth = 16, kImageHeight = 15;
    // Placed along the top of the parent (CCS_TOP, the default) and kept there on WM_SIZE.
    bool Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CCS_TOP, UINT id = 0xE800);
    // The images side by side from the left, each as wide as the button image.
    void SetStrip(const QImage& strip);
    // Image size, strip and buttons of a `toolbar` resource of the program's
    // resources (SetResources), replacing the buttons there were.
    bool LoadToolBar(UINT id);
    // The tips of the buttons, made on first use.
    CToolTipCtrl* GetToolTips();
    bool AddButtons(const std::vector<TBBUTTON>& buttons);
    std::vector<TBBUTTON> GetButtons();
    bool DeleteAllButtons();
    bool EnableButton(int id, bool enable = true) { return SendMessage(TB_ENABLEBUTTON, id, enable) != 0; }
    bool CheckButton(int id, bool check = true) { return SendMessage(TB_CHECKBUTTON, id, check) != 0; }
    bool HideButton(int id, bool hide = true) { return SendMessage(TB_HIDEBUTTON, id, hide) != 0; }
    bool IsButtonEnabled(int id) { return SendMessage(TB_ISBUTTONENABLED, id) != 0; }
    bool IsButtonChecked(int id) { return SendMessage(TB_ISBUTTONCHECKED, id) != 0; }
    bool IsButtonHidden(int id) { return SendMessage(TB_ISBUTTONHIDDEN, id) != 0; }
    int GetState(int id) { return static_cast<int>(SendMessage(TB_GETSTATE, id)); }
    bool SetState(int id, BYTE state) { return SendMessage(TB_SETSTATE, id, state) != 0; }
    int CommandToIndex(int id) { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id)); }
    // False for a hidden button or an index beyond the last.
    bool GetItemRect(int index, RECT* rect)
    {
        return SendMessage(TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(rect)) != 0;
    }
};

namespace platform::ui {
const WindowClass& ToolBarClass();
} // namespace platform::ui
