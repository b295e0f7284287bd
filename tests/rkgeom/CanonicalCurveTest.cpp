// B-splines that are lines or circles within the tolerance come out of the
// conversion as those curves; which kinds need no conversion at all.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/curves/RkgProceduralCurve.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/operations/RkgCurveRecognition.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

namespace {

// Takes the full knot vector with repeated values, so its length must be the number of poles plus
// the degree plus one. Leaving out the weights passes null, which makes the curve non-rational. A
// failed build is recorded without stopping the test, and callers check the returned pointer.
RkgCountedPtr<RkgCurve> BSpline(std::initializer_list<Point3> poles, std::initializer_list<double> knots,
                                std::uint32_t degree, std::initializer_list<double> weights = {}) {
    RkgArray<Point3> p;
    for (const Point3& pole : poles) {
        p.Append(pole);
    }
    RkgArray<double> k;
    for (double knot : knots) {
        k.Append(knot);
    }
    RkgArray<double> w;
    for (double weight : weights) {
        w.Append(weight);
    }
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeBSplineCurveFromKnots(p, weights.size() != 0 ? &w : nullptr, k, degree, 3, out), 0);
    return out;
}

// The cosine of 45 degrees: the weight that the middle pole of a rational quadratic needs for a
// quarter circle to be exact.
const double kHalfRoot2 = std::sqrt(0.5);

// A rational quadratic quarter circle of radius 5 about (1, 0, 0).
RkgCountedPtr<RkgCurve> QuarterCircle() {
    // The middle pole is where the two end tangents meet. Halfway along, measured from the centre,
    // x is (1.25 + 0.5 * 0.7071 * 5) / (0.5 + 0.5 * 0.7071) = 3.5355, which is 5 / sqrt(2), so the
    // point lies on the circle.
    return BSpline({{6, 0, 0}, {6, 5, 0}, {1, 5, 0}}, {0, 0, 0, 1, 1, 1}, 2, {1, kHalfRoot2, 1});
}

