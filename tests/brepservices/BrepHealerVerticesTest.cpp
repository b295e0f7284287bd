// Vertices, coedge rings and UV-curve intervals rebuilt by the healer.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/TopologyBuilders.h"
#include "topology/RkVertex.h"

namespace {

using namespace palvex::test;
using VertexPtr = RkgCountedPtr<RkVertex>;

// Gathers the vertex pointers at both ends of the solid's edges. A set keeps one entry per object,
// so its size counts distinct vertex objects, not positions: shared corners collapse, and ends
// without a vertex collapse into a single nullptr entry.
std::set<const RkVertex*> VerticesOf(const SolidFixture& solid) {
    std::set<const RkVertex*> vertices;
    for (const EdgePtr& edge : solid.edges) {
        vertices.insert(edge->StartVertex().GetPointer());
        vertices.insert(edge->EndVertex().GetPointer());
    }
    return vertices;
}

// A multiple vertex whose points lie `spread` apart.
VertexPtr MultipleVertex(const Point3& at, double spread) {
    auto* vertex = new RkMultipleVertex();
    vertex->ModifiablePoints().Append(at);
    // The second point is offset along x only, so `spread` is exactly the distance between the two
    // points.
    vertex->ModifiablePoints().Append(Vector3Add(at, Point3(spread, 0, 0)));
    return VertexPtr(vertex);
}

TEST(BrepHealerVertices, RebuildingGivesTheCubeItsCornersAgain) {
    for (const std::uint8_t unique : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(unique));
        const SolidFixture cube = UnitCube();
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        ASSERT_EQ(RkBrepHealer::ReleaseVertices(*cube.data), 0);
        // With the vertices released, every edge end reads null and the set shrinks to that one
        // entry. This proves that the corners counted below come from the rebuild and are not left
        // over from BuildVertices.
        EXPECT_EQ(VerticesOf(cube), std::set<const RkVertex*>{nullptr});
        ASSERT_EQ(RkBrepHealer::RebuildVertices(*cube.data, unique), 0);
        const std::set<const RkVertex*> corners = VerticesOf(cube);
        // Eight objects means that edges meeting at a corner share one vertex. A separate vertex
        // per edge end would place the points just as well but give a larger set.
        EXPECT_EQ(corners.size(), 8u);
        EXPECT_EQ(corners.count(nullptr), 0u);
        // Each edge starts and ends at its segment's ends.
        for (const EdgePtr& edge : cube.edges) {
            const RkgCurve& curve = *edge->Curve();
            Point3 from;
            Point3 to;
            // Derivative order 0 asks for the position alone, written to `from`. The interval's
            // min must match the start vertex and its max the end vertex, so a rebuild that
            // swapped the two ends would fail here.
            ASSERT_EQ(curve.Evaluate(curve.GetInterval().min, 0, nullptr, 0, &from), 0);
            ASSERT_EQ(curve.Evaluate(curve.GetInterval().max, 0, nullptr, 0, &to), 0);
            Point3 at;
            EXPECT_LE(Point3Distance(edge->StartVertex()->Point(at), from), 1e-9);
            EXPECT_LE(Point3Distance(edge->EndVertex()->Point(at), to), 1e-9);
            // The vertex type is checked only in the run with the flag set; the run with 0 leaves
            // open which type the rebuild makes.
            if (unique != 0) {
                EXPECT_FALSE(edge->StartVertex()->IsOfType(kRkMultipleVertexType));
                EXPECT_FALSE(edge->EndVertex()->IsOfType(kRkMultipleVertexType));
            }
        }
    }
}

