#include "stylefile/atomicfile.h"

#include "stylefile/temporaryfile.h"

#include <QDir>
#include <QFileInfo>

namespace
{
// As the system follows links before it gives up on a loop.
constexpr int MaxLinkHops = 40;

// The temporary file beside the target, written; nothing, with the reason in
// error, when the target is a folder or a read-only file, or the temporary
// file could not be made.
std::unique_ptr<TemporaryFile> WriteBeside(const QString& target, const QByteArray& bytes,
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
    return TemporaryFile::Write(target, bytes, flush, error);
}
} // namespace

QString NotFlushedText()
{
    return QStringLiteral("the data could not be flushed to the disk");
}

QString WriteTarget(const QString& path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < MaxLinkHops && QFileInfo(target).isSymbolicLink(); ++hop)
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
        WriteBeside(target, bytes, /*flush=*/true, error);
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
    std::unique_ptr<TemporaryFile> temporary = WriteBeside(target, bytes, /*flush=*/false, error);
    if (temporary)
        pending_.push_back({path, target, std::move(temporary)});
    return error;
}

std::vector<AtomicFileGroup::Named> AtomicFileGroup::Commit()
{
    std::vector<TemporaryFile*> waiting;
    for (const Pending& file : pending_)
        if (file.temporary)
            waiting.push_back(file.temporary.get());
    const std::vector<bool> flushed = TemporaryFile::FlushTogether(waiting);
    std::vector<Named> named;
    named.reserve(pending_.size());
    std::size_t next = 0;
    for (Pending& file : pending_) {
        if (!file.temporary) {
            named.push_back({file.path, {}}); // written in place, and flushed then
            continue;
        }
        named.push_back({file.path, flushed[next++] ? file.temporary->GiveName(file.target)
                                                    : NotFlushedText()});
    }
    pending_.clear();
    return named;
}
