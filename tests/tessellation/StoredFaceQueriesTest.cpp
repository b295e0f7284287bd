// Outline sides and wires of stored face entities as points, and the
// geometric queries on stored faces: normals, the triangle and frame at a
// point, line and segment hits, with and without a placing matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "FaceRecordBuilder.h"
#include "StoredFixtures.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

using facetest::FaceRow;
using storedtest::Values;
using Ids = std::vector<int>;

// How an entity's entries lie: a normal per vertex or one for the entity,
// with T texture indices per vertex.
struct Layout {
    const char* name;
    // The kind Entity receives for each of the three shapes; a test picks one of them and passes
    // the same Layout along, so the kind and the entry order always agree.
    std::uint16_t triangle, fan, strip;
    bool single;
    // Texture slots written ahead of each point index, and the value copied into
    // FaceRow::textures. Entries and the record must agree on it, or a reader would step through
    // the entries with the wrong stride.
    std::uint16_t textures;
};

const Layout kLayouts[] = {
    {"normal per vertex", FaceTessTriangle, FaceTessFan, FaceTessStrip, false, 0},
    {"single normal", FaceTessTriangleOneNormal, FaceTessFanOneNormal, FaceTessStripOneNormal, true, 0},
    {"textured, normal per vertex", FaceTessTriangleTextured, FaceTessFanTextured, FaceTessStripTextured, false, 2},
    {"textured, single normal", FaceTessTriangleOneNormalTextured, FaceTessFanOneNormalTextured,
     FaceTessStripOneNormalTextured, true, 1},
};

// One entity's entries; texture and normal slots hold 99 (never a point).
std::vector<std::uint32_t> Entries(const Layout& layout, const std::vector<std::uint32_t>& points) {
    // For points {3, 6} a layout with a single normal and one texture gives 99, 99, 3, 99, 6: one
    // leading normal, then texture and point per vertex. With a normal per vertex and two textures
    // it gives 99, 99, 99, 3, 99, 99, 99, 6. The point index is the last slot of its vertex in
    // both.
    std::vector<std::uint32_t> out;
    if (layout.single) {
        out.push_back(99);
    }
    for (const std::uint32_t p : points) {
        if (!layout.single) {
            out.push_back(99);
        }
        for (std::uint16_t t = 0; t < layout.textures; ++t) {
            out.push_back(99);
        }
        out.push_back(p);
    }
    return out;
}

// Point i (index 3i) is (i, 100 + i, 200 + i): an output x names the point.
// Vertex k of every entity below is point k + 1, so point 0 is never used.
struct Fixture {
    // Twelve points make 36 floats, so the filler 99 from Entries lies past the coordinates. A
    // query that mistakes a normal or texture slot for a point can't return a plausible vertex.
    RkStoredSCalcTessData tess;
    explicit Fixture(std::uint32_t points = 12) {
        for (std::uint32_t i = 0; i < points; ++i) {
            tess.coordinates.Append(static_cast<float>(i));
            tess.coordinates.Append(static_cast<float>(100 + i));
            tess.coordinates.Append(static_cast<float>(200 + i));
        }
    }
    // Appends one face with a single entity and returns a reference to the array's own element,
    // not a copy. The default 12 points cover up to 11 vertices, because vertex k uses point k +
    // 1.
    const RkAnySolidFaceTessData& Entity(std::uint16_t kind, const Layout& layout, std::uint32_t vertices) {
        FaceRow row;
        row.kinds = kind;
        row.textures = layout.textures;
        std::vector<std::uint32_t> points;
        for (std::uint32_t k = 0; k < vertices; ++k) {
            points.push_back(3 * (k + 1));
        }
        // A kind with none of these bits set gets a second size holding its vertex count, as fans
        // and strips need. A loose triangle has three corners by definition, so its sizes hold
        // just the number of triangles.
        const bool shaped = (kind & 0x2222) == 0;
        // The first size is the entity count, the second the vertex count with the single-normal
        // flag merged into the same word. A fan of 5 gives {1, 5} with a normal per vertex and {1,
        // 5 | FaceTessSingleNormal} with one normal.
        row.sizes = shaped ? std::vector<std::uint32_t>{1, vertices | (layout.single ? FaceTessSingleNormal : 0u)}
                           : std::vector<std::uint32_t>{1};
        row.entries = Entries(layout, points);
        // Taken before AddStoredFace, while the size still marks the end of the earlier entries. A
        // second entity in the same fixture then starts after the first one's entries rather than
        // at 0.
        row.start = tess.triangulatedIndices.size;
        facetest::AddStoredFace(tess, row);
        return tess.faces.data[tess.faces.size - 1];
    }
};

// Vertex numbers of the points appended (point k + 1 is vertex k).
Ids Vertices(const RkgArray<float>& out, std::uint32_t from = 0) {
    // Reads just the x of each triple, since x is the point's number: x = 4 is point 4, hence
    // vertex 3. With from = 1 one leading float that belongs to no point is skipped.
    Ids ids;
    // The bound i + 2 keeps the whole triple inside the array, so an incomplete one at the end is
    // left out.
    for (std::uint32_t i = from; i + 2 < out.size; i += 3) {
        ids.push_back(static_cast<int>(out.data[i]) - 1);
    }
    return ids;
}

