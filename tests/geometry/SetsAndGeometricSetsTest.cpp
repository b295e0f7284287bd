/*
 * Exercises the two grouping items, RkSet and RkGeometricSet, through what they share: lists of
 * counted members, a cached bounding box, and walks that go down into nested groups. Members are
 * compared by pointer, so a test can tell a shared item from a clone. Conversions run from a group
 * or feature entity into an RkSet and back again, with the source type on the set deciding what is
 * rebuilt. The small recording classes store what a group hands its members during tessellation
 * and graphics calls, which the group's own return value does not show.
 */
#include <gtest/gtest.h>

#include "base/RkGraphics.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkSet.h"
#include "geometry/RkSetExtraData.h"
#include "geometry/features/RkFeatureParameter.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkGeometricSet.h"
#include "tessellation/RkProductTessellation.h"
#include "geometry/GeometryTestSupport.h"
#include "support/RepresentationTestItems.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/RkGraphicsRequest.h"

namespace {

using palvex::test::BoxedCurve;
using palvex::test::BrepOfSource;
using palvex::test::ItemPtr;

// An item with no base data record counts as unmarked, so plain new items can be passed without
// setting anything up.
bool IsMarked(const RkRepresentationItem& item) {
    const RkSpecificBaseData* record = item.GetSpecificBaseData();
    return record != nullptr && (record->GetBehaviour() & kRkAdoptedItemBit) != 0;
}

// A boxed curve that records the tessellation requests it gets.
class RecordingCurve : public BoxedCurve {
public:
    explicit RecordingCurve(const Box3& own) : BoxedCurve(own) {}
    std::uint32_t MakePolyItem(std::uint8_t /*force*/, RkProductTessellation& tessellation,
                               std::uint8_t* /*unused*/) override {
        // Copies the values at call time. The group puts the request back afterwards, so what a
        // member was given can only be seen from inside the call.
        seenChord = tessellation.Record().ChordHeight;
        seenBox = tessellation.Record().ModelBox;
        // A member may change the request; the group restores it.
        tessellation.Record().SizeToChordRatio = 1.0;
        // Reports failure on purpose: the group is still expected to return 0, so one failing
        // member does not fail the whole group.
        return 0xFFFFFFFF;
    }
    std::uint32_t ComputeGraphics(RkGraphicsRequest& request) override {
        // Overwrites the chord stored by MakePolyItem, so a test that runs both has to check the
        // tessellation value first.
        seenChord = request.ChordHeight;
        ++graphics;
        return 0xFFFFFFFF;
    }
    // Starts at a value no expected chord equals, so a member that was never called fails the
    // comparison.
    double seenChord = -1.0;
    Box3 seenBox;
    std::uint32_t graphics = 0;
};

// Counts graphics calls so that a test can show that a group did not forward the request to its
// point.
class RecordingPoint : public RkPoint {
public:
    std::uint32_t ComputeGraphics(RkGraphicsRequest& /*request*/) override {
        ++graphics;
        return 0;
    }
    std::uint32_t graphics = 0;
};

// Reads the six doubles of ComputeBoundingBox as the minimum x, y, z followed by the maximum x, y,
// z.
Box3 BoxOf(const double values[6]) {
    return Box3(Point3(values[0], values[1], values[2]), Point3(values[3], values[4], values[5]));
}

}  // namespace

// With the flag true, the first group keeps the item itself and marks it. The second group finds
// the mark and stores a clone, so the two groups never share one marked object.
TEST(RkGeometricSetItems, ATakenItemIsMarkedOnceAndASecondTakerGetsAMarkedClone) {
    const ItemPtr point(new RkPoint);
    RkGeometricSet first;
    RkGeometricSet second;
    first.AddRepresentationItem(point, true);
    second.AddRepresentationItem(point, true);
    ASSERT_EQ(first.Points().size, 1u);
    ASSERT_EQ(second.Points().size, 1u);
    EXPECT_EQ(first.Points()[0].GetPointer(), point.GetPointer());
    EXPECT_NE(second.Points()[0].GetPointer(), point.GetPointer());
    EXPECT_TRUE(IsMarked(*point));
    EXPECT_TRUE(IsMarked(*second.Points()[0]));

    // With the flag false, the item is shared and left unmarked. Repeats are kept and a null is
    // dropped: three calls leave two entries, both pointing to the same point.
    const ItemPtr loose(new RkPoint);
    RkGeometricSet third;
    third.AddRepresentationItem(loose, false);
    third.AddRepresentationItem(loose, false);
    third.AddRepresentationItem(ItemPtr(), false);
    ASSERT_EQ(third.Points().size, 2u);
    EXPECT_EQ(third.Points()[1].GetPointer(), loose.GetPointer());
    EXPECT_FALSE(IsMarked(*loose));
}

