// The small vector, point-array and placement operations of the compressed
// geometry code, and RKGEOM's rotation record under them.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgTransform.h"
#include "serialization/compressed/core/RkXKGeometryUtilities.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The tolerance is absolute, so it suits the small coordinates used here. EXPECT rather than
// ASSERT lets all three coordinates report before the test goes on.
void ExpectNear(const Point3& actual, const Point3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-12) << what;
}

TEST(XKGeometryUtilities, AreVectorsParallelTellsSameOppositeAndNeither) {
    struct Row {
        Point3 u;
        Point3 v;
        double angle;
        std::int32_t expected;
    };
    // The sign gives the sense: 1 for the same, -1 for opposite, 0 for neither. Lengths don't
    // matter, and an angle of 0.0 still accepts exact alignment, as (3, 0, 0) and (5, 0, 0) show.
    // A zero vector on either side answers 0 even with a limit as wide as 3.0 rad.
    const std::vector<Row> rows = {
        {{1, 0, 0}, {-2, 0, 0}, 0.5, -1},
        {{1, 0, 0}, {1, 1, 0}, 0.5, 0},  // 45 degrees exceed 0.5 rad
        {{1, 0, 0}, {1, 1, 0}, 0.8, 1},  // but not 0.8 rad
        {{1, 0, 0}, {-1, -1, 0}, 0.8, -1},
        {{3, 0, 0}, {5, 0, 0}, 0.0, 1},
        {{0, 0, 0}, {1, 0, 0}, 0.5, 0},
        {{1, 0, 0}, {0, 0, 0}, 3.0, 0},
        {{0, 1, 0}, {1, 0, 0}, 0.5, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AreVectorsParallel(row.u, row.v, row.angle), row.expected)
            << row.u.x << "," << row.u.y << " vs " << row.v.x << "," << row.v.y << " at " << row.angle;
    }
}

