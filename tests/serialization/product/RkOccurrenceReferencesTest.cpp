// The references of product occurrences by position, within a file
// structure and across file structures, and the root-list entries.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "model/RkFileStructure.h"
#include "model/RkPartDefinition.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "serialization/product/RkOccurrenceReferences.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"

namespace {

// Only the third word differs between calls, so Uuid(1) and Uuid(2) are distinct but close. The
// second and fourth words keep what RkUuid's constructor gives them. No result equals RkUuid(),
// which a test below uses as the zero UUID.
RkUuid Uuid(std::uint32_t third) {
    RkUuid uuid;
    uuid.Words[0] = 0x33595341;
    uuid.Words[2] = third;
    return uuid;
}

// Gives the record a file structure of that UUID.
void Identify(RkFileStructureContext& record, const RkUuid& uuid) {
    // Write contexts and read contexts both carry such a record, so one helper serves the two
    // sides. A reference is found again only if the reading side gets the same UUID as the writing
    // side.
    record.SetFileStructure(new RkFileStructure(), 0);
    record.SetFileStructureUuid(uuid);
}

// The result is a counted pointer. Where a test passes only NewOccurrence().GetPointer() to a
// record, this temporary goes at the end of the statement and the record's own count keeps the
// occurrence alive.
RkgCountedPtr<RkProductOccurence> NewOccurrence() { return RkgCountedPtr<RkProductOccurence>(new RkProductOccurence()); }

// Cuts the counted father links the read made, so that the tree can go.
void Unlink(RkgArray<RkProductOccurenceRecord>& records) {
    // A son that counts its father and a father that holds its son keep each other alive, even
    // after the table is gone. Cutting the father side is enough to break the ring. Records that
    // never got an occurrence are skipped.
    for (std::uint32_t i = 0; i < records.size; ++i) {
        if (records.data[i].Occurrence) {
            records.data[i].Occurrence->ClearFather();
        }
    }
}

}  // namespace

TEST(RkOccurrenceReferencesTest, OccurrenceWithoutReferencesWritesZeros) {
    RkSerializationWriteContext context(8137);
    RkProductOccurenceRecord record(new RkProductOccurence());
    const std::vector<std::uint8_t> bits =
        palvex::test::SerializedBits(context, [&](RkSerialization& s) { WriteOccurrenceReferences(record, s); });
    // The four zeros are, in order, the part, the prototype, the external data and the number of
    // sons. For the first three a zero means none, because a position is stored plus one.
    EXPECT_EQ(bits, PlainBits([](RkgSerialization& o) {
                  for (int i = 0; i < 4; ++i) {
                      o.WriteUnsignedInteger(0);
                  }
              }));
    PlainReader reader(bits);
    RkProductOccurenceRecord back(new RkProductOccurence());
    ASSERT_EQ(ReadOccurrenceReferences(back, reader.stream), 1);
    // The stored zero has to come back as the no-index value. Taken as a position it would name
    // the first entry of the part table.
    EXPECT_EQ(back.PartReference.Index, RkSerializationSubFileInformation::kNoIndex);
    EXPECT_EQ(back.Occurrence->GetPrototype(), nullptr);
    EXPECT_EQ(back.Occurrence->Sons().size, 0u);
}

