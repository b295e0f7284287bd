/*
 * Checks the intersection routines from the simplest to the most composed: line with plane, point
 * in triangle, line with triangle, triangle with plane, and triangle with triangle. Most tests run
 * a table of cases whose exact results can be worked out by hand. They also fix what happens to
 * the output point when there is no hit, which differs between a line parallel to the plane and a
 * line that passes outside the triangle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "meshgeometry/TriangleIntersections.h"

namespace {

// Compared with the cosine between the line and the plane's normal, so it has no unit, unlike the
// length below.
constexpr double kParallel = 1e-9;
constexpr double kDistance = 1e-9;

// Compares each axis by itself and lets only rounding error through. The label names the failing
// table row.
void ExpectPoint(const Point3& actual, const Point3& expected, const char* label) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << label;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << label;
    EXPECT_NEAR(actual.z, expected.z, 1e-12) << label;
}

Point3 Scaled(const Point3& p, double s) { return Point3(p.x * s, p.y * s, p.z * s); }

}  // namespace

TEST(IntersectLinePlane, WholeLineHitsOrParallelRefusal) {
    struct Case {
        const char* label;
        Point3 point, direction, planePoint, planeNormal;
        double tolerance;
        bool hit;
        Point3 expected;
    };
    // The line runs both ways and neither vector needs unit length: from z = 5 with direction
    // (0,0,-3) the plane z = 1 is met at parameter 4/3. In the oblique case the plane z = 4 is met
    // at parameter 4, giving (4,0,4). A cosine equal to the tolerance counts as parallel, as the
    // last two rows show with 0 and 1.
    const std::vector<Case> cases = {
        {"down onto z = 1", {0, 0, 5}, {0, 0, -3}, {7, 7, 1}, {0, 0, 2}, kParallel, true, {0, 0, 1}},
        {"behind the line point", {1, 2, 5}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, kParallel, true, {1, 2, 1}},
        {"oblique", {0, 0, 0}, {1, 0, 1}, {0, 0, 4}, {0, 0, 1}, kParallel, true, {4, 0, 4}},
        {"parallel within tolerance", {0, 0, 0}, {1, 0, 1e-12}, {0, 0, 1}, {0, 0, 1}, kParallel, false, {}},
        {"exactly parallel, tolerance 0", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}, 0.0, false, {}},
        {"cosine equal to the tolerance", {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, 1.0, false, {}},
    };
    for (const Case& c : cases) {
        // An unlikely starting point, so that a refused call can be shown to leave the output as
        // it was.
        const Point3 untouched(-5, -6, -7);
        Point3 out = untouched;
        EXPECT_EQ(IntersectLinePlane(c.point, c.direction, c.planePoint, c.planeNormal, c.tolerance, out), c.hit)
            << c.label;
        ExpectPoint(out, c.hit ? c.expected : untouched, c.label);
    }
}

TEST(IsPointInTriangle, EdgesVerticesAndExtensions) {
    const Point3 v0(0, 0, 0), v1(1, 0, 0), v2(0, 1, 0);
    struct Case {
        const char* label;
        Point3 p;
        bool inside;
    };
    // The border belongs to the triangle, but the lines that carry its edges do not. (1.5,0,0) is
    // on the line of edge 1 and outside, and (0.6,0.6,0) is outside because its coordinates add up
    // to more than 1.
    const std::vector<Case> cases = {
        {"interior", {0.25, 0.25, 0}, true},
        {"vertex V0", {0, 0, 0}, true},
        {"vertex V2", {0, 1, 0}, true},
        {"on edge 1", {0.5, 0, 0}, true},
        {"on edge 2", {0.5, 0.5, 0}, true},
        {"edge 1 extended beyond V1", {1.5, 0, 0}, false},
        {"edge 1 extended before V0", {-0.5, 0, 0}, false},
        {"below edge 1", {0.5, -0.5, 0}, false},
        {"beyond edge 2", {0.6, 0.6, 0}, false},
    };
    // The answer does not depend on the triangle's size: the small copy is
    // judged as the unit one.
    for (double scale : {1.0, 1e-3, 1e3}) {
        for (const Case& c : cases) {
            EXPECT_EQ(palvex::detail::IsPointInTriangle(Scaled(v0, scale), Scaled(v1, scale), Scaled(v2, scale),
                                                        Scaled(c.p, scale)),
                      c.inside)
                << c.label << " at scale " << scale;
        }
    }
}

TEST(ArePointsEqualWithin, PerAxisTolerance) {
    using palvex::detail::ArePointsEqualWithin;
    // The tolerance is a box and not a sphere, and its limit is included. These points are 0.15
    // apart in a straight line, yet equal, because no single axis differs by more than 0.1.
    EXPECT_TRUE(ArePointsEqualWithin(0.1, Point3(0, 0, 0), Point3(0.1, -0.1, 0.05)));
    EXPECT_FALSE(ArePointsEqualWithin(0.1, Point3(0, 0, 0), Point3(0, 0, 0.11)));
    EXPECT_FALSE(ArePointsEqualWithin(0.1, Point3(0, 0, 0), Point3(-0.2, 0, 0)));
}

TEST(IntersectLineTriangle, DoubleAndFloatTriangles) {
    // The same triangle in both precisions. Its corners are whole numbers that a float holds
    // exactly, so both overloads must give the same points.
    const float f0[3] = {0, 0, 0}, f1[3] = {2, 0, 0}, f2[3] = {0, 2, 0};
    const Point3 v0(0, 0, 0), v1(2, 0, 0), v2(0, 2, 0);
    struct Case {
        const char* label;
        Point3 point, direction;
        bool hit;
        Point3 plane;
    };
    const std::vector<Case> cases = {
        {"interior", {0.5, 0.5, 3}, {0, 0, -1}, true, {0.5, 0.5, 0}},
        {"through a vertex", {2, 0, 1}, {0, 0, 1}, true, {2, 0, 0}},
        {"outside, plane hit kept", {3, 3, 1}, {0, 0, 1}, false, {3, 3, 0}},
        {"on an edge's extension", {3, 0, 1}, {0, 0, -1}, false, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        Point3 out;
        EXPECT_EQ(IntersectLineFloatTriangle(f0, f1, f2, c.point, c.direction, kParallel, out), c.hit) << c.label;
        // Checked on a miss too: when the line meets the plane outside the triangle, the plane
        // point is still written. The returned bool must be read before the point is taken as a
        // hit.
        ExpectPoint(out, c.plane, c.label);
        Point3 outDouble;
        EXPECT_EQ(IntersectLineTriangle(c.point, c.direction, v0, v1, v2, kParallel, outDouble), c.hit) << c.label;
        ExpectPoint(outDouble, c.plane, c.label);
    }
    Point3 untouched(8, 8, 8);
    // The direction lies in the triangle's plane, so there is no plane point and the output keeps
    // its old value.
    EXPECT_FALSE(IntersectLineFloatTriangle(f0, f1, f2, Point3(0, 0, 1), Point3(1, 1, 0), kParallel, untouched));
    ExpectPoint(untouched, Point3(8, 8, 8), "parallel");
}

TEST(IntersectTrianglePlane, SegmentsTouchesAndMisses) {
    struct Case {
        const char* label;
        Point3 p0, p1, p2;
        bool hit;
        Point3 first, second;
    };
    // The plane z = 0.
    const std::vector<Case> cases = {
        {"crossing", {0, 0, -1}, {2, 0, 1}, {-2, 0, 1}, true, {1, 0, 0}, {-1, 0, 0}},
        {"touching at P0", {3, 4, 0}, {4, 4, 2}, {3, 5, 1}, true, {3, 4, 0}, {3, 4, 0}},
        {"edge P0 P2 in a parallel plane", {0, 0, 1}, {2, 0, -1}, {0, 2, 1}, true, {1, 0, 0}, {1, 1, 0}},
        {"above the plane", {0, 0, 1}, {1, 0, 2}, {0, 1, 3}, false, {}, {}},
        {"in the plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false, {}, {}},
    };
    for (const Case& c : cases) {
        Point3 first, second;
        EXPECT_EQ(IntersectTrianglePlane(c.p0, c.p1, c.p2, Point3(0, 0, 0), Point3(0, 0, 1), kParallel, kDistance,
                                         first, second),
                  c.hit)
            << c.label;
        // The two ends are compared in order, so swapping them would fail as well.
        if (c.hit) {
            ExpectPoint(first, c.first, c.label);
            ExpectPoint(second, c.second, c.label);
        }
    }
}

TEST(IntersectTriangles, CommonSegmentOfCrossingTriangles) {
    // A lies in z = 0; B in y = 0, shifted along x.
    const Point3 a0(-2, -1, 0), a1(2, -1, 0), a2(0, 2, 0);
    struct Case {
        const char* label;
        double shift;
        bool hit;
        Point3 first, second;
    };
    const std::vector<Case> cases = {
        {"B's segment inside A's", 0.0, true, {0.5, 0, 0}, {-0.5, 0, 0}},
        {"overlapping ends", 1.0, true, {0.5, 0, 0}, {4.0 / 3.0, 0, 0}},
        {"apart along the line", 5.0, false, {}, {}},
    };
    for (const Case& c : cases) {
        // B crosses z = 0 halfway along two sides, at shift - 0.5 and shift + 0.5. Shift 1 gives
        // 0.5 to 1.5, which A cuts off at 4/3; shift 5 gives 4.5 to 5.5, beyond A.
        const Point3 b0(c.shift, 0, -1), b1(c.shift + 1, 0, 1), b2(c.shift - 1, 0, 1);
        Point3 first, second;
        EXPECT_EQ(IntersectTriangles(a0, a1, a2, b0, b1, b2, kParallel, kDistance, first, second), c.hit) << c.label;
        if (c.hit) {
            ExpectPoint(first, c.first, c.label);
            ExpectPoint(second, c.second, c.label);
        }
    }
    // A's segment inside B's: the ends of A's.
    const Point3 big0(0, 0, -10), big1(10, 0, 10), big2(-10, 0, 10);
    Point3 first, second;
    ASSERT_TRUE(IntersectTriangles(a0, a1, a2, big0, big1, big2, kParallel, kDistance, first, second));
    ExpectPoint(first, Point3(-4.0 / 3.0, 0, 0), "A inside B");
    ExpectPoint(second, Point3(4.0 / 3.0, 0, 0), "A inside B");

    const Point3 c0(0, 0, 0), c1(1, 0, 0), c2(0, 1, 0);
    // Both triangles lie in z = 0 and overlap, but their planes have no single common line, so the
    // answer is no.
    EXPECT_FALSE(IntersectTriangles(a0, a1, a2, c0, c1, c2, kParallel, kDistance, first, second)) << "coplanar";
}
