// Faults from outside: full and read-only disks, a process killed while it
// writes, folders that vanish, files far too large. Nothing a user made may
// be lost, and nothing may crash or hang.
#include "export/exportfile.h"
#include "stylefile/atomicfile.h"
#include "stylefile/stylefile.h"
#include "support/form1fixture.h"
#include "support/missing.h"
#include "support/tinydisk.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <atomic>
#include <csignal>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#define NEEDS_MOUNT(disk)                                                                          \
    if (!(disk).Usable())                                                                          \
    QUILLO_MISSING("the right to mount a tmpfs (root)")
} // namespace

TEST_F(Form1Test, AFullDiskKeepsThePreviousAutosaveWholeAndSaysSo)
{
    const TinyDisk disk(form.UserFolder, 64);
    NEEDS_MOUNT(disk);
    form.SetText(QStringLiteral("前の設定"));
    const QString autosave = form.UserFolder + "/quillo.ini";
    ASSERT_EQ(form.WriteStyleFile(autosave), "");
    const QByteArray previous = Contents(autosave);
    disk.Fill();
    form.SetText(QString(3000, u'長'));
    form.show();
    form.close();
    EXPECT_EQ(dialogs.failures.size(), 1);
    EXPECT_EQ(Contents(autosave), previous);
}

TEST_F(Form1Test, ANamedSaveOnAFullOrReadOnlyDiskKeepsThePanelAndTheName)
{
    {
        const TinyDisk disk(form.DataFolder, 64);
        NEEDS_MOUNT(disk);
        disk.Fill();
        form.SetText(QString(3000, u'長'));
        form.TextAlb->setText("memo");
        form.ShowFilePanel(9);
        form.Command1_Click(0);
        EXPECT_EQ(dialogs.failures.size(), 1);
        EXPECT_TRUE(!form.PictureM0->isHidden());
        EXPECT_EQ(form.TextAlb->text(), "memo");
        EXPECT_FALSE(QFile::exists(form.DataFolder + "/memo"));
    }
    const TinyDisk readOnly(form.DataFolder, 64, true);
    form.Command1_Click(0);
    EXPECT_EQ(dialogs.failures.size(), 2);
    EXPECT_TRUE(!form.PictureM0->isHidden());
}

TEST(ReadOnlyDataFolder, AnExistingDataFolderIsKeptItsStylesOpenAndASaveSaysItFailed)
{
    TemporaryPlaces temporary;
    const QString data = temporary.places.root + "Quillo_Data";
    const TinyDisk disk(data, 256);
    NEEDS_MOUNT(disk);
    {
        QFile style(data + "/memo");
        ASSERT_TRUE(style.open(QIODevice::WriteOnly));
        StyleFileFields fields;
        fields.fontName = QStringLiteral("IPAGothic");
        fields.sizeText = QStringLiteral("32");
        fields.text = QStringLiteral("読むだけ");
        style.write(SerializeStyleFile(fields));
    }
    ASSERT_TRUE(disk.MakeReadOnly());
    FakeDialogs dialogs;
    FakeDesktop desktop;
    FakeCallerWindows callerWindows;
    Form1 form(dialogs, desktop, callerWindows, temporary.places, QString());
    form.Load();
    EXPECT_EQ(form.DataFolder, data);
    form.TextAlb->setText("memo");
    form.ShowFilePanel(10);
    EXPECT_EQ(form.FileAlb->count(), 1);
    form.Command1_Click(0);
    EXPECT_EQ(form.CurrentStyle().Text, "読むだけ");
    form.TextAlb->setText("new");
    form.ShowFilePanel(9);
    form.Command1_Click(0);
    EXPECT_EQ(dialogs.failures.size(), 1);
}

TEST_F(Form1Test, ExportToAFullDiskSaysSoAndLeavesNoPartialFile)
{
    const TinyDisk disk(temporary.dir.filePath("disk"), 64);
    NEEDS_MOUNT(disk);
    disk.Fill();
    form.SetText(QStringLiteral("大きな画像\r\n二行目"));
    form.SetSizeText(QStringLiteral("200"));
    for (int type : {ExportBmp, ExportPng, ExportJpeg}) {
        dialogs.saveAnswers.push_back(
            Dialogs::SaveChoice{temporary.dir.filePath("disk/card"), type});
        form.ExportImage();
    }
    ASSERT_EQ(dialogs.failures.size(), 3);
    // The file and the system's reason, under the failure's own words.
    EXPECT_EQ(dialogs.failures[0],
              QStringLiteral("bmp保存: 正しく保存できていない可能性があります\n%1\n(No space left "
                             "on device)")
                  .arg(temporary.dir.filePath("disk/card.bmp")));
    EXPECT_EQ(QDir(temporary.dir.filePath("disk")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"filler"});
}

