#include <cmath>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

std::int32_t RkgTorus::MakeSpineCircle(RkgCountedPtr<RkgCurve>& out) const {
    out = nullptr;
    const RkgParam1d& angle = GetParametrization().GetParam(1);
    const double a = angle.GetCoefficient();
    if (!std::isfinite(majorRadius) || majorRadius == 0.0 || !std::isfinite(a) || a == 0.0 ||
        !std::isfinite(angle.GetOffset())) {
        return RkgStatusUndefined;
    }
    // The implicit circle (R cos s, R sin s, 0): the tube centres, the torus
    // point at s1 = s less its tube vector. A negative major radius (which
    // no maker builds, but a file may hold) puts them half a turn on.
    RkgCountedPtr<RkgCurve> circle;
    std::int32_t status = MakeCircle(RkgAxis2Placement(), std::fabs(majorRadius), circle);
    if (status != RkgStatusSuccess) {
        return status;
    }
    const double turn = 2.0 * M_PI;
    const double shift = majorRadius < 0.0 ? M_PI : 0.0;
    const double start = (0.0 - angle.GetOffset()) / a;
    const double end = (turn - angle.GetOffset()) / a;
    RkgParam1d param = angle;
    param.SetCoefficients(a, angle.GetOffset() + shift);
    param.SetRange(Interval(std::fmin(start, end), std::fmax(start, end)));
    circle->SetParametrization(param);
    RkgAxis2Placement placement;
    Point3 scale(1, 1, 1);
    CopyTransformation(placement, scale);
    status = circle->Transform(placement, &scale);
    if (status != RkgStatusSuccess) {
        return status;
    }
    out = circle;
    return RkgStatusSuccess;
}
