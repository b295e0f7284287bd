/*
 * Compares GetTickCount with std::chrono::steady_clock, first over an interval and then as an
 * absolute value.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "win/TickCount.h"

TEST(GetTickCount, FollowsTheMonotonicClockInMilliseconds) {
    const auto clockStart = std::chrono::steady_clock::now();
    const std::uint32_t tickStart = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::uint32_t ticks = GetTickCount() - tickStart;
    const auto clockMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clockStart).count();
    EXPECT_GE(ticks, 50u);
    // The clock readings enclose both tick readings, but truncation can add one: 0.9 ms to 51.0 ms
    // is 50 whole milliseconds, yet 51 ticks.
    EXPECT_LE(ticks, static_cast<std::uint32_t>(clockMs) + 1);
}

TEST(GetTickCount, IsTheMonotonicClockTruncatedToThirtyTwoBits) {
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const std::uint32_t ticks = GetTickCount();
    const std::uint32_t expected = static_cast<std::uint32_t>(before);
    // Unsigned, so a tick behind the clock wraps to a huge difference and fails too.
    EXPECT_LE(ticks - expected, 5u);
}
