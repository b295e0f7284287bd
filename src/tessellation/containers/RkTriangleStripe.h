#pragma once
// A triangle strip of a tessellation: entries k, k + 1, k + 2 form a
// triangle, the winding alternating from one to the next.
// Members on other floors (see docs/layout.md): serialization/tessellation.

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/TriangleIndices.h"

class RkDeserialization;
class RkSerialization;
class PALVEX_API RkTriangleStripe : public RkTriangleBasedEntity {
public:
    RkTriangleStripe() noexcept = default;
    RkTriangleStripe(const RkTriangleStripe& other) = default;
    RkTriangleStripe& operator=(const RkTriangleStripe& other) = default;
    ~RkTriangleStripe() override;

    // Own format, inside poly B-rep and face data (no type id); Deserialize:
    // 1, or 0 with the input's status set.
    std::uint32_t Serialize(RkSerialization& stream) const;
    std::uint32_t Deserialize(RkDeserialization& stream);

    std::uint32_t GetNumberOfTriangles() const noexcept { return TrianglesOfVertices(Indices.size); }

    RkgArray<PointNormalIndex> Indices;
};
