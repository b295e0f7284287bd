// The feature-based entity in memory: membership of parameters and items,
// geometry answered from the result items, removal of an item with the sets
// it empties, the three copy depths with every reference re-pointed, the
// result item, the wrapping of a part's item, and the feature-based solid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkSet.h"
#include "geometry/RkSetExtraData.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkBrepExtractParameters.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "legacy/RkOldFeatureBasedSolid.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "model/RkFeatureBasedEntityItems.h"
#include "model/RkGeometricSet.h"
#include "model/RkPartDefinition.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/RkProductTessellation.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using FeaturePtr = RkgCountedPtr<RkFeature>;
using EntityPtr = RkgCountedPtr<RkOldFeatureBasedEntity>;

// The answer of the adding and removing calls when they refuse. Success is an index or 0, and 0 is
// a valid index, so the tests compare with this value instead of testing for nonzero. The `Find`
// calls are signed and answer -1 instead.
constexpr std::uint32_t kAbsent = 0xFFFFFFFF;

// A point whose box, poly item and graphics answers the test chooses, and
// which notes the chord height and box it was asked with.
class ProbePoint : public RkPoint {
public:
    // Without arguments the probe has no box, counts as empty and reports status 0, which is the
    // case of a result item without geometry.
    ProbePoint() = default;
    ProbePoint(const Box3& box, std::uint32_t status) : box(box), hasBox(true), status(status) {}
    ProbePoint(const ProbePoint& other) = default;

    // Without a box the output array is left untouched and `kAbsent` is answered. The entity has
    // its own answer for this, 200, so a test can tell whose status it got.
    std::uint32_t ComputeBoundingBox(double out[6], std::uint8_t /*flag*/) override {
        if (!hasBox) {
            return kAbsent;
        }
        // Minimum corner first, then maximum: the box from (2, 3, 4) to (3, 4, 5) is written as 2,
        // 3, 4, 3, 4, 5.
        const double values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
        std::copy(values, values + 6, out);
        return 0;
    }
    std::uint32_t MakePolyItem(std::uint8_t /*force*/, RkProductTessellation& tessellation,
                               std::uint8_t* /*unused*/) override {
        // Noted during the call because the entity puts the caller's record back before it
        // returns; afterwards the values the item worked with could no longer be read.
        seenChord = tessellation.Record().ChordHeight;
        seenBox = tessellation.Record().ModelBox;
        return status;
    }
    std::uint32_t ComputeGraphics(RkGraphicsRequest& request) override {
        // The chord alone is noted here: a graphics request keeps the entity's box after the call,
        // so a test can read that from the request itself.
        seenChord = request.ChordHeight;
        return status;
    }
    bool IsEmpty() const override { return !hasBox; }
    RkRepresentationItem* Clone() const override { return new ProbePoint(*this); }

    Box3 box;
    bool hasBox = false;
    std::uint32_t status = 0;
    // No chord height used in the tests is negative, so -1 left here means the probe was never
    // asked.
    double seenChord = -1.0;
    Box3 seenBox;
};

// Every call makes a new object. The tests compare items by address, so two curves from here
// always count as different items.
ItemPtr Curve() { return ItemPtr(new RkCurve()); }
ItemPtr Point() { return ItemPtr(new RkPoint(Point3(1, 2, 3))); }

// The axes are the unit axes, so just the origin moves. The object is returned without a holder;
// the caller has to store it in one.
RkCartesianTransformation3d* Translation(double x, double y, double z) {
    RkgAxis2Placement frame;
    frame.SetFrame(Point3{x, y, z}, Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1});
    return new RkCartesianTransformation3d(frame, false, 1.0);
}

// A feature with a result reference to `result` and, when given, an item
// reference to `used`.
FeaturePtr FeatureOn(const ItemPtr& result, const ItemPtr* used = nullptr) {
    FeaturePtr feature(new RkFeature());
    EXPECT_NE(feature->AddResultReference(new RkFeatureReferenceGeometry(result)), kAbsent);
    if (used != nullptr) {
        EXPECT_NE(feature->AddItemReference(new RkFeatureReferenceGeometry(*used)), kAbsent);
    }
    return feature;
}

// The entity's stored parameter for a single parameter over `feature`.
RkFeatureParameter* AddSingle(RkOldFeatureBasedEntity& entity, const FeaturePtr& feature, std::uint64_t data = 0) {
    // The parameter made here is handed over and destroyed by `AddFeature`. The returned pointer
    // is therefore looked up in the entity's list, and it is the address a copy parameter has to
    // name as its source.
    auto* parameter = new RkFeatureParameterSingle(data);
    parameter->Feature = feature;
    const std::uint32_t index = entity.AddFeature(parameter);
    EXPECT_NE(index, kAbsent);
    return index != kAbsent ? entity.FeatureParameters().data[index].Get() : nullptr;
}

RkFeatureParameterCopy* AddCopy(RkOldFeatureBasedEntity& entity, RkFeatureParameter* source) {
    auto* parameter = new RkFeatureParameterCopy();
    // `source` must be a parameter the entity stores, as `AddSingle` returns it: the copy
    // parameter keeps the address, and its features are reached through it.
    parameter->Source = source;
    parameter->Transformation = Translation(10, 0, 0);
    const std::uint32_t index = entity.AddFeature(parameter);
    EXPECT_NE(index, kAbsent);
    return static_cast<RkFeatureParameterCopy*>(entity.FeatureParameters().data[index].Get());
}

// Gives the first feature, or null when there is none. For a copy parameter the features come from
// its source, so a copy and its source answer the same feature.
RkFeature* FeatureOf(const RkFeatureParameter* parameter) {
    std::uint32_t count = 0;
    const FeaturePtr* features = parameter->GetFeatures(count);
    return count != 0 ? features[0].GetPointer() : nullptr;
}

