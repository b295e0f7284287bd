// The ends of a curve's smooth pieces: joints that turn, joints that do not,
// and the refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/operations/RkgCurveBreaks.h"

namespace {

using namespace rkgtest;

// Copies the result into a vector for comparison. The value 99 put in first would show up as an
// extra break if the call appended to the array instead of replacing its contents.
std::vector<double> Breaks(const RkgCurve& curve, double tolerance) {
    RkgArray<double> out;
    out.Append(99.0);  // emptied first
    EXPECT_EQ(GetCurveBreakParameters(curve, tolerance, out), 0);
    return std::vector<double>(out.data, out.data + out.size);
}

RkgCountedPtr<RkgCurve> Polyline(std::vector<Point3> points) {
    RkgArray<Point3> p(static_cast<std::uint32_t>(points.size()), points.data());
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakePolyline(p, 3, out), 0);
    return out;
}

TEST(CurveBreakParameters, JointsThatTurnBoundPieces) {
    struct Case {
        const char* name;
        RkgCountedPtr<RkgCurve> curve;
        double tolerance;
        std::vector<double> expected;
    };
    // Quadratic with a double knot at 1: the corner (1, 1) turns by 90°.
    const RkgCountedPtr<RkgCurve> corner =
        BSpline({{0, 0, 0}, {0.5, 0.5, 0}, {1, 1, 0}, {1.5, 0.5, 0}, {2, 0, 0}}, {}, {0, 1, 2}, {3, 2, 3}, 2);
    // The same knots with the poles on one line: C0 in its knots, smooth in
    // its shape.
    const RkgCountedPtr<RkgCurve> straight =
        BSpline({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {}, {0, 1, 2}, {3, 2, 3}, 2);
    // Degree 1 through (0,0), (1,0.005), (2,0): a turn of 0.01 radians.
    const RkgCountedPtr<RkgCurve> slight = BSpline({{0, 0, 0}, {1, 0.005, 0}, {2, 0, 0}}, {}, {0, 1, 2}, {2, 1, 2}, 1);
    // A pole repeated at the knot: the tangent vanishes from both sides.
    const RkgCountedPtr<RkgCurve> stalled =
        BSpline({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {}, {0, 1, 2}, {3, 2, 3}, 2);
    // The tolerance is an angle in radians. The corner turns by about 1.57, so 0.01 reports it and
    // 2.0 does not. The slight joint turns by 2 atan 0.005, about 0.01, which falls between 0.009
    // and 0.011. With no tangent to compare, the stalled joint counts as a break. The polyline's
    // parameter is its vertex index: vertex 1 lies on a straight run and drops out, vertex 2
    // turns. The ends of the range are in every answer.
    const std::vector<Case> cases = {
        {"corner", corner, 0.01, {0, 1, 2}},
        {"corner under a wide tolerance", corner, 2.0, {0, 2}},
        {"straight", straight, 0.01, {0, 2}},
        {"slight turn below", slight, 0.011, {0, 2}},
        {"slight turn above", slight, 0.009, {0, 1, 2}},
        {"vanishing tangent", stalled, 0.01, {0, 1, 2}},
        {"polyline", Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}}), 0.01, {0, 2, 3}},
        {"smooth cubic", BSpline({{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}}, {}, {0, 1}, {4, 4}, 3), 0.01, {0, 1}},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.curve.IsNull()) << c.name;
        const std::vector<double> got = Breaks(*c.curve, c.tolerance);
        // Fatal, because the loop below indexes expected by the size of got.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.expected[k], 1e-12) << c.name << " " << k;
    }
}

// The knot at 1 lies outside [0.25, 0.75], so only the trimmed ends come back, not the ends of the
// knot range.
TEST(CurveBreakParameters, TrimmedCurveAnswersItsOwnInterval) {
    RkgCountedPtr<RkgCurve> corner =
        BSpline({{0, 0, 0}, {0.5, 0.5, 0}, {1, 1, 0}, {1.5, 0.5, 0}, {2, 0, 0}}, {}, {0, 1, 2}, {3, 2, 3}, 2);
    ASSERT_EQ(corner->SetInterval(Interval(0.25, 0.75)), 0);
    EXPECT_EQ(Breaks(*corner, 0.01), (std::vector<double>{0.25, 0.75}));
}

TEST(CurveBreakParameters, RefusesBadTolerances) {
    const RkgCountedPtr<RkgCurve> line = Segment(Point3(0, 0, 0), Point3(1, 0, 0));
    for (double tolerance : {-0.01, std::nan(""), static_cast<double>(INFINITY)}) {
        RkgArray<double> out;
        // Filled beforehand so that the size check proves a refused call empties the array and
        // leaves no stale value for the caller.
        out.Append(1.0);
        EXPECT_EQ(GetCurveBreakParameters(*line, tolerance, out), RkgStatusBadArgument) << tolerance;
        EXPECT_EQ(out.size, 0u);
    }
}

}  // namespace
