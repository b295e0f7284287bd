// The root answers of the wire slots: a tessellation without wires offers
// none of them.

#include "tessellation/containers/RkAnyTessData.h"

std::uint32_t RkAnyTessData::ComputeTessellation(const RkExtractParameters& /*parameters*/, double /*value*/,
                                                 RkgArray<RkgCountedPtr<RkRepresentationItem>>& /*items*/) {
    return 0xFFFFFFFF;
}

const RkgArray<std::uint32_t>* RkAnyTessData::GetWireIndices() const { return nullptr; }

std::uint32_t RkAnyTessData::ConvertToWireTessData(RkgCountedPtr<Rk3DWireTessData>& /*out*/,
                                                   std::uint8_t /*share*/) {
    return 0xFFFFFFFF;
}

std::int32_t RkAnyTessData::SetFromWireTessData(Rk3DWireTessData& /*tessellation*/) { return -1; }
