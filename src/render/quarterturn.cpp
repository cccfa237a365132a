#include "quarterturn.h"

#include "bands.h"
#include "kernelpaths.h"

#include <QImage>
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
#if defined(__SSE2__)
// One 4 x 4 block of TurnBlockColumn in four vectors.
inline void TurnBlockVector(const quint32* s, qsizetype fromStride, quint32* d, qsizetype toStride)
{
    __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + fromStride));
    __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * fromStride));
    __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * fromStride));
    // After the transpose, register i holds source column i from the top
    // down; the turn wants it from the bottom up, so the rows are taken
    // in reverse.
    const __m128i t0 = _mm_unpacklo_epi32(r3, r2);
    const __m128i t1 = _mm_unpacklo_epi32(r1, r0);
    const __m128i t2 = _mm_unpackhi_epi32(r3, r2);
    const __m128i t3 = _mm_unpackhi_epi32(r1, r0);
    r0 = _mm_unpacklo_epi64(t0, t1);
    r1 = _mm_unpackhi_epi64(t0, t1);
    r2 = _mm_unpacklo_epi64(t2, t3);
    r3 = _mm_unpackhi_epi64(t2, t3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), r0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + toStride), r1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * toStride), r2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * toStride), r3);
}
#endif

// Turns a column of 4 x 4 blocks, four source columns wide, from the source
// pixel s downwards: target rows d, d + toStride, ... receive the source
// columns bottom to top, so each block lands 4 pixels left of the one above.
inline void TurnBlockColumn(const quint32* s, qsizetype fromStride, quint32* d, qsizetype toStride,
                            int blocks)
{
#if defined(__SSE2__)
    const bool vector = KernelPaths::Vector();
#endif
    for (int b = 0; b < blocks; ++b, s += 4 * fromStride, d -= 4) {
#if defined(__SSE2__)
        if (vector) {
            TurnBlockVector(s, fromStride, d, toStride);
            continue;
        }
#endif
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                d[i * toStride + 3 - j] = s[j * fromStride + i];
    }
}

void Turn(const QImage& source, QImage& target, QImage* sourceToFill, QRgb fill)
{
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    // Only the part of the mapping that lands inside the target: source
    // columns past its height, and rows whose column lies past its right
    // edge, are dropped.
    const int width = std::min(sourceWidth, target.height());
    const int firstRow = sourceHeight - std::min(sourceHeight, target.width());
    const qsizetype fromStride = source.bytesPerLine() / 4;
    const qsizetype toStride = target.bytesPerLine() / 4;
    auto* moved = sourceToFill ? reinterpret_cast<quint32*>(sourceToFill->bits()) : nullptr;
    const auto* from = moved ? moved : reinterpret_cast<const quint32*>(source.constBits());
    auto* to = reinterpret_cast<quint32*>(target.bits());
    const auto turnOne = [&](int x, int y) {
        to[x * toStride + sourceHeight - 1 - y] = from[y * fromStride + x];
    };
    // Tiles keep both the rows read and the rows written in the cache; inside
    // a tile, 4 x 4 blocks move as whole vectors. Bands of whole tile rows
    // write columns of their own.
    constexpr int Tile = 64;
    const int rows = sourceHeight - firstRow;
    InBands(rows, target.sizeInBytes(), Tile, [&](int firstBandRow, int endBandRow) {
        for (int y0 = firstRow + firstBandRow; y0 < firstRow + endBandRow; y0 += Tile) {
            const int y1 = std::min(y0 + Tile, firstRow + endBandRow);
            const int blockRows = y0 + (y1 - y0) / 4 * 4;
            for (int x0 = 0; x0 < width; x0 += Tile) {
                const int x1 = std::min(x0 + Tile, width);
#if defined(__SSE2__)
                // The next tile's rows are fetched while this one turns: the turn
                // waits on memory, not on its arithmetic.
                if (x1 < width)
                    for (int y = y0; y < y1; ++y)
                        for (int x = x1; x < std::min(x1 + Tile, width); x += 16)
                            _mm_prefetch(reinterpret_cast<const char*>(from + y * fromStride + x),
                                         _MM_HINT_T0);
#endif
                const int blockColumns = x0 + (x1 - x0) / 4 * 4;
                for (int x = x0; x < blockColumns; x += 4)
                    TurnBlockColumn(from + y0 * fromStride + x, fromStride,
                                    to + x * toStride + (sourceHeight - 4 - y0), toStride,
                                    (blockRows - y0) / 4);
                for (int x = blockColumns; x < x1; ++x)
                    for (int y = y0; y < y1; ++y)
                        turnOne(x, y);
                for (int x = x0; x < blockColumns; ++x)
                    for (int y = blockRows; y < y1; ++y)
                        turnOne(x, y);
                // While the tile's rows are still in the cache.
                if (sourceToFill)
                    for (int y = y0; y < y1; ++y)
                        std::fill(moved + y * fromStride + x0, moved + y * fromStride + x1, fill);
            }
        }
    });
    if (sourceToFill && (firstRow > 0 || width < sourceWidth)) {
        // What was dropped was not read in tiles: fill it as it is.
        QImage& rest = *sourceToFill;
        for (int y = 0; y < sourceHeight; ++y) {
            auto* row = reinterpret_cast<quint32*>(rest.scanLine(y));
            std::fill(row + (y < firstRow ? 0 : width), row + sourceWidth, fill);
        }
    }
}
} // namespace

void RotateQuarterTurn(const QImage& source, QImage& target)
{
    Turn(source, target, nullptr, 0);
}

void MoveQuarterTurn(QImage& source, QImage& target, QRgb fill)
{
    Turn(source, target, &source, fill);
}
