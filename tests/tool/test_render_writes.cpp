// quillo-render's writes tried as another user of the machine and careful
// users would try them: links planted in a shared sticky folder, ".." after a
// linked folder, full and read-only disks, owners, ACLs and attributes,
// FIFOs, case-insensitive names, a closed pipe and signals mid-batch. The
// other users are numeric ids that no account has (setpriv), so the machine's
// accounts stay as they are; what needs root is skipped without it, and fails
// under CI.
#include "support/missing.h"
#include "support/tinydisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Ids no account has: the victim, and another user who plants links.
constexpr uid_t Victim = 61001;
constexpr uid_t Other = 61002;
constexpr gid_t Shared = 61003; // a group the victim belongs to

struct ShellRun {
    int status;
    QString out;
    QString err;
};

// A bash script with the tool in $R and these arguments after it, as root or
// as the user the script names with $AS ("setpriv ..." for the victim, with
// a runtime folder of its own in $RUN).
ShellRun Shell(const QString& script, const QStringList& arguments = {})
{
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("R", QStringLiteral(QUILLO_RENDER_PATH));
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("AS", QStringLiteral("setpriv --reuid=%1 --regid=%1 --groups=%2 env HOME=/ "
                                            "XDG_RUNTIME_DIR=%3")
                                 .arg(Victim)
                                 .arg(Shared)
                                 .arg(environment.value("RUN")));
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("bash"), QStringList{"-c", script, "bash"} + arguments);
    if (!shell.waitForFinished(120000))
        return {-1, {}, QStringLiteral("did not end")};
    return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput()),
            QString::fromUtf8(shell.readAllStandardError())};
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

struct stat StatusOf(const QString& path)
{
    struct stat status = {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

// The kernel's protection of links in shared sticky folders, on for the
// test and as it was afterwards.
class ProtectedSymlinks
{
public:
    ProtectedSymlinks() : before_(Bytes(Path)) { usable_ = Set("1"); }
    ~ProtectedSymlinks() { Set(before_); }
    ProtectedSymlinks(const ProtectedSymlinks&) = delete;
    ProtectedSymlinks& operator=(const ProtectedSymlinks&) = delete;
    bool Usable() const { return usable_; }

private:
    static constexpr const char* Path = "/proc/sys/fs/protected_symlinks";
    static bool Set(const QByteArray& value)
    {
        QFile file(QString::fromLatin1(Path));
        return file.open(QIODevice::WriteOnly) && file.write(value) == value.size() && file.flush();
    }
    QByteArray before_;
    bool usable_ = false;
};

class RenderWritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Other users reach the folder, as they reach /tmp.
        QFile::setPermissions(dir.path(),
                              QFile::permissions(dir.path()) | QFile::ExeOther | QFile::ReadOther);
        const QByteArray run = QFile::encodeName(Path("run"));
        if (Root() && ::mkdir(run.constData(), 0700) == 0) {
            ASSERT_EQ(::chown(run.constData(), Victim, Victim), 0);
        }
        qputenv("RUN", run);
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Root, for what only root may do (other users' files, mounts).
    bool Root() const { return ::geteuid() == 0; }
    QTemporaryDir dir;
};

#define NEEDS_ROOT(why)                                                                            \
    if (!Root())                                                                                   \
    QUILLO_MISSING("root, " why)
} // namespace

TEST_F(RenderWritesTest, ALinkPlantedInASharedStickyFolderIsRefusedAsTheKernelRefusesIt)
{
    NEEDS_ROOT("to act as two users and set fs.protected_symlinks");
    const ProtectedSymlinks protection;
    if (!protection.Usable())
        QUILLO_MISSING("the right to set fs.protected_symlinks");
    const ShellRun setup = Shell(R"(set -e; cd "$1"
        mkdir -m 1777 shared; mkdir -m 700 home; chown $2 home; echo precious > home/precious
        chown $2 home/precious; echo root-only > root-only; chmod 600 root-only
        setpriv --reuid=$3 --regid=$3 --clear-groups ln -s "$1/home/precious" shared/out.png
        setpriv --reuid=$3 --regid=$3 --clear-groups ln -s "$1/root-only" shared/root.png)",
                                 {dir.path(), QString::number(Victim), QString::number(Other)});
    ASSERT_EQ(setup.status, 0) << setup.err.toStdString();
    // The shell's own ">" is refused there; so is every write of ours.
    const ShellRun shell = Shell(R"($AS bash -c 'echo x > "$0"' "$1")", {Path("shared/out.png")});
    ASSERT_NE(shell.status, 0);
    ASSERT_TRUE(shell.err.contains("Permission denied")) << shell.err.toStdString();
    const ShellRun single = Shell(R"($AS "$R" --text x -o "$1")", {Path("shared/out.png")});
    EXPECT_EQ(single.status, 1);
    EXPECT_TRUE(single.err.endsWith(": Permission denied\n")) << single.err.toStdString();
    const ShellRun batch =
        Shell(R"(printf '%s\tx\n' "$1" | $AS "$R" --batch -)", {Path("shared/out.png")});
    EXPECT_EQ(batch.status, 1);
    EXPECT_TRUE(batch.err.contains("Permission denied")) << batch.err.toStdString();
    const ShellRun root = Shell(R"("$R" --text x -o "$1")", {Path("shared/root.png")});
    EXPECT_EQ(root.status, 1);
    EXPECT_EQ(Bytes(Path("home/precious")), "precious\n");
    EXPECT_EQ(Bytes(Path("root-only")), "root-only\n");
    EXPECT_TRUE(QFileInfo(Path("shared/out.png")).isSymLink());
}

