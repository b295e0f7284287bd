// The refinement mesh of whole B-rep data: shared edge samples, face
// records, sewing, loop stripes and the driver, on small solids.

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string_view>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <memory>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#include "support/TopologyBuilders.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "triangulation/refinement/MeshFaceFallback.h"
#include "triangulation/refinement/RefinementFaceRecords.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RefinementSewing.h"
#include "triangulation/refinement/RkRefinementMesh.h"
#include "triangulation/refinement/RefineSurfaceMesh.h"
#include "triangulation/stripes/RefinementFaceContext.h"
#include "triangulation/face/RkTessAlloc.h"
#include "triangulation/face/SettleFaceOrientations.h"
#include "tessellation/containers/RkStripe.h"
#include "triangulation/TriangulationFaultHooks.h"

namespace {

using namespace palvex::test;

constexpr double kDistance = 0.01;
const double kAngle = 40.0 * std::numbers::pi / 180.0;

std::uintptr_t Key(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

Point3 PoolPoint(const RkPoolOfPoints& pool, std::uint32_t index) {
    const float* c = pool.Coordinates.data + index;
    return Point3(c[0], c[1], c[2]);
}

// A state over the data with the refinement mesh's bounds, edges sampled.
struct Sampled {
    explicit Sampled(const BrepPtr& data, double distance = kDistance) : state(1 << 16), pool(new RkNormalizedPoolOfPoints) {
        RkGraphicParameters parameters;
        state.Initialize(data, pool, distance, kAngle, 10.0, parameters);
        status = state.SampleEdges();
    }
    const EdgeSampleList* ListOf(const EdgePtr& edge) const {
        std::uintptr_t value = 0;
        return state.edgeSampleLists.Lookup(Key(edge.GetPointer()), value)
                   ? reinterpret_cast<const EdgeSampleList*>(value)
                   : nullptr;
    }
    RefinementMeshState state;
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool;
    std::int32_t status = 0;
};

SolidFixture CubeWithVertices(bool withUVCurves = false) {
    SolidFixture cube = UnitCube(withUVCurves);
    EXPECT_EQ(cube.data->BuildVertices(), 0);
    return cube;
}

SolidFixture CylinderWithVertices() {
    SolidFixture cylinder = ClosedCylinder();
    EXPECT_EQ(cylinder.data->BuildVertices(), 0);
    return cylinder;
}

// One plane face bounded by one coedge (along it) on the curve.
BrepPtr SingleCoEdgeFace(RkgCurve* curve, std::uint8_t orientationUV = 2, RkgCurve* curveUV = nullptr) {
    const EdgePtr edge(new RkEdge(curve, Interval()));
    const CoEdgePtr coedge(new RkCoEdge(1, nullptr, curveUV, orientationUV, edge));
    const FacePtr face(new RkFace(Plane().GetPointer()));
    face->AddLoop(Loop({coedge}, 1));
    return Brep(ContextPtr(new RkTopoContext), {face});
}

TEST(RefinementEdgeSampling, StraightEdgesKeepTheirEndsAndCornersArePooledOnce) {
    const SolidFixture cube = CubeWithVertices();
    Sampled s(cube.data);
    ASSERT_EQ(s.status, 0);
    for (const EdgePtr& edge : cube.edges) {
        const EdgeSampleList* list = s.ListOf(edge);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count, 2u);
        // Projection fills the UVs later: no UV curve, no UVs yet.
        EXPECT_EQ(list->uvA, nullptr);
        EXPECT_EQ(list->uvB, nullptr);
        EXPECT_EQ(list->modified, 0);
    }
    EXPECT_EQ(s.pool->Coordinates.size, 8u * 3u);
}

// A rim between a disc and a cylinder is cut into the equal steps its bound
// needs, not halved from the whole circle (which lands on 32 at 0.01): the
// unit circle keeps 0.01 from 23 steps on, 22 would sag past it.
TEST(RefinementEdgeSampling, AFullCircleBetweenADiscAndACylinderTakesTheEqualStepsItsBoundNeeds) {
    const SolidFixture cylinder = CylinderWithVertices();
    Sampled s(cylinder.data);
    ASSERT_EQ(s.status, 0);
    for (const EdgePtr& edge : {cylinder.edges[0], cylinder.edges[2]}) {
        const EdgeSampleList* list = s.ListOf(edge);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count, 24u);
        const std::uint32_t steps = list->count - 1;
        // Closed: both ends are the one vertex.
        EXPECT_EQ(list->poolIndices[0], list->poolIndices[steps]);
        for (std::uint32_t k = 0; k < steps; ++k) {
            const Point3 a = PoolPoint(*s.pool, list->poolIndices[k]);
            const Point3 b = PoolPoint(*s.pool, list->poolIndices[k + 1]);
            const double angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
            EXPECT_NEAR(angle * 180.0 / std::numbers::pi, 360.0 / steps, 1e-4) << k;
            EXPECT_LE(1.0 - std::hypot((a.x + b.x) / 2, (a.y + b.y) / 2), kDistance) << k;
        }
        EXPECT_GT(1.0 - std::cos(std::numbers::pi / (steps - 1)), kDistance);
    }
}

// The sphere's seam is the half meridian from -90 to 90 degrees on a circle
// whose own interval is [0, 360]: it is sampled along that arc from pole to
// pole, each chord within the bound, not halved without end between the
// south pole and the circle's start.
TEST(RefinementEdgeSampling, AnEdgeBeyondItsPeriodicCurvesIntervalIsSampledOnItsOwnArc) {
    SolidFixture sphere = UnitSphere();
    ASSERT_EQ(sphere.data->BuildVertices(), 0);
    Sampled s(sphere.data);
    ASSERT_EQ(s.status, 0);
    const EdgeSampleList* list = s.ListOf(sphere.edges[0]);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->count, 3u);
    EXPECT_LT(list->count, 200u);
    EXPECT_EQ(s.pool->Coordinates.size, 3u * list->count) << "every pooled point is a sample of the seam";
    const Point3 south = PoolPoint(*s.pool, list->poolIndices[0]);
    const Point3 north = PoolPoint(*s.pool, list->poolIndices[list->count - 1]);
    EXPECT_NEAR(south.z, -1.0, 1e-6);
    EXPECT_NEAR(north.z, 1.0, 1e-6);
    double previousZ = -2.0;
    for (std::uint32_t k = 0; k < list->count; ++k) {
        const Point3 p = PoolPoint(*s.pool, list->poolIndices[k]);
        // On the half meridian through (1, 0, 0), rising.
        EXPECT_NEAR(p.y, 0.0, 1e-6) << k;
        EXPECT_GE(p.x, -1e-6) << k;
        EXPECT_GT(p.z, previousZ) << k;
        previousZ = p.z;
        if (k + 1 < list->count) {
            const Point3 q = PoolPoint(*s.pool, list->poolIndices[k + 1]);
            EXPECT_LE(1.0 - std::hypot((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2), kDistance) << k;
        }
    }
}

TEST(RefinementEdgeSampling, ASecondEdgeAtAVertexReusesItsPoolIndexAndUVs) {
    const SolidFixture cube = CubeWithVertices(true);
    Sampled s(cube.data);
    ASSERT_EQ(s.status, 0);
    // Around the first face's loop: each coedge's end sample is the next
    // one's start sample, pool index and UV on the face alike.
    const RkLoop& loop = *cube.faces[0]->Loops().data[0];
    const std::uint32_t n = loop.CoEdges().size;
    for (std::uint32_t k = 0; k < n; ++k) {
        const RkCoEdge& a = *loop.CoEdges().data[k];
        const RkCoEdge& b = *loop.CoEdges().data[(k + 1) % n];
        const EdgeSampleList* la = s.ListOf(a.Edge());
        const EdgeSampleList* lb = s.ListOf(b.Edge());
        ASSERT_NE(la, nullptr);
        ASSERT_NE(lb, nullptr);
        const std::uint32_t endA = a.GetOrientationWithLoop() == 1 ? la->count - 1 : 0;
        const std::uint32_t startB = b.GetOrientationWithLoop() == 1 ? 0 : lb->count - 1;
        EXPECT_EQ(la->poolIndices[endA], lb->poolIndices[startB]) << k;
        const Point2* uvA = la->surfaceA == loop.GetSurface() ? la->uvA : la->uvB;
        const Point2* uvB = lb->surfaceA == loop.GetSurface() ? lb->uvA : lb->uvB;
        if (uvA != nullptr && uvB != nullptr) {
            EXPECT_EQ(uvA[endA].x, uvB[startB].x) << k;
            EXPECT_EQ(uvA[endA].y, uvB[startB].y) << k;
        }
    }
    EXPECT_EQ(s.pool->Coordinates.size, 8u * 3u);
}

TEST(RefinementEdgeSampling, FailuresKeepWhatWasSampled) {
    // More than 5000 nodes: -1, and the list holds the full table.
    {
        const SolidFixture cylinder = CylinderWithVertices();
        Sampled s(cylinder.data, 1e-9);
        EXPECT_EQ(s.status, -1);
        const EdgeSampleList* list = s.ListOf(cylinder.edges[0]);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count, EdgeSampler::kNodeCapacity);
        // Stored in edge order: the angle grows along the list.
        double last = -1.0;
        for (std::uint32_t k = 1; k + 1 < list->count; ++k) {
            const Point3 p = PoolPoint(*s.pool, list->poolIndices[k]);
            double angle = std::atan2(p.y, p.x);
            if (angle < 0) {
                angle += 2 * std::numbers::pi;
            }
            ASSERT_GT(angle, last) << k;
            last = angle;
        }
    }
    // A UV curve of unknown orientation cannot be evaluated.
    {
        const BrepPtr data = SingleCoEdgeFace(Line3d().GetPointer(), 2, SegmentUV().GetPointer());
        Sampled s(data);
        EXPECT_EQ(s.status, -1);
    }
}

TEST(RefinementEdgeSampling, ATangentBreakStopsRefiningAtTheBodyTolerance) {
    // Two unit legs at a right angle: the turn never becomes small, so each
    // leg halves until it is shorter than the tolerance (0.001). A body
    // without tolerance stops at the distance bound's ten-thousandth.
    RkgArray<Point3> points;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(1, 0, 0));
    points.Append(Point3(1, 1, 0));
    CurvePtr kink;
    ASSERT_EQ(MakePolyline(points, 3, kink), 0);
    for (const auto& [tolerance, shortest, count] : {std::tuple{0.001, 0.001, 23u}, {0.0, 1e-4 * kDistance, 43u}}) {
        const BrepPtr data = SingleCoEdgeFace(kink.GetPointer());
        data->TopoContext()->SetTolerance(tolerance);
        Sampled s(data);
        EXPECT_EQ(s.status, 0) << tolerance;
        const EdgeSampleList* list = s.ListOf(RkgCountedPtr<RkEdge>(
            data->GetFace(0)->Loops().data[0]->CoEdges().data[0]->Edge().GetPointer()));
        ASSERT_NE(list, nullptr);
        const double bound = 2 * std::ceil(std::log2(1.0 / shortest)) + 3;
        EXPECT_EQ(list->count, count) << tolerance;
        EXPECT_LE(list->count, bound) << tolerance;
        // The corner itself is a sample, its nearest neighbours within the
        // tolerance of it.
        bool corner = false;
        for (std::uint32_t k = 0; k < list->count; ++k) {
            const Point3 p = PoolPoint(*s.pool, list->poolIndices[k]);
            corner = corner || (p.x == 1.0 && p.y == 0.0);
        }
        EXPECT_TRUE(corner) << tolerance;
    }
}

// A boundary point's UV starts from the previous one; a foot found there
// that lies farther than the bound is not taken, the global projection is.
// The cylinder face is bounded by chords through its axis: from the UV of
// A (u = 0), the local projection of B, diametrically opposite, stays at
// u = 0, two units away (the squared distance's gradient vanishes there).
TEST(RefinementFaceRecords, AFarNearProjectionIsRedoneGlobally) {
    RkgAxis2Placement frame;
    SurfacePtr surface;
    ASSERT_EQ(MakeCylinder(frame, 1.0, surface), 0);
    const Point3 corners[4] = {Point3(1, 0, 0), Point3(-1, 0, 0), Point3(-1, 0, 1), Point3(1, 0, 1)};
    std::vector<EdgePtr> edges;
    std::vector<CoEdgePtr> coedges;
    for (int k = 0; k < 4; ++k) {
        edges.push_back(EdgePtr(new RkEdge(Segment(corners[k], corners[(k + 1) % 4], 3).GetPointer(), Interval())));
        coedges.push_back(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edges.back())));
    }
    const FacePtr face(new RkFace(surface.GetPointer()));
    face->AddLoop(Loop({coedges[0], coedges[1], coedges[2], coedges[3]}, 1));
    const BrepPtr data = Brep(ContextPtr(new RkTopoContext), {face});
    ASSERT_EQ(data->BuildVertices(), 0);
    Sampled s(data);
    ASSERT_EQ(s.status, 0);
    ASSERT_EQ(s.state.BuildFaceRecords(), 0);
    ASSERT_NE(s.state.faceRecords, nullptr);
    const EdgeSampleList* chord = s.ListOf(edges[0]);
    ASSERT_NE(chord, nullptr);
    ASSERT_EQ(chord->count, 2u);
    const Point2* uvs = chord->uvA != nullptr ? chord->uvA : chord->uvB;
    ASSERT_NE(uvs, nullptr);
    // u runs over one turn of the domain, A on its seam.
    const Box2 domain = surface->GetDomain();
    const double turn = domain.max.x - domain.min.x;
    EXPECT_NEAR(std::fmod(uvs[0].x - domain.min.x + turn, turn), 0.0, 1e-9);
    EXPECT_NEAR(uvs[1].x, domain.min.x + 0.5 * turn, 1e-9) << "B's foot, not A's";
    EXPECT_NEAR(uvs[1].y, 0.0, 1e-9);
}