// Owners are plain addresses. Returning them as a vector lets a test compare the number, the
// identity and the order of the owners in one step.
std::vector<void*> OwnersOf(const RkFeature& feature) {
    return std::vector<void*>(feature.Owners.data, feature.Owners.data + feature.Owners.size);
}

const RkRepresentationItem* ResultOf(const RkFeature& feature) {
    return feature.ResultReferences.size != 0 ? feature.ResultReferences.data[0]->Item.GetPointer() : nullptr;
}

// ---------------------------------------------------------------------------
// Membership

TEST(FeatureBasedEntity, AddFeatureTakesOverOnlyAnUnsharedParameter) {
    const EntityPtr entity(new RkOldFeatureBasedEntity);
    const FeaturePtr feature(new RkFeature());

    // The counted pointer already holds this parameter, which makes its count 1. That is what the
    // entity refuses, since it would destroy an object somebody else still uses.
    RkgCountedPtr<RkFeatureParameter> shared(new RkFeatureParameterSingle(5));
    static_cast<RkFeatureParameterSingle&>(*shared).Feature = feature;
    EXPECT_EQ(entity->AddFeature(shared.GetPointer()), kAbsent);
    EXPECT_EQ(shared->GetReferenceCount(), 1u) << "left alive with its holder";
    EXPECT_EQ(entity->AddFeature(nullptr), kAbsent);
    EXPECT_EQ(entity->FeatureParameters().size, 0u);
    EXPECT_TRUE(feature->Owners.size == 0) << "a refused parameter registers nothing";

    // The given object is destroyed (LeakSanitizer and ASan see to the
    // rest); the entity holds an equal copy registered with it.
    auto* given = new RkFeatureParameterSingle(5);
    given->Feature = feature;
    ASSERT_EQ(entity->AddFeature(given), 0u);
    const RkFeatureParameter* held = entity->FeatureParameters().data[0].Get();
    EXPECT_TRUE(held->IsEqual(*shared));
    // An owned object carries the count with all bits set instead of a number of holders.
    EXPECT_EQ(held->GetReferenceCount(), 0xFFFFFFFFu) << "owned by the entity alone";
    EXPECT_EQ(OwnersOf(*feature), std::vector<void*>{entity.GetPointer()});
    // The array parameter has no feature and is unequal to the single one, so it is the element
    // that must survive the removal below.
    auto* second = new RkFeatureParameterArray(9);
    EXPECT_EQ(entity->AddFeature(second), 1u) << "the index of the new element";

    // RemoveFeature goes by equality and leaves the feature's owners.
    EXPECT_EQ(entity->RemoveFeature(shared.GetPointer()), 0u);
    EXPECT_EQ(entity->FeatureParameters().size, 1u);
    EXPECT_TRUE(feature->Owners.size == 0);
    EXPECT_EQ(entity->RemoveFeature(shared.GetPointer()), kAbsent);
    EXPECT_EQ(entity->RemoveFeature(nullptr), kAbsent);
}

TEST(FeatureBasedEntity, ItemsAreInOneListOnly) {
    // Short lists are searched in place, long ones through the map: both
    // must give the same answers.
    for (const std::uint32_t padding : {0u, 40u}) {
        // The padding fills both lists to the same length, so the next free index is `padding` in
        // each. With 40, the item added first lands at 40 and the moved one at 41.
        const EntityPtr entity(new RkOldFeatureBasedEntity);
        std::vector<ItemPtr> items;
        for (std::uint32_t i = 0; i < padding; ++i) {
            items.push_back(Curve());
            ASSERT_EQ(entity->AddResultItem(items.back(), nullptr), i);
            ASSERT_EQ(entity->AddReferenceItem(Curve(), nullptr), i);
        }
        const ItemPtr result = Point();
        const ItemPtr referenced = Curve();
        std::uint32_t former = 0;
        EXPECT_EQ(entity->AddResultItem(result, &former), padding);
        EXPECT_EQ(former, kAbsent);
        // Adding an item that is already a result changes nothing and answers the index it has.
        EXPECT_EQ(entity->AddResultItem(result, &former), padding) << "held once";

        // Neither 0 nor 1, so the checks below fail if the call leaves the flag unwritten.
        std::uint8_t inReferences = 9;
        EXPECT_EQ(entity->AddReferenceItem(result, &inReferences), padding) << padding;
        EXPECT_EQ(inReferences, 0) << "a result answers its result index";
        EXPECT_EQ(entity->AddReferenceItem(referenced, &inReferences), padding);
        EXPECT_EQ(inReferences, 1);
        EXPECT_EQ(entity->AddReferenceItem(referenced, &inReferences), padding) << "once only";
        EXPECT_EQ(entity->FindReferenceItem(referenced.GetPointer()), static_cast<std::int32_t>(padding));

        // A reference item made a result moves and reports where it was.
        EXPECT_EQ(entity->AddResultItem(referenced, &former), padding + 1);
        EXPECT_EQ(former, padding);
        EXPECT_EQ(entity->ReferenceItems().size, padding);
        EXPECT_EQ(entity->FindReferenceItem(referenced.GetPointer()), -1);
        EXPECT_EQ(entity->FindResultItem(referenced.GetPointer()), static_cast<std::int32_t>(padding + 1));

        // Refused kinds change nothing.
        const ItemPtr poly(new RkPolyBrepModel());
        // Reset first, because the refused call is expected to write 1.
        inReferences = 0;
        EXPECT_EQ(entity->AddReferenceItem(poly, &inReferences), kAbsent);
        EXPECT_EQ(inReferences, 1);
        EXPECT_EQ(entity->AddResultItem(poly, &former), kAbsent);
        EXPECT_EQ(entity->AddResultItem(ItemPtr(), &former), kAbsent);
        EXPECT_EQ(former, kAbsent);
        // The padding plus the two accepted items; neither the polygon model nor the null item
        // took a place.
        EXPECT_EQ(entity->ResultItems().size, padding + 2);
    }
}

