// The X11 form of the hand-off's window services, on a private xcb
// connection of its own: Qt reads its connection on another thread, and this
// one is needed only for the moments of the hand-off.
//
// The notice is the X11 form of WM_COPYDATA (docs/handoff-protocol.md): the
// sender stores the bytes as the property "WM_COPYDATA" on its own window and
// sends the receiver a ClientMessage naming it; the receiver reads the
// property with delete, and the deletion tells the sender it was handled.
#include "platform/callerwindows.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <poll.h>
#include <thread>
#include <xcb/xcb.h>

namespace platform
{

const char* const NativeToolkitPlatform = "xcb";

namespace
{

using Clock = std::chrono::steady_clock;
constexpr auto SearchRetry = std::chrono::milliseconds(300);
constexpr auto FocusWait = std::chrono::seconds(2);
constexpr auto AnswerWait = std::chrono::seconds(5);

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

class Connection
{
public:
    Connection() : connection_(xcb_connect(nullptr, &screenNumber_)) {}
    ~Connection() { xcb_disconnect(connection_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Usable() const { return xcb_connection_has_error(connection_) == 0; }
    xcb_connection_t* operator*() const { return connection_; }

    xcb_window_t Root() const
    {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber_ && screens.rem; ++i)
            xcb_screen_next(&screens);
        return screens.data ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
    }

    xcb_atom_t Atom(const char* name) const
    {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

private:
    int screenNumber_ = 0;
    xcb_connection_t* connection_;
};

// A property's bytes when it has the type asked for.
std::optional<std::string> Property(const Connection& c, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(*c, xcb_get_property(*c, 0, window, property, type, 0, 1 << 16),
                               nullptr),
        &std::free);
    if (!reply || reply->type != type || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::vector<xcb_window_t> WindowList(const Connection& c, xcb_window_t window, xcb_atom_t property)
{
    const auto value = Property(c, window, property, XCB_ATOM_WINDOW);
    std::vector<xcb_window_t> windows;
    if (value && value->size() >= sizeof(xcb_window_t)) {
        windows.resize(value->size() / sizeof(xcb_window_t));
        std::memcpy(windows.data(), value->data(), windows.size() * sizeof(xcb_window_t));
    }
    return windows;
}

// The window's title: _NET_WM_NAME, or WM_NAME only when it is UTF-8 too (a
// Latin-1 WM_NAME cannot hold a Japanese title).
std::optional<std::string> TitleOf(const Connection& c, xcb_window_t window, xcb_atom_t netWmName,
                                   xcb_atom_t utf8)
{
    if (auto title = Property(c, window, netWmName, utf8))
        return title;
    return Property(c, window, XCB_ATOM_WM_NAME, utf8);
}

void CollectTree(const Connection& c, xcb_window_t window, int depth,
                 std::vector<xcb_window_t>& out)
{
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(*c, xcb_query_tree(*c, window), nullptr), &std::free);
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        out.push_back(children[i]);
        if (depth > 1)
            CollectTree(c, children[i], depth - 1, out);
    }
}

// The client windows: the window manager's list when there is one, and the
// root's children a few levels deep (a reparenting manager puts each client
// under a frame of its own).
std::vector<xcb_window_t> ClientWindows(const Connection& c)
{
    std::vector<xcb_window_t> windows = WindowList(c, c.Root(), c.Atom("_NET_CLIENT_LIST"));
    CollectTree(c, c.Root(), 3, windows);
    return windows;
}

std::optional<xcb_window_t> FindTitled(const Connection& c, const std::string& title,
                                       bool prefixToo)
{
    const xcb_atom_t netWmName = c.Atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = c.Atom("UTF8_STRING");
    // A window manager may list a window it has just mapped a moment late.
    const auto deadline = Clock::now() + SearchRetry;
    for (;;) {
        std::optional<xcb_window_t> prefixed;
        for (xcb_window_t window : ClientWindows(c)) {
            const auto windowTitle = TitleOf(c, window, netWmName, utf8);
            if (!windowTitle)
                continue;
            if (*windowTitle == title)
                return window;
            if (prefixToo && !prefixed && windowTitle->rfind(title, 0) == 0)
                prefixed = window;
        }
        if (prefixed)
            return prefixed;
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool HasWindowManager(const Connection& c)
{
    return !WindowList(c, c.Root(), c.Atom("_NET_SUPPORTING_WM_CHECK")).empty();
}

// Waits until the focus is on ownWindow, or on nobody in particular; another
// client holding it is given a bounded moment to let go.
void WaitForOwnFocus(const Connection& c, xcb_window_t ownWindow)
{
    const auto deadline = Clock::now() + FocusWait;
    while (Clock::now() < deadline) {
        const Reply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(*c, xcb_get_input_focus(*c), nullptr), &std::free);
        if (!focus || focus->focus == ownWindow || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
            focus->focus == XCB_WINDOW_NONE)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool WaitForDeletion(const Connection& c, xcb_window_t window, xcb_atom_t property)
{
    const auto deadline = Clock::now() + AnswerWait;
    pollfd descriptor{xcb_get_file_descriptor(*c), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(*c)) {
            const Reply<xcb_generic_event_t> owned(event, &std::free);
            if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window == window && notify->atom == property &&
                notify->state == XCB_PROPERTY_DELETE)
                return true;
        }
        if (xcb_connection_has_error(*c))
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
}
} // namespace

std::optional<WindowId> FindWindowByTitle(const std::string& title)
{
    const Connection c;
    if (!c.Usable())
        return std::nullopt;
    return FindTitled(c, title, false);
}

bool ActivateWindowByTitle(const std::string& title, WindowId ownWindow)
{
    const Connection c;
    if (!c.Usable())
        return false;
    const auto target = FindTitled(c, title, true);
    if (!target)
        return false;
    WaitForOwnFocus(c, static_cast<xcb_window_t>(ownWindow));
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    if (HasWindowManager(c)) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = *target;
        message.type = c.Atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2; // a request on the user's behalf
        message.data.data32[1] = XCB_CURRENT_TIME;
        message.data.data32[2] = static_cast<uint32_t>(ownWindow);
        xcb_send_event(*c, 0, c.Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_configure_window(*c, *target, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    } else {
        xcb_configure_window(*c, *target, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(*c, XCB_INPUT_FOCUS_PARENT, *target, XCB_CURRENT_TIME);
    }
    // A round trip, so that every request has reached the server before
    // the connection closes; an error (a window gone meanwhile) is dropped.
    const Reply<xcb_generic_error_t> error(xcb_request_check(*c, xcb_no_operation_checked(*c)),
                                           &std::free);
    return true;
}

bool SendCopyData(WindowId target, WindowId sender, unsigned long dwData,
                  const std::vector<char>& bytes)
{
    const Connection c;
    if (!c.Usable())
        return false;
    const auto senderWindow = static_cast<xcb_window_t>(sender);
    const xcb_atom_t copyData = c.Atom("WM_COPYDATA");
    xcb_change_property(*c, XCB_PROP_MODE_REPLACE, senderWindow, copyData, copyData, 8,
                        static_cast<uint32_t>(bytes.size()), bytes.data());
    const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(*c, senderWindow, XCB_CW_EVENT_MASK, &propertyChanges);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(target);
    message.type = copyData;
    message.data.data32[0] = senderWindow;
    message.data.data32[1] = static_cast<uint32_t>(dwData);
    message.data.data32[2] = static_cast<uint32_t>(bytes.size());
    message.data.data32[3] = copyData;
    message.data.data32[4] = 0;
    xcb_send_event(*c, 0, static_cast<xcb_window_t>(target), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(*c);
    if (WaitForDeletion(c, senderWindow, copyData))
        return true;
    // Nobody took it: leave no stale notice on our window.
    xcb_delete_property(*c, senderWindow, copyData);
    xcb_flush(*c);
    return false;
}

} // namespace platform
