/*
 * Tests InBands, which runs a callback over a range of rows as [first, end) bands. With at least
 * two cores, a pass given the large size splits into two bands on two threads, at a boundary that
 * is a multiple of the step argument; the small size runs as one band on the caller's thread. An
 * exception from either band reaches the caller only after both bands end, and text drawn by
 * DrawingSurface comes out the same whether its pass is split or whole.
 */
#include "render/bands.h"
#include "render/drawingsurface.h"
#include "support/missing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Sizes passed as InBands' second argument: the first is large enough for a split and the second
// small enough for none, as the tests below require.
constexpr qsizetype Large = 64 * 1024 * 1024;
constexpr qsizetype Small = 64 * 1024;
} // namespace

TEST(Bands, ALargePassRunsInTwoBandsOnTwoThreadsThatCoverEveryRowOnce)
{
    if (std::thread::hardware_concurrency() < 2)
        QUILLO_MISSING("a second core, without which every pass runs as one band");
    std::vector<int> visits(1000);
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::vector<std::pair<int, int>> bands;
    // Bands may run at once; each writes only its own rows of visits, so only the shared set and
    // list are locked.
    InBands(1000, Large, 64, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            ++visits[static_cast<std::size_t>(y)];
        const std::lock_guard<std::mutex> held(lock);
        threads.insert(std::this_thread::get_id());
        bands.emplace_back(first, end);
    });
    EXPECT_EQ(visits, std::vector<int>(1000, 1));
    EXPECT_EQ(threads.size(), 2u);
    // The lower band begins at a multiple of the step.
    std::sort(bands.begin(), bands.end());
    ASSERT_EQ(bands.size(), 2u);
    // 1000 rows with step 64: the split falls at 448 = 7 × 64, a multiple of the step near the
    // middle.
    EXPECT_EQ(bands[0], std::make_pair(0, 448));
    EXPECT_EQ(bands[1], std::make_pair(448, 1000));
}

TEST(Bands, ASmallPassRunsAsOneBandOnTheCallersThread)
{
    std::vector<std::pair<int, int>> bands;
    std::thread::id thread;
    InBands(1000, Small, 1, [&](int first, int end) {
        bands.emplace_back(first, end);
        thread = std::this_thread::get_id();
    });
    EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{0, 1000}}));
    EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST(Bands, WhatTheOtherThreadThrowsReachesTheCallerOnceBothBandsAreOver)
{
    if (std::thread::hardware_concurrency() < 2)
        QUILLO_MISSING("a second core, without which every pass runs as one band");
    // The band starting at row 0 sleeps 50 ms before marking itself done while the other throws at
    // once; upperDone being true afterwards shows InBands waited for it before rethrowing.
    std::atomic<bool> upperDone = false;
    EXPECT_THROW(InBands(1000, Large, 1,
                         [&](int first, int) {
                             if (first > 0)
                                 throw std::bad_alloc();
                             std::this_thread::sleep_for(std::chrono::milliseconds(50));
                             upperDone = true;
                         }),
                 std::bad_alloc);
    EXPECT_TRUE(upperDone);
}

TEST(Bands, TextDrawnInTwoBandsIsTheTextDrawnInOne)
{
    // Forty short lines down a narrow picture of 3.6 MB, drawn as one band,
    // and down a wider one of 4.8 MB, drawn in two that meet at row 1500:
    // the lines lie in the narrower part of both, so it must be the same.
    const QString text = QStringList(40, QStringLiteral("縦gÅ、jy")).join(QStringLiteral("\r\n"));
    for (const QString& font : {QStringLiteral("IPAGothic"), QStringLiteral("@IPAGothic")}) {
        const auto printed = [&](int width) {
            DrawingSurface surface(DrawingSurface::Kind::Layer, Resolution{96}, {width, 3000},
                                   RgbColor(255, 255, 255));
            surface.Font().name = font;
            surface.Font().sizePt = 40;
            surface.Font().italic = true;
            surface.SetForeColor(RgbColor(0, 0, 255));
            surface.PrintBlock(text);
            // Only the leftmost 300 columns are compared, the part both pictures share.
            return surface.Image().copy(0, 0, 300, 3000);
        };
        const QImage inOne = printed(300);
        const QImage inTwo = printed(400);
        // Glyphs lie across the rows where the bands meet.
        int inked = 0;
        // Rows 1490 to 1509 straddle the meeting row; over 50 inked pixels there means glyphs
        // really cross it, so the comparison below tests the seam.
        for (int y = 1490; y < 1510; ++y)
            for (int x = 0; x < inOne.width(); ++x)
                inked += qAlpha(inOne.pixel(x, y)) != 0 ? 1 : 0;
        EXPECT_GT(inked, 50) << font.toStdString();
        EXPECT_EQ(inTwo, inOne) << font.toStdString();
    }
}
