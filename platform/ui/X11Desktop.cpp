#include "platform/ui/X11Desktop.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform::ui {

namespace {

// How long a window manager may take to say what frame it would give a window.
constexpr auto kFrameAnswerGuard = std::chrono::milliseconds(1000);
constexpr auto kFrameAnswerPoll = std::chrono::milliseconds(2);

xcb_connection_t* Connection()
{
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c)
{
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    static std::map<std::string, xcb_atom_t> known;
    if (const auto it = known.find(name); it != known.end())
        return it->second;
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    if (atom != XCB_ATOM_NONE)
        known.emplace(name, atom);
    return atom;
}

// The 32-bit items of a property; empty when it is missing or of another type.
std::vector<uint32_t> Items(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr), &std::free);
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

// A manager announces itself with a window that names itself (a manager
// that is gone may leave the root's entry behind); 0 without one.
xcb_window_t ManagerCheckWindow(xcb_connection_t* c)
{
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<uint32_t> named = Items(c, Root(c), check, XCB_ATOM_WINDOW);
    return !named.empty() && Items(c, named.front(), check, XCB_ATOM_WINDOW) == named ? named.front() : 0;
}

bool ManagerRunning(xcb_connection_t* c) { return ManagerCheckWindow(c) != 0; }

bool ManagerSupports(xcb_connection_t* c, xcb_atom_t atom)
{
    const std::vector<uint32_t> supported = Items(c, Root(c), Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), atom) != supported.end();
}

std::optional<QMargins> Extents(xcb_connection_t* c, xcb_window_t window)
{
    const std::vector<uint32_t> e = Items(c, window, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (e.size() != 4)
        return std::nullopt;
    // left, right, top, bottom
    return QMargins(static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]), static_cast<int>(e[3]));
}

} // namespace

std::optional<QMargins> WindowManagerFrame(QWidget* top)
{
    xcb_connection_t* c = Connection();
    if (!c || !top || !ManagerRunning(c))
        return std::nullopt;
    // The manager answers for a native window: one is made where Qt has
    // none yet, so that the frame is the same before and after.
    const auto window = static_cast<xcb_window_t>(top->winId());
    if (std::optional<QMargins> known = Extents(c, window))
        return known;
    // A window the manager did not answer for is not asked again: each
    // question would hold the program for the whole guard.
    static std::set<xcb_window_t> unanswered;
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (unanswered.count(window) || !ManagerSupports(c, request))
        return std::nullopt;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    const auto end = std::chrono::steady_clock::now() + kFrameAnswerGuard;
    while (std::chrono::steady_clock::now() < end) {
        if (std::optional<QMargins> answer = Extents(c, window))
            return answer;
        std::this_thread::sleep_for(kFrameAnswerPoll);
    }
    unanswered.insert(window);
    return std::nullopt;
}

bool NoWindowManager() { return Connection() && !WindowManagerId(); }

namespace {

// The manager last found, asked of the server again once the root's
// announcement changes (Qt watches the root's properties) and at least each
// second (a manager that died leaves its announcement behind): the frame of
// each window is measured against it.
struct KnownManager {
    bool known = false;
    xcb_window_t window = 0;
    std::chrono::steady_clock::time_point at;
};
KnownManager g_manager;

// The frame a manager last gave each window in the normal state: a manager
// that goes away leaves empty extents behind.
std::map<xcb_window_t, QMargins> g_lastFrames;

void NoteFrame(xcb_connection_t* c, xcb_window_t window)
{
    const std::optional<QMargins> frame = Extents(c, window);
    QWidget* top = QWidget::find(static_cast<WId>(window));
    if (!frame || frame->isNull() || !top || !top->isWindow())
        return;
    const MaximisedDirections sides = ManagerMaximised(top);
    if (!sides.horizontal && !sides.vertical && !(top->windowState() & Qt::WindowFullScreen))
        g_lastFrames[window] = *frame;
}

// Watches the root's announcement of a manager and the frames it gives.
class AnnouncementFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        xcb_connection_t* c = Connection();
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        if (c && notify->atom == Atom(c, "_NET_SUPPORTING_WM_CHECK"))
            g_manager.known = false;
        else if (c && notify->atom == Atom(c, "_NET_FRAME_EXTENTS"))
            NoteFrame(c, notify->window);
        return false;
    }
};

} // namespace

std::optional<QMargins> LastManagerFrame(QWidget* top)
{
    const auto known = top && top->internalWinId() ? g_lastFrames.find(static_cast<xcb_window_t>(top->internalWinId()))
                                                   : g_lastFrames.end();
    return known != g_lastFrames.end() ? std::optional<QMargins>(known->second) : std::nullopt;
}

unsigned long WindowManagerId()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return 0;
    static const bool watching = [] {
        QCoreApplication::instance()->installNativeEventFilter(new AnnouncementFilter);
        return true;
    }();
    (void)watching;
    const auto now = std::chrono::steady_clock::now();
    if (!g_manager.known || now - g_manager.at > std::chrono::seconds(1))
        g_manager = KnownManager{true, ManagerCheckWindow(c), now};
    return g_manager.window;
}

