#pragma once
// The per-face record of a stored surface tessellation: index lists into the
// coordinate and normal arrays, the triangulated and wire entity sizes, and
// the face's bounding sphere. A value record held in arrays.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkBoundingSphere.h"

class RkAnyTessData;
class RkPolyBrepData;
class RkStoredSTessData;

// One (low, high) point-index pair of an outline edge.
struct PALVEX_API RkFaceEdgePair {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};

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

    // Filling from poly data and the raw form's wires and copy
    // (StoredFaceFilling.cpp, StoredFaceWires.cpp).
    //
    // The record describes `source`'s entities, appended to the
    // tessellation's triangulated indices in the PRC layout: a point q as
    // pointBase + q, a normal n as normalBase + n; every normal the one-normal
    // entities carry is appended to the tessellation's normals at index
    // normalBase + normalCounter, the counter growing by 3. With
    // splitPolyFaces the poly faces' triangulations are merged behind the
    // entities of their kinds and the poly-face bits cleared; otherwise poly
    // faces are left out. A one-normal fan or strip whose normals are neither
    // 3 nor 3 per vertex raises RkStrongAssertFailed before anything changes.
    // 0.
    std::int32_t SetFromPolyBrepData(RkStoredSTessData& tessellation, const RkPolyBrepData& source,
                                     std::uint16_t style, std::uint8_t behaviourByte,
                                     const std::uint32_t identifiers[3], std::uint32_t pointBase,
                                     std::uint32_t normalBase, std::uint32_t& normalCounter,
                                     std::uint8_t splitPolyFaces);
    // Wires from the border of the face's triangles (edges of one entity
    // outline only), chained into loops and cut where the direction turns by
    // more than `angle` degrees or turns back; with collect every outline
    // edge is appended to pairs. A face without triangles: 0, nothing
    // changed; without border edges: BuildEntityEdgeWires.
    std::uint32_t ComputeWireEdges(RkStoredSTessData& tessellation, const float* coordinates, double angle,
                                   std::uint8_t collect, RkgArray<RkFaceEdgePair>& pairs);
    // One closed wire around every entity outline: 0; 0xFFFFFFFF for a face
    // without entities, nothing appended.
    std::uint32_t BuildEntityEdgeWires(RkStoredSTessData& tessellation);
    // A new raw tessellation with copies of the owner's arrays, flags and
    // recalculation fields and of this record. 0.
    std::uint32_t CloneAsRaw(const RkStoredSTessData& owner, RkgCountedPtr<RkAnyTessData>& out) const;
};
