// Curve queries that kinds offer one by one, and forms of the canonical
// operations that callers name otherwise.

#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/curves/RkgGeometry.h"

std::int32_t RkgCurve::ListPointsAndTangents(const Interval&, RkgArray<Point3>& points,
                                             RkgArray<Point3>& tangents) const {
    points.Clear();
    tangents.Clear();
    return RkgStatusNotOffered;
}

std::int32_t RkgCurve::ConvertWithinTolerance(const Interval& range, const RkgApproximationParameters* parameters,
                                              const double* tolerance, RkgCountedPtr<RkgCurve>& out) const {
    RkgApproximationParameters settings = parameters != nullptr ? *parameters : RkgApproximationParameters();
    if (tolerance != nullptr) {
        settings.tolerance = *tolerance;
    }
    return ConvertToBSpline(&range, settings, nullptr, out);
}
