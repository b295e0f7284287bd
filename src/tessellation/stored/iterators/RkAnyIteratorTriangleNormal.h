#pragma once
// The triangles of one stored face with a point and a normal per corner: a
// one-normal triangle, fan or strip repeats its normal on every corner. The
// forms with colours also give each corner's vertex colour (null without).

#include "tessellation/stored/iterators/RkAnySolidFaceTessDataIterator.h"

class PALVEX_API RkAnyIteratorTriangleNormal : public RkAnySolidFaceTessDataIterator {
public:
    using RkAnySolidFaceTessDataIterator::GetNext;
    using RkAnySolidFaceTessDataIterator::RkAnySolidFaceTessDataIterator;
    RkAnyIteratorTriangleNormal() noexcept = default;
    ~RkAnyIteratorTriangleNormal() override;

    // pointers[0..5]: point, normal of corners 0, 1, 2; nothing at the end.
    std::uint32_t GetNext(const float** pointers) override;
    // triangle (six): point index, normal index of corners 0, 1, 2.
    virtual std::uint32_t GetNext(std::int32_t* triangle);
    std::uint32_t GetNext(std::int32_t* triangle, const std::uint8_t** colours);
    std::uint32_t GetNext(const float** pointers, const std::uint8_t** colours);

    std::int32_t current[6] = {0, 0, 0, 0, 0, 0};

private:
    std::uint32_t Take(std::int32_t* triangle, const std::uint8_t** colours);
    void ToPointers(const float** pointers) const;
};
