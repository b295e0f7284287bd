// Wires of stored faces built from their triangles: border loops, corners,
// neighbours, entity pieces, and the outline edges of the closedness test.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "FaceRecordBuilder.h"
#include "StoredFixtures.h"
#include "StoredLayoutCheck.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/RkTessConversionBuffer.h"

namespace {

using facetest::FaceRow;
using storedtest::Values;
using Triangle = std::array<std::uint32_t, 3>;
using Words = std::vector<std::uint16_t>;
using Indices = std::vector<std::uint32_t>;
// Bit 15 of a wire size marks the last wire of a loop; the low bits count its points. A closed
// square is 5 | C, four corners plus the repeated start, and the same square cut at its corners is
// 2, 2, 2, 2 | C.
constexpr std::uint16_t C = 0x8000;
// Stands for a missing value in three places: a wire without an edge number, a table edge with no
// second face, and the answer of BuildEntityEdgeWires for a record without entities.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Loose triangles over point indices (float offsets), normal 0 everywhere.
FaceRow TrianglesRow(const std::vector<Triangle>& triangles, std::uint32_t start = 0) {
    // A list of loose triangles is described by one size, the triangle count, while fans and
    // strips give a vertex count for each entity. Two triangles give sizes {2} and twelve entries.
    FaceRow row;
    row.kinds = FaceTessTriangle;
    row.sizes = {static_cast<std::uint32_t>(triangles.size())};
    for (const Triangle& t : triangles) {
        for (const std::uint32_t p : t) {
            // Each corner is a pair with the normal first and the point second. Swapping the two
            // pushes would turn point offsets into normal offsets.
            row.entries.push_back(0);
            row.entries.push_back(p);
        }
    }
    row.start = start;
    return row;
}

// Owns a stored tessellation in which all faces share one coordinate array and one normal. Point i
// lies at float index 3 * i, so the tests name the points 0, 3, 6 and so on.
struct Mesh {
    RkStoredSCalcTessData tess;

    explicit Mesh(const std::vector<std::array<float, 3>>& points) {
        for (const auto& p : points) {
            tess.coordinates.Append(p[0]);
            tess.coordinates.Append(p[1]);
            tess.coordinates.Append(p[2]);
        }
        // The single normal sits at index 0, which is the normal index TrianglesRow writes for
        // each corner.
        tess.normals.Append(0.0f);
        tess.normals.Append(0.0f);
        tess.normals.Append(1.0f);
    }
    RkAnySolidFaceTessData& Add(const std::vector<Triangle>& triangles) {
        // The face's start is the length of the shared index array before the append, so faces lie
        // one behind the other. After a face of two triangles the next one starts at 12.
        const std::uint32_t f =
            facetest::AddStoredFace(tess, TrianglesRow(triangles, tess.triangulatedIndices.size));
        // The reference points into the face array's storage, so take it again through Face after
        // adding more faces.
        return tess.faces.data[f];
    }
    RkAnySolidFaceTessData& Face(std::uint32_t f) { return tess.faces.data[f]; }
};

// Point k of a regular n-gon at index 3 (k + 1), its centre at 0.
std::unique_ptr<Mesh> Polygon(std::uint32_t n) {
    std::vector<std::array<float, 3>> points{{0, 0, 0}};
    for (std::uint32_t k = 0; k < n; ++k) {
        const double a = 2.0 * 3.14159265358979323846 * k / n;
        points.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f});
    }
    auto mesh = std::make_unique<Mesh>(points);
    std::vector<Triangle> fan;
    for (std::uint32_t k = 0; k < n; ++k) {
        // The last triangle wraps round to the first rim point. For n = 8 and k = 7 it is {0, 24,
        // 3}. Without the modulo the rim would stay open and name a point that does not exist.
        fan.push_back({0, 3 * (k + 1), 3 * ((k + 1) % n + 1)});
    }
    mesh->Add(fan);
    return mesh;
}

