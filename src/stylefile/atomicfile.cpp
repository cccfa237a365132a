#include "stylefile/atomicfile.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The bytes in a temporary file beside the path, not yet on the disk.
std::unique_ptr<QTemporaryFile> WriteBeside(const QString& path, const QByteArray& bytes,
                                            QString& error)
{
    const QFileInfo target(path);
    if (target.isDir()) {
        error = QStringLiteral("a folder of that name exists");
        return nullptr;
    }
    if (target.exists() && !target.isWritable()) {
        error = QStringLiteral("the file is read-only");
        return nullptr;
    }
    auto temporary = std::make_unique<QTemporaryFile>(
        target.absolutePath() + u'/' + u'.' + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temporary->open() || temporary->write(bytes) != bytes.size() || !temporary->flush()) {
        error = temporary->errorString();
        return nullptr;
    }
    return temporary;
}

// Gives a temporary file that is on the disk the path's name, in one rename.
QString GiveName(QTemporaryFile& temporary, const QString& path)
{
    // A file of our own making gets the usual permissions, not the private
    // ones of a temporary file.
    temporary.setPermissions(QFileInfo::exists(path)
                                 ? QFile(path).permissions()
                                 : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    temporary.setAutoRemove(false);
    return {};
}
} // namespace

QString WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    QString error;
    const std::unique_ptr<QTemporaryFile> temporary = WriteBeside(path, bytes, error);
    if (!temporary)
        return error;
    if (::fsync(temporary->handle()) != 0)
        return QStringLiteral("the data could not be flushed to the disk");
    return GiveName(*temporary, path);
}

QString AtomicFileGroup::Add(const QString& path, const QByteArray& bytes)
{
    QString error;
    std::unique_ptr<QTemporaryFile> temporary = WriteBeside(path, bytes, error);
    if (temporary)
        pending_.push_back({path, std::move(temporary)});
    return error;
}

std::vector<AtomicFileGroup::Named> AtomicFileGroup::Commit()
{
    // One sync of each file system holding a file of the group puts all of
    // them on the disk at once, where a flush of each file would wait for
    // the disk once a file.
    std::set<dev_t> synced;
    std::set<dev_t> failed;
    for (const Pending& file : pending_) {
        struct stat status {
        };
        const int handle = file.temporary->handle();
        if (::fstat(handle, &status) != 0) {
            failed.insert(0);
            continue;
        }
        if (synced.insert(status.st_dev).second && ::syncfs(handle) != 0)
            failed.insert(status.st_dev);
    }
    std::vector<Named> named;
    named.reserve(pending_.size());
    for (Pending& file : pending_) {
        struct stat status {
        };
        const bool flushed =
            ::fstat(file.temporary->handle(), &status) == 0 && !failed.contains(status.st_dev);
        named.push_back(
            {file.path, flushed ? GiveName(*file.temporary, file.path)
                                : QStringLiteral("the data could not be flushed to the disk")});
    }
    pending_.clear();
    return named;
}
