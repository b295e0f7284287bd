#pragma once
// A sphere around a tessellation's points; a negative radius means "not yet
// computed".

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

struct PALVEX_API RkBoundingSphere {
    Point3 center;
    double radius = -1.0;

    // Centre the middle of the box, radius half its diagonal: 0, or 1 with
    // the sphere unchanged when the box is empty (max below min on an axis,
    // or NaN).
    std::uint32_t SetFromBox(const Box3& box);
    // An unset sphere becomes SetFromBox; a set one the sphere of the box
    // that holds the given box and the cube of half side radius / sqrt(3)
    // around the old centre. Codes as SetFromBox.
    std::uint32_t AddBox(const Box3& box);
};

// Centre and radius times the factor; a factor of 0 or less changes nothing.
PALVEX_API void ScaleBoundingSphere(RkBoundingSphere& sphere, double factor);
