// A loop's UV polygon by sampling and the face's loop stripes: coedge
// sampling, the choice between the one-pass and the four-step path, the
// orientation from the polygon's winding, edges shared by two faces, and a
// plate with a hole carried on to its triangulation.

#include <bit>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <numbers>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "support/FaceServiceBuilders.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/face/TriangulateFace.h"
#include "triangulation/fill/BuildFillStripes.h"
#include "triangulation/loops/BuildFaceLoopStripes.h"
#include "triangulation/loops/LoopSamplingContext.h"
#include "triangulation/loops/LoopUVPolygonBySampling.h"
#include "triangulation/loops/SampleLoopCoEdges.h"
#include "triangulation/stripes/RkEdgeTessellationRecord.h"

namespace {

using namespace palvex::test;

const RkStripe& At(const RkArrayOfStripes& a, std::uint32_t k) { return *a.stripes.data[k].GetPointer(); }
std::uint32_t First(const RkStripe& s) { return s.pointIndices.data[0]; }
std::uint32_t Last(const RkStripe& s) { return s.pointIndices.data[s.pointIndices.size - 1]; }

// A coedge on an edge of its own with a 3D segment and no UV curve.
CoEdgePtr Line3d(const Point3& a, const Point3& b) {
    const EdgePtr edge(new RkEdge(Segment(a, b, 3).GetPointer(), Interval()));
    return CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge));
}

// The polygon through the points by 3D segments, its orientation byte given.
LoopPtr Polygon3d(const std::vector<Point3>& corners, std::uint8_t orientation = 2) {
    LoopPtr loop(new RkLoop(orientation));
    for (std::size_t k = 0; k < corners.size(); ++k) {
        EXPECT_EQ(loop->AddCoEdge(Line3d(corners[k], corners[(k + 1) % corners.size()])), 0);
    }
    return loop;
}

std::vector<Point3> Square(double lo, double hi) {
    return {Point3(lo, lo, 0), Point3(hi, lo, 0), Point3(hi, hi, 0), Point3(lo, hi, 0)};
}

// The circle of radius r about (cx, cy) in z = 0 as one closed edge; the
// coedge runs against it (clockwise) when `against`.
LoopPtr Circle(double cx, double cy, double r, bool against, std::uint8_t orientation = 2) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(cx, cy, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    CurvePtr circle;
    EXPECT_EQ(MakeCircle(frame, r, circle), 0);
    const EdgePtr edge(new RkEdge(circle.GetPointer(), Interval()));
    LoopPtr loop(new RkLoop(orientation));
    EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(against ? 0 : 1, nullptr, nullptr, 2, edge))), 0);
    return loop;
}

class LoopUVPolygon : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        granularity = *GetTessGranularity();
        thickness = *GetTessSmallestThickness();
        SetTessGranularity(1e-4);
        SetTessSmallestThickness(1e-6);
        FreshRun();
        parameters.ChordHeight = 0.01;
        parameters.Angle = 20.0;
    }
    // A run of its own: the edge map keys edges by address, and a freed
    // edge's address may come back for another edge.
    void FreshRun() {
        map = RkgCountedPtr<RkEdgeTessellationMap>(new RkEdgeTessellationMap);
        map->CreateMaps();
        parameters.EdgeMap = map;
    }
    void TearDown() override {
        SetTessGranularity(granularity);
        SetTessSmallestThickness(thickness);
        SessionTest::TearDown();
    }
    // The face's loop stripes into out.
    std::int32_t Build(FaceFixture& f, RkgCountedPtr<RkSolidFaceTessData>& out, std::uint32_t faceIndex = 0) {
        return BuildFaceLoopStripes(*f.face, *f.context, nullptr, faceIndex, *pool, parameters, out, *f.data);
    }

    double granularity = 0.0;
    double thickness = 0.0;
    RkgCountedPtr<RkEdgeTessellationMap> map;
    RkGraphicParameters parameters;
    RkgCountedPtr<RkPoolOfPoints> pool{new RkPoolOfPoints};
};

TEST_F(LoopUVPolygon, SquareOfFourLinesSharesItsJunctionsAndTakesItsOrientation) {
    FaceFixture f = FaceOn(Plane(), {Polygon3d(Square(0, 1))});
    RkgCountedPtr<RkSolidFaceTessData> data;
    ASSERT_EQ(Build(f, data), 0);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->loopStripes.size, 1u);
    const RkArrayOfStripes& loop = data->loopStripes.data[0];
    ASSERT_EQ(loop.stripes.size, 4u);
    for (std::uint32_t k = 0; k < 4; ++k) {
        const RkStripe& s = At(loop, k);
        EXPECT_EQ(s.GetKind(), 1) << k;
        EXPECT_EQ(s.edgeIndex, static_cast<std::int32_t>(k)) << k;
        EXPECT_EQ(s.startUVs.size + s.endUVs.size, 0u) << k;
        EXPECT_EQ(Last(s), First(At(loop, (k + 1) % 4))) << k;
        // Each stripe's UVs run along its side of the unit square.
        EXPECT_NEAR(s.uvs.data[0].u, k == 1 || k == 2 ? 1.0 : 0.0, 1e-6) << k;
        EXPECT_NEAR(s.uvs.data[0].v, k >= 2 ? 1.0 : 0.0, 1e-6) << k;
    }
    EXPECT_EQ(pool->Coordinates.size / 3, 4u) << "one pool point per corner";
    // Counter-clockwise first loop: orientation 1, stored in the loop.
    EXPECT_EQ(f.face->Loops().data[0]->GetOrientationWithSurface(), 1);
    ASSERT_EQ(data->loopFlags.size, 1u);
    EXPECT_EQ(data->loopFlags.data[0], 1);
    EXPECT_EQ(data->outerLoopIndex, 0xFFFF) << "the face has no outer loop index";
    EXPECT_EQ(data->orientation, 1);
    EXPECT_EQ(data->styleIndex, 0xFFFF);
}

