// The own-format body of the markup base: its fields at their version gates,
// the linked items of the layouts that carried them (legacy links among
// them, converted and cleaned up), the suppression of linked items, and
// damaged records.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/references/RkLinkedItem.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/LegacyMarkupLinks.h"
#include "support/CountingAllocator.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::SerializedBits;
using palvex::test::SessionTest;

constexpr std::uint32_t kSentinel = 0x5A5A5;

// The writer's entity counter gives `entity` this index, as a file
// structure that wrote `index` referable entities before it would.
void GiveWriteIndex(RkSerializationWriteContext& context, RkPRCAllBase* entity, std::uint32_t index) {
    context.EntityTable().AddReferencedObject(entity);
    context.EntityTable().PrepareIndices();
    context.EntityTable().EntityCounter = index;
    context.EntityTable().SetWriteIndex(static_cast<std::uint32_t>(context.EntityTable().IndexOfObject(entity)));
}

// A reader's entity table holding `entity` at `index` (fillers before it).
void PlaceEntity(RkDeserializationContext& context, RkPRCAllBase* entity, std::uint32_t index) {
    while (context.EntityTable().GetEntityCount() < index) {
        context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(new RkStep()));
    }
    context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(entity));
}

// The markup's record (type id and base body), prepared in `context`, then
// the sentinel.
std::vector<std::uint8_t> MarkupRecord(RkMarkup& markup, RkSerializationWriteContext& context) {
    markup.PrepareSerialize(context);
    return SerializedBits(context, [&](RkSerialization& s) {
        markup.Serialize(s);
        s.WriteUnsignedInteger(kSentinel);
    });
}

// A markup holding links to occurrences is recorded as their father, and
// the record holds the markup: the cycle is cut here, as a model's teardown
// cuts it, so that the markup can go.
void Unlink(RkMarkup& markup) {
    markup.SetLinkedItemCount(0);
    RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> legacy;
    CopyOldMarkupLinkedItems(&markup, legacy);
    for (std::uint32_t i = 0; i < legacy.size; ++i) {
        for (const RkLinkedItem* link = legacy.data[i].GetPointer(); link != nullptr;
             link = dynamic_cast<const RkLinkedItem*>(link->GetLinkedEntity())) {
            RemoveCyclicReferenceFather(link->GetTarget(), &markup);
        }
    }
}

// A new markup that is unlinked when it goes out of scope.
struct UnlinkedMarkup : RkgCountedPtr<RkMarkup> {
    UnlinkedMarkup() : RkgCountedPtr<RkMarkup>(new RkMarkup()) {}
    UnlinkedMarkup(const UnlinkedMarkup&) = delete;
    UnlinkedMarkup& operator=(const UnlinkedMarkup&) = delete;
    ~UnlinkedMarkup() { Unlink(*Get()); }
};

// What a plain markup reads of a record: its type id must be the plain
// markup's, then the base body.
struct BaseRead {
    BaseRead(std::vector<std::uint8_t> bytes, std::uint32_t version,
             const std::function<void(RkDeserializationContext&)>& configure = {})
        : reader(std::move(bytes), version) {
        if (configure) {
            configure(reader.context);
        }
        std::uint32_t typeId = 0;
        EXPECT_EQ(reader.stream.ReadTypeId(typeId), 1u);
        EXPECT_EQ(typeId, kRkMarkupType);
        answer = markup->Deserialize(reader.stream);
        status = reader.stream.GetStatus();
        std::uint32_t value = 0;
        atSentinel = answer != 0 && reader.stream.ReadUnsignedInteger(value) != 0 && value == kSentinel;
    }
    BaseRead(const BaseRead&) = delete;
    BaseRead& operator=(const BaseRead&) = delete;
    ~BaseRead() { Unlink(*markup); }

    PlainReader reader;
    RkgCountedPtr<RkMarkup> markup{new RkMarkup()};
    std::uint32_t answer = 0;
    std::uint32_t status = 0;
    bool atSentinel = false;
};

// The fields after the links in a hand-written body, as the version has
// them.
void WriteValues(RkSerialization& s, std::uint32_t version) {
    if (version >= 4071) {
        s.WriteBool(0);
        if (version < 5350) {
            s.WriteBool(0);
        } else {
            s.WriteUnsignedInteger(0);
        }
    }
    if (version >= 4191) {
        s.WriteUnsignedInteger(0xFFFFFFFF);
    }
    if (version >= 5349) {
        s.WriteUnsignedInteger(0);
    }
    if (version >= 5357) {
        s.WriteDouble(0.0);
    }
}

