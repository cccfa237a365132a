// quillo-render run as users run it: the built program, as a process.
#include "support/imageprobe.h"
#include "support/missing.h"
#include "support/tinydisk.h"
#include "support/toolrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class RenderToolTest : public ::testing::Test
{
protected:
    // Joins a name onto the test's own temporary folder, which QTemporaryDir removes with
    // everything in it when the test ends, so no test sees another's files.
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};
} // namespace

TEST_F(RenderToolTest, WritesEachFormatAndReportsTheSize)
{
    // The names mix extension cases ("b.JPG" beside "c.jpeg"), so the format has to be chosen from
    // the extension whatever its case; each name is copied into a QString from its literal.
    for (const QString name : {"a.png", "b.JPG", "c.jpeg", "d.bmp"}) {
        const ToolRun run =
            RunTool({"--text", "テスト\nline", "--shadow", "--frame", "-o", Path(name)});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        QImageReader reader(Path(name));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        // The expected report is built from the picture as it was read back, not from a fixed
        // size: an image of 320 by 96 pixels must give a report beginning "320x96 px  ", with two
        // spaces before the millimetres.
        const QString size = QStringLiteral("%1x%2 px  ").arg(image.width()).arg(image.height());
        EXPECT_TRUE(run.out.startsWith(size)) << run.out.toStdString();
        EXPECT_TRUE(run.out.trimmed().endsWith(" mm"));
    }
}

TEST_F(RenderToolTest, TheDefaultsAreTheWindowsFirstStart)
{
    ASSERT_EQ(RunTool({"--text", "A", "-o", Path("a.png")}).status, 0);
    ASSERT_EQ(RunTool({"--text", "A", "--size", "32", "--text-color", "#000000",
                       "--background-color", "#FFFFFF", "-o", Path("b.png")})
                  .status,
              0);
    // With only --text given, the picture must equal one drawn with size 32, black text and a
    // white background spelled out, so these are what the tool takes when nothing is said.
    EXPECT_EQ(QImage(Path("a.png")), QImage(Path("b.png")));
    // The window's own first font, under its Windows name.
    ASSERT_EQ(RunTool({"--text", "A", "--font", "ＭＳ Ｐゴシック", "-o", Path("c.png")}).status, 0);
    EXPECT_EQ(QImage(Path("a.png")), QImage(Path("c.png")));
    ASSERT_EQ(RunTool({"--text", "A", "--font", "IPAMincho", "-o", Path("d.png")}).status, 0);
    // A different font must change the picture; without this check, the equalities above would
    // also hold if --font were ignored.
    EXPECT_NE(QImage(Path("a.png")), QImage(Path("d.png")));
}

TEST_F(RenderToolTest, OptionsChangeTheImage)
{
    const ToolRun at192 = RunTool(
        {"--text", "A", "--background-color", "#00FF00", "--dpi", "192", "-o", Path("a.png")});
    ASSERT_EQ(at192.status, 0);
    const QImage image(Path("a.png"));
    // The top-left pixel is the chosen green, so the background fills the picture up to its
    // corner.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 255, 0));
    // Twice the resolution makes the pixels of twice the size, half as many millimetres.
    const ToolRun doubled = RunTool({"--text", "A", "--size", "64", "-o", Path("b.png")});
    ASSERT_EQ(doubled.status, 0);
    // Size 64 at the default resolution and size 32 at 192 dpi draw the same number of pixels, so
    // the two pictures' sizes are equal.
    EXPECT_EQ(image.size(), QImage(Path("b.png")).size());
    // The pixel sizes are equal, so the reports can differ only in their millimetres, which is
    // where the resolution shows.
    EXPECT_NE(at192.out, doubled.out);
}

