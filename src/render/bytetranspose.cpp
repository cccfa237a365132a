#include "bytetranspose.h"

#include "kernelpaths.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
#if defined(__SSE2__)
// Sixteen rows of sixteen bytes, r[i] row i, turned so that r[j] holds byte
// j of every row, row 0 first: four rounds, each interleaving the registers
// that differ in one bit of their index, from the highest bit down.
inline void Transpose16(__m128i (&r)[16])
{
    for (int bit = 8; bit >= 1; bit /= 2)
        for (int i = 0; i < 16; ++i)
            if ((i & bit) == 0) {
                const __m128i low = _mm_unpacklo_epi8(r[i], r[i + bit]);
                r[i + bit] = _mm_unpackhi_epi8(r[i], r[i + bit]);
                r[i] = low;
            }
}
#endif

// Byte (x, y) to to[x * toStride + y], or to height - 1 - y there when the
// rows are taken last first.
void Transpose(const unsigned char* from, qsizetype fromStride, int width, int height,
               unsigned char* to, qsizetype toStride, bool lastRowFirst)
{
    const auto column = [&](int y) { return lastRowFirst ? height - 1 - y : y; };
    const auto one = [&](int x, int y) { to[x * toStride + column(y)] = from[y * fromStride + x]; };
    int top = 0;
#if defined(__SSE2__)
    const int vectorRows = KernelPaths::Vector() ? height : 0;
    for (; top + 16 <= vectorRows; top += 16) {
        // Loaded in the order the plane's rows run, so each turned register
        // is a run of a row of the target.
        const qsizetype firstColumn = lastRowFirst ? height - 16 - top : top;
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            __m128i r[16];
            for (int i = 0; i < 16; ++i)
                r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                    from + (top + (lastRowFirst ? 15 - i : i)) * fromStride + x));
            Transpose16(r);
            for (int j = 0; j < 16; ++j)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + (x + j) * toStride + firstColumn),
                                 r[j]);
        }
        for (; x < width; ++x)
            for (int y = top; y < top + 16; ++y)
                one(x, y);
    }
#endif
    for (int y = top; y < height; ++y)
        for (int x = 0; x < width; ++x)
            one(x, y);
}
} // namespace

void TransposeBytes(const unsigned char* from, qsizetype fromStride, int width, int height,
                    unsigned char* to, qsizetype toStride)
{
    Transpose(from, fromStride, width, height, to, toStride, false);
}

void TurnBytes(const unsigned char* from, qsizetype fromStride, int width, int height,
               unsigned char* to, qsizetype toStride)
{
    Transpose(from, fromStride, width, height, to, toStride, true);
}
