/*
 * Checks that the tolerance for comparing doubles grows with their size: at 1e12 a gap of 0.5 is
 * equal and 2 is not, while near zero the limit is about 1e-12. NaN does not equal itself.
 */
#include "base/util/RkNumericHelpers.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(AreDoublesEqual, ToleranceGrowsWithMagnitudeAndIsStrict) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double a, b;
        bool equal;
    } cases[] = {
        {1e12, 1e12 + 0.5, true}, {1e12, 1e12 + 2.0, false}, {0.0, 0.99e-12, true},
        {0.0, 1.01e-12, false}, {-1.0, -1.0, true},        {1.0, -1.0, false},
        {nan, nan, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AreDoublesEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(AreDoublesEqual(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}
