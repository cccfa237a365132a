#include "dilation.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr int Reach = 2;

// x * a / 255 on each of the four 8-bit channels of a pixel at once.
inline quint32 ByteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// The coverage of a row of premultiplied pixels, widened to the maximum over
// a window of 2 * Reach + 1.
void WidenedCoverage(const quint32* pixels, uchar* coverage, uchar* widened, int n)
{
    for (int x = 0; x < n; ++x)
        coverage[x] = static_cast<uchar>(pixels[x] >> 24);
    const auto windowMax = [&](int x) {
        uchar m = 0;
        for (int j = std::max(0, x - Reach); j <= std::min(n - 1, x + Reach); ++j)
            m = std::max(m, coverage[j]);
        return m;
    };
    const int edge = std::min(n, Reach);
    for (int x = 0; x < edge; ++x)
        widened[x] = windowMax(x);
    // Pairwise, so the compiler turns it into byte-vector maxima.
    for (int x = Reach; x < n - Reach; ++x) {
        const uchar left = std::max(coverage[x - 2], coverage[x - 1]);
        const uchar middle = std::max(coverage[x], coverage[x + 1]);
        widened[x] = std::max(std::max(left, middle), coverage[x + 2]);
    }
    for (int x = std::max(edge, n - Reach); x < n; ++x)
        widened[x] = windowMax(x);
}

// Blends the colours of a row of rim coverage over a row of the target.
// Most of a picture lies wholly outside the rim or wholly inside it, so eight
// pixels at a time are skipped or filled without blending.
void BlendRimRow(const uchar* rim, const std::array<quint32, 256>& tint, quint32* out, int n)
{
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, rim + x, sizeof eight);
        if (eight == 0)
            continue;
        if (eight == ~std::uint64_t{0}) {
            std::fill_n(out + x, 8, tint[255]);
            continue;
        }
        for (int i = x; i < x + 8; ++i)
            if (rim[i] != 0)
                out[i] = tint[rim[i]] + ByteMul(out[i], 255u - rim[i]);
    }
    for (; x < n; ++x)
        if (rim[x] != 0)
            out[x] = tint[rim[x]] + ByteMul(out[x], 255u - rim[x]);
}

// Lays a row of a premultiplied layer over a row of the target, as
// QPainter's SourceOver does; runs of four empty or four opaque pixels need
// no blending.
void LayRowOver(const quint32* layer, quint32* out, int n)
{
    const auto layOne = [&](int x) {
        const quint32 alpha = layer[x] >> 24;
        if (alpha == 255)
            out[x] = layer[x];
        else if (alpha != 0)
            out[x] = layer[x] + ByteMul(out[x], 255 - alpha);
    };
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const quint32 any = layer[x] | layer[x + 1] | layer[x + 2] | layer[x + 3];
        if (any >> 24 == 0)
            continue;
        const quint32 all = layer[x] & layer[x + 1] & layer[x + 2] & layer[x + 3];
        if (all >> 24 == 255) {
            std::copy_n(layer + x, 4, out + x);
            continue;
        }
        for (int i = x; i < x + 4; ++i)
            layOne(i);
    }
    for (; x < n; ++x)
        layOne(x);
}
} // namespace

void StampOutline(const QImage& silhouette, QImage& target, const QColor& color,
                  const QImage* above)
{
    const int w = std::max(0, std::min(silhouette.width(), target.width()));
    const int h = std::max(0, std::min(silhouette.height(), target.height()));
    const int aboveWidth = above ? std::min(above->width(), target.width()) : 0;
    const int aboveHeight = above ? std::min(above->height(), target.height()) : 0;

    // The colour at every coverage, premultiplied as the target stores it.
    std::array<quint32, 256> tint{};
    for (int a = 0; a < 256; ++a)
        tint[static_cast<std::size_t>(a)] =
            qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));

    // Across the rows first, one byte a pixel, into a ring of the rows that
    // the window down the columns needs: the widened rows stay in the cache
    // and are made just before their first use.
    constexpr int Window = 2 * Reach + 1;
    const auto width = static_cast<std::size_t>(w);
    std::vector<uchar> across(width * Window);
    std::vector<uchar> coverage(width);
    const auto acrossRow = [&](int r) { return across.data() + (r % Window) * width; };
    const auto widenRow = [&](int r) {
        WidenedCoverage(reinterpret_cast<const quint32*>(silhouette.constScanLine(r)),
                        coverage.data(), acrossRow(r), w);
    };
    for (int r = 0; r < std::min(h, Reach); ++r)
        widenRow(r);

    // Then down the columns, whole rows at a time so the reads run along
    // memory, blending each finished row over the target at once, and the
    // layer above over it while the row is still in the cache.
    std::vector<uchar> rim(width);
    for (int y = 0; y < std::max(h, aboveHeight); ++y) {
        auto* out = reinterpret_cast<quint32*>(target.scanLine(y));
        if (y < h) {
            if (y + Reach < h)
                widenRow(y + Reach);
            const int first = std::max(0, y - Reach);
            const int last = std::min(h - 1, y + Reach);
            std::copy_n(acrossRow(first), w, rim.data());
            for (int r = first + 1; r <= last; ++r) {
                const uchar* row = acrossRow(r);
                for (std::size_t x = 0; x < width; ++x)
                    rim[x] = std::max(rim[x], row[x]);
            }
            BlendRimRow(rim.data(), tint, out, w);
        }
        if (y < aboveHeight)
            LayRowOver(reinterpret_cast<const quint32*>(above->constScanLine(y)), out, aboveWidth);
    }
}
