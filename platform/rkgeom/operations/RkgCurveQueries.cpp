// Curve queries that kinds offer one by one, and forms of the canonical
// operations that callers name otherwise.

#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgCurveRecognition.h"
#include "rkgeom/core/RkgGeometryCodes.h"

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
    // A B-spline that is a line or a circle within the tolerance comes out as
    // that curve: the extraction and the recognisers read their elements off
    // the canonical kinds.
    if (GetType() == RkgTypeBSplineCurve && RecogniseCanonicalCurve(*this, range, settings.tolerance, out) == 0) {
        return 0;
    }
    return ConvertToBSpline(&range, settings, nullptr, out);
}
