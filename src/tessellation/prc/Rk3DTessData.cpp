#include "tessellation/prc/Rk3DTessData.h"

#include "base/RkTypeIds.h"

Rk3DTessData::~Rk3DTessData() = default;

std::uint32_t Rk3DTessData::GetType() const { return kRk3DTessDataType; }

bool Rk3DTessData::IsOfType(std::uint32_t type) const {
    return type == kRk3DTessDataType || RkBaseTessData::IsOfType(type);
}

std::uint32_t Rk3DTessData::GetFaceCount() const { return faceRecords.size; }

RkFaceTessData* Rk3DTessData::GetFaceTessData(std::uint32_t index) {
    if (index >= faceRecords.size) {
        RaiseStrongAssert();
    }
    return &faceRecords[static_cast<std::int32_t>(index)];
}

RkFaceTessData* Rk3DTessData::GetFaceTessDatas(std::uint32_t& count) {
    count = faceRecords.size;
    return faceRecords.data;
}

std::uint32_t Rk3DTessData::GetNumberOfWireIndices() const { return wireIndices.size; }

std::int32_t Rk3DTessData::MakeFromArrayOfTessData(const RkArrayOfTessData& /*results*/) { return -1; }
