// Writing a file whole on Windows. The path is opened by the system first,
// which follows its links and junctions as for any program, and the file's
// final path is taken from the open handle. The temporary file is flushed
// with FlushFileBuffers and takes the target's place with ReplaceFileW, which
// keeps the replaced file's attributes, access control list and streams, or,
// for a new file, with MoveFileExW written through to the disk.
#include "stylefile/pendingfile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <mutex>
#include <unordered_map>
#include <windows.h>

namespace
{
// As many tries as a clash of random names could ever need.
constexpr int NameTries = 64;

std::wstring Native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString SystemReason(DWORD error)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString reason =
        text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(error);
    LocalFree(text);
    return reason;
}

// Closes a handle when it goes.
class Handle
{
public:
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

// Opens a file or folder to read what it is, following links.
HANDLE OpenToLookAt(const QString& path)
{
    return CreateFileW(Native(path).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::optional<BY_HANDLE_FILE_INFORMATION> InformationOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!GetFileInformationByHandle(handle, &information))
        return std::nullopt;
    return information;
}

FileKey KeyOf(const BY_HANDLE_FILE_INFORMATION& information)
{
    return {information.dwVolumeSerialNumber,
            (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow,
            {}};
}

// The path the system opened, its links followed.
QString FinalPathOf(HANDLE handle)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (size == 0)
            return {};
        if (size < path.size()) {
            path.resize(size);
            return QDir::fromNativeSeparators(QString::fromStdWString(path));
        }
        path.resize(size);
    }
}

// Where a path leads: its folder and name, the folder's key, and the file
// there when there is one.
struct Resolved {
    QString folder;
    QString name;
    FileKey folderKey;
    std::optional<BY_HANDLE_FILE_INFORMATION> existing;
};

std::optional<Resolved> Resolve(const QString& path, QString& error)
{
    const Handle file(OpenToLookAt(path));
    QString real;
    Resolved resolved;
    if (file.Valid()) {
        resolved.existing = InformationOf(file.Get());
        if (!resolved.existing) {
            error = SystemReason(GetLastError());
            return std::nullopt;
        }
        if (resolved.existing->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            error = SystemReason(ERROR_DIRECTORY);
            return std::nullopt;
        }
        if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
            error = QStringLiteral("it is a device, not a regular file");
            return std::nullopt;
        }
        real = FinalPathOf(file.Get());
    } else if (const DWORD reason = GetLastError(); reason != ERROR_FILE_NOT_FOUND) {
        error = SystemReason(reason);
        return std::nullopt;
    } else {
        real = QFileInfo(path).absoluteFilePath();
    }
    const QFileInfo where(real);
    resolved.name = where.fileName();
    const Handle folder(OpenToLookAt(where.absolutePath()));
    const std::optional<BY_HANDLE_FILE_INFORMATION> folderInformation =
        folder.Valid() ? InformationOf(folder.Get()) : std::nullopt;
    if (!folderInformation) {
        error = SystemReason(GetLastError());
        return std::nullopt;
    }
    resolved.folder = FinalPathOf(folder.Get());
    resolved.folderKey = KeyOf(*folderInformation);
    return resolved;
}

FileKey TargetKeyOf(const Resolved& resolved)
{
    if (resolved.existing)
        return KeyOf(*resolved.existing);
    // Windows compares names without case.
    return {resolved.folderKey.volume, resolved.folderKey.file, resolved.name.toUpper()};
}

// Writes all the bytes; what went wrong, or nothing.
QString WriteAll(HANDLE handle, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        DWORD now = 0;
        const DWORD chunk =
            static_cast<DWORD>(std::min<qsizetype>(bytes.size() - written, 1 << 30));
        if (!WriteFile(handle, bytes.constData() + written, chunk, &now, nullptr) || now == 0)
            return SystemReason(GetLastError());
        written += now;
    }
    return {};
}

