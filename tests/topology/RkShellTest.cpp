/*
 * Exercises RkShell together with the faces, loops and coedges below it: face slots, closure, the
 * manifold test, item search, vertex building and status reports. Small shells are put together by
 * hand, while the unit cube supplies a full solid with known counts: 8 corners, 12 edges, 24
 * coedges and 48 coedge ends. Order matters in places: the tests run ConnectCoEdges before they
 * ask IsClosed, and BuildVertices before they look for coedges at a vertex.
 */
#include <gtest/gtest.h>

#include <functional>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

// Takes the first shell of the first connex without a check, so the solid must have both. The
// reference is good only while the fixture lives.
RkShell& OnlyShell(const SolidFixture& solid) {
    return *solid.data->Connexes().data[0]->Shells().data[0].GetPointer();
}

// Two unit squares side by side on one edge; a third face on it on demand.
struct SharedEdge {
    EdgePtr shared = Edge(Segment(Point3(1, 0, 0), Point3(1, 1, 0), 3).GetPointer());
    // All three coedges exist in either case. Without the third face, third lies on the edge but
    // is in no loop and is nobody's neighbour.
    CoEdgePtr left = CoEdge(shared), right = CoEdge(shared), third = CoEdge(shared);
    ShellPtr shell{new RkShell(0)};

    explicit SharedEdge(bool withThird) {
        // The neighbours are linked by hand, so tests on this shell need no ConnectCoEdges call.
        left->AddNeighbour(right.GetPointer());
        shell->AddFace(Face(Plane().GetPointer(), {Loop({left})}), 1);
        shell->AddFace(Face(Plane().GetPointer(), {Loop({right})}), 1);
        if (withThird) {
            left->AddNeighbour(third.GetPointer());
            shell->AddFace(Face(Plane().GetPointer(), {Loop({third})}), 1);
        }
    }
};

}  // namespace

TEST(RkShell, FaceSlots) {
    RkShell shell;
    const FacePtr face = Face(Plane().GetPointer());
    // AddFace refuses the orientation 3 and leaves no slot behind, whereas SetFace below stores
    // even a 7 unchanged.
    EXPECT_EQ(shell.AddFace(face, 3), -1);
    EXPECT_EQ(shell.Faces().size, 0u);
    // Faces and orientations grow together: two slots, each with a null face and the orientation
    // 2.
    shell.SetFaceCount(2);
    ASSERT_EQ(shell.FaceOrientations().size, 2u);
    EXPECT_EQ(shell.FaceOrientations().data[1], 2) << "new bytes are unknown";
    EXPECT_TRUE(shell.Faces().data[1].IsNull());
    EXPECT_EQ(shell.SetFace(2, face, 1), -1) << "at the count";
    EXPECT_EQ(shell.SetFace(-1, face, 1), -1);
    EXPECT_EQ(shell.SetFace(1, face, 7), 0) << "the byte as given";
    EXPECT_EQ(shell.FaceOrientations().data[1], 7);
    // Shrinking cuts both lists from the end, so slot 1 goes along with the face just set in it.
    shell.SetFaceCount(1);
    EXPECT_EQ(shell.Faces().size, 1u);
    EXPECT_EQ(shell.FaceOrientations().size, 1u);
    // Allocate only makes room; the count stays at 1.
    shell.Allocate(10);
    EXPECT_EQ(shell.Faces().size, 1u);
}

