// The guards that pin topological contexts in memory or hold them on disk,
// and the walk that offers an entity tree's contexts for swapping out.

#include <gtest/gtest.h>

#include "geometry/RkBrepModel.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/SwapFixtures.h"
#include "support/SwapSession.h"
#include "topology/swap/RkGraphicsInMemory.h"
#include "topology/swap/RkStepProtectedInMemory.h"
#include "topology/swap/RkSwapState.h"
#include "topology/swap/SwapOutEntity.h"

using namespace palvex::test;

namespace {

// An occurrence whose part holds the cube as a B-rep model (and, when asked,
// a second model on the same data's context).
struct CubeOccurrence {
    // The member initialisers below have already run when this body starts, so cube, part and
    // occurrence exist. The part receives its models first and is then hung under the occurrence,
    // which gives the guards a tree to walk from occurrence to part to model to context.
    explicit CubeOccurrence(bool twoModels = false) {
        AddModel(cube.data);
        if (twoModels) {
            // The strip of faces is built on the cube's own context, so the tree has two models
            // but still one context to swap.
            second = FaceStrip(6, cube.context);
            AddModel(second.data);
        }
        occurrence->SetPartDefinition(part.GetPointer());
    }
    // The new model arrives as a bare pointer and goes straight into a counted pointer, which the
    // part then keeps.
    void AddModel(const BrepPtr& data) {
        RkBrepModel* made = nullptr;
        EXPECT_EQ(RkBrepModel::CreateFromBrepData(data.GetPointer(), 0, made), 0u);
        part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(made), false);
    }
    // Const, yet it gives a changeable context, because the fixture holds it through a pointer;
    // guards and swap calls need it changeable.
    RkTopoContext& Context() const { return *cube.context; }

    SolidFixture cube = UnitCube();
    SolidFixture second;
    RkgCountedPtr<RkPartDefinition> part{new RkPartDefinition};
    RkgCountedPtr<RkProductOccurence> occurrence{new RkProductOccurence};
};

using SwapGuardsTest = CubeSwapSession;

}  // namespace

TEST_F(SwapGuardsTest, AnInMemoryGuardPinsTheTreeAndOffersItAtItsEnd) {
    CubeOccurrence tree;
    {
        const RkStepProtectedInMemory guard(tree.occurrence.GetPointer());
        EXPECT_TRUE(IsKeptInMemory(tree.Context()));
        // A pinned context makes this call return 0 all the same, so the status does not tell
        // whether anything was swapped. That is why the state is asked separately on the next
        // line.
        EXPECT_EQ(SwapOutEntity(tree.Context()), 0);
        EXPECT_TRUE(IsEntityInMemory(tree.Context())) << "pinned";
        ASSERT_EQ(guard.MarkedContexts().size, 1u);
        EXPECT_EQ(guard.MarkedContexts().data[0], &tree.Context());
    }
    // The guard removes its mark and then offers the context, which is therefore out of memory
    // although nobody called SwapOutEntity again.
    EXPECT_EQ(tree.Context().SwapState().GuardCount(), 0u);
    EXPECT_FALSE(IsEntityInMemory(tree.Context())) << "offered for swapping out at the guard's end";
}

