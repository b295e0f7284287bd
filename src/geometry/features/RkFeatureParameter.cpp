#include "geometry/features/RkFeatureParameter.h"

#include "base/RkTypeIds.h"

RkFeatureParameter::~RkFeatureParameter() = default;

std::uint32_t RkFeatureParameter::GetType() const { return kRkFeatureParameterType; }

bool RkFeatureParameter::IsOfType(std::uint32_t type) const {
    return type == kRkFeatureParameterType || RkMemoryManageableObject::IsOfType(type);
}

RkgCountedPtr<RkFeature> RkFeatureParameter::GetOwningFeature(bool& present) const {
    present = owningFeature != nullptr;
    return RkgCountedPtr<RkFeature>(owningFeature);
}
