// The own-format body of the markup base: the step content, the linked
// items, leaders and position of the layouts that still carried them, and
// the flag words and values of every layout. Old layouts' links come back as
// legacy links kept on the markup.

#include <cstdint>

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/references/RkLinkedItem.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/LegacyMarkupLinks.h"
#include "serialization/markup/MarkupTablesOfStream.h"

namespace {

// Below it a markup carries an optional coordinate system and nothing else
// of its links.
constexpr std::uint32_t kLinkedItemsVersion = 3101;
// Leaders and the position join the linked items.
constexpr std::uint32_t kLeadersVersion = 3139;
// Link lists below it hold untyped old links.
constexpr std::uint32_t kTypedLinksVersion = 3336;
// The flag, the option word's bit 0 and the values.
constexpr std::uint32_t kFlagVersion = 4071;
constexpr std::uint32_t kFrameCodeVersion = 4191;
// Up to it the frame attach code written meant nothing: it reads as none.
constexpr std::uint32_t kLastMeaninglessFrameCodeVersion = 5123;
// Relationship items stand for old markup links below it.
constexpr std::uint32_t kLinkDataVersion = 5343;
constexpr std::uint32_t kFlagWordVersion = 5349;
constexpr std::uint32_t kWholeOptionWordVersion = 5350;
constexpr std::uint32_t kAngleVersion = 5357;
// From it the links are markup linked items, no legacy links.
constexpr std::uint32_t kMarkupLinksVersion = 6131;
// From it the PRC entity carries links, leaders and position itself.
constexpr std::uint32_t kEntityLinksVersion = 6300;
// Bound of a legacy link chain followed while reading.
constexpr int kMaxLinkChain = 64;

bool CarriesLinks(std::uint32_t version) { return version >= kLinkedItemsVersion && version < kEntityLinksVersion; }
bool CarriesLeaders(std::uint32_t version) { return version >= kLeadersVersion && version < kEntityLinksVersion; }

// Sets and restores the current markup of a markup table for the time its
// leaders are written or read, also when a leader read fails.
class CurrentMarkupScope {
public:
    CurrentMarkupScope(MarkupGlobalsTables* tables, RkMarkup* markup) : tables(tables) {
        if (tables != nullptr) {
            previous = tables->ReservedPointer;
            tables->ReservedPointer = markup;
        }
    }
    CurrentMarkupScope(const CurrentMarkupScope&) = delete;
    CurrentMarkupScope& operator=(const CurrentMarkupScope&) = delete;
    ~CurrentMarkupScope() {
        if (tables != nullptr) {
            tables->ReservedPointer = previous;
        }
    }

private:
    MarkupGlobalsTables* tables;
    RkMarkup* previous = nullptr;
};

// The link next in a chain: the linked entity when it is a link.
RkLinkedItem* NestedLink(const RkLinkedItem& item) {
    RkMemoryManageableObject* const next = item.GetLinkedEntity();
    return next != nullptr && next->IsOfType(kRkLinkedItemType) ? static_cast<RkLinkedItem*>(next) : nullptr;
}

// The layout has no room for an empty slot of the list (a conversion that
// found no target leaves one): the present items are written, and the write
// reports the slot as corrupted data rather than raise or misalign.
// Below 3336 the list holds untyped old links, which a markup linked item
// cannot be written as: a markup with items fails the write there rather
// than leave a list its reader misreads.
void WriteLinkedItems(RkSerialization& stream, const RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& items) {
    std::uint32_t present = 0;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        present += items.data[i].GetPointer() != nullptr ? 1u : 0u;
    }
    const char* failure = nullptr;
    if (present != items.size) {
        failure = "empty linked-item slot not written";
    } else if (present != 0 && stream.GetVersion() < kTypedLinksVersion) {
        failure = "linked items have no untyped form";
        present = 0;
    }
    if (failure != nullptr) {
        if (RkgOutputBuffer* const output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
            output->SetStatus(kRkgOutputCorrupted);
        }
        TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__), failure);
    }
    stream.WriteUnsignedInteger(present);
    if (present == 0) {
        return;
    }
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (RkMarkupLinkedItem* const item = items.data[i].GetPointer()) {
            item->Serialize(stream);
        }
    }
}

// A markup's link to itself can only come from a damaged stream; held, it
// would make the markup its own father and keep it alive for good.
bool LinksItself(const RkMarkupLinkedItem& item, const RkMarkup& markup) {
    return item.GetMainTarget() == &markup || item.GetSecondTarget() == &markup;
}

