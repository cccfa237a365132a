/*
 * Tests reading style files into the window, and the autosave written when it closes. The helpers
 * write a style file as CP932 lines joined by CRLF. Each test then checks what the window's
 * controls, drawn picture and reported failures show. Form1Test supplies the form, its fake
 * dialogs and temporary places, and each extra Form1 built here gets its own fakes and is loaded
 * before use. A QSignalSpy on Rendered counts pictures, which shows that one read draws exactly
 * once.
 */
#include "render/fontsetup.h"
#include "stylefile/codepage932.h"
#include "stylefile/stylefile.h"
#include "support/form1fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace
{
// ASSERT_TRUE inside a void helper returns only from this function, so if the open fails the
// calling test goes on with no file written.
void Write(const QString& path, const QStringList& lines)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The lines are joined with CRLF and given a final CRLF, then the whole text is encoded as
    // CP932 in one piece.
    file.write(EncodeCp932(lines.join("\r\n") + "\r\n"));
}

// The file's fields, in order, are four blank lines, a field holding 21.00, the font name, the
// size 20, eight toggle values, five colour values, and then the text.
QStringList StyleLines(const QString& font, const QStringList& text)
{
    QStringList lines{"",    "",      "",           "",        " 21.00     ", font,  "20",
                      " 1 ", " 0 ",   " 1 ",        " 0 ",     " 1 ",         " 1 ", " 0 ",
                      " 1 ", " 255 ", " 16777215 ", " 65280 ", " 16711680 ",  " 0 "};
    // EncodeStyleText works on the whole text, so its output is split at CRLF again to give one
    // list entry per line. [TextEnd] closes the text.
    lines << EncodeStyleText(text.join("\r\n")).split("\r\n") << "[TextEnd]";
    return lines;
}
} // namespace

TEST_F(Form1Test, StartUpShowsTheDataFolderAndClosingWritesTheAutosaveFile)
{
    EXPECT_EQ(form.DataFolder, temporary.places.root + "Quillo_Data");
    EXPECT_EQ(form.LabelAlb->text(), QDir::toNativeSeparators(form.DataFolder) + QDir::separator());
    const QString autosave = form.UserFolder + "/quillo.ini";
    EXPECT_FALSE(QFile::exists(autosave));
    form.show();
    form.close(); // no edit since start-up: written all the same
    EXPECT_TRUE(QFile::exists(autosave));
    EXPECT_TRUE(dialogs.failures.isEmpty());
}

TEST_F(Form1Test, TheNextStartRestoresTheStyleInUseAndDrawsItOnce)
{
    form.SetText(QStringLiteral("また会う日まで\r\n二行目"));
    form.SetSizeText(QStringLiteral("24"));
    form.Check2[ToggleVertical]->SetValue(1);
    form.Check2[ToggleShadow]->SetValue(2);
    form.CommandCo1[ColorFrame]->SetColor(RgbColor(1, 2, 3));
    form.SelectFont(QStringLiteral("IPAMincho"));
    form.show();
    form.close();

    FakeDialogs otherDialogs;
    FakeDesktop otherDesktop;
    FakeCallerWindows otherWindows;
    // A second window on the same temporary places, with fresh fakes, so what it restores can come
    // only from the autosave the first window wrote at close.
    Form1 next(otherDialogs, otherDesktop, otherWindows, temporary.places, QString());
    QSignalSpy renders(&next, &Form1::Rendered);
    next.Load();
    // The default font, the default size and the autosave: one picture.
    EXPECT_EQ(renders.size(), 1);
    const TextStyle restored = next.CurrentStyle();
    EXPECT_EQ(restored.Text, form.CurrentStyle().Text);
    // The requested family is passed through ResolvedFamily, because the window stores the family
    // the name resolves to.
    EXPECT_EQ(restored.FontName, ResolvedFamily("IPAMincho"));
    EXPECT_EQ(restored.FontSizeText, "24");
    EXPECT_EQ(restored.Toggles, form.CurrentStyle().Toggles);
    EXPECT_EQ(restored.Colors, form.CurrentStyle().Colors);
    // Identical pixels show that the restored style draws the very picture the first window drew.
    EXPECT_EQ(next.Renderer().Picture1.Image(), form.Renderer().Picture1.Image());
}

