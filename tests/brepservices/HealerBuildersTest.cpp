// The touching solids and the reversed-face cube stand for what they claim:
// the sharing the manifold test sees, a valid shell for the reversed face.

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "support/HealerBuilders.h"

namespace {

using namespace palvex::test;

// Runs the manifold check and hands back both results: the verdict through the reference, the
// reported items as a set. The set drops duplicates and order, so callers compare only which items
// were reported. Items are held as raw pointers and match by identity, so the data must outlive
// the result.
std::set<RkTopoItem*> Offending(RkBrepData& data, bool& manifold) {
    RkgArray<RkTopoItemReference> found;
    manifold = data.IsManifold(&found);
    std::set<RkTopoItem*> items;
    for (std::uint32_t k = 0; k < found.size; ++k) {
        items.insert(found.data[k].item.GetPointer());
    }
    return items;
}

TEST(HealerBuilders, TouchingSolidsShareWhatTheyTouchAt) {
    struct Row {
        CubeGrouping grouping;
        std::size_t connexes;
        bool verticesFlagged;
    };
    // The two shared vertices are expected among the reported items only when the cubes lie in
    // separate connexes; in the other two groupings just the coedges are.
    for (const Row& row : {Row{CubeGrouping::OneShell, 1, false}, Row{CubeGrouping::TwoShells, 1, false},
                           Row{CubeGrouping::TwoConnexes, 2, true}}) {
        SCOPED_TRACE(static_cast<int>(row.grouping));
        const TouchingCubes cubes = TouchingAlongAnEdge(row.grouping);
        EXPECT_EQ(cubes.data->Connexes().size, row.connexes);
        ASSERT_EQ(cubes.spineCoEdges.size(), 4u);
        std::set<RkLoop*> loops;
        for (const CoEdgePtr& coedge : cubes.spineCoEdges) {
            EXPECT_EQ(coedge->Edge(), cubes.spine);
            loops.insert(coedge->GetLoop());
        }
        // Two faces of each cube meet at the spine, so its four coedges must lie in 2 x 2 = 4
        // different loops.
        EXPECT_EQ(loops.size(), 4u);
        EXPECT_EQ(cubes.spine->StartVertex(), cubes.bottom);
        EXPECT_EQ(cubes.spine->EndVertex(), cubes.top);
        // 23 distinct edges: twelve each, one in common.
        RkgArray<EdgePtr> edges;
        ASSERT_EQ(cubes.data->GetEdges(edges), 0);
        EXPECT_EQ(edges.size, 23u);
        // Starts as true so that the false checked below can only come from the call.
        bool manifold = true;
        std::set<RkTopoItem*> expected;
        for (const CoEdgePtr& coedge : cubes.spineCoEdges) {
            // The coedges on the shared edge are expected, not the edge itself; the sets must be
            // equal, so an extra item fails too.
            expected.insert(coedge.GetPointer());
        }
        if (row.verticesFlagged) {
            expected.insert(cubes.bottom.GetPointer());
            expected.insert(cubes.top.GetPointer());
        }
        EXPECT_EQ(Offending(*cubes.data, manifold), expected);
        EXPECT_FALSE(manifold);
    }
}

TEST(HealerBuilders, SolidsTouchingAtAVertexShareOnlyIt) {
    const TouchingAtAVertex solids = TwoSolidsTouchingAtAVertex();
    bool manifold = true;
    EXPECT_EQ(Offending(*solids.data, manifold), std::set<RkTopoItem*>{solids.corner.GetPointer()});
    EXPECT_FALSE(manifold);
    Point3 at;
    solids.corner->Point(at);
    EXPECT_EQ(std::make_tuple(at.x, at.y, at.z), std::make_tuple(0.0, 0.0, 0.0));
    // The corner counts in both connexes, so each still has a cube's full 8 vertices.
    for (std::uint32_t c = 0; c < 2; ++c) {
        RkgArray<RkgCountedPtr<RkVertex>> vertices;
        ASSERT_EQ(solids.data->Connexes().data[c]->GetVertices(vertices), 0);
        EXPECT_EQ(vertices.size, 8u);
    }
}

// Reverses one face at a time, so each of the six positions is tried alone.
TEST(HealerBuilders, TheReversedFaceCubeIsAValidSolid) {
    for (std::uint32_t reversed = 0; reversed < 6; ++reversed) {
        SCOPED_TRACE(reversed);
        const SolidFixture cube = CubeWithReversedFace(reversed);
        const RkShell& shell = *cube.data->Connexes().data[0]->Shells().data[0];
        EXPECT_EQ(shell.FaceOrientations().data[reversed], 0);
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        EXPECT_EQ(cube.data->CheckValidity(0), 0u);
        // The plane's normal points into the cube, and the UV curves still
        // run along their edges.
        const RkFace& face = *cube.faces[reversed];
        Point3 normal, centre;
        ASSERT_EQ(face.Surface()->EvaluateNormal(Point2(0.5, 0.5), nullptr, 1, normal), 0);
        ASSERT_EQ(face.Surface()->EvaluatePoint(Point2(0.5, 0.5), centre), 0);
        // Runs from the sampled face point towards (0.5, 0.5, 0.5). For a face point (0.5, 0.5, 0)
        // it is (0, 0, 0.5): a unit normal (0, 0, 1) gives 0.5, above the 0.4 bound, and an
        // outward one gives -0.5.
        const Point3 inward(0.5 - centre.x, 0.5 - centre.y, 0.5 - centre.z);
        EXPECT_GT(normal.x * inward.x + normal.y * inward.y + normal.z * inward.z, 0.4);
        const RkLoop& loop = *face.Loops().data[0];
        for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
            const RkCoEdge& coedge = *loop.CoEdges().data[k];
            Point3 uvStart, onSurface, edgeStart, edgeEnd;
            ASSERT_EQ(coedge.CurveUV()->EvaluatePoint(coedge.CurveUV()->GetInterval().min, nullptr, 0, uvStart), 0);
            // The UV curve yields a Point3 whose x and y serve as the surface's u and v.
            ASSERT_EQ(face.Surface()->EvaluatePoint(Point2(uvStart.x, uvStart.y), onSurface), 0);
            ASSERT_EQ(coedge.GetEndPoints3d(edgeStart, edgeEnd), 0);
            // With orientation 1 the UV curve has to begin at the edge's start, otherwise at its
            // end, so a UV curve left running the wrong way fails here.
            const Point3& expected = coedge.GetOrientationWithLoop() == 1 ? edgeStart : edgeEnd;
            EXPECT_NEAR(onSurface.x, expected.x, 1e-12);
            EXPECT_NEAR(onSurface.y, expected.y, 1e-12);
            EXPECT_NEAR(onSurface.z, expected.z, 1e-12);
        }
    }
}

}  // namespace