// One entry of an old layout's link list. From 3336 the type id chooses: an
// old markup link, a relationship item, or the markup linked item the writer
// of those layouts writes. Below 3336 the entries are untyped old links.
std::uint32_t ReadLegacyLink(RkDeserialization& stream, RkgCountedPtr<RkLinkedItem>& legacy,
                             RkgCountedPtr<RkMarkupLinkedItem>& linked) {
    const std::uint32_t version = stream.GetVersion();
    if (version < kTypedLinksVersion) {
        return ReadLinkedItemByType(stream, legacy);
    }
    std::uint32_t typeId = 0;
    if (stream.ReadTypeId(typeId) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (typeId == kRkMarkupLinkedItemType) {
        linked = new RkMarkupLinkedItem();
        return linked->Deserialize(stream);
    }
    const std::uint32_t oldLinkId = version < kLinkDataVersion ? kRkLinkedItemType : kRkOldMarkupLinkedItemType;
    if (typeId == kRkProductRelationshipItemType) {
        legacy = new RkProductRelationshipItem();
    } else if (typeId == oldLinkId) {
        legacy = new RkOldMarkupLinkedItem();
    } else {
        // An absent entry (0) included: every entry of the list is present.
        return PALVEX_READ_DAMAGED(stream);
    }
    return legacy->Deserialize(stream);
}

}  // namespace

namespace {

RkgCountedPtr<RkOldMarkupLinkedItem> ConvertChain(const RkLinkedItem& source, int depth) {
    RkgCountedPtr<RkOldMarkupLinkedItem> converted;
    if (depth >= kMaxLinkChain) {
        return converted;
    }
    converted = new RkOldMarkupLinkedItem();
    if (converted.IsNull()) {
        return converted;
    }
    if (const RkLinkedItemData* const data = source.GetData()) {
        converted->SetData(RkgCountedPtr<RkLinkedItemData>(new RkLinkedItemData(*data)).GetPointer());
    }
    converted->SetTarget(source.GetTarget());
    if (const RkLinkedItem* const nested = NestedLink(source)) {
        const RkgCountedPtr<RkOldMarkupLinkedItem> next = ConvertChain(*nested, depth + 1);
        if (next.IsNull()) {
            return RkgCountedPtr<RkOldMarkupLinkedItem>();
        }
        converted->SetLinkedEntity(next.GetPointer());
    } else {
        // A linked entity that is no link (the markup of an old link) is
        // shared as it is.
        converted->SetLinkedEntity(source.GetLinkedEntity());
    }
    return converted;
}

}  // namespace

RkgCountedPtr<RkOldMarkupLinkedItem> ConvertProductRelationshipItem(const RkLinkedItem& source) {
    return ConvertChain(source, 0);
}

void RkMarkup::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupType);
    SerializeMarkupData(stream);
}

