// File-structure descriptions, UUIDs of file structures and their index,
// the owner of an entity across file structures, and filter references.
#include <gtest/gtest.h>

#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "model/RkFileStructure.h"
#include "visual/RkFilter.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "support/SerializedBits.h"

namespace {

// Adds a child context for a new file structure with the given UUID and returns it. Children are
// numbered from 0 in the order of these calls, and the tests below rely on those numbers. The
// local counted pointer gives up its own reference on return.
RkSerializationWriteContext* AddChild(RkSerializationWriteContext& root, const RkUuid& uuid) {
    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    structure->SetFileStructureUuid(uuid);
    RkSerializationWriteContext* child = CreateChildContext(root, &root, nullptr, structure.GetPointer(), false, nullptr);
    AddChildContext(root, child);
    return child;
}

TEST(RkFileStructureRecordsTest, SectionSizesRunToTheNextOffsetAndTheLastToTheEnd) {
    struct Case {
        std::vector<std::uint32_t> offsets;
        std::uint32_t end;
        // One entry fewer than offsets, because the first section's size is not reported. For
        // offsets 1000, 1200, 1500 and end 2100 the sizes are 1500 - 1200 = 300 and 2100 - 1500 =
        // 600; the 200 between the first two offsets does not appear.
        std::vector<std::uint32_t> sizes;
    };
    const Case cases[] = {
        {{1000, 1200, 1500}, 2100, {300, 600}},
        {{10, 20, 40, 70}, 100, {20, 30, 30}},
        {{107, 154, 276, 337, 391, 402}, 413, {122, 61, 54, 11, 11}},
        {{}, 50, {}},
    };
    for (const Case& c : cases) {
        RkFileStructureContext record;
        // A new record already holds section offsets, so they have to go before the case's own are
        // appended.
        record.GetSectionOffsets().Clear();
        for (const std::uint32_t offset : c.offsets) {
            record.GetSectionOffsets().Append(offset);
        }
        // Returns 0 on success, also for a record without offsets, which yields no sizes. The
        // description reader below returns 1 on success instead.
        ASSERT_EQ(ComputeSectionSizes(record, c.end), 0u);
        const RkgArray<std::uint32_t>& sizes = record.GetSectionSizes();
        EXPECT_EQ(std::vector<std::uint32_t>(sizes.data, sizes.data + sizes.size), c.sizes);
    }
}

TEST(RkFileStructureRecordsTest, DescriptionsWriteThePublishedReservedWordAndReadBack) {
    for (const std::uint32_t kind : {1u, 4u, 5u, 6u}) {
        SCOPED_TRACE(kind);
        RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
        RkFileStructureContext record;
        record.SetFileStructure(structure.GetPointer());
        record.SetFileStructureUuid(RkUuid{0xA, 0xB, 0xC, 0xFFFFFFFF});
        record.Identity().WriteKind = kind;
        // No append is needed: the new record comes with six offsets. Changing one in the middle
        // shows that the values themselves travel, not just their number.
        record.GetSectionOffsets().data[2] = 77;
        RkSerializationWriteContext context;
        std::vector<std::uint8_t> bytes = palvex::test::SerializedBits(
            context, [&](RkSerialization& stream) { WriteFileStructureDescription(record, stream); });
        // Twelve words of 4 bytes, 48 in all: four for the UUID, the reserved word at byte 16, one
        // more word, then the six offsets.
        ASSERT_EQ(bytes.size(), 4u * (4 + 1 + 1 + 6));
        // A structure in reference form is a valid empty file structure: the
        // published word, 0, whatever the kind.
        EXPECT_EQ(WordAt(bytes, 16), 0u) << "the reserved word";

        CurrentReader reader(bytes);
        // Reading goes into a fresh structure and record, so the UUID compared below can only have
        // come from the bytes.
        RkgCountedPtr<RkFileStructure> read(new RkFileStructure());
        RkFileStructureContext back;
        back.SetFileStructure(read.GetPointer());
        ASSERT_EQ(ReadFileStructureDescription(back, reader.stream), 1u);
        EXPECT_EQ(*back.GetFileStructureUuid(), (RkUuid{0xA, 0xB, 0xC, 0xFFFFFFFF}));
        // The kind is derived from the reserved word, not carried over: a record written as kind
        // 4, 5 or 6 also comes back as 1.
        EXPECT_EQ(back.Identity().WriteKind, 1u);
        ASSERT_EQ(back.GetSectionOffsets().size, 6u);
        EXPECT_EQ(back.GetSectionOffsets().data[2], 77u);

        // Files written with 2 there still read, as kind 3.
        PutWord(bytes, 16, 2);
        // The same bytes with only the reserved word changed, read again from the start into
        // another fresh record. A word of 0 gave kind 1, and 2 gives kind 3.
        CurrentReader older(bytes);
        RkgCountedPtr<RkFileStructure> readOlder(new RkFileStructure());
        RkFileStructureContext marked;
        marked.SetFileStructure(readOlder.GetPointer());
        ASSERT_EQ(ReadFileStructureDescription(marked, older.stream), 1u);
        EXPECT_EQ(marked.Identity().WriteKind, 3u);
    }
}

TEST(RkFileStructureRecordsTest, UuidsOrderWordByWordAndReadBack) {
    // The first three words are equal, so the last one decides. Words compare as unsigned: taken
    // as signed, 0xFFFFFFFF would be -1 and sort before 1.
    EXPECT_EQ((RkUuid{1, 2, 3, 0x1}.Compare(RkUuid{1, 2, 3, 0xFFFFFFFF})), -1);
    // The first differing word decides, again unsigned: 0x80000000 is above 1 although its top bit
    // is set.
    EXPECT_EQ((RkUuid{0x80000000, 0, 0, 0}.Compare(RkUuid{1, 0, 0, 0})), 1);
    RkSerializationWriteContext context;
    const std::vector<std::uint8_t> bits = palvex::test::SerializedBits(
        context, [](RkSerialization& stream) { RkUuid{7, 0, 0xFFFFFFFF, 9}.Write(stream); });
    PlainReader reader(bits);
    RkUuid read;
    ASSERT_EQ(read.Read(reader.stream), 1u);
    EXPECT_EQ(read, (RkUuid{7, 0, 0xFFFFFFFF, 9}));
}

TEST(RkFileStructureRecordsTest, TheUuidIndexFindsChildrenAndPutsLaterEqualsFirst) {
    RkSerializationWriteContext root;
    const RkUuid low{1, 0, 0, 0};
    const RkUuid high{9, 0, 0, 0};
    // Child 0 and child 2 share the high UUID, and child 1 has the low one. Adding a child does
    // not enter it in the UUID index; the InsertChildUuid calls do that.
    AddChild(root, high);
    AddChild(root, low);
    AddChild(root, high);
    // The result is the position in the sorted index, not the child's number. Child 0 enters at 0,
    // child 1 with the lower UUID goes in front of it at 0, and child 2 lands at 1, giving the
    // order 1, 2, 0.
    EXPECT_EQ(InsertChildUuid(root, 0), 0u);
    EXPECT_EQ(InsertChildUuid(root, 1), 0u);
    // An equal UUID goes in front of the one entered before it.
    EXPECT_EQ(InsertChildUuid(root, 2), 1u);
    // Finding returns the child's number: the low UUID stands at index position 0 but belongs to
    // child 1.
    EXPECT_EQ(FindChildByUuid(root, low), 1);
    // The search also works when started from a child. With two equal entries either one may be
    // found, so callers must not count on a particular child.
    const std::int32_t found = FindChildByUuid(*GetChildContext(root, 0), high);
    EXPECT_TRUE(found == 0 || found == 2);
    // 5 falls between the indexed 1 and 9, so the search ends between entries and reports -1.
    EXPECT_EQ(FindChildByUuid(root, RkUuid{5, 0, 0, 0}), -1);
    // A reference's UUID finds the same child, from the root or a child.
    RkReferenceUniqueIdentifier reference;
    reference.Uuid = low;
    EXPECT_EQ(root.FindFileStructureIndex(reference), 1);
    EXPECT_EQ(GetChildContext(root, 2)->FindFileStructureIndex(reference), 1);
    reference.Uuid = RkUuid{5, 0, 0, 0};
    EXPECT_EQ(root.FindFileStructureIndex(reference), -1);
}

TEST(RkFileStructureRecordsTest, AFileStructureWithoutUuidGetsOneFromItsNumberAndTheClock) {
    // Fixes the time used for writing so that the clock word of a generated UUID can be predicted;
    // it has to exist before any UUID is assigned.
    PinnedWriteClock clock;
    RkSerializationWriteContext root;
    RkSerializationWriteContext* named = AddChild(root, RkUuid{4, 4, 4, 4});
    RkSerializationWriteContext* kept = AddChild(root, RkUuid{});
    RkSerializationWriteContext* child = AddChild(root, RkUuid{});
    // The structure itself has only the default UUID, while the record's identity keeps a
    // different one. With kind 5 that kept UUID is to be used instead of a generated one.
    kept->FileStructureRecord().Identity().WriteKind = 5;
    kept->FileStructureRecord().Identity().Uuid = RkUuid{6, 6, 6, 6};

    // The number 3 is deliberately not the child's position, 2: the number goes into the third
    // word of the UUID, while the index lookup below gives the position.
    AssignFileStructureUuid(*child, 3);
    const RkUuid uuid = *child->FileStructureRecord().GetFileStructureUuid();
    EXPECT_EQ(uuid.Words[2], 3u);
    EXPECT_EQ(uuid.Words[3], static_cast<std::uint32_t>(PinnedWriteClock::kSeconds));
    EXPECT_EQ(child->FileStructureRecord().Identity().Uuid, uuid) << "kept for a plain sub-file";
    EXPECT_EQ(FindChildByUuid(root, uuid), 2);

    // Assigning also enters the child in the root's index, even when its UUID is left as it was.
    // The lookup below succeeds without a call to InsertChildUuid.
    AssignFileStructureUuid(*named, 1);
    EXPECT_EQ(*named->FileStructureRecord().GetFileStructureUuid(), (RkUuid{4, 4, 4, 4})) << "a UUID stays";
    EXPECT_EQ(FindChildByUuid(root, RkUuid{4, 4, 4, 4}), 0);
    // A sub-file of kind 5 takes the UUID it keeps.
    AssignFileStructureUuid(*kept, 2);
    EXPECT_EQ(*kept->FileStructureRecord().GetFileStructureUuid(), (RkUuid{6, 6, 6, 6}));
    EXPECT_EQ(FindChildByUuid(root, RkUuid{6, 6, 6, 6}), 1);
    // The entry made first is still found after two more insertions, so the index stays sorted
    // whatever the order of assignment.
    EXPECT_EQ(FindChildByUuid(root, uuid), 2);
}

TEST(RkFileStructureRecordsTest, TheOwningFileStructureIsTheOneThatRegisteredTheEntity) {
    RkSerializationWriteContext root(7043);
    RkSerializationWriteContext* first = AddChild(root, RkUuid{1, 1, 1, 1});
    RkSerializationWriteContext* second = AddChild(root, RkUuid{2, 2, 2, 2});
    // Both children get their linked context before an entity is registered or an owner is looked
    // up.
    CreateLinkedContext(*first);
    CreateLinkedContext(*second);
    RkgCountedPtr<RkProductOccurence> registered(new RkProductOccurence());
    second->RegisterEntity(registered.GetPointer());
    RkReferenceUniqueIdentifier out;
    // Asked from the first child, the search still reaches the second, where the entity is
    // registered. It returns 0 when an owner is found and -1 when there is none.
    ASSERT_EQ(FindOwningFileStructure(*first, *registered, out), 0);
    EXPECT_EQ(out.Uuid, (RkUuid{2, 2, 2, 2}));
    EXPECT_EQ(out.Type, 310u);
    // The index is the owner's child number, so the second child gives 1, whichever child was
    // asked.
    EXPECT_EQ(out.Index, 1);
    ASSERT_EQ(FindOwningFileStructure(*second, *registered, out), 0);
    EXPECT_EQ(out.Uuid, (RkUuid{2, 2, 2, 2}));

    RkgCountedPtr<RkProductOccurence> stranger(new RkProductOccurence());
    // An identifier alone is not enough: this entity has one but was never registered with either
    // child.
    SetEntityUniqueId(*stranger, 5);
    EXPECT_EQ(FindOwningFileStructure(*first, *stranger, out), -1);
    // An identifier of 0 is none from 7043 and a valid identifier before.
    RkgCountedPtr<RkProductOccurence> zero(new RkProductOccurence());
    first->RegisterEntity(zero.GetPointer());
    // Replaces the identifier after registration, so the entity is registered but carries 0.
    SetEntityUniqueId(*zero, 0);
    EXPECT_EQ(FindOwningFileStructure(*first, *zero, out), -1);
    // The version is looked at on each call, so lowering it on the context that is asked changes
    // the answer for the same entity.
    first->FileInfo().Version = 7042;
    ASSERT_EQ(FindOwningFileStructure(*first, *zero, out), 0);
    EXPECT_EQ(out.Uuid, (RkUuid{1, 1, 1, 1}));
    EXPECT_EQ(out.Index, 0);
}

// Filter references written at a version and resolved against three read
// entities, the third standing for the written target.
struct FilterReferenceRun {
    // Runs the whole write and read in the constructor; the tests only inspect the results.
    // targetPosition is the position recorded for the written target: 2 names the third read
    // entity, and 3 or more lies past the end.
    explicit FilterReferenceRun(std::uint32_t version, std::uint32_t targetPosition = 2) : context(version) {
        WriteEntityTable& table = context.EntityTable();
        table.AddReferencedObject(written.GetPointer());
        table.AddReferencedObject(unwritten.GetPointer());
        own.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(written.GetPointer())));
        own.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(unwritten.GetPointer())));
        other.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(written.GetPointer())));
        // The result is the position of the added reference, 0 and then 1. The third call is
        // refused with 0xFFFFFFFF and adds nothing to be read back.
        EXPECT_EQ(context.AddFilterReference(&own, WriteEntityTable::kOwnFileStructure), 0u);
        EXPECT_EQ(context.AddFilterReference(&other, 0), 1u);
        EXPECT_EQ(context.AddFilterReference(&own, 4), 0xFFFFFFFFu);
        table.PrepareIndices();
        // SetWriteIndex records the current counter as the position of object 0, the written
        // target. Object 1 gets no position and so stands for an entity that never reached the
        // file.
        table.EntityCounter = targetPosition;
        table.SetWriteIndex(0);
        const std::vector<std::uint8_t> bits = palvex::test::SerializedBits(context, [&](RkSerialization& stream) {
            table.WriteReferences(stream);
            stream.WriteUnsignedInteger(kEnd);
        });
        PlainReader reader(bits, version);
        for (int i = 0; i < 3; ++i) {
            readEntities.emplace_back(new RkProductOccurence());
            reader.context.EntityTable().AddEntity(readEntities.back());
        }
        // The holders mirror the written items: own first with two empty references, then other
        // with one. Resolving fills these references in, so the order and the counts must match
        // those on the writing side.
        for (RkEntityFilterItem* holder : {&ownRead, &otherRead}) {
            const std::uint32_t count = holder == &ownRead ? 2 : 1;
            for (std::uint32_t i = 0; i < count; ++i) {
                holder->entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference()));
            }
            reader.context.AddHolder(holder);
        }
        resolved = reader.context.ResolveFilterReferences(reader.stream);
        std::uint32_t end = 0;
        reader.stream.ReadUnsignedInteger(end);
        // The marker follows the references directly, so reading it back intact shows that
        // resolving took neither too few nor too many bytes.
        consumedExactly = end == kEnd;
    }

    static constexpr std::uint32_t kEnd = 424242;
    // These pointers own the entities that the write table refers to. Being declared before
    // context, they are destroyed after it.
    RkgCountedPtr<RkProductOccurence> written{new RkProductOccurence()};
    RkgCountedPtr<RkProductOccurence> unwritten{new RkProductOccurence()};
    RkEntityFilterItem own;
    RkEntityFilterItem other;
    RkSerializationWriteContext context;
    std::vector<RkgCountedPtr<RkPRCAllBase>> readEntities;
    RkEntityFilterItem ownRead;
    RkEntityFilterItem otherRead;
    std::uint32_t resolved = 0;
    bool consumedExactly = false;
};

