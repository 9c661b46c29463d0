// The menu bar of a window of the layer (a frame's own bar, a strip in a
// dialog) and how the keyboard reaches it (internal to the layer). The
// keyboard filter hands the bar of the key's top-level window Alt+mnemonic,
// F10 and a lone Alt; once the bar or one of its menus has the keyboard,
// Qt's bar and menus take the keys themselves (arrows between titles and
// items, Return, the items' mnemonics, Esc closing the menu, then leaving
// the bar), so a key meant for a menu never reaches the window.
#pragma once

#include "platform/ui/Window.h"

#include <QMenuBar>

class QKeyEvent;
class QMenu;

namespace platform::ui {

class MenuBarWidget : public QMenuBar {
public:
    // The bar of the top-level window whose record is top.
    MenuBarWidget(QWidget* parent, WindowRecord* top);

    // Opens the menu whose title has the mnemonic letter (upper case), its
    // first item highlighted, the bar keeping the keyboard until the menu is
    // done. False when no title has it.
    bool OpenByMnemonic(wchar_t letter);
    // Moves the keyboard to the bar, its first title highlighted, or from
    // the bar back to the control that had it.
    void ToggleKeyboard();
    // Whether the keyboard is with the bar, a title highlighted, or with one
    // of its menus (which takes the focus once an item is chosen by a key).
    bool HasKeyboard() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A letter typed into an open menu (popup menus too) that names a greyed
// item or more than one item: the next of them after the highlighted item is
// highlighted, a greyed one too, a submenu without opening it, and nothing is
// chosen, so the next press of the letter moves on. A letter of one enabled
// item is left to Qt's menu, which chooses it. True when the key was taken.
bool HighlightByMnemonic(QMenu& menu, const QKeyEvent& key);

// The bar of a top-level window while it shows; none without one.
MenuBarWidget* MenuBarOf(HWND top);

} // namespace platform::ui
