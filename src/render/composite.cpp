#include "composite.h"

#include "dilation.h"
#include "pixelmath.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
// The frame is the pixels no further than its band from an edge.
void FillBackdropRow(quint32* out, int width, int y, int height, const Backdrop& backdrop)
{
    const int band = std::max(0, backdrop.frameBand);
    if (std::min(y, height - 1 - y) < band) {
        std::fill_n(out, width, backdrop.frame);
        return;
    }
    const int side = std::min(band, width);
    std::fill_n(out, side, backdrop.frame);
    std::fill(out + side, out + std::max(side, width - band), backdrop.background);
    std::fill(out + std::max(side, width - band), out + width, backdrop.frame);
}

// The bottom-up layers of one picture row: its backdrop, the rim's coverage
// and the layer, each as far as it reaches.
struct RowSources {
    const quint32* backdrop;
    const uchar* rim; // null where the rim does not reach this row
    int rimWidth;
    const quint32* layer; // null where the layer does not reach this row
    int layerWidth;
    const std::array<quint32, 256>& tint;
};

// One pixel from the bottom up, as QPainter's SourceOver lays each layer.
quint32 MakePixel(const RowSources& row, int x)
{
    quint32 out = row.backdrop[x];
    const uchar rim = row.rim && x < row.rimWidth ? row.rim[x] : 0;
    if (rim != 0)
        out = Over(row.tint[rim], out);
    const quint32 layer = row.layer && x < row.layerWidth ? row.layer[x] : 0;
    const quint32 alpha = layer >> 24;
    if (alpha == 255)
        return layer;
    return alpha != 0 ? Over(layer, out) : out;
}

// Makes a row of the picture in one pass. Most of a text picture is runs of
// four pixels with no rim and an empty layer, or wholly inside the rim, or
// under an opaque layer: those need no blending. A large picture is streamed
// past the cache, so its lines are not read before they are overwritten.
void MakeRow(const RowSources& row, quint32* out, int width, bool stream)
{
    int x = 0;
#if defined(__SSE2__)
    const int whole =
        std::min({width, row.rim ? row.rimWidth : width, row.layer ? row.layerWidth : width});
    if (stream)
        for (; x < whole && (reinterpret_cast<quintptr>(out + x) & 15) != 0; ++x)
            out[x] = MakePixel(row, x);
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(255);
    const __m128i insideRim = _mm_set1_epi32(static_cast<int>(row.tint[255]));
    for (; x + 4 <= whole; x += 4) {
        std::uint32_t rim = 0;
        if (row.rim)
            std::memcpy(&rim, row.rim + x, sizeof rim);
        const __m128i layer = row.layer ? Load4(row.layer + x) : zero;
        const __m128i alphas = AlphasOf4(layer);
        __m128i made;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, opaque)) == 0xFFFF) {
            made = layer;
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF &&
                   (rim == 0 || rim == 0xFFFFFFFFu)) {
            made = rim == 0 ? Load4(row.backdrop + x) : insideRim;
        } else {
            alignas(16) quint32 four[4];
            for (int i = 0; i < 4; ++i)
                four[i] = MakePixel(row, x + i);
            made = _mm_load_si128(reinterpret_cast<const __m128i*>(four));
        }
        if (stream)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), made);
        else
            Store4(out + x, made);
    }
#else
    (void)stream;
#endif
    for (; x < width; ++x)
        out[x] = MakePixel(row, x);
}

// Pictures larger than this are written past the cache: the next render's
// rows would have pushed them out of it before anyone reads them.
constexpr qsizetype StreamFromBytes = 8 * 1024 * 1024;
} // namespace

void ComposePicture(QImage& target, const Backdrop& backdrop, const QImage* silhouette,
                    QRgb rimColor, const QImage& layer)
{
    const int width = target.width();
    const int height = target.height();
    std::optional<OutlineRim> rim;
    if (silhouette)
        rim.emplace(*silhouette);
    const std::array<quint32, 256> tint = TintTable(rimColor);
    const int rimWidth = rim ? std::min(rim->Width(), width) : 0;
    const int rimHeight = rim ? std::min(rim->Height(), height) : 0;
    const int layerWidth = std::min(layer.width(), width);
    const int layerHeight = std::min(layer.height(), height);
    // The backdrop of the frame's rows and of the rows between them, made once.
    std::vector<quint32> bandRow(static_cast<std::size_t>(width));
    std::vector<quint32> middleRow(static_cast<std::size_t>(width));
    FillBackdropRow(bandRow.data(), width, 0, std::max(height, 1), backdrop);
    if (height > 2 * std::max(0, backdrop.frameBand))
        FillBackdropRow(middleRow.data(), width, backdrop.frameBand, height, backdrop);
    const bool stream = target.sizeInBytes() >= StreamFromBytes;
    for (int y = 0; y < height; ++y) {
        const bool inBand = std::min(y, height - 1 - y) < std::max(0, backdrop.frameBand);
        const RowSources row{
            inBand ? bandRow.data() : middleRow.data(),
            y < rimHeight ? rim->Row(y) : nullptr,
            rimWidth,
            y < layerHeight ? reinterpret_cast<const quint32*>(layer.constScanLine(y)) : nullptr,
            layerWidth,
            tint};
        MakeRow(row, reinterpret_cast<quint32*>(target.scanLine(y)), width, stream);
    }
#if defined(__SSE2__)
    if (stream)
        _mm_sfence(); // the streamed stores are seen before the picture is used
#endif
}
