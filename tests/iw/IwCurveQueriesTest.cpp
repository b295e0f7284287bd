// The toolkit's curve queries against answers known from the geometry: point
// solves of every kind and mode, the local iteration, plane and curve
// intersections, distances between curves, lengths and boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwCompositeCurve.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwOffsetCurve.h"
#include "iw/rk/IwRkContext.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Non-fatal EXPECT_EQ is used because the helper returns a value, which an ASSERT cannot do. If
// evaluation fails, the failure is recorded with t and p is returned as the call left it, so the
// caller's own checks may then fail as well.
IwVector3d PointAt(const IwCurve& curve, double t) {
    IwVector3d p{};
    EXPECT_EQ(curve.EvaluatePoint(t, p), 1000U) << t;
    return p;
}

// The full circle of radius r about the z axis, counter-clockwise from
// (r, 0, 0), as four rational quadratic arcs over [0, 1]: the quarter points
// sit at 0.25, 0.5 and 0.75.
IwBSplineCurve* Circle(double r, std::uint32_t dimension = 3) {
    IwBSplineCurveDefinition d;
    d.degree = 2;
    d.knots = {0, 0.25, 0.5, 0.75, 1};
    // The multiplicities add up to the number of poles plus the degree plus one: 3 + 2 + 2 + 2 + 3
    // = 12 = 9 + 2 + 1. A double interior knot at degree 2 makes the curve pass through the pole
    // there, which puts (0, r, 0) at exactly 0.25 and (-r, 0, 0) at 0.5.
    d.multiplicities = {3, 2, 2, 2, 3};
    d.poles = {{r, 0, 0}, {r, r, 0}, {0, r, 0}, {-r, r, 0}, {-r, 0, 0}, {-r, -r, 0}, {0, -r, 0}, {r, -r, 0}, {r, 0, 0}};
    // The corner poles take the cosine of half the arc's angle, cos 45° = √0.5. With weight 1
    // instead, the spans would be parabolas and not circular arcs.
    const double w = std::sqrt(0.5);
    d.weights = {1, w, 1, w, 1, w, 1, w, 1};
    IwBSplineCurve* curve = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromKnots(nullptr, dimension, d, curve), 1000U);
    return curve;
}

// The unit-circle arc from angle a to a + 90 degrees, one rational span.
IwBSplineCurve* QuarterArc(double a) {
    // m is the arc's middle angle and w the cosine of half its opening. By symmetry t = 0.5 falls
    // exactly on m, which the overlapping-arcs row relies on. Other parameters are not
    // proportional to the angle.
    const double m = a + kPi / 4, w = std::cos(kPi / 4);
    IwBSplineCurveDefinition d;
    d.degree = 2;
    d.knots = {0, 1};
    d.multiplicities = {3, 3};
    // The middle pole is where the end tangents meet, at distance 1/w = √2 from the centre. For a
    // = 0 the poles are (1, 0), (1, 1) and (0, 1).
    d.poles = {{std::cos(a), std::sin(a), 0}, {std::cos(m) / w, std::sin(m) / w, 0},
               {std::cos(a + kPi / 2), std::sin(a + kPi / 2), 0}};
    d.weights = {1, w, 1};
    IwBSplineCurve* curve = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromKnots(nullptr, 3, d, curve), 1000U);
    return curve;
}

// The direction is b - a, not a unit vector, so over [0, 1] the parameter is the fraction of the
// way from a to b whatever the length. On a segment from (0, 0, 0) to (4, 0, 0) the point (1, 0,
// 0) has parameter 0.25.
IwCurve* Segment(std::uint32_t dimension, IwVector3d a, IwVector3d b) {
    IwLine* line = nullptr;
    EXPECT_EQ(IwLine::CreateLine(nullptr, dimension, a, b - a, {0, 1}, line), 1000U);
    return line;
}

// No weights are set, so the curve is polynomial. The caller keeps the knot rule: the
// multiplicities must add up to poles + degree + 1, such as 3 + 3 = 3 + 2 + 1 for a single
// quadratic span.
IwCurve* Spline(std::uint32_t degree, IwTA<double> knots, IwTA<std::uint32_t> mults, IwTA<IwVector3d> poles) {
    IwBSplineCurveDefinition d;
    d.degree = degree;
    d.knots = knots;
    d.multiplicities = mults;
    d.poles = poles;
    IwBSplineCurve* curve = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromKnots(nullptr, 3, d, curve), 1000U);
    return curve;
}

// Two unit segments meeting at a right angle. Each piece adds its own unit interval, so the
// composite runs over [0, 2] with the corner at 1. The tests destroy the composite alone, not its
// pieces.
IwCurve* Corner() {
    IwCompositeCurve* corner = nullptr;
    EXPECT_EQ(IwCompositeCurve::CreateComposite(
                  nullptr, 3, IwTA<IwCurve*>{Segment(3, {0, 0, 0}, {1, 0, 0}), Segment(3, {1, 0, 0}, {1, 1, 0})},
                  corner),
              1000U);
    return corner;
}

// The reference direction is +z. For a counter-clockwise circle about z a positive distance goes
// outwards: radius 2 with distance 0.5 gives radius 2.5, which the length test counts on.
IwCurve* Offset(IwCurve* basis, double distance) {
    IwOffsetCurve* offset = nullptr;
    EXPECT_EQ(IwOffsetCurve::CreateOffsetCurve(nullptr, basis, distance, {0, 0, 1}, offset), 1000U);
    return offset;
}

// One expected answer, a parameter and the distance there. A negative distance is no real value:
// the clamping test uses it to mark a row that has no closed-form answer.
struct Expected {
    double t;
    double distance;
};

// Compares record by record in order, so the expected list has to be written by ascending
// parameter. Suits point answers only: a record of kind 2, a range, fails the kind check.
void ExpectRecords(const IwSolutionArray& got, const std::vector<Expected>& expected, double tolerance = 1e-7) {
    // A fatal failure leaves only this helper, and the calling test carries on. Without it the
    // loop could read past the end of expected.
    ASSERT_EQ(got.GetSize(), expected.size());
    for (std::uint32_t i = 0; i < got.GetSize(); ++i) {
        EXPECT_EQ(got[i].kind, 1U) << i;
        EXPECT_EQ(got[i].parameterCount, 1U) << i;
        EXPECT_NEAR(got[i].parameters[0], expected[i].t, tolerance) << i;
        EXPECT_NEAR(got[i].distance, expected[i].distance, tolerance) << i;
    }
}

