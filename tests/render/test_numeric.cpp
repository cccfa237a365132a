/*
 * Checks the numeric helpers of the renderer against fixed inputs and expected values.
 * NumericValue reads the leading number of a text, including full-width digits and signs, and
 * gives 0 when none leads. WholeNumber and FrameCount round halves to the even neighbour.
 * FormatTenths writes one decimal without a leading zero, and ShadowOffset and ItalicAllowance
 * derive sizes from a line height.
 */
#include "render/derived.h"
#include "render/numeric.h"

#include <cmath>
#include <gtest/gtest.h>

struct NumericCase {
    const char* text;
    double value;
};

class NumericValueTest : public ::testing::TestWithParam<NumericCase>
{
};

TEST_P(NumericValueTest, ReadsTheLeadingNumber)
{
    EXPECT_DOUBLE_EQ(NumericValue(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// The exponent is not read, so "1e308" gives 1, and a comma ends the number, so "12,5" gives 12; a
// lone sign or a leading letter gives 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumericValueTest,
    ::testing::Values(NumericCase{"32", 32}, NumericCase{"  10.5", 10.5}, NumericCase{"12pt", 12},
                      NumericCase{"pt12", 0}, NumericCase{"", 0}, NumericCase{"-40", -40},
                      NumericCase{"+7.5", 7.5}, NumericCase{"1.2.3", 1.2}, NumericCase{"12,5", 12},
                      NumericCase{".5", 0.5}, NumericCase{"-", 0}, NumericCase{"1e308", 1},
                      NumericCase{"NaN", 0}, NumericCase{"\t8", 8},
                      // Full-width forms, as an input method commits them.
                      NumericCase{"３２", 32}, NumericCase{"－１２．５", -12.5},
                      NumericCase{"＋７ｐｔ", 7}, NumericCase{"２４，５", 24}));

// Four hundred nines overflow to infinity, and a 1 after four hundred zeros underflows to 0.
TEST(NumericValue, DigitsBeyondADoubleAreInfiniteNotGarbage)
{
    EXPECT_TRUE(std::isinf(NumericValue(QString(400, u'9'))));
    EXPECT_EQ(NumericValue(QStringLiteral("0.") + QString(400, u'0') + u'1'), 0.0);
    EXPECT_EQ(NumericValue(QStringLiteral("-0")), 0.0);
}

TEST(WholeNumber, HalvesGoToTheEvenNeighbour)
{
    EXPECT_EQ(WholeNumber(2.5), 2);
    EXPECT_EQ(WholeNumber(3.5), 4);
    // The even neighbour of -2.5 is -2, not -3.
    EXPECT_EQ(WholeNumber(-2.5), -2);
    EXPECT_EQ(WholeNumber(2.6), 3);
    EXPECT_EQ(WholeNumber(10.5), 10);
    EXPECT_EQ(WholeNumber(11.5), 12);
}

TEST(FormatTenths, DropsTheZeroBeforeThePoint)
{
    EXPECT_EQ(FormatTenths(8.04), "8.0");
    EXPECT_EQ(FormatTenths(3.5), "3.5");
    // 0.26 rounds up to 0.3 and is written as .3.
    EXPECT_EQ(FormatTenths(0.26), ".3");
    EXPECT_EQ(FormatTenths(123.46), "123.5");
    EXPECT_EQ(FormatTenths(0.0), ".0");
}

struct LineHeightCase {
    int lineHeight;
    int frameCount;
};

class FrameCountTest : public ::testing::TestWithParam<LineHeightCase>
{
};

TEST_P(FrameCountTest, RoundsHalvesToEven)
{
    EXPECT_EQ(FrameCount(GetParam().lineHeight), GetParam().frameCount);
}

INSTANTIATE_TEST_SUITE_P(LineHeights, FrameCountTest,
                         ::testing::Values(LineHeightCase{16, 0}, LineHeightCase{60, 2},
                                           LineHeightCase{100, 2}, LineHeightCase{140, 4}));

TEST(DerivedQuantities, ShadowOffsetAndItalicAllowance)
{
    EXPECT_DOUBLE_EQ(ShadowOffset(16), 0.8);
    EXPECT_EQ(ItalicAllowance(40, false), 0.0f);
    // A quarter of the line height at 264.584 / 1000 mm a pixel, kept in
    // single precision.
    EXPECT_EQ(ItalicAllowance(40, true), 2.64584f);
    // 43 / 4 = 10.75 pixels, times 0.264584 mm, gives 2.844278.
    EXPECT_EQ(ItalicAllowance(43, true), 2.844278f);
}
