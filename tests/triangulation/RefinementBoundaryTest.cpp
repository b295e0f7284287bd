// The refinement's records and arena, and the loading of a face's boundary
// from shared edge samples into the engine.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "ExactSurfaces.h"
#include "MeshChecks.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "triangulation/refinement/FaceBoundaryLoading.h"
#include "triangulation/refinement/RefinementArena.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RefinementWords.h"

namespace {

// ---- Arena ------------------------------------------------------------------------

TEST(RefinementArena, EveryBlockIsSixteenByteAligned) {
    RefinementArena arena(100);
    // Odd sizes would misalign the next Point2 or pointer array.
    for (const std::uint64_t n : {1u, 3u, 7u, 17u, 33u, 5u, 200u, 1u, 9u}) {
        void* p = arena.Allocate(n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << n;
        std::memset(p, 0xAB, n);
    }
}

TEST(RefinementArena, EveryRequestStartsAtTheFirstArena) {
    RefinementArena arena(112);
    ASSERT_NE(arena.Allocate(96), nullptr);
    void* big = arena.Allocate(20);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(arena.next, nullptr);
    EXPECT_EQ(arena.next->chunkSize, 224u);
    EXPECT_EQ(big, arena.next->buffer);
    EXPECT_EQ(arena.used, 96u);
    void* small = arena.Allocate(5);
    EXPECT_EQ(small, arena.buffer + 96);
    EXPECT_EQ(arena.used, 101u);
    EXPECT_EQ(arena.next->used, 20u);
    // A request larger than the doubled chunk is served all the same.
    void* huge = arena.Allocate(5000);
    ASSERT_NE(huge, nullptr);
    std::memset(huge, 1, 5000);
}

TEST(RefinementArena, ResetKeepsTheBuffersAndReleaseFreesTheChain) {
    RefinementArena arena(64);
    arena.Allocate(60);
    arena.Allocate(100);
    char* first = arena.buffer;
    RefinementArena* second = arena.next;
    arena.Reset();
    EXPECT_EQ(arena.used, 0u);
    EXPECT_EQ(second->used, 0u);
    EXPECT_EQ(arena.Allocate(10), first);
    arena.Release();
    EXPECT_EQ(arena.buffer, nullptr);
    EXPECT_EQ(arena.next, nullptr);
    // A released arena still answers: it makes a new one behind it.
    EXPECT_NE(arena.Allocate(8), nullptr);
}

TEST(RefinementArena, ChunkSizesDoubleWithoutWrapping) {
    using palvex::detail::NextArenaChunkSize;
    struct Row {
        std::uint64_t current, n, expected;
    };
    const Row rows[] = {
        {100, 20, 200},
        {100, 450, 800},
        // A 32-bit size wraps here, after 12 doublings of 2^20.
        {std::uint64_t{1} << 31, 1, std::uint64_t{1} << 32},
        {std::uint64_t{1} << 32, (std::uint64_t{1} << 32) + 1, std::uint64_t{1} << 33},
        {std::uint64_t{1} << 63, 1, UINT64_MAX & ~std::uint64_t{15}},
        {16, UINT64_MAX, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(NextArenaChunkSize(r.current, r.n), r.expected) << r.current << " " << r.n;
    }
    RefinementArena arena(16);
    EXPECT_EQ(arena.Allocate(UINT64_MAX), nullptr);
    EXPECT_EQ(arena.next, nullptr);
}

TEST(RefinementMeshState, OwnsTheResultsOfItsFaceRecords) {
    auto state = std::make_unique<RefinementMeshState>(1024);
    auto* record = new (state->arena.Allocate(sizeof(RefinementFaceRecord))) RefinementFaceRecord();
    record->arena = &state->arena;
    record->result = new RkSolidFaceTessData();
    state->faceRecords = record;
    // Sanitizer builds see a leak or a double free here.
    state.reset();
    SUCCEED();
}

// ---- Surfaces and faces ------------------------------------------------------------

// A plane whose derivative along u vanishes everywhere.
class FlatUPlane : public RkgPlane {
public:
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                          Point3* grid, std::uint8_t uLeft, std::uint8_t vLeft) const override {
        const std::int32_t status = RkgPlane::Evaluate(uv, order, tolerance, extend, grid, uLeft, vLeft);
        if (order >= 1) {
            grid[2] = Point3(0.0, 0.0, 0.0);
        }
        return status;
    }
};

struct EngineScope {
    EngineScope() {
        StartDelaunayEngine(true);
        palvex::detail::ClearTriangleQualities();
    }
    ~EngineScope() {
        delaunayEngine.uPeriodic = 0;
        delaunayEngine.vPeriodic = 0;
        delaunayEngine.uScale = 1.0;
        delaunayEngine.vScale = 1.0;
    }
    DelaunayEngineGuard guard;
};

// A face with hand-made edge sample lists on one normalized pool.
class SampleFace {
public:
    explicit SampleFace(RkgSurface* surface) : arena(4096), pool(new RkNormalizedPoolOfPoints()) {
        face = new RkFace(surface);
        record.face = face.GetPointer();
        record.arena = &arena;
        record.tolerance = 1e-6;
        record.scale = 1.0;
        record.sameSense = 1;
    }

    // A new loop of the face, running with its surface unless told.
    RkLoop* Loop(std::uint8_t orientation = 1) {
        RkgCountedPtr<RkLoop> loop(new RkLoop(orientation));
        face->AddLoop(loop);
        return loop.GetPointer();
    }

    // An edge with samples at the given 3D points and UVs (side A, and side B
    // when given), used by a coedge of `loop` in `orientation`.
    EdgeSampleList* Edge(RkLoop* loop, std::uint8_t orientation, const std::vector<Point3>& points,
                         const std::vector<Point2>& uvA, const std::vector<Point2>& uvB = {},
                         RkEdge** edgeOut = nullptr) {
        RkgCountedPtr<RkEdge> edge(new RkEdge());
        RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge(orientation, nullptr, nullptr, 1, edge));
        loop->AddCoEdge(coedge);
        auto* list = new (arena.Allocate(sizeof(EdgeSampleList))) EdgeSampleList();
        list->count = static_cast<std::uint32_t>(points.size());
        list->poolIndices = arena.AllocateArray<std::uint32_t>(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            list->poolIndices[i] = pool->AddPoint3d(points[i]);
        }
        auto copy = [&](const std::vector<Point2>& uv) -> Point2* {
            if (uv.empty()) {
                return nullptr;
            }
            Point2* out = arena.AllocateArray<Point2>(uv.size());
            std::copy(uv.begin(), uv.end(), out);
            return out;
        };
        list->uvA = copy(uvA);
        list->uvB = copy(uvB);
        edges[edge.GetPointer()] = list;
        edgeMap[reinterpret_cast<std::uintptr_t>(edge.GetPointer())] = reinterpret_cast<std::uintptr_t>(list);
        if (edgeOut != nullptr) {
            *edgeOut = edge.GetPointer();
        }
        return list;
    }

    std::int32_t Load() { return LoadFaceBoundary(record, edgeMap, pool, list); }

    std::vector<std::int32_t> List() const { return std::vector<std::int32_t>(list.data, list.data + list.size); }

    RefinementArena arena;
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool;
    RkgCountedPtr<RkFace> face;
    RefinementFaceRecord record;
    RkMapPtrToPtr edgeMap{10};
    std::map<RkEdge*, EdgeSampleList*> edges;
    RkgArray<std::int32_t> list;
};

Point3 P(double x, double y) { return Point3(x, y, 0.0); }
Point2 UV(double u, double v) { return Point2(u, v); }

std::vector<MeshVertex*> LoopVertices(const BoundaryLoop& loop) {
    std::vector<MeshVertex*> out;
    ForEachLoopSegment(loop, [&](MeshVertex* a, MeshVertex*) { out.push_back(a); });
    return out;
}

// ---- Anisotropy --------------------------------------------------------------------

TEST(ComputeUVAnisotropy, BalancesTheFirstDerivatives) {
    EngineScope scope;
    // u in degrees: |dS/du| = r pi / 180 = 4 |dS/dv|.
    RkgCylinder cylinder(RkgAxis2Placement(), 720.0 / std::numbers::pi);
    ComputeUVAnisotropy(cylinder, 1e-6);
    EXPECT_NEAR(delaunayEngine.uScale, 2.0, 1e-12);
    EXPECT_NEAR(delaunayEngine.vScale, 0.5, 1e-12);
    RkgPlane plane;
    ComputeUVAnisotropy(plane, 1e-6);
    EXPECT_NEAR(delaunayEngine.uScale, 1.0, 1e-12);
}

TEST(ComputeUVAnisotropy, ZeroDerivativeRaises) {
    EngineScope scope;
    FlatUPlane plane;
    EXPECT_THROW(ComputeUVAnisotropy(plane, 1e-6), RkDelaunayException);
}

// ---- Boundary loading --------------------------------------------------------------

TEST(LoadFaceBoundary, SharedCoedgeEndsGiveOneVertexListedTwice) {
    EngineScope scope;
    SampleFace f(new RkgPlane());
    RkLoop* loop = f.Loop();
    f.Edge(loop, 1, {P(0, 0), P(1, 0), P(1, 1)}, {UV(0, 0), UV(1, 0), UV(1, 1)});
    // The second edge runs against its coedge: its samples are stored from
    // (0, 0) to (1, 1) and visited backwards, its UV on side B.
    f.Edge(loop, 0, {P(0, 0), P(0, 1), P(1, 1)}, {UV(9, 9), UV(9, 9), UV(9, 9)},
           {UV(0, 0), UV(0, 1), UV(1, 1)});
    ASSERT_EQ(f.Load(), 0);
    EXPECT_EQ(delaunayEngine.vertexCount, 4);
    EXPECT_EQ(f.List(), (std::vector<std::int32_t>{0, 1, 2, 3, 3, 4, 1, 1}));
    ASSERT_NE(f.record.loops, nullptr);
    EXPECT_EQ(f.record.loops->next, nullptr);
    EXPECT_EQ(f.record.loops->loopSense, 1);
    const std::vector<MeshVertex*> ring = LoopVertices(*f.record.loops);
    ASSERT_EQ(ring.size(), 4u);
    const double expected[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ring[i]->number, i + 1);
        EXPECT_DOUBLE_EQ(ring[i]->u, expected[i][0]);
        EXPECT_DOUBLE_EQ(ring[i]->v, expected[i][1]);
        EXPECT_FALSE(IsSingularVertex(ring[i]));
    }
    // The closing point reused the first vertex, and each segment knows the
    // coedge that carries it.
    EXPECT_EQ(LoopNext(ring[3]), ring[0]);
    const RkLoop& l = *f.face->Loops().data[0].GetPointer();
    EXPECT_EQ(LoopCoedge(ring[0]), l.CoEdges().data[0].GetPointer());
    EXPECT_EQ(LoopCoedge(ring[2]), l.CoEdges().data[1].GetPointer());
    EXPECT_EQ(LoopCoedge(ring[3]), l.CoEdges().data[1].GetPointer());
}

