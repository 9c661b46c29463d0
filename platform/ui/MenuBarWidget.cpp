#include "platform/ui/MenuBarWidget.h"

#include "platform/ui/WindowRecord.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {

// The letter after the first '&' of a title, upper case, as Qt's bar reads it.
QChar MnemonicOf(const QString& text)
{
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    return amp >= 0 && amp + 1 < text.size() ? text[amp + 1].toUpper() : QChar();
}

// The menu's style for as long as it shows: its own, letting a greyed item be
// highlighted, as the desktop's menus do (Fusion refuses).
class GreyedHighlightStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // The style draws a greyed item without its highlight: it is drawn
        // highlighted, its text still grey.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuItem && item && (item->state & State_Selected) && !(item->state & State_Enabled)) {
            QStyleOptionMenuItem shown(*item);
            shown.state |= State_Enabled;
            shown.palette.setBrush(QPalette::HighlightedText, item->palette.brush(QPalette::Disabled, QPalette::Text));
            QProxyStyle::drawControl(element, &shown, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

void AllowGreyedHighlight(QMenu& menu)
{
    if (menu.style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, &menu))
        return;
    auto* style = new GreyedHighlightStyle(QStyleFactory::create(menu.style()->name()));
    style->setParent(&menu);
    menu.setStyle(style);
    QObject::connect(&menu, &QMenu::aboutToHide, style, [&menu, style] {
        // Back to the application's style, which may have changed meanwhile.
        menu.setStyle(nullptr);
        style->deleteLater();
    });
}

// Moves the highlight to the item as the arrow keys do: a submenu stays shut.
void StepHighlightTo(QMenu& menu, QAction* item)
{
    for (qsizetype steps = menu.actions().size(); steps > 0 && menu.activeAction() != item; --steps) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(&menu, &down);
    }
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

bool HighlightByMnemonic(QMenu& menu, const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    if (key.type() != QEvent::KeyPress || key.text().size() != 1 ||
        (mods != Qt::NoModifier && mods != Qt::AltModifier && mods != Qt::ShiftModifier))
        return false;
    const QChar letter = key.text().at(0).toUpper();
    const QList<QAction*> items = menu.actions();
    std::vector<qsizetype> named;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i]->isVisible() && !items[i]->isSeparator() && MnemonicOf(items[i]->text()) == letter)
            named.push_back(i);
    if (named.empty() || (named.size() == 1 && items[named.front()]->isEnabled()))
        return false;
    const qsizetype current = items.indexOf(menu.activeAction());
    const auto after = std::find_if(named.begin(), named.end(), [&](qsizetype i) { return i > current; });
    QAction* next = items[after == named.end() ? named.front() : *after];
    if (!next->isEnabled())
        AllowGreyedHighlight(menu);
    StepHighlightTo(menu, next);
    return true;
}

MenuBarWidget* MenuBarOf(HWND top)
{
    WindowRecord* r = Lookup(top);
    QWidget* bar = r ? r->menuBar.data() : nullptr;
    return bar && bar->isVisible() ? static_cast<MenuBarWidget*>(bar) : nullptr;
}

} // namespace platform::ui
