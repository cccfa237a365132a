// The Windows build, run from its zip under Wine with an X display: the
// render tool draws what the Linux build draws, the window reads and writes
// the Linux program's style files byte for byte, and it hands off to a Win32
// sibling in another process. The programs run from inside the Wine
// prefix's drive C, not from Z: (whose root is the Linux root).
#include "platform/callerwindows.h"
#include "stylefile/wholetext.h"
#include "support/imageprobe.h"
#include "support/missing.h"
#include "support/xserver.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>

namespace
{
const QString Wine = QStringLiteral("/usr/lib/wine/wine64");
const QString WineServer = QStringLiteral("/usr/lib/wine/wineserver64");
const QString OrvaneTitle = QStringLiteral("♪Orvane[Kestrune♪アプリ]");

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a file with a time long past, so that a program's write of it
// shows (Rewritten).
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
           file.setFileTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                            QFileDevice::FileModificationTime);
}

// Whether a program wrote the file since WriteFile made it.
bool Rewritten(const QString& path)
{
    return QFileInfo(path).lastModified().date().year() > 2000;
}

// One Wine prefix with the zip unpacked in its drive C, and one X server, for
// the whole suite: making a prefix takes a quarter of a minute.
class WineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        for (const char* tool : {"Xvfb", "unzip", "x86_64-w64-mingw32-g++"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                missing = QStringLiteral("the tool ") + tool;
        if (!QFile::exists(Wine))
            missing = QStringLiteral("Wine (wine64)");
        if (!QFile::exists(QStringLiteral(QUILLO_WINDOWS_ZIP)))
            missing = QStringLiteral("the Windows build " QUILLO_WINDOWS_ZIP
                                     " (scripts/build-windows.sh makes it)");
        else if (const QString stale = StaleZip(); !stale.isEmpty())
            missing = stale;
        else if (!QFile::exists(QStringLiteral(QUILLO_WINDOWS_SETUP)))
            missing = QStringLiteral("the Windows setup " QUILLO_WINDOWS_SETUP
                                     " (scripts/build-windows.sh makes it)");
        if (!missing.isEmpty())
            return;
        folder = std::make_unique<QTemporaryDir>();
        server = std::make_unique<XServer>(/*windowManager=*/false);
        ASSERT_EQ(Run(Wine, {"wineboot", "--init"}), 0);
        ASSERT_EQ(Run(WineServer, {"-w"}), 0);
        ASSERT_EQ(Run(QStringLiteral("unzip"),
                      {"-q", QStringLiteral(QUILLO_WINDOWS_ZIP), "-d", DriveC()}),
                  0);
        ASSERT_EQ(Run(QStringLiteral("x86_64-w64-mingw32-g++"),
                      {"-std=c++20", "-O2", "-static", "-o", DriveC() + "/receiver.exe",
                       QStringLiteral(QUILLO_RECEIVER_SOURCE), "-luser32", "-lshell32"}),
                  0);
    }

    static void TearDownTestSuite()
    {
        if (folder) {
            Run(WineServer, {"-k"});
            server.reset();
            folder.reset();
        }
    }

    void SetUp() override
    {
        if (!missing.isEmpty())
            QUILLO_MISSING(missing.toStdString());
    }

    static QProcessEnvironment WineEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("WINEPREFIX", folder->filePath("prefix"));
        environment.insert("WINEDEBUG", "-all");
        environment.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
        // With only LANG the ANSI code page stays 1252.
        environment.insert("LC_ALL", "ja_JP.UTF-8");
        environment.insert("DISPLAY", server->Display());
        return environment;
    }

    // Runs a program to its end; what it wrote on standard output, or
    // nothing when it failed.
    static std::optional<QByteArray> Output(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(WineEnvironment());
        process.start(program, arguments);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return std::nullopt;
        return process.readAllStandardOutput();
    }

    // Runs a program to its end; its exit status.
    static int Run(const QString& program, const QStringList& arguments, int timeoutMs = 120000,
                   const QProcessEnvironment& environment = WineEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(timeoutMs))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Starts a Windows program of drive C under Wine; the X server ends it.
    static QProcess* StartWindowsProgram(const QString& windowsPath, const QStringList& arguments)
    {
        auto* process = new QProcess;
        process->setProcessEnvironment(WineEnvironment());
        process->start(Wine, QStringList{windowsPath} + arguments);
        process->waitForStarted(10000);
        server->Adopt(process);
        return process;
    }

    static QString DriveC() { return folder->filePath("prefix/drive_c"); }

    // The Windows user's roaming application-data folder, in the prefix.
    static QString RoamingFolder()
    {
        const QStringList users = QDir(DriveC() + "/users")
                                      .entryList({"*"}, QDir::Dirs | QDir::NoDotAndDotDot)
                                      .filter(QRegularExpression("^(?!Public$)"));
        return users.isEmpty() ? QString()
                               : DriveC() + "/users/" + users.first() + "/AppData/Roaming";
    }

    // Starts quillo.exe with a command line and waits for its window.
    static QProcess* StartWindow(const QStringList& arguments)
    {
        return StartWindow(QStringLiteral("C:\\quillo\\quillo.exe"), arguments);
    }
    // A caller starts the window at a Windows path; at its close the window
    // hands its picture to a Win32 sibling, which records what arrived.
    static void ExpectHandOff(const QString& quilloExe);

    static QProcess* StartWindow(const QString& quilloExe, const QStringList& arguments)
    {
        QProcess* quillo = StartWindowsProgram(quilloExe, arguments);
        EXPECT_TRUE(WaitForWindow(QuilloTitle)) << "the window never showed its title";
        return quillo;
    }

    // Closes the window as a sibling does; it ends on its own, with status 0.
    static void CloseWindow(QProcess* quillo)
    {
        PressCloseOnce(*server, quillo);
        EXPECT_EQ(quillo->state(), QProcess::NotRunning) << "the window did not end";
        EXPECT_EQ(quillo->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quillo->exitCode(), 0);
    }

    // Why the zip cannot be tested, when it was built from another commit
    // than the checkout's; empty when it is the checkout's.
    static QString StaleZip()
    {
        QProcess git;
        git.start(QStringLiteral("git"),
                  {"-C", QStringLiteral(QUILLO_SOURCE_DIR), "rev-parse", "HEAD"});
        git.waitForFinished(10000);
        const QByteArray head = git.readAllStandardOutput().trimmed();
        const QByteArray built = Contents(QStringLiteral(QUILLO_WINDOWS_ZIP ".commit")).trimmed();
        if (!head.isEmpty() && built == head)
            return {};
        return QStringLiteral("a zip of this commit %1: " QUILLO_WINDOWS_ZIP
                              " is of %2 (scripts/build-windows.sh builds it)")
            .arg(QString::fromLatin1(head),
                 built.isEmpty() ? QStringLiteral("another commit") : QString::fromLatin1(built));
    }

    // What the Linux window writes back after reading an autosave: it is
    // started offscreen on it, and a signal closes it.
    static QByteArray LinuxRoundTrip(const QByteArray& autosave, const QString& wholeText = {})
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config/quillo/quillo.ini");
        if (!WriteFile(path, autosave) ||
            (!wholeText.isEmpty() && !WriteFile(dir.filePath("config/quillo/" + WholeTextFileName),
                                                WholeTextFile(autosave, wholeText))))
            return {};
        QProcess quillo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // A Japanese user's system on both sides: the font list names the
        // families in Japanese on Linux as on Windows.
        environment.insert("LC_ALL", "ja_JP.UTF-8");
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        environment.insert("XDG_DATA_HOME", dir.filePath("data"));
        environment.insert("QUILLO_ROOT_FOLDER", dir.path());
        quillo.setProcessEnvironment(environment);
        quillo.start(QStringLiteral(QUILLO_PROGRAM), {});
        // Its folders are made at start; a signal that comes then is taken
        // once the start is done, the autosave read.
        for (int i = 0; i < 200 && !QFile::exists(dir.filePath("data/Quillo_Data")) &&
                        !QFile::exists(dir.filePath("Quillo_Data"));
             ++i)
            QThread::msleep(50);
        ::kill(static_cast<pid_t>(quillo.processId()), SIGTERM);
        const bool ended = quillo.waitForFinished(10000) &&
                           quillo.exitStatus() == QProcess::NormalExit && quillo.exitCode() == 0;
        EXPECT_TRUE(ended) << "the Linux window did not end cleanly";
        EXPECT_TRUE(Rewritten(path)) << "the Linux window wrote no autosave";
        return ended && Rewritten(path) ? Contents(path) : QByteArray();
    }

    static inline QString missing;
    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline std::unique_ptr<XServer> server;
};

