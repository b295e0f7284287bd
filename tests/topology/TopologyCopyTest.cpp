/*
 * Copies topology at three levels and compares the result with its source: a whole RkBrepData, a
 * single RkFace, and single edges, wire edges and loops through an RkTopoCopyMap. The source comes
 * from the support builders; after the copy, the two graphs are compared by pointer and by stored
 * value. Items does the walking for the larger cases, so that sharing shows as the size of a set
 * and separation as two disjoint sets. Failure is provoked with a curve that cannot be cloned, and
 * the out parameter must then stay null.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "base/RkTypeIds.h"
#include "support/TopologyBuilders.h"
#include "topology/operations/RkTopologyCopy.h"

using namespace palvex::test;

namespace {

// A line that refuses to copy itself.
class UncopyableLine : public RkgLine {
public:
    UncopyableLine() : RkgLine(Point3(0, 0, 0), Point3(1, 0, 0), Interval(0, 1)) {}

protected:
    // A null clone is how a curve reports that it could not be copied. The copy functions turn it
    // into RkgStatusOutOfMemory, so one edge on this line is enough to reach their failure path.
    RkgCurve* CreateCopy() const override { return nullptr; }
};

// Every item below the data, each once, in walk order.
struct Items {
    // The vectors keep the order of the walk, so index i of a source and index i of its copy can
    // be compared as a pair. The sets further down fold a shared item into one entry, which makes
    // their sizes a measure of sharing.
    std::vector<const RkFace*> faces;
    std::vector<const RkLoop*> loops;
    std::vector<const RkCoEdge*> coedges;
    std::set<const RkEdge*> edges;
    std::set<const RkVertex*> vertices;
    std::set<const RkgCurve*> curves;
    std::set<const RkgSurface*> surfaces;

    void Add(const RkFace& face) {
        faces.push_back(&face);
        surfaces.insert(face.Surface().GetPointer());
        for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
            const RkLoop& loop = *face.Loops().data[l];
            loops.push_back(&loop);
            for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                const RkCoEdge& coedge = *loop.CoEdges().data[c];
                coedges.push_back(&coedge);
                if (const RkEdge* const edge = coedge.Edge().GetPointer()) {
                    edges.insert(edge);
                    // Unlike the curves, vertices are added without a null test. An edge without
                    // vertices would add a null entry, which counts as one vertex and makes
                    // Disjoint fail on two such graphs, so the tests that use Items call
                    // BuildVertices first.
                    vertices.insert(edge->StartVertex().GetPointer());
                    vertices.insert(edge->EndVertex().GetPointer());
                    if (!edge->Curve().IsNull()) {
                        curves.insert(edge->Curve().GetPointer());
                    }
                }
                // UV curves go into the same set as the edge curves. For the cube with UV curves
                // that gives 12 edge curves plus 24 coedge curves, 36 in all.
                if (!coedge.CurveUV().IsNull()) {
                    curves.insert(coedge.CurveUV().GetPointer());
                }
            }
        }
    }
    // Only raw pointers are kept, so the data has to outlive the Items made from it.
    explicit Items(const RkBrepData& data) {
        RkgArray<RkFace*> all;
        data.GetFaces(all, nullptr);
        for (std::uint32_t i = 0; i < all.size; ++i) {
            Add(*all.data[i]);
        }
    }
    explicit Items(const RkFace& face) { Add(face); }
};

template <typename T>
bool Disjoint(const std::set<const T*>& a, const std::set<const T*>& b) {
    // One common pointer is enough to fail. An empty set passes against anything, so the sizes
    // have to be checked separately.
    for (const T* item : a) {
        if (b.count(item) != 0) {
            return false;
        }
    }
    return true;
}

// Drops the walk order so that the vectors can be passed to Disjoint or searched by pointer.
template <typename T>
std::set<const T*> AsSet(const std::vector<const T*>& items) {
    return std::set<const T*>(items.begin(), items.end());
}

std::uint32_t RingSize(const RkCoEdge& coedge) {
    std::uint32_t size = 1;
    // Follows the neighbour links until they end in null or return to the start: a coedge without
    // a neighbour gives 1, two coedges linked to each other give 2. The links must do one or the
    // other, since a cycle that bypasses the start would never end the loop.
    for (const RkCoEdge* member = coedge.GetNeighbour(); member != nullptr && member != &coedge;
         member = member->GetNeighbour()) {
        ++size;
    }
    return size;
}

}  // namespace

TEST(RkBrepDataCopy, TheCubeCopyIsNewBelowItsSharedSurfaces) {
    for (const bool withUV : {false, true}) {
        SolidFixture cube = UnitCube(withUV);
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        // Granularity, tolerance and smallest face thickness get three different values, so a copy
        // that mixed them up would fail the comparisons below.
        cube.context->SetContextParameters(0.002, 0.003, 0.05, 1.0);
        cube.context->SetNoSwapFlag(1);
        ASSERT_EQ(cube.data->SetBoundingBox(RkBrepData::kTessellationBox, Box3(Point3(0, 0, 0), Point3(1, 1, 1))), 0);
        const Items before(*cube.data);

        RkBrepData* made = nullptr;
        ASSERT_EQ(cube.data->CopyTopology(made), 0);
        ASSERT_NE(made, nullptr);
        // CopyTopology hands out a raw pointer. The counted pointer takes hold of it at once, so
        // that the copy is released even when a later check fails.
        const BrepPtr copy(made);
        const Items after(*copy);
        EXPECT_EQ(after.faces.size(), 6u);
        EXPECT_EQ(after.loops.size(), 6u);
        // Six faces with four coedges each give 24, and two coedges share an edge, so 24 / 2 = 12
        // edges remain. A copy that cloned the edge once per coedge would show 24 in the next
        // check.
        EXPECT_EQ(after.coedges.size(), 24u);
        EXPECT_EQ(after.edges.size(), 12u);
        EXPECT_EQ(after.vertices.size(), 8u);
        // The twelve line edges keep their curves; UV segments come as well.
        EXPECT_EQ(after.curves.size(), withUV ? 36u : 12u);
        EXPECT_TRUE(Disjoint(AsSet(before.faces), AsSet(after.faces)));
        EXPECT_TRUE(Disjoint(AsSet(before.loops), AsSet(after.loops)));
        EXPECT_TRUE(Disjoint(AsSet(before.coedges), AsSet(after.coedges)));
        EXPECT_TRUE(Disjoint(before.edges, after.edges));
        EXPECT_TRUE(Disjoint(before.vertices, after.vertices));
        EXPECT_TRUE(Disjoint(before.curves, after.curves));
        // Surfaces are the one level that stays shared between the data and its copy.
        // RkFace::CopyTopology differs here and clones the surface.
        EXPECT_EQ(before.surfaces, after.surfaces);
        for (const RkCoEdge* coedge : after.coedges) {
            EXPECT_EQ(RingSize(*coedge), 2u);
            EXPECT_EQ(coedge->Edge(), coedge->GetNeighbour()->Edge());
            // The neighbour has to be one of the copy's own coedges; a link left pointing into the
            // source would pass the ring size check but fail here.
            EXPECT_EQ(AsSet(after.coedges).count(coedge->GetNeighbour()), 1u);
        }
        // Pairing by index relies on the copy listing faces, loops and coedges in the order of the
        // source.
        for (std::size_t i = 0; i < after.coedges.size(); ++i) {
            EXPECT_EQ(after.coedges[i]->GetOrientationWithLoop(), before.coedges[i]->GetOrientationWithLoop());
            EXPECT_EQ(after.coedges[i]->GetOrientationUV(), before.coedges[i]->GetOrientationUV());
        }

        const RkTopoContext& context = *copy->TopoContext();
        EXPECT_NE(&context, cube.context.GetPointer());
        EXPECT_EQ(context.StoredGranularity(), 0.002);
        EXPECT_EQ(context.GetTolerance(), 0.003);
        EXPECT_EQ(context.StoredSmallestFaceThickness(), 0.05);
        EXPECT_EQ(context.GetNoSwapFlag(), 1);
        EXPECT_EQ(copy->BoxState(), RkBrepData::kTessellationBox);
        Box3 box;
        EXPECT_EQ(copy->GetBoundingBox(RkBrepData::kTessellationBox, box), 0);
        EXPECT_EQ(box.max.x, 1.0);
        // The copy checks as the source does.
        EXPECT_EQ(copy->CheckValidity(0), 0u);

        // Walking the source a second time shows that copying did not replace or reorder its own
        // items.
        const Items again(*cube.data);
        EXPECT_EQ(again.faces, before.faces);
        EXPECT_EQ(again.coedges, before.coedges);
        EXPECT_EQ(again.curves, before.curves);
    }
}

TEST(RkBrepDataCopy, SharedCurvesLoopKindsIntervalsAndCurveKinds) {
    ContextPtr context(new RkTopoContext);
    const CurvePtr shared = Line3d();
    const EdgePtr first = Edge(shared.GetPointer()), second = Edge(shared.GetPointer());
    // Only the first edge gets a stored interval. The second stays unset, so one copy covers both
    // cases.
    ASSERT_EQ(first->SetInterval(Interval(0.25, 0.5)), 0);
    // A polyline in parameter space is no B-spline: its clone is dropped.
    const CoEdgePtr onFirst = CoEdge(first, PolylineUV().GetPointer());
    const CoEdgePtr onSecond = CoEdge(second, SegmentUV().GetPointer());
    LoopPtr computed(new RkComputedLoop);
    ASSERT_EQ(computed->AddCoEdge(onFirst), 0);
    LoopPtr outer(new RkOuterLoop);
    ASSERT_EQ(outer->AddCoEdge(onSecond), 0);
    const FacePtr face = Face(Plane().GetPointer(), {computed, outer});
    const BrepPtr data = Brep(context, {face}, 0);

    RkBrepData* made = nullptr;
    ASSERT_EQ(data->CopyTopology(made), 0);
    const BrepPtr copy(made);
    const RkFace& copied = *copy->GetFace(0);
    const RkLoop& loop0 = *copied.Loops().data[0];
    const RkLoop& loop1 = *copied.Loops().data[1];
    EXPECT_EQ(loop0.GetType(), kRkLoopType);
    EXPECT_EQ(loop1.GetType(), kRkOuterLoopType);
    const RkEdge& edge0 = *loop0.CoEdges().data[0]->Edge();
    const RkEdge& edge1 = *loop1.CoEdges().data[0]->Edge();
    // Two source edges on one curve must end on one new curve. A clone per edge would break the
    // sharing without changing the geometry, so only the pointers reveal it.
    EXPECT_EQ(edge0.Curve().GetPointer(), edge1.Curve().GetPointer());
    EXPECT_NE(edge0.Curve().GetPointer(), shared.GetPointer());
    EXPECT_EQ(edge0.StoredInterval().min, 0.25);
    // The unset interval comes as the curve's own.
    Interval own;
    shared->GetInterval(own);
    EXPECT_EQ(edge1.StoredInterval().min, own.min);
    EXPECT_EQ(edge1.StoredInterval().max, own.max);
    EXPECT_TRUE(loop0.CoEdges().data[0]->CurveUV().IsNull());
    EXPECT_FALSE(loop1.CoEdges().data[0]->CurveUV().IsNull());

    // An empty source: an empty copy with its own context and the box.
    const BrepPtr empty = Brep(ContextPtr(new RkTopoContext), std::initializer_list<ConnexPtr>{});
    ASSERT_EQ(empty->SetBoundingBox(RkBrepData::kComputedBox, Box3(Point3(0, 0, 0), Point3(2, 2, 2))), 0);
    // The variable still holds the address of the first copy, which is owned by the counted
    // pointer above, so overwriting it loses nothing.
    ASSERT_EQ(empty->CopyTopology(made), 0);
    const BrepPtr emptyCopy(made);
    EXPECT_EQ(emptyCopy->Connexes().size, 0u);
    EXPECT_NE(emptyCopy->TopoContext().GetPointer(), empty->TopoContext().GetPointer());
    EXPECT_EQ(emptyCopy->BoxState(), RkBrepData::kComputedBox);
}

TEST(RkBrepDataCopy, AFailedCloneHandsNothingOut) {
    ContextPtr context(new RkTopoContext);
    const BrepPtr data = Brep(context, {Face(Plane().GetPointer(), {Loop({CoEdge(Edge(new UncopyableLine))})})});
    // Starts as null so that the check after the call shows that no partly built copy was handed
    // out.
    RkBrepData* made = nullptr;
    EXPECT_EQ(data->CopyTopology(made), RkgStatusOutOfMemory);
    EXPECT_EQ(made, nullptr);
    RkFace* face = nullptr;
    EXPECT_EQ(data->GetFace(0)->CopyTopology(face), RkgStatusOutOfMemory);
    EXPECT_EQ(face, nullptr);
}

TEST(RkFaceCopy, AFaceStandsAloneOnAClonedSurface) {
    SolidFixture cube = UnitCube();
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    RkFace& source = *cube.faces[2];
    // Gets a UV box of its own, 2 by 3, to show that a stored box is carried over. The face with a
    // default box is covered further down.
    const FacePtr reversed(new RkFace(source.Surface().GetPointer(), 0, -1, Box2(Point2(0, 0), Point2(2, 3)), 0.0));
    // The cube's loop is lent to a second face. Both faces lie on the same surface, so the loop's
    // link to its surface stays right for the cube as well.
    reversed->AddLoop(source.Loops().data[0]);

    RkFace* made = nullptr;
    ASSERT_EQ(reversed->CopyTopology(made), 0);
    const FacePtr copy(made);
    EXPECT_NE(copy->Surface().GetPointer(), source.Surface().GetPointer());
    EXPECT_FALSE(copy->Surface().IsNull());
    EXPECT_EQ(copy->GetSurfaceOrientation(), 1);
    EXPECT_EQ(copy->StoredUVDomain().max.y, 3.0);
    const Items items(*copy);
    EXPECT_EQ(items.coedges.size(), 4u);
    EXPECT_EQ(items.edges.size(), 4u);
    EXPECT_EQ(items.vertices.size(), 4u);
    for (const RkCoEdge* coedge : items.coedges) {
        // The partners of these coedges lie in adjacent faces, which are not copied, so the links
        // must end in null and not lead back into the cube.
        EXPECT_EQ(coedge->GetNeighbour(), nullptr);
        EXPECT_EQ(coedge->GetLoop()->GetSurface(), copy->Surface().GetPointer());
    }

    // The effective domain of a face whose stored box is default.
    ASSERT_EQ(source.CopyTopology(made), 0);
    const FacePtr plain(made);
    Box2 domain;
    source.GetUVDomain(domain);
    EXPECT_EQ(plain->StoredUVDomain().min.x, domain.min.x);
    EXPECT_EQ(plain->StoredUVDomain().max.x, domain.max.x);

    // The cylinder's lateral face keeps its two seam coedges in one ring.
    SolidFixture cylinder = ClosedCylinder();
    ASSERT_EQ(cylinder.faces[0]->CopyTopology(made), 0);
    const FacePtr lateral(made);
    const RkLoop& loop = *lateral->Loops().data[0];
    // Both seam coedges belong to this one loop and use the same edge, so their ring can be
    // rebuilt without another face.
    const RkCoEdge& seamUp = *loop.CoEdges().data[1];
    const RkCoEdge& seamDown = *loop.CoEdges().data[3];
    EXPECT_EQ(seamUp.GetNeighbour(), &seamDown);
    EXPECT_EQ(seamDown.GetNeighbour(), &seamUp);
    EXPECT_EQ(seamUp.Edge(), seamDown.Edge());
    EXPECT_EQ(loop.CoEdges().data[0]->GetNeighbour(), nullptr);

    // No surface, none in the copy.
    const FacePtr bare = Face(nullptr, {Loop({CoEdge(Edge(Line3d().GetPointer()))})});
    ASSERT_EQ(bare->CopyTopology(made), 0);
    const FacePtr bareCopy(made);
    EXPECT_TRUE(bareCopy->Surface().IsNull());
    EXPECT_EQ(bareCopy->Loops().size, 1u);
}

TEST(TopologyItemCopies, ThroughTheCopyMap) {
    const CurvePtr shared = Line3d();
    const RkgCountedPtr<RkVertex> start(new RkUniqueVertex(Point3(0, 0, 0), 0.1));
    const RkgCountedPtr<RkVertex> end(new RkUniqueVertex(Point3(1, 0, 0), 0.1));
    // Both edges use the same curve and the same two vertices, but run in opposite directions.
    // That is why the start of one copy is compared with the end of the other below.
    const EdgePtr a(new RkEdge(start, end, shared.GetPointer(), Interval(), 0.01));
    const EdgePtr b(new RkEdge(end, start, shared.GetPointer(), Interval(0.0, 0.5), 0.0));
    // One map serves all calls in this test. It remembers the vertices and curves already copied,
    // which is how separate calls arrive at shared copies.
    RkTopoCopyMap map;
    RkgCountedPtr<RkEdge> copyA, copyB;
    ASSERT_EQ(CopyEdgeWithContext(*a, map, copyA), 0);
    ASSERT_EQ(CopyEdgeWithContext(*b, map, copyB), 0);
    EXPECT_EQ(copyA->Curve(), copyB->Curve());
    EXPECT_NE(copyA->Curve(), shared);
    EXPECT_EQ(copyA->StartVertex(), copyB->EndVertex());
    // Here the unset interval stays unset, whereas the copy of a whole RkBrepData stores the
    // curve's own interval in its place.
    EXPECT_TRUE(copyA->IsIntervalUnset());
    EXPECT_EQ(copyA->GetTolerance(), 0.01);

    // A wire edge keeps its unset interval; through the same map it meets the
    // same curve copy.
    const RkgCountedPtr<RkWireEdge> wire(new RkWireEdge(shared.GetPointer(), Interval()));
    RkgCountedPtr<RkWireEdge> wireCopy;
    ASSERT_EQ(CopyWireEdgeWithContext(*wire, map, wireCopy), 0);
    EXPECT_TRUE(wireCopy->IsIntervalUnset());
    EXPECT_EQ(wireCopy->Curve(), copyA->Curve());

    // Coedge copies clone their curves apart from the map and keep a UV
    // curve only when it is a B-spline.
    const CoEdgePtr withSegment = CoEdge(a, SegmentUV().GetPointer());
    const CoEdgePtr withPolyline = CoEdge(b, PolylineUV().GetPointer());
    const LoopPtr loop = Loop({withSegment, withPolyline}, 0);
    RkgCountedPtr<RkLoop> loopCopy;
    ASSERT_EQ(CopyLoopWithContext(*loop, map, loopCopy), 0);
    ASSERT_EQ(loopCopy->CoEdges().size, 2u);
    EXPECT_EQ(loopCopy->GetOrientationWithSurface(), 0);
    const RkCoEdge& c0 = *loopCopy->CoEdges().data[0];
    const RkCoEdge& c1 = *loopCopy->CoEdges().data[1];
    EXPECT_FALSE(c0.CurveUV().IsNull());
    EXPECT_TRUE(c1.CurveUV().IsNull());
    // Edge a was already copied through this map, yet the loop's coedge gets an edge with another
    // curve clone. Its vertices still come from the map, as the next check shows.
    EXPECT_NE(c0.Edge()->Curve(), copyA->Curve());
    EXPECT_EQ(c0.Edge()->StartVertex(), copyA->StartVertex());
    EXPECT_EQ(c0.GetLoop(), loopCopy.GetPointer());

    const EdgePtr failing(new RkEdge(start, end, new UncopyableLine, Interval(), 0.0));
    RkgCountedPtr<RkEdge> none;
    EXPECT_EQ(CopyEdgeWithContext(*failing, map, none), RkgStatusOutOfMemory);
    EXPECT_TRUE(none.IsNull());
}

TEST(RkBrepDataCopy, EveryFaceKeepsItsPlaceAndByte) {
    SolidFixture cube = UnitCube();
    RkShell& shell = *cube.data->Connexes().data[0]->Shells().data[0];
    // A byte the shell's AddFace would refuse: the face must not be lost.
    ASSERT_EQ(shell.SetFace(3, cube.faces[3], 7), 0);
    ASSERT_EQ(shell.SetFace(4, cube.faces[4], 0), 0);
    RkBrepData* made = nullptr;
    ASSERT_EQ(cube.data->CopyTopology(made), 0);
    const BrepPtr copy(made);
    const RkShell& copied = *copy->Connexes().data[0]->Shells().data[0];
    ASSERT_EQ(copied.Faces().size, 6u);
    const RkgArray<std::uint8_t>& bytes = copied.FaceOrientations();
    // SetFace changed the bytes at index 3 and 4 to 7 and 0, while the other four keep the
    // fixture's 1. Comparing whole vectors checks position as well as value.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size),
              std::vector<std::uint8_t>({1, 1, 1, 7, 0, 1}));
    EXPECT_TRUE(copied.IsClosed());
}
