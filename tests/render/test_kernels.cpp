// Each pixel kernel against a plain reference of its own, on every path it
// may take (the vector code or the portable one, in two bands or in one), at
// sizes large enough to be split into bands, with odd widths and marks at
// the edges: a kernel that differs from its reference by one byte fails.
#include "render/boxblur.h"
#include "render/bytetranspose.h"
#include "render/coverage.h"
#include "render/kernelpaths.h"
#include "render/quarterturn.h"
#include "render/resample.h"
#include "render/rims.h"
#include "render/softcomposite.h"

#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// Runs check once on each path, the default path restored after.
void OnEveryPath(const std::function<void()>& check)
{
    // Four runs: vector or portable code, each split in two bands or not.
    struct Path {
        bool vector, bands;
        const char* name;
    };
    for (const Path path :
         {Path{true, true, "vector, two bands"}, Path{true, false, "vector"},
          Path{false, true, "portable, two bands"}, Path{false, false, "portable"}}) {
        SCOPED_TRACE(path.name);
        KernelPaths::SetVector(path.vector);
        KernelPaths::SetBands(path.bands);
        check();
    }
    // Both switches are set back to on, the default path, so later tests run as usual.
    KernelPaths::SetVector(true);
    KernelPaths::SetBands(true);
}

// A plane of random coverage: ink and its antialiased edges where dense,
// else zero with a few marks, and a mark in each corner.
Plane RandomPlane(QSize size, int inkPercent, quint32 seed)
{
    // Seeded, so every run gets the same plane and a failure repeats.
    QRandomGenerator random(seed);
    Plane plane(static_cast<std::size_t>(size.width()) * size.height());
    for (unsigned char& p : plane)
        p = random.bounded(100) < inkPercent ? static_cast<unsigned char>(random.bounded(256)) : 0;
    const int w = size.width(), h = size.height();
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        plane[static_cast<std::size_t>(corner.y()) * w + corner.x()] = 255;
    return plane;
}

unsigned char& At(Plane& plane, QSize size, int x, int y)
{
    return plane[static_cast<std::size_t>(y) * size.width() + x];
}

unsigned char At(const Plane& plane, QSize size, int x, int y)
{
    return plane[static_cast<std::size_t>(y) * size.width() + x];
}

// Where two planes first differ, for the failure's message; "" when equal.
std::string FirstDifference(const Plane& a, const Plane& b, QSize size)
{
    // Sizes are compared first; std::mismatch below reads b as far as a, so they must match.
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin());
    if (ia == a.end())
        return {};
    const auto i = static_cast<int>(ia - a.begin());
    // The flat index is turned back into (x, y): index 2063 in a width of 1031 is (1, 2).
    return "at (" + std::to_string(i % size.width()) + ", " + std::to_string(i / size.width()) +
           "): " + std::to_string(*ia) + " against " + std::to_string(*ib);
}

// Over a million pixels: every kernel that splits its work does so here.
const QSize Large(1031, 1019);
} // namespace