// A style with every layer and vertical writing, the text in code page 932:
// 縦書き～①髙, a line break, テスト.
const QByteArray AStyle =
    "\r\n\r\n\r\n\r\n 21.00     \r\nIPAGothic\r\n40\r\n"
    " 1 \r\n 0 \r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n 1 \r\n 1 \r\n"
    " 255 \r\n 16777215 \r\n 12632256 \r\n 8421504 \r\n 16711680 \r\n"
    "\x8f\x63\x8f\x91\x82\xab\x81\x60\x87\x40\xfb\xfc\r\n\x83\x65\x83\x58\x83\x67\r\n"
    "[TextEnd]\r\n";
} // namespace

namespace
{
// A style whose text is every pair of bytes that could be a character of
// code page 932 and every half-width katakana, a hundred to a line.
QByteArray EveryCharacterStyle()
{
    QByteArray text;
    int count = 0;
    const auto add = [&](QByteArray character) {
        text += character;
        if (++count % 100 == 0)
            text += "\r\n";
    };
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F)
                add(QByteArray(1, char(lead)) + char(trail));
    }
    for (int katakana = 0xA1; katakana <= 0xDF; ++katakana)
        add(QByteArray(1, char(katakana)));
    return QByteArray(AStyle).replace("\x8f\x63\x8f\x91", text);
}
} // namespace

