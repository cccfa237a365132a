#pragma once

#include <optional>
#include <string>

struct xcb_connection_t;

namespace platform
{

// The window system the window runs on, chosen before the toolkit starts, and
// a connection to it that the program holds until the toolkit has its own.
//
// The hand-off speaks X11 to the sibling applications, which are X11
// programs on every Linux desktop (through Xwayland on a Wayland session).
// So whenever an X display answers, the window runs on it: the window the
// siblings are told of is then a real X window that they can read from and
// answer. Only without one does the window run on a Wayland compositor. A
// platform the user names in QT_QPA_PLATFORM is kept.
//
// An X server resets when its last client leaves, and a connection made
// during the reset fails (the toolkit then aborts) or half-works; holding one
// that has answered keeps the server from resetting while the toolkit
// connects.
class DisplayHold
{
public:
    // Connects to the X display, retrying for about two seconds until a
    // connection answers a round trip; looks for a Wayland compositor when
    // none does.
    DisplayHold();
    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

    // Why no window system answered, or nothing when one did (or the user
    // named a platform that is the toolkit's own affair, offscreen say).
    const std::optional<std::string>& Problem() const { return problem_; }

    // The toolkit platform chosen ("xcb" or "wayland"), for QT_QPA_PLATFORM;
    // empty when the user named one.
    const std::string& ChosenPlatform() const { return chosen_; }

    // Lets the connection go, once the toolkit holds its own.
    void Release();

private:
    // Holds a connection to the X display; why none answered otherwise.
    std::optional<std::string> HoldX();

    xcb_connection_t* connection_ = nullptr;
    std::optional<std::string> problem_;
    std::string chosen_;
};

} // namespace platform
