// The healer's topology builders and walks: faces on the UV box of a
// surface, B-rep data around one, and the coedges around a vertex.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "brepservices/FailingPlane.h"
#include "brepservices/RkBrepHealerServices.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "support/TopologyBuilders.h"
#include "topology/RkVertex.h"

namespace {

using namespace palvex::test;
using CoEdges = RkgArray<RkgCountedPtr<RkCoEdge>>;

bool Near(const Point3& a, const Point3& b, double tolerance = 1e-9) { return Point3Distance(a, b) <= tolerance; }

// A failed evaluation is recorded with EXPECT, since ASSERT cannot be used in a function that
// returns a value; the test then goes on with whatever the point holds. The same helper reads UV
// curves, where x is u and y is v.
Point3 CurvePoint(const RkgCurve& curve, double t) {
    Point3 p;
    EXPECT_EQ(curve.Evaluate(t, 0, nullptr, 0, &p), 0);
    return p;
}

// SetDomain changes the surface object that was passed in, and the same object comes back. A
// caller that still holds the pointer therefore sees the new domain as well.
SurfacePtr Restricted(SurfacePtr surface, const Box2& box) {
    EXPECT_EQ(surface->SetDomain(box), 0);
    return surface;
}

SurfacePtr PlaneOver(const Box2& box) { return Restricted(Plane(), box); }

// The box's x range is an angle in degrees, so 0 to 360 covers the full turn and makes the surface
// closed in u, while its y range is the height along the axis.
SurfacePtr CylinderOver(const Box2& box) {
    SurfacePtr cylinder;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
    return Restricted(cylinder, box);
}

// A surface linear in v whose sides of constant v fold back: from (0, 0, 0)
// the first side's middle lies at (0, 4, 0) and its end at (4, 0, 0), both
// exactly 4 away; the sides of constant u are 10 long.
SurfacePtr FoldedStrip() {
    // The net is filled with v running fastest: each u control point is followed by its copy
    // raised by 10. With degree 2 in u, the side's middle is a quarter of the first point, half of
    // the second and a quarter of the third: x = 0 - 1 + 1 = 0 and y = 0 + 4 + 0 = 4.
    RkgArray<Point3> net;
    for (const Point3& p : {Point3(0, 0, 0), Point3(-2, 8, 0), Point3(4, 0, 0)}) {
        net.Append(p);
        net.Append(Vector3Add(p, Point3(0, 0, 10)));
    }
    RkgArray<double> uKnots;
    RkgArray<double> vKnots;
    RkgArray<std::uint32_t> uMultiplicities;
    RkgArray<std::uint32_t> vMultiplicities;
    // End multiplicities of degree plus one (3 in u, 2 in v) clamp the surface to its outer
    // control points. They also fix the net's size: 6 - 2 - 1 = 3 points in u times 4 - 1 - 1 = 2
    // in v makes the six appended above.
    for (const double k : {0.0, 1.0}) {
        uKnots.Append(k);
        vKnots.Append(k);
        uMultiplicities.Append(3);
        vMultiplicities.Append(2);
    }
    SurfacePtr out;
    EXPECT_EQ(MakeBSplineSurface(net, nullptr, uKnots, vKnots, uMultiplicities, vMultiplicities, 2, 1, 0, 0, out), 0);
    return out;
}

// What a loop holds, side by side: per coedge its edge's index among the
// distinct edges, its orientation and whether it has a neighbour.
struct LoopShape {
    std::vector<std::uint32_t> edges;
    std::vector<std::uint8_t> orientations;
    std::vector<bool> linked;
};

// Edges are told apart by address and numbered in the order they first appear, so a loop that uses
// its second edge again on the fourth coedge reads 0, 1, 2, 1. The expected tables can then state
// sharing without naming any edge object.
LoopShape ShapeOf(const RkLoop& loop) {
    LoopShape shape;
    std::vector<const RkEdge*> seen;
    for (std::uint32_t i = 0; i < loop.CoEdges().size; ++i) {
        const RkCoEdge& coedge = *loop.CoEdges().data[i];
        const RkEdge* const edge = coedge.Edge().GetPointer();
        std::uint32_t index = 0;
        // The search stops at the edge's earlier position or runs to the end of the list; an index
        // equal to the size therefore marks an edge not met before, which is appended under that
        // number.
        while (index < seen.size() && seen[index] != edge) {
            ++index;
        }
        if (index == seen.size()) {
            seen.push_back(edge);
        }
        shape.edges.push_back(index);
        shape.orientations.push_back(coedge.GetOrientationWithLoop());
        shape.linked.push_back(coedge.GetNeighbour() != nullptr);
    }
    return shape;
}

TEST(BrepHealerDomainFace, OneCoedgePerKeptSideSharingEdgesOfClosedDirections) {
    SurfacePtr torus;
    ASSERT_EQ(MakeTorus(RkgAxis2Placement(), 2.0, 0.5, torus), 0);
    SurfacePtr sphere;
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 1.0, sphere), 0);
    struct Row {
        const char* what;
        SurfacePtr surface;
        double tolerance;
        std::vector<std::uint32_t> edges;
        std::vector<std::uint8_t> orientations;
    };
    // The indices number the edges that were kept, not the rectangle's sides. With the folded
    // strip at tolerance 4.0 the first side is dropped and the other three read 0, 1, 2; seen from
    // side 2's start the middle is sqrt(32), about 5.66, away. At tolerance 100 each side of the
    // 10 by 5 plane is degenerate, and the face still gets one loop, without coedges.
    const std::vector<Row> rows = {
        {"plane", PlaneOver(Box2(Point2(0, 0), Point2(10, 5))), 1e-3, {0, 1, 2, 3}, {1, 1, 1, 1}},
        // Sides 1 and 3 on one edge, the second use reversed.
        {"cylinder", CylinderOver(Box2(Point2(0, 0), Point2(360, 4))), 1e-3, {0, 1, 2, 1}, {1, 1, 1, 0}},
        {"torus", torus, 1e-3, {0, 1, 0, 1}, {1, 1, 0, 0}},
        // The poles' sides are points: the seam alone, once each way.
        {"sphere", sphere, 1e-3, {0, 0}, {1, 0}},
        // Both distances of the folded first side equal the tolerance: it
        // is degenerate. Walked from its other end (side 2) the middle lies
        // farther than the tolerance, so that side stays.
        {"sides at the tolerance", FoldedStrip(), 4.0, {0, 1, 2}, {1, 1, 1}},
        {"sides just past the tolerance", FoldedStrip(), 4.0 - 1e-9, {0, 1, 2, 3}, {1, 1, 1, 1}},
        {"collapsed boundary", PlaneOver(Box2(Point2(0, 0), Point2(10, 5))), 100.0, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The handle starts out null, which asks the builder to make the face itself. Such a face
        // stands on a surface object other than the caller's, hence the pointer inequality below;
        // a face passed in keeps its own surface.
        RkgCountedPtr<RkFace> face;
        ASSERT_EQ(RkBrepHealer::BuildDomainFace(*row.surface, row.tolerance, face, false), 0);
        ASSERT_TRUE(face);
        ASSERT_EQ(face->Loops().size, 1u);
        EXPECT_NE(face->Surface().GetPointer(), row.surface.GetPointer());
        EXPECT_EQ(face->GetOuterLoopIndex(), 0);
        EXPECT_DOUBLE_EQ(face->GetTolerance(), row.tolerance);
        const RkLoop& loop = *face->Loops().data[0];
        EXPECT_EQ(loop.GetOrientationWithSurface(), 1);
        const LoopShape shape = ShapeOf(loop);
        EXPECT_EQ(shape.edges, row.edges);
        EXPECT_EQ(shape.orientations, row.orientations);
        const Box2 domain = row.surface->GetDomain();
        // Both uses of a shared edge have to be linked, not just the later one: in the cylinder
        // row index 1 stands at positions 1 and 3, so both of those coedges have a neighbour,
        // while positions 0 and 2 have none.
        for (std::uint32_t i = 0; i < loop.CoEdges().size; ++i) {
            const RkCoEdge& coedge = *loop.CoEdges().data[i];
            // A second use is its edge's first use's neighbour.
            EXPECT_EQ(shape.linked[i], shape.edges[i] != i || std::count(shape.edges.begin(), shape.edges.end(),
                                                                         shape.edges[i]) > 1);
            // The reversed second use of a shared edge shows in its orientation with the loop
            // alone. Its own UV curve still runs in the loop's direction, so this value stays 1
            // even where the table expects a 0.
            EXPECT_EQ(coedge.GetOrientationUV(), 1);
            ASSERT_TRUE(coedge.CurveUV());
            // The builder leaves the edges without 3D curves, so the geometry checked here comes
            // from the coedges' UV curves. Vertices are absent because the last argument of the
            // call was false.
            EXPECT_FALSE(coedge.Edge()->Curve());
            EXPECT_FALSE(coedge.Edge()->StartVertex());
            // Each UV side lies on the rectangle's boundary.
            const Point3 a = CurvePoint(*coedge.CurveUV(), coedge.CurveUV()->GetInterval().min);
            const bool onU = std::fabs(a.x - domain.min.x) < 1e-9 || std::fabs(a.x - domain.max.x) < 1e-9;
            const bool onV = std::fabs(a.y - domain.min.y) < 1e-9 || std::fabs(a.y - domain.max.y) < 1e-9;
            // Requiring both flags pins the start of each side to a corner: on the 10 by 5 plane
            // (10, 0) passes, while (5, 0), halfway along a side, meets the v condition but not
            // the u condition.
            EXPECT_TRUE(onU && onV) << i;
        }
    }
}

