#pragma once

#include "stylefile/pendingfile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

// Writes a whole file so that it is never seen half-written: the bytes go to a
// temporary file in the same folder, are flushed to the disk, and the
// temporary file then replaces the old one in one rename, after which the
// folder is flushed too. A failed or interrupted write leaves the old file as
// it was. Returns an empty string, or what went wrong (the system's reason).
//
// The path is followed as the system follows it for any program (PendingFile):
// a link is written through, and the link stays. A replaced file keeps its
// owner, group, permissions, access control list and extended attributes; a
// new one gets the permissions the umask leaves of 0666.
QString WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Many files written as WriteFileAtomically writes one, for the price of one
// wait for the disk: each file waits in a temporary file beside its path, and
// Commit() flushes them all and only then gives each its name. No name shows
// a file that is not whole on the disk; files never committed are removed.
// The group holds no file open between Add and Commit, so a low limit of open
// files does not limit its size. Each file is added with a number of the
// caller's (a line number), by which a later file that would replace it is
// refused: the group never writes one file twice, whatever names it.
class AtomicFileGroup
{
public:
    AtomicFileGroup();
    ~AtomicFileGroup();
    AtomicFileGroup(const AtomicFileGroup&) = delete;
    AtomicFileGroup& operator=(const AtomicFileGroup&) = delete;

    struct Outcome {
        QString error;  // the system's reason, or empty
        int sameAs = 0; // the number of the earlier file it would replace, or 0
        bool Failed() const { return !error.isEmpty() || sameAs != 0; }
    };

    // Writes the bytes to a temporary file for the path.
    Outcome Add(const QString& path, const QByteArray& bytes, int number);
    qsizetype Size() const { return static_cast<qsizetype>(pending_.size()); }

    // Each added file in order, with its number and how naming it went; the
    // group is empty again.
    struct Named {
        int number;
        Outcome outcome;
    };
    std::vector<Named> Commit();

private:
    struct Pending {
        int number;
        std::unique_ptr<PendingFile> file;
    };
    std::vector<Pending> pending_;
    // Each file the group writes, by its number: by what it replaces or
    // creates, and once named by the file that holds it.
    QHash<FileKey, int> claimed_;
};
