// A top-level frame window: a menu bar above the client area, which is a
// painted window like any other (GetClientRect is the area under the bar).
#pragma once

#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

class QMenuBar;

constexpr UINT WM_INITMENUPOPUP = 0x0117;

class CFrameWnd : public CWnd {
public:
    // A top-level frame at rect (the frame's rectangle); with a menu id, its menu bar from the resources.
    bool Create(const std::wstring& title, const RECT& rect, UINT menuId = 0, DWORD style = 0);
    // The frame keeps a copy of the menu; GetMenu gives that copy, whose changes show at once.
    bool SetMenu(const CMenu* menu);
    CMenu* GetMenu() { return hasMenu ? &menu : nullptr; }
    void DrawMenuBar();
    QMenuBar* GetMenuBarWidget() const;

private:
    CMenu menu;
    bool hasMenu = false;
};
