/*
 * Compares doubles, measures the angle between 2D vectors and resets a placement to the default
 * frame; the functions are independent and keep no state.
 */
#include "base/util/RkNumericHelpers.h"

#include <algorithm>
#include <cmath>

bool AreDoublesEqual(const double& a, const double& b) {
    const double larger = std::max(std::fabs(a), std::fabs(b));
    // At 1e6 the margin is about 1e-6. NaN, and two equal infinities, compare as unequal because
    // their difference is NaN.
    return std::fabs(a - b) < 1e-12 * (1.0 + larger);
}

std::uint32_t AngleBetween2dVectors(const double a[2], const double b[2], double& angle) {
    const double lengthA = std::hypot(a[0], a[1]);
    const double lengthB = std::hypot(b[0], b[1]);
    if (lengthA < 1e-12 || lengthB < 1e-12) {
        return 0xFFFFFFFF;
    }
    // Clamped: rounding may carry the cosine of parallel vectors past 1.
    const double cosine = (a[0] * b[0] + a[1] * b[1]) / (lengthA * lengthB);
    angle = std::acos(std::clamp(cosine, -1.0, 1.0));
    return 0;
}

RkgAxis2Placement& Frame3InitDefault(RkgAxis2Placement& placement) {
    placement.SetFrame(Point3(0.0, 0.0, 0.0), Point3(1.0, 0.0, 0.0), Point3(0.0, 1.0, 0.0), Point3(0.0, 0.0, 1.0));
    return placement;
}
