// The item-block record: one memory block per item and relationship of a
// product definition (or per item of an occurrence's effective part), each
// read back alone as its entity; replaced, removed, and carried by the base
// block of a write in item-block mode only for the time of that write.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "streaming/RkDeserialization.h"
#include "serialization/items/RkItemBlockRecord.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/ListedProduct.h"
#include "support/PrcEntityStreams.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Some tests run at both versions, because each block has to be readable in the form of the
// version its record was built for.
constexpr std::uint32_t kVersions[] = {5000, 8227};

// The name is how the tests later tell which entity came out of a block, so each item in a product
// gets a different one.
template <class Item>
RkgCountedPtr<RkRepresentationItem> Named(const char16_t* name) {
    RkgCountedPtr<RkRepresentationItem> item(new Item());
    item->SetName(name);
    return item;
}

// A definition with two items and a relationship to the son listed after
// it in the model file.
struct Product : palvex::test::ListedProduct {
    // Fixes the block order the tests count on: items in the order they were added, then
    // relationships. "system" is block 0, "curve" block 1 and "link" block 2. The relationship
    // comes with the base class; only its name is set here.
    Product() {
        main->AddRepresentationItem(Named<RkCoordinateSystem>(u"system"));
        main->AddRepresentationItem(Named<RkCurve>(u"curve"));
        main->Sons().data[0]->SetName(u"link");
    }
};

// Counts the entries under the record's key instead of looking one up, so a second record left
// beside the first shows as 2. An object with no list at all counts as 0.
std::uint32_t RecordCount(const RkgObjectWithAdditionalData& object) {
    const RkgAdditionalDataList* list = object.GetAdditionalDataList();
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; list != nullptr && i < list->size; ++i) {
        count += list->data[i]->GetKey() == kRkItemBlockRecordKey ? 1 : 0;
    }
    return count;
}

// Block `index` of the object's record read through the native factory.
RkgCountedPtr<RkgCountedObjectWithType> ReadBlock(const RkgObjectWithAdditionalData& owner, std::uint32_t index,
                                                  std::uint32_t version, RkModelFile* file) {
    const RkgCountedPtr<RkgAdditionalData> record = owner.GetAdditionalData(kRkItemBlockRecordKey);
    RkgArray<std::uint8_t> block;
    if (record.GetPointer() == nullptr || !palvex::detail::ItemBlockAt(*record, index, block)) {
        ADD_FAILURE() << "no block " << index;
        return {};
    }
    // The reader gets a copy of this block's bytes and nothing else, so an entity that leaned on a
    // neighbouring block could not be read.
    PrcEntityReader reader(Bytes(block.data, block.data + block.size), version);
    // The file has to be set before the read: a relationship block is expected to give back the
    // son object the file already lists, not a copy of it.
    reader.stream.SetOwner(file);
    RkgCountedPtr<RkgCountedObjectWithType> object;
    // These are EXPECT checks because the fatal ASSERT forms can only be used in a function
    // returning void.
    EXPECT_EQ(CreateObjectFromTypeId(reader.stream, object), 1u);
    EXPECT_EQ(reader.Status(), 0u);
    return object;
}

// A missing record and a record without blocks both give 0; tests that must tell them apart check
// RecordCount as well.
std::uint32_t BlockCount(const RkgObjectWithAdditionalData& object) {
    const RkgCountedPtr<RkgAdditionalData> record = object.GetAdditionalData(kRkItemBlockRecordKey);
    return record.GetPointer() != nullptr ? palvex::detail::ItemBlockCount(*record) : 0;
}

RkString NameOf(const RkgCountedPtr<RkgCountedObjectWithType>& object) {
    const auto* step = dynamic_cast<const RkStep*>(object.GetPointer());
    return step != nullptr ? step->GetNameCopy() : RkString(u"<none>");
}

// What a definition or occurrence writes, in item-block mode when asked.
Bytes Write(RkModelFile* file, std::uint32_t version, bool itemBlocks, const std::function<void(RkSerialization&)>& write,
            std::uint32_t* status = nullptr) {
    // The mode is set on the context before the stream starts writing. The stream is built here,
    // not taken from the writer, so that it can be given the model file.
    PrcEntityWriter writer(version);
    writer.context.ItemBlockMode = itemBlocks;
    RkSerialization stream(file);
    return palvex::test::SerializedBitsThrough(stream, writer.context, [&](RkSerialization& s) {
        write(s);
        // The status is taken inside the callback, straight after the entity's write, and only
        // when the caller asked for it.
        if (status != nullptr) {
            *status = s.GetStatus();
        }
    });
}

}  // namespace

