// The native record of a feature-based entity: its items at every version
// form, the conversion of streams older than 4015, and damaged input.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkPoint.h"
#include "geometry/features/RkFeatureParameter.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkGeometricSet.h"
#include "model/RkProductDefinition.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkNativeObjectFactory.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "support/CountingAllocator.h"
#include "support/LegacyCsgStreams.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::LegacyCsgBits;
using palvex::test::LegacyCsgReader;
using EntityPtr = RkgCountedPtr<RkOldFeatureBasedEntity>;
using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using Bits = std::vector<std::uint8_t>;

// The tests that write or read streams run in this session fixture. The one that just adds items
// to an entity is a plain TEST.
class NativeFeatureEntityTest : public palvex::test::SessionTest {};

// The x value serves as the name of the point, so that lists can be compared as plain numbers.
ItemPtr Point(double x) { return ItemPtr(new RkPoint(Point3{x, 0, 0})); }

// Gives -1 for a null item, an item that is no point and a point without coordinates. The tests
// use positive x values, so -1 can't pass for an expected one.
double X(const ItemPtr& item) {
    const auto* point = dynamic_cast<const RkPoint*>(item.GetPointer());
    return point != nullptr && point->GetPoint() != nullptr ? point->GetPoint()->x : -1.0;
}

// Keeps the order of the list, so comparing the result checks the order of the items along with
// their number and identity.
std::vector<double> Xs(const RkOldFeatureBasedEntity::ItemList& items) {
    std::vector<double> xs;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        xs.push_back(X(items.data[i]));
    }
    return xs;
}

// Callers that don't care about the output status leave the pointer null.
Bits Written(std::uint32_t version, RkOldFeatureBasedEntity& entity, std::uint32_t* status = nullptr) {
    return LegacyCsgBits(version, [&](RkSerialization& s) { entity.Serialize(s); }, status);
}

// The object factory's read of `bits`: its answer, the object and the input
// status.
struct Read {
    std::uint32_t answer = 0;
    RkgCountedPtr<RkgCountedObjectWithType> object;
    std::uint32_t status = 0;

    // Null when nothing was read or the object is of another type, so tests check it before use.
    // The pointer is borrowed from the counted object and is valid as long as this Read lives.
    const RkOldFeatureBasedEntity* Entity() const {
        return object && object->IsOfType(kRkOldFeatureBasedEntityType)
                   ? static_cast<const RkOldFeatureBasedEntity*>(object.GetPointer())
                   : nullptr;
    }
};

Read ReadBack(const Bits& bits, std::uint32_t version) {
    // The reader lives just for this call. The table check below therefore runs on the same stream
    // right after the read, for damaged and cut input as well as for good records.
    LegacyCsgReader reader(bits, version);
    Read read;
    // The record itself, not the results it stands for.
    read.answer = palvex::detail::CreateObjectFromTypeIdAs(reader.stream, read.object, false);
    read.status = reader.Status();
    // The entity's table is gone with its read.
    EXPECT_EQ(GetFeatureReadTable(reader.stream), nullptr);
    return read;
}

// Two result points (1, 2) and one reference point (3).
EntityPtr SampleEntity() {
    EntityPtr entity(new RkOldFeatureBasedEntity());
    // The Add methods return the index of the item in its own list, so the reference item starts
    // at 0 again although two results are there already.
    EXPECT_EQ(entity->AddResultItem(Point(1), nullptr), 0u);
    EXPECT_EQ(entity->AddResultItem(Point(2), nullptr), 1u);
    EXPECT_EQ(entity->AddReferenceItem(Point(3), nullptr), 0u);
    return entity;
}

}  // namespace

TEST_F(NativeFeatureEntityTest, AnEmptyEntityWritesItsItemContentAndThreeZeros) {
    for (const std::uint32_t version : {3050u, 4014u, 8227u}) {
        SCOPED_TRACE(version);
        const EntityPtr entity(new RkOldFeatureBasedEntity());
        // A second empty entity supplies the item content for the expected bits, so they can be
        // put together without calling Serialize, the method under test.
        const EntityPtr twin(new RkOldFeatureBasedEntity());
        const Bits expected = LegacyCsgBits(version, [&](RkSerialization& s) {
            s.WriteTypeId(1000202);
            twin->SerializeItemData(s);
            // The three zeros are the counts of the result items, the reference items and the
            // parameters, in that order.
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(0);
        });
        EXPECT_EQ(Written(version, *entity), expected);
        // The bits built by hand are read here, not the written ones, so the reader is checked on
        // its own against the same layout.
        const Read read = ReadBack(expected, version);
        ASSERT_EQ(read.answer, 1u);
        ASSERT_NE(read.Entity(), nullptr);
        EXPECT_EQ(read.status, 0u);
    }
}

