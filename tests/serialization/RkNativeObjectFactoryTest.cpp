// The native factory: the empty record, the classes it refuses, the obsolete
// fathers record of old streams and a failed type-id read.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "SerializationTestSupport.h"
#include "base/RkCyclicReferenceFathers.h"
#include "serialization/core/RkNativeObjectFactory.h"
#include "serialization/core/RkSerialization.h"
#include "support/PrcEntityStreams.h"

TEST(RkNativeObjectFactoryTest, ReadsTheTypeIdAndAnswersByTheTable) {
    // The obsolete fathers record: no base record, no objects, no
    // coordinate system, no markups.
    const auto fathers = [](RkSerialization& s) {
        s.WriteTypeId(1000610);
        s.WriteBoolean(0);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(0);
        s.WriteUnsignedInteger(0);
    };
    const struct {
        const char* name;
        std::uint32_t version;
        std::function<void(RkSerialization&)> write;
        std::uint32_t answer;
        // In a row whose answer is 0, a status of 0 means that some failure status is expected
        // without naming which; the check below branches on this. Beside an answer of 1 it is the
        // plain expected value.
        std::uint32_t status;
        bool object;
        bool traced;
    } rows[] = {
        {"empty record", 8227, [](RkSerialization& s) { s.WriteTypeId(0); }, 1, 0, false, false},
        {"class outside the table", 8227, [](RkSerialization& s) { s.WriteTypeId(1000065); }, 0, 1, false, true},
        {"unknown id", 5000, [](RkSerialization& s) { s.WriteTypeId(4711); }, 0, 1, false, true},
        {"fathers below 3101", 3100, fathers, 1, 0, true, false},
        {"fathers from 3101", 3101, fathers, 0, 1, false, false},
        {"no type id", 8227, [](RkSerialization&) {}, 0, 0, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        palvex::test::PrcEntityWriter writer(row.version);
        palvex::test::PrcEntityReader reader(writer.Write(row.write), row.version);
        // The error count lives beyond one row, so growth over this snapshot is compared, not the
        // count itself.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        // Starts filled, so a null afterwards shows that the factory cleared the pointer rather
        // than left it alone.
        RkgCountedPtr<RkgCountedObjectWithType> out(new RkArrayOfCyclicReferenceFathers());
        EXPECT_EQ(CreateObjectFromTypeId(reader.stream, out), row.answer);
        if (row.status != 0 || row.answer == 1) {
            EXPECT_EQ(reader.Status(), row.status);
        } else {
            EXPECT_NE(reader.Status(), 0u);
        }
        EXPECT_EQ(out.GetPointer() != nullptr, row.object);
        if (row.object) {
            EXPECT_NE(dynamic_cast<RkArrayOfCyclicReferenceFathers*>(out.GetPointer()), nullptr);
        }
        EXPECT_EQ(palvex::detail::LastReadError().count > traces, row.traced);
    }
}

TEST(RkNativeObjectFactoryTest, NestingThroughEntriesIsBounded) {
    // Pointer attributes whose entity is an obsolete fathers record holding
    // the next pointer attribute, `depth` deep.
    const auto nested = [](std::uint32_t depth) {
        return [depth](RkSerialization& s) {
            const auto head = [&s](std::uint32_t present) {
                s.WriteTypeId(1000042);
                s.WriteUnsignedInteger(10000);
                s.WriteCharacter(1);
                s.WriteCharacter(1);
                s.WriteBoolean(present);
            };
            // Each level opens an attribute and a fathers record that announces one object, and
            // leaves the record unfinished, because the next attribute is written inside it.
            for (std::uint32_t i = 0; i < depth; ++i) {
                head(1);
                s.WriteTypeId(1000610);
                s.WriteBoolean(0);
                s.WriteUnsignedInteger(1);
                s.WriteUnsignedInteger(0);
            }
            // The innermost attribute has no entity, which ends the nesting.
            head(0);
            // Closes the records left open above, one turn for each: no coordinate system and no
            // markups. With a depth of 2 the stream holds three attribute openings, the last one
            // without an entity, and then two of these endings.
            for (std::uint32_t i = 0; i < depth; ++i) {
                s.WriteBoolean(0);
                s.WriteUnsignedInteger(0);
            }
        };
    };
    // 64 levels are read and 65 are refused, so the limit sits exactly between these rows; 2000
    // shows that much deeper data ends in the same ordinary failure with status 1.
    const struct {
        std::uint32_t depth;
        std::uint32_t answer;
    } rows[] = {{40, 1}, {64, 1}, {65, 0}, {2000, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.depth);
        // A version below 3101 is needed here, since the factory refuses the fathers record from
        // there on and no nesting would be read.
        palvex::test::PrcEntityWriter writer(3000);
        palvex::test::PrcEntityReader reader(writer.Write(nested(row.depth)), 3000);
        RkgCountedPtr<RkgAdditionalData> entry;
        EXPECT_EQ(reader.stream.ReadAdditionalData(entry), row.answer);
        EXPECT_EQ(reader.Status(), row.answer == 1 ? 0u : 1u);
    }
}
