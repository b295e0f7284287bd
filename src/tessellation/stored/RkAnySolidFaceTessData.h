#pragma once
// The per-face record of a stored surface tessellation: index lists into the
// coordinate and normal arrays, the triangulated and wire entity sizes, and
// the face's bounding sphere. A value record held in arrays.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkBoundingSphere.h"

class PALVEX_API RkAnySolidFaceTessData {
public:
    static constexpr std::uint16_t kFlag0x1 = 0x0001;
    static constexpr std::uint16_t kFlag0x4 = 0x0004;

    // Empty arrays, zero counters, flags 0x0001, sphere not computed.
    RkAnySolidFaceTessData() noexcept = default;
    RkAnySolidFaceTessData(const RkAnySolidFaceTessData& other) = default;
    // Every field, arrays element by element; nothing for the record itself.
    RkAnySolidFaceTessData& operator=(const RkAnySolidFaceTessData& other);
    ~RkAnySolidFaceTessData() = default;

    // Sets or clears bit 0x1; with alsoFlag0x4, bit 0x4 takes the opposite.
    void SetFlag0x1(bool value, bool alsoFlag0x4);
    void SetFlag0x4(bool value);

    RkgArray<std::uint16_t> firstIndices;
    RkgArray<std::uint8_t> bytes;
    std::uint16_t flags = kFlag0x1;
    std::uint32_t counters[3] = {0, 0, 0};
    std::uint32_t counter1 = 0;
    RkgArray<std::uint16_t> secondIndices;
    RkgArray<std::uint32_t> firstSizes;
    std::uint32_t counter2 = 0;
    RkgArray<std::uint16_t> thirdIndices;
    std::uint16_t smallValue1 = 0;
    std::uint32_t counter3 = 0;
    RkgArray<std::uint32_t> secondSizes;
    RkBoundingSphere boundingSphere;
    std::uint16_t smallValue2 = 0;
};
