#include "rkgeom/operations/RkgCurveBreaks.h"

#include <cmath>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/occt/RkgOcctBridge.h"

namespace {

double Length(const Point3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// The angle between the directions the curve arrives with and leaves with
// at t; negative when either one-sided tangent vanishes.
std::int32_t TurnAt(const RkgCurve& curve, double t, double& angle) {
    Point3 left[2];
    Point3 right[2];
    std::int32_t status = curve.Evaluate(t, 1, nullptr, 0, left, 1);
    if (status != RkgStatusSuccess) return status;
    status = curve.Evaluate(t, 1, nullptr, 0, right, 0);
    if (status != RkgStatusSuccess) return status;
    const double a = Length(left[1]);
    const double b = Length(right[1]);
    // Relative to the size of the curve's points, so that a vanishing
    // tangent is told from a short one in any unit.
    const double scale = 1e-12 * (1.0 + Length(left[0]));
    if (!(a > scale) || !(b > scale)) {
        angle = -1.0;
        return RkgStatusSuccess;
    }
    const Point3& l = left[1];
    const Point3& r = right[1];
    const Point3 cross(l.y * r.z - l.z * r.y, l.z * r.x - l.x * r.z, l.x * r.y - l.y * r.x);
    angle = std::atan2(Length(cross), l.x * r.x + l.y * r.y + l.z * r.z);
    return RkgStatusSuccess;
}

}  // namespace

std::int32_t GetCurveBreakParameters(const RkgCurve& curve, double tolerance, RkgArray<double>& out) {
    out.Clear();
    if (!std::isfinite(tolerance) || tolerance < 0.0) return RkgStatusBadArgument;
    const Interval range = curve.GetInterval();
    if (!std::isfinite(range.min) || !std::isfinite(range.max)) return RkgStatusBadArgument;
    if (!(range.min < range.max)) return RkgStatusEmptyInterval;
    RkgArray<double> candidates;
    palvex::detail::CollectCurveBreaks(curve, range, candidates);
    RkgArray<double> kept;
    kept.Append(range.min);
    for (std::uint32_t k = 0; k < candidates.size; ++k) {
        double angle = 0.0;
        const std::int32_t status = TurnAt(curve, candidates.data[k], angle);
        if (status != RkgStatusSuccess) return status;
        if (angle < 0.0 || angle > tolerance) kept.Append(candidates.data[k]);
    }
    kept.Append(range.max);
    out = kept;
    return RkgStatusSuccess;
}