TEST_F(Form1Test, TheDataFolderRemovedWhileThePanelIsOpen)
{
    form.ShowFilePanel(9);
    ASSERT_TRUE(QDir(form.DataFolder).removeRecursively());
    form.TextAlb->setText("memo");
    form.Command1_Click(0);
    EXPECT_EQ(dialogs.failures.size(), 1);
    EXPECT_TRUE(!form.PictureM0->isHidden());
    form.ShowFilePanel(10);
    form.Command1_Click(0); // opens nothing and refreshes an empty list
    EXPECT_FALSE(!form.PictureM0->isHidden());
}

TEST(AtomicWrite, AProcessKilledWhileWritingLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("style");
    StyleFileFields fields;
    fields.text = QStringList(20000, QStringLiteral("一行の文字列です")).join("\r\n");
    const QByteArray older = SerializeStyleFile(fields);
    fields.text = QStringList(30000, QStringLiteral("新しい文字列")).join("\r\n");
    const QByteArray newer = SerializeStyleFile(fields);
    ASSERT_EQ(WriteFileAtomically(path, older), "");
    // The writer counts the writes it began and ended in memory it shares
    // with the test, which so learns whether a kill landed inside one.
    struct WriteCounts {
        std::atomic<int> begun{0};
        std::atomic<int> ended{0};
    };
    void* shared = mmap(nullptr, sizeof(WriteCounts), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* counts = new (shared) WriteCounts;
    int interrupted = 0;
    for (int round = 0; round < 12; ++round) {
        counts->begun = 0;
        counts->ended = 0;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                ++counts->begun;
                WriteFileAtomically(path, (round % 2) ? older : newer);
                ++counts->ended;
            }
        }
        usleep(static_cast<useconds_t>(2000 + round * 1700));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        interrupted += counts->begun != counts->ended ? 1 : 0;
        const QByteArray now = Contents(path);
        EXPECT_TRUE(now == older || now == newer)
            << "round " << round << ": " << now.size() << " bytes";
        EXPECT_TRUE(ParseStyleFile(now).reachedTextEnd);
    }
    munmap(shared, sizeof(WriteCounts));
    // The kills did land in the middle of writes.
    EXPECT_GT(interrupted, 0);
}

TEST_F(Form1Test, HugeAndHostileStyleFilesNeitherCrashNorHang)
{
    const QString huge = temporary.dir.filePath("huge");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'A');
        for (int i = 0; i < 100; ++i)
            file.write(block); // 100 MB on one line
    }
    QElapsedTimer timer;
    timer.start();
    form.ReadStyleFile(huge);
    EXPECT_LT(timer.elapsed(), 20000);

    const QString manyLines = temporary.dir.filePath("lines");
    {
        QFile file(manyLines);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\r\n\r\n\r\n\r\n 21.00     \r\nIPAGothic\r\n32\r\n");
        for (int i = 0; i < 13; ++i)
            file.write(" 0 \r\n");
        for (int i = 0; i < 100000; ++i)
            file.write("&%$#line&%$#\r\n");
        file.write("[TextEnd]\r\n");
    }
    form.ReadStyleFile(manyLines);
    EXPECT_EQ(form.CurrentStyle().Text.count("\r\n"), 99999);
    EXPECT_EQ(form.LabelInfo->text(), TextImageRenderer::TooLargeText());
}

