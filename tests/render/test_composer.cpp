/*
 * Tests TextImageRenderer's pictures through Render and Style, which yield the image, its text
 * block, line height and status line. The checks cover how the picture's size follows the block,
 * the italic allowance, bold widening, the shadow's offset, the frame's thickness and the order in
 * which frame, shadow and text are laid. Greyed toggles, empty and refused input, pictures past
 * the limit and the missing-glyph note are covered too. Two tests go straight to DrawingSurface
 * and to ComposePicture's frame band.
 */
#include "render/composer.h"
#include "render/composite.h"
#include "render/derived.h"
#include "render/numeric.h"
#include "support/imageprobe.h"
#include "support/rendertest.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace
{
// Ink test for BoundingBox and CountPixels: anything but pure white.
bool NotWhite(QRgb p)
{
    return !IsColor(p, 255, 255, 255);
}
} // namespace

TEST(Composer, PlainTextIsTheBlockSizeInTextColourOnBackground)
{
    const Rendered r = Render(Style(QStringLiteral("Ab\r\nlonger line\r\nx")));
    EXPECT_EQ(r.image.size(), r.block);
    EXPECT_EQ(r.block.height(), 3 * r.lineHeight);
    // Black glyphs, white elsewhere, and only greys between (antialiasing).
    EXPECT_GT(CountPixels(r.image, [](QRgb p) { return IsColor(p, 0, 0, 0); }), 50);
    // Black on white antialiases only to greys, so any pixel whose channels differ would be a
    // stray colour.
    EXPECT_EQ(
        CountPixels(r.image, [](QRgb p) { return qRed(p) != qGreen(p) || qGreen(p) != qBlue(p); }),
        0);
    // The status gives the size at 96 pixels per inch in millimetres: 96 px becomes 96 × 25.4 / 96
    // = 25.4 mm, which FormatTenths then renders.
    EXPECT_EQ(r.status, FormatTenths(r.image.width() * 25.4 / 96) + " x " +
                            FormatTenths(r.image.height() * 25.4 / 96) + " mm");
}

TEST(Composer, TheWidestLineDecidesTheWidthAndBreaksNeverWiden)
{
    const Rendered oneLine = Render(Style(QStringLiteral("longer line")));
    const Rendered threeLines = Render(Style(QStringLiteral("a\r\nlonger line\r\nbc")));
    EXPECT_EQ(threeLines.image.width(), oneLine.image.width());
    // Each line takes one line height, so three lines triple it, while the widest line, the same
    // in both, sets the width.
    EXPECT_EQ(threeLines.image.height(), 3 * oneLine.image.height());
}

TEST(Composer, ItalicWidensByTheAllowanceAndCopiesUnscaled)
{
    TextStyle style = Style(QStringLiteral("Italic"));
    const Rendered upright = Render(style);
    style.Toggles[ToggleItalic] = 1;
    const Rendered italic = Render(style);
    // The allowance comes in millimetres and is turned into pixels at 96 per inch before it is
    // compared.
    const double allowancePx = ItalicAllowance(italic.lineHeight, true) * 96 / 25.4;
    EXPECT_EQ(italic.image.width(), std::lround(upright.block.width() + allowancePx));
    EXPECT_EQ(italic.image.height(), upright.image.height());
    // The slanted glyphs reach into the allowance but not past the picture.
    const QRect ink = BoundingBox(italic.image, NotWhite);
    // Ink reaches within 3 px of the upright block's right edge, so it runs into the allowance.
    EXPECT_GT(ink.right(), upright.block.width() - 3);
    // Unscaled: the slanted text has the ink the toolkit itself draws for
    // it, from the top-left corner, not the layer stretched to the picture.
    QImage reference(italic.image.size(), QImage::Format_RGB32);
    reference.fill(Qt::white);
    QPainter painter(&reference);
    QFont font(style.FontName);
    font.setPointSizeF(32);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(0, QFontMetricsF(font).ascent()), style.Text);
    painter.end();
    const QRect expected = BoundingBox(reference, NotWhite);
    EXPECT_LE(std::abs(ink.left() - expected.left()), 1);
    EXPECT_LE(std::abs(ink.right() - expected.right()), 1);
    EXPECT_LE(std::abs(ink.top() - expected.top()), 1);
    EXPECT_LE(std::abs(ink.bottom() - expected.bottom()), 1);
}

