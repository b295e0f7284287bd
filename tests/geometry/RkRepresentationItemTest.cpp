/*
 * Checks the behaviour that representation items inherit: placement, copying, default answers,
 * stored tessellations and the record of a legacy source entity. PlainItem adds little beyond its
 * two copy methods, so calls on it reach the base class. Placements go through a table of
 * coordinate systems that belongs to the session, where equal placements share one entry. Tests
 * that fill this table open an EmptyTableScope first, because entries left by another test would
 * change both the sizes and the pointers they compare.
 */
#include "geometry/RkRepresentationItem.h"

#include <gtest/gtest.h>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "session/RkStepSession.h"
#include "geometry/GeometryTestSupport.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkPoint.h"
#include "geometry/features/RkCsgSelect.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/RkGraphicParameters.h"

using namespace palvex::test;

namespace {

using CountedSystem = RkgCountedPtr<RkCoordinateSystem>;
using CountedTransformation = RkgCountedPtr<RkTransformation3d>;

// An item of a kind the base answers for.
class PlainItem : public RkRepresentationItem {
public:
    RkRepresentationItem* Clone() const override { return new PlainItem(*this); }
    RkRepresentationItem* ShallowCopy() const override { return nullptr; }
};

// A stored tessellation that can make poly faces.
class PolyReadyTessellation : public RkAnyTessData {
public:
    // The value 7 is easy to recognise, so a caller that returns it must have passed this answer
    // on unchanged.
    std::uint32_t MakePolyFaces() override { return 7; }
};

RkCartesianTransformation3d* Shift(double x, double y, double z) {
    RkgAxis2Placement placement;
    // The axes are the world x and y, so the result moves points without turning, scaling or
    // mirroring them.
    placement.Initialize(Point3(x, y, z), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return new RkCartesianTransformation3d(placement, false, 1.0);
}

// The item must already have a coordinate system, because the pointer is used without a null test.
Point3 Placed(const RkRepresentationItem& item, const Point3& p) {
    RkMatrix m;
    item.GetCoordinateSystem()->GetMatrix(m);
    return m * p;
}

// Returns the session's own table by reference, so Clear and size act on the live entries.
RkgArray<RkgCountedPtr<RkCoordinateSystem>>& Table() { return palvex::detail::RequireSession().CoordinateSystems(); }

// The session's table outlives each test: a test that fills it starts from
// an empty one and leaves it empty for the tests after it.
struct EmptyTableScope {
    EmptyTableScope() { Table().Clear(); }
    // A copy would empty the table a second time, at the end of its own scope, possibly in the
    // middle of a test.
    EmptyTableScope(const EmptyTableScope&) = delete;
    EmptyTableScope& operator=(const EmptyTableScope&) = delete;
    // Runs also when an ASSERT leaves the test early, so a failing test does not pass its entries
    // on.
    ~EmptyTableScope() { Table().Clear(); }
};

}  // namespace

TEST(RkRepresentationItem, AssignDropsIdentitiesAndSharesEqualSystems) {
    const EmptyTableScope table;
    PlainItem item;
    // A shift of 5e-13 is small enough to count as no placement. The item gets no system and the
    // table gets no entry.
    const CountedSystem nearIdentity(new RkCoordinateSystem(Shift(5e-13, 0, 0)));
    EXPECT_EQ(item.AssignCoordinateSystem(nearIdentity.GetPointer()), nullptr);
    EXPECT_EQ(item.GetCoordinateSystem(), nullptr);
    EXPECT_EQ(Table().size, 0u);

    PlainItem first;
    PlainItem second;
    {
        const CountedSystem a(new RkCoordinateSystem(Shift(1, 2, 3)));
        const CountedSystem b(new RkCoordinateSystem(Shift(1, 2, 3)));
        EXPECT_EQ(first.AssignCoordinateSystem(a.GetPointer()), a.GetPointer());
        // The systems a and b are separate objects with equal placements. The first assignment
        // enters a in the table; the second finds it there and returns it instead of b, so callers
        // must use the returned pointer rather than the one they passed.
        EXPECT_EQ(second.AssignCoordinateSystem(b.GetPointer()), a.GetPointer());
    }
    // The local pointers are gone by now. The entry must still be alive, since the placement of
    // the second item is read through it next.
    EXPECT_EQ(Table().size, 1u);
    ExpectPointNear(Placed(second, {0, 0, 0}), Point3(1, 2, 3));
    EXPECT_EQ(first.AssignCoordinateSystem(nullptr), nullptr);
}

TEST(RkRepresentationItem, TransformMovesToNewEntriesAndLeavesSharedOnes) {
    const EmptyTableScope table;
    PlainItem item;
    const CountedTransformation identity(new RkCartesianTransformation3d());
    EXPECT_EQ(item.Transform(*identity), 0u);
    EXPECT_EQ(item.GetCoordinateSystem(), nullptr);

    const CountedTransformation shift(Shift(1, 0, 0));
    EXPECT_EQ(item.Transform(*shift), 0u);
    RkCoordinateSystem* const firstEntry = item.GetCoordinateSystem();
    ASSERT_NE(firstEntry, nullptr);
    // The entry must not hold the caller's transformation object, or a later change to that object
    // would move the item too.
    EXPECT_NE(firstEntry->GetOwnTransformation(), shift.GetPointer());
    EXPECT_EQ(Table().size, 1u);

    PlainItem sharing;
    sharing.SetCoordinateSystem(firstEntry);
    const CountedTransformation up(Shift(0, 1, 0));
    // Another item uses the same entry, so it may not be changed in place. The moved item goes to
    // a new entry at (1, 1, 0), while the sharing item stays at (1, 0, 0); the table then holds
    // both.
    EXPECT_EQ(item.Transform(*up), 0u);
    EXPECT_NE(item.GetCoordinateSystem(), firstEntry);
    EXPECT_EQ(Table().size, 2u);
    ExpectPointNear(Placed(item, {0, 0, 0}), Point3(1, 1, 0));
    EXPECT_EQ(sharing.GetCoordinateSystem(), firstEntry);
    ExpectPointNear(Placed(sharing, {0, 0, 0}), Point3(1, 0, 0));

    // Moving back onto an equal placement reuses that entry.
    PlainItem again;
    EXPECT_EQ(again.Transform(*shift), 0u);
    EXPECT_EQ(again.GetCoordinateSystem(), firstEntry);
}

TEST(RkRepresentationItem, CopiesDropTheAdoptionMarkSettingsCopyKeepsIt) {
    PlainItem source;
    source.SetName(u"member");
    // The adoption mark is set together with an ordinary bit, so the checks can tell clearing the
    // mark from clearing the whole value.
    source.GetSpecificBaseData()->SetBehaviour(kRkAdoptedItemBit | 1);
    source.AddAdditionalData(new RkPointerAttribute(kRkWorkObjectKey, nullptr, 1, 0));
    RkCoordinateSystem system(Shift(1, 0, 0));
    source.SetCoordinateSystem(&system);

    const PlainItem copy(source);
    EXPECT_EQ(copy.GetSpecificBaseData()->GetBehaviour(), 1);
    // The source keeps its mark, so the copy must have base data of its own; clearing the mark in
    // shared data would have changed both items.
    EXPECT_EQ(source.GetSpecificBaseData()->GetBehaviour(), kRkAdoptedItemBit | 1);
    EXPECT_EQ(copy.GetCoordinateSystem(), &system);

    PlainItem target;
    // Unlike the copy constructor, this call carries the adoption mark over. Base data and the
    // additional data list are duplicated, so the target can change them on its own, while the
    // coordinate system is shared by pointer.
    EXPECT_EQ(RkRepresentationItem::CopyItemSettings(target, source), 0u);
    ASSERT_NE(target.GetSpecificBaseData(), nullptr);
    EXPECT_NE(target.GetSpecificBaseData(), source.GetSpecificBaseData());
    EXPECT_EQ(target.GetSpecificBaseData()->GetBehaviour(), kRkAdoptedItemBit | 1);
    EXPECT_EQ(target.GetNameCopy(), source.GetNameCopy());
    EXPECT_TRUE(target.GetAdditionalData(kRkWorkObjectKey));
    EXPECT_NE(target.GetAdditionalDataList(), source.GetAdditionalDataList());
    EXPECT_EQ(target.GetCoordinateSystem(), &system);
}

TEST(RkRepresentationItem, MakePolyItemAcceptsOnlyItemsWithoutPolyForm) {
    RkProductTessellation tessellation;
    const RkgCountedPtr<RkRepresentationItem> accepted[] = {new RkPoint(), new RkPointSet(), new RkCoordinateSystem()};
    for (const auto& item : accepted) {
        // These kinds have nothing to convert and report success; PlainItem, an item of another
        // kind, gets the failure status from the same call.
        EXPECT_EQ(item->MakePolyItem(0, tessellation, nullptr), 0u) << item->GetType();
    }
    PlainItem other;
    EXPECT_EQ(other.MakePolyItem(1, tessellation, nullptr), 0xFFFFFFFFu);
}

TEST(RkRepresentationItem, BaseSlotsAnswerTheDefaults) {
    PlainItem item;
    EXPECT_EQ(item.EntityCount(), 1u);
    EXPECT_EQ(item.TessellatedEntityCount(), 1u);
    double box[6] = {};
    EXPECT_EQ(item.ComputeBoundingBox(box, 0), 0xFFFFFFFFu);
    RkGraphicParameters parameters;
    EXPECT_EQ(item.GetTessellation(parameters), 0xFFFFFFFFu);
    EXPECT_FALSE(item.IsEmpty());
    EXPECT_EQ(item.BaseTessData(), nullptr);

    RkgArray<RkRepresentationItem*> items;
    for (int i = 0; i < 5; ++i) {
        items.Append(nullptr);
    }
    // The array is exactly full, so collecting one more item must make it grow. It grows by a
    // single place, from 5 to 6, and the entries already there are kept.
    ASSERT_EQ(items.capacity, 5u);
    EXPECT_EQ(item.CollectItems(items), 0u);
    EXPECT_EQ(items.size, 6u);
    EXPECT_EQ(items.capacity, 6u);
    EXPECT_EQ(items[5], &item);

    RkgArray<RkgCountedPtr<RkRepresentationItem>> output;
    output.Append(RkgCountedPtr<RkRepresentationItem>(new PlainItem()));
    // The base version reports success without adding anything or clearing the output, so a result
    // of 0 does not mean that items were extracted.
    EXPECT_EQ(item.Extract(RkExtractParameters(), 0.01, output), 0u);
    EXPECT_EQ(output.size, 1u);
}

TEST(RkRepresentationItem, MakePolyTessellationAsksTheStoredTessellation) {
    PlainItem item;
    EXPECT_EQ(item.MakePolyTessellation(), 0xFFFFFFFFu);
    item.SetStoredTessellation(new PolyReadyTessellation());
    // The item returns whatever its stored tessellation answers. Without one, as above, it returns
    // 0xFFFFFFFF.
    EXPECT_EQ(item.MakePolyTessellation(), 7u);
    const PlainItem copy(item);
    EXPECT_EQ(copy.GetStoredTessellation().GetPointer(), item.GetStoredTessellation().GetPointer());
    // The item and its copy each hold a reference to the same stored tessellation.
    EXPECT_EQ(item.GetStoredTessellation()->GetReferenceCount(), 2u);
}

TEST(RkRepresentationItem, ABrepModelsSourceEntityIsOnlyACsgSelection) {
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel());
    EXPECT_EQ(model->GetSourceEntity(), nullptr);
    auto* select = new RkCsgSelect();
    model->SetSourceEntity(select);
    EXPECT_EQ(model->GetSourceEntity(), select);
    model->SetSourceEntity(new RkOldFeatureBasedEntity());
    EXPECT_EQ(model->GetSourceEntity(), nullptr) << "a feature-based source is recorded, not answered";
    EXPECT_NE(model->GetSourceFeatureEntity(), nullptr);
    // The cast gives the null a pointer type, so that an overload can be chosen. A null clears the
    // record whatever kind it held: here it is a CSG null that removes a feature-based source.
    model->SetSourceEntity(static_cast<RkCsgSelect*>(nullptr));
    EXPECT_EQ(model->GetSourceFeatureEntity(), nullptr);
}

