// The compressed 3D tessellation writer's preparation: the compression mesh
// built from the analysed triangle list, and the analysis extracted from a
// tessellation. Each case puts back the normal precision, the tolerances and
// the pool pointer it found.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "base/util/RkXKTolerances.h"
#include "tessellation/compression/PrcCompressionMesh.h"
#include "tessellation/compression/PrcMeshAdjacency.h"
#include "tessellation/compression/PrcMeshAnalysis.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/CompressedMeshFixture.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkBaseTessData.h"

namespace {

using CompressedTessWriter = palvex::test::CompressedMeshStateTest;

template <class T>
RkgArray<T> ArrayOf(const std::vector<T>& values) {
    RkgArray<T> out;
    for (const T& v : values) {
        out.Append(v);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Mesh construction

// The builder's inputs, one face of mode 0 without colours or texture unless
// a case says otherwise; the mesh and its context are released at the end.
struct MeshInput {
    std::vector<std::array<double, 3>> positions;
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint32_t> counts;
    std::vector<std::uint8_t> modes;
    std::vector<std::uint16_t> styleValues;
    std::vector<std::uint8_t> colourFlags;
    std::vector<std::uint8_t> colourBytes;
    std::vector<std::uint32_t> layers;
    std::vector<double> uv;
    std::uint8_t faceIds = 1;

    RkgArray<PrcTessPt> points;
    RkgArray<std::uint32_t> indices;
    PrcMesh* mesh = nullptr;

    // Per-face tables left empty take their one-face defaults.
    std::int32_t Build() {
        for (std::size_t i = 0; i < positions.size(); ++i) {
            PrcTessPt p;
            p.x = positions[i][0];
            p.y = positions[i][1];
            p.z = positions[i][2];
            p.tag = static_cast<std::uint32_t>(2 * i);
            points.Append(p);
        }
        indices = ArrayOf(triangles);
        if (counts.empty()) {
            counts = {static_cast<std::uint32_t>(triangles.size() / 3)};
        }
        const std::size_t faces = counts.size();
        if (modes.empty()) {
            modes.assign(faces, 0);
        }
        if (styleValues.empty()) {
            styleValues.assign(faces, 0);
        }
        if (colourFlags.empty()) {
            colourFlags.assign(faces, 0);
        }
        if (colourBytes.empty()) {
            colourBytes.assign(faces, 0);
        }
        if (layers.empty()) {
            layers.assign(faces, 0);
        }
        const RkgArray<std::uint32_t> layerArray = ArrayOf(layers);
        const RkgArray<double> uvArray = ArrayOf(uv);
        const RkgArray<std::uint8_t> modeArray = ArrayOf(modes);
        const RkgArray<std::uint16_t> styleArray = ArrayOf(styleValues);
        const RkgArray<std::uint8_t> flagArray = ArrayOf(colourFlags);
        const RkgArray<std::uint8_t> colourArray = ArrayOf(colourBytes);
        return BuildCompressionMesh(points, indices, nullptr, layerArray, uvArray, counts.data(), faceIds, modeArray,
                                    styleArray, flagArray, colourArray, mesh);
    }
    ~MeshInput() {
        if (mesh != nullptr) {
            ReleaseCompressionMesh(*mesh);
            delete mesh;
        }
    }

    PrcMeshVertex* V(std::uint32_t i) const { return mesh->vertices + i; }
    PrcMeshEdge* E(std::uint32_t i, std::uint32_t j) const {
        PrcMeshVertex* lo = V(i < j ? i : j);
        return FindEdge(&lo->edges, V(i), V(j));
    }
    std::uint32_t Corner(std::uint32_t t, int k) const { return indices.data[3 * t + k]; }
    // Style and the colour of corner k of triangle t, read from its first edge.
    std::uint16_t StyleOf(std::uint32_t t) const {
        std::uint16_t style = 0xBEEF;
        std::uint8_t colours[10];
        PrcMeshEdge* e = E(Corner(t, 0), Corner(t, 1));
        EXPECT_NE(e, nullptr);
        if (e != nullptr) {
            EXPECT_EQ(e->GetSideAttributes(t, style, colours), 0);
        }
        return style;
    }
    std::array<std::uint8_t, 5> ColourOf(std::uint32_t t, int k) const {
        const std::uint32_t a = Corner(t, k);
        const std::uint32_t b = Corner(t, (k + 1) % 3);
        PrcMeshEdge* e = E(a, b);
        std::array<std::uint8_t, 5> out{};
        if (e == nullptr) {
            ADD_FAILURE() << "no edge";
            return out;
        }
        const int side = e->triangle[0] == t ? 0 : 1;
        const std::uint8_t* c = e->lo == V(a) ? e->LoColour(side) : e->HiColour(side);
        std::copy(c, c + 5, out.begin());
        return out;
    }
    PrcUVNode* UVOf(std::uint32_t t, int k) const {
        PrcUVNode* out = nullptr;
        PrcMeshEdge* e = E(Corner(t, k), Corner(t, (k + 1) % 3));
        EXPECT_NE(e, nullptr);
        if (e != nullptr) {
            EXPECT_EQ(UVListOfVertex(*e, V(Corner(t, k)), t, out), 0);
        }
        return out;
    }
    std::size_t Degree(std::uint32_t i) const {
        std::size_t n = 0;
        for (const PrcEdgeLink* l = &V(i)->edges; l != nullptr && l->edge != nullptr; l = l->next) {
            ++n;
        }
        return n;
    }
};

// Values below a bound from a seeded congruential sequence.
struct Draws {
    std::uint32_t state;
    std::uint32_t operator()(std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    }
};

// Triangles of a grid of n x n squares, two a square, or for grid 0 a soup
// of random ones on soupPoints points; the count of points they index.
template <class Next>
std::uint32_t GridOrSoup(std::uint32_t grid, std::uint32_t soupPoints, std::uint32_t soupTriangles, Next& next,
                         std::vector<std::uint32_t>& triangles) {
    if (grid == 0) {
        for (std::uint32_t t = 0; t < soupTriangles; ++t) {
            const std::uint32_t a = next(soupPoints);
            std::uint32_t b = next(soupPoints - 1);
            b += b >= a ? 1 : 0;
            std::uint32_t d = next(soupPoints);
            while (d == a || d == b) {
                d = (d + 1) % soupPoints;
            }
            triangles.insert(triangles.end(), {a, b, d});
        }
        return soupPoints;
    }
    const std::uint32_t side = grid + 1;
    for (std::uint32_t j = 0; j < grid; ++j) {
        for (std::uint32_t i = 0; i < grid; ++i) {
            const std::uint32_t p = j * side + i;
            triangles.insert(triangles.end(), {p, p + 1, p + side + 1});
            triangles.insert(triangles.end(), {p, p + side + 1, p + side});
        }
    }
    return side * side;
}

TEST_F(CompressedTessWriter, ATetrahedronCutsNothingLooseAndEveryEdgeHasTwoSides) {
    MeshInput in;
    in.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    in.triangles = {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2};
    in.counts = {1, 1, 1, 1};
    ASSERT_EQ(in.Build(), 0);
    EXPECT_EQ(in.points.size, 4u);
    // A record per point, and spare ones for copies.
    ASSERT_GE(in.mesh->vertexCount, 4u);
    EXPECT_EQ(in.mesh->indices, &in.indices);
    for (std::uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(in.indices.data[i], in.triangles[i]);
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(in.V(i)->index, i);
        EXPECT_EQ(in.Degree(i), 3u);
        for (std::uint32_t j = i + 1; j < 4; ++j) {
            PrcMeshEdge* e = in.E(i, j);
            ASSERT_NE(e, nullptr) << i << "-" << j;
            EXPECT_EQ(e->lo, in.V(i));
            EXPECT_EQ(e->hi, in.V(j));
            ASSERT_NE(e->triangle[0], kPrcNone);
            ASSERT_NE(e->triangle[1], kPrcNone);
            // Face ids are recorded: face t holds triangle t.
            EXPECT_EQ(e->faceId[0], e->triangle[0]);
            EXPECT_EQ(e->faceId[1], e->triangle[1]);
            // The corners are those of the triangles' own entries.
            for (int s = 0; s < 2; ++s) {
                const std::uint32_t t = e->triangle[s];
                EXPECT_EQ(e->loCorner[s] / 3, t);
                EXPECT_EQ(in.indices.data[e->loCorner[s]], i);
                EXPECT_EQ(in.indices.data[e->hiCorner[s]], j);
            }
        }
    }
    for (std::uint32_t i = 4; i < in.mesh->vertexCount; ++i) {
        EXPECT_EQ(in.V(i)->index, kPrcNone);
        EXPECT_EQ(in.Degree(i), 0u);
    }
}

TEST_F(CompressedTessWriter, WithoutFaceIdsEverySideHasNoFace) {
    MeshInput in;
    in.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    in.triangles = {0, 1, 2, 2, 1, 3};
    in.faceIds = 0;
    ASSERT_EQ(in.Build(), 0);
    PrcMeshEdge* shared = in.E(1, 2);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->triangle[0], 0u);
    EXPECT_EQ(shared->triangle[1], 1u);
    EXPECT_EQ(shared->faceId[0], kPrcNone);
    EXPECT_EQ(shared->faceId[1], kPrcNone);
}

struct LooseCase {
    const char* name;
    std::vector<std::uint32_t> triangles;
    std::uint32_t pointCount;
    std::uint32_t looseTriangle;
};

TEST_F(CompressedTessWriter, ANonManifoldTriangleIsCutLooseOntoThreeCopies) {
    const std::vector<LooseCase> cases = {
        {"fin of three triangles on one edge", {0, 1, 2, 1, 0, 3, 0, 1, 4}, 5, 2},
        {"folded pair", {0, 1, 2, 0, 2, 1}, 3, 1},
        {"a third side after a neighbour", {0, 1, 2, 1, 3, 2, 2, 3, 1}, 4, 2},
        // The copies reach past three records per triangle: the points are
        // counted apart from the copies, which each triangle makes once.
        {"fin over seven points, two unused", {0, 1, 2, 0, 1, 3, 0, 1, 4}, 7, 2},
    };
    for (const LooseCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshInput in;
        for (std::uint32_t i = 0; i < c.pointCount; ++i) {
            in.positions.push_back({double(i), double(i * i), 1.0 + i});
        }
        in.triangles = c.triangles;
        ASSERT_EQ(in.Build(), 0);
        ASSERT_EQ(in.points.size, c.pointCount + 3);
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t copy = c.pointCount + k;
            const std::uint32_t original = c.triangles[3 * c.looseTriangle + k];
            EXPECT_EQ(in.indices.data[3 * c.looseTriangle + k], copy);
            EXPECT_EQ(in.V(copy)->index, copy);
            EXPECT_EQ(in.points.data[copy].x, in.points.data[original].x);
            EXPECT_EQ(in.points.data[copy].z, in.points.data[original].z);
            EXPECT_EQ(in.points.data[copy].tag, 2 * original);
        }
        // The loose triangle stands alone; every other edge keeps at most two.
        PrcMeshEdge* e = in.E(c.pointCount, c.pointCount + 1);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->triangle[0], c.looseTriangle);
        EXPECT_EQ(e->triangle[1], kPrcNone);
        for (std::uint32_t t = 0; t < c.triangles.size() / 3; ++t) {
            for (int k = 0; k < 3; ++k) {
                PrcMeshEdge* side = in.E(in.Corner(t, k), in.Corner(t, (k + 1) % 3));
                ASSERT_NE(side, nullptr);
                EXPECT_TRUE(side->triangle[0] == t || side->triangle[1] == t);
            }
        }
        // The other triangles keep their entries.
        for (std::uint32_t i = 0; i < c.triangles.size(); ++i) {
            if (i / 3 != c.looseTriangle) {
                EXPECT_EQ(in.indices.data[i], c.triangles[i]);
            }
        }
    }
}

