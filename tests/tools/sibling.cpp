// A stand-in for a sibling application, for the hand-off tests. Not installed.
//   sibling --title TITLE --record FILE [--never-answer]
//     opens a window of that title, prints "ready" once it is mapped, and
//     for each notice received appends a line to FILE:
//       sender=ID dwData=N cbData=N bytes=HEX activated=0|1
//     With --never-answer it takes the notice but never reads it.
//   sibling --close TITLE
//     asks the window of that title to close (WM_DELETE_WINDOW), as a
//     window manager's close button does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace
{
// Owns an xcb reply, event or error, which the library allocates with malloc and leaves the caller
// to release, so std::free is the deleter.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Interns the name with only_if_exists set to 0, so the server creates the atom if it has none
// yet; gives 0 when no reply comes back.
xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : 0;
}

// Reads _NET_WM_NAME as UTF8_STRING, at most 1024 32-bit units; a window without that property, or
// with another type, yields an empty string, as does a failed request.
std::string Title(xcb_connection_t* c, xcb_window_t window)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, window, Atom(c, "_NET_WM_NAME"),
                                                Atom(c, "UTF8_STRING"), 0, 1024),
                               nullptr),
        &std::free);
    if (!reply)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// Depth-first search: the window itself, then each child in the order the server lists them, at
// most depth levels down; returns the first match or 0. From the root with depth 3 it reaches a
// client window that a window manager has reparented into a frame.
xcb_window_t FindTitled(xcb_connection_t* c, xcb_window_t window, const std::string& title,
                        int depth)
{
    if (Title(c, window) == title)
        return window;
    if (depth == 0)
        return 0;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (const xcb_window_t found = FindTitled(c, children[i], title, depth - 1))
            return found;
    return 0;
}

// Same walk as FindTitled but prints every match with its map_state (0 unmapped, 1 unviewable, 2
// viewable), or -1 when the attributes cannot be read.
void ListTitled(xcb_connection_t* c, xcb_window_t window, const std::string& title, int depth)
{
    if (Title(c, window) == title) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
            &std::free);
        std::printf("%u map_state=%d\n", window, attributes ? attributes->map_state : -1);
    }
    if (depth == 0)
        return;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        ListTitled(c, children[i], title, depth - 1);
}

// Searches only three levels below the root, so a window nested deeper is reported as missing.
int Close(xcb_connection_t* c, xcb_window_t root, const std::string& title)
{
    const xcb_window_t window = FindTitled(c, root, title, 3);
    if (!window) {
        std::fprintf(stderr, "sibling: no window titled %s\n", title.c_str());
        return 1;
    }
    // A WM_PROTOCOLS client message in format 32: data32[0] names the protocol and data32[1]
    // carries the timestamp.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so the program waits until the server has handled the
    // request: a request merely flushed before the connection closes can be
    // lost, and the close box then seems unanswered.
    const Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                    reinterpret_cast<const char*>(&message))),
        &std::free);
    // The request completed but the server rejected it, e.g. for a window destroyed between the
    // search and the send.
    if (error) {
        std::fprintf(stderr, "sibling: the close request failed (X error %d)\n", error->error_code);
        return 1;
    }
    return 0;
}

// True only while the server's input focus is this exact window, not a child or frame of it.
bool HasFocus(xcb_connection_t* c, xcb_window_t window)
{
    const Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return focus && focus->focus == window;
}

