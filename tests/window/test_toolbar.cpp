/*
 * Drives the window's toolbar buttons with mouse clicks and checks their effects through the
 * fakes. FakeDialogs answers save, yes/no and OK/Cancel prompts from queued answers and records
 * each question and failure. FakeDesktop counts beeps and records printed images and opened
 * addresses. ToolbarTest shows the form with a short text before each test, and exports go through
 * ExportAs. Two tests use the real QtDesktop, with an environment that leaves it no browser and no
 * print server.
 */
#include "export/exportfile.h"
#include "support/form1fixture.h"
#include "support/imageprobe.h"
#include "window/qtdesktop.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace
{
class ToolbarTest : public Form1Test
{
protected:
    ToolbarTest()
    {
        form.show();
        form.SetText(QStringLiteral("道具"));
    }

    // Clicks at (5, 5) inside button index of ImageOp. As the tests use them, 0 empties the text,
    // 1 exports, 2 prints, 3 copies, and 4 and 5 open the home page and the manual.
    void Click(int index)
    {
        QTest::mouseClick(form.ImageOp[index], Qt::LeftButton, {}, QPoint(5, 5));
    }

    QImage Picture() const
    {
        // RGB32, so comparisons with decoded files and the clipboard image are not thrown off by
        // pixel format alone.
        return form.Renderer().Picture1.Image().convertToFormat(QImage::Format_RGB32);
    }

    void ExportAs(const QString& path, int type)
    {
        // Queues the path and type the save dialog will return, then clicks the export button. The
        // path may lack an extension, and the export adds it.
        dialogs.saveAnswers.push_back(Dialogs::SaveChoice{path, type});
        Click(1);
    }
};

} // namespace

TEST_F(ToolbarTest, NewTextEmptiesTheTextRendersAndThenBeeps)
{
    form.Check2[ToggleBold]->SetValue(1);
    // Holds the beep count at the moment Rendered fires. It stays -1 if nothing renders, and 0
    // proves the picture came before the beep.
    int beepsAtRender = -1;
    QObject::connect(&form, &Form1::Rendered, &form, [&] { beepsAtRender = desktop.beeps; });
    Click(0);
    EXPECT_EQ(form.CurrentStyle().Text, "");
    // New leaves the toggles as they were and only empties the text.
    EXPECT_EQ(form.Check2[ToggleBold]->Value(), 1);
    EXPECT_EQ(beepsAtRender, 0);
    EXPECT_EQ(desktop.beeps, 1);
}

