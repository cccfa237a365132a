#include "softcomposite.h"

#include "bands.h"
#include "dilation.h"
#include "pixelmath.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
using Plane = std::vector<unsigned char>;

// Coverage from half on counts as ink when distances are measured from it.
constexpr unsigned char InkFrom = 128;

// The layer's coverage as a plane of its own size, and the smallest
// rectangle holding every pixel with coverage: one pass over the layer.
Plane CoverageOf(const QImage& layer, QRect& ink)
{
    const int width = layer.width();
    const int height = layer.height();
    Plane plane(static_cast<std::size_t>(width) * height);
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(layer.constScanLine(y));
        unsigned char* out = plane.data() + static_cast<std::size_t>(y) * width;
        unsigned char any = 0;
        for (int x = 0; x < width; ++x) {
            out[x] = static_cast<unsigned char>(row[x] >> 24);
            any |= out[x];
        }
        if (any == 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        int first = 0;
        while (out[first] == 0)
            ++first;
        int last = width - 1;
        while (out[last] == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    ink = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    return plane;
}

// The plane laid on a larger canvas with its top-left corner at origin.
Plane Placed(Plane plane, QSize size, QSize canvas, QPoint origin)
{
    if (canvas == size)
        return plane;
    Plane placed(static_cast<std::size_t>(canvas.width()) * canvas.height());
    for (int y = 0; y < size.height(); ++y)
        std::copy_n(plane.data() + static_cast<std::size_t>(y) * size.width(), size.width(),
                    placed.data() + static_cast<std::size_t>(y + origin.y()) * canvas.width() +
                        origin.x());
    return placed;
}

// The plane moved by offset; what moves past the edge is dropped.
Plane Moved(const Plane& plane, QSize size, QPoint offset)
{
    Plane moved(plane.size());
    const int w = size.width();
    for (int y = std::max(0, offset.y()); y < std::min(size.height(), size.height() + offset.y());
         ++y) {
        const unsigned char* from = plane.data() + static_cast<std::size_t>(y - offset.y()) * w;
        unsigned char* to = moved.data() + static_cast<std::size_t>(y) * w;
        for (int x = std::max(0, offset.x()); x < std::min(w, w + offset.x()); ++x)
            to[x] = from[x - offset.x()];
    }
    return moved;
}

Plane Maximum(const Plane& a, const Plane& b)
{
    Plane m(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        m[i] = std::max(a[i], b[i]);
    return m;
}

// The square rim: the maximum of the coverage over (2 reach + 1) pixels across
// and then down, which keeps the coverage's smooth edge.
Plane SquareRim(const Plane& coverage, QSize size, int reach)
{
    const int w = size.width();
    const int h = size.height();
    Plane across(coverage.size());
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = coverage.data() + static_cast<std::size_t>(y) * w;
        unsigned char* out = across.data() + static_cast<std::size_t>(y) * w;
        WidenBy(row, out, w, reach);
    }
    Plane rim(coverage.size());
    for (int y = 0; y < h; ++y) {
        unsigned char* out = rim.data() + static_cast<std::size_t>(y) * w;
        for (int r = std::max(0, y - reach); r <= std::min(h - 1, y + reach); ++r) {
            const unsigned char* row = across.data() + static_cast<std::size_t>(r) * w;
            for (int x = 0; x < w; ++x)
                out[x] = std::max(out[x], row[x]);
        }
    }
    return rim;
}

// The squared distance from every pixel to the nearest ink pixel, exact up to
// reach and at least (reach + 1)^2 beyond it: the distance down each column
// in two sweeps of rows, then the lower envelope of parabolas along each row
// (Felzenszwalb and Huttenlocher), made of the columns with ink within reach
// alone. Linear in the area, whatever the reach.
class InkDistances
{
public:
    InkDistances(const Plane& coverage, QSize size, int reach)
        : width_(size.width()), cap_(static_cast<std::uint16_t>(std::min(reach + 1, 65535))),
          down_(coverage.size())
    {
        const int h = size.height();
        const std::size_t w = static_cast<std::size_t>(width_);
        // Row by row, so that both sweeps run along memory in vectors.
        for (int y = 0; y < h; ++y) {
            const unsigned char* ink = coverage.data() + y * w;
            std::uint16_t* row = down_.data() + y * w;
            const std::uint16_t* above = y > 0 ? row - w : nullptr;
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint16_t fromAbove =
                    above ? std::min<std::uint16_t>(above[x] + 1, cap_) : cap_;
                row[x] = ink[x] >= InkFrom ? 0 : fromAbove;
            }
        }
        for (int y = h - 2; y >= 0; --y) {
            std::uint16_t* row = down_.data() + y * w;
            const std::uint16_t* below = row + w;
            for (std::size_t x = 0; x < w; ++x)
                row[x] = std::min<std::uint16_t>(row[x], below[x] + 1);
        }
    }

    // Work space for one row at a time, one a thread.
    struct Scratch {
        explicit Scratch(int width)
            : columns(static_cast<std::size_t>(width)), bounds(static_cast<std::size_t>(width) + 1)
        {
        }
        std::vector<int> columns;
        std::vector<float> bounds;
    };

    // The squared distances of row y into out, or false for a row with no
    // ink within reach (out untouched).
    bool Row(int y, Scratch& scratch, std::vector<int>& out) const
    {
        const std::uint16_t* f = down_.data() + static_cast<std::size_t>(y) * width_;
        int* const v = scratch.columns.data();
        float* const z = scratch.bounds.data();
        const auto value = [&](int q) { return int(f[q]) * int(f[q]) + q * q; };
        int k = -1;
        for (int q = 0; q < width_; ++q) {
            if (f[q] >= cap_)
                continue;
            float s = -1e30f;
            while (k >= 0) {
                s = float(value(q) - value(v[k])) / float(2 * (q - v[k]));
                if (s > z[k])
                    break;
                --k;
            }
            if (k < 0)
                s = -1e30f;
            ++k;
            v[k] = q;
            z[k] = s;
        }
        if (k < 0)
            return false;
        const int last = k;
        z[last + 1] = 1e30f;
        const int far = int(cap_) * int(cap_);
        k = 0;
        for (int q = 0; q < width_; ++q) {
            while (z[k + 1] < float(q))
                ++k;
            const int dx = q - v[k];
            out[q] = std::min(far, dx * dx + int(f[v[k]]) * int(f[v[k]]));
        }
        return true;
    }

private:
    int width_;
    std::uint16_t cap_;
    std::vector<std::uint16_t> down_;
};

// A round rim's coverage at each squared distance: every pixel within width
// of the ink's edge, which lies half a pixel past the ink pixels' centres,
// with an antialiased edge.
std::vector<unsigned char> RoundRimCoverage(int width, int reach)
{
    std::vector<unsigned char> coverage(static_cast<std::size_t>((reach + 1) * (reach + 1)) + 1);
    for (std::size_t d2 = 0; d2 < coverage.size(); ++d2) {
        const double c = std::clamp(width + 1.0 - std::sqrt(double(d2)), 0.0, 1.0);
        coverage[d2] = static_cast<unsigned char>(std::lround(c * 255));
    }
    return coverage;
}

void RoundRims(const Plane& silhouette, QSize size, const SoftLook& look, InkPlanes& planes)
{
    const int inner = look.squareRim ? 0 : look.rimWidth;
    const int reach = look.rimWidth + look.outerRimWidth + 1;
    InkDistances distances(silhouette, size, reach);
    const std::vector<unsigned char> innerCoverage = RoundRimCoverage(inner, reach);
    const std::vector<unsigned char> outerCoverage =
        RoundRimCoverage(look.rimWidth + look.outerRimWidth, reach);
    if (inner > 0)
        planes.innerRim.assign(silhouette.size(), 0);
    if (look.outerRimWidth > 0)
        planes.outerRim.assign(silhouette.size(), 0);
    const auto covered = [](const std::vector<unsigned char>& table, int d2) -> unsigned char {
        return d2 < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(d2)] : 0;
    };
    // Each row from the column distances alone: two bands at once.
    InBands(size.height(), static_cast<qsizetype>(silhouette.size()) * 4, 1,
            [&](int first, int end) {
                InkDistances::Scratch scratch(size.width());
                std::vector<int> row(static_cast<std::size_t>(size.width()));
                for (int y = first; y < end; ++y) {
                    if (!distances.Row(y, scratch, row))
                        continue;
                    const std::size_t at = static_cast<std::size_t>(y) * size.width();
                    for (int x = 0; x < size.width(); ++x) {
                        if (inner > 0)
                            planes.innerRim[at + x] =
                                std::max(silhouette[at + x], covered(innerCoverage, row[x]));
                        if (look.outerRimWidth > 0)
                            planes.outerRim[at + x] =
                                std::max(silhouette[at + x], covered(outerCoverage, row[x]));
                    }
                }
            });
}

