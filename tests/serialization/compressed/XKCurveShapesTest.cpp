// The shape tests of general curves: lines (with their 10-degree rule and
// the keep-coded mode), circles fitted from curvature (failed evaluations
// and spikes), curves lying on curves, and the line fit of points.

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKCurveSamples.h"
#include "serialization/compressed/XKProbeCurve.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "serialization/compressed/curves/RkXKCurveShapes.h"

using namespace xktest;

namespace {


class XKCurveShapes : public XKStateGuard {};

CurvePtr Polyline3d(const std::vector<Point3>& points) {
    RkgArray<Point3> array;
    for (const Point3& p : points) {
        array.Append(p);
    }
    CurvePtr polyline;
    EXPECT_EQ(MakePolyline(array, 3, polyline), 0);
    return polyline;
}

CurvePtr AsBSpline(const RkgCurve& curve) {
    RkgApproximationParameters parameters;
    CurvePtr spline;
    EXPECT_EQ(curve.ConvertToBSpline(nullptr, parameters, nullptr, spline), 0);
    EXPECT_EQ(spline->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineCurve));
    return spline;
}

TEST_F(XKCurveShapes, LineTestSamplesTheChordAndItsDirection) {
    struct Row {
        const char* what;
        CurvePtr curve;
        std::uint8_t line;
    };
    const std::vector<Row> rows = {
        {"a segment", Segment3d(Point3(0, 0, 0), Point3(3, 0, 0)), 1},
        // Every sample lies on the x axis, but some behind the origin.
        {"a zig-zag on one line", Polyline3d({Point3(0, 0, 0), Point3(2, 0, 0), Point3(-1, 0, 0), Point3(3, 0, 0)}), 0},
        {"a bow within the tolerance", Arc(1000.0, 89.99, 90.01), 1},
        {"a bow beyond it", Arc(10.0, 80.0, 100.0), 0},
        {"a closed circle", Arc(1.0, 0.0, 360.0), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::uint8_t line = 7;
        Point3 origin, direction;
        ASSERT_EQ(IsCurveLine(*row.curve, 1e-3, 50, line, origin, direction), 1);
        EXPECT_EQ(line, row.line);
        if (row.line != 0) {
            ExpectNear(origin, StartOf(*row.curve), 1e-12);
            Point3 chord = Vector3Difference(EndOf(*row.curve), StartOf(*row.curve));
            Vector3Normalize(chord);
            ExpectNear(direction, chord, 1e-12);
        }
    }
}

TEST_F(XKCurveShapes, LineTestReportsAFailedEvaluation) {
    const ProbeCurve probe(Segment3d(Point3(0, 0, 0), Point3(1, 0, 0)));
    ProbeCurve failing = probe;
    failing.failFrom = 0;
    std::uint8_t line = 1;
    Point3 origin, direction;
    EXPECT_EQ(IsCurveLine(failing, 1e-3, 10, line, origin, direction), 0);
    EXPECT_EQ(line, 0);
    // A single sample bounds no line either.
    EXPECT_EQ(IsCurveLine(probe, 1e-3, 1, line, origin, direction), 0);
}

TEST_F(XKCurveShapes, KeepCodedModeTakesOnlyTheKindsThemselves) {
    const CurvePtr straight = Spline({Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 0, 0), Point3(3, 0, 0)}, 3);
    const CurvePtr round = AsBSpline(*Arc(2.0, 0.0, 120.0));
    for (const std::uint8_t keep : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(keep);
        SetXKKeepCodedGeometry(keep);
        std::uint8_t line = 0;
        Point3 origin, direction;
        EXPECT_EQ(IsCurveLine(*straight, 1e-3, 50, line, origin, direction), 1);
        EXPECT_EQ(line, keep == 0 ? 1 : 0);
        RkgAxis2Placement placement;
        double radius = 0.0;
        EXPECT_EQ(FitCircleToCurve(*round, 1e-3, 30, placement, radius, nullptr, 1), keep == 0 ? 1 : 0);
        if (keep == 0) {
            EXPECT_NEAR(radius, 2.0, 1e-6);
            ExpectNear(placement.GetOrigin(), Point3(0, 0, 0), 1e-6);
        }
        // The kinds themselves pass in both modes.
        EXPECT_EQ(IsCurveLine(*Segment3d(Point3(0, 0, 0), Point3(1, 1, 0)), 1e-3, 50, line, origin, direction), 1);
        EXPECT_EQ(line, 1);
        EXPECT_EQ(FitCircleToCurve(*Arc(2.0, 0.0, 120.0), 1e-3, 30, placement, radius, nullptr, 1), 1);
    }
}

