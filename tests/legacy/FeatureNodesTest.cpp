// Feature nodes in memory: flags, owners, geometry and what a copy keeps.

#include <gtest/gtest.h>

#include <cstdint>

#include "geometry/RkPoint.h"
#include "geometry/features/RkFeature.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

TEST(FeatureNodes, ADefaultFeatureHasFlag0AndNoOwners) {
    const RkgCountedPtr<RkFeature> feature(new RkFeature());
    EXPECT_TRUE(feature->IsFlag0Set());
    EXPECT_FALSE(feature->IsFlag1Set());
    EXPECT_TRUE(feature->IsFeature());
    EXPECT_EQ(feature->IsOperand(), 1u);
    EXPECT_TRUE(feature->IsOfType(1000251));
    EXPECT_TRUE(feature->IsOfType(1000101));
    EXPECT_FALSE(feature->IsOfType(1000204));
    EXPECT_EQ(feature->ModuleData, 0u);
    EXPECT_EQ(feature->Owners.size, 0u);

    feature->Flags = 0x85;
    EXPECT_EQ(feature->SetFlag0(false), 0x84u);
    EXPECT_FALSE(feature->IsFlag0Set());
    feature->SetFlag1(true);
    EXPECT_FALSE(feature->IsFlag1Set());
    EXPECT_EQ(feature->SetFlag0(true), 0x85u);
}

TEST(FeatureNodes, OwnersAreUniqueAndRemovedByAddress) {
    const RkgCountedPtr<RkFeature> feature(new RkFeature());
    int a = 0;
    int b = 0;
    EXPECT_EQ(feature->AddOwner(&a), 0u);
    EXPECT_EQ(feature->AddOwner(&b), 1u);
    EXPECT_EQ(feature->AddOwner(&a), 0xFFFFFFFFu);
    EXPECT_EQ(feature->Owners.size, 2u);
    EXPECT_EQ(feature->RemoveOwner(&a), 0u);
    EXPECT_EQ(feature->RemoveOwner(&a), 0xFFFFFFFFu);
    ASSERT_EQ(feature->Owners.size, 1u);
    EXPECT_EQ(feature->Owners[0], &b);
    // A copy starts without owners.
    const RkgCountedPtr<RkFeature> copy(new RkFeature(*feature));
    EXPECT_EQ(copy->Owners.size, 0u);
}

TEST(FeatureNodes, TheGeometryIsOwnedAndCopiesCloneIt) {
    const RkgCountedPtr<RkFeature> feature(new RkFeature());
    RkFeature* const inner = new RkFeature();
    EXPECT_EQ(feature->AdoptGeometry(inner), inner);
    EXPECT_EQ(feature->GetGeometry(), inner);
    EXPECT_EQ(inner->GetReferenceCount(), 0xFFFFFFFFu);
    // Adopting the same object again keeps it alive.
    EXPECT_EQ(feature->AdoptGeometry(inner), inner);
    EXPECT_EQ(feature->GetGeometry()->GetType(), 1000251u);
    // A feature is a boolean operand: a copy holds a clone of its own.
    const RkgCountedPtr<RkFeature> copy(new RkFeature(*feature));
    ASSERT_NE(copy->GetGeometry(), nullptr);
    EXPECT_NE(copy->GetGeometry(), inner);
    EXPECT_EQ(copy->GetGeometry()->GetType(), 1000251u);
    // Neither an item nor an operand: a copy does not take it.
    feature->AdoptGeometry(new RkStep());
    const RkgCountedPtr<RkFeature> bare(new RkFeature(*feature));
    EXPECT_EQ(bare->GetGeometry(), nullptr);
    EXPECT_EQ(feature->AdoptGeometry(nullptr), nullptr);

    // An item is cloned into an object of the copy's own.
    RkPoint* const point = new RkPoint(Point3{1, 2, 3});
    feature->AdoptGeometry(point);
    const RkgCountedPtr<RkFeature> second(new RkFeature(*feature));
    const auto* cloned = dynamic_cast<const RkPoint*>(second->GetGeometry());
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, point);
    EXPECT_EQ(cloned->GetReferenceCount(), 0xFFFFFFFFu);
    EXPECT_EQ(feature->GetGeometry(), point);
}

}  // namespace