namespace
{
// The drawings' frame, in its default colour.
constexpr QRgb Frame = qRgb(255, 0, 0);

// Whether a pixel is ink: not the default white background, by more than a
// little.
bool IsInk(QRgb pixel)
{
    return qRed(pixel) < 224 || qGreen(pixel) < 224 || qBlue(pixel) < 224;
}

// The smallest rectangle holding every pixel of ink.
QRect Ink(const QImage& image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsInk(image.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Of the pixels that are ink in either picture, the share that differ by
// more than a quarter of a channel: neither the background nor the frame,
// however large, dilutes a difference.
double DifferingInkShare(const QImage& a, const QImage& b)
{
    int ink = 0, differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if ((!IsInk(p) && !IsInk(q)) || (p == Frame && q == Frame))
                continue;
            ++ink;
            differing += std::abs(qRed(p) - qRed(q)) > 64 || std::abs(qGreen(p) - qGreen(q)) > 64 ||
                         std::abs(qBlue(p) - qBlue(q)) > 64;
        }
    return ink ? differing / double(ink) : 1.0;
}

struct Drawing {
    QStringList options;
    int inkShift;     // how many pixels an edge of the ink may lie elsewhere
    double tolerance; // the share of pixels that may differ
};
} // namespace

// Windows' font engine draws thinner, lighter glyphs than FreeType, and it
// thickens and slants the synthesised bold and italic faces and places the
// underline its own way: the same text is laid out the same, at the same
// size, but its pixels differ along the strokes. Measured over the ink (the
// pixels that are not background in either picture, the frame aside), by
// more than a quarter of a channel: 17.0 % of plain text, 5.1 % of a
// vertical picture with every layer, 64.4 % of synthesised bold italic with
// both lines, whose strokes each engine thickens and slants its own way; the
// ink's edges within a pixel, the underline's 4 pixels higher. Tested at
// about a third as much again: a picture that lacked its text, or a layer,
// or drew another text, differs in most of its ink.
TEST_F(WineTest, TheRenderToolDrawsThePicturesOfTheLinuxBuild)
{
    const std::vector<Drawing> drawings{
        {{"--text", "縦書き、テスト。ABC", "--font", "IPAGothic", "--size", "48"}, 2, 0.22},
        {{"--text", "縦書き、テスト。ABC\nー１２", "--font", "IPAGothic", "--size", "48",
          "--vertical", "--shadow", "--outline", "--frame"},
         2,
         0.07},
        {{"--text", "太字 Italic", "--font", "IPAMincho", "--size", "36", "--bold", "--italic",
          "--underline", "--strikeout"},
         6,
         0.80},
    };
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        const QStringList& options = drawings[i].options;
        SCOPED_TRACE(options.join(' ').toStdString());
        const QString windowsOut = DriveC() + QStringLiteral("/out%1.png").arg(i);
        ASSERT_EQ(Run(Wine, QStringList{"C:\\quillo\\quillo-render.exe"} + options +
                                QStringList{"-o", QStringLiteral("C:\\out%1.png").arg(i)}),
                  0);
        const QString linuxOut = folder->filePath(QStringLiteral("linux%1.png").arg(i));
        QProcess linux;
        linux.start(QStringLiteral(QUILLO_RENDER_PATH), options + QStringList{"-o", linuxOut});
        ASSERT_TRUE(linux.waitForFinished(30000));
        ASSERT_EQ(linux.exitCode(), 0);
        const QImage windows = QImage(windowsOut).convertToFormat(QImage::Format_RGB32);
        const QImage linuxImage = QImage(linuxOut).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(windows.isNull());
        // The same layout: the same size, the ink in the same place.
        ASSERT_EQ(windows.size(), linuxImage.size());
        const QRect windowsInk = Ink(windows), linuxInk = Ink(linuxImage);
        for (const auto& [a, b] : {std::pair{windowsInk.left(), linuxInk.left()},
                                   std::pair{windowsInk.top(), linuxInk.top()},
                                   std::pair{windowsInk.right(), linuxInk.right()},
                                   std::pair{windowsInk.bottom(), linuxInk.bottom()}})
            EXPECT_LE(std::abs(a - b), drawings[i].inkShift);
        const double share = DifferingInkShare(windows, linuxImage);
        std::printf("%s: %.4f of the ink differs\n", qPrintable(options.join(' ')), share);
        EXPECT_LT(share, drawings[i].tolerance);
    }
}

