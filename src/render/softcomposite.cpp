#include "softcomposite.h"

#include "bands.h"
#include "bytetranspose.h"
#include "coverage.h"
#include "dilation.h"
#include "pixelmath.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <numeric>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
using Plane = std::vector<unsigned char>;

// Coverage from half on counts as ink when distances are measured from it.
constexpr unsigned char InkFrom = 128;

// The plane, of size's rows, laid where it lies on a larger canvas with its
// top-left corner at origin. The rows are moved from the last up, so that
// none is overwritten before it has moved.
void PlaceOnCanvas(Plane& plane, QSize size, QSize canvas, QPoint origin)
{
    if (canvas == size)
        return;
    const std::size_t w = static_cast<std::size_t>(size.width());
    const std::size_t cw = static_cast<std::size_t>(canvas.width());
    plane.resize(cw * static_cast<std::size_t>(canvas.height()));
    unsigned char* const pixels = plane.data();
    for (int y = size.height() - 1; y >= 0; --y)
        std::memmove(pixels + (y + origin.y()) * cw + origin.x(), pixels + y * w, w);
    const std::size_t above = static_cast<std::size_t>(origin.y()) * cw;
    const std::size_t below = (origin.y() + static_cast<std::size_t>(size.height())) * cw;
    std::memset(pixels, 0, above);
    std::memset(pixels + below, 0, plane.size() - below);
    for (std::size_t at = above; at < below; at += cw) {
        std::memset(pixels + at, 0, origin.x());
        std::memset(pixels + at + origin.x() + w, 0, cw - w - origin.x());
    }
}

// The plane moved by offset into moved; what moves past the edge is dropped.
// Each row is written once, two bands at once.
void MoveInto(const Plane& plane, QSize size, QPoint offset, Plane& moved)
{
    moved.resize(plane.size());
    const int w = size.width();
    const int h = size.height();
    const int first = std::clamp(offset.x(), 0, w);
    const int end = std::clamp(w + offset.x(), first, w);
    InBands(h, static_cast<qsizetype>(plane.size()), 1, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            unsigned char* out = moved.data() + static_cast<std::size_t>(y) * w;
            const int from = y - offset.y();
            if (from < 0 || from >= h) {
                std::memset(out, 0, static_cast<std::size_t>(w));
                continue;
            }
            std::memset(out, 0, static_cast<std::size_t>(first));
            if (end > first)
                std::memcpy(out + first,
                            plane.data() + static_cast<std::size_t>(from) * w + first - offset.x(),
                            static_cast<std::size_t>(end - first));
            std::memset(out + end, 0, static_cast<std::size_t>(w - end));
        }
    });
}

// The largest of the planes' coverages at each pixel, into out: two bands
// of rows at once.
void MaximumOf(std::initializer_list<const Plane*> planes, Plane& out)
{
    const Plane& first = **planes.begin();
    out.resize(first.size());
    const auto bytes = static_cast<qsizetype>(first.size());
    InBands(1024, bytes, 1, [&](int from, int to) {
        const std::size_t begin = first.size() * from / 1024;
        const std::size_t end = first.size() * to / 1024;
        unsigned char* const o = out.data();
        std::copy(first.data() + begin, first.data() + end, o + begin);
        for (auto plane = planes.begin() + 1; plane != planes.end(); ++plane) {
            const unsigned char* const p = (*plane)->data();
            for (std::size_t i = begin; i < end; ++i)
                o[i] = std::max(o[i], p[i]);
        }
    });
}

// The square rim: the maximum of the coverage over (2 reach + 1) rows down,
// then across each row, which keeps the coverage's smooth edge.
void SquareRim(const Plane& coverage, QSize size, int reach, Plane& rim)
{
    const int w = size.width();
    const int h = size.height();
    rim.resize(coverage.size());
    InBands(h, static_cast<qsizetype>(coverage.size()) * 4, 1, [&](int first, int end) {
        // Locals: a byte stored may be any captured variable.
        const std::size_t n = static_cast<std::size_t>(w);
        std::vector<unsigned char> downRow(n);
        unsigned char* const down = downRow.data();
        for (int y = first; y < end; ++y) {
            std::fill_n(down, n, 0);
            for (int r = std::max(0, y - reach); r <= std::min(h - 1, y + reach); ++r) {
                const unsigned char* row = coverage.data() + r * n;
                for (std::size_t x = 0; x < n; ++x)
                    down[x] = std::max(down[x], row[x]);
            }
            WidenBy(down, rim.data() + y * n, w, reach);
        }
    });
}

