#include "tessellation/containers/RkAnyTessData.h"

#include "base/RkTypeIds.h"
#include "tessellation/RkBaseTessData.h"
#include "topology/RkFileMapMgr.h"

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

std::int32_t RkAnyTessData::RecordFileOffset(std::FILE* /*file*/, std::uint32_t* /*total*/) { return 1; }

std::int32_t RkAnyTessData::AttachOwner(RkgCountedPtr<RkFileMapMgr> /*manager*/, std::uint32_t* /*value*/) {
    return 1;
}