TEST(Kernels, RoundRimsAreTheBruteForceDistanceToTheNearestInk)
{
    // Large is 1031 × 1019, 1,050,589 pixels, with both sides odd, so vector code has a remainder
    // on each row.
    Plane silhouette(static_cast<std::size_t>(Large.width()) * Large.height());
    QRandomGenerator random(7);
    std::vector<QPoint> ink;
    for (int i = 0; i < 40; ++i) {
        const QPoint p(random.bounded(Large.width()), random.bounded(Large.height()));
        // Coverage of 128 and up, which the reference treats as ink, at 40 random points.
        At(silhouette, Large, p.x(), p.y()) = static_cast<unsigned char>(128 + random.bounded(128));
        ink.push_back(p);
    }
    // Faint coverage is no ink, but the rim never lies below it.
    At(silhouette, Large, 500, 3) = 90;
    // A full corner pixel is ink as well.
    ink.push_back({0, 0});
    At(silhouette, Large, 0, 0) = 255;
    // A narrow reach (every offset tried) and a wide one (the lower envelope).
    for (const auto& [width, outer] : {std::pair{5, 3}, std::pair{30, 10}}) {
        SCOPED_TRACE(width);
        SoftLook look;
        look.rimWidth = width;
        look.outerRimWidth = outer;
        Plane inner(silhouette.size()), outerRim(silhouette.size());
        // Reference coverage at squared distance d2 from the nearest ink: rim + 1 − distance, held
        // to 0..1 and scaled to 255. With rim 5, a distance of 5.5 gives 0.5, so 128; within 5 it
        // is 255, and from 6 on it is 0.
        const auto coverage = [](int rim, long long d2) {
            const double c = std::clamp(rim + 1.0 - std::sqrt(double(d2)), 0.0, 1.0);
            return static_cast<unsigned char>(std::lround(c * 255));
        };
        for (int y = 0; y < Large.height(); ++y)
            for (int x = 0; x < Large.width(); ++x) {
                // Brute force: the nearest of every listed ink point, compared by squared
                // distance.
                long long nearest = std::numeric_limits<long long>::max();
                for (const QPoint p : ink) {
                    const long long dx = x - p.x(), dy = y - p.y();
                    nearest = std::min(nearest, dx * dx + dy * dy);
                }
                const unsigned char own = At(silhouette, Large, x, y);
                // The pixel's own coverage is kept where it is higher, so the rim never lies below
                // the silhouette; the outer rim reaches width + outer, 8 pixels in the narrow
                // case.
                At(inner, Large, x, y) = std::max(own, coverage(width, nearest));
                At(outerRim, Large, x, y) = std::max(own, coverage(width + outer, nearest));
            }
        OnEveryPath([&] {
            InkPlanes planes;
            RoundRims(silhouette, Large, look, planes);
            EXPECT_EQ(FirstDifference(planes.innerRim, inner, Large), "");
            EXPECT_EQ(FirstDifference(planes.outerRim, outerRim, Large), "");
        });
    }
}

TEST(Kernels, ColumnBoxesAreThePlainMeanOfTheRowsAround)
{
    const QSize size(1031, 523);
    const Plane in = RandomPlane(size, 60, 11);
    // Up to 7 in 16-bit sums, beyond in 32-bit ones.
    for (const int half : {1, 7, 8, 23}) {
        SCOPED_TRACE(half);
        Plane expected(in.size());
        // The divisor is always 2 × half + 1, even near the top and bottom where fewer rows exist,
        // so missing rows count as zero: with half 1 at row 0, rows 0 and 1 are summed and divided
        // by 3. Adding divisor / 2 rounds to nearest.
        const int divisor = 2 * half + 1;
        for (int x = 0; x < size.width(); ++x)
            for (int y = 0; y < size.height(); ++y) {
                int sum = 0;
                for (int r = std::max(0, y - half); r <= std::min(size.height() - 1, y + half); ++r)
                    sum += At(in, size, x, r);
                At(expected, size, x, y) =
                    static_cast<unsigned char>((sum + divisor / 2) / divisor);
            }
        OnEveryPath([&] {
            Plane out;
            ColumnBoxes(in, size, half, out);
            EXPECT_EQ(FirstDifference(out, expected, size), "");
        });
    }
}

TEST(Kernels, AReducedPlaneIsTheMeanOfEachBlockOfTheMovedPlane)
{
    const QSize size(2053, 2049);
    const Plane plane = RandomPlane(size, 30, 13);
    struct Case {
        int factor;
        QPoint offset, lead;
    };
    for (const Case& c :
         {Case{2, QPoint(3, -5), QPoint(0, 1)}, Case{5, QPoint(-7, 11), QPoint(3, 0)},
          Case{8, QPoint(0, 0), QPoint(7, 5)}}) {
        SCOPED_TRACE(c.factor);
        const int f = c.factor;
        // The reduced size covers the plane and its lead, rounded up: factor 2 with lead (0, 1)
        // gives (2053 + 1) / 2 = 1027 by (2049 + 1 + 1) / 2 = 1025.
        const QSize small((size.width() + c.lead.x() + f - 1) / f,
                          (size.height() + c.lead.y() + f - 1) / f);
        Plane expected(static_cast<std::size_t>(small.width()) * small.height());
        for (int sy = 0; sy < small.height(); ++sy)
            for (int sx = 0; sx < small.width(); ++sx) {
                int sum = 0;
                for (int dy = 0; dy < f; ++dy)
                    for (int dx = 0; dx < f; ++dx) {
                        // Each small pixel averages an f × f block counted from the lead. A source
                        // pixel counts only if both it and its moved place, from + offset, lie in
                        // the plane; the divisor stays f × f, so blocks at the edges come out
                        // lighter.
                        const QPoint from = QPoint(sx * f + dx, sy * f + dy) - c.lead - c.offset;
                        const QPoint on = from + c.offset;
                        if (QRect(QPoint(), size).contains(on) &&
                            QRect(QPoint(), size).contains(from))
                            sum += At(plane, size, from.x(), from.y());
                    }
                At(expected, small, sx, sy) =
                    static_cast<unsigned char>((sum + f * f / 2) / (f * f));
            }
        OnEveryPath([&] {
            EXPECT_EQ(FirstDifference(ReducedMoved(plane, size, c.offset, f, c.lead, small),
                                      expected, small),
                      "");
        });
    }
}

