#pragma once
// Walks the wires of one face record: where each lies in the tessellation's
// wire indices, how many points it has, and its closing and not-drawn bits.
// The caller reads the point indices itself.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "tessellation/prc/RkTessDataIterator.h"

class PALVEX_API RkTessDataIteratorWire : public RkTessDataIterator {
public:
    // Bound to the face by construction only: a Reinit leaves no wire.
    RkTessDataIteratorWire(const RkFaceTessData& face, const Rk3DTessData& tessellation);
    ~RkTessDataIteratorWire() override;

    using RkTessDataIterator::GetNext;
    // 0 with (wire number, position of its first point in the wire indices,
    // point count, closing 0/1, not drawn 0/1); kEnd, out unchanged, once
    // every wire of the face has been handed out.
    std::uint32_t GetNext(std::uint32_t out[5]);
};
