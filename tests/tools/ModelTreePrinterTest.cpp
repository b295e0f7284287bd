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

// Names from a file print escaped: control characters could drive the
// terminal or break the one line each entry takes. Each name is given to an
// occurrence and to the item of its part.
TEST_F(ModelTreePrinterTest, NamesPrintWithTheirControlCharactersEscaped) {
    const struct {
        const char16_t* name;
        const char* printed;
    } cases[] = {
        {u"\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred"},
        {u"two\nlines\r", "two\\nlines\\r"},
        {u"a\tb", "a\\tb"},
        {u"C:\\parts\\x1b", "C:\\\\parts\\\\x1b"},
        {u"bell\x07 del\x7f", "bell\\x07 del\\x7f"},
        {u"csi\x9b" u"2J next\x85", "csi\\u009b2J next\\u0085"},
        {u"Bohrung \u00d810 \u2013 \u00a0\u00e9", "Bohrung \u00d810 \u2013 \u00a0\u00e9"},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(c.name);
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
        RkgCountedPtr<RkRepresentationItem> item(new RkBrepModel());
        item->SetName(RkString(c.name));
        part->AddRepresentationItem(item, false);
        root->SetPartDefinition(part.GetPointer());
        model->AddProductOccurence(root.GetPointer(), true);
        EXPECT_EQ(Printed(*model), std::string("model \"\"\n  \"") + c.printed + "\"\n    brep model \"" + c.printed +
                                       "\": no data\n")
            << c.printed;
    }
}

// Bytes that are no UTF-8 print as bytes; whole sequences stay whole.
TEST(PrintableTest, BytesThatAreNoUtf8PrintAsEscapedBytes) {
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"\xff\xfe", "\\xff\\xfe"},
        {"lone \x9b", "lone \\x9b"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"euro \xe2\x82\xac, clef \xf0\x9d\x84\x9e", "euro \xe2\x82\xac, clef \xf0\x9d\x84\x9e"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(palvex::host::Printable(c.text), c.printed) << c.printed;
    }
}

}  // namespace