TEST(Kernels, AnEnlargedPlaneInterpolatesBetweenTheBlocksRoundEachPixel)
{
    const QSize size(1031, 1019);
    for (const auto& [factor, lead] :
         {std::pair{2, QPoint(0, 0)}, std::pair{3, QPoint(2, 1)}, std::pair{8, QPoint(5, 7)}}) {
        SCOPED_TRACE(factor);
        const QSize small((size.width() + lead.x() + factor - 1) / factor,
                          (size.height() + lead.y() + factor - 1) / factor);
        const Plane reduced = RandomPlane(small, 70, 17);
        // A pixel's centre on the blocks' grid, in 256ths of a block, less
        // the first block's centre.
        const auto centre = [&](int i) { return ((2 * i + 1) * 128) / factor - 128; };
        // A negative position maps to block −1, which the clamps below turn into column 0 on both
        // sides, so the edge value repeats.
        const auto block = [](int at) { return at >= 0 ? at / 256 : -1; };
        Plane expected(static_cast<std::size_t>(size.width()) * size.height());
        for (int y = 0; y < size.height(); ++y) {
            // Vertically a negative position is held at 0 and the lower row is kept inside, which
            // repeats the edge rows the same way.
            const int ay = std::max(0, centre(y + lead.y()));
            const int top = std::min(ay / 256, small.height() - 1);
            const int bottom = std::min(top + 1, small.height() - 1);
            const int wy = ay % 256;
            for (int x = 0; x < size.width(); ++x) {
                const int ax = centre(x + lead.x());
                const int left = block(ax);
                const int wx = ax - 256 * left;
                const auto across = [&](int row) {
                    const int l = At(reduced, small, std::clamp(left, 0, small.width() - 1), row);
                    const int r = At(reduced, small, std::min(left + 1, small.width() - 1), row);
                    return l * (256 - wx) + r * wx;
                };
                At(expected, size, x, y) = static_cast<unsigned char>(
                    (across(top) * (256 - wy) + across(bottom) * wy + 32768) >> 16);
            }
        }
        OnEveryPath([&] {
            Plane plane(expected.size());
            Enlarged(reduced, small, factor, lead, plane, size);
            EXPECT_EQ(FirstDifference(plane, expected, size), "");
        });
    }
}

TEST(Kernels, BytesAreTransposedAndTurnedAsByteByByte)
{
    const QSize size(2061, 2047);
    const Plane plane = RandomPlane(size, 50, 19);
    Plane transposed(plane.size()), turned(plane.size());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const unsigned char b = At(plane, size, x, y);
            // Pixel (x, y) goes to row x, column y of the transpose; the turn puts it at column
            // height − 1 − y instead, so the top row becomes the rightmost column.
            transposed[static_cast<std::size_t>(x) * size.height() + y] = b;
            turned[static_cast<std::size_t>(x) * size.height() + size.height() - 1 - y] = b;
        }
    OnEveryPath([&] {
        Plane out(plane.size());
        TransposeBytes(plane.data(), size.width(), size.width(), size.height(), out.data(),
                       size.height());
        // Differences are reported in the transposed size, the layout of the output.
        EXPECT_EQ(FirstDifference(out, transposed, size.transposed()), "");
        TurnBytes(plane.data(), size.width(), size.width(), size.height(), out.data(),
                  size.height());
        EXPECT_EQ(FirstDifference(out, turned, size.transposed()), "");
    });
}