// On B-spline patches a loop's first point is found by a local search from
// the nearest corner (or centre) of the face's domain, not the global one:
// every boundary UV, first points included, is the global foot of its point.
TEST(RefinementFaceRecords, PatchBoundaryUVsAreTheGlobalFeet) {
    const SolidFixture grid = SquareGrid(3, true);
    ASSERT_EQ(SettleRefinementTopology(*grid.data), 0);
    Sampled s(grid.data);
    ASSERT_EQ(s.status, 0);
    ASSERT_EQ(s.state.BuildFaceRecords(), 0);
    const double scale = s.state.brepData->GetScale();
    std::uint32_t checked = 0;
    for (const FacePtr& face : grid.faces) {
        const RkgSurface& surface = *face->Surface();
        for (std::uint32_t l = 0; l < face->Loops().size; ++l) {
            const RkLoop& loop = *face->Loops().data[l];
            for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                const EdgePtr edge = loop.CoEdges().data[c]->Edge();
                const EdgeSampleList* list = s.ListOf(edge);
                ASSERT_NE(list, nullptr);
                const Point2* uvs = list->surfaceA == &surface ? list->uvA : list->uvB;
                ASSERT_NE(uvs, nullptr);
                for (std::uint32_t i = 0; i < list->count; ++i) {
                    const Point3 p = PoolPoint(*s.pool, list->poolIndices[i]);
                    Point2 global;
                    ASSERT_EQ(surface.ProjectPoint(Point3(p.x / scale, p.y / scale, p.z / scale), global, 0), 0);
                    EXPECT_NEAR(uvs[i].x, global.x, 1e-9) << "face " << face.GetPointer() << " sample " << i;
                    EXPECT_NEAR(uvs[i].y, global.y, 1e-9) << "face " << face.GetPointer() << " sample " << i;
                    checked += 1;
                }
            }
        }
    }
    EXPECT_GE(checked, 9u * 4u * 2u);
}

TEST(RefinementFaceRecords, DomainsFollowClosureAndSeamEdgesUseBothSides) {
    const SolidFixture cylinder = CylinderWithVertices();
    Sampled s(cylinder.data);
    ASSERT_EQ(s.state.BuildFaceRecords(), 0);
    std::vector<const RefinementFaceRecord*> records;
    for (const RefinementFaceRecord* r = s.state.faceRecords; r != nullptr; r = r->next) {
        records.push_back(r);
    }
    ASSERT_EQ(records.size(), 3u);
    // Lateral face: closed in u, the full u range; v from 0 to 2 enlarged by
    // a tenth on each side.
    const RefinementFaceRecord& lateral = *records[0];
    EXPECT_EQ(lateral.face, cylinder.faces[0].GetPointer());
    EXPECT_EQ(lateral.closedU, 1);
    EXPECT_EQ(lateral.closedV, 0);
    const Box2 surfaceDomain = lateral.face->Surface()->GetDomain();
    EXPECT_EQ(lateral.domain.min.x, surfaceDomain.min.x);
    EXPECT_EQ(lateral.domain.max.x, surfaceDomain.max.x);
    EXPECT_NEAR(lateral.domain.min.y, -0.2, 1e-9);
    EXPECT_NEAR(lateral.domain.max.y, 2.2, 1e-9);
    // A disc on a plane: the box of its rim's samples grows by 10% on every
    // side (the planes' u and v run along x and y, or y and x).
    for (std::size_t i = 1; i < 3; ++i) {
        const RefinementFaceRecord& disc = *records[i];
        EXPECT_EQ(disc.closedU, 0);
        EXPECT_EQ(disc.closedV, 0);
        const EdgeSampleList* rim = s.ListOf(cylinder.edges[i == 1 ? 2 : 0]);
        ASSERT_NE(rim, nullptr);
        Box2 box(Point2(1e9, 1e9), Point2(-1e9, -1e9));
        for (std::uint32_t k = 0; k < rim->count; ++k) {
            const Point3 p = PoolPoint(*s.pool, rim->poolIndices[k]);
            box.min = Point2(std::fmin(box.min.x, p.x), std::fmin(box.min.y, p.y));
            box.max = Point2(std::fmax(box.max.x, p.x), std::fmax(box.max.y, p.y));
        }
        const double gx = 0.1 * (box.max.x - box.min.x);
        const double gy = 0.1 * (box.max.y - box.min.y);
        const bool swapped = std::fabs(disc.domain.min.x - (box.min.x - gx)) > 1e-6;
        EXPECT_NEAR(disc.domain.min.x, swapped ? box.min.y - gy : box.min.x - gx, 1e-6) << i;
        EXPECT_NEAR(disc.domain.max.x, swapped ? box.max.y + gy : box.max.x + gx, 1e-6) << i;
        EXPECT_NEAR(disc.domain.min.y, swapped ? box.min.x - gx : box.min.y - gy, 1e-6) << i;
        EXPECT_NEAR(disc.domain.max.y, swapped ? box.max.x + gx : box.max.y + gy, 1e-6) << i;
    }
    // The seam edge, used both ways by the lateral face: one UV array each.
    const EdgeSampleList* seam = s.ListOf(cylinder.edges[1]);
    ASSERT_NE(seam, nullptr);
    ASSERT_NE(seam->uvA, nullptr);
    ASSERT_NE(seam->uvB, nullptr);
    EXPECT_EQ(seam->surfaceA, seam->surfaceB);
    // A point on the seam continues the boundary on the side it came from:
    // the bottom circle closes at the period, so the two seam sides are a
    // period apart.
    const double period = lateral.face->Surface()->GetPeriod(1);
    for (std::uint32_t k = 0; k < seam->count; ++k) {
        EXPECT_NEAR(std::fabs(seam->uvA[k].x - seam->uvB[k].x), period, 1e-9) << k;
        EXPECT_DOUBLE_EQ(seam->uvA[k].y, seam->uvB[k].y) << k;
    }
    const EdgeSampleList* bottom = s.ListOf(cylinder.edges[0]);
    EXPECT_NEAR(bottom->uvA[0].x, surfaceDomain.min.x, 1e-9);
    EXPECT_NEAR(bottom->uvA[bottom->count - 1].x, surfaceDomain.max.x, 1e-9);
    // Every boundary UV lies on its face's surface at its pool point.
    for (const RefinementFaceRecord* r : records) {
        for (std::uint32_t l = 0; l < r->face->Loops().size; ++l) {
            const RkLoop& loop = *r->face->Loops().data[l];
            for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                const RkCoEdge& coedge = *loop.CoEdges().data[c];
                const EdgeSampleList* list = s.ListOf(coedge.Edge());
                const bool forward = (coedge.GetOrientationWithLoop() == 1) !=
                                     ((r->sameSense == 1) != (loop.GetOrientationWithSurface() == 1));
                const Point2* uv = forward ? list->uvA : list->uvB;
                ASSERT_NE(uv, nullptr);
                for (std::uint32_t k = 0; k < list->count; ++k) {
                    Point3 p;
                    ASSERT_EQ(r->face->Surface()->EvaluatePoint(uv[k], p), 0);
                    const Point3 q = PoolPoint(*s.pool, list->poolIndices[k]);
                    EXPECT_NEAR(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z), 0.0, 1e-5);
                }
            }
        }
    }
}

TEST(RefinementFaceRecords, SingularCornersGetTheirSeeds) {
    RkgAxis2Placement frame;
    SurfacePtr sphere;
    const SurfacePtr plane = Plane();
    ASSERT_EQ(MakeSphere(frame, 1.0, sphere), 0);
    const struct {
        RkgSurface* surface;
        std::uint32_t seeds;
    } cases[] = {{sphere.GetPointer(), 6}, {plane.GetPointer(), 0}};
    for (const auto& c : cases) {
        const FacePtr face(new RkFace(c.surface));
        RefinementArena arena(1024);
        RefinementFaceRecord record;
        record.face = face.GetPointer();
        record.arena = &arena;
        SeedSingularCorners(record);
        EXPECT_EQ(record.seedCount, c.seeds);
        const Box2 d = c.surface->GetDomain();
        for (std::uint32_t i = 0; i < record.seedCount; ++i) {
            Point3 p, pole;
            ASSERT_EQ(c.surface->EvaluatePoint(record.seeds[i], p), 0);
            ASSERT_EQ(c.surface->EvaluatePoint(record.seeds[i < 3 ? 0 : 3], pole), 0);
            // The seeds of a pole group all evaluate to the pole.
            EXPECT_NEAR(std::hypot(p.x - pole.x, p.y - pole.y, p.z - pole.z), 0.0, 1e-9) << i;
            EXPECT_TRUE(record.seeds[i].x >= d.min.x && record.seeds[i].x <= d.max.x);
        }
    }
}

// One plane face with one loop of one coedge whose edge has a list of the
// given samples; the coedge has a neighbour so that it is sewn.
struct SewingFace {
    explicit SewingFace(const std::vector<Point3>& points, const std::vector<std::uint8_t>& markers)
        : arena(1 << 14), pool(new RkNormalizedPoolOfPoints), results(new RkArrayOfTessData) {
        results->SetPoolOfPoints(pool.GetPointer());
        edge = EdgePtr(new RkEdge(Line3d().GetPointer(), Interval()));
        coedge = CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge));
        other = CoEdgePtr(new RkCoEdge(0, nullptr, nullptr, 2, edge));
        coedge->AddNeighbour(other.GetPointer());
        face = FacePtr(new RkFace(Plane().GetPointer()));
        face->AddLoop(Loop({coedge}, 1));
        list.count = static_cast<std::uint32_t>(points.size());
        list.poolIndices = arena.AllocateArray<std::uint32_t>(list.count);
        list.uvA = arena.AllocateArray<Point2>(list.count);
        list.insertMarkers = arena.AllocateArray<std::uint8_t>(list.count);
        for (std::uint32_t k = 0; k < list.count; ++k) {
            list.poolIndices[k] = pool->AddPoint3d(points[k]);
            list.uvA[k] = Point2(points[k].x, points[k].y);
            list.insertMarkers[k] = markers[k];
        }
        list.ownerRecord = &owner;
        edgeMap[Key(edge.GetPointer())] = Key(&list);
        record.face = face.GetPointer();
        record.sameSense = 1;
        record.tolerance = 1e-3;
        record.result = new RkSolidFaceTessData(pool.GetPointer(), 1, 0xFFFF, 0xFFFF);
        apex = pool->AddPoint3d(Point3(0.5, 1.0, 0.0));
    }
    ~SewingFace() { record.ReleaseResult(); }
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        TriangleIndices t;
        const std::uint32_t p[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            t.corners[i].point = p[i];
            t.corners[i].normal = pool->AddNormal(0, 0, 1);
        }
        record.result->triangles.Append(t);
    }
    double WindingZ(const TriangleIndices& t) const {
        const Point3 a = PoolPoint(*pool, t.corners[0].point), b = PoolPoint(*pool, t.corners[1].point),
                     c = PoolPoint(*pool, t.corners[2].point);
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    }
    RefinementArena arena;
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool;
    RkgCountedPtr<RkArrayOfTessData> results;
    EdgePtr edge;
    CoEdgePtr coedge, other;
    FacePtr face;
    EdgeSampleList list;
    RefinementFaceRecord record, owner;
    RkMapPtrToPtr edgeMap{10};
    std::uint32_t apex = 0;
};