TEST(BrepHealerDomainFace, VerticesJoinTheSidesAtTheirStarts) {
    const SurfacePtr plane = PlaneOver(Box2(Point2(0, 0), Point2(10, 5)));
    RkgCountedPtr<RkFace> face;
    ASSERT_EQ(RkBrepHealer::BuildDomainFace(*plane, 1e-3, face, true), 0);
    const RkLoop& loop = *face->Loops().data[0];
    ASSERT_EQ(loop.CoEdges().size, 4u);
    // The corners are listed in loop order, v = 0 first and then u = 10, so entry i is where side
    // i starts. On this plane u and v are also x and y, which lets the vertices be compared with
    // them directly.
    const Point3 corners[4] = {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 5, 0), Point3(0, 5, 0)};
    std::set<const RkVertex*> vertices;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const RkEdge& edge = *loop.CoEdges().data[i]->Edge();
        const RkEdge& next = *loop.CoEdges().data[(i + 1) % 4]->Edge();
        ASSERT_TRUE(edge.StartVertex());
        ASSERT_TRUE(edge.EndVertex());
        // Each edge ends where the next starts; the last at the first.
        EXPECT_EQ(edge.EndVertex().GetPointer(), next.StartVertex().GetPointer()) << i;
        Point3 at;
        EXPECT_TRUE(Near(edge.StartVertex()->Point(at), corners[i])) << i;
        EXPECT_DOUBLE_EQ(edge.StartVertex()->Tolerance(), 0.0);
        vertices.insert(edge.StartVertex().GetPointer());
    }
    // The set holds vertex addresses, so this counts separate objects: neighbouring edges share
    // one vertex, and the four corners do not share any between them.
    EXPECT_EQ(vertices.size(), 4u);

    // A sphere's seam runs from pole to pole.
    SurfacePtr sphere;
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 1.0, sphere), 0);
    RkgCountedPtr<RkFace> ball;
    ASSERT_EQ(RkBrepHealer::BuildDomainFace(*sphere, 1e-3, ball, true), 0);
    const RkEdge& seam = *ball->Loops().data[0]->CoEdges().data[0]->Edge();
    Point3 from;
    Point3 to;
    seam.StartVertex()->Point(from);
    seam.EndVertex()->Point(to);
    // Which pole comes first is left open. The start must have |z| = 1, and the zero sum then puts
    // the end at the opposite pole, so from 1 to -1 and from -1 to 1 both pass.
    EXPECT_NEAR(std::fabs(from.z), 1.0, 1e-9);
    EXPECT_NEAR(from.z + to.z, 0.0, 1e-9);
}

