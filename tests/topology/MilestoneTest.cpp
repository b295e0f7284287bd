#include <gtest/gtest.h>

#include <cstdint>

#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

class MilestoneTest : public SessionTest {};

struct Counts {
    std::uint32_t faces, edges, coedges;
};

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
    ASSERT_EQ(solid.data->GetCoEdges(coedges), 0);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge& coedge = *coedges.data[i];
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
            const Point3& coedgeStart = built == 1 ? start : end;
            ASSERT_EQ(coedge.EvaluateStartPointOnSurface(*face->Surface(), onSurface), 0);
            EXPECT_NEAR(Point3Distance(coedgeStart, onSurface), 0.0, 1e-12) << "the UV start lies on the 3D start";
            ASSERT_EQ(coedge.SetOrientationFromSurface(*face->Surface()), 0);
            EXPECT_EQ(coedge.GetOrientationWithLoop(), built) << "the geometry gives the built orientation";
        }
    }
}

TEST_F(MilestoneTest, GridOfSquaresSharesItsInnerEdges) {
    const SolidFixture grid = SquareGrid(3);
    const Counts counts = CountsOf(grid);
    EXPECT_EQ(counts.faces, 9u);
    EXPECT_EQ(counts.edges, 24u);
    EXPECT_EQ(counts.coedges, 36u);
}
