// Native occurrence records: their layout, and reads that must fail before
// any occurrence is linked.

#include <gtest/gtest.h>

#include <vector>

#include "streaming/RkNativeOccurrenceRecord.h"
#include "serialization/SerializationTestSupport.h"
#include "support/SerializedBits.h"

namespace {

using palvex::test::SerializedBits;

// Positions are stored plus one, which frees 0 to mean none: part index 2 becomes 3, the sons 0
// and 3 become 1 and 4, and the prototype that was never set becomes 0.
TEST(RkNativeOccurrenceRecordTest, WritesPositionsPlusOneThenTheEntitiesBehindTheirTypeIds) {
    RkNativeOccurrenceRecord record;
    record.Occurrence = RkgCountedPtr<RkProductOccurence>(new RkProductOccurence());
    record.PartIndex = 2;
    record.SonIndices.Append(0);
    record.SonIndices.Append(3);
    record.SecondFlag = 1;
    RkSerializationWriteContext context(8137);
    EXPECT_EQ(SerializedBits(context, [&](RkSerialization& s) { WriteNativeOccurrenceRecord(record, s); }),
              PlainBits([](RkgSerialization& out) {
                  out.WriteInteger(3);
                  out.WriteInteger(0);  // no prototype
                  out.WriteUnsignedInteger(2);
                  out.WriteInteger(1);
                  out.WriteInteger(4);
                  out.WriteBoolean(0);  // no own part definition
                  // This is SecondFlag. It follows the flag for an own part definition, so
                  // swapping the two would go unseen if both had the same value.
                  out.WriteBoolean(1);
                  out.WriteUnsignedInteger(1000901);
              }));
}

TEST(RkNativeOccurrenceRecordTest, AnUnexpectedTypeIdOrACutRecordFailsWithoutLinking) {
    struct Case {
        const char* name;
        bool ownPart;
        std::uint32_t partType, occurrenceType;
        bool cut;  // the record ends after the son count
    };
    // Each of the first three records is well formed up to one type id. In the third the
    // occurrence's id is valid and the failure comes from the part definition's. In the last row
    // the ids do not matter, since writing stops before them.
    const Case cases[] = {
        {"occurrence type id of a part definition", false, 0, 1000902, false},
        {"occurrence type id 0", false, 0, 0, false},
        {"own part definition behind the occurrence's type id", true, 1000901, 1000901, false},
        {"record cut after the son count", false, 0, 1000901, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainReader reader(PlainBits([&](RkgSerialization& out) {
            out.WriteInteger(0);
            // The stored 1 stands for position 0, so this record names the known occurrence as its
            // prototype, and below as its son too. A reader that linked early would leave a mark
            // on it.
            out.WriteInteger(1);  // the prototype at position 0
            out.WriteUnsignedInteger(1);
            if (c.cut) {
                return;
            }
            out.WriteInteger(1);  // a son at position 0
            out.WriteBoolean(c.ownPart ? 1 : 0);
            if (c.ownPart) {
                out.WriteUnsignedInteger(c.partType);
            }
            out.WriteBoolean(0);
            out.WriteUnsignedInteger(c.occurrenceType);
        }));
        // The occurrence at position 0 would be the prototype and the son.
        RkgCountedPtr<RkProductOccurence> known(new RkProductOccurence());
        auto* table = new RkNativeOccurrenceRecord();
        table->Occurrence = known;
        reader.context.NativeProductTree.Records.Append(table);

        RkNativeOccurrenceRecord record;
        // The error count runs on from earlier reads, so the test compares with its value before
        // this read and not with zero.
        const std::uint64_t traced = palvex::detail::LastReadError().count;
        EXPECT_EQ(ReadNativeOccurrenceRecord(record, reader.stream), 0);
        EXPECT_NE(reader.stream.GetStatus(), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traced);
        EXPECT_FALSE(record.Occurrence) << "no occurrence is made";
        // No father and no sons on the known occurrence show that linking waits until the whole
        // record has been read. A reader that linked as it went would leave a half-built tree
        // behind on failure.
        EXPECT_EQ(known->GetFather(), nullptr);
        EXPECT_EQ(known->Sons().size, 0u);
    }
}

TEST(RkNativeOccurrenceRecordTest, DestroyingTheTablesReleasesTheirOccurrences) {
    // Three references exist before the call: this pointer, the occurrence list and the record.
    // The final count of 1 therefore proves that the record, held in the table by a bare pointer,
    // was destroyed and not just dropped from the list.
    RkgCountedPtr<RkProductOccurence> kept(new RkProductOccurence());
    RkNativeProductTreeTables tables;
    tables.Occurrences.Append(kept);
    auto* record = new RkNativeOccurrenceRecord();
    record->Occurrence = kept;
    tables.Records.Append(record);
    tables.PartDefinitions.Append(RkgCountedPtr<RkPartDefinition>(new RkPartDefinition()));
    DestroyNativeProductTreeTables(tables);
    EXPECT_EQ(tables.Records.size, 0u);
    EXPECT_EQ(tables.Occurrences.size, 0u);
    EXPECT_EQ(tables.PartDefinitions.size, 0u);
    EXPECT_EQ(kept->GetReferenceCount(), 1u);
}

}  // namespace
