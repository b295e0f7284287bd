#include "legacy/RkFeature.h"

namespace {
constexpr std::uint32_t kRkFeatureType = 1000251;
}  // namespace

RkFeature::~RkFeature() = default;

std::uint32_t RkFeature::GetType() const { return kRkFeatureType; }

bool RkFeature::IsOfType(std::uint32_t type) const {
    return type == kRkFeatureType || RkBooleanOperand::IsOfType(type);
}