TEST(LoadFaceBoundary, AMissingEdgeGivesMinusOneBeforeAnyVertex) {
    EngineScope scope;
    SampleFace f(new RkgPlane());
    RkLoop* loop = f.Loop();
    f.Edge(loop, 1, {P(0, 0), P(1, 0), P(1, 1)}, {UV(0, 0), UV(1, 0), UV(1, 1)});
    RkEdge* missing = nullptr;
    f.Edge(loop, 1, {P(1, 1), P(0, 0)}, {UV(1, 1), UV(0, 0)}, {}, &missing);
    f.edgeMap.RemoveKey(reinterpret_cast<std::uintptr_t>(missing));
    EXPECT_EQ(f.Load(), -1);
    EXPECT_EQ(delaunayEngine.vertexCount, 0);
    EXPECT_EQ(f.list.size, 0u);
    EXPECT_EQ(f.record.loops, nullptr);
}

TEST(LoadFaceBoundary, SeamSidesGiveTwoVerticesOnOnePoolPoint) {
    EngineScope scope;
    // Not periodic in the engine: u 0 and 360 are the same point in space
    // but a whole domain apart in UV.
    auto* cylinder = new RkgCylinder(RkgAxis2Placement(), 1.0);
    SampleFace f(cylinder);
    RkLoop* loop = f.Loop();
    EdgeSampleList* around = f.Edge(loop, 1, {Point3(1, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0), Point3(1, 0, 0)},
                                    {UV(0, 0), UV(90, 0), UV(180, 0), UV(360, 0)});
    // Both seam sides name one shared pool point.
    around->poolIndices[3] = around->poolIndices[0];
    f.Edge(loop, 1, {Point3(1, 0, 0), Point3(1, 0, 1), Point3(1, 0, 0)}, {UV(360, 0), UV(360, 1), UV(0, 0)});
    ASSERT_EQ(f.Load(), 0);
    const std::vector<MeshVertex*> ring = LoopVertices(*f.record.loops);
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_DOUBLE_EQ(ring[0]->u, 0.0);
    EXPECT_DOUBLE_EQ(ring[3]->u, 360.0);
    EXPECT_NE(ring[0], ring[3]);
    EXPECT_EQ(ring[3]->pointIndex, ring[0]->pointIndex);
    EXPECT_EQ(f.List(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 4, 5, 1, 1}));
}

