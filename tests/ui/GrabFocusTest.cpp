// What the X server reports of a keyboard grab, read late (a popup such as a
// file dialog's name completion opened and closed before the program read
// it), on an X server of the test program's own: the window the keys were
// for stays active and its control keeps the focus.
#include "platform/ui/Window.h"
#include "platform/ui/X11Desktop.h"
#include "tests/support/PointerDisplay.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <memory>
#include <ostream>
#include <string>

using korvex_test::PointerDisplay;

namespace {

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Notes when a client message of its own comes back from the server: every
// event sent before it has been read by then.
class Marker : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_client_message_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE || event->data.data32[0] != kTag)
            return false;
        seen = true;
        return true;
    }
    static constexpr uint32_t kTag = 0x4b6f7276;
    bool seen = false;
};

void Send(xcb_connection_t* c, xcb_window_t window, const void* event)
{
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, static_cast<const char*>(event));
}

// The server's report of the focus leaving `from` for `to` in that mode,
// then the marker; returns once the program has taken it all in.
bool ReportFocusMove(xcb_window_t from, xcb_window_t to, uint8_t mode)
{
    xcb_connection_t* c = Connection();
    Marker marker;
    QCoreApplication::instance()->installNativeEventFilter(&marker);
    // Focus out and focus in share one layout.
    const auto focus = [&](uint8_t type, xcb_window_t window) {
        xcb_focus_in_event_t event{};
        event.response_type = type;
        event.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
        event.event = window;
        event.mode = mode;
        Send(c, window, &event);
    };
    focus(XCB_FOCUS_OUT, from);
    focus(XCB_FOCUS_IN, to);
    xcb_client_message_event_t tag{};
    tag.response_type = XCB_CLIENT_MESSAGE;
    tag.format = 32;
    tag.window = from;
    tag.type = XCB_ATOM_NONE;
    tag.data.data32[0] = Marker::kTag;
    Send(c, from, &tag);
    xcb_flush(c);
    const bool read = PointerDisplay::WaitFor([&] { return marker.seen; });
    QCoreApplication::instance()->removeNativeEventFilter(&marker);
    // The pass that read the reports handed what Qt made of them to the
    // widgets before it returned; once more for what that pass posted.
    QCoreApplication::processEvents();
    return read;
}

struct MoveCase {
    const char* name;
    uint8_t mode;
    bool moves; // whether the other window becomes the active one
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class GrabFocus : public korvex_test::PointerDisplayTest<::testing::TestWithParam<MoveCase>> {
protected:
    void SetUp() override
    {
        if (!display)
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        platform::ui::EnsureApplication();
        typing = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(typing.get());
        name = new QLineEdit;
        layout->addWidget(name);
        layout->addWidget(new QLineEdit);
        typing->setGeometry(100, 100, 300, 100);
        typing->show();
        other = std::make_unique<QWidget>();
        other->setGeometry(500, 100, 200, 100);
        other->show();
        name->setFocus();
        ASSERT_TRUE(PointerDisplay::WaitFor([&] { return typing->isVisible() && other->isVisible(); }));
        ASSERT_TRUE(platform::ui::GiveKeyboardOnServer(typing.get()));
        ASSERT_TRUE(PointerDisplay::WaitFor([&] { return typing->isActiveWindow() && name->hasFocus(); }));
    }
    void TearDown() override
    {
        other.reset();
        typing.reset();
    }

    std::unique_ptr<QWidget> typing, other;
    QLineEdit* name = nullptr;
};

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