// A family without a bold face is thickened about as much as a family whose
// bold face a designer drew, as on Linux: Windows' engine alone thickens it
// by a pixel at any size: 0.26 more ink at 48 pt, where the designer's face
// adds 0.69.
TEST_F(WineTest, ABoldWithoutABoldFaceIsAboutAsThickAsADesignersBoldFace)
{
    const auto ink = [&](const QStringList& options) {
        EXPECT_EQ(Run(Wine, QStringList{"C:\\quillo\\quillo-render.exe"} + options +
                                QStringList{"-o", "C:\\ink.png"}),
                  0);
        return TotalDarkness(QImage(DriveC() + "/ink.png").convertToFormat(QImage::Format_RGB32));
    };
    const auto addedByBold = [&](const QStringList& options) {
        const qint64 regular = ink(options);
        return double(ink(options + QStringList{"--bold"}) - regular) / double(regular);
    };
    const double designed =
        addedByBold({"--font", "DejaVu Sans", "--text", "Bold Type 12 Agh", "--size", "48"});
    ASSERT_GT(designed, 0.3);
    for (const QStringList& extra :
         {QStringList{}, QStringList{"--vertical"}, QStringList{"--size", "120"}}) {
        const QStringList options =
            QStringList{"--font", "IPAPGothic", "--text", "太字 Bold 12", "--size", "48"} + extra;
        SCOPED_TRACE(options.join(u' ').toStdString());
        const double added = addedByBold(options);
        std::printf("%s: the bold adds %.3f of the ink, the designer's face %.3f\n",
                    qPrintable(options.join(u' ')), added, designed);
        EXPECT_GT(added, 0.5 * designed);
        EXPECT_LT(added, 1.5 * designed);
    }
}

// The Linux program's autosave opens in the Windows program and is written
// back byte for byte; what the Windows program writes comes back byte for
// byte from the Linux program.
TEST_F(WineTest, StyleFilesPassBetweenTheLinuxAndWindowsProgramsByteForByte)
{
    // The file as the Linux program writes it, which reads it back unchanged.
    const QByteArray linuxStyle = LinuxRoundTrip(AStyle);
    ASSERT_EQ(LinuxRoundTrip(linuxStyle), linuxStyle) << "the Linux program changed its own file";
    const QString autosave = RoamingFolder() + "/quillo/quillo.ini";
    ASSERT_TRUE(WriteFile(autosave, linuxStyle));
    CloseWindow(StartWindow({}));
    ASSERT_TRUE(Rewritten(autosave)) << "the Windows window wrote no autosave";
    EXPECT_EQ(Contents(autosave), linuxStyle);

    // A caller that raises the size: a file the Windows program made.
    ASSERT_TRUE(WriteFile(autosave, linuxStyle));
    CloseWindow(StartWindow({"pallado"}));
    ASSERT_TRUE(Rewritten(autosave)) << "the Windows window wrote no autosave";
    const QByteArray windowsStyle = Contents(autosave);
    ASSERT_TRUE(windowsStyle.contains("\r\n50\r\n")) << windowsStyle.toStdString();
    EXPECT_EQ(LinuxRoundTrip(windowsStyle), windowsStyle);
    // Named styles lie in Quillo_Data at the root of the program's drive.
    EXPECT_TRUE(QFileInfo(DriveC() + "/Quillo_Data").isDir());
}

// Every character of the code page, as the Linux program writes it, is read
// and written back by the Windows program to the same bytes.
TEST_F(WineTest, EveryCharacterOfTheCodePageComesBackAsTheLinuxProgramWroteIt)
{
    const QByteArray linuxWritten = LinuxRoundTrip(EveryCharacterStyle());
    ASSERT_GT(linuxWritten.size(), 20000);
    const QString autosave = RoamingFolder() + "/quillo/quillo.ini";
    ASSERT_TRUE(WriteFile(autosave, linuxWritten));
    CloseWindow(StartWindow({}));
    ASSERT_TRUE(Rewritten(autosave)) << "the Windows window wrote no autosave";
    const QByteArray windowsWritten = Contents(autosave);
    ASSERT_EQ(windowsWritten.size(), linuxWritten.size());
    for (qsizetype i = 0; i < linuxWritten.size(); ++i)
        if (windowsWritten[i] != linuxWritten[i]) {
            ADD_FAILURE() << "the first difference at byte " << i << ": "
                          << windowsWritten.mid(std::max<qsizetype>(0, i - 4), 8).toHex().data()
                          << " for "
                          << linuxWritten.mid(std::max<qsizetype>(0, i - 4), 8).toHex().data();
            break;
        }
}