TEST(RefinementSewing, InsertedPointsFanTheSpanningTriangleInItsWinding) {
    const struct {
        std::vector<Point3> points;
        std::vector<std::uint8_t> markers;
        bool reversed;
        std::uint32_t triangles;
    } cases[] = {
        {{{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}, {0, 1, 0}, false, 2},
        {{{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}, {0, 1, 0}, true, 2},
        {{{0, 0, 0}, {0.25, 0, 0}, {0.5, 0, 0}, {0.75, 0, 0}, {1, 0, 0}}, {0, 1, 1, 1, 0}, false, 4},
    };
    for (const auto& c : cases) {
        SewingFace f(c.points, c.markers);
        const std::uint32_t a = f.list.poolIndices[0], b = f.list.poolIndices[f.list.count - 1];
        // The apex first, so that the triangle has to be turned.
        if (c.reversed) {
            f.AddTriangle(f.apex, b, a);
        } else {
            f.AddTriangle(f.apex, a, b);
        }
        const double winding = f.WindingZ(f.record.result->triangles.data[0]);
        SewRefinedEdges(&f.record, f.edgeMap, f.results);
        const RkgArray<TriangleIndices>& tris = f.record.result->triangles;
        ASSERT_EQ(tris.size, c.triangles);
        double area = 0.0;
        for (std::uint32_t t = 0; t < tris.size; ++t) {
            EXPECT_GT(f.WindingZ(tris.data[t]) * winding, 0.0) << t;
            area += f.WindingZ(tris.data[t]);
            EXPECT_EQ(tris.data[t].corners[2].point, f.apex);
            for (const PointNormalIndex& corner : tris.data[t].corners) {
                // Every corner normal is a unit normal of the plane.
                const float* n = f.pool->NormalCoordinates.data + corner.normal;
                EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-6);
            }
        }
        EXPECT_NEAR(area, winding, 1e-9);
        // Every sample is now a corner, each inner one shared by two triangles.
        for (std::uint32_t k = 1; k + 1 < f.list.count; ++k) {
            int uses = 0;
            for (std::uint32_t t = 0; t < tris.size; ++t) {
                for (const PointNormalIndex& corner : tris.data[t].corners) {
                    uses += corner.point == f.list.poolIndices[k];
                }
            }
            EXPECT_EQ(uses, 2) << k;
        }
    }
}

TEST(RefinementSewing, NearMissEndsSnapAndTheOwnerIsNeverSewn) {
    {
        SewingFace f({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}, {0, 1, 0});
        const std::uint32_t nearA = f.pool->AddPoint3d(Point3(0.0, 0.0004, 0.0));
        f.AddTriangle(nearA, f.list.poolIndices[2], f.apex);
        SewRefinedEdges(&f.record, f.edgeMap, f.results);
        ASSERT_EQ(f.record.result->triangles.size, 2u);
        EXPECT_EQ(f.record.result->triangles.data[0].corners[0].point, f.list.poolIndices[0]);
    }
    {
        SewingFace f({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}, {0, 1, 0});
        const std::uint32_t farA = f.pool->AddPoint3d(Point3(0.0, 0.01, 0.0));
        f.AddTriangle(farA, f.list.poolIndices[2], f.apex);
        SewRefinedEdges(&f.record, f.edgeMap, f.results);
        EXPECT_EQ(f.record.result->triangles.size, 1u);
        EXPECT_EQ(f.record.result->triangles.data[0].corners[0].point, farA);
    }
    {
        SewingFace f({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}, {0, 1, 0});
        f.list.ownerRecord = &f.record;
        f.AddTriangle(f.list.poolIndices[0], f.list.poolIndices[2], f.apex);
        SewRefinedEdges(&f.record, f.edgeMap, f.results);
        EXPECT_EQ(f.record.result->triangles.size, 1u);
    }
}

TEST(RefinementSewing, WithoutThisSidesUVTheNewCornerTakesTheFacetNormal) {
    SewingFace f({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}, {0, 1, 0});
    f.list.uvA = nullptr;
    f.AddTriangle(f.list.poolIndices[0], f.list.poolIndices[2], f.apex);
    const std::uint32_t before = f.pool->NormalCoordinates.size;
    SewRefinedEdges(&f.record, f.edgeMap, f.results);
    ASSERT_EQ(f.record.result->triangles.size, 2u);
    const std::uint32_t n = f.record.result->triangles.data[0].corners[1].normal;
    // A new normal, not some other face's normal 0.
    EXPECT_GE(n, before);
    EXPECT_NEAR(f.pool->NormalCoordinates.data[n + 2], 1.0, 1e-6);
}

TEST(RefinementLoopStripes, EveryLoopGetsItsStripesAndFlag) {
    const SolidFixture cylinder = CylinderWithVertices();
    Sampled s(cylinder.data);
    ASSERT_EQ(s.state.BuildFaceRecords(), 0);
    RefinementFaceRecord& lateral = *s.state.faceRecords;
    EXPECT_EQ(WriteFaceLoopStripes(lateral, s.state.edgeSampleLists), -1);
    // A second loop on the lateral face: its top circle again.
    const CoEdgePtr extra(new RkCoEdge(1, nullptr, nullptr, 2, cylinder.edges[2]));
    cylinder.faces[0]->AddLoop(Loop({extra}, 1));
    lateral.result = new RkSolidFaceTessData(s.pool.GetPointer(), 1, 0xFFFF, 0xFFFF);
    ASSERT_EQ(WriteFaceLoopStripes(lateral, s.state.edgeSampleLists), 0);
    const RkSolidFaceTessData& t = *lateral.result;
    ASSERT_EQ(t.loopStripes.size, 2u);
    ASSERT_EQ(t.loopFlags.size, 2u);
    EXPECT_EQ(t.loopFlags.data[0], 1);
    EXPECT_EQ(t.loopFlags.data[1], 1);
    ASSERT_EQ(t.loopStripes.data[0].stripes.size, 4u);
    ASSERT_EQ(t.loopStripes.data[1].stripes.size, 1u);
    // The top circle runs against its coedge in the first loop: from its end.
    const EdgeSampleList* top = s.ListOf(cylinder.edges[2]);
    const RkStripe& reversed = *t.loopStripes.data[0].stripes.data[2];
    const RkStripe& along = *t.loopStripes.data[1].stripes.data[0];
    ASSERT_EQ(reversed.pointIndices.size, top->count);
    for (std::uint32_t k = 0; k < top->count; ++k) {
        EXPECT_EQ(reversed.pointIndices.data[k], top->poolIndices[top->count - 1 - k]);
        EXPECT_EQ(along.pointIndices.data[k], top->poolIndices[k]);
    }
}

using IndexPairUses = std::map<std::pair<std::uint32_t, std::uint32_t>, int>;

// How often each undirected point pair of the faces' triangles is used;
// false when a face has no tessellation (it leaves a hole).
bool CountIndexPairs(const std::vector<const RkSolidFaceTessData*>& faces, IndexPairUses& uses) {
    for (const RkSolidFaceTessData* f : faces) {
        if (f == nullptr) {
            return false;
        }
        for (std::uint32_t t = 0; t < f->triangles.size; ++t) {
            for (int i = 0; i < 3; ++i) {
                const std::uint32_t a = f->triangles.data[t].corners[i].point;
                const std::uint32_t b = f->triangles.data[t].corners[(i + 1) % 3].point;
                uses[{std::min(a, b), std::max(a, b)}] += 1;
            }
        }
    }
    return true;
}

// Every undirected point pair of the triangles is used exactly twice.
bool EveryIndexPairTwice(const std::vector<const RkSolidFaceTessData*>& faces) {
    IndexPairUses uses;
    if (!CountIndexPairs(faces, uses)) {
        return false;
    }
    for (const auto& [pair, count] : uses) {
        if (count != 2) {
            return false;
        }
    }
    return !uses.empty();
}

struct MeshRun {
    explicit MeshRun(const BrepPtr& data, double distance = kDistance, double angle = kAngle)
        : mesh(1 << 16), pool(new RkNormalizedPoolOfPoints), results(new RkArrayOfTessData) {
        results->SetPoolOfPoints(pool.GetPointer());
        RkGraphicParameters parameters;
        mesh.Initialize(data, pool, distance, angle, 10.0, parameters);
        mesh.SampleEdges();
        mesh.BuildFaceRecords();
    }
    std::vector<const RkSolidFaceTessData*> Faces() const {
        std::vector<const RkSolidFaceTessData*> out;
        for (std::uint32_t i = 0; i < results->Items.size; ++i) {
            out.push_back(static_cast<const RkSolidFaceTessData*>(results->Items.data[i].GetPointer()));
        }
        return out;
    }
    // The run with the faults on face `faceIndex` in force, cleared after it.
    std::int32_t RunFailing(std::uint32_t faceIndex, bool failRefinement, bool failFallback) {
        palvex::detail::RefinementMeshFaults faults;
        faults.faceIndex = faceIndex;
        faults.failRefinement = failRefinement;
        faults.failFallback = failFallback;
        palvex::detail::SetRefinementMeshFaults(faults);
        const std::int32_t status = mesh.Run(results, 0);
        palvex::detail::SetRefinementMeshFaults(palvex::detail::RefinementMeshFaults());
        return status;
    }
    RkRefinementMesh mesh;
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool;
    RkgCountedPtr<RkArrayOfTessData> results;
};

TEST(RkRefinementMesh, TheCubeMeshesWatertightOnItsEightCorners) {
    const SolidFixture cube = CubeWithVertices();
    MeshRun run(cube.data);
    ASSERT_EQ(run.mesh.Run(run.results, 0), 0);
    const auto faces = run.Faces();
    ASSERT_EQ(faces.size(), 6u);
    std::uint32_t triangles = 0;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        ASSERT_NE(faces[i], nullptr) << i;
        EXPECT_EQ(faces[i]->pool.GetPointer(), run.pool.GetPointer());
        triangles += faces[i]->triangles.size;
        // The face's loop as stripes on the shared points.
        ASSERT_EQ(faces[i]->loopStripes.size, 1u);
        EXPECT_EQ(faces[i]->loopStripes.data[0].stripes.size, 4u);
        // Triangle normals point out of the cube, away from its centre.
        for (std::uint32_t t = 0; t < faces[i]->triangles.size; ++t) {
            for (const PointNormalIndex& c : faces[i]->triangles.data[t].corners) {
                const Point3 p = PoolPoint(*run.pool, c.point);
                const float* n = run.pool->NormalCoordinates.data + c.normal;
                EXPECT_GT((p.x - 0.5) * n[0] + (p.y - 0.5) * n[1] + (p.z - 0.5) * n[2], 0.0);
            }
        }
    }
    EXPECT_EQ(triangles, 12u);
    EXPECT_EQ(run.pool->Coordinates.size, 8u * 3u);
    EXPECT_EQ(run.pool->NormalCoordinates.size, 24u * 3u);
    EXPECT_TRUE(EveryIndexPairTwice(faces));
}

TEST(RkRefinementMesh, RunsWithoutFacesOrResultsAddNothing) {
    {
        MeshRun run(Brep(ContextPtr(new RkTopoContext), std::initializer_list<FacePtr>{}));
        EXPECT_EQ(run.mesh.Run(run.results, 0), 0);
        EXPECT_EQ(run.results->Items.size, 0u);
    }
    {
        const SolidFixture cube = CubeWithVertices();
        MeshRun run(cube.data);
        EXPECT_EQ(run.mesh.Run(RkgCountedPtr<RkArrayOfTessData>(), 0), 0);
        // The corners, nothing of a face output.
        EXPECT_EQ(run.pool->NormalCoordinates.size, 0u);
    }
    RkRefinementMesh empty;
    EXPECT_EQ(empty.SampleEdges(), -1);
    EXPECT_EQ(empty.Run(RkgCountedPtr<RkArrayOfTessData>(), 0), -1);
}

TEST(RkRefinementMesh, AFaceLeftWithoutResultKeepsANullSlotAndFailsTheRun) {
    // Results already hold an entry: faces go after it, by face index.
    const struct {
        bool abandon;
        bool failRefinement;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        const SolidFixture cube = CubeWithVertices();
        if (c.abandon) {
            // A face without surface gets no record.
            cube.faces[2]->SetSurface(RkgCountedPtr<RkgSurface>());
        }
        MeshRun run(cube.data);
        run.results->Items.Append(RkgCountedPtr<RkTessData>(
            new RkSolidFaceTessData(run.pool.GetPointer(), 1, 0xFFFF, 0xFFFF)));
        const std::int32_t status = run.RunFailing(2, c.failRefinement, c.failRefinement);
        EXPECT_NE(status, 0);
        ASSERT_EQ(run.results->Items.size, 7u);
        for (std::uint32_t i = 1; i < 7; ++i) {
            EXPECT_EQ(run.results->Items.data[i].IsNull(), i == 3) << i;
        }
        // The context is lent only inside a fallback.
        EXPECT_EQ(CurrentCoEdgeSamples(), nullptr);
        EXPECT_EQ(CurrentFaceRecord(), nullptr);
        EXPECT_EQ(CurrentPool(), nullptr);
        EXPECT_EQ(CurrentEdgeSampleLists(), nullptr);
        EXPECT_EQ(CurrentEdgeRemap(), nullptr);
        EXPECT_EQ(CurrentPointRemap(), nullptr);
    }
}

