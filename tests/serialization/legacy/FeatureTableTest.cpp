/*
 * Checks how a feature table read from an old stream holds its records and how its items move to
 * the entity that owns it. The early tests cover the parts alone: an empty table, record copying,
 * the choice of item lists, the filtering of face indices and the merging of repeated items. The
 * later ones fill the old lists and records, run ConvertOldFeatureTable and look at the entity's
 * lists and at each feature's references. Items are compared by address throughout, so the counted
 * pointers in a test must outlive the raw pointers taken from them.
 */
#include "serialization/legacy/RkFeatureTable.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkSet.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkFeatureTableItems.h"
#include "model/RkGeometricSet.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

// Each call makes a separate object, so two curves differ by address even though nothing else
// tells them apart. The returned pointer holds the only reference, which the exact reference
// counts below rely on.
ItemPtr Curve() { return ItemPtr(new RkCurve()); }

// A B-rep model that says it has five faces.
class FiveFaceModel : public RkBrepModel {
public:
    // Valid face indices are therefore 0 to 4; index 5 is already out of range.
    std::uint32_t FaceCount() const override { return 5; }
};

// Copies the elements into a vector, which compares by value and prints readably when an
// expectation fails. A size of zero gives an empty vector.
std::vector<std::uint32_t> Values(const RkgArray<std::uint32_t>& array) {
    return std::vector<std::uint32_t>(array.data, array.data + array.size);
}

RkgArray<std::uint32_t> Array(std::initializer_list<std::uint32_t> values) {
    RkgArray<std::uint32_t> array;
    for (const std::uint32_t value : values) {
        array.Append(value);
    }
    return array;
}

}  // namespace

TEST(FeatureTable, StartsEmptyForItsEntity) {
    const RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity());
    const RkFeatureTable table(entity.GetPointer());
    EXPECT_EQ(table.Entity, entity.GetPointer());
    EXPECT_EQ(table.ContextObject, nullptr);
    EXPECT_EQ(table.Counter, 0u);
    EXPECT_EQ(table.FeatureMap.GetBlockSize(), 10u);
    EXPECT_EQ(table.FeatureMap.GetCount(), 0u);
    // The sizes are unsigned and cannot cancel each other out, so one sum of zero shows that all
    // five lists are empty.
    EXPECT_EQ(table.OldResultItems.size + table.OldReferenceItems.size + table.ParameterList.size +
                  table.Transformations.size + table.FeatureRecords.size,
              0u);
}

TEST(FeatureTable, RecordsShareTheirObjectsAndCopyTheirIndices) {
    const RkgCountedPtr<RkFeature> feature(new RkFeature());
    const ItemPtr result = Curve();
    const ItemPtr reference = Curve();
    RkgArray<std::uint32_t> indices = Array({4, 2});
    {
        // The inner scope ends the table's life before the last checks, so the counts after it
        // show what the records gave back.
        RkFeatureTable table(nullptr);
        EXPECT_EQ(table.FeatureRecords.Append(FeatureRecord(feature.GetPointer(), indices, result.GetPointer(),
                                                            reference.GetPointer())),
                  0u);
        EXPECT_EQ(table.FeatureRecords.Append(FeatureRecord(feature.GetPointer(), indices, nullptr, nullptr)), 1u);
        // Changing the caller's array after both records exist shows that a record owns its
        // indices: the first one still reads 4, 2 and not 9, 2.
        indices.data[0] = 9;
        const FeatureRecord& first = table.FeatureRecords.data[0];
        EXPECT_EQ(Values(first.Indices), (std::vector<std::uint32_t>{4, 2}));
        EXPECT_EQ(first.Feature.GetPointer(), feature.GetPointer());
        EXPECT_EQ(first.ResultItem.GetPointer(), result.GetPointer());
        EXPECT_EQ(first.ReferenceItem.GetPointer(), reference.GetPointer());
        EXPECT_EQ(table.FeatureRecords.data[1].ResultItem.GetPointer(), nullptr);
        // Three holders: the local pointer and the two records. The result item has only two,
        // because the second record was given null for it.
        EXPECT_EQ(feature->GetReferenceCount(), 3u);
        EXPECT_EQ(result->GetReferenceCount(), 2u);

        FeatureRecord assigned;
        assigned = first;
        // Assignment takes its own share of the objects: the local pointer, the first record and
        // the assigned one make three. The indices are copied instead, so the write to the
        // assigned record leaves the first at 2.
        EXPECT_EQ(reference->GetReferenceCount(), 3u);
        assigned.Indices.data[1] = 7;
        EXPECT_EQ(first.Indices.data[1], 2u);
    }
    // The table releases what its records held.
    EXPECT_EQ(feature->GetReferenceCount(), 1u);
    EXPECT_EQ(result->GetReferenceCount(), 1u);
    EXPECT_EQ(reference->GetReferenceCount(), 1u);
}