TEST(RkShell, ClosureFollowsTheRingsOfTheNonSingularLoops) {
    RkShell singular(0);
    // A lone coedge on an edge without curve or vertices makes its loop singular, so this face
    // offers nothing that could be open.
    singular.AddFace(Face(Plane().GetPointer(), {Loop({CoEdge(Edge())}), Loop({CoEdge(Edge())})}), 1);
    ASSERT_EQ(singular.ConnectCoEdges(), 0);
    EXPECT_TRUE(singular.IsClosed()) << "singular loops are left out";

    RkShell open(1);
    // The 3D curve makes the loop count, and its only coedge has no partner on the edge, so the
    // shell is open.
    open.AddFace(Face(Plane().GetPointer(), {Loop({CoEdge(Edge(Line3d().GetPointer()))})}), 1);
    ASSERT_EQ(open.ConnectCoEdges(), 0);
    EXPECT_FALSE(open.IsClosed());

    SolidFixture cube = UnitCube();
    RkShell& shell = OnlyShell(cube);
    // Each edge of the cube carries two coedges, so each coedge finds a partner.
    ASSERT_EQ(shell.ConnectCoEdges(), 0);
    EXPECT_TRUE(shell.IsClosed());
}

TEST(RkShell, ManifoldUnlessAnEdgeCarriesAThirdCoEdge) {
    SharedEdge two(false);
    std::uint8_t manifold = 7;
    ASSERT_EQ(two.shell->IsManifold(manifold), 0);
    EXPECT_EQ(manifold, 1);

    SharedEdge three(true);
    RkgArray<RkCoEdge*> offending;
    RkMapPtrToPtr map;
    ASSERT_EQ(three.shell->IsManifold(manifold, &offending, &map), 0);
    EXPECT_EQ(manifold, 0);
    std::vector<RkCoEdge*> listed(offending.data, offending.data + offending.size);
    EXPECT_EQ(listed, (std::vector<RkCoEdge*>{three.third.GetPointer(), three.right.GetPointer(),
                                              three.left.GetPointer()}))
        << "the third first, each once";
    // One entry per coedge: three faces with one coedge each.
    EXPECT_EQ(map.GetCount(), 3u) << "the coedge-to-face map is handed back";
    ASSERT_EQ(three.shell->IsManifold(manifold), 0);
    EXPECT_EQ(manifold, 0) << "without a list the walk stops at once";

    // A face without loops has no edge that could carry a third coedge, so the shell is manifold.
    RkShell lone;
    lone.AddFace(Face(Plane().GetPointer()), 1);
    ASSERT_EQ(lone.IsManifold(manifold), 0);
    EXPECT_EQ(manifold, 1);
    EXPECT_TRUE(RkShell::FacesShareEdge(two.shell->Faces().data[0], two.shell->Faces().data[1], nullptr));
    EXPECT_FALSE(RkShell::FacesShareEdge(two.shell->Faces().data[0], lone.Faces().data[0], nullptr));
}

TEST(RkShell, ItemSearchAndCoEdgesAtAVertex) {
    SharedEdge two(false);
    RkgArray<std::uint32_t> path;
    RkTopoItem* found = nullptr;
    ASSERT_EQ(two.shell->FindTopoItem(kRkFaceType, two.right.GetPointer(), found, &path), 0);
    EXPECT_EQ(found, two.shell->Faces().data[1].GetPointer());
    EXPECT_EQ(std::vector<std::uint32_t>(path.data, path.data + path.size), (std::vector<std::uint32_t>{1, 0}))
        << "face index, then loop index";
    ASSERT_EQ(two.shell->FindTopoItem(kRkShellType, two.right.GetPointer(), found, nullptr), 0);
    EXPECT_EQ(found, two.shell.GetPointer());
    const SharedEdge other(false);
    // Not finding the item is no failure here: the code is 0, and found, which held the shell from
    // the search before, is set to null. Callers have to test found.
    EXPECT_EQ(two.shell->FindTopoItem(kRkShellType, other.left.GetPointer(), found, nullptr), 0);
    EXPECT_EQ(found, nullptr) << "an item of another shell";

    SolidFixture cube = UnitCube();
    RkShell& shell = OnlyShell(cube);
    ASSERT_EQ(shell.BuildVertices(cube.context.GetPointer()), 0);
    RkgArray<RkCoEdge*> atVertex;
    EXPECT_EQ(shell.GetCoEdgesAtVertex(nullptr, atVertex), 20);
    const RkLoop& first = *cube.faces[0]->Loops().data[0];
    const RkCoEdge& c0 = *first.CoEdges().data[0];
    // The vertex at which the first coedge ends as the loop runs: with orientation 1 the coedge
    // follows its edge and ends at the end vertex, otherwise it runs against the edge and ends at
    // the start vertex.
    const RkgCountedPtr<RkVertex> corner = c0.GetOrientationWithLoop() == 1 ? c0.EndVertex() : c0.StartVertex();
    ASSERT_EQ(shell.GetCoEdgesAtVertex(corner.GetPointer(), atVertex), 0);
    EXPECT_EQ(atVertex.size, 6u) << "three edges with two coedges each";
    // Only the coedge ending at the vertex has a fixed place, index 0. For the next one any index
    // will do, as a negative result means not found.
    EXPECT_EQ(atVertex.Find(first.CoEdges().data[0].GetPointer()), 0) << "the coedge ending there";
    EXPECT_GE(atVertex.Find(first.CoEdges().data[1].GetPointer()), 0) << "and the one starting there";
}

