#include "resample.h"

#include "bands.h"
#include "kernelpaths.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The plane moved by offset, what moves past its edge dropped, then its
// blocks of factor x factor pixels, each their mean: each row of blocks
// summed down its columns, then across each block; two bands at once.
Plane ReducedMoved(const Plane& plane, QSize size, QPoint offset, int factor, QPoint lead,
                   QSize small)
{
    Plane reduced(static_cast<std::size_t>(small.width()) * small.height());
    const int w = size.width();
    const int h = size.height();
    // The moved plane's columns that come from the plane.
    const int firstColumn = std::max(0, offset.x());
    const int endColumn = std::min(w, w + offset.x());
    InBands(small.height(), static_cast<qsizetype>(plane.size()), 1, [&](int first, int end) {
        // Locals: a sum stored may be any captured integer.
        const int n = w;
        const int begin = firstColumn;
        const int stop = endColumn;
        const int dx = offset.x();
        std::vector<int> sumsDown(static_cast<std::size_t>(n));
        int* const columns = sumsDown.data();
        for (int sy = first; sy < end; ++sy) {
            std::fill_n(columns, n, 0);
            const int top = sy * factor - lead.y();
            for (int y = std::max(0, top); y < std::min(top + factor, h); ++y) {
                const int from = y - offset.y();
                if (from < 0 || from >= h)
                    continue;
                const unsigned char* row = plane.data() + static_cast<std::size_t>(from) * n;
                for (int x = begin; x < stop; ++x)
                    columns[x] += row[x - dx];
            }
            unsigned char* out = reduced.data() + static_cast<std::size_t>(sy) * small.width();
            const int area = factor * factor;
            for (int sx = 0; sx < small.width(); ++sx) {
                const int left = sx * factor - lead.x();
                const int sum = std::accumulate(columns + std::max(0, left),
                                                columns + std::min(left + factor, n), 0);
                out[sx] = static_cast<unsigned char>((sum + area / 2) / area);
            }
        }
    });
    return reduced;
}

namespace
{
#if defined(__SSE2__)
// (a upper + b lower + 2^15) / 2^16 for each of the first n / 16 * 16 pixels,
// a and b in 256ths of a byte and upper + lower = 256, sixteen at a time:
// the products, up to 24 bits, are made of their 16-bit halves. Returns the
// pixels done.
int Interpolated16(const std::uint16_t* a, const std::uint16_t* b, std::uint32_t upper,
                   std::uint32_t lower, int n, unsigned char* out)
{
    const __m128i u = _mm_set1_epi16(static_cast<short>(upper));
    const __m128i l = _mm_set1_epi16(static_cast<short>(lower));
    const __m128i half = _mm_set1_epi32(1 << 15);
    const auto eight = [&](int x) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i aLow = _mm_mullo_epi16(va, u), aHigh = _mm_mulhi_epu16(va, u);
        const __m128i bLow = _mm_mullo_epi16(vb, l), bHigh = _mm_mulhi_epu16(vb, l);
        const auto sum = [&](__m128i aProducts, __m128i bProducts) {
            return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(aProducts, bProducts), half), 16);
        };
        return _mm_packs_epi32(
            sum(_mm_unpacklo_epi16(aLow, aHigh), _mm_unpacklo_epi16(bLow, bHigh)),
            sum(_mm_unpackhi_epi16(aLow, aHigh), _mm_unpackhi_epi16(bLow, bHigh)));
    };
    int x = 0;
    for (; x + 16 <= n; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(eight(x), eight(x + 8)));
    return x;
}
#endif

// A reduced row interpolated across to the full width, in 256ths of a byte:
// each pixel between the two blocks whose centres lie either side of its own.
// The centres move on by a whole block every factor pixels, so the pixels of
// one phase (x mod factor) share their weight and take neighbouring blocks:
// each phase is made as one run, then laid among the others.
class AcrossInterpolation
{
public:
    AcrossInterpolation(int factor, int lead, int smallWidth, int width)
        : factor_(factor), lead_(lead), width_(width),
          padded_(static_cast<std::size_t>(smallWidth) + 2),
          phase_(static_cast<std::size_t>(smallWidth))
    {
    }

