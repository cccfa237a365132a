#include "render/castshadow.h"
#include "render/composer.h"
#include "render/composite.h"
#include "render/derived.h"
#include "render/quarterturn.h"
#include "render/shapingfont.h"
#include "support/imageprobe.h"
#include "support/missing.h"
#include "support/rendertest.h"

#include <QFontInfo>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace
{
bool Ink(QRgb p)
{
    return qGray(p) < 128;
}
bool TextInk(QRgb p)
{
    return qBlue(p) > 128 && qRed(p) < 128 && qGreen(p) < 128;
}
bool ShadowInk(QRgb p)
{
    return qRed(p) > 128 && qBlue(p) < 128 && qGreen(p) < 128;
}
bool RimInk(QRgb p)
{
    return qGreen(p) > 128 && qRed(p) < 128 && qBlue(p) < 128;
}

// The ink of an image cut to its bounding box, as a mask.
QImage InkMask(const QImage& image)
{
    const QRect box = BoundingBox(image, Ink);
    QImage mask(box.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            mask.setPixel(x, y, Ink(image.pixel(box.x() + x, box.y() + y)) ? 0xFF : 0);
    return mask;
}

// The share of pixels where two masks of the same size disagree.
double Mismatch(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += (qGray(a.pixel(x, y)) != qGray(b.pixel(x, y))) ? 1 : 0;
    return double(differ) / (a.width() * a.height());
}

QImage TurnedClockwise(const QImage& image)
{
    QImage turned(image.height(), image.width(), QImage::Format_ARGB32_Premultiplied);
    RotateQuarterTurn(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), turned);
    return turned;
}
} // namespace

TEST(QuarterTurn, MapsEveryPixelToItsPlace)
{
    QImage source(5, 3, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            source.setPixel(x, y, qRgb(x * 40, y * 100, 7));
    QImage target(3, 5, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    RotateQuarterTurn(source, target);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(target.pixel(3 - 1 - y, x), source.pixel(x, y)) << x << "," << y;
}

TEST(QuarterTurn, LargeImagesCrossTileEdgesAndTurnInTwoBands)
{
    // Past a few megabytes the turn runs in two bands at once.
    for (const QSize size : {QSize(131, 70), QSize(1031, 1030)}) {
        QImage source(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x * 7 + y) & 0xFF));
        QImage target(size.transposed(), QImage::Format_ARGB32_Premultiplied);
        RotateQuarterTurn(source, target);
        EXPECT_EQ(target, source.transformed(QTransform().rotate(90))) << size.width();
    }
}

TEST(QuarterTurn, DropsWhatLandsOutsideASmallerTarget)
{
    QImage source(4, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, qRgb(x, y, 7));
    QImage target(2, 2, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    RotateQuarterTurn(source, target);
    // Only the two bottom rows' first two pixels land inside; the bottom row
    // becomes the leftmost column.
    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 3, 7));
    EXPECT_EQ(target.pixel(0, 1), qRgb(1, 3, 7));
    EXPECT_EQ(target.pixel(1, 0), qRgb(0, 2, 7));
    EXPECT_EQ(target.pixel(1, 1), qRgb(1, 2, 7));
}

// Lines of text drawn on an empty layer in the colour given, from the point
// given, and only inside the clip given.
void DrawText(QImage& layer, QPoint at, const QColor& color, const QRect& clip)
{
    QPainter painter(&layer);
    painter.setClipRect(clip);
    painter.setPen(color);
    painter.setFont(QFont(QStringLiteral("IPAGothic"), 24));
    const QString line = QStringLiteral("影gA").repeated(layer.width() / 60 + 1);
    for (int y = 0; y < layer.height(); y += 40)
        painter.drawText(QPointF(at) + QPointF(3, 34 + y), line);
}