TEST(RkOccurrenceReferencesTest, PrototypeOfAnotherFileStructureTravelsWithItsUuid) {
    // The context being written and the one that holds the prototype are two objects. That
    // difference makes the writer store a UUID instead of the same-file flag alone.
    RkSerializationWriteContext current(8137);
    RkSerializationWriteContext other(8137);
    Identify(other.FileStructureRecord(), Uuid(2));
    RkProductOccurenceRecord record(new RkProductOccurence());
    record.PrototypeReference = RkSerializationSubFileInformation(&other, nullptr, 1);
    const std::vector<std::uint8_t> bits =
        palvex::test::SerializedBits(current, [&](RkSerialization& s) { WriteOccurrenceReferences(record, s); });
    // The prototype sits at position 1, so 2 is stored. The 0 after it says that it is not in this
    // file structure, and only then does the UUID follow. The zeros around it are no part, no
    // external data and no sons.
    EXPECT_EQ(bits, PlainBits([](RkgSerialization& o) {
                  o.WriteUnsignedInteger(0);
                  o.WriteUnsignedInteger(2);
                  o.WriteBool(0);
                  Uuid(2).Write(o);
                  o.WriteUnsignedInteger(0);
                  o.WriteUnsignedInteger(0);
              }));

    PlainReader reader(bits);
    auto* child = new RkDeserializationContext(8137);
    Identify(child->FileStructureRecord(), Uuid(2));
    const RkgCountedPtr<RkProductOccurence> prototype = NewOccurrence();
    // This occurrence only fills position 0. The stored 2 must lead to position 1, so a read that
    // is off by one either gets the wrong occurrence or leaves the table of two.
    child->OccurrenceRecords.Append(RkProductOccurenceRecord(NewOccurrence().GetPointer()));
    child->OccurrenceRecords.Append(RkProductOccurenceRecord(prototype.GetPointer()));
    reader.context.AddFileStructureContext(child);
    // Sorting comes after the child has its UUID and has been added, and before the read that has
    // to find it by that UUID.
    reader.context.SortFileStructureIndex();
    RkProductOccurenceRecord back(new RkProductOccurence());
    ASSERT_EQ(ReadOccurrenceReferences(back, reader.stream), 1);
    EXPECT_EQ(back.PrototypeReference.ReadContext, child);
    EXPECT_EQ(back.Occurrence->GetPrototype(), prototype.GetPointer());

    // An unknown file structure fails the read.
    PlainReader unknown(bits);
    // The bits are the same as before, but this reader's context was given no other file
    // structure, so the UUID leads nowhere.
    RkProductOccurenceRecord lost(new RkProductOccurence());
    EXPECT_EQ(ReadOccurrenceReferences(lost, unknown.stream), 0);
    // A failed read shows in two places: the result is 0 and the stream keeps a status.
    EXPECT_EQ(unknown.stream.GetStatus(), 1u);
}

TEST(RkOccurrenceReferencesTest, PositionsAreCheckedAgainstTheirTables) {
    // Builds a record with no part, no prototype and one son. The value for the external data is
    // the stored one, already plus one, and its same-file flag is written only when that value is
    // not zero. With external 0, as in the call below, sameFile has no effect.
    const auto fields = [](std::uint32_t external, bool sameFile, std::uint32_t son) {
        return PlainBits([=](RkgSerialization& o) {
            o.WriteUnsignedInteger(0);
            o.WriteUnsignedInteger(0);
            o.WriteUnsignedInteger(external);
            if (external != 0) {
                o.WriteBool(sameFile ? 1 : 0);
            }
            o.WriteUnsignedInteger(1);
            o.WriteUnsignedInteger(son);
        });
    };
    // A son position equal to the table's size fails.
    PlainReader past(fields(0, true, 1));
    // With one occurrence in the table, 0 is the only valid position, and the son position 1 is
    // the first one outside. Son positions are stored as they are, not plus one like the prototype
    // and the external data.
    past.context.OccurrenceRecords.Append(RkProductOccurenceRecord(NewOccurrence().GetPointer()));
    RkProductOccurenceRecord record(new RkProductOccurence());
    EXPECT_EQ(ReadOccurrenceReferences(record, past.stream), 0);
    EXPECT_EQ(past.stream.GetStatus(), 1u);

    // External data into a file structure without occurrences resolves to
    // nothing and the read goes on.
    PlainReader empty(PlainBits([](RkgSerialization& o) {
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(0);
        // The stored 3 means position 2 of this same file structure, whose table is empty here.
        o.WriteUnsignedInteger(3);
        o.WriteBool(1);
        o.WriteUnsignedInteger(0);
    }));
    RkProductOccurenceRecord alone(new RkProductOccurence());
    // The read succeeds where the son above made it fail: external data that cannot be found in an
    // empty table is left out, and the fields after it are still read.
    ASSERT_EQ(ReadOccurrenceReferences(alone, empty.stream), 1);
    EXPECT_EQ(alone.Occurrence->GetExternalData(), nullptr);
}

