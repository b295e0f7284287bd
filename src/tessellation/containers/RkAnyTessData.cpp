#include "tessellation/containers/RkAnyTessData.h"

#include "base/RkTypeIds.h"
#include "tessellation/RkBaseTessData.h"

RkAnyTessData::~RkAnyTessData() = default;

std::uint32_t RkAnyTessData::GetType() const { return kRkAnyTessDataType; }

bool RkAnyTessData::IsOfType(std::uint32_t type) const {
    return type == kRkAnyTessDataType || RkMemoryManageableObject::IsOfType(type);
}

std::uint32_t RkAnyTessData::EvaluateBox(Box3* /*box*/, const RkMatrix* /*matrix*/) { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::MakePolyFaces() { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::GetFaceCount() const { return 0; }

std::uint32_t RkAnyTessData::GetNumberOfTriangles() const { return 0; }

std::int32_t RkAnyTessData::MakeTessData(const RkGraphicParameters& /*parameters*/,
                                         RkgCountedPtr<RkBaseTessData>& /*out*/) {
    return -1;
}

std::int32_t RkAnyTessData::CopyInto(const Rk3DTessData& /*tessellation*/) { return -1; }

std::uint32_t RkAnyTessData::Serialize(RkSerialization& /*stream*/) { return 0; }

void RkAnyTessData::PrepareSerialize(RkSerializationWriteContext& /*context*/) {}

std::uint32_t RkAnyTessData::GetNumberOfTriangulatedEntries() const { return 0; }

std::uint32_t RkAnyTessData::Duplicate(RkgCountedPtr<RkAnyTessData>& /*out*/) const { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::ConvertToBrepData(RkgCountedPtr<RkBrepData>& /*out*/) { return 0xFFFFFFFF; }
