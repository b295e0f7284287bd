// Split points of refinement boundary segments on the edge curves, and the
// shared-sample update after a fallback triangulation.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <vector>

#include "FaceBuilder.h"
#include "RefinementSupport.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/face/BoundaryEdgeUpdate.h"
#include "triangulation/face/TriangulateFace.h"
#include "triangulation/stripes/RefinementFaceContext.h"

namespace {

using palvex::detail::LoopEdgeParameterMidpoint;

TEST(LoopEdgeParameterMidpoint, CrossesTheSeamOnlyForALoneCoedgeFartherThanHalfTheInterval) {
    const double l = 2 * std::numbers::pi;
    struct Row {
        double t1, t2;
        bool lone;
        double expected;
    };
    const Row rows[] = {
        {0.5, 6.0, true, 0.5 * (0.5 + 6.0 + l)},
        {0.5, 6.0, false, 3.25},
        // Exactly half the interval apart: the plain midpoint.
        {0.0, l / 2, true, l / 4},
        {1.0, 2.0, true, 1.5},
    };
    for (const Row& r : rows) {
        EXPECT_DOUBLE_EQ(LoopEdgeParameterMidpoint(Interval(0, l), r.t1, r.t2, r.lone), r.expected);
    }
    // An empty interval has no length.
    EXPECT_DOUBLE_EQ(LoopEdgeParameterMidpoint(Interval(), 0.5, 6.0, true), 0.5 * (0.5 + 6.0 + 0.0));
}

// A face on the plane z = 0 with one loop of the given coedges.
struct PlaneFace {
    PlaneFace() : arena(1 << 14) {
        face = new RkFace(new RkgPlane());
        loop = new RkLoop(1);
        face->AddLoop(loop);
        record.face = face.GetPointer();
        record.arena = &arena;
        record.tolerance = 1e-6;
        record.scale = 1.0;
        record.sameSense = 1;
    }
    RkCoEdge* AddCoEdge(RkgCurve* curve3d, RkgCurve* uvCurve, std::uint8_t orientation = 1) {
        RkgCountedPtr<RkEdge> edge(new RkEdge(curve3d, curve3d != nullptr ? curve3d->GetInterval() : Interval()));
        RkgCountedPtr<RkCoEdge> c(new RkCoEdge(orientation, nullptr, uvCurve, 1, edge));
        loop->AddCoEdge(c);
        return c.GetPointer();
    }
    RefinementArena arena;
    RkgCountedPtr<RkFace> face;
    RkgCountedPtr<RkLoop> loop;
    RefinementFaceRecord record;
};

TEST(ComputeLoopEdgeSplitPoint, ALoneCoedgeOnACircleSplitsAcrossItsSeam) {
    refinetest::EngineScope scope;
    PlaneFace f;
    auto* circle = new RkgCircle(RkgAxis2Placement(), 1.0);
    const RkCoEdge* c = f.AddCoEdge(circle, nullptr);
    MeshVertex* p = refinetest::AddVertexAt(std::cos(0.5), std::sin(0.5), Point3(std::cos(0.5), std::sin(0.5), 0));
    MeshVertex* q = refinetest::AddVertexAt(std::cos(6.0), std::sin(6.0), Point3(std::cos(6.0), std::sin(6.0), 0));
    Point2 uv(0, 0);
    Point3 point(9, 9, 9);
    ComputeLoopEdgeSplitPoint(*c, *p, *q, f.record, uv, point, nullptr);
    const double t = 0.5 * (0.5 + 6.0 + 2 * std::numbers::pi);
    EXPECT_NEAR(t, 6.3916, 1e-4);
    EXPECT_NEAR(point.x, std::cos(t), 1e-9);
    EXPECT_NEAR(point.y, std::sin(t), 1e-9);
    EXPECT_NEAR(uv.x, std::cos(t), 1e-9);
    EXPECT_NEAR(uv.y, std::sin(t), 1e-9);
}

TEST(ComputeLoopEdgeSplitPoint, ATargetWithAUVCurveSplitsOnTheCurveOnTheSurface) {
    refinetest::EngineScope scope;
    PlaneFace f;
    // The edge's own curve runs at y = 0.5; the UV curve is y = 0 on the
    // plane. With a target the split lies on the second.
    auto* edgeCurve = new RkgLine(Point3(0, 0.5, 0), Point3(1, 0, 0), Interval(0, 1));
    RkgCurve* uvCurve = nullptr;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(1, 0, 0), 2, uvCurve), 0);
    const RkCoEdge* c = f.AddCoEdge(edgeCurve, uvCurve);
    // A quarter in from each end: half the interval apart, so the plain
    // midpoint even for this lone coedge.
    MeshVertex* p = refinetest::AddVertexAt(0.25, 0, Point3(0.25, 0, 0));
    MeshVertex* q = refinetest::AddVertexAt(0.75, 0, Point3(0.75, 0, 0));
    Point2 uv(0.5, 0);
    Point3 point(0.5, 0, 0);
    const Point3 target(0.3, 0.2, 0);
    ComputeLoopEdgeSplitPoint(*c, *p, *q, f.record, uv, point, &target);
    EXPECT_NEAR(point.x, 0.3, 1e-9);
    EXPECT_NEAR(point.y, 0.0, 1e-9);
    EXPECT_NEAR(uv.x, 0.3, 1e-9);
    // Without a target, the UV curve gives the midpoint's UV and the edge's
    // curve its point.
    ComputeLoopEdgeSplitPoint(*c, *p, *q, f.record, uv, point, nullptr);
    EXPECT_NEAR(point.x, 0.5, 1e-9);
    EXPECT_NEAR(point.y, 0.5, 1e-9);
}