TEST(Composer, BoldWidensTheBlockInTheSameRender)
{
    // Eight W's, so the extra width of bold adds up to a clear difference.
    TextStyle style = Style(QStringLiteral("WWWWWWWW"));
    const Rendered regular = Render(style);
    style.Toggles[ToggleBold] = 1;
    const Rendered bold = Render(style);
    EXPECT_GT(bold.image.width(), regular.image.width());
    // The last W keeps its right edge: the widened block holds it whole,
    // where a block measured without bold would cut it at the picture's edge.
    const QRect ink = BoundingBox(bold.image, NotWhite);
    // Ink ending at least one column inside the right edge shows no glyph was cut.
    EXPECT_LT(ink.right(), bold.image.width() - 1);
    const QRect plainInk = BoundingBox(regular.image, NotWhite);
    EXPECT_GT(ink.width(), plainInk.width());
}

TEST(Composer, ShadowLiesSRightAndDownUnderTheText)
{
    TextStyle style = Style(QStringLiteral("影Ag"), QStringLiteral("48"));
    style.Colors[ColorText] = Blue;
    const Rendered plain = Render(style);
    style.Toggles[ToggleShadow] = 1;
    style.Colors[ColorShadow] = Red;
    const Rendered shadowed = Render(style);
    // The shadow's offset in pixels, from the line height; at least 2 so a shift can be told from
    // rounding.
    const int s = static_cast<int>(std::lround(ShadowOffset(shadowed.lineHeight)));
    ASSERT_GE(s, 2);

    // Blue text and a red shadow are told apart by which channel dominates, which holds for
    // antialiased edges too.
    const auto textInk = [](QRgb p) { return qBlue(p) > 128 && qRed(p) < 128; };
    const auto shadowInk = [](QRgb p) { return qRed(p) > 128 && qBlue(p) < 128; };
    // The text stays where it was; the shadow is its copy shifted by s,
    // cut off at the right and bottom edges.
    EXPECT_EQ(BoundingBox(shadowed.image, textInk), BoundingBox(plain.image, textInk));
    // Expected shadow box: the text's box moved s right and down, then clipped to the picture.
    const QRect expected = BoundingBox(plain.image, textInk)
                               .translated(s, s)
                               .intersected(QRect(QPoint(0, 0), shadowed.image.size()));
    EXPECT_EQ(BoundingBox(shadowed.image, shadowInk), expected);
    // The strips of width s along the top and left keep the background.
    EXPECT_EQ(CountPixels(shadowed.image.copy(0, 0, shadowed.image.width(), s), shadowInk), 0);
    EXPECT_EQ(CountPixels(shadowed.image.copy(0, 0, s, shadowed.image.height()), shadowInk), 0);
}

TEST(Composer, AntialiasedEdgesLeaveNoBackgroundFringeOverTheShadow)
{
    TextStyle style = Style(QStringLiteral("縁取りOQ"), QStringLiteral("40"));
    style.Toggles[ToggleBold] = 1;
    const Rendered plain = Render(style);
    style.Toggles[ToggleShadow] = 1;
    style.Colors[ColorShadow] = Black;
    const Rendered shadowed = Render(style);
    const int s = static_cast<int>(std::lround(ShadowOffset(shadowed.lineHeight)));
    // Text and shadow in one colour: every pixel is at least as dark as
    // either of them alone. A background-coloured fringe would be lighter.
    int lighter = 0;
    // Starting at s keeps x − s and y − s inside the picture. The expected darkness is the darker
    // of the text at the pixel and at (x − s, y − s), where the shadow copies from; 2 levels are
    // allowed for rounding.
    for (int y = s; y < plain.image.height(); ++y)
        for (int x = s; x < plain.image.width(); ++x) {
            const int expected = std::max(Darkness(plain.image.pixel(x, y)),
                                          Darkness(plain.image.pixel(x - s, y - s)));
            lighter += Darkness(shadowed.image.pixel(x, y)) + 2 < expected ? 1 : 0;
        }
    EXPECT_EQ(lighter, 0);
}

struct FrameCase {
    const char* size;
};

class FrameTest : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(FrameTest, FrameIsBPlusOnePixelsThickAlongEveryEdge)
{
    // Spaces only, so nothing but the frame inks the picture. Rings 0 to b from each edge must be
    // the frame's red and ring b + 1 not, a frame b + 1 pixels thick: with b = 3, rows 0 to 3 are
    // red and row 4 is not.
    TextStyle style = Style(QStringLiteral("        \r\n "), QString::fromLatin1(GetParam().size));
    style.Toggles[ToggleFrame] = 1;
    const Rendered r = Render(style);
    const int b = FrameCount(r.lineHeight);
    const QImage& image = r.image;
    const int w = image.width();
    const int h = image.height();
    for (int i = 0; i <= b + 1; ++i) {
        const bool inFrame = i <= b;
        const auto isFrame = [&](int x, int y) { return IsColor(image.pixel(x, y), 255, 0, 0); };
        EXPECT_EQ(isFrame(w / 2, i), inFrame) << "top, ring " << i;
        EXPECT_EQ(isFrame(w / 2, h - 1 - i), inFrame) << "bottom, ring " << i;
        EXPECT_EQ(isFrame(i, h / 2), inFrame) << "left, ring " << i;
        EXPECT_EQ(isFrame(w - 1 - i, h / 2), inFrame) << "right, ring " << i;
    }
}

