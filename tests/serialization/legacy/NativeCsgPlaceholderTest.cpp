// The B-rep, imported, unsupported and feature-typed primitives in the
// native format: round trips, the layouts a default object writes, the
// imported solid's occurrence position and old relationship, and wrong kinds.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "legacy/RkImportedSolid.h"
#include "legacy/csg/RkCsgPlaceholderPrimitives.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkProductOccurenceRecord.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "support/LegacyCsgStreams.h"
#include "support/NativeRecordReads.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::Boolean;
using palvex::test::LegacyCsgBits;
using palvex::test::LegacyCsgReader;
using palvex::test::LegacyCsgTarget;
using palvex::test::Unsigned;

using StepPtr = RkgCountedPtr<RkStep>;

// Outcome of one factory read. The answer is the factory's return value and the status is the
// stream's own code; they are kept apart from the object because a failed read can still hand back
// a partly filled one. The counted pointer keeps that object alive after the reader is gone.
struct Read {
    StepPtr object;
    std::uint32_t answer = 0;
    std::uint32_t status = 0;
};

// Runs the factory once over finished bits: it reads the type id, creates the matching class and
// lets it read its content. The owner stays null for the placeholder primitives, but an imported
// solid cannot be read without one.
Read ReadObject(const std::vector<std::uint8_t>& bits, std::uint32_t version, RkPRCAllBase* owner = nullptr) {
    LegacyCsgReader reader(bits, version, owner);
    RkStep* out = nullptr;
    Read read;
    read.answer = CreateCsgObjectFromTypeId(reader.stream, out);
    // Taken into the counted pointer whatever the answer, so an object left by a failed read is
    // owned too.
    read.object = out;
    read.status = reader.Status();
    return read;
}

// The primitive content of a default primitive, as a reader sees it.
void SkipPrimitiveContent(RkDeserialization& stream) {
    // A plain base primitive consumes just the shared part. The caller must have read the type id
    // already, and whatever the derived class adds is still in the stream afterwards.
    RkCsgPrimitive content;
    // A fatal assertion leaves only this helper, so the calling test carries on with its next
    // read.
    ASSERT_EQ(content.Deserialize(stream), 1u);
    EXPECT_EQ(content.Flags, 1u);
    EXPECT_FALSE(content.RepresentationItem);
}

// Reads the bits by hand instead of through the factory, so a change made to both the writer and
// the reader still shows up here as a changed layout.
TEST(NativeCsgPlaceholderTest, DefaultObjectsWriteTheirDefaults) {
    RkBrepPrimitive brep;
    RkNotSupportedPrimitive unsupported;
    RkPrimitiveWithFeatureType typed;
    const std::vector<std::uint8_t> bits = LegacyCsgBits(8227, [&](RkSerialization& s) {
        brep.Serialize(s);
        unsupported.Serialize(s);
        typed.Serialize(s);
        // An end marker: if an earlier object wrote more or fewer bits than are read below, this
        // value no longer comes out intact.
        s.WriteUnsignedInteger(0xBEEF);
    });
    LegacyCsgReader reader(bits, 8227);
    EXPECT_EQ(Unsigned(reader.stream), kRkBrepPrimitiveType);
    SkipPrimitiveContent(reader.stream);
    // Zero says no model follows, so the next bits are already the next object's type id.
    EXPECT_EQ(Boolean(reader.stream), 0u);
    EXPECT_EQ(Unsigned(reader.stream), kRkNotSupportedPrimitiveType);
    SkipPrimitiveContent(reader.stream);
    // Filled beforehand so that a length of 0 proves the read replaced the text.
    RkString text(u"not read");
    ASSERT_NE(reader.stream.ReadString(text), 0u);
    EXPECT_EQ(text.GetLength(), 0);
    EXPECT_EQ(Unsigned(reader.stream), kRkPrimitiveWithFeatureTypeType);
    SkipPrimitiveContent(reader.stream);
    std::int32_t feature = 0;
    ASSERT_EQ(reader.stream.ReadInteger(feature), 1u);
    EXPECT_EQ(feature, 1000121);
    EXPECT_EQ(Unsigned(reader.stream), 0xBEEFu);
}