// The feet a scope remembers give the splits the searches give: a chain of
// halvings on a circle lands where it lands without the scope, and a foot
// found on one curve is never read for another through the same points.
TEST(ComputeLoopEdgeSplitPoint, RememberedFeetSplitAsTheSearchesDo) {
    const auto halvings = [](bool remembered) {
        refinetest::EngineScope scope;
        PlaneFace f;
        auto* circle = new RkgCircle(RkgAxis2Placement(), 1.0);
        const RkCoEdge* c = f.AddCoEdge(circle, nullptr);
        std::vector<Point3> points;
        std::optional<palvex::detail::LoopEdgeFeetScope> feet;
        if (remembered) {
            feet.emplace();
        }
        MeshVertex* p = refinetest::AddVertexAt(1.0, 0.0, Point3(1.0, 0.0, 0.0));
        MeshVertex* q = refinetest::AddVertexAt(0.0, 1.0, Point3(0.0, 1.0, 0.0));
        // Each split's point becomes a vertex, split again towards p.
        for (int i = 0; i < 6; ++i) {
            Point2 uv(0.0, 0.0);
            Point3 point(9, 9, 9);
            ComputeLoopEdgeSplitPoint(*c, *p, *q, f.record, uv, point, nullptr);
            points.push_back(point);
            q = refinetest::AddVertexAt(uv.x, uv.y, point);
        }
        return points;
    };
    const std::vector<Point3> searched = halvings(false);
    const std::vector<Point3> remembered = halvings(true);
    ASSERT_EQ(searched.size(), remembered.size());
    for (std::size_t i = 0; i < searched.size(); ++i) {
        const double t = std::numbers::pi / 2.0 / std::pow(2.0, static_cast<double>(i + 1));
        EXPECT_NEAR(remembered[i].x, std::cos(t), 1e-9) << i;
        EXPECT_NEAR(remembered[i].y, std::sin(t), 1e-9) << i;
        EXPECT_NEAR(Point3Distance(remembered[i], searched[i]), 0.0, 1e-12) << i;
    }

    // The chord from (1, 0) to (0, 1) (by length) after the arc through the
    // same points.
    refinetest::EngineScope scope;
    PlaneFace f;
    const palvex::detail::LoopEdgeFeetScope feet;
    const RkCoEdge* arc = f.AddCoEdge(new RkgCircle(RkgAxis2Placement(), 1.0), nullptr);
    const RkCoEdge* chord =
        f.AddCoEdge(new RkgLine(Point3(1, 0, 0), Point3(-1, 1, 0), Interval(0, std::sqrt(2.0))), nullptr);
    MeshVertex* p = refinetest::AddVertexAt(1.0, 0.0, Point3(1.0, 0.0, 0.0));
    MeshVertex* q = refinetest::AddVertexAt(0.0, 1.0, Point3(0.0, 1.0, 0.0));
    Point2 uv(0.0, 0.0);
    Point3 point(9, 9, 9);
    ComputeLoopEdgeSplitPoint(*arc, *p, *q, f.record, uv, point, nullptr);
    EXPECT_NEAR(point.x, std::sqrt(0.5), 1e-9);
    ComputeLoopEdgeSplitPoint(*chord, *p, *q, f.record, uv, point, nullptr);
    EXPECT_NEAR(point.x, 0.5, 1e-9);
    EXPECT_NEAR(point.y, 0.5, 1e-9);
}

