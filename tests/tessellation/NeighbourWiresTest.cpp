// Wires of face records along the borders they share: the edge table of
// all faces, then each face's stretches per neighbour.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "FaceRecordBuilder.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkTessConversionBuffer.h"

namespace {

using facetest::FaceRow;
using Entries = std::vector<std::uint32_t>;
using Words = std::vector<std::uint16_t>;
using Edge = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
constexpr std::uint32_t kNone = 0xFFFFFFFF;

template <class T>
std::vector<T> Values(const RkgArray<T>& array) {
    // Copies the array so that gtest can compare it with a literal list and print both on a
    // mismatch.
    return std::vector<T>(array.data, array.data + array.size);
}

// Plain triangles over the given corner points (normal 0 each).
FaceRow Triangles(const std::vector<Entries>& corners, std::uint32_t start) {
    // Writes a 0 and then the point for each corner, six entries per triangle. `start` must be the
    // number of entries before this face: after a face of two triangles it is 2 * 6 = 12.
    FaceRow row;
    row.kinds = 0x0002;
    row.sizes = {static_cast<std::uint32_t>(corners.size())};
    for (const Entries& triangle : corners) {
        for (const std::uint32_t p : triangle) {
            row.entries.push_back(0);
            row.entries.push_back(p);
        }
    }
    row.start = start;
    return row;
}

// Lists the records in table order, so the expectations check the sorting along with the faces.
std::vector<Edge> Table(const RkTessConversionBuffer& table) {
    std::vector<Edge> out;
    const RkgArray<RkTessEdge>& edges = table.Edges();
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        const RkTessEdge& e = edges.data[i];
        out.emplace_back(e.first, e.second, e.firstFace, e.secondFace);
    }
    return out;
}

// Collects every face, then builds every face's wires.
void BuildAll(Rk3DTessData& tess, RkTessConversionBuffer& table) {
    // The two loops must stay apart. A shared edge gets its second face only when the later face
    // is collected, and building wires before that would treat it as an edge on no other face.
    for (std::uint32_t f = 0; f < tess.faceRecords.size; ++f) {
        EXPECT_EQ(tess.faceRecords.data[f].CollectBorderEdges(tess, f, table), 0u);
    }
    for (std::uint32_t f = 0; f < tess.faceRecords.size; ++f) {
        EXPECT_EQ(tess.faceRecords.data[f].BuildNeighbourWires(tess, f, table), 0u);
    }
}

}  // namespace

TEST(NeighbourWires, TwoFacesShareAnEdge) {
    // Face 0: the square 0, 3, 6, 9 in two triangles; face 1: the triangle
    // 0, 12, 3 on the square's side 0-3.
    Rk3DTessData tess;
    facetest::AddPointsAndNormals(tess, 5);
    facetest::AddFace(tess, Triangles({{0, 3, 6}, {0, 6, 9}}, 0));
    facetest::AddFace(tess, Triangles({{0, 12, 3}}, 12));
    RkTessConversionBuffer table;
    EXPECT_EQ(tess.faceRecords.data[0].CollectBorderEdges(tess, 0, table), 0u);
    EXPECT_EQ(Table(table), (std::vector<Edge>{{0, 3, 0, kNone}, {0, 9, 0, kNone}, {3, 6, 0, kNone}, {6, 9, 0, kNone}}))
        << "the diagonal 0-6 is inside the face";
    EXPECT_EQ(tess.faceRecords.data[1].CollectBorderEdges(tess, 1, table), 0u);
    // Face 1 finds 0-3 in the table and fills in its second side; its other two edges are new and
    // are sorted in among those of face 0.
    EXPECT_EQ(Table(table), (std::vector<Edge>{{0, 3, 0, 1},
                                              {0, 9, 0, kNone},
                                              {0, 12, 1, kNone},
                                              {3, 6, 0, kNone},
                                              {3, 12, 1, kNone},
                                              {6, 9, 0, kNone}}));
    // An index already in the array shows that a start is an offset into the whole array: face 0
    // starts at 1, and its 2 + 4 points put face 1 at 7.
    tess.wireIndices.Append(12u);
    for (std::uint32_t f = 0; f < 2; ++f) {
        EXPECT_EQ(tess.faceRecords.data[f].BuildNeighbourWires(tess, f, table), 0u);
    }
    const RkFaceTessData& square = tess.faceRecords.data[0];
    const RkFaceTessData& triangle = tess.faceRecords.data[1];
    // The stretch shared with face 1, then the stretch on no face, which
    // closes the loop.
    EXPECT_EQ(square.startWire, 1u);
    // The walk starts at the lowest edge, 0-3, which lies between faces 0 and 1. From 3 it goes on
    // along the open edges 3-6, 6-9 and 9-0. Neither stretch closes on itself, so only the last
    // word carries 0x8000.
    EXPECT_EQ(Values(square.wireSizes), (Words{2, 4 | 0x8000}));
    EXPECT_EQ(triangle.startWire, 7u);
    // The direction comes from the table, not from the triangle: the corners are 0, 12, 3 but the
    // wires run 0, 3 and then 3, 12, 0.
    EXPECT_EQ(Values(triangle.wireSizes), (Words{2, 3 | 0x8000}));
    EXPECT_EQ(Values(tess.wireIndices), (Entries{12, 0, 3, 3, 6, 9, 0, 0, 3, 3, 12, 0}));
    EXPECT_TRUE(tess.ValidateIndices(tess.triangulatedIndices, false));
    // The sizes are compared again because validation runs on the same data; wires dropped or
    // altered by it would show here.
    EXPECT_EQ(Values(square.wireSizes), (Words{2, 4 | 0x8000})) << "valid wires";
}

