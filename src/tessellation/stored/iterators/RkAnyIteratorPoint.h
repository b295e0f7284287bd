#pragma once
// The vertex walks over one stored face: every stored vertex in order (a fan
// or strip gives its m vertices, not its triangles), as its point entry, its
// normal entry or both. Texture entries are stepped over; the normal walks
// end at the first textured kind, the point walk reads those kinds too.

#include "tessellation/stored/iterators/RkAnySolidFaceTessDataIterator.h"

class PALVEX_API RkAnyIteratorPoint : public RkAnySolidFaceTessDataIterator {
public:
    using RkAnySolidFaceTessDataIterator::RkAnySolidFaceTessDataIterator;
    RkAnyIteratorPoint() noexcept = default;
    ~RkAnyIteratorPoint() override;

    // entries[0]: the vertex's point entry.
    std::uint32_t GetNext(const std::uint32_t** entries) override;
    // pointers[0]: the point's x, y, z.
    std::uint32_t GetNext(const float** pointers) override;

    const std::uint32_t* pointEntry = nullptr;
};

class PALVEX_API RkAnyIteratorNormal : public RkAnySolidFaceTessDataIterator {
public:
    using RkAnySolidFaceTessDataIterator::RkAnySolidFaceTessDataIterator;
    RkAnyIteratorNormal() noexcept = default;
    ~RkAnyIteratorNormal() override;

    // entries[0]: the vertex's normal entry; a one-normal loose triangle
    // gives its normal for each of its vertices, a fan or strip with the
    // single-normal flag its one normal once.
    std::uint32_t GetNext(const std::uint32_t** entries) override;
    std::uint32_t GetNext(const float** pointers) override;

    const std::uint32_t* normalEntry = nullptr;
};

class PALVEX_API RkAnyIteratorPointNormal : public RkAnySolidFaceTessDataIterator {
public:
    using RkAnySolidFaceTessDataIterator::RkAnySolidFaceTessDataIterator;
    RkAnyIteratorPointNormal() noexcept = default;
    ~RkAnyIteratorPointNormal() override;

    // entries[0] the point entry, entries[1] the normal entry.
    std::uint32_t GetNext(const std::uint32_t** entries) override;
    // pointers[0] the point, pointers[1] the normal.
    std::uint32_t GetNext(const float** pointers) override;

    const std::uint32_t* pointEntry = nullptr;
    const std::uint32_t* normalEntry = nullptr;
};
