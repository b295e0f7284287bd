#include "tessellation/stored/iterators/RkAnyIteratorWire.h"

#include "tessellation/stored/RkAnySolidFaceTessData.h"

// The wire walk keeps its own reading of three root fields: entity number is
// the next wire, entity count the face's wires, first size entry the next
// wire's first index position.
RkAnyIteratorWire::RkAnyIteratorWire(const RkAnySolidFaceTessData* face, const RkAnyTessData* tess)
    : RkAnySolidFaceTessDataIterator(face, tess) {
    if (face != nullptr) {
        entityCount = face->wireSizes.size;
        firstSizeEntry = face->startWire;
    }
}

RkAnyIteratorWire::~RkAnyIteratorWire() = default;

std::uint32_t RkAnyIteratorWire::GetNext(std::uint32_t* description) {
    const auto wire = static_cast<std::uint32_t>(entityNumber);
    if (face == nullptr || wire >= entityCount) {
        return kEnd;
    }
    const auto i = static_cast<std::int32_t>(wire);
    const std::uint32_t count = face->GetWireSize(i);
    description[0] = wire;
    description[1] = firstSizeEntry;
    description[2] = count;
    description[3] = face->IsWireClosing(i) ? 1 : 0;
    description[4] = face->IsWireFlag0x4000(i) ? 1 : 0;
    firstSizeEntry += count;
    ++entityNumber;
    return 0;
}

std::uint32_t RkAnyIteratorWire::GetWireValue() const {
    const auto wire = static_cast<std::uint32_t>(entityNumber);
    if (face == nullptr || wire >= face->wireEdgeNumbers.size) {
        return 0xFFFFFFFFu;
    }
    return face->wireEdgeNumbers.data[wire];
}
