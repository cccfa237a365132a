// The window on today's Linux desktops, as real processes: a Wayland session
// with Xwayland (an Xvfb stands in for it, weston is the compositor), a
// Wayland compositor alone, and screens scaled by 1.25 to 2.
#include "platform/callerwindows.h"
#include "support/missing.h"
#include "support/wayland.h"
#include "support/xserver.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace
{
const QString OrvaneTitle = QStringLiteral("♪Orvane[Kestrune♪アプリ]");

void NeedTools(std::initializer_list<const char*> tools)
{
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QUILLO_MISSING(tool);
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A window started on a Wayland session: no platform named, the session's
// type and compositor set.
std::function<void(QProcessEnvironment&)> OnWayland(const WaylandCompositor& wayland, bool withX)
{
    return [&wayland, withX](QProcessEnvironment& environment) {
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("XDG_SESSION_TYPE", "wayland");
        wayland.Name(environment);
        if (!withX) {
            environment.remove("DISPLAY");
            // The toolkit loads the system's EGL driver only to ask whether
            // it could draw the window's decorations, and the driver leaves
            // an allocation behind in a library it has unloaded by the end,
            // which the sanitizer build can neither free nor name. This
            // session has no use for drawn decorations.
            environment.insert("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
        }
    };
}

class WaylandSessionTest : public ::testing::Test
{
protected:
    void SetUp() override { NeedTools({"Xvfb", "weston"}); }

    QString UserFile(const QString& name) const { return dir.filePath("config/quillo/" + name); }

    QTemporaryDir dir;
};
} // namespace

TEST_F(WaylandSessionTest, WithXwaylandTheSiblingGetsOneExactNoticeFromTheWindowsXWindowAtOnce)
{
    WaylandCompositor wayland;
    ASSERT_TRUE(wayland.Ready());
    XServer server(/*windowManager=*/false);
    QProcess* sibling = server.Start(QStringLiteral(QUILLO_SIBLING),
                                     {"--title", OrvaneTitle, "--record", dir.filePath("record")});
    ASSERT_TRUE(sibling->waitForReadyRead(10000));
    QProcess* quillo =
        LaunchQuillo(server, dir.path(), {"orvane"}, OnWayland(wayland, /*withX=*/true));
    // The window is an X window that the sibling's display knows by its title.
    ASSERT_TRUE(WaitForWindow(QuilloTitle)) << quillo->readAllStandardError().toStdString();
    const auto window = platform::FindWindowByTitle(QuilloTitle.toStdString());
    ASSERT_TRUE(window.has_value());

    EXPECT_LT(PressCloseOnce(server, quillo), 1000);
    ASSERT_EQ(quillo->state(), QProcess::NotRunning);
    EXPECT_EQ(quillo->exitCode(), 0);
    QString recorded;
    for (int i = 0; i < 100 && recorded.isEmpty(); ++i, QThread::msleep(20))
        recorded = QString::fromLatin1(Contents(dir.filePath("record")));
    EXPECT_EQ(recorded,
              QStringLiteral("sender=%1 dwData=0 cbData=6 bytes=3132335f3100 activated=1\n")
                  .arg(*window));
}

TEST_F(WaylandSessionTest, WithoutAnXDisplayTheWindowRunsOnWaylandAndASignalEndsItWithItsFiles)
{
    WaylandCompositor wayland;
    ASSERT_TRUE(wayland.Ready());
    // The server only owns the process: the window is not told of it.
    XServer server(/*windowManager=*/false);
    QProcess* quillo =
        LaunchQuillo(server, dir.path(), {"orvane"}, OnWayland(wayland, /*withX=*/false));
    // Start-up makes the per-user folder once the toolkit runs on the
    // compositor (a platform it cannot start on ends it before); a signal
    // that comes then is taken once the start is done.
    for (int i = 0; i < 200 && !QFile::exists(dir.filePath("config/quillo")) &&
                    quillo->state() == QProcess::Running;
         ++i)
        QThread::msleep(50);
    ASSERT_EQ(quillo->state(), QProcess::Running) << quillo->readAllStandardError().toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(quillo->processId()), SIGTERM), 0);
    ASSERT_TRUE(quillo->waitForFinished(10000));
    EXPECT_EQ(quillo->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillo->exitCode(), 0);
    EXPECT_TRUE(QFile::exists(UserFile("quillo.ini")));
    for (const char* name : {"handover.sys", "orvane.sys"})
        EXPECT_FALSE(QImage::fromData(Contents(UserFile(name)), "BMP").isNull()) << name;
    // The notice needs an X server: one line says it was skipped.
    const QByteArray message = quillo->readAllStandardError();
    EXPECT_EQ(message.count('\n'), 1) << message.toStdString();
    EXPECT_TRUE(message.startsWith("quillo: ") && message.contains("notice"))
        << message.toStdString();
}

