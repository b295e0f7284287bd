/*
 * Checks how a filter decides whether a colour, layer, type or entity is selected, and when two
 * filters are equal. Each criterion has a list and an inclusive flag, and the caller adds a mode;
 * the answer comes from all three together. The SelectsEvery tests ask the same question without a
 * value, so they can say yes for an empty list only. Entities go in through AddEntity, which
 * refuses some kinds and skips duplicates, while the other lists are filled directly.
 */
#include "visual/RkFilter.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "geometry/RkCurve.h"
#include "markup/RkMarkup.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "topology/RkFace.h"

namespace {

// Takes ownership of a new object and widens it to the base type. The filter calls take the
// address of a counted pointer to that base, so a counted pointer to the derived class would not
// fit.
RkgCountedPtr<RkPRCAllBase> Entity(RkPRCAllBase* object) { return RkgCountedPtr<RkPRCAllBase>(object); }

}  // namespace

// Each criterion keeps its list apart: a value listed in one criterion says
// nothing of the others.
TEST(RkFilterSelection, ListedValuesFollowTheInclusiveFlagAndTheMode) {
    // A value is selected when "is it listed" agrees with the inclusive flag and mode is true, or
    // when they disagree and mode is false. For colour 4 with flag 0 and mode 0, listed and
    // exclusive disagree, so the answer is true; colour 5 is unlisted and exclusive, they agree,
    // and the answer is false.
    RkFilter filter;
    filter.colorItem.colors.Append(4);
    filter.layerItem.layers.Append(0x1234);
    filter.typeItem.types.Append(1000052);
    const struct {
        std::uint8_t inclusive;
        std::uint8_t mode;
        bool listed;
        bool other;
    } cases[] = {
        {0, 1, false, true},  // exclusive, mode true: everything but the list
        {0, 0, true, false},
        {1, 1, true, false},  // inclusive, mode true: exactly the list
        {1, 0, false, true},
        {2, 1, true, false},  // any nonzero flag is inclusive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.inclusive) << "/" << int(c.mode));
        // The flags are changed on the same filter while its lists stay, so a row depends on the
        // flag and mode alone.
        filter.colorItem.inclusive = c.inclusive;
        filter.layerItem.inclusive = c.inclusive;
        filter.typeItem.inclusive = c.inclusive;
        EXPECT_EQ(filter.IsColorSelected(4, c.mode), c.listed);
        EXPECT_EQ(filter.IsColorSelected(5, c.mode), c.other);
        EXPECT_EQ(filter.IsLayerSelected(0x1234, c.mode), c.listed);
        EXPECT_EQ(filter.IsLayerSelected(0x1235, c.mode), c.other);
        EXPECT_EQ(filter.IsTypeSelected(1000052, c.mode), c.listed);
        // 4 is in the colour list but not in the type list, so it counts as unlisted here.
        EXPECT_EQ(filter.IsTypeSelected(4, c.mode), c.other);
    }
}