TEST_F(RenderToolTest, ReadsTheTextFromAUtf8File)
{
    QFile file(Path("text.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("一行目\n二行目\n");
    file.close();
    const ToolRun fromFile = RunTool({"--text-file", Path("text.txt"), "-o", Path("a.png")});
    // The inline text ends with a newline just as the file does, so the file's last newline is
    // kept, not trimmed, when the text is read.
    const ToolRun inline_ = RunTool({"--text", "一行目\n二行目\n", "-o", Path("b.png")});
    ASSERT_EQ(fromFile.status, 0);
    ASSERT_EQ(inline_.status, 0);
    const QImage fromFileImage(Path("a.png"));
    ASSERT_FALSE(fromFileImage.isNull());
    EXPECT_EQ(fromFileImage, QImage(Path("b.png")));
    // Not the same image whatever the text: one line less is a shorter picture.
    ASSERT_EQ(RunTool({"--text", "一行目\n", "-o", Path("c.png")}).status, 0);
    // One line fewer must give a lower picture, so the equality above cannot come from every text
    // drawing the same image.
    EXPECT_LT(QImage(Path("c.png")).height(), fromFileImage.height());
}

// One failing command line, where "TMP" stands for the test's folder, and the exit status it must
// give: 2 for a bad argument, 1 for a failure while reading, drawing or writing.
struct BadArguments {
    std::vector<const char*> arguments;
    int status;
};

class RenderToolFailureTest : public RenderToolTest,
                              public ::testing::WithParamInterface<BadArguments>
{
};

TEST_P(RenderToolFailureTest, FailsWithAClearMessage)
{
    QStringList arguments;
    for (const char* argument : GetParam().arguments)
        arguments << QString::fromUtf8(argument).replace("TMP", dir.path());
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_TRUE(run.err.startsWith("quillo-render: ")) << run.err.toStdString();
    // One line, as GNU tools say it; a bad argument points at the usage
    // rather than printing all of it.
    EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
    // The pointer to --help must appear exactly when the status is 2, so a failure on disk (status
    // 1) never sends the user to the usage.
    EXPECT_EQ(run.err.endsWith("(see quillo-render --help)\n"), GetParam().status == 2)
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// Status 2 cases are found in the arguments alone: no output, -o without a value, an unknown
// option, colours not in #RRGGBB form, zero dpi or jobs, --jobs without --batch, a GIF name,
// --transparent with JPEG or BMP, a stray word, and --text with --text-file. The last two still
// give 2 although TMP/t does not exist, so conflicts are checked before any file is read. The
// status 1 cases fail only when a file or folder is met, or when 53 W's at size 400 cannot be
// drawn.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderToolFailureTest,
    ::testing::Values(BadArguments{{"--text", "A"}, 2}, BadArguments{{"--text", "A", "-o"}, 2},
                      BadArguments{{"--bogus", "-o", "TMP/a.png"}, 2},
                      BadArguments{{"--text-color", "red", "-o", "TMP/a.png"}, 2},
                      BadArguments{{"--text-color", "#12345", "-o", "TMP/a.png"}, 2},
                      BadArguments{{"--outline2-color", "#12345g", "-o", "TMP/a.png"}, 2},
                      BadArguments{{"--dpi", "0", "-o", "TMP/a.png"}, 2},
                      BadArguments{{"--jobs", "0", "--batch", "-"}, 2},
                      BadArguments{{"--jobs", "2", "--text", "A", "-o", "TMP/a.png"}, 2},
                      BadArguments{{"--text", "A", "-o", "TMP/a.gif"}, 2},
                      BadArguments{{"--transparent", "--text", "A", "-o", "TMP/a.jpg"}, 2},
                      BadArguments{{"--transparent", "--text", "A", "-o", "TMP/a.bmp"}, 2},
                      BadArguments{{"--text-file", "TMP/missing.txt", "-o", "TMP/a.png"}, 1},
                      BadArguments{{"--style", "TMP/missing", "-o", "TMP/a.png"}, 1},
                      BadArguments{{"--style", "TMP", "-o", "TMP/a.png"}, 1},
                      BadArguments{{"--text", "A", "stray", "-o", "TMP/a.png"}, 2},
                      BadArguments{{"--text", "A", "--text-file", "TMP/t", "-o", "TMP/a.png"}, 2},
                      BadArguments{{"--text", "A", "-o", "TMP/no/such/folder/a.png"}, 1},
                      BadArguments{{"--text",
                                    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                                    "--size", "400", "-o", "TMP/a.png"},
                                   1}));

TEST_F(RenderToolTest, HelpAndVersionSucceed)
{
    const ToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains("Usage: quillo-render"));
    const ToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version line is the whole of standard output, with one newline after it.
    EXPECT_EQ(version.out, "quillo-render 21.0.0\n");
}

// A file that cannot be written is named with the system's reason, as the
// window names it.
TEST_F(RenderToolTest, AFileThatCannotBeWrittenIsNamedWithTheSystemsReason)
{
    const TinyDisk full(Path("full"), 64);
    // The third argument makes this small disk read-only; both disks need the right to mount, so
    // the test is skipped when either cannot be made.
    const TinyDisk readOnly(Path("read-only"), 64, /*readOnly=*/true);
    if (!full.Usable() || !readOnly.Usable())
        QUILLO_MISSING("the right to mount a tmpfs (root)");
    full.Fill();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL=C.UTF-8 makes the system's reasons come out in English, as the strings below are
    // written.
    environment.insert("LC_ALL", "C.UTF-8");
    const std::vector<std::pair<QString, const char*>> cases{
        {Path("missing/a.png"), "No such file or directory"},
        {Path("read-only/a.png"), "Read-only file system"},
        {Path("full/a.png"), "No space left on device"}};
    for (const auto& [output, reason] : cases) {
        SCOPED_TRACE(reason);
        const ToolRun run = RunTool({"--text", "字", "-o", output}, environment);
        EXPECT_EQ(run.status, 1);
        // Every message has one form: the output name as given, quoted, then the reason the system
        // gives for the failed call.
        EXPECT_EQ(run.err.toStdString(), QStringLiteral("quillo-render: cannot write \"%1\": %2\n")
                                             .arg(output, QString::fromUtf8(reason))
                                             .toStdString());
    }
}

TEST_F(RenderToolTest, TheProgramNeedsNoDisplay)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With every display variable removed, the run can succeed only if the tool draws without
    // reaching a display server.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLO_RENDER_PATH), {"--text", "表示なし", "-o", Path("a.png")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_FALSE(QImage(Path("a.png")).isNull());
}

TEST_F(RenderToolTest, RendersAStyleFileAndFlagsOverrideIt)
{
    QFile style(Path("style"));
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
    // The style file has CRLF line ends and numbers padded with spaces; it must read the same as
    // the explicit flags below, so those are its font, size and background.
    style.write(
        "\r\n\r\n\r\n\r\n 21.00     \r\nIPAGothic\r\n20\r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n"
        " 0 \r\n 0 \r\n 0 \r\n 0 \r\n 65280 \r\n 0 \r\n 0 \r\n 0 \r\n&%$#AB&%$#\r\n[TextEnd]\r\n");
    style.close();
    const ToolRun fromFile = RunTool({"--style", Path("style"), "-o", Path("a.png")});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err.toStdString();
    const ToolRun explicitly = RunTool({"--text", "AB", "--font", "IPAGothic", "--size", "20",
                                        "--background-color", "#00FF00", "-o", Path("b.png")});
    EXPECT_EQ(QImage(Path("a.png")), QImage(Path("b.png")));
    const ToolRun overridden =
        RunTool({"--text", "CD", "--style", Path("style"), "--size", "40", "-o", Path("c.png")});
    ASSERT_EQ(overridden.status, 0);
    const ToolRun expected = RunTool({"--text", "CD", "--font", "IPAGothic", "--size", "40",
                                      "--background-color", "#00FF00", "-o", Path("d.png")});
    EXPECT_EQ(QImage(Path("c.png")), QImage(Path("d.png")));
}