namespace
{
// A screen scaled the ways desktops scale it: through Qt's own variables,
// and through the X resources' font resolution that a desktop sets at log-in.
struct ScreenScale {
    const char* name;
    double factor;
    const char* variable; // set to the factor, or nothing
    const char* resources;
};

void PrintTo(const ScreenScale& scale, std::ostream* out)
{
    *out << scale.name;
}

class ScaledScreenTest : public ::testing::TestWithParam<ScreenScale>
{
protected:
    void SetUp() override { NeedTools({"Xvfb"}); }
};

// A style with every layer and vertical writing, the text in code page 932:
// 縦書き, a line break, テストabc.
const QByteArray StyleFile = "\r\n\r\n\r\n\r\n 21.00     \r\nIPAGothic\r\n32\r\n"
                             " 1 \r\n 1 \r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n"
                             " 255 \r\n 16777215 \r\n 12632256 \r\n 8421504 \r\n 16711680 \r\n"
                             "\x8f\x63\x8f\x91\x82\xab\r\n\x83\x65\x83\x58\x83\x67"
                             "abc\r\n"
                             "[TextEnd]\r\n";
} // namespace

TEST_P(ScaledScreenTest, TheHandedOffPictureIsTheRenderToolsFileByteForByte)
{
    const ScreenScale& scale = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("config/quillo"));
    const QString style = dir.filePath("config/quillo/quillo.ini");
    ASSERT_TRUE(WriteFile(style, StyleFile));
    const QString expected = dir.filePath("expected.bmp");
    QProcess render;
    render.setProcessEnvironment([] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }());
    render.start(QStringLiteral(QUILLO_RENDER_PATH), {"--style", style, "-o", expected});
    ASSERT_TRUE(render.waitForFinished(30000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();

    XServer server(/*windowManager=*/false, XServer::Reset::Never, QStringLiteral("2560x1600x24"));
    if (scale.resources)
        server.SetResources(scale.resources);
    QProcess* quillo =
        LaunchQuillo(server, dir.path(), {"orvane"}, [&scale](QProcessEnvironment& environment) {
            if (scale.variable)
                environment.insert(scale.variable, QString::number(scale.factor));
        });
    ASSERT_TRUE(WaitForWindow(QuilloTitle)) << quillo->readAllStandardError().toStdString();
    // The screen really is scaled: the window's 492 x 340 take that many times the pixels.
    EXPECT_EQ(WindowPixelSize(QuilloTitle), (QSizeF(492, 340) * scale.factor).toSize());
    PressCloseOnce(server, quillo);
    ASSERT_EQ(quillo->state(), QProcess::NotRunning);
    const QByteArray handedOff = Contents(dir.filePath("config/quillo/handover.sys"));
    ASSERT_FALSE(handedOff.isEmpty());
    EXPECT_TRUE(handedOff == Contents(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ScaledScreenTest,
    ::testing::Values(ScreenScale{"one", 1, nullptr, nullptr},
                      ScreenScale{"QT_SCALE_FACTOR_1_25", 1.25, "QT_SCALE_FACTOR", nullptr},
                      ScreenScale{"QT_SCREEN_SCALE_FACTORS_1_5", 1.5, "QT_SCREEN_SCALE_FACTORS",
                                  nullptr},
                      ScreenScale{"Xft_dpi_192", 2, nullptr, "Xft.dpi:\t192\n"}),
    [](const ::testing::TestParamInfo<ScreenScale>& param) { return param.param.name; });