TEST(RkGeometricSetItems, MembersAreSortedByKindAndNestedSetsAreOpened) {
    const ItemPtr point(new RkPoint);
    const ItemPtr curve(new RkCurve);
    const ItemPtr surface = BrepOfSource(1000057);
    const ItemPtr solid = BrepOfSource(1000026);
    // The nested set repeats the outer point beside one of its own, so the listings below must
    // both open the set and drop the duplicate.
    const ItemPtr nestedPoint(new RkPoint);
    RkgCountedPtr<RkGeometricSet> nested(new RkGeometricSet);
    nested->AddRepresentationItem(nestedPoint, false);
    nested->AddRepresentationItem(point, false);
    RkGeometricSet set;
    for (const ItemPtr& item : {point, curve, surface, solid, ItemPtr(nested.GetPointer())}) {
        set.AddRepresentationItem(item, false);
    }
    // Adding sorts by kind but opens nothing: the nested set is stored as an entity, which gives
    // two entities, the solid and then the set.
    EXPECT_EQ(set.Points().size, 1u);
    EXPECT_EQ(set.Curves().size, 1u);
    ASSERT_EQ(set.Surfaces().size, 1u);
    EXPECT_EQ(set.Surfaces()[0].GetPointer(), surface.GetPointer());
    ASSERT_EQ(set.Entities().size, 2u);
    EXPECT_EQ(set.Entities()[0].GetPointer(), solid.GetPointer());

    // Listing by kind opens the nested set. The outer point comes first, the nested point follows,
    // and the repeated point is left out, giving two points. Only the solid remains as an entity.
    RkGeometricSet::MemberList points, curves, surfaces, entities;
    EXPECT_EQ(set.GetElementsByKind(points, curves, surfaces, entities), 0u);
    ASSERT_EQ(points.size, 2u);
    EXPECT_EQ(points[0].GetPointer(), point.GetPointer());
    EXPECT_EQ(points[1].GetPointer(), nestedPoint.GetPointer());
    ASSERT_EQ(entities.size, 1u);
    EXPECT_EQ(entities[0].GetPointer(), solid.GetPointer());

    // The flat list runs points, curves, surfaces, entities, whatever the nesting: point 0, nested
    // point 1, curve 2, surface 3, solid 4. That is why the nested point stands before the outer
    // curve.
    RkGeometricSet::MemberList all;
    EXPECT_EQ(set.GetElements(all), 0u);
    ASSERT_EQ(all.size, 5u);
    EXPECT_EQ(all[1].GetPointer(), nestedPoint.GetPointer());
    EXPECT_EQ(all[2].GetPointer(), curve.GetPointer());
    EXPECT_EQ(all[4].GetPointer(), solid.GetPointer());

    RkgArray<RkRepresentationItem*> collected;
    EXPECT_EQ(set.CollectItems(collected), 0u);
    // Points, curve, surface, the solid itself, then the nested set's points.
    ASSERT_EQ(collected.size, 6u);
    EXPECT_EQ(collected[4], nestedPoint.GetPointer());
    // The set the walk starts from is not among its own collected items.
    EXPECT_EQ(collected.Find(&set), -1);
}

