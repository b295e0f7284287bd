#pragma once
// Value helpers of the toolkit side's callers that RKGEOM's other helpers do
// not cover: the relative double comparison through pointers, the point of a
// box at fractions along its axes, and the exchange of two interval ends.

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// True when |a - b| < 1e-12 * (1 + max(|a|, |b|)): the tolerance grows with
// the magnitude. Strict, so two NaNs or infinities are never equal.
PALVEX_API bool AreDoublesEqual(const double* a, const double* b);

// ((1 - s) xmin + s xmax, (1 - t) ymin + t ymax, (1 - r) zmin + r zmax).
PALVEX_API Point3 Box3PointAt(const Box3& box, double s, double t, double r);

// Exchanges the two values in place.
inline void IntervalSwapEnds(double& first, double& second) noexcept {
    const double kept = first;
    first = second;
    second = kept;
}
