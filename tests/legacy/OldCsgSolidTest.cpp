// The legacy CSG solids in memory: kinds, entity counts, deep and shallow
// copies of the tree and the stored result, the faceted copy mode and the
// tessellation slots of a solid without result.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldPolyBrep.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "legacy/RkOldSolidModel.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

// A block minus a cylinder through it: the operation is recorded, not run.
RkBooleanResult* BoxMinusCylinder() {
    auto* block = new RkBlock;
    block->XLength = block->YLength = block->ZLength = 10;
    auto* cylinder = new RkRightCircularCylinder;
    // From z = -1 a height of 12 reaches z = 11, which is one unit beyond each end of a block
    // spanning 0 to 10.
    cylinder->Origin = Point3{5, 5, -1};
    cylinder->Axis = Point3{0, 0, 1};
    cylinder->Height = 12;
    cylinder->Radius = 2;
    // The result comes back as a raw pointer with no holder yet, so callers wrap it in a counted
    // pointer or pass it straight to a solid. The 2 is the operation code that BooleanOperation
    // gives back later.
    return new RkBooleanResult(block, cylinder, 2);
}

TEST(OldCsgSolidTest, KindsOfTheThreeSolids) {
    const RkOldPureCsgSolid pure;
    const RkOldCsgSolid exact;
    const RkOldFacetedCsgSolid faceted;
    // The casts bring the three addresses to one pointer type, which the braced list needs.
    for (const RkRepresentationItem* solid : {static_cast<const RkRepresentationItem*>(&pure),
                                              static_cast<const RkRepresentationItem*>(&exact),
                                              static_cast<const RkRepresentationItem*>(&faceted)}) {
        EXPECT_TRUE(solid->IsOfType(kRkOldPureCsgSolidType));
        EXPECT_TRUE(solid->IsOfType(1000025u));
        EXPECT_TRUE(solid->IsOfType(1000050u));
        // The exact and the faceted solid are both of the pure kind as well, but neither is of the
        // other's kind.
        EXPECT_EQ(solid->IsOfType(kRkOldCsgSolidType), solid == &exact);
        EXPECT_EQ(solid->IsOfType(kRkOldFacetedCsgSolidType), solid == &faceted);
    }
}

TEST(OldCsgSolidTest, EntityCountsFollowTheTreeAndTheResult) {
    RkOldFacetedCsgSolid faceted;
    EXPECT_EQ(faceted.EntityCount(), 0u);
    // The poly item is empty and still counts as one entity: what matters is that the slot is
    // filled, not what is in it.
    faceted.SetPolyItem(RkgCountedPtr<RkOldPolyBrep>(new RkOldPolyBrep()));
    EXPECT_EQ(faceted.EntityCount(), 1u);
    // Without poly data there is none to answer, and no raise.
    EXPECT_FALSE(faceted.HasPolyData());
    EXPECT_FALSE(RkOldFacetedCsgSolid().HasPolyData());
    EXPECT_EQ(RkOldPureCsgSolid().EntityCount(), 0u);
    // The tree has three items, the boolean result and its two operands, yet the count is 1, so
    // the operands are not counted.
    EXPECT_EQ(RkOldPureCsgSolid(BoxMinusCylinder()).EntityCount(), 1u);
    RkOldCsgSolid exact;
    EXPECT_EQ(exact.EntityCount(), 0u);
    // No tree is set here, so the 1 below comes from the result alone.
    exact.SetBrepItem(RkgCountedPtr<RkOldPureBrep>(new RkOldBrep()));
    EXPECT_EQ(exact.EntityCount(), 1u);
}

TEST(OldCsgSolidTest, ACloneCopiesTheTreeThroughItsRootAndTheResult) {
    // Root and result stay held by these handles, so a copy's pointer cannot match theirs through
    // a reused address.
    const RkgCountedPtr<RkBooleanResult> root(BoxMinusCylinder());
    const RkgCountedPtr<RkOldPureBrep> result(new RkOldBrep());
    const ItemPtr solid(new RkOldCsgSolid(root.GetPointer(), result.GetPointer()));
    const ItemPtr copy(solid->Clone());
    const auto& cloned = static_cast<const RkOldCsgSolid&>(*copy);
    ASSERT_NE(cloned.GetRoot(), nullptr);
    EXPECT_NE(cloned.GetRoot(), root.GetPointer());
    EXPECT_EQ(cloned.GetRoot()->GetType(), kRkBooleanResultType);
    EXPECT_EQ(cloned.GetRoot()->BooleanOperation(), 2u);
    // The root's Clone: a boolean result's copy shares its operands.
    EXPECT_EQ(cloned.GetRoot()->FirstOperand(), root->FirstOperand());
    // Both trees hold the same operand objects, so a change to the block made through the clone
    // would also show in the source.
    EXPECT_EQ(cloned.GetRoot()->SecondOperand(), root->SecondOperand());
    ASSERT_NE(cloned.GetBrepItem(), nullptr);
    EXPECT_NE(cloned.GetBrepItem(), result.GetPointer());

    // The source solid is a temporary that is gone after this statement, so the clone has to stand
    // on its own. A missing result stays missing.
    const ItemPtr bare(RkOldCsgSolid(root.GetPointer(), nullptr).Clone());
    EXPECT_EQ(static_cast<const RkOldCsgSolid&>(*bare).GetBrepItem(), nullptr);

    // A pure solid's shallow copy is a clone as well.
    const RkOldPureCsgSolid pure(root.GetPointer());
    const ItemPtr pureCopy(pure.ShallowCopy());
    // The root differs here, unlike in the shallow copies of the exact and faceted solids in the
    // next test.
    EXPECT_NE(static_cast<const RkOldPureCsgSolid&>(*pureCopy).GetRoot(), root.GetPointer());
}

