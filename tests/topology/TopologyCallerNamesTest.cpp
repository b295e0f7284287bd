// The topology operations that their callers reach under a second name:
// each name must give the same answer and the same effect as the other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "support/TopologyBuilders.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"
#include "topology/operations/RkTopologyCopy.h"

using namespace palvex::test;

namespace {

using WireEdgePtr = RkgCountedPtr<RkWireEdge>;

// The reference points into the solid, so the fixture must outlive it, and the first connex with
// its first shell must exist.
RkShell& OnlyShell(const SolidFixture& solid) { return *solid.data->Connexes().data[0]->Shells().data[0].GetPointer(); }

// Copying the raw pointers into a vector lets one EXPECT_EQ compare size, order and identity of
// the coedges at once.
std::vector<RkCoEdge*> Listed(const RkgArray<RkCoEdge*>& list) { return {list.data, list.data + list.size}; }

// The comparison is exact, without tolerance: two names for one operation have to yield equal
// coordinates, not merely close ones.
bool SamePoint(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

TEST(TopologyCallerNames, CoEdgesOfAVertexAreTheCoEdgesAtIt) {
    SolidFixture cube = UnitCube();
    RkShell& shell = OnlyShell(cube);
    // The vertices are built first because the loop below requires both ends of every edge to be
    // non-null.
    ASSERT_EQ(shell.BuildVertices(cube.context.GetPointer()), 0);
    std::vector<const RkVertex*> vertices;
    for (const EdgePtr& edge : cube.edges) {
        for (const RkVertex* vertex : {edge->StartVertex().GetPointer(), edge->EndVertex().GetPointer()}) {
            ASSERT_NE(vertex, nullptr);
            // Vertices are told apart by address, not by position. The cube's 12 edges have 24
            // ends, and three edges share each corner, so 24 / 3 = 8 distinct vertices remain.
            if (std::find(vertices.begin(), vertices.end(), vertex) == vertices.end()) {
                vertices.push_back(vertex);
            }
        }
    }
    ASSERT_EQ(vertices.size(), 8u);
    for (const RkVertex* vertex : vertices) {
        RkgArray<RkCoEdge*> of, at;
        ASSERT_EQ(shell.GetCoEdgesOfVertex(vertex, of), 0);
        ASSERT_EQ(shell.GetCoEdgesAtVertex(vertex, at), 0);
        EXPECT_EQ(of.size, 6u) << "three edges meet at each corner, two coedges each";
        EXPECT_EQ(Listed(of), Listed(at)) << "same coedges in the same order";
    }

    // A null vertex: the orientation checks get an empty list and no error.
    RkgArray<RkCoEdge*> of, at;
    // The null entry stands for stale content: both calls must empty the list, although one then
    // answers 0 and the other 20.
    of.Append(nullptr);
    at.Append(nullptr);
    EXPECT_EQ(shell.GetCoEdgesOfVertex(nullptr, of), 0);
    EXPECT_EQ(of.size, 0u);
    EXPECT_EQ(shell.GetCoEdgesAtVertex(nullptr, at), 20);
    EXPECT_EQ(at.size, 0u);
}

TEST(TopologyCallerNames, EdgeCurveEndPointsAreTheEdgeCurveEnds) {
    SolidFixture cube = UnitCube();
    std::uint32_t checked = 0;
    for (const FacePtr& face : cube.faces) {
        const RkLoop& loop = *face->Loops().data[0];
        for (std::uint32_t i = 0; i < loop.CoEdges().size; ++i) {
            const RkCoEdge& coedge = *loop.CoEdges().data[i];
            Point3 a0, a1, b0, b1;
            ASSERT_EQ(coedge.GetEdgeCurveEndPoints(a0, a1), 0);
            ASSERT_EQ(coedge.GetEndPoints3d(b0, b1), 0);
            EXPECT_TRUE(SamePoint(a0, b0) && SamePoint(a1, b1));
            EXPECT_FALSE(SamePoint(a0, a1)) << "a unit edge has two distinct ends";
            ++checked;
        }
    }
    // Six loops of four coedges give 24. The count keeps the test from passing with loops that
    // were empty and compared nothing.
    EXPECT_EQ(checked, 24u);

    // Two ways to lack an edge curve, a coedge without edge and an edge without curve, have to
    // give the same 200.
    const CoEdgePtr bare(new RkCoEdge);
    const CoEdgePtr curveless = CoEdge(Edge());
    for (const CoEdgePtr& coedge : {bare, curveless}) {
        Point3 a0, a1;
        EXPECT_EQ(coedge->GetEdgeCurveEndPoints(a0, a1), 200);
    }
}

TEST(TopologyCallerNames, ObtainBoundingBoxComputesThenReadsTheStoredBox) {
    SolidFixture cube = UnitCube();
    // No box may be stored yet, otherwise the first call would read one and the computing branch
    // would stay untested.
    ASSERT_FALSE(cube.data->IsBoundingBoxSet());
    Box3 obtained;
    std::uint32_t state = 0;
    ASSERT_EQ(cube.data->ObtainBoundingBox(obtained, 0, &state), 0);
    EXPECT_EQ(state, 16u) << "a computed box is stored with state 16";
    EXPECT_TRUE(cube.data->IsBoundingBoxSet());
    EXPECT_NEAR(obtained.min.x, 0.0, 1e-6);
    EXPECT_NEAR(obtained.max.z, 1.0, 1e-6);

    Box3 computed;
    std::uint32_t again = 0;
    // The box is stored by now. The comparison with the first answer is exact, and the state has
    // to be 16 again.
    ASSERT_EQ(cube.data->ComputeBoundingBox(computed, 0, &again), 0);
    EXPECT_EQ(again, state);
    EXPECT_TRUE(SamePoint(computed.min, obtained.min) && SamePoint(computed.max, obtained.max));
}

TEST(TopologyCallerNames, LoopsAnswerPersistenceAndTakeTheirFacesSurface) {
    const struct {
        const char* what;
        RkgCountedPtr<RkLoop> loop;
        bool persistent;
    } rows[] = {
        {"loop", LoopPtr(new RkLoop), true},
        {"computed loop", LoopPtr(new RkComputedLoop), true},
        {"outer loop", LoopPtr(new RkOuterLoop), false},
    };
    const SurfacePtr plane = Plane(2.0);
    const FacePtr face(new RkFace(plane.GetPointer()));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.loop->IsPersistent(), row.persistent);
        EXPECT_EQ(row.loop->IsPersistent(), row.loop->IsNotSurfaceBoundary());
        // A new loop has no surface of its own, so the plane found after SetFace can only have
        // come through the face.
        ASSERT_EQ(row.loop->GetSurface(), nullptr);
        EXPECT_EQ(row.loop->SetFace(*face), 0);
        EXPECT_EQ(row.loop->GetSurface(), plane.GetPointer());
    }
}

