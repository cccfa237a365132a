#include "tool/console.h"

#include "stylefile/pendingfile.h"

#include <csignal>
#include <latch>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
std::optional<FileIdentity> IdentityOfStatus(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino)};
}
} // namespace

std::vector<QByteArray> ProgramArguments(int argc, char* argv[])
{
    return std::vector<QByteArray>(argv + std::min(argc, 1), argv + argc);
}

QByteArray DrawingToolkitPlatform()
{
    return "offscreen";
}

void PrepareConsole() {}

void MakeBinary(std::FILE*) {}

void HandleEndingSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    // Blocked here, and so in every thread started after, the signals come
    // to one thread that waits for them, where removing files is safe.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    // Started before the run goes on: a run that ends at once (a bad
    // argument) then leaves no thread half made behind it.
    static std::latch started(1);
    std::thread([ending] {
        started.count_down();
        int signal = 0;
        if (sigwait(&ending, &signal) != 0)
            return;
        RemovePendingTemporaries();
        std::signal(signal, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
        std::raise(signal);
    }).detach();
    started.wait();
}

bool IsTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

bool CanRedrawInPlace(std::FILE* stream)
{
    const QByteArray terminal = qgetenv("TERM");
    return IsTerminal(stream) && !terminal.isEmpty() && terminal != "dumb";
}

int TerminalColumns(std::FILE* stream)
{
    winsize size = {};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return 80;
    return size.ws_col;
}

std::optional<FileIdentity> IdentityOfOpenFile(int descriptor)
{
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return IdentityOfStatus(status);
}