TEST(BrepHealerDomainFace, AGivenFaceKeepsItsRectangleInsideTheDomainOnly) {
    const SurfacePtr cylinder = CylinderOver(Box2(Point2(0, 0), Point2(360, 4)));
    // The rectangle covers 90 of the 360 degrees, so its two sides of constant u, at 30 and 120,
    // are different lines on the cylinder and cannot share an edge as the full turn's sides do.
    const Box2 inside(Point2(30, 1), Point2(120, 3));
    RkgCountedPtr<RkFace> face(new RkFace(cylinder.GetPointer()));
    ASSERT_EQ(face->SetUVDomain(inside), 0);
    ASSERT_EQ(RkBrepHealer::BuildDomainFace(*cylinder, 1e-3, face, false), 0);
    // The face's own surface, a loop on its own rectangle: nothing shared
    // although the surface is closed in u.
    EXPECT_EQ(face->Surface().GetPointer(), cylinder.GetPointer());
    ASSERT_EQ(face->Loops().size, 1u);
    const LoopShape shape = ShapeOf(*face->Loops().data[0]);
    EXPECT_EQ(shape.edges, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    const RkCoEdge& first = *face->Loops().data[0]->CoEdges().data[0];
    const Point3 start = CurvePoint(*first.CurveUV(), first.CurveUV()->GetInterval().min);
    EXPECT_TRUE(Near(start, Point3(30, 1, 0)));
    // Afterwards the face stands on the surface's domain.
    EXPECT_TRUE(face->IsUVDomainDefault());

    // Reaching outside the domain: 20, the face as it was.
    const SurfacePtr plane = PlaneOver(Box2(Point2(0, 0), Point2(10, 5)));
    RkgCountedPtr<RkFace> outside(new RkFace(plane.GetPointer()));
    // The rectangle leaves the plane's domain on one side only, at u = -1 against a minimum of 0.
    // That is enough for status 20, and the checks below make sure that neither a loop was added
    // nor the stored rectangle reset.
    const Box2 wide(Point2(-1, 0), Point2(4, 3));
    ASSERT_EQ(outside->SetUVDomain(wide), 0);
    EXPECT_EQ(RkBrepHealer::BuildDomainFace(*plane, 1e-3, outside, false), 20);
    EXPECT_EQ(outside->Loops().size, 0u);
    EXPECT_EQ(outside->StoredUVDomain().min.x, -1.0);
}

TEST(BrepHealerDomainFace, BrepDataHoldsTheFaceInANewContext) {
    const SurfacePtr cylinder = CylinderOver(Box2(Point2(0, 0), Point2(360, 4)));
    RkgCountedPtr<RkBrepData> data;
    ASSERT_EQ(RkBrepHealer::CreateBrepDataFromSurface(*cylinder, 0.01, data, true), 0);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Connexes().size, 1u);
    ASSERT_EQ(data->FaceCount(), 1u);
    ASSERT_TRUE(data->TopoContext());
    EXPECT_DOUBLE_EQ(data->TopoContext()->GetTolerance(), 0.01);
    EXPECT_EQ(data->TopoContext()->Behaviour(), 12);
    const RkFace& face = *data->GetFace(0);
    ASSERT_EQ(face.Loops().size, 1u);
    // The count is of coedges, not edges: the closed cylinder has three distinct edges, but the
    // seam is used twice and so the loop has four entries.
    EXPECT_EQ(face.Loops().data[0]->CoEdges().size, 4u);
    EXPECT_TRUE(face.Loops().data[0]->CoEdges().data[0]->Edge()->StartVertex());
    // The older entry forwards, vertices asked by its flag.
    RkgCountedPtr<RkBrepData> forwarded;
    ASSERT_EQ(CreateBrepDataFromSurface(*cylinder, 0.01, forwarded, 0), 0);
    ASSERT_TRUE(forwarded);
    EXPECT_FALSE(forwarded->GetFace(0)->Loops().data[0]->CoEdges().data[0]->Edge()->StartVertex());

    // A failing evaluation: its status, nothing made.
    const healertest::FailingPlane failing;
    // The output handle is filled beforehand, so finding it null after the call proves that a
    // failure clears it instead of leaving the old data there. The data itself stays alive through
    // its first handle.
    RkgCountedPtr<RkBrepData> none(data);
    EXPECT_EQ(RkBrepHealer::CreateBrepDataFromSurface(failing, 0.01, none, true), 9004);
    EXPECT_FALSE(none);
    RkgCountedPtr<RkFace> untouched;
    EXPECT_EQ(RkBrepHealer::BuildDomainFace(failing, 0.01, untouched, true), 9004);
    EXPECT_FALSE(untouched);
}

