/*
 * Answers type queries: an exact match on 1000252 is tried first, and other ids are passed up to
 * RkMemoryManageableObject.
 */
#include "legacy/RkFeatureParameter.h"

namespace {
constexpr std::uint32_t kRkFeatureParameterType = 1000252;
}  // namespace

RkFeatureParameter::~RkFeatureParameter() = default;

std::uint32_t RkFeatureParameter::GetType() const { return kRkFeatureParameterType; }

bool RkFeatureParameter::IsOfType(std::uint32_t type) const {
    return type == kRkFeatureParameterType || RkMemoryManageableObject::IsOfType(type);
}
