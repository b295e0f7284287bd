#pragma once
// A rigid motion with one uniform scale: p -> scale * (M p) + translation.
// The compressed-geometry code fills it as a rotation about an axis and
// applies it to frames.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkgTransform {
public:
    // The identity: scale 1, flags 0, identity matrix, no translation.
    RkgTransform() noexcept;

    // The rotation by `angle` radians about the line through `point` with
    // direction `direction` (right-handed about the direction). The
    // direction is normalised here; one of zero length raises the
    // zero-vector error and leaves the record unchanged.
    void SetRotation(const Point3& point, const Point3& direction, double angle);

    double scale = 1.0;
    std::uint32_t flags = 0;
    // Row by row.
    double matrix[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    Point3 translation;
};
