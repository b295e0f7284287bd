// The own format of entity references, extended references and markup
// linked items, and of filters and their four criteria. A referenced entity
// travels as its write index in the write context's referenced objects (a
// topology reference inline); the references of an entity filter item are
// written by the write context at the end, once every index is known.
//
// These records keep their layout at every version, so that memory, server
// and swap copies read back what they wrote.

#include <cstdint>

#include "base/RkGraphics.h"
#include "base/RkIdentifierTriple.h"
#include "base/RkPRCBase.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "markup/RkMarkupLinkedItem.h"
#include "visual/RkFilter.h"
#include "geometry/references/RkStepEntityReference.h"
#include "geometry/references/RkStepExtendedEntityReference.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "serialization/product/NativeBaseCarrier.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

// Below this version a filter's name precedes its active flag.
constexpr std::uint32_t kFilterNameInBaseVersion = 2112;
// Each list entry takes at least one bit.
constexpr std::uint32_t kEntryBits = 1;

std::uint32_t ReadFailed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}

// The write index of the object in the serialization's write context; -1
// without context or index.
std::int32_t WriteIndexOf(const RkSerialization& stream, const RkPRCAllBase* object) {
    const RkSerializationWriteContext* const context = stream.GetWriteContext();
    return context != nullptr ? context->FindWriteIndex(object) : -1;
}

// The object at `index` of the read context's entity table when it is of
// `type`; null otherwise.
RkPRCAllBase* ReadEntityOfType(const RkDeserialization& stream, std::int32_t index, std::uint32_t type) {
    RkDeserializationContext* const context = stream.GetReadContext();
    RkPRCAllBase* const entity = context != nullptr ? context->EntityTable().GetEntityAtIndex(index) : nullptr;
    return entity != nullptr && entity->IsOfType(type) ? entity : nullptr;
}

// The base block a filter item's reader takes into an entity of its own.
void WriteItemBase(RkSerialization& stream) {
    const RkgCountedPtr<RkStep> empty(new RkStep());
    empty->SerializeStepData(stream);
}

// A checked count and that many UnsignedIntegers into `values` (unchanged on
// failure). 1, or 0 with the input status set.
std::uint32_t ReadValues(RkDeserialization& stream, RkgArray<std::uint32_t>& values) {
    RkgArray<std::uint32_t> read;
    if (!palvex::detail::ReadCountedList(stream, kEntryBits, &RkgDeserialization::ReadUnsignedInteger, read)) {
        return ReadFailed(stream);
    }
    palvex::detail::TakeArray(values, read);
    return 1;
}

void WriteValues(RkSerialization& stream, const RkgArray<std::uint32_t>& values) {
    stream.WriteUnsignedInteger(values.size);
    for (std::uint32_t i = 0; i < values.size; ++i) {
        stream.WriteUnsignedInteger(values.data[i]);
    }
}

}  // namespace

RkgCountedPtr<RkStep> palvex::detail::StepCarrying(const RkPRCBase& base) {
    const RkgCountedPtr<RkStep> step(new RkStep());
    if (base.HasName() || base.Identifiers() != RkIdentifierTriple{}) {
        step->SetSpecificBaseData(new RkSpecificBaseData(base));
    }
    if (base.GetAdditionalDataList() != nullptr) {
        step->SetAdditionalDataList(base.CloneAdditionalDataList());
    }
    return step;
}

// ---- Entity references

void RkStepEntityReference::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
    context.RegisterEntity(this);
    RkPRCAllBase* const entity = GetReferencedEntity();
    if (entity == nullptr) {
        return;
    }
    if (entity->IsOfType(kRkReferenceOnTopoItemType)) {
        entity->PrepareSerialize(context);
    } else {
        context.AddReferencedObject(entity);
    }
}

void RkStepEntityReference::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkStepEntityReferenceType);
    SerializeContent(stream);
}

std::uint32_t RkStepEntityReference::SerializeContent(RkSerialization& stream) {
    SerializeStepData(stream);
    RkPRCAllBase* const entity = GetReferencedEntity();
    stream.WriteBoolean(entity != nullptr ? 1 : 0);
    if (entity == nullptr) {
        return 1;
    }
    const bool topology = entity->IsOfType(kRkReferenceOnTopoItemType);
    stream.WriteBoolean(topology ? 1 : 0);
    if (topology) {
        // Its record, at every version the reference itself is written.
        stream.WriteTypeId(kRkReferenceOnTopoItemType);
        static_cast<RkReferenceOnTopoItem*>(entity)->SerializeContent(stream);
    } else {
        stream.WriteInteger(WriteIndexOf(stream, entity));
    }
    return 1;
}

