#include "rkgeom/core/RkgAdditionalData.h"

RkgAdditionalData::~RkgAdditionalData() = default;

std::uint32_t RkgAdditionalData::GetType() const {
    return RkgAdditionalDataType;
}

bool RkgAdditionalData::IsOfType(std::uint32_t type) const {
    return type == RkgAdditionalDataType;
}