// One pass of a box of 2 half + 1 pixels across every row, then down every
// column: running sums, so the cost does not grow with the box.
void BoxBlur(Plane& plane, QSize size, int half)
{
    if (half <= 0)
        return;
    const int w = size.width();
    const int h = size.height();
    const int box = 2 * half + 1;
    std::vector<int> row(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        unsigned char* line = plane.data() + static_cast<std::size_t>(y) * w;
        std::copy_n(line, w, row.begin());
        int sum = 0;
        for (int x = 0; x < std::min(half, w); ++x)
            sum += row[x];
        for (int x = 0; x < w; ++x) {
            if (x + half < w)
                sum += row[x + half];
            if (x - half - 1 >= 0)
                sum -= row[x - half - 1];
            line[x] = static_cast<unsigned char>((sum + box / 2) / box);
        }
    }
    std::vector<int> sums(static_cast<std::size_t>(w), 0);
    Plane column(plane.size());
    const auto line = [&](const Plane& p, int y) {
        return p.data() + static_cast<std::size_t>(y) * w;
    };
    for (int y = 0; y < std::min(half, h); ++y)
        for (int x = 0; x < w; ++x)
            sums[x] += line(plane, y)[x];
    for (int y = 0; y < h; ++y) {
        if (y + half < h)
            for (int x = 0; x < w; ++x)
                sums[x] += line(plane, y + half)[x];
        if (y - half - 1 >= 0)
            for (int x = 0; x < w; ++x)
                sums[x] -= line(plane, y - half - 1)[x];
        unsigned char* out = column.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = static_cast<unsigned char>((sums[x] + box / 2) / box);
    }
    plane = std::move(column);
}

