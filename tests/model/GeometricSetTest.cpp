/*
 * Appends small fixed-count items to the point, curve, surface and entity lists of an
 * RkGeometricSet and checks the totals, type tests, null handling and copies that result. The
 * lists follow two counting rules: a member of the point, curve or surface list adds one, while a
 * member of the entity list is asked for its own count. Items whose two counts differ show which
 * of the two was asked for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "base/RkTypeIds.h"
#include "model/RkGeometricSet.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

// An item whose two counts differ, so that a count taken through the wrong
// slot shows.
class CountedItem : public RkRepresentationItem {
public:
    CountedItem(std::uint32_t entities, std::uint32_t tessellated) : entities(entities), tessellated(tessellated) {}
    std::uint32_t EntityCount() const override { return entities; }
    std::uint32_t TessellatedEntityCount() const override { return tessellated; }
    RkRepresentationItem* Clone() const override { return new CountedItem(*this); }
    RkRepresentationItem* ShallowCopy() const override { return new CountedItem(*this); }

private:
    std::uint32_t entities;
    std::uint32_t tessellated;
};

ItemPtr Item(std::uint32_t entities = 1, std::uint32_t tessellated = 1) {
    return ItemPtr(new CountedItem(entities, tessellated));
}

}  // namespace

TEST(RkGeometricSet, DefaultsAndKindTests) {
    const RkGeometricSet set;
    EXPECT_EQ(set.EntityCount(), 0u);
    EXPECT_FALSE(set.IsBoxComputed());
    EXPECT_GT(set.BoundingBox().min.x, set.BoundingBox().max.x) << "an empty box";
    EXPECT_EQ(set.GetType(), kRkGeometricSetType);
    EXPECT_EQ(set.GetPRCType(), 239u);
    for (std::uint32_t type : {kRkGeometricSetType, kRkRepresentationItemType, kRkStepType,
                               kRkMemoryManageableObjectType}) {
        EXPECT_TRUE(set.IsOfType(type)) << type;
    }
    EXPECT_FALSE(set.IsOfType(kRkPointType));
}

TEST(RkGeometricSet, CountsListsAndNestedEntitiesThroughTheirOwnSlot) {
    RkGeometricSet* nested = new RkGeometricSet;
    const ItemPtr nestedHeld(nested);
    nested->Curves().Append(Item());
    nested->Entities().Append(Item(2, 0));

    RkGeometricSet set;
    set.Points().Append(Item());
    set.Points().Append(Item());
    set.Surfaces().Append(Item());
    // The set adds its two points, its surface and the nested set's own count, 2 + 1 + 3 = 6. The
    // tessellated total asks the nested set for its other count, 1 + 0, which gives 2 + 1 + 1 = 4.
    set.Entities().Append(nestedHeld);
    EXPECT_EQ(nested->EntityCount(), 3u);
    EXPECT_EQ(set.EntityCount(), 6u);
    EXPECT_EQ(set.TessellatedEntityCount(), 4u);

    set.Curves().Append(Item(5, 5));
    EXPECT_EQ(set.EntityCount(), 7u) << "list members count one each, whatever their own count";
}

TEST(RkGeometricSet, ANullEntityRaisesWhenCounted) {
    RkGeometricSet set;
    set.Points().Append(ItemPtr());
    // A null in the point list still counts as one, because that list adds its length without
    // calling its members. The entity list has to call each member, so a null there raises.
    EXPECT_EQ(set.EntityCount(), 1u);
    set.Entities().Append(ItemPtr());
    EXPECT_THROW(set.EntityCount(), RkStrongAssertFailed);
    EXPECT_THROW(set.TessellatedEntityCount(), RkStrongAssertFailed);
}

TEST(RkGeometricSet, CopiesShareTheMembers) {
    RkGeometricSet set;
    const ItemPtr point = Item();
    set.Points().Append(point);
    set.Entities().Append(Item(2, 2));
    const std::unique_ptr<RkRepresentationItem> copy(set.ShallowCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), kRkGeometricSetType);
    EXPECT_EQ(copy->GetReferenceCount(), 0u);
    EXPECT_EQ(copy->EntityCount(), 3u);
    const auto& copied = static_cast<const RkGeometricSet&>(*copy);
    EXPECT_EQ(copied.Points().data[0].GetPointer(), point.GetPointer());
    // The three holders are the local pointer, the original's point list and the copy's point
    // list. A deep copy would leave the count at two.
    EXPECT_EQ(point->GetReferenceCount(), 3u);
}