TEST(LoadFaceBoundary, PeriodicUAtOrJustBelowTheMaximumIsStoredAtTheMinimum) {
    for (const double u : {360.0, 360.0 - 1e-13, 360.0 + 10.0}) {
        EngineScope scope;
        auto* cylinder = new RkgCylinder(RkgAxis2Placement(), 1.0);
        SampleFace f(cylinder);
        DelaunayEngineState& e = delaunayEngine;
        e.periodicDomain = Box2(Point2(0, -10), Point2(360, 10));
        e.uPeriodic = 1;
        e.uPeriod = 360.0;
        RkLoop* loop = f.Loop();
        f.Edge(loop, 1, {Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 1, 1)}, {UV(u, 0), UV(90, 0), UV(90, 1)});
        f.Edge(loop, 1, {Point3(0, 1, 1), Point3(1, 0, 0)}, {UV(90, 1), UV(u, 0)});
        ASSERT_EQ(f.Load(), 0);
        const MeshVertex* first = f.record.loops->first;
        const double expected = u > 360.0 ? 10.0 : 0.0;
        EXPECT_DOUBLE_EQ(first->u, expected) << u;
        // The closing point found the same vertex again.
        EXPECT_EQ(delaunayEngine.vertexCount, 3) << u;
    }
}

TEST(LoadFaceBoundary, AFoldedSeamIsLeftOutAndTheLoopClosesAsTwoRings) {
    EngineScope scope;
    auto* cylinder = new RkgCylinder(RkgAxis2Placement(), 1.0);
    SampleFace f(cylinder);
    DelaunayEngineState& e = delaunayEngine;
    e.periodicDomain = Box2(Point2(0, -10), Point2(360, 10));
    e.uPeriodic = 1;
    e.uPeriod = 360.0;
    const auto at = [](double u, double z) {
        const double a = u * std::numbers::pi / 180.0;
        return Point3(std::cos(a), std::sin(a), z);
    };
    // The lateral face of a cylinder: bottom rim, seam up on side A (u 360),
    // top rim backwards, seam down on side B (u 0).
    RkLoop* loop = f.Loop();
    f.Edge(loop, 1, {at(0, 0), at(120, 0), at(240, 0), at(360, 0)}, {UV(0, 0), UV(120, 0), UV(240, 0), UV(360, 0)});
    RkEdge* seam = nullptr;
    f.Edge(loop, 1, {at(0, 0), at(0, 1), at(0, 2)}, {UV(360, 0), UV(360, 1), UV(360, 2)},
           {UV(0, 0), UV(0, 1), UV(0, 2)}, &seam);
    f.Edge(loop, 0, {at(0, 2), at(120, 2), at(240, 2), at(360, 2)}, {UV(9, 9), UV(9, 9), UV(9, 9), UV(9, 9)},
           {UV(0, 2), UV(120, 2), UV(240, 2), UV(360, 2)});
    loop->AddCoEdge(RkgCountedPtr<RkCoEdge>(new RkCoEdge(0, nullptr, nullptr, 1, RkgCountedPtr<RkEdge>(seam))));
    ASSERT_EQ(f.Load(), 0);
    const RkLoop& l = *f.face->Loops().data[0].GetPointer();
    EXPECT_FALSE(IsFoldedSeamCoEdge(l.CoEdges().data[0].GetPointer()));
    EXPECT_TRUE(IsFoldedSeamCoEdge(l.CoEdges().data[1].GetPointer()));
    EXPECT_TRUE(IsFoldedSeamCoEdge(l.CoEdges().data[3].GetPointer()));
    // No seam point became a vertex; each rim closed on itself.
    EXPECT_EQ(delaunayEngine.vertexCount, 6);
    EXPECT_EQ(f.List(), (std::vector<std::int32_t>{0, 1, 2, 3, 1, 4, 5, 6, 4, 1}));
    ASSERT_NE(f.record.loops, nullptr);
    ASSERT_NE(f.record.loops->next, nullptr);
    EXPECT_EQ(f.record.loops->next->next, nullptr);
    // Pushed at the head: the top rim first.
    const std::vector<MeshVertex*> top = LoopVertices(*f.record.loops);
    const std::vector<MeshVertex*> bottom = LoopVertices(*f.record.loops->next);
    ASSERT_EQ(top.size(), 3u);
    ASSERT_EQ(bottom.size(), 3u);
    const double us[3] = {0.0, 120.0, 240.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bottom[i]->number, i + 1);
        EXPECT_DOUBLE_EQ(bottom[i]->u, us[i] * e.uScale);
        EXPECT_DOUBLE_EQ(top[i]->u, us[(3 - i) % 3] * e.uScale);
        EXPECT_EQ(LoopCoedge(bottom[i]), l.CoEdges().data[0].GetPointer());
        EXPECT_EQ(LoopCoedge(top[i]), l.CoEdges().data[2].GetPointer());
    }
    EXPECT_EQ(LoopNext(bottom[2]), bottom[0]);
    EXPECT_EQ(LoopNext(top[2]), top[0]);
    ClearFoldedSeams();
    EXPECT_FALSE(IsFoldedSeamCoEdge(l.CoEdges().data[1].GetPointer()));
}