// A hand-written record: the type id, an empty step content, then `links`.
std::vector<std::uint8_t> HandRecord(std::uint32_t version, const std::function<void(RkSerialization&)>& links,
                                     const std::function<void(RkSerializationWriteContext&)>& prepare = {}) {
    RkSerializationWriteContext context(version);
    if (prepare) {
        prepare(context);
    }
    const RkgCountedPtr<RkMarkup> scratch(new RkMarkup());
    return SerializedBits(context, [&](RkSerialization& s) {
        s.WriteTypeId(kRkMarkupType);
        scratch->SerializeStepData(s);
        links(s);
        s.WriteUnsignedInteger(kSentinel);
    });
}

class MarkupBase : public SessionTest {};

}  // namespace

TEST_F(MarkupBase, EachVersionCarriesItsValues) {
    // The option word keeps only bit 0 below 5350; a frame attach code read
    // up to 5123 means none; the flag word joins at 5349, the angle at 5357.
    const struct {
        std::uint32_t version;
        std::uint16_t optionWord;
        std::uint32_t frameCode;
        std::uint16_t flagWord;
        double angle;
    } rows[] = {
        {3100, 0, RkMarkup::kNoFrameAttachCode, 0, 0.0},      {4070, 0, RkMarkup::kNoFrameAttachCode, 0, 0.0},
        {4071, 1, RkMarkup::kNoFrameAttachCode, 0, 0.0},      {4190, 1, RkMarkup::kNoFrameAttachCode, 0, 0.0},
        {4191, 1, RkMarkup::kNoFrameAttachCode, 0, 0.0},      {5123, 1, RkMarkup::kNoFrameAttachCode, 0, 0.0},
        {5124, 1, 7, 0, 0.0},                                  {5348, 1, 7, 0, 0.0},
        {5349, 1, 7, 0x0A05, 0.0},                             {5350, 0x0107, 7, 0x0A05, 0.0},
        {5356, 0x0107, 7, 0x0A05, 0.0},                        {5357, 0x0107, 7, 0x0A05, 0.25},
        {6300, 0x0107, 7, 0x0A05, 0.25},                       {8227, 0x0107, 7, 0x0A05, 0.25},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        const RkgCountedPtr<RkMarkup> markup(new RkMarkup());
        markup->secondFlagWord = 0x0107;
        markup->frameAttachCode = 7;
        markup->flagWord = 0x0A05;
        markup->angle = 0.25;
        RkSerializationWriteContext context(row.version);
        const BaseRead read(MarkupRecord(*markup, context), row.version);
        ASSERT_EQ(read.answer, 1u);
        EXPECT_EQ(read.status, 0u);
        EXPECT_TRUE(read.atSentinel);
        EXPECT_EQ(read.markup->secondFlagWord, row.optionWord);
        EXPECT_EQ(read.markup->frameAttachCode, row.frameCode);
        EXPECT_EQ(read.markup->flagWord, row.flagWord);
        EXPECT_EQ(read.markup->angle, row.angle);
    }
}

TEST_F(MarkupBase, BelowWholeWordsAFalseBitLeavesTheOptionWordAlone) {
    const RkgCountedPtr<RkMarkup> markup(new RkMarkup());
    markup->secondFlagWord = 0x0006;
    RkSerializationWriteContext context(5349);
    BaseRead read(MarkupRecord(*markup, context), 5349);
    ASSERT_EQ(read.answer, 1u);
    // The reader's markup started at 0: bit 0 false sets nothing.
    EXPECT_EQ(read.markup->secondFlagWord, 0u);
}

TEST_F(MarkupBase, FromEntityLinksTheBodyCarriesNoLinksLeadersOrPosition) {
    const RkgCountedPtr<RkStep> target(new RkStep());
    for (const std::uint32_t version : {6300u, 8227u}) {
        SCOPED_TRACE(version);
        const RkgCountedPtr<RkMarkup> markup(new RkMarkup());
        const RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(target.Get())));
        ASSERT_EQ(markup->AddLinkedItem(item.Get()), 0u);
        ASSERT_TRUE(markup->IsLinkedToEntity());
        RkSerializationWriteContext context(version);
        const BaseRead read(MarkupRecord(*markup, context), version);
        ASSERT_EQ(read.answer, 1u);
        EXPECT_TRUE(read.atSentinel);
        EXPECT_EQ(read.markup->LinkedItems().size, 0u);
        EXPECT_EQ(read.markup->Leaders().size, 0u);
        EXPECT_EQ(read.markup->GetPosition(), nullptr);
        // The flag still travels.
        EXPECT_TRUE(read.markup->IsLinkedToEntity());
    }
}

