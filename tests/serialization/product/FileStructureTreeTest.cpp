// The tree section (304): its two entity lists, the roots named by the file
// structure's entity, cancellation, and the counts of a damaged file.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/output/RkOutputFunctions.h"
#include "model/RkFileStructure.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkProductOccurenceRecord.h"
#include "streaming/RkSerialization.h"
#include "support/CountingAllocator.h"
#include "support/PrcEntityStreams.h"
#include "visual/styles/RkLinePattern.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Lays out tree sections by hand or lets the tree write them, then reads them and checks the
// roots, the records and the status. TreeBits builds the bits from entry-writing callbacks, and
// ReadTree takes off the code and hands the rest to the tree of the reader's own file structure.
// Entries of both lists become records in the context by position, and the file structure's entity
// behind the lists then picks the root by such a position. The cancel cases use a fixture whose
// flag the streams poll through an output-function table.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kVersion = RkSerializationWriteContext::kDefaultVersion;

// An entry that the reader skips: type code 0 names no entity.
void WriteEmptyEntry(RkSerialization& s) { s.WriteUnsignedInteger(0); }

using EntryWriter = std::function<void(RkSerialization&)>;

// A tree section as another writer lays it out: code, base, the two lists,
// the file structure's entity naming `root` (kNone: none), the user data.
std::vector<std::uint8_t> TreeBits(PrcEntityWriter& writer, const std::vector<EntryWriter>& parts,
                                   const std::vector<EntryWriter>& occurrences, std::uint32_t root) {
    // The position has to be in the record before the lambda runs, because the file structure's
    // WritePRC takes it from there. The call changes the writer: on a second call with the same
    // writer the position of the first would still come first and be the one written, so use a new
    // writer per section.
    if (root != kNone) {
        writer.context.FileStructureRecord().GetRootOccurrenceIndices().Append(root);
    }
    return writer.Write([&](RkSerialization& s) {
        RkFileStructureTree& tree = *writer.structure->GetFileStructureTree();
        s.WriteUnsignedInteger(304);
        tree.WriteBaseContent(s);
        // The count is taken from the callbacks, so a callback must write exactly one entry;
        // otherwise the reader takes leftover bits for the next entry or for the next count.
        s.WriteUnsignedInteger(static_cast<std::uint32_t>(parts.size()));
        for (const EntryWriter& entry : parts) {
            entry(s);
        }
        s.WriteUnsignedInteger(static_cast<std::uint32_t>(occurrences.size()));
        for (const EntryWriter& entry : occurrences) {
            entry(s);
        }
        // The entity stands behind both lists, so a reader learns the root position only after it
        // has made its occurrence records.
        writer.structure->WritePRC(s);
        s.WriteUnsignedInteger(0);
    });
}

std::uint32_t ReadTree(PrcEntityReader& reader) {
    std::uint32_t type = 0;
    // The code is consumed here because the tree's ReadPRC starts behind it. On a mismatch the
    // tree is not touched.
    if (reader.stream.ReadUnsignedInteger(type) == 0 || type != 304) {
        return 0;
    }
    return reader.context.FileStructureRecord().FileStructure()->GetFileStructureTree()->ReadPRC(reader.stream);
}

RkFileStructure& ReadStructure(PrcEntityReader& reader) { return *reader.context.FileStructureRecord().FileStructure(); }

struct RootRow {
    const char* name;
    // How many empty entries are written. They name no entity but still count as positions.
    std::uint32_t occurrences;
    std::uint32_t root;
    std::uint32_t result;
    // Roots expected after the read. Rows that fail expect 0, so a failed read must not leave even
    // the empty root behind.
    std::uint32_t roots;
};

