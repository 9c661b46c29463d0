// Menus: popup menus that return the chosen command id, and menu bars made
// from menu templates (items found by position or command, text and state
// read and changed, check marks, greyed items, submenus).
#pragma once

#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT TPM_NONOTIFY = 0x0080;

class CMenu {
public:
    struct Item {
        UINT flags = 0;
        UINT id = 0;
        std::wstring text;
        bool isDefault = false;
        std::shared_ptr<CMenu> sub; // MF_POPUP
    };

    bool CreatePopupMenu();
    bool CreateMenu() { return CreatePopupMenu(); }
    // From the program's resources (platform::ui::SetResources).
    bool LoadMenu(UINT id);
    bool AppendMenu(UINT flags, UINT id = 0, const std::wstring& text = {});
    // A submenu: AppendMenu(MF_POPUP, sub, text) keeps a copy owned by this menu.
    bool AppendMenu(UINT flags, const CMenu& sub, const std::wstring& text);
    bool InsertMenu(UINT position, UINT flags, UINT id = 0, const std::wstring& text = {});
    bool ModifyMenu(UINT item, UINT flags, UINT id = 0, const std::wstring& text = {});
    bool DeleteMenu(UINT item, UINT flags);
    CMenu* GetSubMenu(int pos) const;
    std::wstring GetMenuString(UINT item, UINT flags) const;
    // Previous state (MF_CHECKED / MF_GRAYED bits), or (UINT)-1 when no such item.
    // By command (submenus searched too) or, with MF_BYPOSITION in the flags, by position.
    UINT CheckMenuItem(UINT id, UINT check);
    UINT EnableMenuItem(UINT id, UINT enable);
    bool SetDefaultItem(UINT id);
    int GetMenuItemCount() const { return static_cast<int>(items.size()); }
    UINT GetMenuItemID(int pos) const;
    UINT GetMenuState(UINT id, UINT flags = MF_BYCOMMAND) const;
    const std::vector<Item>& GetItems() const { return items; }

    // Runs the menu at the screen point. With TPM_RETURNCMD the chosen id is
    // returned (0 when none); otherwise the choice is posted to the window as
    // WM_COMMAND and the result is non-zero when an item was chosen.
    UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd);

    // Called when the menu changed, so a menu bar showing it is rebuilt.
    std::function<void()> onChange;

private:
    Item* Find(UINT item, UINT flags);
    void Changed() const;

    std::vector<Item> items;
    bool created = false;
};

namespace platform::ui {

// Test seam: when set, popup menus do not open; the chooser picks the id
// (0 for none). Pass an empty function to restore the real menus.
using MenuChooser = std::function<UINT(const CMenu& menu, POINT screenPoint)>;
void SetMenuChooser(MenuChooser chooser);

} // namespace platform::ui