// Creates a 240x120 window at 40,40 with focus, structure and exposure events selected, names it,
// maps it, then handles events until xcb_wait_for_event returns null. That happens only when the
// connection breaks, so the process normally ends by being killed.
int Serve(xcb_connection_t* c, xcb_screen_t* screen, const std::string& title, const char* record,
          bool answer)
{
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t events =
        XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 40, 40, 240, 120, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_NAME"),
                        Atom(c, "UTF8_STRING"), 8, static_cast<uint32_t>(title.size()),
                        title.data());
    xcb_map_window(c, window);
    xcb_flush(c);
    // Client messages of any other type are skipped.
    const xcb_atom_t copyData = Atom(c, "WM_COPYDATA");
    bool activated = false;
    // Set on the first map or expose, whichever comes first, so "ready" is printed exactly once;
    // the flush pushes it through a pipe the test reads.
    bool announced = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const Reply<xcb_generic_event_t> owned(event, &std::free);
        // Masking off the top bit makes events delivered through SendEvent match the same cases as
        // ones the server generates.
        switch (event->response_type & 0x7F) {
        case XCB_MAP_NOTIFY:
        case XCB_EXPOSE:
            if (!announced) {
                announced = true;
                std::printf("ready\n");
                std::fflush(stdout);
            }
            break;
        case XCB_FOCUS_IN:
            activated = true;
            break;
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type != copyData)
                break;
            // Sticky: after one FocusIn, or focus held when a notice arrives, every later line
            // records 1.
            activated = activated || HasFocus(c, window);
            std::vector<unsigned char> bytes;
            // In the notice, data32[0] is the sender's window, which holds the property, data32[1]
            // and [2] are dwData and cbData, and data32[3] is the property atom; the read is
            // capped at 1<<20 units.
            if (answer) {
                // The whole property, deleted as it is read: that is the answer.
                const Reply<xcb_get_property_reply_t> data(
                    xcb_get_property_reply(c,
                                           xcb_get_property(c, 1, message->data.data32[0],
                                                            message->data.data32[3],
                                                            XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                                           nullptr),
                    &std::free);
                // Without a reply the bytes stay empty and the line has nothing after "bytes=".
                if (data) {
                    const auto* value =
                        static_cast<const unsigned char*>(xcb_get_property_value(data.get()));
                    bytes.assign(value, value + xcb_get_property_value_length(data.get()));
                }
                xcb_flush(c);
            }
            // Opened in append mode for each notice and closed at once, so a reader polling the
            // file sees whole lines; if it cannot be opened, the notice goes unrecorded.
            if (FILE* out = std::fopen(record, "a")) {
                std::fprintf(out, "sender=%u dwData=%u cbData=%u bytes=", message->data.data32[0],
                             message->data.data32[1], message->data.data32[2]);
                // Two lowercase hex digits per byte, so six bytes give twelve digits.
                for (unsigned char byte : bytes)
                    std::fprintf(out, "%02x", byte);
                std::fprintf(out, " activated=%d\n", activated ? 1 : 0);
                std::fclose(out);
            }
            break;
        }
        default:
            break;
        }
    }
    return 0;
}
} // namespace

// Flags are read in any order; a flag missing its value, or one not known, is ignored, and a
// repeated flag keeps its last value. --list shares closeTitle with --close and differs only in
// setting listOnly.
int main(int argc, char* argv[])
{
    std::string title;
    const char* record = nullptr;
    const char* closeTitle = nullptr;
    bool answer = true;
    bool listOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--title" && i + 1 < argc)
            title = argv[++i];
        else if (flag == "--record" && i + 1 < argc)
            record = argv[++i];
        else if (flag == "--close" && i + 1 < argc)
            closeTitle = argv[++i];
        else if (flag == "--list" && i + 1 < argc)
            closeTitle = argv[++i], listOnly = true;
        else if (flag == "--never-answer")
            answer = false;
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "sibling: no X display\n");
        return 1;
    }
    // Steps to the screen the display name chose, e.g. screenNumber 1 for a display ending in
    // ".1".
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    // Stays 2 only for the usage case; --list takes precedence over --close, which takes
    // precedence over serving, and listing always ends with 0.
    int status = 2;
    if (closeTitle && listOnly)
        ListTitled(c, screens.data->root, closeTitle, 3), status = 0;
    else if (closeTitle)
        status = Close(c, screens.data->root, closeTitle);
    else if (!title.empty() && record)
        status = Serve(c, screens.data, title, record, answer);
    else
        std::fprintf(
            stderr,
            "usage: sibling --title TITLE --record FILE [--never-answer] | --close TITLE\n");
    // After Serve this is reached only once the connection has already broken.
    xcb_disconnect(c);
    return status;
}
