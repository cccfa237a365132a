#pragma once

#include "tool/console.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What a file named on the command line holds, read whole: an ordinary file,
// a pipe (a FIFO, a shell's <(...)) or, for "-", standard input. Larger than
// the limit, it is refused rather than read in part, and never held whole.
struct InputFile {
    QByteArray bytes;
    std::optional<FileIdentity> identity; // for an ordinary file
};
std::optional<InputFile> ReadInput(const QString& path, qint64 limit, QString& error,
                                   const char* what);

// Whether the bytes are valid UTF-8.
bool IsUtf8(const QByteArray& bytes);