// Characters the code page lacks, or holds only as a look-alike, are
// written to the same bytes by both programs. The text reaches each whole,
// through the UTF-8 copy kept beside the autosave.
TEST_F(WineTest, CharactersTheCodePageLacksAreWrittenAlikeByBothPrograms)
{
    const QString text = QStringLiteral("é½😀¥‾〜‖−¢£¬ and ASCII");
    const QByteArray linuxWritten = LinuxRoundTrip(AStyle, text);
    ASSERT_TRUE(linuxWritten.contains("???\\~\x81\x60")) << linuxWritten.toStdString();
    const QString autosave = RoamingFolder() + "/quillo/quillo.ini";
    ASSERT_TRUE(WriteFile(autosave, AStyle));
    ASSERT_TRUE(
        WriteFile(RoamingFolder() + "/quillo/" + WholeTextFileName, WholeTextFile(AStyle, text)));
    CloseWindow(StartWindow({}));
    ASSERT_TRUE(Rewritten(autosave)) << "the Windows window wrote no autosave";
    EXPECT_EQ(Contents(autosave).toHex(' ').toStdString(), linuxWritten.toHex(' ').toStdString());
}

// What Explorer, the taskbar and "Apps" read of each program: its icon at
// every size Windows asks for, its version in Japanese and English, and a
// manifest with the toolkit's DPI awareness and long paths. Read by
// icoutils' resource reader, from the programs the zip holds.
namespace
{
// The DLLs that come with every Windows; any other DLL a program imports must
// come with the program.
bool IsPartOfWindows(const QString& dll)
{
    static const QStringList own{
        "advapi32.dll", "authz.dll",    "comdlg32.dll", "d3d9.dll",     "d3d11.dll",
        "dwmapi.dll",   "dwrite.dll",   "dxgi.dll",     "gdi32.dll",    "imm32.dll",
        "kernel32.dll", "mpr.dll",      "msvcrt.dll",   "netapi32.dll", "ole32.dll",
        "oleaut32.dll", "shcore.dll",   "shell32.dll",  "shlwapi.dll",  "user32.dll",
        "userenv.dll",  "uxtheme.dll",  "version.dll",  "winmm.dll",    "winspool.drv",
        "ws2_32.dll",   "wtsapi32.dll",
    };
    const QString name = dll.toLower();
    return own.contains(name) || name.startsWith("api-ms-win-");
}

// The DLLs a program or DLL imports, read from its import table.
QStringList ImportsOf(const QString& path)
{
    QProcess objdump;
    objdump.start(QStringLiteral("x86_64-w64-mingw32-objdump"), {"-p", path});
    objdump.waitForFinished(30000);
    QStringList imports;
    static const QRegularExpression dllName(QStringLiteral("DLL Name: (\\S+)"));
    for (auto match = dllName.globalMatch(QString::fromLatin1(objdump.readAllStandardOutput()));
         match.hasNext();)
        imports << match.next().captured(1);
    return imports;
}
} // namespace

