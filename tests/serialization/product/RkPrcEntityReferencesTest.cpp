// Entity references, extended references and markup linked items in PRC:
// the referenced entity, the coordinate-system number, the four flags and
// the extension block with its leader symbol.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkReferenceOnTopoItem.h"
#include "geometry/RkCoordinateSystem.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "visual/RkFilter.h"
#include "geometry/references/RkStepEntityReference.h"
#include "geometry/references/RkStepExtendedEntityReference.h"
#include "model/RkFileStructure.h"
#include "model/logs/RkReadFailure.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcReferences.h"
#include "streaming/RkUniqueIdTables.h"
#include "serialization/product/RkPrcEntityReferences.h"
#include "streaming/RkSerialization.h"
#include "session/RkStepSession.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"

namespace {

// Taken from the write context's own constant, so the readers here follow if that default changes.
constexpr std::uint32_t kVersion = RkSerializationWriteContext::kDefaultVersion;

// The type code that opens an entity.
std::uint32_t ReadCode(RkDeserialization& stream) {
    // ReadPRC of the entities with code 203, 204 or 320 starts behind the type code, so a test has
    // to take the code off the stream with this call first. The value starts at 0, which no test
    // expects as a code.
    std::uint32_t code = 0;
    stream.ReadUnsignedInteger(code);
    return code;
}

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;
using Codes = std::vector<std::uint32_t>;

// Written behind the data under test. Fields follow each other without gaps or marks, so a reader
// that takes a bit too many or too few finds another number here.
constexpr std::uint32_t kSentinel = 0x777;

// The entity's PRC form after its preparation, then the sentinel.
std::vector<std::uint8_t> WriteEntity(RkPRCAllBase& entity, PrcEntityWriter& writer) {
    // The preparation comes first because it enters the entity in the write context's tables.
    // Without it the entity could not be located as the target of a reference.
    entity.PrepareWritePRC(writer.context);
    return writer.Write([&](RkSerialization& out) {
        entity.WritePRC(out);
        out.WriteUnsignedInteger(kSentinel);
    });
}

void ExpectSentinel(RkDeserialization& stream) {
    std::uint32_t next = 0;
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_EQ(stream.ReadUnsignedInteger(next), 1u);
    EXPECT_EQ(next, kSentinel);
}

TEST(PrcReferencedEntity, ATargetLocatedNowhereTravelsAsNone) {
    // This step is never prepared for any write context, so no file structure is known to hold it.
    // It must be treated just like the null target beside it in the loop.
    RkgCountedPtr<RkStep> unlisted(new RkStepEntityReference());
    for (RkPRCAllBase* target : {static_cast<RkPRCAllBase*>(nullptr), static_cast<RkPRCAllBase*>(unlisted.Get())}) {
        PrcEntityWriter writer;
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& out) {
            EXPECT_EQ(WritePrcReferencedEntity(out, target), 1u);
            out.WriteUnsignedInteger(kSentinel);
        });
        PrcEntityReader reader(bytes, kVersion, true);
        // Starts with an entity on purpose: the read has to clear the pointer, not merely leave it
        // as it was.
        RkgCountedPtr<RkPRCAllBase> read(new RkStepEntityReference());
        ASSERT_EQ(ReadPrcReferencedEntity(nullptr, reader.stream, read), 1u);
        EXPECT_FALSE(read);
        ExpectSentinel(reader.stream);
    }
}