TEST(RkSetItems, ElementsComeFromNestedSetsWithoutTheSets) {
    const ItemPtr curve(new RkCurve);
    RkgCountedPtr<RkSet> inner(new RkSet);
    inner->AddItem(curve.GetPointer());
    RkSet outer;
    EXPECT_EQ(outer.AddRepresentationItem(ItemPtr(inner.GetPointer())), 0u);
    // A null item is refused with code 200, and the listing below still holds just the curve.
    EXPECT_EQ(outer.AddRepresentationItem(ItemPtr()), 200u);
    RkSet::ItemList elements;
    EXPECT_EQ(outer.GetElements(elements), 0u);
    ASSERT_EQ(elements.size, 1u);
    EXPECT_EQ(elements[0].GetPointer(), curve.GetPointer());

    const ItemPtr point(new RkPoint);
    const ItemPtr solid = BrepOfSource(1000026);
    outer.AddItem(point.GetPointer());
    outer.AddItem(solid.GetPointer());
    // The inner set is changed after it joined the outer one. The outer set holds the same object,
    // so it sees the new point, yet the point counts once although both sets contain it.
    inner->AddItem(point.GetPointer());
    RkSet::ItemList points, curves, surfaces, entities;
    EXPECT_EQ(outer.GetElementsByKind(points, curves, surfaces, entities), 0u);
    EXPECT_EQ(points.size, 1u);
    EXPECT_EQ(curves.size, 1u);
    EXPECT_EQ(surfaces.size, 0u);
    ASSERT_EQ(entities.size, 1u);
    EXPECT_EQ(entities[0].GetPointer(), solid.GetPointer());
}

TEST(RkSetItems, ASetStandsForAGeometricSetAndConvertsBack) {
    RkgCountedPtr<RkGeometricSet> geometric(new RkGeometricSet);
    const ItemPtr point(new RkPoint);
    const ItemPtr curve(new BoxedCurve(Box3(Point3(0, 0, 0), Point3(1, 1, 1))));
    // The curve goes in before the point, so the order checked after conversion, point then curve,
    // comes from the kinds and not from the order of adding.
    geometric->AddRepresentationItem(curve, false);
    geometric->AddRepresentationItem(point, false);
    auto* record = new RkSpecificBaseData;
    // Clears the behaviour bits, so the show-son-priority bit found on the set later must have
    // been put there by the conversion.
    record->SetBehaviour(0);
    geometric->SetSpecificBaseData(record);
    double box[6];
    // The box has to be computed before converting: the set, and then the rebuilt group, are
    // expected to have a computed box without being asked for one.
    ASSERT_EQ(geometric->ComputeBoundingBox(box, 0), 0u);

    // A non-null dummy that is never dereferenced. It makes it visible that the call writes its
    // output, above all in the failing cases below, where the output must become null.
    RkSet* made = reinterpret_cast<RkSet*>(1);
    ASSERT_EQ(RkSet::CreateFromEntity(geometric.GetPointer(), made), 0u);
    const RkgCountedPtr<RkSet> set(made);
    EXPECT_EQ(set->GetSourceType(), 1000054u);
    ASSERT_EQ(set->Items().size, 2u);
    EXPECT_EQ(set->Items()[0].GetPointer(), point.GetPointer());
    EXPECT_EQ(set->Items()[1].GetPointer(), curve.GetPointer());
    ASSERT_NE(set->GetSpecificBaseData(), nullptr);
    // The set gets a record of its own, so changing its behaviour bits leaves the source entity as
    // it was.
    EXPECT_NE(set->GetSpecificBaseData(), geometric->GetSpecificBaseData());
    EXPECT_EQ(set->GetSpecificBaseData()->GetBehaviour() & RkGraphics::kShowSonPriorityBit,
              RkGraphics::kShowSonPriorityBit);
    EXPECT_TRUE(set->IsBoxComputed());

    ItemPtr back;
    ASSERT_EQ(set->ConvertBack(back), 0u);
    // The type is asserted first because the static_cast below does no check of its own.
    ASSERT_TRUE(back->IsOfType(1000054));
    const auto& rebuilt = static_cast<const RkGeometricSet&>(*back);
    EXPECT_EQ(rebuilt.Points().size, 1u);
    EXPECT_EQ(rebuilt.Curves().size, 1u);
    EXPECT_TRUE(rebuilt.IsBoxComputed());
    EXPECT_FALSE(IsMarked(*point));

    // Two refusals with different codes: 200 for a null entity, 20 for an item that is not a kind
    // a set can stand for.
    made = reinterpret_cast<RkSet*>(1);
    EXPECT_EQ(RkSet::CreateFromEntity(nullptr, made), 200u);
    EXPECT_EQ(made, nullptr);
    made = reinterpret_cast<RkSet*>(1);
    EXPECT_EQ(RkSet::CreateFromEntity(point.GetPointer(), made), 20u);
    EXPECT_EQ(made, nullptr);
}