TEST(BrepHealerDomainFace, IsInIntervalWidensByTheTolerance) {
    struct Row {
        Interval interval;
        double value;
        bool strict;
        double tolerance;
        bool inside;
    };
    // The bounds are widened first: 1.1 meets 1 + 0.1 exactly, which counts as inside unless the
    // test is strict. An interval of a single point holds that point in the non-strict case alone.
    // The reversed interval from 1 to 0 holds nothing, although widening it by 1 would give 0 to
    // 1, which contains 0.5.
    for (const Row& row : {Row{Interval(0, 1), 1.1, false, 0.1, true}, Row{Interval(0, 1), 1.1, true, 0.1, false},
                           Row{Interval(0, 1), 1.05, true, 0.1, true}, Row{Interval(0, 1), -0.2, false, 0.1, false},
                           Row{Interval(0, 1), 0.5, true, 0.0, true}, Row{Interval(0, 0), 0.0, false, 0.0, true},
                           Row{Interval(0, 0), 0.0, true, 0.0, false}, Row{Interval(1, 0), 0.5, false, 1.0, false}}) {
        SCOPED_TRACE(testing::Message() << row.interval.min << " " << row.interval.max << " " << row.value << " "
                                        << row.strict);
        EXPECT_EQ(RkBrepHealer::IsInInterval(row.interval, row.value, row.strict, row.tolerance), row.inside);
    }
}

