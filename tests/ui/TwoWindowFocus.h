// Two windows of the test program on an X server of its own, the first with
// the keyboard, and what the server says of the keyboard, read as the program
// reads it.
#pragma once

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

#include <cstdlib>
#include <memory>

namespace focus_test {

using korvex_test::PointerDisplay;

inline xcb_connection_t* Connection()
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

inline void Send(xcb_connection_t* c, xcb_window_t window, const void* event)
{
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, static_cast<const char*>(event));
}

// Sends the marker through the window and returns once the program has read
// it, and so every event the server sent before, and done what it made of them.
inline bool TakeInAllSent(xcb_window_t via)
{
    xcb_connection_t* c = Connection();
    Marker marker;
    QCoreApplication::instance()->installNativeEventFilter(&marker);
    xcb_client_message_event_t tag{};
    tag.response_type = XCB_CLIENT_MESSAGE;
    tag.format = 32;
    tag.window = via;
    tag.type = XCB_ATOM_NONE;
    tag.data.data32[0] = Marker::kTag;
    Send(c, via, &tag);
    xcb_flush(c);
    const bool read = PointerDisplay::WaitFor([&] { return marker.seen; });
    QCoreApplication::instance()->removeNativeEventFilter(&marker);
    // The pass that read the reports handed what Qt made of them to the
    // widgets before it returned; once more for what that pass posted.
    QCoreApplication::processEvents();
    return read;
}

// The window the X server gives the keys to now.
inline xcb_window_t ServerFocus()
{
    xcb_connection_t* c = Connection();
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return reply ? reply->focus : XCB_NONE;
}

// A window with two fields, the first of which has the keyboard, and another window.
template <class Base>
class TwoWindows : public korvex_test::PointerDisplayTest<Base> {
protected:
    void SetUp() override
    {
        if (!this->display)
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

} // namespace focus_test
