// The window with the keyboard alone: keys sent through the X server (with
// xdotool, as a person's keyboard sends them) to the real window.
#include "support/x11keyboard.h"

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
class KeyboardTest : public X11KeyboardTest
{
protected:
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

namespace
{
// What a command leaves that a user can see or the fakes record.
struct Outcome {
    QString text;
    bool panel;
    QString panelAction;
    int beeps;
    QStringList opened;
    std::vector<int> saveDialogs;
    QStringList questions;
    bool copiedPicture;
    bool operator==(const Outcome&) const = default;
};

// The key a tooltip names, as xdotool names it: 「保存 (Ctrl+S)」 gives
// "ctrl+s"; none for a tooltip that names none.
QString KeyOfToolTip(const QString& toolTip)
{
    if (!toolTip.endsWith(u')') || !toolTip.contains(QStringLiteral(" (")))
        return {};
    QString key = toolTip.section(QStringLiteral(" ("), -1).chopped(1);
    if (key == u"Esc")
        return QStringLiteral("Escape");
    return key.size() == 2 && key.startsWith(u'F') ? key : key.toLower();
}
} // namespace

// What a user can check of every button whose tooltip names a key: the key,
// pressed through the X server with the focus in the text box, does what a
// click on that button does. A key that ran another command, or none, fails.
TEST_F(KeyboardTest, EachKeyRunsTheCommandOfTheButtonWhoseTooltipNamesIt)
{
    const auto reset = [&] {
        form.SetText(QStringLiteral("鍵盤"));
        form.ImageOp_Click(ClosePanelCommand);
        form.Text1->setFocus();
        desktop.beeps = 0;
        desktop.opened.clear();
        dialogs.saveDialogTypes.clear();
        dialogs.okCancelQuestions.clear();
        QGuiApplication::clipboard()->clear();
    };
    const auto outcome = [&] {
        return Outcome{form.Text1->toPlainText(),
                       form.PictureM0->isVisible(),
                       form.Command1[0]->text(),
                       desktop.beeps,
                       desktop.opened,
                       dialogs.saveDialogTypes,
                       dialogs.okCancelQuestions,
                       !QGuiApplication::clipboard()->image().isNull()};
    };
    int keys = 0;
    for (ImageButton* button : form.ImageOp) {
        const QString key = KeyOfToolTip(button->toolTip());
        if (key.isEmpty() || button->parentWidget() == form.PictureM0)
            continue; // the panel's key is tested with the panel open
        SCOPED_TRACE(button->toolTip().toStdString());
        ++keys;
        reset();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        const Outcome clicked = outcome();
        ASSERT_NE(clicked, (reset(), outcome())) << "a click that does nothing tests nothing";
        EXPECT_TRUE(Press({key}, [&] { return outcome() == clicked; }));
    }
    EXPECT_EQ(keys, 7);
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
        EXPECT_TRUE(Press({"ctrl+e"}, [&] { return dialogs.saveDialogTypes.size() == 1; }));
    }
}

TEST_F(KeyboardTest, CtrlCInTheTextBoxStillCopiesTheText)
{
    form.Text1->selectAll();
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(Press(
        {"ctrl+c"}, [] { return QGuiApplication::clipboard()->text() == QStringLiteral("鍵盤"); }));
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
    EXPECT_TRUE(Press({GetParam()}, [&] { return closed.count() == 1; }));
    EXPECT_TRUE(QFile::exists(autosave));
}

INSTANTIATE_TEST_SUITE_P(QuitAndClose, CloseKeyTest, ::testing::Values("ctrl+q", "ctrl+w"));

// A saved name picked in the list with the arrow keys and opened with Return.
TEST_F(KeyboardTest, ThePanelPicksWithTheArrowsOpensWithReturnAndGivesTheFocusBack)
{
    WriteStyle("alpha", "\x83\x41");        // ア
    WriteStyle("beta", "\x83\x43\x83\x43"); // イイ
    form.TextAlb->setText("typed");
    ASSERT_TRUE(Press({"ctrl+o"}, [&] { return form.TextAlb->hasFocus(); }));
    // Back through the action and delete buttons to the list: entering it
    // picks nothing.
    ASSERT_TRUE(
        Press({"shift+Tab", "shift+Tab", "shift+Tab"}, [&] { return form.FileAlb->hasFocus(); }));
    EXPECT_EQ(form.TextAlb->text(), "typed");
    EXPECT_TRUE(Press({"Down"}, [&] { return form.TextAlb->text() == "beta"; }));
    EXPECT_TRUE(form.FileAlb->hasFocus());
    EXPECT_TRUE(Press({"Up"}, [&] { return form.TextAlb->text() == "alpha"; }));
    EXPECT_TRUE(Press({"Return"}, [&] { return !form.PictureM0->isVisible(); }));
    EXPECT_EQ(form.Text1->toPlainText(), "ア");
    EXPECT_TRUE(form.Text1->hasFocus());
}

