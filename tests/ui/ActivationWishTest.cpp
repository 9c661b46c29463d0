// Who has the keyboard, on a server of the test program's own. A window the
// program asked to take the keyboard, asked for again before the program has
// read the X server's answer: the keyboard stays where the person moved it
// meanwhile, unless the window it went to goes with it. Keys typed ahead
// for a box go on once a key reaches the box. Keys typed right after a
// command that showed a tool window (and maybe then a box) go to the window
// the command gave the keyboard, wherever the server still sends them.
#include "TwoWindowFocus.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/KeyboardOwner.h"
#include "platform/ui/Resource.h"
#include "tests/support/ChildProgram.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <string>

namespace {

using focus_test::PointerDisplay;
using focus_test::ServerFocus;

// Moves the keyboard to the window as a click of the person's does, from
// another client, without the program reading anything meanwhile.
bool PersonFocuses(const QWidget* window)
{
    return korvex_test::RunProgram("/usr/bin/env",
                                   {"xdotool", "windowfocus", "--sync", std::to_string(window->winId())})
               .code == 0;
}

using ActivationWish = focus_test::TwoWindows<::testing::Test>;

// The program asks for the other window and carries the wish out; before it
// has read the server's answer the person moves the keyboard back, and the
// program, still taking the other window for inactive, asks for it again (a
// control of it given the focus). The keyboard stays where the person put it.
TEST_F(ActivationWish, AWishAskedAgainBeforeTheAnswerLeavesTheKeyboardWhereThePersonMovedIt)
{
    ASSERT_TRUE(PointerDisplay::WaitFor([&] { return other->windowHandle()->isExposed(); }));
    // Queued wishes are carried out; nothing the server sent is read.
    const auto carryOutWishes = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); };
    platform::ui::RequestActivation(other.get());
    carryOutWishes();
    ASSERT_EQ(ServerFocus(), other->winId()) << "the wish was not carried out";
    ASSERT_TRUE(PersonFocuses(typing.get()));
    ASSERT_FALSE(other->isActiveWindow()) << "the program read the answer already";
    platform::ui::RequestActivation(other.get());
    carryOutWishes();
    ASSERT_TRUE(focus_test::TakeInAllSent(static_cast<xcb_window_t>(typing->winId())));
    EXPECT_EQ(ServerFocus(), typing->winId()) << "the keyboard was taken back from where the person moved it";
    EXPECT_TRUE(PointerDisplay::WaitFor([&] { return typing->isActiveWindow() && name->hasFocus(); }));
}

// A box that opens over a window of the layer while keys are typed: the keys
// the held window reads are kept for the box until it has the keyboard. A
// key that reaches the box itself shows that the server gave it the
// keyboard, whatever Qt takes for the active window (here the other window,
// which had it last as far as Qt has read): the keys typed before go on at
// once, in order, and that one after them.
TEST_F(ActivationWish, AKeyThatReachesABoxSendsOnTheKeysTypedAheadForIt)
{
    platform::ui::ResourceFile resources;
    std::string error;
    ASSERT_TRUE(resources.Parse(R"(dialog 1 0 0 120 40 "box"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control Edit 100 7 7 60 12 "" WS_TABSTOP|WS_BORDER
end
)",
                                &error))
        << error;
    CWnd owner;
    ASSERT_TRUE(owner.Create(nullptr, RECT{100, 300, 300, 400}, 0, L"owner"));
    owner.ShowWindow(true);
    // A key as the server sends it: to the window it gives the keys to.
    const auto keyTo = [](QWidget* to, int key, const QString& text, unsigned scan) {
        for (const QEvent::Type t : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(t, key, Qt::NoModifier, scan, 0, 0, text);
            QCoreApplication::sendEvent(to, &e);
        }
    };
    std::wstring typed;
    platform::ui::SetDialogDriver([&](CDialog& box) {
        QWidget* window = box.GetWidget()->window();
        ASSERT_TRUE(PointerDisplay::WaitFor([&] { return window->isActiveWindow(); }))
            << "the box never had the keyboard";
        ASSERT_TRUE(platform::ui::GiveKeyboardOnServer(other.get()));
        ASSERT_TRUE(PointerDisplay::WaitFor([&] { return other->isActiveWindow(); }));
        CWnd* edit = box.GetDlgItem(100);
        keyTo(owner.GetWidget(), Qt::Key_A, "a", 38);
        keyTo(edit->GetWidget(), Qt::Key_B, "b", 56);
        PointerDisplay::WaitFor([&] { return edit->GetWindowText() == L"ab"; });
        typed = edit->GetWindowText();
    });
    CDialog box(0, &owner);
    box.UseTemplate(resources.FindDialog(1));
    box.DoModal();
    platform::ui::SetDialogDriver({});
    EXPECT_EQ(typed, L"ab") << "the keys typed ahead waited for Qt to take the box for the active window";
}

