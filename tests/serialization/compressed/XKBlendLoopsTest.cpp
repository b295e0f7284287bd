// The u range of a blend face's loops, unwrapped across the seam of a blend
// closed in u.

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKProjection.h"
#include "serialization/compressed/XKUVFaces.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "serialization/compressed/conversion/RkXKBlendLoops.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

using namespace xktest;

RkgAxis2Placement Frame(const Point3& origin) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(origin, Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    return frame;
}

// A blend whose u runs around its closed centre curve with the curve's
// period. The geometry layer's own blends, made or read, take a plain
// parameter that never closes; this one stands for a blend that does.
class PeriodicBlend : public RkgBlendSurface {
public:
    PeriodicBlend(RkgCurve* centre, RkgSurface* bound0, RkgSurface* bound1, double radius)
        : RkgBlendSurface(centre, bound0, bound1, radius, radius) {
        const Interval range = centre->GetInterval();
        MutableParam() = RkgParam2d(RkgPeriodicParam1d(range, 1.0, 0.0, range.max - range.min),
                                    RkgParam1d(GetVParametrization()));
    }
};

// The fillet of radius 2 between the floor z = 0 and the cylinder wall of
// radius 12 about z, along the circle of radius 10 at height 2: u in
// degrees around the circle, closed in u; v across, 0 on the floor.
SurfaceRef RingFillet() {
    SurfaceRef floor;
    EXPECT_EQ(MakePlane(Frame(Point3(0, 0, 0)), floor), 0);
    SurfaceRef wall;
    EXPECT_EQ(MakeCylinder(Frame(Point3(0, 0, 0)), 12.0, wall), 0);
    CurveRef centre;
    EXPECT_EQ(MakeCircle(Frame(Point3(0, 0, 2)), 10.0, centre), 0);
    return SurfaceRef(new PeriodicBlend(centre.GetPointer(), floor.GetPointer(), wall.GetPointer(), 2.0));
}

// The same fillet along a straight line: open in u.
SurfaceRef StraightFillet() {
    SurfaceRef floor;
    EXPECT_EQ(MakePlane(Frame(Point3(0, 0, 0)), floor), 0);
    SurfaceRef wall;
    RkgAxis2Placement wallFrame;
    EXPECT_EQ(wallFrame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 0), 0);
    EXPECT_EQ(MakePlane(wallFrame, wall), 0);
    CurveRef centre;
    EXPECT_EQ(MakeLineSegment(Point3(0, 2, 2), Point3(100, 2, 2), 3, centre), 0);
    SurfaceRef blend;
    EXPECT_EQ(MakeBlendSurface(centre.GetPointer(), floor.GetPointer(), wall.GetPointer(), 2.0, 2.0, blend), 0);
    return blend;
}

// A loop of coedges along the UV polylines given, each coedge on an edge
// between the surface points of its ends, its UV curve set unless the
// polyline is marked as missing.
struct UVLoop {
    std::vector<EdgeRef> edges;
    std::vector<CoEdgeRef> coedges;
    LoopRef loop;
};

struct Side {
    Point2 from;
    Point2 to;
    bool withUV = true;
};

UVLoop LoopOn(const SurfaceRef& surface, const std::vector<Side>& sides) {
    UVLoop out;
    out.loop = LoopRef(new RkLoop(1));
    for (const Side& side : sides) {
        const EdgeRef edge = LineEdge(Vertex(At(*surface, side.from)), Vertex(At(*surface, side.to)));
        const CoEdgeRef coedge = Use(edge, 1);
        if (side.withUV) {
            coedge->SetCurveUVAndOrientation(UVLine(side.from, side.to).GetPointer(), 1);
        }
        EXPECT_EQ(out.loop->AddCoEdge(coedge), 0);
        out.edges.push_back(edge);
        out.coedges.push_back(coedge);
    }
    return out;
}

FaceRef FaceWith(const SurfaceRef& surface, const std::vector<UVLoop>& loops) {
    FaceRef face(new RkFace(surface.GetPointer()));
    for (const UVLoop& loop : loops) {
        EXPECT_EQ(face->AddLoop(loop.loop), 0);
    }
    return face;
}

struct Unwrapped {
    std::int32_t result = 99;
    std::uint8_t closed = 9;
    double interval[2] = {-123.0, -456.0};
};

Unwrapped Unwrap(FaceRef face) {
    Unwrapped u;
    const double tolerance = 0.01;
    u.result = UnwrapBlendFaceLoops(&tolerance, &face, u.closed, u.interval);
    return u;
}

// The u values where each coedge starts and ends.
std::vector<double> UEnds(const UVLoop& loop) {
    std::vector<double> out;
    for (const CoEdgeRef& coedge : loop.coedges) {
        Point2 s;
        Point2 e;
        EXPECT_EQ(coedge->EvaluateStartPoint(s), 0);
        EXPECT_EQ(coedge->EvaluateEndPoint(e), 0);
        out.push_back(s.x);
        out.push_back(e.x);
    }
    return out;
}