// The unit square 0, 3, 6, 9 counter-clockwise, as two triangles.
std::unique_ptr<Mesh> Square() {
    auto mesh = std::make_unique<Mesh>(std::vector<std::array<float, 3>>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // Both triangles contain the diagonal 0-6, so it is no border edge and is missing from the
    // expected outlines.
    mesh->Add({Triangle{0, 3, 6}, Triangle{0, 6, 9}});
    return mesh;
}

// Copies the edge table into tuples that gtest can compare and print. The table's order is kept,
// so a comparison also checks how the records are sorted.
std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> Records(
    const RkTessConversionBuffer& table) {
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> out;
    const RkgArray<RkTessEdge>& edges = table.Edges();
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        out.emplace_back(edges.data[i].first, edges.data[i].second, edges.data[i].firstFace, edges.data[i].secondFace);
    }
    return out;
}

}  // namespace

TEST(StoredFaceWires, BorderLoopsAndCornersOfOneFace) {
    enum class Op { Border, Corners };
    struct Case {
        const char* name;
        Op op;
        // A plain function pointer takes Square and the captureless lambdas alike, and each case
        // builds a mesh of its own, since building wires changes the mesh.
        std::unique_ptr<Mesh> (*make)();
        Words sizes;
        Indices indices;  // empty: not checked
    };
    // ComputeWireEdges cuts a loop where it turns by more than the 30 degrees passed below. The
    // 24-gon turns by 360 / 24 = 15 and stays one wire of 24 + 1 points; the 8-gon turns by 45 and
    // falls into eight wires of two points.
    const Case cases[] = {
        {"square, border loop", Op::Border, Square, {5 | C}, {0, 3, 6, 9, 0}},
        {"square, 30 degree corners", Op::Corners, Square, {2, 2, 2, 2 | C}, {0, 3, 3, 6, 6, 9, 9, 0}},
        {"24-gon turns by 15 degrees", Op::Corners, [] { return Polygon(24); }, {25 | C}, {}},
        {"8-gon turns by 45 degrees", Op::Corners, [] { return Polygon(8); },
         {2, 2, 2, 2, 2, 2, 2, 2 | C}, {}},
        // A side cut into three collinear steps stays one wire.
        {"straight side of three steps", Op::Corners,
         [] {
             auto mesh = std::make_unique<Mesh>(
                 std::vector<std::array<float, 3>>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}});
             // All four triangles meet in point 15, so 15-3, 15-6 and 15-9 are inner edges and
             // drop out. The bottom side 0, 3, 6, 9 has no turn and gives the wire of 4 points.
             mesh->Add({Triangle{15, 0, 3}, Triangle{15, 3, 6}, Triangle{15, 6, 9}, Triangle{15, 9, 12}});
             return mesh;
         },
         {4, 2, 2, 2 | C}, {0, 3, 6, 9, 9, 12, 12, 15, 15, 0}},
        {"outer loop and hole", Op::Border,
         [] {
             auto mesh = std::make_unique<Mesh>(std::vector<std::array<float, 3>>{
                 {0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}});
             // Outer corners 0..9, inner 12..21; each side of the ring is a quad.
             std::vector<Triangle> ring;
             for (std::uint32_t k = 0; k < 4; ++k) {
                 // For k = 3 the modulo leads back to the first corners: o0 = 9, o1 = 0, i0 = 21,
                 // i1 = 12. That closes the ring, so that just the outer and the inner square
                 // remain as border.
                 const std::uint32_t o0 = 3 * k, o1 = 3 * ((k + 1) % 4), i0 = 12 + 3 * k, i1 = 12 + 3 * ((k + 1) % 4);
                 ring.push_back({o0, o1, i1});
                 // This triangle passes the hole's side from i1 to i0, for k = 0 from 15 to 12,
                 // yet the expected hole wire starts 12, 15. The direction of a border wire
                 // therefore need not follow the triangles.
                 ring.push_back({o0, i1, i0});
             }
             mesh->Add(ring);
             return mesh;
         },
         {5 | C, 5 | C}, {0, 3, 6, 9, 0, 12, 15, 18, 21, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Mesh> made = c.make();
        Mesh& mesh = *made;
        RkAnySolidFaceTessData& face = mesh.Face(0);
        RkgArray<RkFaceEdgePair> pairs;
        if (c.op == Op::Border) {
            ASSERT_EQ(face.BuildBorderWires(mesh.tess), 0);
        } else {
            // The 0 before pairs switches off the collecting of edges, which is why pairs must
            // still be empty below. The tests that want the edges pass 1.
            ASSERT_EQ(face.ComputeWireEdges(mesh.tess, mesh.tess.coordinates.data, 30.0, 0, pairs), 0u);
        }
        EXPECT_EQ(Values(face.wireSizes), c.sizes);
        // The polygon cases leave the indices empty, because their point is the number and length
        // of the wires.
        if (!c.indices.empty()) {
            EXPECT_EQ(Values(mesh.tess.wireIndices), c.indices);
        }
        // Edge numbers run parallel to the wire sizes, one for each wire. Wires found from
        // triangles belong to no numbered edge, so the entries hold kNone.
        EXPECT_EQ(face.wireEdgeNumbers.size, face.wireSizes.size);
        for (std::uint32_t i = 0; i < face.wireEdgeNumbers.size; ++i) {
            EXPECT_EQ(face.wireEdgeNumbers.data[i], kNone);
        }
        EXPECT_EQ(pairs.size, 0u) << "nothing collected unless asked";
        EXPECT_TRUE(storedtest::StoredLayoutHolds(mesh.tess));
    }
}