// The walk as its recursive form states it, to hold the stack form against.
void ReferenceWalk(RkCoEdge& coedge, bool atEnd, CoEdges& coedges, RkgArray<std::uint8_t>& flags) {
    // The list is captured by reference, so the check also sees what deeper calls have appended.
    // Comparing addresses here is what ends the recursion once the walk comes round to a coedge it
    // already holds.
    const auto contains = [&](const RkCoEdge* c) {
        for (std::uint32_t i = 0; i < coedges.size; ++i) {
            if (coedges.data[i].GetPointer() == c) {
                return true;
            }
        }
        return false;
    };
    CoEdges ring;
    coedge.GetNeighbours(ring);
    // The coedge goes last, behind its neighbours. The order matters because the test compares the
    // two walks entry by entry, not as sets.
    ring.Append(RkgCountedPtr<RkCoEdge>(&coedge));
    for (std::uint32_t i = 0; i < ring.size; ++i) {
        RkCoEdge& r = *ring.data[i];
        // The argument speaks of an end of the edge, the stored flag of an end in the loop. They
        // agree for orientation 1 and are opposite otherwise: the end of the edge is where a
        // reversed coedge starts. The uses in the ring share one edge, so the same argument serves
        // each of them.
        const bool o = r.GetOrientationWithLoop() == 1 ? atEnd : !atEnd;
        if (contains(&r)) {
            continue;
        }
        coedges.Append(ring.data[i]);
        flags.Append(o ? 1 : 0);
        RkgCountedPtr<RkCoEdge> n;
        RkBrepHealer::GetAdjacentCoEdge(r, o, n);
        // Leaving r at its loop end leads to the next coedge, which meets the vertex at its loop
        // start, and the other way round. This turns that back into an end of n's edge: with o
        // true and n reversed, the loop start is the edge's end, so dn is true.
        const bool dn = n->GetOrientationWithLoop() == 1 ? !o : o;
        if (!contains(n.GetPointer())) {
            coedges.Append(n);
            flags.Append(o ? 0 : 1);
            // The adjacent coedge is already in the list at this point, so the call skips it when
            // its turn in the ring comes and carries on through its neighbours on other loops.
            // Without neighbours the walk ends here.
            ReferenceWalk(*n, dn, coedges, flags);
        }
    }
}

