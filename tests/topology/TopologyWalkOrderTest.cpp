// The distinct-item walks of a B-rep data over a grid large enough that
// their working tables grow several times: each list must hold every item
// once, in the order a plain walk (connex, shell, face, loop, coedge) meets
// it first, with the path of that first meeting. The reference here is that
// plain walk with an ordered set, independent of the walks' own tables.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

template <typename T>
std::vector<T*> Pointers(const RkgArray<RkgCountedPtr<T>>& list) {
    std::vector<T*> out;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        out.push_back(list.data[i].GetPointer());
    }
    return out;
}

std::vector<std::vector<std::uint32_t>> Paths(const RkTopoContext::PathList& paths) {
    std::vector<std::vector<std::uint32_t>> out;
    for (std::uint32_t i = 0; i < paths.size; ++i) {
        out.emplace_back(paths.data[i].data, paths.data[i].data + paths.data[i].size);
    }
    return out;
}

// What the plain walk meets first, and where.
struct Expected {
    std::vector<RkCoEdge*> coedges;
    std::vector<RkEdge*> edges;
    std::vector<RkVertex*> vertices;
    std::vector<std::vector<std::uint32_t>> coedgePaths;
    std::vector<std::vector<std::uint32_t>> edgePaths;
    std::vector<std::vector<std::uint32_t>> vertexPaths;
};

template <typename T>
void Offer(std::set<const void*>& seen, std::vector<T*>& list, std::vector<std::vector<std::uint32_t>>& paths,
           T* item, std::vector<std::uint32_t> path) {
    if (item != nullptr && seen.insert(item).second) {
        list.push_back(item);
        paths.push_back(path);
    }
}

Expected PlainWalk(RkBrepData& data) {
    Expected e;
    std::set<const void*> coedgesSeen;
    std::set<const void*> edgesSeen;
    std::set<const void*> verticesSeen;
    const RkBrepData::ConnexList& connexes = data.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = connexes.data[c]->Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            const RkShell::FaceList& faces = shells.data[s]->Faces();
            for (std::uint32_t f = 0; f < faces.size; ++f) {
                const RkFace::LoopList& loops = faces.data[f]->Loops();
                for (std::uint32_t l = 0; l < loops.size; ++l) {
                    const RkLoop::CoEdgeList& coedges = loops.data[l]->CoEdges();
                    for (std::uint32_t k = 0; k < coedges.size; ++k) {
                        RkCoEdge* const coedge = coedges.data[k].GetPointer();
                        Offer(coedgesSeen, e.coedges, e.coedgePaths, coedge, {f, l, k});
                        Offer(edgesSeen, e.edges, e.edgePaths, coedge->Edge().GetPointer(), {f, l, k});
                        Offer(verticesSeen, e.vertices, e.vertexPaths, coedge->StartVertex().GetPointer(),
                              {f, l, k, 0});
                        Offer(verticesSeen, e.vertices, e.vertexPaths, coedge->EndVertex().GetPointer(),
                              {f, l, k, 1});
                    }
                }
            }
        }
    }
    return e;
}

void ExpectWalksAsThePlainWalk(RkBrepData& data, const char* name) {
    const Expected e = PlainWalk(data);
    ASSERT_FALSE(e.coedges.empty()) << name;
    for (const bool withPaths : {false, true}) {
        RkTopoContext::PathList paths;
        RkTopoContext::PathList* asked = withPaths ? &paths : nullptr;
        // Earlier content is replaced.
        RkgArray<CoEdgePtr> coedges;
        coedges.Append(CoEdgePtr(e.coedges.back()));
        ASSERT_EQ(data.GetCoEdges(coedges, asked), 0) << name;
        EXPECT_EQ(Pointers(coedges), e.coedges) << name;
        if (withPaths) {
            EXPECT_EQ(Paths(paths), e.coedgePaths) << name;
        }
        RkgArray<EdgePtr> edges;
        edges.Append(EdgePtr(e.edges.back()));
        ASSERT_EQ(data.GetEdges(edges, asked), 0) << name;
        EXPECT_EQ(Pointers(edges), e.edges) << name;
        if (withPaths) {
            EXPECT_EQ(Paths(paths), e.edgePaths) << name;
        }
        RkgArray<RkgCountedPtr<RkVertex>> vertices;
        ASSERT_EQ(data.GetVertices(vertices, asked), 0) << name;
        EXPECT_EQ(Pointers(vertices), e.vertices) << name;
        if (withPaths) {
            EXPECT_EQ(Paths(paths), e.vertexPaths) << name;
        }
    }
}

TEST(TopologyWalkOrder, GridWalksListEachItemOnceInFirstMetOrder) {
    SolidFixture grid = SquareGrid(40);
    ASSERT_EQ(grid.data->BuildVertices(), 0);
    const Expected e = PlainWalk(*grid.data);
    // 4 n^2 coedges, 2 n (n + 1) edges, (n + 1)^2 vertices.
    EXPECT_EQ(e.coedges.size(), 4u * 40 * 40);
    EXPECT_EQ(e.edges.size(), 2u * 40 * 41);
    EXPECT_EQ(e.vertices.size(), 41u * 41);
    ExpectWalksAsThePlainWalk(*grid.data, "grid 40 x 40");
}

TEST(TopologyWalkOrder, ItemsMetAgainLaterKeepTheirFirstPlace) {
    // A face whose second loop reuses coedges of faces met before it and one
    // of its own first loop, next to fresh ones: the repeats add nothing.
    SolidFixture grid = SquareGrid(12);
    ASSERT_EQ(grid.data->BuildVertices(), 0);
    RkShell& shell = *grid.data->Connexes().data[0]->Shells().data[0].GetPointer();
    RkFace& last = *shell.Faces().data[shell.Faces().size - 1].GetPointer();
    RkFace& first = *shell.Faces().data[0].GetPointer();
    const CoEdgePtr early = first.Loops().data[0]->CoEdges().data[2];
    const CoEdgePtr own = last.Loops().data[0]->CoEdges().data[1];
    const EdgePtr fresh = Edge();
    last.AddLoop(Loop({early, CoEdge(fresh), own, CoEdge(early->Edge())}, 0));
    ExpectWalksAsThePlainWalk(*grid.data, "grid 12 x 12 with a repeating loop");
    RkgArray<CoEdgePtr> coedges;
    ASSERT_EQ(grid.data->GetCoEdges(coedges), 0);
    // The two new coedges only: the reused ones were met already.
    EXPECT_EQ(coedges.size, 4u * 12 * 12 + 2u);
}

}  // namespace
