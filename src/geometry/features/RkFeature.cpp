#include "geometry/features/RkFeature.h"

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

RkFeature::~RkFeature() = default;

std::uint32_t RkFeature::GetType() const { return kRkFeatureType; }

bool RkFeature::IsOfType(std::uint32_t type) const {
    return type == kRkFeatureType || RkBooleanOperand::IsOfType(type);
}

std::uint32_t RkFeature::Write(void* argument) { return CallWriterEntry(kRkFeatureWriter, this, argument); }

namespace {

constexpr std::uint32_t kFeatureAtomEnumType = 1000279;

}  // namespace

RkFeatureAtomEnum::~RkFeatureAtomEnum() = default;

std::uint32_t RkFeatureAtomEnum::GetType() const { return kFeatureAtomEnumType; }

bool RkFeatureAtomEnum::IsOfType(std::uint32_t type) const {
    return type == kFeatureAtomEnumType || RkFeature::IsOfType(type);
}