TEST(OldCsgSolidTest, AShallowCopyHoldsTheVeryRootAndResult) {
    const RkgCountedPtr<RkBooleanResult> root(BoxMinusCylinder());
    const RkgCountedPtr<RkOldPureBrep> result(new RkOldBrep());
    const RkOldCsgSolid solid(root.GetPointer(), result.GetPointer());
    const ItemPtr copy(solid.ShallowCopy());
    EXPECT_EQ(static_cast<const RkOldCsgSolid&>(*copy).GetRoot(), root.GetPointer());
    EXPECT_EQ(static_cast<const RkOldCsgSolid&>(*copy).GetBrepItem(), result.GetPointer());
    const RkgCountedPtr<RkOldPolyBrep> facets(new RkOldPolyBrep());
    const RkOldFacetedCsgSolid faceted(root.GetPointer(), facets.GetPointer());
    const ItemPtr facetedCopy(faceted.ShallowCopy());
    EXPECT_EQ(static_cast<const RkOldFacetedCsgSolid&>(*facetedCopy).GetRoot(), root.GetPointer());
    // Shallow copying passes no copy mode in this test; sharing the facets by the mode is checked
    // for Clone below.
    EXPECT_EQ(static_cast<const RkOldFacetedCsgSolid&>(*facetedCopy).GetPolyItem(), facets.GetPointer());
}

TEST(OldCsgSolidTest, AFacetedCloneSharesOrCopiesItsFacetsByTheCopyMode) {
    // The mode is one byte for the whole process, so its value is kept here for the last line to
    // put back.
    const std::uint8_t before = GetDeepCopyPolyBrep();
    const RkgCountedPtr<RkOldPolyBrep> facets(new RkOldPolyBrep());
    const RkOldFacetedCsgSolid solid(BoxMinusCylinder(), facets.GetPointer());
    // The mode counts at the time of the clone, not when the solid is built: the same solid shares
    // its facets under 0 and copies them under 1.
    SetDeepCopyPolyBrep(0);
    const ItemPtr shared(solid.Clone());
    EXPECT_EQ(static_cast<const RkOldFacetedCsgSolid&>(*shared).GetPolyItem(), facets.GetPointer());
    SetDeepCopyPolyBrep(1);
    const ItemPtr copied(solid.Clone());
    const RkOldPolyBrep* own = static_cast<const RkOldFacetedCsgSolid&>(*copied).GetPolyItem();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, facets.GetPointer());
    // The mode is still 1 here, so the deep path must cope with a solid that has no facets and
    // leave the slot null.
    const ItemPtr none(RkOldFacetedCsgSolid().Clone());
    EXPECT_EQ(static_cast<const RkOldFacetedCsgSolid&>(*none).GetPolyItem(), nullptr);
    SetDeepCopyPolyBrep(before);
}

TEST(OldCsgSolidTest, ASolidWithoutResultHasNoTessellationToGive) {
    // Both solids have a tree but no result, and the tree alone gives no place to keep a
    // tessellation.
    RkOldPureCsgSolid pure(BoxMinusCylinder());
    RkOldCsgSolid exact(BoxMinusCylinder(), nullptr);
    for (RkRepresentationItem* solid : {static_cast<RkRepresentationItem*>(&pure),
                                        static_cast<RkRepresentationItem*>(&exact)}) {
        // All bits set is the failure status here. It differs from the 200 with which a B-rep item
        // refuses a wrong kind, and from the 0 such an item returns when null clears its slot.
        EXPECT_EQ(solid->SetBaseTessData(nullptr), 0xFFFFFFFFu);
        EXPECT_EQ(solid->RemoveBaseTessData(), 0xFFFFFFFFu);
        EXPECT_EQ(solid->BaseTessData(), nullptr);
    }
}

}  // namespace
