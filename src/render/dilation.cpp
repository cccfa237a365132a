#include "dilation.h"

#include "kernelpaths.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace
{
// The rim every style has had, which the loops below are shaped for.
constexpr int Reach = 2;

// The alpha of each of a row of premultiplied pixels. The row after it
// (ahead) is fetched into the cache meanwhile: the rows come from memory, and
// the widening would otherwise wait for each line of them in turn.
void CoverageOf(const quint32* pixels, [[maybe_unused]] const quint32* ahead, uchar* coverage,
                int n)
{
    int x = 0;
#if defined(__SSE2__)
    // Sixteen alphas at a time, packed down with two narrowing steps; left to
    // itself the compiler shuffles them a lane at a time.
    const auto alphas = [&](int at) {
        return _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + at)), 24);
    };
    const int vectorEnd = KernelPaths::Vector() ? n : 0;
    for (; x + 16 <= vectorEnd; x += 16) {
        _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
        const __m128i low = _mm_packs_epi32(alphas(x), alphas(x + 4));
        const __m128i high = _mm_packs_epi32(alphas(x + 8), alphas(x + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(coverage + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < n; ++x)
        coverage[x] = static_cast<uchar>(pixels[x] >> 24);
}

// The coverage of a row of premultiplied pixels, widened to the maximum over
// a window of 2 * reach + 1.
void WidenedCoverage(const quint32* pixels, const quint32* ahead, uchar* coverage, uchar* widened,
                     int n, int reach)
{
    CoverageOf(pixels, ahead, coverage, n);
    if (reach != Reach) {
        WidenBy(coverage, widened, n, reach);
        return;
    }
    const auto windowMax = [&](int x) {
        uchar m = 0;
        for (int j = std::max(0, x - Reach); j <= std::min(n - 1, x + Reach); ++j)
            m = std::max(m, coverage[j]);
        return m;
    };
    const int edge = std::min(n, Reach);
    for (int x = 0; x < edge; ++x)
        widened[x] = windowMax(x);
    // Pairwise, so the compiler turns it into byte-vector maxima.
    for (int x = Reach; x < n - Reach; ++x) {
        const uchar left = std::max(coverage[x - 2], coverage[x - 1]);
        const uchar middle = std::max(coverage[x], coverage[x + 1]);
        widened[x] = std::max(std::max(left, middle), coverage[x + 2]);
    }
    for (int x = std::max(edge, n - Reach); x < n; ++x)
        widened[x] = windowMax(x);
}
} // namespace

// A row widened to the maximum over a window of 2 * reach + 1: a shift at a
// time, each a run of byte maxima the compiler makes into vectors (the rows
// do not overlap).
void WidenBy(const uchar* __restrict row, uchar* __restrict widened, int n, int reach)
{
    std::copy_n(row, n, widened);
    for (int k = 1; k <= reach && k < n; ++k) {
        for (int x = 0; x + k < n; ++x)
            widened[x] = std::max(widened[x], row[x + k]);
        for (int x = k; x < n; ++x)
            widened[x] = std::max(widened[x], row[x - k]);
    }
}

OutlineRim::OutlineRim(const QImage& silhouette, int firstRow, int reach)
    : silhouette_(silhouette), reach_(reach), width_(std::max(0, silhouette.width())),
      height_(std::max(0, silhouette.height())),
      across_(static_cast<std::size_t>(width_) * (2 * reach + 1)),
      coverage_(static_cast<std::size_t>(width_)), rim_(static_cast<std::size_t>(width_))
{
    for (int y = std::max(0, firstRow - reach_); y < std::min(height_, firstRow + reach_); ++y)
        Widen(y);
}

uchar* OutlineRim::AcrossRow(int y)
{
    return across_.data() + static_cast<std::size_t>(y % (2 * reach_ + 1)) * width_;
}

void OutlineRim::Widen(int y)
{
    const auto row = [&](int r) {
        return reinterpret_cast<const quint32*>(silhouette_.constScanLine(r));
    };
    WidenedCoverage(row(y), row(std::min(y + 1, height_ - 1)), coverage_.data(), AcrossRow(y),
                    width_, reach_);
}

const uchar* OutlineRim::Row(int y)
{
    // Each row is widened across just before the window down first needs it.
    if (y + reach_ < height_)
        Widen(y + reach_);
    const int first = std::max(0, y - reach_);
    const int last = std::min(height_ - 1, y + reach_);
    // Plain pointers: bytes may alias anything, and through the vector the
    // compiler would reload its pointer at every byte instead of vectorising.
    uchar* const rim = rim_.data();
    const int width = width_;
    // Every row of the window read once, the rim written once. Near the top
    // and the bottom edges the window has fewer rows; the last one stands in
    // for those it lacks, which changes no maximum.
    if (reach_ != Reach) {
        std::copy_n(AcrossRow(first), width, rim);
        for (int r = first + 1; r <= last; ++r) {
            const uchar* const across = AcrossRow(r);
            for (int x = 0; x < width; ++x)
                rim[x] = std::max(rim[x], across[x]);
        }
        return rim;
    }
    const auto windowRow = [&](int k) { return AcrossRow(std::min(first + k, last)); };
    const uchar* const r0 = windowRow(0);
    const uchar* const r1 = windowRow(1);
    const uchar* const r2 = windowRow(2);
    const uchar* const r3 = windowRow(3);
    const uchar* const r4 = windowRow(4);
    for (int x = 0; x < width; ++x)
        rim[x] = std::max(std::max(std::max(r0[x], r1[x]), std::max(r2[x], r3[x])), r4[x]);
    return rim;
}
