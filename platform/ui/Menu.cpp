#include "platform/ui/Menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {
platform::ui::MenuChooser g_chooser;
}

namespace platform::ui {
void SetMenuChooser(MenuChooser chooser) { g_chooser = std::move(chooser); }
} // namespace platform::ui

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
    items.push_back(Item{flags, (flags & MF_SEPARATOR) ? 0 : id, text, false});
    return true;
}

UINT CMenu::CheckMenuItem(UINT id, UINT check)
{
    for (auto& it : items) {
        if (it.id == id && !(it.flags & MF_SEPARATOR)) {
            const UINT old = it.flags & MF_CHECKED;
            it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
            return old;
        }
    }
    return static_cast<UINT>(-1);
}

UINT CMenu::EnableMenuItem(UINT id, UINT enable)
{
    for (auto& it : items) {
        if (it.id == id && !(it.flags & MF_SEPARATOR)) {
            const UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
            it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
            return old;
        }
    }
    return static_cast<UINT>(-1);
}

bool CMenu::SetDefaultItem(UINT id)
{
    bool found = false;
    for (auto& it : items) {
        it.isDefault = it.id == id && !(it.flags & MF_SEPARATOR);
        found = found || it.isDefault;
    }
    return found;
}

UINT CMenu::GetMenuItemID(int pos) const
{
    if (pos < 0 || pos >= static_cast<int>(items.size()))
        return static_cast<UINT>(-1);
    return items[pos].id;
}

UINT CMenu::GetMenuState(UINT id, UINT flags) const
{
    if (flags & MF_BYPOSITION) {
        if (id >= items.size())
            return static_cast<UINT>(-1);
        return items[id].flags;
    }
    for (const auto& it : items)
        if (it.id == id && !(it.flags & MF_SEPARATOR))
            return it.flags;
    return static_cast<UINT>(-1);
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd)
{
    if (!created)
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
        if (QAction* a = menu.exec(QPoint(x, y)))
            chosen = a->data().toUInt();
    }
    if (flags & TPM_RETURNCMD)
        return chosen;
    if (chosen && wnd)
        wnd->PostMessage(WM_COMMAND, chosen, 0);
    return chosen != 0;
}
