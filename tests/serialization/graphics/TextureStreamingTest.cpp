// Texture definitions and applications in PRC: the fields each setting
// writes, values out of range and from older versions, the picture, material
// and definition indices through both contexts, and damaged records.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/graphics/RkMaterialStreaming.h"
#include "session/RkStepSession.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterials.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkPictures.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureDefinition.h"
#include "visual/materials/RkTextureDefinitions.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Builds texture definitions and applications, writes them to an in-memory PRC stream, and checks
// either the single fields in the bytes or the object read back. MakeDefinition turns
// DefinitionFields into an object, WriteWithSentinel turns a write call into bytes that end in a
// known number, and ReadDefinitionBack reads one definition and expects that number next. Tests of
// references put pictures, materials and definitions in the session's tables first and register
// them in the write context before writing, because the indices in the stream come from that
// context. On the read side the context's remap lists turn file indices for pictures and
// definitions into new ones.
constexpr std::uint32_t kVersion = 8137;
// Follows the record under test, so a reader that takes one field too many or too few fails here
// even when the object it filled looks right.
constexpr std::uint32_t kSentinel = 77;

class TextureStreamingTest : public palvex::test::SessionTest {};

// The settings the tests vary; MakeDefinition fills in the rest. The defaults for S and T, 2 and
// 3, differ from each other and from 1, the value expected for a mode that was not written, so a
// swapped or dropped mode shows.
struct DefinitionFields {
    std::uint32_t picture = RkTextureDefinition::kNoPicture;
    std::uint8_t dimension = 2;
    std::uint32_t mappingType = 1;
    std::uint32_t function = 0;
    std::uint32_t sourceRgb = 0;
    std::uint32_t sourceAlpha = 0;
    std::uint8_t applyingMode = 0;
    std::uint32_t wrapS = 2;
    std::uint32_t wrapT = 3;
    std::vector<std::uint8_t> components{};
    bool transformation = false;
};

// Builds a definition whose optional values agree with its switches. Creation is checked with
// EXPECT because ASSERT can only be used in a function that returns void.
RkgOwnedPtr<RkTextureDefinition> MakeDefinition(const DefinitionFields& f) {
    RkgArray<double> intensities;
    intensities.Append(0.25);
    intensities.Append(0.75);
    RkgArray<std::uint8_t> components;
    for (const std::uint8_t c : f.components) {
        components.Append(c);
    }
    RkTextureTransformation* transformation =
        f.transformation ? new RkTextureTransformation(0.5, 0.25, 0, 0, 0.25, 2, 3, false, false) : nullptr;
    // Values that travel only with their switch set are given only then, so
    // that a definition read back compares equal.
    const bool blend = f.function == 3;
    // Bit 0x02 of the applying mode switches the alpha test: 0x03 gives reference 0.5, while 0x00
    // or 0x01 leaves it at 0.
    const bool alphaTest = (f.applyingMode & 0x02) != 0;
    RkTextureDefinition* made = nullptr;
    EXPECT_EQ(RkTextureDefinition::Create(f.picture, f.dimension, f.mappingType, 2, nullptr, 0x0003, intensities,
                                          components, f.function, blend ? 0.1 : 0, blend ? 0.2 : 0, blend ? 0.3 : 0,
                                          blend ? 0.4 : 0, f.sourceRgb, f.sourceRgb != 0 ? 5 : 0, f.sourceAlpha,
                                          f.sourceAlpha != 0 ? 7 : 0, f.applyingMode, alphaTest ? 6 : 0,
                                          alphaTest ? 0.5 : 0, f.wrapS, f.wrapT, transformation, made),
              0u);
    return RkgOwnedPtr<RkTextureDefinition>(made);
}

// Runs the write call and appends the sentinel inside the same Write, so both share one stream.
// The version must match the one later given to the reader.
std::vector<std::uint8_t> WriteWithSentinel(std::uint32_t version, const std::function<void(RkSerialization&)>& write) {
    PrcEntityWriter writer(version);
    return writer.Write([&](RkSerialization& s) {
        write(s);
        s.WriteUnsignedInteger(kSentinel);
    });
}