TEST(FindLoopVertexMatch, PassesOverAPointExactlyTheDistanceAway) {
    refinetest::EngineScope scope;
    const MeshVertex* a = refinetest::AddVertexAt(0, 0, Point3(0, 0, 0));
    const MeshVertex* b = refinetest::AddVertexAt(1, 0, Point3(0.6, 0, 0));
    const MeshVertex* c = refinetest::AddVertexAt(2, 0, Point3(2, 0, 0));
    RkgArray<std::int32_t> list;
    for (const std::int32_t n : {0, a->number, b->number, c->number, a->number, -1, 0, c->number}) {
        list.Append(n);
    }
    RkgArray<std::uint32_t> visited;
    std::uint32_t cursor = 1;
    // a lies exactly 0.5 away: passed over, b matches.
    ASSERT_EQ(FindLoopVertexMatch(Point3(0.5, 0, 0), list, 0.5, cursor, visited), 0);
    EXPECT_EQ(cursor, 2u);
    ASSERT_EQ(visited.size, 2u);
    EXPECT_EQ(visited.data[0], 1u);
    EXPECT_EQ(visited.data[1], 2u);
    // Skipping passes every entry within the distance.
    EXPECT_EQ(SkipLoopVertexMatches(Point3(0.5, 0, 0), list, 0.5, cursor), 0);
    EXPECT_EQ(cursor, 3u);
    // The walk stays in its loop: the separator ends it.
    visited.size = 0;
    cursor = 4;
    EXPECT_EQ(FindLoopVertexMatch(Point3(2, 0, 0), list, 0.1, cursor, visited), -1);
    EXPECT_EQ(cursor, 5u);
    cursor = 4;
    EXPECT_EQ(SkipLoopVertexMatches(Point3(0, 0, 0), list, 0.1, cursor), -1);
}