TEST(RkRefinementMesh, APassOneRemeshOnlyTouchesFacesWithAChangedSharedEdge) {
    const SolidFixture cube = CubeWithVertices();
    MeshRun run(cube.data);
    RefinementMeshState& state = *run.mesh.GetState();
    RefinementFaceRecord* first = state.faceRecords;
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(FaceNeedsRemesh(*first, state.edgeSampleLists));
    // A list changed by a neighbour marks both faces on that edge.
    const RkCoEdge& coedge = *first->face->Loops().data[0]->CoEdges().data[0];
    std::uintptr_t value = 0;
    ASSERT_TRUE(state.edgeSampleLists.Lookup(Key(coedge.Edge().GetPointer()), value));
    EdgeSampleList& list = *reinterpret_cast<EdgeSampleList*>(value);
    list.modified = 1;
    int marked = 0;
    for (RefinementFaceRecord* r = state.faceRecords; r != nullptr; r = r->next) {
        marked += FaceNeedsRemesh(*r, state.edgeSampleLists) ? 1 : 0;
    }
    EXPECT_EQ(marked, 2);
    // The face that changed it is not meshed again for its own change.
    list.ownerRecord = first;
    marked = 0;
    for (RefinementFaceRecord* r = state.faceRecords; r != nullptr; r = r->next) {
        const bool remesh = FaceNeedsRemesh(*r, state.edgeSampleLists);
        marked += remesh ? 1 : 0;
        EXPECT_FALSE(remesh && r == first);
    }
    EXPECT_EQ(marked, 1);
}

}  // namespace

#include "support/SessionTest.h"
#include "geometry/RkBrepModel.h"
#include "tessellation/RkGraphicParameters.h"

namespace {

using palvex::test::SessionTest;

class RefinementFallback : public SessionTest {};

// The cube with one face's refinement forced to fail; the run and the
// corner count before it.
struct FallbackCube {
    explicit FallbackCube(std::uint32_t faceIndex, bool failFallback = false) : cube(CubeWithVertices()), run(cube.data) {
        corners = run.pool->Coordinates.size;
        status = run.RunFailing(faceIndex, true, failFallback);
    }
    SolidFixture cube;
    MeshRun run;
    std::uint32_t corners = 0;
    std::int32_t status = -2;
};

TEST_F(RefinementFallback, AFaceFallsBackOntoTheSharedPointsAndTheSolidStaysClosed) {
    for (std::uint32_t faceIndex : {0u, 3u, 5u}) {
        FallbackCube f(faceIndex);
        ASSERT_EQ(f.status, 0) << faceIndex;
        const auto faces = f.run.Faces();
        ASSERT_EQ(faces.size(), 6u);
        const RkSolidFaceTessData* fallen = faces[faceIndex];
        ASSERT_NE(fallen, nullptr);
        ASSERT_GT(fallen->triangles.size, 0u);
        EXPECT_EQ(fallen->pool.GetPointer(), f.run.pool.GetPointer());
        // Its corners are the cube's shared corners or points it added on
        // its own plane; its normals index the shared pool.
        for (std::uint32_t t = 0; t < fallen->triangles.size; ++t) {
            for (const PointNormalIndex& c : fallen->triangles.data[t].corners) {
                ASSERT_LT(c.point + 2, f.run.pool->Coordinates.size);
                ASSERT_LT(c.normal + 2, f.run.pool->NormalCoordinates.size);
                const Point3 p = PoolPoint(*f.run.pool, c.point);
                Point2 uv;
                Point3 q;
                const RkgSurface& plane = *f.cube.faces[faceIndex]->Surface();
                ASSERT_EQ(plane.ProjectPoint(p, uv, 0), 0);
                ASSERT_EQ(plane.EvaluatePoint(uv, q), 0);
                EXPECT_NEAR(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z), 0.0, 1e-5);
            }
        }
        // The loop stripes the run writes are on the shared edge samples.
        ASSERT_EQ(fallen->loopStripes.size, 1u);
        for (std::uint32_t k = 0; k < fallen->loopStripes.data[0].stripes.size; ++k) {
            const RkStripe& stripe = *fallen->loopStripes.data[0].stripes.data[k];
            for (std::uint32_t i = 0; i < stripe.pointIndices.size; ++i) {
                EXPECT_LT(stripe.pointIndices.data[i], f.corners) << k;
            }
        }
        // Face 0 holds the origin, the shared pool's point 0: it is mapped,
        // not appended again.
        if (faceIndex == 0) {
            bool touchesZero = false;
            for (std::uint32_t t = 0; t < fallen->triangles.size; ++t) {
                for (const PointNormalIndex& c : fallen->triangles.data[t].corners) {
                    touchesZero = touchesZero || c.point == 0;
                }
            }
            EXPECT_TRUE(touchesZero);
        }
        EXPECT_TRUE(EveryIndexPairTwice(faces)) << faceIndex;
        EXPECT_EQ(CurrentFaceRecord(), nullptr);
        EXPECT_EQ(CurrentCoEdgeSamples(), nullptr);
    }
}

TEST_F(RefinementFallback, AFailedFallbackLeavesTheFacesSlotNull) {
    FallbackCube f(4, true);
    EXPECT_NE(f.status, 0);
    const auto faces = f.run.Faces();
    ASSERT_EQ(faces.size(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(faces[i] == nullptr, i == 4) << i;
    }
}

TEST_F(RefinementFallback, CoEdgeSamplesFollowTheCoEdgeWithCurveParameters) {
    const SolidFixture cylinder = CylinderWithVertices();
    Sampled s(cylinder.data);
    ASSERT_EQ(s.state.BuildFaceRecords(), 0);
    RefinementFaceRecord& lateral = *s.state.faceRecords;
    RkMapPtrToPtr coedges(10);
    ASSERT_EQ(BuildCoEdgeSamples(lateral, s.state.edgeSampleLists, s.pool, coedges), 0);
    const RkLoop& loop = *lateral.face->Loops().data[0];
    ASSERT_EQ(coedges.GetCount(), loop.CoEdges().size);
    for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
        const RkCoEdge& coedge = *loop.CoEdges().data[c];
        std::uintptr_t value = 0;
        ASSERT_TRUE(coedges.Lookup(Key(&coedge), value));
        const auto& samples = *reinterpret_cast<const RkgArray<RkTessSamplePoint>*>(value);
        const EdgeSampleList* list = s.ListOf(coedge.Edge());
        ASSERT_EQ(samples.size, list->count) << c;
        const RkgCurve& curve = *coedge.Edge()->Curve();
        Interval range;
        coedge.Edge()->GetInterval(range);
        const bool along = coedge.GetOrientationWithLoop() == 1;
        for (std::uint32_t k = 0; k < samples.size; ++k) {
            const RkTessSamplePoint& sample = samples.data[k];
            EXPECT_EQ(sample.poolIndex, RkTessSamplePoint::kNoPoolIndex);
            // In the coedge's direction, each at its curve parameter.
            const Point3 q = PoolPoint(*s.pool, list->poolIndices[along ? k : list->count - 1 - k]);
            EXPECT_NEAR(std::hypot(sample.point.x - q.x, sample.point.y - q.y, sample.point.z - q.z), 0.0, 1e-6);
            Point3 onCurve;
            ASSERT_EQ(curve.EvaluatePoint(sample.parameter, nullptr, 0, onCurve), 0);
            EXPECT_NEAR(std::hypot(onCurve.x - q.x, onCurve.y - q.y, onCurve.z - q.z), 0.0, 1e-5) << c << " " << k;
            EXPECT_NE(sample.uv.x, RkTessSamplePoint::kNoUV);
        }
        // The ends take the interval's ends, in the coedge's direction.
        EXPECT_EQ(samples.data[0].parameter, along ? range.min : range.max) << c;
        EXPECT_EQ(samples.data[samples.size - 1].parameter, along ? range.max : range.min) << c;
    }
    // A second call frees and replaces the arrays.
    ASSERT_EQ(BuildCoEdgeSamples(lateral, s.state.edgeSampleLists, s.pool, coedges), 0);
    EXPECT_EQ(coedges.GetCount(), loop.CoEdges().size);
    RkgArray<std::uintptr_t> arrays;
    coedges.GetValues(arrays);
    for (std::uint32_t i = 0; i < arrays.size; ++i) {
        delete reinterpret_cast<RkgArray<RkTessSamplePoint>*>(arrays.data[i]);
    }
}

}  // namespace