TEST(PrcReferencedEntity, ALocatedTargetWritesItsReferenceInTheFileStructure) {
    RkgCountedPtr<RkStepEntityReference> target(new RkStepEntityReference());
    PrcEntityWriter writer;
    // Enters the target in the writer's tables. This is the one difference from the unlisted step
    // above, and it turns none into a real reference.
    target->PrepareWritePRC(writer.context);
    RkReferenceUniqueIdentifier located;
    // A result of 0 means found. The index it delivers is compared with the stored one below, so
    // the test does not depend on how identifiers are handed out.
    ASSERT_EQ(FindOwningFileStructure(writer.context, *target, located), 0);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& out) {
        WritePrcReferencedEntity(out, target.Get());
        out.WriteUnsignedInteger(kSentinel);
    });
    PrcEntityReader reader(bytes, kVersion, true);
    std::uint32_t flag = 0;
    std::uint8_t same = 0;
    std::uint32_t code = 0;
    std::uint32_t kind = 0;
    std::uint32_t index = 0;
    // The layout is taken apart field by field: a flag that a target follows, the reference's own
    // code 205, the target's type 203, the same-file flag and the identifier. No UUID is written
    // for a target in the same file structure.
    ASSERT_EQ(reader.stream.ReadBoolean(flag), 1u);
    EXPECT_EQ(flag, 1u);
    reader.stream.ReadUnsignedInteger(code);
    reader.stream.ReadUnsignedInteger(kind);
    reader.stream.ReadBool(same);
    reader.stream.ReadUnsignedInteger(index);
    EXPECT_EQ(code, 205u);
    EXPECT_EQ(kind, 203u);
    EXPECT_EQ(same, 1u);
    // The identifier is stored unchanged, with nothing added to it.
    EXPECT_EQ(index, static_cast<std::uint32_t>(located.Index));
    ExpectSentinel(reader.stream);
}

TEST(PrcReferencedEntity, ATargetOnTopologyIsWrittenAsItsOwnEntityRightAfterTheFlag) {
    // Not prepared either, yet it does not travel as none: this kind of target is written in full
    // and needs no place in the tables.
    RkgCountedPtr<RkReferenceOnTopoItem> target(new RkReferenceOnTopoItem());
    PrcEntityWriter writer;
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& out) {
        WritePrcReferencedEntity(out, target.Get());
        out.WriteUnsignedInteger(kSentinel);
    });
    PrcEntityReader reader(bytes, kVersion, true);
    std::uint32_t flag = 0;
    ASSERT_EQ(reader.stream.ReadBoolean(flag), 1u);
    EXPECT_EQ(flag, 1u);
    // Code 206 directly behind the flag is the entity's own. A reference to a target in the tables
    // would show 205 here.
    EXPECT_EQ(ReadCode(reader.stream), 206u);

    // A second reader starts again at the first bit, because the one above has already used up the
    // flag and the code.
    PrcEntityReader whole(bytes, kVersion, true);
    RkgCountedPtr<RkPRCAllBase> read;
    ASSERT_EQ(ReadPrcReferencedEntity(nullptr, whole.stream, read), 1u);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->IsOfType(1000077));
    ExpectSentinel(whole.stream);
}

// `first` and then `second` written in one file structure; read back in
// that order through one read context.
struct TwoEntities {
    // Both entities are prepared before either is written. The first one may therefore refer to
    // the second, whose identifier is then already known; the tests of late targets depend on
    // this.
    TwoEntities(RkPRCAllBase& first, RkPRCAllBase& second) {
        PrcEntityWriter writer;
        first.PrepareWritePRC(writer.context);
        second.PrepareWritePRC(writer.context);
        bytes = writer.Write([&](RkSerialization& out) {
            first.WritePRC(out);
            second.WritePRC(out);
            out.WriteUnsignedInteger(kSentinel);
        });
    }
    std::vector<std::uint8_t> bytes;
};