// Four sizes, so FrameCount is tried at several line heights.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameTest,
                         ::testing::Values(FrameCase{"12"}, FrameCase{"45"}, FrameCase{"75"},
                                           FrameCase{"105"}));

TEST(Composer, TextAndShadowLieOverTheFrame)
{
    // A left half block fills its cell's left half from top to bottom.
    TextStyle style = Style(QStringLiteral("▌"), QStringLiteral("60"));
    style.Toggles[ToggleFrame] = 1;
    style.Toggles[ToggleShadow] = 1;
    style.Colors[ColorShadow] = Blue;
    const Rendered r = Render(style);
    const int w = r.image.width();
    const int h = r.image.height();
    const auto count = [&](int y, int red, int green, int blue) {
        int n = 0;
        for (int x = 0; x < w; ++x)
            n += IsColor(r.image.pixel(x, y), red, green, blue) ? 1 : 0;
        return n;
    };
    // The text covers the frame along the left, top and bottom; the shadow,
    // s to the right of it, covers the bottom band; the rest shows the frame.
    EXPECT_TRUE(IsColor(r.image.pixel(0, 0), 0, 0, 0));
    EXPECT_TRUE(IsColor(r.image.pixel(0, h - 1), 0, 0, 0));
    EXPECT_GE(count(h - 1, 0, 0, 255), 3);
    EXPECT_GE(count(0, 0, 0, 0), w / 3);
    EXPECT_TRUE(IsColor(r.image.pixel(w - 1, h - 1), 255, 0, 0));
    EXPECT_TRUE(IsColor(r.image.pixel(w - 1, 0), 255, 0, 0));
}

TEST(Composer, TextInTheBackgroundColourVanishesWhileTheFrameStays)
{
    TextStyle style = Style(QStringLiteral("消える"));
    style.Colors[ColorText] = White;
    style.Toggles[ToggleFrame] = 1;
    const Rendered r = Render(style);
    // White text on the white background draws nothing, so only white and the frame's red remain.
    EXPECT_EQ(
        CountPixels(r.image,
                    [](QRgb p) { return !IsColor(p, 255, 255, 255) && !IsColor(p, 255, 0, 0); }),
        0);
}

TEST(Composer, ShadowInTheBackgroundColourShowsNothing)
{
    TextStyle style = Style(QStringLiteral("影"));
    const Rendered plain = Render(style);
    style.Toggles[ToggleShadow] = 1;
    style.Colors[ColorShadow] = White;
    EXPECT_EQ(Render(style).image, plain.image);
}

TEST(Composer, GreyedTogglesCountAsOffButTheOutlineSuppressesTheFrame)
{
    TextStyle style = Style(QStringLiteral("Ab"));
    const Rendered plain = Render(style);
    // 2 marks a greyed toggle. With the outline greyed and the frame on, the picture still equals
    // the plain one, so no frame is drawn.
    for (int i : {ToggleBold, ToggleItalic, ToggleUnderline, ToggleStrikeout, ToggleShadow})
        style.Toggles[static_cast<std::size_t>(i)] = 2;
    style.Toggles[ToggleOutline] = 2;
    style.Toggles[ToggleFrame] = 1;
    EXPECT_EQ(Render(style).image, plain.image);
}

TEST(Composer, AnEmptyTextIsOneEmptyLine)
{
    const Rendered r = Render(Style(QString()));
    // An empty text gives a picture one pixel wide and one line high; 1 × 25.4 / 96 ≈ 0.26 mm, so
    // the status begins ".3 x ".
    EXPECT_EQ(r.image.size(), QSize(1, r.lineHeight));
    EXPECT_TRUE(r.status.startsWith(".3 x "));
}

TEST(Composer, ARefusedFontSizeKeepsThePreviousOne)
{
    TextImageRenderer renderer(Resolution{96});
    renderer.RenderTextImage(Style(QStringLiteral("A"), QStringLiteral("20")));
    const QSize at20 = renderer.Picture1.InnerSizePx();
    for (const QString& refused :
         {QStringLiteral("0"), QStringLiteral("-5"), QStringLiteral("abc"), QString(400, u'9')}) {
        renderer.RenderTextImage(Style(QStringLiteral("A"), refused));
        EXPECT_EQ(renderer.Picture1.InnerSizePx(), at20) << refused.toStdString();
    }
}

