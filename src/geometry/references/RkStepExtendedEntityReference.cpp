#include "geometry/references/RkStepExtendedEntityReference.h"

#include "base/RkTypeIds.h"

RkStepExtendedEntityReference::RkStepExtendedEntityReference(RkPRCAllBase* entity, RkPRCAllBase* target) noexcept
    : RkStepEntityReference(entity), secondTarget(target) {}

RkStepExtendedEntityReference::~RkStepExtendedEntityReference() { secondTarget.Release(); }

std::uint32_t RkStepExtendedEntityReference::GetType() const { return kRkStepExtendedEntityReferenceType; }

bool RkStepExtendedEntityReference::IsOfType(std::uint32_t type) const {
    return type == kRkStepExtendedEntityReferenceType || RkStepEntityReference::IsOfType(type);
}

std::uint32_t RkStepExtendedEntityReference::GetPRCType() const { return 0; }