std::vector<unsigned long> StackingOrder()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return {};
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> reply(
        xcb_query_tree_reply(c, xcb_query_tree(c, Root(c)), nullptr), &std::free);
    if (!reply)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    return std::vector<unsigned long>(children, children + xcb_query_tree_children_length(reply.get()));
}

MaximisedDirections ManagerMaximised(QWidget* top)
{
    xcb_connection_t* c = Connection();
    if (!c || !top || !top->internalWinId())
        return {};
    const std::vector<uint32_t> states =
        Items(c, static_cast<xcb_window_t>(top->internalWinId()), Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM);
    const auto has = [&](const char* name) {
        return std::find(states.begin(), states.end(), Atom(c, name)) != states.end();
    };
    return MaximisedDirections{has("_NET_WM_STATE_MAXIMIZED_HORZ"), has("_NET_WM_STATE_MAXIMIZED_VERT")};
}

void AskManagerToUnmaximise(QWidget* top)
{
    xcb_connection_t* c = Connection();
    if (!c || !top || !top->internalWinId())
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(top->internalWinId());
    message.type = Atom(c, "_NET_WM_STATE");
    message.data.data32[0] = 0; // remove
    message.data.data32[1] = Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    message.data.data32[2] = Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
    message.data.data32[3] = 1; // the program's request
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

bool PointerButtonDown()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, Root(c)), nullptr), &std::free);
    constexpr uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
    return reply && (reply->mask & kButtons) != 0;
}

void SyncWithDisplayServer()
{
    if (xcb_connection_t* c = Connection())
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool GiveKeyboardOnServer(QWidget* top)
{
    xcb_connection_t* c = Connection();
    if (!c || !top || !top->windowHandle())
        return false;
    const auto window = static_cast<xcb_window_t>(top->winId());
    const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
    if (ManagerRunning(c) && ManagerSupports(c, active)) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = active;
        message.data.data32[0] = 2; // the person's request
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
    } else {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
    return true;
}

namespace {

// A keyboard grab (a popup's, a window manager's key binding) moves no focus,
// but the server reports its start and end as focus changes. Qt takes them
// for activations: read after the popup closed (late, on a busy machine),
// they make the closed popup the active window and take the focus from the
// control the next keys are for, such as a file dialog's name field.
class GrabFocusFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT)
            return false;
        const auto mode = static_cast<const xcb_focus_in_event_t*>(message)->mode;
        return mode == XCB_NOTIFY_MODE_GRAB || mode == XCB_NOTIFY_MODE_UNGRAB;
    }
};

} // namespace

void IgnoreGrabFocusChanges()
{
    static GrabFocusFilter filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
}

namespace {

// Other programs' requests that the window manager minimise a window (a
// pager's, a task bar's: WM_CHANGE_STATE to IconicState, sent to the root),
// read on a connection of the layer's own: on Qt's, the root's substructure
// would bring every window's changes on the screen with them. It goes with
// the application.
class MinimiseRequests : public QObject {
public:
    explicit MinimiseRequests(QObject* application) : QObject(application), c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c))
            return;
        changeState = Atom(c, "WM_CHANGE_STATE");
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, Root(c), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
        QObject::connect(notifier, &QSocketNotifier::activated, this, [this] { Read(); });
    }
    ~MinimiseRequests() override
    {
        delete notifier; // before its descriptor closes
        xcb_disconnect(c);
    }
    MinimiseRequests(const MinimiseRequests&) = delete;
    MinimiseRequests& operator=(const MinimiseRequests&) = delete;

    bool Take(xcb_window_t window)
    {
        if (xcb_connection_has_error(c))
            return false;
        // The request came before the manager's minimise that the caller
        // saw: once the server has answered, it has been read.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        Read();
        return asked.erase(window) > 0;
    }

private:
    void Read()
    {
        constexpr uint32_t kIconicState = 3;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                if (m->type == changeState && m->format == 32 && m->data.data32[0] == kIconicState &&
                    QWidget::find(static_cast<WId>(m->window)))
                    asked.insert(m->window);
            }
            std::free(e);
        }
    }

    xcb_connection_t* c;
    QSocketNotifier* notifier = nullptr;
    xcb_atom_t changeState = XCB_ATOM_NONE;
    std::set<xcb_window_t> asked;
};

MinimiseRequests* Requests()
{
    static QPointer<MinimiseRequests> requests;
    if (!requests && Connection())
        requests = new MinimiseRequests(QCoreApplication::instance());
    return requests;
}

} // namespace

void WatchMinimiseRequests() { Requests(); }

bool OtherProgramAskedToMinimise(QWidget* top)
{
    MinimiseRequests* requests = Requests();
    return requests && top && top->internalWinId() && requests->Take(static_cast<xcb_window_t>(top->internalWinId()));
}

} // namespace platform::ui