TEST(PrcEntityReferences, ATargetReadBeforeIsResolvedAndMustBeAnRkStep) {
    RkgCountedPtr<RkStepEntityReference> step(new RkStepEntityReference());
    RkgCountedPtr<RkStepEntityReference> toStep(new RkStepEntityReference(step.Get()));
    // The step goes first, so that it is already in the read context's tables when the reference
    // to it is read.
    TwoEntities stepPair(*step, *toStep);
    PrcEntityReader reader(stepPair.bytes, kVersion, true);
    RkgCountedPtr<RkStepEntityReference> readStep(new RkStepEntityReference());
    RkgCountedPtr<RkStepEntityReference> readReference(new RkStepEntityReference());
    ASSERT_EQ(ReadCode(reader.stream), 203u);
    ASSERT_EQ(readStep->ReadPRC(reader.stream), 1u);
    ASSERT_EQ(ReadCode(reader.stream), 203u);
    ASSERT_EQ(readReference->ReadPRC(reader.stream), 1u);
    // The link is there straight after the read, without a call to ResolvePendingEntityReferences,
    // as the target was already known.
    EXPECT_EQ(readReference->GetReferencedEntity(), readStep.Get());
    ExpectSentinel(reader.stream);

    // A filter is referencable but no RkStep.
    RkgCountedPtr<RkFilter> filter(new RkFilter());
    RkgCountedPtr<RkStepEntityReference> toFilter(new RkStepEntityReference(filter.Get()));
    // The write does not mind the kind of the target. A filter gets an identifier like a step, so
    // the wrong kind only shows when it is read.
    TwoEntities filterPair(*filter, *toFilter);
    PrcEntityReader bad(filterPair.bytes, kVersion, true);
    RkgCountedPtr<RkFilter> readFilter(new RkFilter());
    RkgCountedPtr<RkStepEntityReference> wrong(new RkStepEntityReference());
    ASSERT_EQ(ReadCode(bad.stream), 320u);
    ASSERT_EQ(readFilter->ReadPRC(bad.stream), 1u);
    ASSERT_EQ(ReadCode(bad.stream), 203u);
    // The target is found but may not be used, which makes the whole read fail. The slot stays
    // empty rather than holding an entity of the wrong type.
    EXPECT_EQ(wrong->ReadPRC(bad.stream), 0u);
    EXPECT_EQ(bad.stream.GetStatus(), kRkgInputDamaged);
    EXPECT_EQ(wrong->GetReferencedEntity(), nullptr);
}

TEST(PrcExtendedReferences, ASecondTargetThatIsNoOccurrenceReadsBackAsNone) {
    RkgCountedPtr<RkStepEntityReference> step(new RkStepEntityReference());
    // The same step fills both slots, so any difference in what is read back comes from the slot
    // and not from the target.
    RkgCountedPtr<RkStepExtendedEntityReference> extended(new RkStepExtendedEntityReference(step.Get(), step.Get()));
    TwoEntities pair(*step, *extended);
    PrcEntityReader reader(pair.bytes, kVersion, true);
    RkgCountedPtr<RkStepEntityReference> readStep(new RkStepEntityReference());
    RkgCountedPtr<RkStepExtendedEntityReference> read(new RkStepExtendedEntityReference());
    ASSERT_EQ(ReadCode(reader.stream), 203u);
    ASSERT_EQ(readStep->ReadPRC(reader.stream), 1u);
    // No type code is read beforehand: this ReadPRC takes the extended reference from its first
    // bit, unlike the step before it.
    ASSERT_EQ(read->ReadPRC(reader.stream), 1u);
    EXPECT_EQ(read->GetReferencedEntity(), readStep.Get());
    // The second slot accepts occurrences only. A step there is dropped and the read still
    // succeeds, whereas a wrong first target is treated as damage.
    EXPECT_EQ(read->GetSecondTarget(), nullptr);
    ExpectSentinel(reader.stream);
}

TEST(PrcEntityReferences, AReferenceWithoutTargetReadsBackWithItsSchemaCode) {
    RkgCountedPtr<RkStepEntityReference> reference(new RkStepEntityReference());
    // WriteEntity prepares the reference alone, so this target is located nowhere and travels as
    // none.
    reference->SetReferencedEntity(new RkStepEntityReference());
    PrcEntityWriter writer;
    const std::vector<std::uint8_t> bytes = WriteEntity(*reference, writer);
    // The same bytes are read in both modes of the reader, and everything checked for this entity
    // must come out the same.
    for (bool bitArrayOnly : {true, false}) {
        SCOPED_TRACE(bitArrayOnly);
        PrcEntityReader reader(bytes, kVersion, bitArrayOnly);
        EXPECT_EQ(ReadCode(reader.stream), 203u);
        RkgCountedPtr<RkStepEntityReference> read(new RkStepEntityReference());
        ASSERT_EQ(read->ReadPRC(reader.stream), 1u);
        EXPECT_EQ(read->GetReferencedEntity(), nullptr);
        EXPECT_EQ(read->GetCoordinateSystem(), nullptr);
        ExpectSentinel(reader.stream);
        // The codes the stream recorded during the read, in order. The mode does not change them,
        // and the linked items below add 204 to this same list.
        EXPECT_EQ(reader.stream.codes, (Codes{1, 2, 203}));
    }
}