// The update after a triangulation of a square face under the refinement
// face context: edge E1 along y = 0 from (0, 0) to (3, 0) with two samples,
// E2 back over (3, 3) and (0, 3). The face mesh holds two more vertices on
// E1, which segment recovery would have added.
class EdgeUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        StartDelaunayEngine(false);
        sharedPool = new RkNormalizedPoolOfPoints();
        facePool = new RkPoolOfPoints();
        other = new RkgPlane();
        auto* line = new RkgLine(Point3(0, 0, 0), Point3(1, 0, 0), Interval(0, 3));
        e1 = face.AddCoEdge(line, nullptr);
        e2 = face.AddCoEdge(nullptr, nullptr);
        list1 = Samples(e1, {Point3(0, 0, 0), Point3(3, 0, 0)});
        list2 = Samples(e2, {Point3(3, 0, 0), Point3(3, 3, 0), Point3(0, 3, 0), Point3(0, 0, 0)});
        // The edges share their end points.
        list2->poolIndices[0] = list1->poolIndices[1];
        list2->poolIndices[3] = list1->poolIndices[0];
        // Face mesh vertices, their points in the face pool.
        const double at[6][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}, {0, 3}};
        for (const auto& p : at) {
            DelaunayInputPoint in{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[0]),
                                  static_cast<float>(p[1]), 0.0f,
                                  facePool->AddPoint(static_cast<float>(p[0]), static_cast<float>(p[1]), 0.0f)};
            numbers.push_back(AddVertex(in, nullptr));
        }
        BuildDelaunay();
        // Flag, E1's points (0, 0) (3, 0), E2's (3, 0) (3, 3) (0, 3) (0, 0),
        // then the first again.
        for (const int i : {-100, 0, 3, 3, 4, 5, 0, 0}) {
            loopList.Append(i == -100 ? 0 : numbers[i]);
        }
        palvex::detail::RefinementFaceContext& context = palvex::detail::CurrentRefinementFaceContext();
        context.faceRecord = &face.record;
        context.pool = sharedPool.GetPointer();
        context.edgeSampleLists = &edgeMap;
        context.edgeRemap = &edgeRemap;
        context.pointRemap = &pointRemap;
    }
    void TearDown() override {
        palvex::detail::CurrentRefinementFaceContext() = palvex::detail::RefinementFaceContext();
        StopDelaunayEngine();
    }

    EdgeSampleList* Samples(const RkCoEdge* c, const std::vector<Point3>& points) {
        auto* l = new (face.arena.Allocate(sizeof(EdgeSampleList))) EdgeSampleList();
        l->count = static_cast<std::uint32_t>(points.size());
        l->poolIndices = face.arena.AllocateArray<std::uint32_t>(points.size());
        l->uvA = face.arena.AllocateArray<Point2>(points.size());
        l->uvB = face.arena.AllocateArray<Point2>(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            l->poolIndices[i] = sharedPool->AddPoint3d(points[i]);
            l->uvA[i] = Point2(points[i].x, points[i].y);
            // The other face's parameters run mirrored in x.
            l->uvB[i] = Point2(-points[i].x, points[i].y);
        }
        l->surfaceA = face.face->Surface().GetPointer();
        l->surfaceB = other.GetPointer();
        edgeMap[reinterpret_cast<std::uintptr_t>(c->Edge().GetPointer())] = reinterpret_cast<std::uintptr_t>(l);
        return l;
    }

    PlaneFace face;
    RkgCountedPtr<RkNormalizedPoolOfPoints> sharedPool;
    RkgCountedPtr<RkPoolOfPoints> facePool;
    RkgCountedPtr<RkgSurface> other;
    const RkCoEdge* e1 = nullptr;
    const RkCoEdge* e2 = nullptr;
    EdgeSampleList* list1 = nullptr;
    EdgeSampleList* list2 = nullptr;
    std::vector<std::int32_t> numbers;
    RkgArray<std::int32_t> loopList;
    RkMapPtrToPtr edgeMap{10};
    RkMapPtrToPtr edgeRemap{10};
    RkMapPtrToPtr pointRemap{10};
};

TEST_F(EdgeUpdate, RecordsTheCollinearMeshVerticesBetweenTwoSamples) {
    ASSERT_EQ(UpdateEdgeTessFromTriangulation(*facePool, loopList, face.record), 0);
    // E2 met its samples one to one: no record.
    std::uintptr_t value = 0;
    EXPECT_FALSE(edgeRemap.Lookup(reinterpret_cast<std::uintptr_t>(e2->Edge().GetPointer()), value));
    ASSERT_TRUE(edgeRemap.Lookup(reinterpret_cast<std::uintptr_t>(e1->Edge().GetPointer()), value));
    const auto* r = reinterpret_cast<const EdgeSampleList*>(value);
    ASSERT_EQ(r->count, 4u);
    const std::uint8_t markers[4] = {0, 1, 1, 0};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r->poolIndices[i], 3 * i) << i;
        EXPECT_EQ(r->insertMarkers[i], markers[i]) << i;
        EXPECT_NEAR(r->uvA[i].x, i, 1e-9) << i;
        // Samples keep the other face's UV; new points are projected onto
        // its surface.
        EXPECT_NEAR(r->uvB[i].x, markers[i] == 1 ? i : -static_cast<double>(i), 1e-9) << i;
    }
    EXPECT_EQ(r->modified, 1);
    EXPECT_EQ(r->ownerRecord, &face.record);
    // Every sample's vertex maps to its shared point.
    EXPECT_EQ(pointRemap.GetCount(), 4u);
    EXPECT_EQ(pointRemap.GetValue(0), list1->poolIndices[0]);
    EXPECT_EQ(pointRemap.GetValue(9), list1->poolIndices[1]);
}

