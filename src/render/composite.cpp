#include "composite.h"

#include "bands.h"
#include "dilation.h"
#include "kernelpaths.h"
#include "pixelmath.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

// The frame is the pixels no further than its band from an edge: the rows
// along the top and the bottom whole; between them the rows are alike.
bool InFrameBand(int y, int height, const Backdrop& backdrop)
{
    return std::min(y, height - 1 - y) < backdrop.frameBand;
}

void FillBackdropRow(quint32* out, int width, bool inFrameBand, const Backdrop& backdrop)
{
    if (inFrameBand) {
        std::fill_n(out, width, backdrop.frame);
        return;
    }
    const int band = std::max(0, backdrop.frameBand);
    const int side = std::min(band, width);
    std::fill_n(out, side, backdrop.frame);
    std::fill(out + side, out + std::max(side, width - band), backdrop.background);
    std::fill(out + std::max(side, width - band), out + width, backdrop.frame);
}

namespace
{

// What lies over one row of the backdrop: the rim's coverage and the layer,
// each as far as it reaches across the picture.
struct RowSources {
    const quint32* backdrop;
    const uchar* rim;
    int rimWidth;
    const quint32* layer;
    int layerWidth;
};

// The backdrop, the rim's colour over it and the layer over both, as
// QPainter's SourceOver lays them.
quint32 ComposePixel(const RowSources& row, const std::array<quint32, 256>& tint, int x)
{
    quint32 pixel = row.backdrop[x];
    if (x < row.rimWidth && row.rim[x] != 0)
        pixel = Over(tint[row.rim[x]], pixel);
    if (x < row.layerWidth && row.layer[x] >> 24 != 0)
        pixel = Over(row.layer[x], pixel);
    return pixel;
}

// Past the caches a picture's rows are written with streaming stores, which
// do not read each line of the target in before writing over it.
constexpr qsizetype StreamingFrom = 8 * 1024 * 1024;

#if defined(__SSE2__)
// The same pixels four at a time. Most fours lie under opaque text, or in an
// empty layer with no rim or all rim, and need no blending; where glyph
// edges meet the rim's edges, they are blended in vectors. The rim's colour
// at no coverage lays nothing, at full coverage it hides the backdrop, and
// an empty layer lays nothing either.
[[gnu::always_inline]] inline __m128i ComposeFour(const RowSources& row,
                                                  const std::array<quint32, 256>& tint, int x)
{
    const quint32* const layer = row.layer + x;
    const quint32 any = layer[0] | layer[1] | layer[2] | layer[3];
    const quint32 all = layer[0] & layer[1] & layer[2] & layer[3];
    if (all >> 24 == 255)
        return Load4(layer);
    const uchar* const rim = row.rim + x;
    quint32 rim4;
    std::memcpy(&rim4, rim, sizeof rim4);
    __m128i beneath;
    if (rim4 == 0) {
        beneath = Load4(row.backdrop + x);
    } else if (rim4 == ~quint32{0}) {
        beneath = _mm_set1_epi32(static_cast<int>(tint[255]));
    } else {
        const auto tinted = [&](int i) { return static_cast<int>(tint[rim[i]]); };
        const __m128i rimColor = _mm_set_epi32(tinted(3), tinted(2), tinted(1), tinted(0));
        beneath = Over4(rimColor, Load4(row.backdrop + x));
    }
    return any >> 24 == 0 ? beneath : Over4(Load4(layer), beneath);
}

// Four pixels into the picture; past the caches with a streaming store, to an
// address a multiple of 16.
template <bool Streaming> void Put4(quint32* at, __m128i four)
{
    if constexpr (Streaming)
        _mm_stream_si128(reinterpret_cast<__m128i*>(at), four);
    else
        Store4(at, four);
}

// Sixteen pixels, told apart as the fours are but in vectors: a keystroke's
// picture is mostly empty layer with no rim, where a four at a time costs
// more than the fill it replaces.
template <bool Streaming>
[[gnu::always_inline]] inline void
ComposeSixteen(const RowSources& row, const std::array<quint32, 256>& tint, int x, quint32* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi32(-1);
    const quint32* const layer = row.layer + x;
    const __m128i l0 = Load4(layer), l1 = Load4(layer + 4), l2 = Load4(layer + 8),
                  l3 = Load4(layer + 12);
    const __m128i any = _mm_or_si128(_mm_or_si128(l0, l1), _mm_or_si128(l2, l3));
    const __m128i all = _mm_and_si128(_mm_and_si128(l0, l1), _mm_and_si128(l2, l3));
    const auto every = [](__m128i equal) { return _mm_movemask_epi8(equal) == 0xffff; };
    if (every(_mm_cmpeq_epi32(_mm_srli_epi32(all, 24), _mm_srli_epi32(ones, 24)))) {
        for (int i = 0; i < 16; i += 4)
            Put4<Streaming>(out + x + i, Load4(layer + i));
        return;
    }
    const __m128i rim = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.rim + x));
    if (every(_mm_cmpeq_epi32(_mm_srli_epi32(any, 24), zero))) {
        if (every(_mm_cmpeq_epi8(rim, zero))) {
            for (int i = 0; i < 16; i += 4)
                Put4<Streaming>(out + x + i, Load4(row.backdrop + x + i));
            return;
        }
        if (every(_mm_cmpeq_epi8(rim, ones))) {
            const __m128i full = _mm_set1_epi32(static_cast<int>(tint[255]));
            for (int i = 0; i < 16; i += 4)
                Put4<Streaming>(out + x + i, full);
            return;
        }
    }
    for (int i = 0; i < 16; i += 4)
        Put4<Streaming>(out + x + i, ComposeFour(row, tint, x + i));
}
#endif