std::uint32_t RkStepEntityReference::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0) {
        return ReadFailed(stream);
    }
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return ReadFailed(stream);
    }
    if (has == 0) {
        return 1;
    }
    std::uint32_t topology = 0;
    if (stream.ReadBoolean(topology) == 0) {
        return ReadFailed(stream);
    }
    if (topology != 0) {
        std::uint32_t type = 0;
        if (stream.ReadUnsignedInteger(type) == 0) {
            return ReadFailed(stream);
        }
        if (type != kRkReferenceOnTopoItemType) {
            return PALVEX_READ_DAMAGED(stream);
        }
        const RkgCountedPtr<RkReferenceOnTopoItem> reference(new RkReferenceOnTopoItem());
        if (reference->Deserialize(stream) == 0) {
            return ReadFailed(stream);
        }
        SetReferencedEntity(reference.Get());
        return 1;
    }
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0) {
        return ReadFailed(stream);
    }
    if (index != -1) {
        SetReferencedEntity(ReadEntityOfType(stream, index, kRkStepType));
    }
    return 1;
}

// ---- Extended entity references

void RkStepExtendedEntityReference::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStepEntityReference::PrepareSerialize(context);
    if (RkPRCAllBase* const occurrence = GetSecondTarget(); occurrence != nullptr) {
        context.AddReferencedObject(occurrence);
    }
}

void RkStepExtendedEntityReference::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkStepExtendedEntityReferenceType);
    SerializeContent(stream);
}

std::uint32_t RkStepExtendedEntityReference::SerializeContent(RkSerialization& stream) {
    RkStepEntityReference::SerializeContent(stream);
    RkPRCAllBase* const occurrence = GetSecondTarget();
    stream.WriteBoolean(occurrence != nullptr ? 1 : 0);
    if (occurrence != nullptr) {
        stream.WriteInteger(WriteIndexOf(stream, occurrence));
    }
    return 1;
}

std::uint32_t RkStepExtendedEntityReference::Deserialize(RkDeserialization& stream) {
    if (RkStepEntityReference::Deserialize(stream) == 0) {
        return 0;
    }
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return ReadFailed(stream);
    }
    if (has == 0) {
        return 1;
    }
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0) {
        return ReadFailed(stream);
    }
    SetSecondTarget(ReadEntityOfType(stream, index, kRkProductOccurenceType));
    return 1;
}

// ---- Markup linked items: the extended content, nothing of their own.

void RkMarkupLinkedItem::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStepExtendedEntityReference::PrepareSerialize(context);
}

void RkMarkupLinkedItem::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupLinkedItemType);
    SerializeContent(stream);
}

std::uint32_t RkMarkupLinkedItem::SerializeContent(RkSerialization& stream) {
    return RkStepExtendedEntityReference::SerializeContent(stream);
}

std::uint32_t RkMarkupLinkedItem::Deserialize(RkDeserialization& stream) {
    return RkStepExtendedEntityReference::Deserialize(stream);
}

// ---- Filter items

std::uint32_t RkFilterItem::Serialize(RkSerialization& /*stream*/) const { return 1; }

std::uint32_t RkFilterItem::Deserialize(RkDeserialization& stream) {
    // The base block stands for nothing of the item.
    const RkgCountedPtr<RkStep> dropped(new RkStep());
    if (dropped->Deserialize(stream) == 0) {
        return ReadFailed(stream);
    }
    std::uint8_t flag = 0;
    if (stream.ReadBool(flag) == 0) {
        return ReadFailed(stream);
    }
    inclusive = flag;
    return 1;
}

void RkFilterItem::PrepareSerialize(RkSerializationWriteContext& /*context*/) {}

std::uint32_t RkFilterItem::SerializeInclusiveFlag(RkSerialization& stream) const { return stream.WriteBool(inclusive); }

std::uint32_t RkColorFilterItem::Serialize(RkSerialization& stream) const {
    WriteItemBase(stream);
    return SerializeContent(stream);
}

std::uint32_t RkColorFilterItem::SerializeContent(RkSerialization& stream) const {
    SerializeInclusiveFlag(stream);
    WriteValues(stream, colors);
    return 1;
}

std::uint32_t RkColorFilterItem::Deserialize(RkDeserialization& stream) {
    return RkFilterItem::Deserialize(stream) != 0 ? ReadValues(stream, colors) : 0;
}

std::uint32_t RkTypeFilterItem::Serialize(RkSerialization& stream) const {
    WriteItemBase(stream);
    return SerializeContent(stream);
}

std::uint32_t RkTypeFilterItem::SerializeContent(RkSerialization& stream) const {
    SerializeInclusiveFlag(stream);
    WriteValues(stream, types);
    return 1;
}

