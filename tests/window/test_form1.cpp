/*
 * Checks the main window's own behaviour through the form and recording dialogs of Form1Test. It
 * covers the settings at first start, font naming and list order, and which size entries render.
 * It counts Rendered signals to pin down how many renders each programmatic, user and input-method
 * change causes. Further checks cover the colour buttons' dialog, where the picture is placed, the
 * answer to an image too large, and whether leaving the size field moves the user's scroll
 * position.
 */
#include "render/fontsetup.h"
#include "support/form1fixture.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST_F(Form1Test, FirstStartState)
{
    // The font combo shows the family the default UI font name resolves to, and that family must
    // be one of its entries.
    EXPECT_EQ(form.ComboFont1->currentText(), ResolvedFamily(DefaultUiFontName));
    EXPECT_NE(form.ComboFont1->findText(form.ComboFont1->currentText()), -1);
    EXPECT_EQ(form.ComboFS1->currentText(), "32");
    // Forty-two entries from "9" to "50" cover every whole size in that range, since 50 − 9 + 1 =
    // 42.
    EXPECT_EQ(form.ComboFS1->count(), 42);
    EXPECT_EQ(form.ComboFS1->itemText(0), "9");
    EXPECT_EQ(form.ComboFS1->itemText(41), "50");
    const TextStyle style = form.CurrentStyle();
    EXPECT_EQ(style.Text, "");
    EXPECT_EQ(style.Toggles, (std::array<int, 8>{}));
    // Black text on white, grey shadow and outline, a red frame; colours are
    // 0x00BBGGRR.
    EXPECT_EQ(style.Colors,
              (std::array<ColorRef, 5>{0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x0000FF}));
    // The version label is padded with trailing spaces and right-aligned, so the text keeps a gap
    // from the edge.
    EXPECT_EQ(form.LabelVVer[0]->text(), "Ver. 21.00     ");
    EXPECT_TRUE(form.LabelVVer[0]->alignment() & Qt::AlignRight);
    EXPECT_EQ(form.windowTitle(), "♪Quillo[Kestrune♪アプリ]");
    EXPECT_FALSE(form.LabelInfo->text().isEmpty());
}

// Asked for by a name the font list lacks, the toolkit sorts every font
// against the name for each script before it takes the substitute: the
// captions ask for the installed family their name stands for.
TEST_F(Form1Test, CaptionsAskForTheInstalledFamilyTheirNameStandsFor)
{
    EXPECT_EQ(form.font().family(), "IPAPGothic");
    const std::pair<const char*, const char*> names[] = {
        {"ＭＳ Ｐ明朝", "IPAPMincho"},        // a substitute installed
        {"IPAGothic", "IPAGothic"},           // installed under its own name
        {"Quillo Nowhere", "Quillo Nowhere"}, // neither: left to the font system
    };
    // InstalledFamily maps a font name to the family the captions ask for. A name with no
    // installed match comes back unchanged.
    for (const auto& [name, family] : names)
        EXPECT_EQ(InstalledFamily(QString::fromUtf8(name)), family) << name;
}

TEST_F(Form1Test, TheFontListIsSortedWithoutRegardToCase)
{
    // Each neighbouring pair must be in order when compared without case, so "arial" may sit
    // before "Courier".
    for (int i = 1; i < form.ComboFont1->count(); ++i)
        EXPECT_LE(form.ComboFont1->itemText(i - 1).compare(form.ComboFont1->itemText(i),
                                                           Qt::CaseInsensitive),
                  0);
}

// One size-field case: the full text typed, and whether its final keystroke should raise exactly
// one render.
struct SizeCase {
    const char* typed;
    bool renders;
};

class SizeFieldTest : public Form1Test, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(SizeFieldTest, RendersOnlySizesAbove7AndBelow401)
{
    form.SetText(QStringLiteral("."));
    const QString typed = QString::fromUtf8(GetParam().typed);
    // All but the last character is placed without typing, and only the last key is typed, so
    // exactly one user edit is measured. For example, "7.5" puts "7." in place and then types "5".
    form.ComboFS1->setEditText(typed.chopped(1));
    // Scroll a bar off its middle so that a refresh shows itself.
    form.HScroll1->setEnabled(true);
    // With a maximum of 100, a recentred bar reads 50, which is easy to tell from the 0 set next.
    form.HScroll1->setMaximum(100);
    form.HScroll1->setValue(0);
    QSignalSpy renders(&form, &Form1::Rendered);
    QTest::keyClicks(form.ComboFS1->lineEdit(), typed.right(1));
    ASSERT_EQ(form.ComboFS1->currentText(), typed);
    EXPECT_EQ(renders.size(), GetParam().renders ? 1 : 0);
    // The scroll bars are refreshed whether or not it rendered.
    EXPECT_TRUE(!form.HScroll1->isEnabled() ||
                form.HScroll1->value() == form.HScroll1->maximum() / 2);
}

