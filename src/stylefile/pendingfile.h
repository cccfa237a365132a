#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// A file as the system knows it, whatever path names it: a file that exists
// by its volume and file number; a name that holds no file yet by its
// folder's volume and number and the name as that folder compares names.
struct FileKey {
    quint64 volume = 0;
    quint64 file = 0;
    QString name; // empty for a file that exists
    friend bool operator==(const FileKey&, const FileKey&) = default;
};
size_t qHash(const FileKey& key, size_t seed = 0);

// The system's part of writing a file whole (POSIX, Windows): the path
// resolved as the system resolves it when a program opens it (links with the
// system's own limits and protections, ".." after a linked folder), and the
// new bytes in a temporary file beside the file they replace, which keeps
// the replaced file's owner, group, permissions, access control list and
// extended attributes. Where those cannot be kept, or the folder takes no new
// file, or other names (hard links) share the file, the file is written
// where it is instead, after its new size has been reserved on the disk, so
// that a full disk leaves it as it was.
class PendingFile
{
public:
    enum class Flush {
        Now,   // flushed to the disk before Write returns: a single file
        Begin, // started on its way to the disk: FinishFlush waits for it
    };
    // What writing the path would replace or create, or nothing with the
    // system's reason in error. Where the folder compares names without case
    // (which only a write can tell), Target() knows better.
    static std::optional<FileKey> TargetOf(const QString& path, QString& error);

    // The written file, or nothing with the system's reason in error. An
    // output that exists and is no regular file (a folder, a FIFO, a device)
    // is refused.
    static std::unique_ptr<PendingFile> Write(const QString& path, const QByteArray& bytes,
                                              Flush flush, QString& error);
    // Removes the temporary file unless it was given its name.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // What the write replaces, or the name it creates; in a folder that
    // compares names without case, the folder and the name case-folded.
    const FileKey& Target() const { return target_; }
    // The folder that holds the target.
    const FileKey& Folder() const { return folder_; }
    // The file that holds the written bytes, under the target's name once
    // named.
    const FileKey& Written() const { return written_; }

    // Waits for a flush begun by Write; what went wrong, or nothing.
    QString FinishFlush();
    // The file under the target's name now, if any: on a file system whose
    // names ignore case, a file named by another write a moment ago.
    std::optional<FileKey> UnderTheName() const;
    // Gives the written bytes the target's name in one step (nothing to do
    // for a file written in place); what went wrong, or nothing.
    QString GiveName();
    // Flushes the folder, so that the new name is on the disk too.
    QString FlushFolder();

    struct System;

private:
    // Takes the keys of a finished write from it.
    explicit PendingFile(std::unique_ptr<System> system);
    FileKey target_;
    FileKey folder_;
    FileKey written_;
    std::unique_ptr<System> system_;
};

// Removes every temporary file not yet named, from any thread: for a run
// ended by a signal. Writes after it wait for ever, as the run is ending.
void RemovePendingTemporaries();

QString NotFlushedText();