TEST_F(LoopUVPolygon, OrientationOfEachLoopFollowsItsWindingAndItsPlace) {
    struct Case {
        const char* name;
        bool reversed;  // clockwise
        bool outer;
        std::int8_t orientation;
    };
    const Case cases[] = {
        {"counter-clockwise outer", false, true, 1},
        {"counter-clockwise inner", false, false, 0},
        {"clockwise outer", true, true, 0},
        {"clockwise inner", true, false, 1},
    };
    for (const Case& c : cases) {
        std::vector<Point3> corners = Square(0, 2);
        if (c.reversed) {
            std::swap(corners[1], corners[3]);
        }
        FreshRun();
        FaceFixture f = FaceOn(Plane(), {Polygon3d(corners)});
        RkLoop& loop = *f.face->Loops().data[0];
        RkArrayOfStripes stripes;
        std::int8_t orientation = 7;
        double area = 0.0;
        const std::uint8_t request = 1;
        ASSERT_EQ(loop.GetUVPolygon(f.context.GetPointer(), f.face->Surface().GetPointer(), 0, Box2(), pool.GetPointer(),
                                    &parameters, c.outer, &stripes, orientation, &request, &area),
                  0)
            << c.name;
        EXPECT_EQ(orientation, c.orientation) << c.name;
        EXPECT_DOUBLE_EQ(area, c.reversed ? 8.0 : -8.0) << c.name;
        // The loop's own byte is left to the caller.
        EXPECT_EQ(loop.GetOrientationWithSurface(), 2) << c.name;
        // A loop that knows its orientation is not measured.
        loop.SetOrientationWithSurface(1);
        stripes.stripes.size = 0;
        area = 0.0;
        ASSERT_EQ(loop.GetUVPolygon(f.context.GetPointer(), f.face->Surface().GetPointer(), 0, Box2(), pool.GetPointer(),
                                    &parameters, c.outer, &stripes, orientation, nullptr, &area),
                  0);
        EXPECT_EQ(orientation, 2) << c.name;
        EXPECT_EQ(area, 0.0) << c.name;
    }
}

TEST_F(LoopUVPolygon, ZeroAreaAndCrossingPolygonsLeaveTheOrientationUnknown) {
    // Out and back along one line: no area.
    const std::vector<Point3> flat = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 0, 0), Point3(1, 0, 0)};
    // A bow tie: its halves cancel only partly (signed area 1), but its sides
    // cross.
    const std::vector<Point3> bowTie = {Point3(0, 0, 0), Point3(2, 2, 0), Point3(2, 0, 0), Point3(0, 3, 0)};
    struct Case {
        const char* name;
        std::vector<Point3> corners;
        bool request;
        std::int8_t orientation;
    };
    const Case cases[] = {
        {"zero area", flat, false, 2},
        {"zero area, intersections asked", flat, true, 2},
        {"crossing, not asked", bowTie, false, 1},
        {"crossing, intersections asked", bowTie, true, 2},
    };
    for (const Case& c : cases) {
        FreshRun();
        FaceFixture f = FaceOn(Plane(), {Polygon3d(c.corners)});
        RkArrayOfStripes stripes;
        std::int8_t orientation = 7;
        const std::uint8_t request = c.request ? 1 : 0;
        EXPECT_EQ(f.face->Loops().data[0]->GetUVPolygon(f.context.GetPointer(), f.face->Surface().GetPointer(), 0,
                                                        Box2(), pool.GetPointer(), &parameters, true, &stripes,
                                                        orientation, &request, nullptr),
                  0)
            << c.name;
        EXPECT_EQ(stripes.stripes.size, 4u) << c.name;
        EXPECT_EQ(orientation, c.orientation) << c.name;
    }
}

TEST_F(LoopUVPolygon, FaceLoopStripesTableOfLoops) {
    // No loop at all.
    {
        FaceFixture f = FaceOn(Plane(), {});
        RkgCountedPtr<RkSolidFaceTessData> data;
        ASSERT_EQ(Build(f, data), 0);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->loopStripes.size, 0u);
        EXPECT_EQ(data->loopFlags.size, 0u);
    }
    // The same counter-clockwise polygon as first and as second loop.
    {
        FreshRun();
        FaceFixture f = FaceOn(Plane(), {Polygon3d(Square(0, 4)), Polygon3d(Square(1, 2))});
        f.face->SetOuterLoopIndex(0);
        RkgCountedPtr<RkSolidFaceTessData> data;
        ASSERT_EQ(Build(f, data), 0);
        ASSERT_EQ(data->loopStripes.size, 2u);
        EXPECT_EQ(f.face->Loops().data[0]->GetOrientationWithSurface(), 1);
        EXPECT_EQ(f.face->Loops().data[1]->GetOrientationWithSurface(), 0);
        EXPECT_EQ(data->loopFlags.data[0], 1);
        EXPECT_EQ(data->loopFlags.data[1], 0);
        EXPECT_EQ(data->outerLoopIndex, 0) << "the face's outer loop index is copied";
    }
    // A second loop whose coedge has no curve at all fails; the data keeps
    // the first loop.
    {
        FreshRun();
        const EdgePtr bare(new RkEdge(nullptr, Interval()));
        LoopPtr broken(new RkLoop(2));
        ASSERT_EQ(broken->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, bare))), 0);
        FaceFixture f = FaceOn(Plane(), {Polygon3d(Square(0, 4)), broken});
        RkgCountedPtr<RkSolidFaceTessData> data;
        EXPECT_EQ(Build(f, data), -1);
        ASSERT_TRUE(data);
        ASSERT_EQ(data->loopStripes.size, 1u);
        EXPECT_EQ(data->loopStripes.data[0].stripes.size, 4u);
        EXPECT_EQ(f.face->Loops().data[1]->GetOrientationWithSurface(), 2);
    }
}

TEST_F(LoopUVPolygon, CoedgeSamplingSourcesAndFailures) {
    // Neither a UV nor a 3D curve: -1; no coedge: -1.
    const EdgePtr bare(new RkEdge(nullptr, Interval()));
    LoopPtr broken(new RkLoop(2));
    ASSERT_EQ(broken->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, bare))), 0);
    const SurfacePtr plane = Plane();
    const Box2 box(Point2(-10, -10), Point2(10, 10));
    {
        LoopSamplingContext context(plane.GetPointer(), 0, 0, 0, box, &broken->CoEdges(), &parameters,
                                    pool.GetPointer(), 1, 1e-6);
        RkgArray<RkTessEntryPair> table;
        EXPECT_EQ(SampleLoopCoEdges(context, &table), -1);
    }
    {
        const RkLoop::CoEdgeList none;
        LoopSamplingContext context(plane.GetPointer(), 0, 0, 0, box, &none, &parameters, pool.GetPointer(), 1,
                                    1e-6);
        EXPECT_EQ(SampleLoopCoEdges(context, nullptr), -1);
        RkArrayOfStripes out;
        EXPECT_EQ(BuildLoopStripes(nullptr, plane.GetPointer(), 0, box, 0, 0, &none, &parameters, pool.GetPointer(),
                                   1, 0, 1e-6, out),
                  -1)
            << "both paths fail without a coedge";
    }
    // 3D lines: samples in the loop's order, UV unknown until projected,
    // recorded for the face across; a coedge against its edge reversed.
    const LoopPtr square = Polygon3d(Square(0, 1));
    square->CoEdges().data[1]->SetOrientationWithLoop(0);
    LoopSamplingContext context(plane.GetPointer(), 0, 0, 0, box, &square->CoEdges(), &parameters,
                                pool.GetPointer(), 1, 1e-6);
    RkgArray<RkTessEntryPair> table;
    ASSERT_EQ(SampleLoopCoEdges(context, &table), 0);
    ASSERT_EQ(context.coEdgeSamples.size, 4u);
    EXPECT_EQ(table.size, 4u) << "one header per coedge, no partner UVs";
    for (std::uint32_t i = 0; i < 4; ++i) {
        const CoEdgeSamples& s = context.coEdgeSamples.data[i];
        EXPECT_EQ(context.hasCurve3d.data[i], 1) << i;
        EXPECT_EQ(s.recordInEdgeMap, 1) << i;
        EXPECT_EQ(s.computedHere, 1) << i;
        EXPECT_EQ(s.uvKnown, 0) << i;
        EXPECT_EQ(s.againstEdge, i == 1 ? 1 : 0) << i;
        ASSERT_GE(s.samples.size, 2u) << i;
        EXPECT_EQ(s.samples.data[0].uv.x, RkTessSamplePoint::kNoUV) << i;
    }
    const RkgArray<RkTessSamplePoint>& reversed = context.coEdgeSamples.data[1].samples;
    EXPECT_EQ(reversed.data[0].point.x, 1.0);
    EXPECT_EQ(reversed.data[0].point.y, 1.0) << "against its edge: from the edge's end";
    EXPECT_EQ(reversed.data[reversed.size - 1].point.y, 0.0);
}

