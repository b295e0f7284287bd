#pragma once
// Plain value operations on points that the serializers and the repair
// services share.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// Adds the vector to the point in place; 0.
PALVEX_API std::uint32_t AddVectorToPoint(Point3& point, const double vector[3]);