// Below 3279 a reference item is flagged: in full after 1, a result index
// after 0; from 3279 it is written in full with no flag.
TEST_F(NativeFeatureEntityTest, ReferenceItemsAreFlaggedOnlyBelow3279) {
    // The last version with the flag and the first without it.
    for (const std::uint32_t version : {3278u, 3279u}) {
        SCOPED_TRACE(version);
        const EntityPtr entity = SampleEntity();
        const EntityPtr twin(new RkOldFeatureBasedEntity());
        const Bits expected = LegacyCsgBits(version, [&](RkSerialization& s) {
            s.WriteTypeId(1000202);
            twin->SerializeItemData(s);
            // Results come first, because an older reference may name one of them by index and the
            // reader must already have them.
            s.WriteUnsignedInteger(2);
            entity->ResultItems().data[0]->Serialize(s);
            entity->ResultItems().data[1]->Serialize(s);
            s.WriteUnsignedInteger(1);
            if (version < 3279) {
                s.WriteBoolean(1);
            }
            entity->ReferenceItems().data[0]->Serialize(s);
            // No parameters, but their count is still written.
            s.WriteUnsignedInteger(0);
        });
        EXPECT_EQ(Written(version, *entity), expected);
    }
}

TEST_F(NativeFeatureEntityTest, ItemsReadBackAtEveryVersionForm) {
    // The list has both sides of the flag gate, 3278 and 3279, and both sides of the conversion
    // gate, 4014 and 4015. The items must come out the same in either form.
    for (const std::uint32_t version : {3050u, 3278u, 3279u, 4014u, 4015u, 5077u, 6300u, 8227u}) {
        SCOPED_TRACE(version);
        const EntityPtr entity = SampleEntity();
        // A preset value that isn't 0, so the check below also proves that the status was really
        // stored.
        std::uint32_t status = 0xDEAD;
        const Bits bits = Written(version, *entity, &status);
        EXPECT_EQ(status, 0u);
        const Read read = ReadBack(bits, version);
        ASSERT_EQ(read.answer, 1u);
        ASSERT_NE(read.Entity(), nullptr);
        EXPECT_EQ(read.status, 0u);
        EXPECT_EQ(Xs(read.Entity()->ResultItems()), (std::vector<double>{1, 2}));
        EXPECT_EQ(Xs(read.Entity()->ReferenceItems()), (std::vector<double>{3}));
        // What was read writes the same bits again.
        EXPECT_EQ(Written(version, const_cast<RkOldFeatureBasedEntity&>(*read.Entity())), bits);
    }
}