// Up to this reach every offset within it is tried, a few passes of vectors
// along each row, from column distances of a byte; beyond it the lower
// envelope's work no longer grows with the reach. Its squares add up within
// 16 bits.
constexpr int NarrowReach = 32;

// Each column's distance to the nearest ink pixel above or below, at most
// cap: two sweeps of rows, so that both run along memory in vectors.
template <typename Distance>
void ColumnDistances(const Plane& silhouette, QSize size, Distance cap,
                     std::vector<Distance>& distances)
{
    distances.resize(silhouette.size());
    // The columns are independent: the left half and the right at once.
    InBands(size.width(), static_cast<qsizetype>(distances.size() * sizeof(Distance)), 16,
            [&](int first, int end) {
                // Locals: a distance stored may be any captured variable.
                const int h = size.height();
                const std::size_t w = static_cast<std::size_t>(size.width());
                const Distance most = cap;
                const unsigned char* const inks = silhouette.data();
                Distance* const rows = distances.data();
                for (int y = 0; y < h; ++y) {
                    const unsigned char* ink = inks + y * w;
                    Distance* row = rows + y * w;
                    const Distance* above = y > 0 ? row - w : nullptr;
                    for (int x = first; x < end; ++x) {
                        const Distance fromAbove =
                            above ? std::min<Distance>(above[x] + 1, most) : most;
                        row[x] = ink[x] >= InkFrom ? 0 : fromAbove;
                    }
                }
                for (int y = h - 2; y >= 0; --y) {
                    Distance* row = rows + y * w;
                    const Distance* below = row + w;
                    for (int x = first; x < end; ++x)
                        row[x] = std::min<Distance>(row[x], below[x] + 1);
                }
            });
}

// The squared distance from every pixel of a row to the nearest ink pixel,
// exact up to reach and cap^2 = (reach + 1)^2 beyond it, from its columns'
// distances f. One a thread: it keeps the row's work space.
class RowDistances
{
public:
    RowDistances(int width, int reach)
        : width_(width), reach_(reach), cap_(reach + 1), far_(cap_ * cap_),
          near_(reach <= NarrowReach ? static_cast<std::size_t>(width + 2 * reach) : 0,
                static_cast<std::int16_t>(far_)),
          nearRow_(reach <= NarrowReach ? static_cast<std::size_t>(width) : 0),
          columns_(reach <= NarrowReach ? 0 : static_cast<std::size_t>(width)),
          bounds_(reach <= NarrowReach ? 0 : static_cast<std::size_t>(width) + 1),
          envelopeRow_(reach <= NarrowReach ? 0 : static_cast<std::size_t>(width))
    {
    }

    // Calls lay(d2), d2 the row's squared distances (a pointer to integers),
    // or returns false, lay not called, for a row with no ink within reach.
    template <typename Distance, typename Lay> bool Row(const Distance* f, Lay&& lay)
    {
        if (reach_ <= NarrowReach) {
            if (!Nearest(f))
                return false;
            lay(nearRow_.data());
        } else {
            if (!Envelope(f))
                return false;
            lay(envelopeRow_.data());
        }
        return true;
    }

private:
    template <typename Distance> bool Nearest(const Distance* f)
    {
        std::int16_t* const centre = near_.data() + reach_;
        Distance nearest = std::numeric_limits<Distance>::max();
        for (int x = 0; x < width_; ++x) {
            nearest = std::min(nearest, f[x]);
            centre[x] = static_cast<std::int16_t>(f[x] * f[x]);
        }
        if (nearest >= cap_)
            return false;
        std::int16_t* const out = nearRow_.data();
        std::copy_n(centre, width_, out);
        for (int dx = 1; dx <= reach_; ++dx) {
            const auto square = static_cast<std::int16_t>(dx * dx);
            for (int x = 0; x < width_; ++x)
                out[x] = std::min<std::int16_t>(
                    out[x],
                    static_cast<std::int16_t>(std::min(centre[x - dx], centre[x + dx]) + square));
        }
        return true;
    }

