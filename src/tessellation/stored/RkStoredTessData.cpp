#include "tessellation/stored/RkStoredTessData.h"

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint16_t kDefaultSurfaceFlags = 32;

}  // namespace

RkStoredTessData::~RkStoredTessData() = default;

std::uint32_t RkStoredTessData::GetType() const { return kRkStoredTessDataType; }

bool RkStoredTessData::IsOfType(std::uint32_t type) const {
    return type == kRkStoredTessDataType || RkAnyTessData::IsOfType(type);
}

std::uint16_t RkStoredTessData::GetFlags() const { return flagWord; }

bool RkStoredTessData::IsCalculated() const { return (flagWord & (kCalculated | kCalculatedEx)) != 0; }

bool RkStoredTessData::IsCalculatedEx(std::uint8_t& out) const {
    out = (flagWord & kCalculatedEx) != 0 ? 1 : 0;
    return (flagWord & kCalculated) != 0 || out != 0;
}

bool RkStoredTessData::GetFlag0x400() const { return (flagWord & kFlag0x400) != 0; }

bool RkStoredTessData::MustRecalculateNormals() const { return (flagWord & kRecalculateNormals) != 0; }

std::uint32_t RkStoredTessData::GetNumberOfCoordinates() const { return coordinates.size; }

std::uint32_t RkStoredTessData::DataSize() const { return 4 * coordinates.size; }

void RkStoredTessData::SetRecalculateNormalsFlag(bool value) noexcept {
    flagWord = static_cast<std::uint16_t>(value ? (flagWord | kRecalculateNormals) : (flagWord & ~kRecalculateNormals));
}

std::uint16_t RkStoredTessData::SetFlags(std::uint16_t value) noexcept {
    flagWord = value;
    return flagWord;
}

RkStoredSTessData::RkStoredSTessData() noexcept { flagWord = kDefaultSurfaceFlags; }

RkStoredSTessData::~RkStoredSTessData() = default;

std::uint32_t RkStoredSTessData::GetType() const { return kRkStoredSTessDataType; }

bool RkStoredSTessData::IsOfType(std::uint32_t type) const {
    return type == kRkStoredSTessDataType || RkStoredTessData::IsOfType(type);
}

bool RkStoredSTessData::MustRecalculateNormals() const { return mustRecalculateNormals != 0; }

std::uint8_t RkStoredSTessData::GetNormalsRecalculationFlags() const { return normalsRecalculationFlags; }

double RkStoredSTessData::GetCreaseAngle() const { return creaseAngle; }

bool RkStoredSTessData::IsFlag0x10() const { return (flagWord & kFlag0x10) != 0; }

std::uint32_t RkStoredSTessData::GetNumberOfNormals() const { return normals.size; }

std::uint32_t RkStoredSTessData::GetNumberOfWireIndices() const { return wireIndices.size; }

std::uint32_t RkStoredSTessData::DataSize() const {
    return 4 * (coordinates.size + normals.size + wireIndices.size + textureCoordinates.size +
                triangulatedIndices.size);
}

void RkStoredSTessData::SetMustRecalculateNormals(std::uint8_t value) noexcept {
    mustRecalculateNormals = value;
    SetRecalculateNormalsFlag(value != 0);
}

RkStoredSCalcTessData::~RkStoredSCalcTessData() = default;

std::uint32_t RkStoredSCalcTessData::GetType() const { return kRkStoredSCalcTessDataType; }

bool RkStoredSCalcTessData::IsOfType(std::uint32_t type) const {
    return type == kRkStoredSCalcTessDataType || RkStoredSTessData::IsOfType(type);
}

RkAnySolidFaceTessData* RkStoredSCalcTessData::GetFace(std::uint32_t index) {
    if (index >= faces.size) {
        RaiseStrongAssert();
    }
    return &faces[static_cast<std::int32_t>(index)];
}

RkSCalcTessData::~RkSCalcTessData() = default;

std::uint32_t RkSCalcTessData::GetType() const { return kRkSCalcTessDataType; }

bool RkSCalcTessData::IsOfType(std::uint32_t type) const {
    return type == kRkSCalcTessDataType || RkStoredSCalcTessData::IsOfType(type);
}

RkCalcArrayOfSolidFaceTessData::~RkCalcArrayOfSolidFaceTessData() = default;

std::uint32_t RkCalcArrayOfSolidFaceTessData::GetType() const { return kRkCalcArrayOfSolidFaceTessDataType; }

bool RkCalcArrayOfSolidFaceTessData::IsOfType(std::uint32_t type) const {
    return type == kRkCalcArrayOfSolidFaceTessDataType || RkSCalcTessData::IsOfType(type);
}

std::uint32_t RkCalcArrayOfSolidFaceTessData::SetFromArrayOfTessData(const RkArrayOfTessData& /*results*/) {
    return 0xFFFFFFFF;
}
