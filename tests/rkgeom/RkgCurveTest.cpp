/*
 * Tests the curve classes both by closed-form answers for single kinds and by properties that hold
 * across a table of kinds. The table holds factories rather than curves, so a test that
 * transforms, trims or reverses one works on an object of its own. Parameters picked inside each
 * kind's sample range are evaluated, and the results are compared with finite differences,
 * projections, transformed copies, reversed copies or boxes. Calls report a status, with zero for
 * success, and hand results back through out parameters, so a status is asserted before results
 * that depend on it are read.
 */
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/curves/RkgWindingCurve.h"

using rkgtest::kPi;
using rkgtest::At;
using rkgtest::Near;

using rkgtest::Segment;

namespace {

// The last argument tells how the second vector is read: with 1 it is the z direction, so y
// follows as (0, 1, 0). With 0, as in the swapped frame further down, the second vector is the y
// direction itself.
RkgAxis2Placement CircleFrame() {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(1, 2, 3), Point3(1, 0, 0), Point3(0, 0, 1), 1), 0);
    return frame;
}

// With the default radius, 0 degrees is at (3, 2, 3) and 90 degrees at (1, 4, 3); many expected
// values below rest on these two points.
RkgCountedPtr<RkgCurve> Circle(double radius = 2.0) {
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeCircle(CircleFrame(), radius, out), RkgStatusSuccess);
    return out;
}

// The resulting curve spends one unit of parameter on each segment whatever its length, so four
// vertices give the interval 0 to 3.
RkgCountedPtr<RkgCurve> Polyline(std::initializer_list<Point3> vertices, std::uint32_t dimension = 3) {
    RkgArray<Point3> points;
    for (const Point3& p : vertices) {
        points.Append(p);
    }
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakePolyline(points, dimension, out), RkgStatusSuccess);
    return out;
}

// Knots are given as distinct values with multiplicities, which must sum to points + degree + 1.
// For the quarter circle below that is 3 + 3 = 3 + 2 + 1. An empty weight list is passed on as a
// null pointer, which makes a curve without weights.
RkgCountedPtr<RkgCurve> BSpline(std::vector<Point3> pts, std::vector<double> w, std::vector<double> knots,
                                std::vector<std::uint32_t> mults, std::uint32_t degree, std::uint32_t dimension = 3) {
    RkgArray<Point3> p(static_cast<std::uint32_t>(pts.size()), pts.data());
    RkgArray<double> weights(static_cast<std::uint32_t>(w.size()), w.data());
    RkgArray<double> k(static_cast<std::uint32_t>(knots.size()), knots.data());
    RkgArray<std::uint32_t> m(static_cast<std::uint32_t>(mults.size()), mults.data());
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeBSplineCurve(p, w.empty() ? nullptr : &weights, k, m, degree, dimension, 0, out), RkgStatusSuccess);
    return out;
}

// The middle weight is the cosine of 45 degrees, half the arc's angle. That value makes the
// quadratic follow the unit circle exactly; another weight would give a different conic through
// the same end points.
RkgCountedPtr<RkgCurve> QuarterCircleNurbs() {
    return BSpline({Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)}, {1, std::sqrt(0.5), 1}, {0, 1}, {3, 3}, 2);
}

// Six points of degree 3 need multiplicities that sum to 10, here 4 + 1 + 1 + 4. The uneven knots
// and weights keep a mistake in knot spacing or in the division by the weight from cancelling out.
RkgCountedPtr<RkgCurve> CubicWithInteriorKnots() {
    return BSpline({Point3(0, 0, 0), Point3(1, 2, 0), Point3(2, -1, 1), Point3(3, 3, 2), Point3(4, 0, 1),
                    Point3(5, 1, -1)},
                   {1, 2, 0.5, 1, 3, 1}, {0, 0.3, 0.7, 1.5}, {4, 1, 1, 4}, 3);
}

RkgCountedPtr<RkgCurve> Composite() {
    RkgArray<RkgCountedPtr<RkgCurve>> members;
    members.Append(Segment(Point3(0, 0, 0), Point3(1, 0, 0)));
    // This member is stored from (1, 1, 0) to (1, 0, 0), against the chain. Its sense of 0 runs it
    // backwards, so that it starts where the first member ends.
    members.Append(Segment(Point3(1, 1, 0), Point3(1, 0, 0)));
    RkgArray<std::uint8_t> senses;
    senses.Append(1);
    senses.Append(0);
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeCompositeCurve(members, false, &senses, 3, out), RkgStatusSuccess);
    return out;
}

// Gives a counted owner to an object made directly with new, for the kinds built here without a
// maker function.
RkgCountedPtr<RkgCurve> Adopt(RkgCurve* curve) { return RkgCountedPtr<RkgCurve>(curve); }

// One row of the table that the shared tests loop over. Each call of make builds a new curve, so
// changes made in one test cannot reach another.
struct CurveKind {
    const char* name;
    std::function<RkgCountedPtr<RkgCurve>()> make;
    std::uint32_t type;
    // Evaluation samples run over this part of the interval.
    Interval samples;
};

// The sample range need not be the curve's whole interval. The 3D segment is the square root of 29
// long, about 5.385, while its samples stop at 5. A test that needs the true interval must ask the
// curve. The 2D segment is listed as a B-spline, because that is what the maker builds in two
// dimensions. A new kind added here is picked up by all tests that loop over the table.
std::vector<CurveKind> Kinds() {
    return {
        {"segment", [] { return Segment(Point3(1, 2, 3), Point3(4, -2, 5)); }, RkgTypeLine, Interval(0, 5)},
        {"circle", [] { return Circle(); }, RkgTypeCircle, Interval(0, 360)},
        {"ellipse",
         [] {
             RkgCountedPtr<RkgCurve> out;
             EXPECT_EQ(MakeEllipse(rkgtest::TiltedFrame(), 3, 1, out), 0);
             return out;
         },
         RkgTypeEllipse, Interval(0, 360)},
        {"parabola", [] { return Adopt(new RkgParabola(rkgtest::TiltedFrame(), 0.5)); }, RkgTypeParabola,
         Interval(-3, 3)},
        {"hyperbola", [] { return Adopt(new RkgHyperbola(rkgtest::TiltedFrame(), 2, 1)); }, RkgTypeHyperbola,
         Interval(-1, 1)},
        {"polyline", [] { return Polyline({Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(3, 2, 1)}); },
         RkgTypePolyline, Interval(0, 3)},
        {"composite", [] { return Composite(); }, RkgTypeCompositeCurve, Interval(0, 2)},
        {"nurbs", [] { return QuarterCircleNurbs(); }, RkgTypeBSplineCurve, Interval(0, 1)},
        {"cubic", [] { return CubicWithInteriorKnots(); }, RkgTypeBSplineCurve, Interval(0, 1.5)},
        {"segment2d", [] { return Segment(Point3(0, 0, 0), Point3(3, 4, 0), 2); }, RkgTypeBSplineCurve,
         Interval(0, 5)},
        {"winding",
         [] {
             RkgCountedPtr<RkgCurve> out;
             EXPECT_EQ(MakeWindingCurve(Point3(1, -2, 3), Point3(1, 1, 1), Point3(4, 0, 0), 2.5, 1.5, 1, 2, out), 0);
             return out;
         },
         RkgTypeWindingCurve, Interval(0, 720)},
    };
}

// Parameters strictly inside the sample range, away from joints and knots.
std::vector<double> SampleParameters(const Interval& range) {
    std::vector<double> ts;
    // The fractions are uneven so that they miss the joints with room to spare. Over the
    // polyline's 0 to 3 they give 0.039, 0.63, 1.11, 1.74, 2.31 and 2.73, clear of the corners at
    // 1 and 2. Tests that step a little to either side of a sample depend on this room, as a step
    // across a joint would mix two pieces.
    const double fractions[] = {0.013, 0.21, 0.37, 0.58, 0.77, 0.91};
    for (double f : fractions) {
        ts.push_back(range.min + f * (range.max - range.min));
    }
    return ts;
}

}  // namespace

// ---------------------------------------------------------------------------
// Closed forms

TEST(RkgLine, MakeLineRunsByDistanceOverTheUnboundedInterval) {
    RkgCountedPtr<RkgCurve> line;
    // The direction has length 2 but is made a unit vector, so the parameter is a distance: 3.0
    // moves three units from (1, 0, 0) to (1, 3, 0), and the derivative has length 1.
    ASSERT_EQ(MakeLine(Point3(1, 0, 0), Point3(0, 2, 0), line), RkgStatusSuccess);
    Point3 out[2];
    ASSERT_EQ(line->Evaluate(3.0, 1, nullptr, 0, out), RkgStatusSuccess);
    EXPECT_TRUE(Near(out[0], Point3(1, 3, 0), 1e-15));
    EXPECT_TRUE(Near(out[1], Point3(0, 1, 0), 1e-15));
    const Interval range = line->GetInterval();
    // The bounds are finite and are compared exactly.
    EXPECT_EQ(range.min, -12345.0);
    EXPECT_EQ(range.max, 12345.0);
    EXPECT_EQ(line->GetType(), RkgTypeLine);
}

