#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class TemporaryFile;

// Writes a whole file so that it is never seen half-written: the bytes go to a
// temporary file in the same folder, are flushed to the disk, and the
// temporary file then replaces the old one in one rename. A failed or
// interrupted write leaves the old file as it was. Returns an empty string,
// or what went wrong (the system's reason).
//
// A path that is a symbolic link is written through: the file it points to is
// replaced, and the link stays. An existing file that may be written in a
// folder that may not (so no temporary file can be made beside it) is
// written in place, as QSaveFile's direct-write fallback writes it: then an
// interrupted write can leave it in part.
QString WriteFileAtomically(const QString& path, const QByteArray& bytes);

// The file that writing the path replaces: the path made absolute, with any
// symbolic links it is followed to their end.
QString WriteTarget(const QString& path);

// Many files written as WriteFileAtomically writes one, for the price of one
// flush to the disk: each file waits in a temporary file beside its path, and
// Commit() flushes them all together and only then gives each its name. No
// name shows a file that is not whole on the disk; files never committed are
// removed. The group holds no file open between Add and Commit, so a low
// limit of open files does not limit its size.
class AtomicFileGroup
{
public:
    AtomicFileGroup();
    ~AtomicFileGroup();
    AtomicFileGroup(const AtomicFileGroup&) = delete;
    AtomicFileGroup& operator=(const AtomicFileGroup&) = delete;

    // Writes the bytes to a temporary file for the path; what went wrong, or
    // an empty string.
    QString Add(const QString& path, const QByteArray& bytes);
    qsizetype Size() const { return static_cast<qsizetype>(pending_.size()); }

    // Each added file in order, with what went wrong in naming it or an empty
    // string; the group is empty again.
    struct Named {
        QString path;
        QString error;
    };
    std::vector<Named> Commit();

private:
    struct Pending {
        QString path;
        QString target;
        std::unique_ptr<TemporaryFile> temporary; // none when written in place
    };
    std::vector<Pending> pending_;
};