TEST(RkItemBlockRecordTest, EachItemAndRelationshipReadsBackFromItsOwnBlock) {
    for (const std::uint32_t version : kVersions) {
        SCOPED_TRACE(version);
        Product product;
        ASSERT_EQ(BuildItemBlockRecord(*product.main, version, product.file.GetPointer()), 0);
        EXPECT_EQ(RecordCount(*product.main), 1u);
        // Two items and one relationship make three blocks.
        ASSERT_EQ(BlockCount(*product.main), 3u);
        const auto system = ReadBlock(*product.main, 0, version, product.file.GetPointer());
        EXPECT_NE(dynamic_cast<RkCoordinateSystem*>(system.GetPointer()), nullptr);
        EXPECT_EQ(NameOf(system), RkString(u"system"));
        const auto curve = ReadBlock(*product.main, 1, version, product.file.GetPointer());
        EXPECT_NE(dynamic_cast<RkCurve*>(curve.GetPointer()), nullptr);
        EXPECT_EQ(NameOf(curve), RkString(u"curve"));
        const auto link = ReadBlock(*product.main, 2, version, product.file.GetPointer());
        const auto* relationship = dynamic_cast<RkProductRelationship*>(link.GetPointer());
        ASSERT_NE(relationship, nullptr);
        EXPECT_EQ(NameOf(link), RkString(u"link"));
        // Pointers are compared: the relationship must lead to the very definition in the file,
        // not to an equal one.
        EXPECT_EQ(relationship->GetRelatedDefinition(), product.son.GetPointer());
    }
}

TEST(RkItemBlockRecordTest, ASecondBuildReplacesTheRecordAndRemovalLeavesOtherEntries) {
    Product product;
    // An entry of another key, persistent, must survive both.
    product.main->AddAdditionalData(new RkgAdditionalDataBaseTypes(kRkModellerAttributesKey + 500, 1, 1));
    ASSERT_EQ(BuildItemBlockRecord(*product.main, 5000, product.file.GetPointer()), 0);
    // The new item goes in behind the other two items but ahead of the relationship. The second
    // build must therefore give 4 blocks with "third" at index 2, where the first build had
    // "link".
    product.main->AddRepresentationItem(Named<RkCoordinateSystem>(u"third"));
    ASSERT_EQ(BuildItemBlockRecord(*product.main, 5000, product.file.GetPointer()), 0);
    EXPECT_EQ(RecordCount(*product.main), 1u);
    ASSERT_EQ(BlockCount(*product.main), 4u);
    EXPECT_EQ(NameOf(ReadBlock(*product.main, 2, 5000, product.file.GetPointer())), RkString(u"third"));

    EXPECT_EQ(RemoveItemBlockRecord(*product.main), 0);
    EXPECT_EQ(RecordCount(*product.main), 0u);
    // The lookup answers a position in the list, so any value from 0 up means the entry is still
    // there.
    EXPECT_GE(product.main->FindAdditionalData(kRkModellerAttributesKey + 500), 0);
    EXPECT_EQ(RemoveItemBlockRecord(*product.main), 0) << "nothing left to remove";
}

