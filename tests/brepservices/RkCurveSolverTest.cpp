// The curve solver on RKGEOM curves: intersections, point projection with
// and without the kit, distance solves with collapsed intervals, and the
// failures.

#include <gtest/gtest.h>

#include <cmath>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/RkCurveSolver.h"
#include "brepservices/RkKitFaceServices.h"

namespace {

using namespace rkeval;

constexpr double kTol = 1e-7;

using CurveSolver = KitSession;

TEST_F(CurveSolver, IntersectCurvesGivesPointsAndOverlaps) {
    // Circles of radius 2 about (0, 0) and (2, 0) cross at (1, ±√3): 60° and
    // 300° on the first, 120° and 240° on the second.
    {
        RkgArray<RkSolverSolution> out;
        ASSERT_EQ(RkCurveSolver::IntersectCurves(Circle(Point3(0, 0, 0), 2), Interval(0, 360),
                                                 Circle(Point3(2, 0, 0), 2), Interval(0, 360), &kTol, out),
                  0);
        ASSERT_EQ(out.size, 2u);
        const double expected[2][2] = {{60, 120}, {300, 240}};
        for (std::uint32_t i = 0; i < 2; ++i) {
            const RkSolverSolution& s = out.data[i];
            EXPECT_EQ(s.kind, 1u);
            const int row = s.points[0].parameter < 180 ? 0 : 1;
            EXPECT_NEAR(s.points[0].parameter, expected[row][0], 1e-5);
            EXPECT_NEAR(s.points[0].value, expected[row][1], 1e-5);
        }
    }
    // Two collinear segments overlapping on x ∈ [1, 2]: one range, with
    // both ends on both curves.
    {
        RkgArray<RkSolverSolution> out;
        ASSERT_EQ(RkCurveSolver::IntersectCurves(Segment(Point3(0, 0, 0), Point3(2, 0, 0)), Interval(0, 2),
                                                 Segment(Point3(1, 0, 0), Point3(4, 0, 0)), Interval(0, 3), &kTol,
                                                 out),
                  0);
        ASSERT_EQ(out.size, 1u);
        const RkSolverSolution& s = out.data[0];
        EXPECT_EQ(s.kind, 2u);
        const double a = std::fmin(s.points[0].parameter, s.points[1].parameter);
        const double b = std::fmax(s.points[0].parameter, s.points[1].parameter);
        EXPECT_NEAR(a, 1.0, 1e-6);
        EXPECT_NEAR(b, 2.0, 1e-6);
        EXPECT_NEAR(std::fmin(s.points[0].value, s.points[1].value), 0.0, 1e-6);
        EXPECT_NEAR(std::fmax(s.points[0].value, s.points[1].value), 1.0, 1e-6);
    }
}

// The face computations' entries forward to the solver: 2D segments keep
// their crossing, a circle's UV image (here a 2D curve through the forward)
// is now solved as well.
TEST_F(CurveSolver, FaceEntriesForwardToTheSolver) {
    const RkgCountedPtr<RkgCurve> a = Segment(Point3(0, 0, 0), Point3(4, 4, 0), 2);
    const RkgCountedPtr<RkgCurve> b = Segment(Point3(0, 4, 0), Point3(4, 0, 0), 2);
    const double len = std::sqrt(32.0);
    RkgArray<RkSolverSolution> out;
    ASSERT_EQ(IntersectCurvesOverIntervals(*a, Interval(0, len), *b, Interval(0, len), &kTol, out), 0);
    ASSERT_EQ(out.size, 1u);
    EXPECT_EQ(out.data[0].kind, 1u);
    EXPECT_NEAR(out.data[0].points[0].parameter, len / 2, 1e-9);
    EXPECT_NEAR(out.data[0].points[0].value, len / 2, 1e-9);
    // The caller holds its curves uncounted: the forward leaves the counts.
    EXPECT_EQ(a->GetReferenceCount(), 1u);

    const RkgCountedPtr<RkgCurve> circle = Circle(Point3(0, 0, 0), 2);
    const RkgCountedPtr<RkgCurve> chord = Segment(Point3(1, -3, 0), Point3(1, 3, 0));
    ASSERT_EQ(SolveCurveCurveOverIntervals(*circle, Interval(0, 180), *chord, Interval(0, 6), &kTol, false, out,
                                           nullptr),
              0);
    ASSERT_EQ(out.size, 1u);
    EXPECT_NEAR(out.data[0].value, 0.0, 1e-7);
    EXPECT_NEAR(out.data[0].points[0].parameter, 60.0, 1e-5);
    EXPECT_NEAR(out.data[0].points[0].value, 3.0 + std::sqrt(3.0), 1e-5);
}

TEST_F(CurveSolver, ProjectPointWithoutTheKitIsTheCurvesOwnAnswer) {
    const RkgCountedPtr<RkgCurve> circle = Circle(Point3(0, 0, 0), 2);
    const Point3 points[] = {Point3(3, 0, 1), Point3(0, -1, 0), Point3(-2, 2, 0)};
    for (const Point3& p : points) {
        RkgArray<RkCurveSolution> own, solved;
        const std::int32_t expected = circle->ProjectPoint(Interval(0, 270), p, 1, nullptr, &kTol, 0, own);
        ASSERT_EQ(RkCurveSolver::ProjectPoint(circle, Interval(0, 270), p, &kTol, false, solved), expected);
        ASSERT_EQ(solved.size, own.size);
        ASSERT_GT(solved.size, 0u);
        for (std::uint32_t i = 0; i < own.size; ++i) {
            EXPECT_EQ(solved.data[i].parameter, own.data[i].parameter);
            EXPECT_EQ(solved.data[i].distance, own.data[i].distance);
            EXPECT_EQ(solved.data[i].flag, own.data[i].flag);
        }
    }
}

TEST_F(CurveSolver, ProjectPointThroughTheKitGivesEveryMinimumAndRanges) {
    const RkgCountedPtr<RkgCurve> circle = Circle(Point3(0, 0, 0), 2);
    // (3, 0, 0): the one minimum at 0°, distance 1.
    RkgArray<RkCurveSolution> out;
    ASSERT_EQ(RkCurveSolver::ProjectPoint(circle, Interval(0, 180), Point3(3, 0, 0), &kTol, true, out), 0);
    ASSERT_GE(out.size, 1u);
    EXPECT_NEAR(out.data[0].parameter, 0.0, 1e-6);
    EXPECT_NEAR(out.data[0].distance, 1.0, 1e-9);
    EXPECT_EQ(out.data[0].flag, 0u);
    // The centre is as near to the whole arc: one range, two records.
    ASSERT_EQ(RkCurveSolver::ProjectPoint(circle, Interval(10, 100), Point3(0, 0, 0), &kTol, true, out), 0);
    ASSERT_EQ(out.size, 2u);
    EXPECT_NEAR(out.data[0].distance, 2.0, 1e-9);
    EXPECT_EQ(out.data[1].distance, out.data[0].distance);
    EXPECT_NEAR(std::fmin(out.data[0].parameter, out.data[1].parameter), 10.0, 1e-9);
    EXPECT_NEAR(std::fmax(out.data[0].parameter, out.data[1].parameter), 100.0, 1e-9);
}

// A collapsed interval reduces its curve to the point at its minimum; each
// foot is answered at both ends of the collapsed interval.
TEST_F(CurveSolver, SolveCurveDistanceWithCollapsedIntervals) {
    const RkgCountedPtr<RkgCurve> segment = Segment(Point3(0, 3, 0), Point3(4, 3, 0));
    const RkgCountedPtr<RkgCurve> circle = Circle(Point3(0, 0, 0), 2);
    const struct {
        Interval first, second;
        bool kit;
        std::uint32_t records;
        double end;
    } rows[] = {
        // The segment's point (1, 3, 0) against the circle.
        {Interval(1, 1), Interval(0, 180), false, 2, 1},
        {Interval(1, 1), Interval(0, 180), true, 2, 1},
        // An inverted interval counts as collapsed: its end is its max.
        {Interval(1, 0.5), Interval(0, 180), false, 2, 0.5},
        // Both collapsed: the first wins, its point onto the second.
        {Interval(1, 1), Interval(90, 90), true, 2, 1},
    };
    for (const auto& row : rows) {
        RkgArray<RkSolverSolution> out;
        ASSERT_EQ(RkCurveSolver::SolveCurveDistance(segment, row.first, circle, row.second, &kTol, row.kit, out, nullptr),
                  0);
        ASSERT_EQ(out.size, row.records);
        for (std::uint32_t i = 0; i + 1 < out.size; i += 2) {
            EXPECT_EQ(out.data[i].kind, 1u);
            EXPECT_EQ(out.data[i].points[0].parameter, row.first.min);
            EXPECT_EQ(out.data[i + 1].points[0].parameter, row.end);
            EXPECT_EQ(out.data[i + 1].points[0].value, out.data[i].points[0].value);
            EXPECT_EQ(out.data[i + 1].value, out.data[i].value);
            // The foot of (1, 3, 0) on the circle (or the collapsed 90°).
            const double expected = row.second.max > row.second.min ? std::atan2(3.0, 1.0) * 180 / M_PI : 90.0;
            EXPECT_NEAR(out.data[i].points[0].value, expected, 1e-5);
        }
    }
    // The second collapsed: the roles exchange, the point's parameter second.
    RkgArray<RkSolverSolution> out;
    ASSERT_EQ(RkCurveSolver::SolveCurveDistance(circle, Interval(0, 180), segment, Interval(2, 2), &kTol, false, out,
                                                nullptr),
              0);
    ASSERT_EQ(out.size, 2u);
    EXPECT_NEAR(out.data[0].points[0].parameter, std::atan2(3.0, 2.0) * 180 / M_PI, 1e-5);
    EXPECT_EQ(out.data[0].points[0].value, 2.0);
    EXPECT_EQ(out.data[1].points[0].value, 2.0);
    EXPECT_NEAR(out.data[0].value, std::sqrt(13.0) - 2.0, 1e-7);
}

TEST_F(CurveSolver, SolveCurveDistanceOfTwoCurves) {
    // The segment y = 3 over the circle of radius 2: nearest at 90°, x = 0.
    const RkgCountedPtr<RkgCurve> segment = Segment(Point3(-2, 3, 0), Point3(2, 3, 0));
    RkgArray<RkSolverSolution> out;
    ASSERT_EQ(RkCurveSolver::SolveCurveDistance(Circle(Point3(0, 0, 0), 2), Interval(0, 180), segment,
                                                Interval(0, 4), &kTol, false, out, nullptr),
              0);
    ASSERT_EQ(out.size, 1u);
    EXPECT_EQ(out.data[0].kind, 1u);
    EXPECT_NEAR(out.data[0].value, 1.0, 1e-7);
    EXPECT_NEAR(out.data[0].points[0].parameter, 90.0, 1e-4);
    EXPECT_NEAR(out.data[0].points[0].value, 2.0, 1e-4);
}

TEST_F(CurveSolver, NullCurvesAnswer200WithAnEmptyOutput) {
    const RkgCountedPtr<RkgCurve> none;
    const RkgCountedPtr<RkgCurve> circle = Circle(Point3(0, 0, 0), 2);
    RkgArray<RkCurveSolution> feet;
    feet.Append(RkCurveSolution());
    RkgArray<RkSolverSolution> out;
    out.Append(RkSolverSolution());
    for (const bool kit : {false, true}) {
        EXPECT_EQ(RkCurveSolver::ProjectPoint(none, Interval(0, 1), Point3(0, 0, 0), &kTol, kit, feet), 200);
        EXPECT_EQ(feet.size, 0u);
    }
    EXPECT_EQ(RkCurveSolver::IntersectCurves(circle, Interval(0, 360), none, Interval(0, 1), &kTol, out), 200);
    EXPECT_EQ(out.size, 0u);
    EXPECT_EQ(RkCurveSolver::SolveCurveDistance(none, Interval(0, 1), circle, Interval(0, 360), &kTol, true, out,
                                                nullptr),
              200);
    EXPECT_EQ(RkCurveSolver::SolveCurveDistance(circle, Interval(0, 360), none, Interval(1, 1), &kTol, true, out,
                                                nullptr),
              200);
    EXPECT_EQ(out.size, 0u);
}

}  // namespace
