/*
 * Fills an RkgTransform as a rotation about an arbitrary line, with the members written after the
 * direction has been accepted.
 */
#include "rkgeom/core/RkgTransform.h"

#include <cmath>

#include "rkgeom/core/RkStrongAssertFailed.h"

RkgTransform::RkgTransform() noexcept = default;

void RkgTransform::SetRotation(const Point3& point, const Point3& direction, double angle) {
    const double length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // The negated test also catches a NaN length. It stands before the first member write, which
    // is what keeps the record unchanged on an error.
    if (!(length > 2.2250738585072014e-308)) {
        RaiseZeroVector();
    }
    const double x = direction.x / length;
    const double y = direction.y / length;
    const double z = direction.z / length;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Rodrigues' formula needs a unit axis, hence the division above. For direction (0,0,5) and a
    // quarter turn, x = y = 0, z = 1, c = 0 and s = 1 up to rounding, so the rows are (0,-1,0),
    // (1,0,0), (0,0,1).
    const double k = 1.0 - c;
    // Rodrigues' formula.
    const double m[9] = {c + x * x * k,     x * y * k - z * s, x * z * k + y * s,
                         y * x * k + z * s, c + y * y * k,     y * z * k - x * s,
                         z * x * k - y * s, z * y * k + x * s, c + z * z * k};
    for (int i = 0; i < 9; ++i) {
        matrix[i] = m[i];
    }
    scale = 1.0;
    flags = 0;
    // The axis point stays fixed: t = A - M A.
    translation = Point3(point.x - (m[0] * point.x + m[1] * point.y + m[2] * point.z),
                         point.y - (m[3] * point.x + m[4] * point.y + m[5] * point.z),
                         point.z - (m[6] * point.x + m[7] * point.y + m[8] * point.z));
}