void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
    }
}

class XKBlendLoops : public ::testing::Test {
protected:
    void SetUp() override { SetXKToleranceState(0.01); }
    void TearDown() override { SetXKToleranceState(0.0); }
};

// The patch u in [300, 420] (mod 360), v in [0.2, 0.8] of the ring fillet,
// its sides cut at the seam and given on either side of it as a reader
// would, starting at `first` of the six sides.
std::vector<Side> SeamPatch(std::size_t first) {
    const std::vector<Side> sides = {
        {Point2(300, 0.2), Point2(360, 0.2)}, {Point2(0, 0.2), Point2(60, 0.2)},
        {Point2(60, 0.2), Point2(60, 0.8)},   {Point2(60, 0.8), Point2(0, 0.8)},
        {Point2(360, 0.8), Point2(300, 0.8)}, {Point2(300, 0.8), Point2(300, 0.2)},
    };
    std::vector<Side> out;
    for (std::size_t k = 0; k < sides.size(); ++k) {
        out.push_back(sides[(first + k) % sides.size()]);
    }
    return out;
}

TEST_F(XKBlendLoops, ALoopAcrossTheSeamRunsOnByAPeriod) {
    struct Row {
        const char* name;
        std::vector<Side> sides;
        double low;
        double high;
        std::vector<double> ends;
    };
    const Row rows[] = {
        {"from before the seam: the far side moves up", SeamPatch(0), 300, 420,
         {300, 360, 360, 420, 420, 420, 420, 360, 360, 300, 300, 300}},
        {"from the far side: the near side moves down", SeamPatch(2), -60, 60,
         {60, 60, 60, 0, 0, -60, -60, -60, -60, 0, 0, 60}},
        // Its top side runs on below u = 0: kept in place, the first pass
        // ends 4.2 below the domain; the second moves the other sides up.
        {"a sliver by the seam written past it",
         {{Point2(355.8, 0.2), Point2(360, 0.2)},
          {Point2(0, 0.2), Point2(0, 0.8)},
          {Point2(0, 0.8), Point2(-4.2, 0.8)},
          {Point2(-4.2, 0.8), Point2(-4.2, 0.2)}},
         355.8, 360, {355.8, 360, 360, 360, 360, 355.8, 355.8, 355.8}},
    };
    const SurfaceRef ring = RingFillet();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const UVLoop loop = LoopOn(ring, row.sides);
        const Unwrapped u = Unwrap(FaceWith(ring, {loop}));
        ASSERT_EQ(u.result, 0);
        EXPECT_EQ(u.closed, 1);
        EXPECT_NEAR(u.interval[0], row.low, 1e-9);
        EXPECT_NEAR(u.interval[1], row.high, 1e-9);
        // Continuous: every coedge starts where the one before it ends.
        ExpectValues(UEnds(loop), row.ends);
    }
}

TEST_F(XKBlendLoops, LoopsThatNeedNoUnwrapping) {
    struct Row {
        const char* name;
        std::function<SurfaceRef()> surface;
        std::vector<std::vector<Side>> loops;
        std::uint8_t closed;
        double low;
        double high;
    };
    const Row rows[] = {
        {"no loops: the empty interval", RingFillet, {}, 1, 1.0, -1.0},
        {"a patch inside the domain", RingFillet,
         {{{Point2(10, 0.2), Point2(50, 0.2)}, {Point2(50, 0.2), Point2(50, 0.8)},
           {Point2(50, 0.8), Point2(10, 0.8)}, {Point2(10, 0.8), Point2(10, 0.2)}}},
         1, 10, 50},
        {"one coedge around the whole ring", RingFillet, {{{Point2(0, 0.5), Point2(360, 0.5)}}}, 1, 0, 360},
        // Not closed in u: the same jump is taken as it is.
        {"an open fillet never shifts", StraightFillet,
         {{{Point2(90, 0.2), Point2(100, 0.2)}, {Point2(0, 0.2), Point2(10, 0.8)}, {Point2(10, 0.8), Point2(90, 0.2)}}},
         0, 0, 100},
        {"two loops: the union of their boxes", RingFillet,
         {{{Point2(10, 0.2), Point2(50, 0.2)}, {Point2(50, 0.2), Point2(10, 0.2)}},
          {{Point2(100, 0.5), Point2(120, 0.5)}, {Point2(120, 0.5), Point2(100, 0.5)}}},
         1, 10, 120},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SurfaceRef surface = row.surface();
        std::vector<UVLoop> loops;
        for (const std::vector<Side>& sides : row.loops) {
            loops.push_back(LoopOn(surface, sides));
        }
        const std::vector<std::vector<double>> before = [&] {
            std::vector<std::vector<double>> ends;
            for (const UVLoop& loop : loops) {
                ends.push_back(UEnds(loop));
            }
            return ends;
        }();
        const Unwrapped u = Unwrap(FaceWith(surface, loops));
        ASSERT_EQ(u.result, 0);
        EXPECT_EQ(u.closed, row.closed);
        EXPECT_NEAR(u.interval[0], row.low, 1e-9);
        EXPECT_NEAR(u.interval[1], row.high, 1e-9);
        for (std::size_t l = 0; l < loops.size(); ++l) {
            ExpectValues(UEnds(loops[l]), before[l]);
        }
    }
}

