/*
 * Turns a text layer's coverage into the planes of a soft look and composes them over a backdrop.
 * MakeInkPlanes moves the coverage onto a canvas grown by what the look spreads, then derives the
 * shadow (moved, or moved and blurred), the inner and outer rims, and whether the shadow lies
 * beneath the rims. ComposeInkPlanes tints each plane through a table per colour and lays shadow,
 * outer rim, inner rim and text from the bottom up over each backdrop pixel. Reach and
 * CanvasGrowth size the canvas. planes.silhouette is scratch used in turn: the silhouette the rims
 * surround, the union of both rims, then the blur's work plane.
 */
#include "softcomposite.h"

#include "bands.h"
#include "blurplan.h"
#include "boxblur.h"
#include "kernelpaths.h"
#include "pixelmath.h"
#include "planes.h"
#include "resample.h"
#include "rims.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The plane moved by offset and blurred, into blurred. Work is the blur's
// and may be the plane itself: it is written only once the plane is read.
// A wide blur's blocks are laid from anchor, the text's own corner: where
// they lay from the canvas's, which moves with the reach, the shadow's
// spread would rise and fall with the block's phase from radius to radius.
void MovedAndBlurred(const Plane& plane, QSize size, QPoint offset, int blur, int scale,
                     QPoint anchor, Plane& blurred, Plane& work)
{
    // The plan's factor decides between blurring at full size and blurring a reduced copy.
    const BlurPlan plan = BlurPlan::For(blur, scale);
    const int factor = plan.factor;
    if (factor == 1) {
        MoveInto(plane, size, offset, blurred);
        // At full size the blur is three box passes in a row: the two shared halves, then the
        // last.
        for (const int half : {plan.shared[0], plan.shared[1], plan.last})
            BoxBlur(blurred, size, half, work);
        return;
    }
    // lead puts a block boundary on anchor: factor 4 and anchor x 6 give (4 - 2) % 4 = 2, so
    // blocks start at -2 and meet boundaries at 2 and 6; anchor 8 gives 0.
    const QPoint lead((factor - anchor.x() % factor) % factor,
                      (factor - anchor.y() % factor) % factor);
    // The reduced plane covers the size plus the lead, rounded up: width 10, lead 2 and factor 4
    // give 3 blocks.
    const QSize small((size.width() + lead.x() + factor - 1) / factor,
                      (size.height() + lead.y() + factor - 1) / factor);
    Plane reduced = ReducedMoved(plane, size, offset, factor, lead, small);
    Plane reducedWork;
    for (const int half : plan.shared)
        BoxBlur(reduced, small, half, reducedWork);
    // The last pass is taken at two radii, last and last + 1, on copies of the shared result, then
    // mixed by the plan's widerWeight.
    Plane wider = reduced;
    BoxBlur(wider, small, plan.last + 1, reducedWork);
    BoxBlur(reduced, small, plan.last, reducedWork);
    Blend(reduced, wider, plan.widerWeight);
    // blurred is sized here because the reduced path never wrote it before Enlarged fills it.
    blurred.resize(plane.size());
    Enlarged(reduced, small, factor, lead, blurred, size);
}
} // namespace

QMargins SoftLook::Reach() const
{
    // A round rim's antialiased edge lies a pixel further.
    const int rims =
        rimWidth > 0 ? rimWidth + outerRimWidth + (squareRim && outerRimWidth == 0 ? 0 : 1) : 0;
    if (!shadow)
        return {rims, rims, rims, rims};
    // The rims go round a hard shadow; a soft one is cast by the rimmed text.
    const int cast = rims + BlurPlan::Reach(shadowBlur, scale);
    // The offset trades reach between opposite sides: rims 3, blur reach 5 and offset (2, 1) give
    // margins of 6, 7, 10 and 9, never below the rims.
    const QPoint o = shadowOffset;
    return {std::max(rims, cast - o.x()), std::max(rims, cast - o.y()),
            std::max(rims, cast + o.x()), std::max(rims, cast + o.y())};
}

QMargins CanvasGrowth(const QRect& ink, QSize text, const SoftLook& look)
{
    if (ink.isNull())
        return {};
    const QMargins reach = look.Reach();
    // Each side grows only by what the reach needs beyond the ink's distance from the text's edge:
    // reach 6 on the left with ink from column 4 grows 2. Null ink grows nothing.
    return {std::max(0, reach.left() - ink.left()), std::max(0, reach.top() - ink.top()),
            std::max(0, reach.right() - (text.width() - 1 - ink.right())),
            std::max(0, reach.bottom() - (text.height() - 1 - ink.bottom()))};
}