TEST(Shadow, CastingEqualsPrintingTheShadowFirstInEveryDirection)
{
    const QColor text(0, 0, 255);
    const QColor shadow(255, 0, 0);
    // The larger layer is cast in two bands at once.
    for (const QSize size : {QSize(90, 48), QSize(2200, 600)})
        for (const QPoint offset :
             {QPoint(3, 3), QPoint(3, -3), QPoint(-4, 2), QPoint(4, 0), QPoint(0, 0)}) {
            // The shadow is cut short of the layer's right edge, as a shadow
            // layer without the italic allowance is.
            const QRect area(offset, QSize(size.width() - 20, size.height()));
            QImage printed(size, QImage::Format_ARGB32_Premultiplied);
            printed.fill(Qt::transparent);
            DrawText(printed, offset, shadow, area);
            DrawText(printed, {0, 0}, text, printed.rect());
            QImage cast(size, QImage::Format_ARGB32_Premultiplied);
            cast.fill(Qt::transparent);
            DrawText(cast, {0, 0}, text, cast.rect());
            CastShadow(cast, offset, area, shadow.rgb());
            EXPECT_EQ(cast, printed) << size.width() << ": " << offset.x() << "," << offset.y();
        }
}

// A white picture with the rim round the silhouette in the colour given and
// nothing above it.
QImage Rimmed(const QImage& silhouette, const QColor& color)
{
    QImage target(silhouette.size(), QImage::Format_ARGB32_Premultiplied);
    QImage nothing(silhouette.size(), QImage::Format_ARGB32_Premultiplied);
    nothing.fill(Qt::transparent);
    const QRgb white = qRgb(255, 255, 255);
    ComposePicture(target, Backdrop{white, white, 0}, &silhouette, color.rgb(), nothing);
    return target;
}

TEST(QuarterTurn, AMoveTurnsAlikeAndLeavesTheSourceFilled)
{
    // A whole target, and one that drops part of the source.
    for (const QSize targetSize : {QSize(70, 131), QSize(50, 100)}) {
        QImage source(131, 70, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, qRgb(x, y, 9));
        QImage turned(targetSize, QImage::Format_ARGB32_Premultiplied);
        turned.fill(Qt::transparent);
        QImage moved = turned.copy();
        // The toolkit's own turn, cut to the target, is what both must give.
        const QImage expected = source.transformed(QTransform().rotate(90))
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                    .copy(QRect(QPoint(0, 0), targetSize));
        RotateQuarterTurn(source, turned);
        MoveQuarterTurn(source, moved, qRgba(0, 0, 0, 0));
        EXPECT_EQ(turned, expected);
        EXPECT_EQ(moved, expected);
        QImage empty(source.size(), source.format());
        empty.fill(Qt::transparent);
        EXPECT_EQ(source, empty);
    }
}

TEST(Outline, TheRimReachesTwoPixelsEveryWayAndStopsAtTheEdges)
{
    QImage layer(12, 12, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    layer.setPixel(6, 6, qRgb(0, 255, 0));
    layer.setPixel(0, 11, qRgb(0, 255, 0));
    const QImage target = Rimmed(layer, QColor(0, 255, 0));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool nearCentre = std::abs(x - 6) <= 2 && std::abs(y - 6) <= 2;
            const bool nearCorner = x <= 2 && y >= 9;
            EXPECT_EQ(RimInk(target.pixel(x, y)), nearCentre || nearCorner) << x << "," << y;
        }
}

// An empty layer with a text drawn on it in IPAGothic.
QImage TextLayer(QSize size, const QColor& color, int pointSize, QPointF at, const QString& text)
{
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setPen(color);
    painter.setFont(QFont(QStringLiteral("IPAGothic"), pointSize));
    painter.drawText(at, text);
    return layer;
}