TEST(Composer, AnImagePastTheLimitKeepsTheLastImage)
{
    TextImageRenderer renderer(Resolution{96});
    ASSERT_EQ(renderer.RenderTextImage(Style(QStringLiteral("last"))), RenderOutcome::Rendered);
    // A deep copy, so later drawing into Picture1 cannot change what is compared.
    const QImage last = renderer.Picture1.Image().copy();
    // 10000 lines at 400 points and, below, one line of 5000 W's are both past the limit; the
    // first must leave the last picture in place.
    QStringList lines(10000, QStringLiteral("行"));
    EXPECT_EQ(renderer.RenderTextImage(Style(lines.join("\r\n"), QStringLiteral("400"))),
              RenderOutcome::TooLarge);
    EXPECT_EQ(renderer.Picture1.Image(), last);
    EXPECT_EQ(renderer.RenderTextImage(Style(QString(5000, u'W'), QStringLiteral("400"))),
              RenderOutcome::TooLarge);
}

TEST(Composer, TheStatusSaysWhenNoFontHasSomeCharacter)
{
    // Characters some font has raise no note; U+0378 must end the status with MissingGlyphsText
    // while the size still leads it.
    EXPECT_FALSE(Render(Style(QStringLiteral("文字ABC")))
                     .status.contains(TextImageRenderer::MissingGlyphsText()));
    // U+0378 is unassigned: no font has a glyph for it.
    const Rendered missing = Render(Style(QStringLiteral("文字") + QChar(0x0378)));
    EXPECT_TRUE(missing.status.endsWith(TextImageRenderer::MissingGlyphsText()));
    EXPECT_TRUE(missing.status.startsWith(FormatTenths(missing.image.width() * 25.4 / 96)));
}

TEST(DrawingSurface, AClearedSurfaceShowsItsBackgroundAndDrawsOnIt)
{
    DrawingSurface picture(DrawingSurface::Kind::Opaque, Resolution{96}, {40, 20},
                           RgbColor(255, 255, 255));
    picture.SetForeColor(RgbColor(0, 0, 0));
    picture.PrintBlock(QStringLiteral("■■"));
    // Setting the back colour repaints the whole picture at once, the earlier black squares
    // included.
    picture.SetBackColor(RgbColor(0, 0, 255));
    EXPECT_EQ(CountPixels(picture.Image(), [](QRgb p) { return !IsColor(p, 0, 0, 255); }), 0);
    picture.PrintBlock(QStringLiteral("■"));
    // Clear wipes to the current back colour, so after it no black ink is left, only the new red
    // on blue.
    picture.Clear();
    picture.SetForeColor(RgbColor(255, 0, 0));
    picture.PrintBlock(QStringLiteral("■"));
    EXPECT_EQ(CountPixels(picture.Image(), [](QRgb p) { return IsColor(p, 0, 0, 0); }), 0);
    EXPECT_GT(CountPixels(picture.Image(), [](QRgb p) { return IsColor(p, 255, 0, 0); }), 20);
    EXPECT_GT(CountPixels(picture.Image(), [](QRgb p) { return IsColor(p, 0, 0, 255); }), 20);
}

TEST(Backdrop, TheFrameBandIsTheNestedBoxesEvenWhenTheyMeet)
{
    const QRgb back = qRgb(255, 255, 255);
    const QRgb frame = qRgb(255, 0, 0);
    for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(5, 9), QSize(20, 20), QSize(7, 30)})
        for (int band = 0; band <= 4; ++band) {
            // The frame as boxes one pixel wide, nested band times.
            QImage boxes(size, QImage::Format_ARGB32_Premultiplied);
            // The reference paints band rings one pixel wide on the background; for small sizes
            // the rings meet or vanish, and the composed picture must still match: 3 × 2 with band
            // 2 is all frame, the second ring being empty.
            boxes.fill(back);
            for (int i = 0; i < band; ++i)
                for (int y = i; y < size.height() - i; ++y)
                    for (int x = i; x < size.width() - i; ++x)
                        if (y == i || y == size.height() - 1 - i || x == i ||
                            x == size.width() - 1 - i)
                            boxes.setPixel(x, y, frame);
            QImage composed(size, QImage::Format_ARGB32_Premultiplied);
            QImage nothing(size, QImage::Format_ARGB32_Premultiplied);
            nothing.fill(Qt::transparent);
            ComposePicture(composed, Backdrop{back, frame, band}, nullptr, qRgb(0, 0, 0), nothing);
            EXPECT_EQ(composed, boxes) << size.width() << "x" << size.height() << " " << band;
        }
}