// The builder against a model of its rules over random triangle soups on few
// points (fins, folds and neighbours met twice all along): which triangles
// are cut loose onto copies, the corners they get, and the two sides of
// every edge in the order the triangles took them. The builder orders an
// edge's ends by the place of their records, which it numbers itself, so
// every record must keep its place as its index, copies and grown arrays
// included.
TEST_F(CompressedTessWriter, TheBuilderCutsLooseAndTakesSidesAsAModelOfItsRulesSays) {
    struct Soup {
        std::uint32_t pointCount;
        std::uint32_t triangleCount;
    };
    // Few points make nearly every triangle non-manifold somewhere; more
    // points leave longer manifold runs; many triangles on few points grow
    // the vertex array past its first size.
    const std::vector<Soup> soups = {{4, 12}, {6, 30}, {12, 40}, {40, 60}, {5, 200}};
    Draws next{12345u};
    std::uint32_t cutSeen = 0;
    for (const Soup& soup : soups) {
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(::testing::Message() << soup.pointCount << " points, round " << round);
            MeshInput in;
            for (std::uint32_t i = 0; i < soup.pointCount; ++i) {
                in.positions.push_back({double(i), double(next(100)), double(next(100))});
            }
            GridOrSoup(0, soup.pointCount, soup.triangleCount, next, in.triangles);
            // The model: sides per pair of ends, smaller end first.
            std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint32_t>> sides;
            std::vector<std::uint32_t> corners = in.triangles;
            std::uint32_t points = soup.pointCount;
            const auto key = [](std::uint32_t i, std::uint32_t j) { return std::pair{std::min(i, j), std::max(i, j)}; };
            for (std::uint32_t t = 0; t < soup.triangleCount; ++t) {
                std::uint32_t* c = corners.data() + 3 * t;
                bool full = false;
                std::uint32_t taken[3];
                const std::pair<std::uint32_t, std::uint32_t> pairs[3] = {key(c[0], c[1]), key(c[0], c[2]),
                                                                          key(c[1], c[2])};
                for (int k = 0; k < 3; ++k) {
                    const auto found = sides.find(pairs[k]);
                    const std::size_t n = found == sides.end() ? 0 : found->second.size();
                    full = full || n >= 2;
                    taken[k] = n == 1 ? found->second[0] : kPrcNone;
                }
                const bool cut = full || (taken[0] != kPrcNone && (taken[0] == taken[1] || taken[0] == taken[2])) ||
                                 (taken[1] != kPrcNone && taken[1] == taken[2]);
                if (cut) {
                    cutSeen++;
                    for (int k = 0; k < 3; ++k) {
                        c[k] = points++;
                    }
                }
                for (const auto& pair : {key(c[0], c[1]), key(c[0], c[2]), key(c[1], c[2])}) {
                    sides[pair].push_back(t);
                }
            }

            ASSERT_EQ(in.Build(), 0);
            ASSERT_EQ(in.points.size, points);
            ASSERT_GE(in.mesh->vertexCount, points);
            for (std::uint32_t i = 0; i < points; ++i) {
                ASSERT_EQ(in.V(i)->index, i);
            }
            for (std::size_t i = 0; i < corners.size(); ++i) {
                ASSERT_EQ(in.indices.data[i], corners[i]) << "corner " << i;
            }
            for (const auto& [ends, taken] : sides) {
                PrcMeshEdge* e = in.E(ends.first, ends.second);
                ASSERT_NE(e, nullptr) << ends.first << "-" << ends.second;
                EXPECT_EQ(e->lo, in.V(ends.first));
                EXPECT_EQ(e->hi, in.V(ends.second));
                ASSERT_LE(taken.size(), 2u);
                EXPECT_EQ(e->triangle[0], taken[0]);
                EXPECT_EQ(e->triangle[1], taken.size() > 1 ? taken[1] : kPrcNone);
            }
            const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
            for (std::uint32_t t = 0; t < soup.triangleCount; ++t) {
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(in.mesh->triangleEdges[3 * t + k],
                              in.E(corners[3 * t + pairs[k][0]], corners[3 * t + pairs[k][1]]));
                }
            }
        }
    }
    // The soups reach the cut-loose rule often, not by chance alone.
    EXPECT_GT(cutSeen, 1000u);
}

// The builder keeps each triangle's edges (corners 0-1, 0-2, 1-2) beside the
// lists; the walk looks them up there instead of walking the lists, so they
// must be the very edges the lists give, cut-loose copies included.
TEST_F(CompressedTessWriter, EachTriangleKeepsTheEdgesItsListsGive) {
    struct TableCase {
        const char* name;
        std::vector<std::uint32_t> triangles;
        std::uint32_t pointCount;
    };
    const std::vector<TableCase> cases = {
        {"tetrahedron", {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2}, 4},
        {"fin of three triangles on one edge", {0, 1, 2, 1, 0, 3, 0, 1, 4}, 5},
        {"folded pair", {0, 1, 2, 0, 2, 1}, 3},
        {"fan with corners in every order", {0, 1, 2, 3, 0, 2, 3, 4, 0, 1, 0, 4}, 5},
    };
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshInput in;
        for (std::uint32_t i = 0; i < c.pointCount; ++i) {
            in.positions.push_back({double(i), double(i * i), 1.0 + i});
        }
        in.triangles = c.triangles;
        ASSERT_EQ(in.Build(), 0);
        const std::uint32_t triangleCount = static_cast<std::uint32_t>(c.triangles.size() / 3);
        ASSERT_EQ(in.mesh->triangleEdges.size(), 3 * std::size_t{triangleCount});
        for (std::uint32_t t = 0; t < triangleCount; ++t) {
            for (int k = 0; k < 3; ++k) {
                PrcMeshVertex* a = in.V(in.Corner(t, pairs[k][0]));
                PrcMeshVertex* b = in.V(in.Corner(t, pairs[k][1]));
                PrcMeshEdge* listed = FindEdge(&a->edges, a, b);
                ASSERT_NE(listed, nullptr);
                EXPECT_EQ(in.mesh->triangleEdges[3 * t + k], listed) << "triangle " << t << " pair " << k;
                EXPECT_EQ(TriangleEdge(*in.mesh, t, a, b), listed);
                EXPECT_EQ(TriangleEdge(*in.mesh, t, b, a), FindEdge(&b->edges, b, a));
            }
        }
        // Ends the triangle does not join, and a mesh without the table,
        // are answered by the lists.
        PrcMeshVertex* a = in.V(in.Corner(0, 0));
        PrcMeshVertex* b = in.V(in.Corner(0, 1));
        EXPECT_EQ(TriangleEdge(*in.mesh, 0, a, a), nullptr);
        EXPECT_EQ(TriangleEdge(*in.mesh, triangleCount, a, b), FindEdge(&a->edges, a, b));
        in.mesh->triangleEdges.clear();
        EXPECT_EQ(TriangleEdge(*in.mesh, 0, a, b), FindEdge(&a->edges, a, b));
    }
}