// With one occurrence, position 0 is in range: the entry there is empty, so the read succeeds with
// no root at all. Position 1 equals the count and fails. With two occurrences and kNone the read
// fails too, whereas without occurrences position 3 does no harm, as the empty root is made
// without looking at it.
TEST(FileStructureTreeTest, TheRootsAreTheOccurrencesAtTheEntitysPositionOrOneEmptyOne) {
    const RootRow rows[] = {
        {"no occurrences, no root: one empty root", 0, kNone, 1, 1},
        {"no occurrences: the position is not looked at", 0, 3, 1, 1},
        {"a position naming a skipped entry resolves to none", 1, 0, 1, 0},
        {"a position equal to the count fails", 1, 1, 0, 0},
        {"no position beside occurrences fails", 2, kNone, 0, 0},
    };
    for (const RootRow& row : rows) {
        SCOPED_TRACE(row.name);
        PrcEntityWriter writer;
        const std::vector<EntryWriter> occurrences(row.occurrences, WriteEmptyEntry);
        PrcEntityReader reader(TreeBits(writer, {}, occurrences, row.root), kVersion);
        EXPECT_EQ(ReadTree(reader), row.result);
        // The status is zero exactly in the rows that succeed, so a bad root position is reported
        // and not just returned as 0.
        EXPECT_EQ(reader.Status() == 0, row.result == 1);
        const RkProductOccurenceList& roots = ReadStructure(reader).ProductOccurences();
        ASSERT_EQ(roots.size, row.roots);
        if (row.occurrences == 0) {
            // The empty root carries nothing.
            EXPECT_EQ(roots.data[0]->GetPartDefinition(), nullptr);
            EXPECT_EQ(roots.data[0]->GetProductInformation(), nullptr);
            EXPECT_EQ(roots.data[0]->Location().Get(), nullptr);
            EXPECT_EQ(roots.data[0]->DisplayFilters().size, 0u);
        }
        // Holds in the failing rows too: the records are made while the list is read, before the
        // position is judged, and a skipped entry still gets its record.
        EXPECT_EQ(reader.context.OccurrenceRecords.size, row.occurrences);
    }
}

TEST(FileStructureTreeTest, APartDefinitionEntryOfAnotherCodeIsReadPastAndLeavesItsCarrierEmpty) {
    PrcEntityWriter writer;
    RkLinePattern pattern;
    // The first callback holds the pattern by reference, so the pattern must live until TreeBits
    // has returned.
    const std::vector<EntryWriter> parts = {[&](RkSerialization& s) { pattern.WritePRC(s); }, WriteEmptyEntry};
    PrcEntityReader reader(TreeBits(writer, parts, {}, kNone), kVersion);
    ASSERT_EQ(ReadTree(reader), 1u);
    EXPECT_EQ(reader.Status(), 0u);
    // Both entries take a record although neither gives a part definition. Dropping them would
    // shift the indices by which occurrences name later part definitions.
    ASSERT_EQ(reader.context.PartDefinitionRecords.size, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The carrier occurrence exists even when its part definition does not; code that walks
        // these records has to test the part definition, not the carrier.
        ASSERT_TRUE(reader.context.PartDefinitionRecords.data[i].Occurrence) << i;
        EXPECT_EQ(reader.context.PartDefinitionRecords.data[i].Occurrence->GetPartDefinition(), nullptr) << i;
    }
    EXPECT_EQ(ReadStructure(reader).ProductOccurences().size, 1u);

    // A code the reader has neither a reader nor a schema for fails the read.
    PrcEntityWriter other;
    // An entry can be read past only if its layout is known. With an unknown code the reader
    // cannot tell where the entry ends, so the whole tree fails.
    PrcEntityReader refused(TreeBits(other, {[](RkSerialization& s) { s.WriteUnsignedInteger(4711); }}, {}, kNone),
                            kVersion);
    EXPECT_EQ(ReadTree(refused), 0u);
    EXPECT_EQ(refused.Status(), 1u);
    // Unlike the skipped entries above, the failure leaves no root, although the occurrence list
    // is empty here as well.
    EXPECT_EQ(ReadStructure(refused).ProductOccurences().size, 0u);
}

