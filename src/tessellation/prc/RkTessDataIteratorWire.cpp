#include "tessellation/prc/RkTessDataIteratorWire.h"

RkTessDataIteratorWire::RkTessDataIteratorWire(const RkFaceTessData& boundFace, const Rk3DTessData& tessellation)
    : RkTessDataIterator(boundFace, tessellation, kNoStyle, 0) {
    // The base fields say, here: the next wire, the number of wires, and
    // where the next wire's points start.
    entityCount = boundFace.wireSizes.size;
    firstSizeEntry = boundFace.startWire;
}

RkTessDataIteratorWire::~RkTessDataIteratorWire() = default;

std::uint32_t RkTessDataIteratorWire::GetNext(std::uint32_t out[5]) {
    if (face == nullptr || entityCounter >= entityCount || entityCounter >= face->wireSizes.size) {
        return kEnd;
    }
    const std::uint32_t j = entityCounter;
    const auto wire = static_cast<std::int32_t>(j);
    out[0] = j;
    out[1] = firstSizeEntry;
    out[2] = face->wireSizes.data[j] & FaceTessWireSizeMask;
    out[3] = face->IsWireClosing(wire) ? 1u : 0u;
    out[4] = face->IsWireNotDrawn(wire) ? 1u : 0u;
    firstSizeEntry += out[2];
    ++entityCounter;
    return 0;
}