RkMatrix Translation(double x, double y, double z) {
    // The offset stands in the last four values, so a point multiplies from the left as a row: x =
    // 0.75 with an offset of 10 becomes 10.75.
    const double v[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    return RkMatrix(v);
}

// (x, y, z) -> (x, -z, y).
RkMatrix QuarterTurnAboutX() {
    // Same row convention as Translation. The z axis (0, 0, 1) goes to (0, -1, 0), the result the
    // normal tests expect, and a layer at z = 5 ends up at y = -5.
    const double v[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    return RkMatrix(v);
}

// A stored tessellation of given points and loose triangles (normal 0).
struct Mesh {
    RkStoredSCalcTessData tess;
    // Triangles name points by number, and the entries store 3 times that number. Triangle (0, 2,
    // 3) becomes 0, 0, 0, 6, 0, 9: normal index 0 ahead of each corner. All triangles go into one
    // face, where each is an entity of its own, addressed by its position in the list.
    Mesh(const std::vector<Point3>& points, const std::vector<std::vector<std::uint32_t>>& triangles) {
        for (const Point3& p : points) {
            tess.coordinates.Append(static_cast<float>(p.x));
            tess.coordinates.Append(static_cast<float>(p.y));
            tess.coordinates.Append(static_cast<float>(p.z));
        }
        // Appends the one normal (0, 0, 1), whatever plane the triangles lie in. It matches the
        // meshes here because they are flat in z and wound counterclockwise.
        for (int i = 0; i < 3; ++i) {
            tess.normals.Append(i == 2 ? 1.0f : 0.0f);
        }
        FaceRow row;
        row.kinds = FaceTessTriangle;
        row.sizes = {static_cast<std::uint32_t>(triangles.size())};
        for (const auto& t : triangles) {
            for (const std::uint32_t v : t) {
                row.entries.push_back(0);
                row.entries.push_back(3 * v);
            }
        }
        facetest::AddStoredFace(tess, row);
    }
    const RkAnySolidFaceTessData& Face() const { return tess.faces.data[0]; }
    const float* P() const { return tess.coordinates.data; }
    const std::uint32_t* I() const { return tess.triangulatedIndices.data; }
};

// The unit square at z = 0 as (0, 1, 2) and (0, 2, 3).
Mesh Square() { return Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}); }

// Exact, component by component.
void ExpectSame(const Point3& a, const Point3& b) {
    // For values that are stored, untouched or turned by whole-number matrices. Equality also
    // accepts -0 for 0, which a turn can produce.
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

void ExpectNear(const Point3& a, const Point3& b) {
    // For computed results such as hits and directions, where rounding in the last digits is
    // expected.
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

}  // namespace

// Runs each case under all four layouts. The expected vertices don't depend on the layout, so a
// wrong stride or a miscounted leading normal shows up as a difference between layouts.
TEST(StoredFaceOutlines, SidesAndOutlinesInEveryLayout) {
    struct Case {
        const char* shape;
        int kindOf;  // 0 triangle, 1 fan, 2 strip
        std::uint32_t vertices;
        std::int32_t side;  // -1: the closed outline
        bool ok;
        // Expected vertex numbers in the order they are appended; empty where the call is refused.
        Ids points;
    };
    // Consecutive strip vertices lie on opposite borders, so the outline goes out along the odd
    // ones and back along the even ones. With 5 vertices side 0 is 0, 1, side 1 is 1, 3, side 2
    // the end edge 3, 4 and side 3 the way back 4, 2, 0. With 6 the end edge is 5, 4. A strip
    // answers side 9 like side 3, while a fan and a triangle refuse side 3.
    const Case cases[] = {
        {"triangle", 0, 3, 1, true, {1, 2}},
        {"triangle", 0, 3, 2, true, {2, 0}},
        {"triangle", 0, 3, 3, false, {}},
        {"triangle", 0, 3, -1, true, {0, 1, 2, 0}},
        {"strip 5", 2, 5, 0, true, {0, 1}},
        {"strip 5", 2, 5, 1, true, {1, 3}},
        {"strip 5", 2, 5, 2, true, {3, 4}},
        {"strip 5", 2, 5, 3, true, {4, 2, 0}},
        {"strip 5", 2, 5, 9, true, {4, 2, 0}},
        {"strip 5", 2, 5, -1, true, {0, 1, 3, 4, 2, 0}},
        {"strip 6", 2, 6, 1, true, {1, 3, 5}},
        {"strip 6", 2, 6, 2, true, {5, 4}},
        {"strip 6", 2, 6, 3, true, {4, 2, 0}},
        {"strip 6", 2, 6, -1, true, {0, 1, 3, 5, 4, 2, 0}},
        {"fan 5", 1, 5, 0, true, {0, 1}},
        {"fan 5", 1, 5, 1, true, {1, 2, 3, 4}},
        {"fan 5", 1, 5, 2, true, {4, 0}},
        {"fan 5", 1, 5, 3, false, {}},
        {"fan 5", 1, 5, -1, true, {0, 1, 2, 3, 4, 0}},
        {"fan 2", 1, 2, 0, true, {1}},
        // A side naming a vertex the entity lacks reads nothing.
        {"fan 1", 1, 1, 0, false, {}},
        {"strip 1", 2, 1, 2, false, {}},
        {"strip 1", 2, 1, 0, false, {}},
    };
    for (const Layout& layout : kLayouts) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << layout.name << ", " << c.shape << ", side " << c.side);
            // A new fixture per case makes the entity number 0 of the only face, with its entries
            // starting at 0.
            Fixture fixture;
            const std::uint16_t kind = c.kindOf == 0 ? layout.triangle : c.kindOf == 1 ? layout.fan : layout.strip;
            const RkAnySolidFaceTessData& face = fixture.Entity(kind, layout, c.vertices);
            RkgArray<float> out;
            out.Append(-5.0f);  // never cleared
            const bool ok = face.GetEntityBoundaryPoints(fixture.tess.coordinates.data,
                                                         fixture.tess.triangulatedIndices.data, 0, c.side, out);
            EXPECT_EQ(ok, c.ok);
            EXPECT_EQ(out.data[0], -5.0f);
            // Starts at 1 to step over the -5 placed in front of the points.
            EXPECT_EQ(Vertices(out, 1), c.points);
            // Fewer than four floats means no whole point follows the leading -5. The checks below
            // would then index an empty c.points.
            if (!out.size || out.size < 4) {
                continue;
            }
            // Vertex k is point k + 1, whose y is 100 + k + 1. For a side starting at vertex 2
            // that is 103, and its z is 203. Slot 0 holds the -5, so the first point takes slots 1
            // to 3.
            EXPECT_EQ(out.data[2], 101.0f + c.points[0]) << "y read beside x";
            EXPECT_EQ(out.data[3], 201.0f + c.points[0]) << "z read beside x";
        }
    }
}

