// Materials in both forms: colour indices without colours, names by version,
// the native kinds the legacy factory makes, and the PRC factory's codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "serialization/graphics/RkMaterialStreaming.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterialCatiav5.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterialProe.h"
#include "visual/materials/RkPicture.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Writes materials in the PRC and the native form and reads them back through the two factories,
// ReadPRCMaterial and ReadLegacyMaterial. Unlike the entities' own ReadPRC, the PRC factory takes
// the entity code itself, so its reader starts at the first byte. The tests cover missing colours,
// names by version, the native kinds, foreign entities, cut data and the exact place where an
// entity ends.
class MaterialStreamingTest : public palvex::test::SessionTest {};

// A new writer is made per call, so the bytes of one case do not depend on what was written
// before.
std::vector<std::uint8_t> WriteAt(std::uint32_t version, const std::function<void(RkSerialization&)>& write) {
    PrcEntityWriter writer(version);
    return writer.Write(write);
}

// A missing colour is stored as 0 in PRC and as -1 in the native form; both must read back as no
// colour, so the list of colour indices is empty. The raw fields are probed first, then the same
// bytes go through the factory.
TEST_F(MaterialStreamingTest, GenericMaterialWithoutColoursReadsNoneInBothForms) {
    const RkMaterialGeneric material;
    RkMaterialGeneric copy = material;
    const std::vector<std::uint8_t> prc = WriteAt(8137, [&](RkSerialization& s) { copy.WritePRC(s); });
    PrcEntityReader probe(prc, 8137);
    std::uint32_t code = 0;
    ASSERT_EQ(probe.stream.ReadUnsignedInteger(code), 1u);
    RkMaterialGeneric base;  // the base content of a 702
    // Reads the base content alone, so that the four colour fields can be taken from the stream
    // one by one.
    ASSERT_EQ(base.RkPRCBase::ReadPRC(probe.stream), 1u);
    for (int i = 0; i < 4; ++i) {
        // Starting at 7 keeps a read that stores nothing from looking like the expected 0.
        std::uint32_t index = 7;
        ASSERT_EQ(probe.stream.ReadUnsignedInteger(index), 1u);
        EXPECT_EQ(index, 0u);
    }
    PrcEntityReader prcReader(prc, 8137);
    RkgCountedPtr<RkMaterial> read;
    ASSERT_EQ(ReadPRCMaterial(prcReader.stream, read), 1);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->IsSame(material, true));
    RkgArray<std::uint32_t> indices;
    read->GetColorIndices(indices);
    EXPECT_EQ(indices.size, 0u);

    const std::vector<std::uint8_t> native = WriteAt(5286, [&](RkSerialization& s) { copy.Serialize(s); });
    PrcEntityReader nativeProbe(native, 5286);
    std::int32_t kind = 9;
    ASSERT_EQ(nativeProbe.stream.ReadInteger(kind), 1u);
    EXPECT_EQ(kind, 0);
    RkString name;
    ASSERT_EQ(nativeProbe.stream.ReadString(name), 1u);
    for (int i = 0; i < 4; ++i) {
        std::int32_t index = 7;
        ASSERT_EQ(nativeProbe.stream.ReadInteger(index), 1u);
        EXPECT_EQ(index, -1);
    }
    PrcEntityReader nativeReader(native, 5286);
    // Preset to the opposite of the expected answer: the factory has to clear it for a generic
    // material.
    bool converted = true;
    ASSERT_EQ(ReadLegacyMaterial(nativeReader.stream, read, converted), 1);
    EXPECT_FALSE(converted);
    EXPECT_TRUE(read->IsSame(material, true));
}

// The name is lost at 5200 and kept at 5286. IsSame holds in both cases, so a missing name does
// not count as a difference in that comparison.
TEST_F(MaterialStreamingTest, NativeNamesTravelFrom5286) {
    struct Case {
        std::uint32_t version;
        bool named;
    };
    for (const Case c : {Case{5200, false}, Case{5286, true}}) {
        SCOPED_TRACE(c.version);
        RkMaterialGeneric material(3, 6, RkMaterial::kNoColor, 9, 0.5f, 0.25f, 1.0f, 0.75f, 0.125f);
        material.SetName(u"Brass");
        const std::vector<std::uint8_t> bytes = WriteAt(c.version, [&](RkSerialization& s) { material.Serialize(s); });
        PrcEntityReader reader(bytes, c.version);
        RkgCountedPtr<RkMaterial> read;
        bool converted = true;
        ASSERT_EQ(ReadLegacyMaterial(reader.stream, read, converted), 1);
        EXPECT_TRUE(read->IsSame(material, true));
        EXPECT_EQ(read->HasName(), c.named);
    }
}

