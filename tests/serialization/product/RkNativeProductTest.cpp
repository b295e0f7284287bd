// Native records of product relationships and of their links: version
// gates of the relationship fields, the link factory, link targets by index
// and file structure, the pending target index, and damaged records.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "geometry/RkTransformation3d.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "visual/RkFilter.h"
#include "geometry/references/RkLinkedItem.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "streaming/RkDeserialization.h"
#include "serialization/product/RkNativeProduct.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/PrcEntityStreams.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Writer = palvex::test::PrcEntityWriter;
using Reader = palvex::test::PrcEntityReader;

// A model file with two definitions; relationships name the second.
struct Product {
    // The order of the two calls fixes the indices: first is 0 and second is 1. Relationship
    // records name a definition by this index, and using the one at 1 keeps a default of 0 from
    // passing as a correct read.
    Product() {
        file->AddProductDefinition(first.GetPointer());
        file->AddProductDefinition(second.GetPointer());
    }
    RkgCountedPtr<RkModelFile> file{new RkModelFile()};
    RkgCountedPtr<RkProductDefinition> first{new RkProductDefinition()};
    RkgCountedPtr<RkProductDefinition> second{new RkProductDefinition()};
};

// The stream is bound to the model file because a relationship is written with the index of its
// definition in that file. Prepares nothing beforehand, so it suits objects that do not need an
// index in the entity table.
Bytes WriteBound(RkgCountedObjectWithType* bound, std::uint32_t version,
                 const std::function<void(RkSerialization&)>& write) {
    Writer writer(version);
    RkSerialization stream(bound);
    return palvex::test::SerializedBitsThrough(stream, writer.context, write);
}

// Reads a relationship record (type id first) with the model file as owner;
// 2 when the stream is too short for the type id.
std::uint32_t ReadRelationship(const Bytes& bytes, std::uint32_t version, RkModelFile* file,
                               RkgCountedPtr<RkProductRelationship>& out, std::uint32_t* status = nullptr) {
    // Returns what Deserialize returns, 1 for success and 0 for failure, or 2 when not even the
    // type id could be read. In that last case neither the out pointer nor the status is touched.
    Reader reader(bytes, version);
    // The owner is what turns the stored definition index back into a definition, so it must be
    // set before Deserialize runs.
    reader.stream.SetOwner(file);
    std::uint32_t typeId = 0;
    if (reader.stream.ReadTypeId(typeId) == 0) {
        return 2;
    }
    EXPECT_EQ(typeId, kRkProductRelationshipType);
    // The id has been consumed at this point. Deserialize starts behind it, so reading the id
    // again would shift all the fields that follow.
    out = new RkProductRelationship();
    const std::uint32_t read = out->Deserialize(reader.stream);
    if (status != nullptr) {
        *status = reader.Status();
    }
    return read;
}

// Sets one thing for each version gate: the behaviour flag, two relationship items, and one linked
// item with named data. Whatever is lost in a round trip is then lost through the version and not
// through an empty source.
RkgCountedPtr<RkProductRelationship> SampleRelationship(const Product& product) {
    RkgCountedPtr<RkProductRelationship> relationship(
        new RkProductRelationship(RkgCountedPtr<RkStep>(product.second.GetPointer()), nullptr, nullptr));
    relationship->SetBehaviourFlag(true);
    relationship->AddItem(RkgCountedPtr<RkProductRelationshipItem>(new RkProductRelationshipItem()));
    relationship->AddItem(RkgCountedPtr<RkProductRelationshipItem>(new RkProductRelationshipItem()));
    RkgCountedPtr<RkOldMarkupLinkedItem> link(new RkOldMarkupLinkedItem());
    // The temporary counted pointer ends with this statement, so the link must hold a reference of
    // its own by then. The next line already uses the data through the link.
    link->SetData(RkgCountedPtr<RkLinkedItemData>(new RkLinkedItemData()).GetPointer());
    link->GetData()->SetName(u"link");
    relationship->AddLinkedItem(RkgCountedPtr<RkLinkedItem>(link.GetPointer()));
    return relationship;
}

}  // namespace