// The 3D point at a coedge's end in its loop's order.
Point3 LoopEnd(const RkCoEdge& coedge, bool atEnd) {
    const RkEdge& edge = *coedge.Edge();
    const Interval range = edge.Curve()->GetInterval();
    const bool along = coedge.GetOrientationWithLoop() == 1;
    // The comparison covers four cases: a coedge along its edge ends at the range's maximum and
    // starts at its minimum, and a reversed one does the opposite. The edge must have a 3D curve.
    return CurvePoint(*edge.Curve(), along == atEnd ? range.max : range.min);
}

// n triangles around the origin: loops centre -> rim i -> rim i + 1, the
// spokes shared by neighbouring triangles.
SolidFixture Wheel(std::uint32_t n) {
    SolidFixture wheel;
    // Taking the index modulo n makes the last triangle's second rim point the very same numbers
    // as the first triangle's start, with no rounding difference between an angle of 0 and one of
    // a full turn.
    const auto rim = [n](std::uint32_t i) {
        const double a = 2.0 * std::numbers::pi * (i % n) / n;
        return Point3(std::cos(a), std::sin(a), 0);
    };
    std::vector<EdgePtr> spokes;
    for (std::uint32_t i = 0; i < n; ++i) {
        spokes.push_back(EdgePtr(new RkEdge(Segment(Point3(0, 0, 0), rim(i), 3).GetPointer(), Interval())));
    }
    ShellPtr shell(new RkShell(0));
    // Both lists are indexed by spoke, not by triangle. Triangle i leaves the centre along spoke i
    // and returns along spoke i + 1, so the two uses of one spoke belong to different faces.
    std::vector<CoEdgePtr> incoming(n);
    std::vector<CoEdgePtr> outgoing(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const EdgePtr outer(new RkEdge(Segment(rim(i), rim(i + 1), 3).GetPointer(), Interval()));
        outgoing[i] = CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, spokes[i]));
        const CoEdgePtr side(new RkCoEdge(1, nullptr, nullptr, 2, outer));
        incoming[(i + 1) % n] = CoEdgePtr(new RkCoEdge(0, nullptr, nullptr, 2, spokes[(i + 1) % n]));
        const FacePtr face(new RkFace(Plane().GetPointer()));
        face->AddLoop(Loop({outgoing[i], side, incoming[(i + 1) % n]}, 1));
        EXPECT_EQ(shell->AddFace(face, 1), 0);
        wheel.faces.push_back(face);
    }
    // Linking has to wait for a second pass: the incoming use of spoke 0 is created by the last
    // triangle, so it does not exist while the first one is being built. The rim edges have a
    // single use each and get no neighbour.
    for (std::uint32_t i = 0; i < n; ++i) {
        outgoing[i]->AddNeighbour(incoming[i].GetPointer());
    }
    wheel.data = Brep(wheel.context, {Connex({shell})});
    return wheel;
}

