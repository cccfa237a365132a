#include "stylefile/temporaryfile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A file of our own making gets the usual permissions, not the private ones
// of a temporary file.
constexpr mode_t NewFileMode = 0644;

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all the bytes to an open descriptor; what went wrong, or nothing.
QString WriteAll(int handle, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t now = ::write(handle, bytes.constData() + written,
                                    static_cast<size_t>(bytes.size() - written));
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            return SystemReason(errno);
        written += now;
    }
    return {};
}

// Flushes the file system that holds a closed file to the disk.
bool FlushFileSystemOf(const QByteArray& path)
{
    const int handle = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool flushed = ::syncfs(handle) == 0;
    ::close(handle);
    return flushed;
}
} // namespace

std::unique_ptr<TemporaryFile> TemporaryFile::Write(const QString& target, const QByteArray& bytes,
                                                    bool flush, QString& error)
{
    const QFileInfo file(target);
    QByteArray name = QFile::encodeName(file.absolutePath() + QStringLiteral("/.quillo-XXXXXX"));
    const int handle = ::mkostemp(name.data(), O_CLOEXEC);
    if (handle < 0) {
        error = SystemReason(errno);
        return nullptr;
    }
    std::unique_ptr<TemporaryFile> temporary(new TemporaryFile(QFile::decodeName(name)));
    struct stat existing = {};
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &existing) == 0
                            ? existing.st_mode & 07777
                            : NewFileMode;
    error = WriteAll(handle, bytes);
    if (error.isEmpty() && ::fchmod(handle, mode) != 0)
        error = SystemReason(errno);
    if (error.isEmpty() && flush && ::fsync(handle) != 0)
        error = NotFlushedText();
    if (::close(handle) != 0 && error.isEmpty())
        error = SystemReason(errno);
    return error.isEmpty() ? std::move(temporary) : nullptr;
}

TemporaryFile::~TemporaryFile()
{
    if (!named_)
        ::unlink(QFile::encodeName(path_).constData());
}

QString TemporaryFile::GiveName(const QString& target)
{
    if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target).constData()) !=
        0)
        return SystemReason(errno);
    named_ = true;
    return {};
}

std::vector<bool> TemporaryFile::FlushTogether(const std::vector<TemporaryFile*>& files)
{
    // Every file was written before this, so one sync of a file system puts
    // all of its files on the disk at once, where a flush of each file would
    // wait for the disk once a file.
    std::map<dev_t, bool> synced; // each file system, and whether its sync held
    std::vector<bool> flushed;
    flushed.reserve(files.size());
    for (const TemporaryFile* file : files) {
        const QByteArray name = QFile::encodeName(file->path_);
        struct stat status = {};
        bool onDisk = ::stat(name.constData(), &status) == 0;
        if (onDisk) {
            const auto [system, first] = synced.try_emplace(status.st_dev, false);
            if (first)
                system->second = FlushFileSystemOf(name);
            onDisk = system->second;
        }
        flushed.push_back(onDisk);
    }
    return flushed;
}

bool FolderRefusesNewFiles(const QString& target)
{
    const QFileInfo file(target);
    return file.isFile() && file.isWritable() &&
           ::access(QFile::encodeName(file.absolutePath()).constData(), W_OK) != 0;
}

QString WriteInPlace(const QString& target, const QByteArray& bytes)
{
    const int handle =
        ::open(QFile::encodeName(target).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (handle < 0)
        return SystemReason(errno);
    QString error = WriteAll(handle, bytes);
    if (error.isEmpty() && ::fsync(handle) != 0)
        error = NotFlushedText();
    if (::close(handle) != 0 && error.isEmpty())
        error = SystemReason(errno);
    return error;
}