TEST_F(MarkupBase, LinkedItemsWrittenByOldLayoutsReadBack) {
    // 5000 reads the legacy link list, which also takes the markup linked
    // items its own writer writes; 6200 reads markup linked items only.
    for (const std::uint32_t version : {3336u, 5000u, 6130u, 6131u, 6200u}) {
        SCOPED_TRACE(version);
        const RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
        const UnlinkedMarkup markup;
        const RkgCountedPtr<RkMarkupLinkedItem> item(
            new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(occurrence.Get())));
        ASSERT_EQ(markup->AddLinkedItem(item.Get()), 0u);
        RkSerializationWriteContext context(version);
        markup->PrepareSerialize(context);
        GiveWriteIndex(context, occurrence.Get(), 2);
        const std::vector<std::uint8_t> bytes = SerializedBits(context, [&](RkSerialization& s) {
            markup->Serialize(s);
            s.WriteUnsignedInteger(kSentinel);
        });
        BaseRead read(bytes, version, [&](RkDeserializationContext& c) { PlaceEntity(c, occurrence.Get(), 2); });
        ASSERT_EQ(read.answer, 1u) << read.status;
        EXPECT_TRUE(read.atSentinel);
        ASSERT_EQ(read.markup->LinkedItems().size, 1u);
        EXPECT_EQ(read.markup->LinkedItems()[0]->GetMainTarget(), occurrence.Get());
        EXPECT_TRUE(read.markup->IsLinkedToEntity());
        // Held as a link: the occurrence knows the markup as a father.
        EXPECT_TRUE(IsLinkedFrom(occurrence.Get(), read.markup.Get()));
        RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> legacy;
        CopyOldMarkupLinkedItems(read.markup.Get(), legacy);
        EXPECT_EQ(legacy.size, 0u);
    }
}

TEST_F(MarkupBase, SuppressedLinkedItemsAreNeitherPreparedNorWritten) {
    for (const std::uint8_t suppressed : {0, 1}) {
        SCOPED_TRACE(int{suppressed});
        const RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
        const UnlinkedMarkup markup;
        const RkgCountedPtr<RkMarkupLinkedItem> item(
            new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(occurrence.Get())));
        ASSERT_EQ(markup->AddLinkedItem(item.Get()), 0u);
        RkSerializationWriteContext context(5000);
        context.SuppressLinkedItems = suppressed;
        markup->PrepareSerialize(context);
        // Preparing the item enters its target as a referenced object.
        EXPECT_EQ(context.EntityTable().IndexOfObject(occurrence.Get()) >= 0, suppressed == 0);
        if (suppressed == 0) {
            GiveWriteIndex(context, occurrence.Get(), 0);
        }
        const std::vector<std::uint8_t> bytes = SerializedBits(context, [&](RkSerialization& s) {
            markup->Serialize(s);
            s.WriteUnsignedInteger(kSentinel);
        });
        BaseRead read(bytes, 5000, [&](RkDeserializationContext& c) { PlaceEntity(c, occurrence.Get(), 0); });
        ASSERT_EQ(read.answer, 1u);
        EXPECT_TRUE(read.atSentinel);
        EXPECT_EQ(read.markup->LinkedItems().size, suppressed != 0 ? 0u : 1u);
    }
}

