/*
 * Draws bands and point markers over the plot area of a graph and runs the tool tip shown there.
 * An item changes in three steps: BeginChange erases the old picture, the new values are stored,
 * and EndChange draws again. Both ends paint through the one device context that the manager holds
 * between BeginDraw and EndDraw; without it an item's Draw returns at once. The tip works apart
 * from this: it registers a callback instead of a text, and OnNeedText supplies the text on
 * request.
 */
#include "ui/GraphUtility/GraphCursor.h"

#include <algorithm>

namespace GraphUtility {

CGraphCursorManager::CGraphCursorManager(CWnd* o) : owner(o)
{
    defaultPen.CreatePen(PS_SOLID, 1, 0x000000);
    clipRegion.CreateRectRgn(0, 0, 0, 0);
}

CGraphCursorManager::~CGraphCursorManager() = default;

void CGraphCursorManager::AddCursor(CGraphCursorBase* item)
{
    if (!item)
        return;
    item->manager = this;
    items.push_back(item);
}

void CGraphCursorManager::BeginDraw()
{
    if (!owner || !owner->GetSafeHwnd())
        return;
    // With nothing visible no context is made, so EndChange has to call this again for an item
    // that has just become visible.
    if (std::none_of(items.begin(), items.end(), [](CGraphCursorBase* i) { return i->IsVisible(); }))
        return;
    RECT plot;
    if (!GetPlotRect(plot) || IsRectEmpty(plot))
        return;
    drawRect = plot;
    drawDC = std::make_unique<CClientDC>(owner);
    drawDC->SelectObject(&defaultPen);
    drawDC->SetROP2(R2_NOTXORPEN);
    clipRegion.SetRectRgn(drawRect);
    drawDC->SelectClipRgn(&clipRegion);
}

void CGraphCursorManager::EndDraw()
{
    drawDC.reset();
    drawRect = RECT{0, 0, 0, 0};
}

// Needs a context opened by BeginDraw. Forward recomputes the pixels and draws; backward reuses
// the cached pixels, which is what erasing needs.
void CGraphCursorManager::DrawAll(bool forward)
{
    if (!drawDC)
        return;
    auto one = [](CGraphCursorBase* item, bool recompute) {
        item->SelectPen();
        item->Draw(recompute);
        if (item->previousPen && item->manager->drawDC) {
            item->manager->drawDC->SelectObject(item->previousPen);
            item->previousPen = nullptr;
        }
    };
    if (forward)
        for (auto* item : items)
            one(item, true);
    else
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            one(*it, false);
}

void CGraphCursorBase::SetColor(COLORREF color)
{
    // Nothing is repainted here. An item already on screen must be erased with the pen that drew
    // it, or traces remain.
    if (color != 0)
        pen = boost::shared_ptr<CPen>(new CPen(PS_SOLID, 1, color));
    else
        pen.reset();
}

void CGraphCursorBase::SelectPen()
{
    if (pen && IsVisible() && manager && manager->drawDC)
        previousPen = manager->drawDC->SelectObject(pen.get());
}

void CGraphCursorBase::RestorePen()
{
    if (previousPen && manager && manager->drawDC)
        manager->drawDC->SelectObject(previousPen);
    previousPen = nullptr;
}

void CGraphCursorBase::BeginChange()
{
    wasVisible = IsVisible();
    if (wasVisible && manager) {
        manager->BeginDraw();
        SelectPen();
        // False keeps the pixels of the last drawing, so the same lines are hit again even if the
        // axis has changed since.
        Draw(false);
    }
}

void CGraphCursorBase::EndChange()
{
    const bool visible = IsVisible();
    if (!manager)
        return;
    if (!wasVisible && visible) {
        manager->BeginDraw();
        SelectPen();
    }
    if (visible)
        Draw(true);
    if (wasVisible || visible) {
        // The pen goes back before EndDraw destroys the context, so the item's own pen is no
        // longer selected there.
        RestorePen();
        manager->EndDraw();
    }
}

void CGraphCursorBase::DrawOutline(const RECT& r)
{
    if (IsRectEmpty(r))
        return;
    CDC& dc = *manager->drawDC;
    // LineTo leaves out its end point, so the four sides below share no corner pixel. A rectangle
    // one pixel wide or high needs a single line, because going there and back would invert the
    // pixels twice and cancel out.
    if (r.right - r.left == 1) {
        dc.MoveTo(r.left, r.top);
        dc.LineTo(r.left, r.bottom);
    } else if (r.bottom - r.top == 1) {
        dc.MoveTo(r.left, r.top);
        dc.LineTo(r.right, r.top);
    } else {
        dc.MoveTo(r.left, r.top);
        dc.LineTo(r.right - 1, r.top);
        dc.LineTo(r.right - 1, r.bottom - 1);
        dc.LineTo(r.left, r.bottom - 1);
        dc.LineTo(r.left, r.top);
    }
}

void CGraphCursor::SetRange(double s, double w)
{
    BeginChange();
    start = s;
    width = w;
    EndChange();
}

void CGraphCursor::Draw(bool recompute)
{
    if (!IsVisible() || !manager || !manager->drawDC || IsRectEmpty(manager->drawRect))
        return;
    if (recompute)
        ValueToPixels(start, width, pixel0, pixel1);
    const RECT& d = manager->drawRect;
    // The two ends may come in either order. Pixels 120 and 100 give a = 100 and b = 120, and the
    // right edge 121 keeps pixel 120 inside the band.
    const int a = std::min(pixel0, pixel1), b = std::max(pixel0, pixel1);
    RECT r;
    if (vertical) {
        if ((b < d.left) || (a >= d.right))
            return;
        r = RECT{a, d.top, b + 1, d.bottom};
    } else {
        if ((b < d.top) || (a >= d.bottom))
            return;
        r = RECT{d.left, a, d.right, b + 1};
    }
    // Each pass shrinks the rectangle by one pixel per side. A band 3 pixels wide gets an outline,
    // then a single line, then an empty rectangle that DrawOutline skips.
    for (int k = 0; k <= std::clamp(lineStyle, 0, 2); ++k)
        DrawOutline(RECT{r.left + k, r.top + k, r.right - k, r.bottom - k});
}

void CGraphPoint::SetPoint(bool show, int px, int py)
{
    BeginChange();
    shown = show;
    x = px;
    y = py;
    EndChange();
}

void CGraphPoint::Draw(bool)
{
    if (!shown || !manager || !manager->drawDC || IsRectEmpty(manager->drawRect))
        return;
    CDC& dc = *manager->drawDC;
    const int h = size / 2;
    // Rectangle excludes its right and bottom edges, hence the + 1: size 4 or 5 gives h = 2 and a
    // square of 5 pixels. The second outline lies one pixel further out, so the two never cancel.
    dc.Rectangle(x - h, y - h, x + h + 1, y + h + 1);
    if (doubleOutline)
        dc.Rectangle(x - h - 1, y - h - 1, x + h + 2, y + h + 2);
}

bool CDataTip::Create(CWnd* o)
{
    owner = o;
    if (!tip.Create(o))
        return false;
    tip.SetMaxTipWidth(0x7fffffff);
    tip.SetDelayTime(TTDT_INITIAL, 0);
    tip.SetDelayTime(TTDT_RESHOW, 0);
    tip.SetDelayTime(TTDT_AUTOPOP, 32767);
    TOOLINFOW info;
    info.hwnd = o->GetSafeHwnd();
    info.uId = 1;
    info.lpszText = LPSTR_TEXTCALLBACKW;
    tip.AddTool(info);
    UpdateToolRect();
    // Applies a state that was set before the tip window existed.
    Activate(active);
    return true;
}

void CDataTip::Activate(bool on)
{
    active = on;
    if (tip.GetSafeHwnd())
        tip.Activate(on);
}

void CDataTip::RelayEvent(const MSG& msg)
{
    if (msg.message == WM_MOUSEMOVE && active) {
        // Mouse move messages can arrive without movement; only a new position refreshes the tip.
        if (msg.pt.x != lastPoint.x || msg.pt.y != lastPoint.y) {
            lastPoint = msg.pt;
            if (tip.GetSafeHwnd())
                tip.Update();
        }
        // A leave request is used up once it fires, so it is renewed on every move.
        if (CWnd* w = CWnd::FromHandle(msg.hwnd))
            w->TrackMouseLeave();
    } else if (msg.message == WM_MOUSELEAVE && active) {
        lastPoint = POINT{0, 0};
        // Switching off and on hides the tip but leaves it ready for the next entry.
        Activate(false);
        Activate(true);
    }
    tip.RelayEvent(&msg);
}

void CDataTip::OnNeedText(NMTTDISPINFOW& info)
{
    if ((info.uFlags & TTF_IDISHWND) || info.hdr.idFrom != 1)
        return;
    COLORREF color = 0;
    // The control gets a pointer into this string, so it must outlive the call; a local string
    // would dangle.
    std::wstring& store = TextStore();
    store.clear();
    GetTipText(store, color);
    info.lpszText = store.data();
    info.hinst = nullptr;
    tip.SetTipTextColor(color);
}

void CDataTip::UpdateToolRect()
{
    if (!tip.GetSafeHwnd())
        return;
    TOOLINFOW info;
    info.hwnd = owner->GetSafeHwnd();
    info.uId = 1;
    if (ThemeAware())
        tip.GetToolInfo(info);
    RECT r;
    GetToolRect(r);
    info.rect = r;
    info.lpszText = LPSTR_TEXTCALLBACKW;
    tip.SetToolInfo(info);
}

} // namespace GraphUtility