// Versions 3336, 4154 and 5343 are the first to bring back the relationship items, the flag and
// the linked items. At 5000 the one linked item is dropped and a count of 0 stands in its place,
// so the record gains a field without gaining a link.
TEST(RkNativeProductTest, RelationshipRoundTripsTheFieldsItsVersionCarries) {
    const struct {
        std::uint32_t version;
        std::uint32_t items;
        bool flags;
        std::uint32_t linkedItems;
    } rows[] = {
        {3335, 0, false, 0},  // no item lists, no flags
        {3336, 2, false, 0},  // relationship items
        {4154, 2, true, 0},   // the flags byte
        {5000, 2, true, 0},   // linked-item count 0, no items
        {5343, 2, true, 1},   // the linked items
        {6299, 2, true, 1},
        {8227, 2, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        Product product;
        const auto relationship = SampleRelationship(product);
        const Bytes bytes =
            WriteBound(product.file.GetPointer(), row.version, [&](RkSerialization& s) { relationship->Serialize(s); });
        RkgCountedPtr<RkProductRelationship> read;
        ASSERT_EQ(ReadRelationship(bytes, row.version, product.file.GetPointer(), read), 1u);
        // The same object is expected, not an equal one, because the reader looks the index up in
        // the file it was given as owner.
        EXPECT_EQ(read->GetRelatedDefinition(), product.second.GetPointer());
        EXPECT_EQ(read->Items().size, row.items);
        EXPECT_EQ(read->GetBehaviourFlag(), row.flags);
        // Asserted rather than expected, since the first element is accessed below and must exist.
        ASSERT_EQ(read->LinkedItems().size, row.linkedItems);
        if (row.linkedItems != 0) {
            const RkLinkedItem* link = read->LinkedItems().data[0].GetPointer();
            EXPECT_TRUE(link->IsOfType(kRkOldMarkupLinkedItemType));
            ASSERT_NE(link->GetData(), nullptr);
            EXPECT_EQ(link->GetData()->GetNameCopy(), RkString(u"link"));
        }
        // What was read writes the same bytes again.
        EXPECT_EQ(WriteBound(product.file.GetPointer(), row.version, [&](RkSerialization& s) { read->Serialize(s); }),
                  bytes);
    }
}

TEST(RkNativeProductTest, DefinitionOutsideTheModelFileIsRejectedByTheReader) {
    Product product;
    // Never added to the file, so there is no valid index for it.
    RkgCountedPtr<RkProductDefinition> stranger(new RkProductDefinition());
    RkgCountedPtr<RkProductRelationship> relationship(
        new RkProductRelationship(RkgCountedPtr<RkStep>(stranger.GetPointer()), nullptr, nullptr));
    for (const std::uint32_t version : {5000u, 8227u}) {
        SCOPED_TRACE(version);
        const Bytes bytes =
            WriteBound(product.file.GetPointer(), version, [&](RkSerialization& s) { relationship->Serialize(s); });
        RkgCountedPtr<RkProductRelationship> read;
        std::uint32_t status = 0;
        // A result of 0 and not 2 shows that a type id was written: writing such a relationship
        // still yields a record, and the refusal comes when it is read.
        EXPECT_EQ(ReadRelationship(bytes, version, product.file.GetPointer(), read, &status), 0u);
        EXPECT_EQ(status, 1u);
    }
}

// Built by hand because the writer stores a count of 0 at this version. The item's id is that of a
// relationship item, yet the reader must make an old markup link of it, since the linked list is
// what decides the type here.
TEST(RkNativeProductTest, OldLinkedListHoldingARelationshipItemReadsAnOldMarkupLink) {
    Product product;
    // A 5000 relationship whose linked list holds one relationship item
    // without data, reference or target.
    const Bytes bytes = PlainBits([](RkgSerialization& o) {
        o.WriteTypeId(kRkProductRelationshipType);
        o.WriteBoolean(0);          // no specific base data
        o.WriteUnsignedInteger(0);  // no additional data
        o.WriteInteger(1);          // the second definition
        o.WriteBoolean(0);          // no placement
        o.WriteBoolean(0);          // no filter
        o.WriteUnsignedInteger(0);  // no relationship items
        o.WriteCharacter(0);
        o.WriteUnsignedInteger(1);
        o.WriteTypeId(kRkProductRelationshipItemType);
        // Below 5343 a relationship item has its data flag last, behind reference and target. From
        // 5343 the data flag comes first.
        o.WriteBoolean(0);  // reference
        o.WriteBoolean(0);  // target
        o.WriteBoolean(0);  // data
    });
    RkgCountedPtr<RkProductRelationship> read;
    ASSERT_EQ(ReadRelationship(bytes, 5000, product.file.GetPointer(), read), 1u);
    ASSERT_EQ(read->LinkedItems().size, 1u);
    EXPECT_EQ(read->LinkedItems().data[0]->GetType(), kRkOldMarkupLinkedItemType);
}

// The ids depend on the version: 1000043 is accepted at 4000 and refused at 5343, while 1000602 is
// the other way round, and both give an old markup link. 1000076 gives a relationship item at
// both. Id 0 at 5343 is a success that yields no item, so callers must check the pointer as well
// as the result.
TEST(RkNativeProductTest, LinkFactoryAcceptsTheIdsOfItsVersion) {
    const struct {
        std::uint32_t version;
        std::uint32_t typeId;
        std::uint32_t read;
        std::uint32_t made;  // 0: no item
    } rows[] = {
        {4000, 1000043, 1, kRkOldMarkupLinkedItemType},
        {4000, 1000076, 1, kRkProductRelationshipItemType},
        {4000, 1000602, 0, 0},
        {5343, 1000602, 1, kRkOldMarkupLinkedItemType},
        {5343, 1000076, 1, kRkProductRelationshipItemType},
        {5343, 1000043, 0, 0},
        {5343, 0, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.version << " " << row.typeId);
        // The id, then an item without data, reference or target.
        const Bytes bytes = PlainBits([&](RkgSerialization& o) {
            o.WriteTypeId(row.typeId);
            // Four clear flags are at least as many as an empty item needs in either layout, so no
            // row fails for want of bits.
            for (int i = 0; i < 4; ++i) {
                o.WriteBoolean(0);
            }
        });
        Reader reader(bytes, row.version);
        RkgCountedPtr<RkLinkedItem> item;
        EXPECT_EQ(ReadLinkedItemByType(reader.stream, item), row.read);
        EXPECT_EQ(item.GetPointer() != nullptr ? item->GetType() : 0u, row.made);
        // A refused id must also put the stream in error, while the id 0 row leaves it at 0, so
        // the status tells an absent item from a rejected one.
        EXPECT_EQ(reader.Status(), row.read == 1 ? 0u : 1u);
    }
}

// From 5343 a clear data flag precedes the reference and target flags. Below it an old markup link
// writes no data flag at all, in contrast to a relationship item, which writes its own at the end.
TEST(RkNativeProductTest, LinkWithoutReferenceAndTargetWritesTwoClearFlags) {
    const struct {
        std::uint32_t version;
        bool dataFlag;
    } rows[] = {{3336, false}, {5342, false}, {5343, true}, {8227, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        RkgCountedPtr<RkOldMarkupLinkedItem> link(new RkOldMarkupLinkedItem());
        Writer writer(row.version);
        EXPECT_EQ(writer.Write([&](RkSerialization& s) { link->Serialize(s); }), PlainBits([&](RkgSerialization& o) {
                      o.WriteTypeId(kRkOldMarkupLinkedItemType);
                      if (row.dataFlag) {
                          o.WriteBoolean(0);
                      }
                      o.WriteBoolean(0);
                      o.WriteBoolean(0);
                  }));
    }
}

TEST(RkNativeProductTest, TargetIndexCarriesTheFileStructureFrom6003) {
    for (const std::uint32_t version : {6002u, 6003u}) {
        SCOPED_TRACE(version);
        RkgCountedPtr<RkStep> target(new RkStep());
        RkgCountedPtr<RkProductRelationshipItem> item(new RkProductRelationshipItem());
        item->SetTarget(target.GetPointer());
        Writer writer(version);
        // Enters the target into the entity table. The following calls rely on it: PrepareIndices
        // works on the entered objects, and the position looked up next would be -1 for an object
        // that was not entered.
        item->PrepareSerialize(writer.context);
        writer.context.EntityTable().PrepareIndices();
        // The next write index comes from this counter. Starting at 4 gives the target an index
        // other than 0, so an index that was never assigned cannot pass for the right one.
        writer.context.EntityTable().EntityCounter = 4;
        const std::int32_t position = writer.context.EntityTable().IndexOfObject(target.GetPointer());
        ASSERT_GE(position, 0);
        // Numbers the target before the item is written, because the item stores the target's
        // write index and not its position in the table.
        writer.context.EntityTable().SetWriteIndex(static_cast<std::uint32_t>(position));
        const Bytes bytes = writer.Write([&](RkSerialization& s) { item->Serialize(s); });
        EXPECT_EQ(bytes, PlainBits([&](RkgSerialization& o) {
                      o.WriteTypeId(kRkProductRelationshipItemType);
                      o.WriteBoolean(0);  // data
                      o.WriteBoolean(0);  // reference
                      o.WriteBoolean(1);
                      o.WriteUnsignedInteger(4);
                      // From 6003 the index alone is not enough: a value telling which file
                      // structure the target belongs to follows it. A reader that missed the gate
                      // would be out of step for the rest of the record.
                      if (version >= 6003) {
                          o.WriteInteger(0);  // own file structure, no key
                      }
                  }));
        // Read back against a table that holds the target at index 4.
        Reader reader(bytes, version);
        // Four other entities take the indices 0 to 3, so the target added after them lands on 4,
        // the index in the record.
        for (int i = 0; i < 4; ++i) {
            reader.context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(new RkStep()));
        }
        reader.context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(target.GetPointer()));
        RkgCountedPtr<RkLinkedItem> read;
        ASSERT_EQ(ReadLinkedItemByType(reader.stream, read), 1u);
        EXPECT_EQ(read->GetTarget(), target.GetPointer());
    }
}