TEST(Kernels, AQuarterTurnIsTheToolkitsTurnAndItsCoverageTheTurnedAlpha)
{
    QImage source(Large, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(23);
    for (int y = 0; y < source.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Forty percent of pixels get a random alpha and the rest none; qPremultiply keeps
            // colour within alpha, as the premultiplied format requires.
            const int a = random.bounded(100) < 40 ? random.bounded(256) : 0;
            row[x] = qPremultiply(
                qRgba(random.bounded(256), random.bounded(256), random.bounded(256), a));
        }
    }
    // The toolkit's own 90-degree turn is the reference, byte for byte, and its alpha is the
    // expected coverage.
    const QImage expected = source.transformed(QTransform().rotate(90));
    Plane expectedCoverage(static_cast<std::size_t>(Large.width()) * Large.height());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            At(expectedCoverage, Large.transposed(), x, y) =
                static_cast<unsigned char>(qAlpha(expected.pixel(x, y)));
    OnEveryPath([&] {
        // Each path works on its own copies of source.
        QImage from = source.copy();
        QImage target(Large.transposed(), QImage::Format_ARGB32_Premultiplied);
        MoveQuarterTurn(from, target, 0);
        EXPECT_EQ(target, expected);
        QImage layer = source.copy();
        Plane coverage;
        MoveCoverage(layer, CoverageTurn::QuarterClockwise, coverage);
        EXPECT_EQ(FirstDifference(coverage, expectedCoverage, Large.transposed()), "");
    });
}

TEST(Kernels, PlanesAreComposedAsThePainterLaysTheirTintsOverOneAnother)
{
    InkPlanes planes;
    planes.size = Large;
    planes.text = RandomPlane(Large, 40, 29);
    planes.shadow = RandomPlane(Large, 40, 31);
    planes.innerRim = RandomPlane(Large, 50, 37);
    planes.outerRim = RandomPlane(Large, 60, 41);
    // Whole runs of full coverage, which the kernel passes over at once.
    std::fill_n(planes.text.begin() + 5000, 700, 255);
    std::fill_n(planes.innerRim.begin() + 9000, 900, 255);
    std::fill_n(planes.outerRim.begin() + 20000, 900, 255);
    const InkColors colors{qRgb(200, 30, 60), qRgb(40, 90, 200), qRgb(30, 160, 60),
                           qRgb(250, 200, 0)};
    const Backdrop backdrop{qRgb(250, 240, 200), qRgb(90, 60, 20), 7};
    // A part as an image of its colour at each pixel's coverage.
    const auto tint = [&](const Plane& plane, QRgb color) {
        QImage image(Large, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < Large.height(); ++y)
            for (int x = 0; x < Large.width(); ++x)
                image.setPixel(x, y,
                               qPremultiply(qRgba(qRed(color), qGreen(color), qBlue(color),
                                                  At(plane, Large, x, y))));
        return image;
    };
    for (const bool beneath : {false, true}) {
        SCOPED_TRACE(beneath ? "a soft shadow beneath the rims" : "a hard shadow with the text");
        planes.shadowBeneathRims = beneath;
        // The reference lays the background, the frame band, the soft shadow when beneath, the
        // outer rim, the inner rim and then the text on top; source-over is not commutative, so
        // the order must be the kernel's.
        QImage expected(Large, QImage::Format_ARGB32_Premultiplied);
        expected.fill(backdrop.background);
        QPainter painter(&expected);
        const int band = backdrop.frameBand;
        // The four edge strips of width band overlap at the corners, which is harmless since all
        // take one colour.
        for (const QRect edge : {QRect(0, 0, Large.width(), band),
                                 QRect(0, Large.height() - band, Large.width(), band),
                                 QRect(0, 0, band, Large.height()),
                                 QRect(Large.width() - band, 0, band, Large.height())})
            painter.fillRect(edge, QColor::fromRgb(backdrop.frame));
        if (beneath)
            painter.drawImage(0, 0, tint(planes.shadow, *colors.shadow));
        painter.drawImage(0, 0, tint(planes.outerRim, *colors.outerRim));
        painter.drawImage(0, 0, tint(planes.innerRim, *colors.innerRim));
        // A hard shadow and the text lie together, the text over the shadow.
        QImage top = tint(planes.text, *colors.text);
        if (!beneath) {
            QImage together = tint(planes.shadow, *colors.shadow);
            // The temporary painter ends with its statement, so together is complete when used.
            QPainter(&together).drawImage(0, 0, top);
            top = together;
        }
        painter.drawImage(0, 0, top);
        painter.end();
        OnEveryPath([&] {
            QImage picture(Large, QImage::Format_ARGB32_Premultiplied);
            ComposeInkPlanes(picture, backdrop, planes, colors);
            // Exact equality: the kernel must give the painter's bytes on every path.
            EXPECT_EQ(picture, expected);
        });
    }
}