TEST(FeatureBasedEntity, TheThreeArrayConstructorSortsTheItems) {
    const ItemPtr a = Curve();
    const ItemPtr b = Curve();
    RkOldFeatureBasedEntity::ItemList results;
    // `a` is given twice as a result and once more as a reference. The results keep it once, and
    // the references drop it because a result may not be in both lists, which leaves `b`.
    results.Append(a);
    results.Append(a);
    RkOldFeatureBasedEntity::ItemList references;
    references.Append(a);
    references.Append(b);
    RkOldFeatureBasedEntity::ParameterList parameters;
    const FeaturePtr feature(new RkFeature());
    auto* single = new RkFeatureParameterSingle(3);
    single->Feature = feature;
    // An empty owner is appended first and then given the raw pointer, so the list owns both
    // parameters and destroys them at the end of the test.
    parameters.Append(RkgOwnedPtr<RkFeatureParameter>());
    parameters.data[0] = single;
    parameters.Append(RkgOwnedPtr<RkFeatureParameter>());
    auto* copy = new RkFeatureParameterCopy();
    // The source is the parameter in the caller's list. The entity has to translate this address
    // into that of its own copy, or its copy parameter would dangle once the list is gone.
    copy->Source = single;
    parameters.data[1] = copy;

    const EntityPtr entity(new RkOldFeatureBasedEntity(parameters, results, references));
    ASSERT_EQ(entity->ResultItems().size, 1u);
    ASSERT_EQ(entity->ReferenceItems().size, 1u);
    EXPECT_EQ(entity->ReferenceItems().data[0].GetPointer(), b.GetPointer());
    ASSERT_EQ(entity->FeatureParameters().size, 2u);
    EXPECT_NE(entity->FeatureParameters().data[0].Get(), single);
    EXPECT_EQ(static_cast<RkFeatureParameterCopy*>(entity->FeatureParameters().data[1].Get())->Source,
              entity->FeatureParameters().data[0].Get())
        << "a copy names the entity's own parameter";
    EXPECT_TRUE(feature->Owners.size == 0) << "this constructor registers nothing";
}

// ---------------------------------------------------------------------------
// Removal of an item

TEST(FeatureBasedEntity, WithoutParametersTheItemStaysAndThePartDropsTheEntity) {
    const EntityPtr entity(new RkOldFeatureBasedEntity);
    const ItemPtr item = Curve();
    ASSERT_EQ(entity->AddResultItem(item, nullptr), 0u);
    // The answer 1 tells the caller that the entity has nothing left to stand on. The entity
    // leaves its lists as they are, and dropping it is up to the caller, as the part does below.
    EXPECT_EQ(entity->RemoveResultItem(item, 0), 1u);
    ASSERT_EQ(entity->ResultItems().size, 1u) << "nothing changed";

    RkPartDefinition part;
    const ItemPtr other = Curve();
    part.AddRepresentationItem(item, false);
    part.AddRepresentationItem(other, false);
    const EntityPtr bystander(new RkOldFeatureBasedEntity);
    ASSERT_EQ(bystander->AddResultItem(other, nullptr), 0u);
    // The bystander gets a parameter over a different item, so nothing in it depends on the
    // removed one and the part has to keep it.
    AddSingle(*bystander, FeatureOn(other));
    part.FeatureBasedEntities().Append(entity);
    part.FeatureBasedEntities().Append(bystander);
    ASSERT_EQ(part.RemoveRepresentationItemAt(0), 0);
    ASSERT_EQ(part.FeatureBasedEntities().size, 1u);
    EXPECT_EQ(part.FeatureBasedEntities().data[0].GetPointer(), bystander.GetPointer());
    ASSERT_EQ(part.RepresentationItems().size, 1u);
    EXPECT_EQ(part.RepresentationItems().data[0].GetPointer(), other.GetPointer());
}

TEST(FeatureBasedEntity, RemovingAnItemPrunesTheTreesThatDependOnIt) {
    struct Row {
        const char* what;
        bool withCopy;
        bool withIndependent;
        std::uint32_t answer;
        std::uint32_t parametersLeft;
    };
    // An answer of 1 goes with an unchanged entity, so the second row still has both parameters.
    // With 0 the dependent ones are gone: the last row starts with three, loses source and copy,
    // and keeps one.
    const Row rows[] = {{"one dependent tree", false, false, 1, 1},
                        {"a copy depends as its source does", true, false, 1, 2},
                        {"an independent tree keeps the entity", false, true, 0, 1},
                        {"source and copy go, the other stays", true, true, 0, 1}};
    for (const Row& row : rows) {
        // Built anew for each row, since a successful removal changes items, parameters and
        // owners.
        const EntityPtr entity(new RkOldFeatureBasedEntity);
        const ItemPtr gone = Curve();
        const ItemPtr kept = Curve();
        entity->AddResultItem(gone, nullptr);
        entity->AddResultItem(kept, nullptr);
        const FeaturePtr dependent = FeatureOn(gone);
        // The stored parameter is needed here, because the row with a copy names it as the source.
        RkFeatureParameter* source = AddSingle(*entity, dependent);
        if (row.withCopy) {
            AddCopy(*entity, source);
        }
        const FeaturePtr independent = FeatureOn(kept);
        if (row.withIndependent) {
            AddSingle(*entity, independent);
        }
        EXPECT_EQ(entity->RemoveResultItem(gone, 0), row.answer) << row.what;
        EXPECT_EQ(entity->FeatureParameters().size, row.parametersLeft) << row.what;
        if (row.answer == 0) {
            EXPECT_EQ(FeatureOf(entity->FeatureParameters().data[0].Get()), independent.GetPointer()) << row.what;
            // A pruned tree also signs off from its feature, so the feature no longer lists an
            // entity that has stopped using it.
            EXPECT_TRUE(dependent->Owners.size == 0) << row.what;
            ASSERT_EQ(entity->ResultItems().size, 1u) << row.what;
            EXPECT_EQ(entity->ResultItems().data[0].GetPointer(), kept.GetPointer()) << row.what;
            EXPECT_EQ(entity->CheckValidity(), 0u) << row.what;
        }
    }
}