// A key as the server sends it: to the window it gives the keys to.
void KeyTo(CWnd* to, int key, const QString& text, unsigned scan)
{
    for (const QEvent::Type t : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(t, key, Qt::NoModifier, scan, 0, 0, text);
        QCoreApplication::sendEvent(to->GetWidget(), &e);
    }
}

// Windows of the layer with a field each: `first` has the keyboard; a
// command shows `tool` (hidden till then), and may then open a box.
// (One suite: the application stays with the suite's server.)
class CommandWindows {
public:
    static constexpr UINT kFirst = 1, kTool = 2, kBox = 3, kField = 100;

    CommandWindows()
    {
        std::string error;
        made = resources.Parse(R"(dialog 1 0 0 120 40 "first"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU|WS_VISIBLE
  control Edit 100 7 7 60 12 "" WS_TABSTOP|WS_BORDER
end
dialog 2 0 0 120 40 "tool"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control Edit 100 7 7 60 12 "" WS_TABSTOP|WS_BORDER
end
dialog 3 0 0 120 40 "box"
  font "MS UI Gothic" 9
  style WS_CAPTION|WS_SYSMENU
  control Edit 100 7 7 60 12 "" WS_TABSTOP|WS_BORDER
end
)",
                               &error);
        platform::ui::SetResources(&resources);
        made = made && first.Create(kFirst) && tool.Create(kTool, &first);
        QWidget* window = made ? Window() : nullptr;
        made = made && PointerDisplay::WaitFor([&] { return window->windowHandle()->isExposed(); }) &&
               platform::ui::GiveKeyboardOnServer(window) &&
               PointerDisplay::WaitFor([&] { return window->isActiveWindow(); });
    }
    ~CommandWindows()
    {
        platform::ui::SetDialogDriver({});
        tool.DestroyWindow();
        first.DestroyWindow();
        platform::ui::SetResources(nullptr);
    }

    QWidget* Window() { return first.GetWidget()->window(); }
    static CWnd* Field(CDialog& d) { return d.GetDlgItem(kField); }
    static std::wstring Text(CDialog& d) { return Field(d)->GetWindowText(); }

    bool made = false;
    platform::ui::ResourceFile resources;
    CDialog first, tool;
};

// The command shows the tool window and gives it the keyboard; keys typed
// after it reach the window that had it, the server not having moved the
// keyboard yet. They are the tool window's, in order.
TEST_F(ActivationWish, KeysTypedAfterAToolWindowShowsAreTheToolWindows)
{
    CommandWindows w;
    ASSERT_TRUE(w.made);
    CDialog &first = w.first, &tool = w.tool;
    tool.ShowWindow(true);
    KeyTo(CommandWindows::Field(first), Qt::Key_A, "a", 38);
    KeyTo(CommandWindows::Field(first), Qt::Key_B, "b", 56);
    PointerDisplay::WaitFor([&] { return CommandWindows::Text(tool) == L"ab"; });
    EXPECT_EQ(CommandWindows::Text(tool), L"ab");
    EXPECT_EQ(CommandWindows::Text(first), L"") << "the keys went to the window the command took the keyboard from";
}

