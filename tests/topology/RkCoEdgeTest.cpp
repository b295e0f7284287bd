/*
 * Exercises RkCoEdge alone, linked into neighbour rings, and placed in loops. Coedges linked by
 * AddNeighbour form a closed ring and settle on an edge as they join, so the ring tests check both
 * the links and the edge each member holds afterwards. The later tests derive end points and
 * orientations from the UV curve and the edge curve, then search from a coedge to its loop and
 * edge. In the orientations used here 1 runs along, 0 runs against, and 2 is the value before
 * anything is known.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgLine.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

// The members met from `start` along the links, `start` again at the end of
// a closed ring; at most ten steps.
std::vector<RkCoEdge*> Ring(RkCoEdge* start) {
    // The size limit ends the walk when links cycle without returning to start, which the
    // comparison with start would not notice. A lone coedge gives one entry; a ring of two gives
    // three, since start is repeated.
    std::vector<RkCoEdge*> members{start};
    for (RkCoEdge* member = start->GetNeighbour(); member != nullptr && members.size() < 10;
         member = member->GetNeighbour()) {
        members.push_back(member);
        if (member == start) {
            break;
        }
    }
    return members;
}

}  // namespace

TEST(RkCoEdge, DefaultsAndTheAccessorsWithoutEdge) {
    RkCoEdge coedge;
    EXPECT_EQ(coedge.GetOrientationWithLoop(), 2);
    EXPECT_EQ(coedge.GetOrientationUV(), 2);
    EXPECT_EQ(coedge.GetNeighbour(), nullptr);
    EXPECT_TRUE(coedge.StartVertex().IsNull());
    EXPECT_TRUE(coedge.Curve3d().IsNull());
    EXPECT_EQ(coedge.GetTolerance(), 0.0);
    EXPECT_EQ(coedge.GetNextInLoop(), nullptr);
    coedge.SetStartVertex(RkgCountedPtr<RkVertex>(new RkUniqueVertex));
    EXPECT_TRUE(coedge.StartVertex().IsNull()) << "nothing without edge";
    Point3 a, b;
    EXPECT_EQ(coedge.GetEndPoints3d(a, b), 200);
    // Both the UV curve and the edge are missing here, and the answer is a status, so the curve is
    // checked first. Once a curve is set, the missing edge is a failed assertion instead.
    EXPECT_EQ(coedge.SetOrientationFromSurface(*Plane()), -1) << "no UV curve";
    coedge.SetCurveUV(SegmentUV().GetPointer());
    EXPECT_THROW(coedge.SetOrientationFromSurface(*Plane()), RkStrongAssertFailed) << "no edge";
}

TEST(RkCoEdge, NeighbourRingsSpliceOnceAndReconcileEdges) {
    const EdgePtr e = Edge(), f = Edge();
    {
        RkCoEdge x, y, z;
        x.AddNeighbour(&y);
        EXPECT_EQ(Ring(&x), (std::vector<RkCoEdge*>{&x, &y, &x}));
        x.AddNeighbour(&z);
        // A newcomer goes directly after the coedge it is added to, so z lands between x and y and
        // the ring does not follow the order of the calls.
        EXPECT_EQ(Ring(&x), (std::vector<RkCoEdge*>{&x, &z, &y, &x}));
        // Adding a member of the same ring, the coedge itself or null must leave the links
        // untouched.
        x.AddNeighbour(&y);
        x.AddNeighbour(&x);
        x.AddNeighbour(nullptr);
        EXPECT_EQ(Ring(&x), (std::vector<RkCoEdge*>{&x, &z, &y, &x})) << "already linked";
    }
    {
        // GetNeighbours hands out counted handles, so these coedges live on the heap with owners,
        // unlike the stack objects in the other blocks.
        const CoEdgePtr x = CoEdge(EdgePtr()), y = CoEdge(EdgePtr()), z = CoEdge(EdgePtr());
        x->AddNeighbour(y.GetPointer());
        x->AddNeighbour(z.GetPointer());
        RkgArray<CoEdgePtr> others;
        ASSERT_EQ(x->GetNeighbours(others), 0);
        ASSERT_EQ(others.size, 2u);
        EXPECT_EQ(others.data[0].GetPointer(), z.GetPointer()) << "ring order after this coedge";
        EXPECT_EQ(others.data[1].GetPointer(), y.GetPointer());
    }
    struct Case {
        const char* name;
        RkEdge* onX;
        RkEdge* onY;
        RkEdge* xAfter;
        RkEdge* yAfter;
    };
    // An edge held on one side passes to the other, whichever side it is. When both hold one, the
    // edge of the coedge AddNeighbour is called on wins: x keeps e and y gives up f for it.
    const Case cases[] = {
        {"X holds E", e.GetPointer(), nullptr, e.GetPointer(), e.GetPointer()},
        {"Y holds E", nullptr, e.GetPointer(), e.GetPointer(), e.GetPointer()},
        {"both", e.GetPointer(), f.GetPointer(), e.GetPointer(), e.GetPointer()},
    };
    for (const Case& c : cases) {
        RkCoEdge x, y, w;
        x.AddNeighbour(&w);  // neither holds an edge
        x.SetEdge(EdgePtr(c.onX));
        y.SetEdge(EdgePtr(c.onY));
        if (c.onX == nullptr) {
            w.SetEdge(EdgePtr());
        }
        x.AddNeighbour(&y);
        EXPECT_EQ(x.Edge().GetPointer(), c.xAfter) << c.name;
        EXPECT_EQ(y.Edge().GetPointer(), c.yAfter) << c.name;
        // When x takes e from y, w stays empty although it was already in x's ring. Members of one
        // ring can therefore hold different edges, and callers cannot read the ring's edge from a
        // single member.
        if (c.onX == nullptr) {
            EXPECT_TRUE(w.Edge().IsNull()) << c.name << ": only X takes the edge";
        }
    }
}

TEST(RkCoEdge, SetEdgeAlongTheRingStopsAtAnotherEdge) {
    const EdgePtr e = Edge(), f = Edge();
    RkCoEdge x, y, z;
    x.AddNeighbour(&y);
    x.AddNeighbour(&z);  // x, z, y
    // All three members are empty, so the edge set on x travels round the whole ring.
    EXPECT_EQ(x.SetEdge(e), 0);
    EXPECT_EQ(y.Edge().GetPointer(), e.GetPointer());
    EXPECT_EQ(z.Edge().GetPointer(), e.GetPointer());
    EXPECT_EQ(x.ClearEdge(), 0);
    EXPECT_TRUE(y.Edge().IsNull());
    EXPECT_TRUE(z.Edge().IsNull());

    // A ring y, w, v, x where only x holds f.
    RkCoEdge w, v;
    // x leaves the ring first, then z leaves the remaining pair, so y stands alone. The calls
    // below add each coedge after the previous one, which gives the order y, w, v, x.
    x.ClearNeighbours();
    z.ClearNeighbours();
    y.AddNeighbour(&w);
    w.AddNeighbour(&v);
    // x gets f while it is alone. Set after joining, f would also spread to the empty members.
    ASSERT_EQ(x.SetEdge(f), 0);
    v.AddNeighbour(&x);
    ASSERT_EQ(v.Edge().GetPointer(), f.GetPointer()) << "v took x's edge";
    // Setting a null edge is not the same as ClearEdge, which emptied the whole ring above. Here
    // the walk stops at x because x holds f, even though v held that same edge until this call.
    EXPECT_EQ(v.SetEdge(EdgePtr()), -1) << "x, next in the ring, holds another edge";
    ASSERT_EQ(Ring(&y), (std::vector<RkCoEdge*>{&y, &w, &v, &x, &y}));
    // A result of -1 does not mean nothing changed. The walk sets e on y, w and v, meets f on x
    // and stops there, and the members already changed are not restored.
    EXPECT_EQ(y.SetEdge(e), -1) << "x holds another edge";
    EXPECT_EQ(w.Edge().GetPointer(), e.GetPointer()) << "the members before it hold the new edge";
    EXPECT_EQ(v.Edge().GetPointer(), e.GetPointer());
    EXPECT_EQ(x.Edge().GetPointer(), f.GetPointer());
}

TEST(RkCoEdge, LeavingARingKeepsTheOthersLinked) {
    {
        RkCoEdge x, y;
        x.AddNeighbour(&y);
        // The last remaining partner ends with a null link, not a link to itself, so a null
        // neighbour is the sign of a coedge without a ring.
        EXPECT_EQ(x.ClearNeighbours(), 0);
        EXPECT_EQ(x.GetNeighbour(), nullptr);
        EXPECT_EQ(y.GetNeighbour(), nullptr);
    }
    {
        RkCoEdge x, y, z;
        x.AddNeighbour(&y);
        x.AddNeighbour(&z);
        EXPECT_EQ(z.ClearNeighbours(), 0);
        EXPECT_EQ(Ring(&x), (std::vector<RkCoEdge*>{&x, &y, &x}));
        EXPECT_EQ(z.GetNeighbour(), nullptr);
    }
    RkCoEdge x, y;
    {
        // z dies at the end of this block while x and y live on. Its destructor has to unlink it,
        // or x would keep pointing at a dead stack object.
        RkCoEdge z;
        x.AddNeighbour(&y);
        x.AddNeighbour(&z);
    }
    EXPECT_EQ(Ring(&x), (std::vector<RkCoEdge*>{&x, &y, &x})) << "a destroyed member leaves the ring closed";
}

TEST(RkCoEdge, ConstructedWithANeighbourJoinsItsRing) {
    const EdgePtr e = Edge();
    // Plain new and delete let the test destroy y while x is still linked to it; the link does not
    // keep y alive.
    auto* y = new RkCoEdge;
    auto* x = new RkCoEdge(1, y, nullptr, 2, e);
    EXPECT_EQ(Ring(x), (std::vector<RkCoEdge*>{x, y, x}));
    EXPECT_EQ(y->Edge().GetPointer(), e.GetPointer()) << "the edge reaches the neighbour";
    EXPECT_EQ(x->GetOrientationWithLoop(), 1);
    delete y;
    EXPECT_EQ(x->GetNeighbour(), nullptr);
    delete x;
}

TEST(RkCoEdge, LoopNeighboursWrapAround) {
    const CoEdgePtr a = CoEdge(Edge()), b = CoEdge(Edge()), c = CoEdge(Edge());
    const LoopPtr loop = Loop({a, b, c});
    EXPECT_EQ(c->GetNextInLoop(), a.GetPointer());
    EXPECT_EQ(a->GetPreviousInLoop(), c.GetPointer());
    EXPECT_EQ(b->GetNextInLoop(), c.GetPointer());
    // A coedge alone in a loop is its own next and previous. This differs from the neighbour link,
    // which is null for a lone coedge, and from a coedge outside a loop, whose next is null.
    const CoEdgePtr alone = CoEdge(Edge());
    const LoopPtr single = Loop({alone});
    EXPECT_EQ(alone->GetNextInLoop(), alone.GetPointer());
    EXPECT_EQ(alone->GetPreviousInLoop(), alone.GetPointer());
}

TEST(RkCoEdge, UvEndsFollowTheUvOrientation) {
    RkCoEdge coedge;
    // The value (7, 7) matches no end of the curve, so it shows whether a failing call wrote to
    // the point.
    Point2 point(7, 7);
    // Without a UV curve the status is 200; with a curve but orientation 2 it is -1, because the
    // start cannot be told from the end.
    EXPECT_EQ(coedge.EvaluateStartPoint(point), 200);
    const CurvePtr uv = Segment(Point3(0, 0, 0), Point3(2, 1, 0), 2);
    coedge.SetCurveUV(uv.GetPointer());
    EXPECT_EQ(coedge.EvaluateStartPoint(point), -1) << "orientation 2";
    EXPECT_EQ(point.x, 7.0) << "nothing written";
    struct Case {
        std::uint8_t orientation;
        Point2 start, end;
    };
    for (const Case& c : {Case{1, Point2(0, 0), Point2(2, 1)}, Case{0, Point2(2, 1), Point2(0, 0)}}) {
        // The call answers the orientation it was given rather than a status, so 1 is the expected
        // result in the first case. Orientation 0 swaps the ends: the curve from (0, 0) to (2, 1)
        // then starts at (2, 1).
        EXPECT_EQ(coedge.SetCurveUVAndOrientation(uv.GetPointer(), c.orientation), c.orientation);
        ASSERT_EQ(coedge.EvaluateStartPoint(point), 0);
        EXPECT_NEAR(point.x, c.start.x, 1e-12);
        EXPECT_NEAR(point.y, c.start.y, 1e-12);
        ASSERT_EQ(coedge.EvaluateEndPoint(point), 0);
        EXPECT_NEAR(point.x, c.end.x, 1e-12);
        EXPECT_NEAR(point.y, c.end.y, 1e-12);
    }
    Point3 onPlane;
    // The last case of the loop left orientation 0, so the start is (2, 1) in UV, and the plane
    // made with 3.0 maps it to x = 2, z = 3.
    ASSERT_EQ(coedge.EvaluateStartPointOnSurface(*Plane(3.0), onPlane), 0);
    EXPECT_NEAR(onPlane.x, 2.0, 1e-12);
    EXPECT_NEAR(onPlane.z, 3.0, 1e-12);
}

// The 3D ends go through the B-rep services the load installs in topology:
// the edge curve's points at the ends of the edge's own interval.
TEST(RkCoEdge, EdgeEndsAreTheCurvePointsAtTheEdgeIntervalEnds) {
    const CurvePtr line = Segment(Point3(0, 0, 0), Point3(4, 0, 0), 3);
    Interval own;
    line->GetInterval(own);
    const double length = own.max - own.min;
    RkCoEdge coedge;
    // The trim is given as fractions of the line's own interval, so the expected points do not
    // depend on how Segment parametrises it. A quarter of the way along a length of 4 is x = 1,
    // three quarters is x = 3.
    coedge.SetEdge(EdgePtr(new RkEdge(line.GetPointer(), Interval(own.min + 0.25 * length, own.min + 0.75 * length))));
    Point3 start(7, 7, 7), end(7, 7, 7);
    ASSERT_EQ(coedge.GetEndPoints3d(start, end), 0);
    EXPECT_NEAR(start.x, 1.0, 1e-12);
    EXPECT_NEAR(end.x, 3.0, 1e-12);
    for (const Point3& point : {start, end}) {
        EXPECT_NEAR(point.y, 0.0, 1e-12);
        EXPECT_NEAR(point.z, 0.0, 1e-12);
    }
}

TEST(RkCoEdge, OrientationWithTheEdgeFromGeometry) {
    const CurvePtr line = Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3);
    const EdgePtr edge(new RkEdge(line.GetPointer(), Interval()));
    RkCoEdge coedge;
    coedge.SetEdge(edge);
    const Point3 e0(0, 0, 0), e1(1, 0, 0);
    // The given points are matched with the ends of the edge: the same order gives 1, the swapped
    // order 0.
    EXPECT_EQ(coedge.ComputeOrientationWithEdge(e0, e1), 1);
    EXPECT_EQ(coedge.ComputeOrientationWithEdge(e1, e0), 0);

    RkgArray<Point3> points;
    for (const Point3& point : {Point3(1, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0)}) {
        points.Append(point);
    }
    CurvePtr closedCurve;
    ASSERT_EQ(MakePolyline(points, 3, closedCurve), 0);
    RkCoEdge closed;
    closed.SetEdge(EdgePtr(new RkEdge(closedCurve.GetPointer(), Interval())));
    // Start and end coincide on a closed edge, so the end points cannot tell the direction and the
    // answer is 1. Without an edge it is 2.
    EXPECT_EQ(closed.ComputeOrientationWithEdge(Point3(1, 0, 0), Point3(1, 0, 0)), 1) << "a closed edge";
    EXPECT_EQ(RkCoEdge().ComputeOrientationWithEdge(e0, e1), 2);

    // With orientation 1 the UV curve leads from (1, 0) to (0, 0), while the edge runs from x = 0
    // to x = 1. On the plane this is the swapped order tested above, so the stored orientation
    // becomes 0.
    coedge.SetCurveUVAndOrientation(Segment(Point3(1, 0, 0), Point3(0, 0, 0), 2).GetPointer(), 1);
    EXPECT_EQ(coedge.SetOrientationFromSurface(*Plane()), 0);
    EXPECT_EQ(coedge.GetOrientationWithLoop(), 0) << "the UV curve runs against the edge";
}

TEST(RkCoEdge, ItemSearchAnswersTheCoEdgeOrItsLoop) {
    const RkgCountedPtr<RkVertex> start(new RkUniqueVertex), end(new RkUniqueVertex);
    const EdgePtr edge(new RkEdge(start, end, nullptr, Interval(), 0.0));
    const CoEdgePtr coedge = CoEdge(edge);
    const LoopPtr loop = Loop({coedge});
    struct Case {
        const char* name;
        std::uint32_t kind;
        const RkTopoItem* item;
        std::int32_t status;
        RkTopoItem* found;
    };
    const RkgCountedPtr<RkVertex> stranger(new RkUniqueVertex);
    // A coedge answers for the kinds loop, coedge and edge. An item it does not contain gives
    // status 0 with a null result, whereas a kind it does not handle gives 20, so callers must
    // check both status and pointer.
    const Case cases[] = {
        {"loop of a vertex", kRkLoopType, end.GetPointer(), 0, loop.GetPointer()},
        {"loop of the coedge", kRkLoopType, coedge.GetPointer(), 0, loop.GetPointer()},
        {"coedge of the edge", kRkCoEdgeType, edge.GetPointer(), 0, coedge.GetPointer()},
        {"coedge of a stranger", kRkCoEdgeType, stranger.GetPointer(), 0, nullptr},
        {"edge of a vertex", kRkEdgeType, start.GetPointer(), 0, edge.GetPointer()},
        {"vertex kind", kRkVertexType, start.GetPointer(), 20, nullptr},
        {"face kind", kRkFaceType, start.GetPointer(), 20, nullptr},
    };
    for (const Case& c : cases) {
        // Starting from a non-null pointer proves that the search itself writes the null in the
        // cases that find nothing.
        RkTopoItem* found = coedge.GetPointer();
        EXPECT_EQ(coedge->FindItem(c.kind, c.item, found), c.status) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
    }
}
