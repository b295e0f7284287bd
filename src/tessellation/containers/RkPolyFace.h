#pragma once
// Polygonal faces of poly B-rep data: loops of vertices (the first the outer
// boundary, further loops holes), the face normal as floats ((0, 0, 0) when
// not set) and the triangulation made once, on demand.
// Members on other floors (see docs/layout.md): RkPolyFace in serialization/tessellation; RkPolyFaceNoNormal in
//   serialization/tessellation.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkTessDataTriangulated.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/TriangleIndices.h"

class RkDeserialization;
class RkSerialization;
// Loops of point and normal offsets.
class PALVEX_API RkPolyFace : public RkTriangleBasedEntity {
public:
    RkPolyFace() noexcept = default;
    // Loops copied deeply, the normal copied, the triangulation shared.
    RkPolyFace(const RkPolyFace& other) = default;
    RkPolyFace& operator=(const RkPolyFace& other) = default;
    // The triangulation released, then the loops.
    ~RkPolyFace() override;

    // Own format, inside poly B-rep and face data (no type id); Deserialize:
    // 1, or 0 with the input's status set.
    std::uint32_t Serialize(RkSerialization& stream) const;
    std::uint32_t Deserialize(RkDeserialization& stream);

    RkgArray<RkgArray<PointNormalIndex>> Loops;
    float Normal[3] = {0.0f, 0.0f, 0.0f};
    RkgCountedPtr<RkTessDataTriangulated> Triangulation;
};

// Loops of point offsets only.
class PALVEX_API RkPolyFaceNoNormal : public RkTriangleBasedEntity {
public:
    RkPolyFaceNoNormal() noexcept = default;
    RkPolyFaceNoNormal(const RkPolyFaceNoNormal& other) = default;
    RkPolyFaceNoNormal& operator=(const RkPolyFaceNoNormal& other) = default;
    ~RkPolyFaceNoNormal() override;

    // Own format, inside poly B-rep and face data (no type id); Deserialize:
    // 1, or 0 with the input's status set.
    std::uint32_t Serialize(RkSerialization& stream) const;
    std::uint32_t Deserialize(RkDeserialization& stream);

    RkgArray<RkgArray<std::uint32_t>> Loops;
    float Normal[3] = {0.0f, 0.0f, 0.0f};
    RkgCountedPtr<RkTessDataTriangulatedNoNormal> Triangulation;

    // Index editing.
    // The target's loops become the source's, each in reverse order, and its
    // normal the negated source normal; its triangulation and sphere stay.
    // Source and target may be one face. 0.
    static std::int32_t CopyReversed(const RkPolyFaceNoNormal& source, RkPolyFaceNoNormal& target);
};

// Length of the face normal, computed in single precision.
PALVEX_API double GetNormalLength(const RkPolyFace& face);
PALVEX_API double GetNormalLength(const RkPolyFaceNoNormal& face);
