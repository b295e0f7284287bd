/*
 * Solves for the line's parameter at the plane through the placement's origin normal to its Z
 * direction, then evaluates an RkgLine there to get the point. The result goes through a local, so
 * out is written only once both steps have succeeded.
 */
#include "legacy/extraction/IntersectLineWithPlane.h"

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgLinePlaneIntersection.h"

std::int32_t IntersectLineWithPlane(const RkgSurface* plane, const Point3& point, const Point3& direction,
                                    Point3& out) {
    if (plane == nullptr || !plane->IsOfType(RkgTypePlane)) {
        return -1;
    }
    const RkgAxis2Placement* placement = plane->GetPlacement();
    if (placement == nullptr) {
        return -1;
    }
    double t = 0.0;
    if (LinePlaneIntersection(point, direction, placement->GetOrigin(), placement->GetZDirection(), t) != 0) {
        return -1;
    }
    const RkgLine line(point, direction);
    Point3 met;
    if (line.LocatePoint(t, met) != 0) {
        return -1;
    }
    out = met;
    return 0;
}
