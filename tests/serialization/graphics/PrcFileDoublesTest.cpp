// Values a PRC file stores as doubles (colours, material shininess and
// intensities, line widths) come back from a read and a save as the same
// doubles, and colours of a file that lie within one 8-bit step of each
// other stay two colours.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "serialization/graphics/RkMaterialStreaming.h"
#include "support/FileBytes.h"
#include "support/PrcEntityStreams.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "visual/RkRgbColors.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterials.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

// Builds a model whose two items carry line styles with chosen doubles, saves it, reads it back
// and compares the doubles bit for bit, then repeats this for a second generation. ModelOfDoubles
// fills the session's colour, material and line style tables, and ExpectDoubles follows the
// indices from item to style to colour or material through those same tables. Because the tables
// belong to the session and not to the model, they are reset between the first save and the first
// read; otherwise the old entries could hide a value that the file lost.
class PrcFileDoublesTest : public palvex::test::SessionTest {};

// Not floats: each differs from the nearest float.
constexpr double kColour[3] = {0.08, 0.3, 0.7};
// Within one 8-bit step of kColour in every channel.
constexpr double kNearColour[3] = {0.081, 0.301, 0.701};
constexpr double kShininess = 0.3;
// In the order ambient, diffuse, emissive, specular, which ExpectDoubles uses as well. The four
// values differ, so two swapped fields show up.
constexpr double kIntensities[4] = {0.08, 0.1, 0.2, 0.9};
constexpr double kColourWidth = 0.3;
constexpr double kMaterialWidth = 0.08;

// The process id keeps test processes that run side by side out of each other's files.
std::string TempPath(const char* name) {
    return ::testing::TempDir() + "/prc_doubles_" + std::to_string(::getpid()) + "_" + name;
}

// Compares bit patterns, so 0.0 and -0.0 count as different and a NaN equals itself, unlike with
// ==.
bool Same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// A generic material of the session colour `colour`, its doubles put in
// the stream one by one as another writer does and read back.
std::uint32_t StoreExactMaterial(std::uint32_t colour) {
    // The material is written to a stream and read back so that its doubles arrive the way a file
    // delivers them.
    palvex::test::PrcEntityWriter writer(8137);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        RkMaterialGeneric base;
        s.WriteUnsignedInteger(702);
        base.WriteBaseContent(s);
        // The four colours of the material are all the same one. The stream holds an index one
        // higher than the session's, so index 3 goes out as 4.
        for (int i = 0; i < 4; ++i) {
            s.WriteUnsignedInteger(colour + 1);
        }
        s.WriteDouble(kShininess);
        for (const double value : kIntensities) {
            s.WriteDouble(value);
        }
    });
    palvex::test::PrcEntityReader reader(bytes, 8137);
    RkgCountedPtr<RkMaterial> material;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. The null check in the return covers the case where the read gave nothing.
    EXPECT_EQ(ReadPRCMaterial(reader.stream, material), 1u);
    EXPECT_TRUE(material);
    return material ? palvex::detail::RequireSession().Materials().StoreMaterial(material, false, nullptr) : 0xFFFFFFFF;
}

// Goes from the first product occurrence to the given son, its part and that part's first item. A
// missing step answers null; the size tests come first so that data[0] is not touched in an empty
// list.
RkRepresentationItem* Item(RkModelFile& model, std::uint32_t son) {
    if (model.ProductOccurences().size == 0 || model.ProductOccurences().data[0]->Sons().size <= son) {
        return nullptr;
    }
    RkPartDefinition* part = model.ProductOccurences().data[0]->Sons().data[son]->GetPartDefinition();
    if (part == nullptr || part->RepresentationItems().size == 0) {
        return nullptr;
    }
    return part->RepresentationItems().data[0].GetPointer();
}