TEST(BrepHealerVertices, AMultipleVertexBecomesOneUniqueVertexAtItsFirstEdgesTolerance) {
    const VertexPtr shared = MultipleVertex(Point3(1, 2, 3), 0.05);
    const VertexPtr other = MultipleVertex(Point3(5, 0, 0), 0.001);
    SolidFixture fan;
    std::vector<CoEdgePtr> coedges;
    // The largest tolerance stands in the middle on purpose. Taking the maximum over the edges
    // would give 0.1 at both ends, and taking the last edge's would give 0.001 at the far end, so
    // neither can pass for the first edge's rule.
    for (const double tolerance : {0.01, 0.1, 0.001}) {
        const EdgePtr edge(new RkEdge(shared, other, nullptr, Interval(0, 1), tolerance));
        fan.edges.push_back(edge);
        coedges.push_back(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge)));
    }
    const FacePtr face = Face(Plane().GetPointer(), {Loop({coedges[0], coedges[1], coedges[2]}, 1)});
    fan.data = Brep(fan.context, {face}, 0);
    ASSERT_EQ(RkBrepHealer::RemoveMultipleVertices(*fan.data), 0);
    const RkVertex* const first = fan.edges[0]->StartVertex().GetPointer();
    ASSERT_NE(first, nullptr);
    // The replacement is a new object. `shared` still holds the old vertex, which lets its point
    // be compared with the new one further down.
    EXPECT_NE(first, shared.GetPointer());
    EXPECT_FALSE(first->IsOfType(kRkMultipleVertexType));
    // Its own 0.05 beats the first edge's 0.01; later edges do not raise it.
    EXPECT_NEAR(first->Tolerance(), 0.05, 1e-12);
    Point3 at;
    Point3 centre;
    EXPECT_LE(Point3Distance(first->Point(at), shared->Point(centre)), 1e-12);
    for (const EdgePtr& edge : fan.edges) {
        EXPECT_EQ(edge->StartVertex().GetPointer(), first);
    }
    // The other end: the first edge's 0.01 beats its own 0.001.
    EXPECT_NEAR(fan.edges[0]->EndVertex()->Tolerance(), 0.01, 1e-12);
    EXPECT_EQ(fan.edges[2]->EndVertex().GetPointer(), fan.edges[0]->EndVertex().GetPointer());
}

TEST(BrepHealerVertices, SingularLoopsKeepTheirVertex) {
    const SolidFixture cube = UnitCube();
    // The cube gets its vertices before the point loop is added, so the release below has ordinary
    // vertices to drop beside the singular loop's vertex that must stay.
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    // A point loop on the first face: one coedge without curves on an edge
    // from its vertex to itself.
    const VertexPtr point(new RkUniqueVertex(Point3(0.5, 0.5, 0), 0.0));
    const EdgePtr degenerate(new RkEdge(point, point, nullptr, Interval(), 0.0));
    const CoEdgePtr alone(new RkCoEdge(1, nullptr, nullptr, 2, degenerate));
    cube.faces[0]->AddLoop(Loop({alone}, 1));
    // AddLoop put the point loop behind the face's own loop, hence index 1. The test means nothing
    // unless that loop counts as singular.
    ASSERT_TRUE(cube.faces[0]->Loops().data[1]->IsSingular());
    ASSERT_EQ(RkBrepHealer::ReleaseVertices(*cube.data), 0);
    EXPECT_EQ(degenerate->StartVertex(), point);
    ASSERT_EQ(RkBrepHealer::RebuildVertices(*cube.data, 1), 0);
    EXPECT_EQ(degenerate->StartVertex(), point);
    EXPECT_EQ(degenerate->EndVertex(), point);
}

// The members of a coedge's ring, itself first.
std::vector<const RkCoEdge*> RingOf(const RkCoEdge& coedge) {
    std::vector<const RkCoEdge*> ring = {&coedge};
    // The walk stops at a null neighbour or on returning to the start, so an unconnected coedge
    // gives a ring of one.
    for (const RkCoEdge* next = coedge.GetNeighbour(); next != nullptr && next != &coedge; next = next->GetNeighbour()) {
        ring.push_back(next);
    }
    return ring;
}

TEST(BrepHealerVertices, CoedgesOnOneEdgeShareOneRingOnce) {
    const SolidFixture cube = UnitCube();
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    ASSERT_EQ(cube.data->GetCoEdges(coedges), 0);
    ASSERT_EQ(coedges.size, 24u);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        // Neighbours set by the fixture are cleared first, so the rings checked below are the work
        // of ConnectAllCoEdges alone.
        coedges.data[i]->ClearNeighbours();
    }
    ASSERT_EQ(RkBrepHealer::ConnectAllCoEdges(*cube.data), 0);
    std::vector<std::vector<const RkCoEdge*>> rings;
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const std::vector<const RkCoEdge*> ring = RingOf(*coedges.data[i]);
        // A cube edge borders two faces, so the 24 coedges pair up and a ring has exactly two
        // members.
        ASSERT_EQ(ring.size(), 2u) << i;
        EXPECT_EQ(ring[0]->Edge(), ring[1]->Edge()) << i;
        rings.push_back(ring);
    }
    // Twice: nothing changes.
    ASSERT_EQ(RkBrepHealer::ConnectAllCoEdges(*cube.data), 0);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        // Rings are compared from the same starting coedge, order included; a coedge linked in a
        // second time would lengthen its ring.
        EXPECT_EQ(RingOf(*coedges.data[i]), rings[i]) << i;
    }
}