// The reader's table is empty, so index 7 names nothing. The read must fail and hand out no item,
// rather than give a link that silently lacks its target.
TEST(RkNativeProductTest, TargetIndexNamingNoEntityFailsTheRead) {
    const Bytes bytes = PlainBits([](RkgSerialization& o) {
        o.WriteTypeId(kRkOldMarkupLinkedItemType);
        o.WriteBoolean(0);
        o.WriteBoolean(0);
        o.WriteBoolean(1);
        o.WriteUnsignedInteger(7);
        o.WriteInteger(0);
    });
    Reader reader(bytes, 8227);
    RkgCountedPtr<RkLinkedItem> read;
    EXPECT_EQ(ReadLinkedItemByType(reader.stream, read), 0u);
    EXPECT_EQ(reader.Status(), 1u);
    EXPECT_EQ(read.GetPointer(), nullptr);
}

TEST(RkNativeProductTest, PendingTargetIndexIsOneValueThatTravelsWithTheData) {
    RkgCountedPtr<RkProductRelationshipItem> item(new RkProductRelationshipItem());
    std::uint32_t value = 0;
    // An item without data has no pending index, and asking for one is allowed.
    EXPECT_FALSE(RkLinkedItem::GetPendingTargetIndex(*item, &value));
    // The index is kept in the item's data, so setting it creates the data when the item has none.
    RkLinkedItem::SetPendingTargetIndex(*item, 5);
    ASSERT_NE(item->GetData(), nullptr);
    // A second call replaces the first value. The count of 1 below shows that the entry is
    // overwritten and not added again, which would leave it open which of 5 and 9 is found.
    RkLinkedItem::SetPendingTargetIndex(*item, 9);
    ASSERT_TRUE(RkLinkedItem::GetPendingTargetIndex(*item, &value));
    EXPECT_EQ(value, 9u);
    EXPECT_EQ(item->GetData()->AdditionalDataList()->size, 1u);

    // An entry of another type under the key is no pending index.
    RkgCountedPtr<RkLinkedItemData> foreign(new RkLinkedItemData());
    // Takes the key of the pending index but holds a pair of words, 3 and 4. The lookup must check
    // the type of the entry too, or it would hand out one of them as an index.
    RkgCountedPtr<RkgAdditionalDataBaseTypes> entry(new RkgAdditionalDataBaseTypes(10201, 1, 1));
    entry->words.Append(3);
    entry->words.Append(4);
    foreign->AddAdditionalData(entry.GetPointer());
    RkgCountedPtr<RkOldMarkupLinkedItem> other(new RkOldMarkupLinkedItem());
    other->SetData(foreign.GetPointer());
    EXPECT_FALSE(RkLinkedItem::GetPendingTargetIndex(*other, &value));

    // The entry is persistent: it survives the data's native record.
    const Bytes bytes = Writer(5000).Write([&](RkSerialization& s) { item->GetData()->Serialize(s); });
    Reader reader(bytes, 5000);
    std::uint32_t typeId = 0;
    ASSERT_EQ(reader.stream.ReadTypeId(typeId), 1u);
    EXPECT_EQ(typeId, kRkLinkedItemDataType);
    RkgCountedPtr<RkProductRelationshipItem> copy(new RkProductRelationshipItem());
    // Deserialize fills an existing object, so the copy gets empty data first. The pending index
    // can then come from the stream alone.
    copy->SetData(RkgCountedPtr<RkLinkedItemData>(new RkLinkedItemData()).GetPointer());
    ASSERT_EQ(copy->GetData()->Deserialize(reader.stream), 1u);
    ASSERT_TRUE(RkLinkedItem::GetPendingTargetIndex(*copy, &value));
    EXPECT_EQ(value, 9u);

    RkLinkedItem::ClearPendingTargetIndex(*item);
    EXPECT_FALSE(RkLinkedItem::GetPendingTargetIndex(*item, &value));
}

