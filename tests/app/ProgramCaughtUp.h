// Whether the program has read the events the window system sent it so far,
// asked as a window manager asks (_NET_WM_PING): a row that checks what the
// program did with a change checks once this holds, and a wrong result fails
// at once instead of running out a wait.
#pragma once

#include "DesktopFixture.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace desktop_test {

inline xcb_atom_t Atom(xcb_connection_t* c, const std::string& name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The program answers a ping in turn with its other events. A program behind
// on its events takes in only the last of several sizes of a window, as the
// toolkit merges them; a person sees the window drawn at a size before going
// on from it.
inline bool ProgramCaughtUp(const std::string& window)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS"), ping = Atom(c, "_NET_WM_PING");
    static uint32_t serial = 0;
    const uint32_t stamp = ++serial;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(std::stoul(window));
    message.type = protocols;
    message.data.data32[0] = ping;
    message.data.data32[1] = stamp;
    message.data.data32[2] = message.window;
    xcb_send_event(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    const bool answered = WaitFor([&] {
        bool seen = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                seen = seen || (m->type == protocols && m->data.data32[0] == ping && m->data.data32[1] == stamp);
            }
            std::free(e);
        }
        return seen;
    });
    xcb_disconnect(c);
    return answered;
}

// Whether the program has also done what it does a turn after it reads
// events: it draws what they changed, and asks the manager for what they
// call for. The second ping is read in a later turn than the first.
inline bool ProgramTurnedOver(const std::string& window) { return ProgramCaughtUp(window) && ProgramCaughtUp(window); }

} // namespace desktop_test