TEST(RkFilterSelection, ADefaultFilterSelectsEveryValueInModeTrueOnly) {
    // The default is an exclusive, empty list: nothing is left out, so mode true selects
    // everything and mode false nothing.
    const RkFilter filter;
    const RkgCountedPtr<RkPRCAllBase> curve = Entity(new RkCurve());
    for (const std::uint32_t value : {0u, 3u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(filter.IsColorSelected(value, 1));
        EXPECT_FALSE(filter.IsColorSelected(value, 0));
        EXPECT_TRUE(filter.IsTypeSelected(value, 1));
        // Layers are 16 bits wide, so the cast turns 0xFFFFFFFF into 0xFFFF.
        EXPECT_TRUE(filter.IsLayerSelected(static_cast<std::uint16_t>(value), 1));
    }
    EXPECT_TRUE(filter.IsEntitySelected(&curve, 1));
    EXPECT_FALSE(filter.IsEntitySelected(&curve, 0));
    EXPECT_TRUE(filter.SelectsEveryColor(1));
    EXPECT_TRUE(filter.SelectsEveryLayer(1));
    EXPECT_TRUE(filter.SelectsEveryType(1));
    EXPECT_TRUE(filter.SelectsEveryEntity(1));
    EXPECT_FALSE(filter.SelectsEveryColor(0));
    EXPECT_FALSE(filter.SelectsEveryEntity(0));
}

// An inclusive empty list picks nothing, so in mode 0, which reverses the answer, it picks
// everything; this is the row {1, true, 0, true}. The last two rows use flag and mode pairs that
// would pass with an empty list and fail just because there is an entry.
TEST(RkFilterSelection, UniformTestsNeedAnEmptyListAndAFlagOtherThanTheMode) {
    const struct {
        std::uint8_t inclusive;
        bool empty;
        std::uint8_t mode;
        bool every;
    } cases[] = {
        {0, true, 1, true}, {0, true, 0, false}, {1, true, 0, true},   {1, true, 1, false},
        {0, false, 1, false}, {1, false, 0, false},
    };
    const RkgCountedPtr<RkPRCAllBase> curve = Entity(new RkCurve());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.inclusive) << "/" << c.empty << "/" << int(c.mode));
        RkFilter filter;
        filter.colorItem.inclusive = filter.layerItem.inclusive = c.inclusive;
        filter.typeItem.inclusive = filter.entityItem.inclusive = c.inclusive;
        if (!c.empty) {
            filter.colorItem.colors.Append(1);
            filter.layerItem.layers.Append(1);
            filter.typeItem.types.Append(1);
            ASSERT_EQ(filter.AddEntity(&curve), 0u);
        }
        EXPECT_EQ(filter.SelectsEveryColor(c.mode), c.every);
        EXPECT_EQ(filter.SelectsEveryLayer(c.mode), c.every);
        EXPECT_EQ(filter.SelectsEveryType(c.mode), c.every);
        EXPECT_EQ(filter.SelectsEveryEntity(c.mode), c.every);
    }
}

TEST(RkFilterSelection, TheSixtyFourBitTestNeverSelects) {
    RkFilter filter;
    // The value 7 is listed as a type and the flag is inclusive, which would make the type test
    // say yes in mode 1. The 64-bit test must still say no, and unlike the others it doesn't turn
    // to yes when the mode changes.
    filter.typeItem.inclusive = 1;
    filter.typeItem.types.Append(7);
    for (const std::uint64_t value : {std::uint64_t{0}, std::uint64_t{7}, ~std::uint64_t{0}}) {
        EXPECT_FALSE(filter.IsValueSelected(value, 0));
        EXPECT_FALSE(filter.IsValueSelected(value, 1));
    }
}

TEST(RkFilterSelection, EntitiesMatchByIdentityAndAreAddedOnce) {
    RkFilter filter;
    const RkgCountedPtr<RkPRCAllBase> curve = Entity(new RkCurve());
    // Made in the same way as curve but a separate object, so a match by content would wrongly
    // select it.
    const RkgCountedPtr<RkPRCAllBase> twin = Entity(new RkCurve());
    EXPECT_EQ(filter.AddEntity(&curve), 0u);
    // One count is the local pointer's and one comes from the reference that the filter made.
    EXPECT_EQ(curve->GetReferenceCount(), 2u);
    EXPECT_FALSE(filter.IsEntitySelected(&curve, 1));
    EXPECT_TRUE(filter.IsEntitySelected(&twin, 1));
    filter.entityItem.inclusive = 1;
    EXPECT_TRUE(filter.IsEntitySelected(&curve, 1));
    EXPECT_FALSE(filter.IsEntitySelected(&twin, 1));

    // Adding the entity again reports success but stores nothing: the list stays at one entry and
    // the count at 2.
    EXPECT_EQ(filter.AddEntity(&curve), 0u);
    ASSERT_EQ(filter.entityItem.entities.size, 1u);
    EXPECT_EQ(filter.entityItem.entities.data[0]->GetReferencedEntity(), curve.GetPointer());
    EXPECT_EQ(curve->GetReferenceCount(), 2u);
}

