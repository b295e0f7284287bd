// The surface queries with known answers: point solves of every kind, the
// local point solver, curve-surface and surface-surface intersections, and
// the surface box. The expected values come from the geometry, never from
// the numerics that find them.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "IwSurfaceFixtures.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwOffsetSurface.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkContext.h"
#include "iw/solvers/IwSurfaceSolvers.h"

namespace {

IwBSplineSurface* Make(IwContext* context, const IwBSplineSurfaceDefinition& d) {
    IwBSplineSurface* s = nullptr;
    EXPECT_EQ(IwBSplineSurface::CreateFromKnots(context, d, s), 1000U);
    return s;
}

IwPlane* PlaneOver(IwContext* context, const IwVector3d& origin, const IwVector3d& x, const IwVector3d& y,
                   const IwExtent2d& domain) {
    IwAxis2Placement placement;
    EXPECT_EQ(placement.Set(origin, x, y), 1000U);
    IwPlane* plane = nullptr;
    EXPECT_EQ(IwPlane::CreatePlane(context, placement, plane), 1000U);
    EXPECT_EQ(plane->RestrictDomain(domain), 1000U);
    return plane;
}

struct Expected {
    double u, v, distance;
};

void ExpectRecords(const IwSolutionArray& solutions, const std::vector<Expected>& expected, double tolerance) {
    ASSERT_EQ(solutions.GetSize(), expected.size());
    for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(solutions[i].kind, 1U);
        EXPECT_EQ(solutions[i].parameterCount, 2U);
        EXPECT_NEAR(solutions[i].parameters[0], expected[i].u, tolerance);
        EXPECT_NEAR(solutions[i].parameters[1], expected[i].v, tolerance);
        EXPECT_NEAR(solutions[i].distance, expected[i].distance, tolerance);
    }
}

