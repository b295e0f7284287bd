// The native record of a feature-based entity: the item content, its result
// and reference items and its feature parameters, all travelling inside a
// feature table of the entity so that features and parameters can name
// shared objects and the entity's items by index.

#include <cstdint>

#include "base/RkTypeIds.h"
#include "geometry/features/RkFeatureParameter.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkTypedRecord.h"
#include "serialization/legacy/CsgMemberStreaming.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "serialization/legacy/RkFeatureTable.h"
#include "serialization/legacy/RkLegacySolidStreaming.h"

namespace {

// From this version every reference item is written in full; below it one
// that is also a result item is written as its result index.
constexpr std::uint32_t kFullReferenceItemsVersion = 3279;
// From this version the items are the entity's own lists; below it they are
// the table's old lists, converted once the entity is read.
constexpr std::uint32_t kEntityItemListsVersion = 4015;
// Every record holds at least a type id.
constexpr std::uint32_t kRecordBits = 1;

void WriteItem(RkSerialization& stream, RkRepresentationItem* item) {
    const WriteScaleGuard scale(&stream, item);
    item->Serialize(stream);
}

void PrepareItems(RkSerializationWriteContext& context, const RkOldFeatureBasedEntity::ItemList& items) {
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (RkRepresentationItem* const item = items.data[i].GetPointer(); item != nullptr) {
            const WriteScaleGuard scale(&context, item);
            item->PrepareSerialize(context);
        }
    }
}

// A full record that must be a representation item.
std::uint32_t ReadItem(RkDeserialization& stream, RkgCountedPtr<RkRepresentationItem>& out) {
    return palvex::detail::ReadMember(stream, palvex::detail::CsgMemberFactory::kObject, kRkRepresentationItemType,
                                      out);
}

// A checked count, then that many items appended to `list`; the list grows
// with the items that arrive, never with the count alone.
std::uint32_t ReadItems(RkDeserialization& stream, RkOldFeatureBasedEntity::ItemList& list, bool counted) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kRecordBits, count)) {
        return ReportReadFailure(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkRepresentationItem> item;
        if (ReadItem(stream, item) == 0) {
            palvex::detail::ListElementFailed(stream);
            return 0;
        }
        if (!palvex::detail::GuardAllocation(stream, [&] {
                list.Append(item);
                return true;
            })) {
            return 0;
        }
        if (counted) {
            CountReadEntityForStatistics(stream, item.GetPointer(), 0);
        }
    }
    return 1;
}

// Old reference items: below 3279 a flag, then either an index into the old
// result items or the item in full; from 3279 every item in full, as the
// writer writes them.
std::uint32_t ReadOldReferenceItems(RkDeserialization& stream, RkFeatureTable& table) {
    if (stream.GetVersion() >= kFullReferenceItemsVersion) {
        return ReadItems(stream, table.OldReferenceItems, false);
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kRecordBits, count)) {
        return ReportReadFailure(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t inFull = 0;
        if (stream.ReadBoolean(inFull) == 0) {
            return ReportReadFailure(stream);
        }
        RkgCountedPtr<RkRepresentationItem> item;
        if (inFull != 0) {
            if (ReadItem(stream, item) == 0) {
                return 0;
            }
        } else {
            std::int32_t index = 0;
            if (stream.ReadInteger(index) == 0) {
                return ReportReadFailure(stream);
            }
            // An index naming no result item read is damage, not a raise.
            if (index < 0 || static_cast<std::uint32_t>(index) >= table.OldResultItems.size) {
                return ReportReadFailure(stream);
            }
            item = table.OldResultItems.data[index];
        }
        if (!palvex::detail::GuardAllocation(stream, [&] {
                table.OldReferenceItems.Append(item);
                return true;
            })) {
            return 0;
        }
    }
    return 1;
}

}  // namespace

void RkOldFeatureBasedEntity::PrepareSerialize(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareSerialize(context);
    PrepareItems(context, resultItems);
    PrepareItems(context, referenceItems);
    // Each tree through the context's walk: every node depth first, rings
    // cut, and the items the features name registered for the older layout.
    for (std::uint32_t i = 0; i < featureParameters.size; ++i) {
        const RkFeatureParameter* const parameter = featureParameters.data[i].Get();
        std::uint32_t count = 0;
        const RkgCountedPtr<RkFeature>* const features = parameter != nullptr ? parameter->GetFeatures(count) : nullptr;
        for (std::uint32_t f = 0; f < count; ++f) {
            context.PrepareFeature(features[f].GetPointer());
        }
    }
}

RK_DEFINE_TYPED_SERIALIZE(RkOldFeatureBasedEntity, kRkOldFeatureBasedEntityType)

std::uint32_t RkOldFeatureBasedEntity::SerializeData(RkSerialization& stream) {
    SerializeItemData(stream);
    RkFeatureTable table(this);
    RkFeatureTable* const previous = GetFeatureWriteTable(stream);
    SetFeatureWriteTable(stream, &table);

    stream.WriteUnsignedInteger(resultItems.size);
    for (std::uint32_t i = 0; i < resultItems.size; ++i) {
        WriteItem(stream, resultItems.data[i].Get());
    }
    stream.WriteUnsignedInteger(referenceItems.size);
    const bool inFull = stream.GetVersion() >= kFullReferenceItemsVersion;
    for (std::uint32_t i = 0; i < referenceItems.size; ++i) {
        const std::int32_t result = inFull ? -1 : resultItems.Find(referenceItems.data[i]);
        if (result >= 0) {
            stream.WriteBoolean(0);
            stream.WriteInteger(result);
            continue;
        }
        if (!inFull) {
            stream.WriteBoolean(1);
        }
        WriteItem(stream, referenceItems.data[i].Get());
    }
    // The reader reads every parameter with its headers, so they are
    // written at every version.
    stream.WriteUnsignedInteger(featureParameters.size);
    for (std::uint32_t i = 0; i < featureParameters.size; ++i) {
        featureParameters.data[i].Get()->SerializeForm(stream, true);
    }

    SetFeatureWriteTable(stream, previous);
    return 1;
}

std::uint32_t RkOldFeatureBasedEntity::Deserialize(RkDeserialization& stream) {
    if (RkRepresentationItem::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    RkFeatureTable table(this);
    const FeatureReadTableScope scope(stream, &table);
    const bool oldLists = stream.GetVersion() < kEntityItemListsVersion;
    if (oldLists) {
        if (ReadItems(stream, table.OldResultItems, false) == 0 || ReadOldReferenceItems(stream, table) == 0) {
            return 0;
        }
    } else if (ReadItems(stream, resultItems, true) == 0 || ReadItems(stream, referenceItems, false) == 0) {
        return 0;
    }

    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kRecordBits, count)) {
        return ReportReadFailure(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkFeatureParameter* parameter = nullptr;
        const std::uint32_t read = ReadFeatureParameter(stream, parameter);
        if (read == 0 || parameter == nullptr) {
            // Whatever the factory made is ours at once.
            delete parameter;
            palvex::detail::ListElementFailed(stream);
            return read == 0 ? 0 : ReportReadFailure(stream);
        }
        // The table names the entity's stored parameter, which outlives the
        // object read when the entity keeps a copy.
        const std::int32_t listed = table.ParameterList.Find(parameter);
        const std::uint32_t index = AddFeature(parameter);
        if (index == 0xFFFFFFFF) {
            delete parameter;
            return ReportReadFailure(stream);
        }
        if (listed >= 0) {
            table.ParameterList.data[listed] = featureParameters.data[index].Get();
        }
    }
    if (oldLists) {
        ConvertOldFeatureTable(table);
    }
    return 1;
}
