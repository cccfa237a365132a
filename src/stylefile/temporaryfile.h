#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// The system's part of writing a file whole (POSIX, Windows): a temporary
// file beside its target holding the new bytes, closed, and removed unless it
// was given the target's name. Its name is short, whatever the target's, so
// that a name near the file system's limit still fits.
class TemporaryFile
{
public:
    // Writes the bytes for a target that is no folder and no read-only
    // file, flushed to the disk when asked; nothing, with the reason in
    // error, when it could not be made or written.
    static std::unique_ptr<TemporaryFile> Write(const QString& target, const QByteArray& bytes,
                                                bool flush, QString& error);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Replaces the target with it in one step; what went wrong, or nothing.
    QString GiveName(const QString& target);

    // Flushes each of these files to the disk; false for one that could not be.
    static std::vector<bool> FlushTogether(const std::vector<TemporaryFile*>& files);

private:
    explicit TemporaryFile(QString path) : path_(std::move(path)) {}

    QString path_;
    bool named_ = false;
};

// An existing file that may be written in a folder that may not: no
// temporary file can be made beside it.
bool FolderRefusesNewFiles(const QString& target);

// Writes such a file where it is and flushes it; what went wrong, or nothing.
QString WriteInPlace(const QString& target, const QByteArray& bytes);

QString NotFlushedText();