TEST(FeatureBasedEntity, EmptiedGeometricSetsAndSetsLeaveTheResults) {
    const ItemPtr point = Point();
    const ItemPtr curve = Curve();
    const auto geometricSetOf = [](std::initializer_list<ItemPtr> members) {
        // The local pointer holds the set while it is filled. The returned one takes its own hold
        // before the local lets go, so the set survives the return.
        RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet);
        for (const ItemPtr& member : members) {
            set->AddRepresentationItem(member, false);
        }
        return ItemPtr(set.GetPointer());
    };
    const auto setOf = [](std::initializer_list<ItemPtr> members) {
        RkgCountedPtr<RkSet> set(new RkSet);
        for (const ItemPtr& member : members) {
            set->AddItem(member.GetPointer());
        }
        return ItemPtr(set.GetPointer());
    };
    const ItemPtr lonePoint = geometricSetOf({point});
    const ItemPtr loneSet = setOf({point});
    // The inner set holds nothing but the point and the outer one also holds a curve, so removing
    // the point empties the inner set and leaves the outer one in use.
    const ItemPtr nested = geometricSetOf({geometricSetOf({point}), curve});
    const ItemPtr nestedSet = setOf({setOf({point}), curve});
    const ItemPtr stays = Curve();

    const EntityPtr entity(new RkOldFeatureBasedEntity);
    for (const ItemPtr* item : {&lonePoint, &loneSet, &nested, &nestedSet, &stays}) {
        ASSERT_NE(entity->AddResultItem(*item, nullptr), kAbsent);
    }
    // A tree over an unaffected item gives the entity a reason to exist; without a parameter the
    // removal would answer 1 and change nothing.
    AddSingle(*entity, FeatureOn(stays));
    // The point is not a result itself. It is met solely inside the sets, so the removal has to
    // search their members.
    ASSERT_EQ(entity->RemoveResultItem(point, 0), 0u);

    // The two emptied in a row both go; the nested ones lose their emptied
    // subset and stay for the curve.
    ASSERT_EQ(entity->ResultItems().size, 3u);
    EXPECT_EQ(entity->ResultItems().data[0].GetPointer(), nested.GetPointer());
    EXPECT_EQ(entity->ResultItems().data[1].GetPointer(), nestedSet.GetPointer());
    EXPECT_EQ(entity->ResultItems().data[2].GetPointer(), stays.GetPointer());
    const auto& geometric = static_cast<const RkGeometricSet&>(*nested);
    EXPECT_EQ(geometric.Entities().size, 0u);
    EXPECT_EQ(geometric.Curves().size, 1u);
    EXPECT_EQ(static_cast<const RkSet&>(*nestedSet).Items().size, 1u);
}

TEST(FeatureBasedEntity, GeometricSetRemovalLooksInTheListOfTheItemsKind) {
    const ItemPtr point = Point();
    const ItemPtr curve = Curve();
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet);
    set->AddRepresentationItem(point, false);
    set->AddRepresentationItem(curve, false);
    double box[6];
    // Computing the box fills the cache, so that the test can see the removal invalidate it.
    ASSERT_EQ(set->ComputeBoundingBox(box, 0), 0u);
    ASSERT_TRUE(set->IsBoxComputed());

    // The answer tells whether the set is now empty, not whether something was removed. Equal
    // coordinates do not count as a match; the item is looked for by address.
    EXPECT_FALSE(RemoveItemFromGeometricSet(Point().GetPointer(), *set)) << "another point";
    // False again, although the point does go: the curve is still in the set.
    EXPECT_FALSE(RemoveItemFromGeometricSet(point.GetPointer(), *set));
    EXPECT_EQ(set->Points().size, 0u);
    EXPECT_FALSE(set->IsBoxComputed()) << "the cached box no longer holds";
    EXPECT_TRUE(RemoveItemFromGeometricSet(curve.GetPointer(), *set));
    EXPECT_EQ(set->EntityCount(), 0u);
    EXPECT_TRUE(RemoveItemFromGeometricSet(nullptr, *set)) << "empty stays empty";
}

// ---------------------------------------------------------------------------
// Geometry from the results

