#include "ui/Dialog/ControlToolTips.h"

#include "ui/Dialog/WindowSettings.h"

namespace Dialog {

bool CControlToolTips::Enable(CWnd* wnd)
{
    if (tips)
        return true;
    if (!wnd || !wnd->GetSafeHwnd())
        return false;
    auto made = std::make_unique<CToolTipCtrl>();
    if (!made->Create(wnd))
        return false;
    // Long help texts: up long enough to be read, wrapped at a wide line.
    made->SetDelayTime(TTDT_AUTOPOP, 32767);
    made->SetMaxTipWidth(1000);
    owner = wnd;
    tips = std::move(made);
    return true;
}

// The control a message is for: a direct child of the owner. A window inside
// a control (a list's header) shows tips of its own, and the controls of a
// child dialog (a page) are that dialog's to tip. Moves over a disabled
// control or a see-through static arrive as the owner's own: the control is
// then the first shown child under the point, one with an id.
HWND CControlToolTips::ToolWindowOf(const MSG* msg) const
{
    const HWND self = owner->GetSafeHwnd();
    if (msg->hwnd == self) {
        for (CWnd* c = owner->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
            RECT r;
            c->GetWindowRect(&r);
            if (c->GetDlgCtrlID() != IDC_STATIC && c->IsWindowVisible() && PtInRect(r, msg->pt))
                return c->GetSafeHwnd();
        }
        return nullptr;
    }
    CWnd* w = CWnd::FromHandle(msg->hwnd);
    CWnd* parent = w ? w->GetParent() : nullptr;
    return parent && parent->GetSafeHwnd() == self ? msg->hwnd : nullptr;
}

void CControlToolTips::Relay(const MSG* msg)
{
    if (!tips || !msg || !owner->GetSafeHwnd())
        return;
    const bool mouse = (msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONUP) || msg->message == WM_MOUSELEAVE;
    if (!mouse)
        return;
    if (msg->message == WM_MOUSEMOVE) {
        const HWND control = ToolWindowOf(msg);
        if (control != current) {
            MSG leave = *msg;
            leave.message = WM_MOUSELEAVE;
            tips->RelayEvent(&leave); // the previous control's tip goes
            current = control;
        }
        if (!control)
            return;
        CWnd* target = CWnd::FromHandle(msg->hwnd);
        TOOLINFOW tool;
        tool.uFlags = TTF_IDISHWND;
        tool.hwnd = msg->hwnd;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        target->GetClientRect(&tool.rect);
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        TOOLINFOW known;
        known.hwnd = tool.hwnd;
        known.uId = tool.uId;
        if (!tips->GetToolInfo(known))
            tips->AddTool(tool);
    }
    tips->RelayEvent(msg);
}

void FillControlToolTip(NMHDR* hdr, std::wstring& buffer)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(hdr);
    if (!info || !(info->uFlags & TTF_IDISHWND))
        return;
    CWnd* control = CWnd::FromHandle(reinterpret_cast<HWND>(info->hdr.idFrom));
    const UINT id = control ? control->GetDlgCtrlID() : 0;
    if (id <= 2 || id == kStatusBarId)
        return;
    buffer.clear();
    const bool found = LoadControlHelpText(id, buffer);
    info->lpszText = found ? buffer.data() : nullptr;
    info->hinst = nullptr;
}

} // namespace Dialog