// Coordinate systems are looked up in the current session, so these tests need the fixture that
// provides one.
class PrcEntityReferenceSystems : public palvex::test::SessionTest {};

TEST_F(PrcEntityReferenceSystems, TheNumberNamesTheSessionEntryThroughTheTranslation) {
    RkStepSession* session = palvex::detail::CurrentSession();
    ASSERT_NE(session, nullptr);
    RkgCountedPtr<RkCoordinateSystem> other(new RkCoordinateSystem());
    RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
    session->CoordinateSystems().Append(other);
    session->CoordinateSystems().Append(system);
    // Counted after both were appended, so entries - 1 is the position of system even if the
    // session already held others, and entries is the first position outside.
    const std::uint32_t entries = session->CoordinateSystems().size;

    RkgCountedPtr<RkStepEntityReference> reference(new RkStepEntityReference());
    reference->SetCoordinateSystem(system.Get());
    PrcEntityWriter writer;
    // Takes index 0 in the writer, which pushes system to index 1. Its number in the stream is
    // then 2, as numbers are stored plus one.
    writer.context.AddCoordinateSystem(other.Get());
    const std::vector<std::uint8_t> bytes = WriteEntity(*reference, writer);
    EXPECT_EQ(writer.context.CoordinateSystemIndex(system.Get()), 1);

    // Position i of the translation holds the session entry for the file's coordinate system i.
    struct Row {
        std::vector<std::uint32_t> translation;
        RkCoordinateSystem* expected;
    };
    // In the first row the number 2 goes to translation position 1, which holds entries - 1, the
    // entry of system. In the second row that position is missing. In the third it holds an entry
    // one past the end of the session table.
    const Row rows[] = {
        {{0, entries - 1}, system.Get()},
        {{0}, nullptr},            // number 2 outside the translation
        {{0, entries}, nullptr},   // entry outside the session table
    };
    for (const Row& row : rows) {
        PrcEntityReader reader(bytes, kVersion, true);
        for (std::uint32_t entry : row.translation) {
            reader.context.GraphicsRemap().CoordinateSystems.Append(entry);
        }
        ReadCode(reader.stream);
        RkgCountedPtr<RkStepEntityReference> read(new RkStepEntityReference());
        // A number that leads nowhere is not damage: the read succeeds without a coordinate system
        // and goes on to the next field.
        ASSERT_EQ(read->ReadPRC(reader.stream), 1u);
        EXPECT_EQ(read->GetCoordinateSystem(), row.expected);
        ExpectSentinel(reader.stream);
    }
}

// Sets the bits one by one through their own setters, while the tests read them back together
// through GetFlags. A setter or a stored flag that landed on the wrong bit would change the
// result: 0xA, for example, is bits 1 and 3 alone.
RkgCountedPtr<RkMarkupLinkedItem> LinkedItem(std::uint8_t flags, std::uint8_t value) {
    RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem());
    item->SetFlagBit0((flags & 1u) != 0);
    item->SetFlagBit1((flags & 2u) != 0);
    item->SetFlagBit2((flags & 4u) != 0);
    item->SetFlagBit3((flags & 8u) != 0);
    item->SetValue(value);
    return item;
}