// Three boxes whose half-widths add up to the blur: close to a Gaussian, and
// the shadow fades over that many pixels on each side.
void BoxBlurs(Plane& plane, QSize size, int blur)
{
    const int third = blur / 3;
    for (const int half : {third, third, blur - 2 * third})
        BoxBlur(plane, size, half);
}

// The plane's blocks of factor x factor pixels, each their mean.
Plane Reduced(const Plane& plane, QSize size, int factor, QSize small)
{
    Plane reduced(static_cast<std::size_t>(small.width()) * small.height());
    std::vector<int> sums(static_cast<std::size_t>(small.width()));
    for (int sy = 0; sy < small.height(); ++sy) {
        std::fill(sums.begin(), sums.end(), 0);
        const int rows = std::min(factor, size.height() - sy * factor);
        for (int r = 0; r < rows; ++r) {
            const unsigned char* row =
                plane.data() + static_cast<std::size_t>(sy * factor + r) * size.width();
            for (int x = 0; x < size.width(); ++x)
                sums[static_cast<std::size_t>(x / factor)] += row[x];
        }
        unsigned char* out = reduced.data() + static_cast<std::size_t>(sy) * small.width();
        const int area = factor * factor;
        for (int sx = 0; sx < small.width(); ++sx)
            out[sx] =
                static_cast<unsigned char>((sums[static_cast<std::size_t>(sx)] + area / 2) / area);
    }
    return reduced;
}

