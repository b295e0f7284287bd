// The parameter where a line meets a plane.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rkgeom/operations/RkgLinePlaneIntersection.h"

namespace {

// The expected t is a signed length, so neither vector has to be a unit one. In the slanted row
// the unit direction has x component 1 / sqrt(2), and covering x = 4 therefore takes 4 * sqrt(2),
// about 5.66.
TEST(LinePlaneIntersection, GivesTheDistanceAlongTheUnitDirection) {
    const struct {
        const char* name;
        Point3 point, direction, origin, normal;
        double t;
    } rows[] = {
        {"straight down to z = 0", {1, 2, 5}, {0, 0, -1}, {0, 0, 0}, {0, 0, 1}, 5.0},
        {"a long direction counts in lengths", {1, 2, 5}, {0, 0, -10}, {0, 0, 0}, {0, 0, 1}, 5.0},
        {"behind the point", {0, 0, 5}, {0, 0, 1}, {0, 0, 0}, {0, 0, 3}, -5.0},
        {"slanted onto x = 4", {0, 0, 0}, {1, 1, 0}, {4, 9, 9}, {-2, 0, 0}, 4.0 * std::sqrt(2.0)},
        {"starting on the plane", {3, 0, 7}, {0, 1, 1}, {0, 0, 7}, {0, 0, 1}, 0.0},
    };
    for (const auto& row : rows) {
        // No row expects 99, so a call that returns 0 without writing t fails the comparison
        // below.
        double t = 99.0;
        ASSERT_EQ(LinePlaneIntersection(row.point, row.direction, row.origin, row.normal, t), 0) << row.name;
        EXPECT_NEAR(t, row.t, 1e-12) << row.name;
    }
}

// In the nearly parallel row the exact quotient would be finite, about -1e14, yet the call has to
// refuse it as it does true parallels.
TEST(LinePlaneIntersection, RefusesLinesThatDoNotMeetAndLeavesTheParameter) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        Point3 point, direction, normal;
    } rows[] = {
        {"parallel", {0, 0, 1}, {1, 0, 0}, {0, 0, 1}},
        {"nearly parallel", {0, 0, 1}, {1, 0, 1e-14}, {0, 0, 1}},
        {"zero direction", {0, 0, 1}, {0, 0, 0}, {0, 0, 1}},
        {"zero normal", {0, 0, 1}, {0, 0, 1}, {0, 0, 0}},
        {"NaN direction", {0, 0, 1}, {0, 0, nan}, {0, 0, 1}},
        {"NaN point", {nan, 0, 1}, {0, 0, 1}, {0, 0, 1}},
    };
    for (const auto& row : rows) {
        double t = 99.0;
        EXPECT_NE(LinePlaneIntersection(row.point, row.direction, Point3(0, 0, 0), row.normal, t), 0) << row.name;
        // Exact equality holds because a refused call must not write t at all.
        EXPECT_EQ(t, 99.0) << row.name;
    }
}

}  // namespace