TEST(RkFileStructureRecordsTest, AFilterItemReferencesEachTargetOnce) {
    RkSerializationWriteContext context;
    RkgCountedPtr<RkProductOccurence> target(new RkProductOccurence());
    RkEntityFilterItem item;
    item.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(target.GetPointer())));
    item.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(target.GetPointer())));
    item.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference()));
    context.AddReferencedItems(item);
    // Three references give one object: the repeated target is entered once and the empty
    // reference is skipped.
    EXPECT_EQ(context.EntityTable().GetObjectCount(), 1u);
    EXPECT_EQ(context.EntityTable().IndexOfObject(target.GetPointer()), 0);
    EXPECT_EQ(context.FindWriteIndex(target.GetPointer()), -1) << "not written yet";
}

TEST(RkFileStructureRecordsTest, FilterReferencesRoundTripInBothForms) {
    // 6009 is the first version with the newer form; 6008, just below the limit, and 6000 use the
    // older one.
    for (const std::uint32_t version : {6009u, 6008u, 6000u}) {
        SCOPED_TRACE(version);
        FilterReferenceRun run(version);
        ASSERT_EQ(run.resolved, 1u);
        EXPECT_TRUE(run.consumedExactly);
        ASSERT_GE(run.ownRead.entities.size, 1u);
        // The target was written at position 2, so it resolves to the third read entity.
        EXPECT_EQ(run.ownRead.entities.data[0]->GetReferencedEntity(), run.readEntities[2].GetPointer());
        if (version > 6008) {
            // Unnamed and cross-file references (whose key names nothing yet) leave.
            EXPECT_EQ(run.ownRead.entities.size, 1u);
            EXPECT_EQ(run.otherRead.entities.size, 0u);
        } else {
            // The older form keeps each reference in its place and leaves it null when it cannot
            // be resolved, so the count stays at two.
            ASSERT_EQ(run.ownRead.entities.size, 2u);
            EXPECT_EQ(run.ownRead.entities.data[1]->GetReferencedEntity(), nullptr) << "never written";
            ASSERT_EQ(run.otherRead.entities.size, 1u);
            EXPECT_EQ(run.otherRead.entities.data[0]->GetReferencedEntity(), nullptr) << "another file structure";
        }
    }
}

