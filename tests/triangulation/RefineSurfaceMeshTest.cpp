// The face refinement driver with its output, on hand-made face records.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/PrintedText.h"
#include "RefinementSupport.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/TriangulationFaultHooks.h"
#include "triangulation/face/TriangulateFace.h"
#include "triangulation/refinement/RefineSurfaceMesh.h"
#include "triangulation/refinement/RefinedFaceOutput.h"
#include "triangulation/refinement/SurfaceQualityRefinement.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "triangulation/refinement/EdgeFlip3D.h"

using palvex::detail::RadiusEdgeRatioBound;

namespace {

using palvex::test::PrintedText;

// A face of the refinement mesh on the plane z = 0 whose loop is a polygon
// of straight edges, two samples each, on a shared normalized pool.
struct PolygonFace {
    // Lays out each edge three times over: as a curve for the face's loop, as a sample list with
    // pool indices and UV, and as a map entry that joins the two. With no corners it stops after
    // the face and the record, so a test can add its own loop. `bothSides` fills the other side's
    // UV too, which lets a test run with `sameSense` 0 find parameters whichever side is read.
    explicit PolygonFace(const std::vector<Point2>& corners, std::uint8_t sameSense = 1,
                         RkgSurface* surface = new RkgPlane(), bool bothSides = false)
        : arena(1 << 16), pool(new RkNormalizedPoolOfPoints()), results(new RkArrayOfTessData()) {
        // The results share the pool that the edge samples index into, so output triangles and
        // edge lists speak of the same points.
        results->SetPoolOfPoints(pool.GetPointer());
        face = new RkFace(surface);
        record.face = face.GetPointer();
        record.arena = &arena;
        record.tolerance = 1e-6;
        record.scale = 1.0;
        record.sameSense = sameSense;
        // A face without loops is left as it is; the loop below would have no edges to build.
        if (corners.empty()) {
            return;
        }
        RkgCountedPtr<RkLoop> loop(new RkLoop(1));
        face->AddLoop(loop);
        std::vector<std::uint32_t> index;
        for (const Point2& c : corners) {
            // What the pool returns is used as an offset into its float array, not as a point
            // number: on a fresh pool four corners get 0, 3, 6 and 9.
            index.push_back(pool->AddPoint3d(Point3(c.x, c.y, 0)));
        }
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Point2 a = corners[i];
            // The remainder closes the polygon: with four corners, edge 3 runs from corner 3 back
            // to corner 0.
            const Point2 b = corners[(i + 1) % corners.size()];
            // The last edge is stored against its coedge.
            const bool reversed = i + 1 == corners.size();
            // `s` and `t` are the ends in the edge's own direction. For the last edge of four
            // corners that is corner 0 to corner 3, while the loop runs from 3 to 0, hence
            // orientation 0 on its coedge. The curve, the pool indices and the UV below must all
            // follow this one direction, or samples and parameters would be paired the wrong way
            // round.
            const Point2 s = reversed ? b : a;
            const Point2 t = reversed ? a : b;
            RkgCurve* line = nullptr;
            MakeLineSegment(Point3(s.x, s.y, 0), Point3(t.x, t.y, 0), 3, line);
            RkgCountedPtr<RkEdge> edge(new RkEdge(line, line->GetInterval()));
            RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge(reversed ? 0 : 1, nullptr, nullptr, 1, edge));
            loop->AddCoEdge(coedge);
            // The list is built in place in the arena's memory, so it must not be deleted and is
            // usable just as long as the fixture's arena is.
            auto* list = new (arena.Allocate(sizeof(EdgeSampleList))) EdgeSampleList();
            list->count = 2;
            list->poolIndices = arena.AllocateArray<std::uint32_t>(2);
            list->poolIndices[0] = index[reversed ? (i + 1) % corners.size() : i];
            list->poolIndices[1] = index[reversed ? i : (i + 1) % corners.size()];
            // On this plane a point's parameters equal its x and y, so the corners serve as UV
            // without any projection.
            Point2* uv = arena.AllocateArray<Point2>(2);
            uv[0] = s;
            uv[1] = t;
            // The loop runs with the face's sense: forward coedges read side
            // A, the reversed one side B.
            (reversed ? list->uvB : list->uvA) = uv;
            (reversed ? list->surfaceB : list->surfaceA) = face->Surface().GetPointer();
            // Both sides point to the same array, not to copies.
            if (bothSides) {
                (reversed ? list->uvA : list->uvB) = uv;
                (reversed ? list->surfaceA : list->surfaceB) = face->Surface().GetPointer();
            }
            edges.push_back(edge.GetPointer());
            lists.push_back(list);
            // The map holds plain addresses, edge to sample list, and keeps nothing alive. Taking
            // an entry out is how a test makes an edge's samples missing.
            edgeMap[reinterpret_cast<std::uintptr_t>(edge.GetPointer())] = reinterpret_cast<std::uintptr_t>(list);
        }
    }
    // The result is given up here, while the pool and the arena still exist; members are destroyed
    // after this body has run.
    ~PolygonFace() { record.ReleaseResult(); }

    // `bound` is a length and is passed on squared, so the default 0.01 arrives as 0.0001; `angle`
    // is in degrees. Without results the driver gets a null pointer in place of the output array.
    std::int32_t Run(double bound = 0.01, double angle = 10.0, bool withResults = true) {
        return RefineSurfaceMesh(record, edgeMap, pool, bound * bound, angle,
                                 withResults ? results : RkgCountedPtr<RkArrayOfTessData>());
    }

    // `index` counts floats, not points: point number k starts at 3k. The result is the stored
    // float widened to double, so comparisons need a float's tolerance.
    Point3 PointAt(std::uint32_t index) const {
        const float* c = pool->Coordinates.data + index;
        return Point3(c[0], c[1], c[2]);
    }
    // Normals have their own array and their own offsets; a corner's point offset must not be used
    // here.
    Point3 NormalAt(std::uint32_t index) const {
        const float* c = pool->NormalCoordinates.data + index;
        return Point3(c[0], c[1], c[2]);
    }

    // Declared first and therefore destroyed last, after the record and the lists that point into
    // it.
    RefinementArena arena;
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool;
    RkgCountedPtr<RkArrayOfTessData> results;
    RkgCountedPtr<RkFace> face;
    RefinementFaceRecord record;
    RkMapPtrToPtr edgeMap{10};
    std::vector<RkEdge*> edges;
    std::vector<EdgeSampleList*> lists;
};