TEST(RkOccurrenceReferencesTest, FatherRecordedBeforeItsSonsGetsThemOnceAllAreRead) {
    // No part, no prototype and no external data, then two sons at positions 1 and 2.
    const std::vector<std::uint8_t> father = PlainBits([](RkgSerialization& o) {
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(2);
        o.WriteUnsignedInteger(1);
        o.WriteUnsignedInteger(2);
    });
    PlainReader reader(father);
    auto& records = reader.context.OccurrenceRecords;
    // The table gets its full size before anything is read. Positions 1 and 2 are then inside it
    // and pass the range check, although their records have no occurrence yet.
    for (int i = 0; i < 3; ++i) {
        records.Append(RkProductOccurenceRecord());
    }
    records.data[0].Occurrence = NewOccurrence();
    ASSERT_EQ(ReadOccurrenceReferences(records.data[0], reader.stream), 1);
    // The read succeeded but could link nothing, since neither son exists so far. The positions it
    // read have to be kept until the records are resolved.
    EXPECT_EQ(records.data[0].Occurrence->Sons().size, 0u);
    records.data[1].Occurrence = NewOccurrence();
    records.data[2].Occurrence = NewOccurrence();
    // This step needs the occurrences of all the records, so it runs after the last one is there.
    // It turns the kept positions into links.
    ASSERT_EQ(palvex::detail::ResolveOccurrenceRecords(reader.context), 1u);
    const RkProductOccurenceList& sons = records.data[0].Occurrence->Sons();
    // The size is asserted because the next lines index both entries. The sons must stand in the
    // order in which their positions were stored.
    ASSERT_EQ(sons.size, 2u);
    EXPECT_EQ(sons.data[0], records.data[1].Occurrence);
    EXPECT_EQ(sons.data[1], records.data[2].Occurrence);
    // Linking works in both directions: the father lists the son, and the son names its father.
    // This father link is what Unlink has to cut at the end.
    EXPECT_EQ(records.data[1].Occurrence->GetFather(), records.data[0].Occurrence.GetPointer());
    EXPECT_EQ(records.data[2].Occurrence->GetFather(), records.data[0].Occurrence.GetPointer());
    Unlink(records);
}

TEST(RkOccurrenceReferencesTest, ASonThatIsTheOccurrenceOrItsFatherIsRefused) {
    // Record 0 lists record 1 as its son; record 1 then lists record 0 (its
    // father), and record 2 lists itself: both would close a loop.
    const auto sonsOf = [](std::uint32_t son) {
        return PlainBits([son](RkgSerialization& o) {
            o.WriteUnsignedInteger(0);
            o.WriteUnsignedInteger(0);
            o.WriteUnsignedInteger(0);
            o.WriteUnsignedInteger(1);
            o.WriteUnsignedInteger(son);
        });
    };
    const std::vector<std::uint8_t> first = sonsOf(1);
    const std::vector<std::uint8_t> back = sonsOf(0);
    const std::vector<std::uint8_t> itself = sonsOf(2);
    PlainReader reader(first);
    auto& records = reader.context.OccurrenceRecords;
    for (int i = 0; i < 3; ++i) {
        records.Append(RkProductOccurenceRecord());
        // Every occurrence exists before the first read here, unlike in the test above. The son is
        // therefore linked during the read itself, and the loop checks have real links to look at.
        records.data[i].Occurrence = NewOccurrence();
    }
    ASSERT_EQ(ReadOccurrenceReferences(records.data[0], reader.stream), 1);
    ASSERT_EQ(records.data[0].Occurrence->Sons().size, 1u);

    // Record 1 has bits of its own but shares the read context, so its positions refer to the same
    // table and it sees the link that record 0 just made.
    RkDeserialization backStream(back.data(), static_cast<std::uint32_t>(back.size()), 1);
    backStream.SetReadContext(&reader.context);
    EXPECT_EQ(ReadOccurrenceReferences(records.data[1], backStream), 0);
    EXPECT_EQ(backStream.GetStatus(), 1u);
    // A refused son must not stay behind in the list. Otherwise 0 and 1 would each be father and
    // son of the other.
    EXPECT_EQ(records.data[1].Occurrence->Sons().size, 0u);

    RkDeserialization selfStream(itself.data(), static_cast<std::uint32_t>(itself.size()), 1);
    selfStream.SetReadContext(&reader.context);
    // Record 2 has neither father nor sons at this point, so the comparison with itself is the
    // only ground for refusing.
    EXPECT_EQ(ReadOccurrenceReferences(records.data[2], selfStream), 0);
    EXPECT_EQ(records.data[2].Occurrence->Sons().size, 0u);
    Unlink(records);
}