// The item is written with no reference and no target, just a pending index of 0 in its data. The
// chain checked below can therefore come from nothing but that index.
TEST(RkNativeProductTest, PendingIndexOfAnOldRelationshipItemBecomesAChainedItem) {
    // Below 5343 the item's data follows the content; a pending index in it
    // names the next link's target.
    RkgCountedPtr<RkStep> target(new RkProductRelationship());
    RkgCountedPtr<RkProductRelationshipItem> item(new RkProductRelationshipItem());
    RkLinkedItem::SetPendingTargetIndex(*item, 0);
    const Bytes bytes = Writer(5000).Write([&](RkSerialization& s) { item->Serialize(s); });
    Reader reader(bytes, 5000);
    // Placed first in the reader's table, so it is the entity that the pending index 0 names.
    reader.context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(target.GetPointer()));
    RkgCountedPtr<RkLinkedItem> read;
    ASSERT_EQ(ReadLinkedItemByType(reader.stream, read), 1u);
    std::uint32_t value = 0;
    // The index is used up in the conversion: neither the item read nor the chained one still
    // carries it, so a later pass cannot resolve it a second time.
    EXPECT_FALSE(RkLinkedItem::GetPendingTargetIndex(*read, &value));
    // The chain runs from the item read, through its linked entity, to the target: the index
    // becomes the target of a new relationship item and not of the item that carried it.
    const auto* next = dynamic_cast<const RkProductRelationshipItem*>(read->GetLinkedEntity());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetTarget(), target.GetPointer());
    EXPECT_FALSE(RkLinkedItem::GetPendingTargetIndex(*next, &value));
}

