#pragma once
// Stripes: polylines of a face tessellation whose entries are a point of the
// shared pool and its (u, v) position; a loop or a band is an array of them.
// This is the part the face triangulation reads.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkPoolOfPoints;
// The engine input record belongs to the triangulation, which defines
// GetPoint.
struct DelaunayInputPoint;

struct PALVEX_API UVFloatPair {
    float u = 0.0f;
    float v = 0.0f;
};

class PALVEX_API RkStripe : public RkMemoryManageableObject {
public:
    RkStripe() noexcept = default;
    ~RkStripe() override;

    // Entry i as engine input: its (u, v), the three floats of its pool point
    // and its point index. An index outside either array raises.
    bool GetPoint(std::int32_t i, DelaunayInputPoint& out, const RkPoolOfPoints& points) const;

    RkgArray<std::uint32_t> pointIndices;
    RkgArray<UVFloatPair> uvs;
    RkgArray<UVFloatPair> startUVs;
    RkgArray<UVFloatPair> endUVs;
    std::uint8_t kind = 3;
    std::int32_t edgeIndex = -1;
};

class PALVEX_API RkArrayOfStripes : public RkMemoryManageableObject {
public:
    RkArrayOfStripes() noexcept = default;
    RkArrayOfStripes(const RkArrayOfStripes& other) = default;
    RkArrayOfStripes& operator=(const RkArrayOfStripes& other) = default;
    ~RkArrayOfStripes() override;

    RkgArray<RkgCountedPtr<RkStripe>> stripes;
};