TEST(Outline, EqualsTwentyFiveKeyedStampsOnRenderedText)
{
    const QImage layer =
        TextLayer({90, 60}, QColor(0, 255, 0), 30, QPointF(2, 45), QStringLiteral("縁a"));
    const QImage dilated = Rimmed(layer, QColor(0, 255, 0));
    QImage stamped = dilated.copy();
    stamped.fill(qRgb(255, 255, 255));
    QPainter stamps(&stamped);
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            stamps.drawImage(dx, dy, layer);
    stamps.end();
    // The same pixels are touched. Stacked stamps pile up the coverage of the
    // antialiased edge, while the dilation keeps its smooth edge, so a pixel
    // fully covered by the dilation is fully covered by the stamps, not
    // always the other way round.
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x) {
            const bool clear = IsColor(stamped.pixel(x, y), 255, 255, 255);
            EXPECT_EQ(clear, IsColor(dilated.pixel(x, y), 255, 255, 255)) << x << "," << y;
            if (IsColor(dilated.pixel(x, y), 0, 255, 0)) {
                EXPECT_TRUE(IsColor(stamped.pixel(x, y), 0, 255, 0)) << x << "," << y;
            }
        }
}

TEST(Outline, ALargePictureIsComposedAsItsSmallPartsAre)
{
    // A small layer alone, then repeated over a picture of some ten megabytes,
    // which is made in two bands with streaming stores. Every tile has an
    // empty margin wider than the rim, so each tile of the large picture must
    // be the small picture; the bands meet at row 800, inside a row of tiles.
    const QImage tile =
        TextLayer({100, 96}, QColor(0, 0, 255), 40, QPointF(6, 62), QStringLiteral("縁g"));
    const QRect ink = BoundingBox(tile, [](QRgb p) { return qAlpha(p) != 0; });
    ASSERT_TRUE(tile.rect().adjusted(3, 3, -3, -3).contains(ink));
    ASSERT_TRUE(ink.top() < 800 % tile.height() && 800 % tile.height() < ink.bottom());
    const Backdrop backdrop{qRgb(255, 255, 240), qRgb(200, 0, 0), 0};
    const QRgb rim = qRgb(0, 160, 0);
    QImage small(tile.size(), tile.format());
    ComposePicture(small, backdrop, &tile, rim, tile);

    QImage layer(1500, 1600, tile.format());
    layer.fill(Qt::transparent);
    QPainter tiles(&layer);
    for (int y = 0; y < layer.height(); y += tile.height())
        for (int x = 0; x < layer.width(); x += tile.width())
            tiles.drawImage(x, y, tile);
    tiles.end();
    QImage large(layer.size(), layer.format());
    ComposePicture(large, backdrop, &layer, rim, layer);
    for (int y = 0; y + tile.height() <= large.height(); y += tile.height())
        for (int x = 0; x + tile.width() <= large.width(); x += tile.width())
            ASSERT_EQ(large.copy(x, y, tile.width(), tile.height()), small) << x << "," << y;
}

// The outline pass done the slow way: the backdrop filled, the rim as an
// image of the rim colour at the 5 x 5 maximum of the silhouette's coverage,
// and QPainter laying the rim and then the layer over it.
QImage ComposedByQPainter(QSize size, const Backdrop& backdrop, const QImage& silhouette,
                          QRgb rimColor, const QImage& layer)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(backdrop.frame);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const int band = backdrop.frameBand;
    painter.fillRect(picture.rect().adjusted(band, band, -band, -band),
                     QColor::fromRgba(backdrop.background));
    QImage rim(silhouette.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < rim.height(); ++y)
        for (int x = 0; x < rim.width(); ++x) {
            int coverage = 0;
            for (int v = std::max(0, y - 2); v <= std::min(rim.height() - 1, y + 2); ++v) {
                const auto* row = reinterpret_cast<const QRgb*>(silhouette.constScanLine(v));
                for (int u = std::max(0, x - 2); u <= std::min(rim.width() - 1, x + 2); ++u)
                    coverage = std::max(coverage, qAlpha(row[u]));
            }
            rim.setPixel(
                x, y,
                qPremultiply(qRgba(qRed(rimColor), qGreen(rimColor), qBlue(rimColor), coverage)));
        }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, rim);
    painter.drawImage(0, 0, layer);
    return picture;
}

