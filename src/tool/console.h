#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <optional>
#include <vector>

// What quillo-render meets of its system outside its files: its arguments,
// its terminal and the identity of files. A POSIX form and a Windows form.

// The arguments after the program's name, as bytes (UTF-8 on Windows, where
// the system keeps them in UTF-16; as given on POSIX).
std::vector<QByteArray> ProgramArguments(int argc, char* argv[]);

// The toolkit platform the render tool draws on: one that needs no display
// (offscreen on Linux; Windows' own, which is always there).
QByteArray DrawingToolkitPlatform();

// From here on, a signal that ends the run (INT, TERM, HUP; Ctrl+C on
// Windows) first removes the temporary files of writes not yet named, then
// ends it as the signal would; a write to a closed pipe is a write error to
// report, not an end. Called before any other thread starts.
void HandleEndingSignals();

// Readies the console for UTF-8 output (Windows' console has a code page of
// its own); nothing to do elsewhere.
void PrepareConsole();

// Writes the stream's bytes as they are (Windows would turn each LF into CR
// LF in a picture); nothing to do elsewhere.
void MakeBinary(std::FILE* stream);

// Whether the stream is a terminal.
bool IsTerminal(std::FILE* stream);

// Whether the stream is a terminal that can return to a line's start and
// clear it (not TERM=dumb; on Windows, a console that takes the sequences).
bool CanRedrawInPlace(std::FILE* stream);

// The terminal's width in columns (80 when it does not say).
int TerminalColumns(std::FILE* stream);

// A file as the system knows it, whatever path names it: the list of a batch
// must not be written over by one of its own lines.
struct FileIdentity {
    quint64 volume = 0;
    quint64 file = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of an open file, when it is an ordinary file.
std::optional<FileIdentity> IdentityOfOpenFile(int descriptor);
