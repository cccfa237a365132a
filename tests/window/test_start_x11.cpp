// The window program's start and end as real processes on real X servers:
// a start into a server that is resetting, no display at all, and the
// signals that end it.
#include "support/missing.h"
#include "support/xserver.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace
{
class StartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QUILLO_MISSING("Xvfb");
    }
};

class SignalTest : public StartTest, public ::testing::WithParamInterface<int>
{
};
} // namespace

// A server resets when its last client leaves; a client of the test (a
// readiness probe, say) has just left when the program starts, so its first
// connection may meet the reset.
TEST_F(StartTest, EveryStartRightAfterAClientLeftAResettingServerOpensAndClosesOnOnePress)
{
    for (int start = 1; start <= 20; ++start) {
        SCOPED_TRACE(start);
        QTemporaryDir dir;
        XServer server(/*windowManager=*/false, XServer::Reset::WhenLastClientLeaves);
        ASSERT_TRUE(server.ShortLivedClient());
        QProcess* quillo = LaunchQuillo(server, dir.path(), {});
        ASSERT_TRUE(WaitForWindow(QuilloTitle)) << quillo->readAllStandardError().toStdString();
        PressCloseOnce(server, quillo);
        ASSERT_EQ(quillo->state(), QProcess::NotRunning);
        ASSERT_EQ(quillo->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(quillo->exitCode(), 0);
    }
}

TEST_F(StartTest, WithNeitherAnXDisplayNorWaylandTheProgramSaysSoInOneLineAndEndsWithStatusOne)
{
    // Asked for X11 by name, or left to find a window system.
    for (const QString& platformName : {QStringLiteral("xcb"), QString()}) {
        for (const QString& display : {QString(), QStringLiteral(":4242")}) {
            SCOPED_TRACE((platformName + " DISPLAY=" + display).toStdString());
            QProcess quillo;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("DISPLAY", display);
            environment.insert("WAYLAND_DISPLAY", "/nonexistent/wayland-0");
            environment.insert("QT_QPA_PLATFORM", platformName);
            quillo.setProcessEnvironment(environment);
            quillo.start(QStringLiteral(QUILLO_PROGRAM), {});
            ASSERT_TRUE(quillo.waitForFinished(10000));
            EXPECT_EQ(quillo.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(quillo.exitCode(), 1);
            const QByteArray message = quillo.readAllStandardError();
            EXPECT_TRUE(message.startsWith("quillo: ")) << message.toStdString();
            EXPECT_EQ(message.count('\n'), 1) << message.toStdString();
            EXPECT_TRUE(message.contains("quillo-render")) << message.toStdString();
        }
    }
}

TEST_P(SignalTest, TheSignalShutsDownAsTheCloseBoxDoesAndTheStatusIsZero)
{
    QTemporaryDir dir;
    XServer server(/*windowManager=*/false);
    QProcess* quillo = LaunchQuillo(server, dir.path(), {});
    ASSERT_TRUE(WaitForWindow(QuilloTitle));
    const QString autosave = dir.filePath("config/quillo/quillo.ini");
    QFile::remove(autosave);
    ASSERT_EQ(::kill(static_cast<pid_t>(quillo->processId()), GetParam()), 0);
    ASSERT_TRUE(quillo->waitForFinished(10000));
    EXPECT_EQ(quillo->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillo->exitCode(), 0);
    // The shut-down's autosave was written.
    EXPECT_TRUE(QFile::exists(autosave));
}

INSTANTIATE_TEST_SUITE_P(TermAndHangUp, SignalTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return param.param == SIGTERM ? "SIGTERM" : "SIGHUP";
                         });