TEST(XKGeometryUtilities, RotatePlacementTurnsTheWholeFrameAboutAnOffsetAxis) {
    RkgAxis2Placement placement;
    ASSERT_EQ(placement.Initialize(Point3(2, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 1), 0);
    // A quarter turn about the vertical line through (1, 0, 0), direction not unit.
    ASSERT_EQ(RotatePlacement(placement, Point3(1, 0, 0), Point3(0, 0, 5), kPi / 2), 0);
    // Relative to the axis point the origin is (1, 0, 0); the quarter turn makes it (0, 1, 0), and
    // adding (1, 0, 0) back gives (1, 1, 0). Turning about the world origin would give (0, 2, 0)
    // instead.
    ExpectNear(placement.GetOrigin(), Point3(1, 1, 0), "origin");
    ExpectNear(placement.GetXDirection(), Point3(0, 1, 0), "x");
    ExpectNear(placement.GetYDirection(), Point3(-1, 0, 0), "y");
    ExpectNear(placement.GetZDirection(), Point3(0, 0, 1), "z");

    // Never initialized: the expected values rely on a default placement having the world axes.
    RkgAxis2Placement tilted;
    ASSERT_EQ(RotatePlacementAboutAxis(tilted, Point3(0, 0, 0), Point3(1, 0, 0), kPi / 2), 0);
    ExpectNear(tilted.GetYDirection(), Point3(0, 0, 1), "y about x");
    ExpectNear(tilted.GetZDirection(), Point3(0, -1, 0), "z about x");
}

TEST(XKGeometryUtilities, RotatePlacementWithoutDirectionAnswers301AndKeepsTheFrame) {
    // The second direction isn't zero, but the square of 1e-320 underflows to 0, so it must be
    // refused just like the zero vector.
    for (const Point3& direction : {Point3(0, 0, 0), Point3(1e-320, 0, 0)}) {
        RkgAxis2Placement placement;
        ASSERT_EQ(placement.Initialize(Point3(4, 5, 6), Point3(0, 1, 0), Point3(1, 0, 0), 1), 0);
        EXPECT_EQ(RotatePlacement(placement, Point3(0, 0, 0), direction, 1.0), 301);
        ExpectNear(placement.GetOrigin(), Point3(4, 5, 6), "origin kept");
        ExpectNear(placement.GetXDirection(), Point3(0, 1, 0), "x kept");
    }
}

TEST(XKGeometryUtilities, SetRotationFixesTheAxisAndRaisesOnAZeroDirection) {
    RkgTransform rotation;
    rotation.SetRotation(Point3(1, 2, 3), Point3(0, 0, 2), kPi);
    RigidTransform motion;
    // Assigning through the base reference replaces just the RkgTransform part of the motion,
    // which is then applied to points as a RigidTransform.
    static_cast<RkgTransform&>(motion) = rotation;
    Point3 onAxis(1, 2, 10);
    motion.ApplyToPoint(onAxis);
    ExpectNear(onAxis, Point3(1, 2, 10), "a point of the axis stays");
    // The offset from the axis is (1, 0, 0); half a turn makes it (-1, 0, 0), which lands on (0,
    // 2, 3).
    Point3 beside(2, 2, 3);
    motion.ApplyToPoint(beside);
    ExpectNear(beside, Point3(0, 2, 3), "half a turn");

    RkgTransform untouched;
    EXPECT_THROW(untouched.SetRotation(Point3(), Point3(), 1.0), RkStrongAssertFailed);
    // The raise has to come before anything is written: these entries still hold their identity
    // values.
    EXPECT_EQ(untouched.matrix[1], 0.0);
    EXPECT_EQ(untouched.matrix[0], 1.0);
    EXPECT_THROW(RaiseZeroVector(), RkStrongAssertFailed);
}

TEST(XKGeometryUtilities, RigidTransformScalesAfterTheMatrixAndTranslatesLast) {
    RigidTransform identity;
    Point3 same(1, -2, 3);
    identity.ApplyToPoint(same);
    ExpectNear(same, Point3(1, -2, 3), "identity");

    RigidTransform motion;
    // The matrix is stored row by row, so these four entries make a quarter turn about z. (1, 0,
    // 5) becomes (0, 1, 5), doubles to (0, 2, 10), then moves to (10, 2, 10). Translating before
    // scaling would give x = 20.
    motion.matrix[0] = 0;
    motion.matrix[1] = -1;
    motion.matrix[3] = 1;
    motion.matrix[4] = 0;
    motion.scale = 2.0;
    motion.translation = Point3(10, 0, 0);
    Point3 p(1, 0, 5);
    motion.ApplyToPoint(p);
    ExpectNear(p, Point3(10, 2, 10), "M, then scale, then translation");
}

TEST(XKGeometryUtilities, MatrixAndCrossProducts) {
    const double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Point3 v(1, 0, -1);
    // The vector is both input and output, so each row must use the old components: 1 - 3, 4 - 6
    // and 7 - 9 all give -2. Reusing the new x in the second row would give -14.
    Matrix3MultiplyVector(v, m);
    ExpectNear(v, Point3(-2, -2, -2), "row by row");

    Point3 a(1, 0, 0);
    Vector3CrossInPlace(a, Point3(0, 1, 0));
    ExpectNear(a, Point3(0, 0, 1), "x cross y");

    Point3 unit;
    // The middle argument receives the result and is also returned by reference. The raw product
    // is (0, -12, 0), normalized to (0, -1, 0).
    const Point3& answered = Vector3UnitCross(Point3(3, 0, 0), unit, Point3(0, 0, 4));
    EXPECT_EQ(&answered, &unit);
    ExpectNear(unit, Point3(0, -1, 0), "unit cross");
    Point3 kept(7, 7, 7);
    // Parallel inputs have a zero product, which has no direction.
    EXPECT_THROW(Vector3UnitCross(Point3(1, 0, 0), kept, Point3(2, 0, 0)), RkStrongAssertFailed);
    ExpectNear(kept, Point3(7, 7, 7), "untouched on a raise");
}

TEST(XKGeometryUtilities, ReversedRangesAreInPlaceAndOnlyInsideTheArray) {
    struct Row {
        std::uint32_t first;
        std::uint32_t end;
        std::vector<int> expected;
    };
    // The end is exclusive: 1 to 4 swaps elements 1 and 3. An end of 5 equals the size and is
    // allowed, while 6 leaves the array as it was instead of being clamped. Empty, inverted and
    // single-element ranges change nothing.
    const std::vector<Row> rows = {
        {1, 4, {0, 3, 2, 1, 4}}, {1, 6, {0, 1, 2, 3, 4}}, {5, 5, {0, 1, 2, 3, 4}},
        {0, 5, {4, 3, 2, 1, 0}}, {3, 2, {0, 1, 2, 3, 4}}, {2, 3, {0, 1, 2, 3, 4}},
    };
    for (const Row& row : rows) {
        RkgArray<Point3> points;
        RkgArray<void*> pointers;
        int cells[5] = {};
        for (int i = 0; i < 5; ++i) {
            points.Append(Point3(i, 10 * i, -i));
            pointers.Append(&cells[i]);
        }
        ReversePointRange(points, row.first, row.end);
        ReversePointerRange(pointers, row.first, row.end);
        ASSERT_EQ(points.size, 5u);
        for (int i = 0; i < 5; ++i) {
            // The row lists, for each position, the original index of the element expected there.
            const int k = row.expected[static_cast<std::size_t>(i)];
            EXPECT_TRUE(Point3IsEqual(points.data[i], Point3(k, 10 * k, -k))) << row.first << "-" << row.end;
            EXPECT_EQ(pointers.data[i], &cells[k]) << row.first << "-" << row.end;
        }
    }
}

TEST(XKGeometryUtilities, Point3IsEqualIsExact) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparison is by value, not by bits, so the two signed zeros match. NaN differs even from
    // itself, and one representable step away from 3.0 is already unequal.
    EXPECT_TRUE(Point3IsEqual(Point3(0, 0, 0), Point3(-0.0, 0, 0)));
    EXPECT_TRUE(Point3IsEqual(Point3(1, 2, 3), Point3(1, 2, 3)));
    EXPECT_FALSE(Point3IsEqual(Point3(1, 2, 3), Point3(1, 2, std::nextafter(3.0, 4.0))));
    EXPECT_FALSE(Point3IsEqual(Point3(1, 2, 3), Point3(1, 3, 3)));
    EXPECT_FALSE(Point3IsEqual(Point3(nan, 0, 0), Point3(nan, 0, 0)));
}

}  // namespace
