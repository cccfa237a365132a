#pragma once

#include <gtest/gtest.h>

// The exit status ctest reads as "skipped" (SKIP_RETURN_CODE).
inline constexpr int SkippedStatus = 77;

// The status of a run whose tests all passed but some skipped for a missing
// tool or right (only outside CI, where they fail instead): ctest shows the
// suite as skipped, not passed. A failure stays a failure.
inline int StatusWithSkips(int status)
{
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    return status == 0 && run.skipped_test_count() > 0 ? SkippedStatus : status;
}