TEST(TopologyCallerNames, AddOuterLoopAppendsTheSurfacesOuterLoop) {
    // The face reader's two names (a computed outer loop, the domain's outer loop).
    for (std::int32_t (RkFace::*add)() : {&RkFace::AddOuterLoop, &RkFace::CreateDomainOuterLoop}) {
        const SurfacePtr plane = Plane();
        // The outer loop is built from the surface's domain, here [0, 2] by [0, 1], whose four
        // sides give the four coedges counted below.
        ASSERT_EQ(plane->SetUVDomain(Box2(Point2(0, 0), Point2(2, 1))), 0);
        // The face starts with one ordinary loop, so the test can tell appending from replacing:
        // the outer loop must land at index 1 and the outer loop index must follow it.
        const FacePtr face = Face(plane.GetPointer(), {Loop({CoEdge(Edge())})});
        ASSERT_EQ(face->Loops().size, 1u);
        ASSERT_EQ(((*face).*add)(), 0);
        ASSERT_EQ(face->Loops().size, 2u);
        const RkLoop& outer = *face->Loops().data[1];
        EXPECT_TRUE(outer.IsOfType(kRkOuterLoopType));
        EXPECT_FALSE(outer.IsPersistent());
        EXPECT_EQ(outer.GetSurface(), plane.GetPointer());
        EXPECT_EQ(face->GetOuterLoopIndex(), 1);
        EXPECT_EQ(outer.CoEdges().size, 4u) << "the four sides of the plane's domain";

        const FacePtr bare(new RkFace(nullptr));
        EXPECT_EQ(((*bare).*add)(), 200);
        EXPECT_EQ(bare->Loops().size, 0u) << "nothing added without surface";
    }
}