    // The lower envelope of parabolas along the row (Felzenszwalb and
    // Huttenlocher), made of the columns with ink within reach alone.
    template <typename Distance> bool Envelope(const Distance* f)
    {
        int* const v = columns_.data();
        float* const z = bounds_.data();
        const auto value = [&](int q) { return int(f[q]) * int(f[q]) + q * q; };
        int k = -1;
        for (int q = 0; q < width_; ++q) {
            if (f[q] >= cap_)
                continue;
            float s = -1e30f;
            while (k >= 0) {
                s = float(value(q) - value(v[k])) / float(2 * (q - v[k]));
                if (s > z[k])
                    break;
                --k;
            }
            if (k < 0)
                s = -1e30f;
            ++k;
            v[k] = q;
            z[k] = s;
        }
        if (k < 0)
            return false;
        z[k + 1] = 1e30f;
        k = 0;
        for (int q = 0; q < width_; ++q) {
            while (z[k + 1] < float(q))
                ++k;
            const int dx = q - v[k];
            envelopeRow_[static_cast<std::size_t>(q)] =
                std::min(far_, dx * dx + int(f[v[k]]) * int(f[v[k]]));
        }
        return true;
    }

    int width_;
    int reach_;
    int cap_;
    int far_;
    std::vector<std::int16_t> near_; // the squares, reach past each end at far_
    std::vector<std::int16_t> nearRow_;
    std::vector<int> columns_;
    std::vector<float> bounds_;
    std::vector<int> envelopeRow_;
};

// A round rim's coverage at each squared distance up to (reach + 1)^2: every
// pixel within width of the ink's edge, which lies half a pixel past the ink
// pixels' centres, with an antialiased edge.
class RoundRimCoverage
{
public:
    RoundRimCoverage(int width, int reach)
        : whole_(width * width), none_((width + 1) * (width + 1)),
          coverage_(static_cast<std::size_t>((reach + 1) * (reach + 1)) + 1)
    {
        for (std::size_t d2 = 0; d2 < coverage_.size(); ++d2) {
            const double c = std::clamp(width + 1.0 - std::sqrt(double(d2)), 0.0, 1.0);
            coverage_[d2] = static_cast<unsigned char>(std::lround(c * 255));
        }
    }

    // The rim's row over the ink's, from the row's squared distances.
    template <typename Distance>
    void Lay(const Distance* d2, const unsigned char* ink, int n, unsigned char* row) const
    {
        const unsigned char* const table = coverage_.data();
        for (int x = 0; x < n; ++x)
            row[x] = std::max(ink[x], table[d2[x]]);
    }

#if defined(__SSE2__)
    // The same, sixteen pixels at once where each is wholly inside the rim or
    // wholly outside it: only its antialiased edge is looked up.
    void Lay(const std::int16_t* d2, const unsigned char* ink, int n, unsigned char* row) const
    {
        const __m128i wholeBelow = _mm_set1_epi16(static_cast<short>(whole_ + 1));
        const __m128i noneAbove = _mm_set1_epi16(static_cast<short>(none_ - 1));
        int x = 0;
        for (; x + 16 <= n; x += 16) {
            const __m128i near0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d2 + x));
            const __m128i near1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d2 + x + 8));
            const __m128i whole0 = _mm_cmplt_epi16(near0, wholeBelow);
            const __m128i whole1 = _mm_cmplt_epi16(near1, wholeBelow);
            const __m128i decided =
                _mm_packs_epi16(_mm_or_si128(whole0, _mm_cmpgt_epi16(near0, noneAbove)),
                                _mm_or_si128(whole1, _mm_cmpgt_epi16(near1, noneAbove)));
            if (_mm_movemask_epi8(decided) != 0xFFFF) {
                Lay<std::int16_t>(d2 + x, ink + x, 16, row + x);
                continue;
            }
            const __m128i inks = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ink + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                             _mm_max_epu8(inks, _mm_packs_epi16(whole0, whole1)));
        }
        Lay<std::int16_t>(d2 + x, ink + x, n - x, row + x);
    }
