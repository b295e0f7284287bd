/*
 * Tells whether a surface meets itself across two opposite domain edges within the caller's
 * tolerance. The one-argument test is asked first, and its yes is final. Otherwise the edges are
 * compared in position at paired samples, over a finite and non-empty domain. One failed
 * evaluation or one pair too far apart answers false.
 */
#include <cmath>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace {

// Both ends of an edge are sampled: the step is 1/16, so i = 8 is the middle and i = 16 the far
// end.
constexpr std::uint32_t kClosureSamples = 17;

}  // namespace

bool RkgSurface::IsClosed(std::uint8_t direction, double tolerance) const {
    if (!std::isfinite(tolerance) || tolerance < 0.0) {
        return false;
    }
    if (IsClosed(direction)) {
        return true;
    }
    const Box2 domain = GetDomain();
    const double values[4] = {domain.min.x, domain.min.y, domain.max.x, domain.max.y};
    for (const double value : values) {
        // The makers' unbounded ranges are no boundary to compare.
        if (!std::isfinite(value) || std::fabs(value) >= RkgUnboundedValue) {
            return false;
        }
    }
    if (!(domain.min.x < domain.max.x) || !(domain.min.y < domain.max.y)) {
        return false;
    }
    for (std::uint32_t i = 0; i < kClosureSamples; ++i) {
        const double f = static_cast<double>(i) / (kClosureSamples - 1);
        Point2 first, second;
        // A nonzero direction compares the two u ends at equal v, zero the two v ends at equal u.
        if (direction != 0) {
            const double v = (1.0 - f) * domain.min.y + f * domain.max.y;
            first = Point2(domain.min.x, v);
            second = Point2(domain.max.x, v);
        } else {
            const double u = (1.0 - f) * domain.min.x + f * domain.max.x;
            first = Point2(u, domain.min.y);
            second = Point2(u, domain.max.y);
        }
        Point3 p, q;
        if (Evaluate(first, 0, nullptr, 0, &p) != RkgStatusSuccess ||
            Evaluate(second, 0, nullptr, 0, &q) != RkgStatusSuccess) {
            return false;
        }
        const Point3 d(p.x - q.x, p.y - q.y, p.z - q.z);
        if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > tolerance) {
            return false;
        }
    }
    return true;
}
