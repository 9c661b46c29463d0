/*
 * Holds a menu as a list of items, where a submenu is a further CMenu held by its item, and shows
 * it as a popup through Qt or through the installed chooser. Lists are filled item by item or from
 * a resource template, and take items only once created. Edits find their item by position or
 * command, change it in place, then report through onChange. TrackPopupMenu builds a temporary
 * QMenu from the list on every run, so the list remains the record of state.
 */
#include "platform/ui/Menu.h"

#include "platform/ui/ModalLoops.h"
#include "platform/ui/Resource.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace {
platform::ui::MenuChooser g_chooser;
}

namespace platform::ui {
void SetMenuChooser(MenuChooser chooser) { g_chooser = std::move(chooser); }
} // namespace platform::ui

// Calling it again starts an empty list; onChange is kept but not called.
bool CMenu::CreatePopupMenu()
{
    items.clear();
    created = true;
    return true;
}

bool CMenu::AppendMenu(UINT flags, UINT id, const std::wstring& text)
{
    if (!created)
        return false;
    items.push_back(Item{flags, (flags & MF_SEPARATOR) ? 0 : id, text, false, nullptr});
    Changed();
    return true;
}

// By position only this menu's own list counts. By command the search goes depth first in list
// order, so the first of duplicate ids wins, and a submenu's own entry never matches. The pointer
// leads into a vector and holds only until that list gains or loses items.
CMenu::Item* CMenu::Find(UINT item, UINT flags)
{
    if (flags & MF_BYPOSITION)
        return item < items.size() ? &items[item] : nullptr;
    for (auto& it : items) {
        if (it.sub) {
            if (Item* found = it.sub->Find(item, flags))
                return found;
        } else if (it.id == item && !(it.flags & MF_SEPARATOR)) {
            return &it;
        }
    }
    return nullptr;
}

void CMenu::Changed() const
{
    // A copy runs: the handler may replace onChange while it runs.
    if (const auto handler = onChange)
        handler();
}

// The menu that was asked reports the change, even where the item sits in a submenu. With flags
// 0x0001 and check 0x0408 the item is found by position, its flags become 0x0009 and 0 is
// returned; the position bit is not stored.
UINT CMenu::CheckMenuItem(UINT id, UINT check)
{
    Item* it = Find(id, check);
    if (!it)
        return static_cast<UINT>(-1);
    const UINT old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    Changed();
    return old;
}

UINT CMenu::EnableMenuItem(UINT id, UINT enable)
{
    Item* it = Find(id, enable);
    if (!it)
        return static_cast<UINT>(-1);
    const UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together and the check mark survives: 0x0009 with enable 0 becomes
    // 0x0008, and 0x0001 is returned.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    Changed();
    return old;
}

namespace {

void Fill(CMenu& menu, const std::vector<platform::ui::MenuItemTemplate>& items)
{
    for (const auto& t : items) {
        if (t.flags & MF_POPUP) {
            CMenu sub;
            sub.CreatePopupMenu();
            // Filled before it is appended, because AppendMenu stores a copy: items added to sub
            // afterwards would not reach the menu.
            Fill(sub, t.children);
            menu.AppendMenu(t.flags, sub, t.text);
        } else {
            menu.AppendMenu(t.flags, t.id, t.text);
        }
    }
}

} // namespace

bool CMenu::LoadMenu(UINT id)
{
    const platform::ui::ResourceFile* res = platform::ui::GetResources();
    const platform::ui::MenuTemplate* t = res ? res->FindMenu(id) : nullptr;
    if (!t)
        return false;
    // Reached only with a template in hand, so an unknown id leaves the present items alone. Fill
    // then causes one onChange call for each top-level entry.
    CreatePopupMenu();
    Fill(*this, t->items);
    return true;
}

bool CMenu::AppendMenu(UINT flags, const CMenu& sub, const std::wstring& text)
{
    if (!created)
        return false;
    // The copy has its own item list, but submenus deeper down are held by shared pointer and are
    // the same objects in both.
    items.push_back(Item{flags | MF_POPUP, 0, text, false, std::make_shared<CMenu>(sub)});
    Changed();
    return true;
}

bool CMenu::InsertMenu(UINT position, UINT flags, UINT id, const std::wstring& text)
{
    if (!created)
        return false;
    // A position past the end appends: 9 in a list of three becomes 3.
    const auto at = std::min<std::size_t>(position, items.size());
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at),
                 Item{flags & ~MF_BYPOSITION, (flags & MF_SEPARATOR) ? 0 : id, text, false, nullptr});
    Changed();
    return true;
}

bool CMenu::ModifyMenu(UINT item, UINT flags, UINT id, const std::wstring& text)
{
    Item* it = Find(item, flags);
    if (!it)
        return false;
    // The flags are replaced whole, so a check mark not passed again is lost. An entry with a
    // submenu keeps the submenu, its MF_POPUP bit and its id.
    it->flags = (flags & ~MF_BYPOSITION) | (it->sub ? MF_POPUP : 0);
    if (!it->sub)
        it->id = id;
    it->text = text;
    Changed();
    return true;
}

