/*
 * Compares doubles with a tolerance that is absolute near zero and relative for large values, and
 * blends box corners per axis without clamping the fractions.
 */
#include "rkgeom/core/RkgNumericHelpers.h"

#include <algorithm>
#include <cmath>

bool AreDoublesEqual(const double* a, const double* b) {
    const double x = *a;
    const double y = *b;
    return std::fabs(x - y) < 1e-12 * (1.0 + std::max(std::fabs(x), std::fabs(y)));
}

Point3 Box3PointAt(const Box3& box, double s, double t, double r) {
    return Point3((1.0 - s) * box.min.x + s * box.max.x, (1.0 - t) * box.min.y + t * box.max.y,
                  (1.0 - r) * box.min.z + r * box.max.z);
}
