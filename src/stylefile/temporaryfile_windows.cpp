// Writing a file whole on Windows: the temporary file is flushed with
// FlushFileBuffers and takes the target's place with ReplaceFileW (which keeps
// the target's attributes and permissions) or, for a new file, with
// MoveFileExW written through to the disk.
#include "stylefile/temporaryfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <windows.h>

namespace
{
// As many tries as a clash of random names could ever need.
constexpr int NameTries = 64;

// Write and FolderRefusesNewFiles build paths with "/", and the wide Windows calls are handed
// backslashes instead.
std::wstring Native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString SystemReason(DWORD error)
{
    wchar_t* text = nullptr;
    // The system allocates the buffer itself; when it has no text for the code, text stays null
    // and the reason becomes "error N".
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // trimmed() drops the line break that ends a system message.
    const QString reason =
        text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(error);
    LocalFree(text);
    return reason;
}

// Closes a handle when it goes.
class Handle
{
public:
    // INVALID_HANDLE_VALUE, which CreateFileW returns on failure, marks a handle that has nothing
    // to close.
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle()
    {
        if (Valid())
            CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    // Closes it now; false when the system refused.
    bool Close() { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE handle_;
};

// Writes all the bytes; what went wrong, or nothing.
QString WriteAll(HANDLE handle, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        DWORD now = 0;
        // WriteFile takes a DWORD count, so each call writes at most 1 GiB; 3 GiB takes three
        // calls.
        const DWORD chunk =
            static_cast<DWORD>(std::min<qsizetype>(bytes.size() - written, 1 << 30));
        // A call that writes nothing counts as a failure, so the loop cannot turn forever.
        if (!WriteFile(handle, bytes.constData() + written, chunk, &now, nullptr) || now == 0)
            return SystemReason(GetLastError());
        written += now;
    }
    return {};
}

// The handle from Write is closed by now and only the path is kept, so the file is opened again;
// with share mode 0 this fails while anything else holds it open.
bool FlushFile(const QString& path)
{
    const Handle file(CreateFileW(Native(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.Valid() && FlushFileBuffers(file.Get());
}
} // namespace

std::unique_ptr<TemporaryFile> TemporaryFile::Write(const QString& target, const QByteArray& bytes,
                                                    bool flush, QString& error)
{
    const QFileInfo file(target);
    // Each try names the file with 24 random bits as six lowercase hex digits, such as
    // ".quillo-00a3f1", so the name stays short whatever the target's. CREATE_NEW fails with
    // ERROR_FILE_EXISTS on a taken name, which costs only one more try; any other failure ends the
    // write at once.
    for (int attempt = 0; attempt < NameTries; ++attempt) {
        const QString path =
            file.absolutePath() +
            QStringLiteral("/.quillo-%1")
                .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QChar(u'0'));
        Handle handle(CreateFileW(Native(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle.Valid()) {
            const DWORD reason = GetLastError();
            if (reason == ERROR_FILE_EXISTS)
                continue;
            error = SystemReason(reason);
            return nullptr;
        }
        // Made before the bytes are written, so any failed step below deletes the part written.
        // Close comes before the return, so the file is no longer open when the destructor deletes
        // it.
        std::unique_ptr<TemporaryFile> temporary(new TemporaryFile(path));
        error = WriteAll(handle.Get(), bytes);
        // Without flush the caller can flush a batch later through FlushTogether.
        if (error.isEmpty() && flush && !FlushFileBuffers(handle.Get()))
            error = NotFlushedText();
        if (!handle.Close() && error.isEmpty())
            error = SystemReason(GetLastError());
        return error.isEmpty() ? std::move(temporary) : nullptr;
    }
    error = QStringLiteral("no free name for a temporary file");
    return nullptr;
}

TemporaryFile::~TemporaryFile()
{
    if (!named_)
        DeleteFileW(Native(path_).c_str());
}

QString TemporaryFile::GiveName(const QString& target)
{
    const std::wstring from = Native(path_);
    const std::wstring to = Native(target);
    // ReplaceFileW is tried only for an existing target. When it fails, or there is no target,
    // MoveFileExW moves the file instead, and GetLastError then reports that move.
    const bool replaced =
        (QFileInfo::exists(target) &&
         ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                      nullptr)) ||
        MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced)
        return SystemReason(GetLastError());
    named_ = true;
    return {};
}

std::vector<bool> TemporaryFile::FlushTogether(const std::vector<TemporaryFile*>& files)
{
    // Windows flushes a file, not a file system: each in turn.
    std::vector<bool> flushed;
    flushed.reserve(files.size());
    // The flags keep the order of files.
    for (const TemporaryFile* file : files)
        flushed.push_back(FlushFile(file->path_));
    return flushed;
}

bool FolderRefusesNewFiles(const QString& target)
{
    const QFileInfo file(target);
    // Only a writable existing file is a case for writing in place.
    if (!file.isFile() || !file.isWritable())
        return false;
    // A probe that goes when it is closed: whether the folder takes a new file.
    const Handle probe(CreateFileW(
        Native(file.absolutePath() + QStringLiteral("/.quillo-probe")).c_str(), GENERIC_WRITE, 0,
        nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    // Delete-on-close removes the probe when its Handle goes. Only ERROR_ACCESS_DENIED counts as
    // refusal; any other failure, such as a probe left by a run at the same time, answers false.
    return !probe.Valid() && GetLastError() == ERROR_ACCESS_DENIED;
}

QString WriteInPlace(const QString& target, const QByteArray& bytes)
{
    // TRUNCATE_EXISTING fails for a missing file. Nothing is renamed afterwards, so the flush is
    // always done.
    Handle file(CreateFileW(Native(target).c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return SystemReason(GetLastError());
    QString error = WriteAll(file.Get(), bytes);
    if (error.isEmpty() && !FlushFileBuffers(file.Get()))
        error = NotFlushedText();
    if (!file.Close() && error.isEmpty())
        error = SystemReason(GetLastError());
    return error;
}
