/*
 * Tells feature serializers which table is current and which result and reference items it stands
 * for, and hands the items of an old table over to its entity. Install swaps the pointer in the
 * write or read context and returns the one it replaced, which the caller has to install again
 * afterwards. The item lookups try the table's context object, then its entity, then a shared
 * empty list, so they never return null. Face indices of a reference are checked against its B-rep
 * model before they are stored.
 */
#include "serialization/native/legacy/RkFeatureTable.h"

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkSet.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkFeatureTableItems.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkSerializationWriteContext.h"

FeatureRecord::FeatureRecord(RkFeature* feature, const RkgArray<std::uint32_t>& indices,
                             RkRepresentationItem* resultItem, RkRepresentationItem* referenceItem)
    : Feature(feature), Indices(indices), ResultItem(resultItem), ReferenceItem(referenceItem) {}

RkFeatureTable::RkFeatureTable(RkOldFeatureBasedEntity* entity) noexcept : Entity(entity) {}

// Does not touch the contexts: a table that is still installed has to be replaced there before it
// is destroyed, or the context keeps a pointer to a dead object.
RkFeatureTable::~RkFeatureTable() { FeatureMap.RemoveAll(); }

RkFeatureTable* RkFeatureTable::Install(RkSerializationWriteContext& context, RkFeatureTable* table) {
    RkFeatureTable* const previous = context.CurrentFeatureTable;
    context.CurrentFeatureTable = table;
    return previous;
}

RkFeatureTable* RkFeatureTable::Install(RkDeserializationContext& context, RkFeatureTable* table) {
    RkFeatureTable* const previous = context.CurrentFeatureTable;
    context.CurrentFeatureTable = table;
    return previous;
}

RkFeatureTable* RkFeatureTable::Current(const RkSerializationWriteContext& context) {
    return context.CurrentFeatureTable;
}

RkFeatureTable* RkFeatureTable::Current(const RkDeserializationContext& context) {
    return context.CurrentFeatureTable;
}

const RkFeatureTable::ItemList* FeatureTableResultItems(const RkFeatureTable& table) {
    if (table.ContextObject != nullptr) {
        return &table.ContextObject->Items();
    }
    if (table.Entity != nullptr) {
        return &table.Entity->ResultItems();
    }
    return &palvex::detail::FeatureTableEmptyResultItems();
}

const RkFeatureTable::ItemList* FeatureTableReferenceItems(const RkFeatureTable& table) {
    // Unlike the result items, these need the context object's extra data, whose ResultItems serve
    // as the references here. Without extra data the entity is asked, even though
    // FeatureTableResultItems would still use the context object.
    if (table.ContextObject != nullptr && table.ContextObject->GetExtraData() != nullptr) {
        return &table.ContextObject->GetExtraData()->ResultItems;
    }
    if (table.Entity != nullptr) {
        return &table.Entity->ReferenceItems();
    }
    return &palvex::detail::FeatureTableEmptyReferenceItems();
}

bool FeatureTableHasItems(const RkFeatureTable& table) {
    // The same condition under which FeatureTableReferenceItems finds a real list. A context
    // object with neither extra data nor an entity beside it gives false, although its result
    // items can be had.
    return (table.ContextObject != nullptr && table.ContextObject->GetExtraData() != nullptr) ||
           table.Entity != nullptr;
}

// The face kind marks the reference as a face reference only when an index is
// left, so a list emptied by the bound keeps the reference a plain one.
std::uint32_t SetReferenceFaceIndices(RkFeatureReferenceGeometry& reference, const RkgArray<std::uint32_t>& indices) {
    // Only a B-rep model has faces to count, so for a missing item or one of another type the
    // reference is left as it was.
    const RkRepresentationItem* const item = reference.Item.GetPointer();
    if (item == nullptr || !item->IsOfType(kRkBrepModelType)) {
        return 0;
    }
    const std::uint32_t faceCount = static_cast<const RkBrepModel*>(item)->FaceCount();
    RkgArray<std::uint32_t> kept;
    kept.Reserve(indices.size);
    for (std::uint32_t i = 0; i < indices.size; ++i) {
        // With 4 faces the indices 0, 3, 4, 9 leave 0 and 3. Order and duplicates are kept.
        if (indices.data[i] < faceCount) {
            kept.Append(indices.data[i]);
        }
    }
    reference.TopologyReference.Indices() = kept;
    if (kept.size != 0) {
        reference.TopologyReference.SetItemKind(kRkFaceType);
    }
    return 0;
}

std::int32_t ConvertOldFeatureTable(RkFeatureTable& table) {
    RkOldFeatureBasedEntity* const entity = table.Entity;
    // Without an entity there is nowhere to put the items: -1, and nothing is changed.
    if (entity == nullptr) {
        return -1;
    }
    RkFeatureTable::ItemList uniqueResults;
    RkgArray<RkgArray<std::uint32_t>> resultPositions;
    // The entity receives the list that CollectUniqueItems builds, not the old list itself.
    // Results go in first, then the references in the same way.
    CollectUniqueItems(table.OldResultItems, uniqueResults, resultPositions);
    for (std::uint32_t i = 0; i < uniqueResults.size; ++i) {
        entity->AddResultItem(uniqueResults.data[i], nullptr);
    }
    RkFeatureTable::ItemList uniqueReferences;
    RkgArray<RkgArray<std::uint32_t>> referencePositions;
    CollectUniqueItems(table.OldReferenceItems, uniqueReferences, referencePositions);
    for (std::uint32_t i = 0; i < uniqueReferences.size; ++i) {
        entity->AddReferenceItem(uniqueReferences.data[i], nullptr);
    }
    return 0;
}
