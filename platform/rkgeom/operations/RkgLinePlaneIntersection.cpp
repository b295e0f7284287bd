/*
 * Computes the signed distance along a line to a plane by dividing the gap along the normal by the
 * unit direction's share of it, refusing degenerate input before t is written.
 */
#include "rkgeom/operations/RkgLinePlaneIntersection.h"

#include <cmath>

namespace {

double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

std::int32_t LinePlaneIntersection(const Point3& point, const Point3& direction, const Point3& planeOrigin,
                                   const Point3& planeNormal, double& t) {
    const double directionLength = std::sqrt(Dot(direction, direction));
    const double normalLength = std::sqrt(Dot(planeNormal, planeNormal));
    if (!std::isfinite(directionLength) || !std::isfinite(normalLength) || directionLength == 0.0 ||
        normalLength == 0.0) {
        return -1;
    }
    const double along = Dot(direction, planeNormal) / directionLength;
    if (std::fabs(along) <= 1e-12 * normalLength) {
        return -1;
    }
    const Point3 gap{planeOrigin.x - point.x, planeOrigin.y - point.y, planeOrigin.z - point.z};
    // The normal's length cancels here: with direction (0,0,2), normal (0,0,3) and a gap of 6 in
    // z, along is 3 and the parameter 18 / 3 = 6.
    const double parameter = Dot(gap, planeNormal) / along;
    if (!std::isfinite(parameter)) {
        return -1;
    }
    t = parameter;
    return 0;
}