namespace {

TEST_F(RefinementFallback, TheCylinderMeshesWatertightOverSharedPoints) {
    const SolidFixture cylinder = CylinderWithVertices();
    MeshRun run(cylinder.data);
    ASSERT_EQ(run.mesh.Run(run.results, 0), 0);
    const auto faces = run.Faces();
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_TRUE(EveryIndexPairTwice(faces));
    // Every face's points lie on its own surface.
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const RkgSurface& surface = *cylinder.faces[i]->Surface();
        for (std::uint32_t t = 0; t < faces[i]->triangles.size; ++t) {
            for (const PointNormalIndex& c : faces[i]->triangles.data[t].corners) {
                const Point3 p = PoolPoint(*run.pool, c.point);
                Point2 uv;
                Point3 q;
                ASSERT_EQ(surface.ProjectPoint(p, uv, 0), 0);
                ASSERT_EQ(surface.EvaluatePoint(uv, q), 0);
                EXPECT_LT(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z), 1e-5) << i;
            }
        }
    }
}

}  // namespace
namespace {

// The largest distance of a triangle centroid from the surface, and the
// smallest angle of the triangles without a collapsed edge (a pole's).
void MeasureAgainstSurface(const RkSolidFaceTessData& face, const RkPoolOfPoints& pool, const RkgSurface& surface,
                           double& deviation, double& smallestAngle, bool edgeMidpoints = true) {
    deviation = 0.0;
    smallestAngle = 180.0;
    for (std::uint32_t t = 0; t < face.triangles.size; ++t) {
        Point3 p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = PoolPoint(pool, face.triangles.data[t].corners[k].point);
        }
        // The centroid and the edge midpoints: an edge across the curvature
        // sags more than the centroid.
        const Point3 probes[4] = {
            Point3((p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3, (p[0].z + p[1].z + p[2].z) / 3),
            Point3((p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2, (p[0].z + p[1].z) / 2),
            Point3((p[1].x + p[2].x) / 2, (p[1].y + p[2].y) / 2, (p[1].z + p[2].z) / 2),
            Point3((p[2].x + p[0].x) / 2, (p[2].y + p[0].y) / 2, (p[2].z + p[0].z) / 2)};
        for (const Point3& c : edgeMidpoints ? std::span<const Point3>(probes) : std::span<const Point3>(probes, 1)) {
            Point2 uv;
            Point3 q;
            ASSERT_EQ(surface.ProjectPoint(c, uv, 0), 0);
            ASSERT_EQ(surface.EvaluatePoint(uv, q), 0);
            deviation = std::fmax(deviation, std::hypot(c.x - q.x, c.y - q.y, c.z - q.z));
        }
        double shortest = 1e300;
        double angle = 180.0;
        for (int k = 0; k < 3; ++k) {
            const Point3 a = p[k], b = p[(k + 1) % 3], d = p[(k + 2) % 3];
            const Point3 u(b.x - a.x, b.y - a.y, b.z - a.z), v(d.x - a.x, d.y - a.y, d.z - a.z);
            const double lu = std::hypot(u.x, u.y, u.z), lv = std::hypot(v.x, v.y, v.z);
            shortest = std::fmin(shortest, lu);
            const double cosine = (u.x * v.x + u.y * v.y + u.z * v.z) / (lu * lv);
            angle = std::fmin(angle, std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) * 180.0 / std::numbers::pi);
        }
        if (shortest > 1e-6) {
            smallestAngle = std::fmin(smallestAngle, angle);
        }
    }
}

// The cylinder's lateral face falls back; when its first attempt (on the
// shared samples) triangulates nothing, the second samples the loops
// itself: the seam then gains the point the fill pass put on it, which the
// shared samples (its two ends) lack, and the solid still closes.
TEST_F(RefinementFallback, AFirstAttemptWithoutTrianglesLeadsToOneWithoutPrescribedSamples) {
    for (const bool firstFails : {false, true}) {
        const SolidFixture cylinder = CylinderWithVertices();
        MeshRun run(cylinder.data);
        const EdgeSampleList* seam = nullptr;
        for (const EdgePtr& edge : cylinder.edges) {
            std::uintptr_t value = 0;
            ASSERT_TRUE(run.mesh.GetState()->edgeSampleLists.Lookup(Key(edge.GetPointer()), value));
            if (reinterpret_cast<const EdgeSampleList*>(value)->count == 2) {
                seam = reinterpret_cast<const EdgeSampleList*>(value);
            }
        }
        ASSERT_NE(seam, nullptr);
        const RkEdge* seamEdge = nullptr;
        for (const EdgePtr& edge : cylinder.edges) {
            std::uintptr_t value = 0;
            (void)run.mesh.GetState()->edgeSampleLists.Lookup(Key(edge.GetPointer()), value);
            seamEdge = reinterpret_cast<const EdgeSampleList*>(value) == seam ? edge.GetPointer() : seamEdge;
        }
        palvex::detail::RefinementMeshFaults faults;
        faults.faceIndex = 0;
        faults.failRefinement = true;
        palvex::detail::SetRefinementMeshFaults(faults);
        palvex::detail::SetFaceFaultCountdown(firstFails ? 1 : 0);
        const std::int32_t status = run.mesh.Run(run.results, 0);
        palvex::detail::SetFaceFaultCountdown(0);
        palvex::detail::SetRefinementMeshFaults(palvex::detail::RefinementMeshFaults());
        ASSERT_EQ(status, 0) << firstFails;
        EXPECT_EQ(run.mesh.GetState()->fallbackFaces, 1u) << firstFails;
        EXPECT_TRUE(EveryIndexPairTwice(run.Faces())) << firstFails;
        std::uintptr_t value = 0;
        ASSERT_TRUE(run.mesh.GetState()->edgeSampleLists.Lookup(Key(seamEdge), value));
        const auto* after = reinterpret_cast<const EdgeSampleList*>(value);
        EXPECT_EQ(after->count > 2, firstFails);
        EXPECT_EQ(after->modified != 0, firstFails);
        EXPECT_EQ(after->insertMarkers != nullptr, firstFails);
    }
}

// The torus's stripe polygon holds both seam loops as the four sides of its
// domain, the loops' coedges alternating: each coedge still finds its own
// side, so the fallback maps the boundary onto the shared seam samples and
// the torus closes over them within the bound.
TEST_F(RefinementFallback, TheTorusFallsBackOntoItsSharedSeamSamples) {
    SolidFixture torus = Torus(2.0, 0.5);
    ASSERT_EQ(torus.data->BuildVertices(), 0);
    MeshRun run(torus.data);
    const std::uint32_t seamPoints = run.pool->Coordinates.size / 3;
    const std::int32_t status = run.RunFailing(0, true, false);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(run.mesh.GetState()->fallbackFaces, 1u);
    const auto faces = run.Faces();
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_NE(faces[0], nullptr);
    EXPECT_TRUE(EveryIndexPairTwice(faces)) << "closed over the seams";
    // The seam samples are the shared ones: no triangle names a second
    // point at a seam sample's place.
    std::map<std::tuple<float, float, float>, std::uint32_t> at;
    for (std::uint32_t t = 0; t < faces[0]->triangles.size; ++t) {
        for (const PointNormalIndex& c : faces[0]->triangles.data[t].corners) {
            const float* xyz = run.pool->Coordinates.data + c.point;
            const auto [entry, fresh] = at.emplace(std::make_tuple(xyz[0], xyz[1], xyz[2]), c.point);
            EXPECT_EQ(entry->second, c.point) << "two pool points at one place";
            (void)fresh;
        }
    }
    EXPECT_GT(seamPoints, 0u);
    double deviation = 0.0, smallestAngle = 0.0;
    MeasureAgainstSurface(*faces[0], *run.pool, *torus.faces[0]->Surface(), deviation, smallestAngle);
    EXPECT_LT(deviation, kDistance);
}

// A fallen-back face is meshed in its body's terms: with granularity 0 the
// chord height is the bound, not a fresh context's granularity (0.001),
// which on the torus, curved both ways, misses a bound of 0.001; and it is
// the bound itself, no finer: the face gets what the stripe road alone
// gives at that bound.
TEST_F(RefinementFallback, AFallenBackFaceKeepsItsBodysGranularity) {
    constexpr double kFine = 0.001;
    SurfacePtr torus;
    ASSERT_EQ(MakeTorus(RkgAxis2Placement(), 2.0, 0.5, torus), 0);
    const FacePtr face(new RkFace(torus.GetPointer()));
    const ContextPtr context(new RkTopoContext);
    context->SetContextParameters(0.0, 0.0, 0.0, 1.0);
    MeshRun run(Brep(context, {face}), kFine);
    const std::int32_t status = run.RunFailing(0, true, false);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(run.mesh.GetState()->fallbackFaces, 1u);
    const auto faces = run.Faces();
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_NE(faces[0], nullptr);
    double deviation = 0.0, smallestAngle = 0.0;
    MeasureAgainstSurface(*faces[0], *run.pool, *torus, deviation, smallestAngle);
    EXPECT_LT(deviation, kFine);

    RkBrepModel* made = nullptr;
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(Brep(context, {FacePtr(new RkFace(torus.GetPointer()))}).GetPointer(), 0,
                                              made),
              0);
    const RkgCountedPtr<RkBrepModel> model(made);
    RkGraphicParameters stripe;
    stripe.ChordHeight = kFine;
    stripe.Options = RkGraphicParameters::kFirstPass | RkGraphicParameters::kSecondPass;
    ASSERT_EQ(model->GetTessellation(stripe), 0);
    ASSERT_EQ(stripe.Results->Items.size, 1u);
    auto* alone = static_cast<RkSolidFaceTessData*>(stripe.Results->Items.data[0].GetPointer());
    ASSERT_NE(alone, nullptr);
    ASSERT_EQ(alone->Triangulate(torus.GetPointer(), 0), 0);
    ASSERT_GT(alone->triangles.size, 0u);
    EXPECT_LE(faces[0]->triangles.size, alone->triangles.size + alone->triangles.size / 10)
        << "stripe road alone: " << alone->triangles.size;
}

TEST_F(RefinementFallback, LooplessFacesAreMeshedAsTheyAre) {
    RkgAxis2Placement frame;
    SurfacePtr sphere, cylinder, torus, cone;
    ASSERT_EQ(MakeSphere(frame, 1.0, sphere), 0);
    ASSERT_EQ(MakeCylinder(frame, 0.5, cylinder), 0);
    ASSERT_EQ(MakeTorus(frame, 2.0, 0.5, torus), 0);
    ASSERT_EQ(MakeCone(frame, 1.0, -0.4636476090008061, cone), 0);
    // Sphere and torus close on themselves and are refined within the
    // bounds; the cylinder and the cone are rebuilt with boundary loops on
    // their UV boxes. There the cylinder refines in the plane of its chord
    // metric; the cone's refinement (seeded at its apex, measured in space)
    // still fails, and only the fallback meshes it. The sphere, seeded at
    // its poles, is measured in space and holds the smallest angle there.
    const struct {
        const char* name;
        RkgSurface* surface;
        bool rebuilt;
        bool refined;
        bool inSpace;
    } cases[] = {{"sphere", sphere.GetPointer(), false, true, true},
                 {"torus", torus.GetPointer(), false, true, false},
                 {"cylinder", cylinder.GetPointer(), true, true, false},
                 {"cone", cone.GetPointer(), true, false, true}};
    // A body may come without tolerance (0): the pole's own points still
    // coincide and the refinement still ends.
    for (const auto& c : cases) {
        for (const auto& [fallbackFails, tolerance] : {std::pair{false, 0.001}, {true, 0.001}, {false, 0.0}, {true, 0.0}}) {
            const FacePtr face(new RkFace(c.surface));
            const ContextPtr context(new RkTopoContext);
            context->SetTolerance(tolerance);
            const BrepPtr data = Brep(context, {face});
            MeshRun run(data);
            const RkBrepData* const held = run.mesh.GetState()->brepData.GetPointer();
            if (!c.rebuilt) {
                EXPECT_EQ(held, data.GetPointer()) << c.name << " tolerance " << tolerance;
            } else {
                // The rebuilt data: the one face, now bounded by one loop.
                ASSERT_NE(held, data.GetPointer()) << c.name << " tolerance " << tolerance;
                ASSERT_EQ(held->FaceCount(), 1u);
                EXPECT_EQ(held->GetFace(0)->Loops().size, 1u) << c.name;
            }
            const std::int32_t status = run.RunFailing(0, false, fallbackFails);
            const auto faces = run.Faces();
            ASSERT_EQ(faces.size(), 1u);
            const bool meshed = c.refined || !fallbackFails;
            EXPECT_EQ(status == 0, meshed) << c.name << fallbackFails << " tolerance " << tolerance;
            ASSERT_EQ(faces[0] != nullptr, meshed) << c.name << fallbackFails << " tolerance " << tolerance;
            EXPECT_EQ(run.mesh.GetState()->fallbackFaces, meshed && !c.refined ? 1u : 0u) << c.name << " tolerance " << tolerance;
            if (!meshed) {
                continue;
            }
            // The fallback meets the distance bound too (filled, at the
            // bound), though not the angle. The cone's box runs through its
            // apex and the fallback's rows cross it there, so only its
            // centroids hold the bound.
            double deviation = 0.0, smallestAngle = 0.0;
            MeasureAgainstSurface(*faces[0], *run.pool, *c.surface, deviation, smallestAngle,
                                  std::string_view(c.name) != "cone");
            EXPECT_LT(deviation, kDistance) << c.name << " tolerance " << tolerance;
            if (c.refined) {
                // No zero-area triangle; the smallest angle holds in space
                // only where the face is measured there.
                EXPECT_GT(smallestAngle, c.inSpace ? 10.0 - 1e-9 : 0.0) << c.name << " tolerance " << tolerance;
                EXPECT_GT(faces[0]->triangles.size, c.inSpace ? 100u : 20u) << c.name << " tolerance " << tolerance;
            }
        }
    }
}

}  // namespace

namespace {

TEST(RefinementFaceRecords, AConeApexAtADomainCornerGivesThreeSeeds) {
    RkgAxis2Placement frame;
    SurfacePtr cone;
    ASSERT_EQ(MakeCone(frame, 1.0, std::numbers::pi / 4, cone), 0);
    // The apex's v from two points of one generatrix: the radius is linear
    // in v.
    Box2 domain = cone->GetDomain();
    Point3 p0, p1;
    ASSERT_EQ(cone->EvaluatePoint(Point2(domain.min.x, 0.0), p0), 0);
    ASSERT_EQ(cone->EvaluatePoint(Point2(domain.min.x, 1.0), p1), 0);
    const double r0 = std::hypot(p0.x, p0.y), r1 = std::hypot(p1.x, p1.y);
    ASSERT_NE(r0, r1);
    const double apex = r0 / (r0 - r1);
    domain.min.y = std::fmin(apex, apex + 1.0 * (r1 > r0 ? 1 : -1));
    domain.max.y = std::fmax(apex, apex + 1.0 * (r1 > r0 ? 1 : -1));
    ASSERT_EQ(cone->SetDomain(domain), 0);
    const FacePtr face(new RkFace(cone.GetPointer()));
    RefinementFaceRecord record;
    record.face = face.GetPointer();
    SeedSingularCorners(record);
    ASSERT_EQ(record.seedCount, 3u);
    Point3 pole;
    ASSERT_EQ(cone->EvaluatePoint(record.seeds[0], pole), 0);
    for (std::uint32_t i = 0; i < 3; ++i) {
        Point3 p;
        ASSERT_EQ(cone->EvaluatePoint(record.seeds[i], p), 0);
        EXPECT_NEAR(std::hypot(p.x - pole.x, p.y - pole.y, p.z - pole.z), 0.0, 1e-9) << i;
    }
    // The two further seeds sit a third and two thirds along the collapsed
    // side, at the apex's v.
    EXPECT_NEAR(record.seeds[1].y, record.seeds[0].y, 1e-12);
    EXPECT_NEAR(record.seeds[1].x, domain.min.x + (domain.max.x - domain.min.x) / 3.0, 1e-9);
    EXPECT_NEAR(record.seeds[2].x, domain.min.x + 2.0 * (domain.max.x - domain.min.x) / 3.0, 1e-9);
}

}  // namespace

#include "ExactSurfaces.h"
#include "base/RkSourceForRkg.h"
#include "base/attributes/RkAttributeAccess.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"

namespace {

using exact::IdentifiedPlane;

// Two faces meeting along an intersection curve of their planes z = 0.5
// (identifier 11) and y = 0.5 (identifier 12), one coedge each.
struct TwoSurfaceEdge {
    TwoSurfaceEdge(bool curveFirstIsHorizontal) {
        horizontal = IdentifiedPlane(Point3(0, 0, 0.5), Point3(1, 0, 0), Point3(0, 1, 0), 11);
        // Its UV is (z, x), so that the two sides' UVs differ.
        vertical = IdentifiedPlane(Point3(0, 0.5, 0), Point3(0, 0, 1), Point3(1, 0, 0), 12);
        RkgArray<RkgSpineRecord> records;
        for (int i = 0; i < 2; ++i) {
            RkgSpineRecord r;
            r.position = Point3(i, 0.5, 0.5);
            r.tangent = Point3(1, 0, 0);
            r.parameter = i;
            records.Append(r);
        }
        RkgSurface* first = curveFirstIsHorizontal ? horizontal.GetPointer() : vertical.GetPointer();
        RkgSurface* second = curveFirstIsHorizontal ? vertical.GetPointer() : horizontal.GetPointer();
        EXPECT_EQ(MakeSpineCurve(first, second, records, spine), 0);
        edge = EdgePtr(new RkEdge(spine.GetPointer(), Interval(0, 1)));
        own = CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge));
        across = CoEdgePtr(new RkCoEdge(0, own.GetPointer(), nullptr, 2, edge));
        ownFace = FacePtr(new RkFace(horizontal.GetPointer()));
        ownFace->AddLoop(Loop({own}, 1));
        otherFace = FacePtr(new RkFace(vertical.GetPointer()));
        otherFace->AddLoop(Loop({across}, 1));
        data = Brep(ContextPtr(new RkTopoContext), {ownFace, otherFace});
    }
    SurfacePtr horizontal, vertical;
    CurvePtr spine;
    EdgePtr edge;
    CoEdgePtr own, across;
    FacePtr ownFace, otherFace;
    BrepPtr data;
};