TEST_F(XKCurveShapes, CircleFitGivesCentreAxisRadiusAndXTowardsTheStart) {
    const RkgAxis2Placement frame = Frame(Point3(1, 2, 3), Point3(0, 1, 0), Point3(1, 0, 0));
    RkgAxis2Placement placement;
    double radius = 0.0;
    RkgArray<Point3> points;
    ASSERT_EQ(FitCircleToCurve(*Arc(5.0, 30.0, 200.0, frame), 1e-3, 30, placement, radius, &points, 1), 1);
    EXPECT_NEAR(radius, 5.0, 1e-9);
    ExpectNear(placement.GetOrigin(), Point3(1, 2, 3), 1e-9);
    ExpectNear(placement.GetZDirection(), Point3(1, 0, 0), 1e-9);
    const Point3 start = StartOf(*Arc(5.0, 30.0, 200.0, frame));
    Point3 towardsStart = Vector3Difference(start, Point3(1, 2, 3));
    Vector3Normalize(towardsStart);
    ExpectNear(placement.GetXDirection(), towardsStart, 1e-9);
    // n + 1 samples, the ends included.
    ASSERT_EQ(points.size, 31u);
    ExpectNear(points.data[0], start, 1e-12);
    // An ellipse gets a circle that it does not follow.
    EXPECT_EQ(FitCircleToCurve(*EllipseArc(2.0, 1.0, 0.0, 90.0), 1e-3, 30, placement, radius, nullptr, 1), 0);
}