TEST(RkgLine, SegmentsAreLinesIn3dAndDegreeOneBSplinesIn2d) {
    // Both dimensions must answer the same points for the same parameters although different
    // classes stand behind them. Half the length of 5 gives (1.5, 2, 0) either way.
    for (std::uint32_t dimension : {3u, 2u}) {
        RkgCountedPtr<RkgCurve> segment = Segment(Point3(0, 0, 0), Point3(3, 4, 0), dimension);
        const Interval range = segment->GetInterval();
        EXPECT_DOUBLE_EQ(range.min, 0.0);
        EXPECT_DOUBLE_EQ(range.max, 5.0);
        EXPECT_TRUE(Near(At(*segment, 2.5), Point3(1.5, 2, 0), 1e-14)) << dimension;
        EXPECT_EQ(segment->GetDimension(), dimension);
        EXPECT_TRUE(segment->IsOfType(RkgTypeCurve));
        EXPECT_EQ(segment->IsOfType(RkgTypeBSplineCurve), dimension == 2);
        // The cast holds only in two dimensions; the 3D segment is a line object and has no
        // degree.
        if (dimension == 2) {
            EXPECT_EQ(static_cast<RkgBSplineCurve*>(segment.Get())->GetDegree(), 1u);
        }
    }
    RkgCountedPtr<RkgCurve> alias;
    ASSERT_EQ(MakeLineFromPoints(Point3(0, 0, 0), Point3(3, 4, 0), 3, alias), 0);
    EXPECT_TRUE(Near(At(*alias, 2.5), Point3(1.5, 2, 0), 1e-14));
}

TEST(RkgLine, StackValueProjectsAndLocates) {
    RkgLine line(Point3(1, 1, 1), Point3(0, 0, 3));
    RkgLine copy;
    // Fills a default-constructed line from another one; the calls below then run on the copy
    // alone.
    copy.CopyConstruct(line);
    double t = 0.0;
    // Only the z difference counts, 4 - 1 = 3. The direction was given as (0, 0, 3), so an answer
    // of 1 would mean that it had not been made a unit vector.
    ASSERT_EQ(copy.ProjectPoint(Point3(5, -2, 4), t), RkgStatusSuccess);
    EXPECT_NEAR(t, 3.0, 1e-15);
    Point3 p;
    ASSERT_EQ(copy.LocatePoint(-2.0, p), RkgStatusSuccess);
    EXPECT_TRUE(Near(p, Point3(1, 1, -1), 1e-15));
}

TEST(RkgLine, FreeProjectionAndDistanceUseTheGivenDirection) {
    double t = 0.0;
    // Here the direction is used as given, unlike in the line class. The parameter is (6, 3, 0) .
    // (0, 2, 0) / 4 = 1.5, in multiples of the vector, while the distance stays in real units. A
    // zero vector would divide by zero and is refused at the end of the test.
    ASSERT_EQ(RkgProjectPointOnLine(Point3(1, 0, 0), Point3(0, 2, 0), Point3(7, 3, 0), t), 0);
    EXPECT_DOUBLE_EQ(t, 1.5);
    double d = 0.0;
    ASSERT_EQ(RkgDistancePointToLine(Point3(1, 0, 0), Point3(0, 2, 0), Point3(7, 3, 0), d), 0);
    EXPECT_DOUBLE_EQ(d, 6.0);
    ASSERT_EQ(RkgPointToLineDistance(Point3(1, 0, 0), Point3(0, 2, 0), Point3(7, 3, 0), d), 0);
    EXPECT_DOUBLE_EQ(d, 6.0);
    EXPECT_EQ(RkgProjectPointOnLine(Point3(), Point3(), Point3(1, 1, 1), t), RkgStatusBadArgument);
}

TEST(RkgCircle, EvaluatesInDegreesWithScaledDerivatives) {
    RkgCountedPtr<RkgCurve> circle = Circle();
    EXPECT_TRUE(Near(At(*circle, 0), Point3(3, 2, 3), 1e-15));
    EXPECT_TRUE(Near(At(*circle, 90), Point3(1, 4, 3), 1e-14));
    Point3 d[3];
    // Evaluate fills the array with the point first and then one vector for each order, so it
    // needs order + 1 places. As the parameter is in degrees, each order brings a factor of pi /
    // 180: the first derivative has length 2 * 0.0174533 = 0.0349066 and the second 2 * 0.0174533
    // squared, about 6.0923e-4.
    ASSERT_EQ(circle->Evaluate(90, 1, nullptr, 0, d), 0);
    EXPECT_TRUE(Near(d[1], Point3(-0.0349065850398866, 0, 0), 1e-15));
    ASSERT_EQ(circle->Evaluate(0, 2, nullptr, 0, d), 0);
    EXPECT_TRUE(Near(d[2], Point3(-6.092348395734171e-4, 0, 0), 1e-17));
    const Interval range = circle->GetInterval();
    EXPECT_EQ(range.min, 0.0);
    EXPECT_EQ(range.max, 360.0);
    EXPECT_TRUE(circle->IsClosed());
    EXPECT_TRUE(circle->IsPeriodic());
    EXPECT_DOUBLE_EQ(circle->GetPeriod(), 360.0);
    EXPECT_TRUE(Near(At(*circle, 30.0 + 360.0, 1), At(*circle, 30.0), 1e-13));

    RkgAxis2Placement swapped;
    // With x and y exchanged the circle runs the other way round, so 90 degrees now reaches the
    // point along global x, (3, 2, 3).
    ASSERT_EQ(swapped.Initialize(Point3(1, 2, 3), Point3(0, 1, 0), Point3(1, 0, 0), 0), 0);
    RkgCountedPtr<RkgCurve> other;
    ASSERT_EQ(MakeCircle(swapped, 2.0, other), 0);
    EXPECT_TRUE(Near(At(*other, 90), Point3(3, 2, 3), 1e-14));
}

TEST(RkgCircle, GetDefinitionAnswersFrameAndRadius) {
    RkgCountedPtr<RkgCurve> circle = Circle();
    RkgAxis2Placement frame;
    double radius = 0.0;
    // The out values are compared at tolerance zero, so the definition must come back unchanged
    // rather than recomputed with rounding.
    ASSERT_EQ(static_cast<RkgCircle*>(circle.Get())->GetDefinition(frame, radius), 0);
    EXPECT_EQ(radius, 2.0);
    EXPECT_TRUE(Near(frame.GetOrigin(), Point3(1, 2, 3), 0.0));
    EXPECT_TRUE(Near(frame.GetZDirection(), Point3(0, 0, 1), 0.0));
}

TEST(RkgEllipse, ProjectionFindsEveryFoot) {
    RkgCountedPtr<RkgCurve> ellipse;
    ASSERT_EQ(MakeEllipse(RkgAxis2Placement(), 3, 1, ellipse), 0);
    RkgArray<CurveProjectionResult> feet;
    // Inside the evolute the centre sees four feet: the two vertices on each axis.
    ASSERT_EQ(ellipse->ProjectPoint(ellipse->GetInterval(), Point3(0, 0, 0), 1, nullptr, nullptr, 0, feet), 0);
    // The full interval holds both 0 and 360, which are the same point, and a count of four shows
    // that this foot is not listed twice. The feet come sorted by distance, with 90 and 270 at
    // distance 1 ahead of the two at distance 3.
    ASSERT_EQ(feet.size, 4u);
    EXPECT_NEAR(feet.data[0].distance, 1.0, 1e-14);
    EXPECT_NEAR(feet.data[0].parameter, 90.0, 1e-9);
    EXPECT_NEAR(feet.data[1].parameter, 270.0, 1e-9);
    EXPECT_NEAR(feet.data[2].distance, 3.0, 1e-14);
    // With 0 as the third argument only the nearest foot is answered. It is (3, 0, 0), and the
    // difference (2, 0, 2) has length square root of 8. The height above the plane adds to the
    // distance but does not move the foot.
    ASSERT_EQ(ellipse->ProjectPoint(ellipse->GetInterval(), Point3(5, 0, 2), 0, nullptr, nullptr, 0, feet), 0);
    ASSERT_EQ(feet.size, 1u);
    EXPECT_NEAR(feet.data[0].parameter, 0.0, 1e-9);
    EXPECT_NEAR(feet.data[0].distance, std::sqrt(8.0), 1e-14);
}

TEST(RkgEllipse, UsesItsTwoRadii) {
    RkgCountedPtr<RkgCurve> ellipse;
    ASSERT_EQ(MakeEllipse(RkgAxis2Placement(), 3, 1, ellipse), 0);
    EXPECT_TRUE(Near(At(*ellipse, 90), Point3(0, 1, 0), 1e-15));
    EXPECT_TRUE(Near(At(*ellipse, 180), Point3(-3, 0, 0), 1e-15));
}