TEST(BrepHealerVertexWalk, FindsEveryCoedgeAtTheVertexOnceAsTheRecursionWould) {
    const SolidFixture cube = UnitCube();
    const SolidFixture wheel = Wheel(24);
    struct Row {
        const char* what;
        const SolidFixture* fixture;
        std::size_t perVertex;
    };
    // Three faces meet at a cube corner and each brings two coedges, which gives 6. The wheel has
    // no single figure, as a rim point gathers 4 coedges and the hub 48, so 0 switches the count
    // check off.
    for (const Row& row : {Row{"cube", &cube, 6}, Row{"wheel hub or rim", &wheel, 0}}) {
        SCOPED_TRACE(row.what);
        for (const FacePtr& face : row.fixture->faces) {
            for (std::uint32_t c = 0; c < face->Loops().data[0]->CoEdges().size; ++c) {
                RkCoEdge& coedge = *face->Loops().data[0]->CoEdges().data[c];
                for (const bool atEnd : {false, true}) {
                    CoEdges found;
                    RkgArray<std::uint8_t> flags;
                    ASSERT_EQ(RkBrepHealer::GetCoEdgesAroundVertex(coedge, atEnd, found, flags), 0);
                    CoEdges expected;
                    RkgArray<std::uint8_t> expectedFlags;
                    ReferenceWalk(coedge, atEnd, expected, expectedFlags);
                    ASSERT_EQ(found.size, expected.size);
                    ASSERT_EQ(flags.size, found.size);
                    std::set<const RkCoEdge*> distinct;
                    const RkgCurve& curve = *coedge.Edge()->Curve();
                    // The end is taken on the edge's own curve, whatever the coedge's orientation,
                    // because that is what the walk's second argument refers to. Each coedge found
                    // must then reach this point at the loop end its flag names.
                    const Point3 vertex =
                        CurvePoint(curve, atEnd ? curve.GetInterval().max : curve.GetInterval().min);
                    for (std::uint32_t k = 0; k < found.size; ++k) {
                        EXPECT_EQ(found.data[k], expected.data[k]) << k;
                        EXPECT_EQ(flags.data[k], expectedFlags.data[k]) << k;
                        distinct.insert(found.data[k].GetPointer());
                        // The flag says which loop end of the coedge the
                        // vertex is.
                        EXPECT_TRUE(Near(LoopEnd(*found.data[k], flags.data[k] != 0), vertex)) << k;
                    }
                    EXPECT_EQ(distinct.size(), found.size);
                    if (row.perVertex != 0) {
                        EXPECT_EQ(found.size, row.perVertex);
                    }
                }
            }
        }
    }
    // The wheel's hub gathers both coedges of every spoke.
    RkCoEdge& spoke = *wheel.faces[0]->Loops().data[0]->CoEdges().data[0];
    CoEdges hub;
    RkgArray<std::uint8_t> flags;
    ASSERT_EQ(RkBrepHealer::GetCoEdgesAroundVertex(spoke, false, hub, flags), 0);
    EXPECT_EQ(hub.size, 48u);
}

