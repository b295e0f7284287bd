// The tolerance update of B-rep data, the coedge fitting, and the owner of an
// item in a shell.

#include <gtest/gtest.h>

#include <vector>

#include "base/RkTypeIds.h"
#include "support/ToleranceBuilders.h"
#include "support/TopologyBuilders.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

namespace {

using namespace palvex::test;

using VertexPtr = RkgCountedPtr<RkUniqueVertex>;

// Covers the gathering pass alone: which tolerances are counted, and how minimum, maximum, sum and
// count come about.
TEST(BrepDataTolerancesTest, StatisticsGatherTheToleranceThatDifferFromTheBodys) {
    struct Case {
        const char* name;
        double edge, vertex, face;  // in body tolerances; 0 = none of its own
        // The values stand in the order minimum, maximum, sum, count. For an edge of 3, a vertex
        // of 0.5 and a face of 20 the minimum is 0.5, the maximum 20, the sum 23.5 and the count
        // 3. The vertex counts although it lies below the body's tolerance, since being different
        // is what matters. A zero is left out entirely, otherwise the single edge of 4 would give
        // a minimum of 0.
        RkToleranceStatistics expected;  // in body tolerances
    };
    const Case cases[] = {
        {"nothing of their own", 0, 0, 0, {0, 0, 0, 0}},
        {"equal to the body's does not count", 1, 1, 1, {0, 0, 0, 0}},
        {"one of each kind", 3, 0.5, 20, {0.5, 20, 23.5, 3}},
        {"a single edge", 4, 0, 0, {4, 4, 4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidFixture cube = UnitCube(true);
        const std::vector<VertexPtr> vertices = GiveCornerVertices(cube);
        const double body = cube.context->GetTolerance();
        cube.edges[2]->SetTolerance(c.edge * body);
        vertices[1]->SetTolerance(c.vertex * body);
        cube.faces[4]->SetTolerance(c.face * body);
        RkToleranceStatistics statistics;
        statistics.count = 99;  // stale values go
        ASSERT_EQ(cube.data->UpdateTolerances(false, &statistics), 0);
        EXPECT_EQ(statistics.count, c.expected.count);
        // The expected values are products and sums of doubles, so a tiny rounding difference is
        // allowed here, whereas the unchanged tolerances below must match exactly.
        EXPECT_NEAR(statistics.minimum, c.expected.minimum * body, 1e-15);
        EXPECT_NEAR(statistics.maximum, c.expected.maximum * body, 1e-15);
        EXPECT_NEAR(statistics.sum, c.expected.sum * body, 1e-15);
        // Without apply nothing changes.
        EXPECT_EQ(cube.edges[2]->GetTolerance(), c.edge * body);
        EXPECT_EQ(vertices[1]->Tolerance(), c.vertex * body);
        EXPECT_EQ(cube.faces[4]->GetTolerance(), c.face * body);
    }
}

TEST(BrepDataTolerancesTest, ApplyFitsVerticesToTheCurveEndsAndClearsRedundantTolerances) {
    SolidFixture cube = UnitCube(true);
    const std::vector<VertexPtr> vertices = GiveCornerVertices(cube);
    const double body = cube.context->GetTolerance();
    // A valid start ensures that the result 6 further down comes from the moved corner.
    ASSERT_EQ(cube.data->CheckValidity(0), 0U);
    // A corner ten body tolerances off its curve ends.
    Point3 p;
    vertices[0]->Point(p);
    vertices[0]->SetPoint(Point3(p.x + 10 * body, p.y, p.z));
    ASSERT_EQ(cube.data->CheckValidity(0), 6U);
    cube.edges[5]->SetTolerance(0.5 * body);  // redundant: the body's covers it
    cube.faces[1]->SetTolerance(30 * body);   // needed: stays
    RkToleranceStatistics before;
    ASSERT_EQ(cube.data->UpdateTolerances(true, &before), 0);
    // The statistics describe the state before the update: the edge at 0.5 and the face at 30
    // count, while the moved vertex has no tolerance of its own yet.
    EXPECT_EQ(before.count, 2U);
    EXPECT_EQ(cube.data->CheckValidity(0), 0U);
    // The vertex tolerance must cover the gap of ten body tolerances, but may exceed it by no more
    // than about one.
    EXPECT_GE(vertices[0]->Tolerance(), 10 * body);
    EXPECT_LE(vertices[0]->Tolerance(), 11 * body + 1e-12);
    EXPECT_EQ(cube.edges[5]->GetTolerance(), 0.0);
    EXPECT_EQ(cube.faces[1]->GetTolerance(), 30 * body);
    for (std::size_t i = 1; i < vertices.size(); ++i) EXPECT_EQ(vertices[i]->Tolerance(), 0.0) << i;
    // What stays set is what the geometry needs beyond the body.
    RkToleranceStatistics after;
    ASSERT_EQ(cube.data->UpdateTolerances(true, &after), 0);
    // Again two, but not the same two: the edge has been cleared and the vertex has joined the
    // face. The vertex is the smaller, at 10 to 11 body tolerances against 30.
    EXPECT_EQ(after.count, 2U);
    EXPECT_NEAR(after.minimum, vertices[0]->Tolerance(), 1e-15);
    EXPECT_EQ(after.maximum, 30 * body);
}

TEST(BrepDataTolerancesTest, BodyWithoutToleranceTakesTheSmallestGathered) {
    SolidFixture cube = UnitCube(true);
    const std::vector<VertexPtr> vertices = GiveCornerVertices(cube);
    // With the body at zero there is nothing to compare with, so the update has to choose a value
    // from the items: the smaller of 3e-3 and 5e-3.
    ASSERT_EQ(cube.data->SetTolerance(0.0), 0);
    cube.edges[0]->SetTolerance(3e-3);
    cube.faces[2]->SetTolerance(5e-3);
    ASSERT_EQ(cube.data->UpdateTolerances(true), 0);
    EXPECT_EQ(cube.data->GetTolerance(), 3e-3);
    // The edge now has the body's and needs none of its own.
    EXPECT_EQ(cube.edges[0]->GetTolerance(), 0.0);
    EXPECT_EQ(cube.faces[2]->GetTolerance(), 5e-3);
    // A positive body tolerance stays whatever the items hold.
    cube.edges[1]->SetTolerance(1e-3);
    // The edge now offers 1e-3, less than the body's 3e-3, and the body's value must not follow it
    // down.
    ASSERT_EQ(cube.data->UpdateTolerances(true), 0);
    EXPECT_EQ(cube.data->GetTolerance(), 3e-3);
}

// The return value tells whether anything was widened: 7 after a change, 0 when all fits already.
// The second run must give 0, so the first has to widen far enough in one go.
TEST(BrepDataTolerancesTest, CoEdgeFittingWidensOnceThenHasNothingToDo) {
    SolidFixture cube = UnitCube(true);
    const std::vector<VertexPtr> vertices = GiveCornerVertices(cube);
    const double body = cube.context->GetTolerance();
    EXPECT_EQ(cube.data->AdjustCoEdgeTolerances(), 0);
    Point3 p;
    vertices[3]->Point(p);
    vertices[3]->SetPoint(Point3(p.x, p.y, p.z + 5 * body));
    EXPECT_EQ(cube.data->AdjustCoEdgeTolerances(), 7);
    EXPECT_GE(vertices[3]->Tolerance(), 5 * body);
    EXPECT_EQ(cube.data->AdjustCoEdgeTolerances(), 0);
}

TEST(ShellOwnerTest, FaceOrShellThatHoldsTheItem) {
    SolidFixture cube = UnitCube();
    // These are borrowed pointers into the two cubes, so both fixtures must live until the last
    // case has run.
    RkShell* shell = cube.data->Connexes()[0]->Shells()[0].GetPointer();
    RkCoEdge* coedge = cube.faces[4]->Loops()[0]->CoEdges()[2].GetPointer();
    // A second cube supplies a coedge that is real but belongs to a different shell.
    SolidFixture other = UnitCube();
    RkCoEdge* stranger = other.faces[0]->Loops()[0]->CoEdges()[0].GetPointer();
    struct Case {
        const char* name;
        std::uint32_t kind;
        const RkTopoItem* item;
        const RkTopoItem* owner;
        std::uint32_t faceIndex;  // the path's first entry
    };
    // The first two rows ask for the same coedge and differ in kind alone: the owner is the face
    // in one and the shell in the other, yet the path starts with face index 4 in both. A face
    // also counts as its own owner.
    const Case cases[] = {
        {"coedge, face kind", kRkFaceType, coedge, cube.faces[4].GetPointer(), 4},
        {"coedge, shell kind", kRkShellType, coedge, shell, 4},
        {"the face itself", kRkFaceType, cube.faces[2].GetPointer(), cube.faces[2].GetPointer(), 2},
        {"a coedge of another shell", kRkFaceType, stranger, nullptr, 0},
        {"another shell's coedge, shell kind", kRkShellType, stranger, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a non-null pointer proves that a failed search writes null, rather than
        // leaving the variable as it was.
        RkTopoItem* owner = shell;  // overwritten
        RkgArray<std::uint32_t> path;
        // An item that is not found still returns 0, so callers have to look at the owner to tell
        // the outcomes apart.
        ASSERT_EQ(shell->FindOwner(c.kind, c.item, owner, &path), 0);
        EXPECT_EQ(owner, c.owner);
        // The path is checked only when an owner was found; the index 0 in the last two rows is a
        // filler.
        if (c.owner == nullptr) continue;
        ASSERT_GE(path.size, 1U);
        EXPECT_EQ(path[0], c.faceIndex);
    }
}

}  // namespace
