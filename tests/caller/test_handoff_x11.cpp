// The whole hand-off between real processes on a real X server: the
// program started by a sibling's keyword, closed as a window manager's close
// button closes it, handing its image over.
#include "platform/callerwindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace
{
const QString QuilloTitle = QStringLiteral("♪Quillo[Kestrune♪アプリ]");
const QString OrvaneTitle = QStringLiteral("♪Orvane[Kestrune♪アプリ]");

// A private X server, with or without a window manager.
class XServer
{
public:
    explicit XServer(bool windowManager)
    {
        QProcess* xvfb = Start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0",
                                                        "800x600x24", "-nolisten", "tcp"});
        xvfb->waitForReadyRead(10000);
        display = u':' + QString::fromLatin1(xvfb->readAllStandardOutput()).trimmed();
        qputenv("DISPLAY", display.toLocal8Bit());
        if (windowManager) {
            Start(QStringLiteral("openbox"), {}, /*readOutput=*/false);
            QThread::msleep(500);
        }
    }

    ~XServer()
    {
        for (auto it = processes.rbegin(); it != processes.rend(); ++it) {
            (*it)->kill();
            (*it)->waitForFinished(5000);
            delete *it;
        }
    }

    // Output nobody reads must not go to a pipe: a server whose pipe fills
    // (Xvfb's keymap warnings, say) stops, and every client with it. Only the
    // server's display number and a sibling's first line are read, from
    // standard output.
    QProcess* Start(const QString& program, const QStringList& arguments, bool readOutput = true)
    {
        auto* process = new QProcess;
        process->setStandardErrorFile(QProcess::nullDevice());
        if (!readOutput)
            process->setStandardOutputFile(QProcess::nullDevice());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!display.isEmpty())
            environment.insert("DISPLAY", display);
        process->setProcessEnvironment(environment);
        process->start(program, arguments);
        process->waitForStarted(10000);
        processes.push_back(process);
        return process;
    }

    QString display;
    std::vector<QProcess*> processes;
};

// Waits until the window is there and has settled: a user cannot reach its
// close button any sooner.
bool WaitForWindow(const QString& title)
{
    for (int i = 0; i < 200; ++i) {
        if (platform::FindWindowByTitle(title.toStdString())) {
            QThread::msleep(700);
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

class HandOffTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QUILLO_TEST_DISPLAY"))
            GTEST_SKIP() << "needs Xvfb (run-tests.sh provides it)";
    }

    // Starts the program with a command line; returns it running, its window shown.
    QProcess* StartQuillo(XServer& server, const QString& commandLine)
    {
        QProcess* quillo = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", server.display);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        environment.insert("XDG_DATA_HOME", dir.filePath("data"));
        environment.insert("QUILLO_ROOT_FOLDER", dir.path());
        // No session bus here: without this, D-Bus may try to start one over
        // the X display and hold the program's start for its 25-second timeout.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        quillo->setProcessEnvironment(environment);
        quillo->setStandardOutputFile(QProcess::nullDevice());
        quillo->start(QStringLiteral(QUILLO_PROGRAM), {commandLine});
        EXPECT_TRUE(quillo->waitForStarted(10000));
        server.processes.push_back(quillo);
        EXPECT_TRUE(WaitForWindow(QuilloTitle));
        return quillo;
    }

    // Closes the program as a window manager's close button does and
    // returns how long it took to end after the press that closed it. A
    // request that arrives while the freshly started program is still
    // settling can go unanswered, so the button is pressed again, as a user
    // would, a few times at most.
    qint64 CloseQuillo(XServer& server, QProcess* quillo)
    {
        QElapsedTimer timer;
        for (int press = 0; press < 3 && quillo->state() != QProcess::NotRunning; ++press) {
            timer.start();
            QProcess* closer =
                server.Start(QStringLiteral(QUILLO_SIBLING), {"--close", QuilloTitle});
            closer->waitForFinished(10000);
            quillo->waitForFinished(press == 2 ? 20000 : 1500);
        }
        EXPECT_EQ(quillo->state(), QProcess::NotRunning)
            << QDir(dir.filePath("config/quillo")).entryList().join(' ').toStdString();
        EXPECT_EQ(quillo->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quillo->exitCode(), 0) << quillo->readAllStandardError().toStdString();
        return timer.elapsed();
    }

    QByteArray UserFile(const QString& name) const
    {
        QFile file(dir.filePath("config/quillo/" + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString Recorded() const
    {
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
    ASSERT_TRUE(sibling->waitForReadyRead(10000));
    QProcess* quillo = StartQuillo(server, QStringLiteral("orvane"));
    const auto quilloWindow = platform::FindWindowByTitle(QuilloTitle.toStdString());
    ASSERT_TRUE(quilloWindow.has_value());
    CloseQuillo(server, quillo);

    const QByteArray handover = UserFile("handover.sys");
    EXPECT_TRUE(handover.startsWith("BM"));
    EXPECT_FALSE(QImage::fromData(handover).isNull());
    EXPECT_EQ(UserFile("orvane.sys"), handover);
    for (int i = 0; i < 100 && Recorded().isEmpty(); ++i)
        QThread::msleep(20);
    EXPECT_EQ(Recorded(),
              QStringLiteral("sender=%1 dwData=0 cbData=6 bytes=3132335f3100 activated=1\n")
                  .arg(*quilloWindow));
}

TEST_P(HandOffTest, WithTheSiblingGoneTheFilesAreWrittenAndTheProgramClosesAtOnce)
{
    XServer server(GetParam());
    QProcess* quillo = StartQuillo(server, QStringLiteral("orvane"));
    EXPECT_LT(CloseQuillo(server, quillo), 3000);
    EXPECT_FALSE(UserFile("handover.sys").isEmpty());
    EXPECT_FALSE(UserFile("orvane.sys").isEmpty());
}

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

INSTANTIATE_TEST_SUITE_P(WindowManagers, HandOffTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "openbox" : "none";
                         });