#endif

private:
    int whole_; // up to this squared distance, wholly inside
    int none_;  // from this one, wholly outside
    std::vector<unsigned char> coverage_;
};

void RoundRims(const Plane& silhouette, QSize size, const SoftLook& look, InkPlanes& planes)
{
    const int inner = look.squareRim ? 0 : look.rimWidth;
    const int reach = look.rimWidth + look.outerRimWidth + 1;
    const bool narrow = reach <= NarrowReach;
    if (narrow)
        ColumnDistances(silhouette, size, static_cast<unsigned char>(reach + 1),
                        planes.nearColumnDistances);
    else
        ColumnDistances(silhouette, size, static_cast<std::uint16_t>(reach + 1),
                        planes.columnDistances);
    const RoundRimCoverage innerCoverage(inner, reach);
    const RoundRimCoverage outerCoverage(look.rimWidth + look.outerRimWidth, reach);
    if (inner > 0)
        planes.innerRim.resize(silhouette.size());
    if (look.outerRimWidth > 0)
        planes.outerRim.resize(silhouette.size());
    const int w = size.width();
    // Each row from the column distances alone: two bands at once.
    InBands(
        size.height(), static_cast<qsizetype>(silhouette.size()) * 4, 1, [&](int first, int end) {
            RowDistances distances(w, reach);
            for (int y = first; y < end; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * w;
                const unsigned char* ink = silhouette.data() + at;
                // Each rim's row, or none.
                unsigned char* const innerRow = inner > 0 ? planes.innerRim.data() + at : nullptr;
                unsigned char* const outerRow =
                    look.outerRimWidth > 0 ? planes.outerRim.data() + at : nullptr;
                const auto lay = [&](const auto* d2) {
                    if (innerRow)
                        innerCoverage.Lay(d2, ink, w, innerRow);
                    if (outerRow)
                        outerCoverage.Lay(d2, ink, w, outerRow);
                };
                // Without ink within reach, a rim is the silhouette's faint edge alone.
                const bool inkWithinReach =
                    narrow ? distances.Row(planes.nearColumnDistances.data() + at, lay)
                           : distances.Row(planes.columnDistances.data() + at, lay);
                if (!inkWithinReach)
                    for (unsigned char* row : {innerRow, outerRow})
                        if (row)
                            std::copy_n(ink, w, row);
            }
        });
}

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
        if (half <= SixteenBitHalf) {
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

// Three boxes whose half-widths add up to the blur: close to a Gaussian, and
// the shadow fades over that many pixels on each side.
void BoxBlurs(Plane& plane, QSize size, int blur, Plane& work)
{
    const int third = blur / 3;
    for (const int half : {third, third, blur - 2 * third})
        BoxBlur(plane, size, half, work);
}

// The plane moved by offset, what moves past its edge dropped, then its
// blocks of factor x factor pixels, each their mean: each row of blocks
// summed down its columns, then across each block; two bands at once.
Plane ReducedMoved(const Plane& plane, QSize size, QPoint offset, int factor, QSize small)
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
            const int top = sy * factor;
            for (int y = top; y < std::min(top + factor, h); ++y) {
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
                const int* block = columns + sx * factor;
                const int sum =
                    std::accumulate(block, block + std::min(factor, n - sx * factor), 0);
                out[sx] = static_cast<unsigned char>((sum + area / 2) / area);
            }
        }
    });
    return reduced;
}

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
    AcrossInterpolation(int factor, int smallWidth, int width)
        : factor_(factor), width_(width), padded_(static_cast<std::size_t>(smallWidth) + 2),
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
        for (int k = 0; k < std::min(factor_, width_); ++k) {
            // The pixel's centre, less the first block's, in 256ths of a
            // block: from -128 up to below 128.
            const int at = ((2 * k + 1) * 256) / (2 * factor_) - 128;
            const unsigned char* left = padded_.data() + 1 + (at >> 8);
            const int weight = at & 255;
            const int count = (width_ - k + factor_ - 1) / factor_;
            for (int j = 0; j < count; ++j)
                phase[j] =
                    static_cast<std::uint16_t>(left[j] * (256 - weight) + left[j + 1] * weight);
            for (int j = 0; j < count; ++j)
                across[k + factor_ * j] = phase[j];
        }
    }

