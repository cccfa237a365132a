#include "stylefile/atomicfile.h"

#include <QSet>

QString WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    QString error;
    const std::unique_ptr<PendingFile> file =
        PendingFile::Write(path, bytes, PendingFile::Flush::Now, error);
    if (!file)
        return error;
    if (error = file->GiveName(); !error.isEmpty())
        return error;
    return file->FlushFolder();
}

AtomicFileGroup::AtomicFileGroup() = default;
AtomicFileGroup::~AtomicFileGroup() = default;

AtomicFileGroup::Outcome AtomicFileGroup::Add(const QString& path, const QByteArray& bytes,
                                              int number)
{
    // A file the group wrote or will write, under another name of it.
    const auto earlier = [this](const FileKey& target) {
        const auto claimed = claimed_.constFind(target);
        return claimed != claimed_.cend() ? claimed.value() : 0;
    };
    QString error;
    if (const std::optional<FileKey> target = PendingFile::TargetOf(path, error);
        target && earlier(*target) != 0)
        return {{}, earlier(*target)};
    std::unique_ptr<PendingFile> file =
        PendingFile::Write(path, bytes, PendingFile::Flush::Begin, error);
    if (!file)
        return {error, 0};
    // The write knows better where names compare without case.
    if (const int same = earlier(file->Target()); same != 0)
        return {{}, same};
    claimed_.insert(file->Target(), number);
    pending_.push_back({number, std::move(file)});
    return {};
}

std::vector<AtomicFileGroup::Named> AtomicFileGroup::Commit()
{
    std::vector<Named> named;
    named.reserve(pending_.size());
    // Every file is on the disk before any takes its name.
    for (Pending& file : pending_)
        named.push_back({file.number, {file.file->FinishFlush(), 0}});
    QHash<FileKey, PendingFile*> folders; // each folder a name was given in, once
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        Outcome& outcome = named[i].outcome;
        PendingFile& file = *pending_[i].file;
        if (outcome.Failed())
            continue;
        // On a file system whose names ignore case, "A.PNG" names the file
        // that "a.png" was given a moment ago.
        if (const std::optional<FileKey> under = file.UnderTheName(); under) {
            if (const int same = claimed_.value(*under); same != 0 && same != named[i].number) {
                outcome.sameAs = same;
                continue;
            }
        }
        outcome.error = file.GiveName();
        if (outcome.Failed())
            continue;
        claimed_.insert(file.Written(), pending_[i].number);
        folders.insert(file.Folder(), &file);
    }
    QSet<FileKey> unflushed;
    for (auto folder = folders.cbegin(); folder != folders.cend(); ++folder)
        if (!folder.value()->FlushFolder().isEmpty())
            unflushed.insert(folder.key());
    for (std::size_t i = 0; i < pending_.size(); ++i)
        if (!named[i].outcome.Failed() && unflushed.contains(pending_[i].file->Folder()))
            named[i].outcome.error = NotFlushedText();
    pending_.clear();
    return named;
}