TEST(RefinementEdgeSampling, AnIntersectionCurveGivesBothSidesTheirUVs) {
    for (const bool firstIsHorizontal : {true, false}) {
        TwoSurfaceEdge e(firstIsHorizontal);
        ASSERT_FALSE(e.spine.IsNull());
        RefinementArena arena(1 << 12);
        RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        EdgeSampler& sampler = *new EdgeSampler();
        sampler.Bind(e.data, pool, &arena, 1e-4, std::cos(kAngle));
        ASSERT_EQ(sampler.BeginCoEdge(e.own.GetPointer(), 1), 0);
        EXPECT_EQ(sampler.surfaceA, e.horizontal.GetPointer());
        EXPECT_EQ(sampler.surfaceB, e.vertical.GetPointer());
        EXPECT_EQ(sampler.uvAFromCurve, 1);
        EXPECT_EQ(sampler.uvBFromCurve, 1);
        EXPECT_EQ(sampler.surfacesSwapped, firstIsHorizontal ? 0 : 1);
        // Each side's UV evaluates to the curve's point on that side's plane.
        EdgeSamplePoint sample;
        ASSERT_EQ(sampler.Evaluate(0.25, sample), 0);
        EXPECT_NEAR(sample.point.x, 0.25, 1e-9);
        Point3 a, b;
        ASSERT_EQ(e.horizontal->EvaluatePoint(sample.uvA, a), 0);
        ASSERT_EQ(e.vertical->EvaluatePoint(sample.uvB, b), 0);
        EXPECT_NEAR(std::hypot(a.x - sample.point.x, a.y - sample.point.y, a.z - sample.point.z), 0.0, 1e-6);
        EXPECT_NEAR(std::hypot(b.x - sample.point.x, b.y - sample.point.y, b.z - sample.point.z), 0.0, 1e-6);
        EXPECT_NEAR(sample.uvA.x, 0.25, 1e-9);
        EXPECT_NEAR(sample.uvB.y, 0.25, 1e-9);
        delete &sampler;
    }
}

// A blend's side as the edge (a two-surface curve through the blend's
// centre spine): the face on one of the spine's planes takes its UVs from
// the spine, in either intersection order of the side; the neighbour on the
// blend gets none from it.
TEST(RefinementEdgeSampling, ABlendSideGivesItsSpinePlanesFaceTheSpinesUVs) {
    for (const std::uint32_t order : {0u, 1u}) {
        for (const bool onWall : {true, false}) {
            // The blend between the floor z = 0 and the wall y = 0, its spine
            // on floorOffset z = 0.5 (uv = (x, y)) and wallOffset y = 0.5
            // from (10, 0.5, 3) (uv = (x - 10, z - 3)).
            const exact::IdentifiedCorner corner;
            ASSERT_TRUE(corner.spine);
            ASSERT_TRUE(corner.blend);
            const SurfacePtr& floorOffset = corner.floorOffset;
            const SurfacePtr& wallOffset = corner.wallOffset;
            const SurfacePtr& blend = corner.blend;
            auto* side = new RkgBoundaryCurve(static_cast<const RkgBlendSurface&>(*blend), 1);
            side->intersectionOrder = order;
            const CurvePtr curve(side);
            const EdgePtr edge(new RkEdge(curve.GetPointer(), curve->GetInterval()));
            const CoEdgePtr own(new RkCoEdge(1, nullptr, nullptr, 2, edge));
            const CoEdgePtr across(new RkCoEdge(0, own.GetPointer(), nullptr, 2, edge));
            const FacePtr ownFace(new RkFace(onWall ? wallOffset.GetPointer() : floorOffset.GetPointer()));
            ownFace->AddLoop(Loop({own}, 1));
            const FacePtr blendFace(new RkFace(blend.GetPointer()));
            blendFace->AddLoop(Loop({across}, 1));
            const BrepPtr data = Brep(ContextPtr(new RkTopoContext), {ownFace, blendFace});
            RefinementArena arena(1 << 12);
            RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
            auto sampler = std::make_unique<EdgeSampler>();
            sampler->Bind(data, pool, &arena, 1e-4, std::cos(kAngle));
            ASSERT_EQ(sampler->BeginCoEdge(own.GetPointer(), 1), 0);
            const std::string name = std::string(onWall ? "wall" : "floor") + " order " + std::to_string(order);
            EXPECT_EQ(sampler->uvAFromCurve, 1) << name;
            EXPECT_EQ(sampler->uvBFromCurve, 0) << name;
            EXPECT_EQ(sampler->surfacesSwapped, onWall == (order == 0) ? 1 : 0) << name;
            for (const double t : {0.0, 0.25, 0.5, 1.0}) {
                EdgeSamplePoint sample;
                ASSERT_EQ(sampler->Evaluate(t, sample), 0) << name;
                EXPECT_NEAR(sample.uvA.x, onWall ? sample.point.x - 10.0 : sample.point.x, 1e-9) << name << " " << t;
                EXPECT_NEAR(sample.uvA.y, onWall ? -2.5 : 0.5, 1e-9) << name << " " << t;
            }
        }
    }
}

// An intersection curve of a blend (identifier 33) and the plane z = 0.25
// (identifier 66), over x in [0.25, 1.75]. The blend joins the floor z = 0
// and the wall y = 0 about the line y = z = 0.5 with radius 0.5, so the
// curve runs at y = 0.5 - sqrt(3) / 4, two thirds of the way across it.
struct BlendPlaneEdge {
    BlendPlaneEdge(const std::function<void(RkgSurface&)>& reparametrize, bool blendFirst, bool onBlend) {
        const SurfacePtr floorOffset = IdentifiedPlane(Point3(0, 0, 0.5), Point3(1, 0, 0), Point3(0, 1, 0), 11);
        const SurfacePtr wallOffset = IdentifiedPlane(Point3(0, 0.5, 0), Point3(1, 0, 0), Point3(0, 0, 1), 22);
        const SurfacePtr floor = IdentifiedPlane(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 44);
        const SurfacePtr wall = IdentifiedPlane(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 55);
        RkgArray<RkgSpineRecord> centreRecords;
        for (int i = 0; i < 3; ++i) {
            RkgSpineRecord r;
            r.position = Point3(i, 0.5, 0.5);
            r.tangent = Point3(1, 0, 0);
            r.parameter = i;
            r.uv[0] = Point2(i, 0.5);
            r.uv[1] = Point2(i, 0.5);
            centreRecords.Append(r);
        }
        EXPECT_EQ(MakeSpineCurve(floorOffset.Get(), wallOffset.Get(), centreRecords, centre), 0);
        EXPECT_EQ(MakeBlendSurface(centre.Get(), floor.Get(), wall.Get(), 0.5, 0.5, blend), 0);
        if (blend.IsNull()) {
            return;
        }
        auto* source = new RkSourceForRkg();
        source->BaseData().Identifiers().CadIdentifier = 33;
        SetPointerAttribute10000(blend.Get(), source);
        reparametrize(*blend);
        plane = IdentifiedPlane(Point3(0, 0, 0.25), Point3(1, 0, 0), Point3(0, 1, 0), 66);
        const double y = 0.5 - std::sqrt(3.0) / 4.0;
        Box2 domain;
        blend->GetDomain(domain);
        RkgArray<RkgSpineRecord> records;
        for (int i = 0; i < 3; ++i) {
            RkgSpineRecord r;
            r.position = Point3(0.25 + 0.75 * i, y, 0.25);
            r.tangent = Point3(1, 0, 0);
            r.parameter = r.position.x;
            // The blend's guess is its foot, in whatever parameters it has.
            std::uint8_t found = 0;
            SurfaceProjectionResult foot;
            EXPECT_EQ(blend->ProjectPointFrom(domain, r.position, Point2((domain.min.x + domain.max.x) / 2, (domain.min.y + domain.max.y) / 2), nullptr, 0, found, foot), 0);
            EXPECT_EQ(found, 1);
            r.uv[blendFirst ? 0 : 1] = foot.uv;
            r.uv[blendFirst ? 1 : 0] = Point2(r.position.x, y);
            records.Append(r);
        }
        EXPECT_EQ(MakeSpineCurve(blendFirst ? blend.Get() : plane.Get(), blendFirst ? plane.Get() : blend.Get(),
                                 records, spine),
                  0);
        edge = EdgePtr(new RkEdge(spine.GetPointer(), Interval(0.25, 1.75)));
        own = CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge));
        across = CoEdgePtr(new RkCoEdge(0, own.GetPointer(), nullptr, 2, edge));
        ownFace = FacePtr(new RkFace(onBlend ? blend.GetPointer() : plane.GetPointer()));
        ownFace->AddLoop(Loop({own}, 1));
        otherFace = FacePtr(new RkFace(onBlend ? plane.GetPointer() : blend.GetPointer()));
        otherFace->AddLoop(Loop({across}, 1));
        data = Brep(ContextPtr(new RkTopoContext), {ownFace, otherFace});
    }
    CurvePtr centre, spine;
    SurfacePtr blend, plane;
    EdgePtr edge;
    CoEdgePtr own, across;
    FacePtr ownFace, otherFace;
    BrepPtr data;
};

// Whatever the blend's parametrisation (reversed v above all, but also a
// reversed u, a rescaled domain, both), each side of a sample takes the UV
// at which its own surface gives the sampled point: the blend's side is the
// blend's caller pair, with the v its reversal or rescaling makes, not the
// blend's implicit pair nor one whose v went through the mapping again. Every
// order of the spine's surfaces and side of the coedge.
TEST(RefinementEdgeSampling, ABlendOnASpineTakesTheUVsItsParametrisationGives) {
    const struct {
        const char* name;
        std::function<void(RkgSurface&)> reparametrize;
        // The blend's v along the curve (implicitly 2/3 of the way across).
        double v;
    } cases[] = {
        {"as made", [](RkgSurface&) {}, 2.0 / 3.0},
        {"v reversed", [](RkgSurface& s) { EXPECT_EQ(s.Reverse(0), 0); }, 1.0 / 3.0},
        {"u reversed", [](RkgSurface& s) { EXPECT_EQ(s.Reverse(1), 0); }, 2.0 / 3.0},
        {"v reversed twice", [](RkgSurface& s) { EXPECT_EQ(s.Reverse(0), 0); EXPECT_EQ(s.Reverse(0), 0); },
         2.0 / 3.0},
        {"rescaled, then v reversed",
         [](RkgSurface& s) {
             EXPECT_EQ(s.SetParameterDomain(Box2(Point2(0, 0), Point2(4, 3))), 0);
             EXPECT_EQ(s.Reverse(0), 0);
         },
         1.0},
    };
    for (const auto& c : cases) {
        for (const bool blendFirst : {true, false}) {
            for (const bool onBlend : {true, false}) {
                const std::string name = std::string(c.name) + (blendFirst ? ", blend first" : ", plane first") +
                                         (onBlend ? ", on the blend" : ", on the plane");
                BlendPlaneEdge e(c.reparametrize, blendFirst, onBlend);
                ASSERT_FALSE(e.spine.IsNull()) << name;
                RefinementArena arena(1 << 12);
                RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
                auto sampler = std::make_unique<EdgeSampler>();
                sampler->Bind(e.data, pool, &arena, 1e-4, std::cos(kAngle));
                ASSERT_EQ(sampler->BeginCoEdge(e.own.GetPointer(), 1), 0) << name;
                ASSERT_EQ(sampler->uvAFromCurve, 1) << name;
                ASSERT_EQ(sampler->uvBFromCurve, 1) << name;
                EXPECT_EQ(sampler->surfacesSwapped, blendFirst == onBlend ? 0 : 1) << name;
                // The coedge is forward: side A is its own face's surface.
                const RkgSurface& surfaceA = onBlend ? *e.blend : *e.plane;
                const RkgSurface& surfaceB = onBlend ? *e.plane : *e.blend;
                for (const double t : {0.0, 0.5, 1.0}) {
                    EdgeSamplePoint sample;
                    ASSERT_EQ(sampler->Evaluate(t, sample), 0) << name << " " << t;
                    EXPECT_NEAR(sample.point.x, 0.25 + 1.5 * t, 1e-9) << name << " " << t;
                    const Point2& onTheBlend = onBlend ? sample.uvA : sample.uvB;
                    EXPECT_NEAR(onTheBlend.y, c.v, 1e-7) << name << " " << t;
                    Point3 a, b;
                    ASSERT_EQ(surfaceA.EvaluatePoint(sample.uvA, a), 0) << name;
                    ASSERT_EQ(surfaceB.EvaluatePoint(sample.uvB, b), 0) << name;
                    EXPECT_LT(std::hypot(a.x - sample.point.x, a.y - sample.point.y, a.z - sample.point.z), 1e-7) << name << " side A at " << t;
                    EXPECT_LT(std::hypot(b.x - sample.point.x, b.y - sample.point.y, b.z - sample.point.z), 1e-7) << name << " side B at " << t;
                }
            }
        }
    }
}

}  // namespace

