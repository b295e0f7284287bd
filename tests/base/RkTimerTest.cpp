/*
 * Checks the rounding to two decimals and the elapsed seconds, taken either from a given
 * millisecond tick or from the last StartTimer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/runtime/RkTimer.h"
#include "win/TickCount.h"

// 0.125 is exact in binary, so it is a true tie and shows the direction of rounding for both
// signs.
TEST(RoundToHundredths, RoundsHalvesAwayFromZero) {
    const struct {
        float x;
        float rounded;
    } cases[] = {
        {0.125f, 0.13f}, {-0.125f, -0.13f}, {0.124f, 0.12f}, {-0.124f, -0.12f},
        {0.0f, 0.0f},    {2.0f, 2.0f},      {1.5f, 1.5f},    {-7.499f, -7.5f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToHundredths(c.x), c.rounded) << c.x;
    }
}

TEST(ElapsedSecondsSince, MeasuresAndRoundsThePast) {
    const float seconds = ElapsedSecondsSince(GetTickCount() - 1500);
    EXPECT_GE(seconds, 1.5f);
    EXPECT_LT(seconds, 1.6f);
}

TEST(ElapsedSecondsSince, StartAheadWrapsToALargePositiveValue) {
    const float seconds = ElapsedSecondsSince(GetTickCount() + 1000);
    // The unsigned difference is 4294967296 - 1000 ms, or 4294966.296 s. Floats of this size are
    // 0.5 apart, hence the wide tolerance.
    EXPECT_NEAR(seconds, 4294966.0f, 1.0f);
}

TEST(ElapsedSeconds, CountsFromTheLastStartTimer) {
    StartTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const float first = ElapsedSeconds();
    EXPECT_GE(first, 0.12f);
    EXPECT_LT(first, 1.0f);
    StartTimer();
    EXPECT_LT(ElapsedSeconds(), first);
}
