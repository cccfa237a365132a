// The window with the keyboard alone: keys sent through the X server (with
// xdotool, as a person's keyboard sends them) to the real window.
#include "support/form1fixture.h"
#include "support/missing.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <functional>

namespace
{
class KeyboardTest : public Form1Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb")
            QUILLO_MISSING("an X server in QUILLO_TEST_DISPLAY (run-tests.sh starts Xvfb)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QUILLO_MISSING("xdotool");
        form.SetText(QStringLiteral("鍵盤"));
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_TRUE(QTest::qWaitFor([this] { return form.Text1->hasFocus(); }));
    }

    // Presses keys on the server's keyboard ("ctrl+s", "Tab"), one after
    // the other, and lets the window take them.
    void Press(const QStringList& keys)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), QStringList{"key", "--delay", "30"} + keys);
        ASSERT_TRUE(xdotool.waitForFinished(10000));
        ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
        // The server delivers them when it gets to it.
        QTest::qWait(150);
    }

    void WriteStyle(const QString& name, const QByteArray& text)
    {
        QFile file(form.DataFolder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\r\n\r\n\r\n\r\n 21.00     \r\nIPAGothic\r\n32\r\n"
                   " 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n"
                   " 0 \r\n 16777215 \r\n 12632256 \r\n 12632256 \r\n 255 \r\n" +
                   text + "\r\n[TextEnd]\r\n");
    }
};

} // namespace

// With the focus in the text box, as it usually is: the box takes no
// command's key for itself (on X11 it would take Ctrl+E to the line's end).
TEST_F(KeyboardTest, EachCommandsKeyRunsItFromTheTextBox)
{
    const std::vector<std::pair<const char*, std::function<bool()>>> commands{
        {"ctrl+n", [&] { return form.Text1->toPlainText().isEmpty() && desktop.beeps == 1; }},
        {"ctrl+o",
         [&] { return form.PictureM0->isVisible() && form.Command1[0]->text() == "開く"; }},
        {"ctrl+s",
         [&] { return form.PictureM0->isVisible() && form.Command1[0]->text() == "保存"; }},
        {"ctrl+shift+c",
         [&] { return desktop.beeps == 1 && !QGuiApplication::clipboard()->image().isNull(); }},
        {"ctrl+e", [&] { return dialogs.saveDialogTypes.size() == 1; }},
        {"ctrl+p", [&] { return dialogs.okCancelQuestions == QStringList{"印刷します"}; }},
        {"F1",
         [&] { return desktop.opened.size() == 1 && desktop.opened[0].endsWith("/quillo.htm"); }},
    };
    for (const auto& [keys, ran] : commands) {
        SCOPED_TRACE(keys);
        form.SetText(QStringLiteral("鍵盤"));
        form.PictureM0->hide();
        form.Text1->setFocus();
        desktop.beeps = 0;
        desktop.opened.clear();
        dialogs.saveDialogTypes.clear();
        dialogs.okCancelQuestions.clear();
        QGuiApplication::clipboard()->clear();
        Press({keys});
        EXPECT_TRUE(QTest::qWaitFor(ran, 3000));
    }
}

// The one-line boxes would take Ctrl+E to their line's end.
TEST_F(KeyboardTest, NeitherTheSizeFieldNorTheNameBoxTakesACommandsKey)
{
    for (QWidget* box :
         {static_cast<QWidget*>(form.ComboFS1->lineEdit()), static_cast<QWidget*>(form.TextAlb)}) {
        SCOPED_TRACE(box->accessibleName().toStdString());
        form.ShowFilePanel(10);
        box->setFocus();
        dialogs.saveDialogTypes.clear();
        Press({"ctrl+e"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.saveDialogTypes.size() == 1; }, 3000));
    }
}

TEST_F(KeyboardTest, CtrlCInTheTextBoxStillCopiesTheText)
{
    form.Text1->selectAll();
    QGuiApplication::clipboard()->clear();
    Press({"ctrl+c"});
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return QGuiApplication::clipboard()->text() == QStringLiteral("鍵盤"); }, 3000));
    EXPECT_EQ(desktop.beeps, 0);
}

