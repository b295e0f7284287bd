#pragma once
// The triangles of one stored face as three point indices (float offsets
// into the coordinates) or three point addresses: loose triangles as stored,
// fans around their first vertex, strips with alternating orientation.

#include "tessellation/stored/iterators/RkAnySolidFaceTessDataIterator.h"

class PALVEX_API RkAnyIteratorTriangle : public RkAnySolidFaceTessDataIterator {
public:
    using RkAnySolidFaceTessDataIterator::GetNext;
    using RkAnySolidFaceTessDataIterator::RkAnySolidFaceTessDataIterator;
    RkAnyIteratorTriangle() noexcept = default;
    ~RkAnyIteratorTriangle() override;

    // pointers[0..2]: the corners' x, y, z; untouched at the end.
    std::uint32_t GetNext(const float** pointers) override;
    // corners (three, may be the own field): the point indices.
    virtual std::uint32_t GetNext(std::int32_t* corners);

    std::int32_t triangle[3] = {0, 0, 0};
};
