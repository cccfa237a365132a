/*
 * Table tests for PlanCallerMode and PlanHandOff, which work only from the command-line text. Each
 * ModeCase gives the expected banner, whether the size is raised to at least 50, and whether
 * sunvey mode applies. For sunvey mode, it also gives the size text and the direction.
 */
#include "caller/callermodes.h"

#include <gtest/gtest.h>

struct ModeCase {
    const char* commandLine;
    const char* banner; // empty: none
    bool atLeast50;
    bool sunvey;
    const char* size;
    bool vertical;
};

class CallerModeTest : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(CallerModeTest, KeywordsAndSizeArgument)
{
    const ModeCase& c = GetParam();
    const CallerModePlan plan = PlanCallerMode(QString::fromUtf8(c.commandLine));
    // A missing banner is compared as an empty string, so an empty banner in the table means that
    // no banner is expected.
    EXPECT_EQ(plan.banner.value_or(QString()), QString::fromUtf8(c.banner));
    EXPECT_EQ(plan.atLeastSize50, c.atLeast50);
    EXPECT_EQ(plan.sunvey, c.sunvey);
    // Size and direction are only checked in sunvey mode. Other rows leave them as "" and false.
    if (c.sunvey) {
        EXPECT_EQ(plan.sunveySizeText, QString::fromUtf8(c.size));
        EXPECT_EQ(plan.sunveyVertical, c.vertical);
    }
}

// Traced cases: "sunvey 40" gives "40" vertical, while "-40" gives "40" horizontal, so the sign
// chooses the direction. A missing number or a trailing space gives "0" vertical. "xsunveyx -7"
// still counts as sunvey, so that keyword is found inside the line. "Orvane" and "orvane " match
// nothing.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, CallerModeTest,
    ::testing::Values(
        ModeCase{"", "", false, false, "", false},
        ModeCase{"orvane", "[ ♪Orvaneに置く文字画像を作成 ]", false, false, "", false},
        ModeCase{"Orvane", "", false, false, "", false},
        ModeCase{"orvane ", "", false, false, "", false},
        ModeCase{"tessolo", "[ ♪Tessoloに置く文字画像を作成 ]", false, false, "", false},
        ModeCase{"wendrik", "[ ♪Wendrikに置く文字画像を作成 ]", false, false, "", false},
        ModeCase{"pallado", "[ ♪Palladoに置く文字画像を作成 ]", true, false, "", false},
        ModeCase{"sunvey 40", "[ ♪Sunveyにスタンプする文字画像を作成 ]", false, true, "40", true},
        ModeCase{"sunvey -40", "[ ♪Sunveyにスタンプする文字画像を作成 ]", false, true, "40", false},
        ModeCase{"sunvey 12.5", "[ ♪Sunveyにスタンプする文字画像を作成 ]", false, true, "12.5",
                 true},
        ModeCase{"sunvey", "[ ♪Sunveyにスタンプする文字画像を作成 ]", false, true, "0", true},
        ModeCase{"sunvey 40 ", "[ ♪Sunveyにスタンプする文字画像を作成 ]", false, true, "0", true},
        ModeCase{"xsunveyx -7", "[ ♪Sunveyにスタンプする文字画像を作成 ]", false, true, "7",
                 false}));

TEST(HandOffPlan, FilesAndCallersInShutDownsOrder)
{
    // Any non-empty line is handed over, even the unknown "ORVANE", which has no callers. Caller
    // file names begin with "/" so they can be added to a folder path. Only sunvey has a style
    // file.
    EXPECT_FALSE(PlanHandOff(QString()).handOver);
    const HandOffPlan orvane = PlanHandOff(QStringLiteral("orvane"));
    EXPECT_TRUE(orvane.handOver);
    ASSERT_EQ(orvane.callers.size(), 1u);
    EXPECT_EQ(orvane.callers[0].windowTitle, "♪Orvane[Kestrune♪アプリ]");
    EXPECT_EQ(orvane.callers[0].handOffFile, "/orvane.sys");
    EXPECT_TRUE(orvane.callers[0].styleFile.isEmpty());

    const HandOffPlan other = PlanHandOff(QStringLiteral("ORVANE"));
    EXPECT_TRUE(other.handOver);
    EXPECT_TRUE(other.callers.empty());

    const HandOffPlan sunvey = PlanHandOff(QStringLiteral("sunvey -40"));
    ASSERT_EQ(sunvey.callers.size(), 1u);
    EXPECT_EQ(sunvey.callers[0].handOffFile, "/sunvey.sys");
    EXPECT_EQ(sunvey.callers[0].styleFile, "/sunveylast");
    EXPECT_EQ(sunvey.callers[0].windowTitle, "♪Sunvey[Kestrune♪アプリ]");
}
