#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"

RkgAdditionalDataBaseTypes::~RkgAdditionalDataBaseTypes() = default;

std::uint32_t RkgAdditionalDataBaseTypes::GetType() const {
    return RkgAdditionalDataBaseTypesType;
}

bool RkgAdditionalDataBaseTypes::IsOfType(std::uint32_t type) const {
    return type == RkgAdditionalDataBaseTypesType || RkgAdditionalData::IsOfType(type);
}

RkgAdditionalData* RkgAdditionalDataBaseTypes::Clone() const {
    return new RkgAdditionalDataBaseTypes(*this);
}
