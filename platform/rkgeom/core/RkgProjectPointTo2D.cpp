#include "rkgeom/core/RkgProjectPointTo2D.h"

// Weak, so that the geometry layer's own definition replaces this one.
Point2 RkgProjectPointTo2D(const RkgAxis2Placement& frame, const Point3& point) {
    const Point3 local = frame.ToLocal(point);
    return {local.x, local.y};
}
