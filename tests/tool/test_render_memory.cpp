// quillo-render under an address-space limit, as containers and batch
// servers set one (ulimit -v): a picture of the size it reports with status
// 0, or status 1 with the reason and no file, never a signal or a hang.
#include "support/imageprobe.h"
#include "support/toolrun.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// The tool in the folder given, under the limit in KiB.
ToolRun RunLimited(const QString& folder, int kib, const QStringList& arguments)
{
    QProcess shell;
    shell.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("bash"),
                QStringList{"-c", R"(ulimit -v "$1" && shift && exec "$@")", "bash",
                            QString::number(kib), QStringLiteral(QUILLO_RENDER_PATH)} +
                    arguments);
    if (!shell.waitForFinished(120000) || shell.exitStatus() != QProcess::NormalExit)
        return {-1, {}, QStringLiteral("did not end normally")};
    return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput()),
            QString::fromUtf8(shell.readAllStandardError())};
}

const QRegularExpression
    NotEnoughMemory(QStringLiteral(R"(not enough memory for a (\d+) × (\d+) picture\n$)"));

class RenderMemoryTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};
} // namespace

TEST_F(RenderMemoryTest, EachLimitGivesThePictureItReportsOrSaysThereIsNotEnoughMemory)
{
    const QStringList large{"--text",   QStringLiteral("看板の文字 Ag\n令和7年12月25日"),
                            "--size",   "300",
                            "--scale",  "3",
                            "--shadow", "--shadow-blur",
                            "40"};
    const QList<QStringList> cases{{}, {"--vertical"}, {"--transparent"}, {"--outline"}};
    int written = 0;
    int refused = 0;
    for (const QStringList& extra : cases) {
        // The picture's size with room to spare; every picture written under
        // a limit is that picture, not what a failed allocation left.
        const QString whole = Path(QStringLiteral("whole%1.png").arg(extra.join(u' ')));
        ASSERT_EQ(
            RunLimited(dir.path(), 4000 * 1024, large + extra + QStringList{"-o", whole}).status,
            0);
        const QSize size = DecodedPixels(whole).size();
        for (const int mib : {250, 350, 450, 600}) {
            const QString name = QStringLiteral("%1 MiB%2.png").arg(mib).arg(extra.join(u' '));
            SCOPED_TRACE(name.toStdString());
            const QString out = Path(name);
            const ToolRun run =
                RunLimited(dir.path(), mib * 1024, large + extra + QStringList{"-o", out});
            ASSERT_GE(run.status, 0) << run.err.toStdString();
            if (run.status == 0) {
                ++written;
                EXPECT_EQ(DecodedPixels(out).size(), size);
                EXPECT_TRUE(run.out.startsWith(
                    QStringLiteral("%1x%2 px").arg(size.width()).arg(size.height())))
                    << run.out.toStdString();
                continue;
            }
            ++refused;
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(NotEnoughMemory.match(run.err).hasMatch()) << run.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(out));
        }
    }
    // Both ends of the range were met: the low limits refuse, the high ones write.
    EXPECT_GT(written, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(RenderMemoryTest, ABatchGoesOnPastALineThatFindsNoMemory)
{
    QFile list(Path("list.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QStringLiteral("big1.png\t看板の文字\\n令和7年\nsmall.png\t小\n"
                              "big2.png\t看板の文字\\n令和7年\n")
                   .toUtf8());
    list.close();
    const QStringList lines{"big1.png", "small.png", "big2.png"};
    int refusals = 0;
    const QStringList look{"--size", "300", "--scale", "3", "--shadow", "--shadow-blur", "40"};
    // What a large line that found no memory may keep of the address space
    // for the process's life: its glyphs in the toolkit's cache, the band
    // helper's stack and its allocator's arena, the heap's fragments.
    constexpr int KeptByALargeLineMiB = 100;
    for (const int mib : {250, 300, 350, 400, 450}) {
        const bool smallFitsWithRoom =
            RunLimited(dir.path(), (mib - KeptByALargeLineMiB) * 1024,
                       look + QStringList{"--text", QStringLiteral("小"), "-o", Path("alone.png")})
                .status == 0;
        for (const QString& jobs : {QStringLiteral("1"), QStringLiteral("2")}) {
            SCOPED_TRACE(QStringLiteral("%1 MiB, %2 jobs").arg(mib).arg(jobs).toStdString());
            const ToolRun run =
                RunLimited(dir.path(), mib * 1024,
                           look + QStringList{"--batch", Path("list.txt"), "--jobs", jobs});
            ASSERT_GE(run.status, 0) << run.err.toStdString();
            // Each picture is written, or refused for want of memory while
            // the batch goes on; on one job the small one is written wherever
            // it is written alone with room for what a large one kept.
            int refused = 0;
            for (int i = 0; i < lines.size(); ++i) {
                const bool written = run.out.contains(lines[i] + u'\t');
                EXPECT_EQ(written, !DecodedPixels(Path(lines[i])).isNull())
                    << lines[i].toStdString();
                const bool short_ = run.err.contains(
                    QStringLiteral("line %1: not enough memory for a ").arg(i + 1));
                EXPECT_NE(written, short_) << run.err.toStdString();
                refused += short_ ? 1 : 0;
                if (jobs == u"1" && lines[i] == u"small.png" && smallFitsWithRoom) {
                    EXPECT_TRUE(written) << run.err.toStdString();
                }
                QFile::remove(Path(lines[i]));
            }
            EXPECT_EQ(run.status, refused > 0 ? 1 : 0);
            refusals += refused;
        }
    }
    EXPECT_GT(refusals, 0) << "no limit refused a line";
}