// Each level's step of the search answers under both names its callers use:
// the same container and the same path.
TEST(RkShell, TheItemSearchStepsAnswerUnderBothNames) {
    SharedEdge two(false);
    RkShell& shell = *two.shell;
    // Face 1 holds the right coedge in its only loop, so the searches at all four levels can look
    // for the same coedge.
    RkFace& face = *shell.Faces().data[1];
    RkLoop& loop = *face.Loops().data[0];
    const struct {
        const char* what;
        std::uint32_t kind;
        // Which name stands in which column varies: this one is FindItem for the shell and the
        // loop, and FindTopoItem for the face and the coedge. The coedge's search takes no path,
        // so in its row both paths stay empty and compare equal.
        std::function<std::int32_t(RkTopoItem*&, RkgArray<std::uint32_t>*)> named;
        std::function<std::int32_t(RkTopoItem*&, RkgArray<std::uint32_t>*)> other;
        RkTopoItem* expected;
    } rows[] = {
        {"shell", kRkFaceType,
         [&](RkTopoItem*& out, RkgArray<std::uint32_t>* path) { return shell.FindItem(kRkFaceType, two.right.GetPointer(), out, path); },
         [&](RkTopoItem*& out, RkgArray<std::uint32_t>* path) { return shell.FindTopoItem(kRkFaceType, two.right.GetPointer(), out, path); },
         &face},
        {"face", kRkLoopType,
         [&](RkTopoItem*& out, RkgArray<std::uint32_t>* path) { return face.FindTopoItem(kRkLoopType, two.right.GetPointer(), out, path); },
         [&](RkTopoItem*& out, RkgArray<std::uint32_t>* path) { return face.FindItem(kRkLoopType, two.right.GetPointer(), out, path); },
         &loop},
        {"loop", kRkLoopType,
         [&](RkTopoItem*& out, RkgArray<std::uint32_t>* path) { return loop.FindItem(kRkLoopType, two.right.GetPointer(), out, path); },
         [&](RkTopoItem*& out, RkgArray<std::uint32_t>* path) { return loop.FindTopoItem(kRkLoopType, two.right.GetPointer(), out, path); },
         &loop},
        {"coedge", kRkLoopType,
         [&](RkTopoItem*& out, RkgArray<std::uint32_t>*) { return two.right->FindTopoItem(kRkLoopType, two.right.GetPointer(), out); },
         [&](RkTopoItem*& out, RkgArray<std::uint32_t>*) { return two.right->FindItem(kRkLoopType, two.right.GetPointer(), out); },
         &loop},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Fresh paths for each row, because a search adds its indices to what the path already
        // holds.
        RkgArray<std::uint32_t> namedPath, otherPath;
        RkTopoItem* named = nullptr;
        RkTopoItem* other = nullptr;
        ASSERT_EQ(row.named(named, &namedPath), 0);
        ASSERT_EQ(row.other(other, &otherPath), 0);
        EXPECT_EQ(named, row.expected);
        EXPECT_EQ(named, other);
        EXPECT_EQ(std::vector<std::uint32_t>(namedPath.data, namedPath.data + namedPath.size),
                  std::vector<std::uint32_t>(otherPath.data, otherPath.data + otherPath.size));
    }
}