TEST(FeatureBasedEntity, PolyItemsUseTheEntitysChordAndLeaveTheRecord) {
    // The two boxes join to one from (0, 0, 0) to (3, 4, 5). Its diagonal is sqrt(9 + 16 + 25) =
    // sqrt(50), which is the number in the chord checks below.
    auto* low = new ProbePoint(Box3(Point3(0, 0, 0), Point3(1, 1, 1)), 0);
    auto* high = new ProbePoint(Box3(Point3(2, 3, 4), Point3(3, 4, 5)), 7);
    const EntityPtr entity(new RkOldFeatureBasedEntity);
    entity->AddResultItem(ItemPtr(low), nullptr);
    entity->AddResultItem(ItemPtr(high), nullptr);

    double box[6];
    ASSERT_EQ(entity->ComputeBoundingBox(box, 1), 0u);
    EXPECT_EQ((std::vector<double>(box, box + 6)), (std::vector<double>{0, 0, 0, 3, 4, 5}));

    RkProductTessellation tessellation;
    tessellation.Record().ChordHeight = 0.25;
    tessellation.Record().SizeToChordRatio = 50.0;
    // A copy taken before the call, since the entity writes its own box and chord into the live
    // record while the items work.
    const RkTessellationRecord before = tessellation.Record();
    EXPECT_EQ(entity->MakePolyItem(0, tessellation, nullptr), 7u) << "the last nonzero status";
    // The diagonal divided by the ratio, sqrt(50) / 50 or about 0.141. Both items get this value:
    // it comes from the joined box, whereas the box of `low` alone would give sqrt(3) / 50.
    EXPECT_DOUBLE_EQ(low->seenChord, std::sqrt(50.0) / 50.0);
    EXPECT_DOUBLE_EQ(high->seenChord, low->seenChord);
    EXPECT_DOUBLE_EQ(high->seenBox.max.z, 5.0);
    const RkTessellationRecord& after = tessellation.Record();
    EXPECT_DOUBLE_EQ(after.ChordHeight, 0.25) << "the caller's record comes back";
    EXPECT_DOUBLE_EQ(after.SizeToChordRatio, 50.0);
    EXPECT_EQ(after.ModelBox.min.x, before.ModelBox.min.x);
    EXPECT_EQ(after.ModelBox.max.x, before.ModelBox.max.x);
    EXPECT_EQ(after.Results.GetPointer(), before.Results.GetPointer());

    // The graphics request keeps the entity's box and chord afterwards.
    RkGraphicsRequest request;
    request.SizeToChordRatio = 50.0;
    EXPECT_EQ(entity->ComputeGraphics(request), 7u);
    EXPECT_DOUBLE_EQ(request.ChordHeight, std::sqrt(50.0) / 50.0);
    // 4 is the upper y of `high`, so the request was left with the joined box. A caller that needs
    // its former box and chord has to save them itself.
    EXPECT_DOUBLE_EQ(request.ModelBox.max.y, 4.0);
}

TEST(FeatureBasedEntity, WithoutABoxTheCallersChordStands) {
    auto* empty = new ProbePoint();
    const EntityPtr entity(new RkOldFeatureBasedEntity);
    entity->AddResultItem(ItemPtr(empty), nullptr);
    double box[6];
    // The probe answered `kAbsent`, but the entity answers 200 when no result gives a box.
    EXPECT_EQ(entity->ComputeBoundingBox(box, 1), 200u);
    EXPECT_GT(box[0], box[3]) << "the empty box";

    RkProductTessellation tessellation;
    tessellation.Record().ChordHeight = 0.5;
    // A missing box is not a failure here: the item is still asked, and its status 0 is what comes
    // back.
    EXPECT_EQ(entity->MakePolyItem(0, tessellation, nullptr), 0u);
    EXPECT_DOUBLE_EQ(empty->seenChord, 0.5) << "no chord derived from the empty box";
    RkGraphicsRequest request;
    request.ChordHeight = 0.5;
    const Box3 untouched = request.ModelBox;
    EXPECT_EQ(entity->ComputeGraphics(request), 0u);
    EXPECT_DOUBLE_EQ(request.ChordHeight, 0.5);
    EXPECT_EQ(request.ModelBox.min.x, untouched.min.x);

    // An entity without results gives the same box status as one whose results have no box, and
    // counts as empty.
    const EntityPtr none(new RkOldFeatureBasedEntity);
    EXPECT_EQ(none->ComputeBoundingBox(box, 0), 200u);
    EXPECT_EQ(none->MakePolyItem(0, tessellation, nullptr), 0u);
    EXPECT_TRUE(none->IsEmpty());
}

TEST(FeatureBasedEntity, CountsModelsAndEmptinessComeFromTheResults) {
    const ItemPtr model(new RkBrepModel());
    RkgCountedPtr<RkSet> set(new RkSet);
    // The model is in this set and is also added as a result of its own below, so the search for
    // models meets it twice.
    set->AddItem(model.GetPointer());
    set->AddItem(Curve().GetPointer());
    const ItemPtr empty(new ProbePoint());
    const ItemPtr full(new ProbePoint(Box3(Point3(0, 0, 0), Point3(1, 1, 1)), 0));

    const EntityPtr entity(new RkOldFeatureBasedEntity);
    entity->AddResultItem(empty, nullptr);
    entity->AddResultItem(full, nullptr);
    // The second result does have a box. The entity still counts as empty because the first one
    // is, so the order of adding decides this answer.
    EXPECT_TRUE(entity->IsEmpty()) << "the first result alone answers";
    entity->AddResultItem(model, nullptr);
    entity->AddResultItem(ItemPtr(set.GetPointer()), nullptr);
    // One for each of the two probes, the model's own count, and 2 for the set with its model and
    // curve.
    EXPECT_EQ(entity->EntityCount(), 1u + 1u + model->EntityCount() + 2u);

    RkgArray<RkBrepModel*> models;
    // A leftover null entry; if the list were not emptied first, its size would be 3.
    models.Append(nullptr);
    EXPECT_EQ(entity->GetBrepModels(models), 0u);
    ASSERT_EQ(models.size, 2u) << "met twice, given twice";
    EXPECT_EQ(models.data[0], model.GetPointer());
    EXPECT_EQ(models.data[1], model.GetPointer());

    RkgArray<RkgCountedPtr<RkRepresentationItem>> faces;
    // Another leftover. None of the results gives a face here, so an empty list afterwards shows
    // the clearing.
    faces.Append(Curve());
    const RkBrepExtractParameters parameters;
    EXPECT_EQ(entity->ExtractFaceItems(parameters, faces), 0u);
    EXPECT_EQ(faces.size, 0u);
}

