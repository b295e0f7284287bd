// The PRC form of filters and their items; the colour and type items travel
// in the filter's extension block in their own form.

#include <new>

#include "visual/RkFilter.h"
#include "geometry/references/RkStepEntityReference.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/PrcEntityLists.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

// RkFilter::WritePRC puts this code first, but RkFilter::ReadPRC starts at the base content, so
// whoever calls the read must already have consumed the code.
constexpr std::uint32_t kFilterType = 320;
constexpr std::uint32_t kEntityReferenceType = 203;
// Each entry takes at least one bit.
constexpr std::uint32_t kEntryBits = 1;

}  // namespace

// Items have no type code of their own here: the filter writes them inline, one after the other,
// and the reader knows them by position.
std::uint32_t RkFilterItem::GetPRCType() const { return 0; }

void RkFilterItem::WritePRC(RkSerialization& /*stream*/) const {}

void RkFilterItem::PrepareWritePRC(RkSerializationWriteContext& /*context*/) {}

// Reads the flag that opens both the layer and the entity item, so the derived readers call this
// before their own lists. A failed read leaves `inclusive` as it was.
std::uint32_t RkFilterItem::ReadPRC(RkDeserialization& stream) {
    std::uint8_t flag = 0;
    if (stream.ReadBool(flag) == 0) {
        stream.Fail(kRkgInputDamaged);
        return 0;
    }
    inclusive = flag;
    return 1;
}

// The count goes ahead of the indices because ReadIndices needs it to know where the list ends; an
// empty list is a single 0.
void RkLayerFilterItem::WritePRC(RkSerialization& stream) const {
    WriteBaseContent(stream);
    stream.WriteUnsignedInteger(layers.size);
    for (std::uint32_t i = 0; i < layers.size; ++i) {
        stream.WriteUnsignedInteger(layers.data[i]);
    }
}

std::uint32_t RkLayerFilterItem::ReadPRC(RkDeserialization& stream) {
    if (RkFilterItem::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    return ReadIndices(stream) ? 1 : PALVEX_TRACE_READ();
}

// The stream carries the indices as unsigned integers while `layers` holds 16-bit values, so the
// list is read into a wide array first and then converted.
bool RkLayerFilterItem::ReadIndices(RkDeserialization& stream) {
    RkgArray<std::uint32_t> read;
    if (!palvex::detail::ReadCountedList(stream, kEntryBits, &RkgDeserialization::ReadUnsignedInteger, read)) {
        return false;
    }
    return palvex::detail::GuardAllocation(stream, [&] {
        RkgArray<std::uint16_t> indices;
        indices.SetCapacity(read.size);
        for (std::uint32_t i = 0; i < read.size; ++i) {
            indices.Append(static_cast<std::uint16_t>(read.data[i]));
        }
        // `layers` is replaced only after the whole list is converted, so a failed list read
        // leaves the earlier indices in place.
        palvex::detail::TakeArray(layers, indices);
        return true;
    });
}

void RkEntityFilterItem::WritePRC(RkSerialization& stream) const {
    WriteBaseContent(stream);
    // Only the references that write an entity are counted.
    palvex::detail::WritePrcEntityList(stream, entities);
}

void RkEntityFilterItem::PrepareWritePRC(RkSerializationWriteContext& context) {
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        // Null entries are allowed in the list and are passed over.
        if (RkStepEntityReference* const reference = entities.data[i].GetPointer()) {
            reference->PrepareWritePRC(context);
        }
    }
}

// Entities are appended without clearing the list first, and those read before a failure stay in
// it.
std::uint32_t RkEntityFilterItem::ReadPRC(RkDeserialization& stream) {
    if (RkFilterItem::ReadPRC(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return PALVEX_TRACE_READ();
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t code = 0;
        if (stream.ReadUnsignedInteger(code) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        // An entry of another type still uses up one of `count` but adds nothing: with a count of
        // 3 and one foreign entry, two references are appended.
        if (code != kEntityReferenceType) {
            if (stream.ReadSchemaForType(code) == 0) {
                return PALVEX_TRACE_READ();
            }
            continue;
        }
        RkgCountedPtr<RkStepEntityReference> reference;
        const bool made = palvex::detail::GuardAllocation(stream, [&] {
            reference = new RkStepEntityReference();
            return true;
        });
        // `made` is tested first because `reference` is still null when the allocation failed.
        if (!made || reference->ReadPRC(stream) == 0) {
            return PALVEX_TRACE_READ();
        }
        // The comma expression drops whatever Append gives and hands the guard the bool it
        // expects.
        if (!palvex::detail::GuardAllocation(stream, [&] { return entities.Append(reference), true; })) {
            return PALVEX_TRACE_READ();
        }
    }
    return 1;
}

void RkFilter::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kFilterType);
    WriteBaseContent(stream);
    stream.WriteBool(active);
    layerItem.WritePRC(stream);
    entityItem.WritePRC(stream);
    // The criteria the published filter lacks travel in the own form.
    palvex::detail::WritePrcUserData(stream, *this, [&](RkSerialization& block) {
        // Colour before type: ReadPRC deserializes them in this same order, so the two must change
        // together.
        colorItem.Serialize(block);
        typeItem.Serialize(block);
    });
}

std::uint32_t RkFilter::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkPRCBase::PrepareWritePRC(context);
    layerItem.PrepareWritePRC(context);
    entityItem.PrepareWritePRC(context);
    // The colour and type items are written in the extension block, so they are prepared in the
    // linked context when there is one; the layer and entity items use the filter's own context.
    RkSerializationWriteContext* const linked = context.GetLinkedContext();
    colorItem.PrepareSerialize(linked != nullptr ? *linked : context);
    typeItem.PrepareSerialize(linked != nullptr ? *linked : context);
    return 0;
}

std::uint32_t RkFilter::ReadPRC(RkDeserialization& stream) {
    std::uint8_t flag = 0;
    if (RkPRCBase::ReadPRC(stream) == 0 || stream.ReadBool(flag) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    active = flag;
    // The schema call must come after both items and before the user data, and it takes the
    // filter's code, not an item's.
    if (layerItem.ReadPRC(stream) == 0 || entityItem.ReadPRC(stream) == 0 ||
        stream.ReadSchemaForType(kFilterType) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // In this mode the extension block goes to ReadBitArray under the user data key, and the
    // colour and type items are not deserialized.
    if (stream.IsBitArrayOnly()) {
        return ReadBitArray(stream, kPrcUserDataKey, this) != 0 ? 1 : PALVEX_READ_DAMAGED(stream);
    }
    // The block is read in the context of the filter itself.
    std::uint32_t bits = 0;
    if (stream.ReadUnsignedInteger(bits) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    // A size of 0 means no block was written: nothing more is read, the colour and type items keep
    // their present state, and the read succeeds.
    if (bits != 0 && (colorItem.Deserialize(stream) == 0 || typeItem.Deserialize(stream) == 0)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}