// Two native kinds besides the generic one are accepted and reported as converted. Kind 5 is
// refused with a return of 0, an empty pointer and a status on the stream.
TEST_F(MaterialStreamingTest, LegacyFactoryMakesTheKindsAndRefusesOthers) {
    const RkMaterialProe proe(3, 0.25f, 0.5f, 6, 0.75f, 12.0f);
    const RkMaterialCatiav5 catia(9, 7.5);
    struct Case {
        const char* name;
        std::function<void(RkSerialization&)> write;
        const RkMaterial* expected;
    };
    const Case cases[] = {
        {"Pro/ENGINEER", [&](RkSerialization& s) { const_cast<RkMaterialProe&>(proe).Serialize(s); }, &proe},
        {"CATIA V5", [&](RkSerialization& s) { const_cast<RkMaterialCatiav5&>(catia).Serialize(s); }, &catia},
        {"kind 5", [](RkSerialization& s) { s.WriteInteger(5); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrcEntityReader reader(WriteAt(5286, c.write), 5286);
        RkgCountedPtr<RkMaterial> read;
        bool converted = false;
        const int answer = ReadLegacyMaterial(reader.stream, read, converted);
        if (c.expected == nullptr) {
            EXPECT_EQ(answer, 0);
            EXPECT_FALSE(read);
            EXPECT_NE(reader.Status(), 0u);
            continue;
        }
        ASSERT_EQ(answer, 1);
        EXPECT_TRUE(converted);
        EXPECT_TRUE(read->IsSame(*c.expected, true));
    }
}

// A picture is no material, yet this is not an error: the factory returns 1 with an empty pointer.
// Callers must test the pointer as well as the result. The 77 shows that the picture was skipped
// to its end.
TEST_F(MaterialStreamingTest, PrcFactoryPassesOverOtherEntities) {
    RkgArray<std::uint8_t> bytes;
    bytes.Append(1);
    RkgCountedPtr<RkPicture> picture;
    RkPicture::CreateRaw(2, bytes, 0, 0, picture);
    const std::vector<std::uint8_t> stream = WriteAt(8137, [&](RkSerialization& s) {
        picture->WritePRC(s);
        s.WriteUnsignedInteger(77);
    });
    PrcEntityReader reader(stream, 8137);
    RkgCountedPtr<RkMaterial> read;
    ASSERT_EQ(ReadPRCMaterial(reader.stream, read), 1);
    EXPECT_FALSE(read);
    std::uint32_t after = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(after), 1u);
    EXPECT_EQ(after, 77u);
}

// Half of a valid material is offered to each factory. All four colours are set and the same
// object is written in both forms.
TEST_F(MaterialStreamingTest, CutMaterialsFailWithAStatus) {
    RkMaterialGeneric material(3, 6, 9, 12, 0.5f, 0.25f, 1.0f, 0.75f, 0.125f);
    std::vector<std::uint8_t> prc = WriteAt(8137, [&](RkSerialization& s) { material.WritePRC(s); });
    prc.resize(prc.size() / 2);
    PrcEntityReader reader(prc, 8137);
    RkgCountedPtr<RkMaterial> read;
    EXPECT_EQ(ReadPRCMaterial(reader.stream, read), 0);
    EXPECT_NE(reader.Status(), 0u);

    std::vector<std::uint8_t> native = WriteAt(5286, [&](RkSerialization& s) { material.Serialize(s); });
    native.resize(native.size() / 2);
    PrcEntityReader nativeReader(native, 5286);
    bool converted = false;
    EXPECT_EQ(ReadLegacyMaterial(nativeReader.stream, read, converted), 0);
    EXPECT_NE(nativeReader.Status(), 0u);
}

// Laid out as the fixtures' writer lays a file's globals out: each entity's
// base content and fields, and the next entity right after them. Each reader
// must stop where its entity ends.
TEST_F(MaterialStreamingTest, AMaterialAndALinePatternEndAfterTheirFieldsAndLeaveTheNextEntityInPlace) {
    // Stands for the code that would open the next entity. No body follows it, so a reader that
    // runs on past its own fields would miss it.
    constexpr std::uint32_t kNext = 701;
    const std::vector<std::uint8_t> bytes = WriteAt(8137, [&](RkSerialization& s) {
        RkMaterialGeneric material;
        s.WriteUnsignedInteger(702);
        material.WriteBaseContent(s);
        // Stored values are the index plus one: 1, 4, 7 and 10 must read as 0, 3, 6 and 9.
        for (const std::uint32_t biased : {1u, 4u, 7u, 10u}) {
            s.WriteUnsignedInteger(biased);
        }
        // The first of the five is the shininess; its 0.25 differs from the rest, so a read that
        // is off by one field shows.
        for (const double value : {0.25, 1.0, 1.0, 1.0, 1.0}) {
            s.WriteDouble(value);
        }
        RkLinePattern pattern;
        s.WriteUnsignedInteger(721);
        pattern.WriteBaseContent(s);
        s.WriteUnsignedInteger(0);  // no dash lengths
        s.WriteDouble(0.0);
        s.WriteBool(0);
        s.WriteUnsignedInteger(kNext);
    });
    PrcEntityReader reader(bytes, 8137);
    RkgCountedPtr<RkMaterial> read;
    ASSERT_EQ(ReadPRCMaterial(reader.stream, read), 1);
    ASSERT_TRUE(read);
    // The unchecked cast relies on the code 702 written above, for which the factory makes a
    // generic material.
    const auto& generic = static_cast<const RkMaterialGeneric&>(*read);
    EXPECT_EQ(generic.AmbientRgbIndex(), 0u);
    EXPECT_EQ(generic.DiffuseRgbIndex(), 3u);
    EXPECT_EQ(generic.EmissiveRgbIndex(), 6u);
    EXPECT_EQ(generic.SpecularRgbIndex(), 9u);
    EXPECT_FLOAT_EQ(generic.Shininess(), 0.25f);

    std::uint32_t code = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    ASSERT_EQ(code, 721u);
    RkLinePattern pattern;
    // A phase set beforehand must be overwritten by the stored 0, not left alone because the value
    // is zero.
    pattern.SetPhase(3.0f);
    ASSERT_EQ(pattern.ReadPRC(reader.stream), 1u);
    EXPECT_EQ(pattern.Lengths().size, 0u);
    EXPECT_EQ(pattern.Phase(), 0.0f);
    EXPECT_FALSE(pattern.IsRealLength());

    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    EXPECT_EQ(code, kNext);
    // Both entities and the following code were read without the stream noting an error.
    EXPECT_EQ(reader.Status(), 0u);
}

}  // namespace