// The result list comes from the context set if there is one, then from the entity, then from the
// shared empty row. The reference list follows the same order, but a set counts only when it has
// extra data; a bare set falls through to the entity.
TEST(FeatureTable, ItemListsComeFromTheSetTheEntityOrTheEmptyRows) {
    const RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity());
    const RkgCountedPtr<RkSet> bare(new RkSet());
    const RkgCountedPtr<RkSet> extended(new RkSet());
    extended->SetExtraData(new RkSetExtraData());
    const RkFeatureTable::ItemList* const emptyResults = &palvex::detail::FeatureTableEmptyResultItems();
    const RkFeatureTable::ItemList* const emptyReferences = &palvex::detail::FeatureTableEmptyReferenceItems();
    // The two empty rows must be distinct objects, or a mix-up of results and references would go
    // unnoticed in the cases below.
    ASSERT_NE(emptyResults, emptyReferences);

    const struct {
        const char* name;
        RkOldFeatureBasedEntity* entity;
        RkSet* set;
        const RkFeatureTable::ItemList* results;
        const RkFeatureTable::ItemList* references;
        // True exactly in the rows whose reference list is not the empty one. A bare set alone
        // gives false although it supplies the result list, and no item is added to any list here,
        // so the answer does not depend on contents.
        bool hasItems;
    } cases[] = {
        {"nothing", nullptr, nullptr, emptyResults, emptyReferences, false},
        {"entity", entity.GetPointer(), nullptr, &entity->ResultItems(), &entity->ReferenceItems(), true},
        {"bare set", nullptr, bare.GetPointer(), &bare->Items(), emptyReferences, false},
        {"set with extra data", nullptr, extended.GetPointer(), &extended->Items(),
         &extended->GetExtraData()->ResultItems, true},
        {"bare set and entity", entity.GetPointer(), bare.GetPointer(), &bare->Items(), &entity->ReferenceItems(),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkFeatureTable table(c.entity);
        table.ContextObject = c.set;
        EXPECT_EQ(FeatureTableResultItems(table), c.results);
        EXPECT_EQ(FeatureTableReferenceItems(table), c.references);
        EXPECT_EQ(FeatureTableHasItems(table), c.hasItems);
    }
    EXPECT_EQ(emptyResults->size + emptyReferences->size, 0u);
}