TEST(PrcMarkupLinkedItems, EachFlagTravelsAloneAndTheSecondByteOnlyInLinkedMode) {
    // The four single bits show that no flag moves to another one's place; 0xA and 0xF show that
    // they do not disturb each other.
    for (std::uint8_t flags : {0x1, 0x2, 0x4, 0x8, 0xA, 0xF}) {
        SCOPED_TRACE(static_cast<int>(flags));
        RkgCountedPtr<RkMarkupLinkedItem> item = LinkedItem(flags, 0x5C);
        PrcEntityWriter writer;
        const std::vector<std::uint8_t> bytes = WriteEntity(*item, writer);
        for (bool bitArrayOnly : {false, true}) {
            PrcEntityReader reader(bytes, kVersion, bitArrayOnly);
            EXPECT_EQ(ReadCode(reader.stream), 204u);
            RkgCountedPtr<RkMarkupLinkedItem> read(new RkMarkupLinkedItem());
            ASSERT_EQ(read->ReadPRC(reader.stream), 1u);
            EXPECT_EQ(read->GetFlags(), flags);
            // The value byte is available only when bitArrayOnly is false. Otherwise it reads as
            // 0, and the read still succeeds and ends at the sentinel.
            EXPECT_EQ(read->GetValue(), bitArrayOnly ? 0u : 0x5Cu);
            EXPECT_EQ(read->GetSymbol(), nullptr);
            ExpectSentinel(reader.stream);
            EXPECT_EQ(reader.stream.codes, (Codes{1, 2, 203, 204}));
        }
    }
}

TEST(PrcMarkupLinkedItems, ASymbolOfTheMarkupTableTravelsByIndex) {
    RkgCountedPtr<RkLeaderSymbol> first(new RkLeaderSymbol(3, 1.0, 15.0));
    RkgCountedPtr<RkLeaderSymbol> symbol(new RkLeaderSymbol(7, 2.5, 45.0));
    RkgCountedPtr<RkMarkupLinkedItem> item = LinkedItem(0, 1);
    item->SetSymbol(symbol.Get());
    PrcEntityWriter writer;
    // The table is filled before the item is written, since the writer looks the symbol up there.
    // The two symbols differ in their values, so FindOrAdd keeps both and the wanted one is at
    // index 1, not at 0.
    writer.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(first);
    writer.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(symbol);
    const std::vector<std::uint8_t> bytes = WriteEntity(*item, writer);

    // The reader's table names its own entry at that index.
    RkgCountedPtr<RkLeaderSymbol> readFirst(new RkLeaderSymbol());
    RkgCountedPtr<RkLeaderSymbol> readSecond(new RkLeaderSymbol(7, 2.5, 45.0));
    PrcEntityReader reader(bytes, kVersion, false);
    reader.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(readFirst);
    reader.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(readSecond);
    ReadCode(reader.stream);
    RkgCountedPtr<RkMarkupLinkedItem> read(new RkMarkupLinkedItem());
    ASSERT_EQ(read->ReadPRC(reader.stream), 1u);
    // Compares pointers: the item must share the reader's table entry and not own a symbol that
    // looks the same.
    EXPECT_EQ(read->GetSymbol(), readSecond.Get());
    ExpectSentinel(reader.stream);

    // An index the reader's table does not hold is damage.
    PrcEntityReader missing(bytes, kVersion, false);
    // This reader's table is empty, so index 1 has nothing behind it. Unlike a coordinate system
    // that cannot be found, this makes the read fail.
    ReadCode(missing.stream);
    RkgCountedPtr<RkMarkupLinkedItem> lost(new RkMarkupLinkedItem());
    EXPECT_EQ(lost->ReadPRC(missing.stream), 0u);
    EXPECT_EQ(missing.stream.GetStatus(), kRkgInputDamaged);
}