// Face A: the region between y = 0 and a curve from (-1, 0) to (1, 0)
// through the upper half-plane (the chord, then the curve); face B: above
// the curve inside [-1, 1] x [0, 2], the curve run backwards. The curve is
// the upper unit half-circle, or a cubic B-spline of the same ends.
TEST_F(LoopUVPolygon, TheSecondFaceOfASharedEdgeReusesTheFirstFacesPoints) {
    RkgAxis2Placement frame;
    ASSERT_EQ(frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    CurvePtr circle;
    ASSERT_EQ(MakeCircle(frame, 1.0, circle), 0);
    RkgArray<Point3> poles;
    for (const Point3& p : {Point3(-1, 0, 0), Point3(-0.6, 1.2, 0), Point3(0.6, 1.2, 0), Point3(1, 0, 0)}) {
        poles.Append(p);
    }
    const double k[] = {0, 0, 0, 0, 1, 1, 1, 1};
    const RkgArray<double> knots(8, k);
    CurvePtr spline;
    ASSERT_EQ(MakeBSplineCurveFromKnots(poles, nullptr, knots, 3, 3, spline), 0);
    struct Case {
        const char* name;
        CurvePtr curve;
        Interval interval;
        // The curve starts at (1, 0) and must be run against itself.
        bool startsRight;
    };
    const Case cases[] = {
        {"half-circle", circle, Interval(0, 180), true},
        {"cubic B-spline", spline, Interval(), false},
    };
    for (const Case& c : cases) {
        FreshRun();
        const EdgePtr shared(new RkEdge(c.curve.GetPointer(), c.interval));
        // Face A runs the curve from (1, 0) to (-1, 0), face B the other way.
        const std::uint8_t senseA = c.startsRight ? 1 : 0;
        const std::uint8_t senseB = c.startsRight ? 0 : 1;
        LoopPtr a(new RkLoop(2));
        ASSERT_EQ(a->AddCoEdge(Line3d(Point3(-1, 0, 0), Point3(1, 0, 0))), 0);
        ASSERT_EQ(a->AddCoEdge(CoEdgePtr(new RkCoEdge(senseA, nullptr, nullptr, 2, shared))), 0);
        LoopPtr b(new RkLoop(2));
        ASSERT_EQ(b->AddCoEdge(CoEdgePtr(new RkCoEdge(senseB, nullptr, nullptr, 2, shared))), 0);
        ASSERT_EQ(b->AddCoEdge(Line3d(Point3(1, 0, 0), Point3(1, 2, 0))), 0);
        ASSERT_EQ(b->AddCoEdge(Line3d(Point3(1, 2, 0), Point3(-1, 2, 0))), 0);
        ASSERT_EQ(b->AddCoEdge(Line3d(Point3(-1, 2, 0), Point3(-1, 0, 0))), 0);
        FaceFixture fa = FaceOn(Plane(), {a});
        FaceFixture fb = FaceOn(Plane(), {b});
        RkgCountedPtr<RkSolidFaceTessData> da;
        RkgCountedPtr<RkSolidFaceTessData> db;
        ASSERT_EQ(Build(fa, da, 0), 0) << c.name;
        std::uint8_t found = 0;
        const RkEdgeTessellationRecord* const record = map->FindEdge(shared.GetPointer(), found);
        ASSERT_NE(record, nullptr) << c.name;
        const std::uint32_t recordedPoints = record->points.size;
        const std::uint32_t poolPoints = pool->Coordinates.size / 3;
        ASSERT_EQ(Build(fb, db, 1), 0) << c.name;
        EXPECT_EQ(map->FindEdge(shared.GetPointer(), found), record) << c.name << ": not recorded again";
        EXPECT_EQ(record->points.size, recordedPoints) << c.name;
        EXPECT_EQ(pool->Coordinates.size / 3, poolPoints + 2) << c.name << ": only B's two top corners are new";

        const RkStripe& first = At(da->loopStripes.data[0], 1);
        const RkStripe& second = At(db->loopStripes.data[0], 0);
        EXPECT_EQ(first.GetKind(), 1) << c.name;
        EXPECT_EQ(second.GetKind(), 2) << c.name;
        EXPECT_EQ(first.edgeIndex, second.edgeIndex) << c.name;
        ASSERT_GT(first.pointIndices.size, 4u) << c.name << ": the curve has interior samples";
        ASSERT_EQ(second.pointIndices.size, first.pointIndices.size) << c.name;
        const std::uint32_t n = first.pointIndices.size;
        for (std::uint32_t j = 1; j + 1 < n; ++j) {
            EXPECT_EQ(second.pointIndices.data[j], first.pointIndices.data[n - 1 - j]) << c.name << " " << j;
            // The reused points carry B's UVs: on the same plane those are A's.
            EXPECT_NEAR(second.uvs.data[j].u, first.uvs.data[n - 1 - j].u, 1e-6) << c.name << " " << j;
            EXPECT_NEAR(second.uvs.data[j].v, first.uvs.data[n - 1 - j].v, 1e-6) << c.name << " " << j;
        }
        // Both loops orient from their polygons: A counter-clockwise, B too.
        EXPECT_EQ(a->GetOrientationWithSurface(), 1) << c.name;
        EXPECT_EQ(b->GetOrientationWithSurface(), 1) << c.name;
    }
}

// Squares A = [0, 1]^2 and B = [1, 2] x [0, 1] share the edge x = 1. B's
// three new edges end at that edge's vertices: they take A's points there,
// so B adds only its two own corners. B starts on a new edge at a recorded
// vertex, and its new top edge ends at the other one.
TEST_F(LoopUVPolygon, NewEdgesTakeTheVertexPointsOfARecordedNeighbour) {
    const auto line = [](const Point3& a, const Point3& b) {
        return EdgePtr(new RkEdge(Segment(a, b, 3).GetPointer(), Interval()));
    };
    const EdgePtr shared = line(Point3(1, 0, 0), Point3(1, 1, 0));
    LoopPtr a(new RkLoop(2));
    ASSERT_EQ(a->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, line(Point3(0, 0, 0), Point3(1, 0, 0))))), 0);
    const CoEdgePtr sharedInA(new RkCoEdge(1, nullptr, nullptr, 2, shared));
    ASSERT_EQ(a->AddCoEdge(sharedInA), 0);
    ASSERT_EQ(a->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, line(Point3(1, 1, 0), Point3(0, 1, 0))))), 0);
    ASSERT_EQ(a->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, line(Point3(0, 1, 0), Point3(0, 0, 0))))), 0);
    LoopPtr b(new RkLoop(2));
    ASSERT_EQ(b->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, line(Point3(1, 0, 0), Point3(2, 0, 0))))), 0);
    ASSERT_EQ(b->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, line(Point3(2, 0, 0), Point3(2, 1, 0))))), 0);
    ASSERT_EQ(b->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, line(Point3(2, 1, 0), Point3(1, 1, 0))))), 0);
    ASSERT_EQ(b->AddCoEdge(CoEdgePtr(new RkCoEdge(0, sharedInA.GetPointer(), nullptr, 2, shared))), 0);

    FaceFixture fa = FaceOn(Plane(), {a});
    FaceFixture fb = FaceOn(Plane(), {b});
    RkgCountedPtr<RkSolidFaceTessData> da;
    RkgCountedPtr<RkSolidFaceTessData> db;
    ASSERT_EQ(Build(fa, da, 0), 0);
    ASSERT_EQ(pool->Coordinates.size / 3, 4u);
    ASSERT_EQ(Build(fb, db, 1), 0);
    EXPECT_EQ(pool->Coordinates.size / 3, 6u) << "only B's corners (2, 0) and (2, 1) are new";
    // B's stripes meet A's at the shared vertices by index.
    const RkStripe& sharedA = At(da->loopStripes.data[0], 1);
    const RkArrayOfStripes& loopB = db->loopStripes.data[0];
    ASSERT_EQ(loopB.stripes.size, 4u);
    EXPECT_EQ(First(At(loopB, 0)), First(sharedA)) << "B starts at (1, 0)";
    EXPECT_EQ(Last(At(loopB, 2)), Last(sharedA)) << "B's top ends at (1, 1)";
    EXPECT_EQ(Last(At(loopB, 3)), First(At(loopB, 0))) << "the loop closes";
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(Last(At(loopB, k)), First(At(loopB, (k + 1) % 4))) << k;
    }
}

