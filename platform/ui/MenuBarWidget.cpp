#include "platform/ui/MenuBarWidget.h"

#include "platform/ui/WindowRecord.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace platform::ui {

namespace {

// The letter after the first '&' of a title, upper case, as Qt's bar reads it.
QChar MnemonicOf(const QString& text)
{
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    return amp >= 0 && amp + 1 < text.size() ? text[amp + 1].toUpper() : QChar();
}

} // namespace

MenuBarWidget::MenuBarWidget(QWidget* parent, WindowRecord* top) : QMenuBar(parent)
{
    setNativeMenuBar(false);
    if (top)
        top->menuBar = this;
}

bool MenuBarWidget::OpenByMnemonic(wchar_t letter)
{
    const QChar wanted(static_cast<char16_t>(letter));
    const QList<QAction*> titles = actions();
    if (std::none_of(titles.begin(), titles.end(),
                     [&](const QAction* a) { return a->isVisible() && MnemonicOf(a->text()) == wanted; }))
        return false;
    // The bar takes the keyboard first, so that it gives the keyboard back
    // to the control that had it once the menu is done.
    if (!HasKeyboard())
        ToggleKeyboard();
    QKeyEvent key(QEvent::KeyPress, static_cast<int>(letter), Qt::NoModifier, QString(wanted));
    keyPressEvent(&key);
    return true;
}

bool MenuBarWidget::HasKeyboard() const
{
    const QAction* title = activeAction();
    return title && (hasFocus() || (title->menu() && title->menu()->isVisible()));
}

void MenuBarWidget::ToggleKeyboard()
{
    // Qt's bar takes the keyboard, or gives it back, when Alt is pressed
    // and released alone over its window; the keyboard filter keeps those
    // keys from it, so it is told of them here. (The event of a modifier key
    // reports its modifiers as they are after the key: Alt down on the
    // press, up on the release.)
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QMenuBar::eventFilter(window(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QMenuBar::eventFilter(window(), &release);
}

void MenuBarWidget::paintEvent(QPaintEvent* e)
{
    QMenuBar::paintEvent(e);
    // Some styles mark a title only while its menu is open: the title the
    // keyboard rests on is drawn as an open one, so the user sees it.
    QAction* current = activeAction();
    if (!HasKeyboard() || !current || (current->menu() && current->menu()->isVisible()))
        return;
    QStyleOptionMenuItem option;
    initStyleOption(&option, current);
    option.rect = actionGeometry(current);
    option.state |= QStyle::State_Selected | QStyle::State_Sunken;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
}

MenuBarWidget* MenuBarOf(HWND top)
{
    WindowRecord* r = Lookup(top);
    QWidget* bar = r ? r->menuBar.data() : nullptr;
    return bar && bar->isVisible() ? static_cast<MenuBarWidget*>(bar) : nullptr;
}

} // namespace platform::ui
