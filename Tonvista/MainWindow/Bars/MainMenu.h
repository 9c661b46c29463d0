// The main window's menu bar (menu 102): found submenus by their text, the
// recent-files submenu and the check marks of the mouse operation modes.
// The dialog has no menu area of its own, so the bar is a strip at the top of
// the client area that the window's bar layout keeps above the tool bar; every
// change of the menu shows on it at once.
#pragma once

#include "MainWindow/Frame/DlgInternal.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuBarStrip.h"

#include <functional>
#include <string>

namespace GenericUtility {
class CAcceleratorTable;
}
class CSystemProfile;

namespace Dialog {

class MainMenu : public DlgInternal {
public:
    // Submenus of the bar by their expected position.
    enum class Popup { File = 0, Edit = 1, View = 2, Sound = 3, Tool = 4 };

    ~MainMenu() override;

    // Loads menu 102 and shows it; drops the display-range item unless the
    // hidden settings are on. False without the resources.
    bool Initialize(const CSystemProfile& settings);
    // Enables the recent-files item and lists the entries when there are
    // any, else greys it.
    void UpdateRecentFileMenu();
    // Writes each command's first shortcut behind a tab into its item text.
    void ApplyAccelerators(const GenericUtility::CAcceleratorTable& table);
    // Mode 2, 3 or 4 checks range select, move or zoom; others none.
    void CheckOperationMode(int mode);

    CMenu& GetMenu() { return menu; }
    // Told the command of the item the pointer rests on, 0 when the menu closes.
    std::function<void(UINT)> onHighlight;
    CMenu* GetPopup(Popup popup);
    // The bar the user sees.
    const CMenuBarStrip& GetStrip() const { return strip; }
    // Height of the bar (0 before Initialize).
    int GetHeight() const;
    void Place(int width);

    // Position of the first item whose text starts with text, trying the
    // expected position first; -1 when none.
    static int FindItemByText(const CMenu& menu, const std::wstring& text, int expected);
    // The submenu at the item starting with string stringId; none without one.
    static CMenu* GetSubMenuByText(const CMenu& menu, unsigned stringId, int expected);

private:
    CMenu menu;
    // After the menu: it stops watching the menu before the menu goes.
    CMenuBarStrip strip;
};

} // namespace Dialog