// The cases show that fractions render, that text after a number such as "12pt" still renders, and
// that 7, 401 and non-numbers do not.
INSTANTIATE_TEST_SUITE_P(Sizes, SizeFieldTest,
                         ::testing::Values(SizeCase{"7", false}, SizeCase{"401", false},
                                           SizeCase{"8", true}, SizeCase{"7.5", true},
                                           SizeCase{"400", true}, SizeCase{"abc", false},
                                           SizeCase{"12pt", true}));

TEST_F(Form1Test, EnterRendersBeforeAndAfterTheLineBreak)
{
    form.SetText(QStringLiteral("一行目"));
    form.Text1->moveCursor(QTextCursor::End);
    QStringList renderedTexts;
    QObject::connect(&form, &Form1::Rendered, &form,
                     [&] { renderedTexts.append(form.CurrentStyle().Text); });
    QTest::keyClick(form.Text1, Qt::Key_Return);
    // Line breaks appear as "\r\n" in the style text. Enter renders once with the old text and
    // once with the break added.
    EXPECT_EQ(renderedTexts, (QStringList{"一行目", "一行目\r\n"}));
}

TEST_F(Form1Test, ProgrammaticChangesRaiseEachEventOnce)
{
    QSignalSpy renders(&form, &Form1::Rendered);
    form.SetText(QStringLiteral("abc"));
    EXPECT_EQ(renders.size(), 1);
    form.SelectFont(form.ComboFont1->itemText(0));
    EXPECT_EQ(renders.size(), 2);
    form.SetSizeText(QStringLiteral("20"));
    EXPECT_EQ(renders.size(), 3);
    // Entry 3 of a list that starts at 9 is "12", and the field takes that text.
    form.SelectSizeEntry(3);
    EXPECT_EQ(renders.size(), 4);
    EXPECT_EQ(form.ComboFS1->currentText(), "12");
    form.Check2[ToggleShadow]->SetValue(1);
    EXPECT_EQ(renders.size(), 5);
    // Setting a toggle to the value it already has raises no change, so the count stays at 5.
    form.Check2[ToggleShadow]->SetValue(1); // the value it has: no event
    EXPECT_EQ(renders.size(), 5);
    form.Check2[ToggleFrame]->SetValue(2);
    EXPECT_EQ(renders.size(), 6);
    form.CommandCo1[ColorText]->SetColor(RgbColor(1, 2, 3));
    // Setting a colour from code does not render, so the count stays at 6.
    EXPECT_EQ(renders.size(), 6);
}

TEST_F(Form1Test, UserEditsRaiseEachEventOnce)
{
    QSignalSpy renders(&form, &Form1::Rendered);
    QTest::keyClicks(form.Text1, QStringLiteral("ab"));
    // Each typed character is its own edit, so "ab" renders twice.
    EXPECT_EQ(renders.size(), 2);
    QTest::mouseClick(form.Check2[ToggleBold], Qt::LeftButton);
    EXPECT_EQ(renders.size(), 3);
    EXPECT_EQ(form.Check2[ToggleBold]->Value(), 1);
    // Picking a size entry is a Click only, though it rewrites the field.
    form.ComboFS1->activated(5);
    EXPECT_EQ(renders.size(), 4);
}

TEST_F(Form1Test, AGreyedToggleTurnsOnWhenClicked)
{
    // The value 2 is the greyed state. The clicks show the cycle 2 → 1 → 0.
    form.Check2[ToggleItalic]->SetValue(2);
    QTest::mouseClick(form.Check2[ToggleItalic], Qt::LeftButton);
    EXPECT_EQ(form.Check2[ToggleItalic]->Value(), 1);
    QTest::mouseClick(form.Check2[ToggleItalic], Qt::LeftButton);
    EXPECT_EQ(form.Check2[ToggleItalic]->Value(), 0);
}

TEST_F(Form1Test, CancellingTheColourDialogChangesAndRendersNothing)
{
    QSignalSpy renders(&form, &Form1::Rendered);
    // A nullopt answer means the dialog was cancelled.
    dialogs.colorAnswers = {std::nullopt};
    QTest::mouseClick(form.CommandCo1[ColorBackground], Qt::LeftButton);
    EXPECT_EQ(form.CommandCo1[ColorBackground]->Color(), RgbColor(255, 255, 255));
    EXPECT_EQ(renders.size(), 0);
}

TEST_F(Form1Test, TheColourDialogRemembersTheLastChosenColourForEveryButton)
{
    const ColorRef red = RgbColor(255, 0, 0);
    dialogs.colorAnswers = {red, std::nullopt};
    QSignalSpy renders(&form, &Form1::Rendered);
    QTest::mouseClick(form.CommandCo1[ColorText], Qt::LeftButton);
    EXPECT_EQ(form.CommandCo1[ColorText]->Color(), red);
    EXPECT_EQ(renders.size(), 1);
    QTest::mouseClick(form.CommandCo1[ColorFrame], Qt::LeftButton);
    // The first dialog opens on black, and the second opens on the red that was just chosen.
    EXPECT_EQ(dialogs.colorDialogInitials, (std::vector<ColorRef>{RgbColor(0, 0, 0), red}));
    EXPECT_EQ(form.CommandCo1[ColorFrame]->Color(), red); // cancelled: unchanged
}