TEST(RkItemBlockRecordTest, AnOccurrenceTakesTheItemsOfItsEffectivePart) {
    const struct {
        const char* name;
        bool ownPart;
        bool prototypePart;
        std::uint32_t blocks;
    } rows[] = {
        {"its own part", true, false, 2},
        {"the part of its prototype", false, true, 2},
        {"no part at all", false, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkModelFile> file(new RkModelFile());
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
        part->AddRepresentationItem(Named<RkCurve>(u"first"), false);
        part->AddRepresentationItem(Named<RkCoordinateSystem>(u"second"), false);
        RkgCountedPtr<RkProductOccurence> prototype(new RkProductOccurence());
        RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
        // The prototype is set in every row, so the rows differ only in which of the two
        // occurrences, if either, holds the part.
        occurrence->SetPrototype(prototype);
        if (row.ownPart) {
            occurrence->SetPartDefinition(part.GetPointer());
        }
        if (row.prototypePart) {
            prototype->SetPartDefinition(part.GetPointer());
        }
        ASSERT_EQ(BuildItemBlockRecord(*occurrence, 5000, file.GetPointer()), 0);
        // A record is attached even when there is no part; it then holds 0 blocks.
        EXPECT_EQ(RecordCount(*occurrence), 1u);
        ASSERT_EQ(BlockCount(*occurrence), row.blocks);
        if (row.blocks != 0) {
            EXPECT_EQ(NameOf(ReadBlock(*occurrence, 0, 5000, file.GetPointer())), RkString(u"first"));
            EXPECT_EQ(NameOf(ReadBlock(*occurrence, 1, 5000, file.GetPointer())), RkString(u"second"));
        }
        // The record belongs to the occurrence it was built for, even when the items came from the
        // prototype's part.
        EXPECT_EQ(RecordCount(*prototype), 0u);
    }
}

TEST(RkItemBlockRecordTest, AnItemWithoutNativeRecordIsLeftOutAndTheWriteSaysSo) {
    Product product;
    // Added after "system" and "curve", this item would have been block 2.
    product.main->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkBrepModel()));
    // The answer is -1, yet the record is still built from everything that could be written. The
    // skipped item leaves no gap, so "link" moves up to index 2 and the count stays 3.
    EXPECT_EQ(BuildItemBlockRecord(*product.main, 5000, product.file.GetPointer()), -1);
    ASSERT_EQ(BlockCount(*product.main), 3u);
    EXPECT_EQ(NameOf(ReadBlock(*product.main, 2, 5000, product.file.GetPointer())), RkString(u"link"));

    std::uint32_t status = 0;
    Write(product.file.GetPointer(), 5000, true, [&](RkSerialization& s) { product.main->Serialize(s); }, &status);
    EXPECT_NE(status, 0u);
    // A write that ends with a bad status still removes the record, including the one built by
    // hand above.
    EXPECT_EQ(RecordCount(*product.main), 0u);
}

TEST(RkItemBlockRecordTest, OnlyAnItemBlockWriteCarriesTheRecordInTheBaseBlock) {
    const struct {
        const char* name;
        std::uint32_t version;
        bool definition;
        bool itemBlocks;
        std::uint32_t blocks;
    } rows[] = {
        {"definition in item-block mode", 5000, true, true, 3},
        {"definition in item-block mode, current form", 8227, true, true, 3},
        {"definition written plainly", 5000, true, false, 0},
        {"occurrence in item-block mode", 5000, false, true, 1},
        {"occurrence written plainly", 5000, false, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint32_t version = row.version;
        Product product;
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
        part->AddRepresentationItem(Named<RkCurve>(u"part curve"), false);
        RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
        occurrence->SetPartDefinition(part.GetPointer());
        // The cast gives both branches of the conditional the common type RkStep*; the two classes
        // would not convert to each other.
        RkStep* const written = row.definition ? static_cast<RkStep*>(product.main.GetPointer()) : occurrence.GetPointer();
        std::uint32_t status = 0;
        const Bytes bytes =
            Write(product.file.GetPointer(), version, row.itemBlocks, [&](RkSerialization& s) { written->Serialize(s); },
                  &status);
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(RecordCount(*written), 0u) << "the record lives only during the write";

        PrcEntityReader reader(bytes, version);
        reader.stream.SetOwner(product.file.GetPointer());
        // The reader is given the mode the bytes were written in, before anything is read.
        reader.context.ItemBlockMode = row.itemBlocks ? 1 : 0;
        RkgCountedPtr<RkgCountedObjectWithType> object;
        ASSERT_EQ(CreateObjectFromTypeId(reader.stream, object), 1u);
        const auto* read = dynamic_cast<const RkStep*>(object.GetPointer());
        ASSERT_NE(read, nullptr);
        // A plain write must leave no record at all, not an empty one, hence the check on both
        // counts.
        EXPECT_EQ(RecordCount(*read), row.blocks != 0 ? 1u : 0u);
        EXPECT_EQ(BlockCount(*read), row.blocks);
        if (row.blocks != 0) {
            // For the definition this is block 2, the relationship; for the occurrence it is block
            // 0, the only item of its part.
            const std::uint32_t last = row.blocks - 1;
            EXPECT_EQ(NameOf(ReadBlock(*read, last, version, product.file.GetPointer())),
                      RkString(row.definition ? u"link" : u"part curve"));
        }
        // The cast is null for the occurrence rows, so only a definition that was read back has
        // its sons cleared.
        if (auto* definition = dynamic_cast<RkProductDefinition*>(object.GetPointer())) {
            definition->ClearSons();
        }
    }
}
