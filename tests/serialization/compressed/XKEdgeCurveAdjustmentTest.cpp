// Edge curves fitted to corner points on cone and torus faces: circles
// moved along their axis and resized, other curves replaced by segments,
// torus parallels re-centred and meridians turned about the torus axis.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "serialization/compressed/curves/RkXKEdgeCurveAdjustment.h"
#include "support/TopologyBuilders.h"

namespace {

using palvex::test::CurvePtr;

// Compares each coordinate with an absolute tolerance, so a failure names the coordinate that is
// off.
void ExpectPoint(const Point3& got, const Point3& want, double tolerance = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// With 1 as the last argument of Initialize the third one is the normal, and ShapeOf reads it back
// as the frame's Z. Parameter 0 of the circle lies at centre + radius * x, which the start point
// checks below rely on.
CurvePtr Circle(const Point3& centre, const Point3& x, const Point3& normal, double radius) {
    RkgAxis2Placement frame;
    // EXPECT rather than ASSERT in the helpers that return a value: a fatal assertion needs a
    // function returning void.
    EXPECT_EQ(frame.Initialize(centre, x, normal, 1), 0);
    CurvePtr circle;
    EXPECT_EQ(MakeCircle(frame, radius, circle), 0);
    return circle;
}

struct CircleShape {
    Point3 centre;
    Point3 normal;
    double radius;
};

// Reads the stored definition only, without evaluating the curve. The curve has to be a circle,
// since the cast below relies on it.
CircleShape ShapeOf(const CurvePtr& curve) {
    EXPECT_TRUE(curve->IsOfType(RkgTypeCircle));
    RkgAxis2Placement frame;
    double radius = 0.0;
    EXPECT_EQ(static_cast<const RkgCircle&>(*curve).GetDefinition(frame, radius), 0);
    return {frame.GetOrigin(), frame.GetZDirection(), radius};
}

// The parameter is in degrees on a circle and a distance from the start on a segment.
Point3 PointAt(const CurvePtr& curve, double t) {
    Point3 p;
    EXPECT_EQ(curve->EvaluatePoint(t, nullptr, 1, p), 0);
    return p;
}

// Every sampled point of the circle lies at its radius from the centre in
// its plane: the shape is the one evaluated, not only the one stored.
void ExpectCircle(const CurvePtr& curve, const Point3& centre, const Point3& normal, double radius) {
    const CircleShape shape = ShapeOf(curve);
    ExpectPoint(shape.centre, centre);
    ExpectPoint(shape.normal, normal);
    EXPECT_NEAR(shape.radius, radius, 1e-12);
    // Three different angles, none opposite another, so a wrong radius, centre or plane shows in
    // at least one of the samples.
    for (const double t : {0.0, 90.0, 200.0}) {
        const Point3 p = PointAt(curve, t);
        EXPECT_NEAR(Point3Distance(p, centre), radius, 1e-9);
        EXPECT_NEAR(Vector3Dot(Vector3Difference(p, centre), normal), 0.0, 1e-9);
    }
}

// On the default frame the torus axis is the world z axis through the origin. With the default
// radii a meridian has radius 2 and its centre on the circle of radius 10 in the plane z = 0.
palvex::test::SurfacePtr TorusAboutZ(double major = 10, double minor = 2) {
    palvex::test::SurfacePtr torus;
    EXPECT_EQ(MakeTorus(RkgAxis2Placement(), major, minor, torus), 0);
    return torus;
}

TEST(XKEdgeCurveAdjustmentTest, ConeCirclesSlideAlongTheirAxisThroughThePoint) {
    CurvePtr circle = Circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 5);
    const RkgCurve* before = circle.GetPointer();
    // For a circle only the second point counts, and (9, 9, 9) would show if the first were used.
    // (3, 0, 4) lies at height 4 on the axis and at distance 3 from it, which gives centre (0, 0,
    // 4) and radius 3.
    ASSERT_EQ(AdjustConeEdgeCurve(Point3(9, 9, 9), Point3(3, 0, 4), circle), 1u);
    EXPECT_EQ(circle.GetPointer(), before) << "a circle is changed in place";
    ExpectCircle(circle, Point3(0, 0, 4), Point3(0, 0, 1), 3);
    // The circle keeps its x direction, so its start lands on the given point here.
    ExpectPoint(PointAt(circle, 0), Point3(3, 0, 4));
    {
        SCOPED_TRACE("a tilted axis");
        const Point3 axis = Vector3Scale(Point3(0, 1, 1), 1 / std::sqrt(2.0));
        CurvePtr tilted = Circle(Point3(1, 1, 1), Point3(1, 0, 0), axis, 2);
        // The point is (4, 3, 3) away from the old centre. Along the axis that is 6 / sqrt(2) = 3
        // * sqrt(2), so the new centre is (1, 4, 4), and the remaining (4, 0, 0) gives radius 4.
        ASSERT_TRUE(BuildConeSideCurve(Point3(), Point3(5, 1 + 3, 1 + 3), tilted));
        const Point3 centre = Vector3Add(Point3(1, 1, 1), Vector3Scale(axis, 3 * std::sqrt(2.0)));
        ExpectCircle(tilted, centre, axis, 4);
    }
}

TEST(XKEdgeCurveAdjustmentTest, OtherConeCurvesBecomeSegments) {
    struct Row {
        std::string what;
        Point3 first;
        Point3 second;
        Point3 direction;
        double length;
    };
    // Equal points leave no direction to normalise. The result is then a segment of length 0 that
    // still has a direction, the x axis.
    const std::vector<Row> rows = {
        {"a 3-4-5 segment", Point3(1, 2, 3), Point3(4, 6, 3), Point3(0.6, 0.8, 0), 5},
        {"coincident points", Point3(1, 2, 3), Point3(1, 2, 3), Point3(1, 0, 0), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CurvePtr curve = palvex::test::Segment(Point3(0, 0, 0), Point3(0, 0, 7), 3);
        ASSERT_EQ(AdjustConeEdgeCurve(row.first, row.second, curve), 1u);
        ASSERT_TRUE(curve->IsOfType(RkgTypeLine));
        EXPECT_EQ(curve->GetInterval().min, 0.0);
        EXPECT_NEAR(curve->GetInterval().max, row.length, 1e-12);
        ExpectPoint(PointAt(curve, 0), row.first);
        // One unit of parameter moves one unit in space. In the coincident row parameter 1 lies
        // past the interval's end at 0, so this also needs the line to evaluate beyond its
        // interval.
        ExpectPoint(PointAt(curve, 1), Vector3Add(row.first, row.direction), 1e-12);
    }
    {
        SCOPED_TRACE("a circle is required for the fit");
        CurvePtr line = palvex::test::Segment(Point3(0, 0, 0), Point3(0, 0, 7), 3);
        // Both a line and a null curve are refused with 0 by the fit itself; AdjustConeEdgeCurve
        // replaces a line instead.
        EXPECT_EQ(FitCircleThroughPointOnAxis(Point3(1, 0, 0), line), 0u);
        CurvePtr none;
        EXPECT_EQ(FitCircleThroughPointOnAxis(Point3(1, 0, 0), none), 0u);
    }
}

TEST(XKEdgeCurveAdjustmentTest, TorusCirclesAreParallelsOrMeridiansByTheirAxis) {
    const auto torus = TorusAboutZ();
    {
        SCOPED_TRACE("axis (0, 0.6, 0.8): a parallel, re-centred on the torus axis");
        CurvePtr circle = Circle(Point3(2, 3, 7), Point3(1, 0, 0), Point3(0, 0.6, 0.8), 1);
        // A parallel ignores the first point, hence the far-off (50, 50, 50). The other two both
        // lie at height 1 and at distance 5 from the torus axis, which gives the expected centre
        // and radius. The cosine between the two axes is 0.8 here and 0.6 in the next block, so
        // the choice flips between those values.
        ASSERT_EQ(AdjustTorusEdgeCurve(*torus, Point3(50, 50, 50), Point3(3, 4, 1), Point3(-5, 0, 1), circle), 1u);
        const CircleShape shape = ShapeOf(circle);
        ExpectPoint(shape.centre, Point3(0, 0, 1));
        EXPECT_NEAR(shape.radius, 5.0, 1e-12);
    }
    {
        SCOPED_TRACE("axis (0, 0.8, 0.6): a meridian, turned about the torus axis");
        CurvePtr circle = Circle(Point3(10, 0, 0), Point3(1, 0, 0), Point3(0, 0.8, 0.6), 2);
        const Point3 start = PointAt(circle, 0);
        // A meridian ignores the second point and turns from the first to the third, here by 90
        // degrees about z.
        ASSERT_EQ(AdjustTorusEdgeCurve(*torus, Point3(10, 0, 0), Point3(50, 50, 50), Point3(0, 10, 0), circle), 1u);
        const CircleShape shape = ShapeOf(circle);
        ExpectPoint(shape.centre, Point3(0, 10, 0));
        EXPECT_NEAR(shape.radius, 2.0, 1e-12);
        // A quarter turn about z takes (x, y, z) to (-y, x, z), so the whole circle has turned and
        // not just its centre.
        ExpectPoint(PointAt(circle, 0), Point3(-start.y, start.x, start.z));
    }
    {
        SCOPED_TRACE("neither surface nor curve fits");
        const auto plane = palvex::test::Plane();
        CurvePtr circle = Circle(Point3(10, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 2);
        EXPECT_EQ(AdjustTorusEdgeCurve(*plane, Point3(), Point3(), Point3(), circle), 0u);
        CurvePtr line = palvex::test::Segment(Point3(0, 0, 0), Point3(0, 0, 7), 3);
        // The surface is a torus here, so the refusal comes from the curve, which has to stay a
        // line.
        EXPECT_FALSE(BuildTorusSideCircle(*torus, Point3(), Point3(), Point3(), line));
        EXPECT_TRUE(line->IsOfType(RkgTypeLine));
    }
}

// A meridian through (10, 0, 0) in the XZ plane is turned by the angle from
// the first point's direction to the second's, the sense picked by their
// cross product.
TEST(XKEdgeCurveAdjustmentTest, MeridiansTurnTheShortWayFromPointToPoint) {
    const auto torus = TorusAboutZ();
    struct Row {
        std::string what;
        Point3 to;
        Point3 centre;
        Point3 start;
    };
    // Only the direction across the axis counts, not the height or distance: (-7, 0, 3) acts like
    // (-1, 0, 0). In that row and the last one the cross product is zero, so the dot product has
    // to tell half a turn from none. No turn still returns 1.
    const std::vector<Row> rows = {
        {"to (0, 10, 0): 90 degrees about +z", Point3(0, 10, 0), Point3(0, 10, 0), Point3(0, 12, 0)},
        {"to (0, -10, 0): 90 degrees about -z", Point3(0, -10, 0), Point3(0, -10, 0), Point3(0, -12, 0)},
        {"to (-7, 0, 3): half a turn", Point3(-7, 0, 3), Point3(-10, 0, 0), Point3(-12, 0, 0)},
        {"to a point above the first: no turn", Point3(20, 0, 5), Point3(10, 0, 0), Point3(12, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CurvePtr meridian = Circle(Point3(10, 0, 0), Point3(1, 0, 0), Point3(0, -1, 0), 2);
        ASSERT_EQ(RotateTorusMeridianCircle(*torus, Point3(10, 0, 0), row.to, meridian), 1u);
        ExpectPoint(ShapeOf(meridian).centre, row.centre);
        ExpectPoint(PointAt(meridian, 0), row.start);
        // The circle's normal stays across the torus axis, as it has to for a meridian.
        EXPECT_NEAR(std::fabs(Vector3Dot(ShapeOf(meridian).normal, Point3(0, 0, 1))), 0.0, 1e-12);
    }
    {
        SCOPED_TRACE("a point on the axis has no direction: 0");
        CurvePtr meridian = Circle(Point3(10, 0, 0), Point3(1, 0, 0), Point3(0, -1, 0), 2);
        EXPECT_EQ(RotateTorusMeridianCircle(*torus, Point3(10, 0, 0), Point3(0, 0, 4), meridian), 0u);
        // The refusal leaves the circle where it was.
        ExpectPoint(ShapeOf(meridian).centre, Point3(10, 0, 0));
    }
    {
        SCOPED_TRACE("a torus placed off the world frame");
        RkgAxis2Placement frame;
        // The torus has its origin at z = 5 and its x direction along the world y. Turning about
        // its axis keeps the centre at z = 5, although the target point is at z = 9.
        ASSERT_EQ(frame.Initialize(Point3(0, 0, 5), Point3(0, 1, 0), Point3(0, 0, 1), 1), 0);
        palvex::test::SurfacePtr placed;
        ASSERT_EQ(MakeTorus(frame, 10, 2, placed), 0);
        CurvePtr meridian = Circle(Point3(10, 0, 5), Point3(1, 0, 0), Point3(0, -1, 0), 2);
        ASSERT_EQ(RotateTorusMeridianCircle(*placed, Point3(10, 0, 5), Point3(0, 10, 9), meridian), 1u);
        ExpectPoint(ShapeOf(meridian).centre, Point3(0, 10, 5));
    }
}

}  // namespace
