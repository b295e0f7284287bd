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
    IwCurve* reversed = Segment(&context, {1, 2, -3}, {1, 2, 1});
    ASSERT_EQ(reversed->ReverseParameter(), 1000U);
    ASSERT_EQ(reversed->ReparametrizeWithInterval({10, 14}), 1000U);
    struct Meeting {
        double t, u, v;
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
            EXPECT_EQ(solutions[i].kind, 1U);
            EXPECT_EQ(solutions[i].parameterCount, 3U);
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
    cylinder->Destroy(1);
    patch->Destroy(1);
}

// z = 0 over [-2, 3] × [-1, 4] and x = 0 (u along Y, v along Z) over
// [-5, 5]² meet in the segment of the Y axis from y = -1 to y = 4.
TEST(IwSurfaceIntersectSurface, PerpendicularPlanesMeetInALine) {
    IwRkContext context(0, 0, 0, 0);
    IwPlane* floor = PlaneOver(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {{-2, 3}, {-1, 4}});
    IwPlane* wall = PlaneOver(&context, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {{-5, 5}, {-5, 5}});
    // The same wall as a bilinear B-spline patch, turned into x = 0.
    IwBSplineSurface* patchWall = Make(&context, iwtest::FlatPatch(-5, 5));
    IwAxis2Placement turn;
    ASSERT_EQ(turn.Set({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1000U);
    ASSERT_EQ(patchWall->Transform(turn), 1000U);
    struct Row {
        const char* name;
        const IwSurface* other;
        double accuracy;
    };
    const Row rows[] = {{"two planes", wall, 1e-9}, {"a plane and a B-spline patch", patchWall, 1e-9}};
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
    patchWall->Destroy(1);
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

}  // namespace