TEST(LoadFaceBoundary, AnEdgeUsedTwiceWhoseSidesDoNotFoldStaysOnTheBoundary) {
    EngineScope scope;
    auto* cylinder = new RkgCylinder(RkgAxis2Placement(), 1.0);
    SampleFace f(cylinder);
    DelaunayEngineState& e = delaunayEngine;
    e.periodicDomain = Box2(Point2(0, -10), Point2(360, 10));
    e.uPeriodic = 1;
    e.uPeriod = 360.0;
    // Both coedges of the slit edge see the same 3D points, but side B lies
    // 90 degrees away from side A: no period folds them together.
    RkLoop* loop = f.Loop();
    RkEdge* slit = nullptr;
    f.Edge(loop, 1, {Point3(1, 0, 0), Point3(1, 0, 1)}, {UV(0, 0), UV(0, 1)}, {UV(90, 0), UV(90, 1)}, &slit);
    loop->AddCoEdge(RkgCountedPtr<RkCoEdge>(new RkCoEdge(0, nullptr, nullptr, 1, RkgCountedPtr<RkEdge>(slit))));
    ASSERT_EQ(f.Load(), 0);
    const RkLoop& l = *f.face->Loops().data[0].GetPointer();
    EXPECT_FALSE(IsFoldedSeamCoEdge(l.CoEdges().data[0].GetPointer()));
    EXPECT_FALSE(IsFoldedSeamCoEdge(l.CoEdges().data[1].GetPointer()));
    EXPECT_EQ(delaunayEngine.vertexCount, 4);
    ASSERT_NE(f.record.loops, nullptr);
    EXPECT_EQ(LoopVertices(*f.record.loops).size(), 4u);
}

