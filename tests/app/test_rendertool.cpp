/*
 * Tests RunRenderTool, the command-line renderer, mostly by calling it in this process with string
 * streams for its output and error text, and once as a separate process with no display. Each test
 * writes images into the fixture's temporary directory and reads them back with QImage to compare
 * pixels and sizes. Most checks compare two option sets against each other rather than against
 * stored pictures: equal images show that two ways of asking for the same picture agree. Failures
 * are checked by exit status: 2 for arguments that are refused, and 1 for a picture that cannot be
 * written or is too large.
 */
#include "app/rendertool.h"

#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// The result of one in-process run: the exit status and everything the tool wrote to each of its
// two streams.
struct ToolRun {
    int status;
    QString out;
    QString err;
};

// Runs the tool in this process, with its output and error text collected into strings through
// QTextStreams.
ToolRun RunTool(const QStringList& arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int status = RunRenderTool(arguments, outStream, errStream);
    return {status, out, err};
}

class RenderToolTest : public ::testing::Test
{
protected:
    // A file name inside the temporary directory. QTemporaryDir removes the directory with the
    // fixture, so each test starts with it empty.
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};
} // namespace

// The names mix upper case ("b.JPG") with the "jpeg" spelling, so the output format is taken from
// the extension regardless of case. The report line must begin with the pixel size and end in
// millimetres.
TEST_F(RenderToolTest, WritesEachFormatAndReportsTheSize)
{
    for (const QString name : {"a.png", "b.JPG", "c.jpeg", "d.bmp"}) {
        const ToolRun run =
            RunTool({"--text", "テスト\nline", "--shadow", "--frame", "-o", Path(name)});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        QImageReader reader(Path(name));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        // For example, a 120 x 40 picture must start the output with "120x40 px  ", with two
        // spaces after "px".
        const QString size = QStringLiteral("%1x%2 px  ").arg(image.width()).arg(image.height());
        EXPECT_TRUE(run.out.startsWith(size)) << run.out.toStdString();
        EXPECT_TRUE(run.out.trimmed().endsWith(" mm"));
    }
}

// The second run spells out size 32, black text and a white background; an identical image shows
// these are the values used when the options are left out.
TEST_F(RenderToolTest, TheDefaultsAreTheWindowsFirstStart)
{
    ASSERT_EQ(RunTool({"--text", "A", "-o", Path("a.png")}).status, 0);
    ASSERT_EQ(RunTool({"--text", "A", "--size", "32", "--text-color", "#000000",
                       "--background-color", "#FFFFFF", "-o", Path("b.png")})
                  .status,
              0);
    EXPECT_EQ(QImage(Path("a.png")), QImage(Path("b.png")));
}

TEST_F(RenderToolTest, OptionsChangeTheImage)
{
    // A green background must reach the corner pixel (0, 0), so the background fills the whole
    // picture, including any margin.
    const ToolRun at192 = RunTool(
        {"--text", "A", "--background-color", "#00FF00", "--dpi", "192", "-o", Path("a.png")});
    ASSERT_EQ(at192.status, 0);
    const QImage image(Path("a.png"));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 255, 0));
    // Twice the resolution makes the pixels of twice the size, half as many millimetres.
    const ToolRun doubled = RunTool({"--text", "A", "--size", "64", "-o", Path("b.png")});
    ASSERT_EQ(doubled.status, 0);
    // Doubling the dpi at size 32 gives the same pixel size as size 64 at the default dpi, but the
    // reports differ because the millimetre figure depends on the dpi.
    EXPECT_EQ(image.size(), QImage(Path("b.png")).size());
    EXPECT_NE(at192.out, doubled.out);
}

// The file's bytes are UTF-8 and end with a newline. The same text given inline, trailing newline
// included, must give an identical image.
TEST_F(RenderToolTest, ReadsTheTextFromAUtf8File)
{
    QFile file(Path("text.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("一行目\n二行目\n");
    file.close();
    const ToolRun fromFile = RunTool({"--text-file", Path("text.txt"), "-o", Path("a.png")});
    const ToolRun inline_ = RunTool({"--text", "一行目\n二行目\n", "-o", Path("b.png")});
    ASSERT_EQ(fromFile.status, 0);
    ASSERT_EQ(inline_.status, 0);
    const QImage fromFileImage(Path("a.png"));
    ASSERT_FALSE(fromFileImage.isNull());
    EXPECT_EQ(fromFileImage, QImage(Path("b.png")));
    // Not the same image whatever the text: one line less is a shorter picture.
    ASSERT_EQ(RunTool({"--text", "一行目\n", "-o", Path("c.png")}).status, 0);
    EXPECT_LT(QImage(Path("c.png")).height(), fromFileImage.height());
}

// One refused command line and the exit status it must give.
struct BadArguments {
    std::vector<const char*> arguments;
    int status;
};

class RenderToolFailureTest : public RenderToolTest,
                              public ::testing::WithParamInterface<BadArguments>
{
};

// "TMP" in a case is replaced with the fixture's directory at run time, because the cases are
// built before any fixture exists. A failure must print only to the error stream, and that text
// must start with the tool's name.
TEST_P(RenderToolFailureTest, FailsWithAClearMessage)
{
    QStringList arguments;
    for (const char* argument : GetParam().arguments)
        arguments << QString::fromUtf8(argument).replace("TMP", dir.path());
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_TRUE(run.err.startsWith("quillo-render: ")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// Status 2 covers: no -o, -o with no value, an unknown option, a named colour or a five-digit hex
// colour, dpi 0, a .gif output and a missing text file. Status 1 covers a folder that does not
// exist and a line of 53 W's at size 400, which parse but cannot be written.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderToolFailureTest,
    ::testing::Values(BadArguments{{"--text", "A"}, 2}, BadArguments{{"--text", "A", "-o"}, 2},
                      BadArguments{{"--bogus", "-o", "TMP/a.png"}, 2},
                      BadArguments{{"--text-color", "red", "-o", "TMP/a.png"}, 2},
                      BadArguments{{"--text-color", "#12345", "-o", "TMP/a.png"}, 2},
                      BadArguments{{"--dpi", "0", "-o", "TMP/a.png"}, 2},
                      BadArguments{{"--text", "A", "-o", "TMP/a.gif"}, 2},
                      BadArguments{{"--text-file", "TMP/missing.txt", "-o", "TMP/a.png"}, 2},
                      BadArguments{{"--text", "A", "-o", "TMP/no/such/folder/a.png"}, 1},
                      BadArguments{{"--text",
                                    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                                    "--size", "400", "-o", "TMP/a.png"},
                                   1}));

// Help is printed to the output stream, not to the error stream, with status 0.
TEST_F(RenderToolTest, HelpSucceeds)
{
    const ToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains("Usage: quillo-render"));
}

// Runs the built binary as its own process with DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
// removed, so it cannot reach a display server. It must still exit normally within 30 seconds and
// write a readable image.
TEST_F(RenderToolTest, TheProgramNeedsNoDisplay)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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

// The style file uses CRLF lines and holds its text between "&%$#" markers, ended by "[TextEnd]".
// The test holds it equal to the text AB in IPAGothic at size 20 on #00FF00. Flags override the
// file's values whether they come before it (--text) or after it (--size). A missing style file is
// status 2.
TEST_F(RenderToolTest, RendersAStyleFileAndFlagsOverrideIt)
{
    QFile style(Path("style"));
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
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
    EXPECT_EQ(RunTool({"--style", Path("missing"), "-o", Path("e.png")}).status, 2);
}
