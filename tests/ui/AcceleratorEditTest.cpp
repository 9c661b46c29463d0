// The accelerator edit: the combination typed last, shown in the text form,
// with keys from the layer's keyboard path (virtual keys of the physical key).
#include "TestSupport.h"

#include "common/GenericUtility/AcceleratorTable.h"
#include "platform/ui/Keyboard.h"
#include "ui/Control/AcceleratorEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

using testing_support::EnsureApp;
using namespace platform::ui;

namespace {

// One key going down or up, with the text the edit must show right after it.
struct KeyStep {
    UINT vk;
    bool down;
    const wchar_t* shown;
};

// Provides a shown top window with a focused edit in it. Tests either send Qt events to that edit
// through Send or create further edits under `top` and call OnKey on them.
class AcceleratorEditFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        top.Create(nullptr, RECT{0, 0, 200, 60});
        top.ShowWindow(true);
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{5, 5, 150, 25}, &top, 1200));
        edit.SetFocus();
    }
    // Destroying the top window takes its child edit with it.
    void TearDown() override { top.DestroyWindow(); }
    // A key as the keyboard gives it: override, press, release (each optional).
    void Send(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = {}, unsigned scan = 0)
    {
        QWidget* w = edit.GetWidget();
        // Qt offers a key as a shortcut override before the press itself, and a release has no
        // such step. sendEvent returns after the event is handled, so the text can be checked
        // straight away.
        if (type == QEvent::KeyPress) {
            QKeyEvent over(QEvent::ShortcutOverride, key, mods, scan, 0, 0, text);
            QApplication::sendEvent(w, &over);
        }
        // The native virtual key is passed as 0, which leaves the scan code as the only sign of
        // the physical key.
        QKeyEvent e(type, key, mods, scan, 0, 0, text);
        QApplication::sendEvent(w, &e);
    }
    CWnd top;
    Control::CAcceleratorEdit edit;
};

TEST_F(AcceleratorEditFixture, ShowsTheCombinationTypedLast)
{
    // The flags and key are those expected after the last step; key 0 means that only modifiers,
    // or nothing, were taken. While a key is held, the modifiers are followed: releasing Ctrl
    // before F5 turns Ctrl+Shift+F5 into Shift+F5. Once the key is up, the combination stays until
    // the next press, which is why Ctrl+K survives the release of Ctrl, and why Shift pressed
    // after K clears the K.
    const struct {
        const char* what;
        std::vector<KeyStep> steps;
        BYTE fVirt;
        WORD key;
    } cases[] = {
        {"Ctrl then K; releasing keeps it",
         {{VK_CONTROL, true, L"Ctrl+"},
          {'K', true, L"Ctrl+K"},
          {'K', false, L"Ctrl+K"},
          {VK_CONTROL, false, L"Ctrl+K"}},
         FVIRTKEY | FCONTROL,
         'K'},
        {"a new press starts anew",
         {{'K', true, L"K"}, {'K', false, L"K"}, {VK_SHIFT, true, L"Shift+"}, {VK_SHIFT, false, L""}},
         FVIRTKEY,
         0},
        {"modifiers in a fixed order and a named key",
         {{VK_SHIFT, true, L"Shift+"},
          {VK_CONTROL, true, L"Ctrl+Shift+"},
          {VK_F1 + 4, true, L"Ctrl+Shift+F5"},
          {VK_CONTROL, false, L"Shift+F5"},
          {VK_F1 + 4, false, L"Shift+F5"},
          {VK_SHIFT, false, L"Shift+F5"}},
         FVIRTKEY | FSHIFT,
         VK_F1 + 4},
        {"keys without a name show the modifiers only",
         {{VK_MENU, true, L"Alt+"}, {VK_LEFT, true, L"Alt+"}, {VK_SPACE, true, L"Alt+SPACE"}},
         FVIRTKEY | FALT,
         VK_SPACE},
        {"releasing a key that is not held keeps the held one",
         {{'A', true, L"A"}, {'B', true, L"B"}, {'A', false, L"B"}, {VK_CONTROL, true, L"Ctrl+B"}},
         FVIRTKEY | FCONTROL,
         'B'},
        // A code above a byte whose low byte is a letter is no letter.
        {"wide codes are no keys", {{VK_CONTROL, true, L"Ctrl+"}, {0x141, true, L"Ctrl+"}}, FVIRTKEY | FCONTROL, 0},
        {"lower-case codes are no virtual keys", {{'k', true, L""}}, FVIRTKEY, 0},
    };
    for (const auto& c : cases) {
        // A new edit for each case, so that no key left held by the last one counts in the next.
        Control::CAcceleratorEdit fresh;
        ASSERT_TRUE(fresh.Create(WS_CHILD | WS_VISIBLE, RECT{5, 30, 150, 50}, &top, 1201));
        for (const KeyStep& s : c.steps) {
            // Calls the handler directly, without Qt events, so these cases test the rules for
            // combinations alone. The path from the keyboard has its own test.
            fresh.OnKey(s.vk, s.down);
            EXPECT_EQ(fresh.GetWindowText(), s.shown) << c.what << ": " << s.vk << (s.down ? " down" : " up");
        }
        EXPECT_EQ(fresh.GetAccel().fVirt, c.fVirt) << c.what;
        EXPECT_EQ(fresh.GetAccel().key, c.key) << c.what;
        fresh.DestroyWindow();
    }
}

