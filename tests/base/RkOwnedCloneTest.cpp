// Owned attributes of representation items: a shared item is cloned, never
// taken from its sharers.

#include <gtest/gtest.h>

#include <memory>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPHasAttribute.h"
#include "base/RkTypeIds.h"
#include "geometry/RkPoint.h"

namespace {

// The reference count expected on an object that an attribute holds as its own, in place of a
// number of sharers.
constexpr std::uint32_t kOwned = 0xFFFFFFFF;

}  // namespace

// The clone has the same type and coordinates but a count of 0: nobody holds it yet, so the caller
// must delete it, here through unique_ptr. A null object gives a null clone.
TEST(CloneOwnableObject, ClonesRepresentationItemsOfTheirOwnClass) {
    const RkPoint point(Point3(1.0, 2.0, 3.0));
    const std::unique_ptr<RkgCountedObjectWithType> clone(CloneOwnableObject(&point));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone.get(), &point);
    EXPECT_EQ(clone->GetType(), kRkPointType);
    EXPECT_EQ(clone->GetReferenceCount(), 0u);
    const auto& copy = static_cast<const RkPoint&>(*clone);
    ASSERT_NE(copy.GetPoint(), nullptr);
    EXPECT_EQ(copy.GetPoint()->z, 3.0);
    EXPECT_EQ(CloneOwnableObject(nullptr), nullptr);
}

TEST(RkPHasAttribute, HoldsACloneOfASharedRepresentationItem) {
    auto* const shared = new RkPoint(Point3(4.0, 5.0, 6.0));
    // Raises the count to 1, as if another holder already used the point. Without a sharer the
    // attribute would have no reason to clone it.
    shared->AddReference();
    {
        // The inner block ends the life of the attribute and its copy before the count is read
        // again, so the last check also covers their destructors. Cloning the attribute clones the
        // held object once more, because two attributes cannot both own one.
        RkPHasAttribute attribute(kRkRepresentationItemPrivateKey, shared, 1, 1);
        RkgCountedObjectWithType* const held = attribute.GetValue();
        ASSERT_NE(held, nullptr);
        EXPECT_NE(held, shared);
        EXPECT_EQ(held->GetReferenceCount(), kOwned);
        EXPECT_EQ(shared->GetReferenceCount(), 1u);
        const std::unique_ptr<RkgAdditionalData> copy(attribute.Clone());
        const auto* const copyHeld = static_cast<RkPHasAttribute&>(*copy).GetValue();
        ASSERT_NE(copyHeld, nullptr);
        EXPECT_NE(copyHeld, held);
    }
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
    // Giving up the last reference does not delete the point here, so the test does that itself.
    shared->RemoveReference();
    delete shared;
}
