// The picture with a transparent background, against the opaque picture of
// the same settings and against QPainter laying it over the background.
#include "render/composer.h"
#include "support/imageprobe.h"
#include "support/rendertest.h"

#include <gtest/gtest.h>

namespace
{
constexpr ColorRef Paper = RgbColor(250, 240, 200);
constexpr ColorRef Ink = RgbColor(200, 30, 60);

TextStyle EveryLayer(bool vertical)
{
    TextStyle style = Style(QStringLiteral("透過の\r\nTest 縦"), QStringLiteral("40"));
    for (ToggleIndex toggle : {ToggleBold, ToggleItalic, ToggleUnderline, ToggleStrikeout,
                               ToggleShadow, ToggleOutline, ToggleFrame})
        style.Toggles[toggle] = 1;
    style.Toggles[ToggleVertical] = vertical ? 1 : 0;
    style.Colors = {Ink, Paper, RgbColor(40, 90, 200), RgbColor(30, 160, 60), RgbColor(90, 60, 20)};
    return style;
}

struct Pictures {
    QImage opaque;
    QImage transparent;
};

Pictures RenderBoth(const TextStyle& style)
{
    TextImageRenderer renderer(Resolution{96});
    EXPECT_EQ(renderer.RenderTextImage(style), RenderOutcome::Rendered);
    return {renderer.Picture1.Image().convertToFormat(QImage::Format_RGB32),
            renderer.TransparentPicture()};
}

} // namespace

TEST(TransparentPicture, OverTheBackgroundItIsTheOpaquePicture)
{
    for (const bool vertical : {false, true}) {
        const Pictures pictures = RenderBoth(EveryLayer(vertical));
        ASSERT_EQ(pictures.transparent.size(), pictures.opaque.size()) << vertical;
        EXPECT_LE(LargestChannelDifference(LaidOver(pictures.transparent, ToQColor(Paper)),
                                           pictures.opaque),
                  1)
            << vertical;
        // Every pixel the opaque picture shows in the background colour is
        // transparent; the frame is opaque in its colour.
        int background = 0;
        int frame = 0;
        for (int y = 0; y < pictures.opaque.height(); ++y)
            for (int x = 0; x < pictures.opaque.width(); ++x) {
                const QRgb shown = pictures.opaque.pixel(x, y);
                const QRgb kept = pictures.transparent.pixel(x, y);
                if (shown == ToOpaqueRgb(Paper)) {
                    ++background;
                    ASSERT_EQ(kept, 0u) << x << "," << y;
                } else if (shown == qRgb(90, 60, 20)) {
                    ++frame;
                    ASSERT_EQ(kept, shown) << x << "," << y;
                }
            }
        EXPECT_GT(background, pictures.opaque.width() * pictures.opaque.height() / 5) << vertical;
        EXPECT_GT(frame, pictures.opaque.width() + pictures.opaque.height()) << vertical;
    }
}

TEST(TransparentPicture, EdgePixelsCarryTheLayersOwnColour)
{
    // Over a background far from the ink, a blended edge would show it.
    TextStyle style = Style(QStringLiteral("縁のない字 Sharp"));
    style.Colors[ColorText] = Ink;
    style.Colors[ColorBackground] = RgbColor(255, 255, 255);
    const QImage picture = RenderBoth(style).transparent;
    int edges = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // pixel() gives the premultiplied value as it is stored.
            const QRgb straight = qUnpremultiply(picture.pixel(x, y));
            const int alpha = qAlpha(straight);
            if (alpha == 0)
                continue;
            // An 8-bit premultiplied channel holds the colour to within half
            // a step of 255 / alpha.
            const int tolerance = 255 / (2 * alpha) + 1;
            EXPECT_NEAR(qRed(straight), 200, tolerance) << x << "," << y << " alpha " << alpha;
            EXPECT_NEAR(qGreen(straight), 30, tolerance) << x << "," << y;
            EXPECT_NEAR(qBlue(straight), 60, tolerance) << x << "," << y;
            edges += alpha < 255 ? 1 : 0;
        }
    EXPECT_GT(edges, 100);
}

TEST(TransparentPicture, TextInTheBackgroundColourErasesToTransparent)
{
    // The text's full coverage, found with the text in black.
    TextStyle inked = Style(QStringLiteral("消える字"), QStringLiteral("48"));
    inked.Toggles[ToggleShadow] = 1;
    const QImage text = RenderBoth(inked).opaque;
    TextStyle erasing = inked;
    erasing.Colors[ColorText] = erasing.Colors[ColorBackground];
    const Pictures pictures = RenderBoth(erasing);
    int erased = 0;
    int shadow = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x) {
            if (text.pixel(x, y) == qRgb(0, 0, 0)) {
                ++erased;
                // Within rounding: a glyph's coverage of 254 passes for black.
                EXPECT_LE(qAlpha(pictures.transparent.pixel(x, y)), 1) << x << "," << y;
            }
            shadow += pictures.transparent.pixel(x, y) == qRgb(192, 192, 192) ? 1 : 0;
        }
    EXPECT_GT(erased, 200);
    EXPECT_GT(shadow, 50);
}