TEST(RkShell, VertexBuildingSharesTheCornersOfABox) {
    SolidFixture cube = UnitCube();
    RkShell& shell = OnlyShell(cube);
    RkMapPtrToPtr before;
    // No edge has a vertex until BuildVertices has run, so the map starts out empty.
    ASSERT_EQ(shell.MapVertices(before), 0);
    EXPECT_EQ(before.GetCount(), 0u);
    ASSERT_EQ(shell.BuildVertices(cube.context.GetPointer()), 0);
    RkMapPtrToPtr after;
    ASSERT_EQ(shell.MapVertices(after), 0);
    ASSERT_EQ(after.GetCount(), 8u) << "one vertex per corner";
    for (const EdgePtr& edge : cube.edges) {
        for (const RkgCountedPtr<RkVertex>& vertex : {edge->StartVertex(), edge->EndVertex()}) {
            ASSERT_FALSE(vertex.IsNull());
            // Three edges meet at a corner, each with two coedges, and each coedge has one end
            // there: 3 * 2 = 6.
            EXPECT_EQ(vertex->Points().size, 6u) << "one point per coedge end";
            // The six points of a corner coincide, so the tolerance has nothing to cover but
            // rounding.
            EXPECT_LT(vertex->Tolerance(), 1e-12);
        }
    }
    // A second run must change nothing; if it added points again, the count would be 12.
    ASSERT_EQ(shell.BuildVertices(cube.context.GetPointer()), 0);
    EXPECT_EQ(cube.edges[0]->StartVertex()->Points().size, 6u) << "known vertices take no more points";
}

TEST(RkShell, VertexBuildingAtAnUnknownOrientationMakesASecondVertex) {
    SolidFixture cube = UnitCube();
    RkShell& shell = OnlyShell(cube);
    RkCoEdge& unknown = *cube.faces[0]->Loops().data[0]->CoEdges().data[0].GetPointer();
    unknown.SetOrientationWithLoop(2);
    ASSERT_EQ(shell.BuildVertices(cube.context.GetPointer()), 0);
    RkMapPtrToPtr vertices;
    ASSERT_EQ(shell.MapVertices(vertices), 0);
    EXPECT_GT(vertices.GetCount(), 8u) << "a corner walk gave up at the unknown orientation";
    // Splitting a corner changes how many points each vertex has but not their sum, which stays at
    // 12 edges * 2 coedges * 2 ends = 48.
    std::uint32_t points = 0;
    // The map's keys are vertex addresses held as integers, hence the cast back to a vertex.
    RkgArray<std::uintptr_t> keys;
    vertices.GetKeys(keys);
    for (std::uint32_t i = 0; i < keys.size; ++i) {
        points += reinterpret_cast<const RkVertex*>(keys.data[i])->Points().size;
    }
    EXPECT_EQ(points, 48u) << "still one point per coedge end";
}

TEST(RkShell, VertexBuildingFromUVCurves) {
    SolidFixture cube = UnitCube(true);
    ASSERT_EQ(OnlyShell(cube).BuildVertices(cube.context.GetPointer()), 0);
    // Each of the six coedge ends at the corner now gives two points, one from its 3D curve and
    // one from its UV curve.
    EXPECT_EQ(cube.edges[0]->StartVertex()->Points().size, 12u) << "3D and UV ends";
    EXPECT_LT(cube.edges[0]->StartVertex()->Tolerance(), 1e-12);

    SolidFixture unknown = UnitCube(true);
    RkCoEdge& coedge = *unknown.faces[2]->Loops().data[0]->CoEdges().data[0].GetPointer();
    coedge.SetCurveUVAndOrientation(coedge.CurveUV().GetPointer(), 2);
    // The unknown UV orientation turns the return code into 2, but the vertices are built all the
    // same. The corner lacks a single point: 12 - 1 = 11.
    EXPECT_EQ(OnlyShell(unknown).BuildVertices(unknown.context.GetPointer()), 2);
    EXPECT_EQ(coedge.StartVertex()->Points().size, 11u) << "no point from that UV curve";
}

