/*
 * Mirrors a CMenu in a Qt menu bar and posts chosen commands to the owner window. Create makes the
 * widget and calls Update, which hooks onChange throughout the menu tree, so that later changes
 * come back to Update. That either sets states on the existing actions or, when the items no
 * longer match them one to one, rebuilds the bar. The destructor unhooks the menu, which must
 * still exist then.
 */
#include "platform/ui/MenuBarStrip.h"

#include "platform/ui/MenuBarWidget.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowRecord.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

bool IsEnabled(const CMenu::Item& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED)); }

// Whether the Qt actions still stand for the items one to one (separators,
// submenus and the same commands at the same places), so that states can be
// set in place.
bool SameShape(const QList<QAction*>& actions, const CMenu& menu)
{
    const auto& items = menu.GetItems();
    if (actions.size() != static_cast<qsizetype>(items.size()))
        return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const CMenu::Item& it = items[i];
        QAction* a = actions[static_cast<qsizetype>(i)];
        if (a->isSeparator() != ((it.flags & MF_SEPARATOR) != 0) || (a->menu() != nullptr) != (it.sub != nullptr))
            return false;
        // The check above ensures that a->menu() exists where it.sub does. Submenus are compared
        // all the way down, plain items by command: 101 replaced by 102 at the same place means a
        // rebuild, a new text does not.
        if (it.sub ? !SameShape(a->menu()->actions(), *it.sub)
                   : !(it.flags & MF_SEPARATOR) && a->data().toUInt() != it.id)
            return false;
    }
    return true;
}

// SameShape must have held for the same lists: the index and a->menu() are used unchecked.
void SetStates(const QList<QAction*>& actions, const CMenu& menu)
{
    const auto& items = menu.GetItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const CMenu::Item& it = items[i];
        QAction* a = actions[static_cast<qsizetype>(i)];
        if (it.flags & MF_SEPARATOR)
            continue;
        const QString text = QString::fromStdWString(it.text);
        if (a->text() != text)
            a->setText(text);
        a->setEnabled(IsEnabled(it));
        if (it.sub) {
            SetStates(a->menu()->actions(), *it.sub);
            continue;
        }
        a->setCheckable((it.flags & MF_CHECKED) != 0);
        a->setChecked((it.flags & MF_CHECKED) != 0);
    }
}

// Takes the address of the highlight handler, not a copy, so one set after the menus were built is
// still called on hover.
void Fill(QMenu* target, const CMenu& source, HWND owner, const std::function<void(UINT)>* highlight)
{
    for (const CMenu::Item& it : source.GetItems()) {
        if (it.flags & MF_SEPARATOR) {
            target->addSeparator();
            continue;
        }
        const QString text = QString::fromStdWString(it.text);
        if (it.sub) {
            QMenu* sub = target->addMenu(text);
            sub->setEnabled(IsEnabled(it));
            Fill(sub, *it.sub, owner, highlight);
            continue;
        }
        QAction* a = target->addAction(text);
        a->setData(it.id);
        a->setCheckable((it.flags & MF_CHECKED) != 0);
        a->setChecked((it.flags & MF_CHECKED) != 0);
        a->setEnabled(IsEnabled(it));
        // Copied, as the item reference leads into a list that may change before the user chooses.
        const UINT id = it.id;
        QObject::connect(a, &QAction::hovered, a, [highlight, id] {
            if (*highlight)
                (*highlight)(id);
        });
        // Commands arrive after the menu has closed, as the window's own do.
        QObject::connect(a, &QAction::triggered, a, [owner, id] { PostMessageTo(owner, WM_COMMAND, id, 0); });
    }
}

// The handlers set by Watch hold the strip's address, so they must go from the whole tree before
// the strip does.
void Unwatch(CMenu& m)
{
    m.onChange = nullptr;
    for (int i = 0; i < m.GetMenuItemCount(); ++i)
        if (CMenu* sub = m.GetSubMenu(i))
            Unwatch(*sub);
}

} // namespace

struct CMenuBarStrip::Bar {
    QPointer<QMenuBar> widget;
};

QMenuBar* CMenuBarStrip::GetWidget() const { return bar ? bar->widget.data() : nullptr; }

// Defined where Bar is complete, which unique_ptr needs in order to destroy it.
CMenuBarStrip::CMenuBarStrip() = default;

CMenuBarStrip::~CMenuBarStrip()
{
    if (menu)
        Unwatch(*menu);
}

bool CMenuBarStrip::Create(CWnd* parent, CMenu* m)
{
    QWidget* host = parent ? parent->GetWidget() : nullptr;
    if (!host || !m)
        return false;
    menu = m;
    owner = parent->GetSafeHwnd();
    auto* widget = new platform::ui::MenuBarWidget(host, platform::ui::Lookup(platform::ui::TopLevelOf(owner)));
    widget->show();
    bar = std::make_unique<Bar>(Bar{widget});
    // Needs bar to be set. The new widget has no actions, so a menu with items fails SameShape and
    // is built in full.
    Update();
    return true;
}

void CMenuBarStrip::Watch(CMenu& m)
{
    // Update may be running inside the very handler replaced here, which works because Changed
    // calls a copy. A submenu reports only to its own onChange, so each level is hooked.
    m.onChange = [this] { Update(); };
    for (int i = 0; i < m.GetMenuItemCount(); ++i)
        if (CMenu* sub = m.GetSubMenu(i))
            Watch(*sub);
}

void CMenuBarStrip::Update()
{
    if (!menu)
        return;
    // Submenus may have been added or replaced: each is watched again.
    Watch(*menu);
    QMenuBar* widget = GetWidget();
    if (!widget)
        return;
    if (SameShape(widget->actions(), *menu))
        SetStates(widget->actions(), *menu);
    else
        Rebuild(*widget);
}

void CMenuBarStrip::Rebuild(QMenuBar& widget)
{
    widget.clear();
    for (const CMenu::Item& it : menu->GetItems()) {
        if (it.flags & MF_SEPARATOR) {
            widget.addSeparator();
            continue;
        }
        const QString text = QString::fromStdWString(it.text);
        if (!it.sub) {
            QAction* a = widget.addAction(text);
            a->setData(it.id);
            a->setEnabled(IsEnabled(it));
            QObject::connect(a, &QAction::triggered, a,
                             [h = owner, id = it.id] { PostMessageTo(h, WM_COMMAND, id, 0); });
            continue;
        }
        QMenu* sub = widget.addMenu(text);
        sub->setEnabled(IsEnabled(it));
        Fill(sub, *it.sub, owner, &onHighlight);
        // Only the menus directly under the titles are connected, so closing a deeper submenu does
        // not report 0.
        QObject::connect(sub, &QMenu::aboutToHide, sub, [this] {
            if (onHighlight)
                onHighlight(0);
        });
    }
}

int CMenuBarStrip::GetHeight() const
{
    QMenuBar* widget = GetWidget();
    // Once the widget has gone with its parent the height is 0, and Place does nothing.
    return widget ? widget->sizeHint().height() : 0;
}

void CMenuBarStrip::Place(int width)
{
    if (QMenuBar* widget = GetWidget())
        widget->setGeometry(0, 0, width, GetHeight());
}