std::uint32_t RkMarkup::SerializeMarkupData(RkSerialization& stream) {
    if (SerializeStepData(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    CountEntityForStatistics(stream, this);
    const std::uint32_t version = stream.GetVersion();
    if (version < kLinkedItemsVersion) {
        // No coordinate system.
        stream.WriteBoolean(0);
    }
    if (CarriesLinks(version)) {
        if (stream.AreLinkedItemsSuppressed()) {
            stream.WriteUnsignedInteger(0);
        } else {
            WriteLinkedItems(stream, linkedItems);
        }
    }
    if (CarriesLeaders(version)) {
        stream.WriteUnsignedInteger(leaders.size);
        {
            const CurrentMarkupScope current(palvex::detail::MarkupTablesOf(stream), this);
            for (std::uint32_t i = 0; i < leaders.size; ++i) {
                RkMarkupLeader* const leader = leaders.data[i].GetPointer();
                stream.WriteBoolean(leader != nullptr ? 1 : 0);
                if (leader != nullptr) {
                    leader->Serialize(stream);
                }
            }
        }
        stream.WriteBoolean(position ? 1 : 0);
        if (position) {
            position->Serialize(stream);
        }
    }
    if (version >= kFlagVersion) {
        stream.WriteBool(linkedToEntity);
        if (version < kWholeOptionWordVersion) {
            stream.WriteBool(static_cast<std::uint8_t>(secondFlagWord & 1u));
        } else {
            stream.WriteUnsignedInteger(secondFlagWord);
        }
    }
    if (version >= kFrameCodeVersion) {
        stream.WriteUnsignedInteger(frameAttachCode);
    }
    // Each layout carries the words it has fields for: the flag word from
    // 5349, the whole option word from 5350 (bit 0 from 4071). A body of an
    // older layout has no place for the rest; the kinds whose flag bits
    // matter there code them in fields of their own.
    if (version >= kFlagWordVersion) {
        stream.WriteUnsignedInteger(flagWord);
    }
    if (version >= kAngleVersion) {
        stream.WriteDouble(angle);
    }
    return 1;
}

void RkMarkup::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
    if (context.SuppressLinkedItems == 0) {
        for (std::uint32_t i = 0; i < linkedItems.size; ++i) {
            if (RkMarkupLinkedItem* const item = linkedItems.data[i].GetPointer()) {
                item->PrepareSerialize(context);
            }
        }
    }
    for (std::uint32_t i = 0; i < leaders.size; ++i) {
        if (RkMarkupLeader* const leader = leaders.data[i].GetPointer()) {
            leader->PrepareSerialize(context);
        }
    }
}

namespace {

// Reads the legacy link list of 3101 to 6130: legacy links kept on the
// markup with the markup recorded as a father of every entity their chains
// name, and markup linked items added as links.
std::uint32_t ReadLegacyLinks(RkDeserialization& stream, RkMarkup& markup) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkLinkedItem> read;
        RkgCountedPtr<RkMarkupLinkedItem> linked;
        if (ReadLegacyLink(stream, read, linked) == 0) {
            return PALVEX_TRACE_READ();
        }
        if (linked.GetPointer() != nullptr) {
            if (LinksItself(*linked, markup)) {
                return PALVEX_READ_DAMAGED(stream);
            }
            markup.AddLinkedItem(linked.GetPointer());
            continue;
        }
        RkgCountedPtr<RkOldMarkupLinkedItem> item;
        if (read.GetPointer() == nullptr) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (read->IsOfType(kRkOldMarkupLinkedItemType)) {
            item = static_cast<RkOldMarkupLinkedItem*>(read.GetPointer());
        } else if (version < kLinkDataVersion && read->IsOfType(kRkProductRelationshipItemType)) {
            item = ConvertProductRelationshipItem(*read);
            if (item.GetPointer() == nullptr) {
                return PALVEX_READ_DAMAGED(stream);
            }
        } else {
            return PALVEX_READ_DAMAGED(stream);
        }
        int depth = 0;
        for (const RkLinkedItem* link = item.GetPointer(); link != nullptr && depth < kMaxLinkChain;
             link = NestedLink(*link), ++depth) {
            if (link->GetTarget() == &markup) {
                return PALVEX_READ_DAMAGED(stream);
            }
        }
        AddOldMarkupLinkedItem(&markup, item);
        depth = 0;
        for (const RkLinkedItem* link = item.GetPointer(); link != nullptr && depth < kMaxLinkChain;
             link = NestedLink(*link), ++depth) {
            // Only kinds that keep a father record are told of the markup;
            // links ending at any other kind go in the clean-up below.
            auto* const entity = dynamic_cast<RkPRCAllBase*>(link->GetTarget());
            if (entity != nullptr && IsCyclicReferenceFatherHolder(entity)) {
                AddCyclicReferenceFather(entity, &markup);
            }
        }
    }
    return 1;
}

// The entity a legacy link's chain ends at; null for a chain that leaves
// the bound.
RkMemoryManageableObject* ChainEnd(const RkLinkedItem& item) {
    const RkLinkedItem* link = &item;
    for (int depth = 0; depth < kMaxLinkChain; ++depth) {
        const RkLinkedItem* const next = NestedLink(*link);
        if (next == nullptr) {
            return link->GetTarget();
        }
        link = next;
    }
    return nullptr;
}

// Legacy links whose chain ends at an entity that keeps no father record can
// never be turned into links: they leave the markup, and so do the leaders'
// links to that entity.
void DropUnreachableLegacyLinks(RkMarkup& markup) {
    RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> items;
    CopyOldMarkupLinkedItems(&markup, items);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        const RkgCountedPtr<RkOldMarkupLinkedItem>& item = items.data[i];
        RkMemoryManageableObject* const end = item.GetPointer() != nullptr ? ChainEnd(*item) : nullptr;
        if (end == nullptr || IsCyclicReferenceFatherHolder(end)) {
            continue;
        }
        const auto& leaders = markup.Leaders();
        for (std::uint32_t k = 0; k < leaders.size; ++k) {
            RkMarkupLeader* const leader = leaders.data[k].GetPointer();
            if (leader == nullptr) {
                continue;
            }
            if (const RkOldMarkupLinkedItem* const old = LeaderOldLinkedItem(leader);
                old != nullptr && ChainEnd(*old) == end) {
                RemoveOldMarkupLinkedItems(leader);
            }
            if (const RkMarkupLinkedItem* const link = leader->GetLinkedItem();
                link != nullptr && link->GetMainTarget() == end) {
                leader->SetLinkedItem(nullptr);
            }
        }
        RemoveOldMarkupLinkedItem(&markup, item);
    }
}

}  // namespace

