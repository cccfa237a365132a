#include "tool/console.h"

#include <QFile>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

std::optional<FileIdentity> IdentityOf(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return IdentityOfStatus(status);
}

std::optional<FileIdentity> IdentityOfOpenFile(int descriptor)
{
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return IdentityOfStatus(status);
}