TEST_F(Form1Test, AbsurdSizesAndFontNamesAreRefusedOrFallBack)
{
    form.SetText(QStringLiteral("文字"));
    const QImage before = form.Renderer().Picture1.Image().copy();
    for (const QString& size :
         {QStringLiteral("1e308"), QStringLiteral("-0"), QStringLiteral("NaN"), QString(400, u'9')})
        form.SetSizeText(size); // none of them is drawn
    EXPECT_EQ(form.Renderer().Picture1.Image(), before);
    const QString hugeName(100000, u'F');
    form.ComboFont1->addItem(hugeName);
    form.SelectFont(hugeName);
    // The platform's fallback font draws the text, as it does for any name
    // that no installed font has.
    TextStyle fallback = form.CurrentStyle();
    fallback.FontName = QStringLiteral("No Such Family");
    fallback.FontSizeText =
        QStringLiteral("32"); // the size in effect: the absurd ones were refused
    TextImageRenderer expected(Resolution{96});
    ASSERT_EQ(expected.RenderTextImage(fallback), RenderOutcome::Rendered);
    EXPECT_EQ(form.Renderer().Picture1.Image(), expected.Picture1.Image());
    EXPECT_NE(form.Renderer().Picture1.Image(), before);
}

// The autosave is in code page 932, which the siblings read: what it cannot
// hold is kept beside it in UTF-8, and comes back at the next start while the
// autosave is the one written with it. The files get the umask's permissions.
TEST_F(Form1Test, TextTheAutosaveCannotHoldComesBackAtTheNextStart)
{
    const QString text = QStringLiteral("♡ハート😀\r\n二行目");
    form.SetText(text);
    const mode_t umask = ::umask(077);
    form.show();
    form.close();
    ::umask(umask);
    const QString autosave = form.UserFolder + "/quillo.ini";
    EXPECT_TRUE(Contents(autosave).contains("?\x83n\x81[\x83g?\r\n&%$#\x93\xf1\x8ds\x96\xda"));
    EXPECT_EQ(QFile::permissions(autosave),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    const auto started = [&] {
        auto next =
            std::make_unique<Form1>(dialogs, desktop, callerWindows, temporary.places, QString());
        next->Load();
        return next;
    };
    EXPECT_EQ(started()->CurrentStyle().Text, text);
    // A sibling or the user that writes the autosave since has the last word.
    std::unique_ptr<Form1> next = started();
    next->SetText(QStringLiteral("他のアプリ"));
    ASSERT_EQ(next->WriteStyleFile(autosave), "");
    EXPECT_EQ(started()->CurrentStyle().Text, QStringLiteral("他のアプリ"));
}

// A session manager that saves the session (or a log-out that is cancelled)
// gets the autosave written, and the window stays as it was.
TEST_F(Form1Test, SavingTheSessionWritesTheAutosaveAndKeepsTheWindow)
{
    form.show();
    form.SetText(QStringLiteral("セッション"));
    const QString autosave = form.UserFolder + "/quillo.ini";
    QFile::remove(autosave);
    form.SaveForSession();
    EXPECT_TRUE(Contents(autosave).contains("\x83\x5a\x83\x62\x83\x56\x83\x87\x83\x93"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(dialogs.failures.isEmpty());
}

// Under an address-space limit, as a container sets one, a picture that
// finds no memory leaves the last one shown, and the status line says why;
// with the memory back, the next edit draws again. Not in the sanitizer's
// build, whose allocator ends the program when memory is short.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(Form1Test, APictureThatFindsNoMemoryLeavesTheLastOneAndSaysWhy)
{
    form.SetText(QStringLiteral("文字"));
    const QImage before = form.Renderer().Picture1.Image().copy();
    // Eight lines at 900 points: a picture of about 60 million pixels.
    const QString large = QStringList(8, QStringLiteral("看板の文字")).join(u"\r\n");
    rlimit kept{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &kept), 0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
    const rlim_t used = statm.readAll().split(' ').value(0).toULongLong() *
                        static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    rlimit tight = kept;
    tight.rlim_cur = used + (200u << 20);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    form.SetSizeText(QStringLiteral("900"));
    form.SetText(large);
    const QString status = form.LabelInfo->text();
    const QImage shown = form.Renderer().Picture1.Image().copy();
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &kept), 0);
    EXPECT_TRUE(status.startsWith(QStringLiteral("メモリが足りないため描画できません")))
        << status.toStdString();
    EXPECT_EQ(shown, before);
    form.SetText(QStringLiteral("小"));
    EXPECT_EQ(form.LabelInfo->text(), form.Renderer().StatusText());
    EXPECT_NE(form.Renderer().Picture1.Image(), before);
}
#endif