std::uint32_t RkTypeFilterItem::Deserialize(RkDeserialization& stream) {
    return RkFilterItem::Deserialize(stream) != 0 ? ReadValues(stream, types) : 0;
}

std::uint32_t RkLayerFilterItem::Serialize(RkSerialization& stream) const {
    WriteItemBase(stream);
    return SerializeContent(stream);
}

std::uint32_t RkLayerFilterItem::SerializeContent(RkSerialization& stream) const {
    SerializeInclusiveFlag(stream);
    stream.WriteUnsignedInteger(layers.size);
    for (std::uint32_t i = 0; i < layers.size; ++i) {
        stream.WriteUnsignedInteger(layers.data[i]);
    }
    return 1;
}

std::uint32_t RkLayerFilterItem::Deserialize(RkDeserialization& stream) {
    if (RkFilterItem::Deserialize(stream) == 0) {
        return 0;
    }
    return ReadIndices(stream) ? 1 : ReadFailed(stream);
}

void RkLayerFilterItem::PrepareSerialize(RkSerializationWriteContext& context) { PrepareWritePRC(context); }

std::uint32_t RkEntityFilterItem::Serialize(RkSerialization& stream) const {
    WriteItemBase(stream);
    return SerializeContent(stream);
}

std::uint32_t RkEntityFilterItem::SerializeContent(RkSerialization& stream) const {
    SerializeInclusiveFlag(stream);
    stream.WriteUnsignedInteger(entities.size);
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    if (entities.size != 0 && context != nullptr) {
        // The write context writes the references once every index is known.
        const std::int32_t subFile = context->GetLegacySubFileIndex();
        context->AddFilterReference(const_cast<RkEntityFilterItem*>(this), static_cast<std::uint32_t>(subFile));
    }
    return 1;
}

std::uint32_t RkEntityFilterItem::Deserialize(RkDeserialization& stream) {
    if (RkFilterItem::Deserialize(stream) == 0) {
        return 0;
    }
    std::uint32_t count = 0;
    // Each reference read later takes at least its flag.
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return ReadFailed(stream);
    }
    RkgArray<RkgCountedPtr<RkStepEntityReference>> made;
    const bool sized = palvex::detail::GuardAllocation(stream, [&] {
        made.SetCapacity(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            made.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference()));
        }
        return true;
    });
    if (!sized) {
        return 0;
    }
    palvex::detail::TakeArray(entities, made);
    if (count != 0) {
        if (RkDeserializationContext* const context = stream.GetReadContext(); context != nullptr) {
            context->AddHolder(this);
        }
    }
    return 1;
}

void RkEntityFilterItem::PrepareSerialize(RkSerializationWriteContext& context) { PrepareWritePRC(context); }

// ---- Filters

void RkFilter::PrepareSerialize(RkSerializationWriteContext& context) {
    context.RegisterEntity(this);
    colorItem.PrepareSerialize(context);
    layerItem.PrepareSerialize(context);
    typeItem.PrepareSerialize(context);
    entityItem.PrepareSerialize(context);
    context.AddReferencedItems(entityItem);
}

std::uint32_t RkFilter::Serialize(RkSerialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    // The base block carries name, identifiers and attributes, as the
    // reader's temporary entity takes them.
    const RkgCountedPtr<RkStep> base = palvex::detail::StepCarrying(*this);
    base->SerializeStepData(stream);
    if (version < kFilterNameInBaseVersion) {
        stream.WriteWideString(GetName());
    }
    stream.WriteBool(active);
    colorItem.Serialize(stream);
    layerItem.Serialize(stream);
    typeItem.Serialize(stream);
    entityItem.Serialize(stream);
    return 1;
}

std::uint32_t RkFilter::Deserialize(RkDeserialization& stream) {
    // The writer's temporary entity is no PRC entity, so its base block is
    // the native one at every version, from 6300 as well.
    RkStep base;
    if (base.Deserialize(stream) == 0) {
        return ReadFailed(stream);
    }
    CopyFromStep(base);
    if (stream.GetVersion() < kFilterNameInBaseVersion) {
        RkString name;
        if (stream.ReadString(name) == 0) {
            return ReadFailed(stream);
        }
        SetName(name);
    }
    std::uint8_t flag = 0;
    if (stream.ReadBool(flag) == 0) {
        return ReadFailed(stream);
    }
    active = flag;
    if (colorItem.Deserialize(stream) == 0 || layerItem.Deserialize(stream) == 0 ||
        typeItem.Deserialize(stream) == 0 || entityItem.Deserialize(stream) == 0) {
        return 0;
    }
    return 1;
}
