// Writing a file whole on POSIX systems. Every step works from descriptors
// that the kernel opened: the path is resolved by the kernel's own walk
// first, so its rules on links apply, and the temporary file is made and
// renamed relative to the folder that walk ended in.
#include "stylefile/pendingfile.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <acl/libacl.h>
#include <attr/libattr.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace
{
// As many links as the kernel follows before it gives up with ELOOP.
constexpr int MaxLinkHops = 40;
// As many tries as a clash of random names could ever need.
constexpr int NameTries = 64;

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString ChangedText()
{
    return QStringLiteral("the path changed while it was being opened");
}

QString NotARegularFileText(mode_t mode)
{
    const char* kind = S_ISFIFO(mode)                   ? "a FIFO"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "no regular file";
    return QStringLiteral("it is %1, not a regular file").arg(QLatin1String(kind));
}

// A descriptor closed when it goes.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int handle) : handle_(handle) {}
    ~Descriptor()
    {
        if (handle_ >= 0)
            ::close(handle_);
    }
    Descriptor(Descriptor&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(handle_, other.handle_);
        return *this;
    }

    bool Valid() const { return handle_ >= 0; }
    int Get() const { return handle_; }
    // Closes it now; false when the system reported an error.
    bool Close() { return ::close(std::exchange(handle_, -1)) == 0; }

private:
    int handle_ = -1;
};