// The reduced plane brought back to the full size, each pixel interpolated
// between the four blocks round it.
void Enlarged(const Plane& reduced, QSize small, int factor, Plane& plane, QSize size)
{
    const auto place = [factor](int x, int limit, int& low, int& high, int& weight) {
        // The pixel's centre in the reduced plane's pixels, in 256ths.
        const int at = std::max(0, ((2 * x + 1) * 256) / (2 * factor) - 128);
        low = std::min(at >> 8, limit - 1);
        high = std::min(low + 1, limit - 1);
        weight = at & 255;
    };
    std::vector<int> low(static_cast<std::size_t>(size.width())),
        high(static_cast<std::size_t>(size.width())),
        weight(static_cast<std::size_t>(size.width()));
    for (int x = 0; x < size.width(); ++x)
        place(x, small.width(), low[x], high[x], weight[x]);
    InBands(size.height(), static_cast<qsizetype>(plane.size()) * 4, 1, [&](int first, int end) {
        std::vector<int> across(static_cast<std::size_t>(small.width()));
        for (int y = first; y < end; ++y) {
            int top = 0, bottom = 0, wy = 0;
            place(y, small.height(), top, bottom, wy);
            const unsigned char* a = reduced.data() + static_cast<std::size_t>(top) * small.width();
            const unsigned char* b =
                reduced.data() + static_cast<std::size_t>(bottom) * small.width();
            for (int sx = 0; sx < small.width(); ++sx)
                across[static_cast<std::size_t>(sx)] = a[sx] * (256 - wy) + b[sx] * wy;
            unsigned char* out = plane.data() + static_cast<std::size_t>(y) * size.width();
            for (int x = 0; x < size.width(); ++x) {
                const int value = across[static_cast<std::size_t>(low[x])] * (256 - weight[x]) +
                                  across[static_cast<std::size_t>(high[x])] * weight[x];
                out[x] = static_cast<unsigned char>((value + 32768) >> 16);
            }
        }
    });
}

// A wide blur is made on the plane reduced by a factor and enlarged again:
// the shadow is smooth at that scale, and the work stays near one pass over
// the plane whatever the blur.
int BlurFactor(int blur)
{
    constexpr int StepsPerBlock = 4;
    return std::clamp(blur / StepsPerBlock, 1, 8);
}

// How far the blur spreads: a reduced plane's block and the interpolation
// across the next take it up to two blocks further.
int BlurReach(int blur)
{
    const int factor = BlurFactor(blur);
    return blur + (factor > 1 ? 2 * factor : 0);
}

void Blur(Plane& plane, QSize size, int blur)
{
    const int factor = BlurFactor(blur);
    if (factor == 1) {
        BoxBlurs(plane, size, blur);
        return;
    }
    const QSize small((size.width() + factor - 1) / factor, (size.height() + factor - 1) / factor);
    Plane reduced = Reduced(plane, size, factor, small);
    BoxBlurs(reduced, small, (blur + factor / 2) / factor);
    Enlarged(reduced, small, factor, plane, size);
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
    const int cast = rims + BlurReach(shadowBlur);
    const QPoint o = shadowOffset;
    return {std::max(rims, cast - o.x()), std::max(rims, cast - o.y()),
            std::max(rims, cast + o.x()), std::max(rims, cast + o.y())};
}