TEST_F(XKCurveShapes, CircleFitDropsFailedAndSpikedSamplesWhileFiveRemain) {
    // A unit quarter circle in degrees, sampled every 3.
    const double step = 90.0 / 30.0;
    struct Row {
        const char* what;
        std::vector<double> failed;
        std::vector<double> spiked;
        std::uint8_t removeOutliers;
        std::uint8_t fits;
    };
    std::vector<double> most;
    for (int i = 0; i < 26; ++i) {
        most.push_back(i * step);
    }
    const std::vector<Row> rows = {
        {"one curvature evaluation fails at the start", {0.0}, {}, 1, 1},
        {"26 fail: 5 samples left, m = 4", most, {}, 1, 0},
        {"a spike of curvature removed", {}, {15 * step}, 1, 1},
        {"the same spike kept", {}, {15 * step}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ProbeCurve arc(Arc(1.0, 0.0, 90.0));
        arc.secondDerivativeFails = row.failed;
        arc.secondDerivativeDoubled = row.spiked;
        RkgAxis2Placement placement;
        double radius = 0.0;
        EXPECT_EQ(FitCircleToCurve(arc, 1e-4, 30, placement, radius, nullptr, row.removeOutliers), row.fits);
        if (row.fits != 0) {
            EXPECT_NEAR(radius, 1.0, 1e-9);
            ExpectNear(placement.GetOrigin(), Point3(0, 0, 0), 1e-9);
        }
    }
}

TEST_F(XKCurveShapes, FollowingSamplesTheIntervalWithoutItsEnd) {
    const CurvePtr a = Segment3d(Point3(0, 0, 0), Point3(30, 0, 0));
    struct Row {
        const char* what;
        CurvePtr b;
        std::uint8_t firstDerivatives;
        std::uint8_t follows;
    };
    const std::vector<Row> rows = {
        // Samples at 0, 1, ..., 29: the end 30 is off this B.
        {"B ends at the last sample", Segment3d(Point3(0, 0, 0), Point3(29, 0, 0)), 0, 1},
        {"B ends short of it", Segment3d(Point3(0, 0, 0), Point3(28.99, 0, 0)), 0, 0},
        {"B runs the other way", Segment3d(Point3(30, 0, 0), Point3(0, 0, 0)), 0, 1},
        {"the other way, derivatives compared", Segment3d(Point3(30, 0, 0), Point3(0, 0, 0)), 1, 0},
        {"the same way, derivatives compared", Segment3d(Point3(-1, 0, 0), Point3(31, 0, 0)), 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CurveFollowsCurve(30, row.firstDerivatives, 0, 1e-6, *a, *row.b), row.follows);
    }
}

TEST_F(XKCurveShapes, FollowingComparesUnitDerivativesAtTheFeet) {
    // A quarter of the unit circle on the whole circle: same unit first and
    // second derivatives; on the circle run backwards the first ones differ;
    // on a circle of radius 2 through the same start the points already do.
    const CurvePtr quarter = Arc(1.0, 0.0, 90.0);
    const CurvePtr whole = Arc(1.0, 0.0, 360.0);
    const CurvePtr backwards = Arc(1.0, 0.0, 360.0);
    ASSERT_EQ(backwards->Reverse(), 0);
    // The quarter's samples in degrees: the derivatives are not unit, their
    // directions are compared.
    EXPECT_EQ(CurveFollowsCurve(30, 1, 1, 1e-6, *quarter, *whole), 1);
    EXPECT_EQ(CurveFollowsCurve(30, 0, 0, 1e-6, *quarter, *backwards), 1);
    EXPECT_EQ(CurveFollowsCurve(30, 1, 0, 1e-6, *quarter, *backwards), 0);
    EXPECT_EQ(CurveFollowsCurve(30, 0, 0, 1e-6, *quarter, *Arc(2.0, 0.0, 360.0, Frame(Point3(-1, 0, 0)))), 0);
    // Along the x axis at a changing speed: the line's own second
    // derivative is zero, this one's is not.
    const CurvePtr slowing = Spline({Point3(0, 0, 0), Point3(0.9, 0, 0), Point3(1, 0, 0)}, 2);
    const CurvePtr axis = Segment3d(Point3(-1, 0, 0), Point3(2, 0, 0));
    EXPECT_EQ(CurveFollowsCurve(30, 1, 0, 1e-6, *slowing, *axis), 1);
    EXPECT_EQ(CurveFollowsCurve(30, 1, 1, 1e-6, *slowing, *axis), 0);
}

TEST_F(XKCurveShapes, LineFitRunsFromTheFirstPointToTheLast) {
    for (const double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        RkgArray<Point3> points;
        for (int i = 0; i <= 6; ++i) {
            points.Append(Point3(sign * i, sign * i + (i % 2 == 0 ? 0.01 : -0.01), 0));
        }
        Point3 origin, direction;
        double largest = -1.0;
        FitLineToPoints(points, origin, direction, &largest);
        EXPECT_GT(Vector3Dot(direction, Vector3Difference(points.data[6], points.data[0])), 0.0);
        EXPECT_NEAR(Length(direction), 1.0, 1e-12);
        EXPECT_GT(largest, 0.0);
        EXPECT_LT(largest, 0.01);
    }
    // Four corners of a square have no line of largest spread: the chord
    // from the first to the last through their mean serves.
    RkgArray<Point3> square;
    for (const Point3& p : {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)}) {
        square.Append(p);
    }
    Point3 origin, direction;
    double largest = -1.0;
    FitLineToPoints(square, origin, direction, &largest);
    ExpectNear(origin, Point3(0.5, 0.5, 0), 1e-12);
    ExpectNear(direction, Point3(0, 1, 0), 1e-12);
    EXPECT_NEAR(largest, 0.5, 1e-12);
}

}  // namespace