// GetEntitySidePoints takes real sides, so -1 is refused here, although GetEntityBoundaryPoints
// reads the same value as the closed outline.
TEST(StoredFaceOutlines, RefusedEntitiesAndSides) {
    Fixture fixture;
    const RkAnySolidFaceTessData& face = fixture.Entity(FaceTessTriangle, kLayouts[0], 3);
    const float* p = fixture.tess.coordinates.data;
    const std::uint32_t* t = fixture.tess.triangulatedIndices.data;
    struct Case {
        std::int32_t entity, side;
    };
    // One entity exists, so entity 1 is the first past the end. The pairs try a bad entity, a bad
    // side and both together.
    for (const Case c : {Case{-1, 0}, Case{0, -1}, Case{1, 0}, Case{-1, -1}}) {
        SCOPED_TRACE(testing::Message() << c.entity << ", " << c.side);
        RkgArray<float> out;
        EXPECT_FALSE(face.GetEntitySidePoints(p, t, c.entity, c.side, out));
        EXPECT_EQ(out.size, 0u);
    }
    RkgArray<float> out;
    // Side -1 asks for the closed outline, but it doesn't rescue a negative entity. Both refusals
    // share one output, which must still be empty after the second.
    EXPECT_FALSE(face.GetEntityBoundaryPoints(p, t, -1, -1, out));
    EXPECT_FALSE(face.GetEntityOutlinePoints(p, t, 1, out));
    EXPECT_EQ(out.size, 0u);
}

