#include "composite.h"

#include "bands.h"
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

// Blends the colours of a row of rim coverage over a row of the target.
// Most of a picture lies wholly outside the rim or wholly inside it, so eight
// pixels at a time are skipped or filled without blending.
void BlendRimRow(const uchar* rim, const std::array<quint32, 256>& tint, quint32* out, int n)
{
    const auto blendOne = [&](int x) {
        if (rim[x] != 0)
            out[x] = Over(tint[rim[x]], out[x]);
    };
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, rim + x, sizeof eight);
        if (eight == 0)
            continue;
        if (eight == ~std::uint64_t{0}) {
            std::fill_n(out + x, 8, tint[255]);
            continue;
        }
        for (int i = x; i < x + 8; ++i)
            blendOne(i);
    }
    for (; x < n; ++x)
        blendOne(x);
}

// Lays a row of a premultiplied layer over a row of the target, as
// QPainter's SourceOver does; runs of four empty or four opaque pixels need
// no blending.
void LayRowOver(const quint32* layer, quint32* out, int n)
{
    const auto layOne = [&](int x) {
        const quint32 alpha = layer[x] >> 24;
        if (alpha == 255)
            out[x] = layer[x];
        else if (alpha != 0)
            out[x] = Over(layer[x], out[x]);
    };
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const quint32 any = layer[x] | layer[x + 1] | layer[x + 2] | layer[x + 3];
        if (any >> 24 == 0)
            continue;
        const quint32 all = layer[x] & layer[x + 1] & layer[x + 2] & layer[x + 3];
        if (all >> 24 == 255) {
            std::copy_n(layer + x, 4, out + x);
            continue;
        }
        for (int i = x; i < x + 4; ++i)
            layOne(i);
    }
    for (; x < n; ++x)
        layOne(x);
}

// Past the caches a picture's rows are written with streaming stores, which
// do not read each line of the target in before writing over it: each row is
// made in a buffer that stays in the cache, then sent on whole.
constexpr qsizetype StreamingFrom = 8 * 1024 * 1024;

void StreamRow(const quint32* row, quint32* out, int n)
{
#if defined(__SSE2__)
    int x = 0;
    for (; x < n && reinterpret_cast<quintptr>(out + x) % 16 != 0; ++x)
        out[x] = row[x];
    for (; x + 4 <= n; x += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), Load4(row + x));
    std::copy(row + x, row + n, out + x);
    _mm_sfence();
#else
    std::copy_n(row, n, out);
#endif
}

} // namespace

void ComposePicture(QImage& target, const Backdrop& backdrop, const QImage* silhouette,
                    QRgb rimColor, const QImage& layer)
{
    const int width = target.width();
    const int height = target.height();
    const std::array<quint32, 256> tint = TintTable(rimColor);
    const int layerWidth = std::min(layer.width(), width);
    const int layerHeight = std::min(layer.height(), height);
    const bool streaming = target.sizeInBytes() >= StreamingFrom;
    // Row addresses from one detached pointer: scanLine() of a shared picture
    // would detach it on both threads at once.
    uchar* const pixels = target.bits();
    const qsizetype stride = target.bytesPerLine();
    // Every row is made from the rows round it in the sources alone, so the
    // bands need nothing of each other.
    InBands(height, target.sizeInBytes(), 1, [&](int first, int end) {
        std::optional<OutlineRim> rim;
        if (silhouette)
            rim.emplace(*silhouette, first);
        const int rimWidth = rim ? std::min(rim->Width(), width) : 0;
        const int rimHeight = rim ? std::min(rim->Height(), height) : 0;
        std::vector<quint32> rowBuffer(streaming ? static_cast<std::size_t>(width) : 0);
        // Each row is finished while it is in the cache.
        for (int y = first; y < end; ++y) {
            auto* const row = reinterpret_cast<quint32*>(pixels + y * stride);
            quint32* const out = streaming ? rowBuffer.data() : row;
            FillBackdropRow(out, width, y, height, backdrop);
            if (y < rimHeight)
                BlendRimRow(rim->Row(y), tint, out, rimWidth);
            if (y < layerHeight)
                LayRowOver(reinterpret_cast<const quint32*>(layer.constScanLine(y)), out,
                           layerWidth);
            if (streaming)
                StreamRow(out, row, width);
        }
    });
}