TEST_F(MarkupBase, OldLayoutsTakeRelationshipItemsAsLegacyLinks) {
    // A relationship item of a 5000 stream becomes an old markup link with
    // its target and a copy of its data; the occurrence it names records
    // the markup as a father.
    const RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    const RkgCountedPtr<RkProductRelationshipItem> relationshipItem(new RkProductRelationshipItem());
    relationshipItem->SetTarget(occurrence.Get());
    const RkgCountedPtr<RkLinkedItemData> data(new RkLinkedItemData());
    data->SetName(u"edge link");
    relationshipItem->SetData(data.Get());
    const auto links = [&](RkSerialization& s) {
        s.WriteUnsignedInteger(1);
        relationshipItem->Serialize(s);
        s.WriteUnsignedInteger(0);  // leaders
        s.WriteBoolean(0);          // position
        WriteValues(s, 5000);
    };
    const auto prepare = [&](RkSerializationWriteContext& c) { GiveWriteIndex(c, occurrence.Get(), 1); };
    BaseRead read(HandRecord(5000, links, prepare), 5000,
                  [&](RkDeserializationContext& c) { PlaceEntity(c, occurrence.Get(), 1); });
    ASSERT_EQ(read.answer, 1u) << read.status;
    EXPECT_TRUE(read.atSentinel);
    EXPECT_EQ(read.markup->LinkedItems().size, 0u);
    RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> legacy;
    CopyOldMarkupLinkedItems(read.markup.Get(), legacy);
    ASSERT_EQ(legacy.size, 1u);
    EXPECT_EQ(legacy[0]->GetTarget(), occurrence.Get());
    ASSERT_NE(legacy[0]->GetData(), nullptr);
    EXPECT_EQ(std::u16string(legacy[0]->GetData()->GetName()), u"edge link");
    const RkArrayOfCyclicReferenceFathers* const fathers = CyclicReferenceFathers(occurrence.Get());
    ASSERT_NE(fathers, nullptr);
    ASSERT_EQ(fathers->GetCount(), 1u);
    EXPECT_EQ(fathers->GetFather(0), read.markup.Get());
}

TEST_F(MarkupBase, ALegacyLinkToAnEntityThatKeepsNoFathersIsDropped) {
    // A plain step entity records no fathers: its link can never become a
    // markup link and leaves the markup.
    const RkgCountedPtr<RkStep> entity(new RkStep());
    const RkgCountedPtr<RkProductRelationshipItem> relationshipItem(new RkProductRelationshipItem());
    relationshipItem->SetTarget(entity.Get());
    const auto links = [&](RkSerialization& s) {
        s.WriteUnsignedInteger(1);
        relationshipItem->Serialize(s);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(0);
        WriteValues(s, 4500);
    };
    const auto prepare = [&](RkSerializationWriteContext& c) { GiveWriteIndex(c, entity.Get(), 0); };
    BaseRead read(HandRecord(4500, links, prepare), 4500,
                  [&](RkDeserializationContext& c) { PlaceEntity(c, entity.Get(), 0); });
    ASSERT_EQ(read.answer, 1u) << read.status;
    EXPECT_TRUE(read.atSentinel);
    RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> legacy;
    CopyOldMarkupLinkedItems(read.markup.Get(), legacy);
    EXPECT_EQ(legacy.size, 0u);
    EXPECT_FALSE(HasCyclicReferenceFathers(entity.Get()));
}