// Looks up the item's style index in the session's line styles; an index past the table answers
// null. The result points into the table, so use it before the table is reset or grows.
const RkCategory1LineStyle* ItemStyle(RkModelFile& model, std::uint32_t son) {
    RkRepresentationItem* item = Item(model, son);
    if (item == nullptr || item->GetSpecificBaseData() == nullptr) {
        return nullptr;
    }
    const std::uint16_t index = item->GetSpecificBaseData()->GetLineStyleIndex();
    RkCategory1LineStyles& styles = palvex::detail::RequireSession().LineStyles();
    return index < styles.Count() ? &styles.Styles().data[index] : nullptr;
}

// The cube-and-cylinder with the cube drawn in kColour at kColourWidth and
// the cylinder in a material of kNearColour at kMaterialWidth.
RkgCountedPtr<RkModelFile> ModelOfDoubles() {
    RkgCountedPtr<RkModelFile> model = palvex::test::BuildCubeAndCylinder();
    RkStepSession& session = palvex::detail::RequireSession();
    const std::uint32_t colour = session.Colors().StoreExactColor(kColour[0], kColour[1], kColour[2]);
    const std::uint32_t near = session.Colors().StoreExactColor(kNearColour[0], kNearColour[1], kNearColour[2]);
    // The channels differ by 0.001 while an 8-bit step is about 0.0039. If the table merged the
    // two colours, the checks of kNearColour would be reading kColour.
    EXPECT_NE(colour, near);
    RkCategory1LineStyle coloured;
    coloured.SetLineColorIndex(colour);
    coloured.SetExactWidth(kColourWidth);
    RkCategory1LineStyle material;
    // The material has to be in the session's table before the style can name it by index.
    material.SetLineMaterialIndex(StoreExactMaterial(near));
    material.SetExactWidth(kMaterialWidth);
    // Position in this array is the son that gets the style: 0 the coloured one, 1 the one with a
    // material. ExpectDoubles counts on that order.
    const std::uint16_t styles[2] = {session.LineStyles().FindOrAdd(coloured, nullptr),
                                     session.LineStyles().FindOrAdd(material, nullptr)};
    for (std::uint32_t son = 0; son < 2; ++son) {
        RkRepresentationItem* item = Item(*model, son);
        EXPECT_NE(item, nullptr);
        if (item != nullptr) {
            item->SetSpecificBaseData(new RkSpecificBaseData(0, RkString(), 0xFFFF, styles[son]));
        }
    }
    return model;
}

// The index counts channel values and not colours, so it is a multiple of 3: the third colour
// starts at 6. The float table is checked at the same places, each entry being the double rounded
// to float.
void ExpectColour(std::uint32_t index, const double (&expected)[3]) {
    const RkRgbColors& colours = palvex::detail::RequireSession().Colors();
    // A failed ASSERT leaves only this function; the caller goes on with its next check.
    ASSERT_EQ(index % 3, 0u);
    ASSERT_LT(index, colours.ExactValues().size);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const double read = colours.ExactValues().data[index + i];
        EXPECT_TRUE(Same(read, expected[i])) << i << ": " << read << " read for " << expected[i];
        EXPECT_EQ(colours.Values().data[index + i], static_cast<float>(expected[i]));
    }
}