// Streams below 4015 name the items in old lists that the conversion turns
// into the entity's: each item once, a result set by its members, a
// reference that names a result left among the results.
TEST_F(NativeFeatureEntityTest, OldListsAreConvertedIntoTheEntitysItems) {
    // Low enough for both old rules: references carry a flag, and the lists go through the
    // conversion.
    const std::uint32_t version = 3278;
    const EntityPtr twin(new RkOldFeatureBasedEntity());
    auto* set = new RkGeometricSet();
    // The counted pointer takes hold of the set; the plain one stays in use just to fill it.
    const ItemPtr group(set);
    for (const double x : {5.0, 6.0, 7.0}) {
        set->AddPoint(Point(x), false);
    }
    const ItemPtr first = Point(1);
    const ItemPtr other = Point(9);
    const Bits bits = LegacyCsgBits(version, [&](RkSerialization& s) {
        s.WriteTypeId(1000202);
        twin->SerializeItemData(s);
        // Two results: the point 1 at index 0 and the set with 5, 6 and 7 at index 1.
        s.WriteUnsignedInteger(2);
        first->Serialize(s);
        group->Serialize(s);
        // Three references: result 0 by index, the point 9 in full, then result 0 again by index.
        s.WriteUnsignedInteger(3);
        s.WriteBoolean(0);  // the first result again
        s.WriteInteger(0);
        s.WriteBoolean(1);
        other->Serialize(s);
        s.WriteBoolean(0);
        s.WriteInteger(0);
        s.WriteUnsignedInteger(0);
    });
    const Read read = ReadBack(bits, version);
    ASSERT_EQ(read.answer, 1u);
    ASSERT_NE(read.Entity(), nullptr);
    EXPECT_EQ(read.status, 0u);
    // The set is replaced by its three points at its own place in the order, after the point 1.
    // Both references by index add nothing, so 9 is the only reference left.
    EXPECT_EQ(Xs(read.Entity()->ResultItems()), (std::vector<double>{1, 5, 6, 7}));
    EXPECT_EQ(Xs(read.Entity()->ReferenceItems()), (std::vector<double>{9}));

    // The geometric set an entity holds as a result travels whole and comes
    // back as its members below 4015; from 4015 it stays a set (the one the
    // factory makes for it).
    const EntityPtr holder(new RkOldFeatureBasedEntity());
    // The set goes in as a single result with index 0, which is the state that the two versions
    // then treat differently.
    ASSERT_EQ(holder->AddResultItem(group, nullptr), 0u);
    for (const std::uint32_t v : {4014u, 4015u}) {
        SCOPED_TRACE(v);
        const Read back = ReadBack(Written(v, *holder), v);
        ASSERT_NE(back.Entity(), nullptr);
        const RkOldFeatureBasedEntity::ItemList& results = back.Entity()->ResultItems();
        if (v < 4015) {
            EXPECT_EQ(Xs(results), (std::vector<double>{5, 6, 7}));
        } else {
            // The size is checked before the first item is touched.
            ASSERT_EQ(results.size, 1u);
            EXPECT_TRUE(results.data[0]->IsOfType(kRkSetType));
        }
    }
}

TEST_F(NativeFeatureEntityTest, DamageFailsWithStatusOne) {
    // Supplies the item content in front of the lists, so that the damage in each case lies in the
    // lists alone.
    const EntityPtr twin(new RkOldFeatureBasedEntity());
    const RkgCountedPtr<RkProductDefinition> definition(new RkProductDefinition());
    const ItemPtr point = Point(1);
    using Writer = std::function<void(RkSerialization&)>;
    const struct {
        const char* name;
        std::uint32_t version;
        // Writes what follows the item content: the results, the references and the parameters. A
        // case stops at its damage, so later lists may be absent.
        Writer lists;
    } cases[] = {
        {"a result that is no item", 8227,
         [&](RkSerialization& s) {
             s.WriteUnsignedInteger(1);
             // The definition is a complete record, but not a representation item, so it must be
             // refused for its type.
             definition->Serialize(s);
         }},
        {"an empty result record", 8227,
         [&](RkSerialization& s) {
             s.WriteUnsignedInteger(1);
             // Id 0 means no object. As an entry of the result list it must fail, since the count
             // has promised an item.
             s.WriteTypeId(0);
         }},
        {"an old reference past the results", 3278,
         [&](RkSerialization& s) {
             s.WriteUnsignedInteger(1);
             point->Serialize(s);
             s.WriteUnsignedInteger(1);
             s.WriteBoolean(0);
             // There is one result, so 0 is the only valid index and 1 is the first one past the
             // end.
             s.WriteInteger(1);
         }},
        {"a negative old reference", 3278,
         [&](RkSerialization& s) {
             s.WriteUnsignedInteger(1);
             point->Serialize(s);
             s.WriteUnsignedInteger(1);
             s.WriteBoolean(0);
             // A negative index needs its own check: compared as a signed number it would pass a
             // test against the upper end alone.
             s.WriteInteger(-1);
         }},
        {"a huge result count", 8227, [&](RkSerialization& s) { s.WriteUnsignedInteger(1u << 30); }},
        {"a huge parameter count", 8227,
         [&](RkSerialization& s) {
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0);
             // The two zero counts before it are needed to bring the reader to the parameter
             // count.
             s.WriteUnsignedInteger(1u << 30);
         }},
        {"an empty parameter record", 8227,
         [&](RkSerialization& s) {
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(1);
             s.WriteTypeId(0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bits bits = LegacyCsgBits(c.version, [&](RkSerialization& s) {
            s.WriteTypeId(1000202);
            twin->SerializeItemData(s);
            c.lists(s);
        });
        // Started after the bits are built, so that the memory used for writing them doesn't
        // count.
        const palvex::test::LargestBlockWatch watch;
        const Read read = ReadBack(bits, c.version);
        EXPECT_EQ(read.answer, 0u);
        EXPECT_EQ(read.status, 1u);
        // The limit of 65536 bytes matters for the two counts of 2^30: room must not be reserved
        // on the word of the stream alone.
        EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
    }
}

TEST_F(NativeFeatureEntityTest, EveryCutOfARecordFailsCleanly) {
    for (const std::uint32_t version : {3278u, 8227u}) {
        const EntityPtr entity = SampleEntity();
        const Bits whole = Written(version, *entity);
        // The cut is the number of bytes kept, from none up to two fewer than the whole record.
        for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << version << " cut at " << cut);
            const Read read = ReadBack(Bits(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)), version);
            EXPECT_EQ(read.answer, 0u);
            // The status may differ with the place of the cut, so it is just required not to be 0.
            EXPECT_NE(read.status, 0u);
        }
    }
}

