#pragma once
// A triangle strip of a tessellation: entries k, k + 1, k + 2 form a
// triangle, the winding alternating from one to the next.

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkBoundingSphere.h"
#include "tessellation/containers/TriangleIndices.h"

class PALVEX_API RkTriangleStripe {
public:
    RkTriangleStripe() noexcept = default;
    RkTriangleStripe(const RkTriangleStripe& other) = default;
    RkTriangleStripe& operator=(const RkTriangleStripe& other) = default;
    ~RkTriangleStripe();

    RkBoundingSphere BoundingSphere;
    RkgArray<PointNormalIndex> Indices;
};