TEST(Outline, IsTheRimAndTheLayerLaidByQPainter)
{
    // Text in an opaque and a translucent colour, so that glyph edges meet
    // the rim's edges and translucent pixels lie inside it. The widths are no
    // multiple of four, so rows end part-way through four pixels and a large
    // picture's rows start off the alignment its streaming stores need; the
    // silhouette may be smaller than the picture.
    struct Case {
        QSize picture;
        QSize silhouette;
        Backdrop backdrop;
    };
    const Backdrop framed{qRgb(255, 255, 240), qRgb(200, 0, 0), 3};
    const Backdrop clear{qRgba(0, 0, 0, 0), qRgb(200, 0, 0), 0};
    for (const Case& c :
         {Case{{61, 45}, {61, 45}, framed}, Case{{61, 45}, {50, 30}, clear},
          Case{{1501, 1403}, {1501, 1403}, framed}, Case{{1501, 1403}, {1390, 1300}, clear}}) {
        QImage layer(c.picture, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter painter(&layer);
        painter.setFont(QFont(QStringLiteral("IPAGothic"), 22));
        for (int y = 30; y < layer.height(); y += 37)
            for (int x = 1; x < layer.width(); x += 57) {
                painter.setPen(((x + y) / 57) % 2 ? QColor(0, 0, 255) : QColor(0, 90, 0, 140));
                painter.drawText(QPointF(x, y), QStringLiteral("縁a"));
            }
        painter.end();
        const QImage silhouette = layer.copy(QRect(QPoint(0, 0), c.silhouette));
        const QRgb rim = qRgb(0, 160, 0);
        QImage picture(c.picture, QImage::Format_ARGB32_Premultiplied);
        ComposePicture(picture, c.backdrop, &silhouette, rim, layer);
        EXPECT_EQ(picture, ComposedByQPainter(c.picture, c.backdrop, silhouette, rim, layer))
            << c.picture.width() << " x " << c.picture.height();
    }
}

TEST(Outline, OneRimAroundTextAndShadowTogether)
{
    TextStyle style = Style(QStringLiteral("縁"), QStringLiteral("48"));
    style.Colors[ColorText] = Blue;
    style.Colors[ColorShadow] = Red;
    style.Colors[ColorOutline] = Green;
    style.Toggles[ToggleShadow] = 1;
    style.Toggles[ToggleOutline] = 1;
    const Rendered r = Render(style);
    const QRect body = BoundingBox(r.image, TextInk) | BoundingBox(r.image, ShadowInk);
    const QRect bounds(QPoint(0, 0), r.image.size());
    EXPECT_EQ(BoundingBox(r.image, RimInk), body.adjusted(-2, -2, 2, 2).intersected(bounds));
    // The shadow still shows in its own colour inside the rim.
    EXPECT_GT(CountPixels(r.image, ShadowInk), 20);
}

TEST(Outline, TheFrameIsDrawnOnceAndLiesBeneathTheRim)
{
    TextStyle style = Style(QStringLiteral("■■"), QStringLiteral("40"));
    style.Colors[ColorOutline] = Green;
    style.Toggles[ToggleOutline] = 1;
    style.Toggles[ToggleFrame] = 1;
    const Rendered r = Render(style);
    const int b = FrameCount(r.lineHeight);
    const int w = r.image.width();
    const int h = r.image.height();
    // Where the rim reaches the edge it covers the frame; in the corners,
    // away from the squares, the frame shows b + 1 pixels thick.
    EXPECT_TRUE(IsColor(r.image.pixel(0, 0), 255, 0, 0));
    EXPECT_TRUE(IsColor(r.image.pixel(b, b), 255, 0, 0));
    EXPECT_FALSE(IsColor(r.image.pixel(b + 1, b + 1), 255, 0, 0));
    EXPECT_TRUE(RimInk(r.image.pixel(w / 4, h - 1)) || Ink(r.image.pixel(w / 4, h - 1)));
}

TEST(Outline, AnOutlineInTheBackgroundColourShowsNoRim)
{
    TextStyle style = Style(QStringLiteral("縁"), QStringLiteral("40"));
    const Rendered plain = Render(style);
    style.Toggles[ToggleOutline] = 1;
    style.Colors[ColorOutline] = style.Colors[ColorBackground];
    EXPECT_EQ(Render(style).image, plain.image);
}

TEST(Outline, GreyedOutlineRunsNoRimAndSuppressesTheFrame)
{
    TextStyle style = Style(QStringLiteral("縁"), QStringLiteral("40"));
    const Rendered plain = Render(style);
    style.Toggles[ToggleOutline] = 2;
    style.Toggles[ToggleFrame] = 1;
    style.Colors[ColorOutline] = Green;
    EXPECT_EQ(Render(style).image, plain.image);
}

TEST(Vertical, TheFirstLineIsTheRightmostColumnAndItalicLengthensColumns)
{
    TextStyle style = Style(QStringLiteral("一二三四\r\n五"), QStringLiteral("40"));
    style.Toggles[ToggleVertical] = 2; // greyed still means vertical
    const Rendered r = Render(style);
    EXPECT_EQ(r.image.width(), 2 * r.lineHeight);
    const QRect right =
        BoundingBox(r.image.copy(r.lineHeight, 0, r.lineHeight, r.image.height()), Ink);
    const QRect left = BoundingBox(r.image.copy(0, 0, r.lineHeight, r.image.height()), Ink);
    EXPECT_GT(right.height(), 3 * left.height());
    EXPECT_LT(left.top(), r.lineHeight / 2); // both start at the top

    style.Toggles[ToggleItalic] = 1;
    const Rendered italic = Render(style);
    const double allowancePx = ItalicAllowance(italic.lineHeight, true) * 96 / 25.4;
    EXPECT_EQ(italic.image.width(), r.image.width());
    EXPECT_EQ(italic.image.height(), std::lround(r.image.height() + allowancePx));
}

TEST(Vertical, TheShadowLiesSRightAndSDownAfterTheTurn)
{
    TextStyle style = Style(QStringLiteral("影"), QStringLiteral("60"));
    style.Toggles[ToggleVertical] = 1;
    style.Colors[ColorText] = Blue;
    const Rendered plain = Render(style);
    style.Toggles[ToggleShadow] = 1;
    style.Colors[ColorShadow] = Red;
    const Rendered shadowed = Render(style);
    const int s = static_cast<int>(std::lround(ShadowOffset(shadowed.lineHeight)));
    ASSERT_GE(s, 3);
    EXPECT_EQ(BoundingBox(shadowed.image, TextInk), BoundingBox(plain.image, TextInk));
    const QRect bounds(QPoint(0, 0), shadowed.image.size());
    EXPECT_EQ(BoundingBox(shadowed.image, ShadowInk),
              BoundingBox(plain.image, TextInk).translated(s, s).intersected(bounds));
}

TEST(Vertical, OutlineShadowAndTextTurnAlikeAndKeepTheOutlineRenderersSize)
{
    TextStyle style = Style(QStringLiteral("縦書き\r\nAb"), QStringLiteral("40"));
    style.Toggles[ToggleVertical] = 1;
    style.Toggles[ToggleShadow] = 1;
    const Rendered plain = Render(style);
    style.Toggles[ToggleOutline] = 1;
    style.Colors[ColorOutline] = Green;
    style.Colors[ColorText] = Blue;
    style.Colors[ColorShadow] = Red;
    const Rendered outlined = Render(style);
    EXPECT_EQ(outlined.image.size(), plain.image.size());
    // The shadow turned with the text: s right and s down of it, so text
    // and shadow together reach s further right and down than the text.
    const int s = static_cast<int>(std::lround(ShadowOffset(outlined.lineHeight)));
    const QRect bounds(QPoint(0, 0), outlined.image.size());
    const QRect text = BoundingBox(outlined.image, TextInk);
    const QRect body = text | BoundingBox(outlined.image, ShadowInk);
    EXPECT_EQ(body, (text | text.translated(s, s)).intersected(bounds));
    // The rim goes two pixels round both.
    EXPECT_EQ(BoundingBox(outlined.image, RimInk), body.adjusted(-2, -2, 2, 2).intersected(bounds));
}

namespace
{
QImage RenderedAt60(const QString& text, bool vertical)
{
    TextStyle style = Style(text, QStringLiteral("60"));
    style.Toggles[ToggleVertical] = vertical ? 1 : 0;
    return Render(style).image;
}

QImage InkOf(const QString& text, bool vertical)
{
    return InkMask(RenderedAt60(text, vertical));
}
} // namespace

TEST(Vertical, KanaAndKanjiStandUpright)
{
    for (const QString& upright : {QStringLiteral("の"), QStringLiteral("縦")})
        EXPECT_LT(Mismatch(InkOf(upright, true), InkOf(upright, false)), 0.08)
            << upright.toStdString();
}

TEST(Vertical, LatinLettersLieSideways)
{
    const QImage turnedHorizontal =
        InkMask(TurnedClockwise(RenderedAt60(QStringLiteral("F"), false)));
    EXPECT_LT(Mismatch(InkOf(QStringLiteral("F"), true), turnedHorizontal), 0.08);
}

TEST(Vertical, TheCommaSitsAtTheTopRightOfItsCell)
{
    TextStyle style = Style(QStringLiteral("、"), QStringLiteral("60"));
    style.Toggles[ToggleVertical] = 1;
    const Rendered r = Render(style);
    const QRect ink = BoundingBox(r.image, Ink);
    EXPECT_GT(ink.left(), r.image.width() / 2);
    EXPECT_LT(ink.bottom(), r.image.height() / 2);
}

TEST(Vertical, TheLongVowelMarkAndBracketsAreTurned)
{
    for (const QString& turned : {QStringLiteral("ー"), QStringLiteral("〜")}) {
        const QImage horizontal = InkOf(turned, false);
        const QImage vertical = InkOf(turned, true);
        EXPECT_GT(horizontal.width(), horizontal.height()) << turned.toStdString();
        EXPECT_GT(vertical.height(), vertical.width()) << turned.toStdString();
    }
    // 「 turns into ﹁: its corner moves from the top left to the top right.
    TextStyle style = Style(QStringLiteral("「"), QStringLiteral("60"));
    style.Toggles[ToggleVertical] = 1;
    const QImage bracket = Render(style).image;
    const QRect ink = BoundingBox(bracket, Ink);
    EXPECT_TRUE(Ink(bracket.pixel(ink.right() - 1, ink.top() + 1)));
    EXPECT_FALSE(Ink(bracket.pixel(ink.left() + 1, ink.bottom() - 1)));
}

TEST(Vertical, ANameWithTwoAtSignsFallsBackWithoutFailing)
{
    TextStyle style = Style(QStringLiteral("縦"), QStringLiteral("40"));
    style.FontName = QStringLiteral("@IPAGothic");
    style.Toggles[ToggleVertical] = 1;
    const Rendered r = Render(style);
    EXPECT_GT(CountPixels(r.image, Ink), 0);
}

TEST(Vertical, TheTurnIsBracketedByTheBusySignal)
{
    TextImageRenderer renderer(Resolution{96});
    QStringList calls;
    renderer.beginBusy = [&] { calls << "begin"; };
    renderer.endBusy = [&] { calls << "end"; };
    TextStyle style = Style(QStringLiteral("縦"), QStringLiteral("40"));
    renderer.RenderTextImage(style);
    EXPECT_TRUE(calls.isEmpty());
    style.Toggles[ToggleVertical] = 1;
    style.Toggles[ToggleOutline] = 1;
    renderer.RenderTextImage(style);
    // The outline goes round the main layer's own coverage: one turn.
    EXPECT_EQ(calls, (QStringList{"begin", "end"}));
}

// Text or shadow in the background colour erases, yet the rim still goes
// round the whole of text and shadow, as it does when both show.
TEST(Outline, TheRimGoesRoundTextAndShadowThatErase)
{
    for (const bool vertical : {false, true}) {
        TextStyle style = Style(QStringLiteral("縁a"), QStringLiteral("48"));
        style.Toggles[ToggleVertical] = vertical ? 1 : 0;
        style.Toggles[ToggleShadow] = 1;
        style.Toggles[ToggleOutline] = 1;
        style.Colors[ColorOutline] = Green;
        style.Colors[ColorText] = Blue;
        style.Colors[ColorShadow] = Red;
        const QRect rim = BoundingBox(Render(style).image, RimInk);
        ASSERT_FALSE(rim.isEmpty());
        for (const int erasing : {ColorText, ColorShadow}) {
            TextStyle erased = style;
            erased.Colors[static_cast<std::size_t>(erasing)] = White;
            const QImage image = Render(erased).image;
            EXPECT_EQ(BoundingBox(image, RimInk), rim) << vertical << " " << erasing;
            // Where the erasing layer lies, the background shows inside the rim.
            EXPECT_EQ(CountPixels(image, erasing == ColorText ? TextInk : ShadowInk), 0);
        }
    }
}

// In vertical writing the column draws its own underline and strikeout: a
// rule down the whole column, the underline on its left (below the line
// before the turn), the strikeout nearer its middle.
TEST(Vertical, UnderlineAndStrikeoutRunDownTheColumn)
{
    const auto ruleOf = [](int toggle) {
        TextStyle style = Style(QStringLiteral("　　　"), QStringLiteral("48"));
        style.Toggles[ToggleVertical] = 1;
        style.Toggles[static_cast<std::size_t>(toggle)] = 1;
        const Rendered r = Render(style);
        return std::pair{BoundingBox(r.image, Ink), r.image.size()};
    };
    const auto [underline, size] = ruleOf(ToggleUnderline);
    const auto [strikeout, sameSize] = ruleOf(ToggleStrikeout);
    ASSERT_EQ(size, sameSize);
    for (const QRect& rule : {underline, strikeout}) {
        EXPECT_GE(rule.height(), size.height() - 2);
        EXPECT_LE(rule.width(), 3);
    }
    EXPECT_LT(underline.right(), size.width() / 2);
    EXPECT_GT(strikeout.left(), underline.right());
    EXPECT_LT(strikeout.left(), size.width() * 3 / 4);
}

namespace
{
// The family the toolkit falls back to for a character the font lacks.
QString FallbackFamily(const QString& family, const QString& character)
{
    QTextLayout layout(character, QFont(family, 40));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns().value(0).rawFont().familyName();
}
} // namespace

// A font without Japanese: vertical writing falls back per character as
// horizontal writing does, and draws the fallback font's upright glyphs.
TEST(Vertical, AFontWithoutJapaneseFallsBackPerCharacter)
{
    const QString latinOnly = QStringLiteral("DejaVu Sans");
    if (QFontInfo(QFont(latinOnly)).family() != latinOnly)
        QUILLO_MISSING("the font DejaVu Sans (fonts-dejavu-core)");
    const QString fallback = FallbackFamily(latinOnly, QStringLiteral("縦"));
    ASSERT_NE(fallback, latinOnly);
    TextStyle style = Style(QStringLiteral("縦書き"), QStringLiteral("40"));
    style.Toggles[ToggleVertical] = 1;
    style.FontName = latinOnly;
    const Rendered fallingBack = Render(style);
    style.FontName = fallback;
    const Rendered direct = Render(style);
    EXPECT_LT(Mismatch(InkMask(fallingBack.image), InkMask(direct.image)), 0.03);
    EXPECT_FALSE(fallingBack.status.contains(TextImageRenderer::MissingGlyphsText()));
}

// A font asked for a character no font has draws it itself, and is freed
// when its last user lets it go.
TEST(Vertical, AFontThatDrawsItsOwnMissingCharacterIsStillFreed)
{
    auto font = std::make_shared<const ShapingFont>(QFont(QStringLiteral("DejaVu Sans")));
    const char32_t unassigned = 0x10FFFD;
    EXPECT_EQ(font->Drawing(unassigned), font);
    EXPECT_NE(font->Drawing(U'縦'), nullptr);
    const std::weak_ptr<const ShapingFont> watched = font;
    font.reset();
    EXPECT_TRUE(watched.expired());
}
