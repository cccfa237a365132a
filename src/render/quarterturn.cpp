#include "quarterturn.h"

#include <QImage>
#include <algorithm>

void RotateQuarterTurn(const QImage& source, QImage& target)
{
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    // Only the part of the mapping that lands inside the target.
    const int width = std::min(sourceWidth, target.height());
    const int rowLimit = std::min(sourceHeight, target.width());
    const int rowOffset =
        sourceHeight - rowLimit; // source rows whose column lies past the right edge
    const qsizetype sourceStride = source.bytesPerLine() / 4;
    const qsizetype targetStride = target.bytesPerLine() / 4;
    const auto* from = reinterpret_cast<const quint32*>(source.constBits());
    auto* to = reinterpret_cast<quint32*>(target.bits());
    // Tiles keep both the rows read and the rows written in the cache.
    constexpr int Tile = 64;
    for (int y0 = rowOffset; y0 < sourceHeight; y0 += Tile) {
        const int y1 = std::min(y0 + Tile, sourceHeight);
        for (int x0 = 0; x0 < width; x0 += Tile) {
            const int x1 = std::min(x0 + Tile, width);
            for (int x = x0; x < x1; ++x) {
                quint32* row = to + x * targetStride;
                for (int y = y0; y < y1; ++y)
                    row[sourceHeight - 1 - y] = from[y * sourceStride + x];
            }
        }
    }
}