TEST_F(RenderToolTest, OptionsTheToolkitKnowsAreTheToolsOwnAndValuesMayBeginWithADash)
{
    QFile text(Path("text.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("-reverse");
    text.close();
    // "-reverse" is an option the Qt toolkit itself takes; here it must reach the tool as the text
    // of --text, giving the same picture as a text file holding those bytes.
    const ToolRun dashed = RunTool({"--text", "-reverse", "-o", Path("r.png")});
    ASSERT_EQ(dashed.status, 0) << dashed.err.toStdString();
    ASSERT_EQ(RunTool({"--text-file", Path("text.txt"), "-o", Path("f.png")}).status, 0);
    EXPECT_EQ(QImage(Path("r.png")), QImage(Path("f.png")));
    // Two null images would also compare equal, so the picture must really have been written.
    EXPECT_FALSE(QImage(Path("r.png")).isNull());
}

TEST_F(RenderToolTest, HelpAndBadArgumentsNeedNoToolkit)
{
    // With no platform plugin to be found, starting the toolkit would abort.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both plugin paths point at the empty test folder, where no platform plugin exists; help and
    // a bad argument must still work, so both are handled before the toolkit starts.
    environment.insert("QT_PLUGIN_PATH", dir.path());
    environment.insert("QT_QPA_PLATFORM_PLUGIN_PATH", dir.path());
    const ToolRun help = RunTool({"--help"}, environment);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: quillo-render")) << help.out.toStdString();
    const ToolRun bad = RunTool({"--bogus", "-o", Path("a.png")}, environment);
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.startsWith("quillo-render: ")) << bad.err.toStdString();
}

TEST_F(RenderToolTest, ASuccessfulRunReportsOnStdoutAndSaysNothingOnStderr)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without XDG_RUNTIME_DIR a successful run must still write nothing on standard error.
    environment.remove("XDG_RUNTIME_DIR");
    const ToolRun run = RunTool({"--text", "静か", "-o", Path("a.png")}, environment);
    ASSERT_EQ(run.status, 0);
    const QImage image(Path("a.png"));
    EXPECT_TRUE(
        run.out.startsWith(QStringLiteral("%1x%2 px  ").arg(image.width()).arg(image.height())));
    // Exactly one report line, the size line, and nothing more.
    EXPECT_EQ(run.out.count(u'\n'), 1);
    EXPECT_EQ(run.err, "");
}