// Every DLL that the programs and the DLLs shipped beside them import is
// either shipped too or part of Windows, and with Wine's own copies of every
// other DLL refused, the programs start from the folder alone.
TEST_F(WineTest, EveryDllTheProgramsImportIsShippedOrPartOfWindows)
{
    const QString installed = DriveC() + "/quillo";
    QStringList files, shipped;
    for (QDirIterator it(installed, {"*.exe", "*.dll"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        files << it.next();
        shipped << it.fileName().toLower();
    }
    ASSERT_GE(files.size(), 10);
    QStringList refused = shipped;
    for (const QString& file : std::as_const(files)) {
        const QStringList imports = ImportsOf(file);
        ASSERT_FALSE(imports.isEmpty()) << file.toStdString();
        for (const QString& dll : imports) {
            if (IsPartOfWindows(dll))
                continue;
            EXPECT_TRUE(shipped.contains(dll.toLower()))
                << file.toStdString() << " imports " << dll.toStdString() << ", shipped nowhere";
            refused << dll.toLower();
        }
    }
    refused.removeDuplicates();
    QProcessEnvironment environment = WineEnvironment();
    QStringList overrides{environment.value("WINEDLLOVERRIDES")};
    for (const QString& dll : std::as_const(refused))
        if (dll.endsWith(".dll"))
            overrides << dll.chopped(4) + "=n";
    environment.insert("WINEDLLOVERRIDES", overrides.join(u';'));
    // A program that misses a DLL waits in Wine's debugger: its time runs out.
    EXPECT_EQ(Run(Wine, {"C:\\quillo\\quillo-render.exe", "--text", "字", "-o", "C:\\alone.png"},
                  30000, environment),
              0);
    EXPECT_FALSE(QImage(DriveC() + "/alone.png").isNull());
    EXPECT_EQ(Run(Wine, {"C:\\quillo\\quillo.exe", "--version"}, 30000, environment), 0);
}

namespace
{
// The time a program or DLL says it was made: its COFF header's stamp.
std::optional<quint32> PeTimeStamp(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(4096);
    if (head.size() < 0x40)
        return std::nullopt;
    const auto word = [&](qsizetype at) {
        return qFromLittleEndian<quint32>(head.constData() + at);
    };
    const qsizetype pe = word(0x3C);
    if (pe + 12 > head.size() || head.mid(pe, 4) != QByteArray("PE\0\0", 4))
        return std::nullopt;
    return word(pe + 8);
}
} // namespace

// Every program and DLL shipped says it was made at the time of the commit it
// was built from, so that two builds of one commit give the same bytes.
TEST_F(WineTest, EveryProgramAndDllCarriesTheTimeOfItsCommit)
{
    QProcess git;
    git.start(QStringLiteral("git"),
              {"-C", QStringLiteral(QUILLO_SOURCE_DIR), "log", "-1", "--format=%ct"});
    ASSERT_TRUE(git.waitForFinished(10000));
    const quint32 committed = git.readAllStandardOutput().trimmed().toUInt();
    ASSERT_GT(committed, 0u);
    int checked = 0;
    for (QDirIterator it(DriveC() + "/quillo", {"*.exe", "*.dll"}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext(); ++checked) {
        const QString file = it.next();
        EXPECT_EQ(PeTimeStamp(file), std::optional<quint32>(committed)) << file.toStdString();
    }
    EXPECT_GE(checked, 10);
}

TEST_F(WineTest, TheProgramsCarryTheirIconVersionAndManifest)
{
    if (QStandardPaths::findExecutable(QStringLiteral("wrestool")).isEmpty())
        QUILLO_MISSING("wrestool and icotool (icoutils)");
    for (const char* program : {"quillo.exe", "quillo-render.exe"}) {
        SCOPED_TRACE(program);
        const QString exe = DriveC() + "/quillo/" + QString::fromLatin1(program);
        const QString icon = folder->filePath("icon.ico");
        ASSERT_EQ(
            Run(QStringLiteral("wrestool"), {"-x", "--type=group_icon", "--output=" + icon, exe}),
            0);
        const std::optional<QByteArray> sizes = Output(QStringLiteral("icotool"), {"-l", icon});
        ASSERT_TRUE(sizes);
        for (const int size : {16, 20, 24, 32, 40, 48, 64, 256})
            EXPECT_TRUE(sizes->contains(
                QStringLiteral("--width=%1 --height=%1 --bit-depth=32").arg(size).toLatin1()))
                << size;
        const std::optional<QByteArray> version =
            Output(QStringLiteral("wrestool"), {"-x", "--raw", "--type=16", exe});
        ASSERT_TRUE(version);
        const auto has = [&](const QString& text) {
            return version->contains(
                QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
        };
        EXPECT_TRUE(has(QStringLiteral("Quillo 文字画像")));
        EXPECT_TRUE(has(QStringLiteral("Quillo text images")));
        EXPECT_TRUE(has(QStringLiteral("21.0.0")));
        EXPECT_TRUE(has(QStringLiteral("Copyright © 2026 Kestrune")));
        const std::optional<QByteArray> manifest =
            Output(QStringLiteral("wrestool"), {"-x", "--raw", "--type=24", exe});
        ASSERT_TRUE(manifest);
        EXPECT_TRUE(manifest->contains("<dpiAwareness") && manifest->contains("PerMonitorV2"));
        EXPECT_TRUE(manifest->contains("<longPathAware") && manifest->contains(">true<"));
    }
}

// quillo.exe is a window program: typed in a console, --version prints there
// what the Linux program prints, and --help the same usage with Windows' own
// places in Windows' own form.
TEST_F(WineTest, HelpAndVersionTypedInAConsolePrintThereInWindowsTerms)
{
    std::map<std::string, std::string> shown, native;
    for (const char* option : {"--version", "--help"}) {
        const std::optional<QByteArray> output =
            Output(Wine, {"cmd", "/c", QStringLiteral("C:\\quillo\\quillo.exe ") + option});
        ASSERT_TRUE(output) << option;
        shown[option] = QByteArray(*output).replace("\r\n", "\n").toStdString();
        QProcess linux;
        linux.start(QStringLiteral(QUILLO_PROGRAM), {QString::fromLatin1(option)});
        ASSERT_TRUE(linux.waitForFinished(10000));
        native[option] = linux.readAllStandardOutput().toStdString();
    }
    EXPECT_EQ(shown["--version"], native["--version"]);
    const std::string& help = shown["--help"];
    EXPECT_EQ(help.substr(0, help.find("Files:")),
              native["--help"].substr(0, native["--help"].find("Files:")));
    for (const char* place : {"%APPDATA%\\quillo\\", "C:\\Quillo_Data\\", "kespath.txt"})
        EXPECT_NE(help.find(place), std::string::npos) << place;
    for (const char* linuxOnly : {"XDG", "QT_QPA_PLATFORM", "X11", "~/", "Wayland"})
        EXPECT_EQ(help.find(linuxOnly), std::string::npos) << linuxOnly;
}

TEST_F(WineTest, StartedByACallerTheWindowHandsOffToAWin32Sibling)
{
    ExpectHandOff(QStringLiteral("C:\\quillo\\quillo.exe"));
}

// The setup as a Windows user runs it, from a fresh prefix: installed
// silently, started from its Start menu entry, installed again over itself
// (an upgrade, which leaves nothing of the older files), and uninstalled
// silently, leaving the user's styles and autosave.
TEST_F(WineTest, TheSetupInstallsUpgradesAndUninstallsAsAnyProgram)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLO_WINDOWS_SETUP), DriveC() + "/setup.exe") ||
                QFile::exists(DriveC() + "/setup.exe"));
    const QString user = QFileInfo(RoamingFolder()).dir().absolutePath(); // ...\AppData
    const QString installed = user + "/Local/Programs/Quillo";
    const QString shortcut = RoamingFolder() + "/Microsoft/Windows/Start Menu/Programs/" +
                             QStringLiteral("Quillo 文字画像.lnk");
    const QString entry = QStringLiteral(
        "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrune.Quillo");
    // A key of the user's registry as reg exports it (UTF-16), or nothing.
    const auto exported = [&](const QString& key) -> QString {
        QFile::remove(DriveC() + "/key.reg");
        if (Run(Wine, {"reg", "export", key, "C:\\key.reg", "/y"}) != 0)
            return {};
        const QByteArray bytes = Contents(DriveC() + "/key.reg");
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                  bytes.size() / 2);
    };
    // The entry in "Apps", and the program's name for ShellExecute.
    const auto entryText = [&] { return exported(entry); };
    const auto appPath = [&] {
        return exported(QStringLiteral(
            "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\quillo.exe"));
    };
    const auto install = [&] {
        ASSERT_EQ(Run(Wine, {"C:\\setup.exe", "/S"}), 0);
        ASSERT_EQ(Run(WineServer, {"-w"}), 0);
    };

    install();
    for (const char* file : {"quillo.exe", "quillo-render.exe", "Qt6Core.dll",
                             "platforms/qwindows.dll", "uninstall.exe"})
        EXPECT_TRUE(QFile::exists(installed + '/' + file)) << file;
    // The Start menu entry runs the installed program, with its icon.
    const QByteArray link = Contents(shortcut);
    ASSERT_FALSE(link.isEmpty()) << "no Start menu entry";
    const QString target = QStringLiteral("Programs\\Quillo\\quillo.exe");
    EXPECT_TRUE(link.contains(target.toLatin1()) ||
                link.contains(
                    QByteArray(reinterpret_cast<const char*>(target.utf16()), target.size() * 2)));
    const QString registered = entryText();
    for (const QString& value :
         {QStringLiteral("\"DisplayName\"=\"Quillo 文字画像\""),
          QStringLiteral("\"DisplayVersion\"=\"21.0.0\""),
          QStringLiteral("\"Publisher\"=\"Kestrune\""),
          QStringLiteral("Programs\\\\Quillo\\\\quillo.exe,0"),
          QStringLiteral("\"EstimatedSize\"=dword:"), QStringLiteral("uninstall.exe\\\" /S")})
        EXPECT_TRUE(registered.contains(value)) << value.toStdString() << "\n"
                                                << registered.toStdString();
    // Found by its name, as Windows finds programs (Wine's ShellExecute reads
    // only the machine's App Paths, so "start quillo" is not tried here).
    EXPECT_TRUE(appPath().contains(
        QStringLiteral(
            "@=\"C:\\\\users\\\\%1\\\\AppData\\\\Local\\\\Programs\\\\Quillo\\\\quillo.exe\"")
            .arg(QDir(user).absolutePath().section(u'/', -2, -2))))
        << appPath().toStdString();
    ExpectHandOff(QStringLiteral("C:\\users\\%1\\AppData\\Local\\Programs\\Quillo\\quillo.exe")
                      .arg(QDir(user).absolutePath().section(u'/', -2, -2)));

    // Over itself: a file the older version installed and this one does not
    // goes; a picture the user saved in the folder stays.
    ASSERT_TRUE(WriteFile(installed + "/older.dll", "old"));
    QFile list(installed + "/uninstall.lst");
    ASSERT_TRUE(list.open(QIODevice::Append));
    list.write("older.dll\r\n");
    list.close();
    ASSERT_TRUE(WriteFile(installed + "/看板.png", "picture"));
    install();
    EXPECT_FALSE(QFile::exists(installed + "/older.dll"));
    EXPECT_TRUE(QFile::exists(installed + "/quillo.exe"));
    EXPECT_EQ(Contents(installed + "/看板.png"), "picture");
    EXPECT_TRUE(entryText().contains(QStringLiteral("\"DisplayVersion\"=\"21.0.0\"")));

    const QString style = DriveC() + "/Quillo_Data/看板";
    ASSERT_TRUE(WriteFile(style, AStyle));
    ASSERT_TRUE(QFile::exists(RoamingFolder() + "/quillo/quillo.ini"));
    ASSERT_EQ(
        Run(Wine, {QStringLiteral("C:\\users\\%1\\AppData\\Local\\Programs\\Quillo\\uninstall.exe")
                       .arg(QDir(user).absolutePath().section(u'/', -2, -2)),
                   "/S"}),
        0);
    ASSERT_EQ(Run(WineServer, {"-w"}), 0);
    EXPECT_TRUE(appPath().isEmpty());
    // Only the user's picture is left of the folder.
    EXPECT_EQ(QDir(installed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"看板.png"});
    EXPECT_FALSE(QFile::exists(shortcut));
    EXPECT_TRUE(entryText().isEmpty());
    EXPECT_EQ(Contents(style), AStyle);
    EXPECT_TRUE(QFile::exists(RoamingFolder() + "/quillo/quillo.ini"));
}

