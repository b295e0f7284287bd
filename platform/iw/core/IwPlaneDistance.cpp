/*
 * Measures the unsigned distance from a point to a plane, writing the result only on success.
 */
#include "iw/core/IwPlaneDistance.h"

#include <cmath>

std::uint32_t IwDistancePointToPlane(const IwVector3d& point, const IwVector3d& planePoint,
                                     const IwVector3d& normal, double& distance) {
    // The negated comparison makes a NaN normal fail too.
    if (!(std::fabs(normal.Dot(normal) - 1.0) <= 1e-12)) return 1001;
    const double d = (point - planePoint).Dot(normal);
    if (!std::isfinite(d)) return 1001;
    distance = std::fabs(d);
    return 1000;
}
