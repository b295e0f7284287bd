// The own-format base content of every representation item: the entity base
// block, the CAD identifier, the local coordinate system by its position in
// the write context's prepared objects (or inline), the tessellation by its
// index in the tessellation table; its preparation and its reader.

#include <cstdint>

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCoordinateSystemEntries.h"
#include "geometry/RkRepresentationItem.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/NativeTopologyAccess.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/items/RkNativeBaseBlock.h"
#include "streaming/RkReferencableTypes.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/items/RkNativeItemBlock.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"

namespace {

// From this version an item without persistent identifier carries its CAD one.
constexpr std::uint32_t kCadIdentifierVersion = 4350;
// From this version the tessellation reference closes the content.
constexpr std::uint32_t kTessellationReferenceVersion = 4181;
// From this version a referencable entity's base block is its PRC base content.
constexpr std::uint32_t kPrcFormVersion = 6300;
// Below this version the markups among an item's fathers get old-style links.
constexpr std::uint32_t kOldMarkupLinkVersion = 3101;

// The tessellation the item refers to: its PRC one, else its stored one.
RkMemoryManageableObject* ItemTessellation(const RkRepresentationItem& item) {
    if (RkBaseTessData* const base = item.BaseTessData(); base != nullptr) {
        return base;
    }
    return item.GetStoredTessellation().GetPointer();
}

// An item with its exact geometry refers to its tessellation only when every
// tessellation is written.
bool WritesTessellation(const RkRepresentationItem& item, bool always) { return item.IsEmpty() || always; }

// The record whose CAD identifier travels on its own: one without persistent
// identifier (which alone the record's identifier pair carries from 4029).
// From 6300 a referencable item's base block is its PRC base content, which
// carries the identifiers itself and leaves the reader with a record even
// when the writer had none: nothing more travels then.
RkSpecificBaseData* RecordWithOwnCadIdentifier(RkRepresentationItem& item, std::uint32_t version,
                                               std::uint32_t recordPrcType) {
    if (version >= kPrcFormVersion && IsReferencablePrcType(recordPrcType)) {
        return nullptr;
    }
    RkSpecificBaseData* const record = item.GetSpecificBaseData();
    return record != nullptr && record->Identifiers().CadPersistentIdentifier == 0 ? record : nullptr;
}

std::uint32_t ItemReadFailed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}

// Below 3101 a markup among the item's fathers linked it through an old-style
// link: one is made again, kept by the markup's list, with the markup counted
// once more among the item's fathers.
void LinkOldMarkups(RkRepresentationItem& item) {
    const RkArrayOfCyclicReferenceFathers* const fathers = CyclicReferenceFathers(&item);
    if (fathers == nullptr) {
        return;
    }
    RkgArray<RkPRCAllBase*> markups;
    for (std::uint32_t i = 0; i < fathers->GetCount(); ++i) {
        RkPRCAllBase* const father = fathers->GetFather(i);
        if (father != nullptr && father->IsOfType(kRkMarkupType)) {
            markups.Append(father);
        }
    }
    for (std::uint32_t i = 0; i < markups.size; ++i) {
        const RkgCountedPtr<RkOldMarkupLinkedItem> link(new RkOldMarkupLinkedItem());
        link->SetTargetWithFather(&item, markups.data[i]);
        AddOldMarkupLinkedItem(markups.data[i], link);
    }
}

// The local coordinate system part. 1, or 0 with the input status set.
std::uint32_t ReadItemCoordinateSystem(RkRepresentationItem& item, RkDeserialization& stream) {
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return ItemReadFailed(stream);
    }
    if (has == 0) {
        return 1;
    }
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0) {
        return ItemReadFailed(stream);
    }
    if (index == -1) {
        const RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
        if (system->Deserialize(stream) == 0) {
            return ItemReadFailed(stream);
        }
        RkCoordinateSystem* entry = nullptr;
        const bool entered = palvex::detail::GuardAllocation(stream, [&] {
            entry = palvex::detail::SessionCoordinateSystemEntry(system.Get(),
                                                                 palvex::detail::kCoordinateSystemTolerance);
            return true;
        });
        if (!entered) {
            return 0;
        }
        item.SetCoordinateSystem(entry);
        return 1;
    }
    RkDeserializationContext* const context = stream.GetReadContext();
    if (index < 0 || context == nullptr) {
        return ItemReadFailed(stream);
    }
    const RkgArray<std::uint32_t>& map = context->GraphicsRemap().CoordinateSystems;
    if (static_cast<std::uint32_t>(index) >= map.size) {
        return ItemReadFailed(stream);
    }
    // The map's entries are signed: -1 names no session entry.
    const auto entry = static_cast<std::int32_t>(map.data[index]);
    RkCoordinateSystem* const system =
        entry >= 0 ? palvex::detail::SessionCoordinateSystemAt(static_cast<std::uint32_t>(entry)) : nullptr;
    if (system == nullptr) {
        return ItemReadFailed(stream);
    }
    item.SetCoordinateSystem(system);
    return 1;
}

