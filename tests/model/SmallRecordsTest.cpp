/*
 * Checks three small records: a modeller description with its list of type numbers, a delayed
 * item, and a product tessellation with its settings. Much of it asks what a copy shares and what
 * it duplicates, read from pointer equality and exact reference counts. Delayed items are also
 * stored in a growing array, where the slots beyond the used size are finished default objects
 * too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "base/RkString.h"
#include "model/RkDelayedItem.h"
#include "model/RkModellerInformation.h"
#include "tessellation/RkProductTessellation.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

// Unset indices are 0xFFFFFFFF, because 0 is a usable index, and both scales are 1. Results must
// be an existing empty object and not null; the assertion on it leaves this helper before the
// pointer is followed.
void ExpectDefaultDelayedItem(const RkDelayedItem& item) {
    EXPECT_EQ(item.Item, nullptr);
    EXPECT_EQ(item.Value, 0u);
    EXPECT_EQ(item.TopoContextIndex, 0xFFFFFFFFu);
    EXPECT_EQ(item.BodyIndex, 0xFFFFFFFFu);
    EXPECT_EQ(item.ItemScale, 1.0);
    EXPECT_EQ(item.UnitScale, 1.0);
    ASSERT_FALSE(item.Results.IsNull());
    EXPECT_EQ(item.Results->Items.size, 0u);
    EXPECT_EQ(item.CachedBytes.size, 0u);
}

}  // namespace

TEST(RkModellerInformation, KeepsDistinctNonZeroTypesInInsertionOrder) {
    // Type 0 is answered by ModellerType() but is not entered in the list, which has room for one
    // entry all the same.
    const RkModellerInformation none(0, u"none");
    EXPECT_EQ(none.ModellerType(), 0u);
    EXPECT_EQ(none.ModellerTypes().size, 0u);
    EXPECT_EQ(none.ModellerTypes().capacity, 1u);
    EXPECT_EQ(none.GetName().Compare(u"none"), 0);
    EXPECT_EQ(RkModellerInformation().ModellerTypes().capacity, 1u);

    RkModellerInformation information(12, u"writer");
    EXPECT_EQ(information.ModellerType(), 12u);
    // The list starts as {12}. The first 7 is appended, 12 is already there, 0 is dropped and the
    // second 7 is a duplicate, which leaves {12, 7}.
    for (std::uint32_t type : {7u, 12u, 0u, 7u}) {
        information.AddModellerType(type);
    }
    const RkgArray<std::uint32_t>& types = information.ModellerTypes();
    ASSERT_EQ(types.size, 2u);
    EXPECT_EQ(types.data[0], 12u);
    EXPECT_EQ(types.data[1], 7u);
}

TEST(RkModellerInformation, CopiesShareTheNameAndOwnTheirTypes) {
    RkModellerInformation source(12, u"writer");
    // The count is read first and compared as a difference, so the test does not depend on how
    // many references the name starts with.
    const std::uint32_t namesBefore = source.GetName().GetReferenceCount();
    const std::unique_ptr<RkModellerInformation> copy(CloneModellerInformation(source));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName().GetText(), source.GetName().GetText());
    EXPECT_EQ(source.GetName().GetReferenceCount(), namesBefore + 1);
    copy->AddModellerType(7);
    EXPECT_EQ(copy->ModellerTypes().size, 2u);
    EXPECT_EQ(source.ModellerTypes().size, 1u);
    // The type arrays must be separate blocks, or adding 7 to the copy would also reach the
    // source.
    EXPECT_NE(copy->ModellerTypes().data, source.ModellerTypes().data);
}

TEST(RkDelayedItem, DefaultAndValueConstructionGiveOwnEmptyResults) {
    const RkDelayedItem first;
    const RkDelayedItem second;
    ExpectDefaultDelayedItem(first);
    EXPECT_NE(first.Results.GetPointer(), second.Results.GetPointer());
    EXPECT_EQ(first.Results->GetReferenceCount(), 1u);

    // The arguments after the item are value, topological context index, body index, item scale
    // and unit scale. They all differ, so two swapped ones would show.
    const RkDelayedItem valued(nullptr, 4, 2, 3, 0.5, 25.4);
    EXPECT_EQ(valued.Value, 4u);
    EXPECT_EQ(valued.TopoContextIndex, 2u);
    EXPECT_EQ(valued.BodyIndex, 3u);
    EXPECT_EQ(valued.ItemScale, 0.5);
    EXPECT_EQ(valued.UnitScale, 25.4);
    ASSERT_FALSE(valued.Results.IsNull());
    EXPECT_NE(valued.Results.GetPointer(), first.Results.GetPointer());
}

TEST(RkDelayedItem, AssignmentSharesResultsAndCopiesBytes) {
    RkDelayedItem source(nullptr, 1, 2, 3, 4.0, 5.0);
    source.CachedBytes.Append(0xAB);
    RkDelayedItem target;
    target = source;
    EXPECT_EQ(target.Results.GetPointer(), source.Results.GetPointer());
    // The target has let go of its own results and joined those of the source: one reference for
    // each of the two items.
    EXPECT_EQ(source.Results->GetReferenceCount(), 2u);
    EXPECT_EQ(target.BodyIndex, 3u);
    EXPECT_EQ(target.UnitScale, 5.0);
    ASSERT_EQ(target.CachedBytes.size, 1u);
    EXPECT_NE(target.CachedBytes.data, source.CachedBytes.data);
    EXPECT_EQ(target.CachedBytes.data[0], 0xAB);

    // Through a second name, as a self-assignment happens in real code.
    const RkDelayedItem& same = target;
    // Self-assignment must not change the shared count, which stays at 2.
    target = same;
    EXPECT_EQ(source.Results->GetReferenceCount(), 2u);
}

TEST(RkDelayedItem, ArraysDefaultConstructNewSlotsAndAssignAppendedItems) {
    RkgArray<RkDelayedItem> items;
    RkDelayedItem source;
    for (std::uint32_t i = 0; i < 7; ++i) {
        source.Value = i;
        items.Append(source);
    }
    ASSERT_EQ(items.size, 7u);
    for (std::uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(items.data[i].Value, i);
        EXPECT_EQ(items.data[i].Results.GetPointer(), source.Results.GetPointer());
    }
    // Seven array entries and the source share one results object: 7 + 1 = 8. Slots that growth
    // has created must not hold a reference to it.
    EXPECT_EQ(source.Results->GetReferenceCount(), 8u);
    // Without spare capacity, the last slot read below would be one of the appended items.
    ASSERT_GT(items.capacity, items.size);
    // Reading beyond size is valid here because the array default-constructs its unused slots.
    ExpectDefaultDelayedItem(items.data[items.capacity - 1]);

    const RkgArray<RkDelayedItem> fresh(7);
    for (std::uint32_t i = 0; i < fresh.size; ++i) {
        ExpectDefaultDelayedItem(fresh.data[i]);
    }
}

TEST(RkProductTessellation, DefaultsAndCopiesShareEachResult) {
    RkProductTessellation tessellation;
    // Stays bound to the original's record, so it shows the writes made further down.
    const RkTessellationRecord& record = tessellation.Record();
    EXPECT_EQ(record.TessellateAfterRead, 1u);
    EXPECT_EQ(record.ByteOption2, 0u);
    EXPECT_EQ(record.ReadMode, 0u);
    EXPECT_EQ(record.IntOption1, 8u);
    EXPECT_EQ(record.IntOption2, 0u);
    EXPECT_EQ(tessellation.Results().size, 0u);

    tessellation.Record().ReadMode = 2;
    tessellation.Record().Angle = 15.0;
    const RkgCountedPtr<RkAnyTessData> result(new RkAnyTessData);
    tessellation.Results().Append(result);

    const RkProductTessellation copy(tessellation);
    EXPECT_EQ(copy.Record().ReadMode, 2u);
    EXPECT_EQ(copy.Record().Angle, 15.0);
    EXPECT_EQ(copy.Record().Results.GetPointer(), record.Results.GetPointer());
    ASSERT_EQ(copy.Results().size, 1u);
    EXPECT_EQ(copy.Results().data[0].GetPointer(), result.GetPointer());
    // Three references: the local pointer, the original's array and the copy's array. Copying
    // duplicates the array but not the result.
    EXPECT_EQ(result->GetReferenceCount(), 3u);
}
