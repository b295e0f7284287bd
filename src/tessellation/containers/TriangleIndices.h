#pragma once
// Index records of triangle-based tessellation: a corner's point and normal
// indices (offsets of the x value in a pool's arrays), and a triangle of three.
// Members on other floors (see docs/layout.md): PointNormalIndex in serialization/tessellation; TriangleIndices in
//   serialization/tessellation.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;
struct PALVEX_API PointNormalIndex {
    std::uint32_t point = 0xFFFFFFFF;
    std::uint32_t normal = 0xFFFFFFFF;

    // Own format, inside poly B-rep and face data (no type id); Deserialize:
    // 1, or 0 with the input's status set.
    std::uint32_t Serialize(RkSerialization& stream) const;
    std::uint32_t Deserialize(RkDeserialization& stream);
};

// Three indices copied as one value.
struct PALVEX_API IndexTriple {
    std::uint32_t values[3] = {0, 0, 0};

    IndexTriple() noexcept = default;
    IndexTriple(const IndexTriple& other) noexcept = default;
    IndexTriple& operator=(const IndexTriple& other) noexcept;
};

struct PALVEX_API TriangleIndices {
    PointNormalIndex corners[3];

    TriangleIndices() noexcept = default;
    // Unset first, then the three pairs copied.
    TriangleIndices(const TriangleIndices& other) noexcept;
    TriangleIndices& operator=(const TriangleIndices& other) noexcept = default;

    void SetPoints(std::uint32_t a, std::uint32_t b, std::uint32_t c) noexcept;
    void SetNormals(std::uint32_t a, std::uint32_t b, std::uint32_t c) noexcept;
    // Exchanges the first and the third corner.
    void Reverse() noexcept;

    // Own format, inside poly B-rep and face data (no type id); Deserialize:
    // 1, or 0 with the input's status set.
    std::uint32_t Serialize(RkSerialization& stream) const;
    std::uint32_t Deserialize(RkDeserialization& stream);
};
