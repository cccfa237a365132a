#include "castshadow.h"

#include "bands.h"
#include "kernelpaths.h"
#include "pixelmath.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <vector>

void CastShadow(QImage& layer, QPoint offset, const QRect& area, QRgb color)
{
    const QRect bounds = layer.rect();
    // Only where both the shadow's pixel and the pixel it is cast from lie on
    // the layer.
    const QRect reach = area.intersected(bounds).intersected(bounds.translated(offset));
    if (reach.isEmpty())
        return;
    const std::array<quint32, 256> tint = TintTable(color);
    const auto castOne = [&](quint32& pixel, quint32 from) {
        const quint32 coverage = from >> 24;
        if (coverage != 0)
            pixel = Over(pixel, tint[coverage]);
    };
    const int dx = offset.x();
    const int dy = offset.y();
    const int width = layer.width();
    const qsizetype stride = layer.bytesPerLine() / 4;
    // Row addresses from one detached pointer, for both bands.
    auto* const pixels = reinterpret_cast<quint32*>(layer.bits());
    // Every pixel is cast from the drawing as it was before the pass. Within a
    // band, rows are taken away from the side the shadow falls to, and within
    // a row likewise when it falls straight across, so each pixel is read
    // before it is written. The rows one band casts from the other's are
    // kept aside before either begins.
    const bool upwards = dy > 0;
    const bool leftwards = dy == 0 && dx > 0;
    int split = BandSplit(reach.height(), layer.sizeInBytes(), 1);
    if (split <= std::abs(dy))
        split = 0;
    const int middle = reach.top() + split;
    const int keptFirst = upwards ? middle - dy : middle;
    const int keptCount = split > 0 ? std::abs(dy) : 0;
    std::vector<quint32> kept(static_cast<std::size_t>(keptCount) * width);
    for (int r = 0; r < keptCount; ++r)
        std::copy_n(pixels + (keptFirst + r) * stride, width, kept.data() + r * width);
    const auto castFrom = [&](int y) -> const quint32* {
        const int r = y - dy;
        if (r >= keptFirst && r < keptFirst + keptCount)
            return kept.data() + (r - keptFirst) * width;
        return pixels + r * stride;
    };
#if defined(__SSE2__)
    const bool vector = KernelPaths::Vector();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(color | 0xff000000u));
#endif
    const int left = reach.left();
    const int right = reach.right() + 1;
    RunBands(reach.height(), split, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            const int y = upwards ? reach.top() + (end - 1 - (i - first)) : reach.top() + i;
            quint32* const row = pixels + y * stride;
            // The row the shadow is cast from, its pixel for x at x - dx.
            const quint32* const from = castFrom(y);
            if (leftwards) {
                for (int x = right - 1; x >= left; --x)
                    castOne(row[x], from[x - dx]);
                continue;
            }
            // Most of a layer is empty: four pixels with nothing to cast are
            // passed over at once.
            int x = left;
            for (; x + 4 <= right; x += 4) {
                const quint32* four = from + (x - dx);
                if (((four[0] | four[1] | four[2] | four[3]) >> 24) == 0)
                    continue;
#if defined(__SSE2__)
                if (vector) {
                    const __m128i shadow = ByteMul4(opaque, AlphasOf4(Load4(four)));
                    Store4(row + x, Over4(Load4(row + x), shadow));
                    continue;
                }
#endif
                for (int k = 0; k < 4; ++k)
                    castOne(row[x + k], four[k]);
            }
            for (; x < right; ++x)
                castOne(row[x], from[x - dx]);
        }
    });
}