TEST(RkSetItems, ASetStandsForAFeatureBasedEntityAndRebuildsIt) {
    RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity);
    const ItemPtr result(new RkPoint);
    const ItemPtr referenced(new RkPoint);
    ASSERT_NE(entity->AddResultItem(result, nullptr), 0xFFFFFFFFu);
    // The flag tells which list the returned index belongs to: 1 for the reference items, 0 for
    // the result items. All three calls return index 0, so only the flag separates them.
    std::uint8_t inReferences = 0;
    EXPECT_EQ(entity->AddReferenceItem(referenced, &inReferences), 0u);
    EXPECT_EQ(inReferences, 1);
    EXPECT_EQ(entity->AddReferenceItem(result, &inReferences), 0u) << "a result item answers its result index";
    EXPECT_EQ(inReferences, 0);
    EXPECT_EQ(entity->AddReferenceItem(referenced, &inReferences), 0u) << "once only";
    EXPECT_EQ(inReferences, 1);
    EXPECT_EQ(entity->ReferenceItems().size, 1u);
    // Handed over as a bare pointer with no other holder, which AddFeature requires. A parameter
    // already held by a counted pointer is refused, as is null.
    auto* feature = new RkFeatureParameterSingle(0);
    ASSERT_EQ(entity->AddFeature(feature), 0u);
    RkgCountedPtr<RkFeatureParameter> shared(new RkFeatureParameterSingle(0));
    EXPECT_EQ(entity->AddFeature(shared.GetPointer()), 0xFFFFFFFFu) << "held elsewhere";
    EXPECT_EQ(entity->AddFeature(nullptr), 0xFFFFFFFFu);
    const RkgCountedPtr<RkgCountedObject> member(new RkgCountedObject);
    entity->SetAuxiliary(member);

    RkSet* made = nullptr;
    ASSERT_EQ(RkSet::CreateFromEntity(entity.GetPointer(), made), 0u);
    const RkgCountedPtr<RkSet> set(made);
    EXPECT_EQ(set->GetSourceType(), 1000202u);
    ASSERT_EQ(set->Items().size, 1u);
    EXPECT_EQ(set->Items()[0].GetPointer(), result.GetPointer());
    // The names shift here: the entity's result items become the set's own items, while
    // ResultItems in the extra data carries the entity's reference items.
    RkSetExtraData* extra = set->GetExtraData();
    ASSERT_NE(extra, nullptr);
    ASSERT_EQ(extra->FeatureParameters.size, 1u);
    EXPECT_NE(extra->FeatureParameters.data[0].Get(), feature) << "the entity keeps its own";
    ASSERT_EQ(extra->ResultItems.size, 1u);
    EXPECT_EQ(extra->ResultItems.data[0].GetPointer(), referenced.GetPointer());
    EXPECT_EQ(extra->EntityPointer.GetPointer(), member.GetPointer());

    ItemPtr back;
    // Converting back moves the feature parameters out of the extra data, so a set that carries
    // them gives them up on the first conversion.
    ASSERT_EQ(set->ConvertBack(back), 0u);
    ASSERT_TRUE(back->IsOfType(1000202));
    const auto& rebuilt = static_cast<const RkOldFeatureBasedEntity&>(*back);
    ASSERT_EQ(rebuilt.ResultItems().size, 1u);
    EXPECT_EQ(rebuilt.ResultItems()[0].GetPointer(), result.GetPointer());
    ASSERT_EQ(rebuilt.ReferenceItems().size, 1u);
    EXPECT_EQ(rebuilt.ReferenceItems()[0].GetPointer(), referenced.GetPointer());
    ASSERT_EQ(rebuilt.FeatureParameters().size, 1u);
    // The entity consumes the set's parameter and holds an equal copy.
    ASSERT_NE(rebuilt.FeatureParameters().data[0].Get(), nullptr);
    EXPECT_TRUE(rebuilt.FeatureParameters().data[0]->IsEqual(*entity->FeatureParameters().data[0]));
    EXPECT_TRUE(extra->FeatureParameters.data[0].IsNull()) << "taken out of the set";

    EXPECT_EQ(rebuilt.Auxiliary().GetPointer(), member.GetPointer());
}