TEST_F(MarkupBase, LinkListEntriesOfTheWrongKindFail) {
    const RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    const RkgCountedPtr<RkProductRelationshipItem> relationshipItem(new RkProductRelationshipItem());
    relationshipItem->SetTarget(occurrence.Get());
    const struct {
        const char* what;
        std::uint32_t version;
        std::function<void(RkSerialization&)> entry;
    } rows[] = {
        // From 5343 relationship items no longer stand for old links.
        {"a relationship item at 5343", 5343, [&](RkSerialization& s) { relationshipItem->Serialize(s); }},
        {"an empty entry", 5000, [](RkSerialization& s) { s.WriteTypeId(0); }},
        {"a foreign type id", 5000, [](RkSerialization& s) { s.WriteTypeId(kRkMarkupType); }},
        // From 6131 only markup linked items.
        {"an old link id at 6200", 6200, [](RkSerialization& s) { s.WriteTypeId(kRkOldMarkupLinkedItemType); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto links = [&](RkSerialization& s) {
            s.WriteUnsignedInteger(1);
            row.entry(s);
        };
        const auto prepare = [&](RkSerializationWriteContext& c) { GiveWriteIndex(c, occurrence.Get(), 0); };
        BaseRead read(HandRecord(row.version, links, prepare), row.version,
                      [&](RkDeserializationContext& c) { PlaceEntity(c, occurrence.Get(), 0); });
        EXPECT_EQ(read.answer, 0u);
        EXPECT_EQ(read.status, 1u);
    }
}

TEST_F(MarkupBase, ACoordinateSystemOfTheOldestLayoutsIsReadAndDropped) {
    const RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
    const struct {
        const char* what;
        std::function<void(RkSerialization&)> write;
    } rows[] = {
        {"none", [](RkSerialization& s) { s.WriteBoolean(0); }},
        {"a system of the stream's table",
         [](RkSerialization& s) {
             s.WriteBoolean(1);
             s.WriteInteger(3);
         }},
        {"a system in line",
         [&](RkSerialization& s) {
             s.WriteBoolean(1);
             s.WriteInteger(-1);
             system->SerializeContent(s);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        BaseRead read(HandRecord(3100, row.write), 3100);
        ASSERT_EQ(read.answer, 1u) << read.status;
        EXPECT_TRUE(read.atSentinel);
    }
    // A system in line that is cut fails the markup.
    BaseRead cut(HandRecord(3100,
                            [](RkSerialization& s) {
                                s.WriteBoolean(1);
                                s.WriteInteger(-1);
                            }),
                 3100);
    EXPECT_EQ(cut.answer, 0u);
    EXPECT_NE(cut.status, 0u);
}

TEST_F(MarkupBase, ARelationshipChainConvertsLinkByLink) {
    const RkgCountedPtr<RkProductOccurence> first(new RkProductOccurence());
    const RkgCountedPtr<RkProductOccurence> second(new RkProductOccurence());
    const RkgCountedPtr<RkMarkup> other(new RkMarkup());
    const RkgCountedPtr<RkProductRelationshipItem> head(new RkProductRelationshipItem());
    const RkgCountedPtr<RkProductRelationshipItem> nested(new RkProductRelationshipItem());
    const RkgCountedPtr<RkLinkedItemData> data(new RkLinkedItemData());
    head->SetTarget(first.Get());
    head->SetData(data.Get());
    head->SetLinkedEntity(nested.Get());
    nested->SetTarget(second.Get());
    nested->SetLinkedEntity(other.Get());

    const RkgCountedPtr<RkOldMarkupLinkedItem> converted = ConvertProductRelationshipItem(*head);
    ASSERT_FALSE(converted.IsNull());
    EXPECT_EQ(converted->GetTarget(), first.Get());
    // The data is a copy: the source's stays with the source.
    ASSERT_NE(converted->GetData(), nullptr);
    EXPECT_NE(converted->GetData(), data.Get());
    auto* const next = dynamic_cast<RkOldMarkupLinkedItem*>(converted->GetLinkedEntity());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(static_cast<RkLinkedItem*>(next), nested.Get());
    EXPECT_EQ(next->GetTarget(), second.Get());
    EXPECT_EQ(next->GetData(), nullptr);
    // A linked entity that is no link is shared.
    EXPECT_EQ(next->GetLinkedEntity(), other.Get());
    EXPECT_EQ(converted->GetFinalTarget(), second.Get());

    // A chain past the bound gives nothing rather than recursing on.
    RkgCountedPtr<RkProductRelationshipItem> longChain(new RkProductRelationshipItem());
    for (int i = 0; i < 64; ++i) {
        const RkgCountedPtr<RkProductRelationshipItem> link(new RkProductRelationshipItem());
        link->SetLinkedEntity(longChain.Get());
        longChain = link;
    }
    EXPECT_TRUE(ConvertProductRelationshipItem(*longChain).IsNull());
}

TEST_F(MarkupBase, DamagedRecordsFailWithAStatus) {
    // A record with a linked item, cut at every length.
    const RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    const UnlinkedMarkup markup;
    const RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(occurrence.Get())));
    ASSERT_EQ(markup->AddLinkedItem(item.Get()), 0u);
    markup->angle = 2.5;
    RkSerializationWriteContext context(6200);
    markup->PrepareSerialize(context);
    GiveWriteIndex(context, occurrence.Get(), 0);
    const std::vector<std::uint8_t> whole = SerializedBits(context, [&](RkSerialization& s) { markup->Serialize(s); });
    {
        const BaseRead read(whole, 6200, [&](RkDeserializationContext& c) { PlaceEntity(c, occurrence.Get(), 0); });
        ASSERT_EQ(read.answer, 1u);
    }
    for (std::size_t length = 4; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        BaseRead read(cut, 6200, [&](RkDeserializationContext& c) { PlaceEntity(c, occurrence.Get(), 0); });
        EXPECT_EQ(read.answer, 0u);
        EXPECT_NE(read.status, 0u);
    }
}

TEST_F(MarkupBase, AHugeCountFailsBeforeAnythingIsAllocated) {
    const struct {
        const char* what;
        std::uint32_t version;
        std::function<void(RkSerialization&)> write;
    } rows[] = {
        {"legacy links", 5000, [](RkSerialization& s) { s.WriteUnsignedInteger(1u << 30); }},
        {"linked items", 6200, [](RkSerialization& s) { s.WriteUnsignedInteger(1u << 30); }},
        {"leaders", 6200,
         [](RkSerialization& s) {
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(1u << 30);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::uint8_t> bytes = HandRecord(row.version, row.write);
        ASSERT_LT(bytes.size(), 100u);
        const palvex::test::LargestBlockWatch watch;
        BaseRead read(bytes, row.version);
        EXPECT_EQ(read.answer, 0u);
        EXPECT_EQ(read.status, 1u);
        EXPECT_LT(watch.Largest(), 64u * 1024u);
    }
}

TEST_F(MarkupBase, AnEmptyLinkedItemSlotFailsTheWrite) {
    // The tree build leaves an empty slot where an old link found no
    // target; the layout has no presence flag for it, so the write reports
    // corrupted data instead of raising on the slot.
    const RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    const RkgCountedPtr<RkMarkup> markup(new RkMarkup());
    markup->SetLinkedItemCount(2);
    const RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(occurrence.Get())));
    markup->SetLinkedItemAt(1, item.Get());
    for (const std::uint32_t version : {5000u, 6200u}) {
        SCOPED_TRACE(version);
        RkSerializationWriteContext context(version);
        markup->PrepareSerialize(context);
        EXPECT_EQ(palvex::test::StatusAfterWrite(context, [&](RkSerialization& s) { markup->Serialize(s); }), 1u);
    }
    // Suppressed, nothing of the list is written and nothing fails.
    RkSerializationWriteContext suppressed(6200);
    suppressed.SuppressLinkedItems = 1;
    EXPECT_EQ(palvex::test::StatusAfterWrite(suppressed, [&](RkSerialization& s) { markup->Serialize(s); }), 0u);
}

namespace {

// A markup with two linked items on occurrences (write indices 0 and 1), a
// leader linked to the second one and a 3D position; its reader's entity
// table holds the occurrences.
struct LinkedMarkup {
    LinkedMarkup() {
        for (int i = 0; i < 2; ++i) {
            occurrences[i] = new RkProductOccurence();
            items[i] = new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(occurrences[i].Get()));
            EXPECT_EQ(markup->AddLinkedItem(items[i].Get()), 0u);
        }
        leader->SetLinkedItem(items[1].Get());
        EXPECT_EQ(leader->AddPosition(new RkMarkupPosition3d(Point3(4, 5, 6))), 0u);
        EXPECT_EQ(markup->AddLeader(leader.Get()), 0u);
        EXPECT_EQ(markup->SetPosition(new RkMarkupPosition3d(Point3(1, 2, 3))), 0u);
    }

    std::vector<std::uint8_t> Record(RkSerializationWriteContext& context) {
        markup->PrepareSerialize(context);
        GiveWriteIndex(context, occurrences[0].Get(), 0);
        GiveWriteIndex(context, occurrences[1].Get(), 1);
        return SerializedBits(context, [&](RkSerialization& s) {
            markup->Serialize(s);
            s.WriteUnsignedInteger(kSentinel);
        });
    }

    LinkedMarkup(const LinkedMarkup&) = delete;
    LinkedMarkup& operator=(const LinkedMarkup&) = delete;
    ~LinkedMarkup() { Unlink(*markup); }

    std::function<void(RkDeserializationContext&)> Entities() {
        return [this](RkDeserializationContext& c) {
            PlaceEntity(c, occurrences[0].Get(), 0);
            PlaceEntity(c, occurrences[1].Get(), 1);
        };
    }

    RkgCountedPtr<RkProductOccurence> occurrences[2];
    RkgCountedPtr<RkMarkupLinkedItem> items[2];
    RkgCountedPtr<RkMarkupLeader> leader{new RkMarkupLeader()};
    RkgCountedPtr<RkMarkup> markup{new RkMarkup()};
};

}  // namespace

TEST_F(MarkupBase, LeadersAndThePositionTravelWhileTheBodyCarriesLinks) {
    for (const std::uint32_t version : {3336u, 4071u, 5000u, 5343u, 6130u, 6131u, 6200u, 6300u, 8227u}) {
        SCOPED_TRACE(version);
        const bool carried = version < 6300;
        LinkedMarkup source;
        RkSerializationWriteContext context(version);
        const BaseRead read(source.Record(context), version, source.Entities());
        ASSERT_EQ(read.answer, 1u) << read.status;
        EXPECT_TRUE(read.atSentinel);
        const RkMarkup& back = *read.markup;
        if (!carried) {
            EXPECT_EQ(back.LinkedItems().size, 0u);
            EXPECT_EQ(back.Leaders().size, 0u);
            EXPECT_EQ(back.GetPosition(), nullptr);
            continue;
        }
        ASSERT_EQ(back.LinkedItems().size, 2u);
        ASSERT_EQ(back.Leaders().size, 1u);
        const RkMarkupLeader* const leader = back.Leaders()[0].GetPointer();
        ASSERT_NE(leader, nullptr);
        // The leader was read while its markup was current: its link is the
        // read markup's own second item.
        EXPECT_EQ(leader->GetLinkedItem(), back.LinkedItems()[1].GetPointer());
        ASSERT_EQ(leader->Positions().size, 1u);
        const auto* const position = dynamic_cast<const RkMarkupPosition3d*>(back.GetPosition());
        ASSERT_NE(position, nullptr);
        EXPECT_EQ(position->GetPoint().x, 1.0);
        EXPECT_EQ(position->GetPoint().z, 3.0);
    }
}

TEST_F(MarkupBase, SuppressedLinkedItemsStillLeaveTheLeaders) {
    LinkedMarkup source;
    RkSerializationWriteContext context(5000);
    context.SuppressLinkedItems = 1;
    const BaseRead read(source.Record(context), 5000, source.Entities());
    ASSERT_EQ(read.answer, 1u) << read.status;
    EXPECT_TRUE(read.atSentinel);
    EXPECT_EQ(read.markup->LinkedItems().size, 0u);
    ASSERT_EQ(read.markup->Leaders().size, 1u);
    ASSERT_NE(read.markup->Leaders()[0].GetPointer(), nullptr);
    EXPECT_EQ(read.markup->Leaders()[0]->GetLinkedItem(), nullptr);
}

TEST_F(MarkupBase, TheCurrentMarkupIsPutBackAfterTheLeaders) {
    const RkgCountedPtr<RkMarkup> outer(new RkMarkup());
    LinkedMarkup source;
    RkSerializationWriteContext context(6200);
    context.MarkupGlobals().ReservedPointer = outer.Get();
    const std::vector<std::uint8_t> whole = source.Record(context);
    EXPECT_EQ(context.MarkupGlobals().ReservedPointer, outer.Get());
    // Whole, and cut inside the leaders: the reader's current markup comes
    // back either way.
    for (const std::size_t cut : {whole.size(), whole.size() / 2}) {
        SCOPED_TRACE(cut);
        const std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        BaseRead read(bytes, 6200, [&](RkDeserializationContext& c) {
            source.Entities()(c);
            c.MarkupGlobals().ReservedPointer = outer.Get();
        });
        EXPECT_EQ(read.answer != 0, cut == whole.size());
        EXPECT_EQ(read.reader.context.MarkupGlobals().ReservedPointer, outer.Get());
    }
}

TEST_F(MarkupBase, LeadersLoseTheLegacyLinksThatLeaveTheMarkup) {
    // Old streams index a leader's link among the legacy links: one to a
    // plain step entity goes with the link, one to an occurrence stays.
    for (const bool holder : {false, true}) {
        SCOPED_TRACE(holder);
        const RkgCountedPtr<RkPRCAllBase> entity(holder ? static_cast<RkPRCAllBase*>(new RkProductOccurence())
                                                        : static_cast<RkPRCAllBase*>(new RkStep()));
        const RkgCountedPtr<RkProductRelationshipItem> relationshipItem(new RkProductRelationshipItem());
        relationshipItem->SetTarget(entity.Get());
        // The leader's writer takes the index of its item in the current
        // markup: a scratch markup holding one item gives index 0.
        const RkgCountedPtr<RkMarkup> scratch(new RkMarkup());
        const RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem());
        ASSERT_EQ(scratch->AddLinkedItem(item.Get()), 0u);
        const RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
        leader->SetLinkedItem(item.Get());
        RkSerializationWriteContext* current = nullptr;
        const auto links = [&](RkSerialization& s) {
            s.WriteUnsignedInteger(1);
            relationshipItem->Serialize(s);
            s.WriteUnsignedInteger(1);
            s.WriteBoolean(1);
            current = s.GetWriteContext();
            current->MarkupGlobals().ReservedPointer = scratch.Get();
            leader->Serialize(s);
            current->MarkupGlobals().ReservedPointer = nullptr;
            s.WriteBoolean(0);
            WriteValues(s, 5000);
        };
        const auto prepare = [&](RkSerializationWriteContext& c) { GiveWriteIndex(c, entity.Get(), 0); };
        BaseRead read(HandRecord(5000, links, prepare), 5000,
                      [&](RkDeserializationContext& c) { PlaceEntity(c, entity.Get(), 0); });
        ASSERT_EQ(read.answer, 1u) << read.status;
        EXPECT_TRUE(read.atSentinel);
        RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> legacy;
        CopyOldMarkupLinkedItems(read.markup.Get(), legacy);
        EXPECT_EQ(legacy.size, holder ? 1u : 0u);
        ASSERT_EQ(read.markup->Leaders().size, 1u);
        const RkMarkupLeader* const back = read.markup->Leaders()[0].GetPointer();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(LeaderOldLinkedItem(back) != nullptr, holder);
        if (holder) {
            EXPECT_EQ(LeaderOldLinkedItem(back), legacy[0].GetPointer());
        }
    }
}

