#pragma once
// One answer of a point query on a surface, filled by the surface itself.

#include <cstdint>
#include <type_traits>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

struct PALVEX_API SurfaceProjectionResult {
    // Distance from the queried point to its projection; callers compare it
    // with their tolerance.
    double distance;
    // Set by the surface together with the distance (padded to 8 bytes).
    std::uint32_t info;
    // UV parameters of the projection.
    Point2 uv;
    // Position and derivatives at the projection, as the surface fills them.
    Point3 vectors[9];

    // Zeroes the UV point and the vectors; the first two fields are always
    // written by the query, so they are left alone.
    SurfaceProjectionResult() noexcept : uv(), vectors() {}
};

static_assert(std::is_trivially_copyable_v<SurfaceProjectionResult>);