TEST(LoadFaceBoundary, SingularLoopsOnlyGiveNineSingularSeeds) {
    EngineScope scope;
    SampleFace f(new RkgPlane());
    // A loop of one coedge without curves or vertices is singular.
    f.Edge(f.Loop(), 1, {P(0, 0)}, {UV(0, 0)});
    f.Edge(f.Loop(), 1, {P(1, 1)}, {UV(1, 1)});
    const std::uint32_t before = f.pool->Coordinates.size;
    ASSERT_EQ(f.Load(), 0);
    const std::vector<MeshVertex*> all = meshtest::LiveVertices();
    ASSERT_EQ(all.size(), 9u);
    for (MeshVertex* v : all) {
        EXPECT_TRUE(IsSingularVertex(v));
        EXPECT_EQ(LoopNext(v), nullptr);
    }
    EXPECT_EQ(f.pool->Coordinates.size, before + 27);
    EXPECT_EQ(f.list.size, 0u);
    EXPECT_EQ(f.record.loops, nullptr);
}

TEST(LoadFaceBoundary, PoleVerticesAreCorrectedOntoTheCollapsedSide) {
    EngineScope scope;
    // A plane standing in for a surface with a pole: the seed group names the
    // corner (0, 0) and its collapsed side along u.
    auto* plane = new RkgPlane();
    // A small domain, so that a tenth of it tells the two pole ends apart.
    plane->SetDomain(Box2(Point2(0, 0), Point2(10, 10)));
    SampleFace f(plane);
    f.record.seedCount = 3;
    f.record.seeds[0] = UV(0, 0);
    f.record.seeds[1] = UV(1.0 / 3.0, 0);
    f.record.seeds[2] = UV(2.0 / 3.0, 0);
    RkLoop* loop = f.Loop();
    // Two points: the pole end takes the other point's u on the pole's v.
    f.Edge(loop, 1, {P(0, 0), P(1, 1)}, {UV(0.25, 0.5), UV(0.75, 1.0)});
    // Three or more: the first and last ends meet the side where the line of
    // their two neighbours crosses it.
    f.Edge(loop, 1, {P(1, 1), P(2, 2), P(3, 4), P(0, 0)}, {UV(0.75, 1.0), UV(2, 2), UV(3, 1), UV(0.1, 0.1)});
    ASSERT_EQ(f.Load(), 0);
    const std::vector<MeshVertex*> ring = LoopVertices(*f.record.loops);
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_TRUE(IsSingularVertex(ring[0]));
    EXPECT_DOUBLE_EQ(ring[0]->u, 0.75);
    EXPECT_DOUBLE_EQ(ring[0]->v, 0.0);
    // Line (3, 1) -> (2, 2) meets v = 0 at u = 4: a vertex of its own, since
    // it is far from the first in UV.
    MeshVertex* last = ring[4];
    EXPECT_EQ(LoopNext(last), ring[0]);
    EXPECT_TRUE(IsSingularVertex(last));
    EXPECT_DOUBLE_EQ(last->u, 4.0);
    EXPECT_DOUBLE_EQ(last->v, 0.0);
    for (int i = 1; i < 4; ++i) {
        EXPECT_FALSE(IsSingularVertex(ring[i]));
    }
    // The group was matched: no seed vertices were added.
    EXPECT_EQ(delaunayEngine.vertexCount, 5);
}