TEST(RkNativeProductTest, DamagedRelationshipRecordFailsWithoutLeaking) {
    Product product;
    const auto relationship = SampleRelationship(product);
    const Bytes whole =
        WriteBound(product.file.GetPointer(), 8227, [&](RkSerialization& s) { relationship->Serialize(s); });
    // Tries each length from one byte to one short of the whole, so each field is hit by a cut at
    // some point, the last byte included.
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        RkgCountedPtr<RkProductRelationship> read;
        std::uint32_t status = 0;
        const std::uint32_t result =
            ReadRelationship(Bytes(whole.begin(), whole.begin() + cut), 8227, product.file.GetPointer(), read, &status);
        // Such a short piece ends inside the type id. No relationship was made, and the status was
        // never filled in, so there is nothing to check.
        if (result == 2) {
            continue;
        }
        EXPECT_EQ(result, 0u);
        EXPECT_NE(status, 0u);
    }
    // A linked-item count of 2^30 in a short stream is refused before any
    // allocation.
    const Bytes huge = PlainBits([](RkgSerialization& o) {
        o.WriteTypeId(kRkProductRelationshipType);
        o.WriteBoolean(0);
        o.WriteUnsignedInteger(0);
        // Index 0 is a valid definition, as the fields before the count must all be good for the
        // failure to come from the count itself.
        o.WriteInteger(0);
        o.WriteBoolean(0);
        o.WriteBoolean(0);
        o.WriteUnsignedInteger(0);
        o.WriteCharacter(0);
        o.WriteUnsignedInteger(1u << 30);
    });
    RkgCountedPtr<RkProductRelationship> read;
    std::uint32_t status = 0;
    // At 6000 the linked list carries its items, so the count is really used. The record ends
    // right behind it, with nowhere near enough bits for 2^30 links.
    EXPECT_EQ(ReadRelationship(huge, 6000, product.file.GetPointer(), read, &status), 0u);
    EXPECT_EQ(status, 1u);
}