// Each conic's definition, placed by its frame, must reproduce the curve: the
// local form (ellipse (rx cos, ry sin), parabola (s^2 / 4f, s), hyperbola
// (a cosh s, b sinh s)) mapped by the answered frame lands on the evaluated
// point. A scaled copy answers the scaled values, so the fields are live.
TEST(RkgConic, GetDefinitionReproducesTheCurveThroughItsFrame) {
    struct Row {
        const char* name;
        std::function<RkgCountedPtr<RkgCurve>()> make;
        // The curve's implicit local point at its parameter t from the
        // definition values d0, d1.
        std::function<Point3(double t, double d0, double d1)> local;
        // Wraps the cast and the call, since the definitions differ in how many values they
        // answer. It may be used only on a curve from the same row.
        std::function<std::int32_t(const RkgCurve&, RkgAxis2Placement&, double&, double&)> define;
        double d0;
        double d1;
        std::vector<double> ts;
    };
    // The ellipse row's lambda holds this by reference, so it has to outlive the table; both are
    // locals of this test.
    const double degree = kPi / 180.0;
    const std::vector<Row> rows = {
        {"ellipse",
         [] {
             RkgCountedPtr<RkgCurve> out;
             EXPECT_EQ(MakeEllipse(rkgtest::TiltedFrame(), 3, 1, out), 0);
             return out;
         },
         [&](double t, double rx, double ry) { return Point3(rx * std::cos(t * degree), ry * std::sin(t * degree), 0); },
         [](const RkgCurve& c, RkgAxis2Placement& f, double& a, double& b) {
             return static_cast<const RkgEllipse&>(c).GetDefinition(f, a, b);
         },
         3.0, 1.0, {0.0, 37.0, 90.0, 211.0}},
        {"parabola", [] { return Adopt(new RkgParabola(rkgtest::TiltedFrame(), 0.5)); },
         [](double s, double f, double) { return Point3(s * s / (4.0 * f), s, 0); },
         [](const RkgCurve& c, RkgAxis2Placement& f, double& a, double& b) {
             // A parabola has a single value, so the second is set to 0 to match the row and to
             // stay 0 when doubled.
             b = 0.0;
             return static_cast<const RkgParabola&>(c).GetDefinition(f, a);
         },
         0.5, 0.0, {-2.0, 0.0, 1.5}},
        {"hyperbola", [] { return Adopt(new RkgHyperbola(rkgtest::TiltedFrame(), 2, 1)); },
         [](double s, double a, double b) { return Point3(a * std::cosh(s), b * std::sinh(s), 0); },
         [](const RkgCurve& c, RkgAxis2Placement& f, double& a, double& b) {
             return static_cast<const RkgHyperbola&>(c).GetDefinition(f, a, b);
         },
         2.0, 1.0, {-0.8, 0.0, 0.6}},
    };
    const RkgAxis2Placement tilted = rkgtest::TiltedFrame();
    for (const Row& row : rows) {
        RkgCountedPtr<RkgCurve> curve = row.make();
        RkgAxis2Placement frame;
        // The starting values of -1 fit no row, so an output that was left unwritten fails the
        // comparison.
        double d0 = -1.0;
        double d1 = -1.0;
        ASSERT_EQ(row.define(*curve, frame, d0, d1), 0) << row.name;
        EXPECT_DOUBLE_EQ(d0, row.d0) << row.name;
        EXPECT_DOUBLE_EQ(d1, row.d1) << row.name;
        EXPECT_TRUE(Near(frame.GetOrigin(), tilted.GetOrigin(), 1e-15)) << row.name;
        EXPECT_TRUE(Near(frame.GetZDirection(), tilted.GetZDirection(), 1e-15)) << row.name;
        for (double t : row.ts) {
            EXPECT_TRUE(Near(frame.ToGlobal(row.local(t, d0, d1)), At(*curve, t), 1e-12)) << row.name << " t " << t;
        }

        // A uniform factor of 2 doubles the parabola's value as well: with x = s * s / (4f),
        // doubling both x and s gives x' = s' * s' / (4 * 2f), so 0.5 becomes 1.
        const Point3 scale(2.0, 2.0, 2.0);
        ASSERT_EQ(curve->Transform(RkgAxis2Placement(), &scale), 0) << row.name;
        ASSERT_EQ(row.define(*curve, frame, d0, d1), 0) << row.name;
        EXPECT_DOUBLE_EQ(d0, 2.0 * row.d0) << row.name;
        EXPECT_DOUBLE_EQ(d1, 2.0 * row.d1) << row.name;
    }
}

TEST(RkgLine, GetDefinitionAnswersPointAndUnitDirection) {
    const RkgLine line(Point3(1, -2, 3), Point3(0, 3, 4));
    Point3 point;
    Point3 direction;
    // The length of (0, 3, 4) is 5, so the unit direction is (0, 0.6, 0.8), and a parameter of 5
    // adds (0, 3, 4) back to the point.
    ASSERT_EQ(line.GetDefinition(point, direction), 0);
    EXPECT_TRUE(Near(point, Point3(1, -2, 3), 0.0));
    EXPECT_TRUE(Near(direction, Point3(0, 0.6, 0.8), 1e-15));
    // The parameter is the distance from the point along the direction.
    EXPECT_TRUE(Near(At(line, 5.0), Point3(1, 1, 7), 1e-14));

    // A segment answers its start as the definition point, the place where its interval begins,
    // and a direction towards its end.
    RkgCountedPtr<RkgCurve> segment = Segment(Point3(4, 0, 0), Point3(4, 0, -2));
    ASSERT_EQ(static_cast<const RkgLine&>(*segment).GetDefinition(point, direction), 0);
    EXPECT_TRUE(Near(At(*segment, segment->GetInterval().min), point, 1e-15));
    EXPECT_TRUE(Near(direction, Point3(0, 0, -1), 1e-15));
}

TEST(RkgPolyline, RunsThroughItsPointsWithOneSidedDerivatives) {
    RkgCountedPtr<RkgCurve> polyline = Polyline({Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0)});
    EXPECT_EQ(polyline->GetInterval().max, 2.0);
    EXPECT_TRUE(Near(At(*polyline, 1.5), Point3(1, 0.5, 0), 1e-15));
    Point3 d[2];
    // Parameter 1.0 is the corner, where two tangents meet. A last argument of 1 picks the segment
    // that ends there, and 0 the one that starts there. The derivative is the whole segment
    // vector, because each segment takes one unit of parameter.
    ASSERT_EQ(polyline->Evaluate(1.0, 1, nullptr, 0, d, 1), 0);
    EXPECT_TRUE(Near(d[1], Point3(1, 0, 0), 0.0));
    ASSERT_EQ(polyline->Evaluate(1.0, 1, nullptr, 0, d, 0), 0);
    EXPECT_TRUE(Near(d[1], Point3(0, 1, 0), 0.0));
}

TEST(RkgCompositeCurve, ChainsMembersAndRunsBackwardMembersBackwards) {
    RkgCountedPtr<RkgCurve> composite = Composite();
    const Interval range = composite->GetInterval();
    EXPECT_EQ(range.min, 0.0);
    EXPECT_EQ(range.max, 2.0);
    EXPECT_TRUE(Near(At(*composite, 1.5), Point3(1, 0.5, 0), 1e-15));
    Point3 d[2];
    // The second member's own direction is (0, -1, 0); running it backwards must turn the sign of
    // the derivative too, not only the order of the points.
    ASSERT_EQ(composite->Evaluate(1.5, 1, nullptr, 0, d), 0);
    EXPECT_TRUE(Near(d[1], Point3(0, 1, 0), 1e-15));
    // At the joint a last argument of 1 answers from the first member, whose direction is along x.
    ASSERT_EQ(composite->Evaluate(1.0, 1, nullptr, 0, d, 1), 0);
    EXPECT_TRUE(Near(d[1], Point3(1, 0, 0), 1e-15));
}

TEST(RkgBSplineCurve, RationalQuarterCircleIsExact) {
    RkgCountedPtr<RkgCurve> arc = QuarterCircleNurbs();
    const double h = std::sqrt(0.5);
    // At 0.5 the basis values are 0.25, 0.5 and 0.25. The x value is (0.25 + 0.5 * 0.70711) / (0.5
    // + 0.5 * 0.70711) = 0.60355 / 0.85355 = 0.70711, and y is the same by symmetry.
    EXPECT_TRUE(Near(At(*arc, 0.5), Point3(h, h, 0), 1e-15));
    for (int i = 0; i <= 100; ++i) {
        const Point3 p = At(*arc, i / 100.0);
        EXPECT_NEAR(std::sqrt(Vector3Dot(p, p)), 1.0, 1e-15) << i;
    }
    Point3 d[2];
    // The end derivative of a rational curve is degree * w1 / w0 * (p1 - p0), here 2 * 0.70711 *
    // (0, 1, 0), of length square root of 2. Leaving out the weights would give 2.
    ASSERT_EQ(arc->Evaluate(0.0, 1, nullptr, 0, d), 0);
    EXPECT_TRUE(Near(d[1], Point3(0, std::sqrt(2.0), 0), 1e-14));
    ASSERT_EQ(arc->Evaluate(1.0, 1, nullptr, 0, d), 0);
    EXPECT_TRUE(Near(d[1], Point3(-std::sqrt(2.0), 0, 0), 1e-14));
}

TEST(RkgBSplineCurve, CubicBezierMidpointIsTheBinomialAverage) {
    const Point3 p[4] = {Point3(0, 0, 0), Point3(1, 3, -1), Point3(4, 2, 2), Point3(5, -1, 0)};
    RkgCountedPtr<RkgCurve> bezier = BSpline({p[0], p[1], p[2], p[3]}, {}, {0, 1}, {4, 4}, 3);
    // The four basis values at the middle are 1, 3, 3 and 1 eighths, so the expected point is (20,
    // 14, 3) / 8 = (2.5, 1.75, 0.375).
    const Point3 expected = Vector3Scale(
        Vector3Add(Vector3Add(p[0], Vector3Scale(p[1], 3)), Vector3Add(Vector3Scale(p[2], 3), p[3])), 1.0 / 8.0);
    EXPECT_TRUE(Near(At(*bezier, 0.5), expected, 1e-15));
}