TEST(LoadFaceBoundary, OnASphereBothMeridianEndsAtThePoleTakeTheirOwnLongitude) {
    // The octant cap from the equator to the north pole: the pole samples
    // carry the arbitrary longitude a projection of the pole gives (0.5);
    // the correction puts each meridian's pole end on its own meridian.
    EngineScope scope;
    auto* sphere = new exact::UnitSphere();
    SampleFace f(sphere);
    const double half = std::numbers::pi / 2;
    const double quarter = std::numbers::pi / 4;
    f.record.seedCount = 3;
    f.record.seeds[0] = UV(0, half);
    f.record.seeds[1] = UV(exact::kTwoPi / 3, half);
    f.record.seeds[2] = UV(2 * exact::kTwoPi / 3, half);
    const auto at = [&](double u, double v) { return sphere->At(UV(u, v)); };
    RkLoop* loop = f.Loop();
    f.Edge(loop, 1, {at(0, 0), at(quarter, 0), at(half, 0)}, {UV(0, 0), UV(quarter, 0), UV(half, 0)});
    // Three samples ending at the pole: the line of the two before it.
    f.Edge(loop, 1, {at(half, 0), at(half, quarter), at(half, half)}, {UV(half, 0), UV(half, quarter), UV(0.5, half)});
    // Two samples starting at the pole: the other end's longitude.
    f.Edge(loop, 1, {at(0, half), at(0, 0)}, {UV(0.5, half), UV(0, 0)});
    ASSERT_EQ(f.Load(), 0);
    const std::vector<MeshVertex*> ring = LoopVertices(*f.record.loops);
    ASSERT_EQ(ring.size(), 6u);
    const double expected[6][2] = {{0, 0}, {quarter, 0}, {half, 0}, {half, quarter}, {half, half}, {0, half}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(ring[i]->u, expected[i][0], 1e-15) << i;
        EXPECT_NEAR(ring[i]->v, expected[i][1], 1e-15) << i;
        EXPECT_EQ(IsSingularVertex(ring[i]), i >= 4) << i;
    }
    // Both pole vertices stand on the pole, and the group matched: no seed
    // vertex was added.
    EXPECT_NEAR(ring[4]->z, 1.0, 1e-7);
    EXPECT_NEAR(ring[5]->z, 1.0, 1e-7);
    EXPECT_EQ(delaunayEngine.vertexCount, 6);
}

