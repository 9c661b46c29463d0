// The status bar (panes, owner-drawn panes, simple mode, a size grip) and
// the size grip on its own. Both are painted by the layer; the grip answers
// WM_NCHITTEST with HTBOTTOMRIGHT, so a press on it runs the layer's size
// loop on the top-level window.
#pragma once

#include "platform/ui/Controls.h"

#include <string>
#include <vector>

// Styles.
constexpr DWORD CCS_TOP = 0x0001;
constexpr DWORD CCS_BOTTOM = 0x0003;
constexpr DWORD SBARS_SIZEGRIP = 0x0100;

// Messages: wParam of SB_SETTEXTW is the pane with its drawing type; pane
// SB_SIMPLEID is the text of the simple mode. SB_GETTEXTW answers the length
// in the low word and the type in the high word; an owner-drawn pane answers
// the value it was set with instead.
constexpr UINT SB_SETPARTS = WM_USER + 4;
constexpr UINT SB_GETPARTS = WM_USER + 6;
constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;
constexpr UINT SB_SIMPLE = WM_USER + 9;
constexpr UINT SB_GETRECT = WM_USER + 10;
constexpr UINT SB_SETTEXTW = WM_USER + 11;
constexpr UINT SB_GETTEXTLENGTHW = WM_USER + 12;
constexpr UINT SB_GETTEXTW = WM_USER + 13;
constexpr UINT SB_ISSIMPLE = WM_USER + 14;
constexpr UINT SB_SIMPLEID = 0x00FF;
constexpr UINT SBT_NOBORDERS = 0x0100;
constexpr UINT SBT_POPOUT = 0x0200;
constexpr UINT SBT_OWNERDRAW = 0x1000;
constexpr UINT ODT_STATUSBAR = 0x00FF; // CtlType of a status bar's WM_DRAWITEM (none of the list kinds)
constexpr int kMaxStatusParts = 256;

// A status bar. It places itself along the bottom (CCS_BOTTOM, the default)
// or top of its parent's client area when created and whenever it is sent
// WM_SIZE, which its parent forwards on its own size changes.
class CStatusBar : public CWnd {
public:
    bool Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CCS_BOTTOM, UINT id = 0xE801);
    // ctrlStyle: SBARS_SIZEGRIP.
    bool CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id);
    // Right edges in client pixels; -1 reaches the right end.
    bool SetParts(const std::vector<int>& rightEdges);
    std::vector<int> GetParts();
    // Pane widths; one width of -1 takes what the others leave. Kept and applied again on each size change.
    bool SetPaneWidths(const std::vector<int>& widths);
    bool SetText(const std::wstring& text, int pane, UINT type = 0);
    std::wstring GetText(int pane, UINT* type = nullptr);
    void SetSimple(bool simple) { SendMessage(SB_SIMPLE, simple ? 1 : 0); }
    bool IsSimple() { return SendMessage(SB_ISSIMPLE) != 0; }
    bool GetRect(int pane, RECT* rect) { return SendMessage(SB_GETRECT, pane, reinterpret_cast<LPARAM>(rect)) != 0; }
    // Draws an owner-drawn pane; by default the parent draws it (WM_DRAWITEM).
    virtual void DrawItem(DRAWITEMSTRUCT* dis);
};

// A size grip in the bottom right corner of its parent.
class CSizeGrip : public CWnd {
public:
    bool Create(CWnd* parent, UINT id = 0);
};

namespace platform::ui {
const WindowClass& StatusBarClass();
const WindowClass& SizeGripClass();
// The side of the square grip at the bottom right of a bar or window.
int SizeGripSide();
// Places a bar along the bottom (CCS_BOTTOM) or top (CCS_TOP) of its parent's client area, the whole width.
void PlaceAlongEdge(WindowRecord& rec, int height);
} // namespace platform::ui