// A position counts along the closed outline that side -1 returns. GetOutlineSide tells which side
// that point belongs to and, through its last argument, whether it is a corner where sides meet.
TEST(StoredFaceOutlines, OutlinePositionsToSides) {
    struct Case {
        const char* name;
        std::uint16_t kind;
        std::uint32_t vertices;
        std::vector<std::int32_t> sides;  // for positions 0, 1, ...
        std::vector<bool> corners;
    };
    // Strip 6 has the outline 0, 1, 3, 5, 4, 2, 0. Corners are positions 0, 1, 3, 4 and the
    // closing 6, that is vertices 0, 1, 5, 4 and 0 again; position 7 is past the end and gives -1.
    // The fan's closing position 5 answers side 1 and no corner, unlike the strip's. A triangle
    // returns the position itself, even beyond its three sides.
    const Case cases[] = {
        {"strip 6", FaceTessStrip, 6, {0, 1, 1, 2, 3, 3, 3, -1}, {true, true, false, true, true, false, true, false}},
        {"fan 5", FaceTessFan, 5, {0, 1, 1, 1, 2, 1}, {true, true, false, false, true, false}},
        {"fan 2", FaceTessFan, 2, {0, 0, -1}, {false, false, false}},
        {"triangle", FaceTessTriangle, 3, {0, 1, 2, 3, 4, 5, 6, 7}, std::vector<bool>(8, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        const RkAnySolidFaceTessData& face = fixture.Entity(c.kind, kLayouts[0], c.vertices);
        for (std::size_t position = 0; position < c.sides.size(); ++position) {
            SCOPED_TRACE(position);
            // Starts as the opposite of the expected value, so a call that leaves the flag
            // unwritten fails the check.
            bool corner = !c.corners[position];
            EXPECT_EQ(face.GetOutlineSide(fixture.tess.triangulatedIndices.data, 0, static_cast<std::int32_t>(position),
                                          corner),
                      c.sides[position]);
            EXPECT_EQ(corner, c.corners[position]);
        }
    }
    // A textured fan whose rim comes back to its first point has one side.
    Fixture fixture;
    const Layout& textured = kLayouts[2];
    FaceRow row;
    row.kinds = FaceTessFanTextured;
    row.textures = textured.textures;
    row.sizes = {1, 5};
    // Index 6 stands for both the first and the last rim point, so the rim closes on itself and
    // the two spokes to the centre coincide. The comparison has to reach the point slots past a
    // normal and two textures per vertex.
    row.entries = Entries(textured, {3, 6, 9, 12, 6});
    facetest::AddStoredFace(fixture.tess, row);
    const RkAnySolidFaceTessData& fan = fixture.tess.faces.data[0];
    bool corner = true;
    for (std::int32_t position = 0; position < 5; ++position) {
        EXPECT_EQ(fan.GetOutlineSide(fixture.tess.triangulatedIndices.data, 0, position, corner), 0);
        EXPECT_FALSE(corner);
    }
    // The closed fan has positions 0 to 4 for its five vertices. Position 5, which the open fan of
    // 5 above still answers, gives -1 here.
    EXPECT_EQ(fan.GetOutlineSide(fixture.tess.triangulatedIndices.data, 0, 5, corner), -1);
    EXPECT_EQ(fan.GetOutlineSide(fixture.tess.triangulatedIndices.data, 1, 0, corner), -1) << "no such entity";
}

TEST(StoredFaceOutlines, WirePointsByLoopAndEdge) {
    // Wires of 2, 3 | closing, 4 | closing over points 1..9, from entry 2.
    Fixture fixture;
    // The two leading 77s lie before startWire and past the 36 coordinates, so a reader that
    // ignores the start would go wrong visibly.
    const std::uint32_t wires[] = {77, 77, 3, 6, 9, 12, 15, 18, 21, 24, 27};
    for (const std::uint32_t w : wires) {
        fixture.tess.wireIndices.Append(w);
    }
    // Made on its own and not added to the tessellation, because GetWirePoints receives both
    // arrays as pointers and needs just the record's sizes and start.
    RkAnySolidFaceTessData face;
    // Each size is the number of points of one edge, and the 0x8000 bit marks the last edge of a
    // loop. Loop 0 therefore has edges of 2 and 3 points, loop 1 a single edge of 4.
    storedtest::Fill(face.wireSizes, {std::uint16_t{2}, std::uint16_t{3 | 0x8000}, std::uint16_t{4 | 0x8000}});
    face.startWire = 2;
    struct Case {
        std::int32_t loop, edge;
        bool ok;
        Ids points;
    };
    // Loop 0, edge 1 skips the start of 2 and the 2 points of edge 0, then reads 9, 12, 15: points
    // 3 to 5, vertices 2 to 4. Edge -1 takes a whole loop and loop -1 all the wires. Edge 2 of
    // loop 0 is refused rather than running on into loop 1.
    const Case cases[] = {
        {-1, 0, true, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {0, 0, true, {0, 1}},
        {0, 1, true, {2, 3, 4}},
        {0, 2, false, {}},
        {0, -1, true, {0, 1, 2, 3, 4}},
        {1, -1, true, {5, 6, 7, 8}},
        {1, 0, true, {5, 6, 7, 8}},
        {2, -1, false, {}},
        {2, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " edge " << c.edge);
        RkgArray<float> out;
        EXPECT_EQ(face.GetWirePoints(fixture.tess.coordinates.data, fixture.tess.wireIndices.data, c.loop, c.edge,
                                     out),
                  c.ok);
        EXPECT_EQ(Vertices(out), c.points);
    }
    // The last loop without its closing flag: its points, then false.
    face.wireSizes.data[2] = 4;
    RkgArray<float> out;
    // A false result doesn't mean an empty output here: the four points were appended before the
    // sizes ran out. Callers have to look at the returned value, not the size.
    EXPECT_FALSE(face.GetWirePoints(fixture.tess.coordinates.data, fixture.tess.wireIndices.data, 1, -1, out));
    EXPECT_EQ(Vertices(out), (Ids{5, 6, 7, 8}));
}

// GetEntityPoints takes a face index and finds the arrays itself. The 0x10 flag decides whether
// the next two numbers mean loop and edge of the wires or entity and side of the triangulation.
TEST(StoredFaceOutlines, TessellationSlotsAnswerThroughTheRecord) {
    Fixture fixture;
    fixture.Entity(FaceTessStrip, kLayouts[0], 5);
    RkStoredSCalcTessData& tess = fixture.tess;
    // Indices 3 and 6 are points 1 and 2, so the wire shows up as vertices 0 and 1. The strip's
    // side 2 gives 3 and 4, so the two sources can't be confused.
    tess.wireIndices.Append(3u);
    tess.wireIndices.Append(6u);
    storedtest::Fill(tess.faces.data[0].wireSizes, {std::uint16_t{2 | 0x8000}});
    // Each call gets a new output array, so the vertices returned come from that call alone;
    // success comes back through ok.
    const auto points = [&](std::int32_t face, std::int32_t entity, std::int32_t part, bool& ok) {
        RkgArray<float> out;
        ok = tess.GetEntityPoints(face, entity, part, out);
        return Vertices(out);
    };
    bool ok = false;
    tess.SetFlags(static_cast<std::uint16_t>(tess.GetFlags() & ~0x10));
    EXPECT_EQ(points(0, 0, -1, ok), (Ids{0, 1}));
    EXPECT_TRUE(ok) << "without 0x10: loop 0 of the wires";
    tess.SetFlags(static_cast<std::uint16_t>(tess.GetFlags() | 0x10));
    EXPECT_EQ(points(0, 0, 2, ok), (Ids{3, 4}));
    EXPECT_TRUE(ok) << "with 0x10: side 2 of entity 0";
    // For entity -1 the strip's outline 0, 1, 3, 4, 2, 0 is expected without its leading 0.
    EXPECT_EQ(points(0, -1, -1, ok), (Ids{1, 3, 4, 2, 0}));
    EXPECT_TRUE(ok) << "every entity outline, and true once filled";
    EXPECT_EQ(points(1, 0, 2, ok), Ids{});
    EXPECT_FALSE(ok) << "no face 1";
    // A record naming a point past the coordinates is refused.
    tess.triangulatedIndices.data[tess.triangulatedIndices.size - 1] = 3000;
    EXPECT_EQ(points(0, 0, 2, ok), Ids{});
    EXPECT_FALSE(ok);

    // The raw tessellation holds one face directly instead of an array, so the entries and the
    // record are put in place separately.
    RkStoredSRawTessData raw;
    facetest::Fill(raw.coordinates, Values(fixture.tess.coordinates));
    FaceRow row;
    row.kinds = FaceTessFan;
    row.sizes = {1, 4};
    row.entries = Entries(kLayouts[0], {3, 6, 9, 12});
    facetest::PlaceEntries(raw.triangulatedIndices, row);
    raw.face = facetest::MakeStoredFace(row);
    RkgArray<float> out;
    EXPECT_TRUE(raw.GetEntityPoints(0, 0, 1, out));
    EXPECT_EQ(Vertices(out), (Ids{1, 2, 3}));
    // The queries append, so the array is replaced to keep the points of side 1 out of the next
    // comparison.
    out = RkgArray<float>();
    // Naming entity 0 with part -1 gives the closed outline, with the centre both first and last.
    EXPECT_TRUE(raw.GetEntityPoints(0, 0, -1, out));
    EXPECT_EQ(Vertices(out), (Ids{0, 1, 2, 3, 0}));
}

// GetNormal comes in two forms, one for a given entity and one for the face. Both return 0 on
// success and 0xFFFFFFFF when there is nothing to read, and both raise when the entries point
// outside their arrays.
TEST(StoredFaceQueries, Normals) {
    Mesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    double n[3] = {9, 9, 9};
    ASSERT_EQ(mesh.Face().GetNormal(mesh.tess, 0, n, nullptr), 0u);
    ExpectSame(Point3(n[0], n[1], n[2]), Point3(0, 0, 1));
    const RkMatrix turn = QuarterTurnAboutX();
    ASSERT_EQ(mesh.Face().GetNormal(mesh.tess, 0, n, &turn), 0u);
    ExpectSame(Point3(n[0], n[1], n[2]), Point3(0, -1, 0));
    ASSERT_EQ(mesh.Face().GetNormal(mesh.tess, n, &turn), 0u);
    ExpectSame(Point3(n[0], n[1], n[2]), Point3(0, -1, 0));
    // An entity the face lacks reads nothing.
    n[0] = 9;
    EXPECT_EQ(mesh.Face().GetNormal(mesh.tess, 1, n, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(mesh.Face().GetNormal(mesh.tess, -1, n, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(n[0], 9.0);
    // Entries naming a point or a normal past their arrays raise.
    RkStoredSCalcTessData damaged;
    facetest::Fill(damaged.coordinates, Values(mesh.tess.coordinates));
    facetest::Fill(damaged.normals, Values(mesh.tess.normals));
    // The third corner names float 9, while the three points fill just 0 to 8: the first index
    // past the end.
    facetest::Fill(damaged.triangulatedIndices, std::vector<std::uint32_t>{0, 0, 0, 3, 0, 9});
    damaged.faces.Append(mesh.Face());
    EXPECT_THROW(damaged.faces.data[0].GetNormal(damaged, 0, n, nullptr), RkStrongAssertFailed);
    // With five entries left, the third corner's point index lies beyond the array, though the
    // record still claims a whole triangle.
    damaged.triangulatedIndices.size = 5;
    EXPECT_THROW(damaged.faces.data[0].GetNormal(damaged, n, nullptr), RkStrongAssertFailed);
    // No coordinates, normals or entries at all, and still a face that claims a triangle. This
    // answers with the failure value, whereas partly filled arrays raise.
    RkStoredSCalcTessData empty;
    empty.faces.Append(mesh.Face());
    EXPECT_EQ(empty.faces.data[0].GetNormal(empty, 0, n, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(empty.faces.data[0].GetNormal(empty, n, nullptr), 0xFFFFFFFFu);

    // A one-normal triangle whose stored normal disagrees with its winding:
    // the stored one without a matrix, the points' one with the identity.
    RkStoredSCalcTessData one;
    facetest::Fill(one.coordinates, Values(mesh.tess.coordinates));
    // Normal index 3 is (0, 0, -1). The points run counterclockwise seen from +z, so their own
    // normal is (0, 0, 1) and the sign tells which source was used.
    facetest::Fill(one.normals, std::vector<float>{0, 0, 0, 0, 0, -1});
    FaceRow row;
    row.kinds = FaceTessTriangleOneNormal;
    row.sizes = {1};
    // One normal index leads, then the three points: 3 is the normal and 0, 3, 6 the corners.
    row.entries = {3, 0, 3, 6};
    facetest::AddStoredFace(one, row);
    ASSERT_EQ(one.faces.data[0].GetNormal(one, n, nullptr), 0u);
    ExpectSame(Point3(n[0], n[1], n[2]), Point3(0, 0, -1));
    one.normals.size = 3;
    EXPECT_THROW(one.faces.data[0].GetNormal(one, n, nullptr), RkStrongAssertFailed) << "normal 3 is gone";
    // Restored before the next call, so that the identity case differs from the first one by its
    // matrix alone.
    one.normals.size = 6;
    const RkMatrix identity;
    ASSERT_EQ(one.faces.data[0].GetNormal(one, n, &identity), 0u);
    ExpectSame(Point3(n[0], n[1], n[2]), Point3(0, 0, 1));

    // A one-normal textured fan, T = 1: with the single-normal flag its
    // points are entries 2, 4, 6; without it 2, 5, 8. The other entries name
    // point 3, off the plane z = 0.
    facetest::Fill(one.coordinates, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5});
    struct Case {
        bool single;
        std::vector<std::uint32_t> entries;
    };
    // The flag changes the stride from 3 to 2 after the leading normal. Reading the flagged row by
    // 3 would take entries 2, 5, 8, which are 0, 9, 9: point 3 twice, so no triangle. Reading the
    // unflagged row by 2 gives 0, 9, 0, equally useless.
    for (const Case& c : {Case{true, {0, 9, 0, 9, 3, 9, 6, 9, 9}}, Case{false, {0, 9, 0, 0, 9, 3, 0, 9, 6, 0, 9, 9}}}) {
        SCOPED_TRACE(c.single);
        RkStoredSCalcTessData fan;
        facetest::Fill(fan.coordinates, Values(one.coordinates));
        facetest::Fill(fan.normals, std::vector<float>{0, 0, 1});
        FaceRow f;
        f.kinds = FaceTessFanOneNormalTextured;
        f.textures = 1;
        f.sizes = {1, 4 | (c.single ? FaceTessSingleNormal : 0u)};
        f.entries = c.entries;
        facetest::AddStoredFace(fan, f);
        ASSERT_EQ(fan.faces.data[0].GetNormal(fan, 0, n, nullptr), 0u);
        ExpectSame(Point3(n[0], n[1], n[2]), Point3(0, 0, 1));
    }
}

// FindTriangleAtPoint and GetPlacementAtPoint share the same lookup question: which triangle holds
// a point. Both must leave their outputs alone when none does.
TEST(StoredFaceQueries, TriangleAndPlacementAtAPoint) {
    const Mesh mesh = Square();
    struct Case {
        Point3 point;
        int triangle;  // -1: none
    };
    // The square's diagonal runs from (0, 0) to (1, 1). Triangle 0 lies below it, where x > y, and
    // triangle 1 above it.
    const Case cases[] = {
        {{0.7, 0.2, 0}, 0}, {{0.2, 0.7, 0}, 1},
        {{0.5, 0.5, 0}, 0},   // on the shared edge: the first triangle
        {{0.7, 0.2, 0.001}, 0},  // off the plane: only the turns count
        {{1.5, 0, 0}, -1},    // on the line of an edge, past its end
        {{-0.5, -0.5, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z);
        // Null corners and a normal of sevens make any write visible when no triangle is found.
        const float* corners[3] = {nullptr, nullptr, nullptr};
        Point3 normal(7, 7, 7);
        const std::uint8_t found = mesh.Face().FindTriangleAtPoint(mesh.P(), mesh.I(), c.point, corners, normal);
        EXPECT_EQ(found, c.triangle >= 0 ? 1 : 0);
        if (c.triangle < 0) {
            EXPECT_EQ(corners[0], nullptr);
            ExpectSame(normal, Point3(7, 7, 7));
            continue;
        }
        // The corners are pointers into the mesh's coordinates, not copies. Triangle 0 has points
        // 0, 1, 2 at offsets 0, 3, 6; triangle 1 has points 0, 2, 3 at offsets 0, 6, 9.
        EXPECT_EQ(corners[0], mesh.P());
        EXPECT_EQ(corners[1], mesh.P() + (c.triangle == 0 ? 3 : 6));
        EXPECT_EQ(corners[2], mesh.P() + (c.triangle == 0 ? 6 : 9));
        ExpectSame(normal, Point3(0, 0, 1));
    }
    // The frame at a point: X along the triangle's first edge, Y in its plane.
    Mesh rotated({{0, 0, 0}, {0, 1, 0}, {-1, 1, 0}}, {{0, 1, 2}});
    RkgAxis2Placement placement;
    ASSERT_EQ(rotated.Face().GetPlacementAtPoint(rotated.tess, Point3(-0.2, 0.5, 0), placement), 0u);
    ExpectNear(placement.GetOrigin(), Point3(-0.2, 0.5, 0));
    ExpectNear(placement.GetXDirection(), Point3(0, 1, 0));
    ExpectNear(placement.GetYDirection(), Point3(-1, 0, 0));
    ExpectNear(placement.GetZDirection(), Point3(0, 0, 1));
    // The point (5, 5, 0) lies in no triangle, so the new placement must keep the origin it was
    // made with.
    RkgAxis2Placement untouched;
    EXPECT_EQ(rotated.Face().GetPlacementAtPoint(rotated.tess, Point3(5, 5, 0), untouched), 0xFFFFFFFFu);
    ExpectNear(untouched.GetOrigin(), Point3(0, 0, 0));
    // Through the tessellations' slots.
    EXPECT_EQ(rotated.tess.GetPlacementAtPoint(Point3(-0.2, 0.5, 0), 0, placement), 0u);
    EXPECT_EQ(rotated.tess.GetPlacementAtPoint(Point3(-0.2, 0.5, 0), 1, placement), 0xFFFFFFFFu);
    EXPECT_EQ(rotated.tess.GetPlacementAtPoint(Point3(-0.2, 0.5, 0), -1, placement), 0xFFFFFFFFu);
    RkStoredSRawTessData raw;
    facetest::Fill(raw.coordinates, Values(rotated.tess.coordinates));
    facetest::Fill(raw.triangulatedIndices, Values(rotated.tess.triangulatedIndices));
    raw.face = rotated.Face();
    RkgAxis2Placement fromRaw;
    // The raw tessellation has one face and answers for it even when asked for index 5, whereas
    // the array form above refuses index 1.
    EXPECT_EQ(raw.GetPlacementAtPoint(Point3(-0.2, 0.5, 0), 5, fromRaw), 0u);
    ExpectNear(fromRaw.GetXDirection(), Point3(0, 1, 0));
    EXPECT_EQ(raw.GetPlacementAtPoint(Point3(3, 3, 0), 0, fromRaw), 0xFFFFFFFFu);
}

// Each case goes through three calls: the nearest hit on the face, the hit on entity 0 and the
// collected hits. The hitting lines all pass through triangle 0, so the three must agree.
TEST(StoredFaceQueries, LineHits) {
    const Mesh mesh = Square();
    const RkMatrix shift = Translation(10, 0, 0);
    // The second row is zero, so y is lost and the matrix can't be inverted. The line then can't
    // be brought into the face's frame, and the answer is no hit.
    const double singular[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const RkMatrix flat(singular);
    struct Case {
        const char* name;
        Point3 origin, direction;
        const RkMatrix* matrix;
        bool hit;
        Point3 at;
    };
    // Origin, direction and hit are in the caller's frame. Under the shift of 10 the line at x =
    // 10.75 meets the square at its own x = 0.75 and the hit is reported at 10.75 again, while a
    // line at x = 0.5 corresponds to -9.5 and misses. The line extends both ways from its origin.
    const Case cases[] = {
        {"straight down", {0.5, 0.25, 3}, {0, 0, -1}, nullptr, true, {0.5, 0.25, 0}},
        {"behind the origin counts", {0.5, 0.25, -3}, {0, 0, -1}, nullptr, true, {0.5, 0.25, 0}},
        {"parallel", {0.5, 0.25, 0}, {1, 0, 0}, nullptr, false, {}},
        {"past an edge's end", {1.5, 0, 1}, {0, 0, -1}, nullptr, false, {}},
        {"outside", {2, 2, 1}, {0, 0, 1}, nullptr, false, {}},
        {"translated face", {10.75, 0.25, 1}, {0, 0, -1}, &shift, true, {10.75, 0.25, 0}},
        {"missed in the caller's frame", {0.5, 0.5, 1}, {0, 0, -1}, &shift, false, {}},
        {"matrix without inverse", {0.5, 0.5, 1}, {0, 0, -1}, &flat, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A miss must leave the sevens in place, so callers can't rely on the output without
        // testing the result.
        Point3 hit(7, 7, 7);
        EXPECT_EQ(mesh.Face().IntersectLine(mesh.P(), mesh.I(), c.origin, c.direction, c.matrix, 1e-6, hit, nullptr),
                  c.hit ? 1 : 0);
        ExpectNear(hit, c.hit ? c.at : Point3(7, 7, 7));
        Point3 entityHit(7, 7, 7);
        EXPECT_EQ(mesh.Face().IntersectLine(0, mesh.P(), mesh.I(), c.origin, c.direction, c.matrix, 1e-6, entityHit,
                                            nullptr),
                  c.hit ? 1 : 0);
        ExpectNear(entityHit, c.hit ? c.at : Point3(7, 7, 7));
        RkgArray<Point3> hits;
        // This form empties its output first: the point put in beforehand must be gone after a hit
        // and after a miss.
        hits.Append(Point3(7, 7, 7));
        EXPECT_EQ(mesh.Face().CollectLineIntersections(mesh.P(), mesh.I(), c.origin, c.direction, c.matrix, 1e-6,
                                                       hits),
                  c.hit ? 1 : 0);
        ASSERT_EQ(hits.size, c.hit ? 1u : 0u) << "emptied first";
        if (c.hit) {
            ExpectNear(hits.data[0], c.at);
        }
    }
    // The nearest of two layers; a vector mapped by the matrix and made unit.
    Mesh layers({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {{0, 1, 2}, {3, 4, 5}});
    // Turned back into the face's frame, the line through (0.2, -4, 0.2) starts at (0.2, 0.2, 4).
    // The layer at z = 5 is 1 away and the one at z = 0 is 4 away, so the hit behind the origin
    // wins.
    const RkMatrix turn = QuarterTurnAboutX();
    Point3 hit;
    // Passed in and changed in place: (0, 0, 2) turns to (0, -2, 0) and is then scaled to length
    // 1.
    Point3 vector(0, 0, 2);
    // In the caller's frame the layers lie at y = 0 and y = -5.
    ASSERT_EQ(layers.Face().IntersectLine(layers.P(), layers.I(), Point3(0.2, -4, 0.2), Point3(0, 1, 0), &turn, 1e-6,
                                          hit, &vector),
              1);
    ExpectNear(hit, Point3(0.2, -5, 0.2));
    ExpectNear(vector, Point3(0, -1, 0));
    // Entity 1 alone.
    ASSERT_EQ(layers.Face().IntersectLine(0, layers.P(), layers.I(), Point3(0.2, 0.2, 4), Point3(0, 0, 1), nullptr,
                                          1e-6, hit, nullptr),
              1);
    // The call names entity 0, the layer at z = 0, and gets its hit although the layer at z = 5 is
    // nearer to the origin at z = 4.
    ExpectNear(hit, Point3(0.2, 0.2, 0));
    // The face has triangles 0 and 1, so index 2 is the first past the end and finds nothing.
    EXPECT_EQ(layers.Face().IntersectLine(2, layers.P(), layers.I(), Point3(0.2, 0.2, 4), Point3(0, 0, 1), nullptr,
                                          1e-6, hit, nullptr),
              0);
}

// A line through the centre vertex touches all four triangles around it and also the upper layer,
// making five raw hits for the sorting and thinning to work on.
TEST(StoredFaceQueries, AllHitsSortedAndThinned) {
    // Four triangles around the centre vertex 4 of a 2 x 2 square, and a
    // second layer at z = 5.
    Mesh mesh({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}, {0, 0, 5}, {2, 0, 5}, {2, 2, 5}},
              {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {5, 6, 7}});
    RkgArray<Point3> hits;
    ASSERT_EQ(mesh.Face().CollectLineIntersections(mesh.P(), mesh.I(), Point3(1, 1, 9), Point3(0, 0, -1), nullptr,
                                                   1e-6, hits),
              1);
    ASSERT_EQ(hits.size, 2u) << "the shared vertex once, and the other layer";
    // Hits come in coordinate order, not along the line: coming down from z = 9 the line meets z =
    // 5 first, yet z = 0 is listed first.
    ExpectNear(hits.data[0], Point3(1, 1, 0));
    ExpectNear(hits.data[1], Point3(1, 1, 5));
    hits = RkgArray<Point3>();
    ASSERT_EQ(mesh.Face().CollectLineIntersections(mesh.P(), mesh.I(), Point3(1, 1, 9), Point3(0, 0, -1), nullptr,
                                                   -1.0, hits),
              1);
    // A negative tolerance lets no two hits count as equal, so the four copies of (1, 1, 0) stay
    // beside the one at z = 5.
    EXPECT_EQ(hits.size, 5u) << "nothing thinned below a zero tolerance";

    // The entity form appends in triangle order and maps only its own hits.
    RkgArray<Point3> appended;
    // Unlike the face-wide form, this one keeps what the array held. The earlier point must also
    // stay at 7; moving it with the new hit would make its x 17.
    appended.Append(Point3(7, 7, 7));
    const RkMatrix shift = Translation(10, 0, 0);
    // Triangle 4 is the upper layer. The line at x = 11.5 is 1.5 in the face's frame, where (1.5,
    // 0.5) lies inside, and the hit goes back out as 11.5.
    ASSERT_EQ(mesh.Face().CollectLineIntersections(4, mesh.P(), mesh.I(), Point3(11.5, 0.5, 9), Point3(0, 0, 1),
                                                   &shift, 1e-6, appended),
              1);
    ASSERT_EQ(appended.size, 2u);
    ExpectSame(appended.data[0], Point3(7, 7, 7));
    ExpectNear(appended.data[1], Point3(11.5, 0.5, 5));
    // A matrix without inverse: no hit, whatever the output held.
    const double singular[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const RkMatrix flat(singular);
    EXPECT_EQ(mesh.Face().CollectLineIntersections(4, mesh.P(), mesh.I(), Point3(1.5, 0.5, 9), Point3(0, 0, 1),
                                                   &flat, 1e-6, appended),
              0);
    EXPECT_EQ(appended.size, 2u);
    RkgArray<Point3> none;
    EXPECT_EQ(mesh.Face().CollectLineIntersections(0, mesh.P(), mesh.I(), Point3(5, 5, 9), Point3(0, 0, 1), nullptr,
                                                   1e-6, none),
              0);

    struct Order {
        Point3 a, b;
        std::int32_t expected;
    };
    // The comparison goes by x, then y, then z, and returns -1, 0 or 1. (2, 0, 0) comes after (1,
    // 9, 9) because x settles it before y and z are looked at.
    for (const Order& o : {Order{{1, 2, 0}, {1, 5, 0}, -1}, Order{{1, 5, 0}, {1, 2, 0}, 1},
                           Order{{2, 0, 0}, {1, 9, 9}, 1}, Order{{1, 2, 3}, {1, 2, 4}, -1},
                           Order{{1, 2, 3}, {1, 2, 3}, 0}}) {
        EXPECT_EQ(ComparePoints3(o.a, o.b), o.expected);
    }
}

// A segment hit must lie between the two ends, so a point that a line query would accept can be
// refused here.
TEST(StoredFaceQueries, SegmentHits) {
    const Mesh mesh = Square();
    // A face with layers at z = 1.5 and z = 0: from (.2, .2, 1) the nearer
    // hit lies behind the segment's start, the other on it.
    Mesh layers({{0, 0, 1.5}, {1, 0, 1.5}, {0, 1, 1.5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {3, 4, 5}});
    const RkMatrix shift = Translation(10, 0, 0);
    struct Case {
        const char* name;
        // Points to one of the two meshes above, which outlive the table; a case can thus choose
        // the single square or the layered face.
        const Mesh* mesh;
        Point3 from, to;
        const RkMatrix* matrix;
        bool on;
        Point3 at;
    };
    // The end point belongs to the segment, as the case ending at z = 0 shows. In the layered case
    // the hit at z = 1.5 is 0.5 behind the start and the one at z = 0 is 1 ahead on a segment of
    // length 2. Testing just the nearest line hit would report a miss.
    const Case cases[] = {
        {"across", &mesh, {0.5, 0.5, 1}, {0.5, 0.5, -1}, nullptr, true, {0.5, 0.5, 0}},
        {"short of the face", &mesh, {0.5, 0.5, 2}, {0.5, 0.5, 1}, nullptr, false, {}},
        {"ends on the face", &mesh, {0.5, 0.5, 2}, {0.5, 0.5, 0}, nullptr, true, {0.5, 0.5, 0}},
        {"translated", &mesh, {10.5, 0.5, 1}, {10.5, 0.5, -1}, &shift, true, {10.5, 0.5, 0}},
        {"second hit on it", &layers, {0.2, 0.2, 1}, {0.2, 0.2, -1}, nullptr, true, {0.2, 0.2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3 hit(7, 7, 7);
        EXPECT_EQ(c.mesh->Face().IntersectSegment(c.mesh->P(), c.mesh->I(), c.from, c.to, c.matrix, 1e-6, hit), c.on);
        // The point is compared on success alone; for a refused segment the test makes no
        // statement about what the output holds.
        if (c.on) {
            ExpectNear(hit, c.at);
        }
    }
}
