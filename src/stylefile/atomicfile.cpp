#include "stylefile/atomicfile.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
QString NotFlushedText()
{
    return QStringLiteral("the data could not be flushed to the disk");
}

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
        return NotFlushedText();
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
    // Every file of the group was written before this, so one sync of a file
    // system puts all of its files on the disk at once, where a flush of each
    // file would wait for the disk once a file.
    std::map<dev_t, bool> synced; // each file system, and whether its sync held
    std::vector<Named> named;
    named.reserve(pending_.size());
    for (Pending& file : pending_) {
        const int handle = file.temporary->handle();
        struct stat status = {};
        bool onDisk = ::fstat(handle, &status) == 0;
        if (onDisk) {
            const auto [system, first] = synced.try_emplace(status.st_dev, false);
            if (first)
                system->second = ::syncfs(handle) == 0;
            onDisk = system->second;
        }
        named.push_back(
            {file.path, onDisk ? GiveName(*file.temporary, file.path) : NotFlushedText()});
    }
    pending_.clear();
    return named;
}
