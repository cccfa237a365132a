#include "softcomposite.h"

#include "bands.h"
#include "pixelmath.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace
{
using Plane = std::vector<unsigned char>;

// Coverage from half on counts as ink when distances are measured from it.
constexpr unsigned char InkFrom = 128;

// The smallest rectangle of the layer holding every pixel with coverage.
QRect InkBox(const QImage& layer)
{
    int left = layer.width(), right = -1, top = layer.height(), bottom = -1;
    for (int y = 0; y < layer.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(layer.constScanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            if (row[x] >> 24 == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

Plane TextPlane(const QImage& layer, QSize canvas, QPoint origin)
{
    Plane plane(static_cast<std::size_t>(canvas.width()) * canvas.height());
    for (int y = 0; y < layer.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(layer.constScanLine(y));
        unsigned char* out =
            plane.data() + static_cast<std::size_t>(y + origin.y()) * canvas.width() + origin.x();
        for (int x = 0; x < layer.width(); ++x)
            out[x] = static_cast<unsigned char>(row[x] >> 24);
    }
    return plane;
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
        for (int x = 0; x < w; ++x) {
            unsigned char m = 0;
            for (int j = std::max(0, x - reach); j <= std::min(w - 1, x + reach); ++j)
                m = std::max(m, row[j]);
            out[x] = m;
        }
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
// (Felzenszwalb and Huttenlocher). Linear in the area, whatever the reach.
class InkDistances
{
public:
    InkDistances(const Plane& coverage, QSize size, int reach)
        : width_(size.width()), cap_(static_cast<std::uint16_t>(std::min(reach + 1, 65535))),
          down_(coverage.size()), envelope_(static_cast<std::size_t>(width_)),
          bounds_(static_cast<std::size_t>(width_) + 1), rowHasInk_(size.height())
    {
        const int h = size.height();
        for (int y = 0; y < h; ++y) {
            const unsigned char* ink = coverage.data() + static_cast<std::size_t>(y) * width_;
            std::uint16_t* row = down_.data() + static_cast<std::size_t>(y) * width_;
            const std::uint16_t* above = y > 0 ? row - width_ : nullptr;
            for (int x = 0; x < width_; ++x) {
                const int fromAbove = above ? above[x] + 1 : cap_;
                row[x] = ink[x] >= InkFrom
                             ? 0
                             : static_cast<std::uint16_t>(std::min<int>(fromAbove, cap_));
            }
        }
        for (int y = h - 2; y >= 0; --y) {
            std::uint16_t* row = down_.data() + static_cast<std::size_t>(y) * width_;
            const std::uint16_t* below = row + width_;
            bool near = false;
            for (int x = 0; x < width_; ++x) {
                row[x] = std::min<std::uint16_t>(
                    row[x], static_cast<std::uint16_t>(std::min<int>(below[x] + 1, cap_)));
                near = near || row[x] < cap_;
            }
            rowHasInk_[y] = near;
        }
        if (h > 0) {
            const std::uint16_t* last = down_.data() + static_cast<std::size_t>(h - 1) * width_;
            rowHasInk_[h - 1] =
                std::any_of(last, last + width_, [&](std::uint16_t d) { return d < cap_; });
        }
    }

    // The squared distances of row y, into out; false (and out untouched)
    // for a row with no ink within reach.
    bool Row(int y, std::vector<int>& out)
    {
        if (!rowHasInk_[y])
            return false;
        const std::uint16_t* f = down_.data() + static_cast<std::size_t>(y) * width_;
        const auto value = [&](int q) { return int(f[q]) * int(f[q]) + q * q; };
        int k = 0;
        envelope_[0] = 0;
        bounds_[0] = -1e30;
        bounds_[1] = 1e30;
        for (int q = 1; q < width_; ++q) {
            const auto meet = [&] {
                const int v = envelope_[k];
                return double(value(q) - value(v)) / (2.0 * (q - v));
            };
            double s = meet();
            while (s <= bounds_[k]) {
                --k;
                s = meet();
            }
            ++k;
            envelope_[k] = q;
            bounds_[k] = s;
            bounds_[k + 1] = 1e30;
        }
        k = 0;
        for (int q = 0; q < width_; ++q) {
            while (bounds_[k + 1] < q)
                ++k;
            const int v = envelope_[k];
            out[q] = (q - v) * (q - v) + int(f[v]) * int(f[v]);
        }
        return true;
    }

private:
    int width_;
    std::uint16_t cap_;
    std::vector<std::uint16_t> down_;
    std::vector<int> envelope_;
    std::vector<double> bounds_;
    std::vector<bool> rowHasInk_;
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
    std::vector<int> row(static_cast<std::size_t>(size.width()));
    const auto covered = [](const std::vector<unsigned char>& table, int d2) -> unsigned char {
        return d2 < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(d2)] : 0;
    };
    for (int y = 0; y < size.height(); ++y) {
        if (!distances.Row(y, row))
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
// the shadow fades over exactly that many pixels on each side.
void Blur(Plane& plane, QSize size, int blur)
{
    const int third = blur / 3;
    for (const int half : {third, third, blur - 2 * third})
        BoxBlur(plane, size, half);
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
    const int cast = rims + shadowBlur;
    const QPoint o = shadowOffset;
    return {std::max(rims, cast - o.x()), std::max(rims, cast - o.y()),
            std::max(rims, cast + o.x()), std::max(rims, cast + o.y())};
}

InkPlanes MakeInkPlanes(const QImage& textLayer, const SoftLook& look)
{
    InkPlanes planes;
    const QRect ink = InkBox(textLayer);
    const QMargins reach = look.Reach();
    const QMargins grown =
        ink.isNull()
            ? QMargins()
            : QMargins(std::max(0, reach.left() - ink.left()), std::max(0, reach.top() - ink.top()),
                       std::max(0, reach.right() - (textLayer.width() - 1 - ink.right())),
                       std::max(0, reach.bottom() - (textLayer.height() - 1 - ink.bottom())));
    planes.size = textLayer.size().grownBy(grown);
    planes.text = TextPlane(textLayer, planes.size, {grown.left(), grown.top()});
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
    InBands(height, target.sizeInBytes(), 1, [&](int first, int end) {
        std::vector<quint32> backdropRow(static_cast<std::size_t>(width));
        for (int y = first; y < end; ++y) {
            FillBackdropRow(backdropRow.data(), width, InFrameBand(y, height, backdrop), backdrop);
            auto* const out = reinterpret_cast<quint32*>(pixels + y * stride);
            const std::size_t at = static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                const std::size_t i = at + x;
                quint32 pixel = backdropRow[x];
                if (hasShadow && planes.shadowBeneathRims)
                    pixel = Over(shadow[planes.shadow[i]], pixel);
                if (hasOuter)
                    pixel = Over(outer[planes.outerRim[i]], pixel);
                if (hasInner)
                    pixel = Over(inner[planes.innerRim[i]], pixel);
                quint32 layer = colors.text ? text[planes.text[i]] : 0;
                if (hasShadow && !planes.shadowBeneathRims) {
                    layer = colors.text ? Over(layer, shadow[planes.shadow[i]])
                                        : shadow[planes.shadow[i] * (255 - planes.text[i]) / 255];
                }
                out[x] = Over(layer, pixel);
            }
        }
    });
}