// The walk meets each vertex's edges in list order, so the bytes follow
// it: every list must hold its edges in the order they were made, whatever
// path the builder took to find the list's end. Grids give long manifold
// runs (ends found by the lookups themselves), soups on few points give
// third sides and repeated neighbours (copies, whose lists start empty),
// and shuffled corners mix which corner's list was walked.
TEST_F(CompressedTessWriter, EachVertexListsItsEdgesInTheOrderTheyWereMade) {
    struct ListCase {
        const char* name;
        std::uint32_t grid;       // n x n squares, two triangles each; 0: a soup
        std::uint32_t soupPoints;
        std::uint32_t soupTriangles;
        bool shuffled;
    };
    const std::vector<ListCase> cases = {
        {"grid in rows", 12, 0, 0, false},
        {"grid shuffled", 12, 0, 0, true},
        {"soup on few points", 0, 6, 60, false},
        {"soup on more points", 0, 30, 120, true},
        {"soup that grows the records", 0, 5, 300, false},
    };
    Draws next{777u};
    for (const ListCase& c : cases) {
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(::testing::Message() << c.name << ", round " << round);
            MeshInput in;
            const std::uint32_t pointCount = GridOrSoup(c.grid, c.soupPoints, c.soupTriangles, next, in.triangles);
            const std::uint32_t triangleCount = static_cast<std::uint32_t>(in.triangles.size() / 3);
            if (c.shuffled) {
                for (std::uint32_t t = triangleCount; t > 1; --t) {
                    const std::uint32_t u = next(t);
                    for (int k = 0; k < 3; ++k) {
                        std::swap(in.triangles[3 * (t - 1) + k], in.triangles[3 * u + k]);
                    }
                    std::rotate(in.triangles.begin() + 3 * (t - 1), in.triangles.begin() + 3 * (t - 1) + next(3),
                                in.triangles.begin() + 3 * t);
                }
            }
            for (std::uint32_t i = 0; i < pointCount; ++i) {
                in.positions.push_back({double(i), double(next(100)), double(next(100))});
            }
            ASSERT_EQ(in.Build(), 0);
            // The model: the other end of each edge at both ends, in order
            // of making, over the corners as built (copies included).
            std::vector<std::vector<std::uint32_t>> lists(in.points.size);
            std::map<std::pair<std::uint32_t, std::uint32_t>, bool> made;
            const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
            for (std::uint32_t t = 0; t < triangleCount; ++t) {
                for (const auto& pair : pairs) {
                    const std::uint32_t a = in.Corner(t, pair[0]);
                    const std::uint32_t b = in.Corner(t, pair[1]);
                    const std::pair<std::uint32_t, std::uint32_t> key{std::min(a, b), std::max(a, b)};
                    if (!made.emplace(key, true).second) {
                        continue;
                    }
                    lists[key.first].push_back(key.second);
                    lists[key.second].push_back(key.first);
                }
            }
            for (std::uint32_t v = 0; v < in.points.size; ++v) {
                std::vector<std::uint32_t> listed;
                const PrcEdgeLink* l = &in.V(v)->edges;
                for (; l != nullptr && l->edge != nullptr; l = l->next) {
                    const PrcMeshEdge* e = l->edge;
                    ASSERT_TRUE(e->lo == in.V(v) || e->hi == in.V(v)) << "vertex " << v;
                    listed.push_back((e->lo == in.V(v) ? e->hi : e->lo)->index);
                }
                // Every list ends with one empty link.
                ASSERT_NE(l, nullptr) << "vertex " << v;
                EXPECT_EQ(l->next, nullptr) << "vertex " << v;
                EXPECT_EQ(listed, lists[v]) << "vertex " << v;
            }
        }
    }
}

// The builder hands out edges and links from its pool's current block
// without the pool's own take and brings the pool's counts up to date
// after: the counts must match the records in the lists, and the next
// records the pool gives must be fresh ones, whether the build crossed
// small blocks, took one large block (from 32768 triangles on) or stopped
// at a refused triangle, where the edge table keeps the triangles built.
TEST_F(CompressedTessWriter, ThePoolCountsTheRecordsTheBuildTookAndGivesOnlyFreshOnesAfter) {
    struct PoolCase {
        const char* name;
        std::uint32_t grid;       // n x n squares, two triangles each; 0: a soup
        std::uint32_t soupPoints;
        std::uint32_t soupTriangles;
        std::uint32_t refuseAt;   // triangle given a point past the points; kPrcNone: none
    };
    // Soups on few points cut most triangles loose onto copies, which grow
    // the vertex records past their first array.
    const std::vector<PoolCase> cases = {
        {"one small block", 4, 0, 0, kPrcNone},
        {"small blocks", 20, 0, 0, kPrcNone},
        {"small blocks, refused on the way", 20, 0, 0, 301},
        {"one large block", 130, 0, 0, kPrcNone},
        {"one large block, refused on the way", 130, 0, 0, 20001},
        {"soup cut loose over small blocks", 0, 40, 3000, kPrcNone},
        {"soup cut loose over a large block", 0, 400, 34000, kPrcNone},
    };
    Draws next{4242u};
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshInput in;
        const std::uint32_t pointCount = GridOrSoup(c.grid, c.soupPoints, c.soupTriangles, next, in.triangles);
        for (std::uint32_t i = 0; i < pointCount; ++i) {
            in.positions.push_back({double(i), double(next(100)), double(next(100))});
        }
        const auto triangleCount = static_cast<std::uint32_t>(in.triangles.size() / 3);
        std::uint32_t built = triangleCount;
        if (c.refuseAt != kPrcNone) {
            in.triangles[3 * c.refuseAt + 2] = pointCount;
            built = c.refuseAt;
        }
        ASSERT_EQ(in.Build(), c.refuseAt == kPrcNone ? 0 : -1);
        PrcMeshRecordPool* pools = GetCurrentMeshPools();
        ASSERT_NE(pools, nullptr);
        if (c.grid == 0) {
            // Copies beyond the first vertex array.
            EXPECT_GT(in.points.size, pointCount + 3 + triangleCount / 64);
        }

        std::set<const PrcMeshEdge*> edges;
        std::set<const PrcEdgeLink*> links;
        for (std::uint32_t v = 0; v < in.points.size; ++v) {
            const PrcEdgeLink* l = &in.V(v)->edges;
            for (; l != nullptr && l->edge != nullptr; l = l->next) {
                edges.insert(l->edge);
                if (l->next != nullptr) {
                    links.insert(l->next);
                }
            }
        }
        // Each edge lists at both ends, each listing ending on a fresh link.
        EXPECT_EQ(pools->edges.handedOut, edges.size());
        EXPECT_EQ(pools->links.handedOut, 2 * edges.size());
        EXPECT_EQ(links.size(), 2 * edges.size());

        ASSERT_EQ(in.mesh->triangleEdges.size(), 3 * std::size_t{built});
        for (std::uint32_t t = 0; t < built; ++t) {
            for (int k = 0; k < 3; ++k) {
                PrcMeshVertex* a = in.V(in.Corner(t, pairs[k][0]));
                PrcMeshVertex* b = in.V(in.Corner(t, pairs[k][1]));
                ASSERT_EQ(in.mesh->triangleEdges[3 * t + k], FindEdge(&a->edges, a, b)) << "triangle " << t;
            }
        }

        // The records after the last one taken, however many blocks on.
        for (int round = 0; round < 700; ++round) {
            PrcMeshEdge* e = nullptr;
            PrcEdgeLink* l = nullptr;
            ASSERT_EQ(pools->AllocateEdge(e), 0);
            ASSERT_EQ(pools->AllocEdgeLink(l), 0);
            ASSERT_EQ(edges.count(e), 0u) << "round " << round;
            ASSERT_EQ(links.count(l), 0u) << "round " << round;
            ASSERT_EQ(e->triangle[0], kPrcNone);
            ASSERT_EQ(e->triangle[1], kPrcNone);
            edges.insert(e);
            links.insert(l);
        }
    }
}

TEST_F(CompressedTessWriter, ColoursTakeAFormatByteAndThreeOrFourBytesPerCorner) {
    struct ColourCase {
        const char* name;
        std::uint8_t alpha;
        std::size_t bytes;  // 1 + 12 or 1 + 9 per face of one triangle
    };
    for (const ColourCase& c : {ColourCase{"alpha", 1, 13}, ColourCase{"no alpha", 0, 10}}) {
        SCOPED_TRACE(c.name);
        for (const bool shortByOne : {false, true}) {
            MeshInput in;
            in.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            in.triangles = {0, 1, 2};
            in.colourFlags = {1};
            in.colourBytes = {c.alpha};
            for (std::uint8_t b = 1; in.colourBytes.size() < c.bytes; ++b) {
                in.colourBytes.push_back(static_cast<std::uint8_t>(10 * b));
            }
            if (shortByOne) {
                in.colourBytes.pop_back();
                EXPECT_EQ(in.Build(), -1);
                continue;
            }
            ASSERT_EQ(in.Build(), 0);
            const std::uint8_t w = c.alpha != 0 ? 4 : 3;
            for (int k = 0; k < 3; ++k) {
                const auto colour = in.ColourOf(0, k);
                EXPECT_EQ(colour[0], c.alpha);
                EXPECT_EQ(colour[1], 10 * (1 + w * k));
                EXPECT_EQ(colour[2], 10 * (2 + w * k));
                EXPECT_EQ(colour[3], 10 * (3 + w * k));
                EXPECT_EQ(colour[4], c.alpha != 0 ? 10 * (4 + w * k) : 0);
            }
            // One record per edge of the coloured triangle.
            ASSERT_NE(GetCurrentMeshPools(), nullptr);
            EXPECT_EQ(GetCurrentMeshPools()->extras.handedOut, 3u);
        }
    }
}

