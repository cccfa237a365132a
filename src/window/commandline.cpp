/*
 * Answers "--help" and "--version" on standard output before any window opens. Usage is one string
 * joined from adjacent raw literals, with a Files and Environment section chosen per platform. On
 * Windows a ParentConsole lives for the length of the answer: it attaches the parent's console
 * when the output has nowhere else to go, and it switches that console to UTF-8 so the Japanese
 * names print. On other systems it is an empty type, so the same code compiles there.
 */
#include "window/commandline.h"

#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#endif

namespace
{
// Printed with fputs, not printf, so the %APPDATA% in the Windows text is written literally and is
// never read as a format.
const char* const Usage =
    R"(Usage: quillo [KEYWORD]
Opens the Quillo window, which makes text images: type a few lines, pick a
font, a size, eight style toggles and five colours. The interface is Japanese;
quillo-render draws the same images without a window.

A sibling application starts the window with its keyword as the command line.
The window names the caller, and when it closes it writes the picture for the
caller as BMP files in the per-user folder and notifies the caller's window.
  orvane, tessolo, wendrik   the whole command line is the keyword
  pallado                    as above; the size is raised to at least 50
  ... sunvey ... SIZE        the command line holds the keyword; the number
                             after the last blank is the size, negative for
                             horizontal writing; the caller keeps a style
Any other command line opens the window as a plain start does.

  --help      this text
  --version   the version

)"
#ifdef _WIN32
    R"(Files:
  %APPDATA%\quillo\          the per-user folder: quillo.ini, the style in use at
                             the last close, and quillo-text.utf8, its text
                             whole when code page 932 could not hold it;
                             quillo-settings.ini, the settings of 詳細設定;
                             handover.sys and the caller's own file, the
                             hand-off pictures; sunveylast, Sunvey's style
  Quillo_Data\               the named styles: at the root of the drive that
                             holds the program (C:\Quillo_Data\ for a program
                             on drive C:)
  kespath.txt                at that root: its first line names the folder
                             that holds Quillo_Data instead

Environment:
  QUILLO_HOME_PAGE     the address the toolbar's home-page button opens
  QUILLO_ROOT_FOLDER   stands in for the root of the drive

)"
#else
    R"(Files:
  $XDG_CONFIG_HOME/quillo/   the per-user folder (by default ~/.config/quillo):
                             quillo.ini, the style in use at the last close,
                             and quillo-text.utf8, its text whole when code
                             page 932 could not hold it; quillo-settings.ini,
                             the settings of 詳細設定;
                             handover.sys and the caller's own file, the
                             hand-off pictures; sunveylast, Sunvey's style
  Quillo_Data/               the named styles: in $XDG_DATA_HOME (by default
                             ~/.local/share) for the installed program; at the
                             root of the file system that holds a copy run
                             from a folder of its own
  kespath.txt                at that root: its first line names the folder
                             that holds Quillo_Data instead

Environment:
  QT_QPA_PLATFORM      the window system; by default the X display when one
                       answers (the hand-off speaks X11), else Wayland
  QUILLO_HOME_PAGE     the address the toolbar's home-page button opens
  QUILLO_ROOT_FOLDER   stands in for the root of the file system

)"
#endif
    R"(Exit status: 0 when the window has closed; 1 when no window system answered.
)";
} // namespace

#ifdef _WIN32
// The program is a window program, with no console of its own: typed in a
// console it answers there, in UTF-8 for the length of the answer; from
// Explorer there is none, and nothing shows. Output sent to a file or a pipe
// goes there as it is.
class ParentConsole
{
public:
    ParentConsole()
    {
        // A file or a pipe gives a known type, and output then goes there unchanged; only standard
        // output with an unknown type looks for a console.
        if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN)
            return;
        // This fails when the parent has no console, as with a start from Explorer, and the answer
        // then goes nowhere.
        if (!AttachConsole(ATTACH_PARENT_PROCESS))
            return;
        // This rebinds the C streams to the console that was just attached; without it they would
        // still point at nothing.
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
        // codePage_ stays 0 unless a console was attached, so the destructor restores a code page
        // only in that case.
        codePage_ = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
    ~ParentConsole()
    {
        if (codePage_ != 0)
            SetConsoleOutputCP(codePage_);
    }
    // A copy would restore the saved code page a second time.
    ParentConsole(const ParentConsole&) = delete;
    ParentConsole& operator=(const ParentConsole&) = delete;

private:
    UINT codePage_ = 0;
};
#else
struct ParentConsole {
};
#endif

std::optional<int> AnswerWithoutWindow(int argc, char* argv[])
{
    // This takes exactly one argument, and it must be one of the two; "--help" with anything after
    // it opens the window as a caller's command line.
    if (argc != 2 ||
        (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "--version") != 0))
        return std::nullopt;
    // This is kept only for its constructor and destructor, which bracket the output, including
    // the flush below.
    [[maybe_unused]] const ParentConsole console;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Usage, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::puts("quillo " QUILLO_VERSION);
    }
    // The flush and the error flag catch a write that failed, for example to a closed pipe or a
    // full disk; that gives status 1 and a message on stderr.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fputs("quillo: write error\n", stderr);
    return 1;
}
