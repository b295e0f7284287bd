// The host's tree printer over models built in memory: what `palvex` prints
// for a model it read.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ModelTreePrinter.h"
#include "geometry/RkPolyBrepModel.h"
#include "streaming/RkTessellationIndexTable.h"
#include "support/PrcRoundTrip.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "support/SessionTest.h"
#include "support/SmallStack.h"

namespace {

// Builds small models in memory, prints them through the host's tree printer into a temporary file
// and compares the text exactly. The models cover solids, missing data, both mesh forms, hostile
// names and a very deep chain with a shared son. The last test calls the escaping function
// directly with raw bytes, which names given as UTF-16 could not express.
class ModelTreePrinterTest : public palvex::test::SessionTest {};

std::string Printed(RkModelFile& model) {
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    palvex::host::PrintModelTree(model, out);
    // The stream position gives the size to allocate; the text is then cut to what was really
    // read, so a short read shows up as a mismatch and not as trailing zeros.
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    const std::size_t read = std::fread(text.data(), 1, text.size(), out);
    std::fclose(out);
    text.resize(read);
    return text;
}

// The counts can be checked with Euler's formula, vertices minus edges plus faces: 8 - 12 + 6 = 2
// for the cube and 2 - 3 + 3 = 2 for the cylinder.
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
    // An occurrence without a name still prints its empty quotes, and without a part it has no
    // line below it.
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
    // The cube comes back as a raw pointer, so a counted handle takes hold of it before it is
    // passed on.
    RkgCountedPtr<Rk3DTessData> prcForm(cube);
    RkgCountedPtr<RkRepresentationItem> withPrc(new RkPolyBrepModel());
    withPrc->SetName(RkString(u"prc"));
    ASSERT_EQ(withPrc->SetBaseTessData(prcForm.GetPointer()), 0u);
    part->AddRepresentationItem(withPrc, false);

    Rk3DTessData* fan = nullptr;
    // A fan here and a strip above, so the count is checked for two ways of storing triangles.
    // Each cube has 6 faces of 2 triangles, hence 12 in both lines.
    Rk3DTessData::CreateCube(fan, false, FaceTessFan, 0xFFFF, false);
    ASSERT_NE(fan, nullptr);
    RkgCountedPtr<Rk3DTessData> source(fan);
    RkgCountedPtr<RkAnyTessData> stored;
    ASSERT_EQ(ConvertToStoredTessellation(source.GetPointer(), stored), 0);
    RkgCountedPtr<RkRepresentationItem> withStored(new RkPolyBrepModel());
    // This item gets only the stored form, which forces the printer past the missing PRC form.
    withStored->SetStoredTessellation(stored.GetPointer());
    part->AddRepresentationItem(withStored, false);

    // With neither form the line ends after the kind, without the "no data" that a brep model
    // shows.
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

// A chain of 20,000 occurrences, each the only son of the one before and
// each part holding one item, prints one line per entry on a small stack;
// indentation stops at 64 levels and deeper lines name their level. A son
// shared by two fathers prints once, then names its line.
TEST_F(ModelTreePrinterTest, AChainOfAnyDepthPrintsEveryEntryOnALineOfItsOwn) {
    constexpr std::uint32_t kDepth = 20000;
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"0");
    model->AddProductOccurence(root.GetPointer(), true);
    // Tracks the deepest occurrence, so each new son is attached without walking the chain.
    RkgCountedPtr<RkProductOccurence> last = root;
    for (std::uint32_t i = 1; i < kDepth; ++i) {
        const std::string digits = std::to_string(i);
        // The digits are plain ASCII, so widening each char gives valid UTF-16.
        const std::u16string name(digits.begin(), digits.end());
        RkgCountedPtr<RkProductOccurence> son = palvex::test::NamedOccurrence(name.c_str());
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
        part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkBrepModel()), false);
        son->SetPartDefinition(part.GetPointer());
        last->AddProductOccurence(son);
        last = son;
    }
    RkgCountedPtr<RkProductOccurence> shared = palvex::test::NamedOccurrence(u"shared");
    // Added after son 1, so the root reaches it only once the whole chain is printed. Its first
    // printing is therefore the one under the last occurrence.
    root->AddProductOccurence(shared);
    last->AddProductOccurence(shared);
    std::string text;
    // A printer that called itself once per level would run out of stack here.
    palvex::test::RunOnSmallStack([&] { text = Printed(*model); });
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        // Every line, the last included, must end with a newline.
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // The model, the root, two lines for each further level, the shared son
    // under the last and again under the root.
    ASSERT_EQ(lines.size(), 2 + 2 * (kDepth - 1) + 2u);
    EXPECT_EQ(lines[1], "  \"0\"");
    EXPECT_EQ(lines[2], "    \"1\"");
    EXPECT_EQ(lines[3], "      brep model: no data");
    const std::string indent(2 * 64, ' ');
    // Occurrence k is on level k + 1, so 63 is on level 64, the last one with full indentation of
    // 128 spaces. Occurrence 64 keeps those 128 and names level 65 instead.
    EXPECT_EQ(lines[2 * 63], indent + "\"63\"");
    EXPECT_EQ(lines[2 * 64], indent + "[level 65] \"64\"");
    EXPECT_EQ(lines[2 * 64 + 1], indent + "[level 66] brep model: no data");
    EXPECT_EQ(lines[2 * (kDepth - 1)], indent + "[level 20000] \"19999\"");
    // The last occurrence is at index 39998 and its item at 39999, so the shared son follows at
    // 40000. The printed reference counts lines from 1 and says 40001.
    const std::size_t sharedLine = 2 * kDepth;
    EXPECT_EQ(lines[sharedLine], indent + "[level 20001] \"shared\"");
    EXPECT_EQ(lines.back(), "    \"shared\" (again, see line " + std::to_string(sharedLine + 1) + ")");
    // Destruction has to manage the depth as well. The other handles are dropped first, so that
    // clearing the model releases the whole chain on the small stack; the captures are references
    // because the test's own handles must be cleared.
    palvex::test::RunOnSmallStack([&model, &root, &last, &shared] {
        root = nullptr;
        last = nullptr;
        shared = nullptr;
        model = nullptr;
    });
}

// Bytes that are no UTF-8 print as bytes; whole sequences stay whole.
TEST(PrintableTest, BytesThatAreNoUtf8PrintAsEscapedBytes) {
    // A lone 9b is an invalid byte and prints as \x9b, unlike the character U+009B in the names
    // above. The cut case has two of the euro sign's three bytes, c0 af is a two-byte spelling of
    // the slash, and ed a0 80 would be the surrogate U+D800; each is escaped byte by byte.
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
