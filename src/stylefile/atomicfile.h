#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>
#include <memory>
#include <vector>

// Writes a whole file so that it is never seen half-written: the bytes go to a
// temporary file in the same folder, are flushed to the disk, and the
// temporary file then replaces the old one in one rename. A failed or
// interrupted write leaves the old file as it was. Returns an empty string,
// or what went wrong.
QString WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Many files written as WriteFileAtomically writes one, for the price of one
// flush to the disk: each file waits in a temporary file beside its path, and
// Commit() flushes them all together and only then gives each its name. No
// name shows a file that is not whole on the disk; files never committed are
// removed.
class AtomicFileGroup
{
public:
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
        std::unique_ptr<QTemporaryFile> temporary;
    };
    std::vector<Pending> pending_;
};
