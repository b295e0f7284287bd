/*
 * Keeps the state that lets features in a stream name items by position, and turns the item lists
 * of old streams into references on an entity. A table is installed on a read or write context and
 * found again through it; the replaced table is handed back so that nested owners can restore it.
 * Position queries go to the set's lists if there is a set, else to the entity's. Conversion runs
 * after reading: the old items enter the entity first, and only then are the recorded features
 * pointed at the entity's items, because the second step needs the indices the first one got.
 */
#include "serialization/legacy/RkFeatureTable.h"

#include <unordered_map>

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkSet.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkFeatureTableItems.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerializationWriteContext.h"

FeatureRecord::FeatureRecord(RkFeature* feature, const RkgArray<std::uint32_t>& indices,
                             RkRepresentationItem* resultItem, RkRepresentationItem* referenceItem)
    : Feature(feature), Indices(indices), ResultItem(resultItem), ReferenceItem(referenceItem) {}

RkFeatureTable::RkFeatureTable(RkOldFeatureBasedEntity* entity) noexcept : Entity(entity) {}

// The body runs before any member is destroyed, so the map lets go of its raw feature addresses
// while ReadFeatures still holds the features.
RkFeatureTable::~RkFeatureTable() { FeatureMap.RemoveAll(); }

namespace {

using PositionMap = std::unordered_map<const RkRepresentationItem*, std::int32_t>;

// The map is built from `list` on the first call and `list` is ignored afterwards, so an item
// added later would not be found. `emplace` leaves an existing key alone, which makes the position
// the first one: for A, B, A the answers are 0 for A and 1 for B.
std::int32_t PositionOf(std::unique_ptr<PositionMap>& map, const RkFeatureTable::ItemList& list,
                        const RkRepresentationItem* item) {
    if (!map) {
        map = std::make_unique<PositionMap>();
        map->reserve(list.size);
        for (std::uint32_t i = 0; i < list.size; ++i) {
            map->emplace(list.data[i].GetPointer(), static_cast<std::int32_t>(i));
        }
    }
    // A null item is absent by rule, even if the list holds a null entry that became a key.
    const auto found = item != nullptr ? map->find(item) : map->end();
    return found != map->end() ? found->second : -1;
}

}  // namespace

// The first query fixes which list the positions count in, so ContextObject and Entity have to be
// set before it.
std::int32_t RkFeatureTable::ResultItemPosition(const RkRepresentationItem* item) {
    return PositionOf(resultPositions, *FeatureTableResultItems(*this), item);
}

std::int32_t RkFeatureTable::ReferenceItemPosition(const RkRepresentationItem* item) {
    return PositionOf(referencePositions, *FeatureTableReferenceItems(*this), item);
}

// Only the pointer is stored. Whoever installs a table must put the previous one back before its
// own is destroyed, as FeatureTableScope does in its destructor.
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

// A set takes precedence over an entity, and here it needs no extra data. A set without extra data
// and without an entity therefore has its items as results but the empty list as references.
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
    if (table.ContextObject != nullptr && table.ContextObject->GetExtraData() != nullptr) {
        return &table.ContextObject->GetExtraData()->ResultItems;
    }
    if (table.Entity != nullptr) {
        return &table.Entity->ReferenceItems();
    }
    return &palvex::detail::FeatureTableEmptyReferenceItems();
}

// True exactly when FeatureTableReferenceItems does not fall back to the empty list. It says
// nothing about the lists' sizes: an entity with no items still answers true.
bool FeatureTableHasItems(const RkFeatureTable& table) {
    return (table.ContextObject != nullptr && table.ContextObject->GetExtraData() != nullptr) ||
           table.Entity != nullptr;
}