// Installed into a folder that holds other files already, the uninstaller
// removes what it installed and leaves the rest, the folder with it.
TEST_F(WineTest, TheUninstallerRemovesOnlyWhatTheSetupInstalled)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLO_WINDOWS_SETUP), DriveC() + "/setup.exe") ||
                QFile::exists(DriveC() + "/setup.exe"));
    const QString tools = DriveC() + "/Tools";
    ASSERT_TRUE(WriteFile(tools + "/notes.txt", "mine"));
    ASSERT_TRUE(WriteFile(tools + "/Other/other.exe", "theirs"));
    ASSERT_TRUE(WriteFile(tools + "/platforms/theirs.dll", "theirs"));
    ASSERT_EQ(Run(Wine, {"C:\\setup.exe", "/S", "/D=C:\\Tools"}), 0);
    ASSERT_EQ(Run(WineServer, {"-w"}), 0);
    ASSERT_TRUE(QFile::exists(tools + "/quillo.exe"));
    ASSERT_EQ(Run(Wine, {"C:\\Tools\\uninstall.exe", "/S"}), 0);
    ASSERT_EQ(Run(WineServer, {"-w"}), 0);
    EXPECT_EQ(Contents(tools + "/notes.txt"), "mine");
    EXPECT_EQ(Contents(tools + "/Other/other.exe"), "theirs");
    EXPECT_EQ(Contents(tools + "/platforms/theirs.dll"), "theirs");
    for (const char* gone : {"quillo.exe", "Qt6Core.dll", "platforms/qwindows.dll", "styles",
                             "translations", "uninstall.exe", "uninstall.lst"})
        EXPECT_FALSE(QFileInfo::exists(tools + '/' + gone)) << gone;
}

