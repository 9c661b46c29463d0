// What the X server reports of a keyboard grab, read late (a popup such as a
// file dialog's name completion opened and closed before the program read
// it), on an X server of the test program's own: the window the keys were
// for stays active and its control keeps the focus.
#include "TwoWindowFocus.h"

#include <ostream>
#include <string>

namespace {

using focus_test::PointerDisplay;

// The server's report of the focus leaving `from` for `to` in that mode;
// returns once the program has taken it in.
bool ReportFocusMove(xcb_window_t from, xcb_window_t to, uint8_t mode)
{
    xcb_connection_t* c = focus_test::Connection();
    // Focus out and focus in share one layout.
    const auto focus = [&](uint8_t type, xcb_window_t window) {
        xcb_focus_in_event_t event{};
        event.response_type = type;
        event.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
        event.event = window;
        event.mode = mode;
        focus_test::Send(c, window, &event);
    };
    focus(XCB_FOCUS_OUT, from);
    focus(XCB_FOCUS_IN, to);
    return focus_test::TakeInAllSent(from);
}

struct MoveCase {
    const char* name;
    uint8_t mode;
    bool moves; // whether the other window becomes the active one
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

using GrabFocus = focus_test::TwoWindows<::testing::TestWithParam<MoveCase>>;

TEST_P(GrabFocus, OnlyARealMoveOfTheKeyboardChangesTheActiveWindow)
{
    const MoveCase& c = GetParam();
    ASSERT_TRUE(
        ReportFocusMove(static_cast<xcb_window_t>(typing->winId()), static_cast<xcb_window_t>(other->winId()), c.mode))
        << "the reports never arrived";
    if (c.moves) {
        EXPECT_TRUE(PointerDisplay::WaitFor([&] { return other->isActiveWindow(); }));
        return;
    }
    EXPECT_TRUE(typing->isActiveWindow());
    EXPECT_FALSE(other->isActiveWindow());
    EXPECT_TRUE(name->hasFocus()) << "the name field lost the focus";
}

INSTANTIATE_TEST_SUITE_P(Reports, GrabFocus,
                         ::testing::Values(MoveCase{"AGrabBegins", XCB_NOTIFY_MODE_GRAB, false},
                                           MoveCase{"AGrabEnds", XCB_NOTIFY_MODE_UNGRAB, false},
                                           MoveCase{"TheFocusMoves", XCB_NOTIFY_MODE_NORMAL, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
