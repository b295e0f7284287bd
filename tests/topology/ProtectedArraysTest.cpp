// Entities pinned in groups by topological context, walked group by group
// and released by group or by value.

#include <gtest/gtest.h>

#include "geometry/RkBrepModel.h"
#include "geometry/RkSet.h"
#include "support/SwapFixtures.h"
#include "support/SwapSession.h"
#include "topology/swap/RkArrayOfProtectedInMemory.h"
#include "topology/swap/RkSwapState.h"

using namespace palvex::test;

namespace {

// A B-rep model over its own cube.
struct CubeModel {
    // The constructor body uses the cube, which its member initialiser has already built. The cube
    // is declared before the model, so it also outlives it.
    CubeModel() {
        RkBrepModel* made = nullptr;
        EXPECT_EQ(RkBrepModel::CreateFromBrepData(cube.data.GetPointer(), 0, made), 0u);
        model = made;
    }
    RkTopoContext& Context() const { return *cube.context; }
    SolidFixture cube = UnitCube();
    RkgCountedPtr<RkBrepModel> model;
};

using ProtectedArraysTest = CubeSwapSession;

}  // namespace

TEST_F(ProtectedArraysTest, EntitiesAreGroupedByTheirOneContext) {
    CubeModel first;
    CubeModel second;
    // The strip is built in the first cube's context, so its model must later land in that cube's
    // group although it is a separate body.
    const SolidFixture strip = FaceStrip(3, first.cube.context);
    RkBrepModel* again = nullptr;
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(strip.data.GetPointer(), 0, again), 0u);
    const RkgCountedPtr<RkBrepModel> sameContext(again);
    // Guards hold no references: the array goes before its entities.
    RkArrayOfProtectedInMemoryByContext array;
    EXPECT_EQ(array.Add(static_cast<RkStep*>(nullptr), 1), -1);
    // A set reaches the contexts of its items. With models from two contexts there is no single
    // group for it, so Add refuses it as it refuses null.
    RkgCountedPtr<RkSet> mixed(new RkSet);
    mixed->Items().Append(RkgCountedPtr<RkRepresentationItem>(first.model.GetPointer()));
    mixed->Items().Append(RkgCountedPtr<RkRepresentationItem>(second.model.GetPointer()));
    EXPECT_EQ(array.Add(mixed.GetPointer(), 2), -1) << "two contexts";
    EXPECT_EQ(first.Context().SwapState().GuardCount(), 0u) << "a refused entity is not pinned";

    // Add returns the index of the group the entity went into: 0 for the first context, 1 for the
    // second, and 0 again for the strip's model.
    EXPECT_EQ(array.Add(RkgCountedPtr<RkStep>(first.model.GetPointer()), 10), 0);
    EXPECT_EQ(array.Add(second.model.GetPointer(), 20), 1);
    EXPECT_EQ(array.Add(sameContext.GetPointer(), 11), 0) << "the same group";
    ASSERT_EQ(array.items.size, 2u);
    EXPECT_EQ(array.items.data[0].context, &first.Context());
    EXPECT_EQ(array.items.data[0].guards.size, 2u);
    // One guard for each entity added, and none left over from the work of finding the context.
    EXPECT_EQ(first.Context().SwapState().GuardCount(), 2u) << "the temporary guard is gone";
    EXPECT_TRUE(IsKeptInMemory(first.Context()));
    EXPECT_TRUE(IsKeptInMemory(second.Context()));
}

TEST_F(ProtectedArraysTest, GetNextWalksGroupsAndReleasesEachBeforeTheNext) {
    CubeModel first;
    CubeModel second;
    RkArrayOfProtectedInMemoryByContext array;
    array.Add(first.model.GetPointer(), 10);
    array.Add(second.model.GetPointer(), 20);
    std::uint32_t value = 0;
    bool last = false;
    EXPECT_EQ(array.GetNext(true, value, last), first.model.GetPointer());
    EXPECT_EQ(value, 10u);
    // The flag speaks of the current group and not of the whole array: the first group has one
    // entity, so it is already the last, although a second group follows.
    EXPECT_TRUE(last);
    EXPECT_TRUE(IsEntityInMemory(first.Context()));
    EXPECT_EQ(array.GetNext(true, value, last), second.model.GetPointer());
    EXPECT_EQ(value, 20u);
    // The first group stayed pinned while its entity was in use and is let go only by the step
    // into the next group. A caller must therefore be done with one group's entities before asking
    // for the next.
    EXPECT_FALSE(IsKeptInMemory(first.Context())) << "the first group was released";
    EXPECT_FALSE(IsEntityInMemory(first.Context())) << "and offered for swapping out";
    EXPECT_TRUE(IsKeptInMemory(second.Context()));
    // Running past the end releases the last group as well, and reports it with null, the value
    // 0xFFFFFFFF and the last flag set.
    EXPECT_EQ(array.GetNext(true, value, last), nullptr);
    EXPECT_TRUE(last);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    EXPECT_FALSE(IsEntityInMemory(second.Context()));
    // The walk starts again; released guards hold no entity any more.
    EXPECT_EQ(array.GetNext(false, value, last), nullptr);
}

