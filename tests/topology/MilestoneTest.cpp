/*
 * Builds whole solids and checks that their topology agrees with itself from end to end. The cube,
 * the closed cylinder and the square grid come from the shared builders, and the helpers here
 * count their items and check that coedges pair up on their edges. The later tests follow the
 * order the data needs: vertices are built first, then the shell's coedges are connected, and
 * after that closedness, solidity and the bounding box are asked for. Expected numbers follow from
 * the shapes, so a change to a builder changes them too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

class MilestoneTest : public SessionTest {};

struct Counts {
    std::uint32_t faces, edges, coedges;
};

// A failed collection is reported but does not stop the test. ASSERT cannot be used here, since it
// returns without a value and so needs a function returning void.
Counts CountsOf(const SolidFixture& solid) {
    RkgArray<EdgePtr> edges;
    RkgArray<CoEdgePtr> coedges;
    EXPECT_EQ(solid.data->GetEdges(edges), 0);
    EXPECT_EQ(solid.data->GetCoEdges(coedges), 0);
    return Counts{solid.data->FaceCount(), edges.size, coedges.size};
}

// Every coedge has an edge and a ring of two: itself and one other coedge
// on the same edge.
void ExpectRingsOfTwo(const SolidFixture& solid) {
    RkgArray<CoEdgePtr> coedges;
    // A failed ASSERT leaves this helper only; the calling test goes on with its next case.
    ASSERT_EQ(solid.data->GetCoEdges(coedges), 0);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge& coedge = *coedges.data[i];
        // Stops here on null, because the next checks go through the neighbour.
        ASSERT_NE(coedge.GetNeighbour(), nullptr) << i;
        EXPECT_EQ(coedge.GetNeighbour()->GetNeighbour(), &coedge) << i;
        EXPECT_FALSE(coedge.Edge().IsNull()) << i;
        EXPECT_EQ(coedge.GetNeighbour()->Edge().GetPointer(), coedge.Edge().GetPointer()) << i;
        EXPECT_NE(coedge.GetOrientationWithLoop(), 2) << i;
    }
}

}  // namespace

TEST_F(MilestoneTest, CubeAndCylinderWalksGiveTheirCounts) {
    struct Case {
        const char* name;
        SolidFixture solid;
        Counts expected;
    };
    // Six faces with four coedges each give 24, and two coedges to an edge make 12 edges; UV
    // curves add geometry but no topology. The cylinder's three edges, bottom, seam and top, have
    // two coedges each, which gives 6.
    Case cases[] = {
        {"cube", UnitCube(), {6, 12, 24}},
        {"cube with UV curves", UnitCube(true), {6, 12, 24}},
        {"cylinder", ClosedCylinder(), {3, 3, 6}},
    };
    for (Case& c : cases) {
        const Counts counts = CountsOf(c.solid);
        EXPECT_EQ(counts.faces, c.expected.faces) << c.name;
        EXPECT_EQ(counts.edges, c.expected.edges) << c.name;
        EXPECT_EQ(counts.coedges, c.expected.coedges) << c.name;
        ExpectRingsOfTwo(c.solid);
    }
}

TEST_F(MilestoneTest, CubeCoEdgesRunAlongTheirLoopsInSpaceAndInUV) {
    const SolidFixture cube = UnitCube(true);
    for (const FacePtr& face : cube.faces) {
        const RkLoop& loop = *face->Loops().data[0];
        for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
            RkCoEdge& coedge = *loop.CoEdges().data[k].GetPointer();
            Point3 start, end, onSurface;
            ASSERT_EQ(coedge.GetEndPoints3d(start, end), 0);
            const std::uint8_t built = coedge.GetOrientationWithLoop();
            // The 3D end points come in the direction of the edge, so a coedge that runs against
            // it starts at the point called end.
            const Point3& coedgeStart = built == 1 ? start : end;
            ASSERT_EQ(coedge.EvaluateStartPointOnSurface(*face->Surface(), onSurface), 0);
            EXPECT_NEAR(Point3Distance(coedgeStart, onSurface), 0.0, 1e-12) << "the UV start lies on the 3D start";
            // This call overwrites the orientation, which is why the built value was kept
            // beforehand; the check then shows that the UV and 3D curves alone lead back to it.
            ASSERT_EQ(coedge.SetOrientationFromSurface(*face->Surface()), 0);
            EXPECT_EQ(coedge.GetOrientationWithLoop(), built) << "the geometry gives the built orientation";
        }
    }
}

TEST_F(MilestoneTest, GridOfSquaresSharesItsInnerEdges) {
    const SolidFixture grid = SquareGrid(3);
    const Counts counts = CountsOf(grid);
    EXPECT_EQ(counts.faces, 9u);
    // Four lines of three edges in each of two directions make 24. The 12 inner ones carry two
    // coedges and the 12 on the border one, so 24 + 12 = 36 coedges, which is also nine faces
    // times four.
    EXPECT_EQ(counts.edges, 24u);
    EXPECT_EQ(counts.coedges, 36u);
}

namespace {

void ExpectBoxNear(const Box3& box, const Point3& min, const Point3& max) {
    EXPECT_NEAR(Point3Distance(box.min, min), 0.0, 1e-6);
    EXPECT_NEAR(Point3Distance(box.max, max), 0.0, 1e-6);
}

}  // namespace

TEST_F(MilestoneTest, CubeHasCompleteTopology) {
    for (const bool withUV : {false, true}) {
        SolidFixture cube = UnitCube(withUV);
        BrepPtr& data = cube.data;
        // Vertices must exist before they can be collected; the builders leave the edges to be
        // joined by this call.
        ASSERT_EQ(data->BuildVertices(), 0);
        RkgArray<RkgCountedPtr<RkVertex>> vertices;
        ASSERT_EQ(data->GetVertices(vertices), 0);
        ASSERT_EQ(vertices.size, 8u);
        for (std::uint32_t i = 0; i < vertices.size; ++i) {
            const RkVertex& vertex = *vertices.data[i];
            // Three edges meet at a corner and each has two coedges, which makes six ends. With UV
            // curves every one of these ends adds a second point, taken through the surface, so
            // there are twelve.
            EXPECT_EQ(vertex.Points().size, withUV ? 12u : 6u);
            EXPECT_LT(vertex.Tolerance(), 1e-12);
            Point3 point;
            vertex.Point(point);
            for (const double coordinate : {point.x, point.y, point.z}) {
                // The distance from 0.5 is 0.5 only for 0 and for 1, so one check accepts both
                // possible corner coordinates.
                EXPECT_NEAR(std::fabs(coordinate - 0.5), 0.5, 1e-12) << "a corner";
            }
        }
        RkShell& shell = *data->Connexes().data[0]->Shells().data[0].GetPointer();
        // The coedges are connected before the shell is asked whether it is closed, since that
        // answer rests on their pairing.
        ASSERT_EQ(shell.ConnectCoEdges(), 0);
        EXPECT_TRUE(shell.IsClosed());
        EXPECT_TRUE(data->IsSolid());
        EXPECT_TRUE(data->IsManifold());
        RkgArray<RkgCurve*> curves;
        RkgArray<RkgSurface*> surfaces;
        ASSERT_EQ(data->GetCurves(curves), 0);
        ASSERT_EQ(data->GetSurfaces(surfaces), 0);
        // The 12 edge curves are shared by their coedges and count once each; with UV curves each
        // of the 24 coedges adds its own, giving 36.
        EXPECT_EQ(curves.size, withUV ? 36u : 12u);
        EXPECT_EQ(surfaces.size, 6u);
        Box3 box;
        std::uint32_t state = 0;
        ASSERT_EQ(data->ComputeBoundingBox(box, 0, &state), 0);
        // No box was stored beforehand, so the state is 16, the one for a box worked out from the
        // geometry.
        EXPECT_EQ(state, 16u);
        ExpectBoxNear(box, Point3(0, 0, 0), Point3(1, 1, 1));

        RkgArray<std::uint32_t> path;
        RkTopoItem* found = nullptr;
        const RkCoEdge* const coedge = cube.faces[3]->Loops().data[0]->CoEdges().data[2].GetPointer();
        ASSERT_EQ(data->FindItem(kRkFaceType, coedge, found, &path), 0);
        EXPECT_EQ(found, cube.faces[3].GetPointer());
        // The path names connex 0, shell 0, face 3 and loop 0. It goes on below the face that was
        // found, down to the loop holding the coedge, but the coedge's own place, 2, is not in it.
        EXPECT_EQ(std::vector<std::uint32_t>(path.data, path.data + path.size),
                  (std::vector<std::uint32_t>{0, 0, 3, 0}));
    }
}

TEST_F(MilestoneTest, CylinderHasCompleteTopology) {
    SolidFixture cylinder = ClosedCylinder();
    BrepPtr& data = cylinder.data;
    ASSERT_EQ(data->BuildVertices(), 0);
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    ASSERT_EQ(data->GetVertices(vertices), 0);
    // Each circle closes on itself and so needs one vertex; the seam joins the two and adds none.
    ASSERT_EQ(vertices.size, 2u);
    const RkEdge& bottom = *cylinder.edges[0];
    const RkEdge& seam = *cylinder.edges[1];
    const RkEdge& top = *cylinder.edges[2];
    EXPECT_EQ(bottom.StartVertex().GetPointer(), bottom.EndVertex().GetPointer());
    EXPECT_EQ(top.StartVertex().GetPointer(), top.EndVertex().GetPointer());
    EXPECT_EQ(seam.StartVertex().GetPointer(), bottom.StartVertex().GetPointer());
    EXPECT_EQ(seam.EndVertex().GetPointer(), top.StartVertex().GetPointer());
    const Point3 expected[2] = {Point3(1, 0, 0), Point3(1, 0, 2)};
    const RkVertex* const ends[2] = {bottom.StartVertex().GetPointer(), top.StartVertex().GetPointer()};
    for (std::uint32_t i = 0; i < 2; ++i) {
        Point3 point;
        EXPECT_NEAR(Point3Distance(ends[i]->Point(point), expected[i]), 0.0, 1e-9);
        // The circle gives both its ends to the vertex and the seam gives one, and each edge
        // counts for two coedges: (2 + 1) * 2 = 6.
        EXPECT_EQ(ends[i]->Points().size, 6u);
    }
    EXPECT_EQ(data->Connexes().data[0]->Shells().data[0]->ConnectCoEdges(), 0);
    EXPECT_TRUE(data->IsSolid());
    EXPECT_TRUE(data->IsManifold());
    Box3 box;
    ASSERT_EQ(data->ComputeBoundingBox(box, 0), 0);
    // Radius 1 around the z axis and height 2. The extremes at x = -1 and y = ±1 lie between
    // vertices, so the two vertex points alone could not give this box.
    ExpectBoxNear(box, Point3(-1, -1, 0), Point3(1, 1, 2));
}