// The analysis gives every face a format byte, coloured or not: a coloured
// face after an uncoloured one reads its own bytes.
TEST_F(CompressedTessWriter, AColouredFaceAfterAnUncolouredOneReadsItsOwnColours) {
    MeshInput in;
    in.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    in.triangles = {0, 1, 2, 2, 1, 3};
    in.counts = {1, 0, 1};
    in.colourFlags = {0, 1, 1};
    // Face 0: format 0; face 1 (empty): format 1; face 2: format 0, RGB.
    in.colourBytes = {0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_EQ(in.Build(), 0);
    EXPECT_EQ(in.ColourOf(0, 0), (std::array<std::uint8_t, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(in.ColourOf(1, 0), (std::array<std::uint8_t, 5>{0, 1, 2, 3, 0}));
    EXPECT_EQ(in.ColourOf(1, 1), (std::array<std::uint8_t, 5>{0, 4, 5, 6, 0}));
    EXPECT_EQ(in.ColourOf(1, 2), (std::array<std::uint8_t, 5>{0, 7, 8, 9, 0}));
}

struct SlotCase {
    const char* name;
    std::vector<std::uint32_t> counts;
    std::vector<std::uint8_t> modes;
    std::vector<std::uint16_t> styles;
    std::vector<std::uint16_t> expected;  // per triangle
};

// Two triangles per non-empty face; the expected styles are each face's own.
TEST_F(CompressedTessWriter, StyleSlotsFollowTheAnalysisLayoutAcrossFaces) {
    const std::vector<SlotCase> cases = {
        {"one face of mode 0", {2}, {0}, {7}, {7, 7}},
        {"an empty face between two faces", {2, 0, 2}, {0, 0, 0}, {7, 0, 9}, {7, 7, 9, 9}},
        {"two empty faces first", {0, 0, 2}, {0, 0, 0}, {0, 0, 9}, {9, 9}},
        {"mode 0 then several", {2, 2}, {0, 1}, {7, 8, 9}, {7, 7, 8, 9}},
        {"several then mode 0", {2, 2}, {1, 0}, {7, 8, 9}, {7, 8, 9, 9}},
        {"several, empty, several", {2, 0, 2}, {1, 1, 1}, {7, 8, 0, 5, 6}, {7, 8, 5, 6}},
        {"mode 0, empty of several, mode 0", {2, 0, 2}, {0, 1, 0}, {7, 0, 9}, {7, 7, 9, 9}},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshInput in;
        std::uint32_t triangles = 0;
        for (std::uint32_t n : c.counts) {
            triangles += n;
        }
        // A strip of triangles over a zigzag of points.
        for (std::uint32_t i = 0; i < triangles + 2; ++i) {
            in.positions.push_back({double(i), double(i % 2), 0});
        }
        for (std::uint32_t t = 0; t < triangles; ++t) {
            in.triangles.insert(in.triangles.end(), {t, t + 1, t + 2});
        }
        in.counts = c.counts;
        in.modes = c.modes;
        in.styleValues = c.styles;
        ASSERT_EQ(in.Build(), 0);
        for (std::uint32_t t = 0; t < triangles; ++t) {
            EXPECT_EQ(in.StyleOf(t), c.expected[t]) << "triangle " << t;
        }
    }
}

TEST_F(CompressedTessWriter, EachCornerHoldsOneTextureListOfAllLayersInOrder) {
    for (const std::uint32_t layers : {1u, 2u}) {
        SCOPED_TRACE(layers);
        MeshInput in;
        in.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        in.triangles = {0, 1, 2, 2, 1, 3};
        in.layers = {layers};
        // Value 100 t + 10 layer + 2 corner (+1 for v).
        for (std::uint32_t t = 0; t < 2; ++t) {
            for (std::uint32_t l = 0; l < layers; ++l) {
                for (std::uint32_t k = 0; k < 3; ++k) {
                    in.uv.push_back(100.0 * t + 10.0 * l + 2 * k);
                    in.uv.push_back(100.0 * t + 10.0 * l + 2 * k + 1);
                }
            }
        }
        ASSERT_EQ(in.Build(), 0);
        for (std::uint32_t t = 0; t < 2; ++t) {
            for (int k = 0; k < 3; ++k) {
                const PrcUVNode* node = in.UVOf(t, k);
                for (std::uint32_t l = 0; l < layers; ++l) {
                    ASSERT_NE(node, nullptr);
                    EXPECT_EQ(node->u, 100.0 * t + 10.0 * l + 2 * k);
                    EXPECT_EQ(node->v, 100.0 * t + 10.0 * l + 2 * k + 1);
                    node = node->next;
                }
                EXPECT_EQ(node, nullptr);
            }
        }
        // The two sides of the shared edge keep their own triangle's lists.
        PrcMeshEdge* shared = in.E(1, 2);
        ASSERT_NE(shared, nullptr);
        EXPECT_NE(shared->LoUV(0), shared->LoUV(1));
    }
}

TEST_F(CompressedTessWriter, UntexturedCornersHaveNoList) {
    MeshInput in;
    in.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    in.triangles = {0, 1, 2};
    ASSERT_EQ(in.Build(), 0);
    EXPECT_EQ(in.UVOf(0, 0), nullptr);
    EXPECT_EQ(in.UVOf(0, 2), nullptr);
    // Neither textures nor colours: no edge carries a record for them.
    for (const auto& [i, j] : {std::pair{0u, 1u}, std::pair{0u, 2u}, std::pair{1u, 2u}}) {
        ASSERT_NE(in.E(i, j), nullptr);
        EXPECT_EQ(in.E(i, j)->extras, nullptr);
    }
    ASSERT_NE(GetCurrentMeshPools(), nullptr);
    EXPECT_EQ(GetCurrentMeshPools()->extras.handedOut, 0u);
}

TEST_F(CompressedTessWriter, BadBuilderInputFailsAndStillReleases) {
    struct BadCase {
        const char* name;
        void (*setUp)(MeshInput&);
    };
    const std::vector<BadCase> cases = {
        {"no triangle", [](MeshInput& in) { in.triangles = {0, 1}; in.counts = {0}; }},
        {"a point index past the points", [](MeshInput& in) { in.triangles = {0, 1, 3}; }},
        {"a point named twice", [](MeshInput& in) { in.triangles = {0, 1, 1}; }},
        {"more points than three per triangle",
         [](MeshInput& in) {
             for (int i = 0; i < 7; ++i) {
                 in.positions.push_back({9.0 + i, 0, 0});
             }
         }},
        {"triangles beyond the faces", [](MeshInput& in) { in.triangles = {0, 1, 2, 2, 1, 0}; in.counts = {1}; }},
        {"a style slot past the styles", [](MeshInput& in) { in.modes = {1}; in.styleValues = {1}; in.triangles = {0, 1, 2, 2, 1, 0}; in.counts = {2}; }},
        {"texture values short of the layers", [](MeshInput& in) { in.layers = {1}; in.uv = {0, 0, 0, 0, 0}; }},
        {"per-face tables that disagree", [](MeshInput& in) { in.counts = {1}; in.layers = {0, 0}; }},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            MeshInput in;
            in.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            in.triangles = {0, 1, 2};
            c.setUp(in);
            EXPECT_EQ(in.Build(), -1);
        }
        EXPECT_EQ(GetCurrentMeshPools(), nullptr);
    }
}

// A context some other run made current survives the build and the release.
TEST_F(CompressedTessWriter, TheBuildLeavesAnotherRunsContextToItsOwner) {
    auto* other = new PrcMeshRecordPool;
    ASSERT_EQ(other->Initialise(), 0);
    SetCurrentMeshPools(other);
    {
        MeshInput in;
        in.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        in.triangles = {0, 1, 2};
        ASSERT_EQ(in.Build(), 0);
        EXPECT_NE(GetCurrentMeshPools(), other);
    }
    EXPECT_EQ(GetCurrentMeshPools(), nullptr);
    PrcMeshEdge* e = nullptr;
    EXPECT_EQ(other->AllocateEdge(e), 0);
    delete other;
}

// ---------------------------------------------------------------------------
// Extraction

struct TriangleRow {
    std::array<std::uint32_t, 3> points;
    std::array<std::uint32_t, 3> normals = {0, 0, 0};  // float offsets
    std::vector<std::uint32_t> uvs = {};                // float offsets, corner-major
};

// A PRC 3D tessellation assembled face by face from triangle lists.
struct TessBuilder {
    Rk3DTessData tess;
    RkgArray<std::uint32_t> remap;

    explicit TessBuilder(bool hasFaces = true) {
        tess.SetFlags(hasFaces ? RkBaseTessData::kHasFaces : 0);
    }
    std::uint32_t Point(double x, double y, double z) {
        RkgArray<float>& c = tess.Coordinates();
        c.Append(static_cast<float>(x));
        c.Append(static_cast<float>(y));
        c.Append(static_cast<float>(z));
        return c.size / 3 - 1;
    }
    std::uint32_t Normal(double x, double y, double z) {
        tess.normals.Append(static_cast<float>(x));
        tess.normals.Append(static_cast<float>(y));
        tess.normals.Append(static_cast<float>(z));
        return tess.normals.size - 3;
    }
    std::uint32_t UV(double u, double v) {
        tess.textureCoordinates.Append(static_cast<float>(u));
        tess.textureCoordinates.Append(static_cast<float>(v));
        return tess.textureCoordinates.size - 2;
    }
    RkFaceTessData& Face(const std::vector<TriangleRow>& rows, std::uint16_t textures = 0) {
        RkFaceTessData face;
        face.usedEntities = textures != 0 ? 0x0200 : 0x0002;
        face.triangulatedSizes.Append(static_cast<std::uint32_t>(rows.size()));
        face.startTriangulated = tess.triangulatedIndices.size;
        face.textureIndexCount = textures;
        for (const TriangleRow& row : rows) {
            for (int k = 0; k < 3; ++k) {
                tess.triangulatedIndices.Append(row.normals[k]);
                for (std::uint16_t s = 0; s < textures; ++s) {
                    tess.triangulatedIndices.Append(row.uvs[k * textures + s]);
                }
                tess.triangulatedIndices.Append(3 * row.points[k]);
            }
        }
        tess.faceRecords.Append(face);
        return tess.faceRecords.data[tess.faceRecords.size - 1];
    }
    // A fan of n triangles around point 0 in the plane z = 0, normals up.
    std::vector<TriangleRow> Fan(std::uint32_t n) {
        const std::uint32_t up = Normal(0, 0, 1);
        const std::uint32_t centre = Point(0, 0, 0);
        std::vector<std::uint32_t> rim;
        for (std::uint32_t i = 0; i <= n; ++i) {
            const double a = 0.5 * i;
            rim.push_back(Point(std::cos(a), std::sin(a), 0));
        }
        std::vector<TriangleRow> rows;
        for (std::uint32_t i = 0; i < n; ++i) {
            rows.push_back({{centre, rim[i], rim[i + 1]}, {up, up, up}});
        }
        return rows;
    }
};

std::vector<std::uint16_t> Values(const RkgArray<std::uint16_t>& a) {
    return std::vector<std::uint16_t>(a.data, a.data + a.size);
}
std::vector<std::uint8_t> Values(const RkgArray<std::uint8_t>& a) {
    return std::vector<std::uint8_t>(a.data, a.data + a.size);
}
std::vector<std::uint32_t> Values(const RkgArray<std::uint32_t>& a) {
    return std::vector<std::uint32_t>(a.data, a.data + a.size);
}

TEST_F(CompressedTessWriter, ExtractDropsTrianglesWithARepeatedPointOrAShortFirstEdge) {
    TessBuilder b;
    const std::uint32_t up = b.Normal(0, 0, 1);
    const std::uint32_t p0 = b.Point(0, 0, 0);
    const std::uint32_t p1 = b.Point(1, 0, 0);
    const std::uint32_t p2 = b.Point(0, 1, 0);
    const std::uint32_t near0 = b.Point(1e-13, 0, 0);  // within 1e-12 of p0 once widened
    const std::uint32_t same0 = b.Point(0, 0, 0);      // another index, p0's place
    RkFaceTessData& face = b.Face({
        {{p0, p1, p2}, {up, up, up}},
        {{p0, p0, p2}, {up, up, up}},     // a point named twice
        {{p0, near0, p2}, {up, up, up}},  // first edge too short, third point apart
        {{p0, p1, same0}, {up, up, up}},  // third point on the first: kept
    });
    for (std::uint16_t s : {0, 1, 2, 3}) {
        face.lineAttributes.Append(s);
    }
    face.vertexColors.Append(0);
    for (std::uint8_t c = 0; c < 36; ++c) {
        face.vertexColors.Append(c);
    }
    b.remap = ArrayOf<std::uint32_t>({10, 11, 12, 13});
    PrcMeshAnalysis a;
    ASSERT_EQ(a.Extract(b.tess, b.remap), 0);
    EXPECT_EQ(a.triangleCountSize, 1u);
    EXPECT_EQ(a.triangleCounts[0], 2u);
    EXPECT_EQ(Values(a.triangleIndices), (std::vector<std::uint32_t>{p0, p1, p2, p0, p1, same0}));
    EXPECT_EQ(a.cornerNormals.size, 6u);
    // Entities 0 and 3 kept: their own line styles.
    EXPECT_EQ(Values(a.styles), (std::vector<std::uint16_t>{11, 14}));
    EXPECT_EQ(a.severalStyles.data[0], 1);
    // The format byte, then the kept triangles' nine bytes each.
    std::vector<std::uint8_t> colours = {0};
    for (std::uint8_t c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 27, 28, 29, 30, 31, 32, 33, 34, 35}) {
        colours.push_back(c);
    }
    EXPECT_EQ(Values(a.colours), colours);
    EXPECT_EQ(a.hasColours.data[0], 1);
    EXPECT_NE(a.mesh, nullptr);
}

// Lengths right at the bound of 1e-12, NaN and infinity: a first edge is short
// and a corner normal replaced exactly when the root of its squared length is
// below 1e-12 (NaN never is), whatever shortcut the extraction takes.
TEST_F(CompressedTessWriter, ExtractMeasuresEdgesAndNormalsAtTheShortestLengthAsTheirRoots) {
    const float below = std::nextafter(1e-12f, 0.0f);
    const float above = std::nextafter(1e-12f, 1.0f);
    // Components whose squares sum to just around 1e-24.
    const float third = static_cast<float>(1e-12 / std::sqrt(3.0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::array<float, 3>> vectors = {
        {below, 0, 0},
        {1e-12f, 0, 0},
        {above, 0, 0},
        {0, 0, std::nextafter(below, 0.0f)},
        {third, third, third},
        {std::nextafter(third, 0.0f), third, third},
        {std::nextafter(third, 1.0f), third, std::nextafter(third, 1.0f)},
        {std::nextafter(third, 0.0f), std::nextafter(third, 0.0f), std::nextafter(third, 0.0f)},
        {0.6f, 0, 0.8f},
        {nan, 0, 0},
        {0, inf, 0},
        {0, 0, 0},
    };
    const auto isShort = [](const std::array<float, 3>& v) {
        const double x = v[0];
        const double y = v[1];
        const double z = v[2];
        return std::sqrt(x * x + y * y + z * z) < PrcMeshAnalysis::kShortestLength;
    };
    // The rows must straddle the bound both ways to mean anything.
    EXPECT_TRUE(isShort(vectors[0]));
    EXPECT_FALSE(isShort(vectors[2]));
    for (const auto& v : vectors) {
        SCOPED_TRACE(testing::Message() << v[0] << " " << v[1] << " " << v[2]);
        // As a first edge, from the origin, the third point apart.
        TessBuilder edge;
        const std::uint32_t up = edge.Normal(0, 0, 1);
        edge.Face({{{edge.Point(0, 0, 0), edge.Point(v[0], v[1], v[2]), edge.Point(0, 1, 0)}, {up, up, up}}});
        PrcMeshAnalysis a;
        a.Extract(edge.tess, edge.remap);
        EXPECT_EQ(a.degenerateTriangles, isShort(v) ? 1u : 0u);
        EXPECT_EQ(a.triangleIndices.size, isShort(v) ? 0u : 3u);
        // As the middle corner's normal of a triangle of the plane z = 0,
        // faceless so that no angle is measured against it.
        TessBuilder normal(false);
        const std::uint32_t n = normal.Normal(v[0], v[1], v[2]);
        const std::uint32_t plain = normal.Normal(0, 0, 1);
        normal.Face({{{normal.Point(0, 0, 0), normal.Point(2, 0, 0), normal.Point(0, 3, 0)}, {plain, n, plain}}});
        PrcMeshAnalysis b;
        b.Extract(normal.tess, normal.remap);
        ASSERT_EQ(b.cornerNormals.size, 3u);
        const PrcPt kept = b.cornerNormals.At(1);
        if (isShort(v)) {
            EXPECT_EQ(kept.x, 0.0);
            EXPECT_EQ(kept.y, 0.0);
            EXPECT_DOUBLE_EQ(kept.z, 1.0);
        } else if (v[0] != v[0]) {
            EXPECT_NE(kept.x, kept.x);
        } else {
            EXPECT_EQ(kept.x, double{v[0]});
            EXPECT_EQ(kept.y, double{v[1]});
            EXPECT_EQ(kept.z, double{v[2]});
        }
    }
}

// Faces may share their entries: more triangles than the entries promise,
// kept in face order with their normals past the room reserved at first.
TEST_F(CompressedTessWriter, ExtractKeepsEveryTriangleOfFacesThatShareTheirEntries) {
    TessBuilder b;
    std::vector<TriangleRow> rows = b.Fan(300);
    const std::uint32_t tilted = b.Normal(0.6, 0, 0.8);
    for (std::size_t i = 0; i < rows.size(); i += 7) {
        rows[i].normals[1] = tilted;
    }
    const RkFaceTessData first = b.Face(rows);
    constexpr std::uint32_t kFaces = 5;
    for (std::uint32_t f = 1; f < kFaces; ++f) {
        b.tess.faceRecords.Append(first);
    }
    PrcMeshAnalysis a;
    a.Extract(b.tess, b.remap);
    ASSERT_EQ(a.triangleIndices.size, 3 * kFaces * rows.size());
    ASSERT_EQ(a.cornerNormals.size, 3 * kFaces * rows.size());
    for (std::uint32_t f = 0; f < kFaces; ++f) {
        EXPECT_EQ(a.triangleCounts[f], rows.size());
        for (std::size_t t = 0; t < rows.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                const std::size_t at = 3 * (f * rows.size() + t) + k;
                // The mesh build may point a triangle at a copy of its point.
                const PrcTessPt& p = a.points.data[a.triangleIndices.data[at]];
                const float* q = b.tess.Coordinates().data + 3 * rows[t].points[k];
                ASSERT_EQ(p.x, double{q[0]}) << f << " " << t;
                ASSERT_EQ(p.y, double{q[1]}) << f << " " << t;
                const float* given = b.tess.normals.data + rows[t].normals[k];
                const PrcPt n = a.cornerNormals.At(static_cast<std::uint32_t>(at));
                ASSERT_EQ(n.x, double{given[0]}) << f << " " << t;
                ASSERT_EQ(n.z, double{given[2]}) << f << " " << t;
            }
        }
    }
}

// Arrays that already hold room of their own (an analysis used again) need
// not have the same room: a zero normal, replaced between a triangle's
// corners, must not make the room look larger than the normals left.
TEST_F(CompressedTessWriter, ExtractKeepsNormalsWithinTheirRoomWhenZeroNormalsAreReplaced) {
    TessBuilder b;
    std::vector<TriangleRow> rows = b.Fan(300);
    const std::uint32_t zero = b.Normal(0, 0, 0);
    for (TriangleRow& row : rows) {
        row.normals[0] = zero;
    }
    const RkFaceTessData first = b.Face(rows);
    constexpr std::uint32_t kFaces = 5;
    for (std::uint32_t f = 1; f < kFaces; ++f) {
        b.tess.faceRecords.Append(first);
    }
    PrcMeshAnalysis a;
    // Room for every index, and for the normals one slot past a triangle's
    // three: the normals run out a triangle before a recount would say.
    a.triangleIndices.Reserve(3 * kFaces * 300 + 30);
    a.cornerNormals.Reserve(3 * 300 + 1);
    ASSERT_EQ(a.Extract(b.tess, b.remap), 0);
    ASSERT_EQ(a.triangleIndices.size, 3 * kFaces * rows.size());
    ASSERT_EQ(a.cornerNormals.size, 3 * kFaces * rows.size());
    ASSERT_LE(a.cornerNormals.size, a.cornerNormals.capacity);
    for (std::uint32_t at = 0; at < a.cornerNormals.size; ++at) {
        const PrcPt n = a.cornerNormals.At(at);
        ASSERT_NEAR(PrcPt::Dot(n, n), 1.0, 1e-6) << at;
    }
}

TEST_F(CompressedTessWriter, ExtractReplacesAZeroCornerNormalByTheTriangleNormal) {
    for (const bool withNormals : {true, false}) {
        SCOPED_TRACE(withNormals ? "zero normal" : "no normals at all");
        TessBuilder b;
        const std::uint32_t zero = withNormals ? b.Normal(0, 0, 0) : 0;
        const std::uint32_t side = withNormals ? b.Normal(1, 0, 0) : 0;
        b.Face({{{b.Point(0, 0, 0), b.Point(2, 0, 0), b.Point(0, 3, 0)}, {zero, side, zero}}});
        PrcMeshAnalysis a;
        // The face is no longer flat with a side normal: the angle is measured.
        ASSERT_EQ(a.Extract(b.tess, b.remap), 0);
        ASSERT_EQ(a.cornerNormals.size, 3u);
        for (int k : {0, 2}) {
            EXPECT_EQ(a.cornerNormals.data[k].x, 0.0);
            EXPECT_EQ(a.cornerNormals.data[k].y, 0.0);
            EXPECT_DOUBLE_EQ(a.cornerNormals.data[k].z, 1.0);
        }
        EXPECT_EQ(a.cornerNormals.data[1].x, withNormals ? 1.0 : 0.0);
        EXPECT_EQ(a.flat.data[0], withNormals ? 0 : 1);
    }
}

TEST_F(CompressedTessWriter, AFaceIsFlatWhileEveryNormalLiesWithinTwoDegrees) {
    struct FlatCase {
        const char* name;
        double degrees;
        bool hasFaces;
        std::uint8_t flat;
    };
    const std::vector<FlatCase> cases = {
        {"all equal", 0.0, true, 1},
        {"just inside 2 degrees", 1.99, true, 1},
        {"just beyond 2 degrees", 2.01, true, 0},
        {"faceless: never compared", 45.0, false, 1},
    };
    for (const FlatCase& c : cases) {
        SCOPED_TRACE(c.name);
        TessBuilder b(c.hasFaces);
        const double r = c.degrees * std::numbers::pi / 180.0;
        const std::uint32_t tilted = b.Normal(0, std::sin(r), std::cos(r));
        std::vector<TriangleRow> rows = b.Fan(3);
        rows[2].normals[1] = tilted;
        b.Face(rows);
        PrcMeshAnalysis a;
        ASSERT_EQ(a.Extract(b.tess, b.remap), 0);
        EXPECT_EQ(a.flat.data[0], c.flat);
    }
}

struct StyleCase {
    const char* name;
    std::vector<std::uint16_t> attributes;
    std::uint32_t triangles;
    std::vector<std::uint16_t> expected;
};

// Remap: session style s is written as 20 + s; style 3 was never written.
TEST_F(CompressedTessWriter, ExtractWritesOneStylePerFaceOrOnePerTriangleWithSeveral) {
    const std::vector<StyleCase> cases = {
        {"no line attribute", {}, 3, {0}},
        {"one line attribute", {1}, 3, {22}},
        {"several line attributes", {0, 2, 1}, 3, {21, 23, 22}},
        {"no kept triangle", {1}, 0, {0}},
        {"several, no kept triangle", {1, 2}, 0, {0}},
        {"attribute 0xFFFF", {0xFFFF}, 2, {0}},
        {"attribute past the remap", {7}, 2, {0}},
        {"attribute never written", {3}, 2, {0}},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TessBuilder b;
        // Kept triangles first, so that the mesh has room for every point.
        b.Face(b.Fan(3));
        b.Face(b.Fan(c.triangles)).lineAttributes = ArrayOf(c.attributes);
        b.remap = ArrayOf<std::uint32_t>({20, 21, 22, 0xFFFFFFFF});
        PrcMeshAnalysis a;
        ASSERT_EQ(a.Extract(b.tess, b.remap), 0);
        std::vector<std::uint16_t> expected = {0};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Values(a.styles), expected);
        EXPECT_EQ(a.severalStyles.data[1], c.attributes.size() > 1 ? 1 : 0);
        EXPECT_EQ(a.triangleCounts[1], c.triangles);
    }
}

// Through to the mesh: a face without line attributes before a styled one
// leaves that face its own style on every triangle.
TEST_F(CompressedTessWriter, TheMeshCarriesEachFacesWrittenStyle) {
    TessBuilder b;
    b.Face(b.Fan(3));
    b.Face(b.Fan(2)).lineAttributes = ArrayOf<std::uint16_t>({1});
    b.Face(b.Fan(2)).lineAttributes = ArrayOf<std::uint16_t>({0, 1});
    b.Face(b.Fan(2));
    b.remap = ArrayOf<std::uint32_t>({4, 6});
    PrcMeshAnalysis a;
    ASSERT_EQ(a.Extract(b.tess, b.remap), 0);
    ASSERT_NE(a.mesh, nullptr);
    const std::vector<std::uint16_t> expected = {0, 0, 0, 7, 7, 5, 7, 0, 0};
    ASSERT_EQ(a.triangleIndices.size, 3 * expected.size());
    for (std::uint32_t t = 0; t < expected.size(); ++t) {
        PrcMeshVertex* p = a.mesh->vertices + a.triangleIndices.data[3 * t];
        PrcMeshVertex* q = a.mesh->vertices + a.triangleIndices.data[3 * t + 1];
        PrcMeshEdge* e = FindEdge(&(p->index < q->index ? p : q)->edges, p, q);
        ASSERT_NE(e, nullptr);
        std::uint16_t style = 0xBEEF;
        std::uint8_t colours[10];
        ASSERT_EQ(e->GetSideAttributes(t, style, colours), 0);
        EXPECT_EQ(style, expected[t]) << "triangle " << t;
        std::uint32_t face = 0;
        ASSERT_EQ(e->GetRegion(t, face), 0);
        EXPECT_EQ(face, t < 3 ? 0u : t < 5 ? 1u : t < 7 ? 2u : 3u);
    }
}

TEST_F(CompressedTessWriter, ExtractTakesEveryTextureSetInCornerOrder) {
    TessBuilder b;
    std::vector<TriangleRow> rows = b.Fan(2);
    for (std::uint32_t t = 0; t < 2; ++t) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            for (std::uint32_t s = 0; s < 2; ++s) {
                rows[t].uvs.push_back(b.UV(100.0 * t + 10 * s + k, 0.5 + s));
            }
        }
    }
    b.Face(rows, 2);
    PrcMeshAnalysis a;
    ASSERT_EQ(a.Extract(b.tess, b.remap), 0);
    ASSERT_EQ(a.textureCoordinates.size, 24u);
    EXPECT_EQ(a.textureSetCounts.data[0], 2u);
    std::vector<double> expected;
    for (std::uint32_t t = 0; t < 2; ++t) {
        for (std::uint32_t s = 0; s < 2; ++s) {
            for (std::uint32_t k = 0; k < 3; ++k) {
                expected.push_back(100.0 * t + 10 * s + k);
                expected.push_back(0.5 + s);
            }
        }
    }
    EXPECT_EQ(std::vector<double>(a.textureCoordinates.data, a.textureCoordinates.data + 24), expected);
    // Each corner of the mesh holds both sets, set 0 first.
    PrcMeshVertex* centre = a.mesh->vertices + a.triangleIndices.data[0];
    PrcMeshVertex* rim = a.mesh->vertices + a.triangleIndices.data[1];
    PrcMeshEdge* e = FindEdge(&centre->edges, centre, rim);
    ASSERT_NE(e, nullptr);
    PrcUVNode* list = nullptr;
    ASSERT_EQ(UVListOfVertex(*e, rim, 0, list), 0);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->u, 1.0);
    EXPECT_EQ(list->next->u, 11.0);
    EXPECT_EQ(list->next->v, 1.5);
    EXPECT_EQ(list->next->next, nullptr);
}