// The command shows the tool window and then opens a box. A window manager
// gives the tool window the keyboard on its way: keys reaching it or the
// window the box holds, typed once the program has read that, are the box's,
// in the order typed.
TEST_F(ActivationWish, KeysTypedAfterAToolWindowAndABoxAreTheBoxs)
{
    CommandWindows w;
    ASSERT_TRUE(w.made);
    CDialog &first = w.first, &tool = w.tool;
    QWidget* toolWindow = tool.GetWidget()->window();
    // The keys go as soon as the program has read the tool window's focus,
    // before it reads anything the server sent after.
    bool read = false;
    const QMetaObject::Connection typing =
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [&](QWindow* to) {
            if (read || to != toolWindow->windowHandle())
                return;
            read = true;
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    KeyTo(CommandWindows::Field(tool), Qt::Key_C, "c", 54);
                    KeyTo(CommandWindows::Field(first), Qt::Key_D, "d", 40);
                    KeyTo(CommandWindows::Field(tool), Qt::Key_E, "e", 26);
                },
                Qt::QueuedConnection);
        });
    std::wstring typed;
    platform::ui::SetDialogDriver([&](CDialog& box) {
        PointerDisplay::WaitFor([&] { return CommandWindows::Text(box) == L"cde"; });
        typed = CommandWindows::Text(box);
    });
    tool.ShowWindow(true);
    // The manager's move, on the server before the box shows; the program
    // reads it only once the box was asked for. (A round trip first: the
    // tool window is on the screen.)
    ServerFocus();
    ASSERT_TRUE(PersonFocuses(toolWindow));
    CDialog box(CommandWindows::kBox, &first);
    box.DoModal();
    QObject::disconnect(typing);
    EXPECT_TRUE(read) << "the program never read that the tool window had the keyboard";
    EXPECT_EQ(typed, L"cde");
    EXPECT_EQ(CommandWindows::Text(tool), L"") << "keys went to the tool window shown on the way to the box";
}

// Where the person moves the keyboard before the window asked for has it
// (a manager's key, another program), the keys typed there stay there.
TEST_F(ActivationWish, KeysTypedWhereThePersonMovedTheKeyboardStayThere)
{
    CommandWindows w;
    ASSERT_TRUE(w.made);
    CDialog &first = w.first, &tool = w.tool;
    QWidget* window = w.Window();
    QWidget* toolWindow = tool.GetWidget()->window();
    tool.ShowWindow(true);
    ASSERT_TRUE(PointerDisplay::WaitFor([&] { return toolWindow->isActiveWindow(); }));
    ASSERT_TRUE(PersonFocuses(window));
    ASSERT_TRUE(PointerDisplay::WaitFor([&] { return window->isActiveWindow(); }));
    // The program asks for the tool window again and carries the wish out;
    // the person moves the keyboard back before the program read the answer.
    platform::ui::RequestActivation(toolWindow);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ASSERT_TRUE(PersonFocuses(window));
    ASSERT_TRUE(focus_test::TakeInAllSent(static_cast<xcb_window_t>(window->winId())));
    ASSERT_TRUE(PointerDisplay::WaitFor([&] { return window->isActiveWindow(); }));
    KeyTo(CommandWindows::Field(first), Qt::Key_F, "f", 41);
    QCoreApplication::processEvents();
    EXPECT_EQ(CommandWindows::Text(first), L"f");
    EXPECT_EQ(CommandWindows::Text(tool), L"");
}

// A box has the keyboard, and the program asks for it once more: the server
// moves nothing and says nothing, so the wish stays unanswered. The person
// clicks a tool window beside the box (the keyboard goes there) and its
// button closes it before the program has read that. The window going with
// the keyboard hands it back to the box: else the server leaves it on the
// root and the box takes no key.
TEST_F(ActivationWish, AToolWindowGoingWithTheKeyboardHandsItToTheBoxAskedForBefore)
{
    CommandWindows w;
    ASSERT_TRUE(w.made);
    CDialog& tool = w.tool;
    QWidget* toolWindow = tool.GetWidget()->window();
    xcb_window_t focusAfter = XCB_NONE, boxWindow = XCB_NONE;
    platform::ui::SetDialogDriver([&](CDialog& box) {
        QWidget* window = box.GetWidget()->window();
        boxWindow = static_cast<xcb_window_t>(window->winId());
        ASSERT_TRUE(PointerDisplay::WaitFor([&] { return window->isActiveWindow(); }))
            << "the box never had the keyboard";
        tool.ShowWindow(true);
        ASSERT_TRUE(PointerDisplay::WaitFor([&] { return toolWindow->windowHandle()->isExposed(); }));
        platform::ui::RequestActivation(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        ASSERT_TRUE(PersonFocuses(toolWindow));
        tool.ShowWindow(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        focusAfter = ServerFocus();
    });
    CDialog box(CommandWindows::kBox, &w.first);
    box.DoModal();
    EXPECT_EQ(focusAfter, boxWindow) << "the keyboard did not go back to the box";
}

} // namespace