TEST(PrcMarkupLinkedItems, ASymbolOutsideTheTableTravelsInlineAndMeetsAnEqualOne) {
    RkgCountedPtr<RkMarkupLinkedItem> item = LinkedItem(0, 0);
    // The symbol is not put in the writer's table, so there is no index to store and its values
    // are written with the item.
    item->SetSymbol(new RkLeaderSymbol(6, 1.25, 40.0));
    PrcEntityWriter writer;
    const std::vector<std::uint8_t> bytes = WriteEntity(*item, writer);

    // Without an equal entry in the reader's table: a symbol of its own.
    PrcEntityReader alone(bytes, kVersion, false);
    ReadCode(alone.stream);
    RkgCountedPtr<RkMarkupLinkedItem> read(new RkMarkupLinkedItem());
    ASSERT_EQ(read->ReadPRC(alone.stream), 1u);
    ASSERT_NE(read->GetSymbol(), nullptr);
    // Compares values, since the symbol that was read is a new object.
    EXPECT_EQ(*read->GetSymbol(), RkLeaderSymbol(6, 1.25, 40.0));
    ExpectSentinel(alone.stream);

    // With one: that very entry.
    RkgCountedPtr<RkLeaderSymbol> other(new RkLeaderSymbol());
    RkgCountedPtr<RkLeaderSymbol> equal(new RkLeaderSymbol(6, 1.25, 40.0));
    PrcEntityReader shared(bytes, kVersion, false);
    // The unequal symbol comes first, so the match has to be found by value; taking the first
    // entry would give the wrong one.
    shared.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(other);
    shared.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(equal);
    ReadCode(shared.stream);
    RkgCountedPtr<RkMarkupLinkedItem> again(new RkMarkupLinkedItem());
    ASSERT_EQ(again->ReadPRC(shared.stream), 1u);
    // Compares pointers again: the equal entry of the table is used in place of a symbol made from
    // the stored values.
    EXPECT_EQ(again->GetSymbol(), equal.Get());
    ExpectSentinel(shared.stream);
}

TEST(PrcExtendedReferences, BothTargetsNoneReadBackAsNone) {
    // Neither target was set, so both slots are written as none. The sentinel at the end shows
    // that each still takes its place in the stream.
    RkgCountedPtr<RkStepExtendedEntityReference> reference(new RkStepExtendedEntityReference());
    PrcEntityWriter writer;
    reference->PrepareWritePRC(writer.context);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& out) {
        reference->WritePRC(out);
        out.WriteUnsignedInteger(kSentinel);
    });
    PrcEntityReader reader(bytes, kVersion, true);
    RkgCountedPtr<RkStepExtendedEntityReference> read(new RkStepExtendedEntityReference());
    ASSERT_EQ(read->ReadPRC(reader.stream), 1u);
    EXPECT_EQ(read->GetReferencedEntity(), nullptr);
    EXPECT_EQ(read->GetSecondTarget(), nullptr);
    ExpectSentinel(reader.stream);
}

// A target written after its reference waits for the end of the read; the
// end gives it to the slot that named it.
TEST(PrcEntityReferences, ATargetReadAfterItsReferenceIsGivenAtTheEndOfTheRead) {
    RkgCountedPtr<RkStepEntityReference> step(new RkStepEntityReference());
    RkgCountedPtr<RkStepEntityReference> toStep(new RkStepEntityReference(step.Get()));
    // The reverse order of the pair: the reference is written first and names a step that the
    // reader has not met yet.
    TwoEntities forward(*toStep, *step);
    PrcEntityReader reader(forward.bytes, kVersion, true);
    RkgCountedPtr<RkStepEntityReference> readReference(new RkStepEntityReference());
    RkgCountedPtr<RkStepEntityReference> readStep(new RkStepEntityReference());
    ASSERT_EQ(ReadCode(reader.stream), 203u);
    ASSERT_EQ(readReference->ReadPRC(reader.stream), 1u);
    ASSERT_EQ(ReadCode(reader.stream), 203u);
    ASSERT_EQ(readStep->ReadPRC(reader.stream), 1u);
    ExpectSentinel(reader.stream);
    // The read of the reference returned success although its target was unknown. Having read the
    // step since then does not fill the slot either; only the call below does.
    EXPECT_EQ(readReference->GetReferencedEntity(), nullptr);
    // The last argument is true for the pass at the end of a file structure, which may leave
    // references into other structures waiting. This one stays within its own, so the pass settles
    // it and the list is empty afterwards.
    ASSERT_EQ(palvex::detail::ResolvePendingEntityReferences(reader.context, reader.stream, true), 1u);
    EXPECT_EQ(readReference->GetReferencedEntity(), readStep.Get());
    EXPECT_EQ(reader.context.PendingReferences().size, 0u);
    EXPECT_EQ(reader.stream.GetStatus(), 0u);

    // An extended reference's second target is no first one: a step there
    // is no occurrence and is dropped, the first slot stays as it was read.
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second target" : "first target");
        RkgCountedPtr<RkStepEntityReference> target(new RkStepEntityReference());
        // Only one slot has a target in each turn. This shows whether the waiting reference
        // remembers which slot it belongs to.
        RkgCountedPtr<RkStepExtendedEntityReference> extended(
            new RkStepExtendedEntityReference(second ? nullptr : target.Get(), second ? target.Get() : nullptr));
        TwoEntities pair(*extended, *target);
        PrcEntityReader read(pair.bytes, kVersion, true);
        RkgCountedPtr<RkStepExtendedEntityReference> readExtended(new RkStepExtendedEntityReference());
        RkgCountedPtr<RkStepEntityReference> readTarget(new RkStepEntityReference());
        ASSERT_EQ(readExtended->ReadPRC(read.stream), 1u);
        ASSERT_EQ(ReadCode(read.stream), 203u);
        ASSERT_EQ(readTarget->ReadPRC(read.stream), 1u);
        // Succeeds in both turns: the step that does not fit the second slot is dropped at the end
        // just as it is when it was read beforehand.
        ASSERT_EQ(palvex::detail::ResolvePendingEntityReferences(read.context, read.stream, true), 1u);
        EXPECT_EQ(readExtended->GetReferencedEntity(), second ? nullptr : readTarget.Get());
        EXPECT_EQ(readExtended->GetSecondTarget(), nullptr);
    }
}

