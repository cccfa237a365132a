// The whole hand-off between real processes on a real X server: the
// program started by a sibling's keyword, closed as a window manager's close
// button closes it, handing its image over.
#include "platform/callerwindows.h"
#include "support/missing.h"
#include "support/xserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace
{
// The exact title the sibling window takes; the program finds its caller by this title.
const QString OrvaneTitle = QStringLiteral("♪Orvane[Kestrune♪アプリ]");

// The parameter chooses whether the X server runs openbox (true) or no window manager (false), as
// the instance names below show.
class HandOffTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // Xvfb and openbox must both be on the PATH; each one that is missing is reported through
        // QUILLO_MISSING.
        for (const char* tool : {"Xvfb", "openbox"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QUILLO_MISSING(tool);
    }

    // Starts the program with a command line; returns it running, its window shown.
    QProcess* StartQuillo(XServer& server, const QString& commandLine)
    {
        // The temporary directory is given to the program as the place for its files; UserFile
        // later reads them from config/quillo inside it.
        QProcess* quillo = LaunchQuillo(server, dir.path(), {commandLine});
        EXPECT_TRUE(WaitForWindow(QuilloTitle));
        return quillo;
    }

    // Closes the program with one press of the close box; how long it took
    // to end after the press.
    qint64 CloseQuillo(XServer& server, QProcess* quillo)
    {
        // If the program is still running, the failure message lists the files already in
        // config/quillo, which shows how far the close got.
        const qint64 elapsed = PressCloseOnce(server, quillo);
        EXPECT_EQ(quillo->state(), QProcess::NotRunning)
            << QDir(dir.filePath("config/quillo")).entryList().join(' ').toStdString();
        EXPECT_EQ(quillo->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quillo->exitCode(), 0) << quillo->readAllStandardError().toStdString();
        return elapsed;
    }

    QByteArray UserFile(const QString& name) const
    {
        QFile file(dir.filePath("config/quillo/" + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString Recorded() const
    {
        // The sibling appends one line to this file once it has handled a notice; the file is
        // empty until then.
        QFile file(dir.filePath("record"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    QTemporaryDir dir;
};
} // namespace

TEST_P(HandOffTest, TheSiblingIsActivatedAndGetsTheNoticeAndBothFiles)
{
    XServer server(GetParam());
    QProcess* sibling = server.Start(QStringLiteral(QUILLO_SIBLING),
                                     {"--title", OrvaneTitle, "--record", dir.filePath("record")});
    // Waiting for the sibling's first output makes sure its window exists before the program looks
    // for it.
    ASSERT_TRUE(sibling->waitForReadyRead(10000));
    QProcess* quillo = StartQuillo(server, QStringLiteral("orvane"));
    // The program's window id is taken while it is running, because the sibling records the
    // sender's id and the test compares against it.
    const auto quilloWindow = platform::FindWindowByTitle(QuilloTitle.toStdString());
    ASSERT_TRUE(quilloWindow.has_value());
    CloseQuillo(server, quillo);

    const QByteArray handover = UserFile("handover.sys");
    EXPECT_TRUE(handover.startsWith("BM"));
    EXPECT_FALSE(QImage::fromData(handover).isNull());
    EXPECT_EQ(UserFile("orvane.sys"), handover);
    // The sibling may write after the program has exited, so the test polls for up to 100 × 20 ms
    // = 2 s.
    for (int i = 0; i < 100 && Recorded().isEmpty(); ++i)
        QThread::msleep(20);
    EXPECT_EQ(Recorded(),
              QStringLiteral("sender=%1 dwData=0 cbData=6 bytes=3132335f3100 activated=1\n")
                  .arg(*quilloWindow));
}

// With no sibling there is no one to wait for: the files are written and the close finishes within
// 3 seconds.
TEST_P(HandOffTest, WithTheSiblingGoneTheFilesAreWrittenAndTheProgramClosesAtOnce)
{
    XServer server(GetParam());
    QProcess* quillo = StartQuillo(server, QStringLiteral("orvane"));
    EXPECT_LT(CloseQuillo(server, quillo), 3000);
    EXPECT_FALSE(UserFile("handover.sys").isEmpty());
    EXPECT_FALSE(UserFile("orvane.sys").isEmpty());
}

// A sibling that never answers may delay the close, but only up to the bound: the program must end
// within 12 seconds with its file written.
TEST_P(HandOffTest, ASiblingThatNeverAnswersHoldsTheCloseOnlyWithinTheBound)
{
    XServer server(GetParam());
    QProcess* sibling =
        server.Start(QStringLiteral(QUILLO_SIBLING), {"--title", OrvaneTitle, "--record",
                                                      dir.filePath("record"), "--never-answer"});
    ASSERT_TRUE(sibling->waitForReadyRead(10000));
    QProcess* quillo = StartQuillo(server, QStringLiteral("orvane"));
    EXPECT_LT(CloseQuillo(server, quillo), 12000);
    EXPECT_FALSE(UserFile("orvane.sys").isEmpty());
}

// Names the two instances "openbox" and "none" after the parameter.
INSTANTIATE_TEST_SUITE_P(WindowManagers, HandOffTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "openbox" : "none";
                         });