// Indices at or beyond the model's face count are dropped and the rest keep their order: with five
// faces, 1, 7, 3 becomes 1, 3. An item that is no B-rep model keeps none. The item kind is 1000009
// when something is kept and 1000001 when nothing is.
TEST(FeatureTable, FaceIndicesKeepOnlyTheModelsFaces) {
    const ItemPtr model(new FiveFaceModel());
    const ItemPtr curve = Curve();
    const struct {
        const char* name;
        const ItemPtr* item;
        std::initializer_list<std::uint32_t> indices;
        std::vector<std::uint32_t> kept;
        std::uint32_t kind;
    } cases[] = {
        {"faces 1, 7, 3", &model, {1, 7, 3}, {1, 3}, 1000009},
        {"all beyond the model", &model, {5, 9}, {}, 1000001},
        {"last face", &model, {4}, {4}, 1000009},
        {"a curve", &curve, {1}, {}, 1000001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkFeatureReferenceGeometry reference(*c.item);
        // The call returns 0 even when every index is dropped, so the result does not tell whether
        // the reference names faces.
        EXPECT_EQ(SetReferenceFaceIndices(reference, Array(c.indices)), 0u);
        EXPECT_EQ(Values(reference.TopologyReference.Indices()), c.kept);
        EXPECT_EQ(reference.TopologyReference.GetItemKind(), c.kind);
        EXPECT_EQ(reference.IsFaceReference(), !c.kept.empty());
    }
}

TEST(FeatureTable, UniqueItemsListEachItemOnceAndOpenGeometricSets) {
    const ItemPtr a = Curve();
    const ItemPtr b = Curve();
    const ItemPtr c = Curve();
    const ItemPtr d = Curve();
    const ItemPtr known = Curve();
    // The raw pointer is kept only to add curves; the counted pointer on the next line owns the
    // set.
    auto* set = new RkGeometricSet();
    const ItemPtr group(set);
    set->AddCurve(c, false);
    set->AddCurve(d, false);
    set->AddCurve(a, false);

    RkgArray<ItemPtr> items;
    for (const ItemPtr* item : {&a, &b, &a, &group, &known}) {
        items.Append(*item);
    }
    // An empty pointer adds nothing to the unique list but still gets an empty position list, so
    // positions stay parallel to the input.
    items.Append(ItemPtr());
    RkgArray<ItemPtr> unique;
    // The unique list may already hold items. The collector appends after them and finds them
    // again, so the known item keeps position 0.
    unique.Append(known);
    RkgArray<RkgArray<std::uint32_t>> positions;
    CollectUniqueItems(items, unique, positions);

    const std::vector<const RkRepresentationItem*> expected = {known.GetPointer(), a.GetPointer(), b.GetPointer(),
                                                               c.GetPointer(), d.GetPointer()};
    ASSERT_EQ(unique.size, expected.size());
    for (std::uint32_t i = 0; i < unique.size; ++i) {
        EXPECT_EQ(unique.data[i].GetPointer(), expected[i]) << i;
    }
    // One list per input item, naming its places in the unique list. The first curve lands at 1
    // and its repeat gives 1 again; the set opens to its curves at 3 and 4 and to the first curve,
    // already at 1.
    const std::vector<std::vector<std::uint32_t>> lists = {{1}, {2}, {1}, {3, 4, 1}, {0}, {}};
    ASSERT_EQ(positions.size, lists.size());
    for (std::uint32_t i = 0; i < positions.size; ++i) {
        EXPECT_EQ(Values(positions.data[i]), lists[i]) << i;
    }
}

namespace {

// A feature recorded with an old result item and an old reference item.
void Record(RkFeatureTable& table, const RkgCountedPtr<RkFeature>& feature, const ItemPtr& result,
            const ItemPtr& reference, std::initializer_list<std::uint32_t> indices = {}) {
    // An empty item pointer is passed on as null, which leaves the record without that item.
    table.FeatureRecords.Append(
        FeatureRecord(feature.GetPointer(), Array(indices), result.GetPointer(), reference.GetPointer()));
}

// Lists the items behind the references in their stored order. Every entry must hold a reference,
// since it is dereferenced unchecked.
std::vector<const RkRepresentationItem*> Targets(const RkFeature::ReferenceList& references) {
    std::vector<const RkRepresentationItem*> items;
    for (std::uint32_t i = 0; i < references.size; ++i) {
        items.push_back(references.data[i].Get()->Item.GetPointer());
    }
    return items;
}

}  // namespace

TEST(FeatureTable, OldRecordsReferToTheEntitysOwnItems) {
    const RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity());
    const ItemPtr shared = Curve();
    const ItemPtr used = Curve();
    const ItemPtr model(new FiveFaceModel());
    const ItemPtr c1 = Curve();
    const ItemPtr c2 = Curve();
    const ItemPtr c3 = Curve();
    auto* set = new RkGeometricSet();
    const ItemPtr group(set);
    for (const ItemPtr* curve : {&c1, &c2, &c3}) {
        set->AddCurve(*curve, false);
    }
    // Belongs to neither old list, so the record naming it cannot be matched to an item of the
    // entity.
    const ItemPtr stranger = Curve();

    RkFeatureTable table(entity.GetPointer());
    for (const ItemPtr* item : {&shared, &group, &shared, &model}) {
        table.OldResultItems.Append(*item);
    }
    // The shared curve is also a result. Conversion leaves it out of the entity's reference items,
    // which end up with the used curve alone.
    for (const ItemPtr* item : {&used, &shared}) {
        table.OldReferenceItems.Append(*item);
    }
    const RkgCountedPtr<RkFeature> first(new RkFeature());
    const RkgCountedPtr<RkFeature> second(new RkFeature());
    const RkgCountedPtr<RkFeature> pattern(new RkFeature());
    const RkgCountedPtr<RkFeature> faces(new RkFeature());
    const RkgCountedPtr<RkFeature> lost(new RkFeature());
    // A reference the old stream named is replaced, not kept beside.
    ASSERT_EQ(lost->AddResultReference(MakeReferenceGeometry(&stranger)), 0u);
    Record(table, first, shared, used);
    Record(table, second, shared, shared);
    Record(table, pattern, group, ItemPtr());
    Record(table, faces, model, ItemPtr(), {1, 7, 3});
    Record(table, lost, stranger, stranger);

    ASSERT_EQ(ConvertOldFeatureTable(table), 0);

    // Each item once; the set stands for its curves.
    const std::vector<const RkRepresentationItem*> results = {shared.GetPointer(), c1.GetPointer(), c2.GetPointer(),
                                                              c3.GetPointer(), model.GetPointer()};
    ASSERT_EQ(entity->ResultItems().size, results.size());
    for (std::uint32_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(entity->ResultItems().data[i].GetPointer(), results[i]) << i;
    }
    ASSERT_EQ(entity->ReferenceItems().size, 1u);
    EXPECT_EQ(entity->ReferenceItems().data[0].GetPointer(), used.GetPointer());

    const std::vector<const RkRepresentationItem*> sharedOnly = {shared.GetPointer()};
    EXPECT_EQ(Targets(first->ResultReferences), sharedOnly);
    EXPECT_EQ(Targets(second->ResultReferences), sharedOnly);
    EXPECT_EQ(Targets(first->ItemReferences), (std::vector<const RkRepresentationItem*>{used.GetPointer()}));
    // A reference naming a result item refers to the entity's result.
    EXPECT_EQ(Targets(second->ItemReferences), sharedOnly);
    // A single record fans out here: its result item is the set, so the feature gets one reference
    // per curve, in the set's order.
    EXPECT_EQ(Targets(pattern->ResultReferences),
              (std::vector<const RkRepresentationItem*>{c1.GetPointer(), c2.GetPointer(), c3.GetPointer()}));
    ASSERT_EQ(faces->ResultReferences.size, 1u);
    const RkFeatureReferenceGeometry& face = *faces->ResultReferences.data[0].Get();
    // Index 7 is beyond the model's five faces and is dropped during conversion too.
    EXPECT_EQ(Values(face.TopologyReference.Indices()), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(face.TopologyReference.GetItemKind(), 1000009u);
    // An item the old lists never held gives no reference.
    EXPECT_EQ(lost->ResultReferences.size + lost->ItemReferences.size, 0u);
}

// Without an entity there is nowhere to put the items: conversion returns -1, and the feature
// still has one result reference afterwards.
TEST(FeatureTable, ConversionNeedsAnEntity) {
    RkFeatureTable table(nullptr);
    const ItemPtr item = Curve();
    table.OldResultItems.Append(item);
    const RkgCountedPtr<RkFeature> feature(new RkFeature());
    ASSERT_EQ(feature->AddResultReference(MakeReferenceGeometry(&item)), 0u);
    Record(table, feature, item, ItemPtr());
    EXPECT_EQ(ConvertOldFeatureTable(table), -1);
    EXPECT_EQ(feature->ResultReferences.size, 1u);
}