TEST(RkgBSplineCurve, DefinitionRoundTripsThroughTheMaker) {
    RkgCountedPtr<RkgCurve> cubic = CubicWithInteriorKnots();
    RkgArray<Point3> points;
    RkgArray<double> weights;
    RkgArray<double> knots;
    RkgArray<std::uint32_t> mults;
    std::uint32_t degree = 0;
    std::uint32_t dimension = 0;
    std::uint8_t flag = 0;
    // Knots come back as distinct values with multiplicities, in the form the maker takes. The
    // last three outputs are optional: the trimming test below passes null for them.
    ASSERT_EQ(static_cast<RkgBSplineCurve*>(cubic.Get())
                  ->GetDefinition(points, weights, knots, mults, &degree, &dimension, &flag),
              0);
    EXPECT_EQ(points.size, 6u);
    EXPECT_EQ(weights.size, 6u);
    ASSERT_EQ(knots.size, 4u);
    EXPECT_EQ(knots.data[2], 0.7);
    EXPECT_EQ(mults.data[0], 4u);
    EXPECT_EQ(degree, 3u);
    EXPECT_EQ(dimension, 3u);
    EXPECT_EQ(flag, 1);
}

// ---------------------------------------------------------------------------
// Every kind

TEST(RkgCurveKinds, DerivativesMatchFiniteDifferences) {
    for (const CurveKind& kind : Kinds()) {
        RkgCountedPtr<RkgCurve> curve = kind.make();
        ASSERT_TRUE(curve) << kind.name;
        const double span = kind.samples.max - kind.samples.min;
        // The step grows with the range, which differs widely between kinds: 0.0036 for the
        // circle's 360 and 1e-5 for the unit NURBS arc. The sample nearest an end is 0.013 of the
        // range inside, so t - h and t + h stay on the curve.
        const double h = 1e-5 * span;
        for (double t : SampleParameters(kind.samples)) {
            Point3 d[4];
            ASSERT_EQ(curve->Evaluate(t, 3, nullptr, 0, d), 0) << kind.name;
            Point3 lo[3];
            Point3 hi[3];
            ASSERT_EQ(curve->Evaluate(t - h, 2, nullptr, 0, lo), 0);
            ASSERT_EQ(curve->Evaluate(t + h, 2, nullptr, 0, hi), 0);
            // Order k + 1 is checked against the central difference of order k, so the third
            // derivative needs only the second at the two neighbours.
            for (int k = 0; k < 3; ++k) {
                const Point3 fd = Vector3Scale(Vector3Difference(hi[k], lo[k]), 1.0 / (2.0 * h));
                // The allowed error follows the size of the derivative itself. The last term
                // covers the rounding in the difference of two nearly equal values, which grows
                // with the lower order and shrinks with the step, and so with the span. The 1
                // keeps the bound above zero where derivatives vanish, as on a line.
                const double scale = 1.0 + std::sqrt(Vector3Dot(d[k + 1], d[k + 1])) +
                                     std::sqrt(Vector3Dot(d[k], d[k])) / span;
                EXPECT_TRUE(Near(d[k + 1], fd, 1e-6 * scale)) << kind.name << " t " << t << " order " << k + 1;
            }
        }
    }
}

TEST(RkgCurveKinds, AnswerTheirOwnIdAndTheCurveBasesOnly) {
    const std::uint32_t others[] = {RkgTypeBSplineCurve, RkgTypeCircle, RkgTypeLine, RkgTypePolyline,
                                    RkgTypeCompositeCurve, RkgTypeSurface, RkgTypePlane, RkgTypeParamSurface,
                                    RkgTypeEllipse};
    for (const CurveKind& kind : Kinds()) {
        RkgCountedPtr<RkgCurve> curve = kind.make();
        EXPECT_EQ(curve->GetType(), kind.type) << kind.name;
        EXPECT_TRUE(curve->IsOfType(kind.type)) << kind.name;
        EXPECT_TRUE(curve->IsOfType(RkgTypeCurve)) << kind.name;
        EXPECT_TRUE(curve->IsOfType(RkgTypeCurveBase)) << kind.name;
        for (std::uint32_t other : others) {
            // A kind has to refuse the ids of its siblings too, so a circle must not answer as an
            // ellipse. Kinds whose id is not in the list, such as the parabola, must refuse the
            // whole list.
            if (other != kind.type) {
                EXPECT_FALSE(curve->IsOfType(other)) << kind.name << " " << other;
            }
        }
    }
}

TEST(RkgCurveKinds, ProjectingAnEvaluatedPointGivesItsParameterBack) {
    // The seed is fixed, so each run tries the same parameters and a failure can be repeated.
    rkgtest::UnitRandom next(12345);
    for (const CurveKind& kind : Kinds()) {
        RkgCountedPtr<RkgCurve> curve = kind.make();
        const Interval range = curve->GetInterval();
        std::vector<double> ts = SampleParameters(kind.samples);
        for (int i = 0; i < 50; ++i) {
            ts.push_back(kind.samples.min + next() * (kind.samples.max - kind.samples.min));
        }
        if (curve->IsPeriodic()) {
            // Just before the end of the period, where an answer may come back from the other side
            // of the seam.
            ts.push_back(359.9999);
        }
        for (double t : ts) {
            RkgArray<CurveProjectionResult> feet;
            const Point3 onCurve = At(*curve, t);
            ASSERT_EQ(curve->ProjectPoint(range, onCurve, 0, nullptr, nullptr, 0, feet), 0) << kind.name;
            ASSERT_EQ(feet.size, 1u) << kind.name << " t " << t;
            double found = feet.data[0].parameter;
            // Moves the answer by whole periods to the turn nearest t. If t = 359.9999 comes back
            // as -0.0001, the difference of 360 rounds to one period and the corrected value
            // matches.
            if (curve->IsPeriodic()) {
                found += curve->GetPeriod() * std::round((t - found) / curve->GetPeriod());
            }
            // The parameter's tolerance grows with t, and the distance is held to the size of the
            // coordinates, because rounding errors scale with both.
            EXPECT_NEAR(found, t, 1e-9 * (1.0 + std::fabs(t))) << kind.name;
            EXPECT_LT(feet.data[0].distance, 1e-13 * rkgtest::Size(onCurve)) << kind.name;
        }
    }
}

// Uniform clamped knots over [0, spans] for the given poles.
RkgCountedPtr<RkgCurve> UniformBSpline(const std::vector<Point3>& poles, std::vector<double> weights,
                                       std::uint32_t degree) {
    // There must be more poles than the degree, or this unsigned difference reaches zero or wraps.
    // With 401 poles of degree 3 there are 398 spans, and the multiplicities sum to 4 + 397 + 4 =
    // 405 = 401 + 3 + 1, as the maker requires.
    const std::uint32_t spans = static_cast<std::uint32_t>(poles.size()) - degree;
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    for (std::uint32_t k = 0; k <= spans; ++k) {
        knots.push_back(k);
        mults.push_back(k == 0 || k == spans ? degree + 1 : 1);
    }
    return BSpline(poles, std::move(weights), knots, mults, degree);
}