void MakeInkPlanes(QImage& textLayer, CoverageTurn turn, const SoftLook& look, InkPlanes& planes,
                   const std::optional<QMargins>& growth)
{
    const QRect ink = MoveCoverage(textLayer, turn, planes.text);
    // A turned layer's coverage is transposed, so its size swaps.
    const QSize text =
        turn == CoverageTurn::None ? textLayer.size() : textLayer.size().transposed();
    const QMargins grown = growth.value_or(CanvasGrowth(ink, text, look));
    planes.size = text.grownBy(grown);
    PlaceOnCanvas(planes.text, text, planes.size, {grown.left(), grown.top()});
    // A blurred shadow is cast by the rimmed text and lies beneath the rims; an unblurred one is
    // moved with the text and lies above them, so the rims go round the text and shadow together.
    planes.shadowBeneathRims = look.shadow && look.shadowBlur > 0;
    const bool shadowWithText = look.shadow && !planes.shadowBeneathRims;
    planes.shadow.clear();
    planes.innerRim.clear();
    planes.outerRim.clear();
    if (shadowWithText)
        MoveInto(planes.text, planes.size, look.shadowOffset, planes.shadow);
    if (look.rimWidth > 0) {
        const Plane* silhouette = &planes.text;
        if (shadowWithText) {
            MaximumOf({&planes.text, &planes.shadow}, planes.silhouette);
            silhouette = &planes.silhouette;
        }
        // A square rim fills innerRim; RoundRims then adds an outer round rim when the look has
        // one.
        if (look.squareRim)
            SquareRim(*silhouette, planes.size, look.rimWidth, planes.innerRim);
        if (!look.squareRim || look.outerRimWidth > 0)
            RoundRims(*silhouette, planes.size, look, planes);
    }
    if (planes.shadowBeneathRims) {
        // Each rim holds the text's coverage.
        const bool inner = !planes.innerRim.empty();
        const bool outer = !planes.outerRim.empty();
        // The union of both rims is built in planes.silhouette, free again once the rims are made.
        if (inner && outer)
            MaximumOf({&planes.innerRim, &planes.outerRim}, planes.silhouette);
        const Plane& caster = inner && outer ? planes.silhouette
                              : outer        ? planes.outerRim
                              : inner        ? planes.innerRim
                                             : planes.text;
        // planes.silhouette is the work plane even when it is the caster, which MovedAndBlurred
        // allows; the anchor is the text's corner on the canvas.
        MovedAndBlurred(caster, planes.size, look.shadowOffset, look.shadowBlur, look.scale,
                        {grown.left(), grown.top()}, planes.shadow, planes.silhouette);
    }
}

