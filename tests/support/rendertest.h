/*
 * Builds small renders for the renderer's tests: Style makes a TextStyle in IPAGothic with its
 * size given as text, and Render draws it at 96 dpi, checks it rendered, and keeps the picture,
 * status and measurements.
 */
#pragma once

#include "render/composer.h"

#include <QImage>
#include <gtest/gtest.h>

// Renders of small fixtures for the renderer's tests.

inline constexpr ColorRef White = RgbColor(255, 255, 255);
inline constexpr ColorRef Black = RgbColor(0, 0, 0);
inline constexpr ColorRef Red = RgbColor(255, 0, 0);
inline constexpr ColorRef Green = RgbColor(0, 255, 0);
inline constexpr ColorRef Blue = RgbColor(0, 0, 255);

inline TextStyle Style(const QString& text, const QString& size = QStringLiteral("32"))
{
    TextStyle style;
    style.Text = text;
    style.FontName = QStringLiteral("IPAGothic");
    style.FontSizeText = size;
    return style;
}

struct Rendered {
    QImage image;
    QString status;
    QSize block;
    int lineHeight;
};

inline Rendered Render(const TextStyle& style)
{
    TextImageRenderer renderer(Resolution{96});
    EXPECT_EQ(renderer.RenderTextImage(style), RenderOutcome::Rendered);
    // copy() gives the picture its own pixels, since the renderer ends at return.
    return {renderer.Picture1.Image().copy(), renderer.StatusText(), renderer.Label1.SizePx(),
            renderer.LabelHGet.HeightPx()};
}