TEST(RkOccurrenceReferencesTest, AChainThatLeadsBackToTheOccurrenceIsRefused) {
    // Prototype (or external data) at a position of this file structure.
    const auto chainTo = [](std::uint32_t position, bool prototype) {
        return PlainBits([=](RkgSerialization& o) {
            o.WriteUnsignedInteger(0);
            o.WriteUnsignedInteger(prototype ? position + 1 : 0);
            if (prototype) {
                o.WriteBool(1);
            }
            o.WriteUnsignedInteger(prototype ? 0 : position + 1);
            if (!prototype) {
                o.WriteBool(1);
            }
            o.WriteUnsignedInteger(0);
        });
    };
    for (const bool prototype : {true, false}) {
        SCOPED_TRACE(prototype);
        PlainReader reader(chainTo(1, prototype));
        auto& records = reader.context.OccurrenceRecords;
        for (int i = 0; i < 2; ++i) {
            records.Append(RkProductOccurenceRecord());
            records.data[i].Occurrence = NewOccurrence();
        }
        // Record 0 goes to record 1; record 1 back to 0, and 1 to itself.
        ASSERT_EQ(ReadOccurrenceReferences(records.data[0], reader.stream), 1);
        // The link from 0 to 1 had to succeed first, as without it the link from 1 to 0 would
        // close no loop. The first bits make the loop of two, the second the loop of one. Both are
        // tried on the same record, which a refusal must leave unchanged.
        for (const std::vector<std::uint8_t>& bits : {chainTo(0, prototype), chainTo(1, prototype)}) {
            RkDeserialization stream(bits.data(), static_cast<std::uint32_t>(bits.size()), 1);
            stream.SetReadContext(&reader.context);
            EXPECT_EQ(ReadOccurrenceReferences(records.data[1], stream), 0);
            EXPECT_EQ(stream.GetStatus(), 1u);
            EXPECT_EQ(records.data[1].Occurrence->GetPrototype(), nullptr);
            EXPECT_EQ(records.data[1].Occurrence->GetExternalData(), nullptr);
        }
        Unlink(records);
    }
}

TEST(RkOccurrenceReferencesTest, RootEntriesRoundTripAndRefuseAStoredZero) {
    RkSerializationWriteContext context(8137);
    Identify(context.FileStructureRecord(), Uuid(1));
    RkProductOccurenceRecord root;
    // A root entry names its occurrence through the external data reference, here position 0 of
    // the context's own file structure. The record itself has no occurrence.
    root.ExternalDataReference = RkSerializationSubFileInformation(&context, nullptr, 0);
    root.RootFlag = 1;
    const std::vector<std::uint8_t> bits =
        palvex::test::SerializedBits(context, [&](RkSerialization& s) { WriteRootOccurrenceReference(root, s); });
    PlainReader reader(bits);
    auto* child = new RkDeserializationContext(8137);
    // The reading side knows this file structure only by its UUID, which has to equal the one the
    // entry was written with.
    Identify(child->FileStructureRecord(), Uuid(1));
    const RkgCountedPtr<RkProductOccurence> occurrence = NewOccurrence();
    child->OccurrenceRecords.Append(RkProductOccurenceRecord(occurrence.GetPointer()));
    reader.context.AddFileStructureContext(child);
    reader.context.SortFileStructureIndex();
    RkProductOccurenceRecord back;
    ASSERT_EQ(ReadRootOccurrenceReference(back, reader.stream), 1);
    EXPECT_EQ(back.RootFlag, 1u);
    // Finding the occurrence is a step of its own after the read. The occurrence it returns and
    // the one the record holds afterwards must be the same object.
    EXPECT_EQ(ResolveRootOccurrence(back), occurrence);
    EXPECT_EQ(back.Occurrence, occurrence);

    // A root entry is the UUID, the position plus one and the root flag, with no same-file flag in
    // between. A zero position is an error here, while in the other references it means none.
    PlainReader zero(PlainBits([](RkgSerialization& o) {
        Uuid(1).Write(o);
        o.WriteUnsignedInteger(0);
        o.WriteBool(1);
    }));
    // The file structure with the entry's UUID is present, so a failed lookup cannot be the cause
    // of the refusal; the stored zero is.
    auto* same = new RkDeserializationContext(8137);
    Identify(same->FileStructureRecord(), Uuid(1));
    zero.context.AddFileStructureContext(same);
    zero.context.SortFileStructureIndex();
    RkProductOccurenceRecord refused;
    EXPECT_EQ(ReadRootOccurrenceReference(refused, zero.stream), 0);
    EXPECT_EQ(zero.stream.GetStatus(), 1u);
}