// A ball of radius 0.5 rolling along x in the corner of the floor z = 0 and
// the wall y = 0: side 0 is the line (t, 0.5, 0) on the floor, side 1 the
// line (t, 0, 0.5) on the wall.
SurfacePtr CornerBlend() {
    const SurfacePtr floor = PlaneThrough(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
    const SurfacePtr wall = PlaneThrough(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1));
    const CurvePtr centre = Segment(Point3(0, 0.5, 0.5), Point3(2, 0.5, 0.5), 3);
    SurfacePtr blend;
    EXPECT_EQ(MakeBlendSurface(centre.Get(), floor.Get(), wall.Get(), 0.5, 0.5, blend), 0);
    return blend;
}

// The samples of a one-coedge loop on the blend whose edge runs along the
// curve.
struct SideSampling {
    LoopPtr loop{new RkLoop(1)};
    EdgePtr edge;
    std::int32_t status = 0;
    CoEdgeSamples samples;

    SideSampling(const SurfacePtr& surface, const CurvePtr& curve, RkGraphicParameters& parameters,
                 RkPoolOfPoints& pool) {
        edge = EdgePtr(new RkEdge(curve.GetPointer(), Interval()));
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))), 0);
        Box2 box;
        surface->GetDomain(box);
        LoopSamplingContext context(surface.GetPointer(), 0, 0, 0, box, &loop->CoEdges(), &parameters, &pool, 1,
                                    1e-6);
        status = SampleLoopCoEdges(context, nullptr);
        if (status == 0) {
            samples = context.coEdgeSamples.data[0];
        }
    }
};

TEST_F(LoopUVPolygon, SidesOfTheFacesOwnBlendTakeTheirUVsFromTheirParameter) {
    const SurfacePtr blend = CornerBlend();
    struct Case {
        const char* name;
        std::uint32_t side;
        // Reverse the blend's v, reparametrise the curve (t -> 2 t + 1).
        bool reverseV;
        bool mapped;
        // The v the samples must carry.
        double v;
        // Give the blend the caller domain [0, 4] x [0, 3] first.
        bool rescaled = false;
    };
    const Case cases[] = {
        {"side 0", 0, false, false, 0.0},
        {"side 1", 1, false, false, 1.0},
        {"side 0, v reversed", 0, true, false, 1.0},
        {"side 1, v reversed", 1, true, false, 0.0},
        {"side 1, curve reparametrised", 1, false, true, 1.0},
        // Through the whole v mapping, whose reversal is not its own inverse
        // once rescaled: v = 3 (1 - bound).
        {"side 0, rescaled, v reversed", 0, true, false, 3.0, true},
        {"side 1, rescaled", 1, false, false, 3.0, true},
    };
    for (const Case& c : cases) {
        FreshRun();
        SurfacePtr surface = blend;
        if (c.reverseV || c.rescaled) {
            ASSERT_EQ(blend->Clone(surface), 0);
        }
        if (c.rescaled) {
            ASSERT_EQ(surface->SetParameterDomain(Box2(Point2(0, 0), Point2(4, 3))), 0);
        }
        if (c.reverseV) {
            ASSERT_EQ(surface->Reverse(0), 0);
        }
        CurvePtr side;
        ASSERT_EQ(MakeBoundaryCurve(static_cast<const RkgBlendSurface&>(*surface), c.side, side), 0);
        if (c.mapped) {
            const Interval implicit = side->GetInterval();
            side->SetParametrization(
                RkgParam1d(Interval((implicit.min - 1.0) / 2.0, (implicit.max - 1.0) / 2.0), 2.0, 1.0));
        }
        const SideSampling s(surface, side, parameters, *pool);
        ASSERT_EQ(s.status, 0) << c.name;
        EXPECT_EQ(s.samples.uvKnown, 1) << c.name;
        ASSERT_GE(s.samples.samples.size, 2u) << c.name;
        for (std::uint32_t j = 0; j < s.samples.samples.size; ++j) {
            const RkTessSamplePoint& p = s.samples.samples.data[j];
            EXPECT_NEAR(p.uv.y, c.v, 1e-12) << c.name << " " << j;
            Point3 at;
            ASSERT_EQ(surface->EvaluatePoint(p.uv, at), 0) << c.name;
            EXPECT_NEAR(at.x, p.point.x, 1e-9) << c.name << " " << j;
            EXPECT_NEAR(at.y, p.point.y, 1e-9) << c.name << " " << j;
            EXPECT_NEAR(at.z, p.point.z, 1e-9) << c.name << " " << j;
        }
        EXPECT_NEAR(s.samples.samples.data[0].point.x, 0.0, 1e-9) << c.name;
        EXPECT_NEAR(s.samples.samples.data[s.samples.samples.size - 1].point.x, 2.0, 1e-9) << c.name;
    }
}


}  // namespace

