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

    // Empty arrays, zero carriedWords, behaviour 0x0001, sphere not computed.
    RkAnySolidFaceTessData() noexcept = default;
    RkAnySolidFaceTessData(const RkAnySolidFaceTessData& other) = default;
    // Every field, arrays element by element; nothing for the record itself.
    RkAnySolidFaceTessData& operator=(const RkAnySolidFaceTessData& other);
    ~RkAnySolidFaceTessData() = default;

    // Sets or clears bit 0x1; with alsoFlag0x4, bit 0x4 takes the opposite.
    void SetFlag0x1(bool value, bool alsoFlag0x4);
    void SetFlag0x4(bool value);

    // What the stored-face iterators read of a record. An index outside its
    // array raises RkStrongAssertFailed.
    void SetWireClosing(std::int32_t i, bool closing);
    bool IsWireClosing(std::int32_t i) const;
    bool IsWireFlag0x4000(std::int32_t i) const;
    // Wire size i without its two flags.
    std::uint32_t GetWireSize(std::int32_t i) const;
    std::uint16_t GetTextureIndexCount() const noexcept { return textureIndexCount; }
    // Bit 30 of triangulated size i: the one normal of a fan or strip.
    void SetOneNormal(std::int32_t i, bool single);
    bool IsSingleNormal(std::int32_t i) const;
    bool HasOneNormal(std::int32_t i) const { return IsSingleNormal(i); }
    // False below two colour bytes; else rgba is bit 0 of byte 0 (4 bytes a
    // colour when set, 3 when clear).
    bool GetColourFormat(bool& rgba) const;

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
};