// With every second side open, all edges have the same pair of faces, so a chain runs until it
// meets its start. The first point is repeated at the end: four sides give 5 points, a triangle
// gives 4.
TEST(NeighbourWires, AFaceOnNoOtherFaceGetsOneClosedWirePerLoop) {
    const struct {
        const char* what;
        std::vector<Entries> triangles;
        Words sizes;
        Entries wires;
    } cases[] = {
        {"a square", {{0, 3, 6}, {0, 6, 9}}, {5 | 0x8000}, {0, 3, 6, 9, 0}},
        {"two apart", {{0, 3, 6}, {9, 12, 15}}, {4 | 0x8000, 4 | 0x8000}, {0, 3, 6, 0, 9, 12, 15, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rk3DTessData tess;
        facetest::AddPointsAndNormals(tess, 6);
        facetest::AddFace(tess, Triangles(c.triangles, 0));
        RkTessConversionBuffer table;
        BuildAll(tess, table);
        EXPECT_EQ(Values(tess.faceRecords.data[0].wireSizes), c.sizes);
        EXPECT_EQ(Values(tess.wireIndices), c.wires);
    }
}

TEST(NeighbourWires, AFaceWithoutTrianglesChangesNothing) {
    Rk3DTessData tess;
    facetest::AddPointsAndNormals(tess, 3);
    // One fan of two vertices, which yields no triangle. The wire word and the start are preset to
    // values that any rebuild would replace.
    FaceRow fan{0x0004, {1, 2}, {0, 0, 0, 3}};
    fan.wires = {7};
    fan.startWire = 4;
    facetest::AddFace(tess, fan);
    RkTessConversionBuffer table;
    RkTessEdge edge;
    edge.first = 0;
    edge.second = 3;
    // The record names face 0, so selecting from the table would find an edge. The face must
    // therefore be skipped for having no triangles, not for having no edges.
    edge.firstFace = 0;
    table.EditEdges().Append(edge);
    BuildAll(tess, table);
    EXPECT_EQ(Table(table), (std::vector<Edge>{{0, 3, 0, kNone}}));
    EXPECT_EQ(Values(tess.faceRecords.data[0].wireSizes), Words{7});
    EXPECT_EQ(tess.faceRecords.data[0].startWire, 4u);
    EXPECT_EQ(tess.wireIndices.size, 0u);
}

TEST(NeighbourWires, ALongRunIsCutIntoWiresAWordCanCount) {
    // A fan of 0x4001 vertices: its border is one closed run of 0x4002
    // points, longer than a wire word counts.
    const std::uint32_t n = 0x4001;
    Rk3DTessData tess;
    facetest::AddPointsAndNormals(tess, n);
    // The fan's spokes are inner edges, so the border has as many edges as the fan has vertices,
    // 0x4001, and the closing point makes 0x4002 points.
    FaceRow fan{0x0004, {1, n}, {}};
    for (std::uint32_t k = 0; k < n; ++k) {
        fan.entries.push_back(0);
        fan.entries.push_back(3 * k);
    }
    facetest::AddFace(tess, fan);
    RkTessConversionBuffer table;
    BuildAll(tess, table);
    // The first wire's 0x3FFF points cover 0x3FFE edges. The 3 edges left need 4 points, and as
    // the point at the cut is stored twice the total is one more than the run itself has.
    EXPECT_EQ(Values(tess.faceRecords.data[0].wireSizes), (Words{0x3FFF, 4 | 0x8000}))
        << "no flag bit set by a count";
    // Fatal on a mismatch, because the next lines index up to the last element.
    ASSERT_EQ(tess.wireIndices.size, 0x3FFFu + 4u);
    // The second wire starts at the first one's last point.
    EXPECT_EQ(tess.wireIndices.data[0x3FFE], tess.wireIndices.data[0x3FFF]);
    EXPECT_EQ(tess.wireIndices.data[0], tess.wireIndices.data[0x3FFF + 3]) << "closed";
    EXPECT_TRUE(tess.ValidateIndices(tess.triangulatedIndices, false));
    EXPECT_EQ(tess.faceRecords.data[0].wireSizes.size, 2u) << "the wires agree with the indices";
}

TEST(NextEdgeChain, ChainsRunBetweenOnePairOfFaces) {
    // The square 0, 3, 6, 9 round face 1; its sides border faces 2, 2, 3, 3.
    RkTessConversionBuffer set;
    // The faces are swapped in two of the records to show that a pair counts the same either way
    // round. The edge 20-21 touches neither face 1 nor the square and must stay out of the
    // selection.
    const Edge edges[] = {{0, 3, 1, 2}, {3, 6, 2, 1}, {6, 9, 1, 3}, {0, 9, 3, 1}, {20, 21, 4, 5}};
    for (const Edge& e : edges) {
        RkTessEdge edge;
        std::tie(edge.first, edge.second, edge.firstFace, edge.secondFace) = e;
        set.EditEdges().Append(edge);
    }
    EXPECT_EQ(set.SelectFaceEdges(4, 1), 4u);
    RkgArray<std::uint32_t> points;
    std::uint32_t added = 0;
    std::uint32_t cursor = kNone;
    // Starts as true, so the check after the first call proves that the call writes the flag.
    bool closed = true;
    ASSERT_EQ(NextEdgeChain(set, points, added, cursor, closed), 0);
    EXPECT_EQ(added, 3u);
    EXPECT_FALSE(closed);
    EXPECT_EQ(cursor, 6u);
    // Continues from cursor 6 over 9 to 0, taking the edge 0-9 from its high end. The square is
    // complete now, but this chain began at 6, so it ends open with the cursor on 0.
    ASSERT_EQ(NextEdgeChain(set, points, added, cursor, closed), 0);
    EXPECT_EQ(added, 3u);
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(Values(points), (Entries{0, 3, 6, 6, 9, 0}));
    EXPECT_EQ(NextEdgeChain(set, points, added, cursor, closed), -1);
    EXPECT_EQ(added, 0u);

    // One pair of faces all round: one closed chain.
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Changing the records calls for a new selection, which also frees the edges the earlier
        // chains took.
        set.EditEdges().data[i].firstFace = 1;
        set.EditEdges().data[i].secondFace = 2;
    }
    EXPECT_EQ(set.SelectFaceEdges(0, 2), 4u);
    // Chains append to `points`, so it is emptied to compare this one alone.
    points.size = 0;
    cursor = kNone;
    ASSERT_EQ(NextEdgeChain(set, points, added, cursor, closed), 0);
    EXPECT_TRUE(closed);
    // A closed chain leaves no point to continue from, so the cursor is cleared.
    EXPECT_EQ(cursor, kNone);
    EXPECT_EQ(Values(points), (Entries{0, 3, 6, 9, 0}));
    EXPECT_EQ(NextEdgeChain(set, points, added, cursor, closed), -1);

    RkTessEdge a;
    RkTessEdge b;
    a.first = 0x80000000u;  // negative as a signed word
    b.first = 1;
    // Compared as unsigned words, 0x80000000 would come after 1 and the result would have the
    // opposite sign.
    EXPECT_EQ(CompareTessEdges(a, b), -1);
    EXPECT_EQ(CompareTessEdges(b, b), 0);
}