TEST(RkFileStructureRecordsTest, APositionPastTheEntitiesIsDroppedFrom6009AndKeptAsNullBefore) {
    for (const std::uint32_t version : {6009u, 6008u}) {
        SCOPED_TRACE(version);
        // Only positions 0 to 2 exist on the reading side, so 7 names no entity.
        FilterReferenceRun run(version, 7);
        ASSERT_EQ(run.resolved, 1u);
        EXPECT_TRUE(run.consumedExactly);
        if (version > 6008) {
            // Both references go: the first has a position out of range and the second never had
            // one.
            EXPECT_EQ(run.ownRead.entities.size, 0u);
        } else {
            ASSERT_EQ(run.ownRead.entities.size, 2u);
            EXPECT_EQ(run.ownRead.entities.data[0]->GetReferencedEntity(), nullptr);
        }
    }
}

TEST(RkFileStructureRecordsTest, FilterReferencesOfADamagedStreamFail) {
    // A cross-file reference whose key claims more bytes than there are.
    const std::vector<std::uint8_t> bits = PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(0xFFFFFFFE);
        out.WriteInteger(1);
        // The length claimed for the key; the stream ends right after it.
        out.WriteUnsignedInteger(100000);
    });
    PlainReader reader(bits, 6008);
    RkEntityFilterItem holder;
    // The holder needs one reference, or there would be nothing to resolve from the stream.
    holder.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference()));
    reader.context.AddHolder(&holder);
    // Failure is reported twice: the call returns 0, where a good stream gives 1, and the stream
    // keeps an error status.
    EXPECT_EQ(reader.context.ResolveFilterReferences(reader.stream), 0u);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
}

}  // namespace
