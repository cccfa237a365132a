// How a text splits into lines: CR LF, a lone CR and a lone LF each break a
// line, and the count the composer checks against the size limit agrees.
#include "render/textblock.h"

#include <gtest/gtest.h>

namespace
{
struct LinesCase {
    const char* text;
    QStringList lines;
};

class LinesTest : public ::testing::TestWithParam<LinesCase>
{
};
} // namespace

TEST_P(LinesTest, SplitAndCountAgree)
{
    const QString text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(SplitLines(text), GetParam().lines);
    EXPECT_EQ(LineCountOf(text), GetParam().lines.size());
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, LinesTest,
    ::testing::Values(LinesCase{"", {""}}, LinesCase{"一行", {"一行"}},
                      LinesCase{"a\r\nb", {"a", "b"}}, LinesCase{"a\rb", {"a", "b"}},
                      LinesCase{"a\nb", {"a", "b"}}, LinesCase{"a\r\n", {"a", ""}},
                      LinesCase{"\n\r", {"", "", ""}}, LinesCase{"\r\r\n\n", {"", "", "", ""}},
                      LinesCase{"a\r\n\r\nb\r", {"a", "", "b", ""}}));