// The face kind marks the reference as a face reference only when an index is
// left, so a list emptied by the bound keeps the reference a plain one.
std::uint32_t SetReferenceFaceIndices(RkFeatureReferenceGeometry& reference, const RkgArray<std::uint32_t>& indices) {
    const RkRepresentationItem* const item = reference.Item.GetPointer();
    if (item == nullptr || !item->IsOfType(kRkBrepModelType)) {
        return 0;
    }
    // The cast relies on the type test above; the face count is the exclusive upper bound for the
    // indices.
    const std::uint32_t faceCount = static_cast<const RkBrepModel*>(item)->FaceCount();
    RkgArray<std::uint32_t> kept;
    kept.Reserve(indices.size);
    for (std::uint32_t i = 0; i < indices.size; ++i) {
        // With 6 faces, the indices 2, 6, 5 leave 2, 5: order and duplicates stay, and 6 is one
        // past the last face.
        if (indices.data[i] < faceCount) {
            kept.Append(indices.data[i]);
        }
    }
    // Replaces whatever indices the reference had, also when nothing was kept.
    reference.TopologyReference.Indices() = kept;
    if (kept.size != 0) {
        reference.TopologyReference.SetItemKind(kRkFaceType);
    }
    return 0;
}

namespace {

using ItemList = RkFeatureTable::ItemList;

// The first position of every item of a list, by identity.
std::unordered_map<const RkRepresentationItem*, std::uint32_t> FirstPositions(const ItemList& items) {
    std::unordered_map<const RkRepresentationItem*, std::uint32_t> first;
    first.reserve(items.size);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        first.emplace(items.data[i].GetPointer(), i);
    }
    return first;
}

// What an old list names at position p: the entity's items behind the unique
// positions of `positions[p]`, through the index the entity gave each unique
// item (`indices`) and, for references, the list it gave it in.
struct NamedItems {
    // These are references to locals of ConvertOldFeatureTable, so an instance must not outlive
    // that call. `inReferences` is null for results, which all lie in the entity's result list.
    const std::unordered_map<const RkRepresentationItem*, std::uint32_t>& first;
    const RkgArray<RkgArray<std::uint32_t>>& positions;
    const RkgArray<std::uint32_t>& indices;
    const RkgArray<std::uint8_t>* inReferences;

    ItemList Of(const RkRepresentationItem* item, const RkOldFeatureBasedEntity& entity) const {
        ItemList named;
        // Say the item first stands at old position 2, positions[2] is {0, 3} and `indices` is {4,
        // 1, 5, 7}: the entity's items 4 and 7 are named, in that order. An item not in the old
        // list names nothing.
        const auto found = first.find(item);
        if (found == first.end() || found->second >= positions.size) {
            return named;
        }
        const RkgArray<std::uint32_t>& unique = positions.data[found->second];
        for (std::uint32_t k = 0; k < unique.size; ++k) {
            const std::uint32_t q = unique.data[k];
            if (q >= indices.size) {
                continue;
            }
            // `inReferences` is filled in step with `indices`, so the bound just checked for q
            // covers it too.
            const bool fromReferences = inReferences != nullptr && inReferences->data[q] != 0;
            const ItemList& list = fromReferences ? entity.ReferenceItems() : entity.ResultItems();
            // An index outside the list is skipped without an error; with 6 items in the example
            // above, only item 4 would be left.
            if (const std::uint32_t j = indices.data[q]; j < list.size) {
                named.Append(list.data[j]);
            }
        }
        return named;
    }
};

bool Refers(const RkFeature::ReferenceList& references, const RkRepresentationItem* item) {
    for (std::uint32_t i = 0; i < references.size; ++i) {
        const RkFeatureReferenceGeometry* const reference = references.data[i].Get();
        if (reference != nullptr && reference->Item.GetPointer() == item) {
            return true;
        }
    }
    return false;
}

// A new reference to the item handed to `add`; one the feature refuses, or
// that it holds for the item already, is destroyed here.
template <class Add>
void AddReference(const RkFeature::ReferenceList& references, RkFeatureReferenceGeometry* reference, Add add) {
    if (reference == nullptr) {
        return;
    }
    // `references` is the feature's own list, so it already shows what earlier calls added, and an
    // item named twice gets one reference. The feature keeps the reference unless `add` answers
    // 0xFFFFFFFF.
    if (Refers(references, reference->Item.GetPointer()) || add(reference) == 0xFFFFFFFF) {
        delete reference;
    }
}

}  // namespace

