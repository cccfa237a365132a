/*
 * Reports why no X display can be opened, or nothing when one can or the user named a non-X
 * platform; the probe connection is closed at once and holds nothing.
 */
#include "platform/display.h"

#include <cstdlib>
#include <xcb/xcb.h>

namespace platform
{

std::optional<std::string> DisplayProblem()
{
    const char* requested = std::getenv("QT_QPA_PLATFORM");
    const std::string platformName = requested ? requested : "";
    // Any platform but X11 (offscreen, for one) is the toolkit's own affair.
    if (!platformName.empty() && platformName.rfind("xcb", 0) != 0)
        return std::nullopt;
    const char* display = std::getenv("DISPLAY");
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    // DISPLAY only picks the message: a failed connection with DISPLAY unset or empty gets the
    // first one.
    if (!failed)
        return std::nullopt;
    if (!display || !*display)
        return std::string("no X display is set (DISPLAY is empty)");
    return std::string("the X display \"") + display + "\" cannot be opened";
}

} // namespace platform
