/*
 * Checks the box that ComputeBrepDataBox derives from a body's edges and surfaces, and the limit
 * on its size. Patch builds the curved or twisted surfaces used where edges contribute nothing,
 * and ExpectBox compares both corners of the result. The surface test carries one box through
 * three calls, so its last, empty result also shows that an earlier box does not survive.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "support/TopologyBuilders.h"
#include "topology/operations/ComputeBrepDataBox.h"

using namespace palvex::test;

namespace {

// A B-spline patch of the degree through the net, given row by row.
SurfacePtr Patch(std::uint32_t degree, std::initializer_list<Point3> net) {
    RkgArray<Point3> points;
    for (const Point3& point : net) {
        points.Append(point);
    }
    // Degree + 1 zeros and as many ones leave no inner knot, so the net must hold (degree + 1)
    // squared points: degree 2 gives 0 0 0 1 1 1 and nine points.
    RkgArray<double> knots;
    for (std::uint32_t i = 0; i < 2 * (degree + 1); ++i) {
        knots.Append(i <= degree ? 0.0 : 1.0);
    }
    SurfacePtr out;
    // A fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(MakeBSplineSurfaceFromKnots(points, nullptr, knots, knots, degree, degree, out), 0);
    return out;
}

void ExpectBox(const Box3& box, const Point3& min, const Point3& max, const char* what) {
    EXPECT_NEAR(Point3Distance(box.min, min), 0.0, 1e-9) << what;
    EXPECT_NEAR(Point3Distance(box.max, max), 0.0, 1e-9) << what;
}

}  // namespace

TEST(ComputeBrepDataBox, EdgesOfLinesGiveTheExactBox) {
    const SolidFixture cube = UnitCube();
    for (const std::uint8_t edgesFirst : {0, 1}) {
        Box3 box;
        ASSERT_EQ(ComputeBrepDataBox(*cube.data, box, edgesFirst), 0);
        ExpectBox(box, Point3(0, 0, 0), Point3(1, 1, 1), edgesFirst != 0 ? "edges first" : "all passes");
    }
}

TEST(ComputeBrepDataBox, SurfacesFillInWhereEdgesGiveNothing) {
    const ContextPtr context(new RkTopoContext);
    const SurfacePtr bent = Patch(2, {Point3(0, 0, 0), Point3(0, 1, 0), Point3(0, 2, 0), Point3(1, 0, 0),
                                      Point3(1, 1, 3), Point3(1, 2, 0), Point3(2, 0, 0), Point3(2, 1, 0),
                                      Point3(2, 2, 0)});
    Box3 box;
    ASSERT_EQ(ComputeBrepDataBox(*Brep(context, {Face(bent.GetPointer())}, 0), box, 0), 0);
    // The surface peaks at 0.25 * 3 = 0.75 in its middle, so a top of 3 comes from the control
    // net.
    ExpectBox(box, Point3(0, 0, 0), Point3(2, 2, 3), "the control points of a curved B-spline");

    const SurfacePtr twisted = Patch(1, {Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), Point3(1, 1, 1)});
    ASSERT_EQ(ComputeBrepDataBox(*Brep(context, {Face(twisted.GetPointer())}, 0), box, 0), 0);
    ExpectBox(box, Point3(0, 0, 0), Point3(1, 1, 1), "a degree-1 B-spline in the second pass");

    ASSERT_EQ(ComputeBrepDataBox(*Brep(context, {Face(Plane().GetPointer()), Face(nullptr)}, 0), box, 0), 0);
    EXPECT_GT(box.min.x, box.max.x) << "planes and faces without surface add nothing";
}

TEST(ComputeBrepDataBox, TooLargeBoxes) {
    // The low limit is inclusive: -1e8 is too large, one unit inside it is not.
    EXPECT_FALSE(IsBoxTooLarge(Box3(Point3(-1e8 + 1, 0, 0), Point3(1, 1, 1))));
    EXPECT_TRUE(IsBoxTooLarge(Box3(Point3(-1e8, 0, 0), Point3(1, 1, 1))));
    EXPECT_TRUE(IsBoxTooLarge(Box3(Point3(0, 0, 0), Point3(1, 1, 1e9))));
    Box3 box;
    // Neither 0 nor 1, so the 1 read below must come from the call.
    std::uint8_t skip = 7;
    EXPECT_EQ(BoxFromControlPoints(*Plane(), box, skip), -1);
    EXPECT_EQ(skip, 1) << "planar";
    EXPECT_GT(box.min.x, box.max.x);
}