// Measures the angle at each corner between the two sides leaving it and returns the least of the
// three in degrees. The starting value of 10 radians lies above any angle a triangle can have, so
// the first corner replaces it.
double SmallestAngle(const Point3& a, const Point3& b, const Point3& c) {
    double smallest = 10.0;
    const Point3 p[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const Point3& o = p[i];
        const Point3& x = p[(i + 1) % 3];
        const Point3& y = p[(i + 2) % 3];
        double angle = 0.0;
        Vector3Angle(Point3(x.x - o.x, x.y - o.y, x.z - o.z), Point3(y.x - o.x, y.y - o.y, y.z - o.z), angle);
        smallest = std::fmin(smallest, angle);
    }
    return smallest * 180.0 / std::numbers::pi;
}

// The shortest side l faces the smallest angle and l = 2R sin(angle), so the bound on R / l is 1 /
// (2 sin(angle)). For 10 degrees that is 1 / 0.3473 = 2.879, for 30 degrees 1 / (2 * 0.5) = 1.
TEST(RadiusEdgeRatioBound, IsAbout2879ForTenDegrees) {
    EXPECT_NEAR(RadiusEdgeRatioBound(10.0), 2.879, 1e-3);
    EXPECT_NEAR(RadiusEdgeRatioBound(30.0), 1.0, 1e-12);
}

