// One triangulated entry of a stored face as a B-rep model whose triangles
// share their edges: shapes, windings and refusals.

#include <gtest/gtest.h>

#include <cstdint>

#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/TessEntryBuilders.h"
#include "meshgeometry/FaceTessEntryBrepModel.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

using palvex::test::FillEntityShapes;
using palvex::test::MeshPatchShape;
using palvex::test::ShapeOfMeshPatch;

TEST(FaceTessEntryBrepModel, EachEntryBecomesOneOpenShellOfSharedEdges) {
    RkgCountedPtr<RkStoredSCalcTessData> stored(new RkStoredSCalcTessData());
    FillEntityShapes(*stored);
    const RkAnySolidFaceTessData& face = stored->faces.data[0];
    struct Row {
        const char* name;
        std::uint32_t entry, faces, edges, vertices, shared;
        double area;
        std::uint32_t up, down;
    };
    // Each triangle has three edges and each shared edge saves one: the fan has 2 * 3 - 1 = 5 and
    // the strip 3 * 3 - 2 = 7. Triangles have area 0.5, so the strip's three give 1.5. The
    // repeated point yields no face of its own, which leaves that fan with one.
    const Row rows[] = {
        {"triangle", 0, 1, 3, 3, 0, 0.5, 1, 0},
        {"fan of four points", 1, 2, 5, 4, 1, 1.0, 2, 0},
        {"strip of five points", 2, 3, 7, 5, 2, 1.5, 0, 3},
        {"one-normal fan with a repeated point", 3, 1, 3, 3, 0, 0.5, 1, 0},
    };
    for (const Row& row : rows) {
        RkBrepModel* out = nullptr;
        ASSERT_EQ(MakeBrepModelFromFaceTessEntry(face, *stored, row.entry, out), 0) << row.name;
        ASSERT_NE(out, nullptr) << row.name;
        // The model is handed over with no reference held, so the counted pointer below takes the
        // first one and frees the model at the end of the row.
        EXPECT_EQ(out->GetReferenceCount(), 0u) << row.name;
        const RkgCountedPtr<RkBrepModel> held(out);
        const MeshPatchShape shape = ShapeOfMeshPatch(*held);
        EXPECT_EQ(shape.connexes, 1u) << row.name;
        EXPECT_EQ(shape.shells, 1u) << row.name;
        EXPECT_FALSE(shape.shellClosed) << row.name;
        EXPECT_EQ(shape.faces, row.faces) << row.name;
        EXPECT_EQ(shape.edges, row.edges) << row.name;
        EXPECT_EQ(shape.vertices, row.vertices) << row.name;
        EXPECT_EQ(shape.sharedEdges, row.shared) << row.name;
        // A consistently wound patch runs every shared edge both ways.
        EXPECT_EQ(shape.opposedSharedEdges, row.shared) << row.name;
        EXPECT_NEAR(shape.area, row.area, 1e-9) << row.name;
        EXPECT_EQ(shape.upFaces, row.up) << row.name;
        EXPECT_EQ(shape.downFaces, row.down) << row.name;
        EXPECT_EQ(held->FaceCount(), row.faces) << row.name;
    }
}

TEST(FaceTessEntryBrepModel, EntriesThatMakeNoFaceOrPassTheArraysAreRefused) {
    struct Row {
        const char* name;
        std::uint32_t entry;
        // Applied to a fresh copy of the fixture.
        void (*damage)(RkStoredSCalcTessData&);
    };
    // The collinear fan is refused without any damage, since it gives no triangle with an area.
    // Point indices count floats, three to a point: 4 falls inside the second point, which starts
    // at 3. A fan needs three vertices for its first triangle, so a size of 2 is refused.
    const Row rows[] = {
        {"collinear fan", 4, [](RkStoredSCalcTessData&) {}},
        {"entry past the last", 5, [](RkStoredSCalcTessData&) {}},
        {"far entry", 0xFFFFFFFFu, [](RkStoredSCalcTessData&) {}},
        {"strip entries past the indices", 2, [](RkStoredSCalcTessData& t) { t.triangulatedIndices.size = 20; }},
        {"point index between points", 0, [](RkStoredSCalcTessData& t) { t.triangulatedIndices.data[1] = 4; }},
        {"point index past the coordinates", 1, [](RkStoredSCalcTessData& t) { t.triangulatedIndices.data[13] = 18; }},
        {"no coordinates", 0, [](RkStoredSCalcTessData& t) { t.coordinates = RkgArray<float>(); }},
        {"fan of two vertices", 1, [](RkStoredSCalcTessData& t) { t.faces.data[0].triangulatedSizes.data[2] = 2; }},
    };
    for (const Row& row : rows) {
        RkgCountedPtr<RkStoredSCalcTessData> stored(new RkStoredSCalcTessData());
        FillEntityShapes(*stored);
        row.damage(*stored);
        // A made-up non-null pointer, never dereferenced: finding null afterwards proves that the
        // refusal itself cleared the output.
        RkBrepModel* out = reinterpret_cast<RkBrepModel*>(0x1);
        EXPECT_EQ(MakeBrepModelFromFaceTessEntry(stored->faces.data[0], *stored, row.entry, out), -1) << row.name;
        EXPECT_EQ(out, nullptr) << row.name;
    }
    // The damage of one entry leaves the others readable.
    RkgCountedPtr<RkStoredSCalcTessData> stored(new RkStoredSCalcTessData());
    FillEntityShapes(*stored);
    // The same cut that makes entry 2 fail above. Entry 1 lies before it and must still give its
    // two faces, so the bounds are checked for the requested entry and not for the whole face.
    stored->triangulatedIndices.size = 20;
    RkBrepModel* out = nullptr;
    ASSERT_EQ(MakeBrepModelFromFaceTessEntry(stored->faces.data[0], *stored, 1, out), 0);
    const RkgCountedPtr<RkBrepModel> held(out);
    EXPECT_EQ(ShapeOfMeshPatch(*held).faces, 2u);
}

}  // namespace
