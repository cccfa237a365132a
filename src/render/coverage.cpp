#include "coverage.h"

#include "bands.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The smallest rectangle holding the coverage of the rows added to it.
class InkBounds
{
public:
    void AddRow(const unsigned char* coverage, int width, int y)
    {
        top_ = std::min(top_, y);
        bottom_ = std::max(bottom_, y);
        int first = 0;
        while (coverage[first] == 0)
            ++first;
        int last = width - 1;
        while (coverage[last] == 0)
            --last;
        left_ = std::min(left_, first);
        right_ = std::max(right_, last);
    }
    QRect Rect() const
    {
        return right_ < 0 ? QRect() : QRect(QPoint(left_, top_), QPoint(right_, bottom_));
    }

private:
    int left_ = INT_MAX, right_ = -1, top_ = INT_MAX, bottom_ = -1;
};

// One row's coverage into out, the row left transparent; whether it had any.
bool MoveRow(quint32* row, int width, unsigned char* out)
{
    unsigned char any = 0;
    for (int x = 0; x < width; ++x) {
        out[x] = static_cast<unsigned char>(row[x] >> 24);
        any |= out[x];
    }
    std::memset(row, 0, static_cast<std::size_t>(width) * sizeof *row);
    return any != 0;
}

quint32* RowOf(QImage& layer, int y)
{
    return reinterpret_cast<quint32*>(layer.scanLine(y));
}

// band(first, end, bounds) for two bands of rows at once; the rectangle
// holding the bounds of both.
template <typename Band> QRect InkOfBands(const QImage& layer, int step, Band band)
{
    std::array<QRect, 2> bandInk;
    InBands(layer.height(), layer.sizeInBytes(), step, [&](int first, int end) {
        InkBounds bounds;
        band(first, end, bounds);
        bandInk[first == 0 ? 0 : 1] = bounds.Rect();
    });
    return bandInk[0].united(bandInk[1]);
}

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

// A strip of rows of width bytes each, turned a quarter turn clockwise: byte
// x of strip row r goes to to[x * toStride + rows - 1 - r].
void TurnStrip(const unsigned char* strip, int width, int rows, unsigned char* to,
               qsizetype toStride)
{
    int x = 0;
#if defined(__SSE2__)
    if (rows == 16)
        for (; x + 16 <= width; x += 16) {
            // The last row first, so that each turned register runs as the
            // plane's row does.
            __m128i r[16];
            for (int i = 0; i < 16; ++i)
                r[i] =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(strip + (15 - i) * width + x));
            Transpose16(r);
            for (int j = 0; j < 16; ++j)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + (x + j) * toStride), r[j]);
        }
#endif
    for (; x < width; ++x)
        for (int r = 0; r < rows; ++r)
            to[x * toStride + rows - 1 - r] = strip[r * width + x];
}

QRect MoveStraight(QImage& layer, std::vector<unsigned char>& plane)
{
    const int width = layer.width();
    return InkOfBands(layer, 1, [&](int first, int end, InkBounds& bounds) {
        for (int y = first; y < end; ++y) {
            unsigned char* out = plane.data() + static_cast<std::size_t>(y) * width;
            if (MoveRow(RowOf(layer, y), width, out))
                bounds.AddRow(out, width, y);
        }
    });
}

QRect MoveTurned(QImage& layer, std::vector<unsigned char>& plane)
{
    const int width = layer.width();
    const int height = layer.height();
    // Strips of rows are read into the cache and turned from there, a whole
    // vector of each plane row at a time.
    constexpr int Strip = 16;
    const QRect ink = InkOfBands(layer, Strip, [&](int first, int end, InkBounds& bounds) {
        std::vector<unsigned char> strip(static_cast<std::size_t>(Strip) * width);
        for (int y0 = first; y0 < end; y0 += Strip) {
            const int rows = std::min(Strip, end - y0);
            for (int r = 0; r < rows; ++r) {
                unsigned char* out = strip.data() + static_cast<std::size_t>(r) * width;
                if (MoveRow(RowOf(layer, y0 + r), width, out))
                    bounds.AddRow(out, width, y0 + r);
            }
            TurnStrip(strip.data(), width, rows, plane.data() + (height - y0 - rows), height);
        }
    });
    if (ink.isNull())
        return ink;
    return QRect(QPoint(height - 1 - ink.bottom(), ink.left()),
                 QPoint(height - 1 - ink.top(), ink.right()));
}
} // namespace

QRect MoveCoverage(QImage& layer, CoverageTurn turn, std::vector<unsigned char>& plane)
{
    plane.resize(static_cast<std::size_t>(layer.width()) * layer.height());
    return turn == CoverageTurn::None ? MoveStraight(layer, plane) : MoveTurned(layer, plane);
}