TEST_F(CompressedTessWriter, ExtractWritesAFormatBytePerFaceAndTheKeptTrianglesColours) {
    struct ColourRow {
        const char* name;
        std::vector<std::uint8_t> faceColours;  // empty: none
        std::size_t bytes;                      // for two kept triangles
    };
    std::vector<std::uint8_t> rgba = {1};
    std::vector<std::uint8_t> rgb = {0};
    for (std::uint8_t i = 0; i < 24; ++i) {
        rgba.push_back(i);
        if (i < 18) {
            rgb.push_back(i);
        }
    }
    for (const ColourRow& c : {ColourRow{"RGBA", rgba, 1 + 2 * 12}, ColourRow{"RGB", rgb, 1 + 2 * 9},
                               ColourRow{"none", {}, 1}}) {
        SCOPED_TRACE(c.name);
        TessBuilder b;
        b.Face(b.Fan(2)).vertexColors = ArrayOf(c.faceColours);
        PrcMeshAnalysis a;
        ASSERT_EQ(a.Extract(b.tess, b.remap), 0);
        ASSERT_EQ(a.colours.size, c.bytes);
        EXPECT_EQ(a.colours.data[0], c.faceColours.empty() ? 0 : c.faceColours[0]);
        if (!c.faceColours.empty()) {
            EXPECT_TRUE(std::equal(a.colours.data + 1, a.colours.data + c.bytes, c.faceColours.begin() + 1));
        }
        EXPECT_EQ(a.hasColours.data[0], c.faceColours.empty() ? 0 : 1);
        // The mesh reads its colours back from the same stream.
        PrcMeshVertex* p = a.mesh->vertices + a.triangleIndices.data[3];
        PrcMeshVertex* q = a.mesh->vertices + a.triangleIndices.data[4];
        PrcMeshEdge* e = FindEdge(&(p->index < q->index ? p : q)->edges, p, q);
        ASSERT_NE(e, nullptr);
        std::uint16_t style = 0;
        std::uint8_t colours[10];
        ASSERT_EQ(e->GetSideAttributes(1, style, colours), 0);
        const std::uint8_t width = c.faceColours.empty() ? 0 : c.faceColours[0] != 0 ? 4 : 3;
        if (width != 0) {
            // Corner 0 of triangle 1 is the lower-numbered end (the centre).
            EXPECT_EQ(colours[1], c.faceColours[1 + 3 * width]);
            EXPECT_EQ(colours[4], width == 4 ? c.faceColours[1 + 3 * width + 3] : 0);
        }
    }
}