// A waiting reference that still names nothing, or names what its owner may
// not target, fails at the end of the read where it was read; one into
// another file structure waits for that structure, read later.
TEST(PrcEntityReferences, AWaitingReferenceThatNamesNothingFailsAtTheEndWhereItWasRead) {
    // The reader is opened as the file structure own. The structure other is added to its context
    // below, and absent is never added.
    const RkUuid own(1, 2, 3, 4);
    const RkUuid other(5, 6, 7, 8);
    const RkUuid absent(9, 9, 9, 9);
    // The identifier that a step and a filter both get later on. Rows that ask for 6 find nothing.
    constexpr std::uint32_t kNamed = 5;
    // One waiting reference and its fate. A reason is the exact text expected at the place of
    // failure, and a null reason means that the reference is resolved.
    struct Row {
        const char* name;
        const RkUuid* uuid;  // null: the same file structure
        std::uint32_t type;
        std::uint32_t index;
        bool deferred;  // the structure's own pass leaves it for the last
        const char* reason;  // null: resolved
    };
    const Row rows[] = {
        {"another structure's entity", &other, 203, kNamed, true, nullptr},
        {"no entity of another structure", &other, 203, 6, true,
         "the reference (type 203, identifier 6) names no entity of the file structure it names"},
        {"a structure the file lacks", &absent, 203, kNamed, false,
         "the reference (type 203, identifier 5) names no file structure of the file"},
        {"no entity of its own structure", nullptr, 203, 6, false,
         "the reference (type 203, identifier 6) names no entity of its file structure"},
        {"a filter, which no entity reference targets", &other, 320, kNamed, true,
         "the reference (type 320, identifier 5) names an entity no entity reference may target"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Writes the reference by hand, as the writer would not produce the broken ones. The
        // UUID's four words are there only when the same-file flag is 0: the second row gives 205,
        // 203, false, 5, 6, 7, 8 and 6, then the sentinel.
        PrcEntityReader reader(PlainBits([&](RkgSerialization& o) {
                                   o.WriteUnsignedInteger(205);
                                   o.WriteUnsignedInteger(row.type);
                                   o.WriteBool(row.uuid == nullptr ? 1 : 0);
                                   if (row.uuid != nullptr) {
                                       for (const std::uint32_t word : row.uuid->Words) {
                                           o.WriteUnsignedInteger(word);
                                       }
                                   }
                                   o.WriteUnsignedInteger(row.index);
                                   o.WriteUnsignedInteger(kSentinel);
                               }),
                               kVersion, true, own);
        // Known by its UUID from the start but still without entities, like a file structure whose
        // own data comes later in the file.
        auto* structure = new RkDeserializationContext(kVersion);
        structure->FileStructureRecord().SetFileStructure(new RkFileStructure());
        structure->FileStructureRecord().SetFileStructureUuid(other);
        reader.context.AddFileStructureContext(structure);
        reader.context.SortFileStructureIndex();
        RkgCountedPtr<RkStepEntityReference> owner(new RkStepEntityReference());
        std::uint64_t endOfReference = 0;
        {
            // Sets the section and the entity type that count as being read, for this block only.
            // Both end passes run after it is over, so the place they report must have been kept
            // with the reference.
            const palvex::detail::ReadPlaceScope place(reader.stream, RkReadSection::kTree, 304);
            RkPRCAllBase* out = nullptr;
            // The read succeeds in every row, even for the structure the file lacks. It cannot
            // tell yet whether the target will turn up, so it gives no entity and lets the
            // reference wait.
            ASSERT_EQ(ReadPrcReference(reader.stream, owner.Get(), out), 1u);
            EXPECT_EQ(out, nullptr);
            // Taken right behind the reference and before the sentinel is read, to have the exact
            // position for the last check.
            endOfReference = reader.stream.GetInput()->SectionBitsRead();
        }
        ExpectSentinel(reader.stream);
        // From here on own is the result of this first pass and hides the UUID of that name. The
        // pass already decides the references into this file structure and into one that the file
        // lacks, since nothing read later can help them.
        const std::uint32_t own = palvex::detail::ResolvePendingEntityReferences(reader.context, reader.stream, true);
        if (row.deferred) {
            EXPECT_EQ(reader.context.PendingReferences().size, 1u);
        }
        // The other file structure, read after this one's end, holds a step
        // and a filter of identifier 5.
        RkgCountedPtr<RkStepEntityReference> step(new RkStepEntityReference());
        // The step and the filter share the identifier 5, so the type has to be part of the
        // lookup: 203 with 5 gives the step, 320 with 5 the filter.
        SetEntityUniqueId(*step, kNamed);
        RkgCountedPtr<RkFilter> filter(new RkFilter());
        SetEntityUniqueId(*filter, kNamed);
        // AddReadEntity returns 0xFFFFFFFF when it could not add the entity.
        ASSERT_NE(structure->IdentifierTable().AddReadEntity(step.Get(), 0), 0xFFFFFFFFu);
        ASSERT_NE(structure->IdentifierTable().AddReadEntity(filter.Get(), 0), 0xFFFFFFFFu);
        // The last pass, with false, leaves nothing waiting. It runs only if the first one
        // succeeded, and counts as 0 otherwise, so last is 0 for every row that fails, whichever
        // pass found the fault.
        const std::uint32_t last =
            own != 0 ? palvex::detail::ResolvePendingEntityReferences(reader.context, reader.stream, false) : 0;
        // Success is expected of the first pass when it leaves the reference for later. A
        // structure the file lacks and a missing entity of its own structure must fail right here.
        EXPECT_EQ(own, row.deferred || row.reason == nullptr ? 1u : 0u);
        if (row.reason == nullptr) {
            EXPECT_EQ(last, 1u);
            EXPECT_EQ(reader.stream.GetStatus(), 0u);
            EXPECT_EQ(owner->GetReferencedEntity(), step.Get());
            EXPECT_EQ(reader.context.PendingReferences().size, 0u);
            // A resolved row has no place of failure to look at.
            continue;
        }
        EXPECT_EQ(last, 0u);
        EXPECT_EQ(reader.stream.GetStatus(), kRkgInputDamaged);
        EXPECT_EQ(owner->GetReferencedEntity(), nullptr);
        const palvex::detail::PrcReadPlace& place = reader.stream.ReadPlace();
        EXPECT_EQ(place.Reason, row.reason);
        EXPECT_EQ(place.FailedSection, RkReadSection::kTree);
        // The scope was opened with 304, but the failure names 203, the type of the entity that
        // owns the reference. The section still comes from the scope.
        EXPECT_EQ(place.FailedEntityType, 203u) << "the owner, not the section";
        // The sentinel was read and two passes may have run since then, so the stream's present
        // position would be too far on.
        EXPECT_EQ(place.BitOffset, endOfReference) << "where the reference was read, not where the read ended";
    }
}

}  // namespace
