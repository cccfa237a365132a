#include "castshadow.h"

#include "pixelmath.h"

#include <QImage>
#include <algorithm>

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
    // Each pixel is read before it is written: rows are taken away from the
    // side the shadow falls to, and within a row likewise when it falls
    // straight across.
    const bool upwards = dy > 0;
    const bool leftwards = dy == 0 && dx > 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(color | 0xff000000u));
#endif
    const int left = reach.left();
    const int right = reach.right() + 1;
    for (int i = 0; i < reach.height(); ++i) {
        const int y = upwards ? reach.bottom() - i : reach.top() + i;
        auto* row = reinterpret_cast<quint32*>(layer.scanLine(y));
        // The row the shadow is cast from, its pixel for x at x - dx.
        const auto* from = reinterpret_cast<const quint32*>(layer.constScanLine(y - dy));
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
            const __m128i shadow = ByteMul4(opaque, AlphasOf4(Load4(four)));
            Store4(row + x, Over4(Load4(row + x), shadow));
#else
            for (int k = 0; k < 4; ++k)
                castOne(row[x + k], four[k]);
#endif
        }
        for (; x < right; ++x)
            castOne(row[x], from[x - dx]);
    }
}
