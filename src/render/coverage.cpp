#include "coverage.h"

#include "bands.h"
#include "bytetranspose.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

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

// The layer's rows, taken once before the bands begin: asking the image for
// a row to write may detach it, which two bands must not do at once.
class Rows
{
public:
    explicit Rows(QImage& layer) : bits_(layer.bits()), stride_(layer.bytesPerLine()) {}
    quint32* operator[](int y) const { return reinterpret_cast<quint32*>(bits_ + y * stride_); }

private:
    uchar* bits_;
    qsizetype stride_;
};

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

QRect MoveStraight(QImage& layer, std::vector<unsigned char>& plane)
{
    const int width = layer.width();
    const Rows rows(layer);
    return InkOfBands(layer, 1, [&](int first, int end, InkBounds& bounds) {
        for (int y = first; y < end; ++y) {
            unsigned char* out = plane.data() + static_cast<std::size_t>(y) * width;
            if (MoveRow(rows[y], width, out))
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
    const Rows layerRows(layer);
    const QRect ink = InkOfBands(layer, Strip, [&](int first, int end, InkBounds& bounds) {
        std::vector<unsigned char> strip(static_cast<std::size_t>(Strip) * width);
        for (int y0 = first; y0 < end; y0 += Strip) {
            const int rows = std::min(Strip, end - y0);
            for (int r = 0; r < rows; ++r) {
                unsigned char* out = strip.data() + static_cast<std::size_t>(r) * width;
                if (MoveRow(layerRows[y0 + r], width, out))
                    bounds.AddRow(out, width, y0 + r);
            }
            TurnBytes(strip.data(), width, width, rows, plane.data() + (height - y0 - rows),
                      height);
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