InkPlanes MakeInkPlanes(const QImage& textLayer, const SoftLook& look)
{
    InkPlanes planes;
    QRect ink;
    Plane coverage = CoverageOf(textLayer, ink);
    const QMargins reach = look.Reach();
    const QMargins grown =
        ink.isNull()
            ? QMargins()
            : QMargins(std::max(0, reach.left() - ink.left()), std::max(0, reach.top() - ink.top()),
                       std::max(0, reach.right() - (textLayer.width() - 1 - ink.right())),
                       std::max(0, reach.bottom() - (textLayer.height() - 1 - ink.bottom())));
    planes.size = textLayer.size().grownBy(grown);
    planes.text =
        Placed(std::move(coverage), textLayer.size(), planes.size, {grown.left(), grown.top()});
    planes.shadowBeneathRims = look.shadow && look.shadowBlur > 0;
    const bool shadowWithText = look.shadow && !planes.shadowBeneathRims;
    if (shadowWithText)
        planes.shadow = Moved(planes.text, planes.size, look.shadowOffset);
    if (look.rimWidth > 0) {
        const Plane silhouette = shadowWithText ? Maximum(planes.text, planes.shadow) : planes.text;
        if (look.squareRim)
            planes.innerRim = SquareRim(silhouette, planes.size, look.rimWidth);
        if (!look.squareRim || look.outerRimWidth > 0)
            RoundRims(silhouette, planes.size, look, planes);
    }
    if (planes.shadowBeneathRims) {
        Plane caster = planes.text;
        for (const Plane* rim : {&planes.innerRim, &planes.outerRim})
            if (!rim->empty())
                caster = Maximum(caster, *rim);
        planes.shadow = Moved(caster, planes.size, look.shadowOffset);
        Blur(planes.shadow, planes.size, look.shadowBlur);
    }
    return planes;
}

void ComposeInkPlanes(QImage& target, const Backdrop& backdrop, const InkPlanes& planes,
                      const InkColors& colors)
{
    const int width = planes.size.width();
    const int height = planes.size.height();
    const auto tint = [](const std::optional<QRgb>& color) { return TintTable(color.value_or(0)); };
    const std::array<quint32, 256> text = tint(colors.text), shadow = tint(colors.shadow),
                                   inner = tint(colors.innerRim), outer = tint(colors.outerRim);
    const bool hasShadow = colors.shadow && !planes.shadow.empty();
    const bool hasInner = colors.innerRim && !planes.innerRim.empty();
    const bool hasOuter = colors.outerRim && !planes.outerRim.empty();
    uchar* const pixels = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const bool shadowBeneath = hasShadow && planes.shadowBeneathRims;
    const bool shadowWithText = hasShadow && !planes.shadowBeneathRims;
    const auto pixelAt = [&](std::size_t i, quint32 beneath) {
        quint32 pixel = beneath;
        if (shadowBeneath)
            pixel = Over(shadow[planes.shadow[i]], pixel);
        if (hasOuter)
            pixel = Over(outer[planes.outerRim[i]], pixel);
        if (hasInner)
            pixel = Over(inner[planes.innerRim[i]], pixel);
        quint32 layer = colors.text ? text[planes.text[i]] : 0;
        if (shadowWithText) {
            layer = colors.text ? Over(layer, shadow[planes.shadow[i]])
                                : shadow[planes.shadow[i] * (255 - planes.text[i]) / 255];
        }
        return Over(layer, pixel);
    };
    // Eight coverages of a plane at once; none where the plane is not drawn.
    const auto eight = [](const std::vector<unsigned char>& plane, bool drawn, std::size_t i) {
        std::uint64_t word = 0;
        if (drawn)
            std::memcpy(&word, plane.data() + i, sizeof word);
        return word;
    };
    constexpr std::uint64_t Full = ~std::uint64_t{0};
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
                if (colors.text && ink == Full) {
                    std::fill_n(out + x, 8, text[255]);
                    continue;
                }
                if ((ink | eight(planes.shadow, hasShadow, i) |
                     eight(planes.innerRim, hasInner, i) | eight(planes.outerRim, hasOuter, i)) ==
                    0) {
                    std::copy_n(backdropRow.data() + x, 8, out + x);
                    continue;
                }
                for (int k = 0; k < 8; ++k)
                    out[x + k] = pixelAt(i + k, backdropRow[x + k]);
            }
            for (; x < width; ++x)
                out[x] = pixelAt(at + x, backdropRow[x]);
        }
    });
}