TEST_F(RenderWritesTest, ANameIsResolvedAsTheKernelResolvesIt)
{
    // ".." after a linked folder is the linked folder's real parent, and two
    // names of one file in a batch are one file, whatever the names say.
    const ShellRun run =
        Shell(R"(set -e; cd "$1"; mkdir -p real/sub; ln -s real/sub xl; ln -s real linked
        echo old > d.png; "$R" --text new -o xl/../d.png >/dev/null
        printf 'xl/../e.png\tA\nreal/e.png\tB\ne.png\tC\nlinked/f.png\tD\nreal/f.png\tE\n' |
            "$R" --batch -)",
              {dir.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Bytes(Path("d.png")), "old\n");
    EXPECT_FALSE(QImage(Path("real/d.png")).isNull());
    EXPECT_EQ(run.err.toStdString(),
              "quillo-render: line 2: \"real/e.png\" is the file of line 1 already\n"
              "quillo-render: line 5: \"real/f.png\" is the file of line 4 already\n");
    EXPECT_EQ(FilesIn(Path("real")), (QStringList{"d.png", "e.png", "f.png"}));
    EXPECT_FALSE(QImage(Path("e.png")).isNull());
}

TEST_F(RenderWritesTest, AFileWrittenInPlaceOnAFullDiskIsLeftWhole)
{
    NEEDS_ROOT("to mount a tmpfs and write as a user its folder refuses");
    const TinyDisk disk(Path("disk"), 256);
    if (!disk.Usable())
        QUILLO_MISSING("the right to mount a tmpfs (root)");
    // The user may write the file but not its folder: no temporary file.
    const QByteArray old(3000, 'o');
    QFile file(Path("disk/card.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(Path("disk/card.png")).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Path("disk")).constData(), 0755), 0);
    disk.Fill();
    const ShellRun run =
        Shell(R"($AS "$R" --text 満杯 --size 200 -o "$1")", {Path("disk/card.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.endsWith(": No space left on device\n")) << run.err.toStdString();
    EXPECT_EQ(Bytes(Path("disk/card.png")), old);
}

TEST_F(RenderWritesTest, AReplacedFileKeepsOwnerGroupModeAclAndAttributesAndANewOneTheUmask)
{
    NEEDS_ROOT("to give files to other users and groups");
    if (QStandardPaths::findExecutable("setfacl").isEmpty() ||
        QStandardPaths::findExecutable("setfattr").isEmpty())
        QUILLO_MISSING("setfacl and setfattr (packages acl and attr)");
    const ShellRun run = Shell(
        R"(set -e; cd "$1"; mkdir mine; chown $2 mine
        for f in grouped acl others setid; do "$R" --text old -o mine/$f.png >/dev/null; done
        chown $2:$4 mine/grouped.png; chmod 640 mine/grouped.png
        chown $2 mine/acl.png; setfacl -m u:$3:r mine/acl.png; setfattr -n user.note -v kept mine/acl.png
        chown $3 mine/others.png; chmod 666 mine/others.png
        chown $2 mine/setid.png; chmod 4755 mine/setid.png
        getfacl -cp mine/acl.png > acl.before
        for f in grouped acl others; do $AS "$R" --text new -o mine/$f.png >/dev/null; done
        "$R" --text new -o mine/setid.png >/dev/null
        (umask 077; $AS "$R" --text new -o mine/private.png >/dev/null)
        (umask 022; $AS "$R" --text new -o mine/public.png >/dev/null)
        getfacl -cp mine/acl.png > acl.after; cmp acl.before acl.after
        getfattr --only-values -n user.note mine/acl.png)",
        {dir.path(), QString::number(Victim), QString::number(Other), QString::number(Shared)});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "kept");
    const QByteArray fresh = Bytes(Path("mine/public.png"));
    struct Expected {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    for (const Expected& file :
         {Expected{"grouped.png", Victim, Shared, 0100640},
          Expected{"others.png", Other, 0, 0100666}, Expected{"setid.png", Victim, 0, 0104755},
          Expected{"private.png", Victim, Victim, 0100600},
          Expected{"public.png", Victim, Victim, 0100644}}) {
        const struct stat status = StatusOf(Path("mine/") + file.name);
        EXPECT_EQ(status.st_uid, file.owner) << file.name;
        EXPECT_EQ(status.st_gid, file.group) << file.name;
        EXPECT_EQ(status.st_mode, file.mode) << file.name;
        EXPECT_EQ(Bytes(Path("mine/") + file.name), fresh) << file.name;
    }
    EXPECT_EQ(Bytes(Path("mine/acl.png")), fresh);
    EXPECT_EQ(FilesIn(Path("mine")).filter(".quillo-"), QStringList());
}

TEST_F(RenderWritesTest, LinksLoopsHardLinksFifosAndDevicesAreWhatTheKernelSaysTheyAre)
{
    const ShellRun run = Shell(R"(cd "$1"; ln -s b.png a.png; ln -s a.png b.png; mkfifo fifo.png
        ln -s /dev/null null.png; "$R" --text old -o one.png >/dev/null; ln one.png two.png
        for out in a.png fifo.png null.png; do "$R" --text x -o $out; echo "status $?"; done
        "$R" --text new -o one.png >/dev/null; "$R" --text new -o new.png >/dev/null)",
                               {dir.path()});
    EXPECT_EQ(run.out, "status 1\nstatus 1\nstatus 1\n");
    const QString prefix = QStringLiteral("quillo-render: cannot write \"");
    EXPECT_EQ(run.err, prefix + "a.png\": Too many levels of symbolic links\n" + prefix +
                           "fifo.png\": it is a FIFO, not a regular file\n" + prefix +
                           "null.png\": it is a device, not a regular file\n");
    EXPECT_TRUE(QFileInfo(Path("a.png")).isSymLink());
    EXPECT_TRUE(S_ISFIFO(StatusOf(Path("fifo.png")).st_mode));
    // The names a file shares stay one file, which holds the new picture.
    EXPECT_EQ(StatusOf(Path("one.png")).st_ino, StatusOf(Path("two.png")).st_ino);
    EXPECT_EQ(Bytes(Path("two.png")), Bytes(Path("new.png")));
}

TEST_F(RenderWritesTest, ReasonsAreTheSystemsAndNamesAreShownWithTheirControlsEscaped)
{
    const ShellRun names = Shell(R"(cd "$1"; printf '\033[31mred.png\ta\n\033[31mred.png\tb\n' |
        "$R" --batch -)",
                                 {dir.path()});
    EXPECT_EQ(names.status, 1);
    EXPECT_TRUE(names.out.startsWith("\\x1b[31mred.png\t")) << names.out.toStdString();
    EXPECT_EQ(names.err.toStdString(),
              "quillo-render: line 2: \"\\x1b[31mred.png\" is the file of line 1 already\n");
    EXPECT_TRUE(QFile::exists(Path("\033[31mred.png")));
    NEEDS_ROOT("to mount a read-only tmpfs and own a file as another user");
    const TinyDisk disk(Path("disk"), 256);
    if (!disk.Usable())
        QUILLO_MISSING("the right to mount a tmpfs (root)");
    const ShellRun reasons = Shell(R"(cd "$1"; "$R" --text x -o disk/a.png >/dev/null
        mount -o remount,ro disk; mkdir -m 777 mine; echo secret > mine/theirs.png
        chown $2 mine/theirs.png; chmod 600 mine/theirs.png; chown $3 mine
        "$R" --text x -o disk/a.png; $AS "$R" --text x -o mine/theirs.png)",
                                   {dir.path(), QString::number(Other), QString::number(Victim)});
    EXPECT_EQ(reasons.err.toStdString(),
              "quillo-render: cannot write \"disk/a.png\": Read-only file system\n"
              "quillo-render: cannot write \"mine/theirs.png\": Permission denied\n");
    EXPECT_EQ(Bytes(Path("mine/theirs.png")), "secret\n");
}

TEST_F(RenderWritesTest, OnACaseInsensitiveFileSystemTwoSpellingsAreOneFile)
{
    NEEDS_ROOT("to mount an exFAT image");
    if (QStandardPaths::findExecutable("mkfs.exfat").isEmpty())
        QUILLO_MISSING("mkfs.exfat (package exfatprogs)");
    // The kernel's exFAT through a loop device, or exfat-fuse on one where
    // the kernel has none.
    const ShellRun mount = Shell(R"sh(set -e; cd "$1"; truncate -s 8M image
        mkfs.exfat image >/dev/null; mkdir disk; mount -o loop image disk 2>/dev/null ||
            mount.exfat-fuse "$(losetup -f --show image)" disk >/dev/null)sh",
                                 {dir.path()});
    if (mount.status != 0)
        QUILLO_MISSING("a way to mount an exFAT image: " + mount.err.toStdString());
    const ShellRun run = Shell(R"(cd "$1/disk"; "$R" --text old -o Old.png >/dev/null
        printf 'A.PNG\tA\na.png\tB\nold.PNG\tC\nOLD.png\tD\n' | "$R" --batch -)",
                               {dir.path()});
    Shell(R"(loop=$(findmnt -no SOURCE "$1/disk"); umount "$1/disk"
        case $loop in /dev/loop*) losetup -d "$loop" ;; esac)",
          {dir.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.toStdString(),
              "quillo-render: line 2: \"a.png\" is the file of line 1 already\n"
              "quillo-render: line 4: \"OLD.png\" is the file of line 3 already\n");
}

