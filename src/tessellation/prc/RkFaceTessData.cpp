#include "tessellation/prc/RkFaceTessData.h"

#include "tessellation/prc/FaceTessLayout.h"

RkFaceTessData& RkFaceTessData::operator=(const RkFaceTessData& other) {
    if (this == &other) {
        return *this;
    }
    lineAttributes = other.lineAttributes;
    vertexColors = other.vertexColors;
    startWire = other.startWire;
    wireSizes = other.wireSizes;
    usedEntities = other.usedEntities;
    startTriangulated = other.startTriangulated;
    triangulatedSizes = other.triangulatedSizes;
    for (int i = 0; i < 3; ++i) {
        carriedWords[i] = other.carriedWords[i];
    }
    behaviour = other.behaviour;
    textureIndexCount = other.textureIndexCount;
    return *this;
}

RkFaceTessData::~RkFaceTessData() = default;

std::uint32_t RkFaceTessData::SizeTriangulated(std::int32_t i) const noexcept {
    return RawSizeTriangulated(i) & FaceTessSizeMask;
}

std::uint32_t RkFaceTessData::RawSizeTriangulated(std::int32_t i) const noexcept {
    const auto at = static_cast<std::uint32_t>(i);
    return at < triangulatedSizes.size ? triangulatedSizes.data[at] : 0u;
}

bool RkFaceTessData::IsSingleNormal(std::int32_t i) const {
    return (triangulatedSizes[i] & FaceTessSingleNormal) != 0;
}

bool RkFaceTessData::IsWireClosing(std::int32_t i) const { return (wireSizes[i] & FaceTessWireClosing) != 0; }

bool RkFaceTessData::IsWireNotDrawn(std::int32_t i) const { return (wireSizes[i] & FaceTessWireNotDrawn) != 0; }

void RkFaceTessData::SetWireClosing(std::int32_t i, bool closing) {
    std::uint16_t& word = wireSizes[i];
    word = static_cast<std::uint16_t>(closing ? (word | FaceTessWireClosing) : (word & ~FaceTessWireClosing));
}

std::uint32_t RkFaceTessData::GetNumberOfTriangulatedVertices() const noexcept {
    const std::uint64_t v = palvex::detail::CountFaceTessLayout(*this).vertexOccurrences;
    return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}
