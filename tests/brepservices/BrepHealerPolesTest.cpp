// Edges of spherical faces cut at the poles they run through: no point
// moves, an edge and a vertex at the pole are added.

#include <gtest/gtest.h>

#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/TopologyBuilders.h"
#include "topology/RkVertex.h"

namespace {

using namespace palvex::test;

// A unit sphere about the origin (poles on the z axis, the south pole at
// the domain's lower corner) with one face of one loop of one coedge on an
// edge along the circle through (1, 0, 0) and the poles, in degrees: the
// north pole at 90, the south pole at 270.
struct SphereEdge {
    ContextPtr context{new RkTopoContext};
    SurfacePtr sphere;
    CurvePtr circle;
    EdgePtr edge;
    CoEdgePtr coedge;
    LoopPtr loop;
    BrepPtr data;
};

SphereEdge MakeSphereEdge(const Interval& range, bool withVertices, const Interval* curveRange = nullptr) {
    SphereEdge fixture;
    EXPECT_EQ(MakeSphere(RkgAxis2Placement(), 1.0, fixture.sphere), 0);
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 0), 0);
    EXPECT_EQ(MakeCircle(frame, 1.0, fixture.circle), 0);
    if (curveRange != nullptr) {
        EXPECT_EQ(fixture.circle->SetInterval(*curveRange), 0);
    }
    fixture.edge = EdgePtr(new RkEdge(fixture.circle.GetPointer(), range));
    if (withVertices) {
        Point3 start, end;
        EXPECT_EQ(fixture.circle->EvaluatePoint(range.min, nullptr, 0, start), 0);
        EXPECT_EQ(fixture.circle->EvaluatePoint(range.max, nullptr, 0, end), 0);
        fixture.edge->SetStartVertex(RkgCountedPtr<RkVertex>(new RkUniqueVertex(start, 0.0)));
        fixture.edge->SetEndVertex(RkgCountedPtr<RkVertex>(new RkUniqueVertex(end, 0.0)));
    }
    fixture.coedge = CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, fixture.edge));
    fixture.loop = Loop({fixture.coedge}, 1);
    fixture.data = Brep(fixture.context, {Face(fixture.sphere.GetPointer(), {fixture.loop})});
    return fixture;
}

Interval EdgeRange(const RkEdge& edge) {
    Interval range;
    edge.GetInterval(range);
    return range;
}

// Where the poles make a cut, and where they do not.
TEST(BrepHealerPoles, EdgesAreCutAtTheFirstPoleInside) {
    const Interval quarter(0.0, 90.0);
    struct Row {
        const char* name;
        Interval range;
        bool withVertices;
        const Interval* curveRange;
        double cut;  // 0: no cut
    };
    const Row rows[] = {
        {"a great circle from the equator through both poles: pole 1 only", Interval(0, 360), false, nullptr, 270},
        {"the same with its vertices", Interval(0, 360), true, nullptr, 270},
        {"a meridian ending at the north pole", quarter, true, &quarter, 0},
        {"the same without vertices", quarter, false, &quarter, 0},
        // The south pole's foot lies on the part of the circle the edge does
        // not use; the north pole is the edge's end.
        {"a meridian on a whole circle, the south pole beyond its end", quarter, true, nullptr, 0},
        // Pole 1 (270) is off the edge, pole 2 (90) inside it.
        {"a half circle through the north pole only", Interval(0, 180), true, nullptr, 90},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SphereEdge fixture = MakeSphereEdge(row.range, row.withVertices, row.curveRange);
        const RkgCountedPtr<RkVertex> end = fixture.edge->EndVertex();
        EXPECT_EQ(RkBrepHealer::SplitAtPoles(*fixture.data), 0);
        const Interval range = EdgeRange(*fixture.edge);
        if (row.cut == 0) {
            EXPECT_EQ(fixture.loop->CoEdges().size, 1u);
            EXPECT_EQ(range.min, row.range.min);
            EXPECT_EQ(range.max, row.range.max);
            EXPECT_EQ(fixture.edge->EndVertex().GetPointer(), end.GetPointer());
            continue;
        }
        ASSERT_EQ(fixture.loop->CoEdges().size, 2u);
        EXPECT_NEAR(range.min, row.range.min, 1e-9);
        EXPECT_NEAR(range.max, row.cut, 1e-6);
        const RkEdge& second = *fixture.loop->CoEdges().data[1]->Edge();
        EXPECT_NE(&second, fixture.edge.GetPointer());
        EXPECT_EQ(second.Curve().GetPointer(), fixture.circle.GetPointer());
        EXPECT_NEAR(EdgeRange(second).min, row.cut, 1e-6);
        EXPECT_EQ(EdgeRange(second).max, row.range.max);
        EXPECT_EQ(second.EndVertex().GetPointer(), end.GetPointer());
        // The new vertex sits on the pole.
        Point3 at;
        ASSERT_FALSE(fixture.edge->EndVertex().IsNull());
        fixture.edge->EndVertex()->Point(at);
        const Point3 pole(0, 0, row.cut > 180 ? -1.0 : 1.0);
        EXPECT_LT(Point3Distance(at, pole), 1e-9);
    }
}

// An edge whose coedge carries a UV curve is not cut (UV curves are not
// split), and the data that cannot be worked on is refused as it stands.
TEST(BrepHealerPoles, RefusedDataIsLeftAsItIs) {
    {
        SCOPED_TRACE("a UV curve on the coedge");
        SphereEdge fixture = MakeSphereEdge(Interval(0, 360), false);
        fixture.coedge->SetCurveUVAndOrientation(
            Segment(Point3(0, 0, 0), Point3(0, 90, 0), 2).GetPointer(), 1);
        EXPECT_EQ(RkBrepHealer::SplitAtPoles(*fixture.data), 0);
        EXPECT_EQ(fixture.loop->CoEdges().size, 1u);
        EXPECT_EQ(EdgeRange(*fixture.edge).max, 360.0);
    }
    {
        SCOPED_TRACE("a context serving a second body");
        SphereEdge fixture = MakeSphereEdge(Interval(0, 360), false);
        const BrepPtr other = Brep(fixture.context, {Face(Plane().GetPointer())});
        EXPECT_EQ(RkBrepHealer::SplitAtPoles(*fixture.data), -1);
        EXPECT_EQ(fixture.loop->CoEdges().size, 1u);
    }
    {
        SCOPED_TRACE("no context");
        SphereEdge fixture = MakeSphereEdge(Interval(0, 360), false);
        ASSERT_EQ(fixture.data->SetTopoContext(ContextPtr()), 0);
        EXPECT_EQ(RkBrepHealer::SplitAtPoles(*fixture.data), 200);
        EXPECT_EQ(fixture.loop->CoEdges().size, 1u);
    }
}

}  // namespace
