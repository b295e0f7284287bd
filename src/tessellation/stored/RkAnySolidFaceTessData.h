#pragma once
// The per-face record of a stored surface tessellation: index lists into the
// coordinate and normal arrays, the triangulated and wire entity sizes, and
// the face's bounding sphere. A value record held in arrays.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkBoundingSphere.h"

class RkSolidFaceTessData;
class RkStoredSTessData;

class PALVEX_API RkAnySolidFaceTessData {
public:
    static constexpr std::uint16_t kFlag0x1 = 0x0001;
    static constexpr std::uint16_t kFlag0x4 = 0x0004;

    // Empty arrays, zero carriedWords, behaviour 0x0001, sphere not computed.
    RkAnySolidFaceTessData() noexcept = default;
    RkAnySolidFaceTessData(const RkAnySolidFaceTessData& other) = default;
    // Every field, arrays element by element; nothing for the record itself.
    RkAnySolidFaceTessData& operator=(const RkAnySolidFaceTessData& other);
    ~RkAnySolidFaceTessData() = default;

    // Sets or clears bit 0x1; with alsoFlag0x4, bit 0x4 takes the opposite.
    void SetFlag0x1(bool value, bool alsoFlag0x4);
    void SetFlag0x4(bool value);

    RkgArray<std::uint16_t> lineAttributes;
    RkgArray<std::uint8_t> vertexColors;
    std::uint16_t behaviour = kFlag0x1;
    std::uint32_t carriedWords[3] = {0, 0, 0};
    std::uint32_t startWire = 0;
    RkgArray<std::uint16_t> wireSizes;
    RkgArray<std::uint32_t> wireEdgeNumbers;
    std::uint32_t startExtraWire = 0;
    RkgArray<std::uint16_t> extraWireSizes;
    std::uint16_t usedEntities = 0;
    std::uint32_t startTriangulated = 0;
    RkgArray<std::uint32_t> triangulatedSizes;
    RkBoundingSphere boundingSphere;
    std::uint16_t textureIndexCount = 0;

    // Filling from a B-rep face's tessellation.
    // The record of `source` (a new record expected): its wires (stripe list
    // 1, or list 2 copied into list 1 when that is empty) and second wire run
    // (lists 4 and 5) appended to the tessellation's wire indices, its
    // triangles and strips to its triangulated indices. A source point index
    // q becomes pointBase + q, or 3 pointMap[q / 3] with a map; a normal
    // index n becomes normalBase + n. A stripe of more than 0x3FFF points
    // (what a size word holds beside its flags) is cut into consecutive
    // wires sharing their joint point. 0. A null stripe, a map
    // position past the map or a point the map dropped raises
    // RkStrongAssertFailed (what was appended stays).
    std::int32_t SetFromSolidFaceTessData(RkStoredSTessData& tessellation, RkSolidFaceTessData& source,
                                          std::uint32_t pointBase, std::uint32_t normalBase,
                                          const RkgArray<std::uint32_t>& pointMap);
};