class CloseKeyTest : public KeyboardTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(CloseKeyTest, ClosesTheWindowThroughItsShutDown)
{
    const QString autosave = form.UserFolder + QStringLiteral("/quillo.ini");
    QFile::remove(autosave);
    QSignalSpy closed(&form, &Form1::Closed);
    Press({GetParam()});
    EXPECT_TRUE(closed.count() == 1 || closed.wait(3000));
    EXPECT_TRUE(QFile::exists(autosave));
}

INSTANTIATE_TEST_SUITE_P(QuitAndClose, CloseKeyTest, ::testing::Values("ctrl+q", "ctrl+w"));

// A saved name picked in the list with the arrow keys and opened with Return.
TEST_F(KeyboardTest, ThePanelPicksWithTheArrowsOpensWithReturnAndGivesTheFocusBack)
{
    WriteStyle("alpha", "\x83\x41");        // ア
    WriteStyle("beta", "\x83\x43\x83\x43"); // イイ
    form.TextAlb->setText("typed");
    Press({"ctrl+o"});
    ASSERT_TRUE(form.TextAlb->hasFocus());
    // Back through the action and delete buttons to the list: entering it
    // picks nothing.
    Press({"shift+Tab", "shift+Tab", "shift+Tab"});
    ASSERT_TRUE(form.FileAlb->hasFocus());
    EXPECT_EQ(form.TextAlb->text(), "typed");
    Press({"Down"});
    EXPECT_EQ(form.TextAlb->text(), "beta");
    EXPECT_TRUE(form.FileAlb->hasFocus());
    Press({"Up"});
    EXPECT_EQ(form.TextAlb->text(), "alpha");
    Press({"Return"});
    EXPECT_EQ(form.Text1->toPlainText(), "ア");
    EXPECT_FALSE(form.PictureM0->isVisible());
    EXPECT_TRUE(form.Text1->hasFocus());
}

TEST_F(KeyboardTest, EscapeClosesThePanelAndSpacePicksAsAClickDoes)
{
    WriteStyle("gamma", "\x83\x45"); // ウ
    Press({"ctrl+s"});
    Press({"shift+Tab", "shift+Tab", "shift+Tab", "Down"});
    Press({"space"});
    EXPECT_EQ(form.TextAlb->text(), "gamma");
    EXPECT_TRUE(form.TextAlb->hasFocus());
    EXPECT_EQ(form.TextAlb->selectedText(), "gamma");
    Press({"Escape"});
    EXPECT_FALSE(form.PictureM0->isVisible());
    EXPECT_TRUE(form.Text1->hasFocus());
    // Nothing was saved or opened.
    EXPECT_EQ(form.Text1->toPlainText(), "鍵盤");
}

TEST_F(KeyboardTest, ReturnAndSpaceToggleAFocusedToggle)
{
    // The text box, the font list, the size field, then the bold toggle.
    Press({"Tab", "Tab", "Tab"});
    ASSERT_TRUE(form.Check2[ToggleBold]->hasFocus());
    Press({"Return"});
    EXPECT_EQ(form.Check2[ToggleBold]->Value(), 1);
    Press({"space"});
    EXPECT_EQ(form.Check2[ToggleBold]->Value(), 0);
}

namespace
{
int CountPixels(const QImage& image, QRgb color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return count;
}
} // namespace

// The focus shows as a ring of 2 pixels round the face, white on the black
// colour button and black on a pale toggle.
TEST_F(KeyboardTest, TheFocusShowsAsARingOnAnyFace)
{
    const auto shown = [this](QWidget* button) {
        QCoreApplication::processEvents();
        QTest::qWait(100);
        return form.screen()->grabWindow(form.winId()).toImage().copy(button->geometry());
    };
    const std::vector<std::pair<QWidget*, QRgb>> buttons{
        {form.CommandCo1[0], qRgb(255, 255, 255)}, {form.Check2[ToggleShadow], qRgb(0, 0, 0)}};
    for (const auto& [button, ring] : buttons) {
        SCOPED_TRACE(button->accessibleName().toStdString());
        form.Text1->setFocus();
        const int before = CountPixels(shown(button), ring);
        button->setFocus(Qt::TabFocusReason);
        const int after = CountPixels(shown(button), ring);
        // Two pixels all round a face a little smaller than the button.
        const int perimeter = 2 * (button->width() + button->height());
        EXPECT_GT(after - before, perimeter * 2 * 0.6);
    }
}