FileKey KeyOf(const struct stat& status)
{
    return {static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino), {}};
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder part of a path ("." when it has none) and its last name.
std::pair<QByteArray, QByteArray> Split(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// A folder named relative to another, or absolutely, as the kernel resolves it.
Descriptor OpenFolder(int at, const QByteArray& folder)
{
    return Descriptor(::openat(at, folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// What a link says, or nothing with errno set.
std::optional<QByteArray> ReadLink(int folder, const QByteArray& name)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t size = ::readlinkat(folder, name.constData(), target.data(), target.size());
    if (size < 0)
        return std::nullopt;
    target.truncate(size);
    return target;
}

// Where a path leads: its folder and the name in it, and the file there when
// there is one.
struct Resolved {
    Descriptor folder;
    QByteArray name;
    std::optional<struct stat> existing;
};

// The kernel's walk decides whether the path may be followed (loops, too
// many links, a link in a shared sticky folder that belongs to another user)
// and where it ends; the folder and name are then found link by link from
// descriptors, and must end in the very file the walk found.
std::optional<Resolved> Resolve(const QByteArray& path, QString& error)
{
    // stat() walks the path as open() does, with the same rules on links.
    struct stat opened = {};
    const bool exists = ::stat(path.constData(), &opened) == 0;
    if (!exists && errno != ENOENT) {
        error = SystemReason(errno);
        return std::nullopt;
    }
    if (exists && S_ISDIR(opened.st_mode)) {
        error = SystemReason(EISDIR);
        return std::nullopt;
    }
    if (exists && !S_ISREG(opened.st_mode)) {
        error = NotARegularFileText(opened.st_mode);
        return std::nullopt;
    }
    auto [folder, name] = Split(path);
    Resolved resolved{OpenFolder(AT_FDCWD, folder), name, std::nullopt};
    for (int hop = 0;; ++hop) {
        if (!resolved.folder.Valid()) {
            error = SystemReason(errno);
            return std::nullopt;
        }
        if (resolved.name.isEmpty() || resolved.name == "." || resolved.name == "..") {
            error = SystemReason(EISDIR);
            return std::nullopt;
        }
        struct stat here = {};
        if (::fstatat(resolved.folder.Get(), resolved.name.constData(), &here,
                      AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && !exists)
                return resolved; // a new file, maybe at the end of a dangling link
            error = errno == ENOENT ? ChangedText() : SystemReason(errno);
            return std::nullopt;
        }
        if (!S_ISLNK(here.st_mode)) {
            if (!exists || !SameFile(here, opened)) {
                error = ChangedText();
                return std::nullopt;
            }
            resolved.existing = here;
            return resolved;
        }
        if (hop == MaxLinkHops) {
            error = SystemReason(ELOOP);
            return std::nullopt;
        }
        const std::optional<QByteArray> target = ReadLink(resolved.folder.Get(), resolved.name);
        if (!target) {
            error = SystemReason(errno);
            return std::nullopt;
        }
        // A relative link is read from the folder that holds it, whose ".."
        // is its real parent, as the kernel reads it.
        std::tie(folder, resolved.name) = Split(*target);
        resolved.folder = OpenFolder(resolved.folder.Get(), folder);
    }
}

struct TargetKeys {
    FileKey target;
    FileKey folder;
};

// What a resolved path replaces or creates, and the folder that holds it.
std::optional<TargetKeys> KeysOf(const Resolved& resolved, QString& error)
{
    struct stat folder = {};
    if (::fstat(resolved.folder.Get(), &folder) != 0) {
        error = SystemReason(errno);
        return std::nullopt;
    }
    const FileKey folderKey = KeyOf(folder);
    if (resolved.existing)
        return TargetKeys{KeyOf(*resolved.existing), folderKey};
    return TargetKeys{{folderKey.volume, folderKey.file, QFile::decodeName(resolved.name)},
                      folderKey};
}

// One descriptor a folder for all the files pending in it: a batch into one
// folder holds one descriptor, however many files wait.
std::shared_ptr<const Descriptor> SharedFolder(const FileKey& key, Descriptor opened)
{
    static std::mutex lock;
    static QHash<FileKey, std::weak_ptr<const Descriptor>> folders;
    const std::lock_guard hold(lock);
    std::weak_ptr<const Descriptor>& known = folders[key];
    if (std::shared_ptr<const Descriptor> folder = known.lock())
        return folder;
    auto folder = std::make_shared<const Descriptor>(std::move(opened));
    known = folder;
    // The entries of folders no file waits in any more go now and then.
    if (folders.size() > 64)
        folders.removeIf([](const auto& entry) { return entry.value().expired(); });
    return folder;
}

// The temporary files not yet named, so that a run ended by a signal can
// remove them; each is made and named under the lock, so none escapes.
struct Registry {
    std::mutex lock;
    std::unordered_map<const PendingFile::System*, std::pair<int, QByteArray>> files;
};

Registry& Temporaries()
{
    static Registry registry;
    return registry;
}

// A new file of a short name of its own in the folder; the kernel applies
// the umask and the folder's default access control list to the mode.
Descriptor CreateTemporary(int folder, mode_t mode, QByteArray& name)
{
    // Small letters only, so that the name in capitals tells whether the
    // folder compares names without case.
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < NameTries; ++attempt) {
        name = QByteArrayLiteral(".quillo-");
        for (int i = 0; i < 6; ++i)
            name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
        Descriptor file(::openat(folder, name.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file.Valid() || errno != EEXIST)
            return file;
    }
    return {};
}

// Whether the folder compares names without case (exFAT, FAT, a case-folding
// ext4 folder): the temporary file answers to its name in capitals. The
// file system's own file numbers cannot tell (FUSE numbers names, not
// files). Asked once a folder.
bool IgnoresCase(const FileKey& folderKey, int folder, const QByteArray& temporaryName)
{
    static std::mutex lock;
    static QHash<FileKey, bool> known;
    const std::lock_guard hold(lock);
    if (const auto answer = known.constFind(folderKey); answer != known.cend())
        return answer.value();
    struct stat status = {};
    const bool ignores =
        ::fstatat(folder, temporaryName.toUpper().constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    known.insert(folderKey, ignores);
    return ignores;
}

// Writes all the bytes from the descriptor's start; what went wrong, or nothing.
QString WriteAll(int handle, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t now = ::write(handle, bytes.constData() + written,
                                    static_cast<size_t>(bytes.size() - written));
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            return SystemReason(now < 0 ? errno : ENOSPC);
        written += now;
    }
    return {};
}

// Gives the temporary file what the replaced file is: its owner and group,
// then its permissions or access control list (after the owner, whose
// change would clear set-id bits), then its extended attributes. False when
// one of them cannot be kept.
bool KeepWhatTheFileIs(const struct stat& old, int folder, const QByteArray& name, int temporary)
{
    struct stat fresh = {};
    if (::fstat(temporary, &fresh) != 0)
        return false;
    if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) &&
        ::fchown(temporary, old.st_uid, old.st_gid) != 0)
        return false;
    const Descriptor source(
        ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat reopened = {};
    if (!source.Valid() || ::fstat(source.Get(), &reopened) != 0 || !SameFile(reopened, old))
        return false;
    // The access control list sets only the permission bits; the mode's
    // set-id and sticky bits come last (its group bits are the list's mask,
    // so the list is left as copied).
    return ::perm_copy_fd(name.constData(), source.Get(), nullptr, temporary, nullptr) == 0 &&
           ::attr_copy_fd(name.constData(), source.Get(), nullptr, temporary, nullptr, nullptr) ==
               0 &&
           ::fchmod(temporary, old.st_mode & 07777) == 0;
}

// Writes the file where it is: its new size is reserved first, so that a
// full disk leaves the old file as it was; then the bytes, then it is cut
// to length and flushed.
QString WriteInPlace(int folder, const QByteArray& name, const struct stat& expected,
                     const QByteArray& bytes)
{
    Descriptor file(
        ::openat(folder, name.constData(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid())
        return SystemReason(errno);
    struct stat status = {};
    if (::fstat(file.Get(), &status) != 0 || !SameFile(status, expected))
        return ChangedText();
    if (!bytes.isEmpty()) {
        if (const int reserved = ::posix_fallocate(file.Get(), 0, bytes.size()); reserved != 0)
            return SystemReason(reserved);
    }
    QString error = WriteAll(file.Get(), bytes);
    if (error.isEmpty() && ::ftruncate(file.Get(), bytes.size()) != 0)
        error = SystemReason(errno);
    if (error.isEmpty() && ::fsync(file.Get()) != 0)
        error = NotFlushedText();
    if (!file.Close() && error.isEmpty())
        error = SystemReason(errno);
    return error;
}
} // namespace

struct PendingFile::System {
    std::shared_ptr<const Descriptor> folder;
    QByteArray name;
    QByteArray temporaryName; // empty when written in place
    FileKey target;
    FileKey folderKey;
    FileKey written;
    bool named = false;

    ~System()
    {
        if (temporaryName.isEmpty())
            return;
        Registry& registry = Temporaries();
        const std::lock_guard hold(registry.lock);
        if (!named)
            ::unlinkat(folder->Get(), temporaryName.constData(), 0);
        registry.files.erase(this);
    }

    enum class Beside {
        Written,
        Refused, // by the folder, or by what the old file is: in place, then
        Failed,
    };

    // The new bytes in a temporary file beside the target, with the reason
    // in error when there are none.
    Beside WriteBeside(const std::optional<struct stat>& old, const QByteArray& bytes, Flush flush,
                       QString& error)
    {
        Registry& registry = Temporaries();
        Descriptor file;
        {
            const std::lock_guard hold(registry.lock);
            // A replacement stays private until it is what the old file was.
            file = CreateTemporary(folder->Get(), old ? 0600 : 0666, temporaryName);
            if (!file.Valid()) {
                temporaryName.clear();
                error = SystemReason(errno);
                return errno == EACCES || errno == EPERM ? Beside::Refused : Beside::Failed;
            }
            registry.files.emplace(this, std::pair(folder->Get(), temporaryName));
        }
        if (IgnoresCase(folderKey, folder->Get(), temporaryName))
            target = {folderKey.volume, folderKey.file, QFile::decodeName(name).toCaseFolded()};
        struct stat status = {};
        error = WriteAll(file.Get(), bytes);
        // After the bytes, whose writing would clear a set-user-id bit.
        if (error.isEmpty() && old && !KeepWhatTheFileIs(*old, folder->Get(), name, file.Get()))
            return Beside::Refused;
        if (error.isEmpty() && ::fstat(file.Get(), &status) != 0)
            error = SystemReason(errno);
        written = KeyOf(status);
        if (error.isEmpty() && flush == Flush::Now && ::fsync(file.Get()) != 0)
            error = NotFlushedText();
        // The disk starts on it now; FinishFlush waits for what is left.
        if (error.isEmpty() && flush == Flush::Begin)
            ::sync_file_range(file.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        if (!file.Close() && error.isEmpty())
            error = SystemReason(errno);
        return error.isEmpty() ? Beside::Written : Beside::Failed;
    }

    void Discard()
    {
        const std::lock_guard hold(Temporaries().lock);
        ::unlinkat(folder->Get(), temporaryName.constData(), 0);
        Temporaries().files.erase(this);
        temporaryName.clear();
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
    const std::optional<Resolved> resolved = Resolve(QFile::encodeName(path), error);
    if (!resolved)
        return std::nullopt;
    const std::optional<TargetKeys> keys = KeysOf(*resolved, error);
    return keys ? std::optional(keys->target) : std::nullopt;
}

std::unique_ptr<PendingFile> PendingFile::Write(const QString& path, const QByteArray& bytes,
                                                Flush flush, QString& error)
{
    std::optional<Resolved> resolved = Resolve(QFile::encodeName(path), error);
    if (!resolved)
        return nullptr;
    const std::optional<TargetKeys> keys = KeysOf(*resolved, error);
    if (!keys)
        return nullptr;
    auto system = std::make_unique<System>();
    system->folder = SharedFolder(keys->folder, std::move(resolved->folder));
    system->name = resolved->name;
    system->target = keys->target;
    system->folderKey = keys->folder;
    const std::optional<struct stat>& old = resolved->existing;
    // A file that may not be written is not replaced either: the system
    // decides as for any program that opens it to write.
    if (old &&
        ::faccessat(system->folder->Get(), system->name.constData(), W_OK, AT_EACCESS) != 0) {
        error = SystemReason(errno);
        return nullptr;
    }
    // A file that other names share keeps them: it is written in place.
    if (!old || old->st_nlink == 1) {
        const System::Beside beside = system->WriteBeside(old, bytes, flush, error);
        if (beside == System::Beside::Written)
            return std::unique_ptr<PendingFile>(new PendingFile(std::move(system)));
        if (!system->temporaryName.isEmpty())
            system->Discard();
        // Only a replacement that the folder or the file's attributes refuse
        // is written in place instead.
        if (!old || beside == System::Beside::Failed)
            return nullptr;
    }
    error = WriteInPlace(system->folder->Get(), system->name, *old, bytes);
    if (!error.isEmpty())
        return nullptr;
    system->written = system->target;
    system->named = true;
    return std::unique_ptr<PendingFile>(new PendingFile(std::move(system)));
}

QString PendingFile::FinishFlush()
{
    if (system_->temporaryName.isEmpty())
        return {}; // written in place, and flushed then
    // The group holds no file open between its writes and this: a low limit
    // of open files does not limit its size. A file that keeps the
    // permissions of one its owner may not read is opened to write.
    Descriptor file(::openat(system_->folder->Get(), system_->temporaryName.constData(),
                             O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.Valid())
        file = Descriptor(::openat(system_->folder->Get(), system_->temporaryName.constData(),
                                   O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.Valid())
        return SystemReason(errno);
    return ::fdatasync(file.Get()) == 0 ? QString() : NotFlushedText();
}

std::optional<FileKey> PendingFile::UnderTheName() const
{
    struct stat status = {};
    if (::fstatat(system_->folder->Get(), system_->name.constData(), &status,
                  AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return KeyOf(status);
}

QString PendingFile::GiveName()
{
    if (system_->named)
        return {};
    const std::lock_guard hold(Temporaries().lock);
    if (::renameat(system_->folder->Get(), system_->temporaryName.constData(),
                   system_->folder->Get(), system_->name.constData()) != 0)
        return SystemReason(errno);
    system_->named = true;
    Temporaries().files.erase(system_.get());
    return {};
}

QString PendingFile::FlushFolder()
{
    // A folder that may not be read cannot be opened to flush; its new name
    // reaches the disk with the file system's next commit.
    const Descriptor folder(
        ::openat(system_->folder->Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid())
        return {};
    return ::fsync(folder.Get()) == 0 ? QString() : NotFlushedText();
}

void RemovePendingTemporaries()
{
    Registry& registry = Temporaries();
    // Held for good: the run ends, and no write may make another file.
    registry.lock.lock();
    for (const auto& [system, file] : registry.files)
        ::unlinkat(file.first, file.second.constData(), 0);
    registry.files.clear();
}
