/*
 * Checks how RkConnex answers for the shells it holds: solidity, the collected vertices, edges and
 * faces, and the search for an item. Collections walk the shells in order, dropping repeated
 * vertices and edges but keeping repeated faces. The search can also report a path of indices that
 * begins with the shell.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

TEST(RkConnex, EmptyAndSolidConnexes) {
    RkConnex empty;
    EXPECT_FALSE(empty.IsSolid());
    EXPECT_EQ(empty.BuildVertices(nullptr), 0);
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    RkgArray<EdgePtr> edges;
    RkgArray<FacePtr> faces;
    EXPECT_EQ(empty.GetVertices(vertices), 0);
    EXPECT_EQ(empty.GetEdges(edges), 0);
    EXPECT_EQ(empty.GetFaces(faces, nullptr), 0);
    EXPECT_EQ(vertices.size + edges.size + faces.size, 0u);
    // SetShell replaces an existing slot and does not grow the list, so index 0 is refused while
    // the connex is empty.
    EXPECT_EQ(empty.SetShell(0, ShellPtr(new RkShell)), -1);

    const ConnexPtr mixed = Connex({Shell({}, 1), Shell({}, 0)});
    EXPECT_TRUE(mixed->IsSolid()) << "the first shell decides";
    EXPECT_EQ(mixed->SetShell(0, ShellPtr(new RkShell(0))), 0);
    EXPECT_FALSE(mixed->IsSolid());
}

TEST(RkConnex, CollectionsInFirstMetOrder) {
    const RkgCountedPtr<RkVertex> p(new RkUniqueVertex), q(new RkUniqueVertex);
    const EdgePtr edge(new RkEdge(p, q, nullptr, Interval(), 0.0));
    const CoEdgePtr first = CoEdge(edge), second = CoEdge(edge);
    const FacePtr a = Face(Plane().GetPointer(), {Loop({first})});
    // The extra edge brings no vertices, so the expected counts are two edges and two vertices.
    // The first edge is met again through `second` but is not listed again.
    const FacePtr b = Face(Plane().GetPointer(), {Loop({second, CoEdge(Edge())})});
    const ShellPtr one = Shell({a, b});
    const ShellPtr two(new RkShell);
    // The same face enters the second shell with orientation 0. Since an orientation belongs to
    // one use of a face, GetFaces lists a, b, b and keeps the two arrays parallel.
    two->AddFace(b, 0);
    const ConnexPtr connex = Connex({one, two});

    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    ASSERT_EQ(connex->GetVertices(vertices), 0);
    ASSERT_EQ(vertices.size, 2u);
    EXPECT_EQ(vertices.data[0].GetPointer(), p.GetPointer());
    EXPECT_EQ(vertices.data[1].GetPointer(), q.GetPointer());
    RkgArray<EdgePtr> edges;
    ASSERT_EQ(connex->GetEdges(edges), 0);
    ASSERT_EQ(edges.size, 2u) << "the shared edge once, then the other";
    EXPECT_EQ(edges.data[0].GetPointer(), edge.GetPointer());

    RkgArray<FacePtr> faces;
    RkgArray<std::uint8_t> orientations;
    ASSERT_EQ(connex->GetFaces(faces, &orientations), 0);
    ASSERT_EQ(faces.size, 3u) << "a face of two shells comes twice";
    EXPECT_EQ(faces.data[2].GetPointer(), b.GetPointer());
    EXPECT_EQ(orientations.data[2], 0);
}

TEST(RkConnex, ItemSearchPutsTheShellIndexFirst) {
    const RkgCountedPtr<RkVertex> p(new RkUniqueVertex);
    const EdgePtr edge(new RkEdge(p, p, Line3d().GetPointer(), Interval(0, 1), 0.0));
    const ConnexPtr connex =
        Connex({Shell({Face(Plane().GetPointer())}), Shell({Face(Plane().GetPointer(), {Loop({CoEdge(edge)})})})});
    RkgArray<std::uint32_t> path;
    RkTopoItem* found = nullptr;
    // The connex answers with itself, yet the path still tells where the vertex was met: p occurs
    // only under the second shell, hence index 1.
    ASSERT_EQ(connex->FindItem(kRkConnexType, p.GetPointer(), found, &path), 0);
    EXPECT_EQ(found, connex.GetPointer());
    ASSERT_GE(path.size, 1u);
    EXPECT_EQ(path.data[0], 1u) << "the shell index first";
    // A null path is accepted when the caller does not need the indices.
    ASSERT_EQ(connex->FindItem(kRkConnexType, connex.GetPointer(), found, nullptr), 0);
    EXPECT_EQ(found, connex.GetPointer());
    ASSERT_EQ(connex->FindItem(kRkShellType, p.GetPointer(), found, nullptr), 0);
    EXPECT_EQ(found, connex->Shells().data[1].GetPointer());
}
