#pragma once
// A sphere around a tessellation's points; a negative radius means "not yet
// computed".

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

struct PALVEX_API RkBoundingSphere {
    Point3 center;
    double radius = -1.0;
};

// Centre and radius times the factor; a factor of 0 or less changes nothing.
PALVEX_API void ScaleBoundingSphere(RkBoundingSphere& sphere, double factor);
