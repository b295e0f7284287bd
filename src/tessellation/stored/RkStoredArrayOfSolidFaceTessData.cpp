#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"

namespace {

constexpr std::uint32_t kArrayOfSolidFacesType = 1000216;

}  // namespace

RkStoredArrayOfSolidFaceTessData::~RkStoredArrayOfSolidFaceTessData() = default;

std::uint32_t RkStoredArrayOfSolidFaceTessData::GetType() const { return kArrayOfSolidFacesType; }

bool RkStoredArrayOfSolidFaceTessData::IsOfType(std::uint32_t type) const {
    return type == kArrayOfSolidFacesType || RkStoredSCalcTessData::IsOfType(type);
}
