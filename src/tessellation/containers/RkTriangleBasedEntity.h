#pragma once
// Triangle-based entities of poly B-rep data: plain values held by value in
// arrays, not counted, whose vertices are point offsets into a shared pool
// (and, in the forms with normals, normal offsets into its normal array).
// The one-normal forms carry their normals as floats instead.
// Members on other floors (see docs/layout.md): RkTriangleFan in serialization/tessellation; RkTriangleFanNoNormal in
//   serialization/tessellation; RkTriangleStripeNoNormal in serialization/tessellation; TriangleOneNormal in
//   serialization/tessellation.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkBoundingSphere.h"
#include "tessellation/containers/TriangleIndices.h"

class RkPoolOfPoints;
class RkDeserialization;
class RkSerialization;

class PALVEX_API RkTriangleBasedEntity {
public:
    // Sphere not computed.
    RkTriangleBasedEntity() noexcept = default;
    RkTriangleBasedEntity(const RkTriangleBasedEntity& other) noexcept = default;
    RkTriangleBasedEntity& operator=(const RkTriangleBasedEntity& other) noexcept = default;
    virtual ~RkTriangleBasedEntity();

    // Copies the sphere in; nothing when it is the entity's own.
    virtual void SetBoundingSphere(const RkBoundingSphere& sphere);
    virtual RkBoundingSphere* GetBoundingSphere();
    virtual RkBoundingSphere* GetBoundingSphereAddress();

    RkBoundingSphere BoundingSphere;
};

// The triangles of a fan or strip of n vertices: n - 2, and none below 3
// vertices (never a wrapped count).
constexpr std::uint32_t TrianglesOfVertices(std::uint32_t n) noexcept { return n < 3 ? 0 : n - 2; }

// Three point offsets, then the triangle's normal as three floats
// ((0, 0, 0) = not computed).
struct PALVEX_API TriangleOneNormal {
    std::uint32_t points[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    float normal[3] = {0.0f, 0.0f, 0.0f};

    void SetPoints(std::uint32_t a, std::uint32_t b, std::uint32_t c) noexcept;
    void SetNormal(float x, float y, float z) noexcept;

    // Own format, inside poly B-rep and face data (no type id); Deserialize:
    // 1, or 0 with the input's status set.
    std::uint32_t Serialize(RkSerialization& stream) const;
    std::uint32_t Deserialize(RkDeserialization& stream);
};

// The first vertex is the centre; triangle i is (first, i-th, (i + 1)-th).
class PALVEX_API RkTriangleFan : public RkTriangleBasedEntity {
public:
    RkTriangleFan() noexcept = default;
    RkTriangleFan(const RkTriangleFan& other) = default;
    RkTriangleFan& operator=(const RkTriangleFan& other) = default;
    ~RkTriangleFan() override;

    std::uint32_t GetNumberOfTriangles() const noexcept { return TrianglesOfVertices(Indices.size); }

    // The x, y, z floats of the point of one vertex, inside the pool's
    // coordinates. A vertex outside the fan, a point offset whose three
    // floats do not all lie in the pool, or no pool raises
    // RkStrongAssertFailed.
    const float* Coordinates(std::uint32_t vertex, const RkgCountedPtr<RkPoolOfPoints>& points) const;

    // Own format, inside poly B-rep and face data (no type id); Deserialize:
    // 1, or 0 with the input's status set.
    std::uint32_t Serialize(RkSerialization& stream) const;
    std::uint32_t Deserialize(RkDeserialization& stream);

    RkgArray<PointNormalIndex> Indices;
};

// One-normal strip and fan: Normals holds three floats (one normal for the
// whole entity) or three per point index.
class PALVEX_API RkTriangleStripeNoNormal : public RkTriangleBasedEntity {
public:
    RkTriangleStripeNoNormal() noexcept = default;
    RkTriangleStripeNoNormal(const RkTriangleStripeNoNormal& other) = default;
    RkTriangleStripeNoNormal& operator=(const RkTriangleStripeNoNormal& other) = default;
    ~RkTriangleStripeNoNormal() override;

    // Own format, inside poly B-rep and face data (no type id); Deserialize:
    // 1, or 0 with the input's status set.
    std::uint32_t Serialize(RkSerialization& stream) const;
    std::uint32_t Deserialize(RkDeserialization& stream);

    std::uint32_t GetNumberOfTriangles() const noexcept { return TrianglesOfVertices(PointIndices.size); }

    RkgArray<std::uint32_t> PointIndices;
    RkgArray<float> Normals;
};

class PALVEX_API RkTriangleFanNoNormal : public RkTriangleBasedEntity {
public:
    RkTriangleFanNoNormal() noexcept = default;
    RkTriangleFanNoNormal(const RkTriangleFanNoNormal& other) = default;
    RkTriangleFanNoNormal& operator=(const RkTriangleFanNoNormal& other) = default;
    ~RkTriangleFanNoNormal() override;

    // Own format, inside poly B-rep and face data (no type id); Deserialize:
    // 1, or 0 with the input's status set.
    std::uint32_t Serialize(RkSerialization& stream) const;
    std::uint32_t Deserialize(RkDeserialization& stream);

    std::uint32_t GetNumberOfTriangles() const noexcept { return TrianglesOfVertices(PointIndices.size); }

    RkgArray<std::uint32_t> PointIndices;
    RkgArray<float> Normals;
};

// Length of the triangle's normal, computed in single precision.
PALVEX_API double GetNormalLength(const TriangleOneNormal& triangle);
