#include "platform/display.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

namespace platform
{
namespace
{
using namespace std::chrono_literals;

constexpr auto RetryFor = 2s;
constexpr auto RetryPause = 50ms;

// A connection that answered a round trip, or nothing.
xcb_connection_t* AnsweringConnection()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0) {
        const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
            &std::free);
        if (reply)
            return connection;
    }
    xcb_disconnect(connection);
    return nullptr;
}
} // namespace

DisplayHold::DisplayHold()
{
    const char* requested = std::getenv("QT_QPA_PLATFORM");
    const std::string platformName = requested ? requested : "";
    if (!platformName.empty() && platformName.rfind("xcb", 0) != 0)
        return;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        problem_ = "no X display is set (DISPLAY is empty)";
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + RetryFor;
    while (!(connection_ = AnsweringConnection())) {
        if (std::chrono::steady_clock::now() >= deadline) {
            problem_ = std::string("the X display \"") + display + "\" cannot be opened";
            return;
        }
        std::this_thread::sleep_for(RetryPause);
    }
}

DisplayHold::~DisplayHold()
{
    Release();
}

void DisplayHold::Release()
{
    if (connection_)
        xcb_disconnect(connection_);
    connection_ = nullptr;
}

} // namespace platform