// A definition's type code and base content, leaving its own fields.
void ReadCodeAndBaseContent(PrcEntityReader& probe) {
    // An ASSERT that fails in a helper ends only the helper, not the test that called it; the
    // failure is still recorded.
    std::uint32_t code = 0;
    ASSERT_EQ(probe.stream.ReadUnsignedInteger(code), 1u);
    EXPECT_EQ(code, 712u);
    RkTextureDefinition base;
    // The qualified call runs the base class reader instead of the definition's override, so the
    // stream stops just before the picture field and the caller can read the definition's own
    // fields one by one.
    ASSERT_EQ(base.RkPRCBase::ReadPRC(probe.stream), 1u);
}

// The definition after its type code, then the value that follows it.
void ReadDefinitionBack(PrcEntityReader& reader, RkTextureDefinition& read) {
    std::uint32_t code = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    // ReadPRC starts after the type code, so the code has to be taken from the stream first. A
    // wrong code stops here, as reading on would misinterpret what follows.
    ASSERT_EQ(code, 712u);
    ASSERT_EQ(read.ReadPRC(reader.stream), 1u);
    std::uint32_t after = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(after), 1u);
    EXPECT_EQ(after, kSentinel);
}

TEST_F(TextureStreamingTest, DefinitionsRoundTripAndWriteTheFieldsTheirSettingsAsk) {
    struct Case {
        const char* name;
        DefinitionFields fields;
    };
    // Together the cases turn on each optional group: one, two or three wrapping modes, the blend
    // colour, both source factors with their destinations, the alpha test, components, and a
    // transformation.
    const Case cases[] = {
        {"dimension 2, defaults", {}},
        {"dimension 1", {.dimension = 1}},
        {"dimension 3", {.dimension = 3}},
        {"blend with colour and alpha test",
         {.function = 3, .sourceRgb = 4, .sourceAlpha = 6, .applyingMode = 0x03, .components = {1, 0x15}}},
        {"operator with transformation", {.mappingType = 3, .transformation = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgOwnedPtr<RkTextureDefinition> definition = MakeDefinition(c.fields);
        // Set for all dimensions, also those that do not write R, so the checks below can show
        // that the value 4 is dropped for dimensions 1 and 2.
        palvex::detail::SetWrappingModeR(*definition, 4);
        PrcEntityReader reader(WriteWithSentinel(kVersion, [&](RkSerialization& s) { definition->WritePRC(s); }),
                               kVersion);
        RkTextureDefinition read;
        ReadDefinitionBack(reader, read);
        // The expected object holds what the stream can carry, not what was written. Dimension 1
        // turns T from 3 into 1 and R from 4 into 1; dimension 2 keeps T at 3 and loses R;
        // dimension 3 keeps both.
        DefinitionFields written = c.fields;
        written.wrapT = c.fields.dimension > 1 ? c.fields.wrapT : 1;
        RkgOwnedPtr<RkTextureDefinition> expected = MakeDefinition(written);
        palvex::detail::SetWrappingModeR(*expected, c.fields.dimension > 2 ? 4 : 1);
        EXPECT_TRUE(read.IsEqual(*expected, true));
        // Checked apart from IsEqual, so that a value lost on both sides of the comparison would
        // still be noticed.
        EXPECT_EQ(read.AlphaTestReference(), (c.fields.applyingMode & 0x02) != 0 ? 0.5 : 0.0);
        if (c.fields.function == 3) {
            // The last of the four colour values; reaching it intact means the three before it
            // were read in step.
            EXPECT_EQ(read.BlendColor()[3], 0.4);
        }
        // Wrapping modes the dimension leaves out keep their defaults.
        EXPECT_EQ(read.GetWrappingModeS(), 2u);
        EXPECT_EQ(read.GetWrappingModeT(), c.fields.dimension > 1 ? 3u : 1u);
        EXPECT_EQ(read.GetWrappingModeR(), c.fields.dimension > 2 ? 4u : 1u);
        EXPECT_EQ(static_cast<bool>(read.GetTextureTransformation()), c.fields.transformation);
    }
}

// Uses a default definition, reads its first fields by hand, then reads the same bytes as an
// object to see what the zeros turn into.
TEST_F(TextureStreamingTest, DefinitionWithoutMappingWritesTypeZeroAndTheFieldsAfterIt) {
    RkTextureDefinition definition;
    const std::vector<std::uint8_t> bytes =
        WriteWithSentinel(kVersion, [&](RkSerialization& s) { definition.WritePRC(s); });

    PrcEntityReader probe(bytes, kVersion);
    ReadCodeAndBaseContent(probe);
    // The starting values differ from the expected ones (9 against 0, 0 against 2, 9 against 0, 0
    // against 1), so a read that leaves its variable untouched cannot pass.
    std::uint32_t picture = 9;
    std::uint8_t dimension = 0;
    std::int32_t mapping = 9;
    std::uint32_t attributes = 0;
    ASSERT_EQ(probe.stream.ReadUnsignedInteger(picture), 1u);
    ASSERT_EQ(probe.stream.ReadCharacter(dimension), 1u);
    ASSERT_EQ(probe.stream.ReadInteger(mapping), 1u);
    ASSERT_EQ(probe.stream.ReadUnsignedInteger(attributes), 1u);
    // No picture is written as 0, which leaves 1 and up for real pictures: file index 0 goes out
    // as 1.
    EXPECT_EQ(picture, 0u);
    EXPECT_EQ(dimension, 2u);
    EXPECT_EQ(mapping, 0);
    EXPECT_EQ(attributes, 1u);

    // A second reader is needed because the probe has already moved through its own stream.
    PrcEntityReader reader(bytes, kVersion);
    RkTextureDefinition read;
    ReadDefinitionBack(reader, read);
    // The 0 in the stream comes back as a mapping type object holding type 0, not as a null
    // pointer, so the pointer is checked before it is used.
    ASSERT_TRUE(read.GetMappingType());
    EXPECT_EQ(read.GetMappingType()->GetMappingType(), 0u);
    EXPECT_EQ(read.GetPictureIndex(), RkTextureDefinition::kNoPicture);
    EXPECT_EQ(read.GetWrappingModeT(), 1u);
}

TEST_F(TextureStreamingTest, OldComponentCodeIsRenamedBelow8030) {
    struct Case {
        std::uint32_t version;
        std::uint8_t expected;
    };
    // One version lies below the limit and one exactly on it. Component 0x15 comes back as 0x0F
    // under 8000 and unchanged under 8030; 0x02 is the control that stays the same under both.
    for (const Case c : {Case{8000, 0x0F}, Case{8030, 0x15}}) {
        SCOPED_TRACE(c.version);
        RkgOwnedPtr<RkTextureDefinition> definition = MakeDefinition({.components = {0x15, 0x02}});
        PrcEntityReader reader(WriteWithSentinel(c.version, [&](RkSerialization& s) { definition->WritePRC(s); }),
                               c.version);
        RkTextureDefinition read;
        ReadDefinitionBack(reader, read);
        ASSERT_EQ(read.GetAttributeComponents().size, 2u);
        EXPECT_EQ(read.GetAttributeComponents()[0], c.expected);
        EXPECT_EQ(read.GetAttributeComponents()[1], 0x02);
    }
}

// A definition written field by field, as another writer may.
std::vector<std::uint8_t> HandWrittenDefinition(std::int32_t function, std::int32_t sourceAlpha,
                                                std::int32_t wrapS,
                                                const std::function<void(RkSerialization&)>& transformation) {
    // The order of these writes is the record's layout. Dimension 1 means that only the S mode is
    // written, and applying mode 0 means that no alpha test values follow. No blend colour is
    // written either, so function 3 must not be passed.
    return WriteWithSentinel(kVersion, [&](RkSerialization& s) {
        s.WriteUnsignedInteger(712);
        RkTextureDefinition base;
        base.WriteBaseContent(s);
        s.WriteUnsignedInteger(0);
        s.WriteCharacter(1);
        s.WriteInteger(1);
        s.WriteUnsignedInteger(1);
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(0);
        // Written as signed integers without any check, which lets the callers put values here
        // that RkTextureDefinition::Create is not asked to accept.
        s.WriteInteger(function);
        s.WriteInteger(0);
        s.WriteInteger(sourceAlpha);
        // A destination follows a source in range only: one out of range
        // reads as 0 first.
        if (sourceAlpha > 0 && sourceAlpha <= 11) {
            // Source 5 is followed by destination 3, while 0 and 12 are followed directly by the
            // applying mode. Writing a destination after 12 would shift every field behind it.
            s.WriteInteger(3);
        }
        s.WriteCharacter(0);
        s.WriteInteger(wrapS);
        // An empty std::function converts to false, so a case with {} writes the flag 0 and no
        // record after it.
        s.WriteBoolean(transformation ? 1 : 0);
        if (transformation) {
            transformation(s);
        }
    });
}

TEST_F(TextureStreamingTest, ValuesOutOfRangeReadAsZeroAndForeignTransformationsArePassedOver) {
    struct Case {
        const char* name;
        std::int32_t function;
        std::int32_t sourceAlpha;
        std::int32_t wrapS;
        std::function<void(RkSerialization&)> transformation;
        std::uint32_t expectedFunction;
        std::uint32_t expectedWrapS;
    };
    RkgArray<float> dashes;
    dashes.Append(2.0f);
    // A complete record of another type, placed where a transformation belongs. The reader has to
    // consume all of it, or the sentinel would not be next.
    RkLinePattern foreign(dashes, 0.5f, false);
    // The values sit just outside the ranges or on their edge: source alpha 12 is one past 11,
    // wrapping mode 6 reads as 0, and wrapping mode 5 is still kept.
    const Case cases[] = {
        // Function 9 is no blend: no colour follows it.
        {"function 9", 9, 0, 2, {}, 0, 2},
        {"source alpha 12", 0, 12, 6, {}, 0, 0},
        {"line pattern as transformation", 0, 0, 5, [&](RkSerialization& s) { foreign.WritePRC(s); }, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrcEntityReader reader(HandWrittenDefinition(c.function, c.sourceAlpha, c.wrapS, c.transformation),
                               kVersion);
        RkTextureDefinition read;
        ReadDefinitionBack(reader, read);
        EXPECT_EQ(read.GetTextureFunction(), c.expectedFunction);
        EXPECT_EQ(read.GetWrappingModeS(), c.expectedWrapS);
        EXPECT_FALSE(read.GetTextureTransformation());
        // A value out of range is replaced, not reported: the status stays 0 and the rest of the
        // record is read normally.
        EXPECT_EQ(reader.Status(), 0u);
    }
    // The source alpha has no getter: a definition read with 12 equals one
    // read with 0, and differs from one read with 5.
    RkTextureDefinition read[3];
    // The first two must come out equal although their bytes differ. The third shows that IsEqual
    // does look at the source alpha, without which the first comparison would prove nothing.
    const std::int32_t sources[] = {12, 0, 5};
    for (int i = 0; i < 3; ++i) {
        PrcEntityReader reader(HandWrittenDefinition(0, sources[i], 1, {}), kVersion);
        ReadDefinitionBack(reader, read[i]);
    }
    EXPECT_TRUE(read[0].IsEqual(read[1], true));
    EXPECT_FALSE(read[0].IsEqual(read[2], true));
}

// Follows one picture index through three numberings: 1 in the session, 0 in the file, and 42
// after reading.
TEST_F(TextureStreamingTest, DefinitionPictureGoesThroughBothContexts) {
    RkgCountedPtr<RkPicture> picture;
    RkgArray<std::uint8_t> png;
    png.Append(0x89);
    ASSERT_EQ(RkPicture::CreateRaw(2, png, 0, 0, picture), 0u);
    RkPictures& pictures = palvex::detail::RequireSession().Pictures();
    pictures.StorePicture(picture, nullptr);
    RkgCountedPtr<RkPicture> other;
    // The extra byte makes the second picture differ from the first. Its session index must be 1,
    // so that it can be told from the file index 0 it gets below.
    png.Append(0x50);
    ASSERT_EQ(RkPicture::CreateRaw(2, png, 0, 0, other), 0u);
    const std::uint32_t second = pictures.StorePicture(other, nullptr);
    ASSERT_EQ(second, 1u);

    // The definition of the session table registers its picture when the
    // write context registers it; one naming no picture registers nothing.
    const RkgCountedPtr<RkTextureDefinition> definition(MakeDefinition({.picture = second}).Detach());
    const std::uint32_t stored =
        palvex::detail::RequireSession().TextureDefinitions().StoreTextureDefinition(definition, nullptr);
    // The session holds only pictures 0 and 1, so index 5 names none.
    RkgOwnedPtr<RkTextureDefinition> outside = MakeDefinition({.picture = 5});
    PrcEntityWriter writer(kVersion);
    // Registration has to come before writing, since WritePRC looks up the picture's file index in
    // this context. Preparing the stored definition is enough to register its picture.
    writer.context.PrepareWriteTextureDefinition(static_cast<std::int32_t>(stored));
    // A picture that does not exist is no failure: the answer is still 1.
    EXPECT_EQ(outside->PrepareWritePicture(writer.context), 1u);
    // The only registered picture gets file index 0, although its session index is 1. Picture 0
    // was not used by anything registered, so it has no file index and answers -1.
    ASSERT_EQ(writer.context.GetWritePictureIndex(static_cast<std::int32_t>(second)), 0);
    EXPECT_EQ(writer.context.GetWritePictureIndex(0), -1);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        definition->WritePRC(s);
        outside->WritePRC(s);
        s.WriteUnsignedInteger(kSentinel);
    });

    PrcEntityReader probe(bytes, kVersion);
    ReadCodeAndBaseContent(probe);
    std::uint32_t written = 0;
    ASSERT_EQ(probe.stream.ReadUnsignedInteger(written), 1u);
    // The stream holds the file index plus one: 0 + 1 = 1. The session index is also 1, which is
    // why the file index itself is checked above.
    EXPECT_EQ(written, 1u);

    PrcEntityReader reader(bytes, kVersion);
    // Entry 0 of this list is the new index for file index 0. The stream's 1 becomes file index 0
    // and then 42, while the other definition ends with no picture.
    reader.context.GraphicsRemap().Pictures.Append(42);
    RkTextureDefinition read;
    RkTextureDefinition readOutside;
    std::uint32_t code = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    ASSERT_EQ(read.ReadPRC(reader.stream), 1u);
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    ASSERT_EQ(readOutside.ReadPRC(reader.stream), 1u);
    EXPECT_EQ(read.GetPictureIndex(), 42u);
    EXPECT_EQ(readOutside.GetPictureIndex(), RkTextureDefinition::kNoPicture);
}

TEST_F(TextureStreamingTest, DamagedDefinitionsFailWithAStatus) {
    // The settings switch on the optional parts, so that cuts also fall inside the blend colour,
    // the alpha test, the third wrapping mode and the transformation.
    RkgOwnedPtr<RkTextureDefinition> definition =
        MakeDefinition({.dimension = 3, .function = 3, .applyingMode = 2, .components = {1}, .transformation = true});
    PrcEntityWriter writer(kVersion);
    const std::vector<std::uint8_t> whole = writer.Write([&](RkSerialization& s) { definition->WritePRC(s); });
    palvex::test::ExpectEveryCutFails(whole, kVersion, [](RkDeserialization& stream) {
        RkTextureDefinition read;
        return read.ReadPRC(stream);
    });

    // An intensity count past the bits left is refused before anything is
    // reserved for it.
    const std::vector<std::uint8_t> hostile = WriteWithSentinel(kVersion, [](RkSerialization& s) {
        // No type code is written here, because the bytes go straight to ReadPRC, which expects to
        // start after it.
        RkTextureDefinition base;
        base.WriteBaseContent(s);
        s.WriteUnsignedInteger(0);
        s.WriteCharacter(2);
        s.WriteInteger(1);
        s.WriteUnsignedInteger(1);
        // Announces 2147483647 intensities with only the sentinel behind it.
        s.WriteUnsignedInteger(0x7FFFFFFF);
    });
    PrcEntityReader reader(hostile, kVersion);
    RkTextureDefinition read;
    EXPECT_EQ(read.ReadPRC(reader.stream), 0u);
    // The failure shows both as the answer 0 and as status 1 in the reader, and the intensity list
    // stays empty.
    EXPECT_EQ(reader.Status(), 1u);
    EXPECT_EQ(read.GetAttributeIntensities().size, 0u);
}

// Texture applications.

std::uint32_t AddMaterial(RkMaterial* material) {
    // Hands the raw pointer to a counted pointer and the material table, so the caller must not
    // delete it. The answer is the index by which other materials refer to it.
    return palvex::detail::RequireSession().Materials().StoreMaterial(RkgCountedPtr<RkMaterial>(material), false, nullptr);
}

TEST_F(TextureStreamingTest, ApplicationReferencesAreRegisteredAndWrittenAsFileIndices) {
    // Nothing refers to this first material. It keeps index 0 occupied, so the generic material
    // used below has another session index and the check for -1 has something to test.
    AddMaterial(new RkMaterialGeneric(RkMaterial::kNoColor, RkMaterial::kNoColor, RkMaterial::kNoColor,
                                      RkMaterial::kNoColor, 0.25f, 1, 1, 1, 1));
    const std::uint32_t generic = AddMaterial(new RkMaterialGeneric(RkMaterial::kNoColor, RkMaterial::kNoColor,
                                                                    RkMaterial::kNoColor, RkMaterial::kNoColor, 0.5f,
                                                                    1, 1, 1, 1));
    RkgOwnedPtr<RkTextureDefinition> made = MakeDefinition({});
    const std::uint32_t definition = palvex::detail::RequireSession().TextureDefinitions().StoreTextureDefinition(
        RkgCountedPtr<RkTextureDefinition>(made.Detach()), nullptr);
    RkTextureApplication* next = nullptr;
    ASSERT_EQ(RkTextureApplication::Create(generic, definition, 0, next), 0u);
    const std::uint32_t nextIndex = AddMaterial(next);
    RkTextureApplication* application = nullptr;
    ASSERT_EQ(RkTextureApplication::Create(generic, definition, 2, application), 0u);
    // Links the two applications: this one names the stored one by its material index, as
    // applications share the table with other materials.
    application->SetNextTextureApplicationIndex(nextIndex);
    // This application is not put in the table; the local pointer keeps it alive until it has been
    // written.
    RkgCountedPtr<RkTextureApplication> held(application);

    PrcEntityWriter writer(kVersion);
    // Registers the generic material, the next application and the definition. Without this step
    // they would have no file index, like the material at index 0.
    EXPECT_EQ(held->PrepareWriteReferences(writer.context), 1u);
    EXPECT_GE(writer.context.GetWriteMaterialIndex(static_cast<std::int32_t>(generic)), 0);
    EXPECT_GE(writer.context.GetWriteMaterialIndex(static_cast<std::int32_t>(nextIndex)), 0);
    EXPECT_GE(writer.context.GetWriteTextureDefinitionIndex(static_cast<std::int32_t>(definition)), 0);
    EXPECT_EQ(writer.context.GetWriteMaterialIndex(0), -1);
    writer.context.GraphicsTables().Build(nullptr);
    // Asked for again after Build, as these are the numbers compared with the written record. The
    // checks before Build only show that the references were registered.
    const std::int32_t fileGeneric = writer.context.GetWriteMaterialIndex(static_cast<std::int32_t>(generic));
    const std::int32_t fileNext = writer.context.GetWriteMaterialIndex(static_cast<std::int32_t>(nextIndex));
    ASSERT_GE(fileGeneric, 0);
    ASSERT_GE(fileNext, 0);

    // Points at material 0, which exists in the session but was not registered, and so is written
    // as no reference.
    RkTextureApplication unregistered(0);
    unregistered.SetUVCoordinatesIndex(4);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        held->WritePRC(s);
        unregistered.WritePRC(s);
        s.WriteUnsignedInteger(kSentinel);
    });

    // The order in the stream is generic material, definition, next application, UV index, each
    // one higher than its index. UV index 2 is written as 3, definition file index 0 as 1, and a
    // missing reference as 0.
    struct Expected {
        std::uint32_t values[4];
    };
    const Expected expected[] = {
        {{static_cast<std::uint32_t>(fileGeneric) + 1, 1, static_cast<std::uint32_t>(fileNext) + 1, 3}},
        {{0, 0, 0, 5}},
    };
    PrcEntityReader probe(bytes, kVersion);
    for (const Expected& e : expected) {
        std::uint32_t code = 0;
        ASSERT_EQ(probe.stream.ReadUnsignedInteger(code), 1u);
        EXPECT_EQ(code, 711u);
        RkTextureApplication base;
        ASSERT_EQ(base.RkPRCBase::ReadPRC(probe.stream), 1u);
        for (const std::uint32_t value : e.values) {
            // 99 is none of the small values expected, so a read that sets nothing is not mistaken
            // for a written 0.
            std::uint32_t read = 99;
            ASSERT_EQ(probe.stream.ReadUnsignedInteger(read), 1u);
            EXPECT_EQ(read, value);
        }
    }

    // Through the material factory: the material indices stay file indices,
    // the definition goes through the read context's map.
    PrcEntityReader reader(bytes, kVersion);
    // File index 0 of the definition now maps to 6, a number that neither the session nor the file
    // uses.
    reader.context.GraphicsRemap().TextureDefinitions.Append(6);
    RkgCountedPtr<RkMaterial> read;
    // Unlike ReadPRC on an object, the factory takes the type code from the stream itself and uses
    // it to choose the class.
    ASSERT_EQ(ReadPRCMaterial(reader.stream, read), 1);
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->IsTextureApplication());
    // The cast is valid only because IsTextureApplication was asserted above.
    const auto& readApplication = static_cast<const RkTextureApplication&>(*read);
    EXPECT_EQ(readApplication.GetMaterialGenericIndex(), static_cast<std::uint32_t>(fileGeneric));
    EXPECT_EQ(readApplication.GetNextTextureApplicationIndex(), static_cast<std::uint32_t>(fileNext));
    EXPECT_EQ(readApplication.GetTextureDefinitionIndex(), 6u);
    EXPECT_EQ(readApplication.UVCoordinatesIndex(), 2u);
    // Reuses the same pointer, so readApplication may refer to a released object from here on and
    // must not be used again.
    ASSERT_EQ(ReadPRCMaterial(reader.stream, read), 1);
    const auto& readUnregistered = static_cast<const RkTextureApplication&>(*read);
    // The zeros come back as kNone, and the UV index goes from 5 in the stream back to 4.
    EXPECT_EQ(readUnregistered.GetMaterialGenericIndex(), RkTextureApplication::kNone);
    EXPECT_EQ(readUnregistered.GetTextureDefinitionIndex(), RkTextureApplication::kNone);
    EXPECT_EQ(readUnregistered.UVCoordinatesIndex(), 4u);
    std::uint32_t after = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(after), 1u);
    EXPECT_EQ(after, kSentinel);
}

TEST_F(TextureStreamingTest, CutApplicationFailsWithAStatus) {
    RkTextureApplication application(3);
    application.SetUVCoordinatesIndex(1);
    PrcEntityWriter writer(kVersion);
    std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) { application.WritePRC(s); });
    // The UV index is the last field, so the cut damages the end of the record after the type code
    // and base content have been read.
    bytes.resize(bytes.size() - 1);
    PrcEntityReader reader(bytes, kVersion);
    RkgCountedPtr<RkMaterial> read;
    EXPECT_EQ(ReadPRCMaterial(reader.stream, read), 0);
    // Only a status other than 0 is required here; which one it is does not matter to this test.
    EXPECT_NE(reader.Status(), 0u);
}

}  // namespace
