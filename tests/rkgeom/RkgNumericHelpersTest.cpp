// The relative double comparison, the point of a box at fractions and the
// exchange of interval ends.

#include <gtest/gtest.h>

#include <limits>

#include "rkgeom/core/RkgNumericHelpers.h"

namespace {

TEST(RkgNumericHelpers, DoublesCompareRelativeToTheirMagnitude) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double a, b;
        bool equal;
    };
    // At 1e6 a gap of 1e-7 passes and 1e-5 fails, while next to zero the limit lies between
    // 0.9e-12 and 1.1e-12. Infinity and NaN do not even equal themselves.
    const Row rows[] = {
        {1.0, 1.0, true},          {0.0, 0.9e-12, true},    {0.0, 1.1e-12, false},
        {1e6, 1e6 + 1e-7, true},   {1e6, 1e6 + 1e-5, false}, {-1e6, -1e6 - 1e-7, true},
        {1.0, -1.0, false},        {inf, inf, false},       {nan, nan, false},
        {2.0, 2.0 + 4.1e-12, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AreDoublesEqual(&row.a, &row.b), row.equal) << row.a << " " << row.b;
        // The comparison must not depend on the order of its arguments.
        EXPECT_EQ(AreDoublesEqual(&row.b, &row.a), row.equal) << row.b << " " << row.a;
    }
}

TEST(RkgNumericHelpers, BoxPointsAndSwappedEnds) {
    const Box3 box(Point3(-1, 2, 10), Point3(3, 4, 20));
    struct Row {
        double s, t, r;
        Point3 want;
    };
    // Each coordinate is min + fraction * (max - min): t = 0.25 gives 2 + 0.25 * 2 = 2.5.
    // Fractions outside 0 to 1 are not clamped, so s = 2 gives -1 + 2 * 4 = 7.
    const Row rows[] = {{0, 0, 0, Point3(-1, 2, 10)}, {1, 1, 1, Point3(3, 4, 20)},
                        {0.5, 0.25, 0.1, Point3(1, 2.5, 11)}, {2, -1, 0, Point3(7, 0, 10)}};
    for (const Row& row : rows) {
        const Point3 p = Box3PointAt(box, row.s, row.t, row.r);
        EXPECT_DOUBLE_EQ(p.x, row.want.x);
        EXPECT_DOUBLE_EQ(p.y, row.want.y);
        EXPECT_DOUBLE_EQ(p.z, row.want.z);
    }
    double lo = 5, hi = -3;
    IntervalSwapEnds(lo, hi);
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 5);
}

}  // namespace