namespace {

// The distinct pool points of a face's boundary stripes.
std::size_t BoundaryPointCount(const RkSolidFaceTessData& face) {
    std::set<std::uint32_t> seen;
    for (std::uint32_t l = 0; l < face.loopStripes.size; ++l) {
        for (std::uint32_t k = 0; k < face.loopStripes.data[l].stripes.size; ++k) {
            const RkStripe& stripe = *face.loopStripes.data[l].stripes.data[k];
            seen.insert(stripe.pointIndices.data, stripe.pointIndices.data + stripe.pointIndices.size);
        }
    }
    return seen.size();
}

// A seam edge carries both sides of its face, which a periodic axis folds
// onto one UV: the seamed cylinder's lateral face, the sphere and the torus
// refine on their own, without the fallback, within the bounds.
TEST_F(RefinementFallback, SeamedFacesRefineWithoutTheFallbackWithinTheBounds) {
    const struct {
        const char* name;
        SolidFixture solid;
        std::uint32_t faces;
        // A pole seed keeps a pool point of its own, so the sphere closes
        // in space but not over pool indices.
        bool closedOverIndices;
    } cases[] = {{"cylinder", CylinderWithVertices(), 3, true},
                 {"sphere", UnitSphere(), 1, false},
                 {"torus", Torus(2.0, 0.5), 1, true}};
    for (const auto& c : cases) {
        if (c.faces == 1) {
            ASSERT_EQ(c.solid.data->BuildVertices(), 0) << c.name;
        }
    }
    // At a thousandth a sphere's refining point beside its poles falls on a
    // vertex already there; the face must still come out within the bound.
    // The torus there needs some ten thousand points: refined against the
    // distance from the surface itself, not from the surface point at the
    // centroid's UV (which the tube's shear sets aside), it needs no more.
    for (const double bound : {kDistance, 0.001})
    for (const auto& c : cases) {
        if (bound != kDistance && std::string_view(c.name) == "cylinder") {
            continue;
        }
        SCOPED_TRACE(testing::Message() << c.name << " at " << bound);
        MeshRun run(c.solid.data, bound);
        ASSERT_EQ(run.mesh.Run(run.results, 0), 0) << c.name;
        EXPECT_EQ(run.mesh.GetState()->fallbackFaces, 0u) << c.name;
        const auto faces = run.Faces();
        ASSERT_EQ(faces.size(), c.faces) << c.name;
        if (c.closedOverIndices) {
            EXPECT_TRUE(EveryIndexPairTwice(faces)) << c.name;
        }
        // The lateral face, the sphere's or the torus's: face 0.
        ASSERT_NE(faces[0], nullptr) << c.name;
        double deviation = 0.0, smallestAngle = 0.0;
        const RkgSurface& surface = *c.solid.faces[0]->Surface();
        MeasureAgainstSurface(*faces[0], *run.pool, surface, deviation, smallestAngle);
        EXPECT_LE(deviation, faces[0]->coarserThanChordHeight != 0 ? 2 * bound : bound);
        // The sphere, seeded at its poles, is measured in space and keeps
        // the smallest angle there; the cylinder and the torus are measured
        // in the plane of their chord metric and stretch along their flatter
        // direction: no zero-area triangle.
        if (std::string_view(c.name) == "sphere") {
            EXPECT_GE(smallestAngle, 10.0 - 1e-9) << c.name;
        } else {
            EXPECT_GT(smallestAngle, 0.0) << c.name;
        }
        // The cylinder's lateral face is one band from rim to rim, no point
        // inside: a triangle per boundary point. The others need many.
        if (std::string_view(c.name) == "cylinder") {
            EXPECT_EQ(faces[0]->triangles.size, BoundaryPointCount(*faces[0])) << c.name;
        } else {
            EXPECT_GT(faces[0]->triangles.size, 50u) << c.name;
        }
    }
}

}  // namespace

namespace {

// The closed frustum of radii 1 (z = 0) and 0.5 (z = 1) about the z axis:
// the apex (z = 2) is off its lateral face.
SolidFixture ClosedFrustum() {
    SurfacePtr lateralSurface;
    EXPECT_EQ(MakeCone(RkgAxis2Placement(), 1.0, -std::atan(0.5) * 180.0 / std::numbers::pi, lateralSurface), 0);
    SolidFixture frustum = ClosedSolidBetweenCircles(1.0, 0.5, 1.0, lateralSurface);
    EXPECT_EQ(frustum.data->BuildVertices(), 0);
    return frustum;
}

// Every undirected edge, its ends taken by position (a pole seed keeps a
// pool point of its own at the pole), is used by exactly two triangles.
bool EveryPositionPairTwice(const std::vector<const RkSolidFaceTessData*>& faces, const RkPoolOfPoints& pool) {
    using Key = std::tuple<float, float, float>;
    std::map<std::pair<Key, Key>, int> uses;
    for (const RkSolidFaceTessData* f : faces) {
        if (f == nullptr) {
            return false;
        }
        for (std::uint32_t t = 0; t < f->triangles.size; ++t) {
            for (int i = 0; i < 3; ++i) {
                const Point3 a = PoolPoint(pool, f->triangles.data[t].corners[i].point);
                const Point3 b = PoolPoint(pool, f->triangles.data[t].corners[(i + 1) % 3].point);
                Key ka(float(a.x), float(a.y), float(a.z));
                Key kb(float(b.x), float(b.y), float(b.z));
                if (kb < ka) {
                    std::swap(ka, kb);
                }
                uses[{ka, kb}] += 1;
            }
        }
    }
    for (const auto& [pair, count] : uses) {
        if (count != 2) {
            return false;
        }
    }
    return !uses.empty();
}

// Twice the smallest triangle area over the square of its longest edge:
// about the sine of its smallest angle, 0 for a zero-area triangle.
double SmallestAreaRatio(const RkSolidFaceTessData& face, const RkPoolOfPoints& pool) {
    double smallest = 1.0;
    for (std::uint32_t t = 0; t < face.triangles.size; ++t) {
        Point3 p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = PoolPoint(pool, face.triangles.data[t].corners[k].point);
        }
        const Point3 u(p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z);
        const Point3 v(p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z);
        const Point3 w(p[2].x - p[1].x, p[2].y - p[1].y, p[2].z - p[1].z);
        const double cross = std::hypot(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        const double longest = std::fmax(std::fmax(std::hypot(u.x, u.y, u.z), std::hypot(v.x, v.y, v.z)),
                                         std::hypot(w.x, w.y, w.z));
        smallest = std::fmin(smallest, longest > 0.0 ? cross / (longest * longest) : 0.0);
    }
    return smallest;
}

// The refinement road on the closed cylinder and frustum, the sphere and the
// torus at chord heights of a hundredth and a thousandth of their box
// diagonals and 0.5 rad: every triangle of every face within the chord
// height at its centroid and edge midpoints, the solid closed, no zero-area
// triangle, and the curved face (face 0) within a triangle count.
//
// The counts. Of triangles whose corners lie on a face of area A and
// largest normal curvature k and whose centroids keep the chord height h,
// an isotropic mesh needs about N = A k / (2 h (3 sqrt 3 / 4)): the
// equilateral triangle of circumradius sqrt(2 h / k) covers that much. The
// sphere, measured in space, may take twice N (BRepMesh takes about that),
// the torus two and a half. A ruled face is flat along its rulings, where its triangles may run
// rim to rim: the cylinder's, whose rims sample alike, need no interior
// point and take about one triangle per boundary point (a fifth more
// allowed); the frustum's rims sample apart in angle, and rows of interior
// points join them, but still below three quarters of N.
TEST_F(RefinementFallback, CurvedFacesKeepTheChordHeightWatertightWithinTheirTriangleCounts) {
    const double angle = 0.5;
    enum class Bound { PerBoundaryPoint, Isotropic };
    const double pi = std::numbers::pi;
    const struct {
        const char* name;
        std::function<SolidFixture()> make;
        double diagonal;
        double area;
        double curvature;
        Bound kind;
        double factor;
    } cases[] = {
        {"cylinder", [] { return CylinderWithVertices(); }, std::sqrt(12.0), 4.0 * pi, 1.0, Bound::PerBoundaryPoint,
         1.2},
        // Slant 1.118 between radii 1 and 0.5; curvature cos(atan 0.5) / 0.5
        // at the top rim.
        {"frustum", [] { return ClosedFrustum(); }, 3.0, pi * 1.5 * std::sqrt(1.25), 2.0 / std::sqrt(1.25),
         Bound::Isotropic, 0.75},
        {"sphere",
         [] {
             SolidFixture s = UnitSphere();
             EXPECT_EQ(s.data->BuildVertices(), 0);
             return s;
         },
         std::sqrt(12.0), 4.0 * pi, 1.0, Bound::Isotropic, 2.0},
        // Area 4 pi^2 R r, largest curvature 1 / r.
        {"torus",
         [] {
             SolidFixture s = Torus(2.0, 0.5);
             EXPECT_EQ(s.data->BuildVertices(), 0);
             return s;
         },
         std::sqrt(51.0), 4.0 * pi * pi * 2.0 * 0.5, 2.0, Bound::Isotropic, 2.5},
    };
    for (const auto& c : cases) {
        for (const double fraction : {0.01, 0.001}) {
            const double h = fraction * c.diagonal;
            SCOPED_TRACE(testing::Message() << c.name << " at " << h);
            const SolidFixture solid = c.make();
            MeshRun run(solid.data, h, angle);
            ASSERT_EQ(run.mesh.Run(run.results, 0), 0);
            EXPECT_EQ(run.mesh.GetState()->fallbackFaces, 0u);
            const auto faces = run.Faces();
            ASSERT_EQ(faces.size(), solid.faces.size());
            EXPECT_TRUE(EveryPositionPairTwice(faces, *run.pool));
            for (std::size_t i = 0; i < faces.size(); ++i) {
                ASSERT_NE(faces[i], nullptr) << i;
                double deviation = 0.0, smallestAngle = 0.0;
                MeasureAgainstSurface(*faces[i], *run.pool, *solid.faces[i]->Surface(), deviation, smallestAngle);
                EXPECT_LE(deviation, faces[i]->coarserThanChordHeight != 0 ? 2 * h : h) << i;
                EXPECT_GT(SmallestAreaRatio(*faces[i], *run.pool), 1e-6) << i;
            }
            const RkSolidFaceTessData& curved = *faces[0];
            double bound = 0.0;
            if (c.kind == Bound::PerBoundaryPoint) {
                std::map<std::uint32_t, int> seen;
                for (std::uint32_t l = 0; l < curved.loopStripes.size; ++l) {
                    for (std::uint32_t k = 0; k < curved.loopStripes.data[l].stripes.size; ++k) {
                        const RkStripe& stripe = *curved.loopStripes.data[l].stripes.data[k];
                        for (std::uint32_t p = 0; p < stripe.pointIndices.size; ++p) {
                            seen[stripe.pointIndices.data[p]] += 1;
                        }
                    }
                }
                bound = c.factor * static_cast<double>(seen.size());
            } else {
                bound = c.factor * c.area * c.curvature / (2.0 * h * 3.0 * std::sqrt(3.0) / 4.0);
            }
            EXPECT_LE(curved.triangles.size, bound) << "N " << bound / c.factor;
            if (c.kind == Bound::PerBoundaryPoint) {
                // The whole cylinder as BRepMesh meshes it: rims of the n
                // equal steps that keep the chord height and the angle, a
                // band of 2 n triangles between them and discs of n - 2 each
                // (a plane adds no deviation: no interior point), 4 n - 4 in
                // all; a fifth more allowed. Rims halved from the whole
                // circle take up to twice n, and discs refined to the
                // smallest angle many points inside.
                const double n = std::ceil(std::fmax(pi / std::acos(1.0 - h), 2.0 * pi / angle));
                std::size_t total = 0;
                for (std::size_t i = 0; i < faces.size(); ++i) {
                    total += faces[i]->triangles.size;
                    if (i > 0) {
                        EXPECT_EQ(faces[i]->triangles.size + 2, BoundaryPointCount(*faces[i])) << "disc " << i;
                    }
                }
                EXPECT_LE(static_cast<double>(total), 1.2 * (4.0 * n - 4.0)) << "n " << n;
            }
        }
    }
}

}  // namespace