TEST_F(CompressedTessWriter, ExtractCopiesTheFaceTablesAndTheBox) {
    TessBuilder b;
    b.Face(b.Fan(2)).behaviour = 0;
    b.Face(b.Fan(1)).behaviour = 0x103;
    PrcMeshAnalysis a;
    ASSERT_EQ(a.Extract(b.tess, b.remap), 0);
    EXPECT_EQ(Values(a.behaviours), (std::vector<std::uint8_t>{0, 3}));
    EXPECT_EQ(a.anyBehaviour, 1);
    EXPECT_EQ(a.hasFaces, 1);
    EXPECT_EQ(a.points.size, b.tess.Coordinates().size / 3);
    for (std::uint32_t i = 0; i < a.points.size; ++i) {
        EXPECT_EQ(a.points.data[i].tag, 2 * i);
    }
    EXPECT_EQ(a.boxMin.x, 0.0);
    EXPECT_EQ(a.boxMax.x, 1.0);
    EXPECT_EQ(a.boxMin.y, 0.0);
    EXPECT_EQ(a.boxMax.y, static_cast<double>(static_cast<float>(std::sin(1.0))));
    EXPECT_EQ(a.boxMin.z, 0.0);
    EXPECT_EQ(a.boxMax.z, 0.0);

    TessBuilder one;
    one.Point(0.25, -3, 7);
    PrcMeshAnalysis single;
    EXPECT_EQ(single.Extract(one.tess, one.remap), -1);  // no triangle: no mesh
    EXPECT_EQ(single.boxMin.x, 0.25);
    EXPECT_EQ(single.boxMax.x, 0.25);
    EXPECT_EQ(single.boxMin.y, -3.0);
    EXPECT_EQ(single.boxMax.y, -3.0);
    EXPECT_EQ(single.boxMin.z, single.boxMax.z);
}