TEST(RkSetItems, ConvertBackRebuildsOnlyWhatTheSetStandsFor) {
    RkSet set;
    // Starts with a point in the output, so the test sees it replaced. A set whose source type was
    // never set converts to an empty geometric set.
    ItemPtr out(new RkPoint);
    ASSERT_EQ(set.ConvertBack(out), 0u);
    ASSERT_TRUE(out->IsOfType(1000054));
    EXPECT_EQ(out->EntityCount(), 0u);

    set.SetSourceType(1000066);
    // An unsupported source type fails and also clears the output, which still held the group from
    // the first conversion.
    EXPECT_EQ(set.ConvertBack(out), 0xFFFFFFFFu);
    EXPECT_TRUE(out.IsNull());
}

TEST(SetBoxes, AnEmptyGroupHasNoBoxAndAnAddedMemberWidensTheCachedOne) {
    RkSet set;
    RkGeometricSet geometric;
    // Both group classes are driven through the base pointer, so they must obey the same rules
    // through the same virtual calls.
    for (RkRepresentationItem* group : {static_cast<RkRepresentationItem*>(&set),
                                        static_cast<RkRepresentationItem*>(&geometric)}) {
        double box[6];
        EXPECT_EQ(group->ComputeBoundingBox(box, 0), 0xFFFFFFFFu);
    }
    EXPECT_FALSE(set.IsBoxComputed());
    EXPECT_FALSE(geometric.IsBoxComputed());

    const ItemPtr first(new BoxedCurve(Box3(Point3(0, 0, 0), Point3(1, 1, 1))));
    // A flat box reaching beyond the first in -x and +y only. The union takes each bound
    // separately: x from -2 to 1, y from 0 to 5, z from 0 to 1.
    const ItemPtr second(new BoxedCurve(Box3(Point3(-2, 0, 0), Point3(0, 5, 0))));
    set.AddItem(first.GetPointer());
    geometric.AddRepresentationItem(first, false);
    for (RkRepresentationItem* group : {static_cast<RkRepresentationItem*>(&set),
                                        static_cast<RkRepresentationItem*>(&geometric)}) {
        double box[6];
        ASSERT_EQ(group->ComputeBoundingBox(box, 0), 0u);
        palvex::test::ExpectPointNear(BoxOf(box).max, Point3(1, 1, 1));
    }
    set.AddItem(second.GetPointer());
    geometric.AddRepresentationItem(second, false);
    // Adding a member drops the computed flag, so the next request builds the box again with the
    // new member in it.
    EXPECT_FALSE(set.IsBoxComputed());
    EXPECT_FALSE(geometric.IsBoxComputed());
    for (RkRepresentationItem* group : {static_cast<RkRepresentationItem*>(&set),
                                        static_cast<RkRepresentationItem*>(&geometric)}) {
        double box[6];
        ASSERT_EQ(group->ComputeBoundingBox(box, 0), 0u);
        palvex::test::ExpectPointNear(BoxOf(box).min, Point3(-2, 0, 0));
        palvex::test::ExpectPointNear(BoxOf(box).max, Point3(1, 5, 1));
    }
}

