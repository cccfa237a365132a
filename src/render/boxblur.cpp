#include "boxblur.h"

#include "bands.h"
#include "bytetranspose.h"
#include "kernelpaths.h"

#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// n / divisor rounded to the nearest, for n + divisor / 2 below 2^16: a
// multiplication by the divisor's reciprocal, exact in that range,
// instead of a division at every pixel.
class RoundedDivision
{
public:
    explicit RoundedDivision(int divisor)
        : half_(static_cast<std::uint32_t>(divisor / 2)),
          reciprocal_((std::uint64_t{1} << 32) / static_cast<std::uint64_t>(divisor) + 1)
    {
    }
    unsigned char operator()(int n) const
    {
        return static_cast<unsigned char>(
            (std::uint64_t{static_cast<std::uint32_t>(n) + half_} * reciprocal_) >> 32);
    }

private:
    std::uint32_t half_;
    std::uint64_t reciprocal_;
};

// A box's work at each pixel is several plain passes' over a byte: the
// weight of its bytes when it is split into bands.
constexpr qsizetype BoxWorkPerPixel = 8;

#if defined(__SSE2__)
// Up to this half-width a column's sum (at most 255 (2 half + 1)) and its
// rounded mean by the 16-bit reciprocal are exact (checked for every sum).
constexpr int SixteenBitHalf = 7;

// The columns [first, first + count) of ColumnBoxes, count a multiple of
// 16, sixteen at a time in 16-bit sums.
void ColumnBoxes16(const unsigned char* in, unsigned char* out, int w, int h, int half, int first,
                   int count)
{
    const int divisor = 2 * half + 1;
    const __m128i rounding = _mm_set1_epi16(static_cast<short>(divisor / 2));
    const __m128i reciprocal = _mm_set1_epi16(static_cast<short>((65536 + divisor - 1) / divisor));
    const __m128i zero = _mm_setzero_si128();
    std::vector<std::uint16_t> columnSums(static_cast<std::size_t>(count), 0);
    std::uint16_t* const sums = columnSums.data();
    const auto row = [&](int y, int k) {
        return _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(in + static_cast<std::size_t>(y) * w + first + k));
    };
    // Adds or takes away a row's sixteen bytes at k.
    const auto change = [&](int y, int k, bool add) {
        const __m128i bytes = row(y, k);
        for (int part = 0; part < 2; ++part) {
            auto* at = reinterpret_cast<__m128i*>(sums + k + 8 * part);
            const __m128i wide =
                part == 0 ? _mm_unpacklo_epi8(bytes, zero) : _mm_unpackhi_epi8(bytes, zero);
            const __m128i sum = _mm_loadu_si128(at);
            _mm_storeu_si128(at, add ? _mm_add_epi16(sum, wide) : _mm_sub_epi16(sum, wide));
        }
    };
    for (int y = 0; y < std::min(half, h); ++y)
        for (int k = 0; k < count; k += 16)
            change(y, k, true);
    for (int y = 0; y < h; ++y) {
        unsigned char* line = out + static_cast<std::size_t>(y) * w + first;
        for (int k = 0; k < count; k += 16) {
            if (y + half < h)
                change(y + half, k, true);
            if (y - half - 1 >= 0)
                change(y - half - 1, k, false);
            const auto mean = [&](int part) {
                const __m128i sum =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + k + 8 * part));
                return _mm_mulhi_epu16(_mm_add_epi16(sum, rounding), reciprocal);
            };
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + k),
                             _mm_packus_epi16(mean(0), mean(1)));
        }
    }
}
#endif

} // namespace

// Each column's box of 2 half + 1 rows, from in into out, of the same size:
// running sums, so the cost does not grow with the box; the left and right
// halves of the columns at once.
void ColumnBoxes(const Plane& in, QSize size, int half, Plane& out)
{
    const int w = size.width();
    const int h = size.height();
    const RoundedDivision mean(2 * half + 1);
    out.resize(in.size());
    InBands(w, static_cast<qsizetype>(in.size()) * BoxWorkPerPixel, 16, [&](int first, int end) {
        int begin = first;
#if defined(__SSE2__)
        if (half <= SixteenBitHalf && KernelPaths::Vector()) {
            const int count = (end - first) / 16 * 16;
            ColumnBoxes16(in.data(), out.data(), w, h, half, first, count);
            begin += count;
        }
#endif
        // Locals: a byte stored may be any captured variable.
        const int n = end - begin;
        std::vector<int> columnSums(static_cast<std::size_t>(n), 0);
        int* const sums = columnSums.data();
        const auto line = [&](const Plane& p, int y) {
            return p.data() + static_cast<std::size_t>(y) * w + begin;
        };
        for (int y = 0; y < std::min(half, h); ++y) {
            const unsigned char* row = line(in, y);
            for (int x = 0; x < n; ++x)
                sums[x] += row[x];
        }
        for (int y = 0; y < h; ++y) {
            if (y + half < h) {
                const unsigned char* row = line(in, y + half);
                for (int x = 0; x < n; ++x)
                    sums[x] += row[x];
            }
            if (y - half - 1 >= 0) {
                const unsigned char* row = line(in, y - half - 1);
                for (int x = 0; x < n; ++x)
                    sums[x] -= row[x];
            }
            unsigned char* boxed = out.data() + static_cast<std::size_t>(y) * w + begin;
            for (int x = 0; x < n; ++x)
                boxed[x] = mean(sums[x]);
        }
    });
}

namespace
{
// The plane laid across its diagonal into transposed, two bands of rows at
// once, each writing columns of its own.
void Transposed(const Plane& plane, QSize size, Plane& transposed)
{
    transposed.resize(plane.size());
    const int w = size.width();
    const int h = size.height();
    InBands(h, static_cast<qsizetype>(plane.size()), 16, [&](int first, int end) {
        TransposeBytes(plane.data() + static_cast<std::size_t>(first) * w, w, w, end - first,
                       transposed.data() + first, h);
    });
}

} // namespace

// One pass of a box of 2 half + 1 pixels across every row, then down every
// column. The rows' boxes are the columns' boxes of the plane laid across
// its diagonal, laid back, so both run sixteen columns at a time; work holds
// every other step.
void BoxBlur(Plane& plane, QSize size, int half, Plane& work)
{
    if (half <= 0)
        return;
    Transposed(plane, size, work);
    ColumnBoxes(work, size.transposed(), half, plane);
    Transposed(plane, size.transposed(), work);
    ColumnBoxes(work, size, half, plane);
}