namespace {

struct UVOnlyCell {
    SurfacePtr surface;
    Box2 box;
};

// n x m faces, face (a, b) on its cell's surface over the cell's UV box,
// each bounded by four coedges (counter-clockwise from the box's minimum)
// whose edges have no 3D curve and no vertices: UV segments along the box's
// sides, every sense left unknown as a reader may leave it. Neighbours share
// their edges; with `closedU` the last column's right sides are the first
// column's left sides.
SolidFixture UVOnlyGrid(std::uint32_t n, std::uint32_t m,
                        const std::function<UVOnlyCell(std::uint32_t, std::uint32_t)>& cell, bool closedU) {
    SolidFixture grid;
    ShellPtr shell(new RkShell(0));
    std::vector<CoEdgePtr> below(n);
    std::vector<CoEdgePtr> firstLeft(m);
    for (std::uint32_t b = 0; b < m; ++b) {
        CoEdgePtr leftNeighbour;
        for (std::uint32_t a = 0; a < n; ++a) {
            const UVOnlyCell c = cell(a, b);
            const Point3 corners[4] = {Point3(c.box.min.x, c.box.min.y, 0), Point3(c.box.max.x, c.box.min.y, 0),
                                       Point3(c.box.max.x, c.box.max.y, 0), Point3(c.box.min.x, c.box.max.y, 0)};
            CoEdgePtr neighbours[4] = {below[a], closedU && a + 1 == n && a > 0 ? firstLeft[b] : CoEdgePtr(),
                                       CoEdgePtr(), leftNeighbour};
            CoEdgePtr sides[4];
            for (int k = 0; k < 4; ++k) {
                if (k == 3 && closedU && n == 1) {
                    // A single column closes on itself: its seam.
                    neighbours[3] = sides[1];
                }
                const CurvePtr segment = Segment(corners[k], corners[(k + 1) % 4], 2);
                const EdgePtr edge = neighbours[k].IsNull() ? Edge() : neighbours[k]->Edge();
                if (neighbours[k].IsNull()) {
                    grid.edges.push_back(edge);
                }
                sides[k] = CoEdgePtr(new RkCoEdge(2, neighbours[k].GetPointer(), segment.GetPointer(), 2, edge));
            }
            const FacePtr face(new RkFace(c.surface.GetPointer()));
            EXPECT_EQ(face->SetUVDomain(c.box), 0);
            face->AddLoop(Loop({sides[0], sides[1], sides[2], sides[3]}, 1));
            EXPECT_EQ(shell->AddFace(face, 1), 0);
            grid.faces.push_back(face);
            below[a] = sides[2];
            leftNeighbour = sides[1];
            if (a == 0) {
                firstLeft[b] = sides[3];
            }
        }
    }
    grid.data = Brep(grid.context, {Connex({shell})});
    return grid;
}

// Every undirected pool-index pair of the faces' triangles is used twice,
// or once where both its ends lie on the open rim.
bool ClosedOverIndicesBut(const std::vector<const RkSolidFaceTessData*>& faces, const RkPoolOfPoints& pool,
                          const std::function<bool(const Point3&)>& onRim) {
    IndexPairUses uses;
    if (!CountIndexPairs(faces, uses)) {
        return false;
    }
    for (const auto& [pair, count] : uses) {
        if (count > 2 || (count == 1 && !(onRim(PoolPoint(pool, pair.first)) && onRim(PoolPoint(pool, pair.second))))) {
            return false;
        }
    }
    return !uses.empty();
}

// Faces whose edges carry only UV curves are sampled along them on their
// surfaces, with the same chord and turn tests as a 3D curve: a cylinder
// cut into four faces (its arcs and its seam on no 3D curve) and a 2 x 2
// grid of bicubic patches, at chord heights of a hundredth and a thousandth
// of their box diagonals. Every face comes out, within the chord height at
// its triangles' centroids and edge midpoints, no zero-area triangle, and
// each shared edge on one set of pool points on both of its faces.
TEST_F(RefinementFallback, FacesBoundedByUVCurvesOnlyMeshWithinTheChordHeightWatertight) {
    SurfacePtr cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
    const Box2 period = cylinder->GetDomain();
    const double uMid = 0.5 * (period.min.x + period.max.x);
    const struct {
        const char* name;
        std::function<SolidFixture()> make;
        double diagonal;
        std::function<bool(const Point3&)> onRim;
    } cases[] = {
        {"cylinder quarters",
         [&] {
             return UVOnlyGrid(
                 2, 2,
                 [&](std::uint32_t a, std::uint32_t b) {
                     return UVOnlyCell{cylinder, Box2(Point2(a == 0 ? period.min.x : uMid, b),
                                                      Point2(a == 0 ? uMid : period.max.x, b + 1.0))};
                 },
                 true);
         },
         std::sqrt(12.0), [](const Point3& p) { return std::fabs(p.z) < 1e-6 || std::fabs(p.z - 2.0) < 1e-6; }},
        {"cylinder band on its seam",
         [&] {
             return UVOnlyGrid(
                 1, 1,
                 [&](std::uint32_t, std::uint32_t) {
                     return UVOnlyCell{cylinder, Box2(Point2(period.min.x, 0.0), Point2(period.max.x, 2.0))};
                 },
                 true);
         },
         std::sqrt(12.0), [](const Point3& p) { return std::fabs(p.z) < 1e-6 || std::fabs(p.z - 2.0) < 1e-6; }},
        {"bicubic patches",
         [] {
             return UVOnlyGrid(
                 2, 2,
                 [](std::uint32_t a, std::uint32_t b) {
                     return UVOnlyCell{BicubicPatch(a, b), Box2(Point2(0, 0), Point2(1, 1))};
                 },
                 false);
         },
         std::sqrt(8.0),
         [](const Point3& p) {
             return std::fabs(p.x) < 1e-6 || std::fabs(p.x - 2.0) < 1e-6 || std::fabs(p.y) < 1e-6 ||
                    std::fabs(p.y - 2.0) < 1e-6;
         }},
    };
    for (const auto& c : cases) {
        for (const double fraction : {0.01, 0.003, 0.001}) {
            const double h = fraction * c.diagonal;
            SCOPED_TRACE(testing::Message() << c.name << " at " << h);
            const SolidFixture solid = c.make();
            ASSERT_EQ(SettleRefinementTopology(*solid.data), 0);
            MeshRun run(solid.data, h, 0.5);
            ASSERT_EQ(run.mesh.Run(run.results, 0), 0);
            const auto faces = run.Faces();
            EXPECT_EQ(run.mesh.GetState()->fallbackFaces, 0u);
            ASSERT_EQ(faces.size(), solid.faces.size());
            EXPECT_TRUE(ClosedOverIndicesBut(faces, *run.pool, c.onRim));
            for (std::size_t i = 0; i < faces.size(); ++i) {
                ASSERT_NE(faces[i], nullptr) << i;
                EXPECT_GT(faces[i]->triangles.size, 0u) << i;
                double deviation = 0.0, smallestAngle = 0.0;
                MeasureAgainstSurface(*faces[i], *run.pool, *solid.faces[i]->Surface(), deviation, smallestAngle);
                EXPECT_LE(deviation, h) << i;
                EXPECT_EQ(faces[i]->coarserThanChordHeight, 0) << i;
                EXPECT_GT(SmallestAreaRatio(*faces[i], *run.pool), 1e-6) << i;
            }
        }
    }
}

}  // namespace

namespace {

// The largest turn between consecutive boundary legs of a face's triangles,
// the boundary found by positions (a closed edge without vertices may pool
// its two ends apart); -1 when the boundary is not one closed chain.
double LargestBoundaryTurn(const RkSolidFaceTessData& face, const RkPoolOfPoints& pool) {
    using Key3 = std::tuple<float, float, float>;
    const auto keyOf = [&](std::uint32_t index) {
        const float* c = pool.Coordinates.data + index;
        return Key3(c[0], c[1], c[2]);
    };
    std::map<std::pair<Key3, Key3>, int> uses;
    for (std::uint32_t t = 0; t < face.triangles.size; ++t) {
        for (int i = 0; i < 3; ++i) {
            uses[{keyOf(face.triangles.data[t].corners[i].point),
                  keyOf(face.triangles.data[t].corners[(i + 1) % 3].point)}] += 1;
        }
    }
    std::map<Key3, Key3> next;
    for (const auto& [leg, count] : uses) {
        if (!uses.contains({leg.second, leg.first})) {
            if (count != 1 || next.contains(leg.first)) {
                return -1.0;
            }
            next[leg.first] = leg.second;
        }
    }
    const auto point = [](const Key3& k) { return Point3(std::get<0>(k), std::get<1>(k), std::get<2>(k)); };
    double largest = 0.0;
    std::size_t walked = 0;
    Key3 at = next.empty() ? Key3() : next.begin()->first;
    do {
        const auto b = next.find(at);
        const auto c = b == next.end() ? next.end() : next.find(b->second);
        if (c == next.end()) {
            return -1.0;
        }
        const Point3 p = point(at), q = point(b->second), r = point(c->second);
        const Point3 u(q.x - p.x, q.y - p.y, q.z - p.z), v(r.x - q.x, r.y - q.y, r.z - q.z);
        const double cosine =
            (u.x * v.x + u.y * v.y + u.z * v.z) / (std::hypot(u.x, u.y, u.z) * std::hypot(v.x, v.y, v.z));
        largest = std::fmax(largest, std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))));
        at = b->second;
    } while (++walked < next.size() && at != next.begin()->first);
    return next.size() >= 3 && walked == next.size() && at == next.begin()->first ? largest : -1.0;
}

// A face bounded by one edge on a UV curve only that closes on itself: a
// flat ellipse whose parameter starts at the tip of its long axis, where it
// turns fastest (radius 0.0025, below the chord heights: the chord test
// alone leaves the tip a sharp turn). The closing vertex is a sample like
// any other, so the boundary turns by at most the angle there as at the far
// tip, and every triangle keeps the chord height; on a plane and on a
// cylinder, at two chord heights.
TEST_F(RefinementFallback, TheClosingVertexOfAClosedUVOnlyEdgeTurnsWithinTheAngle) {
    const double pi = std::numbers::pi;
    const double angle = 0.5;
    SurfacePtr cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
    // The cylinder's u in its own units: the ellipse keeps its shape in
    // space on the unit radius.
    const Box2 turn = cylinder->GetDomain();
    const struct {
        const char* name;
        SurfacePtr surface;
        double uScale;
    } cases[] = {{"plane", Plane(), 1.0}, {"cylinder", cylinder, (turn.max.x - turn.min.x) / (2.0 * pi)}};
    for (const auto& c : cases) {
        for (const double h : {0.01, 0.001}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << h);
            const double u = pi * c.uScale;
            RkgAxis2Placement frame;
            frame.SetFrame(Point3(u, 1.0, 0.0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
            CurvePtr ellipse;
            ASSERT_EQ(MakeEllipse(frame, c.uScale, 0.05, ellipse), 0);
            const EdgePtr edge = Edge();
            const CoEdgePtr coedge(new RkCoEdge(1, nullptr, ellipse.GetPointer(), 1, edge));
            const FacePtr face(new RkFace(c.surface.GetPointer()));
            ASSERT_EQ(face->SetUVDomain(Box2(Point2(u - 1.5 * c.uScale, 0.5), Point2(u + 1.5 * c.uScale, 1.5))), 0);
            face->AddLoop(Loop({coedge}, 1));
            const BrepPtr data = Brep(ContextPtr(new RkTopoContext), {face}, 0);
            MeshRun run(data, h, angle);
            ASSERT_EQ(run.mesh.Run(run.results, 0), 0);
            const auto faces = run.Faces();
            ASSERT_EQ(faces.size(), 1u);
            ASSERT_NE(faces[0], nullptr);
            EXPECT_EQ(run.mesh.GetState()->fallbackFaces, 0u);
            EXPECT_EQ(faces[0]->coarserThanChordHeight, 0);
            double deviation = 0.0, smallestAngle = 0.0;
            MeasureAgainstSurface(*faces[0], *run.pool, *c.surface, deviation, smallestAngle);
            EXPECT_LE(deviation, h);
            EXPECT_GT(SmallestAreaRatio(*faces[0], *run.pool), 1e-6);
            // Float coordinates: a few ten-thousandths of a radian on legs
            // a few thousandths long.
            const double largest = LargestBoundaryTurn(*faces[0], *run.pool);
            EXPECT_GE(largest, 0.0) << "the boundary is one closed chain";
            EXPECT_LE(largest, angle + 1e-3);
        }
    }
}

}  // namespace