// Mended: a guard made over the context itself pinned it and never offered
// it at its end, nor when it moved to another entity.
TEST_F(SwapGuardsTest, AGuardOverTheContextItselfOffersItAtItsEnd) {
    CubeOccurrence tree;
    CubeOccurrence other;
    {
        const RkStepProtectedInMemory guard(&tree.Context());
        EXPECT_TRUE(IsKeptInMemory(tree.Context()));
        EXPECT_EQ(SwapOutEntity(tree.Context()), 0);
        EXPECT_TRUE(IsEntityInMemory(tree.Context())) << "pinned";
    }
    EXPECT_EQ(tree.Context().SwapState().GuardCount(), 0u);
    EXPECT_FALSE(IsEntityInMemory(tree.Context())) << "offered at the guard's end";

    // The context is brought back first; otherwise the checks below would find it swapped out from
    // the first half and prove nothing about SetEntity.
    ASSERT_EQ(SwapInEntity(tree.Context()), 0);
    RkStepProtectedInMemory moving(&tree.Context());
    // Moving a guard does what an end and a new start would do: the old context is unpinned and
    // offered, the new one is pinned. A null entity, as used below, leaves the guard with nothing
    // to pin.
    moving.SetEntity(&other.Context());
    EXPECT_FALSE(IsEntityInMemory(tree.Context())) << "offered when the guard left it";
    EXPECT_TRUE(IsKeptInMemory(other.Context()));
    moving.SetEntity(nullptr);
    EXPECT_FALSE(IsEntityInMemory(other.Context()));
    // The whole-tree offer reaches a context named directly as well.
    ASSERT_EQ(SwapInEntity(tree.Context()), 0);
    ASSERT_TRUE(IsEntityInMemory(tree.Context()));
    EXPECT_EQ(SwapOutEntityTree(&tree.Context(), false), 0u);
    EXPECT_FALSE(IsEntityInMemory(tree.Context()));
}

TEST_F(SwapGuardsTest, TwoGuardsPinUntilTheSecondEnds) {
    CubeOccurrence tree;
    // Held by a unique_ptr so that the older guard can end first; plain locals would end in the
    // reverse order.
    auto first = std::make_unique<RkStepProtectedInMemory>(tree.occurrence.GetPointer());
    {
        const RkStepProtectedInMemory second(tree.occurrence.GetPointer());
        EXPECT_EQ(tree.Context().SwapState().GuardCount(), 2u);
        first.reset();
        EXPECT_TRUE(IsEntityInMemory(tree.Context())) << "the second guard still pins";
        EXPECT_EQ(tree.Context().SwapState().GuardCount(), 1u);
    }
    EXPECT_FALSE(IsEntityInMemory(tree.Context()));
}

TEST_F(SwapGuardsTest, AContextReachedTwiceIsMarkedOnce) {
    CubeOccurrence tree(true);
    {
        const RkStepProtectedInMemory guard(tree.occurrence.GetPointer());
        // The walk meets the context through both models but records it once. Marked per model,
        // the count would be 2 here.
        EXPECT_EQ(guard.MarkedContexts().size, 1u);
        EXPECT_EQ(tree.Context().SwapState().GuardCount(), 1u);
        // A copied guard adds its own mark under its own address, so each of the two can end on
        // its own and the count goes from 2 back to 0.
        const RkStepProtectedInMemory copy(guard);
        EXPECT_EQ(copy.MarkedContexts().size, 1u);
        EXPECT_EQ(tree.Context().SwapState().GuardCount(), 2u) << "the copy marks for itself";
    }
    EXPECT_EQ(tree.Context().SwapState().GuardCount(), 0u);
}

TEST_F(SwapGuardsTest, OnDiskGuardsHoldOutAndGiveWayToInMemoryGuards) {
    CubeOccurrence tree;
    // The context has to be out before the on-disk guard is made, so that the guard has a
    // swapped-out state to hold.
    ASSERT_EQ(SwapOutEntity(tree.Context()), 0);
    ASSERT_FALSE(IsEntityInMemory(tree.Context()));
    {
        const RkStepProtectedOnDisk onDisk(tree.occurrence.GetPointer());
        EXPECT_TRUE(IsKeptOnDisk(tree.Context()));
        EXPECT_FALSE(IsKeptInMemory(tree.Context()));
        // Success is returned though nothing is loaded. Code that reads the body after such a call
        // sees zero connexes and zero faces, as checked next.
        EXPECT_EQ(SwapInEntity(tree.Context()), 0) << "loading is refused, not failed";
        const RkBrepData& data = *tree.cube.data;
        EXPECT_EQ(data.Connexes().size, 0u);
        EXPECT_EQ(data.FaceCount(), 0u) << "accessors see the empty body";

        // Named through the context while the on-disk guard came through the occurrence: both
        // reach the same swap state, and pinning in memory wins in either order of arrival.
        const RkStepProtectedInMemory inMemory(&tree.Context());
        EXPECT_TRUE(IsKeptInMemory(tree.Context()));
        EXPECT_EQ(tree.Context().SwapState().GuardCount(), 1u) << "the in-memory guard replaced the on-disk one";
        const RkStepProtectedOnDisk late(tree.occurrence.GetPointer());
        EXPECT_EQ(tree.Context().SwapState().GuardCount(), 1u) << "not recorded while pinned";
        // The state keeps guards by address. Three guards end at the closing brace, but one mark
        // is left to remove, so the guards that were replaced or not recorded must end without
        // taking the count below zero.
        EXPECT_EQ(tree.Context().SwapState().FirstGuard(), &inMemory);
    }
    EXPECT_EQ(tree.Context().SwapState().GuardCount(), 0u);
}