TEST(RkFilterSelection, OnlyTheFourEntityKindsAreAccepted) {
    const struct {
        const char* name;
        RkPRCAllBase* entity;
        bool accepted;
    } cases[] = {
        {"curve", new RkCurve(), true},
        {"product definition", new RkProductDefinition(), true},
        {"relationship", new RkProductRelationship(), true},
        {"occurrence", new RkProductOccurence(), true},
        {"face", new RkFace(), false},
        {"markup", new RkMarkup(), false},
        {"filter", new RkFilter(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table holds raw new objects, and this pointer takes each one over and frees it at
        // the end of its round. A return from the loop before this point would leak the rest.
        const RkgCountedPtr<RkPRCAllBase> entity = Entity(c.entity);
        RkFilter filter;
        EXPECT_EQ(RkFilter::IsAcceptedFilterEntity(c.entity), c.accepted);
        // A refusal returns 0xFFFFFFFF and must leave the list empty. The static test has to agree
        // with AddEntity for each kind.
        EXPECT_EQ(filter.AddEntity(&entity), c.accepted ? 0u : 0xFFFFFFFFu);
        EXPECT_EQ(filter.entityItem.entities.size, c.accepted ? 1u : 0u);
    }
}

TEST(RkFilterSelection, ANullEntityIsRefusedWithoutARaise) {
    RkFilter filter;
    const RkgCountedPtr<RkPRCAllBase> empty;
    EXPECT_FALSE(RkFilter::IsAcceptedFilterEntity(nullptr));
    // Two different nulls are covered: a valid counted pointer that holds nothing, and no counted
    // pointer at all.
    EXPECT_EQ(filter.AddEntity(&empty), 0xFFFFFFFFu);
    EXPECT_EQ(filter.AddEntity(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(filter.entityItem.entities.size, 0u);
}

TEST(RkFilterSelection, EqualityComparesFlagsSizesAndMembersInAnyOrder) {
    const RkgCountedPtr<RkPRCAllBase> first = Entity(new RkCurve());
    const RkgCountedPtr<RkPRCAllBase> second = Entity(new RkCurve());
    // Builds filters with the same contents, where the arguments change just the order of the
    // colours and of the two entities.
    const auto make = [&](std::initializer_list<std::uint32_t> colors, bool firstEntityFirst) {
        auto filter = RkgCountedPtr<RkFilter>(new RkFilter());
        for (const std::uint32_t color : colors) {
            filter->colorItem.colors.Append(color);
        }
        filter->layerItem.layers.Append(2);
        filter->typeItem.types.Append(1000052);
        filter->AddEntity(firstEntityFirst ? &first : &second);
        filter->AddEntity(firstEntityFirst ? &second : &first);
        return filter;
    };
    const auto base = make({3, 5}, true);
    EXPECT_TRUE(base->IsEqual(*base));
    EXPECT_TRUE(base->IsEqual(*make({5, 3}, false)));
    EXPECT_FALSE(base->IsNotEqual(*make({5, 3}, false)));

    // Each row changes one thing in a filter that otherwise equals base. The extra colour is a
    // second 5: {3, 5, 5} has the same distinct members as {3, 5}, so the sizes must be compared
    // as well.
    const struct {
        const char* name;
        void (*change)(RkFilter&);
    } differences[] = {
        {"extra colour", [](RkFilter& f) { f.colorItem.colors.Append(5); }},
        {"colour flag", [](RkFilter& f) { f.colorItem.inclusive = 1; }},
        {"other layer", [](RkFilter& f) { f.layerItem.layers.data[0] = 9; }},
        {"type flag", [](RkFilter& f) { f.typeItem.inclusive = 1; }},
        {"extra type", [](RkFilter& f) { f.typeItem.types.Append(1000053); }},
        {"entity flag", [](RkFilter& f) { f.entityItem.inclusive = 1; }},
        {"name", [](RkFilter& f) { f.PRCName().Assign(u"named"); }},
    };
    for (const auto& d : differences) {
        SCOPED_TRACE(d.name);
        const auto changed = make({3, 5}, true);
        d.change(*changed);
        EXPECT_FALSE(base->IsEqual(*changed));
        // Compared from both sides, since a test that looks for one filter's members in the other
        // could pass in one direction and fail in the other.
        EXPECT_FALSE(changed->IsEqual(*base));
        EXPECT_TRUE(base->IsNotEqual(*changed));
    }

    // Same count, another entity.
    const RkgCountedPtr<RkPRCAllBase> third = Entity(new RkCurve());
    const auto other = make({3, 5}, true);
    // Points the second reference at another curve in place, so the sizes still match and only the
    // entity differs.
    other->entityItem.entities.data[1]->SetReferencedEntity(third.GetPointer());
    EXPECT_FALSE(base->IsEqual(*other));

    // The active flag is not compared.
    const auto active = make({3, 5}, true);
    active->active = 1;
    EXPECT_TRUE(base->IsEqual(*active));
}
