#pragma once

#include "composite.h"
#include "coverage.h"

#include <QMargins>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

class QImage;

// The picture of a render whose rims are wider, round or doubled, or whose
// shadow is soft: made from the text's coverage alone, on a canvas grown on
// each side by what the drawing needs there, so that nothing is cut off.
struct SoftLook {
    bool shadow = false; // a shadow at shadowOffset, blurred over shadowBlur pixels
    QPoint shadowOffset;
    int shadowBlur = 0;
    int rimWidth = 0;       // 0 for no rim
    bool squareRim = false; // the square rim: every pixel within rimWidth across and down
    int outerRimWidth = 0;  // a second rim beyond the first; 0 for none
    // The picture's scale: the blur is planned as at 1x, its blocks the
    // scale's times as wide, so that it spreads the scale's times as far.
    int scale = 1;

    // How far the drawing may reach past the text's ink on each side.
    QMargins Reach() const;
};

// What the canvas adds on each side of the text, whose ink lies within ink
// (a null rectangle for none), for the look's reach past it.
QMargins CanvasGrowth(const QRect& ink, QSize text, const SoftLook& look);

// The coverage, a byte a pixel of the canvas, of each part of the picture.
struct InkPlanes {
    QSize size;
    std::vector<unsigned char> text;
    std::vector<unsigned char> shadow;   // empty without a shadow
    std::vector<unsigned char> innerRim; // empty without a rim
    std::vector<unsigned char> outerRim; // empty without a second rim
    // A hard shadow lies with the text, above the rims, and the rims go round
    // both, as the square rim always has; a soft one is cast by the rimmed
    // text and lies beneath the rims, as a caption's shadow does.
    bool shadowBeneathRims = false;

    // Work space, kept with the planes so that the next render finds its
    // pages already mapped: a silhouette, a shadow's caster or its blur's
    // work, and each column's distance to the nearest ink (a byte when it
    // is near).
    std::vector<unsigned char> silhouette;
    std::vector<unsigned char> nearColumnDistances;
    std::vector<std::uint16_t> columnDistances;
};

// The planes of a layer (premultiplied ARGB32) whose alpha is the text's
// coverage, taken as it lies or turned (see MoveCoverage), which leaves the
// layer transparent; the canvas is the text grown on each side by growth,
// or else by what the look reaches past its ink there. The planes' storage
// is used again. Work grows with the canvas's area, whatever the widths and
// blur.
void MakeInkPlanes(QImage& textLayer, CoverageTurn turn, const SoftLook& look, InkPlanes& planes,
                   const std::optional<QMargins>& growth = std::nullopt);

// The colour each part is drawn in; none for a part drawn in the background
// colour. Text in the background colour erases a shadow that lies with it.
struct InkColors {
    std::optional<QRgb> text, shadow, innerRim, outerRim;
};

// Makes every pixel of target (premultiplied ARGB32, the planes' size): the
// backdrop, then the parts from the bottom up.
void ComposeInkPlanes(QImage& target, const Backdrop& backdrop, const InkPlanes& planes,
                      const InkColors& colors);