// The square's two triangles have angles of 45, 45 and 90 degrees and lie on the plane, so neither
// the angle nor the deviation asks for a point. Running both senses shows that the sense turns
// normals and winding together.
TEST(RefineSurfaceMesh, AGoodSquareIsWrittenAsItIsWithOrientedNormals) {
    for (const std::uint8_t sense : {1, 0}) {
        PolygonFace f({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, sense, new RkgPlane(), true);
        ASSERT_EQ(f.Run(), 0) << int(sense);
        ASSERT_NE(f.record.result, nullptr) << int(sense);
        const RkSolidFaceTessData& tess = *f.record.result;
        ASSERT_EQ(tess.triangles.size, 2u) << int(sense);
        EXPECT_EQ(tess.pool.GetPointer(), f.pool.GetPointer());
        // No point was added, and each corner has one normal shared by its
        // triangles.
        EXPECT_EQ(f.pool->Coordinates.size, 12u);
        // Four normals of three floats each; one for every triangle corner would make 18.
        EXPECT_EQ(f.pool->NormalCoordinates.size, 12u);
        for (std::uint32_t t = 0; t < tess.triangles.size; ++t) {
            const PointNormalIndex* c = tess.triangles.data[t].corners;
            const Point3 a = f.PointAt(c[0].point);
            const Point3 b = f.PointAt(c[1].point);
            const Point3 d = f.PointAt(c[2].point);
            // Both sides lie in z = 0, so the cross product has just a z part, twice the signed
            // area. Its sign is the winding seen from +z, which is why the product with the
            // normal's z is positive for either sense.
            const Point3 winding = Vector3Cross(Point3(b.x - a.x, b.y - a.y, 0), Point3(d.x - a.x, d.y - a.y, 0));
            for (int k = 0; k < 3; ++k) {
                const Point3 n = f.NormalAt(c[k].normal);
                EXPECT_NEAR(n.z, sense == 1 ? 1.0 : -1.0, 1e-6) << int(sense);
                // Triangles wind with their normals.
                EXPECT_GT(winding.z * n.z, 0.0) << int(sense);
            }
        }
        // Even an unchanged list gets its owner set; the markers exist just where a list was
        // modified.
        for (const EdgeSampleList* l : f.lists) {
            EXPECT_EQ(l->modified, 0);
            EXPECT_EQ(l->insertMarkers, nullptr);
            EXPECT_EQ(l->ownerRecord, &f.record);
            EXPECT_EQ(l->count, 2u);
        }
        // The list of loop vertices is shared between faces, so a successful run has to empty it
        // as well.
        EXPECT_EQ(LoopVertexList()->size, 0u);
    }
}

TEST(RefineSurfaceMesh, AThinRectangleIsRefinedAndItsEdgesGainMarkedPoints) {
    // Edge 1 runs along its coedge from (0, 0) to (10, 0); edge 3 against
    // it, stored from (0, 1) to (10, 1) with its UV on side B.
    PolygonFace f({{0, 1}, {0, 0}, {10, 0}, {10, 1}});
    // The diagonal cuts 10 x 1 into triangles whose smallest angle is atan(1 / 10), about 5.7
    // degrees. That is below the 10 asked for, so points must be added although the plane itself
    // has no deviation.
    ASSERT_EQ(f.Run(), 0);
    ASSERT_NE(f.record.result, nullptr);
    const RkSolidFaceTessData& tess = *f.record.result;
    EXPECT_GT(tess.triangles.size, 2u);
    // The areas are summed with their sign, so a triangle wound the wrong way would take its area
    // off the total instead of hiding in it.
    double area = 0.0;
    for (std::uint32_t t = 0; t < tess.triangles.size; ++t) {
        const PointNormalIndex* c = tess.triangles.data[t].corners;
        const Point3 a = f.PointAt(c[0].point);
        const Point3 b = f.PointAt(c[1].point);
        const Point3 d = f.PointAt(c[2].point);
        area += 0.5 * Vector3Cross(Point3(b.x - a.x, b.y - a.y, 0), Point3(d.x - a.x, d.y - a.y, 0)).z;
        EXPECT_GE(SmallestAngle(a, b, d), 10.0 - 1e-9);
    }
    // The triangles tile the rectangle exactly.
    EXPECT_NEAR(area, 10.0, 1e-4);
    // Visits edges 1 and 3, the long sides; what happens to the short ones is left open.
    for (std::size_t e = 1; e < 4; e += 2) {
        // The long sides were split: their lists follow the edge with the
        // new points between the old ends, on the edge.
        const EdgeSampleList& l = *f.lists[e];
        ASSERT_EQ(l.modified, 1) << e;
        ASSERT_GT(l.count, 2u) << e;
        ASSERT_NE(l.insertMarkers, nullptr);
        // Markers tell old samples from new: 0 at both ends, which are the corners the edge began
        // with, and 1 on each point in between.
        EXPECT_EQ(l.insertMarkers[0], 0);
        EXPECT_EQ(l.insertMarkers[l.count - 1], 0);
        const Point2* uv = e == 1 ? l.uvA : l.uvB;
        ASSERT_NE(uv, nullptr) << e;
        // The line's height is read from its first sample, 0 for edge 1 and 1 for edge 3, so the
        // same checks serve both.
        const Point3 start = f.PointAt(l.poolIndices[0]);
        for (std::uint32_t i = 1; i + 1 < l.count; ++i) {
            EXPECT_EQ(l.insertMarkers[i], 1);
            const Point3 p = f.PointAt(l.poolIndices[i]);
            EXPECT_NEAR(p.y, start.y, 1e-6);
            EXPECT_NEAR(uv[i].y, start.y, 1e-9);
            // Looser than the y check since x reaches 10, where neighbouring floats are about 1e-6
            // apart, while the UV is held in doubles.
            EXPECT_NEAR(uv[i].x, p.x, 1e-5);
            // In the edge's direction, whichever way its coedge runs.
            const Point3 prev = f.PointAt(l.poolIndices[i - 1]);
            EXPECT_GT(p.x - prev.x, 0.0) << e;
        }
        // The side without a UV array stays without one.
        EXPECT_EQ(e == 1 ? l.uvB : l.uvA, nullptr) << e;
    }
}

// Updating the edge lists does not hang on output being wanted: the long side is split and marked
// just as with results, and the status is still 0.
TEST(RefineSurfaceMesh, ANullResultsPointerStillUpdatesTheEdges) {
    PolygonFace f({{0, 1}, {0, 0}, {10, 0}, {10, 1}});
    ASSERT_EQ(f.Run(0.01, 10.0, false), 0);
    EXPECT_EQ(f.record.result, nullptr);
    EXPECT_EQ(f.lists[1]->modified, 1);
    EXPECT_GT(f.lists[1]->count, 2u);
}

// Status 0 therefore does not promise a result; a caller has to look at `record.result`. The loop
// still holds the edge here, but its samples can no longer be looked up, and the run stops before
// it writes any normal.
TEST(RefineSurfaceMesh, AMissingEdgeGivesZeroWithoutOutput) {
    PolygonFace f({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    f.edgeMap.RemoveKey(reinterpret_cast<std::uintptr_t>(f.edges[1]));
    EXPECT_EQ(f.Run(), 0);
    EXPECT_EQ(f.record.result, nullptr);
    EXPECT_EQ(f.pool->NormalCoordinates.size, 0u);
}

// A plane whose derivative along u vanishes everywhere.
class FlatUPlane : public RkgPlane {
public:
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                          Point3* grid, std::uint8_t uLeft, std::uint8_t vLeft) const override {
        // The plane fills the grid first; a zero written before this call would be overwritten.
        const std::int32_t status = RkgPlane::Evaluate(uv, order, tolerance, extend, grid, uLeft, vLeft);
        if (order >= 1) {
            grid[2] = Point3(0.0, 0.0, 0.0);
        }
        return status;
    }
};

// The fault belongs to the surface, so the second attempt meets it again and the driver returns
// -1.
TEST(RefineSurfaceMesh, AZeroDerivativeFailsBothAttemptsAndReportsOnce) {
    PolygonFace f({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, new FlatUPlane());
    PrintedText printed;
    EXPECT_EQ(f.Run(), -1);
    // The printed text is compared as a whole, so a message from each attempt would fail the
    // check.
    EXPECT_EQ(printed.Take(), "Problem in face triangulation\n");
    EXPECT_EQ(f.record.result, nullptr);
    // The record must not keep boundary loops from the abandoned attempts.
    EXPECT_EQ(f.record.loops, nullptr);
}

TEST(RefineSurfaceMesh, ASecondAttemptCarriesTheInteriorGrid) {
    PolygonFace plain({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    ASSERT_EQ(plain.Run(), 0);
    PolygonFace retried({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // A countdown of 1 makes the first attempt fail and lets the second through; 0 turns the fault
    // off again. The setting outlives the call, so it has to be put back for later runs.
    palvex::detail::SetRefinementFaultCountdown(1);
    ASSERT_EQ(retried.Run(), 0);
    palvex::detail::SetRefinementFaultCountdown(0);
    ASSERT_NE(retried.record.result, nullptr);
    // The 10 x 10 grid over the boundary's box, less its boundary row and
    // column, went into the pool and the mesh.
    auto hasPoint = [](const PolygonFace& f, double x, double y) {
        // Steps by whole points of three floats. The wanted coordinates are narrowed to float
        // before the exact comparison, because 0.1 as a double differs from the 0.1 the pool
        // stores.
        for (std::uint32_t i = 0; i < f.pool->Coordinates.size; i += 3) {
            if (f.PointAt(i).x == static_cast<float>(x) && f.PointAt(i).y == static_cast<float>(y)) {
                return true;
            }
        }
        return false;
    };
    // Ten by ten points less one row and one column leave 9 x 9 = 81, at 0.1 to 0.9 each way, with
    // three floats apiece. The plain run's 12 floats thus become at least 12 + 243 = 255.
    EXPECT_GE(retried.pool->Coordinates.size, plain.pool->Coordinates.size + 81 * 3);
    // Three corners of the interior grid and its centre; the plain run must have none of them,
    // which shows that they come from the second attempt.
    for (const Point2 q : {Point2(0.1, 0.1), Point2(0.5, 0.5), Point2(0.9, 0.9), Point2(0.1, 0.9)}) {
        EXPECT_TRUE(hasPoint(retried, q.x, q.y)) << q.x << " " << q.y;
        EXPECT_FALSE(hasPoint(plain, q.x, q.y)) << q.x << " " << q.y;
    }
    EXPECT_GT(retried.record.result->triangles.size, plain.record.result->triangles.size);
}

// A refinement that gives up leaves the pool as it found it: neither the
// second attempt's grid nor the first attempt's points stay behind, whether
// both attempts fail or the first fails and the second succeeds.
TEST(RefineSurfaceMesh, AFailedAttemptTakesItsPointsOffThePool) {
    PolygonFace plain({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    ASSERT_EQ(plain.Run(), 0);
    // `countdown` sets how the attempts fail: -1 fails both, 1 fails the first alone. `status` is
    // what the driver then returns.
    const struct {
        const char* name;
        int countdown;
        std::int32_t status;
    } cases[] = {{"both attempts fail", -1, -1}, {"the first attempt fails", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonFace f({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        // Copies the coordinates and not just their number, so that a point overwritten in place
        // would show up too.
        const std::vector<float> before(f.pool->Coordinates.data, f.pool->Coordinates.data + f.pool->Coordinates.size);
        const std::uint32_t normals = f.pool->NormalCoordinates.size;
        palvex::detail::SetRefinementFaultCountdown(c.countdown);
        // Takes up the message that the failing case prints.
        PrintedText printed;
        const std::int32_t status = f.Run();
        // Switched off before the checks, so nothing that follows runs with the fault still set.
        palvex::detail::SetRefinementFaultCountdown(0);
        EXPECT_EQ(status, c.status);
        if (c.status != 0) {
            EXPECT_EQ(f.record.result, nullptr);
            EXPECT_EQ(std::vector<float>(f.pool->Coordinates.data, f.pool->Coordinates.data + f.pool->Coordinates.size),
                      before);
            EXPECT_EQ(f.pool->NormalCoordinates.size, normals);
            // After two failures there are no triangles, so the walk over used points below does
            // not apply.
            continue;
        }
        // The second attempt's grid stays, for its triangles use it; no
        // other point came in besides those of the plain run.
        ASSERT_NE(f.record.result, nullptr);
        // One flag per point. Corners hold float offsets, hence the division by 3: offset 9 is
        // point 3.
        std::vector<bool> used(f.pool->Coordinates.size / 3, false);
        for (std::uint32_t t = 0; t < f.record.result->triangles.size; ++t) {
            for (const PointNormalIndex& corner : f.record.result->triangles.data[t].corners) {
                used[corner.point / 3] = true;
            }
        }
        for (std::size_t k = 0; k < used.size(); ++k) {
            // A point left over from the failed first attempt would belong to no triangle and be
            // caught here.
            EXPECT_TRUE(used[k]) << "point " << k << " of " << used.size() << " is used by no triangle";
        }
    }
}

TEST(RefineSurfaceMesh, ListsAreEmptyForTheNextFaceAfterAnyException) {
    PolygonFace f({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // A results pool without normals is refused as the output begins.
    f.results->SetPoolOfPoints(new RkPoolOfPoints());
    // The edges still index the fixture's own pool, so refinement itself works and the refusal
    // comes when the output starts, with the shared lists already in use. This exception passes
    // through to the caller instead of turning into -1.
    EXPECT_THROW(f.Run(), RkStrongAssertFailed);
    ASSERT_NE(LoopVertexList(), nullptr);
    EXPECT_EQ(LoopVertexList()->size, 0u);
    // Collapsed edges and the engine's period are process-wide like the loop vertices. Left
    // behind, they would be taken for the next face's.
    EXPECT_EQ(CollapsedEdgeList()->size, 0u);
    EXPECT_EQ(delaunayEngine.uPeriodic, 0);
    // The refused pool received nothing.
    EXPECT_EQ(f.results->PoolOfPoints->Coordinates.size, 0u);
}

// A quarter of the cylinder r = 1 between heights 0 and 2 (u in degrees),
// bounded by two arcs and two lines with only their end samples.
TEST(RefineSurfaceMesh, ACylinderPatchMeetsTheDeviationAndAngleBounds) {
    // The fixture is built without corners, so it makes the face and the record but no loop, and
    // the test adds curved edges by hand.
    auto* cylinder = new RkgCylinder(RkgAxis2Placement(), 1.0);
    PolygonFace f({}, 1, cylinder);
    RkgCountedPtr<RkLoop> loop(new RkLoop(1));
    f.face->AddLoop(loop);
    const std::uint32_t c00 = f.pool->AddPoint3d(Point3(1, 0, 0));
    const std::uint32_t c90 = f.pool->AddPoint3d(Point3(0, 1, 0));
    const std::uint32_t c92 = f.pool->AddPoint3d(Point3(0, 1, 2));
    const std::uint32_t c02 = f.pool->AddPoint3d(Point3(1, 0, 2));
    RkgAxis2Placement top;
    // The upper arc's frame sits at height 2 with the same x and y axes as the lower one, so equal
    // angles on both arcs lie straight above each other.
    top.Initialize(Point3(0, 0, 2), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    RkgCurve* left = nullptr;
    RkgCurve* right = nullptr;
    MakeLineSegment(Point3(0, 1, 0), Point3(0, 1, 2), 3, right);
    MakeLineSegment(Point3(1, 0, 2), Point3(1, 0, 0), 3, left);
    // `a`, `b` and their UV follow the edge's stored direction, not the loop's.
    struct Side {
        RkgCurve* curve;
        Interval range;
        std::uint8_t orientation;
        std::uint32_t a, b;
        Point2 uvA, uvB;
    };
    // The loop runs round the patch, up at 90 degrees and down at 0. The arcs' ranges are in
    // radians, 0 to pi / 2, while u on the cylinder is in degrees, 0 to 90; mixing the two would
    // put the samples off the arcs.
    const Side sides[] = {
        {new RkgCircle(RkgAxis2Placement(), 1.0), Interval(0, std::numbers::pi / 2), 1, c00, c90, {0, 0}, {90, 0}},
        {right, right->GetInterval(), 1, c90, c92, {90, 0}, {90, 2}},
        // Stored from u 0 to 90, run against its coedge.
        {new RkgCircle(top, 1.0), Interval(0, std::numbers::pi / 2), 0, c02, c92, {0, 2}, {90, 2}},
        {left, left->GetInterval(), 1, c02, c00, {0, 2}, {0, 0}},
    };
    for (const Side& side : sides) {
        RkgCountedPtr<RkEdge> edge(new RkEdge(side.curve, side.range));
        loop->AddCoEdge(RkgCountedPtr<RkCoEdge>(new RkCoEdge(side.orientation, nullptr, nullptr, 1, edge)));
        auto* list = new (f.arena.Allocate(sizeof(EdgeSampleList))) EdgeSampleList();
        list->count = 2;
        list->poolIndices = f.arena.AllocateArray<std::uint32_t>(2);
        list->poolIndices[0] = side.a;
        list->poolIndices[1] = side.b;
        Point2* uv = f.arena.AllocateArray<Point2>(2);
        uv[0] = side.uvA;
        uv[1] = side.uvB;
        // Both sides get the same UV and surface, so the lookup succeeds for either orientation.
        list->uvA = uv;
        list->uvB = uv;
        list->surfaceA = cylinder;
        list->surfaceB = cylinder;
        // Kept in loop order: entries 0 and 2 are the arcs, 1 and 3 the lines. `edges` is not
        // filled by this test.
        f.lists.push_back(list);
        f.edgeMap[reinterpret_cast<std::uintptr_t>(edge.GetPointer())] = reinterpret_cast<std::uintptr_t>(list);
    }
    // With end samples alone each arc starts as a straight chord, which at its middle lies 1 -
    // cos(45 degrees), about 0.29, inside the circle. That is far beyond the bound of 0.01, so the
    // arcs have to be split.
    ASSERT_EQ(f.Run(0.01, 10.0), 0);
    ASSERT_NE(f.record.result, nullptr);
    const RkSolidFaceTessData& tess = *f.record.result;
    ASSERT_GT(tess.triangles.size, 10u);
    // Every point in the pool, on an edge or inside, has to lie on the cylinder and not on a
    // chord.
    for (std::uint32_t i = 0; i < f.pool->Coordinates.size; i += 3) {
        const Point3 p = f.PointAt(i);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-5);
    }
    for (std::uint32_t t = 0; t < tess.triangles.size; ++t) {
        const PointNormalIndex* c = tess.triangles.data[t].corners;
        const Point3 a = f.PointAt(c[0].point);
        const Point3 b = f.PointAt(c[1].point);
        const Point3 d = f.PointAt(c[2].point);
        const Point3 g((a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3, (a.z + b.z + d.z) / 3);
        // The deviation is taken at the centroid, as its depth below the radius of 1. An unrefined
        // triangle (1,0,0), (0,1,0), (0,1,2) has its centroid at (1/3, 2/3, 2/3), 0.745 from the
        // axis, and would miss by 0.255.
        EXPECT_LE(1.0 - std::hypot(g.x, g.y), 0.01 + 1e-6) << t;
        // Corner normals point away from the axis.
        const Point3 n = f.NormalAt(c[0].normal);
        // Normal and radius vector both have length 1, so this is the cosine of the angle between
        // them; 0.9 allows about 26 degrees.
        EXPECT_GT(n.x * a.x + n.y * a.y, 0.9) << t;
    }
    // Both arcs gained points on their circles.
    for (const std::size_t e : {0u, 2u}) {
        EXPECT_EQ(f.lists[e]->modified, 1) << e;
        EXPECT_GT(f.lists[e]->count, 2u) << e;
    }
}

}  // namespace

namespace {

// A plane that cannot be evaluated beyond u = 1, though points project onto
// it everywhere.
class HalfEvaluablePlane : public RkgPlane {
public:
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                          Point3* grid, std::uint8_t uLeft, std::uint8_t vLeft) const override {
        // Just the plain position fails, by a non-zero status. A request with derivatives still
        // reaches the plane, even at u = 5.
        if (order == 0 && uv.x > 1.0) {
            return 1;
        }
        return RkgPlane::Evaluate(uv, order, tolerance, extend, grid, uLeft, vLeft);
    }
};

// A 10 x 1 rectangle of four vertices, without loops: two thin triangles.
void ThinRectangle(refinetest::FaceScope& f) {
    // The vertices go straight into the engine, so an engine scope must be open before this is
    // called.
    for (const Point2 p : {Point2(0, 0), Point2(10, 0), Point2(10, 1), Point2(0, 1)}) {
        refinetest::AddVertexAt(p.x, p.y, Point3(p.x, p.y, 0));
    }
    BuildDelaunay();
    // Quality is attached to existing triangles, so this has to follow the triangulation.
    AttachTriangleQuality(f.record);
}

// Calls the refinement loop without the driver. All points are in the plane, so the angle of about
// 5.7 degrees is the one thing that asks for new vertices.
TEST(RefineSurfaceTriangles, RefinesThinTrianglesUntilTheAngleHolds) {
    refinetest::EngineScope scope;
    refinetest::FaceScope f;
    ThinRectangle(f);
    RkgPlane plane;
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints());
    RefineSurfaceTriangles(f.record, plane, 1e-6, 0.25, 10.0, pool.GetPointer());
    EXPECT_GT(delaunayEngine.vertexPool.liveItems, 4);
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        EXPECT_GE(SmallestAngle(SpacePoint(CornerOf(t, 0)), SpacePoint(CornerOf(t, 1)), SpacePoint(CornerOf(t, 2))),
                  10.0 - 1e-9);
    }
    refinetest::ExpectValidRefinedMesh();
}

TEST(RefineSurfaceTriangles, NeverPicksSmallOrLoopCornerTriangles) {
    {
        refinetest::EngineScope scope;
        refinetest::FaceScope f;
        ThinRectangle(f);
        // Both triangles still miss the angle bound; the flag alone keeps them from being picked,
        // and the vertex count stays at 4.
        for (MeshTriangle* t : meshtest::LiveTriangles()) {
            RefineFlags(t) |= kSmallFlag;
        }
        RkgPlane plane;
        RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints());
        RefineSurfaceTriangles(f.record, plane, 1e-6, 0.25, 10.0, pool.GetPointer());
        EXPECT_EQ(delaunayEngine.vertexPool.liveItems, 4);
    }
    {
        // Three consecutive loop vertices: the triangle stays, measures 0.
        refinetest::EngineScope scope;
        refinetest::FaceScope f;
        // Base angles of atan(0.3 / 5), about 3.4 degrees, would call for refinement if the
        // corners were not neighbours on one loop.
        MeshVertex* v[3] = {refinetest::AddVertexAt(0, 0, Point3(0, 0, 0)),
                            refinetest::AddVertexAt(10, 0, Point3(10, 0, 0)),
                            refinetest::AddVertexAt(5, 0.3, Point3(5, 0.3, 0))};
        // Links the three vertices into a closed ring, which makes the triangle a corner of the
        // loop.
        for (int i = 0; i < 3; ++i) {
            SetLoopNext(v[i], v[(i + 1) % 3]);
        }
        BuildDelaunay();
        AttachTriangleQuality(f.record);
        RkgPlane plane;
        RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints());
        RefineSurfaceTriangles(f.record, plane, 1e-6, 0.25, 10.0, pool.GetPointer());
        EXPECT_EQ(delaunayEngine.vertexPool.liveItems, 3);
        MeshTriangle* t = meshtest::LiveTriangles().front();
        // The measures of 0 are below any bound, which is what keeps this triangle from being
        // chosen.
        EXPECT_EQ(QualityOf(t)->squaredDeviation, 0.0);
        EXPECT_EQ(QualityOf(t)->radiusEdgeRatio, 0.0);
    }
}

// An accepted projection where the surface cannot be evaluated used to
// choose the same triangle again without end.
TEST(RefineSurfaceTriangles, AnUnevaluableProjectionRaisesAtOnce) {
    refinetest::EngineScope scope;
    refinetest::FaceScope f;
    ThinRectangle(f);
    HalfEvaluablePlane plane;
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints());
    // Each of the two right triangles has its circumcentre in the middle of the diagonal, at (5,
    // 0.5). That is beyond u = 1, so whichever is chosen first cannot be evaluated.
    EXPECT_THROW(RefineSurfaceTriangles(f.record, plane, 1e-6, 0.25, 10.0, pool.GetPointer()), RkDelaunayException);
    // The exception comes before anything is inserted, so the mesh still has its four corners.
    EXPECT_EQ(delaunayEngine.vertexPool.liveItems, 4);
}

// With each triangle flagged as outside, the record's result stays null; no empty result is made.
TEST(WriteRefinedFaceTriangles, AllOutsideTrianglesWriteNothing) {
    refinetest::EngineScope scope;
    refinetest::FaceScope f;
    ThinRectangle(f);
    RkgCountedPtr<RkFace> face(new RkFace(new RkgPlane()));
    f.record.face = face.GetPointer();
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        RefineFlags(t) |= kOutsideFlag;
    }
    RkgCountedPtr<RkArrayOfTessData> results(new RkArrayOfTessData());
    results->SetPoolOfPoints(new RkNormalizedPoolOfPoints());
    // The pool holds a point, so the missing output cannot be put down to an empty pool.
    results->PoolOfPoints->AddPoint3d(Point3(0, 0, 0));
    WriteRefinedFaceTriangles(results, f.record);
    EXPECT_EQ(f.record.result, nullptr);
    // The writer insists on results, unlike the driver, which takes a null pointer as a wish for
    // no output.
    EXPECT_THROW(WriteRefinedFaceTriangles(RkgCountedPtr<RkArrayOfTessData>(), f.record), RkStrongAssertFailed);
}

}  // namespace

namespace {

// A plane whose surface normal points against its facets (dS/du negated);
// its singularity test answers as set.
class FlippedNormalPlane : public RkgPlane {
public:
    // The flag is the answer given at every parameter, which lets one surface show both outcomes.
    explicit FlippedNormalPlane(bool singular) : singularAnswer(singular) {}
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                          Point3* grid, std::uint8_t uLeft, std::uint8_t vLeft) const override {
        const std::int32_t status = RkgPlane::Evaluate(uv, order, tolerance, extend, grid, uLeft, vLeft);
        // Entry (1, 0) of the grid is d/du.
        if (order >= 1) {
            // The grid has order + 1 entries to a row, with the v derivatives along it: d/dv is
            // entry 1 and d/du entry order + 1, which is 2 for order 1 and 3 for order 2.
            // Positions stay as they were. Negating d/du alone turns du x dv from (0, 0, 1) to (0,
            // 0, -1).
            Point3& du = grid[order + 1];
            du = Point3(-du.x, -du.y, -du.z);
        }
        return status;
    }
    std::int32_t TestSingularity(const Point2&, const double*, bool* constantV, bool* singular) const override {
        *constantV = false;
        *singular = singularAnswer;
        return 0;
    }
    bool singularAnswer;
};

// A normal that faces away from its facet is not enough: the surface must also call the place
// singular. If it does not, the corner keeps its normal of -1.
TEST(WriteRefinedFaceTriangles, CornersFacingAwayTakeOneSharedFacetNormalWhereTheSurfaceSaysSo) {
    for (const bool singular : {true, false}) {
        PolygonFace f({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, new FlippedNormalPlane(singular), true);
        ASSERT_EQ(f.Run(), 0) << singular;
        ASSERT_NE(f.record.result, nullptr) << singular;
        const RkSolidFaceTessData& tess = *f.record.result;
        ASSERT_EQ(tess.triangles.size, 2u);
        // Four vertex normals, then one facet normal per triangle.
        EXPECT_EQ(f.pool->NormalCoordinates.size, (singular ? 6u : 4u) * 3) << singular;
        for (std::uint32_t t = 0; t < 2; ++t) {
            const PointNormalIndex* c = tess.triangles.data[t].corners;
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(f.NormalAt(c[k].normal).z, singular ? 1.0 : -1.0, 1e-6) << singular;
                if (singular) {
                    // The three corners share one index, so a triangle adds a single facet normal:
                    // 4 + 2 = 6 normals, or 18 floats, against 12.
                    EXPECT_EQ(c[k].normal, c[0].normal);
                }
            }
        }
    }
}

}  // namespace

namespace {

// Circumcentre of a triangle in the plane z = 0.
Point2 Circumcentre(const MeshTriangle* t) {
    // Solves for the point equally far from all three corners. The divisor `d` is four times the
    // signed area, so the corners must not be in line. For (0, 0), (2, 0), (1, 0.8), `d` is 3.2
    // and the result (1, -0.72 / 3.2) = (1, -0.225).
    const MeshVertex* a = CornerOf(t, 0);
    const MeshVertex* b = CornerOf(t, 1);
    const MeshVertex* c = CornerOf(t, 2);
    const double d = 2 * (a->x * (b->y - c->y) + b->x * (c->y - a->y) + c->x * (a->y - b->y));
    const double a2 = a->x * a->x + a->y * a->y;
    const double b2 = b->x * b->x + b->y * b->y;
    const double c2 = c->x * c->x + c->y * c->y;
    return Point2((a2 * (b->y - c->y) + b2 * (c->y - a->y) + c2 * (a->y - b->y)) / d,
                  (a2 * (c->x - b->x) + b2 * (a->x - c->x) + c2 * (b->x - a->x)) / d);
}

// Reads the first two floats of a pool point, so the pool must hold one; z plays no part on these
// planes.
double DistanceXY(const float* p, const Point2& q) { return std::hypot(p[0] - q.x, p[1] - q.y); }

// The loop's first choice is the first point it adds to the pool: a
// quadrilateral of two triangles with their circumcentres apart, whose
// quality caches each row sets.
TEST(RefineSurfaceTriangles, ChoosesByDeviationFirstThenByRatioKeepingTheFirstOfEqualOnes) {
    // `deviation` is a squared value, held against the bound of 0.25 passed below. `chosen` is an
    // index in the order in which the live triangles are listed.
    struct Row {
        const char* name;
        double deviation[2];
        double ratio[2];
        int chosen;
    };
    // In the fourth row 0.2 and 0.1 are both within 0.25, so the greater deviation of triangle 0
    // counts for nothing and the ratio of 100 beats 3. All the ratios that decide a row exceed the
    // bound of 2.879 for 10 degrees.
    const Row rows[] = {
        {"a deviation beyond the bound wins over a worse ratio", {0.0, 1.0}, {100.0, 0.0}, 1},
        {"the same the other way round", {1.0, 0.0}, {0.0, 100.0}, 0},
        {"equal deviations keep the first of the pool walk", {1.0, 1.0}, {0.0, 100.0}, 0},
        {"deviations within the bound leave it to the ratio", {0.2, 0.1}, {3.0, 100.0}, 1},
        {"equal ratios keep the first of the pool walk", {0.0, 0.0}, {5.0, 5.0}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        refinetest::EngineScope scope;
        refinetest::FaceScope f;
        for (const Point2 p : {Point2(0, 0), Point2(4, 0), Point2(4, 1), Point2(0, 3)}) {
            refinetest::AddVertexAt(p.x, p.y, Point3(p.x, p.y, 0));
        }
        BuildDelaunay();
        AttachTriangleQuality(f.record);
        const std::vector<MeshTriangle*> tris = meshtest::LiveTriangles();
        ASSERT_EQ(tris.size(), 2u);
        // The diagonal goes from (0, 0) to (4, 1), which puts the circumcentres at (2, 0.5) and
        // (1.75, 1.5), about 1.03 apart. They must be computed before refinement changes the
        // triangles.
        const Point2 centre[2] = {Circumcentre(tris[0]), Circumcentre(tris[1])};
        // Were the centres close together, the first added point could not tell which triangle was
        // chosen.
        ASSERT_GT(std::hypot(centre[0].x - centre[1].x, centre[0].y - centre[1].y), 0.5);
        for (int i = 0; i < 2; ++i) {
            // Set after the quality was attached, in place of the values measured from the
            // geometry.
            QualityOf(tris[i])->squaredDeviation = row.deviation[i];
            QualityOf(tris[i])->radiusEdgeRatio = row.ratio[i];
        }
        RkgPlane plane;
        RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints());
        RefineSurfaceTriangles(f.record, plane, 1e-6, 0.25, 10.0, pool.GetPointer());
        // The pool starts empty, since the four vertices were not put into it. Its first three
        // floats are therefore the first choice, whatever refinement adds afterwards.
        ASSERT_GE(pool->Coordinates.size, 3u);
        EXPECT_LT(DistanceXY(pool->Coordinates.data, centre[row.chosen]), 1e-5);
        refinetest::ExpectValidRefinedMesh();
    }
}

TEST(RefineSurfaceTriangles, ACircumcentreEncroachingALoopEdgeSplitsItAndInsertsNothing) {
    refinetest::EngineScope scope;
    refinetest::FaceScope f;
    // A single coedge serves for all four sides; the vertices need one so that their loop edges
    // can be split.
    RkgCountedPtr<RkEdge> edge(new RkEdge());
    RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge(1, nullptr, nullptr, 1, edge));
    RkgCountedPtr<RkFace> face(new RkFace(new RkgPlane()));
    f.record.face = face.GetPointer();
    std::vector<MeshVertex*> loop;
    for (const Point2 p : {Point2(0, 0), Point2(2, 0), Point2(2, 2), Point2(0, 2)}) {
        loop.push_back(refinetest::AddVertexAt(p.x, p.y, Point3(p.x, p.y, 0)));
    }
    // Joins the four corners into a ring, the last leading back to the first; the vertex inside is
    // left out of it.
    for (std::size_t i = 0; i < loop.size(); ++i) {
        SetLoopNext(loop[i], loop[(i + 1) % loop.size()]);
        SetLoopCoedge(loop[i], coedge.GetPointer());
    }
    // A loop list of one entry, placed in the scope's arena, tells the refinement where the
    // boundary starts.
    auto* node = static_cast<BoundaryLoop*>(f.arena.Allocate(sizeof(BoundaryLoop)));
    node->next = nullptr;
    node->first = loop[0];
    node->loopSense = 1;
    f.record.loops = node;
    // The triangle over the bottom edge with apex (1, 0.8) has its
    // circumcentre at (1, -0.225), inside that edge's diametral circle.
    MeshVertex* apex = refinetest::AddVertexAt(1, 0.8, Point3(1, 0.8, 0));
    BuildDelaunay();
    AttachTriangleQuality(f.record);
    MeshTriangle* below = nullptr;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        // Counts how many corners belong to the wanted three; 3 means exactly the triangle of (0,
        // 0), (2, 0) and the apex.
        int met = 0;
        for (int i = 0; i < 3; ++i) {
            const MeshVertex* c = CornerOf(t, i);
            met += (c == loop[0] || c == loop[1] || c == apex) ? 1 : 0;
        }
        if (met == 3) {
            below = t;
        }
    }
    ASSERT_NE(below, nullptr);
    const Point2 centre = Circumcentre(below);
    // The bottom edge's diametral circle has its centre at (1, 0) and radius 1; the circumcentre
    // is 0.225 from that centre, well inside.
    ASSERT_NEAR(centre.y, -0.225, 1e-12);
    // Chosen first: its deviation is made the worst.
    QualityOf(below)->squaredDeviation = 1.0;
    RkgPlane plane;
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints());
    RefineSurfaceTriangles(f.record, plane, 1e-6, 0.25, 10.0, pool.GetPointer());
    ASSERT_GE(pool->Coordinates.size, 3u);
    // The first point added is the edge's midpoint, on the loop.
    EXPECT_LT(DistanceXY(pool->Coordinates.data, Point2(1, 0)), 1e-12);
    // The midpoint is linked in after (0, 0), where (2, 0) used to follow, so the loop stays
    // closed through the new vertex.
    EXPECT_DOUBLE_EQ(LoopNext(loop[0])->x, 1.0);
    EXPECT_DOUBLE_EQ(LoopNext(loop[0])->y, 0.0);
    // Looks through the whole pool and not just its first point: the rejected circumcentre must
    // not come in later either.
    for (std::uint32_t i = 0; i < pool->Coordinates.size; i += 3) {
        EXPECT_GT(DistanceXY(pool->Coordinates.data + i, centre), 1e-3) << i / 3;
    }
    refinetest::ExpectValidRefinedMesh();
}

// A plane whose surface normal lies in the plane of its facets, along x,
// tilted by `tilt` out of it; its singularity test answers yes, so that only
// the angle decides whether a corner takes the facet normal.
class SidewaysNormalPlane : public RkgPlane {
public:
    explicit SidewaysNormalPlane(double t) : tilt(t) {}
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                          Point3* grid, std::uint8_t uLeft, std::uint8_t vLeft) const override {
        const std::int32_t status = RkgPlane::Evaluate(uv, order, tolerance, extend, grid, uLeft, vLeft);
        if (order >= 1) {
            // With these two derivatives du x dv is (1, 0, -tilt): level with the facets for a
            // tilt of 0, and turned slightly out of their plane otherwise.
            grid[1] = Point3(tilt, 0, 1);          // d/dv
            grid[order + 1] = Point3(0, 1, 0);     // d/du
        }
        return status;
    }
    std::int32_t TestSingularity(const Point2&, const double*, bool* constantV, bool* singular) const override {
        *constantV = false;
        *singular = true;
        return 0;
    }
    double tilt;
};

TEST(WriteRefinedFaceTriangles, ACornerAtExactlyARightAngleToItsFacetKeepsItsVertexNormal) {
    // The tilt that turns the surface normal away from the facets (+z).
    double away = 0.05;
    {
        // The sign that points away from +z is found by asking the surface for its normal, so the
        // test does not rely on the order of the cross product.
        const SidewaysNormalPlane probe(away);
        const double tol = 1e-6;
        Point3 n(0, 0, 0);
        ASSERT_EQ(probe.EvaluateNormal(Point2(0.5, 0.5), &tol, 1, n), 0);
        // The z part has to be clear of zero, or its sign would say nothing.
        ASSERT_GT(std::fabs(n.z), 1e-3);
        if (n.z > 0) {
            away = -away;
        }
    }
    struct Row {
        const char* name;
        double tilt;
        bool facet;
    };
    // A tilt of 0 gives 90 degrees to the facet and keeps the vertex normal; 0.05 gives about 92.9
    // and takes the facet's. The limit itself thus belongs to the corners that keep their normal.
    for (const Row& row : {Row{"exactly a right angle", 0.0, false}, Row{"just beyond", away, true}}) {
        SCOPED_TRACE(row.name);
        PolygonFace f({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, new SidewaysNormalPlane(row.tilt), true);
        ASSERT_EQ(f.Run(), 0);
        ASSERT_NE(f.record.result, nullptr);
        const RkSolidFaceTessData& tess = *f.record.result;
        ASSERT_EQ(tess.triangles.size, 2u);
        for (std::uint32_t t = 0; t < 2; ++t) {
            const PointNormalIndex* c = tess.triangles.data[t].corners;
            for (int k = 0; k < 3; ++k) {
                const Point3 n = f.NormalAt(c[k].normal);
                if (row.facet) {
                    EXPECT_NEAR(n.z, 1.0, 1e-6);
                } else {
                    // The normal may point along +x or -x, as both are at a right angle to the
                    // facet; its z must be exactly 0, with nothing of the facet normal in it.
                    EXPECT_NEAR(std::fabs(n.x), 1.0, 1e-6);
                    EXPECT_EQ(n.z, 0.0f);
                }
            }
        }
    }
}

}  // namespace
