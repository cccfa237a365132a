#include "rims.h"

#include "bands.h"
#include "dilation.h"
#include "kernelpaths.h"
#include "softcomposite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace
{
// Coverage from half on counts as ink when distances are measured from it.
constexpr unsigned char InkFrom = 128;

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
        if (!KernelPaths::Vector()) {
            Lay<std::int16_t>(d2, ink, n, row);
            return;
        }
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

} // namespace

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
