// A menu bar drawn as a strip at the top of a window's client area, for
// windows without a menu area of their own (dialogs). It shows a CMenu and
// follows every change of it or of its submenus at once: greyed and checked
// states and texts in place, so that an open menu stays open; a change of
// the items themselves rebuilds the bar.
#pragma once

#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>

class QMenuBar;

class CMenuBarStrip {
public:
    CMenuBarStrip();
    ~CMenuBarStrip();
    CMenuBarStrip(const CMenuBarStrip&) = delete;
    CMenuBarStrip& operator=(const CMenuBarStrip&) = delete;

    // Shows menu on parent; the menu must outlive the strip. Chosen items
    // are posted to parent as WM_COMMAND.
    bool Create(CWnd* parent, CMenu* menu);
    // Brings the bar in line with the menu (also called on every change).
    void Update();
    int GetHeight() const;
    void Place(int width);
    // The bar the user sees (tests read its actions).
    QMenuBar* GetWidget() const;

    // Told the command of the item the pointer rests on, 0 when a menu closes.
    std::function<void(UINT)> onHighlight;

private:
    void Rebuild(QMenuBar& widget);
    void Watch(CMenu& m);

    CMenu* menu = nullptr;
    HWND owner{};
    // The bar goes with the parent's widget, which may go before the strip.
    struct Bar;
    std::unique_ptr<Bar> bar;
};