TEST_F(CompressedTessWriter, ExtractRefusesWhatItCannotRepresent) {
    struct RefusedCase {
        const char* name;
        void (*setUp)(TessBuilder&);
    };
    const std::vector<RefusedCase> cases = {
        {"faceless without a face record", [](TessBuilder& b) { b.tess.SetFlags(0); b.Fan(2); }},
        {"faceless with two face records",
         [](TessBuilder& b) {
             b.tess.SetFlags(0);
             b.Face(b.Fan(2));
             b.Face(b.Fan(2));
         }},
        {"a point past the coordinates",
         [](TessBuilder& b) {
             std::vector<TriangleRow> rows = b.Fan(2);
             rows[1].points[2] = 99;
             b.Face(rows);
         }},
        {"fewer line attributes than entities",
         [](TessBuilder& b) { b.Face(b.Fan(3)).lineAttributes = ArrayOf<std::uint16_t>({0, 1}); }},
        {"a texture entry past the texture coordinates",
         [](TessBuilder& b) {
             std::vector<TriangleRow> rows = b.Fan(1);
             rows[0].uvs = {0, 0, 40};
             b.UV(0, 0);
             b.Face(rows, 1);
         }},
        {"only degenerate triangles",
         [](TessBuilder& b) {
             const std::uint32_t p = b.Point(0, 0, 0);
             b.Face({{{p, p, p}}});
         }},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TessBuilder b;
            c.setUp(b);
            PrcMeshAnalysis a;
            EXPECT_EQ(a.Extract(b.tess, b.remap), -1);
        }
        EXPECT_EQ(GetCurrentMeshPools(), nullptr);
    }
}

// Faces of plain triangles are read straight from their entries; an empty fan
// group beside them changes no triangle but sends the face through the
// triangle iterator. Both readings must give the same analysis, refusals
// included, over random faces with repeated points, zero normals, colours,
// styles and entries, colours or arrays that do not fit, a face whose
// entries run out inside a triangle.
TEST_F(CompressedTessWriter, PlainTriangleFacesAnalyseAsTheTriangleIteratorReadsThem) {
    std::mt19937 rng(20270102);
    const auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    const auto build = [&](TessBuilder& b, std::uint32_t damage) {
        const std::uint32_t points = 3 + below(12);
        for (std::uint32_t i = 0; i < points; ++i) {
            b.Point(below(4), below(4), 0.25 * below(3));
        }
        const std::uint32_t normals = 1 + below(4);
        for (std::uint32_t i = 0; i < normals; ++i) {
            if (below(4) == 0) {
                b.Normal(0, 0, 0);
            } else {
                b.Normal(0.1 * below(5), 0.1 * below(5), 1);
            }
        }
        const std::uint32_t faces = b.tess.GetFlags() != 0 ? 1 + below(3) : 1;
        for (std::uint32_t f = 0; f < faces; ++f) {
            std::vector<TriangleRow> rows(below(7));
            for (TriangleRow& row : rows) {
                for (int k = 0; k < 3; ++k) {
                    row.points[k] = below(points);
                    row.normals[k] = 3 * below(normals);
                }
            }
            RkFaceTessData& face = b.Face(rows);
            const std::uint32_t components = below(3) == 0 ? 0 : 3 + below(2);
            if (components != 0) {
                face.vertexColors.Append(components == 4 ? 1 : 0);
                for (std::size_t c = 0; c < 3 * components * rows.size(); ++c) {
                    face.vertexColors.Append(static_cast<std::uint8_t>(below(256)));
                }
            }
            const std::uint32_t styles = below(3) == 2 ? static_cast<std::uint32_t>(rows.size()) : below(2);
            for (std::uint32_t s = 0; s < styles; ++s) {
                face.lineAttributes.Append(static_cast<std::uint16_t>(below(3)));
            }
        }
        b.remap = ArrayOf<std::uint32_t>({5, 6});
        RkFaceTessData& first = b.tess.faceRecords.data[0];
        RkgArray<std::uint32_t>& entries = b.tess.triangulatedIndices;
        switch (damage) {
            case 1: if (first.vertexColors.size > 3) first.vertexColors.size -= 1 + below(3); break;
            case 2: if (entries.size != 0) entries.data[below(entries.size)] = 3 * points + below(3); break;
            case 3: if (entries.size != 0) entries.data[below(entries.size)] = 3 * normals + below(3); break;
            case 4: first.triangulatedSizes.data[0] += 1 + below(2); break;
            case 5: if (entries.size != 0) entries.data[below(entries.size)] += 1 + below(2); break;
            case 6: b.tess.Coordinates().size -= 1 + below(2); break;
            case 7: b.tess.normals.size -= 1 + below(3); break;
            case 8: if (first.lineAttributes.size > 1) --first.lineAttributes.size; break;
            case 9: first.triangulatedSizes.size = 0; break;
            case 10: b.tess.faceRecords.data[faces - 1].startTriangulated += 1 + below(5); break;
            case 11: entries.size -= std::min<std::uint32_t>(entries.size, 1 + below(5)); break;
            default: break;
        }
    };
    const auto same = [](const PrcMeshAnalysis& a, const PrcMeshAnalysis& b) {
        const auto bytes = [](const auto& array) {
            const auto* p = reinterpret_cast<const unsigned char*>(array.data);
            return std::vector<unsigned char>(p, p + sizeof(*array.data) * array.size);
        };
        EXPECT_EQ(a.degenerateTriangles, b.degenerateTriangles);
        EXPECT_EQ(bytes(a.triangleIndices), bytes(b.triangleIndices));
        EXPECT_EQ(bytes(a.cornerNormals), bytes(b.cornerNormals));
        EXPECT_EQ(bytes(a.cornerNormals.wide), bytes(b.cornerNormals.wide));
        EXPECT_EQ(bytes(a.styles), bytes(b.styles));
        EXPECT_EQ(bytes(a.colours), bytes(b.colours));
        EXPECT_EQ(bytes(a.flat), bytes(b.flat));
        EXPECT_EQ(bytes(a.severalStyles), bytes(b.severalStyles));
        EXPECT_EQ(bytes(a.hasColours), bytes(b.hasColours));
        ASSERT_EQ(a.triangleCountSize, b.triangleCountSize);
        for (std::uint32_t f = 0; f < a.triangleCountSize; ++f) {
            EXPECT_EQ(a.triangleCounts[f], b.triangleCounts[f]) << "face " << f;
        }
    };
    std::map<std::int32_t, int> outcomes;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        const bool hasFaces = below(4) != 0;
        const std::uint32_t damage = below(14);
        const std::uint32_t seed = static_cast<std::uint32_t>(rng());
        TessBuilder plain(hasFaces);
        TessBuilder walked(hasFaces);
        rng.seed(seed);
        build(plain, damage);
        rng.seed(seed);
        build(walked, damage);
        for (std::uint32_t f = 0; f < walked.tess.faceRecords.size; ++f) {
            RkFaceTessData& face = walked.tess.faceRecords.data[f];
            face.usedEntities |= 0x0004;
            face.triangulatedSizes.Append(0);
        }
        PrcMeshAnalysis direct;
        PrcMeshAnalysis iterated;
        const std::int32_t status = direct.Extract(plain.tess, plain.remap);
        ASSERT_EQ(status, iterated.Extract(walked.tess, walked.remap)) << "damage " << damage;
        same(direct, iterated);
        ++outcomes[status];
    }
    // Both outcomes are met often enough to mean something.
    EXPECT_GT(outcomes[0], 100);
    EXPECT_GT(outcomes[-1], 100);
}

TEST_F(CompressedTessWriter, TheAnalysisReleasesItsOwnContextWhateverIsCurrent) {
    TessBuilder b;
    b.Face(b.Fan(2));
    auto* other = new PrcMeshRecordPool;
    ASSERT_EQ(other->Initialise(), 0);
    {
        PrcMeshAnalysis a;
        ASSERT_EQ(a.Extract(b.tess, b.remap), 0);
        ASSERT_NE(GetCurrentMeshPools(), nullptr);
        // Another run took the pointer meanwhile.
        SetCurrentMeshPools(other);
    }
    EXPECT_EQ(GetCurrentMeshPools(), other);
    SetCurrentMeshPools(nullptr);
    delete other;
}