TEST(StoredFaceWires, ClosedFacesAndEntityPieces) {
    // A tetrahedron as one face: every outline edge lies on two triangles.
    Mesh closed({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    closed.Add({Triangle{0, 6, 3}, Triangle{0, 3, 9}, Triangle{3, 6, 9}, Triangle{6, 0, 9}});
    // A closed face is no error: the call answers 0 and leaves no wires. A caller has to look at
    // wireSizes to learn whether there is an outline.
    ASSERT_EQ(closed.Face(0).BuildBorderWires(closed.tess), 0);
    EXPECT_EQ(closed.Face(0).wireSizes.size, 0u);
    EXPECT_EQ(closed.tess.wireIndices.size, 0u);
    RkgArray<RkFaceEdgePair> pairs;
    ASSERT_EQ(closed.Face(0).ComputeWireEdges(closed.tess, closed.tess.coordinates.data, 30.0, 1, pairs), 0u);
    // With no border to follow, the outline falls back to the triangles themselves: four closed
    // groups of three wires with two points each.
    EXPECT_EQ(Values(closed.Face(0).wireSizes), (Words{2, 2, 2 | C, 2, 2, 2 | C, 2, 2, 2 | C, 2, 2, 2 | C}))
        << "the entity pieces instead";
    // The tetrahedron has 6 different edges, each on two triangles, so 12 pairs means that shared
    // edges are collected once for each triangle.
    EXPECT_EQ(pairs.size, 12u) << "every outline edge collected";
    EXPECT_TRUE(storedtest::StoredLayoutHolds(closed.tess));

    Mesh one({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    one.Add({Triangle{0, 3, 6}});
    ASSERT_EQ(one.Face(0).BuildEntityEdgeWires(one.tess), 0u);
    EXPECT_EQ(Values(one.Face(0).wireSizes), (Words{2, 2, 2 | C}));
    EXPECT_EQ(Values(one.tess.wireIndices), (Indices{0, 3, 3, 6, 6, 0}));
    EXPECT_TRUE(storedtest::StoredLayoutHolds(one.tess));

    // A fan of 5: first edge, rim, closing edge; a strip of 5: first edge,
    // odd side, crossing edge, even side. Each entity's last piece closes.
    Mesh pieces({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    FaceRow row;
    row.kinds = FaceTessFan | FaceTessStrip;
    // The sizes read as one fan of 5 vertices, then one strip of 5 vertices. The entries follow in
    // the same order, ten for each.
    row.sizes = {1, 5, 1, 5};
    row.entries = {0, 0, 0, 3, 0, 6, 0, 9, 0, 12, 0, 0, 0, 3, 0, 6, 0, 9, 0, 12};
    facetest::AddStoredFace(pieces.tess, row);
    ASSERT_EQ(pieces.Face(0).BuildEntityEdgeWires(pieces.tess), 0u);
    // The fan gives 0-3, the rim 3-6-9-12 and 12-0. The strip gives 0-3, then 3-9 along the odd
    // vertices, 9-12 across, and 12-6-0 back along the even ones, which makes 17 indices in all.
    EXPECT_EQ(Values(pieces.Face(0).wireSizes), (Words{2, 4, 2 | C, 2, 2, 2, 3 | C}));
    EXPECT_EQ(Values(pieces.tess.wireIndices),
              (Indices{0, 3, 3, 6, 9, 12, 12, 0, 0, 3, 3, 9, 9, 12, 12, 6, 0}));
    EXPECT_TRUE(storedtest::StoredLayoutHolds(pieces.tess));

    RkStoredSCalcTessData none;
    none.faces.Append(RkAnySolidFaceTessData());
    // A default record has no entities at all. It is answered with kNone, not with 0, and gets no
    // wires.
    EXPECT_EQ(none.faces.data[0].BuildEntityEdgeWires(none), kNone);
    EXPECT_EQ(none.faces.data[0].wireSizes.size, 0u);
}

TEST(StoredFaceWires, RepeatedPointsInAnOutline) {
    // Point numbers x = 0, y = 3, z = 6 in the rings of degenerate triangles.
    struct Case {
        Triangle ring;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> distinct;  // border search
        std::size_t everyStep;                                          // closedness search
    };
    // The last column fits a walk over the three steps of the ring that leaves out the closing
    // step when the last point equals the first. (0, 3, 0) has the steps 0-3 and 3-0, so 2, while
    // (0, 0, 6) keeps its inner step 0-0 and counts 3.
    const Case cases[] = {
        {{0, 0, 6}, {{0, 6}}, 3},          // (x, x, z): one edge
        {{0, 3, 3}, {{0, 3}, {0, 3}}, 3},  // (x, y, y)
        {{0, 3, 0}, {{0, 3}, {0, 3}}, 2},  // (x, y, x)
        {{0, 0, 0}, {}, 2},                // (x, x, x)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ring[0] << "," << c.ring[1] << "," << c.ring[2]);
        Mesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        mesh.Add({c.ring});
        RkgArray<RkFaceEdgePair> pairs;
        (void)mesh.Face(0).ComputeWireEdges(mesh.tess, mesh.tess.coordinates.data, 30.0, 1, pairs);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
        for (std::uint32_t i = 0; i < pairs.size; ++i) {
            got.emplace_back(pairs.data[i].low, pairs.data[i].high);
        }
        // The order and the repeats matter here: {0, 3} must come twice for (0, 3, 3), but {0, 6}
        // once for (0, 0, 6).
        EXPECT_EQ(got, c.distinct);
        RkgArray<RkFaceEdgePair> steps;
        mesh.Face(0).CollectEntityEdges(mesh.tess, 7, steps);
        EXPECT_EQ(steps.size, c.everyStep);
        for (std::uint32_t i = 0; i < steps.size; ++i) {
            // Less or equal, because a step between two equal points gives a pair whose low and
            // high are the same.
            EXPECT_LE(steps.data[i].low, steps.data[i].high);
        }
    }
}

TEST(StoredFaceWires, NeighbourTableAndWires) {
    // Face 0 is the square 0, 3, 6, 9; faces 1 to 4 each hold one triangle on
    // one of its sides; face 5 shares nothing.
    Mesh mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, -1, 0}, {2, 0.5f, 0}, {0.5f, 2, 0}, {-1, 0.5f, 0},
               {5, 5, 0}, {6, 5, 0}, {5, 6, 0}});
    mesh.Add({Triangle{0, 3, 6}, Triangle{0, 6, 9}});
    mesh.Add({Triangle{0, 12, 3}});
    mesh.Add({Triangle{3, 15, 6}});
    mesh.Add({Triangle{6, 18, 9}});
    mesh.Add({Triangle{9, 21, 0}});
    mesh.Add({Triangle{24, 27, 30}});
    RkTessConversionBuffer table;
    // The border edges of all faces go into the table before any wires are built, because a side's
    // neighbour is known only after both of its faces have been entered.
    for (std::uint32_t f = 0; f < mesh.tess.faces.size; ++f) {
        ASSERT_EQ(mesh.Face(f).CollectBorderEdges(mesh.tess, f, table), 0);
    }
    const auto records = Records(table);
    using R = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
    // Edges are sorted by their lower and then their higher point, whatever the direction in the
    // triangle: the side 9-0 appears as (0, 9). The inner diagonal 0-6 is absent.
    const std::vector<R> expected{
        {0, 3, 0, 1},     {0, 9, 0, 4},     {0, 12, 1, kNone}, {0, 21, 4, kNone},  {3, 6, 0, 2},
        {3, 12, 1, kNone}, {3, 15, 2, kNone}, {6, 9, 0, 3},     {6, 15, 2, kNone}, {6, 18, 3, kNone},
        {9, 18, 3, kNone}, {9, 21, 4, kNone}, {24, 27, 5, kNone}, {24, 30, 5, kNone}, {27, 30, 5, kNone}};
    EXPECT_EQ(records, expected);

    ASSERT_EQ(mesh.Face(0).BuildNeighbourWires(mesh.tess, 0, table), 0);
    // The outline is cut where the neighbouring face changes. Each side of the square meets
    // another face, so it becomes a wire of its own, and the last one carries the closing bit.
    EXPECT_EQ(Values(mesh.Face(0).wireSizes), (Words{2, 2, 2, 2 | C}));
    EXPECT_EQ(Values(mesh.tess.wireIndices), (Indices{0, 3, 3, 6, 6, 9, 9, 0}));
    EXPECT_EQ(Values(mesh.Face(0).wireEdgeNumbers), (Indices{kNone, kNone, kNone, kNone}));
    // Face 5 borders no face: one closed wire.
    ASSERT_EQ(mesh.Face(5).BuildNeighbourWires(mesh.tess, 5, table), 0);
    EXPECT_EQ(Values(mesh.Face(5).wireSizes), (Words{4 | C}));
    // The wires of face 5 are appended after the 4 * 2 indices that face 0 has already placed in
    // the shared array.
    EXPECT_EQ(mesh.Face(5).startWire, 8u);
    EXPECT_EQ(mesh.Face(5).wireEdgeNumbers.size, 1u);
}

TEST(StoredFaceWires, AFaceWithoutTrianglesChangesNothing) {
    // A fan of two vertices and no other entity.
    RkStoredSCalcTessData tess;
    facetest::AddStoredPointsAndNormals(tess, 4);
    FaceRow row;
    row.kinds = FaceTessFan;
    row.sizes = {1, 2};
    row.entries = {0, 0, 0, 3};
    facetest::AddStoredFace(tess, row);
    // The index 9 and the start 77 below are markers. They show that a face without triangles
    // neither appends to the shared wire array nor resets its own start.
    tess.wireIndices.Append(9u);
    RkAnySolidFaceTessData& face = tess.faces.data[0];
    face.startWire = 77;
    RkTessConversionBuffer table;
    RkgArray<RkFaceEdgePair> pairs;
    // Two vertices span no triangle, yet all four calls report success. Having nothing to outline
    // is not a failure here.
    EXPECT_EQ(face.CollectBorderEdges(tess, 0, table), 0);
    EXPECT_EQ(face.BuildNeighbourWires(tess, 0, table), 0);
    EXPECT_EQ(face.BuildBorderWires(tess), 0);
    EXPECT_EQ(face.ComputeWireEdges(tess, tess.coordinates.data, 30.0, 1, pairs), 0u);
    EXPECT_EQ(table.Edges().size, 0u);
    EXPECT_EQ(pairs.size, 0u);
    EXPECT_EQ(face.wireSizes.size, 0u);
    EXPECT_EQ(face.startWire, 77u);
    EXPECT_EQ(Values(tess.wireIndices), (Indices{9}));
}

TEST(StoredFaceWires, NeighbourWiresEqualThoseOfPrcRecords) {
    // The PRC form is held against a face-by-face model elsewhere; the
    // stored form must give the same table and wires on the same faces.
    std::mt19937 rng(5601);
    for (int round = 0; round < 60; ++round) {
        // Yields 0 to n - 1, so n must be at least 1, as n - 1 would wrap round for 0. The seed
        // fixes the generator, but the standard leaves the distribution's algorithm to the
        // library, so the meshes may differ between platforms.
        const auto pick = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng); };
        const std::uint32_t points = 4 + pick(20);
        const std::uint32_t faceCount = 1 + pick(10);
        Rk3DTessData prc;
        RkStoredSCalcTessData stored;
        facetest::AddPointsAndNormals(prc, points);
        facetest::AddStoredPointsAndNormals(stored, points);
        std::uint32_t start = 0;
        for (std::uint32_t f = 0; f < faceCount; ++f) {
            std::vector<Triangle> triangles;
            const std::uint32_t count = 1 + pick(6);
            for (std::uint32_t t = 0; t < count; ++t) {
                // The three picks are independent, so a triangle may repeat a point and one edge
                // may belong to several faces. Both forms have to treat such cases alike.
                triangles.push_back({3 * pick(points), 3 * pick(points), 3 * pick(points)});
            }
            const FaceRow row = TrianglesRow(triangles, start);
            // Advances by two entries for each corner, that is 6 for each triangle, so the next
            // row starts where this one ends in both forms.
            start += static_cast<std::uint32_t>(row.entries.size());
            facetest::AddFace(prc, row);
            facetest::AddStoredFace(stored, row);
        }
        RkTessConversionBuffer prcTable;
        RkTessConversionBuffer storedTable;
        for (std::uint32_t f = 0; f < faceCount; ++f) {
            prc.faceRecords.data[f].CollectBorderEdges(prc, f, prcTable);
            stored.faces.data[f].CollectBorderEdges(stored, f, storedTable);
        }
        // The tables are compared first, since the wires are derived from them; a difference here
        // would otherwise surface only as a puzzling wire.
        ASSERT_EQ(Records(storedTable), Records(prcTable)) << "round " << round;
        for (std::uint32_t f = 0; f < faceCount; ++f) {
            prc.faceRecords.data[f].BuildNeighbourWires(prc, f, prcTable);
            stored.faces.data[f].BuildNeighbourWires(stored, f, storedTable);
            ASSERT_EQ(Values(stored.faces.data[f].wireSizes), Values(prc.faceRecords.data[f].wireSizes));
            // Equal starts require that both forms append their wires face by face in the same
            // order, as this loop does.
            ASSERT_EQ(stored.faces.data[f].startWire, prc.faceRecords.data[f].startWire);
            ASSERT_EQ(stored.faces.data[f].wireEdgeNumbers.size, stored.faces.data[f].wireSizes.size);
        }
        ASSERT_EQ(Values(stored.wireIndices), Values(prc.wireIndices)) << "round " << round;
        ASSERT_TRUE(storedtest::StoredLayoutHolds(stored));
    }
}