TEST_F(ProtectedArraysTest, GetNextWithoutReleaseStartsAgainAfterTheEnd) {
    CubeModel first;
    RkArrayOfProtectedInMemoryByContext array;
    array.Add(first.model.GetPointer(), 7);
    std::uint32_t value = 0;
    bool last = false;
    EXPECT_EQ(array.GetNext(false, value, last), first.model.GetPointer());
    // The end is reported once and puts the walk back at the start. Without release the guards
    // still hold their entities, so the second round finds them again.
    EXPECT_EQ(array.GetNext(false, value, last), nullptr);
    EXPECT_TRUE(last);
    EXPECT_EQ(array.GetNext(false, value, last), first.model.GetPointer()) << "again from item 0";
    EXPECT_TRUE(IsKeptInMemory(first.Context()));
}

TEST_F(ProtectedArraysTest, ReleaseUpToReleasesByValueAndStopsAtUnevenItems) {
    CubeModel first;
    CubeModel second;
    RkArrayOfProtectedInMemoryByIndex array;
    array.Add(first.model.GetPointer(), 1);
    // As a signed number 0xFFFFFFFE is -2, and values are compared signed; compared unsigned it
    // would be the largest of the two and outlast the value 1.
    array.Add(second.model.GetPointer(), 0xFFFFFFFE);
    EXPECT_EQ(array.ReleaseUpTo(0, -1), 0);
    EXPECT_TRUE(IsKeptInMemory(first.Context())) << "value 1 is above -1";
    EXPECT_FALSE(IsKeptInMemory(second.Context())) << "-2 is not";
    // The limit is inclusive: a guard of value 1 goes when releasing up to 1.
    EXPECT_EQ(array.ReleaseUpTo(0, 1), 0);
    EXPECT_FALSE(IsKeptInMemory(first.Context()));

    // Guards and values are parallel arrays, one value to each guard. A value without a guard
    // breaks that, and the release answers -1 instead of pairing them wrongly.
    array.items.data[0].values.Append(5);
    EXPECT_EQ(array.ReleaseUpTo(0, 100), -1);
    RkArrayOfProtectedInMemoryByContext walked;
    walked.Add(first.model.GetPointer(), 1);
    walked.items.data[0].values.Append(5);
    std::uint32_t value = 0;
    bool last = false;
    // The entity is still handed out, because the sizes matter only when the next step tries to
    // release this group.
    EXPECT_EQ(walked.GetNext(true, value, last), first.model.GetPointer());
    EXPECT_EQ(walked.GetNext(true, value, last), nullptr) << "uneven arrays stop the release";
    EXPECT_EQ(value, 0xFFFFFFFFu);
    EXPECT_TRUE(IsKeptInMemory(first.Context()));
}

TEST_F(ProtectedArraysTest, ALevelGuardReleasesAndTheArrayEndsEachGuardOnce) {
    CubeModel first;
    // Held by pointer so that the test can end the array midway and look at the context
    // afterwards.
    auto array = std::make_unique<RkArrayOfProtectedInMemory>();
    array->Add(first.model.GetPointer(), 3);
    array->Add(first.model.GetPointer(), 9);
    {
        // The level 5 lies between the two values, so after this scope the guard of value 3 is
        // gone and that of value 9 still pins the context.
        const RkProtectionLevelGuard level(array.get(), 5);
    }
    EXPECT_EQ(first.Context().SwapState().GuardCount(), 1u) << "the guard of value 3 was released";
    // A released guard keeps its place in the array and only loses its entity, so the positions of
    // the others do not shift.
    EXPECT_EQ(array->items.data[0].guards.data[0].GetEntity(), nullptr);
    array.reset();
    // Only the guard of value 9 was left to end. Ending the released one again would take the
    // count past zero.
    EXPECT_EQ(first.Context().SwapState().GuardCount(), 0u);
    EXPECT_FALSE(IsEntityInMemory(first.Context()));
}

TEST_F(ProtectedArraysTest, ProtectedEntitiesConstructors) {
    int owner = 0;
    const RkArrayOfProtectedEntities made(&owner, 1);
    EXPECT_EQ(made.GetOwner(), &owner);
    EXPECT_EQ(made.GetFlag(), 1);
    const RkArrayOfProtectedEntities copy(made);
    EXPECT_EQ(copy.GetOwner(), &owner);
    // The copy keeps the owner but starts with flag 0, although its source has 1.
    EXPECT_EQ(copy.GetFlag(), 0) << "only the first field is taken";
    const RkArrayOfProtectedEntities fresh;
    EXPECT_EQ(fresh.GetOwner(), nullptr);
}