TEST_F(Form1Test, AReadRendersOnceAndAgreesWithTheControlsEvents)
{
    const QString path = temporary.dir.filePath("style");
    const QStringList text{"一行目, です", "  二行目", "三"};
    Write(path, StyleLines("IPAGothic", text));
    QSignalSpy renders(&form, &Form1::Rendered);
    form.ReadStyleFile(path);
    EXPECT_EQ(renders.size(), 1);

    // The same values, control by control, each raising its own events.
    FakeDialogs otherDialogs;
    FakeDesktop otherDesktop;
    FakeCallerWindows otherWindows;
    TemporaryPlaces otherPlaces;
    // Its own temporary places keep the autosave of one window from reaching the other.
    Form1 stepwise(otherDialogs, otherDesktop, otherWindows, otherPlaces.places, QString());
    stepwise.Load();
    stepwise.SelectFont(ResolvedFamily("IPAGothic"));
    stepwise.SetSizeText("20");
    // The same values, in the same order, that StyleLines writes: eight toggles, then five
    // colours.
    const std::array<int, 8> toggles{1, 0, 1, 0, 1, 1, 0, 1};
    for (std::size_t i = 0; i < 8; ++i)
        stepwise.Check2[i]->SetValue(toggles[i]);
    const std::array<ColorRef, 5> colors{255, 16777215, 65280, 16711680, 0};
    for (std::size_t i = 0; i < 5; ++i)
        stepwise.CommandCo1[i]->SetColor(colors[i]);
    // The text is built up one line at a time, so each SetText raises its own edit.
    QString growing;
    for (const QString& line : text) {
        // Only the first pass adds no leading CRLF. The text goes "一行目, です", then "一行目, です\r\n
        // 二行目", then all three lines.
        growing += (growing.isEmpty() && line == text.front() ? "" : "\r\n") + line;
        stepwise.SetText(growing);
    }

    EXPECT_EQ(form.CurrentStyle().Text, text.join("\r\n"));
    EXPECT_EQ(form.CurrentStyle().Toggles, stepwise.CurrentStyle().Toggles);
    EXPECT_EQ(form.CurrentStyle().FontName, stepwise.CurrentStyle().FontName);
    EXPECT_EQ(form.Renderer().Picture1.Image(), stepwise.Renderer().Picture1.Image());
    // The info label must agree too, not just the style and the picture.
    EXPECT_EQ(form.LabelInfo->text(), stepwise.LabelInfo->text());
}

TEST_F(Form1Test, NoFileOrFolderChangesNothingAndADotNameIsAFile)
{
    const TextStyle before = form.CurrentStyle();
    QSignalSpy renders(&form, &Form1::Rendered);
    // A path that does not exist is ignored, and so is a folder (the next line); neither renders
    // nor changes the text.
    form.ReadStyleFile(temporary.dir.filePath("missing"));
    form.ReadStyleFile(temporary.dir.path());
    EXPECT_EQ(renders.size(), 0);
    EXPECT_EQ(form.CurrentStyle().Text, before.Text);
    // A name that begins with a point is still read as a style file.
    Write(temporary.dir.filePath(".dotted"), StyleLines("IPAGothic", {"点"}));
    form.ReadStyleFile(temporary.dir.filePath(".dotted"));
    EXPECT_EQ(form.CurrentStyle().Text, "点");
}

TEST_F(Form1Test, AFailedAutosaveIsReportedAndTheWindowStillCloses)
{
    // A folder in the way of the autosave file.
    QDir().mkpath(form.UserFolder + "/quillo.ini");
    // Close must succeed even though quillo.ini is a folder and cannot be written.
    form.show();
    EXPECT_TRUE(form.close());
    // Exactly one failure is shown, and it names the autosave file.
    ASSERT_EQ(dialogs.failures.size(), 1);
    EXPECT_TRUE(dialogs.failures.front().contains("quillo.ini"));
}