#include "base/RkSourceForRkg.h"
#include "base/attributes/RkAttributeAccess.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgParameterMappedSurface.h"

namespace {

void Identify(const SurfacePtr& surface, std::uint32_t identifier) {
    auto* source = new RkSourceForRkg();
    source->BaseData().Identifiers().CadIdentifier = identifier;
    SetPointerAttribute10000(surface.Get(), source);
}

// The corner blend meets the plane z = 0.25 along x at y = 0.5 - sqrt(3) / 4,
// two thirds of the way across it. An intersection curve of the two, over x
// in [0.25, 1.75], as the face's one edge: the face's samples and the face
// across's (the partner table) take their UVs from the curve, each the UV at
// which its own surface gives the sample's point, whatever the surface's
// parametrisation (a reversed or rescaled blend, a plane read through a
// parameter map).
TEST_F(LoopUVPolygon, AnIntersectionCurveGivesEachSideTheUVOfItsOwnParameters) {
    const struct {
        const char* name;
        bool faceOnBlend;
        // Rescale the blend's domain to [0, 4] x [0, 3], reverse its v.
        bool rescaled;
        bool reverseV;
        // Read the plane through u -> 2 u + 1.
        bool mappedPlane;
        // The blend's v along the curve.
        double v;
    } cases[] = {
        {"blend as made", true, false, false, false, 2.0 / 3.0},
        {"blend v reversed", true, false, true, false, 1.0 / 3.0},
        {"blend rescaled, v reversed", true, true, true, false, 1.0},
        {"mapped plane across a reversed blend", false, false, true, true, 1.0 / 3.0},
    };
    const double y = 0.5 - std::sqrt(3.0) / 4.0;
    for (const auto& c : cases) {
        FreshRun();
        SurfacePtr blend;
        ASSERT_EQ(CornerBlend()->Clone(blend), 0);
        if (c.rescaled) {
            ASSERT_EQ(blend->SetParameterDomain(Box2(Point2(0, 0), Point2(4, 3))), 0);
        }
        if (c.reverseV) {
            ASSERT_EQ(blend->Reverse(0), 0);
        }
        Identify(blend, 33);
        SurfacePtr plane = PlaneThrough(Point3(0, 0, 0.25), Point3(1, 0, 0), Point3(0, 1, 0));
        if (c.mappedPlane) {
            const SurfacePtr basis = plane;
            const RkgParam2d map(RkgParam1d(Interval(-0.5, 0.5), 2.0, 1.0), RkgParam1d(Interval(-1, 1)));
            ASSERT_EQ(MakeParameterMappedSurface(basis.Get(), map, plane), 0);
        }
        Identify(plane, 66);
        const SurfacePtr& face = c.faceOnBlend ? blend : plane;
        const SurfacePtr& other = c.faceOnBlend ? plane : blend;
        Box2 blendDomain;
        blend->GetDomain(blendDomain);
        RkgArray<RkgSpineRecord> records;
        for (int i = 0; i < 3; ++i) {
            RkgSpineRecord r;
            r.position = Point3(0.25 + 0.75 * i, y, 0.25);
            r.tangent = Point3(1, 0, 0);
            r.parameter = r.position.x;
            std::uint8_t found = 0;
            SurfaceProjectionResult foot;
            const Point2 centre((blendDomain.min.x + blendDomain.max.x) / 2.0, (blendDomain.min.y + blendDomain.max.y) / 2.0);
            ASSERT_EQ(blend->ProjectPointFrom(blendDomain, r.position, centre, nullptr, 0, found, foot), 0);
            ASSERT_EQ(found, 1) << c.name;
            const Point2 onPlane = c.mappedPlane ? Point2((r.position.x - 1.0) / 2.0, y) : Point2(r.position.x, y);
            r.uv[0] = c.faceOnBlend ? foot.uv : onPlane;
            r.uv[1] = c.faceOnBlend ? onPlane : foot.uv;
            records.Append(r);
        }
        CurvePtr spine;
        ASSERT_EQ(MakeSpineCurve(face.Get(), other.Get(), records, spine), 0);
        LoopPtr loop(new RkLoop(1));
        const EdgePtr edge(new RkEdge(spine.GetPointer(), Interval(0.25, 1.75)));
        ASSERT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))), 0);
        Box2 box;
        face->GetDomain(box);
        LoopSamplingContext context(face.GetPointer(), 0, 0, 0, box, &loop->CoEdges(), &parameters, pool.GetPointer(),
                                    1, 1e-6);
        RkgArray<RkTessEntryPair> partners;
        ASSERT_EQ(SampleLoopCoEdges(context, &partners), 0) << c.name;
        const RkgArray<RkTessSamplePoint>& samples = context.coEdgeSamples.data[0].samples;
        EXPECT_EQ(context.coEdgeSamples.data[0].uvKnown, 1) << c.name;
        ASSERT_GE(samples.size, 2u) << c.name;
        // One header (count, offset), then the face across's pairs.
        ASSERT_EQ(partners.size, samples.size + 1) << c.name;
        ASSERT_EQ(partners.data[0].first, samples.size) << c.name;
        for (std::uint32_t j = 0; j < samples.size; ++j) {
            const RkTessSamplePoint& p = samples.data[j];
            const RkTessEntryPair& bits = partners.data[partners.data[0].second + j];
            const Point2 across(std::bit_cast<float>(bits.first), std::bit_cast<float>(bits.second));
            const Point2& onBlend = c.faceOnBlend ? p.uv : across;
            EXPECT_NEAR(onBlend.y, c.v, 1e-6) << c.name << " " << j;
            Point3 at, atAcross;
            ASSERT_EQ(face->EvaluatePoint(p.uv, at), 0) << c.name;
            ASSERT_EQ(other->EvaluatePoint(across, atAcross), 0) << c.name;
            EXPECT_LT(std::hypot(at.x - p.point.x, at.y - p.point.y, at.z - p.point.z), 1e-6) << c.name << " " << j;
            EXPECT_LT(std::hypot(atAcross.x - p.point.x, atAcross.y - p.point.y, atAcross.z - p.point.z), 1e-6)
                << c.name << " across " << j;
        }
    }
}

