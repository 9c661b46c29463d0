// A hyperlink: its window text, underlined in the link colour (lighter while
// the pointer is over it), opened with the desktop when clicked. It paints
// itself, so its window is a painted static (SS_OWNERDRAW); Create makes one.
#pragma once

#include "platform/ui/Controls.h"

#include <string>

namespace Control {

class CMyLinkCtrl : public CStatic {
public:
    // The system's colour of links.
    static constexpr COLORREF kHotLight = 0xCC6600;

    bool Create(const std::wstring& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    bool IsHover() const { return hover; }
    // The colour the text is drawn in now.
    COLORREF GetTextColor() const;

protected:
    void PreSubclassWindow() override;
    void OnPaint() override;
    bool OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    bool OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnMouseLeave() override;

private:
    bool hover = false;
};

} // namespace Control