TEST_F(XKBlendLoops, LoopsThatCannotBeUnwrappedFail) {
    const SurfaceRef ring = RingFillet();
    struct Row {
        const char* name;
        std::vector<Side> sides;
    };
    const Row rows[] = {
        // Once around the ring in two halves: no start closes the loop.
        {"a band", {{Point2(0, 0.5), Point2(180, 0.5)}, {Point2(180, 0.5), Point2(360, 0.5)}}},
        {"a jump in v", {{Point2(10, 0.1), Point2(50, 0.1)}, {Point2(50, 0.95), Point2(10, 0.95)}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Unwrapped u = Unwrap(FaceWith(ring, {LoopOn(ring, row.sides)}));
        EXPECT_EQ(u.result, -1);
        EXPECT_EQ(u.interval[0], -123.0);
        EXPECT_EQ(u.interval[1], -456.0);
    }
}

TEST_F(XKBlendLoops, OtherFailures) {
    const SurfaceRef ring = RingFillet();
    const std::vector<Side> patch = {{Point2(10, 0.2), Point2(50, 0.2)}, {Point2(50, 0.2), Point2(50, 0.8), false},
                                     {Point2(50, 0.8), Point2(10, 0.8)}, {Point2(10, 0.8), Point2(10, 0.2)}};
    {
        SCOPED_TRACE("not a blend surface");
        const SurfaceRef flat = FlatPatch();
        const Unwrapped u = Unwrap(FaceWith(flat, {LoopOn(flat, {{Point2(0, 0), Point2(1, 0)}})}));
        EXPECT_EQ(u.result, -1);
        EXPECT_EQ(u.interval[0], -123.0);
    }
    {
        SCOPED_TRACE("a missing UV curve, the kit absent");
        const Unwrapped u = Unwrap(FaceWith(ring, {LoopOn(ring, patch)}));
        EXPECT_EQ(u.result, -1);
    }
    {
        SCOPED_TRACE("a missing UV curve projecting into two pieces");
        ProjectionGuard guard;
        QueuedProjection::Queue().push_back(
            {UVLine(Point2(50, 0.2), Point2(50, 0.5)), UVLine(Point2(50, 0.5), Point2(50, 0.8))});
        const Unwrapped u = Unwrap(FaceWith(ring, {LoopOn(ring, patch)}));
        EXPECT_EQ(u.result, -1);
    }
    {
        SCOPED_TRACE("a UV curve off the parameter plane");
        UVLoop loop = LoopOn(ring, {{Point2(10, 0.2), Point2(50, 0.2)}, {Point2(50, 0.2), Point2(10, 0.2)}});
        CurveRef raised;
        ASSERT_EQ(MakeLineSegment(Point3(50, 0.2, 0), Point3(10, 0.2, 1), 3, raised), 0);
        loop.coedges[1]->SetCurveUV(raised.GetPointer());
        const Unwrapped u = Unwrap(FaceWith(ring, {loop}));
        EXPECT_EQ(u.result, -1);
    }
}

TEST_F(XKBlendLoops, AMissingUVCurveIsProjectedAndOrientedWithItsLoop) {
    const SurfaceRef ring = RingFillet();
    ProjectionGuard guard;
    // The projection answers the side in the edge's own direction.
    QueuedProjection::Queue().push_back({UVLine(Point2(50, 0.8), Point2(50, 0.2))});
    // The second coedge runs against its edge, which goes down the side.
    UVLoop loop = LoopOn(ring, {{Point2(10, 0.2), Point2(50, 0.2)},
                                {Point2(50, 0.8), Point2(50, 0.2), false},
                                {Point2(50, 0.8), Point2(10, 0.8)},
                                {Point2(10, 0.8), Point2(10, 0.2)}});
    loop.coedges[1]->SetOrientationWithLoop(0);
    const Unwrapped u = Unwrap(FaceWith(ring, {loop}));
    ASSERT_EQ(u.result, 0);
    EXPECT_NEAR(u.interval[0], 10.0, 1e-9);
    EXPECT_NEAR(u.interval[1], 50.0, 1e-9);
    ASSERT_TRUE(loop.coedges[1]->CurveUV());
    EXPECT_EQ(loop.coedges[1]->GetOrientationUV(), 0);
    Point2 start;
    ASSERT_EQ(loop.coedges[1]->EvaluateStartPoint(start), 0);
    EXPECT_NEAR(start.x, 50.0, 1e-9);
    EXPECT_NEAR(start.y, 0.2, 1e-9);
}

}  // namespace
