#include "dilation.h"

#include <algorithm>

namespace
{
constexpr int Reach = 2;
constexpr int Window = 2 * Reach + 1;

// The coverage of a row of premultiplied pixels, widened to the maximum over
// a window of 2 * Reach + 1.
void WidenedCoverage(const quint32* pixels, uchar* coverage, uchar* widened, int n)
{
    for (int x = 0; x < n; ++x)
        coverage[x] = static_cast<uchar>(pixels[x] >> 24);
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

OutlineRim::OutlineRim(const QImage& silhouette, int firstRow)
    : silhouette_(silhouette), width_(std::max(0, silhouette.width())),
      height_(std::max(0, silhouette.height())), across_(static_cast<std::size_t>(width_) * Window),
      coverage_(static_cast<std::size_t>(width_)), rim_(static_cast<std::size_t>(width_))
{
    for (int y = std::max(0, firstRow - Reach); y < std::min(height_, firstRow + Reach); ++y)
        Widen(y);
}

uchar* OutlineRim::AcrossRow(int y)
{
    return across_.data() + static_cast<std::size_t>(y % Window) * width_;
}

void OutlineRim::Widen(int y)
{
    WidenedCoverage(reinterpret_cast<const quint32*>(silhouette_.constScanLine(y)),
                    coverage_.data(), AcrossRow(y), width_);
}

const uchar* OutlineRim::Row(int y)
{
    // Each row is widened across just before the window down first needs it.
    if (y + Reach < height_)
        Widen(y + Reach);
    const int first = std::max(0, y - Reach);
    const int last = std::min(height_ - 1, y + Reach);
    // Plain pointers: bytes may alias anything, and through the vector the
    // compiler would reload its pointer at every byte instead of vectorising.
    uchar* const rim = rim_.data();
    const int width = width_;
    std::copy_n(AcrossRow(first), width, rim);
    for (int r = first + 1; r <= last; ++r) {
        const uchar* row = AcrossRow(r);
        for (int x = 0; x < width; ++x)
            rim[x] = std::max(rim[x], row[x]);
    }
    return rim;
}