// The link under test sits on a relationship and points to a next link. Its data receives the
// index of that next link's target, or 0xFFFFFFFF if there is no target. Nothing is set when the
// next link has a link of its own, or when the first link targets something other than its
// relationship.
TEST(RkNativeProductTest, LegacyMarkupLinksGetTheirNextTargetAsPendingIndex) {
    enum class Next { WithTarget, WithoutTarget, Chained, TargetElsewhere };
    const struct {
        Next next;
        bool pending;
        std::uint32_t index;
    } rows[] = {
        {Next::WithTarget, true, 0},  // entered as the first referenced object
        {Next::WithoutTarget, true, 0xFFFFFFFF},
        {Next::Chained, false, 0},          // the next link has a link of its own
        {Next::TargetElsewhere, false, 0},  // the link does not target its relationship
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.next));
        RkgCountedPtr<RkProductDefinition> parent(new RkProductDefinition());
        RkgCountedPtr<RkProductDefinition> son(new RkProductDefinition());
        RkgCountedPtr<RkProductRelationship> relationship(
            new RkProductRelationship(RkgCountedPtr<RkStep>(son.GetPointer()), nullptr, nullptr));
        // The call starts from the parent definition, so the relationship must hang below it to be
        // found.
        parent->AddSon(relationship);
        RkgCountedPtr<RkStep> target(new RkStep());
        RkgCountedPtr<RkOldMarkupLinkedItem> next(new RkOldMarkupLinkedItem());
        if (row.next != Next::WithoutTarget) {
            next->SetTarget(target.GetPointer());
        }
        if (row.next == Next::Chained) {
            next->SetLinkedEntity(new RkOldMarkupLinkedItem());
        }
        RkgCountedPtr<RkOldMarkupLinkedItem> link(new RkOldMarkupLinkedItem());
        // The two choices have different pointer types, and the cast to their common base gives
        // the conditional one type.
        link->SetTarget(row.next == Next::TargetElsewhere ? target.GetPointer()
                                                          : static_cast<RkMemoryManageableObject*>(relationship.GetPointer()));
        link->SetLinkedEntity(next.GetPointer());
        relationship->AddLinkedItem(RkgCountedPtr<RkLinkedItem>(link.GetPointer()));

        RkSerializationWriteContext context(5000);
        EXPECT_EQ(PrepareLegacyMarkupLinks(parent, context), 0u);
        std::uint32_t index = 0;
        // The index is compared just for the rows that expect one, so the zeros in the other two
        // rows carry no meaning.
        EXPECT_EQ(RkLinkedItem::GetPendingTargetIndex(*link, &index), row.pending);
        if (row.pending) {
            EXPECT_EQ(index, row.index);
        }
        // Position 0 shows that the target was entered by the call itself, as the table was empty
        // before. In the other rows it must stay out, or it would take up an index that no link
        // refers to.
        EXPECT_EQ(context.EntityTable().IndexOfObject(target.GetPointer()), row.next == Next::WithTarget ? 0 : -1);
        parent->ClearSons();
    }
}

TEST(RkNativeProductTest, APlacementAndAFilterTravel) {
    const struct {
        std::uint32_t version;
        bool placement;
        bool filter;
    } rows[] = {{5000, true, false}, {8227, true, false}, {5000, false, true}, {8227, true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.version << " " << row.placement << row.filter);
        const std::uint32_t version = row.version;
        Product product;
        RkgAxis2Placement frame;
        // A frame at (5, 0, 0) turned by a quarter: its X direction is (0, 1, 0). The origin is
        // checked in x and the direction in y, so an unturned default frame fails both.
        ASSERT_EQ(frame.Initialize(Point3(5.0, 0.0, 0.0), Point3(0.0, 1.0, 0.0), Point3(-1.0, 0.0, 0.0), 0), 0);
        RkFilter* filter = nullptr;
        if (row.filter) {
            filter = new RkFilter();
            filter->SetName(u"layers");
        }
        RkgCountedPtr<RkProductRelationship> relationship(new RkProductRelationship(
            RkgCountedPtr<RkStep>(product.second.GetPointer()),
            row.placement ? new RkCartesianTransformation3d(frame, false, 2.0) : nullptr, filter));
        // Starts at a failure value, so the later check for 0 holds only if the lambda has really
        // stored the stream's status.
        std::uint32_t status = 1;
        // Prepares and writes with the same context, as a placement or a filter has to be made
        // known to it before Serialize refers to it. This is why the shorter helper without
        // preparation is not used here.
        const auto prepared = [&](RkProductRelationship& written, std::uint32_t* writeStatus) {
            Writer writer(version);
            written.PrepareSerialize(writer.context);
            RkSerialization stream(product.file.GetPointer());
            return palvex::test::SerializedBitsThrough(stream, writer.context, [&](RkSerialization& s) {
                written.Serialize(s);
                if (writeStatus != nullptr) {
                    *writeStatus = s.GetStatus();
                }
            });
        };
        const Bytes bytes = prepared(*relationship, &status);
        EXPECT_EQ(status, 0u);
        RkgCountedPtr<RkProductRelationship> read;
        std::uint32_t readStatus = 0;
        ASSERT_EQ(ReadRelationship(bytes, version, product.file.GetPointer(), read, &readStatus), 1u) << readStatus;
        if (row.placement) {
            // Asserted before use: a missing placement would otherwise crash the test instead of
            // failing it.
            ASSERT_NE(read->GetPlacement(), nullptr);
            EXPECT_NEAR(read->GetPlacement()->AxisPlacement()->GetOrigin().x, 5.0, 1e-12);
            EXPECT_NEAR(read->GetPlacement()->AxisPlacement()->GetXDirection().y, 1.0, 1e-12);
        }
        if (row.filter) {
            ASSERT_NE(read->GetFilter(), nullptr);
            EXPECT_EQ(read->GetFilter()->GetNameCopy(), RkString(u"layers"));
        } else {
            EXPECT_EQ(read->GetFilter(), nullptr);
        }
        // The relationship that was read goes through the same preparation with a fresh writer, so
        // equal bytes show that nothing written at this version was lost or changed by reading.
        const Bytes again = prepared(*read, nullptr);
        EXPECT_EQ(again, bytes);
        // A record cut anywhere after its type id fails.
        for (std::size_t cut = 4; cut < bytes.size(); cut += 3) {
            RkgCountedPtr<RkProductRelationship> partial;
            EXPECT_NE(ReadRelationship(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)), version,
                                       product.file.GetPointer(), partial),
                      1u)
                << cut;
        }
    }
    // A record that announces a filter it does not hold fails the read.
    const Bytes announced = PlainBits([](RkgSerialization& o) {
        o.WriteTypeId(kRkProductRelationshipType);
        o.WriteBoolean(0);
        o.WriteUnsignedInteger(0);
        o.WriteInteger(0);
        o.WriteBoolean(0);
        // The filter flag is set, but what follows is the zero count of relationship items and not
        // a filter. Going on without the filter would take the rest of the record for something it
        // is not.
        o.WriteBoolean(1);
        o.WriteUnsignedInteger(0);
    });
    Product product;
    RkgCountedPtr<RkProductRelationship> read;
    std::uint32_t status = 0;
    // Version 3336 is the first with the item count written above and has no flags byte yet, so
    // the record is complete apart from the filter.
    EXPECT_EQ(ReadRelationship(announced, 3336, product.file.GetPointer(), read, &status), 0u);
    EXPECT_NE(status, 0u);
}

