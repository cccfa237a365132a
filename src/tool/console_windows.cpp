#include "tool/console.h"

#include "stylefile/pendingfile.h"

#include <QDir>
#include <fcntl.h>
#include <io.h>

// windows.h first: shellapi.h builds on what it defines.
#include <windows.h>

#include <shellapi.h>

namespace
{
HANDLE ConsoleOf(std::FILE* stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information = {};
    if (GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}
} // namespace

void MakeBinary(std::FILE* stream)
{
    std::fflush(stream);
    _setmode(_fileno(stream), _O_BINARY);
}

void HandleEndingSignals()
{
    // The handler runs on a thread of its own; returning FALSE lets the
    // system's handler end the process as Ctrl+C ends it.
    SetConsoleCtrlHandler(
        [](DWORD) -> BOOL {
            RemovePendingTemporaries();
            return FALSE;
        },
        TRUE);
}

std::vector<QByteArray> ProgramArguments(int, char*[])
{
    // The system keeps the command line in UTF-16; the narrow argv holds it in
    // the ANSI code page, which loses what that page lacks.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<QByteArray> arguments;
    for (int i = 1; wide && i < count; ++i)
        arguments.push_back(QString::fromWCharArray(wide[i]).toUtf8());
    LocalFree(wide);
    return arguments;
}

QByteArray DrawingToolkitPlatform()
{
    return "windows";
}

void PrepareConsole()
{
    SetConsoleOutputCP(CP_UTF8);
}

bool IsTerminal(std::FILE* stream)
{
    return _isatty(_fileno(stream)) != 0;
}

bool CanRedrawInPlace(std::FILE* stream)
{
    // A console of Windows 10 or later moves back along a line when asked to
    // take the terminal's sequences; an older one, or no console, shows no bar.
    DWORD mode = 0;
    const HANDLE console = ConsoleOf(stream);
    return IsTerminal(stream) && GetConsoleMode(console, &mode) &&
           SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

int TerminalColumns(std::FILE* stream)
{
    CONSOLE_SCREEN_BUFFER_INFO information = {};
    if (!GetConsoleScreenBufferInfo(ConsoleOf(stream), &information))
        return 80;
    return information.srWindow.Right - information.srWindow.Left + 1;
}

std::optional<FileIdentity> IdentityOfOpenFile(int descriptor)
{
    return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
}
