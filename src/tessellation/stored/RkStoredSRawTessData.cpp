#include "tessellation/stored/RkStoredSRawTessData.h"

namespace {

constexpr std::uint32_t kRawType = 1000217;
constexpr std::uint16_t kRawFlags = 0x410;

}  // namespace

RkStoredSRawTessData::RkStoredSRawTessData() noexcept { SetFlags(kRawFlags); }

RkStoredSRawTessData::~RkStoredSRawTessData() = default;

std::uint32_t RkStoredSRawTessData::GetType() const { return kRawType; }

bool RkStoredSRawTessData::IsOfType(std::uint32_t type) const {
    return type == kRawType || RkStoredSTessData::IsOfType(type);
}

RkAnySolidFaceTessData* RkStoredSRawTessData::GetFace(std::uint32_t /*index*/) { return &face; }

const RkAnySolidFaceTessData* RkStoredSRawTessData::GetFaces(std::uint32_t /*index*/, std::uint32_t& count) const {
    count = face.lineAttributes.size;
    return &face;
}

std::uint32_t RkStoredSRawTessData::SetFromPolyBrepData(std::uint32_t /*entityMask*/, const RkPolyBrepData& /*data*/,
                                                        bool /*flag*/) {
    return 0xFFFFFFFF;
}
