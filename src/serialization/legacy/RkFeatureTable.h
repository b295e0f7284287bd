#pragma once
// The record a stream carries while a feature-based entity, or a set made
// from one, is written or read: features written once are named afterwards
// by index, copy parameters name their source and transformation by index,
// and references name the owner's items by position. It lives on the stack
// of the entity's (or the set's) writer or reader.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "base/util/RkMapPtrToPtr.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkFeature.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserializationContext;
class RkFeatureParameter;
class RkFeatureReferenceGeometry;
class RkOldFeatureBasedEntity;
class RkSerializationWriteContext;
class RkSet;

// One feature of a stream older than 4015 that named an old result or
// reference item; resolved once the whole entity is read. Copies share the
// three objects and copy the index list; the members are released in reverse
// order.
struct PALVEX_API FeatureRecord {
    FeatureRecord() noexcept = default;
    FeatureRecord(RkFeature* feature, const RkgArray<std::uint32_t>& indices, RkRepresentationItem* resultItem,
                  RkRepresentationItem* referenceItem);

    RkgCountedPtr<RkFeature> Feature;
    // The identifiers read with the reference: face indices for B-rep models.
    RkgArray<std::uint32_t> Indices;
    RkgCountedPtr<RkRepresentationItem> ResultItem;
    RkgCountedPtr<RkRepresentationItem> ReferenceItem;
};

class PALVEX_API RkFeatureTable {
public:
    using ItemList = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

    // Empty lists, no context object, the feature map with blocks of 10,
    // counter 0.
    explicit RkFeatureTable(RkOldFeatureBasedEntity* entity) noexcept;
    RkFeatureTable(const RkFeatureTable&) = delete;
    RkFeatureTable& operator=(const RkFeatureTable&) = delete;
    ~RkFeatureTable();

    // Makes `table` (null allowed) the context's current table and answers
    // the one it replaces.
    static RkFeatureTable* Install(RkSerializationWriteContext& context, RkFeatureTable* table);
    static RkFeatureTable* Install(RkDeserializationContext& context, RkFeatureTable* table);
    // The context's current table; null when none.
    static RkFeatureTable* Current(const RkSerializationWriteContext& context);
    static RkFeatureTable* Current(const RkDeserializationContext& context);

    // Items of a stream older than 4015, in stream order, before their
    // conversion into the entity's lists.
    ItemList OldResultItems;
    ItemList OldReferenceItems;
    // The set whose PRC writer or reader made the table; null for an
    // entity's own table.
    RkSet* ContextObject = nullptr;
    RkOldFeatureBasedEntity* Entity;
    // Writer: feature address -> index + 1. Reader: index + 1 -> feature.
    RkMapPtrToPtr FeatureMap{10};
    // Parameters in write or read order, not counted: a copy parameter names
    // its source by an index into it.
    RkgArray<RkFeatureParameter*> ParameterList;
    // Transformations of copy parameters, each once.
    RkgArray<RkgCountedPtr<RkCartesianTransformation3d>> Transformations;
    // Features written in full so far: the next one's index.
    std::uint32_t Counter = 0;
    RkgArray<FeatureRecord> FeatureRecords;
    // Writer: the first position of the item among FeatureTableResultItems
    // and FeatureTableReferenceItems, -1 when absent; one map per list, made
    // on first use (the lists do not change while the table lives).
    std::int32_t ResultItemPosition(const RkRepresentationItem* item);
    std::int32_t ReferenceItemPosition(const RkRepresentationItem* item);

    // Reader: each feature entered in FeatureMap, held while the table lives
    // so that no index names a feature already gone.
    RkgArray<RkgCountedPtr<RkFeature>> ReadFeatures;

private:
    std::unique_ptr<std::unordered_map<const RkRepresentationItem*, std::int32_t>> resultPositions;
    std::unique_ptr<std::unordered_map<const RkRepresentationItem*, std::int32_t>> referencePositions;
};

// The items a table names by position: a set's items and its extra data's
// items, else the entity's result and reference items, else an empty list
// that lives as long as the library.
PALVEX_API const RkFeatureTable::ItemList* FeatureTableResultItems(const RkFeatureTable& table);
PALVEX_API const RkFeatureTable::ItemList* FeatureTableReferenceItems(const RkFeatureTable& table);
// Whether the table has both lists to name items by: an entity, or a set
// with extra data.
PALVEX_API bool FeatureTableHasItems(const RkFeatureTable& table);
// For a reference to a B-rep model: its topology reference takes the indices
// below the model's face count and, when any is left, the face kind. Other
// items: nothing. 0.
PALVEX_API std::uint32_t SetReferenceFaceIndices(RkFeatureReferenceGeometry& reference,
                                                 const RkgArray<std::uint32_t>& indices);
// The last step of reading an entity of a stream older than 4015: the old
// items enter the entity once each (a geometric set named as a result by its
// members), then every recorded feature refers to the entity's own items in
// the order they were named. 0, or -1 (nothing changed) without entity.
PALVEX_API std::int32_t ConvertOldFeatureTable(RkFeatureTable& table);

namespace palvex::detail {

// Rows 4 and 5 of the load-time globals: the lists of a table that has no
// items. Never filled.
PALVEX_API const RkFeatureTable::ItemList& FeatureTableEmptyResultItems() noexcept;
PALVEX_API const RkFeatureTable::ItemList& FeatureTableEmptyReferenceItems() noexcept;

// The table of a set installed on a context while the guard lives; the one
// it replaced comes back on every path out.
template <class Context>
class FeatureTableScope {
public:
    FeatureTableScope(Context& context, RkSet* set)
        : table(nullptr), context(context), previous(RkFeatureTable::Install(context, &table)) {
        table.ContextObject = set;
    }
    FeatureTableScope(const FeatureTableScope&) = delete;
    FeatureTableScope& operator=(const FeatureTableScope&) = delete;
    ~FeatureTableScope() { RkFeatureTable::Install(context, previous); }

private:
    RkFeatureTable table;
    Context& context;
    RkFeatureTable* previous;
};

}  // namespace palvex::detail
