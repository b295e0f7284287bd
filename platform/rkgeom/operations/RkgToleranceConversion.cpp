/*
 * The tolerance conversion filters its input before asking the curve to convert, and the two
 * scaling entries share one template. Statuses from the geometry's own methods are passed back
 * unchanged.
 */
#include "rkgeom/operations/RkgToleranceConversion.h"

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace {

template <class Geometry>
std::int32_t ScaleGeometry(Geometry* geometry, double factor) {
    if (geometry == nullptr) {
        return -1;
    }
    // The comparison is exact: a factor of 1.0000001 still goes through Transform.
    if (factor == 1.0) {
        return 0;
    }
    RkgAxis2Placement world;
    world.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    const Point3 scale(factor, factor, factor);
    return geometry->Transform(world, &scale);
}

}  // namespace

std::int32_t ConvertWithTolerance(const RkgCurve& curve, double tolerance, const Interval* interval,
                                  RkgCountedPtr<RkgCurve>& result) {
    result = nullptr;
    // Written as a negated comparison so that a NaN tolerance is refused too, and result is
    // already null by then.
    if (!(tolerance > 0.0)) {
        return 20;
    }
    if (!curve.IsOfType(RkgTypeBSplineCurve)) {
        return 0;
    }
    const Interval range = interval != nullptr ? *interval : curve.GetInterval();
    return curve.ConvertWithinTolerance(range, nullptr, &tolerance, result);
}

std::int32_t ScaleCurveGeometry(RkgCurve* curve, double factor) { return ScaleGeometry(curve, factor); }

std::int32_t ScaleSurfaceGeometry(RkgSurface* surface, double factor) { return ScaleGeometry(surface, factor); }
