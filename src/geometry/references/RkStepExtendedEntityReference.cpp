#include "geometry/references/RkStepExtendedEntityReference.h"

#include "base/RkTypeIds.h"

RkStepExtendedEntityReference::RkStepExtendedEntityReference(RkPRCAllBase* entity, RkPRCAllBase* target) noexcept
    : RkStepEntityReference(entity), secondTarget(target) {}

RkStepExtendedEntityReference::~RkStepExtendedEntityReference() { secondTarget.Release(); }

RKG_DEFINE_KIND(RkStepExtendedEntityReference, kRkStepExtendedEntityReferenceType)

std::uint32_t RkStepExtendedEntityReference::GetPRCType() const { return 0; }