TEST_F(SwapGuardsTest, InertGuardsTouchNothing) {
    CubeOccurrence tree;
    CubeOccurrence other;
    // This value switches swapping off. A guard decides at its construction whether it is inert,
    // and raising or lowering the threshold later does not wake it.
    SetSwapThreshold(0xFFFFFFFF);
    RkStepProtectedInMemory inMemory(tree.occurrence.GetPointer());
    RkStepProtectedOnDisk onDisk(tree.occurrence.GetPointer());
    SetSwapThreshold(0);
    EXPECT_TRUE(inMemory.IsInert());
    EXPECT_EQ(tree.Context().SwapState().GuardCount(), 0u);
    inMemory.SetEntity(other.occurrence.GetPointer());
    onDisk.SetEntity(other.occurrence.GetPointer());
    EXPECT_EQ(inMemory.GetEntity(), tree.occurrence.GetPointer()) << "an inert guard keeps its entity";
    EXPECT_EQ(onDisk.GetEntity(), tree.occurrence.GetPointer());
    EXPECT_EQ(other.Context().SwapState().GuardCount(), 0u);
    EXPECT_TRUE(IsEntityInMemory(tree.Context()));
    {
        // Made while the threshold is 0, so it is live; the two inert guards over the same tree
        // neither pin it nor keep it from being swapped out at this guard's end.
        const RkStepProtectedInMemory ending(tree.occurrence.GetPointer());
    }
    EXPECT_FALSE(IsEntityInMemory(tree.Context())) << "a live guard's end offers the tree";
    SetSwapThreshold(0xFFFFFFFF);
    {
        const RkStepProtectedInMemory ending(other.occurrence.GetPointer());
        // Swapping is switched on before the guard ends, so its destructor runs with swapping
        // allowed. It still offers nothing, because inertness was settled when it was made.
        SetSwapThreshold(0);
    }
    EXPECT_TRUE(IsEntityInMemory(other.Context())) << "an inert guard's end offers nothing";
}

TEST_F(SwapGuardsTest, SetEntityMovesThePinAndOffersTheOldTree) {
    CubeOccurrence tree;
    CubeOccurrence other;
    RkStepProtectedInMemory guard(tree.occurrence.GetPointer());
    guard.SetEntity(other.occurrence.GetPointer());
    EXPECT_FALSE(IsEntityInMemory(tree.Context()));
    EXPECT_TRUE(IsKeptInMemory(other.Context()));
    EXPECT_EQ(guard.GetEntity(), other.occurrence.GetPointer());
    // The other context is pinned in memory at this moment, so the on-disk guard is not recorded
    // there. After its move it holds the first tree, which the move above already swapped out, and
    // the count of 1 is the in-memory guard alone.
    RkStepProtectedOnDisk onDisk(other.occurrence.GetPointer());
    onDisk.SetEntity(tree.occurrence.GetPointer());
    EXPECT_TRUE(IsKeptOnDisk(tree.Context()));
    EXPECT_EQ(other.Context().SwapState().GuardCount(), 1u);
}