// A part definition that another writer's kind of entity stands in for.
struct ForeignPart : RkPartDefinition {
    // The object still passes as a part definition when put into a record, but what reaches the
    // bits is a line pattern with its own code, so the list has an entry at this index that cannot
    // become a part definition.
    void WritePRC(RkSerialization& s) override {
        RkLinePattern pattern;
        pattern.WritePRC(s);
    }
};

// Part definition 0 is another writer's kind, 1 one of ours; the occurrence
// naming 0 gets none, the one naming 1 gets it.
TEST(FileStructureTreeTest, AnOccurrenceNamingASkippedPartDefinitionGetsNone) {
    PrcEntityWriter writer;
    // Keeps a reference to the occurrences until the test ends, since the records are built from
    // bare pointers. Growing the vector moves the counted pointers, not the occurrences they point
    // to.
    std::vector<RkgCountedPtr<RkProductOccurence>> held;
    const RkgCountedPtr<RkPartDefinition> parts[] = {RkgCountedPtr<RkPartDefinition>(new ForeignPart()),
                                                     RkgCountedPtr<RkPartDefinition>(new RkPartDefinition())};
    // Pass i adds a carrier for part definition i and an occurrence that names part definition i,
    // so list position and reference index are equal on both sides.
    for (std::uint32_t i = 0; i < 2; ++i) {
        held.emplace_back(new RkProductOccurence());
        held.back()->SetPartDefinition(parts[i].GetPointer());
        writer.context.PartDefinitionRecords().Append(RkProductOccurenceRecord(held.back().GetPointer()));
        held.emplace_back(new RkProductOccurence());
        RkProductOccurenceRecord record(held.back().GetPointer());
        // The reference names the part definition by its context and its position in the list, not
        // by pointer; the reader has to resolve the same index against its own records.
        record.PartReference = RkSerializationSubFileInformation(&writer.context, nullptr, i);
        writer.context.OccurrenceRecords().Append(record);
    }
    writer.context.FileStructureRecord().GetRootOccurrenceIndices().Append(0);
    const std::vector<std::uint8_t> bits = palvex::test::WriteInFileStructure(
        writer, [&](RkSerialization& s) { writer.structure->GetFileStructureTree()->WritePRC(s); });

    PrcEntityReader reader(bits, kVersion, false);
    reader.stream.SetOwner(reader.context.FileStructureRecord().FileStructure());
    ASSERT_EQ(ReadTree(reader), 1u);
    EXPECT_EQ(reader.Status(), 0u);
    const RkgArray<RkProductOccurenceRecord>& records = reader.context.OccurrenceRecords;
    ASSERT_EQ(records.size, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The index survives even for the skipped part definition, so an empty result comes from
        // resolving the reference and not from losing it.
        EXPECT_EQ(records.data[i].PartReference.Index, i);
        ASSERT_TRUE(records.data[i].Occurrence);
    }
    EXPECT_EQ(records.data[0].Occurrence->GetPartDefinition(), nullptr);
    EXPECT_NE(records.data[1].Occurrence->GetPartDefinition(), nullptr);
    const RkProductOccurenceList& roots = ReadStructure(reader).ProductOccurences();
    ASSERT_EQ(roots.size, 1u);
    // The root is the very object in record 0, not a copy: a change made through the root list
    // shows in the record as well.
    EXPECT_EQ(roots.data[0].GetPointer(), records.data[0].Occurrence.GetPointer());
}

struct CountRow {
    const char* name;
    // The counts written; the entries are not.
    std::uint32_t parts;
    std::uint32_t occurrences;
};

