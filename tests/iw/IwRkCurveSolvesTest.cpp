// Point solves of the curve adapter over a native circle (radius 2, native
// parameter in degrees) or a native straight line (t, 0, 0). The native
// projection answers from the geometry, from a script, or with a status.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "iw/core/IwContext.h"
#include "IwNativeCurveFixture.h"
#include "IwNativeTestCurve.h"
#include "iw/rk/IwRkCurve.h"
#include "iw/rk/IwRkgCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

using iwtest::NativeTestCurve;

struct IwRkCurveSolvesTest : iwtest::NativeCurveFixture {};

// The projection of (3, 0, 0) lies on the seam of the full circle: one
// answer at each end of the kit interval.
TEST_F(IwRkCurveSolvesTest, SeamProjectionAnswersAtBothEnds) {
    NativeTestCurve* const c = Circle();
    IwSolutionArray out;
    ASSERT_EQ(c->GlobalPointSolveExtended({0, 360}, 3, {3, 0, 0}, 1e-6, nullptr, 1, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 2u);
    EXPECT_NEAR(out[0].parameters[0], 0.0, 1e-12);
    EXPECT_NEAR(out[1].parameters[0], 360.0, 1e-12);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(out[i].distance, 1.0, 1e-12);
        EXPECT_EQ(out[i].parameterCount, 1u);
        EXPECT_EQ(out[i].kind, 1u);
    }
    // Mode 0: the nearest, the smaller kit parameter on the tie.
    ASSERT_EQ(c->GlobalPointSolveExtended({0, 360}, 3, {3, 0, 0}, 1e-6, nullptr, 0, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u);
    EXPECT_NEAR(out[0].parameters[0], 0.0, 1e-12);
    // A kit interval whose image starts at 90°: the seam is there, and the
    // twins sit at both ends of that interval.
    NativeTestCurve* const turned = Circle({90, 450});
    ASSERT_EQ(turned->GlobalPointSolveExtended({90, 450}, 3, {0, 3, 0}, 1e-6, nullptr, 1, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 2u);
    EXPECT_NEAR(out[0].parameters[0], 90.0, 1e-9);
    EXPECT_NEAR(out[1].parameters[0], 450.0, 1e-9);
    ASSERT_EQ(turned->GlobalPointSolveExtended({90, 450}, 3, {3, 0, 0}, 1e-6, nullptr, 1, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u) << "0° is inside this turn, no seam";
    EXPECT_NEAR(out[0].parameters[0], 360.0, 1e-9);
    // Off the seam: one answer.
    ASSERT_EQ(c->GlobalPointSolveExtended({0, 360}, 3, {0, 3, 0}, 1e-6, nullptr, 1, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u);
    EXPECT_NEAR(out[0].parameters[0], 90.0, 1e-9);
}

// Type 0 cuts at tolerance / √2; type 3 keeps distances within the
// tolerance of the nearest.
TEST_F(IwRkCurveSolvesTest, SelectionByKind) {
    NativeTestCurve* const c = Circle();
    struct Row {
        double radius;
        std::uint32_t count;
    } type0[] = {{2.0141, 1}, {2.0142, 0}, {1.9859, 1}, {1.9858, 0}};
    for (const Row& row : type0) {
        IwSolutionArray out;
        ASSERT_EQ(c->GlobalPointSolveExtended({0, 360}, 0, {0, row.radius, 0}, 0.02, nullptr, 1, false, out), 1000u);
        EXPECT_EQ(out.GetSize(), row.count) << row.radius;
    }

    NativeTestCurve* const line = Line({-10, 10});
    line->scripted = true;
    const double tol = 1e-3;
    struct Pair {
        double second;
        std::uint32_t count;
    } type3[] = {{1 + 0.5 * tol, 2}, {1 + 2 * tol, 1}};
    for (const Pair& row : type3) {
        // Distances 1 and row.second from (0, 1, 0).
        line->script = {std::sqrt(row.second * row.second - 1), 0.0};
        IwSolutionArray out;
        ASSERT_EQ(line->GlobalPointSolveExtended({-10, 10}, 3, {0, 1, 0}, tol, nullptr, 1, false, out), 1000u);
        ASSERT_EQ(out.GetSize(), row.count) << row.second;
        // Ascending kit parameter.
        EXPECT_EQ(out[0].parameters[0], 0.0);
        EXPECT_NEAR(out[0].distance, 1.0, 1e-15);
        if (row.count == 2) {
            EXPECT_NEAR(out[1].distance, row.second, 1e-12);
        }
    }
}

TEST_F(IwRkCurveSolvesTest, OutsideTheIntervalClampsOrDrops) {
    NativeTestCurve* const line = Line({0, 5});
    IwSolutionArray out;
    // Type 3, flag 0: the projection at 7 becomes hi, measured there.
    ASSERT_EQ(line->GlobalPointSolveExtended({0, 5}, 3, {7, 1, 0}, 1e-6, nullptr, 1, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u);
    EXPECT_EQ(out[0].parameters[0], 5.0);
    EXPECT_NEAR(out[0].distance, std::sqrt(5.0), 1e-12);
    ASSERT_EQ(line->GlobalPointSolveExtended({0, 5}, 3, {-2, 1, 0}, 1e-6, nullptr, 1, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u);
    EXPECT_EQ(out[0].parameters[0], 0.0);
    // Flag 1: it stays where the native curve put it.
    ASSERT_EQ(line->GlobalPointSolveExtended({0, 5}, 3, {7, 1, 0}, 1e-6, nullptr, 1, true, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u);
    EXPECT_EQ(out[0].parameters[0], 7.0);
    EXPECT_NEAR(out[0].distance, 1.0, 1e-12);
    // Type 5, flag 0: dropped, the others kept.
    line->scripted = true;
    line->script = {7.0, 2.0};
    ASSERT_EQ(line->GlobalPointSolveExtended({0, 5}, 5, {3, 1, 0}, 1e-6, nullptr, 1, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u);
    EXPECT_EQ(out[0].parameters[0], 2.0);

    // A periodic mapper over part of a turn: an answer outside goes to the
    // nearer end across the period.
    NativeTestCurve* const arc = Circle({0, 90});
    ASSERT_EQ(arc->GlobalPointSolveExtended({0, 90}, 3, {0.5, -3, 0}, 1e-6, nullptr, 1, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u);
    EXPECT_EQ(out[0].parameters[0], 0.0) << "270° is nearer 360° (= 0) than 90°";
    ASSERT_EQ(arc->GlobalPointSolveExtended({0, 90}, 3, {-3, 0.5, 0}, 1e-6, nullptr, 1, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u);
    EXPECT_EQ(out[0].parameters[0], 90.0);
}

// Without a native projection the toolkit's generic solve answers, with
// half the tolerance.
TEST_F(IwRkCurveSolvesTest, NativeAbsenceFallsBackToTheGenericSolve) {
    NativeTestCurve* const c = Circle({0, 180});
    c->projectStatus = 1008;
    struct Row {
        std::uint32_t kind, mode;
        IwVector3d point;
        double tolerance;
    } rows[] = {{3, 0, {1, 3, 0}, 1e-3}, {5, 1, {1, 1, 0}, 1e-6}, {0, 1, {0, 2.0001, 0}, 1e-3}};
    for (const Row& row : rows) {
        IwSolutionArray adapter, generic;
        ASSERT_EQ(c->GlobalPointSolveExtended({0, 180}, row.kind, row.point, row.tolerance, nullptr, row.mode, false,
                                              adapter),
                  1000u);
        const double expectedTolerance = (row.kind == 0 ? row.tolerance / std::sqrt(2.0) : row.tolerance) / 2;
        ASSERT_EQ(c->IwCurve::GlobalPointSolveExtended({0, 180}, row.kind, row.point, expectedTolerance, nullptr,
                                                       row.mode, false, generic),
                  1000u);
        ASSERT_EQ(adapter.GetSize(), generic.GetSize()) << row.kind;
        ASSERT_GT(adapter.GetSize(), 0u);
        for (std::uint32_t i = 0; i < adapter.GetSize(); ++i) {
            EXPECT_EQ(adapter[i].parameters[0], generic[i].parameters[0]);
            EXPECT_EQ(adapter[i].distance, generic[i].distance);
        }
    }
}

TEST_F(IwRkCurveSolvesTest, RefusalsAndEmptyAnswers) {
    NativeTestCurve* const c = Circle();
    struct Row {
        std::uint32_t kind, mode;
    } rows[] = {{4, 2}, {3, 2}, {1, 0}};
    for (const Row& row : rows) {
        IwSolutionArray out;
        out.Add(IwSolution{});
        EXPECT_EQ(c->GlobalPointSolveExtended({0, 360}, row.kind, {3, 0, 0}, 1e-6, nullptr, row.mode, false, out),
                  1001u);
        EXPECT_EQ(out.GetSize(), 0u);
    }
    // Every local minimum is not a native kind: the toolkit's generic solve
    // answers it over the adapter, with the tolerance as given.
    {
        const IwVector3d points[] = {{3, 0, 0}, {0, -3, 0}, {0, 0, 0}};
        for (const IwVector3d& p : points) {
            IwSolutionArray out, generic;
            out.Add(IwSolution{});
            ASSERT_EQ(c->GlobalPointSolveExtended({0, 360}, 4, p, 1e-6, nullptr, 1, false, out), 1000u);
            ASSERT_EQ(c->IwCurve::GlobalPointSolveExtended({0, 360}, 4, p, 1e-6, nullptr, 1, false, generic), 1000u);
            ASSERT_GT(out.GetSize(), 0u);
            ASSERT_EQ(out.GetSize(), generic.GetSize());
            for (std::uint32_t i = 0; i < out.GetSize(); ++i) {
                EXPECT_EQ(out[i].kind, generic[i].kind);
                EXPECT_EQ(out[i].parameters[0], generic[i].parameters[0]);
                EXPECT_EQ(out[i].distance, generic[i].distance);
            }
        }
        IwSolutionArray out;
        ASSERT_EQ(c->GlobalPointSolveExtended({0, 360}, 4, {0, -3, 0}, 1e-6, nullptr, 1, false, out), 1000u);
        ASSERT_EQ(out.GetSize(), 1u);
        EXPECT_NEAR(out[0].parameters[0], 270.0, 1e-6);
        EXPECT_NEAR(out[0].distance, 1.0, 1e-9);
    }
    c->scripted = true;
    std::uint32_t found = 7;
    double parameter = -1, distance = -1;
    EXPECT_EQ(c->FindClosestPoint({0, 360}, {3, 0, 0}, 1e-6, found, parameter, distance), 1001u);
    EXPECT_EQ(found, 0u);
    c->scripted = false;
    ASSERT_EQ(c->FindClosestPoint({0, 360}, {0, -3, 0}, 1e-6, found, parameter, distance), 1000u);
    EXPECT_EQ(found, 1u);
    EXPECT_NEAR(parameter, 270.0, 1e-9);
    EXPECT_NEAR(distance, 1.0, 1e-12);
}

// A candidate whose native evaluation fails has no point to measure: it is
// dropped, not measured to what an earlier evaluation left.
TEST_F(IwRkCurveSolvesTest, CandidateWithFailedEvaluationIsDropped) {
    NativeTestCurve* const line = Line({-10, 10});
    line->scripted = true;
    line->script = {0.0, 3.0};
    line->failAt = {0.0};
    IwSolutionArray out;
    ASSERT_EQ(line->GlobalPointSolveExtended({-10, 10}, 5, {0, 1, 0}, 1e-6, nullptr, 1, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u);
    EXPECT_EQ(out[0].parameters[0], 3.0);
    EXPECT_NEAR(out[0].distance, std::sqrt(10.0), 1e-12);
}

// Under a uniform placement scale the native side is asked in its own frame
// and the distances come back in model space.
TEST_F(IwRkCurveSolvesTest, PlacementScaleAndLocalSolve) {
    NativeTestCurve* const c = Circle();
    IwAxis2Placement frame;
    ASSERT_EQ(frame.Set({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 1000u);
    ASSERT_EQ(c->SetPlacement(IwRkScaledPlacement(frame, {3, 3, 3})), 1000u);
    IwSolutionArray out;
    ASSERT_EQ(c->GlobalPointSolveExtended({0, 360}, 3, {0, 9, 1}, 1e-6, nullptr, 0, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u);
    EXPECT_NEAR(out[0].parameters[0], 90.0, 1e-9);
    EXPECT_NEAR(out[0].distance, 3.0, 1e-12);

    std::uint32_t found = 0;
    IwSolution s{};
    ASSERT_EQ(c->LocalPointSolveFromParameter({0, 360}, {0, 9, 1}, 1e-9, 80, found, s), 1000u);
    ASSERT_EQ(found, 1u);
    EXPECT_EQ(s.parameterCount, 1u);
    EXPECT_NEAR(s.parameters[0], 90.0, 1e-6);
    IwVector3d at{};
    ASSERT_EQ(c->EvaluatePoint(s.parameters[0], at), 1000u);
    EXPECT_EQ(s.distance, (at - IwVector3d{0, 9, 1}).Length());
}

// The same rules on the RKGEOM adapters: a full circle (degrees) whose
// projection lies on its seam, and a segment clamped at its end.
TEST_F(IwRkCurveSolvesTest, RkgAdapters) {
    RkgCountedPtr<RkgCurve> circle{new RkgCircle(RkgAxis2Placement(), 2.0)};
    IwCurve* made = nullptr;
    ASSERT_EQ(IwRkgCurve::Create(&context, circle, made), 1000u);
    const IwExtent1d whole = made->GetNaturalInterval();
    IwSolutionArray out;
    ASSERT_EQ(made->GlobalPointSolveExtended(whole, 3, {3, 0, 0}, 1e-6, nullptr, 1, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 2u);
    EXPECT_NEAR(out[0].parameters[0], whole.min, 1e-9);
    EXPECT_NEAR(out[1].parameters[0], whole.max, 1e-9);
    EXPECT_NEAR(out[0].distance, 1.0, 1e-9);
    EXPECT_NEAR(out[1].distance, 1.0, 1e-9);
    made->Destroy(1);

    RkgCountedPtr<RkgCurve> segment;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(10, 0, 0), 3, segment), 0);
    ASSERT_EQ(IwRkgCurve::Create(&context, segment, made), 1000u);
    ASSERT_EQ(made->GlobalPointSolveExtended({0, 4}, 3, {7, 1, 0}, 1e-6, nullptr, 0, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u);
    EXPECT_NEAR(out[0].parameters[0], 4.0, 1e-12);
    EXPECT_NEAR(out[0].distance, std::sqrt(10.0), 1e-12);
    made->Destroy(1);
}

}  // namespace
