#include "stylefile/atomicfile.h"

#include <QSet>
#include <atomic>
#include <thread>

namespace
{
// Flushes waiting at once: enough for the file system to commit them
// together.
constexpr int FlushersAtOnce = 8;
} // namespace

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
    QString error;
    std::unique_ptr<PendingFile> file =
        PendingFile::Write(path, bytes, PendingFile::Flush::Begin, error);
    if (!file)
        return {error, 0};
    // A file the group wrote or will write, under another name of it: the
    // new bytes wait in a temporary file, which goes with the refusal.
    if (const int same = claimed_.value(file->Target()); same != 0)
        return {{}, same};
    claimed_.insert(file->Target(), number);
    pending_.push_back({number, std::move(file)});
    return {};
}

std::vector<AtomicFileGroup::Named> AtomicFileGroup::Commit()
{
    std::vector<Named> named;
    named.reserve(pending_.size());
    // Every file is on the disk before any takes its name. The flushes wait
    // side by side: the file system commits waiting flushes together, where
    // one after the other each would wait for a commit of its own.
    for (Pending& file : pending_)
        named.push_back({file.number, {}});
    {
        std::atomic<std::size_t> next = 0;
        std::vector<std::jthread> flushers;
        for (int i = 0; i < FlushersAtOnce && i < static_cast<int>(pending_.size()); ++i)
            flushers.emplace_back([&] {
                for (std::size_t at = next++; at < pending_.size(); at = next++)
                    named[at].outcome.error = pending_[at].file->FinishFlush();
            });
    }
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