// The rows show what the numbers select. Kind 0 accepts points within the tolerance of the curve,
// 3 the nearest, 4 local minima including interval ends, and 5 perpendicular feet without the
// ends. Mode 1 returns all matching answers and mode 0 only the nearest one.
TEST(IwCurvePointSolve, KindsAndModesOnACircle) {
    IwCurve* circle = Circle(2.0);
    const double big = 10.0;
    struct Row {
        const char* name;
        IwExtent1d over;
        IwVector3d point;
        std::uint32_t kind, mode;
        double tolerance;
        // Null means no limit. Otherwise it points at a local value that has to outlive the table,
        // hence the named variables half and big.
        const double* maxDistance;
        std::vector<Expected> expected;
    };
    // Below the nearest distance of 1, so this limit leaves nothing. The other limit, 10, lies
    // above both feet at 1 and 5 and removes neither.
    const double half = 0.5;
    // From (0, 3) to either end of the lower half circle, (-2, 0) or (2, 0), the distance is √(2²
    // + 3²) = √13.
    const double r13 = std::sqrt(13.0);
    // The point (0, 3, 0) has two feet on the circle: the top (0, 2, 0) at 0.25, distance 1, and
    // the bottom (0, -2, 0) at 0.75, distance 5. On the open arc, distance falls from 0.75 towards
    // 0.9, so the cut end there is a local minimum. The start at 0 is none, because distance also
    // falls from there towards 0.25.
    const Row rows[] = {
        {"nearest", {0, 1}, {0, 3, 0}, 3, 1, 1e-6, nullptr, {{0.25, 1.0}}},
        {"on the curve, too far", {0, 1}, {0, 3, 0}, 0, 1, 0.1, nullptr, {}},
        {"on the curve", {0, 1}, {0, 2.05, 0}, 0, 1, 0.1, nullptr, {{0.25, 0.05}}},
        {"every foot", {0, 1}, {0, 3, 0}, 5, 1, 1e-6, nullptr, {{0.25, 1.0}, {0.75, 5.0}}},
        {"the nearest foot", {0, 1}, {0, 3, 0}, 5, 0, 1e-6, nullptr, {{0.25, 1.0}}},
        // The circle closes at (2, 0, 0): its ends are no minimum there.
        {"local minima", {0, 1}, {0, 3, 0}, 4, 1, 1e-6, nullptr, {{0.25, 1.0}}},
        {"local minima, open arc", {0, 0.9}, {0, 3, 0}, 4, 1, 1e-6, nullptr,
         {{0.25, 1.0}, {0.9, (PointAt(*circle, 0.9) - IwVector3d{0, 3, 0}).Length()}}},
        {"beyond the maximum distance", {0, 1}, {0, 3, 0}, 3, 1, 1e-6, &half, {}},
        {"within the maximum distance", {0, 1}, {0, 3, 0}, 5, 1, 1e-6, &big, {{0.25, 1.0}, {0.75, 5.0}}},
        // On the lower half the nearest points are its two ends.
        {"ends of an interval", {0.5, 1}, {0, 3, 0}, 3, 1, 1e-6, nullptr, {{0.5, r13}, {1.0, r13}}},
        {"ends, nearest only: the smaller parameter", {0.5, 1}, {0, 3, 0}, 3, 0, 1e-6, nullptr, {{0.5, r13}}},
        {"feet exclude ends", {0.5, 1}, {0, 3, 0}, 5, 1, 1e-6, nullptr, {{0.75, 5.0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSolutionArray solutions;
        ASSERT_EQ(circle->GlobalPointSolve(row.over, row.kind, row.point, row.tolerance, row.maxDistance, row.mode,
                                           solutions),
                  1000U);
        ExpectRecords(solutions, row.expected);
    }
    // From the centre every point is as near: one range over the interval.
    IwSolutionArray range;
    ASSERT_EQ(circle->GlobalPointSolve({0.1, 0.6}, 3, {0, 0, 0}, 1e-6, nullptr, 1, range), 1000U);
    ASSERT_EQ(range.GetSize(), 1U);
    EXPECT_EQ(range[0].kind, 2U);
    // Exact comparison on purpose: the ends of a range that fills the interval must be the
    // interval's own ends, not values recomputed near them.
    EXPECT_EQ(range[0].parameters[0], 0.1);
    EXPECT_EQ(range[0].endParameters[0], 0.6);
    EXPECT_NEAR(range[0].distance, 2.0, 1e-12);
    // With no tolerance at all the rounding of the points is no reason to differ.
    ASSERT_EQ(circle->GlobalPointSolve({0.1, 0.6}, 3, {0, 0, 0}, 0.0, nullptr, 1, range), 1000U);
    ASSERT_EQ(range.GetSize(), 1U);
    EXPECT_EQ(range[0].kind, 2U);
    circle->Destroy(1);
}

// Random wavy cubics, rational and not, and random points: the nearest
// distance is the least one dense sampling finds, never more, and the answer
// lies where it says.
TEST(IwCurvePointSolve, NearestAgreesWithDenseSampling) {
    // A fixed seed gives the same curves and points on every run, so a failure can be repeated. It
    // must not be zero, since the shifts and xors would then yield zero forever.
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    // A xorshift generator whose calls advance the shared state. The result lies in [0, 1) in
    // steps of a millionth. The order of calls decides the geometry, so an added or removed call
    // changes everything drawn after it.
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state % 1000000) / 1000000.0;
    };
    double worst = 0.0;
    for (int c = 0; c < 12; ++c) {
        IwBSplineCurveDefinition d;
        d.degree = 3;
        d.knots = {0, 1, 2, 3, 4, 5};
        d.multiplicities = {4, 1, 1, 1, 1, 4};
        // Pole i has its x in [i, i + 1), so the poles advance along x while y and z swing within
        // [-2, 2). Inside braces the three calls run left to right, which keeps the sequence the
        // same on every compiler.
        for (int i = 0; i < 8; ++i) d.poles.Add({i + next(), 4 * next() - 2, 4 * next() - 2});
        // Odd-numbered curves become rational. The weights lie in [0.5, 1.5), and being positive
        // they keep the denominator from vanishing.
        if (c % 2 == 1)
            for (int i = 0; i < 8; ++i) d.weights.Add(0.5 + next());
        IwBSplineCurve* curve = nullptr;
        ASSERT_EQ(IwBSplineCurve::CreateFromKnots(nullptr, 3, d, curve), 1000U);
        std::vector<IwVector3d> samples;
        for (int s = 0; s <= 4000; ++s) samples.push_back(PointAt(*curve, 5.0 * s / 4000));
        for (int q = 0; q < 25; ++q) {
            // The query box reaches about one unit beyond the box of the poles, so points fall
            // both close to the curve and well away from it.
            const IwVector3d p{9 * next() - 1, 6 * next() - 3, 6 * next() - 3};
            double dense = 1e300;
            for (const IwVector3d& s : samples) dense = std::min(dense, (s - p).Length());
            IwSolutionArray solutions;
            // Mode 0 asks for a single record even when several points tie, which the size check
            // that follows depends on.
            ASSERT_EQ(curve->GlobalPointSolve({0, 5}, 3, p, 1e-9, nullptr, 0, solutions), 1000U);
            ASSERT_EQ(solutions.GetSize(), 1U) << c << " " << q;
            const double got = solutions[0].distance;
            // Each sample is a point of the curve, so the true minimum cannot exceed the least
            // sampled distance. An answer above it means the solver settled on the wrong local
            // minimum.
            EXPECT_LE(got, dense + 1e-12) << c << " " << q;
            // Ties the distance to the parameter. Without this check a distance that is too small
            // would pass the upper bound.
            EXPECT_NEAR((PointAt(*curve, solutions[0].parameters[0]) - p).Length(), got, 1e-12);
            // Collects the largest gain over sampling in all 12 × 25 = 300 queries, judged once
            // after the loops.
            worst = std::max(worst, dense - got);
        }
        curve->Destroy(1);
    }
    // The samples are 1/800 apart: the nearest lies at most a little nearer.
    EXPECT_LT(worst, 1e-3);
}

// The same solve with and without the clamp to the interval. With noClamp set, the parameter may
// leave [0, 1] and the curve is continued along its own formula.
TEST(IwCurvePointSolve, ClampingAndTheCurvesExtension) {
    struct Row {
        const char* name;
        IwCurve* curve;
        IwVector3d point;
        bool noClamp;
        Expected expected;
    };
    // For (2, 1, 0) the clamped answer is the end (1, 0, 0) at √2, and the free one is (2, 0, 0)
    // at distance 1. The spline's poles give x = t and y = t². Its point lies 0.1 above (1.5,
    // 2.25), which puts the foot slightly past 1.5, so that row carries the marker -1 and its t is
    // not compared.
    const Row rows[] = {
        {"segment, clamped at its end", Segment(3, {0, 0, 0}, {1, 0, 0}), {2, 1, 0}, false, {1.0, std::sqrt(2.0)}},
        {"segment, the line beyond", Segment(3, {0, 0, 0}, {1, 0, 0}), {2, 1, 0}, true, {2.0, 1.0}},
        {"segment, before its start", Segment(3, {0, 0, 0}, {1, 0, 0}), {-0.5, 3, 0}, true, {-0.5, 3.0}},
        // A quadratic y = x² over [0, 1]: beyond its end it goes on as the parabola.
        {"parabola beyond", Spline(2, {0, 1}, {3, 3}, {{0, 0, 0}, {0.5, 0, 0}, {1, 1, 0}}), {1.5, 2.25 + 0.1, 0},
         true, {1.5, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSolutionArray solutions;
        ASSERT_EQ(row.curve->GlobalPointSolveExtended({0, 1}, 3, row.point, 1e-9, nullptr, 0, row.noClamp, solutions),
                  1000U);
        ASSERT_EQ(solutions.GetSize(), 1U);
        const double t = solutions[0].parameters[0];
        // Rows with a known answer are compared directly. The marked row is checked by the
        // condition a foot has to meet.
        if (row.expected.distance >= 0) {
            EXPECT_NEAR(t, row.expected.t, 1e-7);
            EXPECT_NEAR(solutions[0].distance, row.expected.distance, 1e-7);
        } else {
            // The foot on the parabola: (p - C(t)) · C'(t) = 0, past the end.
            IwTA<IwVector3d> values;
            // Asking for one derivative fills values[0] with the point and values[1] with the
            // tangent.
            ASSERT_EQ(row.curve->Evaluate(t, 1, false, values), 1000U);
            // Rules out the clamped end at 1, so the perpendicularity check below is made on the
            // continued curve.
            EXPECT_GT(t, 1.2);
            EXPECT_NEAR((row.point - values[0]).Dot(values[1]), 0.0, 1e-8);
            EXPECT_NEAR(solutions[0].distance, (row.point - values[0]).Length(), 1e-12);
        }
        row.curve->Destroy(1);
    }
}

TEST(IwCurvePointSolve, ClosestPointLocalIterationAndRefusals) {
    IwCurve* circle = Circle(2.0);
    // Starts at a value no successful search here returns, so a call that forgets to write the
    // count is noticed.
    std::uint32_t found = 7;
    double t = 0, d = 0;
    ASSERT_EQ(circle->FindClosestPoint({0, 1}, {0, 3, 0}, 1e-9, found, t, d), 1000U);
    EXPECT_EQ(found, 1U);
    EXPECT_NEAR(t, 0.25, 1e-8);
    EXPECT_NEAR(d, 1.0, 1e-9);
    // Two ends equally near: the one with the smaller parameter.
    ASSERT_EQ(circle->FindClosestPoint({0.5, 1}, {0, 3, 0}, 1e-9, found, t, d), 1000U);
    EXPECT_NEAR(t, 0.5, 1e-12);
    // From the centre the nearest points are a range, not one point.
    EXPECT_EQ(circle->FindClosestPoint({0, 1}, {0, 0, 0}, 1e-9, found, t, d), 1001U);
    EXPECT_EQ(found, 0U);

    struct Local {
        double start;
        double foot;
        double distance;
    };
    // The iteration goes to the foot near its start, not to the globally nearest point. From 0.7
    // it ends at 0.75, the farthest point of the circle at distance 5, while 0.2 and 0.32 approach
    // 0.25 from either side.
    for (const Local& row : {Local{0.2, 0.25, 1.0}, Local{0.32, 0.25, 1.0}, Local{0.7, 0.75, 5.0}}) {
        IwSolution solution{};
        ASSERT_EQ(circle->LocalPointSolveFromParameter({0, 1}, {0, 3, 0}, 1e-9, row.start, found, solution), 1000U);
        EXPECT_EQ(found, 1U) << row.start;
        EXPECT_NEAR(solution.parameters[0], row.foot, 1e-8) << row.start;
        EXPECT_NEAR(solution.distance, row.distance, 1e-9) << row.start;
    }

    struct Bad {
        const char* name;
        std::uint32_t kind, mode;
        IwExtent1d over;
        IwVector3d point;
        double tolerance;
        std::uint32_t status;
    };
    // Two groups of status: 1001 for a kind or mode the solve does not offer, 1007 for arguments
    // that make no sense, such as an inverted interval, a NaN coordinate or a negative tolerance.
    const Bad bads[] = {
        {"kind 2", 2, 0, {0, 1}, {0, 3, 0}, 1e-6, 1001}, {"kind 6", 6, 0, {0, 1}, {0, 3, 0}, 1e-6, 1001},
        {"mode 2", 3, 2, {0, 1}, {0, 3, 0}, 1e-6, 1001}, {"inverted interval", 3, 0, {1, 0}, {0, 3, 0}, 1e-6, 1007},
        {"NaN point", 3, 0, {0, 1}, {NAN, 3, 0}, 1e-6, 1007}, {"negative tolerance", 3, 0, {0, 1}, {0, 3, 0}, -1, 1007},
    };
    for (const Bad& bad : bads) {
        IwSolutionArray solutions;
        // A leftover record is put in first, so the size check proves that a refused call empties
        // the array and does not merely add nothing.
        solutions.Add(IwSolution{});
        EXPECT_EQ(circle->GlobalPointSolve(bad.over, bad.kind, bad.point, bad.tolerance, nullptr, bad.mode, solutions),
                  bad.status)
            << bad.name;
        EXPECT_EQ(solutions.GetSize(), 0U) << bad.name;
    }
    circle->Destroy(1);

    // A curve that fails to evaluate inside OpenCASCADE: a status, nothing thrown.
    IwOffsetCurve* offset = nullptr;
    // The line runs along z, and z is also the reference direction, so their cross product is zero
    // and there is no direction to offset in. Creation still succeeds; the failure shows up only
    // on evaluation.
    ASSERT_EQ(IwOffsetCurve::CreateOffsetCurve(nullptr, Segment(3, {0, 0, 0}, {0, 0, 4}), 1.0, {0, 0, 1}, offset),
              1000U);
    IwSolutionArray solutions;
    EXPECT_EQ(offset->GlobalPointSolve({0, 1}, 3, {1, 0, 0}, 1e-6, nullptr, 1, solutions), 1001U);
    EXPECT_EQ(solutions.GetSize(), 0U);
    // A non-zero start value shows that a failing length call resets its output to 0.
    double length = 3;
    EXPECT_EQ(offset->ComputeLength({0, 1}, 1e-9, length), 1001U);
    EXPECT_EQ(length, 0.0);
    offset->Destroy(1);
}

// The state the adapters keep: a B-spline without control data. Every query
// answers the evaluation's failure; nothing is thrown.
class WithoutData : public IwBSplineCurve {
public:
    // Passes on the dimension only. No degree, knots or poles are ever given.
    WithoutData() noexcept : IwBSplineCurve(3) {}
};

TEST(IwCurveQueries, ACurveWithoutDataAnswers1001) {
    // Lives on the stack, so it gets no Destroy, unlike the segment beside it.
    WithoutData empty;
    IwCurve* other = Segment(3, {0, 0, 0}, {1, 0, 0});
    IwSolutionArray solutions;
    std::uint32_t found = 0;
    double t = 0, d = 0;
    IwSolution solution{};
    IwExtent3d extent;
    EXPECT_EQ(empty.GlobalPointSolve({0, 1}, 3, {0, 0, 0}, 1e-6, nullptr, 1, solutions), 1001U);
    EXPECT_EQ(empty.FindClosestPoint({0, 1}, {0, 0, 0}, 1e-6, found, t, d), 1001U);
    EXPECT_EQ(empty.LocalPointSolveFromParameter({0, 1}, {0, 0, 0}, 1e-6, 0.5, found, solution), 1001U);
    EXPECT_EQ(empty.IntersectPlane({0, 1}, 16, {0, 0, 0}, {0, 0, 1}, 1e-6, solutions), 1001U);
    EXPECT_EQ(empty.GlobalCurveIntersect({0, 1}, *other, {0, 1}, 1e-6, solutions), 1001U);
    // Here the curve without data is the argument and the sound segment is the one asked, so a
    // failure of the second curve has to be reported as well.
    EXPECT_EQ(other->GlobalCurveSolve({0, 1}, empty, {0, 1}, 3, 1e-6, nullptr, 1, solutions), 1001U);
    EXPECT_EQ(empty.ComputeLength({0, 1}, 1e-9, d), 1001U);
    EXPECT_EQ(empty.ComputeBoundingBox({0, 1}, &extent, nullptr), 1001U);
    EXPECT_EQ(solutions.GetSize(), 0U);
    EXPECT_EQ(found, 0U);
    other->Destroy(1);
}

TEST(IwCurveIntersectPlane, CrossingsTouchesAndPiecesInThePlane) {
    // Where x = 1 cuts the circle of radius 2, y is ±√(4 - 1).
    const double root3 = std::sqrt(3.0);
    IwCurve* through = Segment(3, {0, 0, -1}, {0, 0, 1});
    IwCurve* lying = Segment(3, {0, 0, 0}, {3, 4, 0});
    // Three segments over [0, 3]; the middle one lies in z = 0.
    IwTA<IwCurve*> pieces{Segment(3, {0, 0, -1}, {1, 0, 0}), Segment(3, {1, 0, 0}, {2, 0, 0}),
                          Segment(3, {2, 0, 0}, {3, 0, 1})};
    IwCompositeCurve* stepped = nullptr;
    // Each piece contributes its own unit of parameter, so the flat middle segment covers exactly
    // [1, 2].
    ASSERT_EQ(IwCompositeCurve::CreateComposite(nullptr, 3, pieces, stepped), 1000U);
    IwCurve* circle = Circle(2.0);
    struct Range {
        double from, to;  // from == to: a point
    };
    struct Row {
        const char* name;
        const IwCurve* curve;
        IwVector3d origin, normal;
        std::uint32_t mode;
        std::vector<Range> expected;
    };
    // Mode 16 reports a piece lying in the plane as one range, while mode 0 reports its two ends
    // as points. The normal need not have unit length, as (0, 0, 2) shows, and the origin (5, 5,
    // 0) may lie away from the curve, as only the plane matters.
    const Row rows[] = {
        {"segment through the plane", through, {5, 5, 0}, {0, 0, 2}, 16, {{0.5, 0.5}}},
        {"segment in the plane", lying, {5, 5, 0}, {0, 0, 1}, 16, {{0, 1}}},
        {"segment in the plane, ends only", lying, {5, 5, 0}, {0, 0, 1}, 0, {{0, 0}, {1, 1}}},
        {"piece in the plane", stepped, {0, 0, 0}, {0, 0, 1}, 16, {{1, 2}}},
        {"piece in the plane, ends only", stepped, {0, 0, 0}, {0, 0, 1}, 0, {{1, 1}, {2, 2}}},
        {"parallel, apart", lying, {0, 0, 1}, {0, 0, 1}, 16, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSolutionArray solutions;
        // The full interval differs by row: [0, 1] for the segments and [0, 3] for the composite.
        ASSERT_EQ(row.curve->IntersectPlane(row.curve->GetInterval(), row.mode, row.origin, row.normal, 1e-7,
                                            solutions),
                  1000U);
        ASSERT_EQ(solutions.GetSize(), row.expected.size());
        for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
            const bool range = row.expected[i].to > row.expected[i].from;
            EXPECT_EQ(solutions[i].kind, range ? 2U : 1U) << i;
            // Where the curve comes within the tolerance of the plane: the
            // segments around the flat piece rise at slope 1.
            EXPECT_NEAR(solutions[i].parameters[0], row.expected[i].from, 2e-7) << i;
            if (range) {
                // The last segment has z = t - 2 and stays within 1e-7 of the plane up to t = 2 +
                // 1e-7. The range may therefore end that much late, and 2e-7 leaves room for it.
                EXPECT_NEAR(solutions[i].endParameters[0], row.expected[i].to, 2e-7) << i;
            }
        }
    }
    // The circle against x = 1 crosses at 60 and 300 degrees; y = 2 touches it.
    IwSolutionArray crossings;
    ASSERT_EQ(circle->IntersectPlane({0, 1}, 16, {1, 0, 0}, {1, 0, 0}, 1e-9, crossings), 1000U);
    ASSERT_EQ(crossings.GetSize(), 2U);
    // Points are compared, not parameters, because a rational arc's parameter is not proportional
    // to its angle: 60 degrees is not at 60/360. The crossing with positive y comes first, having
    // the smaller parameter.
    EXPECT_LT((PointAt(*circle, crossings[0].parameters[0]) - IwVector3d{1, root3, 0}).Length(), 1e-8);
    EXPECT_LT((PointAt(*circle, crossings[1].parameters[0]) - IwVector3d{1, -root3, 0}).Length(), 1e-8);
    IwSolutionArray touch;
    ASSERT_EQ(circle->IntersectPlane({0, 1}, 16, {0, 2, 0}, {0, 1, 0}, 1e-7, touch), 1000U);
    ASSERT_EQ(touch.GetSize(), 1U);
    EXPECT_EQ(touch[0].kind, 1U);
    EXPECT_NEAR(touch[0].parameters[0], 0.25, 1e-9);
    // A plane just inside the top crosses twice within a loose tolerance of
    // the touch: one point, at the top.
    IwSolutionArray nearTouch;
    // The plane lies 1e-7 below the top and cuts at x = ±√(4e-7), about ±6.3e-4. Between the cuts
    // the curve rises 1e-7 above the plane, which is inside a tolerance of 1e-3 but outside 1e-9.
    ASSERT_EQ(circle->IntersectPlane({0, 1}, 16, {0, 2 - 1e-7, 0}, {0, 1, 0}, 1e-3, nearTouch), 1000U);
    ASSERT_EQ(nearTouch.GetSize(), 1U);
    EXPECT_NEAR(nearTouch[0].parameters[0], 0.25, 1e-9);
    // With a tight tolerance the two crossings are apart.
    ASSERT_EQ(circle->IntersectPlane({0, 1}, 16, {0, 2 - 1e-7, 0}, {0, 1, 0}, 1e-9, nearTouch), 1000U);
    // The array still held one record from the loose solve. A size of 2 and not 3 shows that each
    // solve replaces the earlier contents.
    EXPECT_EQ(nearTouch.GetSize(), 2U);
    IwSolutionArray none;
    // A zero normal defines no plane and is refused as a bad argument.
    EXPECT_EQ(circle->IntersectPlane({0, 1}, 16, {0, 0, 0}, {0, 0, 0}, 1e-7, none), 1007U);
    // The cast gives all elements of the list one type, without which the loop's list could not be
    // deduced.
    for (const IwCurve* c : {through, lying, static_cast<IwCurve*>(stepped), circle}) const_cast<IwCurve*>(c)->Destroy(1);
}

TEST(IwCurveIntersect, PlanarAndSpaceMeetings) {
    struct Row {
        const char* name;
        IwCurve* first;
        IwCurve* second;
        // kind, (s, t) and for a range (s1, t1)
        std::vector<std::vector<double>> expected;
    };
    // Ranges are checked by overlap. The collinear segments cover x from 0 to 2 and from 1 to 3
    // and share 1 to 2, which is 0.5 to 1 on the first and 0 to 0.5 on the second. The line from y
    // = -3 to 3 meets the circle at y = -2, after 1/6 of its length, and at y = 2, after 5/6, in
    // order of the first curve's parameter.
    const Row rows[] = {
        {"crossing 2D segments", Segment(2, {0, 0, 0}, {2, 2, 0}), Segment(2, {0, 2, 0}, {2, 0, 0}),
         {{1, 0.5, 0.5}}},
        {"overlapping collinear 2D segments", Segment(2, {0, 0, 0}, {2, 0, 0}), Segment(2, {1, 0, 0}, {3, 0, 0}),
         {{2, 0.5, 0.0, 1.0, 0.5}}},
        {"2D segments apart", Segment(2, {0, 0, 0}, {1, 0, 0}), Segment(2, {0, 1, 0}, {1, 2, 0}), {}},
        {"crossing space segments", Segment(3, {0, 0, 0}, {2, 2, 2}), Segment(3, {0, 2, 0}, {2, 0, 2}),
         {{1, 0.5, 0.5}}},
        {"skew space segments", Segment(3, {0, 0, 0}, {2, 0, 0}), Segment(3, {1, -1, 1}, {1, 1, 1}), {}},
        {"a segment ending on another", Segment(3, {0, 0, 0}, {4, 0, 0}), Segment(3, {1, 0, 0}, {1, 3, 3}),
         {{1, 0.25, 0.0}}},
        {"overlapping space segments", Segment(3, {0, 0, 0}, {2, 2, 2}), Segment(3, {1, 1, 1}, {3, 3, 3}),
         {{2, 0.5, 0.0, 1.0, 0.5}}},
        {"a line across a circle", Segment(3, {0, -3, 0}, {0, 3, 0}), Circle(2.0), {{1, 1.0 / 6, 0.75}, {1, 5.0 / 6, 0.25}}},
        // Arcs of one circle over 0..90 and 45..135 degrees share 45..90;
        // each arc's middle parameter is its middle angle.
        {"overlapping arcs of one circle", QuarterArc(0), QuarterArc(kPi / 4), {{2, 0.5, 0.0, 1.0, 0.5}}},
        {"a line across a circle, 2D", Segment(2, {0, -3, 0}, {0, 3, 0}), Circle(2.0, 2),
         {{1, 1.0 / 6, 0.75}, {1, 5.0 / 6, 0.25}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSolutionArray solutions;
        ASSERT_EQ(row.first->GlobalCurveIntersect({0, 1}, *row.second, {0, 1}, 1e-7, solutions), 1000U);
        ASSERT_EQ(solutions.GetSize(), row.expected.size());
        for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
            const std::vector<double>& e = row.expected[i];
            EXPECT_EQ(solutions[i].kind, static_cast<std::uint32_t>(e[0]));
            // parameters[0] belongs to the curve the query is called on and parameters[1] to the
            // one passed in. Swapping the curves would swap the pair.
            EXPECT_EQ(solutions[i].parameterCount, 2U);
            EXPECT_NEAR(solutions[i].parameters[0], e[1], 1e-7);
            EXPECT_NEAR(solutions[i].parameters[1], e[2], 1e-7);
            EXPECT_LT(solutions[i].distance, 1e-7);
            // Only range rows have five numbers, so e[3] and e[4] may be read in this branch
            // alone.
            if (e[0] == 2) {
                EXPECT_NEAR(solutions[i].endParameters[0], e[3], 1e-7);
                EXPECT_NEAR(solutions[i].endParameters[1], e[4], 1e-7);
                // Both ends lie on both curves.
                EXPECT_LT((PointAt(*row.first, e[1]) - PointAt(*row.second, e[2])).Length(), 1e-7);
                EXPECT_LT((PointAt(*row.first, e[3]) - PointAt(*row.second, e[4])).Length(), 1e-7);
            }
        }
        row.first->Destroy(1);
        row.second->Destroy(1);
    }
    // Two rational circles of radius 2, centres 2 apart, meet at (1, ±√3):
    // in the plane and in space alike.
    for (const std::uint32_t dimension : {2U, 3U}) {
        IwCurve* left = Circle(2.0, dimension);
        IwCurve* right = Circle(2.0, dimension);
        IwAxis2Placement shift;
        // The axes stay x and y and only the origin moves, so this is a pure shift by 2 along x.
        // Transform then changes the right circle in place.
        ASSERT_EQ(shift.Set({2, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1000U);
        ASSERT_EQ(right->Transform(shift), 1000U);
        IwSolutionArray solutions;
        ASSERT_EQ(left->GlobalCurveIntersect({0, 1}, *right, {0, 1}, 1e-8, solutions), 1000U);
        ASSERT_EQ(solutions.GetSize(), 2U) << dimension;
        const double root3 = std::sqrt(3.0);
        // Answers are ordered by the left circle's parameter, which runs counter-clockwise from
        // (2, 0): the meeting at 60 degrees precedes the one at 300.
        for (std::uint32_t i = 0; i < 2; ++i) {
            const IwVector3d p = PointAt(*left, solutions[i].parameters[0]);
            const IwVector3d q = PointAt(*right, solutions[i].parameters[1]);
            EXPECT_LT((p - q).Length(), 1e-8) << dimension;
            EXPECT_LT((p - IwVector3d{1, i == 0 ? root3 : -root3, 0}).Length(), 1e-8) << dimension << " " << i;
        }
        left->Destroy(1);
        right->Destroy(1);
    }
    // A line touching the circle's top: one meeting, whatever the
    // tolerance's looseness and the dimension.
    for (const std::uint32_t dimension : {2U, 3U})
        for (const double tolerance : {1e-9, 1e-3}) {
            SCOPED_TRACE(testing::Message() << dimension << "D, tolerance " << tolerance);
            IwCurve* tangent = Segment(dimension, {-3, 2, 0}, {3, 2, 0});
            IwCurve* circle = Circle(2.0, dimension);
            IwSolutionArray solutions;
            ASSERT_EQ(tangent->GlobalCurveIntersect({0, 1}, *circle, {0, 1}, tolerance, solutions), 1000U);
            ASSERT_EQ(solutions.GetSize(), 1U);
            const IwSolution& touch = solutions[0];
            const double s = touch.parameters[0], t = touch.parameters[1];
            // Near the touch the circle leaves the line by about x²/4, so it stays within the
            // tolerance for |x| up to √(4 · tolerance). That is 0.063 at 1e-3 and 6.3e-5 at 1e-9.
            // Any point in that stretch is a fair answer, and the factor 2 adds room.
            EXPECT_LT((PointAt(*tangent, s) - IwVector3d{0, 2, 0}).Length(), 2 * std::sqrt(4 * tolerance));
            EXPECT_LT((PointAt(*circle, t) - IwVector3d{0, 2, 0}).Length(), 2 * std::sqrt(4 * tolerance));
            tangent->Destroy(1);
            circle->Destroy(1);
        }
    IwCurve* flat = Segment(2, {0, 0, 0}, {1, 0, 0});
    IwCurve* space = Segment(3, {0, 0, 0}, {1, 0, 0});
    IwSolutionArray mixed;
    // Both segments have the same coordinates. Only the dimensions differ, and that alone is
    // refused with 1007.
    EXPECT_EQ(flat->GlobalCurveIntersect({0, 1}, *space, {0, 1}, 1e-7, mixed), 1007U);
    flat->Destroy(1);
    space->Destroy(1);
}

// A wave above the x axis: its local minima of height are the local minima
// of its distance to the axis, found here by dense sampling.
TEST(IwCurveSolve, NearestAndLocalMinimaBetweenCurves) {
    // The low poles at heights 0 and 0.5 make two dips, which the curve follows without reaching
    // the poles. The end poles stand at height 3 with lower neighbours, so neither end is a
    // minimum.
    IwCurve* wave = Spline(3, {0, 1, 2, 3}, {4, 1, 1, 4},
                           {{-4, 3, 0}, {-3, 0, 0}, {-1, 3, 0}, {1, 3, 0}, {3, 0.5, 0}, {4, 3, 0}});
    // Ten units long from x = -5, so the foot below a point at x has the parameter (x + 5) / 10.
    // It extends past the wave on both sides, which keeps the feet away from its ends.
    IwCurve* axis = Segment(3, {-5, 0, 0}, {5, 0, 0});
    std::vector<Expected> minima;
    const int n = 30000;
    auto height = [&](int i) { return PointAt(*wave, 3.0 * i / n).y; };
    // Strictly lower than the sample before but only not higher than the one after: two equal
    // samples at the bottom of a dip count once, not twice or never.
    for (int i = 1; i < n; ++i)
        if (height(i) < height(i - 1) && height(i) <= height(i + 1)) minima.push_back({3.0 * i / n, height(i)});
    // Has to hold before minima[0] and minima[1] are read below.
    ASSERT_EQ(minima.size(), 2U);

    struct Row {
        std::uint32_t kind, mode;
        std::vector<Expected> expected;
    };
    const Expected nearest = minima[0].distance < minima[1].distance ? minima[0] : minima[1];
    // With dips of unequal depth, all nearest points (kind 3, mode 1) and the nearest of the local
    // minima (kind 4, mode 0) come to the same single record.
    for (const Row& row : {Row{4, 1, minima}, Row{3, 1, {nearest}}, Row{4, 0, {nearest}}}) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << " mode " << row.mode);
        IwSolutionArray solutions;
        ASSERT_EQ(wave->GlobalCurveSolve({0, 3}, *axis, {0, 1}, row.kind, 1e-9, nullptr, row.mode, solutions), 1000U);
        ASSERT_EQ(solutions.GetSize(), row.expected.size());
        for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
            // The samples are 3 / 30000 = 1e-4 apart, so the sampled parameter may be off by about
            // a step and the check allows two. The height is flat at a minimum, so its error is of
            // second order and the distance can be held to 1e-7.
            EXPECT_NEAR(solutions[i].parameters[0], row.expected[i].t, 2e-4);
            EXPECT_NEAR(solutions[i].distance, row.expected[i].distance, 1e-7);
            // The foot on the axis is straight below.
            const IwVector3d p = PointAt(*wave, solutions[i].parameters[0]);
            EXPECT_NEAR(solutions[i].parameters[1], (p.x + 5) / 10, 1e-7);
        }
    }
    // Parallel segments one apart: one range of that distance.
    IwCurve* lower = Segment(3, {0, 0, 0}, {2, 0, 0});
    IwCurve* upper = Segment(3, {1, 1, 0}, {3, 1, 0});
    IwSolutionArray parallel;
    // The segments share x from 1 to 2. On the lower one, two units long from x = 0, that is the
    // range 0.5 to 1.
    ASSERT_EQ(lower->GlobalCurveSolve({0, 1}, *upper, {0, 1}, 3, 1e-9, nullptr, 1, parallel), 1000U);
    ASSERT_EQ(parallel.GetSize(), 1U);
    EXPECT_EQ(parallel[0].kind, 2U);
    EXPECT_NEAR(parallel[0].distance, 1.0, 1e-9);
    EXPECT_NEAR(parallel[0].parameters[0], 0.5, 1e-7);
    EXPECT_NEAR(parallel[0].endParameters[0], 1.0, 1e-7);
    IwSolutionArray refused;
    // Kind 5, which the point solve accepts, is refused between two curves with 1001.
    EXPECT_EQ(lower->GlobalCurveSolve({0, 1}, *upper, {0, 1}, 5, 1e-9, nullptr, 1, refused), 1001U);
    for (IwCurve* c : {wave, axis, lower, upper}) c->Destroy(1);
}

// Random pairs of cubics: the nearest distance between them is never more
// than dense sampling of both finds.
TEST(IwCurveSolve, NearestPairAgreesWithDenseSampling) {
    std::uint64_t state = 0x2545f4914f6cdd1dULL;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state % 1000000) / 1000000.0;
    };
    // The shift moves the poles in y. Curve a has them in [0, 3) and b in [2, 5), with the same
    // spread in x and z, so the two come close and may even meet.
    auto wavy = [&](double shift) {
        IwBSplineCurveDefinition d;
        d.degree = 3;
        d.knots = {0, 1, 2, 3};
        d.multiplicities = {4, 1, 1, 4};
        for (int i = 0; i < 6; ++i) d.poles.Add({i + next(), shift + 3 * next(), 3 * next()});
        IwBSplineCurve* curve = nullptr;
        EXPECT_EQ(IwBSplineCurve::CreateFromKnots(nullptr, 3, d, curve), 1000U);
        return curve;
    };
    for (int c = 0; c < 6; ++c) {
        IwBSplineCurve* a = wavy(0);
        IwBSplineCurve* b = wavy(2);
        std::vector<IwVector3d> pa, pb;
        // 601 samples on each curve, 0.005 apart in the parameter, and each pair of them is
        // measured.
        for (int s = 0; s <= 600; ++s) {
            pa.push_back(PointAt(*a, 3.0 * s / 600));
            pb.push_back(PointAt(*b, 3.0 * s / 600));
        }
        double dense = 1e300;
        for (const IwVector3d& p : pa)
            for (const IwVector3d& q : pb) dense = std::min(dense, (p - q).Length());
        IwSolutionArray solutions;
        ASSERT_EQ(a->GlobalCurveSolve({0, 3}, *b, {0, 3}, 3, 1e-9, nullptr, 0, solutions), 1000U);
        ASSERT_EQ(solutions.GetSize(), 1U) << c;
        const IwSolution& r = solutions[0];
        EXPECT_LE(r.distance, dense + 1e-12) << c;
        // The other side of the bound. The sampled pair can miss the true feet by up to half a
        // step, 0.0025, on each curve, and 0.02 leaves room for that. An answer lower still would
        // not be a real distance.
        EXPECT_GT(r.distance, dense - 0.02) << c;
        EXPECT_NEAR((PointAt(*a, r.parameters[0]) - PointAt(*b, r.parameters[1])).Length(), r.distance, 1e-9) << c;
        a->Destroy(1);
        b->Destroy(1);
    }
}

TEST(IwCurveMeasures, LengthsAndBoxes) {
    struct Length {
        const char* name;
        IwCurve* curve;
        IwExtent1d over;
        double expected;
    };
    // The expected values follow from the shapes. [0.25, 0.75] covers two of the four quarters,
    // 10π. The segment spans (3, 4, 0), length 5. The offset circle has radius 2.5, hence 5π.
    const Length lengths[] = {
        {"full circle of radius 10", Circle(10.0), {0, 1}, 20 * kPi},
        {"half of it, 2D", Circle(10.0, 2), {0.25, 0.75}, 10 * kPi},
        {"segment", Segment(3, {1, 2, 3}, {4, 6, 3}), {0, 1}, 5.0},
        {"two segments at a corner", Corner(), {0, 2}, 2.0},
        {"offset of a circle, ours to evaluate", Offset(Circle(2.0), 0.5), {0, 1}, 5 * kPi},
    };
    for (const Length& row : lengths) {
        double length = 0;
        ASSERT_EQ(row.curve->ComputeLength(row.over, 1e-12, length), 1000U) << row.name;
        // The ratio makes this a relative check, equally strict for a length of 2 and one of 63.
        // No expected length may be zero.
        EXPECT_NEAR(length / row.expected, 1.0, 1e-9) << row.name;
        row.curve->Destroy(1);
    }

    struct Box {
        const char* name;
        IwCurve* curve;
        IwExtent3d exact;
    };
    const double c30 = std::cos(kPi / 6);
    // The second arc reaches its largest y at 90 degrees, inside the arc and at neither end, so a
    // box built from the end points would stop at sin 120° = 0.866 and fail.
    const Box boxes[] = {
        {"quarter circle", QuarterArc(0), {{0, 1}, {0, 1}, {0, 0}}},
        {"arc from 30 to 120 degrees", QuarterArc(kPi / 6), {{-0.5, c30}, {0.5, 1}, {0, 0}}},
    };
    for (const Box& row : boxes) {
        SCOPED_TRACE(row.name);
        // Since the call widens what it is given, a new extent has to start out empty. If it began
        // at the origin, the second arc's lower y bound would be 0 instead of 0.5.
        IwExtent3d extent;
        IwOrientedBox oriented;
        ASSERT_EQ(row.curve->ComputeBoundingBox({0, 1}, &extent, &oriented), 1000U);
        const double sx[] = {extent.x.min, extent.y.min, extent.z.min, extent.x.max, extent.y.max, extent.z.max};
        const double ex[] = {row.exact.x.min, row.exact.y.min, row.exact.z.min,
                             row.exact.x.max, row.exact.y.max, row.exact.z.max};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(sx[i], ex[i], 1e-6) << i;
        for (int i = 0; i < 3; ++i) {
            // Unit length, and with (i + 1) % 3 the pairs 0-1, 1-2 and 2-0, so the three axes form
            // an orthonormal frame.
            EXPECT_NEAR(oriented.axes[i].Length(), 1.0, 1e-12);
            EXPECT_NEAR(oriented.axes[i].Dot(oriented.axes[(i + 1) % 3]), 0.0, 1e-12);
        }
        // Every sample inside both; some sample near each face of the oriented box.
        double reach[3][2] = {{1e300, -1e300}, {1e300, -1e300}, {1e300, -1e300}};
        // Dividing by 999.0 makes the last sample land exactly on t = 1, so both ends of the arc
        // are included.
        for (int s = 0; s < 1000; ++s) {
            const IwVector3d p = PointAt(*row.curve, s / 999.0);
            EXPECT_TRUE(extent.Contains(p, 1e-12)) << s;
            for (int i = 0; i < 3; ++i) {
                // The extents are measured along the axes from the world origin, not from the
                // box's centre, so p is projected without subtracting anything.
                const double along = p.Dot(oriented.axes[i]);
                EXPECT_TRUE(oriented.extents[i].Contains(along, 1e-12)) << s;
                reach[i][0] = std::min(reach[i][0], along);
                reach[i][1] = std::max(reach[i][1], along);
            }
        }
        for (int i = 0; i < 3; ++i) {
            // Containment alone would accept a box that is too large, so each face must also be
            // reached. The point farthest from the chord is at t = 0.5, midway between samples 499
            // and 500. Missing it by about 0.0008 radians costs some 3e-7, well under 1e-5.
            EXPECT_NEAR(oriented.extents[i].min, reach[i][0], 1e-5) << i;
            EXPECT_NEAR(oriented.extents[i].max, reach[i][1], 1e-5) << i;
        }
        // The first axis runs along the chord.
        const IwVector3d chord = PointAt(*row.curve, 1) - PointAt(*row.curve, 0);
        // The dot product equals the full chord length only if the axis is parallel to the chord
        // and points from start to end. The opposite direction would give the negative length.
        EXPECT_NEAR(oriented.axes[0].Dot(chord), chord.Length(), 1e-12);
        row.curve->Destroy(1);
    }
    // The extent handed in is widened, not replaced.
    IwCurve* segment = Segment(3, {0, 0, 0}, {1, 1, 1});
    // In x the extent starts as [-5, -4], apart from the segment's [0, 1], and has to grow to [-5,
    // 1]. The old minimum stays while the maximum moves.
    IwExtent3d grown{{-5, -4}, {0, 0}, {0, 0}};
    ASSERT_EQ(segment->ComputeBoundingBox({0, 1}, &grown, nullptr), 1000U);
    EXPECT_NEAR(grown.x.min, -5, 1e-12);
    EXPECT_NEAR(grown.x.max, 1, 1e-9);
    EXPECT_NEAR(grown.z.max, 1, 1e-9);
    segment->Destroy(1);
}

}  // namespace