TEST(RkgBSplineCurve, ProjectionFindsTheNearestPointAmongManySpans) {
    // A long flat run of 398 spans with one narrow bump, which a search
    // spread evenly over the whole curve steps over; and a coil of many
    // turns.
    std::vector<Point3> bump, coil;
    std::vector<double> weights;
    // Only pole 200, at x = 100, is lifted, so the curve leaves the x axis over just a few spans
    // around it. In the weighted version that pole also pulls three times as hard, and the other
    // weights vary from 1.0 to 1.2 so that they do not cancel.
    for (int i = 0; i <= 400; ++i) {
        bump.push_back(Point3(0.5 * i, i == 200 ? 15.0 : 0.0, 0.0));
        weights.push_back(i == 200 ? 3.0 : 1.0 + 0.1 * (i % 3));
    }
    // A step of 0.7 radians gives about nine poles a turn, and neighbouring turns lie only about
    // 0.45 apart in z. A query point therefore has many local nearest points at similar distances,
    // and settling on the wrong turn gives a larger distance than the samples.
    for (int i = 0; i <= 300; ++i) {
        coil.push_back(Point3(5.0 * std::cos(0.7 * i), 5.0 * std::sin(0.7 * i), 0.05 * i));
    }
    const struct {
        const char* name;
        RkgCountedPtr<RkgCurve> curve;
        Point3 point;
    } rows[] = {
        {"cubic bump beside the point", UniformBSpline(bump, {}, 3), Point3(101.5, 9.0, 0.0)},
        {"cubic bump, point off the plane", UniformBSpline(bump, {}, 3), Point3(99.0, 8.0, 1.5)},
        {"quadratic bump", UniformBSpline(bump, {}, 2), Point3(98.7, 10.0, 0.0)},
        {"rational bump", UniformBSpline(bump, weights, 3), Point3(100.8, 12.0, -0.5)},
        {"quadratic coil, point outside a turn", UniformBSpline(coil, {}, 2), Point3(6.0, 1.0, 9.01)},
        {"quadratic coil, point inside", UniformBSpline(coil, {}, 2), Point3(-1.5, 2.0, 4.3)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Interval range = row.curve->GetInterval();
        // The nearest of dense samples bounds the nearest distance from above.
        double sampled = HUGE_VAL;
        // About 250 samples fall on each of the bump's spans, enough to see a bump that a coarse
        // search would miss. The true minimum cannot exceed the sampled one, so the check is
        // one-sided and needs only a rounding allowance.
        constexpr int kSamples = 100000;
        for (int k = 0; k <= kSamples; ++k) {
            const Point3 c = At(*row.curve, range.min + (range.max - range.min) * k / kSamples);
            sampled = std::fmin(sampled, Point3Distance(c, row.point));
        }
        RkgArray<CurveProjectionResult> feet;
        ASSERT_EQ(row.curve->ProjectPoint(range, row.point, 0, nullptr, nullptr, 0, feet), 0);
        ASSERT_EQ(feet.size, 1u);
        EXPECT_LE(feet.data[0].distance, sampled + 1e-12);
        // The distance and the parameter must describe the same foot, so the distance is measured
        // again from the point at the answered parameter.
        EXPECT_NEAR(Point3Distance(At(*row.curve, feet.data[0].parameter), row.point), feet.data[0].distance,
                    1e-12);
        // Every foot asked for starts with the same nearest one.
        ASSERT_EQ(row.curve->ProjectPoint(range, row.point, 1, nullptr, nullptr, 0, feet), 0);
        ASSERT_GE(feet.size, 1u);
        EXPECT_LE(feet.data[0].distance, sampled + 1e-12);
    }
}

// A point that lies on a B-spline curve (to a float's rounding, as a mesh
// keeps it) has the foot the global search answers under a zero limit from
// the span seeds alone, to the bit, at any position but an end record's;
// farther than the tolerance, or on another kind, the seeds answer nothing.
TEST(RkgBSplineCurve, ASeededFootOfAPointOnTheCurveIsTheGlobalSearchsToTheBit) {
    std::vector<Point3> coil;
    for (int i = 0; i <= 60; ++i) {
        coil.push_back(Point3(5.0 * std::cos(0.7 * i), 5.0 * std::sin(0.7 * i), 0.05 * i));
    }
    const struct {
        const char* name;
        RkgCountedPtr<RkgCurve> curve;
    } rows[] = {
        {"rational cubic with interior knots", CubicWithInteriorKnots()},
        {"rational quarter circle", QuarterCircleNurbs()},
        {"quadratic coil", UniformBSpline(coil, {}, 2)},
        {"2D cubic", BSpline({Point3(0, 0, 0), Point3(0.3, 0.4, 0), Point3(0.7, -0.2, 0), Point3(1, 0.1, 0)}, {},
                             {0, 1}, {4, 4}, 3, 2)},
    };
    const double zero = 0.0;
    for (const auto& row : rows) {
        // The loose tolerance is far above the rounding of a float, while the tight one is below
        // it: near 5 a float can be off by about 2.4e-7. The two runs therefore cover points that
        // qualify and points that mostly need not.
        for (const double tolerance : {1e-3, 1e-9}) {
            SCOPED_TRACE(testing::Message() << row.name << ", tolerance " << tolerance);
            const Interval range = row.curve->GetInterval();
            int answered = 0;
            constexpr int kPoints = 40;
            for (int k = 0; k <= kPoints; ++k) {
                const Point3 exact = At(*row.curve, range.min + (range.max - range.min) * k / kPoints);
                // Rounding to float moves the point slightly off the curve, so its foot has a
                // small nonzero distance and a parameter that differs a little from the one
                // sampled.
                const Point3 p(static_cast<float>(exact.x), static_cast<float>(exact.y), static_cast<float>(exact.z));
                std::uint8_t found = 0;
                CurveProjectionResult seeded;
                ASSERT_EQ(row.curve->ProjectPointBySpanSeeds(range, p, &tolerance, found, seeded), 0);
                RkgArray<CurveProjectionResult> feet;
                // The limit of zero leaves only feet within the tolerance, the same condition
                // under which the seeds may answer.
                ASSERT_EQ(row.curve->ProjectPoint(range, p, 1, &zero, &tolerance, 0, feet), 0);
                // No answer from the seeds is allowed for a single point. The count after the loop
                // keeps the test from passing when they answer too few.
                if (found == 0) {
                    continue;
                }
                ++answered;
                ASSERT_GE(feet.size, 1u) << k;
                // Plain equality of doubles is meant here. Replacing it with a near comparison
                // would drop the property being tested, that the short way and the global search
                // end on identical bits.
                EXPECT_EQ(seeded.parameter, feet.data[0].parameter) << k;
                EXPECT_EQ(seeded.distance, feet.data[0].distance) << k;
                EXPECT_LE(seeded.distance, tolerance) << k;
            }
            // Every inner point at the loose tolerance; at the tight one a
            // float's rounding may already lie farther.
            EXPECT_GE(answered, tolerance > 1e-6 ? kPoints - 1 : 1);
        }
    }
    // Off the curve by more than the tolerance, or on a circle: nothing.
    const double tolerance = 1e-3;
    // Starts at 1 so that the call itself has to write the 0; it is set again before the circle
    // for the same reason.
    std::uint8_t found = 1;
    CurveProjectionResult foot;
    const RkgCountedPtr<RkgCurve> cubic = CubicWithInteriorKnots();
    const Point3 on = At(*cubic, 0.7);
    ASSERT_EQ(cubic->ProjectPointBySpanSeeds(cubic->GetInterval(), Point3(on.x, on.y, on.z + 0.1), &tolerance, found,
                                             foot),
              0);
    EXPECT_EQ(found, 0);
    found = 1;
    const RkgCountedPtr<RkgCurve> circle = Circle();
    // This point does lie on the curve, so the empty answer comes from the kind and not from the
    // distance. It is still a success status, so callers must look at the flag.
    ASSERT_EQ(circle->ProjectPointBySpanSeeds(circle->GetInterval(), At(*circle, 1.0), &tolerance, found, foot), 0);
    EXPECT_EQ(found, 0);
}

TEST(RkgCircle, ProjectionAnswersBothFeetInDistanceOrder) {
    RkgCountedPtr<RkgCurve> circle = Circle();
    RkgArray<CurveProjectionResult> feet;
    // The point is 4 from the centre and the radius is 2, so the near foot is at distance 4 - 2 =
    // 2 and the far one, half a turn on, at 4 + 2 = 6.
    ASSERT_EQ(circle->ProjectPoint(circle->GetInterval(), Point3(5, 2, 3), 0, nullptr, nullptr, 0, feet), 0);
    ASSERT_EQ(feet.size, 1u);
    EXPECT_NEAR(feet.data[0].parameter, 0.0, 1e-12);
    EXPECT_NEAR(feet.data[0].distance, 2.0, 1e-14);
    ASSERT_EQ(circle->ProjectPoint(circle->GetInterval(), Point3(5, 2, 3), 1, nullptr, nullptr, 0, feet), 0);
    ASSERT_GE(feet.size, 2u);
    EXPECT_NEAR(feet.data[1].parameter, 180.0, 1e-12);
    EXPECT_NEAR(feet.data[1].distance, 6.0, 1e-14);
    // The first vector is the foot itself and the fourth is the query point minus the foot, (5, 2,
    // 3) - (3, 2, 3).
    EXPECT_TRUE(Near(feet.data[0].vectors[0], Point3(3, 2, 3), 1e-14));
    EXPECT_TRUE(Near(feet.data[0].vectors[3], Point3(2, 0, 0), 1e-14));
    // A limit keeps only feet within tolerance + limit.
    const double limit = 3.0;
    // The limit of 3 lies between the distances 2 and 6, so it drops the far foot even though all
    // feet are asked for.
    ASSERT_EQ(circle->ProjectPoint(circle->GetInterval(), Point3(5, 2, 3), 1, &limit, nullptr, 0, feet), 0);
    EXPECT_EQ(feet.size, 1u);
}

TEST(RkgLine, ProjectionBeyondASegmentEndsOnItsBoundary) {
    RkgCountedPtr<RkgCurve> segment = Segment(Point3(0, 0, 0), Point3(4, 0, 0));
    RkgArray<CurveProjectionResult> feet;
    // On the endless line the foot would be at 7, beyond the interval's end at 4. The end point
    // takes its place, marked by a flag of 1, and its distance is the length of (3, 4, 0), which
    // is 5.
    ASSERT_EQ(segment->ProjectPoint(segment->GetInterval(), Point3(7, 4, 0), 1, nullptr, nullptr, 0, feet), 0);
    ASSERT_EQ(feet.size, 1u);
    EXPECT_EQ(feet.data[0].parameter, 4.0);
    EXPECT_EQ(feet.data[0].flag, 1u);
    EXPECT_DOUBLE_EQ(feet.data[0].distance, 5.0);
}

TEST(RkgCurveKinds, TransformsCommuteWithEvaluation) {
    const RkgAxis2Placement frame = rkgtest::TiltedFrame();
    for (const CurveKind& kind : Kinds()) {
        for (const Point3& scale : rkgtest::kScales) {
            RkgCountedPtr<RkgCurve> curve = kind.make();
            // The tilted frame would take a 2D curve out of its plane, and such a transform is
            // refused; the swapped-frame test covers the 2D case.
            if (curve->GetDimension() == 2) {
                continue;
            }
            const bool lineMembers = kind.type == RkgTypeCompositeCurve;
            // Comparing x with y is enough here, as the composite's members run along those two
            // axes and stay in z = 0.
            if (lineMembers && scale.x != scale.y) {
                // Members stretch unequally: the map is piecewise.
                continue;
            }
            RkgCountedPtr<RkgCurve> moved;
            ASSERT_EQ(curve->Clone(moved), 0);
            ASSERT_EQ(moved->Transform(frame, &scale), 0) << kind.name;
            // Scaling can change the interval, since a segment is measured by length. Putting the
            // original interval back lets one t name matching points on both curves.
            ASSERT_EQ(moved->SetParameterInterval(curve->GetInterval()), 0);
            for (double t : SampleParameters(kind.samples)) {
                // The expected point is mapped by the test support code rather than by the curve,
                // so the two sides are reached in different ways.
                const Point3 expected = rkgtest::MapPoint(frame, scale, At(*curve, t));
                EXPECT_TRUE(Near(At(*moved, t), expected, 1e-12 * rkgtest::Size(expected) * 10))
                    << kind.name << " scale " << scale.x << "," << scale.y << "," << scale.z << " t " << t;
            }
        }
    }
}

TEST(RkgCurveKinds, UniformScaleFoldsIntoLengthsAndRadii) {
    const Point3 scale(2.5, 2.5, 2.5);
    RkgCountedPtr<RkgCurve> segment = Segment(Point3(0, 0, 0), Point3(4, 0, 0));
    // A segment's parameter is a distance, so its end moves from 4 to 4 * 2.5 = 10. The circle
    // below is measured in degrees: its radius grows from 2 to 5 while its interval stays at 360.
    ASSERT_EQ(segment->Transform(RkgAxis2Placement(), &scale), 0);
    EXPECT_DOUBLE_EQ(segment->GetInterval().max, 10.0);
    EXPECT_TRUE(Near(At(*segment, 10.0), Point3(10, 0, 0), 1e-14));

    RkgCountedPtr<RkgCurve> circle = Circle();
    ASSERT_EQ(circle->Transform(RkgAxis2Placement(), &scale), 0);
    EXPECT_DOUBLE_EQ(static_cast<RkgCircle*>(circle.Get())->GetRadius(), 5.0);
    EXPECT_DOUBLE_EQ(circle->GetInterval().max, 360.0);
}

TEST(RkgBSplineCurve, TwoDimensionalCurveUnderASwappedFrameExchangesUAndV) {
    RkgCountedPtr<RkgCurve> curve = Segment(Point3(1, 2, 0), Point3(4, 6, 0), 2);
    RkgAxis2Placement swap;
    // The z direction is (0, 0, -1) because x cross y gives that for these axes; the frame stays
    // right-handed and still maps the plane onto itself. So (1, 2) goes to (2, 1) and (4, 6) to
    // (6, 4). The tilted frame at the end leaves the plane and is refused.
    swap.SetFrame(Point3(), Point3(0, 1, 0), Point3(1, 0, 0), Point3(0, 0, -1));
    ASSERT_EQ(curve->Transform(swap, nullptr), 0);
    EXPECT_TRUE(Near(At(*curve, 0.0), Point3(2, 1, 0), 1e-15));
    EXPECT_TRUE(Near(At(*curve, 5.0), Point3(6, 4, 0), 1e-14));
    RkgAxis2Placement tilted = rkgtest::TiltedFrame();
    EXPECT_EQ(curve->Transform(tilted, nullptr), RkgStatusBadArgument);
}

// ---------------------------------------------------------------------------
// Ranges, reversal, copies, boxes

TEST(RkgCircle, SetIntervalRestrictsWithinOnePeriod) {
    RkgCountedPtr<RkgCurve> circle = Circle(1.0);
    // The range may start below zero, as long as it spans no more than one period. At -45 degrees
    // the point is (1 + cos 45, 2 - sin 45, 3).
    ASSERT_EQ(circle->SetInterval(Interval(-90, 90)), 0);
    const Point3 p = At(*circle, -45);
    EXPECT_TRUE(Near(p, Point3(1 + std::sqrt(0.5), 2 - std::sqrt(0.5), 3), 1e-15));
    // A span of 400 exceeds the period. The refusal must leave the earlier range in force, which
    // the check on -90 shows.
    EXPECT_EQ(circle->SetInterval(Interval(0, 400)), RkgStatusEmptyInterval);
    EXPECT_EQ(circle->GetInterval().min, -90.0);
    EXPECT_EQ(circle->SetInterval(Interval(1, -1)), RkgStatusEmptyInterval);
}

TEST(RkgBSplineCurve, SetIntervalTrimsTheDefinitionByKnotInsertion) {
    RkgCountedPtr<RkgCurve> original = CubicWithInteriorKnots();
    // The four ranges cut strictly between knots, exactly on existing knots, and at either end of
    // the curve. Landing on a knot is the case where an insertion must add only the copies still
    // lacking.
    for (const Interval& range : {Interval(0.2, 1.1), Interval(0.3, 0.7), Interval(0.0, 0.5), Interval(0.9, 1.5)}) {
        RkgCountedPtr<RkgCurve> trimmed;
        ASSERT_EQ(original->Clone(trimmed), 0);
        ASSERT_EQ(trimmed->SetInterval(range), 0);
        RkgArray<Point3> points;
        RkgArray<double> weights;
        RkgArray<double> knots;
        RkgArray<std::uint32_t> mults;
        ASSERT_EQ(static_cast<RkgBSplineCurve*>(trimmed.Get())
                      ->GetDefinition(points, weights, knots, mults, nullptr, nullptr, nullptr),
                  0);
        // The trimmed ends have to equal the requested bounds exactly, and each end knot has
        // multiplicity 4, degree + 1, so that the curve starts and ends on its outer poles.
        EXPECT_EQ(knots.data[0], range.min);
        EXPECT_EQ(knots.data[knots.size - 1], range.max);
        EXPECT_EQ(mults.data[0], 4u);
        EXPECT_EQ(mults.data[mults.size - 1], 4u);
        for (int i = 0; i <= 20; ++i) {
            const double t = range.min + (range.max - range.min) * i / 20.0;
            EXPECT_TRUE(Near(At(*trimmed, t), At(*original, t), 1e-14)) << t;
        }
    }
    // A B-spline is not extended past its knots: a range that begins at -0.1 is refused and the
    // curve keeps its own.
    EXPECT_EQ(original->SetInterval(Interval(-0.1, 1.0)), RkgStatusEmptyInterval);
    EXPECT_EQ(original->GetInterval().min, 0.0);
}

TEST(RkgCurveKinds, ReverseKeepsTheIntervalAndRunsBackwards) {
    for (const CurveKind& kind : Kinds()) {
        RkgCountedPtr<RkgCurve> curve = kind.make();
        RkgCountedPtr<RkgCurve> reversed;
        ASSERT_EQ(curve->Clone(reversed), 0);
        ASSERT_EQ(reversed->Reverse(), 0);
        EXPECT_TRUE(reversed->IsReversed()) << kind.name;
        // The mirror image of t has to use the curve's whole interval and not the sample range,
        // which is shorter for some kinds.
        const Interval range = curve->GetInterval();
        EXPECT_EQ(reversed->GetInterval().min, range.min) << kind.name;
        EXPECT_EQ(reversed->GetInterval().max, range.max) << kind.name;
        for (double t : SampleParameters(kind.samples)) {
            Point3 forward[2];
            Point3 backward[2];
            ASSERT_EQ(curve->Evaluate(t, 1, nullptr, 0, forward), 0);
            // On the composite, with interval 0 to 2, the forward sample at 0.42 meets the
            // backward one at 1.58. The points agree and the first derivatives have opposite
            // signs.
            ASSERT_EQ(reversed->Evaluate(range.min + range.max - t, 1, nullptr, 0, backward), 0);
            const double tol = 1e-12 * rkgtest::Size(forward[0]) * 10;
            EXPECT_TRUE(Near(backward[0], forward[0], tol)) << kind.name << " t " << t;
            EXPECT_TRUE(Near(backward[1], Vector3Negate(forward[1]), tol * 10)) << kind.name << " t " << t;
        }
        // A second reversal must undo the first, flag included.
        ASSERT_EQ(reversed->Reverse(), 0);
        EXPECT_FALSE(reversed->IsReversed());
    }
}

TEST(RkgCurveKinds, ClonesAreIndependent) {
    const Point3 shift(0, 0, 7);
    for (const CurveKind& kind : Kinds()) {
        RkgCountedPtr<RkgCurve> curve = kind.make();
        // The shift along z would take a 2D curve out of its plane, so those are left out.
        if (curve->GetDimension() == 2) {
            continue;
        }
        const double t = SampleParameters(kind.samples)[2];
        const Point3 before = At(*curve, t);
        RkgCountedPtr<RkgCurve> copy;
        ASSERT_EQ(curve->Clone(copy), 0);
        EXPECT_EQ(copy->GetType(), curve->GetType());
        RkgAxis2Placement moved;
        moved.SetFrame(shift, Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
        ASSERT_EQ(copy->Transform(moved, nullptr), 0);
        // The tolerance of zero means that moving the copy may not disturb the original by even
        // one bit.
        EXPECT_TRUE(Near(At(*curve, t), before, 0.0)) << kind.name;
        EXPECT_TRUE(Near(At(*copy, t), Vector3Add(before, shift), 1e-13)) << kind.name;
    }
}

TEST(RkgCompositeCurve, CloneOwnsItsMembersAndTransformSparesSharedOnes) {
    RkgCountedPtr<RkgCurve> member = Segment(Point3(0, 0, 0), Point3(1, 0, 0));
    RkgArray<RkgCountedPtr<RkgCurve>> members;
    // From here the segment has two holders, the composite and the local pointer, which makes it a
    // shared member for the transform below.
    members.Append(member);
    RkgCountedPtr<RkgCurve> composite;
    ASSERT_EQ(MakeCompositeCurve(members, false, nullptr, 3, composite), 0);
    RkgCountedPtr<RkgCurve> copy;
    ASSERT_EQ(composite->Clone(copy), 0);
    const auto& own = static_cast<RkgCompositeCurve*>(copy.Get())->GetDefinition();
    ASSERT_EQ(own.size, 1u);
    // The clone must hold a member object of its own; a copied pointer would let a change to one
    // composite show in the other.
    EXPECT_NE(own.data[0].GetPointer(), member.GetPointer());

    RkgAxis2Placement moved;
    moved.SetFrame(Point3(0, 5, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
    // The composite has to move without moving a curve that someone else still holds. The outside
    // segment stays at (0.5, 0, 0) while the composite answers (0.5, 5, 0).
    ASSERT_EQ(composite->Transform(moved, nullptr), 0);
    EXPECT_TRUE(Near(At(*member, 0.5), Point3(0.5, 0, 0), 0.0));
    EXPECT_TRUE(Near(At(*composite, 0.5), Point3(0.5, 5, 0), 1e-15));
}

TEST(RkgCurveKinds, BoxesHoldTheCurve) {
    RkgCountedPtr<RkgCurve> arc;
    ASSERT_EQ(MakeCircle(RkgAxis2Placement(), 1.0, arc), 0);
    Box3 box;
    // The box must fit the quarter arc alone. A box of the full circle would reach down to -1 and
    // fail.
    ASSERT_EQ(arc->ComputeBoundingBox(Interval(0, 90), box), 0);
    EXPECT_TRUE(Near(box.min, Point3(0, 0, 0), 1e-15));
    EXPECT_TRUE(Near(box.max, Point3(1, 1, 0), 1e-15));

    for (const CurveKind& kind : Kinds()) {
        RkgCountedPtr<RkgCurve> curve = kind.make();
        // For the table of kinds only containment is checked, so a loose box passes. The samples
        // reach both ends of the range, where the extremes often lie.
        ASSERT_EQ(curve->ComputeBoundingBox(kind.samples, box), 0) << kind.name;
        for (int i = 0; i <= 1000; ++i) {
            const double t = kind.samples.min + (kind.samples.max - kind.samples.min) * i / 1000.0;
            const Point3 p = At(*curve, t);
            const double tol = 1e-12 * rkgtest::Size(p);
            EXPECT_TRUE(p.x >= box.min.x - tol && p.x <= box.max.x + tol && p.y >= box.min.y - tol &&
                        p.y <= box.max.y + tol && p.z >= box.min.z - tol && p.z <= box.max.z + tol)
                << kind.name << " t " << t;
        }
    }
}

TEST(RkgCurveKinds, AliasesAnswerAsTheirCanonicalOperation) {
    RkgCountedPtr<RkgCurve> circle = Circle();
    Point3 a[3];
    Point3 b[3];
    Point3 c[3];
    ASSERT_EQ(circle->Evaluate(33, 2, nullptr, 0, a), 0);
    ASSERT_EQ(circle->EvaluateDerivatives(33, 2, nullptr, 0, b), 0);
    ASSERT_EQ(circle->EvaluateWithDerivatives(33, 2, nullptr, 0, c), 0);
    Point3 p;
    ASSERT_EQ(circle->EvaluatePoint(33, nullptr, 0, p), 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Near(a[k], b[k], 0.0));
        EXPECT_TRUE(Near(a[k], c[k], 0.0));
    }
    EXPECT_TRUE(Near(a[0], p, 0.0));
    Interval domain;
    circle->GetDomain(domain);
    EXPECT_EQ(domain.max, circle->GetInterval().max);
    Box3 boxes[5];
    ASSERT_EQ(circle->ComputeBoundingBox(Interval(10, 200), boxes[0]), 0);
    circle->ComputeBox(Interval(10, 200), boxes[1]);
    circle->GetBoundingBox(Interval(10, 200), boxes[2]);
    circle->GetBox(Interval(10, 200), boxes[3]);
    circle->GetExtent(Interval(10, 200), boxes[4]);
    for (int k = 1; k < 5; ++k) {
        EXPECT_TRUE(Near(boxes[k].min, boxes[0].min, 0.0));
        EXPECT_TRUE(Near(boxes[k].max, boxes[0].max, 0.0));
    }
    // The trims run in sequence on one circle, and each range lies inside the one before, so their
    // order matters.
    ASSERT_EQ(circle->Trim(Interval(0, 180)), 0);
    EXPECT_EQ(circle->GetInterval().max, 180.0);
    ASSERT_EQ(circle->TrimToInterval(Interval(0, 90)), 0);
    ASSERT_EQ(circle->SetDomain(Interval(0, 45)), 0);
    EXPECT_EQ(circle->GetInterval().max, 45.0);
    // Maps the remaining 0 to 45 degrees onto 0 to 1 without changing the shape. The parameter 1.0
    // now means 45 degrees, hence 1 + 2 * cos 45 = 1 + square root of 2. The projections and
    // copies below work on this reparametrized curve.
    ASSERT_EQ(circle->Reparametrize(Interval(0, 1)), 0);
    EXPECT_TRUE(Near(At(*circle, 1.0), Point3(1 + std::sqrt(2.0), 2 + std::sqrt(2.0), 3), 1e-14));
    RkgArray<CurveProjectionResult> x;
    RkgArray<CurveProjectionResult> y;
    ASSERT_EQ(circle->ProjectPoint(circle->GetInterval(), Point3(4, 4, 3), 1, nullptr, nullptr, 0, x), 0);
    ASSERT_EQ(circle->ProjectPointOnCurve(circle->GetInterval(), Point3(4, 4, 3), 1, nullptr, nullptr, 0, y), 0);
    ASSERT_EQ(x.size, y.size);
    EXPECT_EQ(x.data[0].parameter, y.data[0].parameter);
    RkgCountedPtr<RkgCurve> copy;
    RkgCountedPtr<RkgCurve> duplicate;
    ASSERT_EQ(circle->Copy(copy), 0);
    ASSERT_EQ(circle->Duplicate(duplicate), 0);
    EXPECT_TRUE(Near(At(*copy, 0.5), At(*circle, 0.5), 0.0));
    EXPECT_TRUE(Near(At(*duplicate, 0.5), At(*circle, 0.5), 0.0));
    EXPECT_EQ(circle->GetTransformation(), circle->GetPlacement());
}

// ---------------------------------------------------------------------------
// Bad input

TEST(RkgCurveMakers, RefuseBadInputWithItsStatusAndANullOut) {
    const double nan = std::nan("");
    // The out pointer is filled before a refused call, so a maker that failed without clearing it
    // would be noticed.
    RkgCountedPtr<RkgCurve> out = Circle();
    EXPECT_EQ(MakeCircle(RkgAxis2Placement(), 0.0, out), RkgStatusBadArgument);
    EXPECT_FALSE(out);
    out = Circle();
    EXPECT_EQ(MakeLine(Point3(), Point3(), out), RkgStatusBadArgument);
    EXPECT_FALSE(out);
    EXPECT_EQ(MakeLineSegment(Point3(1, 1, 1), Point3(1, 1, 1), 3, out), RkgStatusBadArgument);
    // Two points 1e-13 apart count as the same point, so the length is tested against a small
    // threshold and not just against zero.
    EXPECT_EQ(MakeLineSegment(Point3(1, 1, 1), Point3(1 + 1e-13, 1, 1), 3, out), RkgStatusBadArgument);
    EXPECT_EQ(MakeLineSegment(Point3(nan, 1, 1), Point3(2, 1, 1), 3, out), RkgStatusBadArgument);

    struct BadSpline {
        const char* name;
        std::vector<double> weights;
        std::vector<double> knots;
        std::vector<std::uint32_t> mults;
        std::uint32_t degree;
    };
    // All cases use four points and differ in the rest. With degree 3 the multiplicities must sum
    // to 8, so 3 + 3 fails. The sums 2 + 2 + 2 = 4 + 1 + 1 do agree for degree 1, which leaves the
    // interior multiplicity of 2 as the reason for that refusal.
    const BadSpline cases[] = {
        {"repeated distinct knot", {}, {0, 1, 1, 2}, {3, 1, 1, 3}, 2},
        {"weight zero", {1, 0, 1, 1}, {0, 1}, {4, 4}, 3},
        {"multiplicities do not sum", {}, {0, 1}, {3, 3}, 3},
        {"interior multiplicity above degree", {}, {0, 0.5, 1}, {2, 2, 2}, 1},
        {"degree 0", {}, {0, 1}, {1, 1}, 0},
        {"weight count", {1, 1}, {0, 1}, {4, 4}, 3},
    };
    for (const BadSpline& bad : cases) {
        const std::vector<Point3> pts = {Point3(0, 0, 0), Point3(1, 1, 0), Point3(2, 0, 0), Point3(3, 1, 0)};
        RkgArray<Point3> p(4, pts.data());
        RkgArray<double> w(static_cast<std::uint32_t>(bad.weights.size()), bad.weights.data());
        RkgArray<double> k(static_cast<std::uint32_t>(bad.knots.size()), bad.knots.data());
        RkgArray<std::uint32_t> m(static_cast<std::uint32_t>(bad.mults.size()), bad.mults.data());
        // Filled again for each case, because the previous refusal left it null.
        out = Circle();
        EXPECT_EQ(MakeBSplineCurve(p, bad.weights.empty() ? nullptr : &w, k, m, bad.degree, 3, 0, out),
                  RkgStatusBadBSpline)
            << bad.name;
        EXPECT_FALSE(out) << bad.name;
    }

    RkgCountedPtr<RkgCurve> circle = Circle();
    Point3 p;
    EXPECT_EQ(circle->Evaluate(nan, 0, nullptr, 0, &p), RkgStatusBadArgument);
    EXPECT_EQ(circle->Evaluate(0, 0, nullptr, 0, nullptr), RkgStatusBadArgument);
    // A bound that is not a number gets the bad-argument status, while bounds in the wrong order
    // get the empty-interval one. In both cases the old range stays.
    EXPECT_EQ(circle->SetInterval(Interval(nan, 1)), RkgStatusBadArgument);
    EXPECT_EQ(circle->GetInterval().max, 360.0);
    // A zero factor along one axis would flatten the curve. The refused transform must leave the
    // circle as it was, which the last line checks by evaluating it.
    const Point3 zeroScale(1, 0, 1);
    EXPECT_EQ(circle->Transform(RkgAxis2Placement(), &zeroScale), RkgStatusBadArgument);
    EXPECT_TRUE(Near(At(*circle, 0), Point3(3, 2, 3), 1e-15));
}

TEST(RkgCurveMakers, RawFormsHandOutUncountedObjects) {
    RkgCurve* raw = nullptr;
    ASSERT_EQ(MakeLine(Point3(), Point3(1, 0, 0), raw), 0);
    ASSERT_NE(raw, nullptr);
    // These overloads hand the object over with a count of zero, so nothing else will free it and
    // the plain deletes at the end are right. Once a counted pointer has taken such an object, it
    // must not be deleted by hand.
    EXPECT_EQ(raw->GetReferenceCount(), 0u);
    RkgCurve* copy = nullptr;
    ASSERT_EQ(raw->Clone(copy), 0);
    EXPECT_EQ(copy->GetReferenceCount(), 0u);
    delete copy;
    delete raw;
}

// ---------------------------------------------------------------------------
// Local inversion

TEST(RkgCurveKinds, NewtonFromANearbyGuessFindsTheFoot) {
    for (const CurveKind& kind : Kinds()) {
        RkgCountedPtr<RkgCurve> curve = kind.make();
        const Interval range = curve->GetInterval();
        for (double t : SampleParameters(kind.samples)) {
            Point3 d[3];
            ASSERT_EQ(curve->Evaluate(t, 2, nullptr, 0, d), 0);
            // Move off the curve along a direction across the tangent, a
            // little: the foot stays at t.
            Point3 across = Vector3Cross(d[1], Point3(0.3, -0.5, 0.8));
            // In two dimensions the step has to stay in the plane, so the tangent is turned by a
            // quarter instead.
            if (curve->GetDimension() == 2) {
                across = Point3(-d[1].y, d[1].x, 0);
            }
            Vector3Normalize(across);
            const Point3 off = Vector3Add(d[0], Vector3Scale(across, 1e-3));
            // The start is off by one hundredth of the range, 3.6 degrees for the circle. That is
            // close enough for a local search and far enough that handing back the guess would
            // fail.
            const double guess = t + 0.01 * (kind.samples.max - kind.samples.min);
            std::uint8_t found = 0;
            CurveProjectionResult foot;
            ASSERT_EQ(curve->ProjectPointFromGuess(range, off, guess, nullptr, found, foot), 0) << kind.name;
            ASSERT_EQ(found, 1) << kind.name << " t " << t;
            EXPECT_NEAR(foot.parameter, t, 1e-9 * (1.0 + std::fabs(t))) << kind.name;
            EXPECT_NEAR(foot.distance, 1e-3, 1e-9) << kind.name;
        }
    }
    // A start beyond the range is no answer, without failure.
    RkgCountedPtr<RkgCurve> segment = Segment(Point3(0, 0, 0), Point3(1, 0, 0));
    std::uint8_t found = 1;
    CurveProjectionResult foot;
    // The foot would be at 3, outside the interval 0 to 1. The status is still success and only
    // the flag says that there is no foot, so both have to be read.
    ASSERT_EQ(segment->FindParameter(segment->GetInterval(), Point3(3, 1, 0), 0.5, nullptr, found, foot), 0);
    EXPECT_EQ(found, 0);
}

TEST(RkgCurveKinds, InvertPointKeepsOnlyFeetOnTheCurve) {
    RkgCountedPtr<RkgCurve> circle = Circle();
    RkgArray<CurveProjectionResult> feet;
    const double tolerance = 1e-9;
    ASSERT_EQ(circle->InvertPoint(circle->GetInterval(), At(*circle, 75), &tolerance, feet), 0);
    ASSERT_EQ(feet.size, 1u);
    EXPECT_NEAR(feet.data[0].parameter, 75.0, 1e-10);
    // The nearest point of the circle is 2 away, far beyond the tolerance, so the list is emptied.
    // ProjectPoint would have answered that foot.
    ASSERT_EQ(circle->InvertPoint(circle->GetInterval(), Point3(5, 2, 3), &tolerance, feet), 0);
    EXPECT_EQ(feet.size, 0u);
}

TEST(RkgCurveKinds, OrientedBoxesFollowThePlacement) {
    const RkgAxis2Placement frame = rkgtest::TiltedFrame();
    RkgCountedPtr<RkgCurve> arc;
    ASSERT_EQ(MakeCircle(frame, 2.0, arc), 0);
    OrientedBox3 box;
    ASSERT_EQ(arc->ComputeOrientedBox(Interval(0, 90), box), 0);
    EXPECT_TRUE(Near(box.xAxis, frame.GetXDirection(), 1e-15));
    EXPECT_TRUE(Near(box.zAxis, frame.GetZDirection(), 1e-15));
    const Point3& o = frame.GetOrigin();
    // The ranges of an oriented box are measured along its axes from the global origin and not
    // from the frame's origin. The quarter arc spans 0 to 2 along its local x, so the expected
    // range is that span shifted by the origin's own coordinate. Along z the arc is flat and both
    // bounds coincide.
    const double ox = Vector3Dot(o, frame.GetXDirection());
    const double oz = Vector3Dot(o, frame.GetZDirection());
    EXPECT_NEAR(box.xRange.min, ox, 1e-13);
    EXPECT_NEAR(box.xRange.max, ox + 2.0, 1e-13);
    EXPECT_NEAR(box.zRange.min, oz, 1e-13);
    EXPECT_NEAR(box.zRange.max, oz, 1e-13);

    // A polyline's box follows the global axes here, so its y range ends at the largest y value,
    // 2.
    RkgCountedPtr<RkgCurve> polyline = Polyline({Point3(0, 0, 0), Point3(1, 2, 3)});
    ASSERT_EQ(polyline->ComputeOrientedBox(polyline->GetInterval(), box), 0);
    EXPECT_TRUE(Near(box.yAxis, Point3(0, 1, 0), 0.0));
    EXPECT_EQ(box.yRange.max, 2.0);
    EXPECT_FALSE(polyline->IsDegenerate());
    // An empty box has its minimum above its maximum, so the first point added can set both
    // bounds.
    OrientedBox3InitEmpty(box);
    EXPECT_GT(box.xRange.min, box.xRange.max);
}

TEST(RkgLine, FreeSegmentPlaneAndLineQueries) {
    // The parameter here is a fraction of the segment from 0 to 1, not a distance as on the
    // segment curve: 1 along a length of 4 gives 0.25. Points beyond either end are held at 0 or
    // 1.
    const struct {
        Point3 p;
        Point3 nearest;
        double parameter;
    } segmentCases[] = {
        {Point3(1, 2, 0), Point3(1, 0, 0), 0.25},
        {Point3(-3, 1, 0), Point3(0, 0, 0), 0.0},
        {Point3(9, 0, -1), Point3(4, 0, 0), 1.0},
    };
    for (const auto& c : segmentCases) {
        EXPECT_TRUE(Near(RkgProjectPointOnSegment(Point3(0, 0, 0), Point3(4, 0, 0), c.p), c.nearest, 1e-15));
        double distance = 0.0;
        double parameter = -1.0;
        ASSERT_EQ(RkgDistancePointSegment(Point3(0, 0, 0), Point3(4, 0, 0), c.p, distance, &parameter), 0);
        EXPECT_DOUBLE_EQ(distance, Point3Distance(c.p, c.nearest));
        EXPECT_DOUBLE_EQ(parameter, c.parameter);
    }
    Point3 foot;
    // The plane is given by a point and a normal, and the normal need not have unit length: with
    // (0, 0, 5) the foot still lands at z = 3.
    ASSERT_EQ(RkgProjectPointOnPlane(Point3(1, 2, 7), Point3(0, 0, 3), Point3(0, 0, 5), foot), 0);
    EXPECT_TRUE(Near(foot, Point3(1, 2, 3), 1e-15));
    double t = 0.0;
    // The answer counts multiples of the direction vector: z grows by 2 for each unit of t and
    // must reach 3, so t = 1.5. A line parallel to the plane has no single crossing and gets the
    // undefined status.
    ASSERT_EQ(RkgIntersectLinePlane(Point3(0, 0, 0), Point3(1, 1, 2), Point3(0, 0, 3), Point3(0, 0, 1), t), 0);
    EXPECT_DOUBLE_EQ(t, 1.5);
    EXPECT_EQ(RkgIntersectLinePlane(Point3(0, 0, 0), Point3(1, 1, 0), Point3(0, 0, 3), Point3(0, 0, 1), t),
              RkgStatusUndefined);
    double t1 = 0.0;
    double t2 = 0.0;
    // Both parameters lead to the same point: 1.5 * (2, 0, 0) and (3, -1, 0) + 2 * (0, 0.5, 0) are
    // each (3, 0, 0). The last call uses parallel lines, whose directions differ only in length,
    // and has no answer.
    ASSERT_EQ(RkgIntersectLines(Point3(0, 0, 0), Point3(2, 0, 0), Point3(3, -1, 0), Point3(0, 0.5, 0), t1, t2), 0);
    EXPECT_DOUBLE_EQ(t1, 1.5);
    EXPECT_DOUBLE_EQ(t2, 2.0);
    EXPECT_EQ(RkgIntersectLines(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(2, 0, 0), t1, t2),
              RkgStatusUndefined);
}
