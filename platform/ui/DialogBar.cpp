/*
 * Builds strips of controls from dialog templates and docks them, together with tool bars and
 * status bars, along the top and bottom of a parent window. CDialogBar::Create takes the height
 * from the template and the width from the parent, and keeps the border style in the window's
 * state for painting. Commands and notifications that reach the bar's default handlers are passed
 * to the parent. RepositionBars collects the visible bars through ControlBars, stacks them inward
 * from the edges and reports the rectangle that is left.
 */
#include "platform/ui/DialogBar.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Resource.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/WindowRecord.h"

#include <QWidget>

namespace platform::ui {

namespace {

// Greys with three equal bytes, so the red and blue order of COLORREF makes no difference. The
// face matches the dialog background.
constexpr COLORREF kFace = 0xF0F0F0;
constexpr COLORREF kShadow = 0xA0A0A0;
constexpr COLORREF kHighlight = 0xFFFFFF;

// Zero means no border lines; Create stores the real style once the window exists.
struct DialogBarState : ControlState {
    DWORD barStyle = 0;
};

// A painted strip in the dialog colour with the border lines its style asks for.
class DialogBarWindowClass : public PaintedWindowClass {
public:
    void Attach(WindowRecord& rec) const override { rec.state = std::make_unique<DialogBarState>(); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        if (msg != WM_ERASEBKGND)
            return PaintedWindowClass::DefProc(rec, msg, wParam, lParam);
        auto* dc = reinterpret_cast<CDC*>(wParam);
        // Without a device context nothing is painted, and 0 reports the background as not erased.
        if (!dc)
            return 0;
        const int w = rec.backing.width(), h = rec.backing.height();
        const DWORD style = static_cast<DialogBarState&>(*rec.state).barStyle;
        dc->FillSolidRect(RECT{0, 0, w, h}, kFace);
        // A 3-D border is a shadow line with a highlight inside it.
        const bool relief = (style & CBRS_BORDER_3D) != 0;
        if (style & CBRS_BORDER_TOP) {
            dc->FillSolidRect(RECT{0, 0, w, 1}, kShadow);
            if (relief)
                dc->FillSolidRect(RECT{0, 1, w, 2}, kHighlight);
        }
        // Lines are drawn from the outer edge inward, over the face fill. With h = 30 the shadow
        // takes row 29 and the highlight row 28.
        if (style & CBRS_BORDER_BOTTOM) {
            dc->FillSolidRect(RECT{0, h - 1, w, h}, kShadow);
            if (relief)
                dc->FillSolidRect(RECT{0, h - 2, w, h - 1}, kHighlight);
        }
        return 1;
    }
};

// Classes are recognised by address, so the accessor must keep returning its one static object.
bool IsControlBar(const WindowRecord& rec)
{
    return rec.cls == &DialogBarClass() || rec.cls == &ToolBarClass() || rec.cls == &StatusBarClass();
}

} // namespace

const WindowClass& DialogBarClass()
{
    static const DialogBarWindowClass cls;
    return cls;
}

} // namespace platform::ui

using namespace platform::ui;

bool CDialogBar::Create(CWnd* parent, UINT templateId, DWORD style, UINT id)
{
    const ResourceFile* res = GetResources();
    const DialogTemplate* t = res ? res->FindDialog(templateId) : nullptr;
    if (!t || !parent || !parent->GetWidget() || GetSafeHwnd())
        return false;
    // Only the height is used. With a vertical base of 16, a cy of 20 gives 20 * 16 / 8 = 40
    // pixels.
    const RECT size = DialogUnitsToPixels(0, 0, t->cx, t->cy, DialogBaseUnits(t->fontFace, t->pointSize));
    // The alignment becomes the CCS_ bits the other bars carry, so one layout serves them all.
    const DWORD align = (style & CBRS_ALIGN_BOTTOM) ? CCS_BOTTOM : CCS_TOP;
    // Of the caller's style only the visible and disabled bits pass straight into the window
    // style; the border bits go to barStyle for painting.
    const DWORD windowStyle = WS_CHILD | (style & (WS_VISIBLE | WS_DISABLED)) | align;
    const RECT rect{0, 0, parent->GetWidget()->width(), size.bottom};
    if (!CreateOfClass(DialogBarClass(), parent, rect, id, t->caption, windowStyle))
        return false;
    barStyle = style;
    WindowRecord* rec = Lookup(m_hWnd);
    // The window's state comes into being with the window, so this must follow CreateOfClass.
    static_cast<DialogBarState&>(*rec->state).barStyle = style;
    rec->widget->setFont(DialogFont(t->fontFace, t->pointSize));
    CreateTemplateControls(m_hWnd, *t);
    return true;
}

// What the bar's own handlers leave goes to the parent, as if its controls were the parent's.
bool CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CWnd* parent = GetParent();
    return parent && parent->SendMessage(WM_COMMAND, wParam, lParam) != 0;
}

bool CDialogBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    CWnd* parent = GetParent();
    if (!parent)
        return false;
    // Counts as handled whenever there is a parent, even if it answers 0; the answer itself is
    // handed back through result.
    const LRESULT r = parent->SendMessage(WM_NOTIFY, wParam, lParam);
    if (result)
        *result = r;
    return true;
}

// Both id limits are inclusive, and the bars come in the parent's child order, which
// RepositionBars turns into stacking order.
std::vector<CWnd*> ControlBars(CWnd* parent, UINT first, UINT last)
{
    std::vector<CWnd*> out;
    WindowRecord* rec = parent ? Lookup(parent->GetSafeHwnd()) : nullptr;
    if (!rec)
        return out;
    for (HWND child : rec->children) {
        const WindowRecord* c = Lookup(child);
        if (c && IsControlBar(*c) && c->id >= first && c->id <= last)
            out.push_back(CWnd::FromHandle(child));
    }
    return out;
}

// Earlier bars lie nearer the edge and hidden ones take no room. In an area 600 high, top bars of
// 30 and 40 and a bottom bar of 20 leave 70 to 580. Without a parent widget, remaining is not
// written.
void RepositionBars(CWnd* parent, UINT first, UINT last, RECT* remaining)
{
    QWidget* area = parent ? parent->GetWidget() : nullptr;
    if (!area)
        return;
    RECT free{0, 0, area->width(), area->height()};
    for (CWnd* bar : ControlBars(parent, first, last)) {
        QWidget* w = bar->GetWidget();
        if (!w || !(bar->GetStyle() & WS_VISIBLE))
            continue;
        const int h = w->height();
        // In the Windows headers CCS_BOTTOM contains the CCS_TOP bit, so the full mask is
        // compared; a plain nonzero test would take top bars for bottom ones.
        if ((bar->GetStyle() & CCS_BOTTOM) == CCS_BOTTOM) {
            bar->MoveWindow(RECT{0, free.bottom - h, free.right, free.bottom});
            free.bottom -= h;
        } else {
            bar->MoveWindow(RECT{0, free.top, free.right, free.top + h});
            free.top += h;
        }
    }
    if (remaining)
        *remaining = free;
}