TEST_F(EdgeUpdate, ANewPointWithoutUVOnTheOtherFaceFails) {
    list1->surfaceB = nullptr;
    EXPECT_EQ(UpdateEdgeTessFromTriangulation(*facePool, loopList, face.record), -1);
}

TEST_F(EdgeUpdate, AnEdgeWithoutSamplesFails) {
    edgeMap.RemoveKey(reinterpret_cast<std::uintptr_t>(e2->Edge().GetPointer()));
    EXPECT_EQ(UpdateEdgeTessFromTriangulation(*facePool, loopList, face.record), -1);
}

// TriangulateFace under the refinement face context maps the boundary before
// its output, whatever the output kind, and fails when it cannot.
TEST(TriangulateFaceUnderRefinement, UpdatesTheEdgesBeforeAnyOutput) {
    struct Row {
        const char* name;
        std::uint8_t outputKind;
        bool dropEdge;
        std::int32_t result;
    };
    const Row rows[] = {
        {"triangles", 2, false, 0},
        {"strips", 1, false, 0},
        {"missing edge", 2, true, -1},
    };
    for (const Row& row : rows) {
        facetest::LoopFace lf;
        lf.AddLoop({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1);
        lf.face->outputKind = row.outputKind;
        lf.face->tolerance = 1e-6;
        PlaneFace f;
        RkgCountedPtr<RkNormalizedPoolOfPoints> shared(new RkNormalizedPoolOfPoints());
        RkMapPtrToPtr edgeMap(10);
        RkMapPtrToPtr edgeRemap(10);
        RkMapPtrToPtr pointRemap(10);
        const std::vector<std::vector<Point3>> sides = {{Point3(0, 0, 0), Point3(4, 0, 0), Point3(4, 4, 0)},
                                                        {Point3(4, 4, 0), Point3(0, 4, 0), Point3(0, 0, 0)}};
        const RkCoEdge* last = nullptr;
        for (const auto& side : sides) {
            last = f.AddCoEdge(nullptr, nullptr);
            auto* l = new (f.arena.Allocate(sizeof(EdgeSampleList))) EdgeSampleList();
            l->count = 3;
            l->poolIndices = f.arena.AllocateArray<std::uint32_t>(3);
            l->uvA = f.arena.AllocateArray<Point2>(3);
            for (int i = 0; i < 3; ++i) {
                l->poolIndices[i] = shared->AddPoint3d(side[i]);
                l->uvA[i] = Point2(side[i].x, side[i].y);
            }
            l->surfaceA = f.face->Surface().GetPointer();
            edgeMap[reinterpret_cast<std::uintptr_t>(last->Edge().GetPointer())] = reinterpret_cast<std::uintptr_t>(l);
        }
        if (row.dropEdge) {
            edgeMap.RemoveKey(reinterpret_cast<std::uintptr_t>(last->Edge().GetPointer()));
        }
        palvex::detail::RefinementFaceContext& context = palvex::detail::CurrentRefinementFaceContext();
        context.faceRecord = &f.record;
        context.pool = shared.GetPointer();
        context.edgeSampleLists = &edgeMap;
        context.edgeRemap = &edgeRemap;
        context.pointRemap = &pointRemap;
        RkgPlane plane;
        const std::int32_t result = TriangulateFace(lf.face.GetPointer(), plane, 0, 0, nullptr, nullptr, nullptr);
        palvex::detail::CurrentRefinementFaceContext() = palvex::detail::RefinementFaceContext();
        EXPECT_EQ(result, row.result) << row.name;
        if (row.result == 0) {
            // The four corners of the face mesh map to the shared pool.
            EXPECT_EQ(pointRemap.GetCount(), 4u) << row.name;
            EXPECT_EQ(edgeRemap.GetCount(), 0u) << row.name;
            EXPECT_GT(lf.face->triangles.size + lf.face->triangleStrips.size, 0u) << row.name;
        }
    }
}

}  // namespace