TEST_F(RenderWritesTest, AListingCutShortIsAWriteErrorAndEveryImageIsStillWritten)
{
    const ShellRun run =
        Shell(R"(cd "$1"; for i in $(seq 200); do printf '%s.png\t%s\n' $i $i; done |
        "$R" --batch - | head -n 1 >/dev/null; echo "status ${PIPESTATUS[1]}")",
              {dir.path()});
    EXPECT_EQ(run.out, "status 1\n");
    EXPECT_EQ(run.err.toStdString(), "quillo-render: write error: Broken pipe\n");
    EXPECT_EQ(FilesIn(dir.path()).size(), 200);
}

class RenderSignalTest : public RenderWritesTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(RenderSignalTest, ASignalMidBatchRemovesTheTemporariesAndEndsAsTheSignalEnds)
{
    QFile list(Path("list.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 3000; ++i)
        list.write(QStringLiteral("out/%1.png\t名札 %1\n").arg(i).toUtf8());
    list.close();
    QDir(dir.path()).mkdir("out");
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.start(QStringLiteral(QUILLO_RENDER_PATH), {"--batch", "list.txt"});
    // Once the first group is named, the next waits in temporary files.
    ASSERT_TRUE(tool.waitForReadyRead(60000));
    ::kill(static_cast<pid_t>(tool.processId()), GetParam());
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(tool.exitCode(), GetParam()); // the signal that ended it
    const QStringList files = FilesIn(Path("out"));
    EXPECT_GT(files.size(), 0);
    EXPECT_LT(files.size(), 3000) << "the batch ended before the signal";
    EXPECT_EQ(files.filter(".quillo-"), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Signals, RenderSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

// Success is reported only once the new name is on the disk: the folder is
// flushed after the rename, once a folder for each group of a batch.
TEST_F(RenderWritesTest, TheFolderIsFlushedAfterTheNamesAreGiven)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        QUILLO_MISSING("strace, to see the calls that flush");
    const ShellRun run = Shell(R"(cd "$1"; calls='trace=renameat,renameat2,rename,fsync,fdatasync'
        strace -f -qq -e "$calls" -o single.trace "$R" --text x -o out.png >/dev/null
        for i in $(seq 100); do printf '%s.png\t%s\n' $i $i; done > list
        strace -f -qq -e "$calls" -o batch.trace "$R" --batch list >/dev/null
        grep -oE '(rename[a-z0-9]*|fsync|fdatasync)\(' single.trace | tr -d '(' | tr '\n' ' '
        echo; grep -cE 'fdatasync\(' batch.trace; grep -cE ' fsync\(' batch.trace)",
                               {dir.path()});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The file, its name, then its folder; a batch of 100 flushes each file
    // and its one folder twice (two groups of at most 64).
    EXPECT_EQ(run.out, "fsync renameat fsync \n100\n2\n");
}