TEST(TopologyCallerNames, AWireEdgeCopiesThroughTheCopyMap) {
    const CurvePtr line = Segment(Point3(0, 0, 0), Point3(4, 0, 0), 3);
    const WireEdgePtr first(new RkWireEdge(line.GetPointer(), Interval()));
    const WireEdgePtr second(new RkWireEdge(line.GetPointer(), Interval()));
    // The two edges share one line but differ in interval: the first leaves it unset, the second
    // stores [1, 3]. The copies must share one curve and still keep these intervals apart.
    ASSERT_EQ(second->SetInterval(Interval(1, 3)), 0);

    // The map remembers which copy belongs to which original. The first call copies the line and
    // records it; the second finds that entry and reuses the copy, so sharing survives.
    RkTopoCopyMap map;
    WireEdgePtr copyOfFirst, copyOfSecond;
    ASSERT_EQ(first->CopyTopology(map, copyOfFirst), 0);
    ASSERT_EQ(second->CopyTopology(map, copyOfSecond), 0);
    ASSERT_TRUE(copyOfFirst && copyOfSecond);
    EXPECT_FALSE(copyOfFirst->IsOfType(kRkEdgeType));
    EXPECT_NE(copyOfFirst->Curve().GetPointer(), line.GetPointer()) << "the curve is copied";
    EXPECT_EQ(copyOfFirst->Curve().GetPointer(), copyOfSecond->Curve().GetPointer())
        << "one map gives one copy of a shared curve";
    EXPECT_EQ(map.GetCopy(line.GetPointer()), copyOfFirst->Curve().GetPointer());
    EXPECT_TRUE(copyOfFirst->IsIntervalUnset());
    EXPECT_EQ(copyOfSecond->StoredInterval().min, 1.0);
    EXPECT_EQ(copyOfSecond->StoredInterval().max, 3.0);

    // The same copy as the routine the wire-body copies call.
    RkTopoCopyMap other;
    WireEdgePtr viaRoutine;
    ASSERT_EQ(CopyWireEdgeWithContext(*second, other, viaRoutine), 0);
    EXPECT_EQ(viaRoutine->StoredInterval().min, copyOfSecond->StoredInterval().min);
    EXPECT_NE(viaRoutine->Curve().GetPointer(), copyOfSecond->Curve().GetPointer()) << "another map, another copy";
}

TEST(TopologyCallerNames, ShrinkRestrictsTheWireEdgeCurveToItsInterval) {
    RkSingleWireBody* raw = nullptr;
    ASSERT_EQ(RkSingleWireBody::Create(nullptr, 0, raw), 0);
    // The counted pointer holds the body for the rest of the test; the raw one only receives the
    // result of Create.
    const RkgCountedPtr<RkSingleWireBody> body(raw);
    const CurvePtr line = Segment(Point3(0, 0, 0), Point3(10, 0, 0), 3);
    const WireEdgePtr whole(new RkWireEdge(line.GetPointer(), Interval()));
    body->SetWireEdge(whole);
    // An unset interval means the whole curve, so the body must keep the very same wire edge
    // instead of swapping in an equal copy.
    EXPECT_EQ(body->Shrink(0), 0u);
    EXPECT_EQ(static_cast<const RkSingleWireBody&>(*body).WireEdge().GetPointer(), whole.GetPointer())
        << "nothing to restrict";

    const WireEdgePtr trimmed(new RkWireEdge(line.GetPointer(), Interval()));
    ASSERT_EQ(trimmed->SetInterval(Interval(2, 5)), 0);
    body->SetWireEdge(trimmed);
    // The line runs over [0, 10] and the edge over [2, 5]. The body ends up with another wire edge
    // whose curve covers just [2, 5].
    EXPECT_EQ(body->Shrink(0), 0u);
    const RkWireEdge& copy = *static_cast<const RkSingleWireBody&>(*body).WireEdge();
    EXPECT_NE(&copy, trimmed.GetPointer());
    ASSERT_TRUE(copy.Curve());
    EXPECT_EQ(copy.Curve()->GetInterval().min, 2.0);
    EXPECT_EQ(copy.Curve()->GetInterval().max, 5.0);
    // The line itself must stay at [0, 10], because the restriction belongs to the body's copy and
    // the other wire edges still use this curve.
    EXPECT_EQ(line->GetInterval().max, 10.0);
}