TEST(RkRepresentationItem, SourceEntityRecordsOneLegacyEntity) {
    PlainItem item;
    auto* select = new RkCsgSelect();
    item.SetSourceEntity(select);
    EXPECT_EQ(item.GetSourceCsgSelect(), select);
    EXPECT_EQ(item.GetSourceFeatureEntity(), nullptr);
    // Asking for a feature entity while a CSG selection is recorded gives null and must leave that
    // selection in place.
    EXPECT_EQ(item.TakeSourceFeatureEntity(), nullptr);
    EXPECT_EQ(item.GetSourceCsgSelect(), select);

    auto* feature = new RkOldFeatureBasedEntity();
    item.SetSourceEntity(feature);
    EXPECT_EQ(item.GetSourceCsgSelect(), nullptr);
    EXPECT_EQ(item.GetSourceFeatureEntity(), feature);
    // Both kinds share one entry, so the second source replaces the first instead of being added
    // next to it.
    EXPECT_EQ(item.GetAdditionalDataList()->size, 1u);

    RkOldFeatureBasedEntity* const taken = item.TakeSourceFeatureEntity();
    ASSERT_EQ(taken, feature);
    // Taking the entity removes the record and hands the object over with no references. No
    // counted pointer owns it then, which is why the test deletes it.
    EXPECT_EQ(taken->GetReferenceCount(), 0u);
    EXPECT_FALSE(item.GetAdditionalData(kRkRepresentationItemPrivateKey));
    delete taken;

    item.SetSourceEntity(new RkCsgSelect());
    item.SetSourceEntity(static_cast<RkCsgSelect*>(nullptr));
    EXPECT_FALSE(item.GetAdditionalData(kRkRepresentationItemPrivateKey));
}

TEST(RkRepresentationItem, SharedSourceEntityIsRecordedAsACopy) {
    PlainItem item;
    const RkgCountedPtr<RkOldFeatureBasedEntity> shared(new RkOldFeatureBasedEntity());
    shared->SetName(u"feature");
    // The entity already has an owner, so the item records a copy and the count stays at 1. In the
    // test before this one the entity had no owner and was recorded itself.
    item.SetSourceEntity(shared.GetPointer());
    RkOldFeatureBasedEntity* const recorded = item.GetSourceFeatureEntity();
    ASSERT_NE(recorded, nullptr);
    EXPECT_NE(recorded, shared.GetPointer());
    EXPECT_EQ(recorded->GetNameCopy(), shared->GetNameCopy());
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
}
