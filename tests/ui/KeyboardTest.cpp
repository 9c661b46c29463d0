// The keyboard path: virtual-key codes from the physical key, one delivery
// per key, pre-translation, accelerators, and no Qt shortcut past the loop.
#include "TestSupport.h"

#include "platform/ui/Keyboard.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

using testing_support::EnsureApp;

TEST(Keyboard, VirtualKeysComeFromThePhysicalKey)
{
    // Qt reports the shifted symbol; the scan code names the key.
    const struct {
        int qtKey;
        unsigned scan;
        bool keypad;
        UINT vk;
    } cases[] = {
        {Qt::Key_Exclam, 10, false, '1'},     // Shift+1
        {Qt::Key_ParenRight, 19, false, '0'}, // Shift+0
        {Qt::Key_Underscore, 20, false, VK_OEM_MINUS},
        {Qt::Key_Plus, 21, false, VK_OEM_PLUS}, // Shift+=
        {Qt::Key_Colon, 47, false, VK_OEM_1},
        {Qt::Key_QuoteDbl, 48, false, VK_OEM_7},
        {Qt::Key_Less, 59, false, VK_OEM_COMMA},
        {Qt::Key_Question, 61, false, VK_OEM_2},
        {Qt::Key_BraceLeft, 34, false, VK_OEM_4},
        {Qt::Key_A, 38, false, 'A'},
        {Qt::Key_S, 39, false, 'S'},
        {Qt::Key_F1, 67, false, VK_F1},
        {Qt::Key_F12, 96, false, VK_F1 + 11},
        {Qt::Key_Escape, 9, false, VK_ESCAPE},
        {Qt::Key_Return, 36, false, VK_RETURN},
        {Qt::Key_Backtab, 23, false, VK_TAB},
        {Qt::Key_Left, 113, false, VK_LEFT},
        {Qt::Key_Delete, 119, false, VK_DELETE},
        {Qt::Key_5, 84, true, VK_NUMPAD0 + 5}, // keypad keys keep their own codes
        {Qt::Key_Minus, 82, true, VK_SUBTRACT},
        {Qt::Key_7, 0, false, '7'}, // no scan code (offscreen): Qt's key
        {Qt::Key_Period, 0, false, VK_OEM_PERIOD},
        {Qt::Key_unknown, 0, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ui::VirtualKeyFromKey(c.qtKey, c.scan, c.keypad), c.vk) << c.qtKey << " scan " << c.scan;
}

namespace {

class KeyWnd : public CWnd {
public:
    std::vector<std::string> log;
    UINT swallowInPreTranslate = 0;
    std::vector<WPARAM> commands;

protected:
    bool PreTranslateMessage(MSG* msg) override
    {
        return msg->message == WM_KEYDOWN && msg->wParam == swallowInPreTranslate;
    }
    void OnKeyDown(UINT vk, UINT, UINT) override { log.push_back("down " + std::to_string(vk)); }
    void OnKeyUp(UINT vk, UINT, UINT) override { log.push_back("up " + std::to_string(vk)); }
    void OnChar(UINT ch, UINT, UINT) override { log.push_back("char " + std::to_string(ch)); }
    bool OnCommand(WPARAM w, LPARAM) override
    {
        commands.push_back(w);
        return true;
    }
};

void Key(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text, unsigned scan)
{
    // Shortcut override first, as Qt sends it before a key press.
    if (type == QEvent::KeyPress) {
        QKeyEvent over(QEvent::ShortcutOverride, key, mods, scan, 0, 0, text);
        QApplication::sendEvent(w, &over);
    }
    QKeyEvent e(type, key, mods, scan, 0, 0, text);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(Keyboard, EachKeyIsDeliveredOnceAsMessagesAndQtShortcutsNeverFire)
{
    EnsureApp();
    KeyWnd top;
    top.Create(nullptr, RECT{0, 0, 100, 100});
    KeyWnd child;
    child.Create(&top, RECT{0, 0, 50, 50}, 3);
    int fired = 0;
    auto* action = new QAction(top.GetWidget());
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    action->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(action, &QAction::triggered, [&] { ++fired; });
    top.GetWidget()->addAction(action);

    QWidget* w = child.GetWidget();
    Key(w, QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, "!", 10);
    Key(w, QEvent::KeyRelease, Qt::Key_Exclam, Qt::ShiftModifier, "!", 10);
    EXPECT_EQ(child.log, (std::vector<std::string>{"down 49", "char 33", "up 49"}));
    EXPECT_TRUE(top.log.empty()); // the parent does not get it again

    // The parent's pre-translation sees the key first and may take it.
    child.log.clear();
    top.swallowInPreTranslate = 'Q';
    Key(w, QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q", 24);
    EXPECT_TRUE(child.log.empty());

    // Accelerators of the top-level window become WM_COMMAND with high word 1.
    const CAcceleratorTable table({ACCEL{FVIRTKEY | FCONTROL, 'S', 32771}});
    platform::ui::SetWindowAccelerators(top.GetSafeHwnd(), &table);
    Key(w, QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "\x13", 39);
    ASSERT_EQ(top.commands.size(), 1u);
    EXPECT_EQ(top.commands[0], MAKEWPARAM(32771, 1));
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(child.log.empty());

    // A disabled window gets no keys.
    top.EnableWindow(false);
    Key(w, QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b", 56);
    EXPECT_TRUE(child.log.empty());
    top.EnableWindow(true);
}

// A key aimed at a window the accelerators' window owns (a dialog, the option
// sheet) stays that window's, whether the owner's table runs in the loop or
// in the owner's own pre-translation; the owner's keys still translate.
TEST(Keyboard, AnOwnersAcceleratorsLeaveTheKeysOfTheWindowsItOwns)
{
    EnsureApp();
    struct Owner : KeyWnd {
        const CAcceleratorTable* preTranslated = nullptr;
        bool PreTranslateMessage(MSG* msg) override
        {
            return TranslateAccelerator(GetSafeHwnd(), preTranslated, msg) || KeyWnd::PreTranslateMessage(msg);
        }
    };
    const CAcceleratorTable table({ACCEL{FVIRTKEY | FCONTROL, 'O', 57601}});
    for (const bool inLoop : {true, false}) {
        SCOPED_TRACE(inLoop ? "loop table" : "pre-translation");
        Owner owner;
        owner.Create(nullptr, RECT{0, 0, 100, 100});
        KeyWnd owned;
        owned.Create(nullptr, RECT{0, 0, 80, 80});
        owned.SetOwner(&owner);
        KeyWnd edit;
        edit.Create(&owned, RECT{0, 0, 50, 20}, 3);
        if (inLoop)
            platform::ui::SetWindowAccelerators(owner.GetSafeHwnd(), &table);
        else
            owner.preTranslated = &table;

        Key(edit.GetWidget(), QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, "\x0f", 32);
        EXPECT_TRUE(owner.commands.empty());
        EXPECT_EQ(edit.log, std::vector<std::string>{"down 79"});
        Key(owner.GetWidget(), QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, "\x0f", 32);
        EXPECT_EQ(owner.commands, std::vector<WPARAM>{MAKEWPARAM(57601, 1)});

        platform::ui::SetWindowAccelerators(owner.GetSafeHwnd(), nullptr);
        owned.DestroyWindow();
        owner.DestroyWindow();
    }
}