TEST(RkShell, VertexBuildingPassesOverCoEdgesWithoutEdge) {
    const CoEdgePtr bare(new RkCoEdge(1, nullptr, SegmentUV().GetPointer(), 1, EdgePtr()));
    RkShell shell;
    shell.AddFace(Face(Plane().GetPointer(), {Loop({bare})}), 1);
    EXPECT_EQ(shell.BuildVertices(nullptr), 0) << "no edge to give a vertex, and no raise";
    // Adding a point to a coedge without an edge raises, so BuildVertices must pass over such a
    // coedge before it gets this far.
    EXPECT_THROW(bare->AddStartPoint(Point3()), RkStrongAssertFailed);
}

TEST(RkCoEdge, UniqueVerticesTakeNoPoint) {
    const RkgCountedPtr<RkVertex> unique(new RkUniqueVertex(Point3(0, 0, 0), 0.0));
    const EdgePtr edge(new RkEdge(unique, RkgCountedPtr<RkVertex>(), nullptr, Interval(), 0.0));
    const CoEdgePtr coedge(new RkCoEdge(1, nullptr, nullptr, 2, edge));
    // The call succeeds although the point is dropped: a unique vertex keeps its place and gathers
    // no points.
    ASSERT_EQ(coedge->AddStartPoint(Point3(1, 2, 3)), 0);
    EXPECT_EQ(coedge->StartVertex().GetPointer(), unique.GetPointer());
    EXPECT_EQ(unique->Points().size, 0u);
    // The list is shared, so a point written into it would show up wherever else it is handed out.
    EXPECT_EQ(palvex::detail::EmptyPointList().size, 0u) << "the shared empty list stays empty";
    // The edge has no end vertex yet, so this call makes one of the multiple kind and stores the
    // point in it.
    ASSERT_EQ(coedge->AddEndPoint(Point3(1, 2, 3)), 0);
    ASSERT_FALSE(coedge->EndVertex().IsNull());
    EXPECT_EQ(coedge->EndVertex()->GetType(), kRkMultipleVertexType);
    EXPECT_EQ(coedge->EndVertex()->Points().size, 1u);
}

TEST(RkShell, ReportStatusAppendsACopyOfThePositionWithTheStatus) {
    // Without a report the status is simply passed through, so a caller can return the result of
    // this call directly.
    EXPECT_EQ(RkShell::ReportStatus(nullptr, 4), 4);

    RkgArray<RkTopoCheckRecord> report;
    RkTopoCheckRecord position;
    // Each field gets a different value, so a field that is swapped or left out shows in the
    // comparison.
    position.connex = 0;
    position.shell = 1;
    position.face = 2;
    position.loop = 3;
    position.coedge = 4;
    position.last = 5;
    report.Append(position);
    // Enough records that the append moves the storage record 0 lives in.
    for (std::int32_t status : {4, -1, 21, 6, 2, 5}) {
        const std::uint32_t before = report.size;
        EXPECT_EQ(RkShell::ReportStatus(&report, status), status);
        ASSERT_EQ(report.size, before + 1);
        // The new record is record 0 with only the status replaced. Record 0 itself must stay as
        // it was, since the next report copies it again.
        RkTopoCheckRecord expected = position;
        expected.status = status;
        EXPECT_EQ(report[before], expected) << status;
        EXPECT_EQ(report[0], position);
    }

    RkgArray<RkTopoCheckRecord> withoutPosition;
    // An empty report has no position to copy, so the call raises before it appends anything.
    EXPECT_THROW(RkShell::ReportStatus(&withoutPosition, 4), RkStrongAssertFailed);
    EXPECT_EQ(withoutPosition.size, 0u);
}