std::uint32_t RkMarkup::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    const std::uint32_t version = stream.GetVersion();
    if (version < kLinkedItemsVersion) {
        std::uint32_t hasSystem = 0;
        if (stream.ReadBoolean(hasSystem) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (hasSystem != 0) {
            std::int32_t index = 0;
            if (stream.ReadInteger(index) == 0) {
                return PALVEX_READ_DAMAGED(stream);
            }
            if (index == -1) {
                // The markup keeps nothing of it; it is read to stay aligned.
                const RkgCountedPtr<RkCoordinateSystem> dropped(new RkCoordinateSystem());
                if (dropped->Deserialize(stream) == 0) {
                    return PALVEX_READ_DAMAGED(stream);
                }
            }
        }
    } else if (version < kMarkupLinksVersion) {
        if (ReadLegacyLinks(stream, *this) == 0) {
            return 0;
        }
    } else if (version < kEntityLinksVersion) {
        std::uint32_t count = 0;
        if (!palvex::detail::ReadCount(stream, 1, count)) {
            return PALVEX_READ_DAMAGED(stream);
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t typeId = 0;
            if (stream.ReadTypeId(typeId) == 0 || typeId != kRkMarkupLinkedItemType) {
                return PALVEX_READ_DAMAGED(stream);
            }
            const RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem());
            if (item->Deserialize(stream) == 0) {
                return PALVEX_TRACE_READ();
            }
            if (LinksItself(*item, *this)) {
                return PALVEX_READ_DAMAGED(stream);
            }
            AddLinkedItem(item.GetPointer());
        }
    }
    if (CarriesLeaders(version)) {
        std::uint32_t count = 0;
        if (!palvex::detail::ReadCount(stream, 1, count)) {
            return PALVEX_READ_DAMAGED(stream);
        }
        {
            const CurrentMarkupScope current(palvex::detail::MarkupTablesOf(stream), this);
            leaders.Clear();
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint32_t present = 0;
                if (stream.ReadBoolean(present) == 0) {
                    return PALVEX_READ_DAMAGED(stream);
                }
                // Entries arrive one by one, so a count the stream cannot
                // back never sizes the list.
                const std::uint32_t slot = leaders.Append(RkgCountedPtr<RkMarkupLeader>());
                if (present != 0) {
                    RkgCountedPtr<RkMarkupLeader> leader;
                    const std::uint32_t read = ReadMarkupLeader(stream, this, leader);
                    leaders.data[slot] = leader;
                    if (read == 0) {
                        return PALVEX_TRACE_READ();
                    }
                }
            }
        }
        std::uint32_t hasPosition = 0;
        if (stream.ReadBoolean(hasPosition) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (hasPosition != 0) {
            RkgCountedPtr<RkMarkupPosition> read;
            const std::uint32_t ok = ReadMarkupPosition(stream, read);
            position = read.GetPointer();
            if (ok == 0) {
                return PALVEX_TRACE_READ();
            }
        }
    }
    if (version >= kLinkedItemsVersion && version < kMarkupLinksVersion) {
        DropUnreachableLegacyLinks(*this);
    }
    if (version >= kFlagVersion) {
        std::uint8_t flag = 0;
        if (stream.ReadBool(flag) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        linkedToEntity = flag;
        if (version < kWholeOptionWordVersion) {
            std::uint8_t bit0 = 0;
            if (stream.ReadBool(bit0) == 0) {
                return PALVEX_READ_DAMAGED(stream);
            }
            if (bit0 != 0) {
                secondFlagWord = static_cast<std::uint16_t>(secondFlagWord | 1u);
            }
        } else {
            std::uint32_t word = 0;
            if (stream.ReadUnsignedInteger(word) == 0) {
                return PALVEX_READ_DAMAGED(stream);
            }
            secondFlagWord = static_cast<std::uint16_t>(word);
        }
    }
    if (version >= kFrameCodeVersion) {
        std::uint32_t code = 0;
        if (stream.ReadUnsignedInteger(code) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        frameAttachCode = version <= kLastMeaninglessFrameCodeVersion ? kNoFrameAttachCode : code;
    }
    if (version >= kFlagWordVersion) {
        std::uint32_t word = 0;
        if (stream.ReadUnsignedInteger(word) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        flagWord = static_cast<std::uint16_t>(word);
    }
    if (version >= kAngleVersion && stream.ReadDouble(angle) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}