// A depth of 64 is still read and 65 is refused, so the bound is inclusive. It limits the nesting
// that a stream can ask for, however many levels it announces.
TEST(RkNativeProductTest, OldNestedLinksBecomeMarkupLinksOfTheirRelationshipUpToTheNestingBound) {
    const struct {
        int depth;
        std::uint32_t read;
    } rows[] = {{1, 1}, {64, 1}, {65, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.depth);
        // Each nested level names the relationship at 0; the innermost link
        // targets the relationship at 1.
        const Bytes bytes = PlainBits([&](RkgSerialization& o) {
            // Each level is a set flag and an index, and a clear flag ends the nesting. Depth 1
            // gives 1, 0, 0, 1: one level naming entity 0, then the innermost link with target 1.
            for (int level = 0; level < row.depth; ++level) {
                o.WriteBoolean(1);
                o.WriteUnsignedInteger(0);
            }
            o.WriteBoolean(0);
            o.WriteUnsignedInteger(1);
        });
        // At version 3000 the link comes without a leading type id, which is why the bytes start
        // directly with a nesting flag.
        Reader reader(bytes, 3000);
        RkgCountedPtr<RkProductRelationship> holder(new RkProductRelationship());
        RkgCountedPtr<RkProductRelationship> innermost(new RkProductRelationship());
        // The order of the two additions gives the holder index 0 and the innermost relationship
        // index 1, matching the indices in the bytes.
        reader.context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(holder.GetPointer()));
        reader.context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(innermost.GetPointer()));
        RkgCountedPtr<RkLinkedItem> item;
        ASSERT_EQ(ReadLinkedItemByType(reader.stream, item), row.read);
        if (row.read == 0) {
            EXPECT_EQ(reader.Status(), 1u);
            // A refused record leaves no item to look at, so the checks below are for the accepted
            // depths.
            continue;
        }
        EXPECT_EQ(item->GetType(), kRkOldMarkupLinkedItemType);
        EXPECT_EQ(item->GetTarget(), holder.GetPointer());
        const auto* converted = dynamic_cast<const RkOldMarkupLinkedItem*>(item->GetLinkedEntity());
        ASSERT_NE(converted, nullptr);
        // Every level names the same holder, so each adds one link to it: 64 links for a depth of
        // 64.
        EXPECT_EQ(holder->LinkedItems().size, static_cast<std::uint32_t>(row.depth));
        // Following the chain from the outer link must end at the relationship of the innermost
        // one, so no level was lost on the way.
        EXPECT_EQ(item->GetFinalTarget(), innermost.GetPointer());
    }
}

