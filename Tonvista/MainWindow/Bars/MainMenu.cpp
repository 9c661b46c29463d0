/*
 * Loads the main menu, trims it to the settings and shows it on a strip, then keeps its check
 * marks, shortcuts and recent files up to date. Submenus and the recent-files item are looked up
 * afresh at each use, by the start of their text with a position as first guess, so no stored
 * pointer or position goes stale when items are removed. Initialize has to succeed first, because
 * the lookups search the loaded menu. Shortcuts are written through a small adapter that shows the
 * menu to the accelerator table by position and in UTF-8.
 */
#include "MainWindow/Bars/MainMenu.h"

#include "MainWindow/Frame/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "common/GenericUtility/AcceleratorTable.h"
#include "common/GenericUtility/Utf8.h"
#include "common/ui/GenericUtility/RecentFiles.h"
#include "platform/core/Resource.h"

#include <memory>
#include <vector>

namespace Dialog {

namespace {

constexpr UINT kMainMenuId = 102;
constexpr UINT kViewDisplayRange = 33203;
// CheckOperationMode computes the id from the mode, so these stay consecutive and in this order.
constexpr UINT kEditRange = 33105, kEditMove = 33106, kEditZoom = 33107;
// Indexed by MainMenu::Popup, so the order has to match that enum.
constexpr unsigned kPopupTextIds[] = {146, 147, 148, 149, 150};
constexpr unsigned kRecentFilesTextId = 208;
constexpr int kRecentFilesPosition = 11;

std::wstring LoadText(unsigned id)
{
    std::string utf8;
    if (!platform::LoadString(id, utf8))
        return {};
    return GenericUtility::Utf8ToWide(utf8);
}

// The accelerator table's view of a menu: items by position, texts in UTF-8.
class AcceleratorMenu : public GenericUtility::IAcceleratorMenu {
public:
    explicit AcceleratorMenu(CMenu& m) : menu(m) {}
    int GetItemCount() const override { return menu.GetMenuItemCount(); }
    int GetItemId(int pos) const override
    {
        const CMenu::Item& it = menu.GetItems()[static_cast<size_t>(pos)];
        // -1 stands for an item with a submenu and 0 for a separator, so neither is taken for a
        // command.
        if (it.sub)
            return -1;
        return (it.flags & MF_SEPARATOR) ? 0 : static_cast<int>(it.id);
    }
    IAcceleratorMenu* GetSubMenu(int pos) override
    {
        CMenu* sub = menu.GetSubMenu(pos);
        if (!sub)
            return nullptr;
        // This view owns the wrapper, so the returned pointer holds as long as the view does.
        // Growing the vector moves only the unique_ptrs, not the wrappers they point to.
        subMenus.push_back(std::make_unique<AcceleratorMenu>(*sub));
        return subMenus.back().get();
    }
    std::string GetItemText(int pos) const override
    {
        return GenericUtility::WideToUtf8(menu.GetMenuString(static_cast<UINT>(pos), MF_BYPOSITION));
    }
    void SetItemText(int pos, const std::string& text) override
    {
        const CMenu::Item& it = menu.GetItems()[static_cast<size_t>(pos)];
        // ModifyMenu replaces the whole item, so its flags and id are handed back with the new
        // text; otherwise a greyed or checked item would lose its state.
        menu.ModifyMenu(static_cast<UINT>(pos), MF_BYPOSITION | it.flags, it.id, GenericUtility::Utf8ToWide(text));
    }

private:
    CMenu& menu;
    std::vector<std::unique_ptr<AcceleratorMenu>> subMenus;
};

} // namespace

MainMenu::~MainMenu() = default;

void MainMenu::ApplyAccelerators(const GenericUtility::CAcceleratorTable& table)
{
    AcceleratorMenu view(menu);
    table.ApplyToMenu(&view);
}

bool MainMenu::Initialize(const CSystemProfile& settings)
{
    if (!menu.LoadMenu(kMainMenuId))
        return false;
    if (!settings.System.EnableHiddenProfile)
        if (CMenu* view = GetPopup(Popup::View)) {
            view->DeleteMenu(kViewDisplayRange, MF_BYCOMMAND);
            // Two separators may now meet; the one left after the removed item goes.
            for (int i = 1; i < view->GetMenuItemCount(); ++i)
                if ((view->GetMenuState(i, MF_BYPOSITION) & MF_SEPARATOR) &&
                    (view->GetMenuState(i - 1, MF_BYPOSITION) & MF_SEPARATOR))
                    view->DeleteMenu(i--, MF_BYPOSITION);
        }
    // Goes through this object at each call, so onHighlight may be set or replaced after
    // Initialize.
    strip.onHighlight = [this](UINT id) {
        if (onHighlight)
            onHighlight(id);
    };
    if (dlg)
        strip.Create(dlg, &menu);
    UpdateRecentFileMenu();
    return true;
}

CMenu* MainMenu::GetPopup(Popup popup)
{
    // The value serves as index and as first guess: View is 2, which picks string 148 and tries
    // position 2 first.
    const int index = static_cast<int>(popup);
    return GetSubMenuByText(menu, kPopupTextIds[index], index);
}

int MainMenu::FindItemByText(const CMenu& m, const std::wstring& text, int expected)
{
    // A comparison over no characters matches every item. LoadText returns an empty text for a
    // missing string, which must find nothing rather than the first item.
    if (text.empty())
        return -1;
    // Only the beginning has to agree, so an item is still found once ApplyAccelerators has put a
    // shortcut behind it: "Open" matches "Open\tCtrl+O".
    const auto matches = [&](int pos) {
        const std::wstring itemText = m.GetMenuString(pos, MF_BYPOSITION);
        return itemText.compare(0, text.size(), text) == 0;
    };
    const int count = m.GetMenuItemCount();
    // When several items begin alike, the expected position wins, then the lowest one.
    if (expected >= 0 && expected < count && matches(expected))
        return expected;
    for (int i = 0; i < count; ++i)
        if (i != expected && matches(i))
            return i;
    return -1;
}

CMenu* MainMenu::GetSubMenuByText(const CMenu& m, unsigned stringId, int expected)
{
    const int pos = FindItemByText(m, LoadText(stringId), expected);
    return pos < 0 ? nullptr : m.GetSubMenu(pos);
}

void MainMenu::UpdateRecentFileMenu()
{
    CMenu* file = GetPopup(Popup::File);
    if (!file)
        return;
    const int pos = FindItemByText(*file, LoadText(kRecentFilesTextId), kRecentFilesPosition);
    if (pos < 0)
        return;
    CRecentFileList& list = GenericUtility::GetRecentFileList();
    // An empty first entry counts as no files at all; the size test keeps list[0] from being read
    // in an empty list.
    const bool any = list.GetSize() > 0 && !list[0].empty();
    file->EnableMenuItem(pos, MF_BYPOSITION | (any ? MF_ENABLED : MF_GRAYED));
    if (any)
        if (CMenu* sub = file->GetSubMenu(pos))
            list.UpdateMenu(*sub);
}

void MainMenu::CheckOperationMode(int mode)
{
    CMenu* edit = GetPopup(Popup::Edit);
    if (!edit)
        return;
    // All three marks are cleared first, so at most one is left, and a mode outside 2 to 4 leaves
    // none.
    for (UINT id : {kEditRange, kEditMove, kEditZoom})
        edit->CheckMenuItem(id, MF_BYCOMMAND | MF_UNCHECKED);
    // Mode 3 gives 33105 + 1 = 33106, which is kEditMove.
    if (mode >= 2 && mode <= 4)
        edit->CheckMenuItem(kEditRange + static_cast<UINT>(mode - 2), MF_BYCOMMAND | MF_CHECKED);
}

int MainMenu::GetHeight() const { return strip.GetHeight(); }

void MainMenu::Place(int width) { strip.Place(width); }

} // namespace Dialog