// The plane z = 0 over [0, 10]²: as an IwPlane, whose natural domain is
// unbounded, and as the bilinear patch, whose natural domain is the box.
TEST(IwSurfaceGlobalPointSolve, NearestPointOnABoundedPlane) {
    IwRkContext context(0, 0, 0, 0);
    IwPlane* plane = PlaneOver(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {{0, 10}, {0, 10}});
    IwBSplineSurface* patch = Make(&context, iwtest::FlatPatch(0, 10));
    struct Row {
        const char* name;
        const IwSurface* surface;
        IwVector3d point;
        bool noClamp;
        Expected answer;
    };
    const Row rows[] = {
        {"plane, above the box", plane, {2, 3, 4}, false, {2, 3, 4}},
        {"plane, beside the box, clamped", plane, {12, 3, 4}, false, {10, 3, std::sqrt(20.0)}},
        {"plane, beside the box, not clamped", plane, {12, 3, 4}, true, {12, 3, 4}},
        {"plane, below a corner, not clamped", plane, {-1, 11, -2}, true, {-1, 11, 2}},
        {"patch, above the box", patch, {2, 3, 4}, false, {2, 3, 4}},
        {"patch, beside the box", patch, {12, 3, 4}, false, {10, 3, std::sqrt(20.0)}},
        // The patch ends where its data ends: no foot beyond it.
        {"patch, beside the box, not clamped", patch, {12, 3, 4}, true, {10, 3, std::sqrt(20.0)}},
        {"patch, beyond a corner", patch, {-1, 11, -2}, false, {0, 10, std::sqrt(6.0)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSolutionArray solutions;
        solutions.Add(IwSolution{});  // emptied first
        ASSERT_EQ(row.surface->GlobalPointSolveExtended(row.surface->GetUVDomain(), 3, row.point, 1e-9, nullptr, 1,
                                                        row.noClamp, solutions),
                  1000U);
        ExpectRecords(solutions, {row.answer}, 1e-9);
    }
    patch->Destroy(1);
    plane->Destroy(1);
}

// The cylinder of radius 2 about Z, u once around in [0, 1]: the point
// (0, 3, 1.5) is 1 from its nearest point (0, 2, 1.5) at u = 1/4 and 5 from
// the farthest foot (0, -2, 1.5) at u = 3/4.
TEST(IwSurfaceGlobalPointSolve, KindsAndModesOnACylinder) {
    IwRkContext context(0, 0, 0, 0);
    IwBSplineSurface* cylinder = Make(&context, iwtest::Cylinder(2.0, 3.0));
    const IwExtent2d domain = cylinder->GetUVDomain();
    struct Row {
        const char* name;
        std::uint32_t kind, mode;
        IwVector3d point;
        double tolerance;
        std::vector<Expected> answers;
    };
    const Row rows[] = {
        {"nearest", 3, 1, {0, 3, 1.5}, 1e-9, {{0.25, 1.5, 1.0}}},
        // The far side of the seam u = 1 is a minimum of the distance over the
        // box [0, 1] of u, though not across the seam.
        {"every local minimum", 4, 1, {0, 3, 1.5}, 1e-9, {{0.25, 1.5, 1.0}, {1.0, 1.5, std::sqrt(13.0)}}},
        {"every foot", 5, 1, {0, 3, 1.5}, 1e-9, {{0.25, 1.5, 1.0}, {0.75, 1.5, 5.0}}},
        {"every foot, nearest kept", 5, 0, {0, 3, 1.5}, 1e-9, {{0.25, 1.5, 1.0}}},
        {"on the surface, too far", 0, 1, {0, 3, 1.5}, 0.1, {}},
        {"on the surface", 0, 1, {0, -2, 1}, 1e-9, {{0.75, 1.0, 0.0}}},
        // Above the top rim the nearest point is on the rim.
        {"nearest, above the rim", 3, 1, {0, 2.5, 4}, 1e-9, {{0.25, 3.0, std::sqrt(1.25)}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSolutionArray solutions;
        ASSERT_EQ(cylinder->GlobalPointSolve(domain, row.kind, row.point, row.tolerance, nullptr, row.mode, solutions),
                  1000U);
        ExpectRecords(solutions, row.answers, 1e-9);
    }
    IwSolutionArray solutions;
    solutions.Add(IwSolution{});
    EXPECT_EQ(cylinder->GlobalPointSolve(domain, 2, {0, 3, 1.5}, 1e-9, nullptr, 1, solutions), 1001U);
    EXPECT_EQ(solutions.GetSize(), 0U);
    EXPECT_EQ(cylinder->GlobalPointSolve(domain, 3, {0, 3, 1.5}, 1e-9, nullptr, 2, solutions), 1001U);
    EXPECT_EQ(cylinder->GlobalPointSolve(domain, 3, {0, NAN, 1.5}, 1e-9, nullptr, 1, solutions), 1007U);
    EXPECT_EQ(cylinder->GlobalPointSolve({{1, 0}, {0, 1}}, 3, {0, 3, 1.5}, 1e-9, nullptr, 1, solutions), 1007U);
    // A box of the domain limits the search: the near side is not in it.
    ASSERT_EQ(cylinder->GlobalPointSolve({{0.5, 1.0}, {0, 3}}, 3, {0, 3, 1.5}, 1e-9, nullptr, 1, solutions), 1000U);
    ASSERT_EQ(solutions.GetSize(), 2U);
    EXPECT_NEAR(solutions[0].distance, std::sqrt(13.0), 1e-9);  // (-2, 0) or (2, 0): both ends of the box
    EXPECT_NEAR(solutions[1].distance, std::sqrt(13.0), 1e-9);
    cylinder->Destroy(1);
}

// From a point on the cylinder's axis every point of a circle is at the
// same distance: one range along u at the height of the point, from edge to
// edge of the box, for every kind that looks for more than points on the
// surface.
TEST(IwSurfaceGlobalPointSolve, EqualDistancesAlongACircleAreOneRange) {
    IwBSplineSurface* cylinder = Make(nullptr, iwtest::Cylinder(2.0, 3.0));
    struct Row {
        std::uint32_t kind;
        IwExtent2d box;
        double from, to;
    };
    const Row rows[] = {{3, {{0, 1}, {0, 3}}, 0, 1}, {4, {{0, 1}, {0, 3}}, 0, 1}, {5, {{0, 1}, {0, 3}}, 0, 1},
                        {3, {{0.2, 0.7}, {0, 3}}, 0.2, 0.7}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        IwSolutionArray solutions;
        ASSERT_EQ(cylinder->GlobalPointSolve(row.box, row.kind, {0, 0, 1.25}, 1e-9, nullptr, 1, solutions), 1000U);
        ASSERT_EQ(solutions.GetSize(), 1U);
        EXPECT_EQ(solutions[0].kind, 2U);
        EXPECT_EQ(solutions[0].parameterCount, 2U);
        EXPECT_NEAR(solutions[0].distance, 2.0, 1e-12);
        EXPECT_NEAR(solutions[0].parameters[0], row.from, 1e-12);
        EXPECT_NEAR(solutions[0].endParameters[0], row.to, 1e-12);
        EXPECT_NEAR(solutions[0].parameters[1], 1.25, 1e-9);
        EXPECT_NEAR(solutions[0].endParameters[1], 1.25, 1e-9);
    }
    // Off the axis the answers are points again: the near foot at both ends
    // of the seam, the far one between.
    IwSolutionArray solutions;
    ASSERT_EQ(cylinder->GlobalPointSolve(cylinder->GetUVDomain(), 5, {0.1, 0, 1.25}, 1e-9, nullptr, 1, solutions),
              1000U);
    ExpectRecords(solutions, {{0.0, 1.25, 1.9}, {0.5, 1.25, 2.1}, {1.0, 1.25, 1.9}}, 1e-9);
    cylinder->Destroy(1);
}

// Points along the normal of the sphere octant of radius 2 near its pole
// (v = 1), where the grid's samples on the pole are nearer than those
// beside the foot: the nearest point is the foot all the same.
TEST(IwSurfaceGlobalPointSolve, TheFootBesideASpherePoleIsFound) {
    IwBSplineSurface* sphere = Make(nullptr, iwtest::SphereOctant(2.0));
    const struct {
        double u, v, scale;
    } rows[] = {
        {0.5, 0.95, 0.99}, {0.5, 0.98, 0.99}, {0.5, 0.995, 0.5}, {0.3, 0.999, 1.5},
        {0.3, 0.999, 1.01}, {0.5, 0.95, 0.5},  {0.1, 0.97, 1.2},  {0.4, 0.5, 1.1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "u " << row.u << ", v " << row.v << ", scale " << row.scale);
        IwVector3d foot{};
        ASSERT_EQ(sphere->EvaluatePoint({row.u, row.v}, foot), 1000U);
        const IwVector3d point{foot.x * row.scale, foot.y * row.scale, foot.z * row.scale};
        IwSolutionArray solutions;
        ASSERT_EQ(sphere->GlobalPointSolve(sphere->GetUVDomain(), 3, point, 1e-9, nullptr, 0, solutions), 1000U);
        ExpectRecords(solutions, {{row.u, row.v, 2.0 * std::fabs(row.scale - 1.0)}}, 1e-7);
    }
    sphere->Destroy(1);
}

// A point at distance 0.5 along the normal of a bicubic: the local solver
// comes back to the foot from a guess nearby.
TEST(IwSurfaceLocalPointSolve, FindsTheFootNearTheGuess) {
    IwRkContext context(0, 0, 0, 0);
    IwBSplineSurface* s = Make(&context, iwtest::Bicubic(true));
    const IwVector2d foot{1.3, 0.4};
    IwVector3d p{}, n{};
    ASSERT_EQ(s->EvaluatePoint(foot, p), 1000U);
    ASSERT_EQ(s->EvaluateNormal(foot, false, false, n), 1000U);
    const IwVector3d point = p + n * 0.5;
    const IwVector2d guess{1.2, 0.5};
    struct Row {
        const char* name;
        std::uint32_t kind;
        double tolerance;
        std::uint32_t found;
    };
    const Row rows[] = {{"nearest", 3, 5e-9, 1}, {"on the surface, too far", 0, 0.1, 0}, {"on the surface", 0, 1.0, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::uint32_t found = 7;
        IwSolution solution{};
        ASSERT_EQ(s->LocalPointSolveExtended(s->GetUVDomain(), row.kind, point, &guess, row.tolerance, false, found,
                                             solution, false),
                  1000U);
        ASSERT_EQ(found, row.found);
        if (found == 1) {
            EXPECT_EQ(solution.kind, 1U);
            EXPECT_EQ(solution.parameterCount, 2U);
            EXPECT_NEAR(solution.parameters[0], foot.x, 1e-9);
            EXPECT_NEAR(solution.parameters[1], foot.y, 1e-9);
            EXPECT_NEAR(solution.distance, 0.5, 1e-9);
        }
    }
    std::uint32_t found = 0;
    IwVector2d uv{};
    IwVector3d onSurface{};
    ASSERT_EQ(IwSurfaceLocalPointSolve(*s, point, guess, found, uv, onSurface, false, false), 1000U);
    ASSERT_EQ(found, 1U);
    EXPECT_NEAR(uv.x, foot.x, 1e-9);
    EXPECT_NEAR(uv.y, foot.y, 1e-9);
    EXPECT_LT((onSurface - p).Length(), 1e-9);
    EXPECT_EQ(IwSurfaceLocalPointSolve(*s, point, {NAN, 0}, found, uv, onSurface, false, false), 1007U);
    EXPECT_EQ(found, 0U);
    s->Destroy(1);

    // The outside flag lets the answer leave the domain of a plane.
    IwPlane* plane = PlaneOver(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {{0, 10}, {0, 10}});
    for (const bool outside : {false, true}) {
        SCOPED_TRACE(outside);
        ASSERT_EQ(IwSurfaceLocalPointSolve(*plane, {12, 3, 4}, {5, 5}, found, uv, onSurface, outside, false), 1000U);
        ASSERT_EQ(found, 1U);
        EXPECT_NEAR(uv.x, outside ? 12.0 : 10.0, 1e-9);
        EXPECT_NEAR(uv.y, 3.0, 1e-9);
    }
    plane->Destroy(1);
}

IwCurve* Segment(IwContext* context, const IwVector3d& from, const IwVector3d& to) {
    IwLine* line = nullptr;
    EXPECT_EQ(IwLine::CreateLine(context, 3, from, to - from, {0, 1}, line), 1000U);
    return line;
}

TEST(IwSurfaceGlobalCurveIntersect, CurvesMeetingAPatchAndACylinder) {
    IwRkContext context(0, 0, 0, 0);
    IwBSplineSurface* patch = Make(&context, iwtest::FlatPatch(-5, 5));
    IwBSplineSurface* cylinder = Make(&context, iwtest::Cylinder(2.0, 3.0));
    IwPlane* plane = PlaneOver(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {{-5, 5}, {-5, 5}});
    IwPlane* scaled = PlaneOver(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {{-5, 5}, {-5, 5}});
    ASSERT_EQ(scaled->SetParameterScale(2, 1), 1000U);
    // A polyline flat on z = 0 for t in [0, 1], then rising.
    IwBSplineCurveDefinition bent;
    bent.degree = 1;
    bent.poles = {{-3, 0, 0}, {0, 0, 0}, {2, 0, 3}};
    bent.knots = {0, 1, 2};
    bent.multiplicities = {2, 1, 2};
    IwBSplineCurve* polyline = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateFromKnots(&context, 3, bent, polyline), 1000U);
    IwCurve* reversed = Segment(&context, {1, 2, -3}, {1, 2, 1});
    ASSERT_EQ(reversed->ReverseParameter(), 1000U);
    ASSERT_EQ(reversed->ReparametrizeWithInterval({10, 14}), 1000U);
    // A point, or with an end an overlap from (t, u, v) to the end.
    struct Meeting {
        double t, u, v;
        bool overlap = false;
        double te = 0, ue = 0, ve = 0;
    };
    struct Row {
        const char* name;
        const IwSurface* surface;
        IwCurve* curve;
        std::vector<Meeting> meetings;
    };
    const Row rows[] = {
        {"segment through the middle", patch, Segment(&context, {0, 0, -1}, {0, 0, 1}), {{0.5, 0, 0}}},
        {"slanted segment", patch, Segment(&context, {-1, 0, -2}, {3, 4, 2}), {{0.5, 1, 2}}},
        {"reversed and reparametrised", patch, reversed, {{11, 1, 2}}},
        {"segment beside the patch", patch, Segment(&context, {7, 0, -1}, {7, 0, 1}), {}},
        {"across the cylinder", cylinder, Segment(&context, {-4, 0, 1}, {4, 0, 1}), {{0.25, 0.5, 1}, {0.75, 0, 1}}},
        {"through a scaled plane", scaled, Segment(&context, {1, 2, -1}, {1, 2, 1}), {{0.5, 0.5, 2}}},
        {"lying in the patch", patch, Segment(&context, {-1, 0, 0}, {1, 1, 0}), {{0, -1, 0, true, 1, 1, 1}}},
        {"lying in the plane", plane, Segment(&context, {-1, 0, 0}, {1, 1, 0}), {{0, -1, 0, true, 1, 1, 1}}},
        {"lying in the plane, partly beyond its box", plane, Segment(&context, {-7, 1, 0}, {3, 1, 0}),
         {{0.2, -5, 1, true, 1, 3, 1}}},
        {"flat on the patch, then rising", patch, polyline, {{0, -3, 0, true, 1, 0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSolutionArray solutions;
        ASSERT_EQ(row.surface->GlobalCurveIntersect(row.surface->GetUVDomain(), *row.curve, row.curve->GetInterval(),
                                                    1e-9, solutions),
                  1000U);
        ASSERT_EQ(solutions.GetSize(), row.meetings.size());
        for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
            SCOPED_TRACE(i);
            const Meeting& m = row.meetings[i];
            EXPECT_EQ(solutions[i].kind, m.overlap ? 2U : 1U);
            EXPECT_EQ(solutions[i].parameterCount, 3U);
            if (m.overlap) {
                EXPECT_NEAR(solutions[i].endParameters[0], m.te, 1e-9);
                EXPECT_NEAR(solutions[i].endParameters[1], m.ue, 1e-9);
                EXPECT_NEAR(solutions[i].endParameters[2], m.ve, 1e-9);
            }
            EXPECT_NEAR(solutions[i].parameters[0], row.meetings[i].t, 1e-9);
            // On the cylinder's seam u may be either end.
            const double u = solutions[i].parameters[1];
            EXPECT_TRUE(std::fabs(u - row.meetings[i].u) < 1e-9 ||
                        (row.surface == cylinder && row.meetings[i].u == 0 && std::fabs(u - 1) < 1e-9))
                << u;
            EXPECT_NEAR(solutions[i].parameters[2], row.meetings[i].v, 1e-9);
            EXPECT_LT(solutions[i].distance, 1e-9);
        }
        row.curve->Destroy(1);
    }
    IwSolutionArray solutions;
    IwCurve* segment = Segment(&context, {0, 0, -1}, {0, 0, 1});
    EXPECT_EQ(patch->GlobalCurveIntersect(patch->GetUVDomain(), *segment, {1, 0}, 1e-9, solutions), 1007U);
    segment->Destroy(1);
    scaled->Destroy(1);
    plane->Destroy(1);
    cylinder->Destroy(1);
    patch->Destroy(1);
}

// z = 0 over [-2, 3] × [-1, 4] and x = 0 (u along Y, v along Z from
// z = -1) over [-5, 5]² meet in the segment of the Y axis from y = -1 to
// y = 4, which runs at v = 1 on the wall.
TEST(IwSurfaceIntersectSurface, PerpendicularPlanesMeetInALine) {
    IwRkContext context(0, 0, 0, 0);
    IwPlane* floor = PlaneOver(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {{-2, 3}, {-1, 4}});
    IwPlane* wall = PlaneOver(&context, {0, 0, -1}, {0, 1, 0}, {0, 0, 1}, {{-5, 5}, {-5, 5}});
    // The same wall as a bilinear B-spline patch, turned into x = 0.
    IwBSplineSurface* patchWall = Make(&context, iwtest::FlatPatch(-5, 5));
    IwAxis2Placement turn;
    ASSERT_EQ(turn.Set({0, 0, -1}, {0, 1, 0}, {0, 0, 1}), 1000U);
    ASSERT_EQ(patchWall->Transform(turn), 1000U);
    // The same wall with scaled, and with scaled and exchanged, parameters.
    IwPlane* scaledWall = PlaneOver(&context, {0, 0, -1}, {0, 1, 0}, {0, 0, 1}, {{-5, 5}, {-5, 5}});
    ASSERT_EQ(scaledWall->SetParameterScale(2.0, 0.5), 1000U);
    ASSERT_EQ(scaledWall->RestrictDomain({{-2.5, 2.5}, {-10, 10}}), 1000U);
    IwPlane* swappedWall = PlaneOver(&context, {0, 0, -1}, {0, 1, 0}, {0, 0, 1}, {{-5, 5}, {-5, 5}});
    ASSERT_EQ(swappedWall->SetParameterScale(2.0, 0.5), 1000U);
    ASSERT_EQ(swappedWall->SwapUV(), 1000U);
    ASSERT_EQ(swappedWall->ReverseParameter(0), 1000U);
    ASSERT_EQ(swappedWall->RestrictDomain({{-10, 10}, {-2.5, 2.5}}), 1000U);
    struct Row {
        const char* name;
        const IwSurface* other;
        double accuracy;
    };
    const Row rows[] = {{"two planes", wall, 1e-9},
                        {"a plane and a B-spline patch", patchWall, 1e-9},
                        {"a plane with scaled parameters", scaledWall, 1e-9},
                        {"a plane with scaled, exchanged and reversed parameters", swappedWall, 1e-9}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwTA<IwCurve*> curves, onFloor, onWall;
        IwTA<IwTsectCurveType> types;
        IwTA<double> tolerances;
        ASSERT_EQ(floor->IntersectSurface(&context, floor->GetUVDomain(), *row.other, row.other->GetUVDomain(), 0, 1e-9,
                                          1e-3, curves, onFloor, onWall, types, tolerances),
                  1000U);
        ASSERT_EQ(curves.GetSize(), 1U);
        ASSERT_EQ(onFloor.GetSize(), 1U);
        ASSERT_EQ(onWall.GetSize(), 1U);
        EXPECT_EQ(types[0], IW_TCT_TRANSVERSAL);
        EXPECT_LE(tolerances[0], row.accuracy);
        EXPECT_EQ(curves[0]->GetDimension(), 3U);
        EXPECT_EQ(onFloor[0]->GetDimension(), 2U);
        const IwExtent1d range = curves[0]->GetInterval();
        IwExtent1d ys;
        for (int i = 0; i <= 20; ++i) {
            const double t = range.min + range.GetLength() * i / 20;
            IwVector3d p{}, a{}, b{}, sa{}, sb{};
            ASSERT_EQ(curves[0]->EvaluatePoint(t, p), 1000U);
            ASSERT_EQ(onFloor[0]->EvaluatePoint(t, a), 1000U);
            ASSERT_EQ(onWall[0]->EvaluatePoint(t, b), 1000U);
            EXPECT_NEAR(p.x, 0.0, row.accuracy);
            EXPECT_NEAR(p.z, 0.0, row.accuracy);
            ys.Unite(p.y);
            EXPECT_TRUE(floor->GetUVDomain().Contains({a.x, a.y}, row.accuracy)) << a.x << ", " << a.y;
            EXPECT_TRUE(row.other->GetUVDomain().Contains({b.x, b.y}, row.accuracy)) << b.x << ", " << b.y;
            ASSERT_EQ(floor->EvaluatePoint({a.x, a.y}, sa), 1000U);
            ASSERT_EQ(row.other->EvaluatePoint({b.x, b.y}, sb), 1000U);
            EXPECT_LT((sa - p).Length(), row.accuracy);
            EXPECT_LT((sb - p).Length(), row.accuracy);
        }
        EXPECT_NEAR(ys.min, -1.0, row.accuracy);
        EXPECT_NEAR(ys.max, 4.0, row.accuracy);
        for (IwTA<IwCurve*>* list : {&curves, &onFloor, &onWall})
            for (std::uint32_t i = 0; i < list->GetSize(); ++i) (*list)[i]->Destroy(1);
    }
    // Parallel planes do not meet.
    IwPlane* ceiling = PlaneOver(&context, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {{-2, 3}, {-1, 4}});
    IwTA<IwCurve*> curves, a, b;
    IwTA<IwTsectCurveType> types;
    IwTA<double> tolerances;
    ASSERT_EQ(floor->IntersectSurface(&context, floor->GetUVDomain(), *ceiling, ceiling->GetUVDomain(), 0, 1e-9, 1e-3,
                                      curves, a, b, types, tolerances),
              1000U);
    EXPECT_EQ(curves.GetSize(), 0U);
    EXPECT_EQ(types.GetSize(), 0U);
    ceiling->Destroy(1);
    swappedWall->Destroy(1);
    scaledWall->Destroy(1);
    patchWall->Destroy(1);
    wall->Destroy(1);
    floor->Destroy(1);
}

// Surfaces without a native form meet through our own evaluation: the
// floor raised by 1 meets the wall x = 0 in a line at z = 1, the cylinder of
// radius 2 offset by 1 meets the plane z = 1.5 in the circle of radius 3.
TEST(IwSurfaceIntersectSurface, OffsetSurfacesMeetThroughTheirOwnEvaluation) {
    IwRkContext context(0, 0, 0, 0);
    IwPlane* floor = PlaneOver(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {{-5, 5}, {-5, 5}});
    IwPlane* wall = PlaneOver(&context, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {{-3, 3}, {-3, 3}});
    IwPlane* cut = PlaneOver(&context, {0, 0, 1.5}, {1, 0, 0}, {0, 1, 0}, {{-5, 5}, {-5, 5}});
    IwBSplineSurface* cylinder = Make(&context, iwtest::Cylinder(2.0, 3.0));
    IwOffsetSurface *raised = nullptr, *fat = nullptr;
    ASSERT_EQ(IwOffsetSurface::CreateOffsetSurface(&context, floor, 1.0, raised), 1000U);
    ASSERT_EQ(IwOffsetSurface::CreateOffsetSurface(&context, cylinder, 1.0, fat), 1000U);
    struct Row {
        const char* name;
        const IwSurface *first, *second;
        // The distance of a point from the expected curve.
        double (*off)(const IwVector3d&);
    };
    const Row rows[] = {
        {"raised floor and wall", raised, wall,
         [](const IwVector3d& p) { return std::hypot(p.x, p.z - 1.0) + std::max(0.0, std::fabs(p.y) - 3.0); }},
        {"offset cylinder and plane", fat, cut,
         [](const IwVector3d& p) { return std::hypot(std::hypot(p.x, p.y) - 3.0, p.z - 1.5); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwTA<IwCurve*> curves, onFirst, onSecond;
        IwTA<IwTsectCurveType> types;
        IwTA<double> tolerances;
        ASSERT_EQ(row.first->IntersectSurface(&context, row.first->GetUVDomain(), *row.second,
                                              row.second->GetUVDomain(), 0, 1e-7, 1e-3, curves, onFirst, onSecond,
                                              types, tolerances),
                  1000U);
        ASSERT_EQ(curves.GetSize(), 1U);
        EXPECT_EQ(types[0], IW_TCT_TRANSVERSAL);
        EXPECT_LE(tolerances[0], 1e-6);
        const IwExtent1d range = curves[0]->GetInterval();
        for (int i = 0; i <= 40; ++i) {
            const double t = range.min + range.GetLength() * i / 40;
            IwVector3d p{}, a{}, b{}, sa{}, sb{};
            ASSERT_EQ(curves[0]->EvaluatePoint(t, p), 1000U);
            EXPECT_LT(row.off(p), 1e-6) << t;
            ASSERT_EQ(onFirst[0]->EvaluatePoint(t, a), 1000U);
            ASSERT_EQ(onSecond[0]->EvaluatePoint(t, b), 1000U);
            ASSERT_EQ(row.first->EvaluatePoint({a.x, a.y}, sa), 1000U);
            ASSERT_EQ(row.second->EvaluatePoint({b.x, b.y}, sb), 1000U);
            EXPECT_LT((sa - p).Length(), 1e-6);
            EXPECT_LT((sb - p).Length(), 1e-6);
        }
        for (IwTA<IwCurve*>* list : {&curves, &onFirst, &onSecond})
            for (std::uint32_t i = 0; i < list->GetSize(); ++i) (*list)[i]->Destroy(1);
    }
    fat->Destroy(1);
    raised->Destroy(1);
    cylinder->Destroy(1);
    cut->Destroy(1);
    wall->Destroy(1);
    floor->Destroy(1);
}

// The octant of the sphere of radius 2 fills the box [0, 2]³.
TEST(IwSurfaceBoundingBox, HoldsTheSurfaceAndFitsIt) {
    IwBSplineSurface* sphere = Make(nullptr, iwtest::SphereOctant(2.0));
    IwExtent3d box;
    box.Unite({-5, 1, 1});  // extended, not reset
    IwOrientedBox oriented;
    ASSERT_EQ(sphere->ComputeBoundingBox(sphere->GetUVDomain(), &box, &oriented), 1000U);
    EXPECT_EQ(box.x.min, -5.0);
    EXPECT_NEAR(box.x.max, 2.0, 1e-6);
    for (int d = 0; d < 3; ++d) {
        EXPECT_NEAR(oriented.extents[d].min, 0.0, 1e-6) << d;
        EXPECT_NEAR(oriented.extents[d].max, 2.0, 1e-6) << d;
    }
    EXPECT_EQ(oriented.axes[0], (IwVector3d{1, 0, 0}));
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) {
            IwVector3d p{};
            ASSERT_EQ(sphere->EvaluatePoint({i / 31.0, j / 31.0}, p), 1000U);
            for (int d = 0; d < 3; ++d) {
                const double c = d == 0 ? p.x : d == 1 ? p.y : p.z;
                EXPECT_TRUE(oriented.extents[d].Contains(c, 1e-12)) << i << " " << j << " " << d;
            }
        }
    // Over a smaller box of parameters, a smaller box: the band of v in [0, 0.5].
    IwExtent3d lower;
    ASSERT_EQ(sphere->ComputeBoundingBox({{0, 1}, {0, 0.5}}, &lower, nullptr), 1000U);
    IwVector3d top{};
    ASSERT_EQ(sphere->EvaluatePoint({0, 0.5}, top), 1000U);
    EXPECT_NEAR(lower.z.max, top.z, 1e-6);
    EXPECT_EQ(sphere->ComputeBoundingBox({{0, 1}, {1, 0}}, &lower, nullptr), 1007U);
    sphere->Destroy(1);
}

// A wavy rational bicubic and a tilted plane: every sampled point lies in
// the box, and no side of the box stands off the samples by more than their
// spacing allows (a box of the poles would).
TEST(IwSurfaceBoundingBox, HoldsWavySurfacesClosely) {
    IwBSplineSurface* bicubic = Make(nullptr, iwtest::Bicubic(true));
    IwPlane* plane = PlaneOver(nullptr, {1, 2, 3}, {1, 1, 0}, {0, 1, 1}, {{-2, 3}, {0.5, 4}});
    ASSERT_EQ(plane->SetParameterScale(2, 0.5), 1000U);
    struct Row {
        const char* name;
        const IwSurface* surface;
        IwExtent2d box;
    };
    const Row rows[] = {{"bicubic", bicubic, bicubic->GetUVDomain()},
                        {"bicubic, part of it", bicubic, {{0.4, 2.2}, {-0.5, 1.7}}},
                        {"plane", plane, plane->GetUVDomain()}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwExtent3d box;
        ASSERT_EQ(row.surface->ComputeBoundingBox(row.box, &box, nullptr), 1000U);
        IwExtent3d sampled;
        for (int i = 0; i <= 100; ++i)
            for (int j = 0; j <= 100; ++j) {
                IwVector3d p{};
                ASSERT_EQ(row.surface->EvaluatePoint({row.box.u.min + row.box.u.GetLength() * i / 100,
                                                      row.box.v.min + row.box.v.GetLength() * j / 100},
                                                     p),
                          1000U);
                EXPECT_TRUE(box.Contains(p)) << i << ", " << j;
                sampled.Unite(p);
            }
        for (const auto& [outer, inner] : {std::pair{box.x, sampled.x}, std::pair{box.y, sampled.y},
                                           std::pair{box.z, sampled.z}}) {
            EXPECT_LT(inner.min - outer.min, 1e-3);
            EXPECT_LT(outer.max - inner.max, 1e-3);
        }
    }
    plane->Destroy(1);
    bicubic->Destroy(1);
}

}  // namespace

namespace {

// The offset of the sphere octant has no normal, hence no point, at the
// pole: every query over a domain that holds the pole fails with a status,
// leaves its outputs empty and throws nothing, whether our evaluation fails
// first or inside OpenCASCADE's iterations.
TEST(IwSurfaceQueries, AFailingEvaluationGivesAStatusAndNoAnswer) {
    IwRkContext context(0, 0, 0, 0);
    IwBSplineSurface* sphere = Make(&context, iwtest::SphereOctant(2.0));
    IwOffsetSurface* offset = nullptr;
    ASSERT_EQ(IwOffsetSurface::CreateOffsetSurface(&context, sphere, 1.0, offset), 1000U);
    IwLine* axis = nullptr;
    ASSERT_EQ(IwLine::CreateLine(&context, 3, {0, 0, 0}, {0, 0, 1}, {0, 5}, axis), 1000U);
    IwPlane* cut = PlaneOver(&context, {0, 0, 2.9}, {1, 0, 0}, {0, 1, 0}, {{-5, 5}, {-5, 5}});
    const IwExtent2d domain = offset->GetUVDomain();
    IwSolutionArray solutions;
    EXPECT_NE(offset->GlobalPointSolve(domain, 3, {0.1, 0.1, 5}, 1e-9, nullptr, 1, solutions), 1000U);
    EXPECT_EQ(solutions.GetSize(), 0U);
    EXPECT_NE(offset->GlobalCurveIntersect(domain, *axis, axis->GetInterval(), 1e-9, solutions), 1000U);
    EXPECT_EQ(solutions.GetSize(), 0U);
    IwExtent3d box;
    EXPECT_NE(offset->ComputeBoundingBox(domain, &box, nullptr), 1000U);
    EXPECT_TRUE(box.IsEmpty());
    IwTA<IwCurve*> curves, a, b;
    IwTA<IwTsectCurveType> types;
    IwTA<double> tolerances;
    EXPECT_NE(offset->IntersectSurface(&context, domain, *cut, cut->GetUVDomain(), 0, 1e-7, 1e-3, curves, a, b, types,
                                       tolerances),
              1000U);
    EXPECT_EQ(curves.GetSize() + a.GetSize() + b.GetSize() + types.GetSize() + tolerances.GetSize(), 0U);
    // Away from the pole the same surface answers.
    ASSERT_EQ(offset->GlobalPointSolve({{0, 1}, {0, 0.5}}, 3, {6, 0, 0}, 1e-9, nullptr, 1, solutions), 1000U);
    ASSERT_EQ(solutions.GetSize(), 1U);
    EXPECT_NEAR(solutions[0].distance, 3.0, 1e-9);
    cut->Destroy(1);
    axis->Destroy(1);
    offset->Destroy(1);
    sphere->Destroy(1);
}

}  // namespace