// The doubles of the model's two styles, bit for bit.
void ExpectDoubles(RkModelFile& model) {
    const RkCategory1LineStyle* coloured = ItemStyle(model, 0);
    const RkCategory1LineStyle* material = ItemStyle(model, 1);
    ASSERT_NE(coloured, nullptr);
    ASSERT_NE(material, nullptr);
    EXPECT_TRUE(Same(coloured->ExactWidth(), kColourWidth)) << coloured->ExactWidth();
    EXPECT_TRUE(Same(material->ExactWidth(), kMaterialWidth)) << material->ExactWidth();
    // A style's line is either a colour or a material, and this flag tells which index to read, so
    // it is tested before the index is used.
    ASSERT_FALSE(coloured->IsLineMaterial());
    ExpectColour(coloured->GetLineColorIndex(), kColour);
    ASSERT_TRUE(material->IsLineMaterial());
    RkMaterials& materials = palvex::detail::RequireSession().Materials();
    ASSERT_LT(material->GetLineMaterialIndex(), materials.Count());
    const RkMaterial* entry = materials.Entries().data[material->GetLineMaterialIndex()].GetPointer();
    // The type must be settled here, since the static_cast that follows checks nothing at run
    // time.
    ASSERT_TRUE(entry != nullptr && entry->IsOfType(kRkMaterialGenericType));
    const auto& generic = static_cast<const RkMaterialGeneric&>(*entry);
    EXPECT_TRUE(Same(generic.ExactShininess(), kShininess)) << generic.ExactShininess();
    const double intensities[4] = {generic.ExactAmbientIntensity(), generic.ExactDiffuseIntensity(),
                                   generic.ExactEmissiveIntensity(), generic.ExactSpecularIntensity()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Same(intensities[i], kIntensities[i])) << i << ": " << intensities[i];
    }
    for (const std::uint32_t index :
         {generic.AmbientRgbIndex(), generic.DiffuseRgbIndex(), generic.EmissiveRgbIndex(), generic.SpecularRgbIndex()}) {
        ExpectColour(index, kNearColour);
    }
    // The float views stay what they were.
    EXPECT_EQ(coloured->Width(), static_cast<float>(kColourWidth));
    EXPECT_EQ(generic.Shininess(), static_cast<float>(kShininess));
}

// Returns the bytes and removes the file, so generations are compared in memory and a name can be
// used again by Read.
std::vector<std::uint8_t> Save(RkModelFile& model, const char* name) {
    const std::string path = TempPath(name);
    EXPECT_EQ(palvex::test::SavePrc(model, path.c_str()), 0u);
    std::vector<std::uint8_t> bytes = palvex::test::ReadFileBytes(path);
    std::remove(path.c_str());
    return bytes;
}

RkgCountedPtr<RkModelFile> Read(const std::vector<std::uint8_t>& bytes, const char* name) {
    const std::string path = TempPath(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        // Closing flushes the buffered bytes; the loader opens the path by itself and could
        // otherwise find a short file.
        std::fclose(file);
    }
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *model);
    std::remove(path.c_str());
    // A load answers 1 for success with status 0, whereas SavePrc in Save answers 0.
    EXPECT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    return model;
}

TEST_F(PrcFileDoublesTest, ColoursShininessAndWidthsOfAFileComeBackAsTheSameDoubles) {
    std::vector<std::uint8_t> foreign;
    {
        RkgCountedPtr<RkModelFile> model = ModelOfDoubles();
        ExpectDoubles(*model);
        foreign = Save(*model, "foreign.prc");
        // The model drops its occurrences while the tables its styles point to are still filled;
        // the reset comes after.
        model->ClearProductOccurences();
    }
    // Read into empty tables: what the model holds comes from the file alone.
    palvex::detail::RequireSession().ResetTables();
    RkgCountedPtr<RkModelFile> first = Read(foreign, "foreign.prc");
    {
        SCOPED_TRACE("read");
        ExpectDoubles(*first);
    }
    const std::vector<std::uint8_t> saved = Save(*first, "saved.prc");
    // The whole files are compared although their names differ, so nothing that changes from save
    // to save, such as the path or a time, may enter the bytes.
    EXPECT_TRUE(saved == Save(*first, "again.prc")) << "two saves of one model differ";
    // The tables are not reset this time, so this read meets the entries that the first model is
    // still using.
    RkgCountedPtr<RkModelFile> second = Read(saved, "saved.prc");
    {
        SCOPED_TRACE("read, saved and read");
        ExpectDoubles(*second);
    }
    // Saving what was read from a saved file must give that file again, so repeated reading and
    // saving does not drift.
    EXPECT_TRUE(saved == Save(*second, "next.prc")) << "the next generation differs";
    first->ClearProductOccurences();
    second->ClearProductOccurences();
}

}  // namespace