// For each version every primitive is written, read through the factory and written again. Equal
// bits cover all that the format stores without needing a comparison operator; the casts further
// down check the fields by value.
TEST(NativeCsgPlaceholderTest, ThePlaceholdersRoundTrip) {
    for (const std::uint32_t version : {3100u, 6130u, 8227u}) {
        SCOPED_TRACE(version);
        RkBrepPrimitive bare;
        bare.Identifiers.Append(3);
        RkNotSupportedPrimitive unsupported;
        unsupported.Text = RkString(u"draft on a blend \u00e9");
        RkPrimitiveWithFeatureType typed;
        // The top bit is set on purpose: the value travels as a signed integer, where this pattern
        // is -2147483647, and must come back as the same unsigned number.
        typed.FeatureType = 0x80000001u;
        const RkgCountedPtr<RkgCountedObject> reference(new RkStep());
        // Set to a real object so that finding it null after the read means something; left null,
        // that check would pass whatever the writer did.
        typed.Reference = reference.GetPointer();
        for (RkStep* written : std::initializer_list<RkStep*>{&bare, &unsupported, &typed}) {
            const std::vector<std::uint8_t> bits = LegacyCsgBits(version, [&](RkSerialization& s) {
                written->Serialize(s);
            });
            const Read read = ReadObject(bits, version);
            ASSERT_EQ(read.answer, 1u);
            ASSERT_EQ(read.status, 0u);
            ASSERT_TRUE(read.object);
            ASSERT_EQ(read.object->GetType(), written->GetType());
            EXPECT_EQ(LegacyCsgBits(version, [&](RkSerialization& s) { read.object->Serialize(s); }), bits);
        }
        // The assertions in the loop leave the test on failure, so from here each object is known
        // to be readable and of the written type, which the static casts rely on.
        const Read brep = ReadObject(LegacyCsgBits(version, [&](RkSerialization& s) { bare.Serialize(s); }), version);
        EXPECT_FALSE(static_cast<const RkBrepPrimitive&>(*brep.object).BrepModel);
        EXPECT_EQ(static_cast<const RkBrepPrimitive&>(*brep.object).Identifiers.size, 1u);
        const Read text =
            ReadObject(LegacyCsgBits(version, [&](RkSerialization& s) { unsupported.Serialize(s); }), version);
        EXPECT_EQ(static_cast<const RkNotSupportedPrimitive&>(*text.object).Text, unsupported.Text);
        const Read feature = ReadObject(LegacyCsgBits(version, [&](RkSerialization& s) { typed.Serialize(s); }), version);
        EXPECT_EQ(static_cast<const RkPrimitiveWithFeatureType&>(*feature.object).FeatureType, 0x80000001u);
        // The reference is not written.
        EXPECT_FALSE(static_cast<const RkPrimitiveWithFeatureType&>(*feature.object).Reference);
    }
}

TEST(NativeCsgPlaceholderTest, APrimitiveHoldingAModelWithoutNativeFormFailsItsWriteVisibly) {
    RkBrepPrimitive brep;
    brep.BrepModel = new RkBrepModel();
    std::uint32_t status = 0;
    LegacyCsgBits(8227, [&](RkSerialization& s) { brep.Serialize(s); }, &status);
    // Only a nonzero status is demanded; the exact code is not fixed by this test.
    EXPECT_NE(status, 0u);
}

// Two ways to break the promise made by the presence flag: a well-formed record of another type,
// and an empty record. Both must fail the read, not pass as a primitive without a model.
TEST(NativeCsgPlaceholderTest, ABrepPrimitiveModelMustBeABrepModel) {
    for (const bool curve : {true, false}) {
        const std::vector<std::uint8_t> bits = LegacyCsgBits(8227, [&](RkSerialization& s) {
            RkBrepPrimitive header;
            s.WriteTypeId(kRkBrepPrimitiveType);
            // The qualified call writes the base content alone. The derived version would add its
            // own presence flag, and the flag and record are forged by hand below.
            header.RkCsgPrimitive::SerializeData(s);
            s.WriteBoolean(1);
            if (curve) {
                RkgCountedPtr<RkCurve> object(new RkCurve());
                object->Serialize(s);
            } else {
                // Flagged present, then the empty record.
                s.WriteTypeId(0);
            }
        });
        const Read read = ReadObject(bits, 8227);
        EXPECT_EQ(read.answer, 0u);
        EXPECT_EQ(read.status, 1u);
        // The primitive itself is still handed out although the answer is 0, so a caller has to
        // release it on failure as well.
        ASSERT_TRUE(read.object);
        EXPECT_FALSE(static_cast<const RkBrepPrimitive&>(*read.object).BrepModel);
    }
}

class ImportedSolidStreamTest : public palvex::test::SessionTest {};