TEST_F(RenderToolTest, ATextFilePastItsLimitIsRefusedNotReadInPart)
{
    QFile text(Path("huge.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // A sparse file of 16777217 bytes, one byte past 16 MiB; the whole file is refused, and no
    // image is drawn from its first part.
    ASSERT_TRUE(text.resize(16 * 1024 * 1024 + 1));
    text.close();
    const ToolRun run = RunTool({"--text-file", Path("huge.txt"), "-o", Path("a.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("16 MiB")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("a.png")));
}

namespace
{
// Gives an empty array when the file cannot be opened, so two missing files compare equal; where
// that matters, the callers also check that the bytes are not empty.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Each image of a batch is the very file a single run writes for its text.
// A renderer serves every line of a batch: each image is what a renderer of
// its own draws, whatever the look, after lines of the same size or another.
class BatchLookTest : public RenderToolTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(BatchLookTest, EachImageOfABatchIsTheFileASingleRunWrites)
{
    // Each parameter is one look, given as flags split at spaces and put before the batch or
    // single run's own flags.
    const QStringList style = QString::fromLatin1(GetParam()).split(u' ');
    // b.png is a.png's size: it is drawn where a.png was.
    const QList<std::pair<QString, QString>> singles{{"a.png", "名前\n番号 1"},
                                                     {"b.png", "番号\n名前 2"},
                                                     {"c.jpg", "表\t裏\\"},
                                                     {"d.bmp", "ＢＭＰ"}};
    // In the list, "\\n", "\\t" and "\\\\" are escapes the tool decodes: "表\\t裏\\\\" becomes 表, a
    // tab, 裏 and one backslash, the same text as c.jpg's single run. The blank line yields no
    // report, and the CRLF line end is taken as a line end.
    const QByteArray batch =
        (Path("a.png") + "\t名前\\n番号 1\n" + Path("b.png") + "\t番号\\n名前 2\n" + "\n" +
         Path("c.jpg") + "\t表\\t裏\\\\\r\n" + Path("d.bmp") + "\tＢＭＰ\n")
            .toUtf8();
    // One job, so that every line is drawn after the one before it.
    const ToolRun run = RunTool(style + QStringList{"--jobs", "1", "--batch", "-"},
                                QProcessEnvironment::systemEnvironment(), batch);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    const QStringList reports = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Four reports for five lines: the blank line is skipped and is not an error.
    ASSERT_EQ(reports.size(), singles.size());
    for (qsizetype i = 0; i < singles.size(); ++i) {
        const auto& [name, text] = singles[i];
        const QString single = Path("single-" + name);
        const ToolRun alone = RunTool(style + QStringList{"--text", text, "-o", single});
        ASSERT_EQ(alone.status, 0);
        EXPECT_EQ(FileBytes(Path(name)), FileBytes(single)) << name.toStdString();
        EXPECT_FALSE(FileBytes(single).isEmpty());
        // A batch report is the output path, a tab, and the report the single run gives for the
        // same image.
        EXPECT_EQ(reports[i], Path(name) + u'\t' + alone.out.trimmed());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, BatchLookTest,
    ::testing::Values("--size 40 --shadow --frame --vertical",
                      "--size 40 --shadow --shadow-blur 4 --outline --outline-width 5 --vertical",
                      "--size 40 --shadow --outline --outline-width 3 --outline2-width 2"));

namespace
{
// A list of labels in a folder, with lines that fail among them: a file type
// the tool cannot write, and, when asked, a file an earlier line names.
QByteArray LabelsWithFailures(const QString& folder, int count, bool repeatedNames = true)
{
    QByteArray list;
    for (int i = 1; i <= count; ++i) {
        const QString name = i % 97 == 0 ? QStringLiteral("bad%1.gif").arg(i)
                             : repeatedNames && i % 89 == 0
                                 ? QStringLiteral("label0001.png")
                                 : QStringLiteral("label%1.png").arg(i, 4, 10, QChar(u'0'));
        list +=
            (folder + u'/' + name + QStringLiteral("\t品番 %1\\n価格 %2円\n").arg(i).arg(i * 37))
                .toUtf8();
    }
    return list;
}

// Every file of a folder with its bytes.
QMap<QString, QByteArray> FilesWithBytesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // The map is keyed and sorted by name, so comparing two maps compares the same names with the
    // same bytes.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files.insert(name, FileBytes(folder + u'/' + name));
    return files;
}
} // namespace

// Drawn on several threads, a batch writes the very files, listing, messages
// and status of one job, in the list's order.
TEST_F(RenderToolTest, OnEveryCoreABatchIsWhatOneJobWrites)
{
    // Vertical writing shapes every upright run on the thread that draws it.
    const QStringList style{"--size", "24", "--shadow", "--frame", "--vertical", "--tcy", "2"};
    QMap<QString, QByteArray> oneJob;
    // The first pass, with one job, is the reference; the pass with three jobs is compared against
    // it.
    ToolRun first{};
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const QString folder = Path(QStringLiteral("jobs") + jobs);
        ASSERT_TRUE(QDir().mkpath(folder));
        ToolRun run =
            RunTool(style + QStringList{"--jobs", jobs, "--batch", "-"},
                    QProcessEnvironment::systemEnvironment(), LabelsWithFailures(folder, 300));
        EXPECT_EQ(run.status, 1);
        // Each pass writes into its own folder, so the folder's path is replaced by a word that is
        // the same in both before the texts are compared.
        run.out.replace(folder, QStringLiteral("FOLDER"));
        run.err.replace(folder, QStringLiteral("FOLDER"));
        const QMap<QString, QByteArray> files = FilesWithBytesIn(folder);
        if (oneJob.isEmpty()) {
            // 300 lines less three GIF lines and three repeated names: 294 files, 294 report lines
            // and 6 error lines.
            EXPECT_EQ(files.size(), 300 - 3 - 3);
            EXPECT_EQ(run.out.count(u'\n'), 300 - 3 - 3);
            EXPECT_EQ(run.err.count(u'\n'), 3 + 3);
            oneJob = files;
            first = run;
            continue;
        }
        EXPECT_EQ(run.out, first.out);
        EXPECT_EQ(run.err, first.err);
        // Files, listing and errors must all be the same with three jobs as with one, line numbers
        // and order included.
        EXPECT_TRUE(files == oneJob);
    }
}

// The same list split across processes by GNU parallel, each share on a
// quillo-render of its own, writes what one run writes: the way to many
// cores and many machines (README).
TEST_F(RenderToolTest, SplitByGnuParallelABatchIsWhatOneRunWrites)
{
    const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
    if (parallel.isEmpty())
        QUILLO_MISSING("GNU parallel");
    const QStringList style{"--size", "24", "--frame"};
    const QString one = Path("one"), split = Path("split");
    ASSERT_TRUE(QDir().mkpath(one) && QDir().mkpath(split));
    // Each share sees its own lines alone: a name repeated in another share
    // is not caught, so this list repeats none.
    const ToolRun whole =
        RunTool(style + QStringList{"--batch", "-"}, QProcessEnvironment::systemEnvironment(),
                LabelsWithFailures(one, 300, false));
    QProcess shards;
    // -N 40 cuts the 300 lines into 8 shares of at most 40 lines, and --keep-order prints their
    // listings in the list's order.
    shards.start(parallel, QStringList{"--pipe", "-N", "40", "--keep-order",
                                       QStringLiteral(QUILLO_RENDER_PATH)} +
                               style + QStringList{"--batch", "-"});
    shards.write(LabelsWithFailures(split, 300, false));
    shards.closeWriteChannel();
    ASSERT_TRUE(shards.waitForFinished(120000));
    // Each share numbers its own lines and parallel counts the shares that
    // failed; the files and the listing are one run's.
    EXPECT_EQ(whole.status, 1);
    EXPECT_EQ(shards.exitCode(), 3);
    // Only standard output is compared: each share numbers its own lines from 1, so its error
    // messages name other line numbers than one run's.
    EXPECT_EQ(QString::fromUtf8(shards.readAllStandardOutput()).replace(split, "FOLDER"),
              QString(whole.out).replace(one, "FOLDER"));
    const QMap<QString, QByteArray> files = FilesWithBytesIn(split);
    // 300 less the three GIF lines; with no names repeated, every other line becomes a file.
    EXPECT_EQ(files.size(), 300 - 3);
    EXPECT_TRUE(files == FilesWithBytesIn(one));
}

TEST_F(RenderToolTest, ABatchNamesTheLinesThatFailAndWritesTheRest)
{
    QFile batch(Path("batch.txt"));
    ASSERT_TRUE(batch.open(QIODevice::WriteOnly));
    batch.write((Path("ok1.png") + "\t一\n" + "no tab here\n" + Path("no/such/folder/x.png") +
                 "\t二\n" + Path("huge.png") + "\t" + QString(60, u'W') + "\n" + Path("ok2.png") +
                 "\t三\n")
                    .toUtf8());
    batch.close();
    const ToolRun run = RunTool({"--size", "400", "--batch", Path("batch.txt")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(QFile::exists(Path("ok1.png")));
    EXPECT_TRUE(QFile::exists(Path("ok2.png")));
    EXPECT_EQ(run.out.count(u'\n'), 2);
    for (const char* line : {"line 2: ", "line 3: ", "line 4: "})
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(line))) << run.err.toStdString();
    // One error line for each failing line, each naming its line number.
    EXPECT_EQ(run.err.count(u'\n'), 3);
}

TEST_F(RenderToolTest, ABatchWithAnOutputFileOrWithoutItsFileIsABadArgument)
{
    // A batch with -o, a batch whose list file does not exist, and a batch with --text all give 2.
    // A missing list is a bad argument here, where a missing --text-file gives 1.
    EXPECT_EQ(RunTool({"--batch", "-", "-o", Path("a.png")}).status, 2);
    EXPECT_EQ(RunTool({"--batch", Path("missing.txt")}).status, 2);
    EXPECT_EQ(RunTool({"--batch", "-", "--text", "A"}).status, 2);
}

TEST_F(RenderToolTest, TransparentWritesAnRgbaPngThatOverTheBackgroundIsTheOpaqueImage)
{
    const QStringList style{"--text",  "透過\nLabel", "--outline",          "--shadow",
                            "--frame", "--vertical",  "--background-color", "#FAF0C8"};
    ASSERT_EQ(RunTool(style + QStringList{"-o", Path("opaque.png")}).status, 0);
    const ToolRun run = RunTool(style + QStringList{"--transparent", "-o", Path("clear.png")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QImageReader reader(Path("clear.png"));
    const QImage clear = reader.read();
    ASSERT_TRUE(clear.hasAlphaChannel());
    // The opaque image is converted to RGB32 so that it has the format the laid-over picture is
    // compared in.
    const QImage opaque = QImage(Path("opaque.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(clear.size(), opaque.size());
    int transparent = 0;
    for (int y = 0; y < clear.height(); ++y)
        for (int x = 0; x < clear.width(); ++x)
            transparent += qAlpha(clear.pixel(x, y)) == 0 ? 1 : 0;
    // Laid over the opaque run's background colour, the transparent picture must match the opaque
    // one within 1 in every channel.
    EXPECT_LE(LargestChannelDifference(LaidOver(clear, QColor(0xFA, 0xF0, 0xC8)), opaque), 1);
    // More than a fifth of the pixels must be fully transparent, so the background is really left
    // out and not just matched.
    EXPECT_GT(transparent, clear.width() * clear.height() / 5);

    // In a batch, the same file; a JPEG line cannot be transparent.
    const QByteArray batch =
        (Path("batch.png") + "\t透過\\nLabel\n" + Path("batch.jpg") + "\tx\n").toUtf8();
    // mid(2) drops "--text" and its value, because the batch supplies each line's text.
    const ToolRun inBatch = RunTool(style.mid(2) + QStringList{"--transparent", "--batch", "-"},
                                    QProcessEnvironment::systemEnvironment(), batch);
    EXPECT_EQ(inBatch.status, 1);
    EXPECT_TRUE(inBatch.err.startsWith("quillo-render: line 2: --transparent"))
        << inBatch.err.toStdString();
    EXPECT_EQ(FileBytes(Path("batch.png")), FileBytes(Path("clear.png")));
    // The JPEG line is refused as a whole: its error names --transparent, and no file is left for
    // it.
    EXPECT_FALSE(QFile::exists(Path("batch.jpg")));
}

namespace
{
// status stays -1 when the terminal could not be opened, the program could not be started, or it
// ended without exiting on its own.
struct TerminalRun {
    int status = -1;
    QByteArray terminal; // what the program wrote on the terminal
    qint64 elapsedMs = 0;
};

// How the program meets its terminal.
struct Terminal {
    bool standardOutputToo = false; // else standard output goes to /dev/null
    unsigned short columns = 0;     // the terminal's width; 0 leaves it unset
    const char* term = "xterm";     // TERM
};

// Runs the program with stderr on a terminal, reading the terminal's other
// end until the program has closed it.
TerminalRun RunOnATerminal(const QStringList& arguments, const Terminal& setup = {})
{
    TerminalRun run;
    int master = -1;
    int slave = -1;
    winsize size = {};
    size.ws_col = setup.columns;
    size.ws_row = 24;
    // A window size is given only when columns is set; otherwise the terminal keeps the size it is
    // opened with.
    if (::openpty(&master, &slave, nullptr, nullptr, setup.columns ? &size : nullptr) != 0)
        return run;
    std::vector<QByteArray> words{QByteArray(QUILLO_RENDER_PATH)};
    for (const QString& argument : arguments)
        words.push_back(argument.toUtf8());
    std::vector<char*> argv;
    // The pointers are taken only after words is complete, so they stay valid; the QByteArrays in
    // words own the memory for the whole spawn.
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> variables;
    for (char** variable = environ; *variable; ++variable)
        if (!QByteArray(*variable).startsWith("TERM="))
            variables.emplace_back(*variable);
    // TERM is removed from the inherited environment and set once, so the program sees only the
    // value asked for.
    variables.push_back(QByteArray("TERM=") + setup.term);
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, slave, STDERR_FILENO);
    if (setup.standardOutputToo)
        posix_spawn_file_actions_adddup2(&actions, slave, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // In the child, both ends are closed after the dup2s, so the child holds the terminal only on
    // the descriptors it writes to.
    posix_spawn_file_actions_addclose(&actions, master);
    posix_spawn_file_actions_addclose(&actions, slave);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = -1;
    // posix_spawn takes argv[0] as the program's path and does not search PATH.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(slave);
    if (spawned == 0) {
        char buffer[4096];
        for (;;) {
            // A read cut short by a signal (EINTR) is tried again; anything else that is not data
            // ends the loop.
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got > 0)
                run.terminal.append(buffer, got);
            else if (got == 0 || errno != EINTR)
                break; // EIO once the program has closed its end
        }
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        run.elapsedMs = clock.elapsed();
        // The exit code only when the program exited normally; -1 when a signal ended it.
        run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    ::close(master);
    return run;
}

// A list of numbered labels, one image each, in the folder.
QString WriteLabels(const QString& folder, int count)
{
    // The list lies in the folder it names, so that folder holds the list as well as the images,
    // one file more than the images.
    const QString list = folder + QStringLiteral("/labels.txt");
    QFile batch(list);
    if (!batch.open(QIODevice::WriteOnly))
        return {};
    for (int i = 1; i <= count; ++i)
        batch.write((folder + QStringLiteral("/%1.png\t名札 %1\n").arg(i)).toUtf8());
    return list;
}
} // namespace

TEST_F(RenderToolTest, OnATerminalABatchShowsItsProgressInPlace)
{
    const TerminalRun run = RunOnATerminal({"--batch", WriteLabels(dir.path(), 400)});
    ASSERT_EQ(run.status, 0) << run.terminal.toStdString();
    // Each drawing returns to the line's start and clears what was left.
    const QList<QByteArray> drawings = run.terminal.split('\r');
    QList<QByteArray> bars;
    for (const QByteArray& drawing : drawings)
        if (!drawing.trimmed().isEmpty())
            bars << drawing;
    ASSERT_FALSE(bars.isEmpty());
    const QByteArray last = bars.last().trimmed();
    // The last drawing is full: 400 of 400, a bar of 30 '#', and no time left.
    EXPECT_TRUE(last.startsWith("400/400 [" + QByteArray(30, '#') + "] ")) << last.toStdString();
    EXPECT_TRUE(last.contains(" images/s, 0 s left")) << last.toStdString();
    for (const QByteArray& bar : bars)
        EXPECT_TRUE(bar.endsWith("\033[K")) << bar.toStdString();
    // At most ten drawings a second, and the last.
    EXPECT_LE(bars.size(), run.elapsedMs / 100 + 2) << run.elapsedMs;
}

TEST_F(RenderToolTest, ABatchOnAFullDiskNamesTheImagesItCouldNotWriteAndLeavesNoPartOfThem)
{
    const TinyDisk disk(Path("disk"), 64);
    if (!disk.Usable())
        QUILLO_MISSING("the right to mount a tmpfs (root)");
    QByteArray batch;
    for (int i = 1; i <= 40; ++i)
        batch += (Path(QStringLiteral("disk/%1.png").arg(i)) +
                  QStringLiteral("\t満杯のディスク %1\\n二行目").arg(i) + u'\n')
                     .toUtf8();
    const ToolRun run = RunTool({"--size", "48", "--frame", "--batch", "-"},
                                QProcessEnvironment::systemEnvironment(), batch);
    EXPECT_EQ(run.status, 1);
    const QStringList written = run.out.split(u'\n', Qt::SkipEmptyParts);
    const QStringList failed = run.err.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_FALSE(written.isEmpty());
    EXPECT_FALSE(failed.isEmpty());
    // Each of the 40 lines is either listed on standard output or named on standard error, never
    // both and never neither.
    EXPECT_EQ(written.size() + failed.size(), 40);
    for (const QString& line : failed)
        EXPECT_TRUE(line.contains(QStringLiteral(": cannot write \""))) << line.toStdString();
    // Every reported image is whole, and nothing else is on the disk.
    QStringList reported;
    for (const QString& line : written) {
        const QString file = line.section(u'\t', 0, 0);
        EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
        reported << QFileInfo(file).fileName();
    }
    // Hidden files are listed too, so a temporary file left behind would be present but not
    // reported, and the comparison would fail.
    QStringList present = QDir(Path("disk")).entryList(QDir::Files | QDir::Hidden);
    present.sort();
    reported.sort();
    EXPECT_EQ(present, reported);
}

// The listing goes to the terminal too: each of its lines starts on a line
// of its own, never after the bar.
TEST_F(RenderToolTest, OnATerminalTheListingNeverRunsIntoTheBar)
{
    const TerminalRun run =
        RunOnATerminal({"--batch", WriteLabels(dir.path(), 300)}, {.standardOutputToo = true});
    ASSERT_EQ(run.status, 0) << run.terminal.toStdString();
    int listed = 0;
    // Each occurrence of the folder's path starts one listing line; the search goes on one byte
    // past the last find.
    for (qsizetype at = run.terminal.indexOf(dir.path().toUtf8()); at >= 0;
         at = run.terminal.indexOf(dir.path().toUtf8(), at + 1)) {
        ++listed;
        // After a line's end, or after the bar was cleared (CR, ESC [K); a
        // drawn bar also ends in ESC [K, but after its text.
        const QByteArray before = run.terminal.mid(std::max<qsizetype>(0, at - 4), 4);
        EXPECT_TRUE(before.endsWith('\n') || before == "\r\033[K") << before.toStdString();
    }
    // Every one of the 300 images is listed on the terminal.
    EXPECT_EQ(listed, 300);
}

TEST_F(RenderToolTest, TheBarFitsANarrowTerminalAndADumbOneShowsNone)
{
    const QString list = WriteLabels(dir.path(), 200);
    const TerminalRun narrow = RunOnATerminal({"--batch", list}, {.columns = 40});
    ASSERT_EQ(narrow.status, 0);
    int drawings = 0;
    // Each drawing is taken by value so it can be changed, with ESC [K and newlines removed,
    // before it is measured.
    for (QByteArray drawing : narrow.terminal.split('\r')) {
        drawing.replace("\033[K", "").replace("\n", "");
        if (drawing.isEmpty())
            continue;
        ++drawings;
        // Counted in characters after UTF-8 decoding, every drawing must stay under 40, narrower
        // than the terminal.
        EXPECT_LT(QString::fromUtf8(drawing).size(), 40) << drawing.toStdString();
    }
    EXPECT_GT(drawings, 0);
    const TerminalRun dumb = RunOnATerminal({"--batch", list}, {.term = "dumb"});
    ASSERT_EQ(dumb.status, 0);
    // With TERM=dumb nothing at all is written on the terminal, since standard output goes to
    // /dev/null and no errors are expected.
    EXPECT_EQ(dumb.terminal, "") << dumb.terminal.toStdString();
}

namespace
{
// Runs the tool through bash, for what only a shell gives: raw bytes as
// arguments, ulimit, process substitution, redirections. In the script, $R
// is the tool and $0 the argument.
ToolRun RunInShell(const QString& script, const QString& argument)
{
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("R", QStringLiteral(QUILLO_RENDER_PATH));
    environment.insert("LC_ALL", "C.UTF-8");
    shell.setProcessEnvironment(environment);
    // The argument after the script becomes the script's $0 under bash -c.
    shell.start(QStringLiteral("bash"), {"-c", script, argument});
    if (!shell.waitForFinished(120000))
        return {-1, {}, QStringLiteral("did not end")};
    return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput()),
            QString::fromUtf8(shell.readAllStandardError())};
}

QStringList FilesIn(const QString& folder)
{
    // Hidden and system entries are listed too, so leftover temporaries and FIFOs are counted;
    // names are sorted.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
} // namespace

// Each line below names a file the user did not mean, or one whose image
// would be lost: it is refused, and nothing is written for it.
TEST_F(RenderToolTest, ABatchRefusesLinesThatWouldWriteWhereTheUserDidNotNameIt)
{
    // The list is itself named list.png, so that its last line can name the list as an output.
    QFile list(Path("list.png"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The first two lengths are given explicitly so the NUL bytes stay inside the arrays: 5 + 1 +
    // 4 + 1 + 22 = 33 and 4 + 1 + 4 + 1 + 24 = 34. The next two names are bytes that are not valid
    // UTF-8.
    const QByteArray lines[] = {
        QByteArray("x.png\0.jpg\tNUL before a JPEG name", 33),
        QByteArray("evil\0.png\tNUL before the extension", 34),
        "\x93\xfa.png\tShift_JIS: 日",
        "\x90\x85.png\tShift_JIS: 水",
        "kept.png\tfirst",
        "./kept.png\tthe same file again",
        "list.png\tthe list itself",
    };
    for (const QByteArray& line : lines)
        list.write(line + "\n");
    list.close();
    // cd makes the list's relative names resolve in the test's folder.
    const ToolRun run = RunInShell("cd \"$0\" && exec \"$R\" --batch list.png", dir.path());
    EXPECT_EQ(run.status, 1);
    const QStringList said = run.err.split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected{"line 1: the file's name holds a NUL byte",
                               "line 2: the file's name holds a NUL byte",
                               "line 3: not valid UTF-8: the list must be UTF-8",
                               "line 4: not valid UTF-8: the list must be UTF-8",
                               "line 6: \"./kept.png\" is the file of line 5 already",
                               "line 7: \"list.png\" is the list itself"};
    ASSERT_EQ(said.size(), expected.size()) << run.err.toStdString();
    for (qsizetype i = 0; i < said.size(); ++i)
        EXPECT_EQ(said[i].toStdString(), ("quillo-render: " + expected[i]).toStdString());
    // Only the first kept.png and the list itself are left: no refused line wrote anything, and
    // the repeated line did not overwrite kept.png.
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{"kept.png", "list.png"}));
    ASSERT_EQ(RunTool({"--text", "first", "-o", Path("single.png")}).status, 0);
    EXPECT_EQ(FileBytes(Path("kept.png")), FileBytes(Path("single.png")));
}

TEST_F(RenderToolTest, AnOutputNameNotInUtf8IsRefused)
{
    // Bash's $'...' quoting passes the raw bytes 0xff and 0xfe as part of the name.
    const ToolRun run =
        RunInShell("cd \"$0\" && exec \"$R\" --text A -o $'\\xff\\xfe2.png'", dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("not valid UTF-8")) << run.err.toStdString();
    EXPECT_EQ(FilesIn(dir.path()), QStringList());
}

TEST_F(RenderToolTest, ALoneCrEndsALineAsAnOlderSpreadsheetWritesIt)
{
    // Each line ends with a lone CR and there is no LF anywhere; both lines must be read, and the
    // second's text must be "two" without a CR.
    const ToolRun run = RunTool({"--batch", "-"}, QProcessEnvironment::systemEnvironment(),
                                (Path("a.png") + "\tone\r" + Path("b.png") + "\ttwo\r").toUtf8());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    ASSERT_EQ(RunTool({"--text", "two", "-o", Path("single.png")}).status, 0);
    EXPECT_EQ(FileBytes(Path("b.png")), FileBytes(Path("single.png")));
    EXPECT_EQ(run.out.count(u'\n'), 2);
}

// 83 Japanese characters and ".png": 253 bytes, within the file system's 255.
TEST_F(RenderToolTest, NamesUpToTheFileSystemsLimitAreWritten)
{
    // 83 characters of 3 UTF-8 bytes each make 249 bytes, and ".png" adds 4, for 253.
    const QString name = QString(83, u'名') + ".png";
    ASSERT_EQ(name.toUtf8().size(), 253);
    ASSERT_EQ(RunTool({"--text", "A", "-o", Path(name)}).status, 0);
    const ToolRun batch = RunTool({"--batch", "-"}, QProcessEnvironment::systemEnvironment(),
                                  (Path("b" + name.mid(1)) + "\tB\n").toUtf8());
    EXPECT_EQ(batch.status, 0) << batch.err.toStdString();
    // The name starting with "b" sorts before the one starting with 名, as FilesIn sorts by name.
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{"b" + name.mid(1), name}));
}

TEST_F(RenderToolTest, ABatchWritesEveryImageUnderALowLimitOfOpenFiles)
{
    const QString list = WriteLabels(dir.path(), 200);
    // With at most 20 open files, all 200 images must still be written; the folder then holds them
    // and the list, 201 files.
    const ToolRun run = RunInShell("ulimit -n 20 && exec \"$R\" --batch \"$0\"", list);
    EXPECT_EQ(run.status, 0) << run.err.left(400).toStdString();
    EXPECT_EQ(FilesIn(dir.path()).size(), 201);
}

TEST_F(RenderToolTest, AListFromStandardInputPastItsCapIsRefusedBeforeAnyImage)
{
    // A valid first line, then 300000000 zero bytes, more than 256 MiB (268435456 bytes).
    const ToolRun run = RunInShell("cd \"$0\" && { printf 'first.png\\tA\\n'; head -c 300000000 "
                                   "/dev/zero; } | exec \"$R\" --batch -",
                                   dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("larger than 256 MiB")) << run.err.toStdString();
    // Not even the valid first line's image exists: the list's size is checked before any image is
    // drawn.
    EXPECT_EQ(FilesIn(dir.path()), QStringList());
}

TEST_F(RenderToolTest, ALostListingIsAWriteError)
{
    const ToolRun run =
        RunInShell("cd \"$0\" && printf 'a.png\\tA\\n' | \"$R\" --batch - >/dev/full", dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.toStdString(), "quillo-render: write error: No space left on device\n");
}

TEST_F(RenderToolTest, APipeIsReadAsTheListOrTheText)
{
    const ToolRun run =
        RunInShell("cd \"$0\" && \"$R\" --batch <(printf 'list.png\\tパイプ\\n') && "
                   "exec \"$R\" --text-file <(printf 'パイプ') -o text.png",
                   dir.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_FALSE(FileBytes(Path("list.png")).isEmpty());
    EXPECT_EQ(FileBytes(Path("list.png")), FileBytes(Path("text.png")));
}

// A link is written through, as other tools write it: the file it points to
// gets the image and the link stays.
TEST_F(RenderToolTest, ALinkIsWrittenThroughAndReplacesItsTarget)
{
    QDir(dir.path()).mkdir("real");
    ASSERT_EQ(RunTool({"--text", "old", "-o", Path("real/target.png")}).status, 0);
    // The link's target is relative, so it resolves inside the test's folder where the link lies.
    ASSERT_TRUE(QFile::link("real/target.png", Path("single.png")));
    // A link to a file that does not exist yet: the batch must create real/other.png and keep the
    // link.
    ASSERT_TRUE(QFile::link("real/other.png", Path("batch.png"))); // a link to nothing yet
    ASSERT_EQ(RunTool({"--text", "new", "-o", Path("single.png")}).status, 0);
    ASSERT_EQ(RunTool({"--batch", "-"}, QProcessEnvironment::systemEnvironment(),
                      (Path("batch.png") + "\tnew\n").toUtf8())
                  .status,
              0);
    ASSERT_EQ(RunTool({"--text", "new", "-o", Path("plain.png")}).status, 0);
    for (const char* link : {"single.png", "batch.png"})
        EXPECT_TRUE(QFileInfo(Path(link)).isSymLink()) << link;
    EXPECT_EQ(FileBytes(Path("real/target.png")), FileBytes(Path("plain.png")));
    EXPECT_EQ(FileBytes(Path("real/other.png")), FileBytes(Path("plain.png")));
    // Exactly two files are in real: no temporary is left beside them, and nothing replaced a link
    // with a file of its own.
    EXPECT_EQ(FilesIn(Path("real")), (QStringList{"other.png", "target.png"}));
}

// A file that may be written in a folder that may not: no temporary file can
// be made beside it, so it is written in place.
TEST_F(RenderToolTest, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace)
{
    const bool root = ::geteuid() == 0;
    // Folder permissions do not stop root, so as root the tool must run as another user, and
    // runuser is needed for that.
    if (root && QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty())
        QUILLO_MISSING("runuser, to write as a user that the folder refuses");
    QDir(dir.path()).mkdir("locked");
    ASSERT_EQ(RunTool({"--text", "old", "-o", Path("locked/a.png")}).status, 0);
    ASSERT_EQ(RunTool({"--text", "new", "-o", Path("new.png")}).status, 0);
    // The file may be read and written by anyone, while the folder below only allows reading and
    // entering, so no new file can be made beside the file.
    QFile::setPermissions(Path("locked/a.png"), QFile::ReadUser | QFile::WriteUser |
                                                    QFile::ReadOther | QFile::WriteOther);
    QFile::setPermissions(Path("locked"),
                          QFile::ReadUser | QFile::ExeUser | QFile::ReadOther | QFile::ExeOther);
    // Others may enter the test's folder, so a run as nobody can reach the locked folder.
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther);
    // root writes anywhere: the tool runs as nobody then.
    const QString as = root ? QStringLiteral("runuser -u nobody -- ") : QString();
    const ToolRun run = RunInShell(as + "env QT_QPA_PLATFORM=offscreen \"$R\" --text new -o \"$0\"",
                                   Path("locked/a.png"));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(FileBytes(Path("locked/a.png")), FileBytes(Path("new.png")));
    // The folder holds only a.png afterwards: the file was written in place, with no temporary
    // beside it.
    EXPECT_EQ(FilesIn(Path("locked")), QStringList{"a.png"});
    // The owner gets write access back, so the temporary folder can be removed at the end of the
    // test.
    QFile::setPermissions(Path("locked"), QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// A picture through a pipe (to ffmpeg, to a web server): -o - with --format
// writes the very file -o would write, and nothing else, to standard output;
// its size line goes to standard error. A terminal is refused.
TEST_F(RenderToolTest, ThePictureGoesThroughAPipeAsTheFileWouldBeWritten)
{
    for (const auto& [format, name] :
         {std::pair{"png", "a.png"}, {"jpeg", "b.jpg"}, {"bmp", "c.bmp"}}) {
        SCOPED_TRACE(format);
        const QStringList style{"--text", "パイプ\npipe", "--shadow", "--frame"};
        const ToolRun file = RunTool(style + QStringList{"-o", Path(name)});
        ASSERT_EQ(file.status, 0) << file.err.toStdString();
        QProcess piped;
        piped.start(QStringLiteral(QUILLO_RENDER_PATH),
                    style + QStringList{"-o", "-", "--format", format});
        ASSERT_TRUE(piped.waitForFinished(60000));
        EXPECT_EQ(piped.exitCode(), 0);
        // Standard output holds exactly the bytes of the file -o writes for the same format.
        EXPECT_EQ(piped.readAllStandardOutput(), FileBytes(Path(name)));
        // The size report the file run prints on standard output goes to standard error when the
        // picture takes standard output.
        EXPECT_EQ(QString::fromUtf8(piped.readAllStandardError()), file.out);
    }
    const ToolRun unnamed = RunTool({"--text", "x", "-o", "-"});
    EXPECT_EQ(unnamed.status, 2);
    // -o - without --format gives status 2, and the message names the formats that may be used.
    EXPECT_TRUE(unnamed.err.contains("--format png, jpeg or bmp")) << unnamed.err.toStdString();
    const TerminalRun screen =
        RunOnATerminal({"--text", "x", "-o", "-", "--format", "png"}, {.standardOutputToo = true});
    EXPECT_EQ(screen.status, 1);
    EXPECT_TRUE(screen.terminal.contains("would write the picture to the terminal"))
        << screen.terminal.toStdString();
    // A PNG's signature contains the letters "PNG", so their absence shows that no part of the
    // picture reached the terminal.
    EXPECT_FALSE(screen.terminal.contains("PNG"));
}
