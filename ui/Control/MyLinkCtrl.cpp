/*
 * Paints a static control as an underlined hyperlink and opens its window text on a left click.
 * The hover flag joins the handlers: a pointer-shape request sets it, the leave message clears it,
 * and both repaint so that OnPaint fetches the matching shade from GetTextColor. The text is read
 * from the window at each use, so there is no copy to keep in step.
 */
#include "ui/Control/MyLinkCtrl.h"

#include "platform/ui/Link.h"

#include <algorithm>

namespace Control {

namespace {

constexpr COLORREF kDialogFace = 0xF0F0F0;

// Halfway to white.
int Lighter(int c) { return 255 - (255 - c) / 2; }

} // namespace

bool CMyLinkCtrl::Create(const std::wstring& text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The static's type is one value in the low bits, not a set of flags, so the caller's type
    // must be cleared before SS_OWNERDRAW goes in.
    if (!CStatic::Create(text, (style & ~SS_TYPEMASK) | SS_OWNERDRAW | SS_NOTIFY, rect, parent, id))
        return false;
    return true;
}

void CMyLinkCtrl::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    ModifyStyle(0, SS_NOTIFY); // clicks reach the control
}

COLORREF CMyLinkCtrl::GetTextColor() const
{
    if (!hover)
        return kHotLight;
    // Channels 0, 102 and 204 become 128, 179 and 230.
    return RGB(Lighter(GetRValue(kHotLight)), Lighter(GetGValue(kHotLight)), Lighter(GetBValue(kHotLight)));
}

bool CMyLinkCtrl::OnEraseBkgnd(CDC* dc)
{
    RECT r;
    GetClientRect(&r);
    dc->FillSolidRect(r, kDialogFace);
    return true;
}

void CMyLinkCtrl::OnPaint()
{
    CPaintDC dc(this);
    const std::wstring text = GetWindowText();
    RECT r;
    GetClientRect(&r);
    const COLORREF color = GetTextColor();
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color);
    dc.DrawText(text, r, DT_LEFT);
    // The underline of the link font, one pixel below the text's cell.
    const SIZE extent = dc.GetTextExtent(text);
    if (text.empty())
        return;
    const LONG y = std::min<LONG>(r.top + extent.cy - 1, r.bottom - 1);
    dc.FillSolidRect(RECT{r.left, y, std::min<LONG>(r.left + extent.cx, r.right), y + 1}, color);
}

void CMyLinkCtrl::OnLButtonDown(UINT, POINT)
{
    // Only web and mail addresses are opened; any other text is refused.
    platform::ui::OpenWithDesktop(GetWindowText());
}

bool CMyLinkCtrl::OnSetCursor(CWnd*, UINT, UINT)
{
    // Pointer-shape requests repeat as the pointer moves; the flag limits tracking and repainting
    // to the first one.
    if (!hover) {
        TrackMouseLeave();
        hover = true;
        Invalidate(true);
    }
    ::SetCursor(LoadStandardCursor(StandardCursor::Hand));
    return true;
}

void CMyLinkCtrl::OnMouseLeave()
{
    hover = false;
    Invalidate(true);
}

} // namespace Control