    void Row(const unsigned char* reduced, std::uint16_t* across)
    {
        // The end blocks are repeated past each end, where a pixel's centre
        // lies beyond theirs and takes their value alone.
        const int blocks = static_cast<int>(phase_.size());
        padded_.front() = reduced[0];
        std::copy_n(reduced, blocks, padded_.begin() + 1);
        padded_.back() = reduced[blocks - 1];
        std::uint16_t* const phase = phase_.data();
        for (int k = 0; k < factor_; ++k) {
            // The pixel's centre, less its block's first pixel's, less half
            // a block, in 256ths of a block: from -128 up to below 128.
            const int at = ((2 * k + 1) * 256) / (2 * factor_) - 128;
            const int weight = at & 255;
            // The first pixel of the phase, and its block.
            int x = k - lead_;
            int block = 0;
            if (x < 0) {
                x += factor_;
                block = 1;
            }
            if (x >= width_)
                continue;
            const unsigned char* left = padded_.data() + 1 + (at >> 8) + block;
            const int count = (width_ - x + factor_ - 1) / factor_;
            for (int j = 0; j < count; ++j)
                phase[j] =
                    static_cast<std::uint16_t>(left[j] * (256 - weight) + left[j + 1] * weight);
            for (int j = 0; j < count; ++j)
                across[x + factor_ * j] = phase[j];
        }
    }

private:
    int factor_;
    int lead_;
    int width_;
    std::vector<unsigned char> padded_;
    std::vector<std::uint16_t> phase_;
};

} // namespace

// The reduced plane brought back to the full size, each pixel interpolated
// between the four blocks round it: the reduced rows are interpolated across
// once each, then every row between the two across rows nearest it.
void Enlarged(const Plane& reduced, QSize small, int factor, QPoint lead, Plane& plane, QSize size)
{
    const int w = size.width();
    InBands(size.height(), static_cast<qsizetype>(plane.size()) * 4, 1, [&](int first, int end) {
        AcrossInterpolation interpolation(factor, lead.x(), small.width(), w);
        // The two across rows last asked for.
        std::array<std::vector<std::uint16_t>, 2> across{std::vector<std::uint16_t>(w),
                                                         std::vector<std::uint16_t>(w)};
        std::array<int, 2> acrossRow{-1, -1};
        const auto acrossOf = [&](int sy) -> const std::uint16_t* {
            for (int k = 0; k < 2; ++k)
                if (acrossRow[k] == sy)
                    return across[k].data();
            // The older of the two gives way.
            const int k = acrossRow[0] < acrossRow[1] ? 0 : 1;
            interpolation.Row(reduced.data() + static_cast<std::size_t>(sy) * small.width(),
                              across[k].data());
            acrossRow[k] = sy;
            return across[k].data();
        };
        for (int y = first; y < end; ++y) {
            // The row's centre in the reduced plane's rows, in 256ths.
            const int at = std::max(0, ((2 * (y + lead.y()) + 1) * 256) / (2 * factor) - 128);
            const int top = std::min(at >> 8, small.height() - 1);
            const std::uint16_t* a = acrossOf(top);
            const std::uint16_t* b = acrossOf(std::min(top + 1, small.height() - 1));
            unsigned char* out = plane.data() + static_cast<std::size_t>(y) * w;
            const auto upper = static_cast<std::uint32_t>(256 - (at & 255));
            const auto lower = static_cast<std::uint32_t>(at & 255);
            const int n = w; // a local: a byte stored may be any captured variable
            int x = 0;
#if defined(__SSE2__)
            if (KernelPaths::Vector())
                x = Interpolated16(a, b, upper, lower, n, out);
#endif
            for (; x < n; ++x)
                out[x] = static_cast<unsigned char>((a[x] * upper + b[x] * lower + 32768) >> 16);
        }
    });
}
