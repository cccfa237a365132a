#include "dilation.h"

#include <QImage>
#include <algorithm>
#include <array>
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
    for (int x = Reach; x < n - Reach; ++x)
        widened[x] = std::max(
            {coverage[x - 2], coverage[x - 1], coverage[x], coverage[x + 1], coverage[x + 2]});
    for (int x = std::max(edge, n - Reach); x < n; ++x)
        widened[x] = windowMax(x);
}
} // namespace

void StampOutline(const QImage& layer, QImage& target, const QColor& color)
{
    const int w = std::min(layer.width(), target.width());
    const int h = std::min(layer.height(), target.height());
    if (w <= 0 || h <= 0)
        return;
    // Across the rows first: one byte a pixel.
    std::vector<uchar> across(static_cast<std::size_t>(w) * h);
    std::vector<uchar> coverage(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y)
        WidenedCoverage(reinterpret_cast<const quint32*>(layer.constScanLine(y)), coverage.data(),
                        across.data() + static_cast<std::size_t>(y) * w, w);

    // The colour at every coverage, premultiplied as the target stores it.
    std::array<quint32, 256> tint{};
    for (int a = 0; a < 256; ++a)
        tint[static_cast<std::size_t>(a)] =
            qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));

    // Then down the columns, whole rows at a time so the reads run along
    // memory, blending each finished row over the target at once.
    std::vector<uchar> rim(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        const int first = std::max(0, y - Reach);
        const int last = std::min(h - 1, y + Reach);
        std::copy_n(across.data() + static_cast<std::size_t>(first) * w, w, rim.data());
        for (int r = first + 1; r <= last; ++r) {
            const uchar* row = across.data() + static_cast<std::size_t>(r) * w;
            for (int x = 0; x < w; ++x)
                rim[static_cast<std::size_t>(x)] =
                    std::max(rim[static_cast<std::size_t>(x)], row[x]);
        }
        auto* out = reinterpret_cast<quint32*>(target.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint32 a = rim[static_cast<std::size_t>(x)];
            if (a == 255)
                out[x] = tint[255];
            else if (a != 0)
                out[x] = tint[a] + ByteMul(out[x], 255 - a);
        }
    }
}
