/*
 * Checks the set item, which holds other representation items and can be nested. Members are
 * shared through counted pointers, so copies of a set refer to the same objects. The two walks,
 * CollectItems and GetBrepModels, go down through nested sets in member order and raise on a set
 * that contains itself or has a null member.
 */
#include "geometry/RkSet.h"

#include <gtest/gtest.h>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

}  // namespace

TEST(RkSet, KindCountsAndSourceType) {
    RkSet set;
    EXPECT_EQ(set.GetType(), 1000067u);
    EXPECT_EQ(set.GetPRCType(), 239u);
    for (const std::uint32_t kind : {1000067u, 1000050u, 1000041u, 1000040u}) {
        EXPECT_TRUE(set.IsOfType(kind)) << kind;
    }
    EXPECT_FALSE(set.IsOfType(1000054));
    // A new set already has a source type, 1000054, which is not one of its kinds: IsOfType
    // refuses the same id.
    EXPECT_EQ(set.GetSourceType(), 1000054u);

    auto* nested = new RkSet;
    nested->AddItem(new RkPoint);
    nested->AddItem(new RkPoint);
    set.AddItem(nested);
    set.AddItem(new RkCurve);
    // Members count once, however much a nested set holds.
    EXPECT_EQ(set.EntityCount(), 2u);
    EXPECT_EQ(set.TessellatedEntityCount(), 2u);
}

TEST(RkSet, AddItemKeepsEachMemberOnce) {
    RkSet set;
    const ItemPtr point(new RkPoint);
    EXPECT_EQ(set.AddItem(point.GetPointer()), 0u);
    EXPECT_EQ(set.AddItem(point.GetPointer()), 0u);
    EXPECT_EQ(set.AddItem(nullptr), 0u);
    ASSERT_EQ(set.Items().size, 1u);
    // One reference is the test's and one the set's; a duplicate member would make it 3.
    EXPECT_EQ(point->GetReferenceCount(), 2u);
}

TEST(RkSet, CopiesShareMembersAndKeepTheSourceType) {
    RkSet set;
    const ItemPtr point(new RkPoint);
    set.AddItem(point.GetPointer());
    set.SetSourceType(1000202);
    for (RkRepresentationItem* raw : {set.Clone(), set.ShallowCopy()}) {
        const ItemPtr copy(raw);
        const auto& copied = static_cast<const RkSet&>(*copy);
        ASSERT_EQ(copied.Items().size, 1u);
        EXPECT_EQ(copied.Items()[0].GetPointer(), point.GetPointer());
        EXPECT_EQ(copied.GetSourceType(), 1000202u);
    }
    // Both copies are gone by now and have released the member, but have not taken the set's own
    // reference with them.
    EXPECT_EQ(point->GetReferenceCount(), 2u);
}

TEST(RkSet, WalksGatherNestedMembersInOrder) {
    RkSet set;
    const ItemPtr first(new RkBrepModel);
    const ItemPtr curve(new RkCurve);
    const ItemPtr second(new RkBrepModel);
    RkgCountedPtr<RkSet> nested(new RkSet);
    nested->AddItem(curve.GetPointer());
    nested->AddItem(second.GetPointer());
    set.AddItem(first.GetPointer());
    set.AddItem(nested.GetPointer());

    RkgArray<RkRepresentationItem*> items;
    // CollectItems adds after what is already there, so this null stays first. GetBrepModels below
    // empties its list, so the null put there disappears.
    items.Append(nullptr);
    EXPECT_EQ(set.CollectItems(items), 0u);
    // A set comes before its members, and a nested set is walked in full before the next member.
    const RkRepresentationItem* expectedItems[] = {nullptr, &set, first.GetPointer(), nested.GetPointer(),
                                                   curve.GetPointer(), second.GetPointer()};
    ASSERT_EQ(items.size, 6u);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        EXPECT_EQ(items[static_cast<std::int32_t>(i)], expectedItems[i]) << i;
    }

    RkgArray<RkBrepModel*> models;
    models.Append(nullptr);
    EXPECT_EQ(set.GetBrepModels(models), 0u);
    ASSERT_EQ(models.size, 2u);
    EXPECT_EQ(models[0], first.GetPointer());
    EXPECT_EQ(models[1], second.GetPointer());
}

TEST(RkSet, DamagedSetsRaise) {
    RkgCountedPtr<RkSet> looped(new RkSet);
    looped->AddItem(looped.GetPointer());
    RkgCountedPtr<RkSet> holed(new RkSet);
    // AddItem ignores null, so the hole has to be put straight into the member array.
    holed->Items().Append(ItemPtr());
    for (RkSet* set : {looped.GetPointer(), holed.GetPointer()}) {
        RkgArray<RkRepresentationItem*> items;
        EXPECT_THROW(set->CollectItems(items), RkStrongAssertFailed);
        RkgArray<RkBrepModel*> models;
        EXPECT_THROW(set->GetBrepModels(models), RkStrongAssertFailed);
    }
    // The set holds a reference to itself. Without this step its count could not reach zero and it
    // would not be freed.
    looped->Items().Clear();
}
