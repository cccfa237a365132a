#pragma once

#include <optional>
#include <string>

struct xcb_connection_t;

namespace platform
{

// A connection to the window system that the program holds from before the
// toolkit starts until the toolkit has a connection of its own. An X server
// resets when its last client leaves, and a connection made during the reset
// fails (the toolkit then aborts) or half-works; holding one that has answered
// keeps the server from resetting while the toolkit connects.
class DisplayHold
{
public:
    // Connects, retrying for about two seconds until a connection answers a
    // round trip. Any platform but X11 (offscreen, for one) is the toolkit's
    // own affair and needs no hold.
    DisplayHold();
    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

    // Why no display answered, or nothing when one did (or none is needed).
    const std::optional<std::string>& Problem() const { return problem_; }

    // Lets the connection go, once the toolkit holds its own.
    void Release();

private:
    xcb_connection_t* connection_ = nullptr;
    std::optional<std::string> problem_;
};

} // namespace platform