TEST_F(AcceleratorEditFixture, KeysComeThroughTheKeyboardPathAndAreNeverTyped)
{
    // Ctrl, then K with it.
    Send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(edit.GetWindowText(), L"Ctrl+");
    // With Ctrl held, K comes with the control character 0x0B as its text. An edit that typed its
    // input would insert it, so the text has to be made from the key.
    Send(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, QString(QChar(0x0B)), 45);
    Send(QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier, QString(QChar(0x0B)), 45);
    // The modifiers no longer include Ctrl at its own release. The text stays Ctrl+K because K was
    // released first.
    Send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(edit.GetWindowText(), L"Ctrl+K");

    // Shift+1: Qt reports '!', the physical key (scan code 10) is VK '1'.
    Send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    Send(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, QStringLiteral("!"), 10);
    EXPECT_EQ(edit.GetWindowText(), L"Shift+1");
    // Both keys are released before the next part; with Shift still held, the A below would show
    // as Shift+A.
    Send(QEvent::KeyRelease, Qt::Key_Exclam, Qt::ShiftModifier, QStringLiteral("!"), 10);
    Send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);

    // A letter alone is shown as its key, not typed; Alt with a letter opens nothing.
    Send(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), 38);
    // The event carries a lower-case "a", while the edit shows the name of the key, "A".
    EXPECT_EQ(edit.GetWindowText(), L"A");
    Send(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), 38);
    Send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    Send(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"), 41);
    EXPECT_EQ(edit.GetWindowText(), L"Alt+F");
    EXPECT_EQ(edit.GetAccel().fVirt, FVIRTKEY | FALT);
    EXPECT_EQ(edit.GetAccel().key, 'F');
}

// The settings' table becomes a layer table once the layer runs, so the
// shortcuts bound on the keyboard page reach WM_COMMAND.
TEST(AcceleratorTableHandle, TheSettingsTableDrivesTheLayersAccelerators)
{
    EnsureApp();
    // Records the id of every command that arrives and reports it as handled.
    struct Commands : CWnd {
        std::vector<int> ids;
        bool OnCommand(WPARAM w, LPARAM) override
        {
            ids.push_back(LOWORD(w));
            return true;
        }
    } top;
    top.Create(nullptr, RECT{0, 0, 100, 50});
    top.ShowWindow(true);
    GenericUtility::CAcceleratorTable table;
    // Only the modifier is given with each key; the ids are arbitrary but distinct, so the record
    // shows which shortcut fired.
    table.Set(FCONTROL, 'K', 33301);
    table.Set(FSHIFT, VK_F1 + 4, 33302);
    const HACCEL handle = table.GetHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->Entries().size(), 2u);
    SetWindowAccelerators(top.GetSafeHwnd(), handle);
    // The third key is K without Ctrl. It matches no entry, so it must not add an id.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        unsigned scan;
    } keys[] = {{Qt::Key_K, Qt::ControlModifier, 45}, {Qt::Key_F5, Qt::ShiftModifier, 71}, {Qt::Key_K, {}, 45}};
    for (const auto& k : keys) {
        // Override and press are both sent, as Qt does for a real key. The exact comparison below
        // also proves that the pair raises one command, not two.
        QKeyEvent over(QEvent::ShortcutOverride, k.key, k.mods, k.scan, 0, 0);
        QApplication::sendEvent(top.GetWidget(), &over);
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods, k.scan, 0, 0);
        QApplication::sendEvent(top.GetWidget(), &press);
    }
    EXPECT_EQ(top.ids, (std::vector<int>{33301, 33302}));
    // `table` is declared after `top` and so is destroyed before it; the window lets go of the
    // handle first.
    SetWindowAccelerators(top.GetSafeHwnd(), nullptr);
    top.DestroyWindow();
}

} // namespace
