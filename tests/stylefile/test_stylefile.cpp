/*
 * Checks the style-file format from both ends. StyleFileFields go through SerializeStyleFile into
 * CP932 bytes with a fixed line layout, and ParseStyleFile reads such bytes back into a
 * StyleFileContent whose values are optional, so a refused or missing value is left absent while
 * the rest still arrive. The layers beneath are checked on their own: EncodeStyleText and
 * DecodeStyleTextLine for the text block, ItemReader for splitting items, and EncodeCp932 and
 * DecodeCp932 with their loss flag and look-alike table. Font entry choice and the advanced
 * settings file are checked too.
 */
#include "stylefile/codepage932.h"
#include "stylefile/cp932lookalikes.h"
#include "stylefile/fontchoice.h"
#include "stylefile/itemreader.h"
#include "stylefile/settingsfile.h"
#include "stylefile/stylefile.h"

#include <gtest/gtest.h>

namespace
{
QStringList AllItems(const QString& text)
{
    ItemReader reader(text);
    QStringList items;
    while (const auto item = reader.Next())
        items << *item;
    return items;
}

QByteArray FileOfLines(const QStringList& lines)
{
    // Every line, the last one included, ends in CRLF, as the writer lays it out.
    return EncodeCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// A file as the writer lays it out, with its lines open to change.
QStringList SampleLines()
{
    // Index 4 is the version line, 5 the font, 6 the size, 7 to 14 the eight toggles, 15 to 19 the
    // five colours, 20 and 21 the encoded text and 22 the end line; the tests below change lines
    // by these indexes.
    return {"",
            "",
            "",
            "",
            " 21.00     ",
            "IPAPGothic",
            "40",
            " 1 ",
            " 0 ",
            " 0 ",
            " 0 ",
            " 1 ",
            " 0 ",
            " 0 ",
            " 1 ",
            " 255 ",
            " 16777215 ",
            " 12632256 ",
            " 12632256 ",
            " 255 ",
            "&%$#一行目",
            "&%$#二行目&%$#",
            "[TextEnd]"};
}
} // namespace

struct EncodingCase {
    const char* text;
    const char* fileLines;
};

class TextEncodingTest : public ::testing::TestWithParam<EncodingCase>
{
};

TEST_P(TextEncodingTest, EncodesAndDecodes)
{
    const QString text = QString::fromUtf8(GetParam().text);
    const QString fileLines = QString::fromUtf8(GetParam().fileLines);
    // Each line starts with the marker &%$#, the last line also ends with it, and each comma
    // becomes #$%&. A text line reading [TextEnd] is therefore written as &%$#[TextEnd] and cannot
    // pass for the end line.
    EXPECT_EQ(EncodeStyleText(text), fileLines);
    QStringList decoded;
    for (const QString& line : fileLines.split(QStringLiteral("\r\n")))
        decoded << DecodeStyleTextLine(line);
    EXPECT_EQ(decoded.join(QStringLiteral("\r\n")), text);
}

INSTANTIATE_TEST_SUITE_P(Examples, TextEncodingTest,
                         ::testing::Values(EncodingCase{"ab, c", "&%$#ab#$%& c&%$#"},
                                           EncodingCase{" a, b\r\n[TextEnd]",
                                                        "&%$# a#$%& b\r\n&%$#[TextEnd]&%$#"},
                                           EncodingCase{"abc\r\n", "&%$#abc\r\n&%$#&%$#"},
                                           EncodingCase{"", "&%$#&%$#"}));

TEST(TextEncoding, MarkersInTheTextDoNotSurviveAsThemselves)
{
    // Markers already in the text are not escaped: a typed &%$# vanishes and a typed #$%& comes
    // back as a comma.
    EXPECT_EQ(DecodeStyleTextLine(EncodeStyleText(QStringLiteral("a&%$#b"))), "ab");
    EXPECT_EQ(DecodeStyleTextLine(EncodeStyleText(QStringLiteral("a#$%&b"))), "a,b");
}

TEST(ItemReader, FollowsTheItemRule)
{
    // Commas and line ends split items. Spaces around an unquoted item are dropped, a blank line
    // gives one empty item, and quotes keep a comma inside an item and are removed themselves.
    EXPECT_EQ(AllItems(QStringLiteral("  a b  ,c\r\n\r\n\"x, y\"  ,z\r\nlast")),
              (QStringList{"a b", "c", "", "x, y", "z", "last"}));
    // A final line end adds no empty item. LF or CR alone also ends a line, empty input gives no
    // items, and an unclosed quote runs to the end.
    EXPECT_EQ(AllItems(QStringLiteral("one\r\n")), QStringList{"one"});
    EXPECT_EQ(AllItems(QStringLiteral("lf\nonly\rcr")), (QStringList{"lf", "only", "cr"}));
    EXPECT_TRUE(AllItems(QString()).isEmpty());
    EXPECT_EQ(AllItems(QStringLiteral("\"unclosed, quote")), QStringList{"unclosed, quote"});
}

TEST(CodePage932, RoundTripsTheMicrosoftExtensions)
{
    const QString text = QStringLiteral("「①髙﨑～－」\\~");
    bool lossy = true;
    const QByteArray bytes = EncodeCp932(text, &lossy);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(DecodeCp932(bytes), text);
    EXPECT_EQ(bytes.right(2), QByteArray("\\~"));
}

struct LossCase {
    const char* text;
    bool lost;
};

class CodePageLossTest : public ::testing::TestWithParam<LossCase>
{
};

// A character that reads back as another is lost; a look-alike is not.
TEST_P(CodePageLossTest, ACharacterThatReadsBackAsAnotherIsLost)
{
    // The flag starts opposite to the expected value, so the test shows that the call sets it
    // either way.
    bool lossy = !GetParam().lost;
    EncodeCp932(QString::fromUtf8(GetParam().text), &lossy);
    EXPECT_EQ(lossy, GetParam().lost) << GetParam().text;
}

// ¥, ‾ and characters CP932 lacks count as lost. 〜−‖¢£¬ are written as look-alikes and, like their
// full-width forms, do not count as lost.
INSTANTIATE_TEST_SUITE_P(Characters, CodePageLossTest,
                         ::testing::Values(LossCase{"円¥", true}, LossCase{"‾", true},
                                           LossCase{"絵😀", true}, LossCase{"〜−‖¢£¬", false},
                                           LossCase{"～－∥￠￡￢", false},
                                           LossCase{"普通の文", false}));

// The table the Windows form writes by is what the Linux system's own
// conversion does.
TEST(CodePage932, EachLookAlikeIsWrittenAsTheCharacterItLooksLike)
{
    for (const Cp932LookAlike& lookAlike : Cp932LookAlikes) {
        const QString typed(QChar(lookAlike.typed)), written(QChar(lookAlike.written));
        // The typed and written forms must give the same bytes, and neither may be the lone
        // question mark that stands for a failure.
        EXPECT_EQ(EncodeCp932(typed), EncodeCp932(written)) << typed.toStdString();
        EXPECT_NE(EncodeCp932(typed), "?") << typed.toStdString();
    }
}

TEST(CodePage932, UnencodableCharactersBecomeQuestionMarks)
{
    bool lossy = false;
    // Each unencodable character becomes one question mark, even the emoji made of two UTF-16
    // units. A lead byte with no second byte decodes as the replacement character.
    EXPECT_EQ(EncodeCp932(QStringLiteral("a😀b€"), &lossy), QByteArray("a?b?"));
    EXPECT_TRUE(lossy);
    EXPECT_EQ(DecodeCp932(QByteArray("a\x81")), QStringLiteral("a\uFFFD"));
}

TEST(StyleFile, WritesTheExactLineLayout)
{
    StyleFileFields fields;
    fields.versionLine = QStringLiteral(" 21.00     ");
    fields.fontName = QStringLiteral("IPAPGothic");
    // The size's decimal comma is written as a point, since a comma would split the item; the
    // expected line becomes 12.5.
    fields.sizeText = QStringLiteral("12,5");
    fields.toggles = {1, 0, 0, 0, 1, 0, 0, 1};
    fields.colors = {255, 16777215, 12632256, 12632256, 255};
    fields.text = QStringLiteral("一行目\r\n二行目");
    QStringList expected = SampleLines();
    expected[6] = "12.5";
    EXPECT_EQ(SerializeStyleFile(fields), FileOfLines(expected));
}

TEST(StyleFile, ReadsWhatTheWriterWrote)
{
    StyleFileFields fields;
    fields.versionLine = QStringLiteral(" 21.00     ");
    fields.fontName = QStringLiteral("IPA Pゴシック");
    fields.sizeText = QStringLiteral("12,5");
    fields.toggles = {2, 1, 0, 1, 0, 1, 2, 0};
    fields.colors = {0, 0xFFFFFF, 0x123456, 7, 0xABCDEF};
    fields.text = QStringLiteral(" a, b\r\n[TextEnd]\r\n");
    // The round trip must keep a font name with a space and kana, and text with a leading space, a
    // comma, a [TextEnd] line and a final line end.
    const StyleFileContent content = ParseStyleFile(SerializeStyleFile(fields));
    EXPECT_EQ(content.fontLine, fields.fontName);
    EXPECT_EQ(content.sizeText, QStringLiteral("12.5"));
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(content.toggles[i], fields.toggles[i]) << i;
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(content.colors[i], fields.colors[i]) << i;
    EXPECT_EQ(content.text, fields.text);
    EXPECT_TRUE(content.reachedTextEnd);
}

TEST(StyleFile, OlderLayoutIgnoresTheFontLine)
{
    QStringList lines = SampleLines();
    // An empty version line marks the older layout: the font line is passed over and not reported,
    // and the size and text are still read from the same places.
    lines[4] = "";
    const StyleFileContent content = ParseStyleFile(FileOfLines(lines));
    EXPECT_FALSE(content.fontLine.has_value());
    EXPECT_EQ(content.sizeText, QStringLiteral("40"));
    EXPECT_EQ(content.text, QStringLiteral("一行目\r\n二行目"));
}

TEST(StyleFile, RefusedValuesAreSkippedAndTheRestStillArrive)
{
    QStringList lines = SampleLines();
    lines[6] = "";      // size: 0
    lines[7] = " 5 ";   // no such toggle value
    lines[8] = " 2 ";   // greyed
    lines[9] = " 1.5 "; // 2, halves to even
    lines[10] = " 99999999999999999999 ";
    lines[15] = " -1 "; // no such colour
    lines[16] = " 16777216 ";
    lines[17] = " 1e3 "; // 1: reading stops at the letter
    // Toggle i comes from lines[7 + i] and colour i from lines[15 + i]. Each refused value is left
    // absent on its own while its neighbours are still read, as the unchanged colours[4] shows.
    const StyleFileContent content = ParseStyleFile(FileOfLines(lines));
    EXPECT_EQ(content.sizeText, QStringLiteral("0"));
    EXPECT_FALSE(content.toggles[0].has_value());
    EXPECT_EQ(content.toggles[1], 2);
    EXPECT_EQ(content.toggles[2], 2);
    EXPECT_FALSE(content.toggles[3].has_value());
    EXPECT_EQ(content.toggles[4], 1);
    EXPECT_FALSE(content.colors[0].has_value());
    EXPECT_FALSE(content.colors[1].has_value());
    EXPECT_EQ(content.colors[2], 1u);
    EXPECT_EQ(content.colors[4], 255u);
}

TEST(StyleFile, AFileCutShortEndsTheRead)
{
    QStringList lines = SampleLines();
    lines.removeLast(); // no [TextEnd]
    StyleFileContent content = ParseStyleFile(FileOfLines(lines));
    // Without the end line, the text read so far still arrives and reachedTextEnd stays false.
    EXPECT_FALSE(content.reachedTextEnd);
    EXPECT_EQ(content.text, QStringLiteral("一行目\r\n二行目"));
    // Cut after index 8, toggle 1 is still read, while toggle 2 and the text are absent.
    content = ParseStyleFile(FileOfLines(lines.mid(0, 9)));
    EXPECT_EQ(content.toggles[1], 0);
    EXPECT_FALSE(content.toggles[2].has_value());
    EXPECT_FALSE(content.text.has_value());
}

TEST(StyleFile, GarbageAndEmptyFilesGiveNothingHarmful)
{
    EXPECT_FALSE(ParseStyleFile(QByteArray()).text.has_value());
    QByteArray garbage;
    // A long run of arbitrary bytes must parse and yield only toggles within 0 to 2.
    for (int i = 0; i < 100000; ++i)
        garbage.append(static_cast<char>((i * 7919) & 0xFF));
    const StyleFileContent content = ParseStyleFile(garbage);
    for (const auto& toggle : content.toggles)
        EXPECT_TRUE(!toggle || (*toggle >= 0 && *toggle <= 2));
}

struct FontCase {
    const char* line;
    std::optional<int> entry;
};

class FontChoiceTest : public ::testing::TestWithParam<FontCase>
{
};

TEST_P(FontChoiceTest, SelectsTheEntryTheLineNames)
{
    const QStringList entries{"Arial", "IPAGothic", "IPAPGothic", "メイリオ", "メイリオ", "Z"};
    // As the cases show, an exact name selects the last entry with that name, a Japanese spelling
    // selects the matching entry, and a number selects by index, with 2.5 selecting 2. An
    // unmatched name, an index past the end or a negative one selects none.
    EXPECT_EQ(ChooseFontEntry(QString::fromUtf8(GetParam().line), entries), GetParam().entry)
        << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Lines, FontChoiceTest,
                         ::testing::Values(FontCase{"IPAPGothic", 2}, FontCase{"メイリオ", 4},
                                           FontCase{"xメイリオ", std::nullopt},
                                           FontCase{"No Such Font", std::nullopt},
                                           FontCase{"IPA Pゴシック", 2}, FontCase{"IPAゴシック", 1},
                                           FontCase{"3", 3}, FontCase{"abc", 0},
                                           FontCase{"6", std::nullopt},
                                           FontCase{"-1", std::nullopt}, FontCase{"2.5", 2}));

TEST(SettingsFile, ReadsWhatItWroteAndSkipsWhatItCannotTake)
{
    AdvancedSettings settings;
    settings.rimWidth = 12;
    settings.outerRimColor = RgbColor(0xAB, 0x00, 0xEF);
    // Keys are written under a [Quillo] header in a fixed order with the colour as lowercase
    // #rrggbb, and reading that back gives equal settings.
    EXPECT_EQ(SettingsFile(settings), "[Quillo]\ntcy=0\noutline-width=12\noutline2-width=0\n"
                                      "shadow-blur=0\nscale=1\noutline2-color=#ab00ef\n");
    EXPECT_EQ(ReadSettingsFile(SettingsFile(settings)), settings);
    // A hand-edited or broken file: each value the program cannot take keeps
    // its default, and the rest still arrive.
    const AdvancedSettings read = ReadSettingsFile("outline2-color=#12345g\noutline-width=65\n"
                                                   "scale=x\nshadow-blur = 9\ntcy=2\n");
    AdvancedSettings expected;
    expected.shadowBlur = 9;
    expected.uprightDigits = 2;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(ReadSettingsFile("outline2-color=#00FF80").outerRimColor, RgbColor(0, 0xFF, 0x80));
}
