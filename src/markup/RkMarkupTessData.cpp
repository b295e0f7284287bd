#include "markup/RkMarkupTessData.h"

#include "base/RkTypeIds.h"

RkMarkupTessData::~RkMarkupTessData() = default;

std::uint32_t RkMarkupTessData::GetType() const { return kRkMarkupTessDataType; }

bool RkMarkupTessData::IsOfType(std::uint32_t type) const {
    return type == kRkMarkupTessDataType || RkMemoryManageableObject::IsOfType(type);
}
