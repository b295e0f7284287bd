#include "tessellation/stored/RkSolidFaceTessData.h"

RkSolidFaceTessData::RkSolidFaceTessData(RkPoolOfPoints* points, std::uint8_t orientationByte,
                                         std::uint16_t outerLoop, std::uint16_t style) noexcept
    : RkTessData(points), orientation(orientationByte), outerLoopIndex(outerLoop), styleIndex(style) {}

RkSolidFaceTessData::~RkSolidFaceTessData() = default;

std::uint32_t RkSolidFaceTessData::GetType() const { return kRkSolidFaceTessDataType; }

bool RkSolidFaceTessData::IsOfType(std::uint32_t type) const {
    return type == kRkSolidFaceTessDataType || RkTessData::IsOfType(type);
}

RkgArray<RkArrayOfStripes>& RkSolidFaceTessData::GetLoopStripes() { return loopStripes; }