TEST(RkOccurrenceReferencesTest, AReferenceToAFileStructureWithoutUuidFailsTheWrite) {
    // This context is not the target in any row, so each reference leaves the file structure being
    // written and depends on a UUID.
    RkSerializationWriteContext current(8137);
    RkSerializationWriteContext named(8137);
    Identify(named.FileStructureRecord(), Uuid(2));
    RkSerializationWriteContext unnamed(8137);
    Identify(unnamed.FileStructureRecord(), RkUuid());
    // A null target is a reference made without a write context. The status is what the stream
    // must hold after the write, with 0 for success. The same three targets are tried for a
    // prototype and for a root entry, since these are written by different functions.
    const struct {
        const char* what;
        RkSerializationWriteContext* target;
        bool root;
        std::uint32_t status;
    } cases[] = {
        {"prototype in a named file structure", &named, false, 0},
        {"prototype in a file structure of zero UUID", &unnamed, false, kRkgOutputCorrupted},
        {"prototype of no known file structure", nullptr, false, kRkgOutputCorrupted},
        {"root in a named file structure", &named, true, 0},
        {"root in a file structure of zero UUID", &unnamed, true, kRkgOutputCorrupted},
        {"root of no known file structure", nullptr, true, kRkgOutputCorrupted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RkProductOccurenceRecord record(new RkProductOccurence());
        record.RootFlag = 1;
        if (c.root) {
            record.ExternalDataReference = RkSerializationSubFileInformation(c.target, nullptr, 0);
        } else {
            record.PrototypeReference = RkSerializationSubFileInformation(c.target, nullptr, 1);
        }
        EXPECT_EQ(palvex::test::StatusAfterWrite(current,
                                                 [&](RkSerialization& s) {
                                                     if (c.root) {
                                                         WriteRootOccurrenceReference(record, s);
                                                     } else {
                                                         WriteOccurrenceReferences(record, s);
                                                     }
                                                 }),
                  c.status);
    }
}

namespace {

// Records the write context's current record at its write.
struct RecordingOccurrence : RkProductOccurence {
    // Runs in the middle of WriteRecordOccurrence, so it sees the context's value during the write
    // and not after it. It writes the type code alone, which keeps the expected output down to one
    // integer.
    void WritePRC(RkSerialization& s) override {
        seen = s.GetWriteContext()->CurrentProductRecord;
        s.WriteUnsignedInteger(310);
    }
    RkProductOccurenceRecord* seen = nullptr;
};

}  // namespace

TEST(RkOccurrenceReferencesTest, RecordsWriteAndReadTheirEntities) {
    RkSerializationWriteContext context(8137);
    // The record holds the occurrence, so this plain pointer can still be used after the write to
    // look at what was seen.
    auto* occurrence = new RecordingOccurrence();
    RkProductOccurenceRecord record(occurrence);
    const std::vector<std::uint8_t> bits = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        WriteRecordOccurrence(record, s);
        // This occurrence has no part definition, and nothing at all is written for that: the 310
        // stays the only output.
        WriteRecordPartDefinition(record, s);
    });
    EXPECT_EQ(occurrence->seen, &record);
    // The current record is set for the length of the write only. Left in place, it would point to
    // a record that may be gone.
    EXPECT_EQ(context.CurrentProductRecord, nullptr);
    EXPECT_EQ(bits, PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(310); }));

    // Another code goes through the entity skip: none reads nothing, an
    // unknown one without schema fails.
    struct Case {
        std::uint32_t code;
        int result;
    };
    for (const Case c : {Case{0, 1}, Case{4711, 0}}) {
        SCOPED_TRACE(c.code);
        PlainReader occurrences(PlainBits([&](RkgSerialization& o) { o.WriteUnsignedInteger(c.code); }));
        RkProductOccurenceRecord read;
        EXPECT_EQ(ReadRecordOccurrence(read, occurrences.stream), c.result);
        EXPECT_FALSE(read.Occurrence);
        PlainReader parts(PlainBits([&](RkgSerialization& o) { o.WriteUnsignedInteger(c.code); }));
        RkProductOccurenceRecord holder;
        EXPECT_EQ(ReadRecordPartDefinition(holder, parts.stream), c.result);
        // Reading a part definition into a record without an occurrence creates the occurrence
        // first, and it stays even when the read fails. ReadRecordOccurrence, by contrast, leaves
        // the record empty for both codes.
        ASSERT_TRUE(holder.Occurrence);
        EXPECT_EQ(holder.Occurrence->GetPartDefinition(), nullptr);
    }
}