TEST_F(LoopUVPolygon, BlendSidesOfAnotherBlendOrOffTheirCurveAreLeftToTheProjection) {
    const SurfacePtr blend = CornerBlend();
    CurvePtr side;
    ASSERT_EQ(MakeBoundaryCurve(static_cast<const RkgBlendSurface&>(*blend), 1, side), 0);
    // The same blend made again: its sides are not this one's while neither
    // carries a pairing identifier.
    const SurfacePtr twin = CornerBlend();
    {
        const SideSampling s(twin, side, parameters, *pool);
        ASSERT_EQ(s.status, 0);
        EXPECT_EQ(s.samples.uvKnown, 0);
        EXPECT_EQ(s.samples.samples.data[0].uv.x, RkTessSamplePoint::kNoUV);
    }
    {
        FreshRun();
        static_cast<RkgBlendSurface&>(*blend).SetPairingIdentifier(77);
        static_cast<RkgBlendSurface&>(*twin).SetPairingIdentifier(77);
        const SideSampling s(twin, side, parameters, *pool);
        ASSERT_EQ(s.status, 0);
        EXPECT_EQ(s.samples.uvKnown, 1) << "the identifiers pair the side with the twin";
    }
    // Samples the face across left without parameters: each is placed on the
    // curve first; one whose foot is beyond the curve's end leaves them all
    // unknown.
    // With the side reparametrised (t -> 2 t + 1) the parameter found is
    // mapped as a sampled one would be.
    CurvePtr mapped;
    ASSERT_EQ(side->Clone(mapped), 0);
    const Interval implicit = side->GetInterval();
    mapped->SetParametrization(RkgParam1d(Interval((implicit.min - 1.0) / 2.0, (implicit.max - 1.0) / 2.0), 2.0, 1.0));
    for (const int variant : {0, 1, 2}) {
        const bool offCurve = variant == 1;
        FreshRun();
        const EdgePtr edge(new RkEdge(variant == 2 ? mapped.GetPointer() : side.GetPointer(), Interval()));
        RkgArray<RkTessSamplePoint> recorded;
        for (int j = 0; j <= 4; ++j) {
            RkTessSamplePoint p;
            p.parameter = RkTessSamplePoint::kNoUV;
            p.point = Point3(offCurve && j == 4 ? 3.0 : 0.5 * j, 0.0, 0.5);
            recorded.Append(p);
        }
        ASSERT_EQ(map->RecordEdge(edge.GetPointer(), recorded, nullptr, nullptr, 0), 0);
        LoopPtr loop(new RkLoop(1));
        ASSERT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))), 0);
        Box2 box;
        blend->GetDomain(box);
        LoopSamplingContext context(blend.GetPointer(), 0, 0, 0, box, &loop->CoEdges(), &parameters,
                                    pool.GetPointer(), 1, 1e-6);
        ASSERT_EQ(SampleLoopCoEdges(context, nullptr), 0);
        const CoEdgeSamples& s = context.coEdgeSamples.data[0];
        EXPECT_EQ(s.computedHere, 0);
        ASSERT_EQ(s.samples.size, 5u);
        EXPECT_EQ(s.uvKnown, offCurve ? 0 : 1) << variant;
        for (std::uint32_t j = 0; j < 5; ++j) {
            const Point2& uv = s.samples.data[j].uv;
            if (offCurve) {
                EXPECT_EQ(uv.x, RkTessSamplePoint::kNoUV) << j << ": the samples keep their UV";
                continue;
            }
            EXPECT_NEAR(uv.y, 1.0, 1e-12) << variant << " " << j;
            Point3 at;
            ASSERT_EQ(blend->EvaluatePoint(uv, at), 0);
            EXPECT_NEAR(at.x, 0.5 * j, 1e-8) << variant << " " << j;
            EXPECT_NEAR(at.z, 0.5, 1e-8) << variant << " " << j;
        }
    }
}

TEST_F(LoopUVPolygon, LoopsWithUVCurvesGoOnePassAndFallBackToSampling) {
    // The unit square of UV lines with a gap of three granularities in u at
    // the second junction: the one-pass path snaps it, sampling bridges it.
    const double gap = 3e-4;
    auto square = [&] {
        LoopPtr loop(new RkLoop(2));
        const std::vector<std::pair<Point2, Point2>> sides = {
            {Point2(0, 0), Point2(1, 0)}, {Point2(1, 0), Point2(1, 1)}, {Point2(1 + gap, 1), Point2(0, 1)},
            {Point2(0, 1), Point2(0, 0)}};
        for (const auto& [p, q] : sides) {
            const EdgePtr edge(new RkEdge(nullptr, Interval()));
            const CurvePtr uv = UVSegment(p.x, p.y, q.x, q.y);
            EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), 1, edge))), 0);
        }
        return loop;
    };
    const SurfacePtr plane = Plane();
    const Box2 box(Point2(-10, -10), Point2(10, 10));
    // In a face the loop knows its surface: the one-pass path samples it.
    FaceFixture f = FaceOn(plane, {square()});
    RkArrayOfStripes onePass;
    ASSERT_EQ(BuildLoopStripes(f.face->Loops().data[0].GetPointer(), plane.GetPointer(), 0, box, 0, 0,
                               &f.face->Loops().data[0]->CoEdges(), &parameters, pool.GetPointer(), 1, 0, 1e-6,
                               onePass),
              0);
    // A loop of no face: the one-pass sampler fails, the four steps run on an
    // emptied output.
    const LoopPtr alone = square();
    RkArrayOfStripes sampled;
    ASSERT_EQ(BuildLoopStripes(alone.GetPointer(), plane.GetPointer(), 0, box, 0, 0, &alone->CoEdges(), &parameters,
                               pool.GetPointer(), 1, 0, 1e-6, sampled),
              0);
    ASSERT_EQ(onePass.stripes.size, 4u);
    ASSERT_EQ(sampled.stripes.size, 4u);
    EXPECT_EQ(At(onePass, 2).startUVs.size, 0u);
    EXPECT_GE(At(sampled, 2).startUVs.size, 2u);
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(Last(At(onePass, k)), First(At(onePass, (k + 1) % 4))) << k;
        EXPECT_EQ(Last(At(sampled, k)), First(At(sampled, (k + 1) % 4))) << k;
    }
}

// Twice the signed area of the triangle's UV (pool x, y on the plane z = 0).
double TriangleArea(const RkPoolOfPoints& pool, const TriangleIndices& t) {
    const float* p = pool.Coordinates.data;
    const std::uint32_t a = t.corners[0].point, b = t.corners[1].point, c = t.corners[2].point;
    return 0.5 * std::fabs((p[b] - p[a]) * (p[c + 1] - p[a + 1]) - (p[b + 1] - p[a + 1]) * (p[c] - p[a]));
}

