#pragma once
// A sphere around a tessellation's points; a negative radius means "not yet
// computed". Only the record here: the computation comes with the
// tessellation drivers.

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

struct PALVEX_API RkBoundingSphere {
    Point3 center;
    double radius = -1.0;
};
