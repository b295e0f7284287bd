// The host's tree printer over models built in memory: what `palvex` prints
// for a model it read.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ModelTreePrinter.h"
#include "geometry/RkPolyBrepModel.h"
#include "streaming/RkTessellationIndexTable.h"
#include "support/PrcRoundTrip.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "support/SessionTest.h"

namespace {

class ModelTreePrinterTest : public palvex::test::SessionTest {};

std::string Printed(RkModelFile& model) {
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    palvex::host::PrintModelTree(model, out);
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    const std::size_t read = std::fread(text.data(), 1, text.size(), out);
    std::fclose(out);
    text.resize(read);
    return text;
}

TEST_F(ModelTreePrinterTest, TheCubeAndCylinderPrintWithTheirPlacesKindsAndCounts) {
    RkgCountedPtr<RkModelFile> model = palvex::test::BuildCubeAndCylinder();
    EXPECT_EQ(Printed(*model),
              "model \"Cube and cylinder\"\n"
              "  \"assembly\"\n"
              "    \"cube\"\n"
              "      brep model: 6 faces, 12 edges, 8 vertices\n"
              "    \"cylinder\" at (5, 0, 0)\n"
              "      brep model: 3 faces, 3 edges, 2 vertices\n");
}

TEST_F(ModelTreePrinterTest, EmptyPartsAndItemsWithoutDataPrintWhatTheyHave) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"root");
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    RkgCountedPtr<RkRepresentationItem> empty(new RkBrepModel());
    empty->SetName(RkString(u"patches"));
    part->AddRepresentationItem(empty, false);
    root->SetPartDefinition(part.GetPointer());
    model->AddProductOccurence(root.GetPointer(), true);
    model->AddProductOccurence(palvex::test::NamedOccurrence(u"").GetPointer(), false);
    EXPECT_EQ(Printed(*model),
              "model \"\"\n"
              "  \"root\"\n"
              "    brep model \"patches\": no data\n"
              "  \"\"\n");
}

// A mesh item prints its triangles: from its PRC form, else from its stored
// form; without either, nothing.
TEST_F(ModelTreePrinterTest, MeshItemsPrintTheirTriangleCounts) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"meshes");
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());

    Rk3DTessData* cube = nullptr;
    Rk3DTessData::CreateCube(cube, false, FaceTessStrip, 0xFFFF, false);
    ASSERT_NE(cube, nullptr);
    RkgCountedPtr<Rk3DTessData> prcForm(cube);
    RkgCountedPtr<RkRepresentationItem> withPrc(new RkPolyBrepModel());
    withPrc->SetName(RkString(u"prc"));
    ASSERT_EQ(withPrc->SetBaseTessData(prcForm.GetPointer()), 0u);
    part->AddRepresentationItem(withPrc, false);

    Rk3DTessData* fan = nullptr;
    Rk3DTessData::CreateCube(fan, false, FaceTessFan, 0xFFFF, false);
    ASSERT_NE(fan, nullptr);
    RkgCountedPtr<Rk3DTessData> source(fan);
    RkgCountedPtr<RkAnyTessData> stored;
    ASSERT_EQ(ConvertToStoredTessellation(source.GetPointer(), stored), 0);
    RkgCountedPtr<RkRepresentationItem> withStored(new RkPolyBrepModel());
    withStored->SetStoredTessellation(stored.GetPointer());
    part->AddRepresentationItem(withStored, false);

    part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkPolyBrepModel()), false);
    root->SetPartDefinition(part.GetPointer());
    model->AddProductOccurence(root.GetPointer(), true);
    EXPECT_EQ(Printed(*model),
              "model \"\"\n"
              "  \"meshes\"\n"
              "    poly brep model \"prc\": 12 triangles\n"
              "    poly brep model: 12 triangles\n"
              "    poly brep model\n");
}

}  // namespace
