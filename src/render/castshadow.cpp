#include "castshadow.h"

#include "pixelmath.h"

#include <QImage>
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
#if defined(__SSE2__)
// x * a / 255 on each 16-bit lane, rounded as ByteMul rounds.
inline __m128i LaneMul(__m128i x, __m128i a)
{
    const __m128i t = _mm_mullo_epi16(x, a);
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
}

// Each pixel's alpha in all four of its 16-bit lanes, for the two pixels in
// the low (or high) half of four.
inline __m128i AlphaLanes(__m128i alphas32, bool high)
{
    const __m128i pair =
        high ? _mm_unpackhi_epi32(alphas32, alphas32) : _mm_unpacklo_epi32(alphas32, alphas32);
    return _mm_or_si128(pair, _mm_slli_epi32(pair, 16));
}

// Four pixels of a row: the shadow, the colour at the coverage of the four
// pixels it is cast from, laid beneath what the row holds.
inline void CastFour(quint32* row, const quint32* from, __m128i color16)
{
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i coverage = _mm_srli_epi32(source, 24);
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    const __m128i remaining = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(pixels, 24));
    __m128i halves[2];
    for (int h = 0; h < 2; ++h) {
        const bool high = h == 1;
        const __m128i shadow = LaneMul(color16, AlphaLanes(coverage, high));
        halves[h] = LaneMul(shadow, AlphaLanes(remaining, high));
    }
    const __m128i beneath = _mm_packus_epi16(halves[0], halves[1]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_add_epi8(pixels, beneath));
}
#endif
} // namespace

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
#if defined(__SSE2__)
    const __m128i color16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color | 0xff000000u)),
                                              _mm_setzero_si128());
#endif
    const bool leftwards = dy == 0 && dx > 0;
    const int left = reach.left();
    const int right = reach.right() + 1;
    for (int i = 0; i < reach.height(); ++i) {
        const int y = upwards ? reach.bottom() - i : reach.top() + i;
        auto* row = reinterpret_cast<quint32*>(layer.scanLine(y));
        const auto* from = reinterpret_cast<const quint32*>(layer.constScanLine(y - dy)) - dx;
        if (leftwards) {
            for (int x = right - 1; x >= left; --x)
                castOne(row[x], from[x]);
            continue;
        }
        // Most of a layer is empty: four pixels with nothing to cast are
        // passed over at once.
        int x = left;
        for (; x + 4 <= right; x += 4) {
            if (((from[x] | from[x + 1] | from[x + 2] | from[x + 3]) >> 24) == 0)
                continue;
#if defined(__SSE2__)
            CastFour(row + x, from + x, color16);
#else
            for (int k = x; k < x + 4; ++k)
                castOne(row[k], from[k]);
#endif
        }
        for (; x < right; ++x)
            castOne(row[x], from[x]);
    }
}
