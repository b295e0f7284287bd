/*
 * Compares doubles within a magnitude-scaled tolerance and resets placements to the standard axes.
 */
#include "base/RkNumericHelpers.h"

#include <algorithm>
#include <cmath>

bool AreDoublesEqual(const double& a, const double& b) {
    // Near 0 the tolerance is about 1e-12, near 1000 about 1e-9; NaN never compares equal.
    const double larger = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) < 1e-12 * (1.0 + larger);
}

RkgAxis2Placement& Frame3InitDefault(RkgAxis2Placement& placement) {
    placement.SetFrame(Point3(0.0, 0.0, 0.0), Point3(1.0, 0.0, 0.0), Point3(0.0, 1.0, 0.0), Point3(0.0, 0.0, 1.0));
    return placement;
}
