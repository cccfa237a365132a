#pragma once

#include <QRgb>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Blends of premultiplied ARGB32 pixels, rounded as QPainter rounds them, so
// that a pass of our own gives the very pixels QPainter would.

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

// A pixel laid over another, as QPainter's SourceOver lays it.
inline quint32 Over(quint32 top, quint32 beneath)
{
    return top + ByteMul(beneath, 255 - (top >> 24));
}

// An opaque colour at every coverage.
inline std::array<quint32, 256> TintTable(QRgb color)
{
    std::array<quint32, 256> tint{};
    for (quint32 a = 0; a < 256; ++a)
        tint[a] = ByteMul(color | 0xff000000u, a);
    return tint;
}

#if defined(__SSE2__)
// The same four pixels at a time. Each pixel's factor (0 to 255) is in its
// own 32-bit lane.
inline __m128i ByteMul4(__m128i pixels, __m128i factors)
{
    // Each channel in a 16-bit lane of its own, the even channels (blue and
    // red) apart from the odd ones (green and alpha), each multiplied by its
    // pixel's factor; a product and its rounding stay below 65536.
    const __m128i evenMask = _mm_set1_epi32(0x00ff00ff);
    const __m128i factors16 = _mm_or_si128(factors, _mm_slli_epi32(factors, 16));
    // t + t / 256 + 128: shifted down by 8, it is t / 255 rounded.
    const auto rounded = [](__m128i t) {
        return _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80));
    };
    const __m128i even =
        _mm_srli_epi16(rounded(_mm_mullo_epi16(_mm_and_si128(pixels, evenMask), factors16)), 8);
    const __m128i odd = rounded(_mm_mullo_epi16(_mm_srli_epi16(pixels, 8), factors16));
    return _mm_or_si128(even, _mm_andnot_si128(evenMask, odd));
}

inline __m128i AlphasOf4(__m128i pixels)
{
    return _mm_srli_epi32(pixels, 24);
}

// Four pixels laid over four others.
inline __m128i Over4(__m128i top, __m128i beneath)
{
    const __m128i remaining = _mm_sub_epi32(_mm_set1_epi32(255), AlphasOf4(top));
    return _mm_add_epi8(top, ByteMul4(beneath, remaining));
}

inline __m128i Load4(const quint32* pixels)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
}

inline void Store4(quint32* pixels, __m128i value)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), value);
}
#endif
