#pragma once
// The toolkit's distance of a point from a plane given by a point and a
// normal.

#include <cstdint>

#include "iw/core/IwValues.h"
#include "rkgeom/core/RkgDefs.h"

// |(point - planePoint) · normal|. The normal must be of unit length: 1001
// and the distance untouched when its squared length differs from 1 by more
// than 1e-12 (a longer or shorter one would scale every distance).
PALVEX_API std::uint32_t IwDistancePointToPlane(const IwVector3d& point, const IwVector3d& planePoint,
                                                const IwVector3d& normal, double& distance);
