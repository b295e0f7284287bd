/*
 * Writes obsolete fathers records by hand, field by field, at a chosen stream version and reads
 * them back with ReadObsoleteFathersRecord. ObsoleteRead does the whole round trip in its
 * constructor, so a record test only supplies a writer lambda and then checks the result, status,
 * list and objects it kept. A known integer follows the record in the same bits, and getting it
 * back shows that the reader stopped exactly at the record's end. The remaining tests cover
 * FieldRestoreGuard, the type answers of old classes and the state of newly constructed objects.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RkCyclicReferenceFathers.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkPoint.h"
#include "geometry/RkTransformation3d.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "markup/kinds/RkMarkupSymbol.h"
#include "base/RkTypeIds.h"
#include "model/RkAnnotationEntity.h"
#include "geometry/references/RkLinkedItem.h"
#include "model/options/RkInfoLoadFile.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkObsoleteRecords.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"

namespace {

// Must differ from 0, the initial value of ObsoleteRead::sentinel, so that a sentinel that was not
// read cannot pass for a match.
constexpr std::uint32_t kSentinel = 0x13579;

// A record written by `write` at `version`, then the sentinel; read back
// with ReadObsoleteFathersRecord.
struct ObsoleteRead {
    // The write context and the read context get the same version, so the version checks in the
    // reader see the version the fields were laid out for.
    ObsoleteRead(std::uint32_t version, const std::function<void(RkSerialization&)>& write) : context(version) {
        RkSerializationWriteContext writeContext(version);
        bytes = palvex::test::SerializedBits(writeContext, [&](RkSerialization& out) {
            write(out);
            out.WriteUnsignedInteger(kSentinel);
        });
        RkDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        in.SetReadContext(&context);
        result = ReadObsoleteFathersRecord(in, fathers, &objects);
        // After a failed record the stream position means nothing, so the sentinel is read only on
        // success and otherwise stays 0. The status is taken afterwards, so on success it covers
        // the sentinel read too.
        if (result != 0) {
            in.ReadUnsignedInteger(sentinel, 1);
        }
        status = in.GetStatus();
    }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkgCountedPtr<RkArrayOfCyclicReferenceFathers> fathers;
    RkgArray<RkgCountedPtr<RkgAdditionalData>> objects;
    std::uint32_t result = 0;
    std::uint32_t sentinel = 0;
    std::uint32_t status = 0;
};

// No base record, no objects, a coordinate-system number, `markups` markups.
std::function<void(RkSerialization&)> Record(bool hasSystem, std::int32_t system, std::uint32_t markups,
                                             std::uint32_t markupType = 0) {
    // Captures by copy, because the returned function runs after Record's parameters have gone out
    // of scope.
    return [=](RkSerialization& out) {
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(0);
        out.WriteBoolean(hasSystem ? 1 : 0);
        if (hasSystem) {
            out.WriteInteger(system);
        }
        out.WriteUnsignedInteger(markups);
        for (std::uint32_t i = 0; i < markups; ++i) {
            // Each markup is only its type id, with no body behind it, so a record with a count
            // above 0 serves the failure cases.
            out.WriteUnsignedInteger(markupType);
        }
    };
}

TEST(ObsoleteFathersRecord, FromVersion3101TheRecordIsDamage) {
    // The next test has the same fields accepted at 3100, so the version alone makes this record
    // damage.
    ObsoleteRead read(3101, Record(false, 0, 0));
    EXPECT_EQ(read.result, 0u);
    EXPECT_EQ(read.status, kRkgInputDamaged);
    EXPECT_FALSE(read.fathers);
}

TEST(ObsoleteFathersRecord, ACoordinateSystemNumberOtherThanMinusOneReadsNothingMore) {
    for (bool hasSystem : {false, true}) {
        SCOPED_TRACE(hasSystem);
        // With hasSystem false the 7 is not written at all; with true it is written and read as a
        // plain number. Both must leave the reader at the sentinel with an empty list.
        ObsoleteRead read(3100, Record(hasSystem, 7, 0));
        ASSERT_EQ(read.result, 1u);
        EXPECT_EQ(read.status, 0u);
        EXPECT_EQ(read.sentinel, kSentinel);
        ASSERT_TRUE(read.fathers);
        EXPECT_EQ(read.fathers->GetCount(), 0u);
    }
}

// Mended: a coordinate system held in line failed the record, although
// coordinate systems read their own format.
TEST(ObsoleteFathersRecord, AnInlineCoordinateSystemIsReadWhole) {
    // A system with a transformation of the given type id in line; an unknown
    // id damages the system, and the record with it.
    const auto withSystem = [](std::uint32_t transformationType) {
        return [transformationType](RkSerialization& out) {
            out.WriteBoolean(0);
            out.WriteUnsignedInteger(0);
            out.WriteBoolean(1);
            // The number -1 announces that the system itself follows in line.
            out.WriteInteger(-1);
            const RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
            // A known transformation lets the system write its own content. For an unknown id the
            // same layout is built by hand: the item data, a flag of 1 and the id, with no
            // transformation body after it.
            if (transformationType == kRkCartesianTransformation3dType) {
                system->SetOwnTransformation(new RkCartesianTransformation3d());
                system->SerializeContent(out);
            } else {
                system->SerializeItemData(out);
                out.WriteBoolean(1);
                out.WriteTypeId(transformationType);
            }
            out.WriteUnsignedInteger(0);
        };
    };
    const ObsoleteRead read(3100, withSystem(kRkCartesianTransformation3dType));
    ASSERT_EQ(read.result, 1u) << read.status;
    EXPECT_EQ(read.status, 0u);
    EXPECT_EQ(read.sentinel, kSentinel) << "the system is read to its end";
    ASSERT_TRUE(read.fathers);
    EXPECT_EQ(read.fathers->GetCount(), 0u);

    const ObsoleteRead damaged(3100, withSystem(12345));
    EXPECT_EQ(damaged.result, 0u);
    EXPECT_EQ(damaged.status, kRkgInputDamaged);
    EXPECT_FALSE(damaged.fathers);
}

TEST(ObsoleteFathersRecord, AdditionalDataObjectsAreHandedOutFromVersion2302) {
    RkgAdditionalDataBaseTypes entry(77, 1, 1);
    entry.words.Append(5);
    const auto write = [&](RkSerialization& out) {
        out.WriteBoolean(0);
        // The count includes the flagged entry: two entries are announced, one is flagged and
        // empty, and the flag 0 puts a body behind the other. One object is therefore handed out,
        // not two.
        out.WriteUnsignedInteger(2);
        out.WriteUnsignedInteger(1);  // a flagged entry carries nothing
        out.WriteUnsignedInteger(0);
        entry.Serialize(out);
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(0);
    };
    ObsoleteRead read(3000, write);
    ASSERT_EQ(read.result, 1u);
    EXPECT_EQ(read.sentinel, kSentinel);
    ASSERT_EQ(read.objects.size, 1u);
    const auto* object = dynamic_cast<const RkgAdditionalDataBaseTypes*>(read.objects[0].GetPointer());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetKey(), 77u);
    ASSERT_EQ(object->words.size, 1u);
    EXPECT_EQ(object->words[0], 5u);

    // Below 2302 there is no object list at all.
    ObsoleteRead old(2301, [](RkSerialization& out) {
        // These are the base record flag and the coordinate system flag, next to each other
        // because no object count stands between them; the last 0 is the markup count.
        out.WriteBoolean(0);
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(0);
    });
    ASSERT_EQ(old.result, 1u);
    EXPECT_EQ(old.sentinel, kSentinel);
}

TEST(ObsoleteFathersRecord, AFailedMarkupFailsWithTheListKept) {
    // An empty entry (type id 0), then one whose class reads nothing yet.
    for (std::uint32_t type : {0u, 1000601u}) {
        SCOPED_TRACE(type);
        // Two markups are announced, but the first one already fails. The list exists by then, so
        // it is handed out empty, whereas a bad object count, coordinate system or markup count
        // leaves it null.
        ObsoleteRead read(3100, Record(false, 0, 2, type));
        EXPECT_EQ(read.result, 0u);
        EXPECT_EQ(read.status, kRkgInputDamaged);
        ASSERT_TRUE(read.fathers);
        EXPECT_EQ(read.fathers->GetCount(), 0u);
    }
}

TEST(ObsoleteFathersRecord, DamagedCountsAllocateNothing) {
    ObsoleteRead objects(3100, [](RkSerialization& out) {
        // No base record, then a count of 1073741824 objects with only the sentinel behind it. The
        // read has to fail on the count, before the array grows.
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(1u << 30);
    });
    EXPECT_EQ(objects.result, 0u);
    EXPECT_EQ(objects.status, kRkgInputDamaged);
    EXPECT_EQ(objects.objects.size, 0u);

    ObsoleteRead markups(3100, [](RkSerialization& out) {
        Record(false, 0, 0)(out);
        out.WriteUnsignedInteger(1u << 30);
    });
    // The count written by Record is 0: the huge one is the sentinel's place.
    EXPECT_EQ(markups.result, 1u);
    // Here the huge value stands where the markup count belongs, and the read fails before a list
    // is made.
    ObsoleteRead huge(3100, [](RkSerialization& out) {
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(0);
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(1u << 30);
    });
    EXPECT_EQ(huge.result, 0u);
    EXPECT_EQ(huge.status, kRkgInputDamaged);
    EXPECT_FALSE(huge.fathers);
}

TEST(FieldRestore, PutsTheSavedValuesBackIntoSlotsZeroTwoAndThree) {
    double block[5] = {1.0, 2.0, 3.0, 4.0, 5.0};
    {
        // The guard takes its copy when constructed and writes it back when destroyed, hence the
        // inner scope: the checks must run after its end. Slots 1 and 4 are not saved and keep the
        // -1.0.
        FieldRestoreGuard guard(block);
        for (double& value : block) {
            value = -1.0;
        }
    }
    EXPECT_EQ(block[0], 1.0);
    EXPECT_EQ(block[1], -1.0);
    EXPECT_EQ(block[2], 3.0);
    EXPECT_EQ(block[3], 4.0);
    EXPECT_EQ(block[4], -1.0);

    // A guard without block restores nothing; one given its block later
    // writes what it holds.
    {
        FieldRestoreGuard guard;
        guard.Block = block;
        // Saved is packed while the slots are not: Saved[0] goes to slot 0, Saved[1] to slot 2 and
        // Saved[2] to slot 3, so 30.0 ends up in block[2].
        guard.Saved[0] = 10.0;
        guard.Saved[1] = 30.0;
        guard.Saved[2] = 40.0;
    }
    EXPECT_EQ(block[0], 10.0);
    EXPECT_EQ(block[2], 30.0);
    EXPECT_EQ(block[3], 40.0);
}

// One object with the type it must report and the kinds it must accept. The kinds include the
// object's own type, so IsOfType is checked for that as well.
struct IdentityRow {
    const char* name;
    RkgCountedPtr<RkgCountedObjectWithType> object;
    std::uint32_t type;
    std::vector<std::uint32_t> kinds;
};

TEST(ObsoleteIdentities, OldClassesAnswerTheirTypeAndKinds) {
    const IdentityRow rows[] = {
        {"RkOldMarkupLinkedItem", RkgCountedPtr<RkgCountedObjectWithType>(new RkOldMarkupLinkedItem()), 1000602,
         {1000602, 1000043, 1000040}},
        {"RkLinkedItemData", RkgCountedPtr<RkgCountedObjectWithType>(new RkLinkedItemData()), 1000078,
         {1000078, 1000041, 1000040}},
        {"RkArrayOfCyclicReferenceFathers",
         RkgCountedPtr<RkgCountedObjectWithType>(new RkArrayOfCyclicReferenceFathers()), 1000040, {1000040}},
    };
    for (const IdentityRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.object->GetType(), row.type);
        for (std::uint32_t kind : row.kinds) {
            EXPECT_TRUE(row.object->IsOfType(kind)) << kind;
        }
        // Two numbers that no row lists, so an IsOfType that accepted everything would fail here.
        EXPECT_FALSE(row.object->IsOfType(1000603));
        EXPECT_FALSE(row.object->IsOfType(1000901));
    }
}

TEST(ObsoleteIdentities, FactoryMadeObjectsStartEmpty) {
    const RkgCountedPtr<RkPoint> point(new RkPoint());
    EXPECT_EQ(point->GetPoint(), nullptr);
    EXPECT_EQ(point->GetCoordinateSystem(), nullptr);
    const RkgCountedPtr<RkAnnotationEntity> annotation(new RkAnnotationEntity());
    EXPECT_EQ(annotation->GetSpecificBaseData(), nullptr);

    const RkInfoLoadFile info;
    EXPECT_TRUE(info.FilePath.IsEmpty());
    EXPECT_EQ(info.Status, -1001);
    EXPECT_EQ(info.FileNames.size, 0u);
    EXPECT_EQ(info.Entries.size, 0u);
    // With no entries there is no valid index, so the current one starts at -1 rather than 0.
    EXPECT_EQ(info.CurrentEntry, -1);
    // An empty label still gives a text pointer, so emptiness shows in the length and not in a
    // null.
    EXPECT_NE(info.Label.GetText(), nullptr);
    EXPECT_EQ(info.Label.GetLength(), 0);
    EXPECT_EQ(info.CallerContext, 0u);
    EXPECT_EQ(info.CallerValue, 0u);
    EXPECT_EQ(info.ExtraValue, 0u);
}

}  // namespace

TEST(ObsoleteFathersRecord, ItsMarkupsReadAsTheirClasses) {
    // Two symbol markups (a symbol's body is the base body) with their
    // names; the record hands them out as the fathers it lists.
    const RkgCountedPtr<RkMarkupSymbol> first(new RkMarkupSymbol());
    const RkgCountedPtr<RkMarkupSymbol> second(new RkMarkupSymbol());
    first->SetName(u"first");
    second->SetName(u"second");
    ObsoleteRead read(3100, [&](RkSerialization& out) {
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(0);
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(2);
        for (RkMarkupSymbol* markup : {first.GetPointer(), second.GetPointer()}) {
            out.WriteTypeId(kRkMarkupSymbolType);
            // A failing ASSERT leaves only this lambda. The sentinel is still written and the test
            // goes on to its own checks.
            ASSERT_EQ(markup->SerializeMarkupData(out), 1u);
        }
    });
    ASSERT_EQ(read.result, 1u) << read.status;
    EXPECT_EQ(read.sentinel, kSentinel);
    ASSERT_TRUE(read.fathers);
    ASSERT_EQ(read.fathers->GetCount(), 2u);
    const char16_t* const names[] = {u"first", u"second"};
    for (std::uint32_t i = 0; i < 2; ++i) {
        const RkPRCAllBase* const father = read.fathers->GetFather(i);
        ASSERT_NE(father, nullptr);
        EXPECT_EQ(father->GetType(), kRkMarkupSymbolType);
        ASSERT_NE(father->GetName(), nullptr);
        // Compares the characters, not the pointers; the null check before it is needed because a
        // string cannot be built from null. The index also checks that the fathers keep the order
        // of writing.
        EXPECT_EQ(std::u16string(father->GetName()), names[i]);
    }
}
