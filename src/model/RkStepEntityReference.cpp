/*
 * Wraps one entity as a step through a counted pointer, answers type queries for it, and can let
 * the entity go early without destroying the step.
 */
#include "model/RkStepEntityReference.h"

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kEntityReferencePRCType = 203;

}  // namespace

RkStepEntityReference::RkStepEntityReference(RkPRCAllBase* entity) noexcept : referencedEntity(entity) {}

RkStepEntityReference::~RkStepEntityReference() { referencedEntity.Release(); }

std::uint32_t RkStepEntityReference::GetType() const { return kRkStepEntityReferenceType; }

// The own type is tested first, then the base class answers for its ancestors.
bool RkStepEntityReference::IsOfType(std::uint32_t type) const {
    return type == kRkStepEntityReferenceType || RkStep::IsOfType(type);
}

std::uint32_t RkStepEntityReference::GetPRCType() const { return kEntityReferencePRCType; }

void RkStepEntityReference::SetReferencedEntity(RkPRCAllBase* entity) { referencedEntity = entity; }

void RkStepEntityReference::ForgetReferencedEntity() noexcept {
    // Kept as a plain pointer, since the member no longer gives the entity after its release.
    RkPRCAllBase* const entity = referencedEntity.GetPointer();
    if (entity == nullptr) {
        return;
    }
    // A reference taken for the release makes it a plain decrement.
    entity->AddReference();
    referencedEntity.Release();
    // With a single holder the count runs 1, 2, 1, 0, so the last drop falls here, after the
    // member has let go.
    entity->RemoveReference();
}