// ---------------------------------------------------------------------------
// Copies

struct CopiedEntity {
    // The one holder of the entity: setting it to null destroys the entity, while the items and
    // the feature live on through the other members.
    EntityPtr source;
    ItemPtr result;
    ItemPtr used;
    FeaturePtr feature;
};

// An entity with a single parameter P over a feature (a result reference
// and an item reference) and a copy parameter C of P, translated by 10.
CopiedEntity MakeEntityWithCopy() {
    CopiedEntity made{EntityPtr(new RkOldFeatureBasedEntity), Curve(), Curve(), FeaturePtr()};
    made.source->AddResultItem(made.result, nullptr);
    made.source->AddReferenceItem(made.used, nullptr);
    made.feature = FeatureOn(made.result, &made.used);
    RkFeatureParameter* p = AddSingle(*made.source, made.feature, 4);
    AddCopy(*made.source, p);
    return made;
}

// The same checks run for the copy constructor, `ShallowCopy` and `Clone`. The constructor shares
// features and items, `ShallowCopy` makes new features over the same items, and `Clone` makes both
// new.
TEST(FeatureBasedEntity, CopiesReferToTheirOwnParametersAndLeaveTheSourcesOwners) {
    enum class Depth { kConstructor, kShallow, kDeep };
    for (const Depth depth : {Depth::kConstructor, Depth::kShallow, Depth::kDeep}) {
        CopiedEntity made = MakeEntityWithCopy();
        const RkOldFeatureBasedEntity& source = *made.source;
        EntityPtr copy;
        switch (depth) {
            case Depth::kConstructor:
                copy = new RkOldFeatureBasedEntity(source);
                break;
            case Depth::kShallow:
                copy = static_cast<RkOldFeatureBasedEntity*>(source.ShallowCopy());
                break;
            case Depth::kDeep:
                copy = static_cast<RkOldFeatureBasedEntity*>(source.Clone());
                break;
        }
        const auto label = static_cast<int>(depth);
        ASSERT_EQ(copy->FeatureParameters().size, 2u) << label;
        RkFeatureParameter* const p = copy->FeatureParameters().data[0].Get();
        auto* const c = static_cast<RkFeatureParameterCopy*>(copy->FeatureParameters().data[1].Get());
        EXPECT_NE(p, source.FeatureParameters().data[0].Get()) << label;
        // The parameters are new at every depth, so a copied `Source` address would still name the
        // source entity's parameter; it has to be pointed at the new one.
        EXPECT_EQ(c->Source, p) << label << ": the copy's own P";
        // The transformation is the same object at all three depths, the deep one included.
        EXPECT_EQ(c->Transformation.GetPointer(),
                  static_cast<RkFeatureParameterCopy*>(source.FeatureParameters().data[1].Get())
                      ->Transformation.GetPointer())
            << label;
        EXPECT_EQ(p->ModuleData, 4u) << label;

        RkFeature* const copied = FeatureOf(p);
        ASSERT_NE(copied, nullptr);
        if (depth == Depth::kConstructor) {
            EXPECT_EQ(copied, made.feature.GetPointer()) << "the features shared";
            // With shared features both entities are registered, the source first. The feature
            // needs both entries, since the two entities can go away independently.
            EXPECT_EQ(OwnersOf(*made.feature), (std::vector<void*>{made.source.GetPointer(), copy.GetPointer()}));
        } else {
            EXPECT_NE(copied, made.feature.GetPointer()) << label;
            EXPECT_EQ(OwnersOf(*made.feature), std::vector<void*>{made.source.GetPointer()})
                << label << ": only the source owns its features";
            EXPECT_EQ(OwnersOf(*copied), std::vector<void*>{copy.GetPointer()}) << label;
        }
        // The copy parameter has no feature of its own here; it reaches the copied one through its
        // source.
        EXPECT_EQ(FeatureOf(c), copied) << label;

        // Deep copies have new items and refer to them; the others share.
        const bool deep = depth == Depth::kDeep;
        ASSERT_EQ(copy->ResultItems().size, 1u);
        ASSERT_EQ(copy->ReferenceItems().size, 1u);
        // The comparison yields true for a new item, which must be the case for the deep copy and
        // for no other.
        EXPECT_EQ(copy->ResultItems().data[0].GetPointer() != made.result.GetPointer(), deep) << label;
        EXPECT_EQ(copy->ReferenceItems().data[0].GetPointer() != made.used.GetPointer(), deep) << label;
        // Holds at every depth: the feature names items from the lists of its own entity. After
        // `Clone` this requires the references to be moved to the new items.
        EXPECT_EQ(ResultOf(*copied), copy->ResultItems().data[0].GetPointer()) << label;
        EXPECT_EQ(copied->ItemReferences.data[0]->Item.GetPointer(), copy->ReferenceItems().data[0].GetPointer())
            << label;
        EXPECT_EQ(copy->CheckValidity(), 0u) << label;

        // The source goes first: the copy stays whole (ASan watches).
        made.source = nullptr;
        EXPECT_EQ(FeatureOf(c), copied) << label;
        EXPECT_EQ(copy->CheckValidity(), 0u) << label;
        EXPECT_EQ(OwnersOf(*copied), std::vector<void*>{copy.GetPointer()}) << label << ": the source left";
    }
}