private:
    int factor_;
    int width_;
    std::vector<unsigned char> padded_;
    std::vector<std::uint16_t> phase_;
};

// The reduced plane brought back to the full size, each pixel interpolated
// between the four blocks round it: the reduced rows are interpolated across
// once each, then every row between the two across rows nearest it.
void Enlarged(const Plane& reduced, QSize small, int factor, Plane& plane, QSize size)
{
    const int w = size.width();
    InBands(size.height(), static_cast<qsizetype>(plane.size()) * 4, 1, [&](int first, int end) {
        AcrossInterpolation interpolation(factor, small.width(), w);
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
            const int at = std::max(0, ((2 * y + 1) * 256) / (2 * factor) - 128);
            const int top = std::min(at >> 8, small.height() - 1);
            const std::uint16_t* a = acrossOf(top);
            const std::uint16_t* b = acrossOf(std::min(top + 1, small.height() - 1));
            unsigned char* out = plane.data() + static_cast<std::size_t>(y) * w;
            const auto upper = static_cast<std::uint32_t>(256 - (at & 255));
            const auto lower = static_cast<std::uint32_t>(at & 255);
            const int n = w; // a local: a byte stored may be any captured variable
            int x = 0;
#if defined(__SSE2__)
            x = Interpolated16(a, b, upper, lower, n, out);
#endif
            for (; x < n; ++x)
                out[x] = static_cast<unsigned char>((a[x] * upper + b[x] * lower + 32768) >> 16);
        }
    });
}

// A wide blur is made on the plane reduced by a factor and enlarged again:
// the shadow is smooth at that scale, and the work stays near one pass over
// the plane whatever the blur.
int BlurFactor(int blur)
{
    constexpr int StepsPerBlock = 4;
    return std::clamp(blur / StepsPerBlock, 1, 8);
}

// How far the blur spreads: a reduced plane's block and the interpolation
// across the next take it up to two blocks further.
int BlurReach(int blur)
{
    const int factor = BlurFactor(blur);
    return blur + (factor > 1 ? 2 * factor : 0);
}

// The plane moved by offset and blurred, into blurred. Work is the blur's
// and may be the plane itself: it is written only once the plane is read.
void MovedAndBlurred(const Plane& plane, QSize size, QPoint offset, int blur, Plane& blurred,
                     Plane& work)
{
    const int factor = BlurFactor(blur);
    if (factor == 1) {
        MoveInto(plane, size, offset, blurred);
        BoxBlurs(blurred, size, blur, work);
        return;
    }
    const QSize small((size.width() + factor - 1) / factor, (size.height() + factor - 1) / factor);
    Plane reduced = ReducedMoved(plane, size, offset, factor, small);
    Plane reducedWork;
    BoxBlurs(reduced, small, (blur + factor / 2) / factor, reducedWork);
    blurred.resize(plane.size());
    Enlarged(reduced, small, factor, blurred, size);
}
} // namespace

QMargins SoftLook::Reach() const
{
    // A round rim's antialiased edge lies a pixel further.
    const int rims =
        rimWidth > 0 ? rimWidth + outerRimWidth + (squareRim && outerRimWidth == 0 ? 0 : 1) : 0;
    if (!shadow)
        return {rims, rims, rims, rims};
    // The rims go round a hard shadow; a soft one is cast by the rimmed text.
    const int cast = rims + BlurReach(shadowBlur);
    const QPoint o = shadowOffset;
    return {std::max(rims, cast - o.x()), std::max(rims, cast - o.y()),
            std::max(rims, cast + o.x()), std::max(rims, cast + o.y())};
}

