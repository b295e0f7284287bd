#pragma once
// The wires of one stored face record, one per call: where their indices
// start in the wire index array, how many there are, and their two flags.
// The wire indices themselves are the caller's to read.

#include "tessellation/stored/iterators/RkAnySolidFaceTessDataIterator.h"

class PALVEX_API RkAnyIteratorWire : public RkAnySolidFaceTessDataIterator {
public:
    using RkAnySolidFaceTessDataIterator::GetNext;
    RkAnyIteratorWire() noexcept = default;
    // The root's binding, then the face's wires from its start wire on.
    RkAnyIteratorWire(const RkAnySolidFaceTessData* face, const RkAnyTessData* tess);
    ~RkAnyIteratorWire() override;

    // description (five): wire number, first index position, index count,
    // closing flag (bit 15), second flag (bit 14). kEnd after the last wire,
    // also after Reinit, which clears the wire count.
    std::uint32_t GetNext(std::uint32_t* description);
    // The wire value (edge number) of the wire the next call describes;
    // 0xFFFFFFFF past the face's values.
    std::uint32_t GetWireValue() const;
};