TEST(RkOccurrenceReferencesTest, ARecordsPartDefinitionIsTessellatedAsTheLoadAsksOrWithWhatItKeeps) {
    // The reader is needed for its stream, through which the function finds the load record. The
    // integer in it matters to none of the checks.
    PlainReader reader(PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(0); }));
    RkProductOccurenceRecord record;
    EXPECT_EQ(TessellateRecordPartDefinition(record, reader.stream), 0) << "no occurrence";
    record.Occurrence = RkgCountedPtr<RkProductOccurence>(new RkProductOccurence());
    EXPECT_EQ(TessellateRecordPartDefinition(record, reader.stream), 0) << "no part definition";
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    record.Occurrence->SetPartDefinition(part.GetPointer());

    // Without a load record, the kept product tessellation is made again:
    // its earlier results go.
    EXPECT_EQ(TessellateRecordPartDefinition(record, reader.stream), 1);
    // A result of 1 does not promise a tessellation; it says that there was a part definition to
    // work on.
    EXPECT_EQ(part->GetTessellation(), nullptr) << "nothing kept, nothing made";
    auto* kept = new RkProductTessellation();
    // The null entry marks the earlier results. The part has no content, so making the
    // tessellation again adds nothing and the count must drop from 1 to 0.
    kept->Results().Append(RkgCountedPtr<RkAnyTessData>());
    part->SetTessellation(kept);
    EXPECT_EQ(TessellateRecordPartDefinition(record, reader.stream), 1);
    EXPECT_EQ(part->GetTessellation(), kept);
    EXPECT_EQ(kept->Results().size, 0u);

    // With a load record, its read parameters decide.
    for (const std::uint8_t after : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(after));
        // Drops the tessellation of the part before each turn, so one that is found below was made
        // in this turn.
        part->SetTessellation(nullptr);
        RkReadParameters parameters;
        parameters.Tessellation.TessellateAfterRead = after;
        // An arbitrary mark: finding the 3 again in the new tessellation's record shows that these
        // parameters were the ones used.
        parameters.Tessellation.IntOption1 = 3;
        RkInfoLoadFile load(RkString(), &parameters);
        // The slot takes a plain pointer to a local of this turn, which is why it is set back to
        // null right after the call.
        reader.stream.GetStatusRecordSlot()->Record = &load;
        EXPECT_EQ(TessellateRecordPartDefinition(record, reader.stream), 1);
        reader.stream.GetStatusRecordSlot()->Record = nullptr;
        if (after == 0) {
            // The load record has the last word: told not to tessellate, the call makes nothing
            // and still returns 1.
            EXPECT_EQ(part->GetTessellation(), nullptr);
        } else {
            ASSERT_NE(part->GetTessellation(), nullptr);
            EXPECT_EQ(part->GetTessellation()->Record().IntOption1, 3u);
        }
    }
}