std::int32_t ConvertOldFeatureTable(RkFeatureTable& table) {
    RkOldFeatureBasedEntity* const entity = table.Entity;
    if (entity == nullptr) {
        return -1;
    }
    ItemList uniqueResults;
    RkgArray<RkgArray<std::uint32_t>> resultPositions;
    // `resultPositions` has an entry for an old position, listing positions in `uniqueResults`;
    // one old item may stand for several unique ones.
    CollectUniqueItems(table.OldResultItems, uniqueResults, resultPositions);
    RkgArray<std::uint32_t> resultIndices;
    resultIndices.Reserve(uniqueResults.size);
    for (std::uint32_t i = 0; i < uniqueResults.size; ++i) {
        // The answer is appended whatever it is, which keeps `resultIndices` parallel to
        // `uniqueResults`; NamedItems::Of sorts out indices beyond the list.
        resultIndices.Append(entity->AddResultItem(uniqueResults.data[i], nullptr));
    }
    ItemList uniqueReferences;
    RkgArray<RkgArray<std::uint32_t>> referencePositions;
    CollectUniqueItems(table.OldReferenceItems, uniqueReferences, referencePositions);
    RkgArray<std::uint32_t> referenceIndices;
    RkgArray<std::uint8_t> inReferences;
    referenceIndices.Reserve(uniqueReferences.size);
    inReferences.Reserve(uniqueReferences.size);
    for (std::uint32_t i = 0; i < uniqueReferences.size; ++i) {
        // Set to 1 anew for each item and read back after the call: nonzero means the index counts
        // in the entity's reference items, 0 in its result items.
        std::uint8_t flag = 1;
        referenceIndices.Append(entity->AddReferenceItem(uniqueReferences.data[i], &flag));
        inReferences.Append(flag);
    }

    const auto firstResults = FirstPositions(table.OldResultItems);
    const auto firstReferences = FirstPositions(table.OldReferenceItems);
    const NamedItems results{firstResults, resultPositions, resultIndices, nullptr};
    const NamedItems references{firstReferences, referencePositions, referenceIndices, &inReferences};
    for (std::uint32_t r = 0; r < table.FeatureRecords.size; ++r) {
        const FeatureRecord& record = table.FeatureRecords.data[r];
        RkFeature* const feature = record.Feature.GetPointer();
        if (feature == nullptr) {
            continue;
        }
        if (record.ResultItem) {
            const ItemList named = results.Of(record.ResultItem.GetPointer(), *entity);
            // Cleared even when `named` is empty. A record without a result item leaves the
            // feature's result references alone.
            feature->ResultReferences.Clear();
            for (std::uint32_t i = 0; i < named.size; ++i) {
                RkFeatureReferenceGeometry* const reference = MakeReferenceGeometry(&named.data[i]);
                std::uint8_t solid = 0;
                // `solid` is filled by the call to its left, so the order of the tests matters.
                // The face indices must be set before AddReference, which may delete the
                // reference.
                if (reference != nullptr && IsAcceptedResultItem(&named.data[i], solid) && solid != 0) {
                    SetReferenceFaceIndices(*reference, record.Indices);
                }
                AddReference(feature->ResultReferences, reference,
                             [&](RkFeatureReferenceGeometry* made) { return feature->AddResultReference(made); });
            }
        }
        if (record.ReferenceItem) {
            // The recorded indices belong to the result item and are not applied here.
            const ItemList named = references.Of(record.ReferenceItem.GetPointer(), *entity);
            feature->ItemReferences.Clear();
            for (std::uint32_t i = 0; i < named.size; ++i) {
                AddReference(feature->ItemReferences, MakeReferenceGeometry(&named.data[i]),
                             [&](RkFeatureReferenceGeometry* made) { return feature->AddItemReference(made); });
            }
        }
    }
    return 0;
}