// Writes the file where it is: its new size is reserved first, so that a
// full disk leaves the old file as it was.
QString WriteInPlace(const QString& path, const QByteArray& bytes)
{
    Handle file(CreateFileW(Native(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return SystemReason(GetLastError());
    FILE_ALLOCATION_INFO reserve = {};
    reserve.AllocationSize.QuadPart = bytes.size();
    if (!SetFileInformationByHandle(file.Get(), FileAllocationInfo, &reserve, sizeof reserve))
        return SystemReason(GetLastError());
    QString error = WriteAll(file.Get(), bytes);
    if (error.isEmpty() && !SetEndOfFile(file.Get()))
        error = SystemReason(GetLastError());
    if (error.isEmpty() && !FlushFileBuffers(file.Get()))
        error = NotFlushedText();
    if (!file.Close() && error.isEmpty())
        error = SystemReason(GetLastError());
    return error;
}

// The temporary files not yet named, so that a run ended by Ctrl+C can
// remove them; each is made and named under the lock.
struct Registry {
    std::mutex lock;
    std::unordered_map<const PendingFile::System*, QString> files;
};

Registry& Temporaries()
{
    static Registry registry;
    return registry;
}
} // namespace

struct PendingFile::System {
    QString folder;
    QString name;
    QString temporary; // empty when written in place
    FileKey target;
    FileKey folderKey;
    FileKey written;
    bool named = false;

    QString Path() const { return folder + u'/' + name; }

    ~System()
    {
        if (temporary.isEmpty())
            return;
        const std::lock_guard hold(Temporaries().lock);
        if (!named)
            DeleteFileW(Native(temporary).c_str());
        Temporaries().files.erase(this);
    }

    enum class Beside { Written, Refused, Failed };

    Beside WriteBeside(const QByteArray& bytes, Flush flush, QString& error)
    {
        for (int attempt = 0; attempt < NameTries; ++attempt) {
            const QString path =
                folder +
                QStringLiteral("/.quillo-%1")
                    .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QChar(u'0'));
            std::unique_lock hold(Temporaries().lock);
            Handle file(CreateFileW(Native(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file.Valid()) {
                const DWORD reason = GetLastError();
                if (reason == ERROR_FILE_EXISTS)
                    continue;
                error = SystemReason(reason);
                return reason == ERROR_ACCESS_DENIED ? Beside::Refused : Beside::Failed;
            }
            temporary = path;
            Temporaries().files.emplace(this, path);
            hold.unlock();
            error = WriteAll(file.Get(), bytes);
            const std::optional<BY_HANDLE_FILE_INFORMATION> information = InformationOf(file.Get());
            if (information)
                written = KeyOf(*information);
            if (error.isEmpty() && flush == Flush::Now && !FlushFileBuffers(file.Get()))
                error = NotFlushedText();
            if (!file.Close() && error.isEmpty())
                error = SystemReason(GetLastError());
            return error.isEmpty() ? Beside::Written : Beside::Failed;
        }
        error = QStringLiteral("no free name for a temporary file");
        return Beside::Failed;
    }
};

PendingFile::PendingFile(std::unique_ptr<System> system)
    : target_(system->target), folder_(system->folderKey), written_(system->written),
      system_(std::move(system))
{
}
PendingFile::~PendingFile() = default;

std::optional<FileKey> PendingFile::TargetOf(const QString& path, QString& error)
{
    const std::optional<Resolved> resolved = Resolve(path, error);
    return resolved ? std::optional(TargetKeyOf(*resolved)) : std::nullopt;
}

std::unique_ptr<PendingFile> PendingFile::Write(const QString& path, const QByteArray& bytes,
                                                Flush flush, QString& error)
{
    const std::optional<Resolved> resolved = Resolve(path, error);
    if (!resolved)
        return nullptr;
    auto system = std::make_unique<System>();
    system->folder = resolved->folder;
    system->name = resolved->name;
    system->folderKey = resolved->folderKey;
    system->target = TargetKeyOf(*resolved);
    const auto& old = resolved->existing;
    if (old && (old->dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
        error = SystemReason(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A file that other names share keeps them: it is written in place.
    if (!old || old->nNumberOfLinks == 1) {
        const System::Beside beside = system->WriteBeside(bytes, flush, error);
        if (beside == System::Beside::Written)
            return std::unique_ptr<PendingFile>(new PendingFile(std::move(system)));
        if (!old || beside == System::Beside::Failed)
            return nullptr;
    }
    error = WriteInPlace(system->Path(), bytes);
    if (!error.isEmpty())
        return nullptr;
    system->written = system->target;
    system->named = true;
    system->temporary.clear();
    return std::unique_ptr<PendingFile>(new PendingFile(std::move(system)));
}

QString PendingFile::FinishFlush()
{
    if (system_->temporary.isEmpty())
        return {};
    // Windows flushes a file, not a file system: each in turn.
    const Handle file(CreateFileW(Native(system_->temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.Valid() && FlushFileBuffers(file.Get()) ? QString() : NotFlushedText();
}

std::optional<FileKey> PendingFile::UnderTheName() const
{
    const Handle file(OpenToLookAt(system_->Path()));
    const std::optional<BY_HANDLE_FILE_INFORMATION> information =
        file.Valid() ? InformationOf(file.Get()) : std::nullopt;
    return information ? std::optional(KeyOf(*information)) : std::nullopt;
}

QString PendingFile::GiveName()
{
    if (system_->named)
        return {};
    const std::wstring from = Native(system_->temporary);
    const std::wstring to = Native(system_->Path());
    const std::lock_guard hold(Temporaries().lock);
    const bool replaced =
        (target_.name.isEmpty() &&
         ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                      nullptr)) ||
        MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced)
        return SystemReason(GetLastError());
    system_->named = true;
    Temporaries().files.erase(system_.get());
    // The replaced file's identity may be the one that stays.
    if (const std::optional<FileKey> now = UnderTheName())
        written_ = *now;
    return {};
}

QString PendingFile::FlushFolder()
{
    // The rename was written through to the disk.
    return {};
}

void RemovePendingTemporaries()
{
    Registry& registry = Temporaries();
    // Held for good: the run ends, and no write may make another file.
    registry.lock.lock();
    for (const auto& [system, path] : registry.files)
        DeleteFileW(Native(path).c_str());
    registry.files.clear();
}