void ComposeInkPlanes(QImage& target, const Backdrop& backdrop, const InkPlanes& planes,
                      const InkColors& colors)
{
    const int width = planes.size.width();
    const int height = planes.size.height();
    // A missing colour still gets a table; the flags below keep its part from being drawn.
    const auto tableOf = [](const std::optional<QRgb>& color) {
        return TintTable(color.value_or(0));
    };
    const std::array<quint32, 256> text = tableOf(colors.text), shadow = tableOf(colors.shadow),
                                   inner = tableOf(colors.innerRim),
                                   outer = tableOf(colors.outerRim);
    // A part is drawn only with both a colour and a plane.
    const bool hasShadow = colors.shadow && !planes.shadow.empty();
    const bool hasInner = colors.innerRim && !planes.innerRim.empty();
    const bool hasOuter = colors.outerRim && !planes.outerRim.empty();
    uchar* const pixels = target.bits();
#if defined(__SSE2__)
    const bool vector = KernelPaths::Vector();
#endif
    const qsizetype stride = target.bytesPerLine();
    const bool shadowBeneath = hasShadow && planes.shadowBeneathRims;
    const bool shadowWithText = hasShadow && !planes.shadowBeneathRims;
    // Each part's coverage at pixel i; text in the background colour erases a
    // shadow that lies with it.
    const auto textAt = [&](std::size_t i) { return planes.text[i]; };
    const auto shadowAt = [&](std::size_t i) { return planes.shadow[i]; };
    const auto innerAt = [&](std::size_t i) { return planes.innerRim[i]; };
    const auto outerAt = [&](std::size_t i) { return planes.outerRim[i]; };
    // Shadow 200 under text 128 keeps 200 * 127 / 255 = 99.
    const auto erasedShadowAt = [&](std::size_t i) {
        return planes.shadow[i] * (255 - planes.text[i]) / 255;
    };
    // Which parts are laid over the pixels beneath: those drawn, or for a run
    // of pixels those with coverage there.
    struct Parts {
        bool shadowBeneath, outer, inner, aboveRims;
    };
    // The parts laid from the bottom up over a pixel, or four at once:
    // tint(table, coverageAt) gives a part's pixels, over(top, beneath) lays
    // one over another.
    const auto layered = [&](auto pixel, auto tint, auto over, const Parts& parts) {
        if (parts.shadowBeneath)
            pixel = over(tint(shadow, shadowAt), pixel);
        if (parts.outer)
            pixel = over(tint(outer, outerAt), pixel);
        if (parts.inner)
            pixel = over(tint(inner, innerAt), pixel);
        if (!parts.aboveRims)
            return pixel;
        // A shadow lying with the text is laid together with it, text over shadow, as one layer
        // over the rims.
        if (shadowWithText)
            return over(colors.text ? over(tint(text, textAt), tint(shadow, shadowAt))
                                    : tint(shadow, erasedShadowAt),
                        pixel);
        return colors.text ? over(tint(text, textAt), pixel) : pixel;
    };
    const Parts everyPart{shadowBeneath, hasOuter, hasInner, true};
    // pixelAt lays every drawn part; it serves the row's tail.
    const auto pixelAt = [&](std::size_t i, quint32 beneath) {
        return layered(
            beneath,
            [i](const std::array<quint32, 256>& table, auto coverageAt) {
                return table[coverageAt(i)];
            },
            Over, everyPart);
    };
    // Eight coverages of a plane at once; none where the plane is not drawn.
    const auto eight = [](const std::vector<unsigned char>& plane, bool drawn, std::size_t i) {
        // Eight bytes read at once: x + 8 stays within the row, so the read never passes its end.
        std::uint64_t word = 0;
        if (drawn)
            std::memcpy(&word, plane.data() + i, sizeof word);
        return word;
    };
    constexpr std::uint64_t Full = ~std::uint64_t{0};
    // Rows are split into bands, each band with its own backdrop row.
    InBands(height, target.sizeInBytes(), 1, [&](int first, int end) {
        std::vector<quint32> backdropRow(static_cast<std::size_t>(width));
        for (int y = first; y < end; ++y) {
            FillBackdropRow(backdropRow.data(), width, InFrameBand(y, height, backdrop), backdrop);
            auto* const out = reinterpret_cast<quint32*>(pixels + y * stride);
            const std::size_t at = static_cast<std::size_t>(y) * width;
            int x = 0;
            // Most of a picture is paper alone, or text that hides all beneath.
            for (; x + 8 <= width; x += 8) {
                const std::size_t i = at + x;
                const std::uint64_t ink = eight(planes.text, true, i);
                // Eight fully covered text pixels with a text colour are filled with text[255],
                // skipping every other part.
                if (colors.text && ink == Full) {
                    std::fill_n(out + x, 8, text[255]);
                    continue;
                }
                const std::uint64_t aboveRims =
                    (colors.text ? ink : 0) | eight(planes.shadow, shadowWithText, i);
                const std::uint64_t innerRim = eight(planes.innerRim, hasInner, i);
                const std::uint64_t outerRim = eight(planes.outerRim, hasOuter, i);
                const std::uint64_t shadowBeneathRims = eight(planes.shadow, shadowBeneath, i);
                // No part has coverage here, so the backdrop is copied through.
                if ((ink | aboveRims | innerRim | outerRim | shadowBeneathRims) == 0) {
                    std::copy_n(backdropRow.data() + x, 8, out + x);
                    continue;
                }
                // A rim's inside hides all beneath it.
                const bool innerFull = innerRim == Full;
                // outerFull counts only when the inner rim is not full, so both full picks the
                // inner rim's colour.
                const bool outerFull = !innerFull && outerRim == Full;
                const quint32 rimInside = innerFull ? inner[255] : outer[255];
                // The rim's inside fills the run only when nothing lies above the rims and no
                // partial inner rim lies over a full outer one.
                if (aboveRims == 0 && (innerFull || (outerFull && innerRim == 0))) {
                    std::fill_n(out + x, 8, rimInside);
                    continue;
                }
                // Under a full rim the shadow beneath and the outer rim are hidden; beneath
                // becomes the rim's inside, and a partial inner rim is still laid over a full
                // outer one.
                const bool hidden = innerFull || outerFull;
                const Parts parts{!hidden && shadowBeneathRims != 0, !hidden && outerRim != 0,
                                  !innerFull && innerRim != 0, aboveRims != 0};
#if defined(__SSE2__)
                if (vector) {
                    // Two groups of four pixels, each tinted, layered and stored in one vector.
                    for (std::size_t k = 0; k < 8; k += 4) {
                        const auto tint4 = [j = i + k](const std::array<quint32, 256>& table,
                                                       auto coverageAt) {
                            return _mm_setr_epi32(
                                int(table[coverageAt(j)]), int(table[coverageAt(j + 1)]),
                                int(table[coverageAt(j + 2)]), int(table[coverageAt(j + 3)]));
                        };
                        const __m128i beneath = hidden ? _mm_set1_epi32(int(rimInside))
                                                       : Load4(backdropRow.data() + x + k);
                        Store4(out + x + k, layered(beneath, tint4, Over4, parts));
                    }
                    continue;
                }
#endif
                for (std::size_t k = 0; k < 8; ++k) {
                    const auto tint = [j = i + k](const std::array<quint32, 256>& table,
                                                  auto coverageAt) { return table[coverageAt(j)]; };
                    const quint32 beneath = hidden ? rimInside : backdropRow[x + k];
                    out[x + k] = layered(beneath, tint, Over, parts);
                }
            }
            // The last fewer than eight pixels of the row, one at a time with every drawn part.
            for (; x < width; ++x)
                out[x] = pixelAt(at + x, backdropRow[x]);
        }
    });
}