TEST_F(LoopUVPolygon, PlateWithACircularHoleTriangulatesFromItsLoopStripes) {
    const double r = 2.0;
    // The stripe tessellator's pool carries normals.
    pool = new RkNormalizedPoolOfPoints;
    FaceFixture f = FaceOn(Plane(), {Polygon3d(Square(0, 10)), Circle(5, 5, r, true)});
    f.face->SetOuterLoopIndex(0);
    RkgCountedPtr<RkSolidFaceTessData> data;
    ASSERT_EQ(Build(f, data), 0);
    ASSERT_EQ(data->loopStripes.size, 2u);
    EXPECT_EQ(data->ComputeOuterLoop(), 0);
    EXPECT_EQ(data->outerLoopIndex, 0);
    ASSERT_EQ(TriangulateFace(data.GetPointer(), *f.face->Surface(), 0, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_GT(data->triangles.size, 0u);

    std::set<std::uint32_t> vertices;
    double area = 0.0;
    for (std::uint32_t i = 0; i < data->triangles.size; ++i) {
        const TriangleIndices& t = data->triangles.data[i];
        double cx = 0.0, cy = 0.0;
        for (const PointNormalIndex& c : t.corners) {
            vertices.insert(c.point);
            cx += pool->Coordinates.data[c.point] / 3.0;
            cy += pool->Coordinates.data[c.point + 1] / 3.0;
        }
        EXPECT_GT(std::hypot(cx - 5.0, cy - 5.0), r - 0.05) << "triangle " << i << " lies in the hole";
        area += TriangleArea(*pool, t);
    }
    for (const RkArrayOfStripes& loop : {data->loopStripes.data[0], data->loopStripes.data[1]}) {
        for (std::uint32_t k = 0; k < loop.stripes.size; ++k) {
            const RkStripe& s = At(loop, k);
            for (std::uint32_t j = 0; j < s.pointIndices.size; ++j) {
                EXPECT_EQ(vertices.count(s.pointIndices.data[j]), 1u) << "loop point is a mesh vertex";
            }
        }
    }
    EXPECT_GT(At(data->loopStripes.data[1], 0).pointIndices.size, 8u);
    // The hole is a polygon inscribed in the circle: the plate keeps more
    // than 100 - pi r^2, by at most the chord height times the perimeter.
    const double exact = 100.0 - std::numbers::pi * r * r;
    EXPECT_GT(area, exact);
    EXPECT_LT(area, exact + parameters.ChordHeight * 2.0 * std::numbers::pi * r);
}

// The cylinder of radius 2 about z (u in degrees): the patch [0, 90] x [0, 5]
// bounded by its two arcs and two rulings as 3D curves, counter-clockwise.
LoopPtr CylinderPatchLoop() {
    const double r = 2.0;
    const double h = 5.0;
    CurvePtr arcs[2];
    for (int k = 0; k < 2; ++k) {
        RkgAxis2Placement frame;
        EXPECT_EQ(frame.Initialize(Point3(0, 0, k * h), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
        EXPECT_EQ(MakeCircle(frame, r, arcs[k]), 0);
    }
    // Circles run in degrees.
    const double quarter = 90.0;
    LoopPtr loop(new RkLoop(2));
    EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(
                  1, nullptr, nullptr, 2, EdgePtr(new RkEdge(arcs[0].GetPointer(), Interval(0, quarter)))))),
              0);
    EXPECT_EQ(loop->AddCoEdge(Line3d(Point3(0, r, 0), Point3(0, r, h))), 0);
    EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(
                  0, nullptr, nullptr, 2, EdgePtr(new RkEdge(arcs[1].GetPointer(), Interval(0, quarter)))))),
              0);
    EXPECT_EQ(loop->AddCoEdge(Line3d(Point3(r, 0, h), Point3(r, 0, 0))), 0);
    return loop;
}

// The largest distance from the cylinder of radius r about z of the points
// of the triangle (a grid of barycentric points).
double LargestCylinderDeviation(const RkPoolOfPoints& pool, const TriangleIndices& t, double r) {
    const float* p = pool.Coordinates.data;
    const float* a = p + t.corners[0].point;
    const float* b = p + t.corners[1].point;
    const float* c = p + t.corners[2].point;
    double largest = 0.0;
    const int n = 8;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; i + j <= n; ++j) {
            const double wa = static_cast<double>(i) / n;
            const double wb = static_cast<double>(j) / n;
            const double wc = 1.0 - wa - wb;
            const double x = wa * a[0] + wb * b[0] + wc * c[0];
            const double y = wa * a[1] + wb * b[1] + wc * c[1];
            largest = std::max(largest, std::fabs(std::hypot(x, y) - r));
        }
    }
    return largest;
}

TEST_F(LoopUVPolygon, CylinderPatchesWithTheirFillTriangulateWithinTheChordHeight) {
    parameters.Options |= 4;
    SurfacePtr cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, cylinder), 0);
    struct Case {
        const char* name;
        // Small square holes of UV segments, holes x holes of them.
        int holes;
    };
    // Up to 100 loops a cylinder face gets its grid counts only; from 101
    // on the grid itself.
    const Case cases[] = {{"one loop", 0}, {"a hundred holes", 10}};
    for (const Case& c : cases) {
        FreshRun();
        pool = new RkNormalizedPoolOfPoints;
        FaceFixture f = FaceOn(cylinder, {CylinderPatchLoop()});
        f.face->SetOuterLoopIndex(0);
        for (int i = 0; i < c.holes; ++i) {
            for (int j = 0; j < c.holes; ++j) {
                const double u = 4.5 + 9.0 * i;
                const double v = 0.25 + 0.5 * j;
                f.face->AddLoop(UVPolygon({Point2(u - 1, v - 0.1), Point2(u - 1, v + 0.1), Point2(u + 1, v + 0.1),
                                           Point2(u + 1, v - 0.1)}));
            }
        }
        RkgCountedPtr<RkSolidFaceTessData> data;
        ASSERT_EQ(Build(f, data), 0) << c.name;
        ASSERT_EQ(data->loopStripes.size, static_cast<std::uint32_t>(1 + c.holes * c.holes)) << c.name;
        // The outer polygon runs along the patch's sides, on the cylinder.
        for (std::uint32_t k = 0; k < data->loopStripes.data[0].stripes.size; ++k) {
            const RkStripe& s = At(data->loopStripes.data[0], k);
            for (std::uint32_t j = 0; j < s.uvs.size; ++j) {
                EXPECT_GE(s.uvs.data[j].u, -1e-4f) << c.name;
                EXPECT_LE(s.uvs.data[j].u, 90.0f + 1e-4f) << c.name;
                EXPECT_GE(s.uvs.data[j].v, -1e-5f) << c.name;
                EXPECT_LE(s.uvs.data[j].v, 5.0f + 1e-5f) << c.name;
            }
        }
        const std::uint32_t loopPoints = pool->Coordinates.size / 3;
        ASSERT_EQ(BuildFillStripesForFace(*data, *cylinder, parameters), 0) << c.name;
        if (c.holes == 0) {
            EXPECT_EQ(data->fillStripes.size, 0u) << c.name;
            EXPECT_EQ(data->gridCountU, 1000) << c.name;
            EXPECT_EQ(data->gridCountV, 1) << c.name;
        } else {
            EXPECT_GT(data->fillStripes.size, 0u) << c.name;
            EXPECT_GT(pool->Coordinates.size / 3, loopPoints) << c.name << ": the grid adds interior points";
        }
        ASSERT_EQ(TriangulateFace(data.GetPointer(), *cylinder, 0, 0, nullptr, nullptr, nullptr), 0) << c.name;
        ASSERT_GT(data->triangles.size, 0u) << c.name;
        double largest = 0.0;
        double area = 0.0;
        std::set<std::uint32_t> vertices;
        for (std::uint32_t i = 0; i < data->triangles.size; ++i) {
            const TriangleIndices& t = data->triangles.data[i];
            largest = std::max(largest, LargestCylinderDeviation(*pool, t, 2.0));
            const float* p = pool->Coordinates.data;
            Point3 e[2];
            for (int k = 0; k < 2; ++k) {
                const float* q = p + t.corners[k + 1].point;
                const float* o = p + t.corners[0].point;
                e[k] = Point3(q[0] - o[0], q[1] - o[1], q[2] - o[2]);
            }
            area += 0.5 * std::sqrt(std::pow(e[0].y * e[1].z - e[0].z * e[1].y, 2) +
                                    std::pow(e[0].z * e[1].x - e[0].x * e[1].z, 2) +
                                    std::pow(e[0].x * e[1].y - e[0].y * e[1].x, 2));
            for (const PointNormalIndex& corner : t.corners) {
                vertices.insert(corner.point);
            }
        }
        EXPECT_LE(largest, parameters.ChordHeight * 1.001) << c.name;
        // The quarter turn's area less the holes', by at most the chords'.
        const double holeArea = c.holes * c.holes * (2.0 * 2.0 * std::numbers::pi / 180.0) * 0.2;
        const double exact = 5.0 * std::numbers::pi - holeArea;
        EXPECT_LT(area, exact + 1e-3) << c.name;
        EXPECT_GT(area, exact * (1.0 - 2.0 * parameters.ChordHeight / 2.0) - 1e-3) << c.name;
        for (std::uint32_t k = 0; k < data->loopStripes.data[0].stripes.size; ++k) {
            const RkStripe& s = At(data->loopStripes.data[0], k);
            for (std::uint32_t j = 0; j < s.pointIndices.size; ++j) {
                EXPECT_EQ(vertices.count(s.pointIndices.data[j]), 1u) << c.name << ": loop point is a mesh vertex";
            }
        }
    }
}

}  // namespace

