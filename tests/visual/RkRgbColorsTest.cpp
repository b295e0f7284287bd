// The session colour table: matching within one 8-bit step, store order,
// batches, and the colour comparisons and codes.

#include <gtest/gtest.h>

#include <cstdint>
#include <climits>
#include <initializer_list>
#include <limits>

#include "base/util/RoundToInt.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "visual/RkRgbColors.h"

namespace {

RkgArray<float> Floats(std::initializer_list<float> values) {
    RkgArray<float> array;
    for (const float value : values) {
        array.Append(value);
    }
    return array;
}

// 129/255 scales to exactly 129 in f32, so against 0.5 (127.5) the scaled
// difference is exactly -1.5 one way and +1.5 the other.
constexpr float kStepAndAHalfAbove = 129.0f / 255.0f;

TEST(RkRgbColors, StoresEachColourOnceWithinOneStep) {
    struct Step {
        float red, green, blue;
        // The result is the offset of the red channel in the flat value array, not a colour
        // number. Colours take three floats each, so the first three distinct ones get 0, 3 and 6.
        std::uint32_t expected;
    };
    // The order matters, as each step is matched against what the earlier ones stored. In the last
    // step 0.506 lies about 1.02 steps above 0.502 and 1.02 below 0.51; both round to one step, so
    // offset 0 wins over 3.
    const Step steps[] = {
        {0.502f, 0.2f, 0.2f, 0},  // first colour
        {0.5f, 0.2f, 0.2f, 0},    // 0.51 steps below: the same
        {0.51f, 0.2f, 0.2f, 3},   // 2.55 steps above rounds to 3: new
        {0.502f, 0.2f, 0.204f, 0},  // only a later channel off by one step
        {0.502f, 0.2f, 0.22f, 6},   // blue alone decides
        {0.506f, 0.2f, 0.2f, 0},  // matches 0 and 3: the first in table order wins
    };
    RkRgbColors colors;
    for (const Step& step : steps) {
        EXPECT_EQ(colors.StoreColor(step.red, step.green, step.blue), step.expected)
            << step.red << ", " << step.green << ", " << step.blue;
    }
    ASSERT_EQ(colors.Values().size, 9u);
    // The table keeps the floats as given. Rounding to 8-bit steps happens only while comparing.
    EXPECT_EQ(colors.Values().data[3], 0.51f);
    EXPECT_EQ(colors.Values().data[8], 0.22f);
    EXPECT_EQ(colors.StoreColor(RkRgbColor(0.51f, 0.2f, 0.2f)), 3u);
}

TEST(RkRgbColors, MatchesAHalfStepDifferenceOnlyDownwards) {
    // Guards the premise of the test: if the scaled difference were not exactly -1.5, the cases
    // below would no longer sit on the rounding boundary.
    ASSERT_EQ(0.5f * 255.0f - kStepAndAHalfAbove * 255.0f, -1.5f);
    struct Case {
        float stored;
        float given;
        bool match;
    };
    // The difference is taken as given minus stored. Halves round upwards, so -1.5 becomes -1 and
    // matches, while +1.5 becomes 2 and does not. Equality is therefore not symmetric here.
    const Case cases[] = {{kStepAndAHalfAbove, 0.5f, true}, {0.5f, kStepAndAHalfAbove, false}};
    for (const Case& c : cases) {
        RkRgbColors colors;
        // Green is tried in the table, red and blue through the operators, so each channel meets
        // the boundary once.
        colors.StoreColor(0.2f, c.stored, 0.2f);
        EXPECT_EQ(colors.StoreColor(0.2f, c.given, 0.2f), c.match ? 0u : 3u) << "stored " << c.stored;
        EXPECT_EQ(RkRgbColor(c.given, 0.2f, 0.2f) == RkRgbColor(c.stored, 0.2f, 0.2f), c.match);
        EXPECT_EQ(RkRgbColor(0.2f, 0.2f, c.given) != RkRgbColor(0.2f, 0.2f, c.stored), !c.match);
    }
}

// Channels read from a damaged file: far beyond the integers or no number.
TEST(RkRgbColors, ChannelsOutsideAnyRangeMatchOnlyThemselvesOrNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RkRgbColors colors;
    EXPECT_EQ(colors.StoreColor(0.5f, 0.5f, 0.5f), 0u);
    // Scaled by 255 the difference is about 2.55e11, far outside 32 bits, so it has to saturate
    // and not wrap round to something small.
    EXPECT_EQ(colors.StoreColor(1.0e9f, 0.5f, 0.5f), 3u);
    // Here the scaled difference saturates at INT32_MIN, which has no positive counterpart in 32
    // bits; taking its absolute value would overflow.
    EXPECT_EQ(colors.StoreColor(-1.0e9f, 0.5f, 0.5f), 6u);
    EXPECT_EQ(colors.StoreColor(1.0e9f, 0.5f, 0.5f), 3u);
    // RoundToInt turns NaN into 0, which would read as no difference at all. The colour match
    // therefore has to answer for NaN separately, and each store of it appends a new colour.
    EXPECT_EQ(colors.StoreColor(nan, 0.5f, 0.5f), 9u);
    EXPECT_EQ(colors.StoreColor(nan, 0.5f, 0.5f), 12u) << "NaN is never equal";
    EXPECT_EQ(colors.StoreColor(0.5f, 0.5f, 0.5f), 0u);
}

TEST(RoundToInt, HalvesGoUpAndTheRangeSaturates) {
    const struct {
        double value;
        std::int32_t expected;
    } rows[] = {
        {1.5, 2},          {-1.5, -1},         {2.49, 2},           {-2.51, -3},
        {2.55e11, INT32_MAX}, {-2.55e11, INT32_MIN}, {2147483647.4, INT32_MAX}, {-2147483648.4, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MAX}, {-std::numeric_limits<double>::infinity(), INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RoundToInt(row.value), row.expected) << row.value;
    }
}

TEST(RkRgbColors, StoresBatchesAndRaisesOnAPartialColour) {
    RkRgbColors colors;
    colors.StoreColor(0.0f, 0.0f, 1.0f);
    RkgArray<std::uint32_t> indices;
    // Blue already sits at 0. Red is new and gets 3, blue is found again, and the second red
    // matches the one added earlier in the same batch, giving 3, 0, 3 in input order.
    EXPECT_EQ(colors.StoreColors(Floats({1, 0, 0, 0, 0, 1, 1, 0, 0}), indices), 0);
    ASSERT_EQ(indices.size, 3u);
    EXPECT_EQ(indices.data[0], 3u);
    EXPECT_EQ(indices.data[1], 0u);
    EXPECT_EQ(indices.data[2], 3u);

    RkRgbColors partial;
    // Four floats are one whole colour and a remainder. The whole one is stored before the call
    // raises, and it stays: there is no rollback.
    EXPECT_THROW(partial.StoreColors(Floats({0.3f, 0.3f, 0.3f, 0.9f}), indices), RkStrongAssertFailed);
    EXPECT_EQ(partial.ColorCount(), 1u);
    EXPECT_EQ(partial.Values().size, 3u);
}

TEST(RkRgbColors, FindsWithoutAppendingAndRestartsAfterClear) {
    RkRgbColors colors;
    // Signed, unlike the store calls, because -1 has to stand for no match. An empty table has no
    // match for the default colour either.
    EXPECT_EQ(colors.FindColor(RkRgbColor()), -1);
    EXPECT_EQ(colors.Values().size, 0u);
    colors.StoreColor(0.1f, 0.2f, 0.3f);
    colors.StoreColor(0.7f, 0.8f, 0.9f);
    EXPECT_EQ(colors.FindColor(RkRgbColor(0.7f, 0.8f, 0.9f)), 3);
    EXPECT_EQ(colors.FindColor(RkRgbColor(0.7f, 0.8f, 0.5f)), -1);
    EXPECT_EQ(colors.ColorCount(), 2u);
    // Clearing gives the buffer back as well, and offsets start at 0 again, so an offset obtained
    // earlier no longer names the same colour.
    colors.Clear();
    EXPECT_EQ(colors.Values().data, nullptr);
    EXPECT_EQ(colors.Values().capacity, 0u);
    EXPECT_EQ(colors.StoreColor(0.7f, 0.8f, 0.9f), 0u);
}

TEST(RkRgbColor, GivesTheCornerCodesExactlyAndElse1000) {
    struct Case {
        float red, green, blue;
        std::uint32_t code;
    };
    // Codes need exact channel values, unlike the equality operators. A blue of 0.001 is only
    // 0.255 of a step from black and would compare equal to it, yet its code is 1000 and not 1.
    const Case cases[] = {
        {0, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 3}, {0, 0, 1, 4},       {1, 1, 0, 5},
        {1, 0, 1, 6}, {0, 1, 1, 7}, {1, 1, 1, 8}, {0.999f, 0, 0, 1000}, {0.5f, 0.5f, 0.5f, 1000},
        {0, 0, 0.001f, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RkRgbColor(c.red, c.green, c.blue).StandardColorCode(), c.code)
            << c.red << ", " << c.green << ", " << c.blue;
    }
    const float rgb[] = {1.0f, 0.0f, 1.0f};
    EXPECT_EQ(RkRgbColor(rgb).StandardColorCode(), 6u);
}

}  // namespace