TEST_F(KeyboardTest, EscapeClosesThePanelAndSpacePicksAsAClickDoes)
{
    WriteStyle("gamma", "\x83\x45"); // ウ
    ASSERT_TRUE(Press({"ctrl+s", "shift+Tab", "shift+Tab", "shift+Tab", "Down", "space"},
                      [&] { return form.TextAlb->hasFocus() && form.TextAlb->text() == "gamma"; }));
    EXPECT_EQ(form.TextAlb->selectedText(), "gamma");
    EXPECT_TRUE(Press({"Escape"}, [&] { return !form.PictureM0->isVisible(); }));
    EXPECT_TRUE(form.Text1->hasFocus());
    // Nothing was saved or opened.
    EXPECT_EQ(form.Text1->toPlainText(), "鍵盤");
}

// While the panel is open the focus goes round its own controls, never to
// the text box hidden beneath it; the arrows in the name box pick names.
TEST_F(KeyboardTest, TheFocusStaysInTheOpenPanelAndTheArrowsPickInTheNameBox)
{
    WriteStyle("alpha", "\x83\x41");
    WriteStyle("beta", "\x83\x43");
    ASSERT_TRUE(Press({"ctrl+o"}, [&] { return form.TextAlb->hasFocus(); }));
    EXPECT_TRUE(Press({"Down"}, [&] { return form.TextAlb->text() == "alpha"; }));
    EXPECT_TRUE(Press({"Down"}, [&] { return form.TextAlb->text() == "beta"; }));
    EXPECT_TRUE(Press({"Up"}, [&] { return form.TextAlb->text() == "alpha"; }));
    EXPECT_TRUE(form.TextAlb->hasFocus());
    const std::vector<QWidget*> round{form.FileAlb, form.Command1[0], form.Command1[1],
                                      form.TextAlb};
    for (QWidget* next : round)
        EXPECT_TRUE(Press({"Tab"}, [&] { return next->hasFocus(); }))
            << next->accessibleName().toStdString();
    EXPECT_TRUE(Press({"shift+Tab"}, [&] { return form.Command1[1]->hasFocus(); }));
    EXPECT_TRUE(
        Press({"shift+Tab", "shift+Tab", "shift+Tab"}, [&] { return form.TextAlb->hasFocus(); }));
    // Escape still closes the panel, and the text was never touched.
    EXPECT_TRUE(Press({"Escape"}, [&] { return !form.PictureM0->isVisible(); }));
    EXPECT_EQ(form.Text1->toPlainText(), "鍵盤");
}

TEST_F(KeyboardTest, ReturnAndSpaceToggleAFocusedToggle)
{
    // The text box, the font list, the size field, then the bold toggle.
    ASSERT_TRUE(Press({"Tab", "Tab", "Tab"}, [&] { return form.Check2[ToggleBold]->hasFocus(); }));
    EXPECT_TRUE(Press({"Return"}, [&] { return form.Check2[ToggleBold]->Value() == 1; }));
    EXPECT_TRUE(Press({"space"}, [&] { return form.Check2[ToggleBold]->Value() == 0; }));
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
    // The pixels of the ring's colour on the screen, once the server shows
    // what the window painted (the count is as asked), or after the bound.
    const auto onScreen = [this](QWidget* button, QRgb ring,
                                 const std::function<bool(int)>& enough) {
        int count = -1;
        (void)QTest::qWaitFor(
            [&] {
                count = CountPixels(
                    form.screen()->grabWindow(form.winId()).toImage().copy(button->geometry()),
                    ring);
                return enough(count);
            },
            3000);
        return count;
    };
    const std::vector<std::pair<QWidget*, QRgb>> buttons{
        {form.CommandCo1[0], qRgb(255, 255, 255)}, {form.Check2[ToggleShadow], qRgb(0, 0, 0)}};
    for (const auto& [button, ring] : buttons) {
        SCOPED_TRACE(button->accessibleName().toStdString());
        // Two pixels all round a face a little smaller than the button.
        const int perimeter = 2 * (button->width() + button->height());
        const int ringPixels = static_cast<int>(perimeter * 2 * 0.6);
        form.Text1->setFocus();
        const int before = onScreen(button, ring, [&](int count) { return count < ringPixels; });
        button->setFocus(Qt::TabFocusReason);
        const int after =
            onScreen(button, ring, [&](int count) { return count - before > ringPixels; });
        EXPECT_GT(after - before, ringPixels);
    }
}