// The huge counts catch an allocation made straight from the count; the counts of 40 look harmless
// but still promise more entries than the short rest of the data can give. Both must fail with a
// status.
TEST(FileStructureTreeTest, ACountBeyondTheDataFailsBeforeAnythingIsAllocatedForIt) {
    const CountRow rows[] = {
        {"part definitions", 0xFFFFFFFF, 0},
        {"occurrences", 0, 0xFFFFFFFF},
        {"part definitions, a few too many", 40, 0},
        {"occurrences, a few too many", 0, 40},
    };
    for (const CountRow& row : rows) {
        SCOPED_TRACE(row.name);
        PrcEntityWriter writer;
        const std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& s) {
            s.WriteUnsignedInteger(304);
            writer.structure->GetFileStructureTree()->WriteBaseContent(s);
            s.WriteUnsignedInteger(row.parts);
            s.WriteUnsignedInteger(row.occurrences);
            writer.structure->WritePRC(s);
        });
        PrcEntityReader reader(bits, kVersion);
        // Created after the bits and the reader, so the largest block it reports belongs to the
        // read and not to the setup.
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(ReadTree(reader), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        // The limit is 64 * 1024 = 65536 bytes. Room for 0xFFFFFFFF records would take about 4 GiB
        // even at one byte per record, so reserving by the count cannot pass.
        EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
        EXPECT_EQ(ReadStructure(reader).ProductOccurences().size, 0u);
    }
}

// Restores the process-wide output functions that a cancel table replaces.
class FileStructureTreeCancelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before a test hands its table to a stream; what is saved here is what TearDown
        // puts back, also after a failed check.
        saved = GetOutputFunctions();
        table = DefaultOutputFunctions();
        // The flag is reached through the table's context pointer, so a test cancels by setting
        // cancel to 1. The table is only prepared here; a test has to pass it to its stream.
        table.context = &cancel;
    }
    void TearDown() override { SetOutputFunctions(&saved); }

    RkOutputFunctions saved{};
    RkOutputFunctions table{};
    // Polled through the table and therefore a fixture member: it outlives the streams made inside
    // a test, and it starts at 0 because a new fixture object is made per test.
    std::int32_t cancel = 0;
};

TEST_F(FileStructureTreeCancelTest, ACancelStopsTheReadAfterTheEntityWithoutAReport) {
    PrcEntityWriter writer;
    PrcEntityReader reader(TreeBits(writer, {}, {WriteEmptyEntry, WriteEmptyEntry}, 0), kVersion);
    reader.stream.SetOutputCallbacks(&table);
    // The flag is up before the read starts, so the read stops at the first poll, with two entries
    // still announced.
    cancel = 1;
    EXPECT_EQ(ReadTree(reader), 0u);
    // Result 0 with status 0 is how a cancel differs from a damaged file, which leaves a nonzero
    // status.
    EXPECT_EQ(reader.Status(), 0u);
    EXPECT_EQ(ReadStructure(reader).ProductOccurences().size, 0u);
    // The file structure's entity was not reached.
    EXPECT_EQ(reader.context.FileStructureRecord().GetRootOccurrenceIndices().size, 0u);
}

// Entities that write the empty entry; the part definition raises the
// cancel flag as it is written.
struct CancellingPart : RkPartDefinition {
    void WritePRC(RkSerialization& s) override {
        s.WriteUnsignedInteger(0);
        // Without a flag the part writes its empty entry and cancels nothing, which lets one
        // RecordsWriter serve for the whole write and for the cut one.
        if (flag != nullptr) {
            *flag = 1;
        }
    }
    // Not owned; must point to something that lives as long as the writes do.
    std::int32_t* flag = nullptr;
};

struct EmptyEntryOccurrence : RkProductOccurence {
    void WritePRC(RkSerialization& s) override { s.WriteUnsignedInteger(0); }
};