void WineTest::ExpectHandOff(const QString& quilloExe)
{
    const QString record = DriveC() + "/record.txt";
    QFile::remove(record);
    for (const char* handOff : {"handover.sys", "orvane.sys"})
        QFile::remove(RoamingFolder() + "/quillo/" + handOff);
    ASSERT_TRUE(WriteFile(RoamingFolder() + "/quillo/quillo.ini", AStyle));
    QProcess* receiver = StartWindowsProgram(QStringLiteral("C:\\receiver.exe"),
                                             {OrvaneTitle, QStringLiteral("C:\\record.txt")});
    ASSERT_TRUE(receiver->waitForReadyRead(30000));
    CloseWindow(StartWindow(quilloExe, {"orvane"}));
    for (int i = 0; i < 100 && Contents(record).isEmpty(); ++i)
        QThread::msleep(50);
    EXPECT_EQ(QString::fromUtf8(Contents(record)),
              "sender=" + QuilloTitle + " dwData=0 cbData=6 bytes=3132335f3100 activated=1\n");
    const QByteArray handover = Contents(RoamingFolder() + "/quillo/handover.sys");
    EXPECT_TRUE(handover.startsWith("BM"));
    EXPECT_FALSE(QImage::fromData(handover, "BMP").isNull());
    EXPECT_EQ(Contents(RoamingFolder() + "/quillo/orvane.sys"), handover);
}
