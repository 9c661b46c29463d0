#include "ui/Control/HeaderCtrlEx.h"

#include "common/GenericUtility/AppUtility.h"

#include <algorithm>

namespace Control {

namespace {

constexpr int kTitleBuffer = 80;
constexpr int kEdge = 2; // the system's 3-D edge height

// The tool of the header as a whole: its text is asked for at the point the
// pointer is over (the layer's tool-tip control holds one tool per window).
constexpr UINT_PTR kHeaderTool = 0;

constexpr int kSizingMargins = 3601;
constexpr int kContentMargins = 3602;

// Margins of the header's theme; only with an active visual style (without
// one, as always on this system, the plain margins stand).
bool ThemeMargins(int property, GenericUtility::CThemeLibrary::Margins& out)
{
    const GenericUtility::CThemeLibrary& theme = GenericUtility::GetThemeLibrary(true);
    return theme.IsThemeActive() && theme.GetThemeMargins(nullptr, property, &out) == 0;
}

} // namespace

void CHeaderCtrlEx::PreSubclassWindow()
{
    CHeaderCtrl::PreSubclassWindow();
    toolTip.DestroyWindow();
    if (!toolTip.Create(this))
        return;
    toolTip.SetDelayTime(TTDT_INITIAL, 0);
    toolTip.SetDelayTime(TTDT_RESHOW, 0);
    toolTip.SetDelayTime(TTDT_AUTOPOP, 32767);
}

bool CHeaderCtrlEx::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_MOUSEMOVE && msg->hwnd == GetSafeHwnd()) {
        lastPoint = POINT{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
        // The header tool covers the header as it is now: the view may be
        // laid out only after the tools were built.
        TOOLINFOW info;
        info.hwnd = GetSafeHwnd();
        info.uId = kHeaderTool;
        if (toolTip.GetToolInfo(info)) {
            GetClientRect(&info.rect);
            toolTip.SetToolInfo(info);
        }
        UINT_PTR now = 0;
        for (const Tool& t : tools)
            if (PtInRect(t.rect, lastPoint))
                now = t.id;
        if (now == 0) {
            // Over a title that fits there is no tool: the tip goes.
            MSG leave = *msg;
            leave.message = WM_MOUSELEAVE;
            toolTip.RelayEvent(&leave);
        } else {
            if (now != shownTool)
                toolTip.SetInPlaceText(TitleOnScreen(now));
            toolTip.RelayEvent(msg);
            // Moving from one cut title to another shows the other's text.
            if (now != shownTool && toolTip.IsShown())
                toolTip.Update();
        }
        shownTool = now;
    } else {
        toolTip.RelayEvent(msg);
    }
    return CHeaderCtrl::PreTranslateMessage(msg);
}

bool CHeaderCtrlEx::UpdateToolTips()
{
    tools.clear();
    bool allRead = true;
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        RECT rect;
        if (!GetItemRect(i, &rect)) {
            allRead = false;
            continue;
        }
        wchar_t buffer[kTitleBuffer] = {};
        HDITEMW item;
        item.mask = HDI_TEXT;
        item.pszText = buffer;
        item.cchTextMax = kTitleBuffer;
        if (!GetItem(i, &item)) {
            allRead = false;
            continue;
        }
        const std::wstring text = buffer;
        int needed = 0;
        if (!text.empty()) {
            CClientDC dc(this);
            RECT calc{0, 0, 0, 0};
            dc.DrawText(text, calc, DT_CALCRECT | DT_SINGLELINE);
            needed = static_cast<int>(calc.right - calc.left) + GetTextMargin();
        }
        if (rect.right - rect.left < needed)
            tools.push_back(Tool{static_cast<UINT_PTR>(i) + 1, rect, text});
    }
    if (toolTip.GetSafeHwnd()) {
        TOOLINFOW info;
        info.hwnd = GetSafeHwnd();
        info.uId = kHeaderTool;
        GetClientRect(&info.rect);
        info.lpszText = LPSTR_TEXTCALLBACKW;
        toolTip.AddTool(info);
    }
    return allRead;
}

// Where a cut title's text lies on the screen: the tip shows the whole
// title over it.
RECT CHeaderCtrlEx::TitleOnScreen(UINT_PTR id)
{
    RECT r{0, 0, 0, 0};
    for (const Tool& t : tools)
        if (t.id == id)
            r = t.rect;
    r.left += GetTipOffset().x;
    POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
    ClientToScreen(&topLeft);
    ClientToScreen(&bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

std::wstring CHeaderCtrlEx::GetToolText(POINT point) const
{
    for (const Tool& t : tools)
        if (PtInRect(t.rect, point))
            return t.text;
    return {};
}

bool CHeaderCtrlEx::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    if (info && info->hdr.code == TTN_GETDISPINFOW) {
        const std::wstring text = GetToolText(lastPoint);
        const std::size_t n = std::min<std::size_t>(text.size(), std::size(info->szText) - 1);
        std::copy_n(text.begin(), n, info->szText);
        info->szText[n] = 0;
        info->lpszText = info->szText;
        *result = 0;
        return true;
    }
    return CHeaderCtrl::OnNotify(wParam, lParam, result);
}

int CHeaderCtrlEx::GetTextMargin()
{
    int margin = 2 * static_cast<int>(SendMessage(HDM_GETBITMAPMARGIN));
    GenericUtility::CThemeLibrary::Margins m{};
    if (ThemeMargins(kContentMargins, m))
        margin += m.cxLeftWidth + m.cxRightWidth;
    return margin;
}

POINT CHeaderCtrlEx::GetTipOffset()
{
    POINT offset{static_cast<LONG>(SendMessage(HDM_GETBITMAPMARGIN)), kEdge};
    GenericUtility::CThemeLibrary::Margins m{};
    if (ThemeMargins(kContentMargins, m))
        offset.x += m.cxLeftWidth;
    if (ThemeMargins(kSizingMargins, m))
        offset.y += m.cyTopHeight;
    return offset;
}

} // namespace Control