#include "triangulation/uv/CoEdgeUVPoints.h"
#include "triangulation/uv/SampleCoEdgeUV.h"

namespace {

// A side of the face's own blend knows its blend's implicit pair (the side's
// implicit parameter, its bound index); both roads that take it (the UV
// points of the side, and the side sampled with the neighbour's UVs, on
// either face) bring it back into the blend's caller parameters, through a
// rescaled domain too, where the map is not its own inverse.
TEST_F(LoopUVPolygon, ABlendsSideComesBackIntoItsCallerParameters) {
    const struct {
        const char* name;
        bool rescaled;
        bool reverseV;
        // The caller v of bound 0 and bound 1.
        double v[2];
    } cases[] = {
        {"as made", false, false, {0.0, 1.0}},
        {"rescaled to [0, 4] x [0, 3]", true, false, {0.0, 3.0}},
        {"rescaled, v reversed", true, true, {3.0, 0.0}},
    };
    for (const auto& c : cases) {
        for (const std::uint32_t bound : {0u, 1u}) {
            const std::string name = std::string(c.name) + ", bound " + std::to_string(bound);
            SurfacePtr blend;
            ASSERT_EQ(CornerBlend()->Clone(blend), 0);
            if (c.rescaled) {
                ASSERT_EQ(blend->SetParameterDomain(Box2(Point2(0, 0), Point2(4, 3))), 0);
            }
            if (c.reverseV) {
                ASSERT_EQ(blend->Reverse(0), 0);
            }
            CurvePtr side;
            ASSERT_EQ(MakeBoundaryCurve(static_cast<const RkgBlendSurface&>(*blend), bound, side), 0);
            const Interval range = side->GetInterval();
            RkgArray<RkTessSamplePoint> samples;
            RkgArray<UVFloatPair> implicitPairs;
            for (int j = 0; j < 3; ++j) {
                RkTessSamplePoint p{};
                p.parameter = range.min + (range.max - range.min) * j / 2.0;
                ASSERT_EQ(side->Evaluate(p.parameter, 0, nullptr, 0, &p.point), 0) << name;
                p.uv = Point2(side->MapParameter(p.parameter), bound);
                samples.Append(p);
                implicitPairs.Append(UVFloatPair{static_cast<float>(p.uv.x), static_cast<float>(p.uv.y)});
            }
            auto expectOnBlend = [&](const Point2& uv, const Point3& point, const std::string& what) {
                EXPECT_NEAR(uv.y, c.v[bound], 1e-6) << name << ", " << what;
                Point3 at;
                ASSERT_EQ(blend->EvaluatePoint(uv, at), 0) << name << ", " << what;
                EXPECT_LT(std::hypot(at.x - point.x, at.y - point.y, at.z - point.z), 1e-6) << name << ", " << what;
            };
            // The side's UV points.
            RkgArray<RkTessSamplePoint> points = samples;
            const EdgePtr edge(new RkEdge(side.GetPointer(), Interval()));
            const CoEdgePtr coedge(new RkCoEdge(1, nullptr, nullptr, 2, edge));
            Box2 domain;
            blend->GetDomain(domain);
            ASSERT_EQ(ComputeCoEdgeUVPoints(*coedge, 1, 1, 1e-6, *blend, domain, 0, 0, *side, 0, nullptr, 0, 0, points,
                                            nullptr, 0),
                      0)
                << name;
            // The side sampled with the neighbour's UVs: the face on the
            // blend (code 0), or the neighbour on it (code 2).
            RkgArray<RkTessSamplePoint> own = samples;
            ASSERT_EQ(palvex::detail::MapBlendSideUVs(*side, 0, *blend, nullptr, own, implicitPairs), 0) << name;
            RkgArray<RkTessSamplePoint> untouched = samples;
            RkgArray<UVFloatPair> partners = implicitPairs;
            const SurfacePtr plane = PlaneThrough(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
            ASSERT_EQ(palvex::detail::MapBlendSideUVs(*side, 2, *plane, blend.GetPointer(), untouched, partners), 0)
                << name;
            for (std::uint32_t j = 0; j < samples.size; ++j) {
                const Point3& point = samples.data[j].point;
                expectOnBlend(points.data[j].uv, point, "UV points " + std::to_string(j));
                expectOnBlend(own.data[j].uv, point, "own face " + std::to_string(j));
                expectOnBlend(Point2(partners.data[j].u, partners.data[j].v), point, "face across " + std::to_string(j));
                EXPECT_EQ(untouched.data[j].uv.x, samples.data[j].uv.x) << name << ", the plane's own samples stay";
            }
        }
    }
}

}  // namespace