TEST(BrepHealerVertices, UVCurvesTakeTheirEdgesInterval) {
    // A row whose `expected` is a default Interval stands for the first UV curve's own interval,
    // which is known only once the curves exist.
    struct Row {
        const char* what;
        Interval stored;
        bool with3d;
        Interval expected;
    };
    const CurvePtr line = Segment(Point3(0, 0, 0), Point3(3, 0, 0), 3);
    const Interval own = line->GetInterval();
    for (const Row& row : {Row{"stored interval", Interval(0, 2), false, Interval(0, 2)},
                           Row{"the 3D curve's own", Interval(), true, own},
                           Row{"the first UV curve's", Interval(), false, Interval()}}) {
        SCOPED_TRACE(row.what);
        const EdgePtr edge(new RkEdge(row.with3d ? line.GetPointer() : nullptr, row.stored));
        // Unbounded lines take any interval.
        const CurvePtr first = Line3d(0.0);
        const CurvePtr second = Line3d(1.0);
        // The two UV curves start with different intervals, 0 to 1 and 0 to 0.5. In the last row
        // both must end at 0 to 1, which shows that the first curve decided.
        ASSERT_EQ(first->SetInterval(Interval(0.0, 1.0)), 0);
        ASSERT_EQ(second->SetInterval(Interval(0.0, 0.5)), 0);
        // Copied before the update, which may write to the curve's interval.
        const Interval firstOwn = first->GetInterval();
        const CoEdgePtr a(new RkCoEdge(1, nullptr, first.GetPointer(), 1, edge));
        // Passing `a` as neighbour puts both coedges on one ring of the same edge, though they lie
        // in different faces.
        const CoEdgePtr b(new RkCoEdge(0, a.GetPointer(), second.GetPointer(), 1, edge));
        const FacePtr left = Face(Plane().GetPointer(), {Loop({a}, 1)});
        const FacePtr right = Face(Plane().GetPointer(), {Loop({b}, 1)});
        const BrepPtr data = Brep(ContextPtr(new RkTopoContext), {left, right}, 0);
        ASSERT_EQ(RkBrepHealer::UpdateUVCurveIntervals(*data), 0);
        // A default Interval has min above max; this test of emptiness relies on that.
        const Interval expected = row.expected.min > row.expected.max ? firstOwn : row.expected;
        for (const CurvePtr& uv : {first, second}) {
            EXPECT_DOUBLE_EQ(uv->GetInterval().min, expected.min);
            EXPECT_DOUBLE_EQ(uv->GetInterval().max, expected.max);
        }
    }
}

TEST(BrepHealerVertices, AContextServingOtherBodiesIsRefused) {
    const SolidFixture cube = UnitCube();
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    // A second body in the cube's context.
    const BrepPtr other = Brep(cube.context, {Face(Plane().GetPointer())}, 0);
    ASSERT_GT(cube.context->Bodies().size, 1u);
    // Taken after the second body joined the context, so a later difference can come only from one
    // of the refused operations.
    const std::set<const RkVertex*> before = VerticesOf(cube);
    const std::vector<std::pair<const char*, std::function<std::int32_t()>>> operations = {
        {"release", [&] { return RkBrepHealer::ReleaseVertices(*cube.data); }},
        {"rebuild", [&] { return RkBrepHealer::RebuildVertices(*cube.data, 1); }},
        {"unique", [&] { return RkBrepHealer::RemoveMultipleVertices(*cube.data); }},
        {"rings", [&] { return RkBrepHealer::ConnectAllCoEdges(*cube.data); }},
        {"intervals", [&] { return RkBrepHealer::UpdateUVCurveIntervals(*cube.data); }},
    };
    for (const auto& [what, operation] : operations) {
        SCOPED_TRACE(what);
        EXPECT_EQ(operation(), -1);
        // Checked after each operation, since a call that answered -1 could still have released or
        // replaced vertices first.
        EXPECT_EQ(VerticesOf(cube), before);
    }
}

}  // namespace