TEST(LoadFaceBoundary, AnUnmatchedPoleGroupGivesThreeSingularVertices) {
    EngineScope scope;
    SampleFace f(new RkgPlane());
    f.record.seedCount = 3;
    f.record.seeds[0] = UV(5, 5);
    f.record.seeds[1] = UV(6, 5);
    f.record.seeds[2] = UV(7, 5);
    RkLoop* loop = f.Loop();
    f.Edge(loop, 1, {P(0, 0), P(1, 0), P(1, 1)}, {UV(0, 0), UV(1, 0), UV(1, 1)});
    f.Edge(loop, 1, {P(1, 1), P(0, 0)}, {UV(1, 1), UV(0, 0)});
    ASSERT_EQ(f.Load(), 0);
    const std::vector<MeshVertex*> all = meshtest::LiveVertices();
    ASSERT_EQ(all.size(), 6u);
    for (int i = 3; i < 6; ++i) {
        EXPECT_TRUE(IsSingularVertex(all[i]));
        EXPECT_DOUBLE_EQ(all[i]->x, 5.0);
        EXPECT_DOUBLE_EQ(all[i]->y, 5.0);
        EXPECT_DOUBLE_EQ(all[i]->u, 5.0 + (i - 3));
    }
}

// ---- Periodic axes ---------------------------------------------------------------------

struct PeriodicCase {
    const char* name;
    std::vector<double> us;
    bool keepsPeriodic;
    std::vector<double> expectedUs;
};

