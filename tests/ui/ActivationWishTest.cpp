// A window the program asked to take the keyboard, asked for again before the
// program has read the X server's answer, on a server of the test program's
// own: the keyboard stays where the person moved it meanwhile.
#include "TwoWindowFocus.h"
#include "platform/ui/KeyboardOwner.h"
#include "tests/support/ChildProgram.h"

#include <QCoreApplication>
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

} // namespace
