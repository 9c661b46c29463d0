#include "ui/Dialog/ControlToolTips.h"

#include "ui/Dialog/WindowSettings.h"

namespace Dialog {

namespace {

// The tips that set a tool last. Each window tips its own controls, but a
// move can reach another window's tips alone: over the background of a page
// that passes the pointer through to the window beneath, the page never sees
// it. Like the one tip of a thread, a tip goes when another window's tips
// take a move that its own do not see.
CControlToolTips* g_lastTips = nullptr;

} // namespace

CControlToolTips::~CControlToolTips()
{
    if (g_lastTips == this)
        g_lastTips = nullptr;
}

bool CControlToolTips::Enable(CWnd* wnd)
{
    if (!wnd || !wnd->GetSafeHwnd())
        return false;
    tips.reset();
    current = nullptr;
    auto made = std::make_unique<CToolTipCtrl>();
    if (!made->Create(wnd))
        return false;
    // Long help texts: up long enough to be read, wrapped at a wide line.
    made->SetDelayTime(TTDT_AUTOPOP, 32767);
    made->SetMaxTipWidth(1000);
    owner = wnd;
    window = wnd->GetSafeHwnd();
    tips = std::move(made);
    return true;
}

CToolTipCtrl* CControlToolTips::GetControl() const
{
    return tips && tips->GetSafeHwnd() && owner->GetSafeHwnd() == window ? tips.get() : nullptr;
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

// The owner's window is the target's or one of its ancestors: the move
// reaches the owner's pre-translation too.
bool CControlToolTips::Sees(const MSG& move) const
{
    for (CWnd* w = CWnd::FromHandle(move.hwnd); w; w = w->GetParent())
        if (w->GetSafeHwnd() == window)
            return true;
    // A move the control left to the windows beneath is still over it.
    CWnd* control = current ? CWnd::FromHandle(current) : nullptr;
    RECT r;
    if (control)
        control->GetWindowRect(&r);
    return control && PtInRect(r, move.pt);
}

void CControlToolTips::Leave(const MSG& move)
{
    MSG leave = move;
    leave.message = WM_MOUSELEAVE;
    tips->RelayEvent(&leave);
    current = nullptr;
}

void CControlToolTips::Relay(const MSG* msg)
{
    if (!msg || !GetControl())
        return;
    const bool mouse = (msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONUP) || msg->message == WM_MOUSELEAVE;
    if (!mouse)
        return;
    if (msg->message == WM_MOUSEMOVE) {
        if (g_lastTips && g_lastTips != this && g_lastTips->GetControl() && !g_lastTips->Sees(*msg))
            g_lastTips->Leave(*msg);
        HWND control = ToolWindowOf(msg);
        // Over a cut cell of a list the list's own label tip shows its text.
        if (control && control == msg->hwnd && CWnd::FromHandle(control)->SendMessage(WM_HASOWNTIPAT, 0, msg->lParam))
            control = nullptr;
        if (control != current)
            Leave(*msg); // the previous control's tip goes
        current = control;
        if (!control)
            return;
        g_lastTips = this;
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
