#include "RkEvaluators/RkCurveOnSurfaceApproximation.h"

#include "rkgeom/curves/RkgGeometry.h"

std::int32_t ApproximateCurveOnSurface(const RkgSurface& surface, const RkgCurve& uvCurve, const Interval& range,
                                       double tolerance, RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    double reached = tolerance;
    return surface.MakeSpaceCurve(uvCurve, range, &reached, out);
}