// 新規 and opening a style replace the typed text as one edit of the text
// box: Ctrl+Z there brings it back, and Ctrl+Y takes it away again.
TEST_F(ToolbarTest, TheTextThatNewOrOpeningReplacedComesBackWithUndo)
{
    QFile style(form.DataFolder + QStringLiteral("/saved"));
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
    style.write("\r\n\r\n\r\n\r\n 21.00     \r\nIPAGothic\r\n32\r\n"
                " 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n"
                " 0 \r\n 16777215 \r\n 12632256 \r\n 12632256 \r\n 255 \r\n"
                "&%$#\x95\xdb\x91\xb6&%$#\r\n[TextEnd]\r\n"); // 保存
    style.close();
    // Opening takes three steps: the open command, the file name typed into TextAlb, and
    // Command1_Click(0) to confirm.
    const auto open = [&] {
        Click(OpenCommand);
        form.TextAlb->setText(QStringLiteral("saved"));
        form.Command1_Click(0);
    };
    // Each round types into an emptied box and runs one command. It expects the replacement text:
    // empty for new, the saved style's text for open.
    for (const auto& [command, replaced] : std::vector<std::pair<std::function<void()>, QString>>{
             {[&] { Click(NewCommand); }, ""}, {open, "保存"}}) {
        form.Text1->clear();
        form.Text1->setFocus();
        QTest::keyClicks(form.Text1, QStringLiteral("Sale today"));
        command();
        ASSERT_EQ(form.Text1->toPlainText().toStdString(), replaced.toStdString());
        // One Ctrl+Z restores the typed text in a single step, and the window draws from it again.
        QTest::keyClick(form.Text1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(form.Text1->toPlainText(), "Sale today");
        EXPECT_EQ(form.CurrentStyle().Text, "Sale today"); // and drawn from it
        QTest::keyClick(form.Text1, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(form.Text1->toPlainText(), replaced);
    }
}

TEST_F(ToolbarTest, ExportWritesTheWholePictureAndCompletesTheExtension)
{
    // Larger than the viewport and scrolled to its start.
    form.SetText(QStringLiteral("とても長い一行のテキストです\r\n二行目"));
    // At size 60 the picture is larger than the viewport, and the scroll bar is put back at its
    // start. The file must still hold the whole picture, not just the visible part.
    form.SetSizeText(QStringLiteral("60"));
    form.HScroll1->setValue(0);
    const QString base = temporary.dir.filePath("card");
    ExportAs(base, ExportPng);
    EXPECT_EQ(dialogs.saveDialogFilters,
              QStringList{"BMPファイル|*.bmp|JPGファイル|*.jpg|PNGファイル|*.png|透過PNG|*.png"});
    EXPECT_EQ(DecodedPixels(base + ".png"), Picture());
    // The base name the dialog returned is never written; only the path with the extension is.
    EXPECT_FALSE(QFile::exists(base));

    ExportAs(base, ExportBmp);
    EXPECT_EQ(DecodedPixels(base + ".bmp"), Picture());
    // Each dialog opens on the type chosen the time before.
    EXPECT_EQ(dialogs.saveDialogTypes, (std::vector<int>{1, 3}));
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_TRUE(dialogs.failures.isEmpty());
}

TEST_F(ToolbarTest, TheFourthTypeWritesAPngWithATransparentBackground)
{
    form.Check2[ToggleFrame]->SetValue(1);
    const QString base = temporary.dir.filePath("label");
    // Type 4 is the fourth entry of the filter list, the transparent PNG.
    ExportAs(base, 4);
    ASSERT_TRUE(dialogs.failures.isEmpty());
    QImageReader reader(base + ".png");
    EXPECT_EQ(reader.format(), "png");
    const QImage decoded = reader.read();
    ASSERT_TRUE(decoded.hasAlphaChannel());
    // The red frame is opaque; where the window shows its white background,
    // the file is transparent.
    EXPECT_EQ(decoded.pixel(0, 0), qRgba(255, 0, 0, 255));
    const QImage shown = Picture();
    // Every pixel the window shows as pure white must be fully transparent in the file.
    int transparent = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) == qRgb(255, 255, 255)) {
                EXPECT_EQ(qAlpha(decoded.pixel(x, y)), 0) << x << "," << y;
                ++transparent;
            }
    // Transparency must cover more than a quarter of the picture, so the check is not met by a few
    // stray pixels.
    EXPECT_GT(transparent, decoded.width() * decoded.height() / 4);
    // Laid over the background colour, it is the picture the window shows.
    EXPECT_LE(LargestChannelDifference(LaidOver(decoded, Qt::white), shown), 2);
}

TEST_F(ToolbarTest, OverwritingAsksAboutTheFinalPath)
{
    const QString base = temporary.dir.filePath("card");
    // The existing file sits at the completed path, so the question must name base.png, not the
    // base the dialog returned.
    QFile old(base + ".png");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ExportAs(base, ExportPng); // answered No
    EXPECT_EQ(dialogs.questions,
              QStringList{"保存: " + base + ".png は既に存在します。上書き保存しますか？"});
    QFile kept(base + ".png");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");

    // One Yes is queued, so this export overwrites the old bytes with the picture.
    dialogs.yesNoAnswers = {true};
    ExportAs(base, ExportPng);
    EXPECT_EQ(DecodedPixels(base + ".png"), Picture());

    // A name that begins with a point is asked about like any other.
    QFile dotted(temporary.dir.filePath(".card.bmp"));
    ASSERT_TRUE(dotted.open(QIODevice::WriteOnly));
    dotted.write("old");
    dotted.close();
    ExportAs(temporary.dir.filePath(".card"), ExportBmp); // answered No
    // The third question is the one about .card.bmp, and with no Yes queued the old content stays.
    EXPECT_EQ(dialogs.questions.size(), 3);
    ASSERT_TRUE(dotted.open(QIODevice::ReadOnly));
    EXPECT_EQ(dotted.readAll(), "old");
}

TEST_F(ToolbarTest, EveryFailedWriteSaysSoUnderItsTypesTitle)
{
    // The folder named missing does not exist, so all three writes fail. The failures come in
    // export order, each with its extension added.
    for (int type : {ExportBmp, ExportJpeg, ExportPng})
        ExportAs(temporary.dir.filePath("missing/card"), type);
    const QString missing = temporary.dir.filePath("missing/card");
    const QString reason = QStringLiteral("正しく保存できていない可能性があります\n%1\n(No such "
                                          "file or directory)");
    EXPECT_EQ(dialogs.failures, (QStringList{"bmp保存: " + reason.arg(missing + ".bmp"),
                                             "jpg保存: " + reason.arg(missing + ".jpg"),
                                             "png保存: " + reason.arg(missing + ".png")}));
}

TEST_F(ToolbarTest, CancellingTheExportWritesNothing)
{
    // No save answer is queued, so the dialog counts as cancelled.
    Click(1);
    EXPECT_TRUE(QDir(temporary.dir.path()).entryList({"*.bmp", "*.png", "*.jpg"}).isEmpty());
    EXPECT_TRUE(dialogs.failures.isEmpty());
}