// A write context holding two part-definition records and two occurrence
// records of the entities above, the second occurrence a root.
struct RecordsWriter : PrcEntityWriter {
    RecordsWriter() {
        // Each pass adds one record to each list. The part definition goes in by way of a carrier
        // occurrence, as the part-definition records hold occurrences.
        for (int i = 0; i < 2; ++i) {
            parts.push_back(RkgCountedPtr<CancellingPart>(new CancellingPart()));
            carriers.push_back(RkgCountedPtr<RkProductOccurence>(new RkProductOccurence()));
            carriers.back()->SetPartDefinition(parts.back().GetPointer());
            context.PartDefinitionRecords().Append(RkProductOccurenceRecord(carriers.back().GetPointer()));
            occurrences.push_back(RkgCountedPtr<RkProductOccurence>(new EmptyEntryOccurrence()));
            context.OccurrenceRecords().Append(RkProductOccurenceRecord(occurrences.back().GetPointer()));
        }
        context.FileStructureRecord().GetRootOccurrenceIndices().Append(1);
    }
    // Kept under the derived type so that a test can still set the flag after the records are
    // built.
    std::vector<RkgCountedPtr<CancellingPart>> parts;
    std::vector<RkgCountedPtr<RkProductOccurence>> carriers;
    std::vector<RkgCountedPtr<RkProductOccurence>> occurrences;
};

TEST_F(FileStructureTreeCancelTest, TheWriteCarriesEveryRecordAndStopsAfterTheEntityDuringWhichACancelCame) {
    RecordsWriter writer;
    const std::vector<std::uint8_t> whole = writer.Write(
        [&](RkSerialization& s) { writer.structure->GetFileStructureTree()->WritePRC(s); });
    // The records' entries, then the file structure's entity with root 1.
    PrcEntityWriter expected;
    const std::vector<std::uint8_t> laidOut =
        TreeBits(expected, {WriteEmptyEntry, WriteEmptyEntry}, {WriteEmptyEntry, WriteEmptyEntry}, 1);
    // The tree's own output equals the hand-made layout, which also shows that TreeBits lays out
    // what the tree really writes.
    EXPECT_EQ(whole, laidOut);
    PrcEntityReader reader(whole, kVersion);
    ASSERT_EQ(ReadTree(reader), 1u);
    EXPECT_EQ(reader.context.PartDefinitionRecords.size, 2u);
    EXPECT_EQ(reader.context.OccurrenceRecords.size, 2u);
    EXPECT_EQ(reader.context.FileStructureRecord().GetRootOccurrenceIndices().data[0], 1u);

    // Only the first part raises the flag, so the cancel arrives in the middle of the first
    // entity, which is still written out in full.
    writer.parts[0]->flag = &cancel;
    RkSerialization stream;
    stream.SetPrintFunctions(&table);
    const std::vector<std::uint8_t> cut = palvex::test::SerializedBitsThrough(
        stream, writer.context, [&](RkSerialization& s) { writer.structure->GetFileStructureTree()->WritePRC(s); });
    PrcEntityWriter prefix;
    const std::vector<std::uint8_t> firstEntity = prefix.Write([&](RkSerialization& s) {
        s.WriteUnsignedInteger(304);
        prefix.structure->GetFileStructureTree()->WriteBaseContent(s);
        // The count goes out before the entries and stays 2 although only one entry follows. The 0
        // behind it is that first entry, not the count of occurrences.
        s.WriteUnsignedInteger(2);
        s.WriteUnsignedInteger(0);
    });
    // Nothing comes behind the first entry: no second part, no occurrence count, no file
    // structure's entity and no user data. Such bits are not a complete section.
    EXPECT_EQ(cut, firstEntity);
}

TEST(FileStructureTreeTest, ATreeWithoutOwnerFailsBothWays) {
    PrcEntityWriter writer;
    RkFileStructureTree orphan;
    EXPECT_NE(palvex::test::StatusAfterWrite(writer.context, [&](RkSerialization& s) { orphan.WritePRC(s); }), 0u);

    PrcEntityWriter other;
    PrcEntityReader reader(TreeBits(other, {}, {}, kNone), kVersion);
    std::uint32_t type = 0;
    // The code is taken off by hand, since ReadTree would go on with the tree of the reader's file
    // structure instead of the orphan.
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(type), 1u);
    // The bits are those of a valid empty tree, so the failure can only come from the tree having
    // no owner.
    EXPECT_EQ(orphan.ReadPRC(reader.stream), 0u);
    EXPECT_EQ(reader.Status(), 1u);
}

}  // namespace
