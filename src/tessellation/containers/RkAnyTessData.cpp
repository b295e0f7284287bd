#include "tessellation/containers/RkAnyTessData.h"

#include "base/RkTypeIds.h"

RkAnyTessData::~RkAnyTessData() = default;

std::uint32_t RkAnyTessData::GetType() const { return kRkAnyTessDataType; }

bool RkAnyTessData::IsOfType(std::uint32_t type) const {
    return type == kRkAnyTessDataType || RkMemoryManageableObject::IsOfType(type);
}

std::uint32_t RkAnyTessData::EvaluateBox(Box3* /*box*/, const RkMatrix* /*matrix*/) { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::MakePolyFaces() { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::GetFaceCount() const { return 0; }
