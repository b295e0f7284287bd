// The PRC forms of the items made of tessellation only: poly B-rep models
// and poly wires. Their faces and wires travel as the tessellation the base
// content refers to.

#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkPolyWire.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"

namespace {

using palvex::detail::FailPrcRead;

constexpr std::uint32_t kPolyBrepModelCode = 237;
constexpr std::uint32_t kPolyWireCode = 238;
constexpr std::uint32_t kFacetedSolid = 1000029;
constexpr std::uint32_t kFacetedSurface = 1000030;
constexpr std::uint32_t kFacetedCsgSolid = 1000139;

// The source types a model can hold: none, or a faceted legacy item.
bool IsKnownSourceType(std::uint32_t type) {
    return type == 0 || type == kFacetedSolid || type == kFacetedSurface || type == kFacetedCsgSolid;
}

}  // namespace

void RkPolyBrepModel::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kPolyBrepModelCode, "PRC_TYPE_RI_PolyBrepModel");
    WriteBaseContent(stream);
    const std::uint32_t type = GetSourceType();
    stream.WriteBoolean(type != kFacetedSurface ? 1 : 0);
    palvex::detail::WritePrcUserData(stream, *this, [type](RkSerialization& s) { s.WriteUnsignedInteger(type); });
}

std::uint32_t RkPolyBrepModel::ReadPRC(RkDeserialization& stream) {
    if (RkRepresentationItem::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    // A model whose closedness cannot be read is damaged, not open.
    std::uint32_t closed = 0;
    if (stream.ReadBoolean(closed) == 0) {
        return FailPrcRead(stream);
    }
    StoreSourceType(closed != 0 ? kFacetedSolid : kFacetedSurface);
    return palvex::detail::ReadPrcEntityEnd(stream, *this, kPolyBrepModelCode,
                                            [this](RkDeserialization& s, std::uint32_t) {
                                                std::uint32_t type = 0;
                                                if (s.ReadUnsignedInteger(type) == 0) {
                                                    return FailPrcRead(s);
                                                }
                                                // An id of no faceted item keeps what the
                                                // closedness says.
                                                if (IsKnownSourceType(type)) {
                                                    StoreSourceType(type);
                                                }
                                                return std::uint32_t{1};
                                            });
}

void RkPolyWire::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kPolyWireCode, "PRC_TYPE_RI_PolyWire");
    WriteBaseContent(stream);
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkPolyWire::ReadPRC(RkDeserialization& stream) {
    if (RkRepresentationItem::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    return palvex::detail::ReadPrcEntityEnd(stream, *this, kPolyWireCode);
}