TEST_F(CompressedTessWriter, ANewAnalysisIsEmptyWithAnEmptyBox) {
    PrcMeshAnalysis a;
    EXPECT_EQ(a.creaseAngle, -1.0f);
    EXPECT_EQ(a.flag, 0);
    EXPECT_EQ(a.hasFaces, 0);
    EXPECT_EQ(a.mesh, nullptr);
    EXPECT_EQ(a.triangleCounts, nullptr);
    EXPECT_EQ(a.boxMin.x, 3.4028234663852886e+38);
    EXPECT_EQ(a.boxMax.z, -3.4028234663852886e+38);
    EXPECT_EQ(a.points.size + a.styles.size + a.colours.size + a.flat.size, 0u);
    // Building without an extraction has nothing to build from.
    EXPECT_EQ(a.BuildMesh(), -1);
}

// ---------------------------------------------------------------------------
// Regions of a faceless tessellation

// Two unit squares meeting at a right angle along the edge C-D: a floor in
// z = 0 (A, B, D, C) and a wall in y = 1 (C, D, F, E). Sharp: the floor's
// corners point up and the wall's towards -y; smooth: C and D take the mean
// of both on either side. Interleaved lists floor and wall triangles
// alternately, so regions are numbered by their first triangle.
std::vector<TriangleRow> Fold(TessBuilder& b, bool smooth, bool interleaved) {
    const std::uint32_t up = b.Normal(0, 0, 1);
    const std::uint32_t out = b.Normal(0, -1, 0);
    const std::uint32_t mean = b.Normal(0, -std::sqrt(0.5), std::sqrt(0.5));
    const std::uint32_t pa = b.Point(0, 0, 0);
    const std::uint32_t pb = b.Point(1, 0, 0);
    const std::uint32_t pc = b.Point(0, 1, 0);
    const std::uint32_t pd = b.Point(1, 1, 0);
    const std::uint32_t pe = b.Point(0, 1, 1);
    const std::uint32_t pf = b.Point(1, 1, 1);
    const std::uint32_t floorCD = smooth ? mean : up;
    const std::uint32_t wallCD = smooth ? mean : out;
    const TriangleRow floor0 = {{pa, pb, pd}, {up, up, floorCD}};
    const TriangleRow floor1 = {{pa, pd, pc}, {up, floorCD, floorCD}};
    const TriangleRow wall0 = {{pc, pd, pf}, {wallCD, wallCD, out}};
    const TriangleRow wall1 = {{pc, pf, pe}, {wallCD, out, out}};
    if (interleaved) {
        return {floor0, wall0, floor1, wall1};
    }
    return {floor0, floor1, wall0, wall1};
}

// Region of each triangle as its three edge sides give it; kPrcNone - 1 when
// they disagree or a side cannot be found.
std::vector<std::uint32_t> SideRegions(const PrcMeshAnalysis& a) {
    std::vector<std::uint32_t> out;
    const RkgArray<std::uint32_t>& idx = a.triangleIndices;
    for (std::uint32_t t = 0; t < idx.size / 3; ++t) {
        std::uint32_t region = kPrcNone;
        for (std::uint32_t k = 0; k < 3; ++k) {
            PrcMeshVertex* p = a.mesh->vertices + idx.data[3 * t + k];
            PrcMeshVertex* q = a.mesh->vertices + idx.data[3 * t + (k + 1) % 3];
            const PrcMeshEdge* e = FindEdge(&p->edges, p, q);
            std::uint32_t side = kPrcNone - 1;
            if (e == nullptr || FaceIdOfSide(*e, t, side) != 0 || (k > 0 && side != region)) {
                region = kPrcNone - 1;
                break;
            }
            region = side;
        }
        out.push_back(region);
    }
    return out;
}

TEST_F(CompressedTessWriter, AFacelessMeshSplitsIntoRegionsAtItsCreases) {
    struct RegionCase {
        const char* name;
        std::function<void(TessBuilder&)> setUp;
        double crease;
        std::vector<std::uint32_t> counts;
        std::vector<std::uint8_t> flat;
        std::vector<std::uint32_t> regions;  // per triangle
    };
    const std::vector<RegionCase> cases = {
        {"a 90 degree fold", [](TessBuilder& b) { b.Face(Fold(b, false, false)); }, 10.0, {2, 2}, {1, 1},
         {0, 0, 1, 1}},
        {"a smooth fold", [](TessBuilder& b) { b.Face(Fold(b, true, false)); }, 10.0, {4}, {0}, {0, 0, 0, 0}},
        {"a 90 degree fold under a wider crease angle", [](TessBuilder& b) { b.Face(Fold(b, false, false)); },
         100.0, {4}, {0}, {0, 0, 0, 0}},
        {"regions numbered by their first triangle", [](TessBuilder& b) { b.Face(Fold(b, false, true)); }, 10.0,
         {2, 2}, {1, 1}, {0, 1, 0, 1}},
        {"a flat fan", [](TessBuilder& b) { b.Face(b.Fan(5)); }, 10.0, {5}, {1}, {0, 0, 0, 0, 0}},
        {"two patches sharing only a point",
         [](TessBuilder& b) {
             const std::uint32_t up = b.Normal(0, 0, 1);
             const std::uint32_t o = b.Point(0, 0, 0);
             b.Face({{{o, b.Point(1, 0, 0), b.Point(0, 1, 0)}, {up, up, up}},
                     {{o, b.Point(-1, 0, 0), b.Point(0, -1, 0)}, {up, up, up}}});
         },
         10.0, {1, 1}, {1, 1}, {0, 1}},
        // Its normal cannot be had (collinear points, zero normals): no
        // angle is measured, so the region is not taken as flat.
        {"a lone triangle without a measurable normal",
         [](TessBuilder& b) {
             const std::uint32_t zero = b.Normal(0, 0, 0);
             b.Face({{{b.Point(0, 0, 0), b.Point(1, 0, 0), b.Point(2, 0, 0)}, {zero, zero, zero}}});
         },
         10.0, {1}, {0}, {0}},
        // Vertex colours or several line attributes: one region 0 over the
        // whole mesh, flat only when the whole mesh is.
        {"a 90 degree fold with vertex colours",
         [](TessBuilder& b) {
             RkFaceTessData& face = b.Face(Fold(b, false, false));
             face.vertexColors.Append(0);
             for (std::uint8_t c = 0; c < 36; ++c) {
                 face.vertexColors.Append(c);
             }
         },
         10.0, {4}, {0}, {0, 0, 0, 0}},
        {"a 90 degree fold with several line attributes",
         [](TessBuilder& b) { b.Face(Fold(b, false, false)).lineAttributes = ArrayOf<std::uint16_t>({0, 1, 0, 1}); },
         10.0, {4}, {0}, {0, 0, 0, 0}},
        {"a flat fan with vertex colours",
         [](TessBuilder& b) {
             RkFaceTessData& face = b.Face(b.Fan(2));
             face.vertexColors.Append(1);
             for (std::uint8_t c = 0; c < 24; ++c) {
                 face.vertexColors.Append(c);
             }
         },
         10.0, {2}, {1}, {0, 0}},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TessBuilder b(false);
        c.setUp(b);
        PrcMeshAnalysis a;
        ASSERT_EQ(a.Extract(b.tess, b.remap), 0);
        ASSERT_EQ(a.GrowRegions(c.crease), 0);
        ASSERT_EQ(a.triangleCountSize, c.counts.size());
        EXPECT_EQ(std::vector<std::uint32_t>(a.triangleCounts, a.triangleCounts + a.triangleCountSize), c.counts);
        EXPECT_EQ(Values(a.flat), c.flat);
        EXPECT_EQ(SideRegions(a), c.regions);
    }
}

TEST_F(CompressedTessWriter, RegionGrowingRefusesWhatItCannotWalk) {
    struct RefusedCase {
        const char* name;
        bool hasFaces;
        void (*setUp)(TessBuilder&);
        void (*corrupt)(PrcMeshAnalysis&);
    };
    const std::vector<RefusedCase> cases = {
        {"a tessellation with faces", true, [](TessBuilder& b) { b.Face(Fold(b, false, false)); },
         [](PrcMeshAnalysis&) {}},
        // The crease test between its zero normals and the neighbour's fails.
        {"an unmeasurable triangle beside another", false,
         [](TessBuilder& b) {
             const std::uint32_t zero = b.Normal(0, 0, 0);
             const std::uint32_t p0 = b.Point(0, 0, 0);
             const std::uint32_t p1 = b.Point(1, 0, 0);
             b.Face({{{p0, p1, b.Point(0, 1, 0)}, {zero, zero, zero}},
                     {{p1, p0, b.Point(2, 0, 0)}, {zero, zero, zero}}});
         },
         [](PrcMeshAnalysis&) {}},
        {"a triangle missing from one of its edges", false, [](TessBuilder& b) { b.Face(Fold(b, false, false)); },
         [](PrcMeshAnalysis& a) {
             const std::uint32_t* idx = a.triangleIndices.data;
             PrcMeshVertex* p = a.mesh->vertices + idx[3];
             PrcMeshVertex* q = a.mesh->vertices + idx[4];
             PrcMeshEdge* e = FindEdge(&p->edges, p, q);
             for (std::uint32_t& t : e->triangle) {
                 if (t == 1) {
                     t = 7;
                 }
             }
         }},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TessBuilder b(c.hasFaces);
            c.setUp(b);
            PrcMeshAnalysis a;
            ASSERT_EQ(a.Extract(b.tess, b.remap), 0);
            c.corrupt(a);
            EXPECT_EQ(a.GrowRegions(10.0), -1);
        }
        EXPECT_EQ(GetCurrentMeshPools(), nullptr);
    }
    PrcMeshAnalysis empty;
    EXPECT_EQ(empty.GrowRegions(10.0), -1);  // nothing extracted
}

}  // namespace