TEST_F(Form1Test, ThePictureShowsTheRenderCentredInTheViewport)
{
    form.SetText(QStringLiteral("中央"));
    const QSize image = form.Renderer().Picture1.InnerSizePx();
    EXPECT_EQ(form.Picture1->size(), image);
    const QSizeF frameMm = form.ViewportInnerSizeMm();
    const QSizeF pictureMm = form.Renderer().PictureOri.SizeMm();
    // The picture is centred in millimetres. For example, a frame 100 mm wide and a picture 60 mm
    // wide place it at x = 20.
    EXPECT_DOUBLE_EQ(form.Picture1PlaceMm().x(), (frameMm.width() - pictureMm.width()) / 2);
    EXPECT_DOUBLE_EQ(form.Picture1PlaceMm().y(), (frameMm.height() - pictureMm.height()) / 2);
    EXPECT_EQ(form.LabelInfo->text(), form.Renderer().StatusText());
}

TEST_F(Form1Test, AnImageTooLargeKeepsTheLastOneAndSaysSo)
{
    form.SetText(QStringLiteral("last"));
    // copy() keeps the earlier pixels even if the renderer later writes into its image.
    const QImage last = form.Renderer().Picture1.Image().copy();
    // Two thousand lines at size 400 go past the renderer's limit.
    form.SetText(QStringList(2000, QStringLiteral("行")).join("\r\n"));
    form.SetSizeText(QStringLiteral("400"));
    EXPECT_EQ(form.LabelInfo->text(), TextImageRenderer::TooLargeText());
    EXPECT_EQ(form.Renderer().Picture1.Image(), last);
}

TEST_F(Form1Test, CloseIsNeverRefused)
{
    form.show();
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
}

// An input method composes in a pre-edit before it commits: only the commit
// changes the text, so only the commit renders.
TEST_F(Form1Test, OnlyTheInputMethodsCommitIsAChangeOfTheText)
{
    // The window is shown and the text box focused so that input-method events are delivered to
    // it.
    form.show();
    form.Text1->setFocus();
    QSignalSpy renders(&form, &Form1::Rendered);
    for (const QString preedit : {"k", "か", "かn", "かん", "漢"}) {
        QInputMethodEvent composing(preedit, {});
        QCoreApplication::sendEvent(form.Text1, &composing);
    }
    // An empty pre-edit with no commit ends the composition without changing the text.
    QInputMethodEvent escaped(QString(), {});
    QCoreApplication::sendEvent(form.Text1, &escaped);
    EXPECT_EQ(renders.size(), 0);
    QInputMethodEvent composing(QStringLiteral("かんじ"), {});
    QCoreApplication::sendEvent(form.Text1, &composing);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("漢字"));
    QCoreApplication::sendEvent(form.Text1, &committed);
    EXPECT_EQ(renders.size(), 1);
    EXPECT_EQ(form.CurrentStyle().Text, "漢字");
}

TEST_F(Form1Test, FullWidthDigitsCommittedToTheSizeFieldRenderAtThatSize)
{
    form.SetText(QStringLiteral("全角"));
    // The picture at size 24 is taken first. The size is then moved to 32, so a render at 24 would
    // have to happen again.
    form.SetSizeText(QStringLiteral("24"));
    const QImage at24 = form.Renderer().Picture1.Image().copy();
    form.SetSizeText(QStringLiteral("32"));
    form.show();
    form.ComboFS1->lineEdit()->setFocus();
    // The field is emptied so that the committed "２４" is its whole text.
    form.ComboFS1->lineEdit()->clear();
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("２４"));
    QCoreApplication::sendEvent(form.ComboFS1->lineEdit(), &committed);
    EXPECT_EQ(form.ComboFS1->currentText(), "２４");
    // The full-width digits give the same pixels as the ASCII "24".
    EXPECT_EQ(form.Renderer().Picture1.Image(), at24);
}

// Leaving the size field, or Enter in it, raises no event of its own: the
// user's scroll position stays.
TEST_F(Form1Test, LeavingTheSizeFieldOrEnterInItNeitherRendersNorRecentres)
{
    // Long text at size 50 widens the picture so that the horizontal bar has a range to scroll.
    form.SetText(
        QStringLiteral("とても大きな文字で書いた長い一行の文\r\n二行目\r\n三行目\r\n四行目"));
    form.show();
    form.ComboFS1->lineEdit()->setFocus();
    form.ComboFS1->lineEdit()->selectAll();
    QTest::keyClicks(form.ComboFS1->lineEdit(), QStringLiteral("50"));
    ASSERT_GT(form.HScroll1->maximum(), 0);
    form.HScroll1->setValue(0);
    QSignalSpy renders(&form, &Form1::Rendered);
    QTest::keyClick(form.ComboFS1->lineEdit(), Qt::Key_Return);
    form.Text1->setFocus();
    // Delivers the pending focus change, so any render or recentring caused by leaving the field
    // would already have happened.
    QCoreApplication::processEvents();
    EXPECT_EQ(renders.size(), 0);
    EXPECT_EQ(form.HScroll1->value(), 0);
}