TEST(FeatureBasedEntityItems, ReferenceItemsNameResultsAndRefuseOtherKinds) {
    const EntityPtr entity(new RkOldFeatureBasedEntity());
    const ItemPtr result = Point(1);
    const ItemPtr referenced = Point(2);
    const ItemPtr nested(new RkOldFeatureBasedEntity());
    ASSERT_EQ(entity->AddResultItem(result, nullptr), 0u);
    const struct {
        const char* name;
        const ItemPtr* item;
        std::uint32_t index;
        // What the call must store: 1 when the returned index belongs to the reference list, 0
        // when it belongs to the results.
        std::uint8_t inReferences;
    } cases[] = {
        {"a result", &result, 0, 0},
        {"a new reference", &referenced, 0, 1},
        {"the same again", &referenced, 0, 1},
        {"an entity", &nested, 0xFFFFFFFF, 1},
    };
    // All cases work on the same entity, so their order matters: "the same again" depends on the
    // case before it having added the point.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set to a value that no case expects, so a call that stored nothing would be noticed,
        // including the one that refuses the nested entity and returns 0xFFFFFFFF.
        std::uint8_t inReferences = 0xAA;
        EXPECT_EQ(entity->AddReferenceItem(*c.item, &inReferences), c.index);
        EXPECT_EQ(inReferences, c.inReferences);
    }
    // Four calls leave one entry: the result stays where it was, the repeated point is found again
    // and the nested entity is refused.
    EXPECT_EQ(entity->ReferenceItems().size, 1u);
    // An empty item gets the same refusal value, and the second argument may be null.
    EXPECT_EQ(entity->AddReferenceItem(ItemPtr(), nullptr), 0xFFFFFFFFu);
}

// The entity's own parameters carry their headers at every version, so its
// reader, which reads each with its type id, gets them back below 3051 too.
TEST_F(NativeFeatureEntityTest, ParametersTravelWithTheirHeadersAtEveryVersion) {
    for (const std::uint32_t version : {3050u, 3051u, 4015u, 5077u, 8227u}) {
        SCOPED_TRACE(version);
        const EntityPtr entity = SampleEntity();
        // AddFeature returns the index of the parameter, which is also its place in the list after
        // the read.
        ASSERT_EQ(entity->AddFeature(new RkFeatureParameterSingle(7)), 0u);
        ASSERT_EQ(entity->AddFeature(new RkFeatureParameterArray(9)), 1u);
        std::uint32_t status = 0xDEAD;
        const Bits bits = Written(version, *entity, &status);
        EXPECT_EQ(status, 0u);
        const Read read = ReadBack(bits, version);
        ASSERT_EQ(read.answer, 1u);
        ASSERT_NE(read.Entity(), nullptr);
        EXPECT_EQ(read.status, 0u);
        const auto& parameters = read.Entity()->FeatureParameters();
        ASSERT_EQ(parameters.size, 2u);
        // The types show that the single parameter and the array came back as their own classes
        // and in the order they were added.
        EXPECT_EQ(parameters.data[0].Get()->GetType(), 1000253u);
        EXPECT_EQ(parameters.data[1].Get()->GetType(), 1000254u);
        // Written takes an entity it may change, while Entity gives a const one, hence the cast.
        // Equal bits also cover the parameter values, which aren't compared one by one.
        EXPECT_EQ(Written(version, const_cast<RkOldFeatureBasedEntity&>(*read.Entity())), bits);
    }
}