TEST(FeatureBasedEntity, ADeepCopyResolvesCopiesOfLaterSourcesInsideFeatures) {
    // A copy parameter inside a feature of the first tree names the entity's
    // second parameter, which is copied after it.
    const EntityPtr entity(new RkOldFeatureBasedEntity);
    const ItemPtr item = Curve();
    entity->AddResultItem(item, nullptr);
    const FeaturePtr outer = FeatureOn(item);
    AddSingle(*entity, outer);
    // Stored at index 1, after the tree that will refer to it. When the first tree is copied, this
    // parameter has no copy yet, so the link can be resolved just after all parameters have been
    // copied.
    RkFeatureParameter* const later = AddSingle(*entity, FeatureOn(item));
    auto* inner = new RkFeatureParameterCopy();
    inner->Source = later;
    // The feature is shared with the entity's stored parameter, so adding to it now also changes
    // the tree inside the entity.
    ASSERT_NE(outer->AddParameter(inner), kAbsent);

    for (const bool deep : {false, true}) {
        const EntityPtr copy(static_cast<RkOldFeatureBasedEntity*>(deep ? entity->Clone() : entity->ShallowCopy()));
        const RkFeature* copiedOuter = FeatureOf(copy->FeatureParameters().data[0].Get());
        ASSERT_NE(copiedOuter, outer.GetPointer());
        ASSERT_EQ(copiedOuter->Parameters.size, 1u);
        const auto* copiedInner = static_cast<const RkFeatureParameterCopy*>(copiedOuter->Parameters.data[0].Get());
        // The inner copy must name index 1 of the new entity, not the original parameter, at both
        // depths.
        EXPECT_EQ(copiedInner->Source, copy->FeatureParameters().data[1].Get()) << deep;
    }
}

TEST(FeatureBasedEntity, ASetStandingForTheEntityKeepsCopiesOnTheirSources) {
    CopiedEntity made = MakeEntityWithCopy();
    RkSet* raw = nullptr;
    ASSERT_EQ(RkSet::CreateFromEntity(made.source.GetPointer(), raw), 0u);
    // `CreateFromEntity` hands out a raw pointer; this takes hold of the set for the rest of the
    // test.
    const RkgCountedPtr<RkSet> set(raw);
    const auto& extra = set->GetExtraData()->FeatureParameters;
    ASSERT_EQ(extra.size, 2u);
    // The set stores parameters of its own, and its copy parameter names the one beside it. That
    // is what allows the entity to be destroyed below.
    EXPECT_EQ(static_cast<RkFeatureParameterCopy*>(extra.data[1].Get())->Source, extra.data[0].Get());

    // The set outlives the entity; the entity rebuilt names its own.
    made.source = nullptr;
    ItemPtr back;
    ASSERT_EQ(set->ConvertBack(back), 0u);
    const auto& rebuilt = static_cast<const RkOldFeatureBasedEntity&>(*back);
    ASSERT_EQ(rebuilt.FeatureParameters().size, 2u);
    EXPECT_EQ(static_cast<RkFeatureParameterCopy*>(rebuilt.FeatureParameters().data[1].Get())->Source,
              rebuilt.FeatureParameters().data[0].Get());
    // A single owner, the rebuilt entity: the destroyed one signed off, and the set has left no
    // entry behind.
    EXPECT_EQ(OwnersOf(*made.feature), std::vector<void*>{back.GetPointer()});
    EXPECT_EQ(rebuilt.CheckValidity(), 0u);
}

TEST(FeatureBasedEntity, AFeatureOutlivingItsEntityKeepsNoStaleOwner) {
    const FeaturePtr feature(new RkFeature());
    {
        const EntityPtr entity(new RkOldFeatureBasedEntity);
        RkFeatureParameter* p = AddSingle(*entity, feature);
        AddCopy(*entity, p);
        // Two parameters reach this feature, the single one directly and the copy through its
        // source, yet the entity is registered once.
        ASSERT_EQ(feature->Owners.size, 1u);
    }
    EXPECT_EQ(feature->Owners.size, 0u);
    // A later owner at a reused address must not read as present.
    const EntityPtr next(new RkOldFeatureBasedEntity);
    AddSingle(*next, feature);
    EXPECT_EQ(OwnersOf(*feature), std::vector<void*>{next.GetPointer()});
}

// ---------------------------------------------------------------------------
// Result item, replacement, wrapping

TEST(FeatureBasedEntity, TheResultItemIsTheItemOrASet) {
    const ItemPtr only = Curve();
    const EntityPtr entity(new RkOldFeatureBasedEntity);
    entity->AddResultItem(only, nullptr);
    entity->SetSpecificBaseData(new RkSpecificBaseData());
    entity->GetSpecificBaseData()->SetBehaviour(0x21);

    ItemPtr out;
    // With a single result and both flags 0 no set is made. The item gets a record with the same
    // behaviour value but at another address, so the two do not share it.
    ASSERT_EQ(entity->GetResultItem(0, 0, out), 0u);
    EXPECT_EQ(out.GetPointer(), only.GetPointer()) << "the item itself";
    ASSERT_NE(only->GetSpecificBaseData(), nullptr);
    EXPECT_EQ(only->GetSpecificBaseData()->GetBehaviour(), 0x21) << "with the entity's record";
    EXPECT_NE(only->GetSpecificBaseData(), entity->GetSpecificBaseData());

    // The first flag asks for a set even when there is one result. The entity keeps its own list,
    // as the size check shows.
    ASSERT_EQ(entity->GetResultItem(1, 0, out), 0u);
    ASSERT_TRUE(out->IsOfType(1000067));
    ASSERT_EQ(static_cast<RkSet&>(*out).Items().size, 1u);
    EXPECT_EQ(entity->ResultItems().size, 1u);

    // Transfer: the set records the entity, the entity lets its results go.
    ASSERT_EQ(entity->GetResultItem(1, 1, out), 0u);
    EXPECT_EQ(entity->ResultItems().size, 0u);
    EXPECT_NE(out->GetSourceFeatureEntity(), nullptr);
    EXPECT_EQ(static_cast<RkSet&>(*out).Items().data[0].GetPointer(), only.GetPointer());
}

