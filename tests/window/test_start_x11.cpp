// The window program's start and end as real processes on real X servers:
// a start into a server that is resetting, no display at all, and the
// signals that end it.
#include "support/missing.h"
#include "support/tinydisk.h"
#include "support/xserver.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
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

// The icon is drawn once the window is on the screen; the desktop reads it
// from the window at every size.
TEST_F(StartTest, TheWindowOnTheScreenSoonCarriesItsIconAtEverySize)
{
    QTemporaryDir dir;
    XServer server(/*windowManager=*/false);
    QProcess* quillo = LaunchQuillo(server, dir.path(), {});
    ASSERT_TRUE(WaitForWindow(QuilloTitle)) << quillo->readAllStandardError().toStdString();
    std::vector<QImage> icons;
    for (int wait = 0; wait < 100 && icons.empty(); ++wait) {
        icons = WindowIcons(QuilloTitle);
        QThread::msleep(100);
    }
    std::vector<int> sizes;
    for (const QImage& icon : icons) {
        EXPECT_EQ(icon.width(), icon.height());
        sizes.push_back(icon.width());
        // The green tile, and the dark glyph at its centre.
        const int at = icon.width() / 2;
        EXPECT_EQ(icon.pixel(icon.width() / 8, at), qRgb(0x80, 0xFF, 0x80)) << icon.width();
        EXPECT_LT(qGreen(icon.pixel(at, at)) + qGreen(icon.pixel(at, at + icon.width() / 10)),
                  2 * 0xFF)
            << icon.width();
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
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

// A signal at a log-out or a system's shut-down: nobody is there to answer a
// message box. The failure is said on stderr, the hand-off still runs, and
// the program ends.
TEST_F(StartTest, ASignalWhileTheAutosaveCannotBeWrittenSaysWhyHandsOffAndEnds)
{
    QTemporaryDir dir;
    const TinyDisk disk(dir.filePath("config/quillo"), 64);
    if (!disk.Usable())
        QUILLO_MISSING("the right to mount a tmpfs (root)");
    disk.Fill();
    XServer server(/*windowManager=*/false);
    const QString orvane = QStringLiteral("♪Orvane[Kestrune♪アプリ]");
    QProcess* sibling = server.Start(QStringLiteral(QUILLO_SIBLING),
                                     {"--title", orvane, "--record", dir.filePath("record")});
    ASSERT_TRUE(sibling->waitForReadyRead(10000));
    QProcess* quillo = LaunchQuillo(server, dir.path(), {"orvane"});
    ASSERT_TRUE(WaitForWindow(QuilloTitle));
    ASSERT_EQ(::kill(static_cast<pid_t>(quillo->processId()), SIGTERM), 0);
    ASSERT_TRUE(quillo->waitForFinished(10000)) << "one SIGTERM did not end the window";
    EXPECT_EQ(quillo->exitStatus(), QProcess::NormalExit);
    // One line with the reason (in the program's language, Japanese).
    const QString message = QString::fromUtf8(quillo->readAllStandardError());
    const QString said = QStringLiteral("quillo: cannot write the autosave file %1: ")
                             .arg(dir.filePath("config/quillo/quillo.ini"));
    const qsizetype at = message.indexOf(said);
    ASSERT_GE(at, 0) << message.toStdString();
    const qsizetype end = message.indexOf(u'\n', at);
    EXPECT_GT(end, at + said.size()) << "no reason given: " << message.toStdString();
    // The hand-off's notice reached the sibling, though its pictures found no room.
    QFile record(dir.filePath("record"));
    for (int i = 0; i < 100 && record.size() == 0; ++i)
        QThread::msleep(20);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_TRUE(record.readAll().contains("bytes=3132335f3100"));
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplayOrAWindow)
{
    struct Case {
        const char* argument;
        std::vector<const char*> says;
    };
    const std::vector<Case> cases{
        {"--help",
         {"Usage: quillo [KEYWORD]", "orvane", "sunvey", "QUILLO_HOME_PAGE", "QT_QPA_PLATFORM",
          "kespath.txt", "Quillo_Data", "quillo.ini"}},
        {"--version", {"quillo 21.0.0\n"}}};
    for (const Case& command : cases) {
        SCOPED_TRACE(command.argument);
        QTemporaryDir dir;
        QProcess quillo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        environment.insert("XDG_DATA_HOME", dir.filePath("data"));
        environment.insert("QUILLO_ROOT_FOLDER", dir.path());
        quillo.setProcessEnvironment(environment);
        quillo.start(QStringLiteral(QUILLO_PROGRAM), {command.argument});
        ASSERT_TRUE(quillo.waitForFinished(10000));
        EXPECT_EQ(quillo.exitCode(), 0);
        const QByteArray out = quillo.readAllStandardOutput();
        for (const char* said : command.says)
            EXPECT_TRUE(out.contains(said)) << said;
        EXPECT_EQ(quillo.readAllStandardError(), "");
        // No folder made, no hand-off picture written.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList());
    }
}

// The platform the window chose for itself is its own: a program it starts
// (here the manual's viewer, F1) chooses its own, and on a Wayland session
// runs there.
TEST_F(StartTest, AProgramTheWindowStartsInheritsNoPlatformOfTheWindowsChoosing)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QUILLO_MISSING("xdotool");
    QTemporaryDir dir;
    QFile viewer(dir.filePath("viewer"));
    ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
    viewer.write("#!/bin/sh\nenv > \"$0.env\"\n");
    viewer.close();
    viewer.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    XServer server(/*windowManager=*/true);
    QProcess* quillo = LaunchQuillo(server, dir.path(), {}, [&](QProcessEnvironment& environment) {
        environment.remove("QT_QPA_PLATFORM"); // the window chooses xcb itself
        environment.insert("BROWSER", viewer.fileName());
        environment.insert("XDG_DATA_DIRS", dir.filePath("none"));
        environment.insert("XDG_CONFIG_DIRS", dir.filePath("none"));
        for (const char* desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION"})
            environment.remove(QString::fromLatin1(desktop));
    });
    ASSERT_TRUE(WaitForWindow(QuilloTitle)) << quillo->readAllStandardError().toStdString();
    // F1 on the window (xdotool reads the title as a pattern, in which the
    // brackets of the title would be a class).
    QProcess* key =
        server.Start(QStringLiteral("xdotool"), {"search", "--limit", "1", "--name", "Kestrune",
                                                 "windowactivate", "--sync", "key", "F1"});
    ASSERT_TRUE(key->waitForFinished(10000)) << key->readAllStandardError().toStdString();
    const auto recorded = [&] {
        QFile file(viewer.fileName() + ".env");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (int i = 0; i < 200 && recorded().isEmpty(); ++i)
        QThread::msleep(50);
    const QByteArray seen = recorded();
    ASSERT_FALSE(seen.isEmpty()) << "the manual's viewer never ran";
    // A variable of the environment starts a line; under sudo another line
    // (SUDO_COMMAND) may name it in its value.
    const auto has = [&](const QByteArray& name) {
        return seen.startsWith(name + '=') || seen.contains('\n' + name + '=');
    };
    EXPECT_TRUE(has("DISPLAY"));
    EXPECT_FALSE(has("QT_QPA_PLATFORM")) << seen.toStdString();
    PressCloseOnce(server, quillo);
}