TEST(ResolvePeriodicAxes, KeepsOnlyTheAxesTheFaceWrapsAround) {
    const PeriodicCase cases[] = {
        {"no jump", {10, 60, 120, 60}, false, {10, 60, 120, 60}},
        {"high side only", {0, 300, 330, 300}, false, {360, 300, 330, 300}},
        {"low side only", {0, 30, 60, 30}, false, {0, 30, 60, 30}},
        {"wraps across", {350, 10, 10, 350}, true, {350, 10, 10, 350}},
    };
    for (const PeriodicCase& c : cases) {
        EngineScope scope;
        auto* cylinder = new RkgCylinder(RkgAxis2Placement(), 1.0);
        SampleFace f(cylinder);
        RkLoop* loop = f.Loop();
        std::vector<Point3> points;
        std::vector<Point2> uvs;
        for (std::size_t i = 0; i < c.us.size(); ++i) {
            const double v = i < 2 ? 0.0 : 1.0;
            const double a = c.us[i] * std::numbers::pi / 180.0;
            points.push_back(Point3(std::cos(a), std::sin(a), v));
            uvs.push_back(UV(c.us[i], v));
        }
        points.push_back(points[0]);
        uvs.push_back(uvs[0]);
        // Two coedges: a loop of one coedge without curves is singular.
        f.Edge(loop, 1, {points.begin(), points.begin() + 3}, {uvs.begin(), uvs.begin() + 3});
        f.Edge(loop, 1, {points.begin() + 2, points.end()}, {uvs.begin() + 2, uvs.end()});
        ASSERT_EQ(f.Load(), 0) << c.name;
        ASSERT_NE(f.record.loops, nullptr) << c.name;
        DelaunayEngineState& e = delaunayEngine;
        e.uPeriodic = 1;
        e.uPeriod = 360.0;
        ResolvePeriodicAxes(f.record);
        EXPECT_EQ(e.uPeriodic != 0, c.keepsPeriodic) << c.name;
        const std::vector<MeshVertex*> ring = LoopVertices(*f.record.loops);
        ASSERT_EQ(ring.size(), c.expectedUs.size()) << c.name;
        double lo = 1e300;
        double hi = -1e300;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            EXPECT_DOUBLE_EQ(ring[i]->u, c.expectedUs[i]) << c.name << " " << i;
            lo = std::fmin(lo, ring[i]->u);
            hi = std::fmax(hi, ring[i]->u);
        }
        if (std::string(c.name) == "high side only") {
            EXPECT_DOUBLE_EQ(e.uMin, lo);
            EXPECT_DOUBLE_EQ(e.uMax, hi);
        }
    }
}

// ---- Near boundary and the grid ----------------------------------------------------------

TEST(SeedDomainGrid, AddsInteriorPointsAwayFromTheBoundary) {
    EngineScope scope;
    SampleFace f(new RkgPlane());
    RkLoop* loop = f.Loop();
    f.Edge(loop, 1, {P(0, 0), P(10, 0), P(10, 10)}, {UV(0, 0), UV(10, 0), UV(10, 10)});
    f.Edge(loop, 1, {P(10, 10), P(0, 10), P(0, 0)}, {UV(10, 10), UV(0, 10), UV(0, 0)});
    ASSERT_EQ(f.Load(), 0);
    EXPECT_TRUE(IsNearBoundary(f.record, P(5, 0.5), 0.6));
    EXPECT_FALSE(IsNearBoundary(f.record, P(5, 0.5), 0.5));
    // The closing segment (0, 10) -> (0, 0) counts too.
    EXPECT_TRUE(IsNearBoundary(f.record, P(0.2, 5), 0.3));
    const std::uint32_t before = f.pool->Coordinates.size;
    ASSERT_EQ(SeedDomainGrid(f.record, f.pool, 0.25), 0);
    // i, j in 0..9 at steps of 1: rows and columns 0 lie on the boundary.
    EXPECT_EQ(delaunayEngine.vertexCount, 4 + 81);
    EXPECT_EQ(f.pool->Coordinates.size, before + 81 * 3);
    // The grid covers the box's lower-left corner and stops a step short of
    // its upper sides.
    for (MeshVertex* v : meshtest::LiveVertices()) {
        if (v->number > 4) {
            EXPECT_GE(v->u, 1.0);
            EXPECT_LE(v->u, 9.0);
            EXPECT_GE(v->v, 1.0);
            EXPECT_LE(v->v, 9.0);
            EXPECT_EQ(LoopNext(v), nullptr);
        }
    }
}

}  // namespace
