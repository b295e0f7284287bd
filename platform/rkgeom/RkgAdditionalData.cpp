/*
 * Supplies the base entry's destructor, answers one kind id to both type queries, and has
 * serialization that returns 0 without touching the stream.
 */
#include "rkgeom/RkgAdditionalData.h"

RkgAdditionalData::~RkgAdditionalData() = default;

std::uint32_t RkgAdditionalData::GetType() const {
    return RkgAdditionalDataType;
}

bool RkgAdditionalData::IsOfType(std::uint32_t type) const {
    return type == RkgAdditionalDataType;
}

std::uint32_t RkgAdditionalData::Serialize(RkgSerialization&) const {
    return 0;
}

std::uint32_t RkgAdditionalData::Deserialize(RkgDeserialization&) {
    return 0;
}
