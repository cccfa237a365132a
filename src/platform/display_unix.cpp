/*
 * Picks the window system before the toolkit starts: a platform named in QT_QPA_PLATFORM is kept,
 * otherwise X is tried first and Wayland only when X fails. HoldX retries until a connection
 * answers a round trip, and keeps it in connection_ until Release or the destructor. problem_ is
 * set only when the named xcb platform, or both systems, fail.
 */
#include "platform/display.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace platform
{
namespace
{
using namespace std::chrono_literals;

// With a 50 ms pause, two seconds allow at most about 40 attempts, and fewer, since each attempt
// also takes time.
constexpr auto RetryFor = 2s;
constexpr auto RetryPause = 50ms;

// A connection that answered a round trip, or nothing.
xcb_connection_t* AnsweringConnection()
{
    // xcb_connect returns a connection object even on failure, so every path either returns it or
    // disconnects it.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0) {
        // A reply to this request shows the server is answering, not merely accepting the socket
        // as it may during a reset.
        const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
            &std::free);
        if (reply)
            return connection;
    }
    xcb_disconnect(connection);
    return nullptr;
}

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The compositor's socket as libwayland finds it: WAYLAND_DISPLAY, or
// wayland-0, in XDG_RUNTIME_DIR unless the name is a path of its own.
std::string WaylandSocketPath()
{
    std::string name = Variable("WAYLAND_DISPLAY");
    if (name.empty())
        name = "wayland-0";
    if (name.front() == '/')
        return name;
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    return runtime.empty() ? std::string() : runtime + '/' + name;
}

// Whether a Wayland compositor accepts a connection where the toolkit would
// look for one.
bool WaylandCompositorAnswers()
{
    const std::string path = WaylandSocketPath();
    sockaddr_un address{};
    // sun_path needs room for the terminating NUL that is copied below, hence the >= test.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const bool answered =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socket);
    return answered;
}
} // namespace

DisplayHold::DisplayHold()
{
    const std::string requested = Variable("QT_QPA_PLATFORM");
    if (!requested.empty()) {
        // Only an xcb platform needs the hold; any other named platform leaves problem_ and
        // chosen_ empty.
        if (requested.rfind("xcb", 0) == 0)
            problem_ = HoldX();
        return;
    }
    const std::optional<std::string> xProblem = HoldX();
    if (!xProblem)
        chosen_ = "xcb";
    else if (WaylandCompositorAnswers())
        chosen_ = "wayland";
    else
        problem_ = xProblem;
}

std::optional<std::string> DisplayHold::HoldX()
{
    const std::string display = Variable("DISPLAY");
    if (display.empty())
        return "no X display is set (DISPLAY is empty)";
    const auto deadline = std::chrono::steady_clock::now() + RetryFor;
    while (!(connection_ = AnsweringConnection())) {
        if (std::chrono::steady_clock::now() >= deadline)
            return "the X display \"" + display + "\" cannot be opened";
        std::this_thread::sleep_for(RetryPause);
    }
    return std::nullopt;
}

DisplayHold::~DisplayHold()
{
    Release();
}

void DisplayHold::Release()
{
    if (connection_)
        xcb_disconnect(connection_);
    // Reset after disconnecting, so the destructor's call after an explicit Release does nothing.
    connection_ = nullptr;
}

} // namespace platform