TEST(BrepHealerVertexWalk, LoopsWithoutNeighboursAndUnsetOrientations) {
    const CurvePtr a = Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3);
    const CurvePtr b = Segment(Point3(1, 0, 0), Point3(0, 1, 0), 3);
    const CurvePtr c = Segment(Point3(0, 1, 0), Point3(0, 0, 0), 3);
    // Each side gets an edge of its own, so no coedge has a neighbour. A vertex then gathers just
    // the two coedges of this loop that meet there.
    const CoEdgePtr first(new RkCoEdge(1, nullptr, nullptr, 2, Edge(a.GetPointer())));
    const CoEdgePtr second(new RkCoEdge(1, nullptr, nullptr, 2, Edge(b.GetPointer())));
    const CoEdgePtr third(new RkCoEdge(1, nullptr, nullptr, 2, Edge(c.GetPointer())));
    const LoopPtr triangle = Loop({first, second, third}, 1);
    CoEdges found;
    RkgArray<std::uint8_t> flags;
    // Entries already there go first, the storage kept.
    found.Append(third);
    found.Append(third);
    flags.Append(7);
    const std::uint32_t capacity = found.capacity;
    ASSERT_EQ(RkBrepHealer::GetCoEdgesAroundVertex(*first, true, found, flags), 0);
    ASSERT_EQ(found.size, 2u);
    EXPECT_EQ(found.data[0], first);
    EXPECT_EQ(found.data[1], second);
    EXPECT_EQ(flags.data[0], 1);
    EXPECT_EQ(flags.data[1], 0);
    EXPECT_EQ(found.capacity, capacity);

    // Collect appends to what is there.
    ASSERT_EQ(RkBrepHealer::CollectCoEdgesAroundVertex(*third, true, found, flags), 0);
    EXPECT_EQ(found.size, 3u);
    EXPECT_EQ(found.data[2], third);

    // Orientation 2 walks as reversed: the vertex at the end of the edge is
    // then the coedge's start, shared with the coedge before it.
    first->SetOrientationWithLoop(2);
    ASSERT_EQ(RkBrepHealer::GetCoEdgesAroundVertex(*first, true, found, flags), 0);
    ASSERT_EQ(found.size, 2u);
    EXPECT_EQ(found.data[0], first);
    EXPECT_EQ(flags.data[0], 0);
    EXPECT_EQ(found.data[1], third);
    EXPECT_EQ(flags.data[1], 1);

    // The older entry forwards, with raw pointers.
    RkgArray<RkCoEdge*> raw;
    RkgArray<std::uint8_t> atEnd;
    // An empty B-rep is enough for this call, as the answer comes from the coedge's own loop: the
    // second side's end is shared with the third. The raw pointers remain valid because the
    // handles above still hold the coedges.
    const BrepPtr unread(new RkBrepData);
    ASSERT_EQ(CollectCoEdgesAtVertex(*unread, *second, 1, raw, atEnd), 0);
    ASSERT_EQ(raw.size, 2u);
    EXPECT_EQ(raw.data[0], second.GetPointer());
    EXPECT_EQ(raw.data[1], third.GetPointer());
}

TEST(BrepHealerVertexWalk, AdjacentCoedgesWrapAroundTheLoop) {
    const CoEdgePtr a(new RkCoEdge(1, nullptr, nullptr, 2, Edge()));
    const CoEdgePtr b(new RkCoEdge(1, nullptr, nullptr, 2, Edge()));
    const CoEdgePtr c(new RkCoEdge(1, nullptr, nullptr, 2, Edge()));
    const LoopPtr loop = Loop({a, b, c}, 1);
    struct Row {
        CoEdgePtr from;
        bool forward;
        CoEdgePtr to;
    };
    // The rows cover a plain step and a wrap in each direction: forward from the last coedge gives
    // the first, and backward from the first gives the last.
    for (const Row& row : {Row{a, true, b}, Row{c, true, a}, Row{a, false, c}, Row{b, false, a}}) {
        RkgCountedPtr<RkCoEdge> out;
        ASSERT_EQ(RkBrepHealer::GetAdjacentCoEdge(*row.from, row.forward, out), 0);
        EXPECT_EQ(out, row.to);
    }
    const CoEdgePtr alone(new RkCoEdge(1, nullptr, nullptr, 2, Edge()));
    const LoopPtr single = Loop({alone}, 1);
    // A loop of one coedge is its own successor and predecessor, so both directions must give the
    // coedge back rather than null.
    for (const bool forward : {true, false}) {
        RkgCountedPtr<RkCoEdge> out;
        ASSERT_EQ(RkBrepHealer::GetAdjacentCoEdge(*alone, forward, out), 0);
        EXPECT_EQ(out, alone);
    }
    // This coedge was never added to a loop, so there is nothing to step through. That breaks a
    // precondition, and it shows as an exception instead of a status code.
    const CoEdgePtr loose(new RkCoEdge(1, nullptr, nullptr, 2, Edge()));
    RkgCountedPtr<RkCoEdge> out;
    EXPECT_THROW(RkBrepHealer::GetAdjacentCoEdge(*loose, true, out), RkStrongAssertFailed);
}

}  // namespace
