#include "tessellation/containers/RkAnyTessData.h"

#include "base/RkTypeIds.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "base/runtime/RkFileMapMgr.h"

RkAnyTessData::~RkAnyTessData() = default;

std::uint32_t RkAnyTessData::GetType() const { return kRkAnyTessDataType; }

bool RkAnyTessData::IsOfType(std::uint32_t type) const {
    return type == kRkAnyTessDataType || RkMemoryManageableObject::IsOfType(type);
}

std::uint32_t RkAnyTessData::EvaluateBox(Box3* /*box*/, const RkMatrix* /*matrix*/) { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::MakePolyFaces() { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::GetFaceCount() const { return 0; }

std::uint32_t RkAnyTessData::GetNumberOfTriangles() const { return 0; }

std::int32_t RkAnyTessData::MakeTessData(const RkGraphicsRequest& /*request*/,
                                         RkgCountedPtr<RkBaseTessData>& /*out*/) {
    return -1;
}

std::int32_t RkAnyTessData::CopyInto(const Rk3DTessData& /*tessellation*/) { return -1; }

std::uint32_t RkAnyTessData::Serialize(RkSerialization& /*stream*/) { return 0; }

void RkAnyTessData::PrepareSerialize(RkSerializationWriteContext& /*context*/) {}

std::uint32_t RkAnyTessData::ConvertToTriangles() { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::RecomputeFromRaw() { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::GetFaceEntity(std::uint32_t /*index*/) { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::ConvertTo(const RkGraphicsRequest& /*request*/, Rk3DTessData& /*out*/) {
    return 0xFFFFFFFF;
}

const RkAnySolidFaceTessData* RkAnyTessData::GetFaces(std::uint32_t /*index*/, std::uint32_t& count) const {
    count = 0;
    return nullptr;
}

bool RkAnyTessData::IsCalculatedEx(std::uint8_t& out) const {
    out = 0;
    return false;
}

bool RkAnyTessData::IsCalculated() const { return false; }

RkAnySolidFaceTessData* RkAnyTessData::GetFace(std::uint32_t /*index*/) { return nullptr; }

std::uint16_t RkAnyTessData::GetFlags() const { return 0; }

bool RkAnyTessData::GetFlag0x400() const { return false; }

bool RkAnyTessData::MustRecalculateNormals() const { return false; }

std::uint8_t RkAnyTessData::GetNormalsRecalculationFlags() const { return 0; }

double RkAnyTessData::GetCreaseAngle() const { return -1.0; }

bool RkAnyTessData::IsFlag0x10() const { return false; }

std::uint32_t RkAnyTessData::GetNumberOfCoordinates() const { return 0; }

std::uint32_t RkAnyTessData::GetNumberOfNormals() const { return 0; }

std::uint32_t RkAnyTessData::GetNumberOfWireIndices() const { return 0; }

std::uint32_t RkAnyTessData::GetNumberOfTriangulatedEntries() const { return 0; }

std::uint32_t RkAnyTessData::Duplicate(RkgCountedPtr<RkAnyTessData>& /*out*/) const { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::ConvertToBrepData(RkgCountedPtr<RkBrepData>& /*out*/) { return 0xFFFFFFFF; }

std::int32_t RkAnyTessData::RecordFileOffset(std::FILE* /*file*/, std::uint32_t* /*total*/) { return 1; }

std::int32_t RkAnyTessData::AttachOwner(RkgCountedPtr<RkFileMapMgr> /*manager*/, std::uint32_t* /*value*/) {
    return 1;
}

const RkAnySolidFaceTessData* RkAnyTessData::GetFaceRecords(std::uint32_t& count) const {
    count = 0;
    return nullptr;
}

const RkgArray<std::uint32_t>* RkAnyTessData::GetTriangulatedIndices() const { return nullptr; }