void MakeInkPlanes(QImage& textLayer, CoverageTurn turn, const SoftLook& look, InkPlanes& planes)
{
    const QRect ink = MoveCoverage(textLayer, turn, planes.text);
    const QSize text =
        turn == CoverageTurn::None ? textLayer.size() : textLayer.size().transposed();
    const QMargins reach = look.Reach();
    const QMargins grown =
        ink.isNull()
            ? QMargins()
            : QMargins(std::max(0, reach.left() - ink.left()), std::max(0, reach.top() - ink.top()),
                       std::max(0, reach.right() - (text.width() - 1 - ink.right())),
                       std::max(0, reach.bottom() - (text.height() - 1 - ink.bottom())));
    planes.size = text.grownBy(grown);
    PlaceOnCanvas(planes.text, text, planes.size, {grown.left(), grown.top()});
    planes.shadowBeneathRims = look.shadow && look.shadowBlur > 0;
    const bool shadowWithText = look.shadow && !planes.shadowBeneathRims;
    planes.shadow.clear();
    planes.innerRim.clear();
    planes.outerRim.clear();
    if (shadowWithText)
        MoveInto(planes.text, planes.size, look.shadowOffset, planes.shadow);
    if (look.rimWidth > 0) {
        const Plane* silhouette = &planes.text;
        if (shadowWithText) {
            MaximumOf({&planes.text, &planes.shadow}, planes.silhouette);
            silhouette = &planes.silhouette;
        }
        if (look.squareRim)
            SquareRim(*silhouette, planes.size, look.rimWidth, planes.innerRim);
        if (!look.squareRim || look.outerRimWidth > 0)
            RoundRims(*silhouette, planes.size, look, planes);
    }
    if (planes.shadowBeneathRims) {
        // Each rim holds the text's coverage.
        const bool inner = !planes.innerRim.empty();
        const bool outer = !planes.outerRim.empty();
        if (inner && outer)
            MaximumOf({&planes.innerRim, &planes.outerRim}, planes.silhouette);
        const Plane& caster = inner && outer ? planes.silhouette
                              : outer        ? planes.outerRim
                              : inner        ? planes.innerRim
                                             : planes.text;
        MovedAndBlurred(caster, planes.size, look.shadowOffset, look.shadowBlur, planes.shadow,
                        planes.silhouette);
    }
}