TEST_F(ImportedSolidStreamTest, TheOccurrenceTravelsAsItsPositionInTheFileStructure) {
    const RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    RkSerializationWriteContext context(8227);
    RkgCountedPtr<RkProductOccurence> occurrences[3] = {
        RkgCountedPtr<RkProductOccurence>(new RkProductOccurence()),
        RkgCountedPtr<RkProductOccurence>(new RkProductOccurence()),
        RkgCountedPtr<RkProductOccurence>(new RkProductOccurence())};
    for (const auto& occurrence : occurrences) {
        // The order of appending defines the positions: the three occurrences become 0, 1 and 2.
        context.OccurrenceRecords().Append(RkProductOccurenceRecord(occurrence.GetPointer()));
    }
    const RkgCountedPtr<RkProductOccurence> outside(new RkProductOccurence());
    // One case: the occurrence set on the solid, whether the context suppresses indices, and the
    // presence flag expected in the bits.
    struct Row {
        const char* name;
        RkProductOccurence* occurrence;
        bool skipIndices;
        std::uint32_t flag;
    };
    const Row rows[] = {
        {"third occurrence", occurrences[2].GetPointer(), false, 1},
        {"first occurrence", occurrences[0].GetPointer(), false, 1},
        {"outside the file structure", outside.GetPointer(), false, 0},
        {"no occurrence", nullptr, false, 0},
        {"indices left out", occurrences[2].GetPointer(), true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkImportedSolid solid;
        solid.SetImportedOccurrence(row.occurrence);
        // The context is shared by all rows, so the switch is set both ways each time and does not
        // leak from one row into the next.
        context.SkipPictureIndices = row.skipIndices ? 1 : 0;
        std::uint32_t status = 0;
        const std::vector<std::uint8_t> bits = LegacyCsgBits(
            LegacyCsgTarget{8227, &context, structure.GetPointer()}, [&](RkSerialization& s) {
                solid.Serialize(s);
                s.WriteUnsignedInteger(0xBEEF);
            },
            &status);
        EXPECT_EQ(status, 0u);
        LegacyCsgReader reader(bits, 8227, structure.GetPointer());
        EXPECT_EQ(Unsigned(reader.stream), kRkImportedSolidType);
        SkipPrimitiveContent(reader.stream);
        EXPECT_EQ(Boolean(reader.stream), row.flag);
        if (row.flag != 0) {
            // Starts at -1, which is neither of the expected positions 0 and 2.
            std::int32_t position = -1;
            ASSERT_EQ(reader.stream.ReadInteger(position), 1u);
            EXPECT_EQ(position, row.occurrence == occurrences[2].GetPointer() ? 2 : 0);
        }
        // With a flag of 0 the marker follows directly, which shows that no position was written.
        EXPECT_EQ(Unsigned(reader.stream), 0xBEEFu);

        // Read back against a file structure with the same occurrences.
        LegacyCsgReader back(bits, 8227, structure.GetPointer());
        // The reader has its own list, and a position means nothing until it is filled. It must be
        // complete, and in the writer's order, before the solid is read.
        for (const auto& occurrence : occurrences) {
            back.context.OccurrenceRecords.Append(RkProductOccurenceRecord(occurrence.GetPointer()));
        }
        RkStep* out = nullptr;
        EXPECT_EQ(CreateCsgObjectFromTypeId(back.stream, out), 1u);
        const StepPtr held(out);
        ASSERT_TRUE(held);
        EXPECT_EQ(static_cast<RkImportedSolid&>(*held).ImportedOccurrence(), row.flag != 0 ? row.occurrence : nullptr);
    }
    // The last row left the switch on. Without this reset no position would be written, and the
    // null result below would prove nothing.
    context.SkipPictureIndices = 0;
    // A position past the read context's list leaves the solid without one.
    RkImportedSolid solid;
    solid.SetImportedOccurrence(occurrences[2].GetPointer());
    const std::vector<std::uint8_t> bits = LegacyCsgBits(LegacyCsgTarget{8227, &context, structure.GetPointer()},
                                                         [&](RkSerialization& s) { solid.Serialize(s); });
    LegacyCsgReader shorter(bits, 8227, structure.GetPointer());
    // One record means only position 0 exists, while the bits carry 2. The read still answers 1:
    // an unknown position is not an error.
    shorter.context.OccurrenceRecords.Append(RkProductOccurenceRecord(occurrences[0].GetPointer()));
    RkStep* out = nullptr;
    EXPECT_EQ(CreateCsgObjectFromTypeId(shorter.stream, out), 1u);
    const StepPtr held(out);
    EXPECT_EQ(static_cast<RkImportedSolid&>(*held).ImportedOccurrence(), nullptr);
}

TEST_F(ImportedSolidStreamTest, WithoutAModelFileTheWriteAndTheReadFail) {
    RkImportedSolid solid;
    std::uint32_t status = 0;
    const std::vector<std::uint8_t> bits =
        LegacyCsgBits(8227, [&](RkSerialization& s) { solid.Serialize(s); }, &status);
    EXPECT_EQ(status, 1u);
    const RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    // A file structure alone is enough for a solid without an occurrence; the write context may be
    // null.
    const std::vector<std::uint8_t> bound = LegacyCsgBits(LegacyCsgTarget{8227, nullptr, structure.GetPointer()},
                                                          [&](RkSerialization& s) { solid.Serialize(s); }, &status);
    EXPECT_EQ(status, 0u);
    // These bits were written successfully, so the failure comes from the reader having no owner.
    const Read unbound = ReadObject(bound, 8227);
    EXPECT_EQ(unbound.answer, 0u);
    EXPECT_EQ(unbound.status, 1u);
}

// The older layout has two optional parts after the base content, each behind its own flag: an
// integer position and a whole relationship record. It is assembled by hand here.
TEST_F(ImportedSolidStreamTest, BelowVersion6131TheOldRelationshipIsKeptAndRecorded) {
    const RkgCountedPtr<RkModelFile> file(new RkModelFile());
    const RkgCountedPtr<RkProductDefinition> definition(new RkProductDefinition());
    file->AddProductDefinition(definition.GetPointer());
    const std::vector<std::uint8_t> bits =
        LegacyCsgBits(LegacyCsgTarget{6130, nullptr, file.GetPointer()}, [&](RkSerialization& s) {
            RkImportedSolid header;
            s.WriteTypeId(kRkImportedSolidType);
            header.RkCsgPrimitive::SerializeData(s);
            // An old position, read and dropped.
            s.WriteBoolean(1);
            s.WriteInteger(5);
            s.WriteBoolean(1);
            const RkgCountedPtr<RkProductRelationship> relationship(
                new RkProductRelationship(RkgCountedPtr<RkStep>(definition.GetPointer()), nullptr, nullptr));
            relationship->Serialize(s);
            s.WriteUnsignedInteger(0xBEEF);
        });
    LegacyCsgReader reader(bits, 6130, file.GetPointer());
    RkStep* out = nullptr;
    ASSERT_EQ(CreateCsgObjectFromTypeId(reader.stream, out), 1u);
    const StepPtr solid(out);
    // Reaching the marker shows that both old parts were consumed in full, including the position
    // that is dropped.
    EXPECT_EQ(Unsigned(reader.stream), 0xBEEFu);
    // The relationship is looked up by the solid through the old linked items.
    const RkgCountedPtr<RkgCountedObject> kept = OldMarkupLinkedItems(*solid);
    ASSERT_TRUE(kept);
    const auto* relationship = dynamic_cast<const RkProductRelationship*>(kept.GetPointer());
    ASSERT_NE(relationship, nullptr);
    // Pointer equality: the read relationship refers to the definition already in the model file,
    // not to a second copy.
    EXPECT_EQ(relationship->GetRelatedDefinition(), definition.GetPointer());
    EXPECT_EQ(static_cast<RkImportedSolid&>(*solid).ImportedOccurrence(), nullptr);
    // The definition lists the solid among its fathers.
    EXPECT_NE(definition->Fathers().Find(RkgCountedPtr<RkStep>(solid.GetPointer())), -1);

    // A wrong record where the relationship belongs fails.
    const std::vector<std::uint8_t> wrong =
        LegacyCsgBits(LegacyCsgTarget{6130, nullptr, file.GetPointer()}, [&](RkSerialization& s) {
            RkImportedSolid header;
            s.WriteTypeId(kRkImportedSolidType);
            header.RkCsgPrimitive::SerializeData(s);
            // No position this time, so no integer follows. The next flag then announces a
            // relationship, but the type id after it names a definition.
            s.WriteBoolean(0);
            s.WriteBoolean(1);
            s.WriteTypeId(kRkProductDefinitionType);
        });
    // The owner is supplied, so the failure is due to the wrong record and not to a missing model
    // file.
    const Read failed = ReadObject(wrong, 6130, file.GetPointer());
    EXPECT_EQ(failed.answer, 0u);
    EXPECT_EQ(failed.status, 1u);
}

}  // namespace
