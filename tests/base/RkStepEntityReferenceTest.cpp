// The entity reference's members as the father walk reads them.

#include <gtest/gtest.h>

#include "base/RkTypeIds.h"
#include "geometry/references/RkStepEntityReference.h"

namespace {

// An entity that, like the father walk, empties a reference to itself while
// it is being destroyed.
class SelfForgettingEntity : public RkStep {
public:
    // This runs while the reference still points here. Emptying it now keeps the reference's own
    // destructor from reaching a deleted entity later.
    ~SelfForgettingEntity() override {
        if (reference != nullptr) {
            reference->ForgetReferencedEntity();
        }
    }
    // The entity does not own this pointer. While it is null, destruction leaves references alone.
    RkStepEntityReference* reference = nullptr;
};

}  // namespace

TEST(RkStepEntityReference, AnswersItsKindAndPRCType) {
    const RkStepEntityReference reference;
    EXPECT_EQ(reference.GetType(), kRkStepEntityReferenceType);
    EXPECT_EQ(reference.GetPRCType(), 203u);
    struct Case {
        std::uint32_t type;
        bool accepted;
    };
    const Case cases[] = {
        {kRkStepEntityReferenceType, true}, {kRkStepType, true},
        {kRkMemoryManageableObjectType, true}, {kRkPRCBaseType, false},
        {1000604, false},                    {kRkProductOccurenceType, false},
    };
    for (const Case& c : cases) {
        // The table holds accepted and refused types, so an IsOfType that gave one answer for
        // everything would fail.
        EXPECT_EQ(reference.IsOfType(c.type), c.accepted) << c.type;
    }
    EXPECT_EQ(reference.GetReferencedEntity(), nullptr);
    EXPECT_EQ(reference.GetCoordinateSystem(), nullptr);
}

TEST(RkStepEntityReference, CountsItsEntityAndReleasesItWhenReplacedOrDestroyed) {
    RkStep kept;
    kept.AddReference();  // someone else holds it too
    auto* const replaced = new RkStep();
    {
        RkStepEntityReference reference(replaced);
        // A new entity starts with a count of zero, and the reference adds its own.
        EXPECT_EQ(replaced->GetReferenceCount(), 1u);
        reference.SetReferencedEntity(&kept);  // deletes the replaced one (ASan watches)
        EXPECT_EQ(reference.GetReferencedEntity(), &kept);
        // The count is one for the test and one for the reference. The end of the scope takes the
        // second away, which leaves 1.
        EXPECT_EQ(kept.GetReferenceCount(), 2u);
    }
    EXPECT_EQ(kept.GetReferenceCount(), 1u);
    kept.RemoveReference();
}

TEST(RkStepEntityReference, ForgettingTheEntityInItsOwnDestructorDeletesItOnce) {
    auto* const entity = new SelfForgettingEntity();
    RkStepEntityReference reference(entity);
    entity->reference = &reference;
    // The entity goes although its count is 1. Forgetting it from its destructor drops that count
    // and must not start a second deletion.
    delete entity;  // directly, while referenced
    EXPECT_EQ(reference.GetReferencedEntity(), nullptr);

    RkStep shared;
    shared.AddReference();
    reference.SetReferencedEntity(&shared);
    // Forgetting still gives up the reference's count: it goes from 2 back to 1, and the entity
    // lives on for its other holder.
    reference.ForgetReferencedEntity();
    EXPECT_EQ(reference.GetReferencedEntity(), nullptr);
    EXPECT_EQ(shared.GetReferenceCount(), 1u);
    shared.RemoveReference();
}