void ComposeInkPlanes(QImage& target, const Backdrop& backdrop, const InkPlanes& planes,
                      const InkColors& colors)
{
    const int width = planes.size.width();
    const int height = planes.size.height();
    const auto tableOf = [](const std::optional<QRgb>& color) {
        return TintTable(color.value_or(0));
    };
    const std::array<quint32, 256> text = tableOf(colors.text), shadow = tableOf(colors.shadow),
                                   inner = tableOf(colors.innerRim),
                                   outer = tableOf(colors.outerRim);
    const bool hasShadow = colors.shadow && !planes.shadow.empty();
    const bool hasInner = colors.innerRim && !planes.innerRim.empty();
    const bool hasOuter = colors.outerRim && !planes.outerRim.empty();
    uchar* const pixels = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const bool shadowBeneath = hasShadow && planes.shadowBeneathRims;
    const bool shadowWithText = hasShadow && !planes.shadowBeneathRims;
    // Each part's coverage at pixel i; text in the background colour erases a
    // shadow that lies with it.
    const auto textAt = [&](std::size_t i) { return planes.text[i]; };
    const auto shadowAt = [&](std::size_t i) { return planes.shadow[i]; };
    const auto innerAt = [&](std::size_t i) { return planes.innerRim[i]; };
    const auto outerAt = [&](std::size_t i) { return planes.outerRim[i]; };
    const auto erasedShadowAt = [&](std::size_t i) {
        return planes.shadow[i] * (255 - planes.text[i]) / 255;
    };
    // Which parts are laid over the pixels beneath: those drawn, or for a run
    // of pixels those with coverage there.
    struct Parts {
        bool shadowBeneath, outer, inner, aboveRims;
    };
    // The parts laid from the bottom up over a pixel, or four at once:
    // tint(table, coverageAt) gives a part's pixels, over(top, beneath) lays
    // one over another.
    const auto layered = [&](auto pixel, auto tint, auto over, const Parts& parts) {
        if (parts.shadowBeneath)
            pixel = over(tint(shadow, shadowAt), pixel);
        if (parts.outer)
            pixel = over(tint(outer, outerAt), pixel);
        if (parts.inner)
            pixel = over(tint(inner, innerAt), pixel);
        if (!parts.aboveRims)
            return pixel;
        if (shadowWithText)
            return over(colors.text ? over(tint(text, textAt), tint(shadow, shadowAt))
                                    : tint(shadow, erasedShadowAt),
                        pixel);
        return colors.text ? over(tint(text, textAt), pixel) : pixel;
    };
    const Parts everyPart{shadowBeneath, hasOuter, hasInner, true};
    const auto pixelAt = [&](std::size_t i, quint32 beneath) {
        return layered(
            beneath,
            [i](const std::array<quint32, 256>& table, auto coverageAt) {
                return table[coverageAt(i)];
            },
            Over, everyPart);
    };
    // Eight coverages of a plane at once; none where the plane is not drawn.
    const auto eight = [](const std::vector<unsigned char>& plane, bool drawn, std::size_t i) {
        std::uint64_t word = 0;
        if (drawn)
            std::memcpy(&word, plane.data() + i, sizeof word);
        return word;
    };
    constexpr std::uint64_t Full = ~std::uint64_t{0};
    InBands(height, target.sizeInBytes(), 1, [&](int first, int end) {
        std::vector<quint32> backdropRow(static_cast<std::size_t>(width));
        for (int y = first; y < end; ++y) {
            FillBackdropRow(backdropRow.data(), width, InFrameBand(y, height, backdrop), backdrop);
            auto* const out = reinterpret_cast<quint32*>(pixels + y * stride);
            const std::size_t at = static_cast<std::size_t>(y) * width;
            int x = 0;
            // Most of a picture is paper alone, or text that hides all beneath.
            for (; x + 8 <= width; x += 8) {
                const std::size_t i = at + x;
                const std::uint64_t ink = eight(planes.text, true, i);
                if (colors.text && ink == Full) {
                    std::fill_n(out + x, 8, text[255]);
                    continue;
                }
                const std::uint64_t aboveRims =
                    (colors.text ? ink : 0) | eight(planes.shadow, shadowWithText, i);
                const std::uint64_t innerRim = eight(planes.innerRim, hasInner, i);
                const std::uint64_t outerRim = eight(planes.outerRim, hasOuter, i);
                const std::uint64_t shadowBeneathRims = eight(planes.shadow, shadowBeneath, i);
                if ((ink | aboveRims | innerRim | outerRim | shadowBeneathRims) == 0) {
                    std::copy_n(backdropRow.data() + x, 8, out + x);
                    continue;
                }
                // A rim's inside hides all beneath it.
                const bool innerFull = innerRim == Full;
                const bool outerFull = !innerFull && outerRim == Full;
                const quint32 rimInside = innerFull ? inner[255] : outer[255];
                if (aboveRims == 0 && (innerFull || (outerFull && innerRim == 0))) {
                    std::fill_n(out + x, 8, rimInside);
                    continue;
                }
                const bool hidden = innerFull || outerFull;
                const Parts parts{!hidden && shadowBeneathRims != 0, !hidden && outerRim != 0,
                                  !innerFull && innerRim != 0, aboveRims != 0};
#if defined(__SSE2__)
                for (std::size_t k = 0; k < 8; k += 4) {
                    const auto tint4 = [j = i + k](const std::array<quint32, 256>& table,
                                                   auto coverageAt) {
                        return _mm_setr_epi32(
                            int(table[coverageAt(j)]), int(table[coverageAt(j + 1)]),
                            int(table[coverageAt(j + 2)]), int(table[coverageAt(j + 3)]));
                    };
                    const __m128i beneath =
                        hidden ? _mm_set1_epi32(int(rimInside)) : Load4(backdropRow.data() + x + k);
                    Store4(out + x + k, layered(beneath, tint4, Over4, parts));
                }
#else
                for (std::size_t k = 0; k < 8; ++k) {
                    const auto tint = [j = i + k](const std::array<quint32, 256>& table,
                                                  auto coverageAt) {
                        return table[coverageAt(j)];
                    };
                    const quint32 beneath = hidden ? rimInside : backdropRow[x + k];
                    out[x + k] = layered(beneath, tint, Over, parts);
                }
#endif
            }
            for (; x < width; ++x)
                out[x] = pixelAt(at + x, backdropRow[x]);
        }
    });
}