bool CMenu::DeleteMenu(UINT item, UINT flags)
{
    Item* it = Find(item, flags);
    if (!it)
        return false;
    // The item may sit in a submenu: remove it from the list that holds it.
    std::function<bool(std::vector<Item>&)> erase = [&](std::vector<Item>& list) {
        for (auto i = list.begin(); i != list.end(); ++i) {
            // Compared by address, since ids may repeat. Erasing invalidates the pointer and the
            // iterator, so true is passed straight up and no list is walked further.
            if (&*i == it) {
                list.erase(i);
                return true;
            }
            if (i->sub && erase(i->sub->items))
                return true;
        }
        return false;
    };
    erase(items);
    Changed();
    return true;
}

// Null for a plain item as well as for a bad position. A change made through the pointer calls the
// submenu's own onChange, not this menu's.
CMenu* CMenu::GetSubMenu(int pos) const
{
    if (pos < 0 || pos >= static_cast<int>(items.size()))
        return nullptr;
    return items[static_cast<std::size_t>(pos)].sub.get();
}

std::wstring CMenu::GetMenuString(UINT item, UINT flags) const
{
    const Item* it = const_cast<CMenu*>(this)->Find(item, flags);
    return it ? it->text : std::wstring{};
}

bool CMenu::SetDefaultItem(UINT id)
{
    bool found = false;
    for (auto& it : items) {
        // Written for each item of this list, so an earlier default is cleared even when the id is
        // not found. Submenus are not searched.
        it.isDefault = it.id == id && !(it.flags & MF_SEPARATOR);
        found = found || it.isDefault;
    }
    return found;
}

UINT CMenu::GetMenuItemID(int pos) const
{
    if (pos < 0 || pos >= static_cast<int>(items.size()) || items[static_cast<std::size_t>(pos)].sub)
        return static_cast<UINT>(-1);
    return items[static_cast<std::size_t>(pos)].id;
}

UINT CMenu::GetMenuState(UINT id, UINT flags) const
{
    if (flags & MF_BYPOSITION) {
        if (id >= items.size())
            return static_cast<UINT>(-1);
        return items[id].flags;
    }
    const Item* it = const_cast<CMenu*>(this)->Find(id, flags);
    return it ? it->flags : static_cast<UINT>(-1);
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd)
{
    // A program that is closing asks nobody, nor whoever answers in a person's place.
    if (!created || platform::ui::ModalLoopsClosing())
        return 0;
    UINT chosen = 0;
    if (g_chooser) {
        chosen = g_chooser(*this, POINT{x, y});
        // Only an enabled item that exists can be chosen.
        const UINT state = GetMenuState(chosen);
        if (chosen == 0 || state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED)))
            chosen = 0;
    } else {
        platform::ui::EnsureApplication();
        QMenu menu(wnd ? wnd->GetWidget() : nullptr);
        for (const auto& it : items) {
            if (it.flags & MF_SEPARATOR) {
                menu.addSeparator();
                continue;
            }
            QString label = QString::fromStdWString(it.text);
            if (it.sub) {
                // Popup menus run from the chooser seam or Qt; their submenus show as Qt submenus.
                QMenu* sub = menu.addMenu(label);
                for (const auto& s : it.sub->GetItems()) {
                    if (s.flags & MF_SEPARATOR) {
                        sub->addSeparator();
                        continue;
                    }
                    QAction* a = sub->addAction(QString::fromStdWString(s.text));
                    a->setData(s.id);
                    a->setEnabled(!(s.flags & (MF_GRAYED | MF_DISABLED)));
                    a->setCheckable((s.flags & MF_CHECKED) != 0);
                    a->setChecked((s.flags & MF_CHECKED) != 0);
                }
                continue;
            }
            QAction* a = menu.addAction(label);
            a->setData(it.id);
            a->setCheckable((it.flags & MF_CHECKED) != 0);
            a->setChecked((it.flags & MF_CHECKED) != 0);
            a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            if (it.isDefault) {
                QFont f = a->font();
                f.setBold(true);
                a->setFont(f);
                menu.setDefaultAction(a);
            }
        }
        // Declared after menu, so it is destroyed first and its callback cannot outlive the menu
        // it refers to. Closing the menu makes exec return null, which leaves chosen at 0.
        const platform::ui::ModalLoopScope scope(
            nullptr, nullptr, [&menu] { menu.close(); }, {}, platform::ui::ModalRun::Menu);
        if (QAction* a = menu.exec(QPoint(x, y)))
            chosen = a->data().toUInt();
    }
    // Here the id is handed back and nothing is posted; without the flag the result is just 1 or
    // 0.
    if (flags & TPM_RETURNCMD)
        return chosen;
    if (chosen && wnd)
        wnd->PostMessage(WM_COMMAND, chosen, 0);
    return chosen != 0;
}
