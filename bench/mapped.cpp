// How long a program takes from its start to its first window on the screen:
// starts it and waits, on the X display, for the first top-level window to be
// mapped (MapNotify on the root), prints the milliseconds and ends it.
//   mapped PROGRAM [ARGUMENTS...]
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fputs("usage: mapped PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(x.get())) {
        std::fputs("mapped: no X display\n", stderr);
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.get(), screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.get());
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::perror("mapped");
        return 1;
    }
    int status = 1;
    while (xcb_generic_event_t* event = xcb_wait_for_event(x.get())) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                            !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
        std::free(event);
        if (!mapped)
            continue;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        std::printf("%.1f\n", std::chrono::duration<double, std::milli>(elapsed).count());
        status = 0;
        break;
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return status;
}
