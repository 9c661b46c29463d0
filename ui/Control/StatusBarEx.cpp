/*
 * Keeps a style for each coloured pane and draws it when the bar asks for an owner-drawn item. The
 * paneStyles map is the shared state: setting blinking text fills it, the timer flips its visible
 * flag, DrawItem reads it and plain text erases the entry. A pane's timer id is kTimerBase plus
 * its index, so OnTimer can find the pane from the id alone.
 */
#include "ui/Control/StatusBarEx.h"

namespace Control {

namespace {

constexpr COLORREF kBlinkColor = 0x0000FF;
constexpr int kBlinkMs = 500;

} // namespace

void CStatusBarEx::SetText(int pane, const std::wstring& text)
{
    // The pane's timer stops at its next tick, finding no style.
    paneStyles.erase(pane);
    CStatusBar::SetText(text, pane);
}

void CStatusBarEx::SetBlinkingText(const std::wstring& text)
{
    const auto it = paneStyles.find(kBlinkPane);
    // Restarting the timer or the phase at each renewal could keep the text from ever reaching its
    // dark half.
    if (it != paneStyles.end() && it->second.blinkMs == kBlinkMs && HasTimer(kBlinkTimer)) {
        it->second.text = text;
        it->second.color = kBlinkColor;
    } else {
        paneStyles[kBlinkPane] = PaneStyle{text, kBlinkColor, kBlinkMs, true};
        SetTimer(kBlinkTimer, kBlinkMs);
    }
    // The bar gets no text of its own; DrawItem takes it from the map.
    CStatusBar::SetText({}, kBlinkPane, SBT_OWNERDRAW);
}

const CStatusBarEx::PaneStyle* CStatusBarEx::GetPaneStyle(int pane) const
{
    const auto it = paneStyles.find(pane);
    return it == paneStyles.end() ? nullptr : &it->second;
}

void CStatusBarEx::DrawItem(DRAWITEMSTRUCT* dis)
{
    const auto it = paneStyles.find(static_cast<int>(dis->itemID));
    if (it == paneStyles.end() || !dis->hDC)
        return;
    const PaneStyle& style = it->second;
    if (style.blinkMs > 0 && !style.visible)
        return; // the dark phase
    CDC& dc = *dis->hDC;
    const COLORREF oldColor = dc.SetTextColor(style.color);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    RECT r = dis->rcItem;
    dc.DrawText(style.text, r, DT_VCENTER | DT_SINGLELINE);
    // The device context belongs to the caller, so its colour and mode are put back.
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
}

void CStatusBarEx::OnTimer(UINT_PTR id)
{
    if (id < kTimerBase || id > kTimerBase + SB_SIMPLEID) {
        CStatusBar::OnTimer(id);
        return;
    }
    const int pane = static_cast<int>(id - kTimerBase);
    const auto it = paneStyles.find(pane);
    if (it == paneStyles.end() || it->second.blinkMs <= 0) {
        KillTimer(id);
        return;
    }
    it->second.visible = !it->second.visible;
    CStatusBar::SetText({}, pane, SBT_OWNERDRAW);
    SetTimer(id, static_cast<UINT>(it->second.blinkMs));
}

} // namespace Control
