#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

// A file as the system knows it, whatever path names it: the list of a batch
// must not be written over by one of its own lines.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file a path names, following links; nothing when there
// is none.
std::optional<FileIdentity> IdentityOf(const QString& path);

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