TEST(FeatureBasedEntity, ReplaceItemReachesEveryFeature) {
    const CopiedEntity made = MakeEntityWithCopy();
    const ItemPtr replacement = Curve();
    // The feature was given `result` when it was built; now its reference must name the
    // replacement. A null pointer for the item to be replaced is refused with `kAbsent`.
    EXPECT_EQ(made.source->ReplaceItem(&made.result, &replacement, 0), 0u);
    EXPECT_EQ(ResultOf(*made.feature), replacement.GetPointer());
    EXPECT_EQ(made.source->ReplaceItem(nullptr, &replacement, 0), kAbsent);
}

TEST(FeatureBasedEntity, WrappingAnItemMakesAnEntityWithOneFeature) {
    RkPartDefinition part;
    const ItemPtr curve = Curve();
    curve->SetSpecificBaseData(new RkSpecificBaseData());
    curve->GetSpecificBaseData()->SetBehaviour(0x11);
    // Without a given feature the function makes one that refers to the item, and the part
    // receives both the item and the new entity.
    ASSERT_EQ(WrapItemInFeatureBasedEntity(part, curve, nullptr), 0);
    ASSERT_EQ(part.RepresentationItems().size, 1u);
    EXPECT_EQ(part.RepresentationItems().data[0].GetPointer(), curve.GetPointer());
    ASSERT_EQ(part.FeatureBasedEntities().size, 1u);
    const RkOldFeatureBasedEntity& entity = *part.FeatureBasedEntities().data[0];
    ASSERT_EQ(entity.ResultItems().size, 1u);
    EXPECT_EQ(entity.ResultItems().data[0].GetPointer(), curve.GetPointer());
    ASSERT_EQ(entity.FeatureParameters().size, 1u);
    EXPECT_TRUE(entity.FeatureParameters().data[0]->IsOfType(1000253));
    const RkFeature* feature = FeatureOf(entity.FeatureParameters().data[0].Get());
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(ResultOf(*feature), curve.GetPointer());
    ASSERT_NE(entity.GetSpecificBaseData(), nullptr);
    // The entity takes over the behaviour value of the item it wraps.
    EXPECT_EQ(entity.GetSpecificBaseData()->GetBehaviour(), 0x11);

    // A given feature is the one wrapped; one that names the item already
    // keeps its single reference.
    const FeaturePtr given = FeatureOn(curve);
    // The same curve may be wrapped again; this makes a second entity, found at index 1.
    ASSERT_EQ(WrapItemInFeatureBasedEntity(part, curve, given.GetPointer()), 0);
    EXPECT_EQ(FeatureOf(part.FeatureBasedEntities().data[1]->FeatureParameters().data[0].Get()), given.GetPointer());
    EXPECT_EQ(given->ResultReferences.size, 1u);

    // Refusal is the signed -1 here. A null item and a polygon model are both turned down before
    // the part is changed.
    EXPECT_EQ(WrapItemInFeatureBasedEntity(part, ItemPtr(), nullptr), -1);
    EXPECT_EQ(WrapItemInFeatureBasedEntity(part, ItemPtr(new RkPolyBrepModel()), nullptr), -1);
    EXPECT_EQ(part.FeatureBasedEntities().size, 2u) << "refused items change nothing";
    // One entry from each accepted wrapping, even though both are the same curve.
    EXPECT_EQ(part.RepresentationItems().size, 2u);
}

// ---------------------------------------------------------------------------
// The feature-based solid

TEST(FeatureBasedSolid, CopiesShareTheFeaturesAndKeepANullBrep) {
    RkOldFeatureBasedSolid solid;
    const FeaturePtr feature(new RkFeature());
    solid.Elements().Append(feature);
    // Taken after the solid holds the feature, as the base for the counts below, which therefore
    // measure just what the copies add.
    const std::uint32_t count = feature->GetReferenceCount();

    const ItemPtr clone(solid.Clone());
    const auto& cloned = static_cast<const RkOldFeatureBasedSolid&>(*clone);
    // Copying must cope with a solid that has no B-rep yet and must not create one.
    EXPECT_EQ(cloned.GetBrepItem(), nullptr) << "no B-rep stays none";
    ASSERT_EQ(cloned.Elements().size, 1u);
    EXPECT_EQ(cloned.Elements().data[0].GetPointer(), feature.GetPointer());
    EXPECT_EQ(feature->GetReferenceCount(), count + 1);

    const RkgCountedPtr<RkOldPureBrep> brep(new RkOldBrep());
    solid.SetBrepItem(brep);
    const ItemPtr deep(solid.Clone());
    const ItemPtr shallow(solid.ShallowCopy());
    const auto& deepSolid = static_cast<const RkOldFeatureBasedSolid&>(*deep);
    const auto& shallowSolid = static_cast<const RkOldFeatureBasedSolid&>(*shallow);
    ASSERT_NE(deepSolid.GetBrepItem(), nullptr);
    // The B-rep is where the two copies differ; the features are shared by both, so editing a
    // feature through one solid is seen by all of them.
    EXPECT_NE(deepSolid.GetBrepItem(), brep.GetPointer()) << "Clone copies the B-rep";
    EXPECT_EQ(shallowSolid.GetBrepItem(), brep.GetPointer()) << "ShallowCopy shares it";
    EXPECT_EQ(shallowSolid.Elements().data[0].GetPointer(), feature.GetPointer());
    // The base plus one for each living copy: `clone`, `deep` and `shallow`.
    EXPECT_EQ(feature->GetReferenceCount(), count + 3);
    EXPECT_TRUE(deep->IsOfType(1000200) && deep->IsOfType(1000025) && !deep->IsOfType(1000202));
    EXPECT_EQ(solid.GetPolyItem(), nullptr);
    EXPECT_FALSE(solid.HasPolyData());
}

}  // namespace