TEST_F(ToolbarTest, PrintingAsksFirstAndSendsThePicture)
{
    Click(2); // answered Cancel
    EXPECT_EQ(dialogs.okCancelQuestions, QStringList{"印刷します"});
    EXPECT_TRUE(desktop.printed.isEmpty());
    dialogs.okCancelAnswers = {true};
    Click(2);
    ASSERT_EQ(desktop.printed.size(), 1);
    EXPECT_EQ(desktop.printed.front().convertToFormat(QImage::Format_RGB32), Picture());

    // When the desktop reports no printer, the window shows one failure under the print title.
    desktop.printResult = Desktop::PrintResult::NoPrinter;
    dialogs.okCancelAnswers = {true};
    Click(2);
    ASSERT_EQ(dialogs.failures.size(), 1);
    EXPECT_TRUE(dialogs.failures.front().startsWith("印刷: "));
}

TEST_F(ToolbarTest, CopyPutsTheBitmapAloneOnTheClipboardThenBeeps)
{
    // Putting text on the clipboard first shows that copying leaves no text beside the image.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    Click(3);
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              Picture());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_EQ(desktop.beeps, 1);
}

TEST_F(ToolbarTest, TheHomePageAndTheManualGoToTheUrlHandler)
{
    Click(4);
    Click(5);
    EXPECT_EQ(desktop.opened, (QStringList{"https://kestrune.jp/",
                                           temporary.places.programFolder + "/quillo.htm"}));
    EXPECT_TRUE(dialogs.failures.isEmpty());
}

// With no program to open them, the desktop's own handler (xdg-open) says
// so, and the window says it too, naming the address or the file.
TEST(OpeningWithNoProgram, TheHomePageAndTheManualSayWhatNoProgramOpened)
{
    QTemporaryDir nothing;
    // The desktop variables are unset, and every XDG folder points at an empty directory.
    for (const char* variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP"})
        qunsetenv(variable);
    for (const char* variable :
         {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        qputenv(variable, QFile::encodeName(nothing.path()));
    // BROWSER names a program that does not exist, so opening has nothing to run.
    qputenv("BROWSER", "quillo-no-such-browser");
    TemporaryPlaces temporary;
    FakeDialogs dialogs;
    QtDesktop desktop;
    FakeCallerWindows callerWindows;
    Form1 form(dialogs, desktop, callerWindows, temporary.places, QString());
    form.Load();
    form.ImageOp_Click(HomePageCommand);
    form.ImageOp_Click(ManualCommand);
    // The failures may arrive after the clicks return, so the test waits up to ten seconds for
    // both.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.failures.size() == 2; }, 10000));
    EXPECT_TRUE(dialogs.failures.contains(
        QStringLiteral("ホームページ: ホームページを開けませんでした。\nhttps://kestrune.jp/")))
        << dialogs.failures.join(u'|').toStdString();
    EXPECT_TRUE(dialogs.failures.contains(
        QStringLiteral("説明書: 説明書を開けませんでした。\n%1/quillo.htm")
            .arg(temporary.places.programFolder)))
        << dialogs.failures.join(u'|').toStdString();
}

TEST(QtDesktopPrint, WithoutAPrinterItSaysSoAndPrintsNothing)
{
    // No print server answers here, so there is no default printer.
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Print returns NoPrinter instead of printing the image.
    EXPECT_EQ(QtDesktop().Print(image, 96), Desktop::PrintResult::NoPrinter);
}

TEST(Manual, ShipsBesideTheProgram)
{
    // The manual must sit in the program's folder, mention each listed topic, and come with the
    // window.png it refers to.
    QFile manual(QStringLiteral(QUILLO_PROGRAM_DIR "/quillo.htm"));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(manual.readAll());
    for (const char* topic : {"縦", "縁", "影", "枠", "保存", "印刷", "コピー", "window.png"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(topic))) << topic;
    EXPECT_TRUE(QFile::exists(QStringLiteral(QUILLO_PROGRAM_DIR "/window.png")));
}

// What the window system sends for a double click: press, release, a second
// press as a double click, release. It runs the command once.
TEST_F(ToolbarTest, ADoubleClickRunsTheCommandOnce)
{
    for (const int index : {4, 5}) {
        ImageButton* button = form.ImageOp[index];
        const QPointF at(5, 5);
        const QPointF global = button->mapToGlobal(at);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // Presses and the double click hold the left button, and releases hold none, as the
            // window system sends them.
            const Qt::MouseButtons held =
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(button, &event);
        }
    }
    // Each button opens exactly one address, so the double-click event starts no second run.
    EXPECT_EQ(desktop.opened.size(), 2);
}
