/*
 * Carries SIGTERM and SIGHUP to the event loop through a socket pair: the handler only writes a
 * byte, and a notifier on the reading end calls the stored callback on the window's thread.
 */
#include "window/shutdownsignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
int signalPipe[2] = {-1, -1};

extern "C" void WriteSignalByte(int)
{
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full pipe already holds a
    // pending request.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}
} // namespace

ShutdownSignals::ShutdownSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal))
{
    // Without the pair nothing is installed, and the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // One byte per activation: a second signal's byte wakes the notifier again and calls the
        // callback again.
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        onSignal_();
    });
    struct sigaction action {
    };
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

ShutdownSignals::~ShutdownSignals()
{
    // Defaults return before the descriptors close, so a late signal does not write to a closed
    // one.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    for (int& fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
