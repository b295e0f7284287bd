#include "tessellation/containers/RkTessData.h"

RkTessData::RkTessData(RkPoolOfPoints* points) noexcept : pool(points) {}

RkTessData::~RkTessData() = default;

std::uint32_t RkTessData::GetType() const { return kRkTessDataType; }

bool RkTessData::IsOfType(std::uint32_t type) const {
    return type == kRkTessDataType || RkMemoryManageableObject::IsOfType(type);
}
