#include "geometry/references/RkStepEntityReference.h"

#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystemEntries.h"

namespace {

constexpr std::uint32_t kEntityReferencePRCType = 203;

}  // namespace

RkStepEntityReference::RkStepEntityReference(RkPRCAllBase* entity) noexcept : referencedEntity(entity) {}

RkStepEntityReference::RkStepEntityReference(const RkStepEntityReference& other)
    : RkStep(other), referencedEntity(other.referencedEntity), coordinateSystem(other.coordinateSystem) {}

RkStepEntityReference::~RkStepEntityReference() { referencedEntity.Release(); }

RKG_DEFINE_KIND(RkStepEntityReference, kRkStepEntityReferenceType)

std::uint32_t RkStepEntityReference::GetPRCType() const { return kEntityReferencePRCType; }

void RkStepEntityReference::SetReferencedEntity(RkPRCAllBase* entity) { referencedEntity = entity; }

void RkStepEntityReference::ForgetReferencedEntity() noexcept {
    RkPRCAllBase* const entity = referencedEntity.GetPointer();
    if (entity == nullptr) {
        return;
    }
    // A reference taken for the release makes it a plain decrement.
    entity->AddReference();
    referencedEntity.Release();
    entity->RemoveReference();
}

RkCoordinateSystem* RkStepEntityReference::AssignCoordinateSystem(RkCoordinateSystem* system) {
    coordinateSystem = palvex::detail::AssignedCoordinateSystemEntry(system);
    return coordinateSystem;
}

std::uint32_t RkStepEntityReference::Transform(const RkTransformation3d& transformation) {
    RkCoordinateSystem* moved = nullptr;
    const std::uint32_t status = palvex::detail::MovedCoordinateSystemEntry(coordinateSystem, transformation, moved);
    coordinateSystem = moved;
    return status;
}
