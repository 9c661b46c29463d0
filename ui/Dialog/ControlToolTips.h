// Tool tips for every child control of a window, as a window's EnableToolTips
// gives them: one tip control, a tool for the control under the pointer
// (TTF_IDISHWND, its id the control's HWND), the text asked of the window
// through WM_NOTIFY (TTN_NEEDTEXTW).
#pragma once

#include "platform/ui/ToolTip.h"
#include "platform/ui/Window.h"

#include <memory>

namespace Dialog {

constexpr UINT TTN_NEEDTEXTW = TTN_GETDISPINFOW;
// The control id of status bars and size grips: never given a tip.
constexpr UINT kStatusBarId = 0xE801;

class CControlToolTips {
public:
    CControlToolTips() = default;
    CControlToolTips(const CControlToolTips&) = delete;
    CControlToolTips& operator=(const CControlToolTips&) = delete;
    ~CControlToolTips();

    // Makes the tip control of the owner's present window, once per window
    // made; false when the window has none yet. A dialog object kept between
    // openings gets a new window each time, and a tip control of its own.
    bool Enable(CWnd* owner);
    bool IsEnabled() const { return GetControl() != nullptr; }
    // A mouse message from the window's pre-translation: picks the tool of the
    // child control under the pointer and passes the message on; over any
    // other window the tip goes.
    void Relay(const MSG* msg);
    CToolTipCtrl* GetControl() const;

private:
    HWND ToolWindowOf(const MSG* msg) const;
    bool Sees(const MSG& move) const;
    void Leave(const MSG& move);

    CWnd* owner = nullptr;
    HWND window = nullptr; // the owner's window the tip control belongs to
    std::unique_ptr<CToolTipCtrl> tips;
    HWND current = nullptr; // the control whose tool is set
};

// The text of a TTN_NEEDTEXTW for a control tool: the string-table entry
// numbered like the control's id, into buffer; lpszText points at it, or is
// null when there is none. Tools not given by window, ids 0 to 2 (IDOK,
// IDCANCEL) and kStatusBarId get nothing.
void FillControlToolTip(NMHDR* hdr, std::wstring& buffer);

} // namespace Dialog