TEST(SetTessellation, MembersShareTheGroupChordAndTheCallersRecordIsRestored) {
    // The diagonal of this box is 5, since 3 and 4 are the sides of a right triangle. Both
    // expected chord heights below come from dividing it by the size-to-chord ratio.
    const Box3 own(Point3(0, 0, 0), Point3(3, 4, 0));
    RkgCountedPtr<RecordingCurve> inSet(new RecordingCurve(own));
    RkgCountedPtr<RecordingCurve> inGeometric(new RecordingCurve(own));
    RkgCountedPtr<RecordingPoint> point(new RecordingPoint);
    RkSet set;
    set.AddItem(inSet.GetPointer());
    RkGeometricSet geometric;
    geometric.AddRepresentationItem(ItemPtr(inGeometric.GetPointer()), false);
    geometric.AddRepresentationItem(ItemPtr(point.GetPointer()), false);

    for (RkRepresentationItem* group : {static_cast<RkRepresentationItem*>(&set),
                                        static_cast<RkRepresentationItem*>(&geometric)}) {
        RkProductTessellation request;
        // Differs from the derived chord on purpose, so it shows whether the members got the
        // group's value and whether the caller's came back.
        request.Record().ChordHeight = 0.25;
        request.Record().SizeToChordRatio = 50.0;
        RkArrayOfTessData* const results = request.Record().Results.GetPointer();
        EXPECT_EQ(group->MakePolyItem(0, request, nullptr), 0u);
        EXPECT_EQ(request.Record().ChordHeight, 0.25);
        EXPECT_EQ(request.Record().SizeToChordRatio, 50.0);
        EXPECT_EQ(request.Record().Results.GetPointer(), results);
        // A minimum above the maximum means an empty box: the group's box, which the members did
        // see, is not left on the caller's record.
        EXPECT_GT(request.Record().ModelBox.min.x, request.Record().ModelBox.max.x);
    }
    // The members got 5 / 50 = 0.1, not the caller's 0.25. This has to be read before the graphics
    // loop, which stores 0.5 in the same field.
    EXPECT_DOUBLE_EQ(inSet->seenChord, 0.1);
    EXPECT_DOUBLE_EQ(inGeometric->seenChord, 0.1);
    palvex::test::ExpectPointNear(inSet->seenBox.max, Point3(3, 4, 0));

    for (RkRepresentationItem* group : {static_cast<RkRepresentationItem*>(&set),
                                        static_cast<RkRepresentationItem*>(&geometric)}) {
        RkGraphicsRequest request;
        // Gives a chord of 5 / 10 = 0.5. Each group gets a fresh request because the derived
        // values stay on it.
        request.SizeToChordRatio = 10.0;
        EXPECT_EQ(group->ComputeGraphics(request), 0u);
        // The request keeps the group's values.
        EXPECT_DOUBLE_EQ(request.ChordHeight, 0.5);
        palvex::test::ExpectPointNear(request.ModelBox.max, Point3(3, 4, 0));
    }
    EXPECT_EQ(inSet->graphics, 1u);
    EXPECT_EQ(inGeometric->graphics, 1u);
    // The geometric set passes the graphics request to its curve but not to its point.
    EXPECT_EQ(point->graphics, 0u);
}

TEST(SetWalks, AGroupReachedThroughItsOwnMembersRaisesAndLaterWalksStillRun) {
    // The two groups hold each other, a cycle that counted pointers cannot free by themselves.
    // Each walk below that must visit members' content raises instead of recursing without end.
    RkgCountedPtr<RkGeometricSet> geometric(new RkGeometricSet);
    RkgCountedPtr<RkSet> set(new RkSet);
    geometric->AddRepresentationItem(ItemPtr(set.GetPointer()), false);
    set->AddItem(geometric.GetPointer());
    double box[6];
    EXPECT_THROW(geometric->ComputeBoundingBox(box, 0), RkStrongAssertFailed);
    RkProductTessellation request;
    // Starts from the other group, so the cycle is caught whichever member the walk enters first,
    // and also after an earlier walk was cut short by a throw.
    EXPECT_THROW(set->MakePolyItem(0, request, nullptr), RkStrongAssertFailed);
    RkGraphicsRequest graphics;
    EXPECT_THROW(set->ComputeGraphics(graphics), RkStrongAssertFailed);
    RkgArray<RkPolyBrepModel*> models;
    EXPECT_THROW(geometric->GetPolyBrepModels(models), RkStrongAssertFailed);
    // Item listings run whenever a definition is added: a group met again is
    // listed once and not entered twice.
    RkgArray<RkRepresentationItem*> items;
    EXPECT_EQ(geometric->CollectItems(items), 0u);
    // Starting at the geometric set, the walk lists the inner set, meets its own starting point
    // again and stops there, leaving one item.
    ASSERT_EQ(items.size, 1u);
    EXPECT_EQ(items[0], set.GetPointer());
    // Breaks the cycle for the leak check.
    set->Items().Clear();

    const ItemPtr curve(new BoxedCurve(Box3(Point3(0, 0, 0), Point3(1, 1, 1))));
    // An unrelated group still computes its box, which shows that the walks that raised left
    // nothing behind to block later ones.
    RkGeometricSet fresh;
    fresh.AddRepresentationItem(curve, false);
    EXPECT_EQ(fresh.ComputeBoundingBox(box, 0), 0u);
}