// Links are numbered with the entities in the streams that number them
// (3336 to 6130), so a link names another one read before it; from 6131
// nothing numbers links and the reference is left out.
TEST(RkNativeProductTest, ALinksReferenceTravelsByItsWriteIndex) {
    const struct {
        std::uint32_t version;
        bool travels;
    } rows[] = {{5343, true}, {6130, true}, {6131, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        Product product;
        const auto named = SampleRelationship(product);
        // Based on the other definition, so the two relationships in the stream cannot be mistaken
        // for each other.
        RkgCountedPtr<RkProductRelationship> naming(
            new RkProductRelationship(RkgCountedPtr<RkStep>(product.first.GetPointer()), nullptr, nullptr));
        RkgCountedPtr<RkOldMarkupLinkedItem> link(new RkOldMarkupLinkedItem());
        RkLinkedItem* const first = named->LinkedItems().data[0].GetPointer();
        link->SetLinkedEntity(first);
        naming->AddLinkedItem(RkgCountedPtr<RkLinkedItem>(link.GetPointer()));

        Writer writer(row.version);
        // The link that is named is prepared before the one that names it, and the indices are
        // prepared after both. Both objects must be in the table before writing starts, or the
        // reference would have no index to travel by.
        first->PrepareSerialize(writer.context);
        link->PrepareSerialize(writer.context);
        writer.context.EntityTable().PrepareIndices();
        RkSerialization stream(product.file.GetPointer());
        // Both relationships go into one stream with one context, the named one first. Its link
        // thus has its number by the time the second link refers to it, and the reader meets the
        // two in the same order.
        const Bytes bytes = palvex::test::SerializedBitsThrough(stream, writer.context, [&](RkSerialization& s) {
            named->Serialize(s);
            naming->Serialize(s);
        });

        Reader reader(bytes, row.version);
        reader.stream.SetOwner(product.file.GetPointer());
        // The second link is resolved by looking up the first in the reader's table, so the table
        // has to keep what has been read.
        reader.context.EntityTable().KeepEntities = 1;
        RkgCountedPtr<RkProductRelationship> read[2];
        for (auto& relationship : read) {
            std::uint32_t typeId = 0;
            ASSERT_EQ(reader.stream.ReadTypeId(typeId), 1u);
            relationship = new RkProductRelationship();
            ASSERT_EQ(relationship->Deserialize(reader.stream), 1u);
        }
        EXPECT_EQ(reader.Status(), 0u);
        ASSERT_EQ(read[0]->LinkedItems().size, 1u);
        ASSERT_EQ(read[1]->LinkedItems().size, 1u);
        const RkLinkedItem* readFirst = read[0]->LinkedItems().data[0].GetPointer();
        const RkLinkedItem* readLink = read[1]->LinkedItems().data[0].GetPointer();
        // At 6131 the read still succeeds and the link is still there, but it refers to nothing.
        EXPECT_EQ(readLink->GetLinkedEntity(), row.travels ? readFirst : nullptr);
        if (row.travels) {
            ASSERT_NE(readFirst->GetData(), nullptr);
            EXPECT_EQ(readFirst->GetData()->GetNameCopy(), RkString(u"link"));
        }
    }
}

// A reference index must name a link read before: another entity, the link
// itself or nothing fails the read.
TEST(RkNativeProductTest, AReferenceIndexNamingNoEarlierLinkFailsTheRead) {
    // Makes a link record at version 5343 in which the reference index is the one thing that
    // varies.
    const auto link = [](std::uint32_t index) {
        return PlainBits([index](RkgSerialization& o) {
            o.WriteTypeId(kRkOldMarkupLinkedItemType);
            o.WriteBoolean(0);  // data
            o.WriteBoolean(1);  // reference
            o.WriteUnsignedInteger(index);
            o.WriteBoolean(0);  // target
        });
    };
    const struct {
        const char* what;
        std::uint32_t index;
        std::uint32_t answer;
    } rows[] = {
        {"an earlier link", 1, 1},
        {"an entity", 0, 0},
        {"the link itself", 2, 0},
        {"past the table", 9, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Reader reader(link(row.index), 5343);
        reader.context.EntityTable().KeepEntities = 1;
        const RkgCountedPtr<RkStep> entity(new RkStep());
        const RkgCountedPtr<RkOldMarkupLinkedItem> earlier(new RkOldMarkupLinkedItem());
        reader.context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(entity.GetPointer()));
        // Added as a plain object, the way links are numbered alongside entities. It shares the
        // index sequence with the entity before it and so gets 1.
        reader.context.EntityTable().AddObject(RkgCountedPtr<RkMemoryManageableObject>(earlier.GetPointer()));
        RkgCountedPtr<RkLinkedItem> read;
        EXPECT_EQ(ReadLinkedItemByType(reader.stream, read), row.answer);
        // Each bad index must set the stream's error as well, so that a caller reading several
        // records from one stream notices and stops.
        EXPECT_EQ(reader.Status(), row.answer == 1 ? 0u : 1u);
        if (row.answer == 1) {
            EXPECT_EQ(read->GetLinkedEntity(), earlier.GetPointer());
        }
        reader.context.EntityTable().Clear();
    }
}