TEST_F(MarkupBase, EmptyLeaderEntriesStayEmpty) {
    // Only a read makes an empty entry; written again it stays one.
    const auto links = [](RkSerialization& s) {
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(2);
        s.WriteBoolean(0);
        s.WriteBoolean(0);
        s.WriteBoolean(0);
        WriteValues(s, 6200);
    };
    BaseRead first(HandRecord(6200, links), 6200);
    ASSERT_EQ(first.answer, 1u) << first.status;
    EXPECT_TRUE(first.atSentinel);
    ASSERT_EQ(first.markup->Leaders().size, 2u);
    RkSerializationWriteContext context(6200);
    const BaseRead again(MarkupRecord(*first.markup, context), 6200);
    ASSERT_EQ(again.answer, 1u);
    EXPECT_TRUE(again.atSentinel);
    ASSERT_EQ(again.markup->Leaders().size, 2u);
    EXPECT_EQ(again.markup->Leaders()[0].GetPointer(), nullptr);
    EXPECT_EQ(again.markup->Leaders()[1].GetPointer(), nullptr);
}

TEST_F(MarkupBase, LinkedItemsHaveNoFormBeforeTypedLinks) {
    // Below 3336 a link list holds untyped old links, which a markup linked
    // item cannot be written as: the write fails instead of leaving a list
    // that its reader misreads. Without items nothing fails.
    const struct {
        std::uint32_t version;
        bool withItem;
        std::uint32_t status;
    } rows[] = {{3101, true, 1}, {3335, true, 1}, {3336, true, 0}, {3200, false, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        const RkgCountedPtr<RkMarkup> markup(new RkMarkup());
        const RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem());
        if (row.withItem) {
            ASSERT_EQ(markup->AddLinkedItem(item.Get()), 0u);
        }
        RkSerializationWriteContext context(row.version);
        markup->PrepareSerialize(context);
        EXPECT_EQ(palvex::test::StatusAfterWrite(context, [&](RkSerialization& s) { markup->Serialize(s); }),
                  row.status);
    }
}

TEST_F(MarkupBase, ALinkToTheMarkupItselfIsDamage) {
    // Held, such a link would make the markup its own father and keep it
    // alive for good. The reader that records its entities finds the markup
    // itself at the index the writer gave it.
    for (const std::uint32_t version : {5000u, 6200u}) {
        SCOPED_TRACE(version);
        const UnlinkedMarkup markup;
        const RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem(markup));
        ASSERT_EQ(markup->AddLinkedItem(item.Get()), 0u);
        RkSerializationWriteContext context(version);
        markup->PrepareSerialize(context);
        GiveWriteIndex(context, markup.Get(), 0);
        const std::vector<std::uint8_t> bytes = SerializedBits(context, [&](RkSerialization& s) {
            markup->Serialize(s);
            s.WriteUnsignedInteger(kSentinel);
        });
        BaseRead read(bytes, version, [](RkDeserializationContext& c) { c.EntityTable().KeepEntities = 1; });
        EXPECT_EQ(read.answer, 0u);
        EXPECT_EQ(read.status, 1u);
        EXPECT_EQ(read.markup->LinkedItems().size, 0u);
    }
}
