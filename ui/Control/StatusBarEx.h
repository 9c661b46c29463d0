// A status bar whose panes can show their text in colour and blink: the
// text shows for one half-period and hides for the next, on the bar's timer
// 1000 + pane, until plain text replaces it.
#pragma once

#include "platform/ui/StatusBar.h"

#include <map>
#include <string>

namespace Control {

class CStatusBarEx : public CStatusBar {
public:
    struct PaneStyle {
        std::wstring text;
        COLORREF color = 0;
        int blinkMs = 0;     // half-period; 0 = steady
        bool visible = true; // the current blink phase
    };
    static constexpr int kBlinkPane = 2;
    static constexpr UINT_PTR kTimerBase = 1000;
    static constexpr UINT_PTR kBlinkTimer = kTimerBase + kBlinkPane;

    using CStatusBar::SetText;
    // Plain text, drawn by the bar; colour and blinking end. Pane SB_SIMPLEID is the simple mode's text.
    void SetText(int pane, const std::wstring& text);
    // Pane 2 in red, blinking every 500 ms. A new text for a pane that blinks
    // already keeps the blink going: the capture tick renews it far more
    // often than every half-period.
    void SetBlinkingText(const std::wstring& text);
    // The style of a pane, or null for a plain pane.
    const PaneStyle* GetPaneStyle(int pane) const;

    void DrawItem(DRAWITEMSTRUCT* dis) override;

protected:
    void OnTimer(UINT_PTR id) override;

private:
    std::map<int, PaneStyle> paneStyles;
};

} // namespace Control