// The PRC tessellation read for the item becomes a stored one, unless only
// bit arrays are kept.
void TakeTessellation(RkRepresentationItem& item, RkMemoryManageableObject* tessellation, bool bitArrayOnly) {
    if (bitArrayOnly) {
        if (tessellation->IsOfType(kRkBaseTessDataType)) {
            item.SetBaseTessData(static_cast<RkBaseTessData*>(tessellation));
        }
        return;
    }
    if (tessellation->IsOfType(kRkBaseTessDataType)) {
        item.SetBaseTessData(static_cast<RkBaseTessData*>(tessellation));
        if (RkBaseTessData* const taken = item.BaseTessData(); taken != nullptr) {
            if (taken->IsOfType(kRk3DWireTessDataType)) {
                const RkgCountedPtr<RkStoredWCalcTessData> stored(new RkStoredWCalcTessData());
                if (stored->SetFromWireTessData(*static_cast<Rk3DWireTessData*>(taken)) == 0) {
                    item.SetStoredTessellation(stored.Get());
                }
            } else if (taken->IsOfType(kRk3DTessDataType)) {
                const RkgCountedPtr<RkStoredSCalcTessData> stored(new RkStoredSCalcTessData());
                if (stored->CopyInto(*static_cast<Rk3DTessData*>(taken)) == 0) {
                    item.SetStoredTessellation(stored.Get());
                }
            }
        }
        item.RemoveBaseTessData();
        return;
    }
    if (tessellation->IsOfType(kRkAnyTessDataType)) {
        item.SetStoredTessellation(static_cast<RkAnyTessData*>(tessellation));
    }
}

}  // namespace

std::uint32_t palvex::detail::SerializeItemDataAs(RkRepresentationItem& item, RkSerialization& stream,
                                                  std::uint32_t recordPrcType) {
    SerializeStepDataAs(item, stream, recordPrcType);
    const std::uint32_t version = stream.GetVersion();
    if (version >= kCadIdentifierVersion) {
        if (const RkSpecificBaseData* const record = RecordWithOwnCadIdentifier(item, version, recordPrcType);
            record != nullptr) {
            stream.WriteUnsignedInteger(record->Identifiers().CadIdentifier);
        }
    }
    const RkSerializationWriteContext* const context = stream.GetWriteContext();
    RkCoordinateSystem* const system = item.GetCoordinateSystem();
    stream.WriteBoolean(system != nullptr ? 1 : 0);
    if (system != nullptr) {
        // The reader finds a system by its index in the globals tables' list.
        const std::int32_t index = context != nullptr ? context->CoordinateSystemIndex(system) : -1;
        stream.WriteInteger(index);
        if (index == -1) {
            system->SerializeContent(stream);
        }
    }
    if (version < kTessellationReferenceVersion) {
        return 1;
    }
    const RkMemoryManageableObject* const tessellation = ItemTessellation(item);
    std::int32_t index = -1;
    if (tessellation != nullptr && context != nullptr && WritesTessellation(item, stream.AlwaysWriteTessellation())) {
        index = context->Tessellations().IndexOf(tessellation);
    }
    stream.WriteUnsignedInteger(index >= 0 ? static_cast<std::uint32_t>(index) + 1 : 0);
    return 1;
}

void palvex::detail::PrepareItemDataAs(RkRepresentationItem& item, RkSerializationWriteContext& context,
                                       std::uint32_t recordPrcType) {
    PrepareStepDataAs(item, context, recordPrcType);
    context.AddCoordinateSystem(item.GetCoordinateSystem());
    if (!WritesTessellation(item, context.FileInfo().AlwaysWriteTessellation())) {
        return;
    }
    if (RkBaseTessData* const base = item.BaseTessData(); base != nullptr) {
        context.Tessellations().Add(base, context);
        base->PrepareWritePRC(context);
        return;
    }
    if (RkAnyTessData* const stored = item.GetStoredTessellation().GetPointer(); stored != nullptr) {
        context.Tessellations().Add(stored, context);
        stored->PrepareSerialize(context);
    }
}

std::uint32_t RkRepresentationItem::SerializeItemData(RkSerialization& stream) {
    return palvex::detail::SerializeItemDataAs(*this, stream, GetPRCType());
}

void RkRepresentationItem::PrepareSerialize(RkSerializationWriteContext& context) {
    palvex::detail::PrepareItemDataAs(*this, context, GetPRCType());
}

// A class without a native record of its own has nothing the native factory
// reads back (a B-rep model, a set, a poly wire): writing nothing would leave
// the enclosing record misaligned behind a write reported as sound, so the
// output fails with a trace instead.
void RkRepresentationItem::Serialize(RkSerialization& stream) {
    palvex::detail::NoNativeRecord(stream, "item class without a native record");
}

std::uint32_t palvex::detail::DeserializeItemDataAs(RkRepresentationItem& item, RkDeserialization& stream,
                                                    std::uint32_t recordPrcType) {
    if (DeserializeStepDataAs(item, stream, recordPrcType) == 0) {
        return ItemReadFailed(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    if (version >= kCadIdentifierVersion) {
        if (RkSpecificBaseData* const record = RecordWithOwnCadIdentifier(item, version, recordPrcType);
            record != nullptr) {
            if (stream.ReadUnsignedInteger(record->Identifiers().CadIdentifier) == 0) {
                return ItemReadFailed(stream);
            }
        }
    }
    if (version < kOldMarkupLinkVersion) {
        LinkOldMarkups(item);
    }
    if (ReadItemCoordinateSystem(item, stream) == 0) {
        return 0;
    }
    if (version < kTessellationReferenceVersion) {
        return 1;
    }
    std::uint32_t reference = 0;
    if (stream.ReadUnsignedInteger(reference) == 0) {
        return ItemReadFailed(stream);
    }
    RkDeserializationContext* const context = stream.GetReadContext();
    if (reference == 0 || context == nullptr) {
        return 1;
    }
    RkMemoryManageableObject* const tessellation = context->TessellationReferences().GetAt(reference - 1);
    if (tessellation != nullptr) {
        TakeTessellation(item, tessellation, stream.IsBitArrayOnly());
    }
    return 1;
}

std::uint32_t RkRepresentationItem::Deserialize(RkDeserialization& stream) {
    return palvex::detail::DeserializeItemDataAs(*this, stream, GetPRCType());
}