// Four quarter circles in one curve. The inner knots 1, 2 and 3 are doubled, so each quarter ends
// on a pole lying on the circle, and the last pole repeats the first. Nine poles of degree 2 need
// the twelve knots given.
RkgCountedPtr<RkgCurve> FullCircle() {
    return BSpline({{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {-2, 2, 0}, {-2, 0, 0}, {-2, -2, 0}, {0, -2, 0}, {2, -2, 0},
                    {2, 0, 0}},
                   {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, 2,
                   {1, kHalfRoot2, 1, kHalfRoot2, 1, kHalfRoot2, 1, kHalfRoot2, 1});
}

// A cubic Bezier 45 degrees round a circle of radius 10, about 4e-5 off it.
RkgCountedPtr<RkgCurve> NearCircle() {
    const double r = 10.0;
    const double angle = std::atan(1.0);
    // The usual handle length for a cubic arc, as a fraction of the radius. For 45 degrees it is
    // 4/3 * tan(11.25 degrees) = 0.2652, so the inner poles sit about 2.65 from the ends along the
    // end tangents.
    const double k = 4.0 / 3.0 * std::tan(angle / 4.0);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return BSpline({{r, 0, 0}, {r, k * r, 0}, {r * (c + k * s), r * (s - k * c), 0}, {r * c, r * s, 0}},
                   {0, 0, 0, 0, 1, 1, 1, 1}, 3);
}

// The cast is unchecked, so the curve passed in must be an RkgCircle.
double RadiusOf(const RkgCurve& curve) { return static_cast<const RkgCircle&>(curve).GetRadius(); }

TEST(CanonicalCurve, BSplinesBecomeTheSimplestKindWithinTheTolerance) {
    // The near circle appears twice because its error of about 4e-5 lies between the two
    // tolerances: it is a circle at 1e-3 and stays a B-spline at 1e-6. The curve along a line and
    // back has collinear poles, yet it retraces from x = 2 to x = 1, which a line segment cannot
    // do. The S-curve swings about 0.58 to either side of its chord. The radius counts for circle
    // rows only.
    const struct {
        const char* name;
        RkgCountedPtr<RkgCurve> curve;
        double tolerance;
        std::uint32_t kind;
        double radius;
        bool full;
    } rows[] = {
        {"quarter circle", QuarterCircle(), 1e-9, RkgTypeCircle, 5.0, false},
        {"full circle of four pieces", FullCircle(), 1e-9, RkgTypeCircle, 2.0, true},
        {"two-pole degree 1", BSpline({{0, 0, 0}, {3, 4, 0}}, {0, 0, 1, 1}, 1), 1e-9, RkgTypeLine, 0, false},
        {"cubic on collinear poles",
         BSpline({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}}, {0, 0, 0, 0, 1, 1, 1, 1}, 3), 1e-9, RkgTypeLine, 0,
         false},
        {"near circle at 1e-3", NearCircle(), 1e-3, RkgTypeCircle, 10.0, false},
        {"near circle at 1e-6", NearCircle(), 1e-6, RkgTypeBSplineCurve, 0, false},
        {"along a line and back", BSpline({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, {0, 0, 1, 2, 2}, 1), 1e-9,
         RkgTypeBSplineCurve, 0, false},
        {"S-curve", BSpline({{0, 0, 0}, {1, 2, 0}, {2, -2, 0}, {3, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, 3), 1e-3,
         RkgTypeBSplineCurve, 0, false},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(row.curve) << row.name;
        const Interval range = row.curve->GetInterval();
        RkgCountedPtr<RkgCurve> converted;
        ASSERT_EQ(row.curve->ConvertWithinTolerance(range, nullptr, &row.tolerance, converted), 0) << row.name;
        // A B-spline that matches no simpler kind still gives a curve and a success status; the
        // type is what tells the outcomes apart.
        ASSERT_TRUE(converted) << row.name;
        EXPECT_EQ(converted->GetType(), row.kind) << row.name;
        // A result that stayed a B-spline has no simpler form to measure against.
        if (converted->GetType() == RkgTypeBSplineCurve) {
            continue;
        }
        // Same ends as the B-spline, and every point of the B-spline on it.
        Point3 start;
        Point3 end;
        ASSERT_EQ(converted->GetEndPoints(start, end), 0) << row.name;
        Point3 expectedStart;
        Point3 expectedEnd;
        ASSERT_EQ(row.curve->GetEndPoints(expectedStart, expectedEnd), 0) << row.name;
        EXPECT_NEAR(start.x, expectedStart.x, 1e-9) << row.name;
        EXPECT_NEAR(start.y, expectedStart.y, 1e-9) << row.name;
        EXPECT_NEAR(end.x, expectedEnd.x, 1e-9) << row.name;
        EXPECT_NEAR(end.y, expectedEnd.y, 1e-9) << row.name;
        EXPECT_NEAR(end.z, expectedEnd.z, 1e-9) << row.name;
        if (row.kind == RkgTypeCircle) {
            // The exact circles must give their radius back almost to rounding, while the fitted
            // one may be off by as much as its tolerance.
            EXPECT_NEAR(RadiusOf(*converted), row.radius, row.tolerance == 1e-9 ? 1e-12 : 1e-3) << row.name;
            const Interval arc = converted->GetInterval();
            // Circle intervals are in degrees. The row with radius 5 is the quarter circle, and
            // the circle row left over is the 45-degree arc.
            EXPECT_NEAR(arc.max - arc.min, row.full ? 360.0 : (row.radius == 5.0 ? 90.0 : 45.0), 1e-6) << row.name;
        }
        // Samples 21 points of the B-spline, both ends included, and projects each onto the
        // converted curve.
        for (int i = 0; i <= 20; ++i) {
            Point3 p;
            ASSERT_EQ(row.curve->Evaluate(range.min + (range.max - range.min) * i / 20.0, 0, nullptr, 0, &p), 0);
            RkgArray<CurveProjectionResult> feet;
            ASSERT_EQ(converted->ProjectPoint(converted->GetInterval(), p, 0, nullptr, nullptr, 0, feet), 0);
            ASSERT_GT(feet.size, 0u) << row.name;
            Point3 foot;
            // Evaluates the converted curve at the foot's parameter, so the gap is measured
            // between points and does not rely on the distance the projection reports.
            ASSERT_EQ(converted->Evaluate(feet.data[0].parameter, 0, nullptr, 0, &foot), 0);
            const double gap = std::hypot(foot.x - p.x, foot.y - p.y, foot.z - p.z);
            EXPECT_LE(gap, row.tolerance + 1e-12) << row.name << " at sample " << i;
        }
    }
}

TEST(CanonicalCurve, OnlyLinesConicsCompositesAndPolylinesNeedNoConversion) {
    RkgArray<Point3> points;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(1, 0, 0));
    RkgCountedPtr<RkgCurve> line;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(1, 0, 0), 3, line), 0);
    // The composite is made of the single line above, so it shows that a composite needs no
    // conversion whatever the number of its members.
    RkgArray<RkgCountedPtr<RkgCurve>> pieces;
    pieces.Append(line);
    // The flag none is the expected answer of NeedsNoConversion: true for a kind that already
    // counts as canonical.
    const struct {
        const char* name;
        RkgCountedPtr<RkgCurve> curve;
        bool none;
    } rows[] = {
        {"line", line, true},
        {"circle", RkgCountedPtr<RkgCurve>(new RkgCircle(RkgAxis2Placement(), 1.0)), true},
        {"ellipse", RkgCountedPtr<RkgCurve>(new RkgEllipse(RkgAxis2Placement(), 2.0, 1.0)), true},
        {"parabola", RkgCountedPtr<RkgCurve>(new RkgParabola(RkgAxis2Placement(), 1.0)), true},
        {"hyperbola", RkgCountedPtr<RkgCurve>(new RkgHyperbola(RkgAxis2Placement(), 1.0, 2.0)), true},
        {"composite", RkgCountedPtr<RkgCurve>(new RkgCompositeCurve(pieces, false, nullptr, 3)), true},
        {"polyline", RkgCountedPtr<RkgCurve>(new RkgPolyline(points, 3)), true},
        {"B-spline", QuarterCircle(), false},
        // Kinds built on a line still need converting: only the kind tells.
        {"curve on a plane",
         RkgCountedPtr<RkgCurve>(new RkgCurveOnSurface(new RkgPlane(), new RkgLine(Point3(0, 0, 0), Point3(1, 0, 0),
                                                                                   Interval(0, 1)))),
         false},
        {"offset of a line",
         RkgCountedPtr<RkgCurve>(new RkgOffsetCurve(new RkgLine(Point3(0, 0, 0), Point3(1, 0, 0), Interval(0, 1)),
                                                    Point3(0, 0, 1), 0.5)),
         false},
        {"degenerate", RkgCountedPtr<RkgCurve>(new RkgDegenerateCurve(Point3(1, 2, 3), 3)), false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.curve->NeedsNoConversion(), row.none) << row.name;
    }
}

}  // namespace
