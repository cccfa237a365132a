#include "stylefile/atomicfile.h"

#include <QDir>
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
// As the system follows links before it gives up on a loop.
constexpr int MaxLinkHops = 40;
// A file of our own making gets the usual permissions, not the private ones
// of a temporary file.
constexpr mode_t NewFileMode = 0644;

QString NotFlushedText()
{
    return QStringLiteral("the data could not be flushed to the disk");
}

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

// An existing file whose folder may not be written, so that no temporary
// file can be made beside it, is written where it is.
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

// A file beside its target holding the new bytes, closed, and removed unless
// it was given the target's name. Its name is short, whatever the target's,
// so that a name near the file system's limit still fits.
class TemporaryFile
{
public:
    // Writes the bytes; flushed to the disk when asked. Nothing, with the
    // reason in error, when it could not be made or written.
    static std::unique_ptr<TemporaryFile> Write(const QString& target, const QByteArray& bytes,
                                                bool flush, QString& error)
    {
        const QFileInfo file(target);
        if (file.isDir()) {
            error = QStringLiteral("a folder of that name exists");
            return nullptr;
        }
        if (file.exists() && !file.isWritable()) {
            error = QStringLiteral("the file is read-only");
            return nullptr;
        }
        QByteArray name =
            QFile::encodeName(file.absolutePath() + QStringLiteral("/.quillo-XXXXXX"));
        const int handle = ::mkostemp(name.data(), O_CLOEXEC);
        if (handle < 0) {
            error = SystemReason(errno);
            return nullptr;
        }
        std::unique_ptr<TemporaryFile> temporary(new TemporaryFile(std::move(name)));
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

    ~TemporaryFile()
    {
        if (!named_)
            ::unlink(name_.constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const QByteArray& Name() const { return name_; }

    // Replaces the target in one rename; what went wrong, or nothing.
    QString GiveName(const QString& target)
    {
        if (std::rename(name_.constData(), QFile::encodeName(target).constData()) != 0)
            return SystemReason(errno);
        named_ = true;
        return {};
    }

private:
    explicit TemporaryFile(QByteArray name) : name_(std::move(name)) {}

    QByteArray name_;
    bool named_ = false;
};

QString WriteTarget(const QString& path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < MaxLinkHops && QFileInfo(target).isSymLink(); ++hop)
        target = QFileInfo(target).symLinkTarget();
    return QDir::cleanPath(target);
}

QString WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QString target = WriteTarget(path);
    if (FolderRefusesNewFiles(target))
        return WriteInPlace(target, bytes);
    QString error;
    const std::unique_ptr<TemporaryFile> temporary =
        TemporaryFile::Write(target, bytes, /*flush=*/true, error);
    return temporary ? temporary->GiveName(target) : error;
}

AtomicFileGroup::AtomicFileGroup() = default;
AtomicFileGroup::~AtomicFileGroup() = default;

QString AtomicFileGroup::Add(const QString& path, const QByteArray& bytes)
{
    const QString target = WriteTarget(path);
    if (FolderRefusesNewFiles(target)) {
        const QString error = WriteInPlace(target, bytes);
        if (error.isEmpty())
            pending_.push_back({path, target, nullptr});
        return error;
    }
    QString error;
    std::unique_ptr<TemporaryFile> temporary =
        TemporaryFile::Write(target, bytes, /*flush=*/false, error);
    if (temporary)
        pending_.push_back({path, target, std::move(temporary)});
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
        if (!file.temporary) {
            named.push_back({file.path, {}});
            continue;
        }
        struct stat status = {};
        bool onDisk = ::stat(file.temporary->Name().constData(), &status) == 0;
        if (onDisk) {
            const auto [system, first] = synced.try_emplace(status.st_dev, false);
            if (first)
                system->second = FlushFileSystemOf(file.temporary->Name());
            onDisk = system->second;
        }
        named.push_back(
            {file.path, onDisk ? file.temporary->GiveName(file.target) : NotFlushedText()});
    }
    pending_.clear();
    return named;
}
