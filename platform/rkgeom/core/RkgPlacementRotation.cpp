/*
 * Turns an axis placement about a line by building the motion in an RkgTransform and applying it
 * to the origin and the X and Y axes. Z is recomputed from the turned axes, and SetFrame comes
 * last, so both failure paths return 301 before the placement is touched.
 */
#include "rkgeom/core/RkgPlacementRotation.h"

#include <cmath>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgTransform.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

Point3 Rotated(const double m[9], const Point3& v) {
    return Point3(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                  m[6] * v.x + m[7] * v.y + m[8] * v.z);
}

}  // namespace

std::int32_t RotatePlacement(RkgAxis2Placement& placement, const Point3& point, const Point3& direction,
                             double angle) {
    try {
        RkgTransform motion;
        motion.SetRotation(point, direction, angle);  // raises for a zero direction
        // The origin is a position and takes the translation; the axes below are directions and
        // take the matrix alone. For a quarter turn about Z through (1,0,0), the origin (2,0,0)
        // goes to (0,2,0) + (1,-1,0) = (1,1,0).
        const Point3 origin = Vector3Add(Rotated(motion.matrix, placement.GetOrigin()), motion.translation);
        const Point3 x = Rotated(motion.matrix, placement.GetXDirection());
        const Point3 y = Rotated(motion.matrix, placement.GetYDirection());
        // Z again from X and Y, so the frame stays right-handed and unit.
        const Point3 cross = Vector3Cross(x, y);
        const double length = std::sqrt(Vector3Dot(cross, cross));
        // Written as a negated greater-than so that a NaN length is refused too, along with
        // parallel or zero axes.
        if (!(length > 2.2250738585072014e-308)) {
            return 301;
        }
        placement.SetFrame(origin, x, y, Vector3Divide(cross, length));
    } catch (const RkStrongAssertFailed&) {
        return 301;
    }
    return 0;
}