TEST_F(SwapGuardsTest, AGrowingArrayOfGuardsNeverUnpins) {
    CubeOccurrence tree;
    RkgArray<RkStepProtectedInMemory> guards;
    for (int i = 0; i < 20; ++i) {
        // Each append copies a temporary guard that ends at the semicolon, and a growing array
        // must also carry its elements to new storage. The new mark has to be set before the old
        // one goes: a moment at zero would offer the tree for swapping out. After pass i exactly i
        // + 1 marks remain.
        guards.Append(RkStepProtectedInMemory(tree.occurrence.GetPointer()));
        EXPECT_TRUE(IsKeptInMemory(tree.Context())) << i;
        EXPECT_EQ(tree.Context().SwapState().GuardCount(), static_cast<std::uint32_t>(i + 1)) << i;
    }
    guards.Clear();
    EXPECT_EQ(tree.Context().SwapState().GuardCount(), 0u);
    EXPECT_FALSE(IsEntityInMemory(tree.Context()));
}

TEST_F(SwapGuardsTest, SwapOutEntityTreeOffersEveryContextOfTheTree) {
    CubeOccurrence tree;
    EXPECT_EQ(SwapOutEntityTree(tree.occurrence.GetPointer(), true), 0u);
    EXPECT_FALSE(IsEntityInMemory(tree.Context()));

    CubeOccurrence off;
    // With swapping off, and likewise for a null entity, the walk returns 0 and does nothing, so 0
    // does not mean that a context went out.
    SetSwapThreshold(0xFFFFFFFF);
    EXPECT_EQ(SwapOutEntityTree(off.occurrence.GetPointer(), true), 0u);
    EXPECT_EQ(SwapOutEntityTree(nullptr, true), 0u);
    EXPECT_TRUE(IsEntityInMemory(off.Context()));
}

TEST_F(SwapGuardsTest, CyclicSonsRaise) {
    CubeOccurrence tree;
    const RkgCountedPtr<RkProductOccurence> son(new RkProductOccurence);
    // A first son holds the part, so that a walk reaches the cube before it
    // runs into the loop.
    const RkgCountedPtr<RkProductOccurence> first(new RkProductOccurence);
    first->SetPartDefinition(tree.part.GetPointer());
    tree.occurrence->AddProductOccurence(first);
    tree.occurrence->AddProductOccurence(son);
    // Closes the loop: the occurrence has this son, and the son has the occurrence as its own son.
    son->AddProductOccurence(tree.occurrence);
    EXPECT_THROW(SwapOutEntityTree(tree.occurrence.GetPointer(), true), RkStrongAssertFailed);
    // The constructor throws, so no destructor will run for this guard. Marks it set on the way
    // must be taken back before the exception leaves, or the cube would stay pinned for good; the
    // count of 0 below checks that.
    EXPECT_THROW(RkStepProtectedInMemory guard(son.GetPointer()), RkStrongAssertFailed);
    EXPECT_EQ(tree.Context().SwapState().GuardCount(), 0u);
    // The ring is opened by hand, because counted objects that hold one another never reach a
    // count of zero. The father links are cleared for the same reason.
    son->ClearProductOccurences();
    tree.occurrence->ClearProductOccurences();
    for (RkProductOccurence* occurrence : {first.GetPointer(), son.GetPointer(), tree.occurrence.GetPointer()}) {
        occurrence->SetFather(RkgCountedPtr<RkStep>());
    }
}

TEST_F(SwapGuardsTest, KeptGraphicsHolder) {
    const RkGraphics fresh = DefaultFaceGraphics();
    EXPECT_EQ(fresh.GetLayerIndex(), 0xFFFF);
    EXPECT_EQ(fresh.GetLineStyleIndex(), 0xFFFF);
    EXPECT_NE(fresh.GetBehaviour() & RkGraphics::kShowBit, 0);
    RkGraphicsInMemory kept;
    // Every call adds one code, but AddNew alone stores a graphics record: three codes here, one
    // record. A reader therefore has to step through the records only when it meets kNew.
    kept.AddNone();
    kept.AddNew(RkGraphics(3, 4, 1));
    kept.AddSame();
    const RkGraphicsInMemory copy(kept);
    ASSERT_EQ(copy.Codes().size, 3u);
    EXPECT_EQ(copy.Codes().data[1], RkGraphicsInMemory::kNew);
    ASSERT_EQ(copy.GraphicsRecords().size, 1u);
    EXPECT_EQ(copy.GraphicsRecords().data[0].GetLayerIndex(), 3);
    EXPECT_NE(copy.Codes().data, kept.Codes().data) << "copied, not shared";
}
