/*
 * Checks a filter's starting state, its type ids and its copy constructor. A copy has its own
 * lists and its own entity references, but these lead to the same entities and coordinate systems
 * as before. Reference counts are the main evidence, both for a finished copy and for one that
 * raises halfway.
 */
#include "visual/RkFilter.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/RkCoordinateSystem.h"
#include "markup/RkMarkup.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

TEST(RkFilter, DefaultIsInactiveWithExclusiveEmptyItems) {
    const RkFilter filter;
    EXPECT_EQ(filter.active, 0u);
    // The four items are read through their common base, where the inclusive flag lives.
    const RkFilterItem* const items[] = {&filter.colorItem, &filter.layerItem, &filter.typeItem, &filter.entityItem};
    for (const RkFilterItem* item : items) {
        EXPECT_EQ(item->inclusive, 0u);
    }
    EXPECT_EQ(filter.colorItem.colors.size, 0u);
    EXPECT_EQ(filter.layerItem.layers.size, 0u);
    EXPECT_EQ(filter.typeItem.types.size, 0u);
    EXPECT_EQ(filter.entityItem.entities.size, 0u);
}

TEST(RkFilter, IdsKindTestsAndPRCTypes) {
    const RkFilter filter;
    const struct {
        const RkMemoryManageableObject* object;
        std::uint32_t type;
        std::uint32_t prcType;
        bool isItem;
    } cases[] = {
        {&filter, 1000070, 320, false},
        {&filter.colorItem, 1000072, 0, true},
        {&filter.layerItem, 1000073, 0, true},
        {&filter.typeItem, 1000074, 0, true},
        {&filter.entityItem, 1000075, 0, true},
    };
    // The plain item base supplies the id 1000071, which the loop then uses to tell the items from
    // the filter.
    const RkFilterItem base;
    EXPECT_EQ(base.GetType(), 1000071u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.object->GetType(), c.type);
        EXPECT_EQ(c.object->GetPRCType(), c.prcType);
        EXPECT_TRUE(c.object->IsOfType(c.type));
        EXPECT_TRUE(c.object->IsOfType(1000040));
        // Each object accepts exactly one of these two ids: the four items take 1000071 and the
        // filter takes 1000044.
        EXPECT_EQ(c.object->IsOfType(1000071), c.isItem);
        EXPECT_EQ(c.object->IsOfType(1000044), !c.isItem);
    }
}

TEST(RkFilter, CopyMakesNewReferencesThatKeepEntityAndFrame) {
    const RkgCountedPtr<RkMarkup> first(new RkMarkup());
    const RkgCountedPtr<RkMarkup> second(new RkMarkup());
    const RkgCountedPtr<RkCoordinateSystem> frame(new RkCoordinateSystem());
    RkFilter source;
    source.active = 1;
    source.layerItem.inclusive = 1;
    source.layerItem.layers.Append(7);
    source.colorItem.colors.Append(3);
    source.typeItem.types.Append(1000050);
    for (RkMarkup* entity : {first.GetPointer(), second.GetPointer()}) {
        // The new reference is raw until Append wraps it in a counted pointer, after which the
        // source list is its sole holder.
        auto* reference = new RkStepEntityReference(entity);
        reference->SetCoordinateSystem(frame.GetPointer());
        reference->SetName(u"kept");
        source.entityItem.entities.Append(RkgCountedPtr<RkStepEntityReference>(reference));
    }

    const RkFilter copy(source);
    EXPECT_EQ(copy.active, 1u);
    EXPECT_EQ(copy.layerItem.inclusive, 1u);
    ASSERT_EQ(copy.layerItem.layers.size, 1u);
    EXPECT_EQ(copy.layerItem.layers.data[0], 7u);
    EXPECT_EQ(copy.colorItem.colors.data[0], 3u);
    EXPECT_EQ(copy.typeItem.types.data[0], 1000050u);
    ASSERT_EQ(copy.entityItem.entities.size, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const RkStepEntityReference* made = copy.entityItem.entities.data[i].GetPointer();
        const RkStepEntityReference* original = source.entityItem.entities.data[i].GetPointer();
        EXPECT_NE(made, original);
        EXPECT_EQ(made->GetReferencedEntity(), original->GetReferencedEntity());
        EXPECT_EQ(made->GetCoordinateSystem(), frame.GetPointer());
        EXPECT_EQ(made->GetNameCopy(), RkString(u"kept"));
        // A count of 1 on both sides shows that the two lists don't share a reference object.
        EXPECT_EQ(made->GetReferenceCount(), 1u);
        EXPECT_EQ(original->GetReferenceCount(), 1u);
    }
    // The three counts are the local pointer, the reference in source and the reference in copy.
    EXPECT_EQ(first->GetReferenceCount(), 3u);
    EXPECT_EQ(second->GetReferenceCount(), 3u);
}

TEST(RkFilter, NullEntityReferenceRaisesAndLeavesNothingBehind) {
    const RkgCountedPtr<RkMarkup> entity(new RkMarkup());
    RkFilter source;
    source.entityItem.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(entity.GetPointer())));
    // The null entry comes second, so a copy of the first reference may already exist when the
    // null is met.
    source.entityItem.entities.Append(RkgCountedPtr<RkStepEntityReference>());
    EXPECT_THROW(RkFilter copy(source), RkStrongAssertFailed);
    // The destructor of an object doesn't run when its constructor throws, so what was copied must
    // be released by the members already built. A count of 2, the local pointer and source, shows
    // that no copied reference is left.
    EXPECT_EQ(entity->GetReferenceCount(), 2u);
}