// Makes a row of the picture in one sweep, straight into the target: where
// the rim and the layer both reach, many pixels at a time.
template <bool Streaming>
void ComposeRow(const RowSources& row, const std::array<quint32, 256>& tint, quint32* out,
                int width)
{
    int x = 0;
#if defined(__SSE2__)
    const int both = KernelPaths::Vector() ? std::min(row.rimWidth, row.layerWidth) : 0;
    if constexpr (Streaming) {
        for (; x < both && reinterpret_cast<quintptr>(out + x) % 16 != 0; ++x)
            out[x] = ComposePixel(row, tint, x);
    }
    for (; x + 16 <= both; x += 16)
        ComposeSixteen<Streaming>(row, tint, x, out);
    for (; x + 4 <= both; x += 4)
        Put4<Streaming>(out + x, ComposeFour(row, tint, x));
#endif
    for (; x < width; ++x)
        out[x] = ComposePixel(row, tint, x);
}

} // namespace

void ComposePicture(QImage& target, const Backdrop& backdrop, const QImage* silhouette,
                    QRgb rimColor, const QImage& layer, int rimReach)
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
            rim.emplace(*silhouette, first, rimReach);
        const int rimHeight = rim ? std::min(rim->Height(), height) : 0;
        // Rows with no rim are swept as rows of a rim of no coverage.
        const std::vector<uchar> noRim(static_cast<std::size_t>(width));
        // Made again only where the frame's band begins or ends.
        std::vector<quint32> backdropRow(static_cast<std::size_t>(width));
        std::optional<bool> backdropInBand;
        // Each row is finished while its sources are in the cache.
        for (int y = first; y < end; ++y) {
            const bool inBand = InFrameBand(y, height, backdrop);
            if (backdropInBand != inBand) {
                FillBackdropRow(backdropRow.data(), width, inBand, backdrop);
                backdropInBand = inBand;
            }
            const bool hasRim = y < rimHeight;
            const bool hasLayer = y < layerHeight;
            const RowSources row{backdropRow.data(), hasRim ? rim->Row(y) : noRim.data(),
                                 hasRim ? std::min(rim->Width(), width) : width,
                                 hasLayer ? reinterpret_cast<const quint32*>(layer.constScanLine(y))
                                          : nullptr,
                                 hasLayer ? layerWidth : 0};
            auto* const out = reinterpret_cast<quint32*>(pixels + y * stride);
            if (streaming)
                ComposeRow<true>(row, tint, out, width);
            else
                ComposeRow<false>(row, tint, out, width);
        }
#if defined(__SSE2__)
        // The streamed rows are in the picture before the band is done.
        if (streaming)
            _mm_sfence();
#endif
    });
}
