/*
 * Moves a UV curve lying whole periods outside a closed surface's domain back inside, then has the
 * surface make the 3D curve. The curve's bounding box gives one shift per direction, both
 * directions must fit, and a copy takes the shift, so the caller's curve stays as it was. A null
 * result with status 0 means no moved curve was made.
 */
#include "topology/operations/RkCurve3dOnSurface.h"

#include <cmath>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace {

// The whole periods that move [lo, hi] into [min, max]: false when the
// interval leaves it and no whole number of periods brings it inside.
bool PeriodShift(double lo, double hi, double min, double max, bool closed, double period, double& shift) {
    const double slack = 1e-9 * (1.0 + std::fabs(min) + std::fabs(max));
    shift = 0.0;
    if (lo >= min - slack && hi <= max + slack) {
        return true;
    }
    if (!closed || !(period > 0.0) || !std::isfinite(period)) {
        return false;
    }
    // The smallest whole shift that lifts lo to min or above. With domain [0, 6] and period 6,
    // [-2, -1] gets +6 and becomes [4, 5]; [5, 7] gets 0, still sticks out and is refused.
    shift = std::ceil((min - slack - lo) / period) * period;
    return lo + shift >= min - slack && hi + shift <= max + slack;
}

}  // namespace

std::int32_t ComputeCurve3dOnSurface(const RkgSurface& surface, bool closedU, bool closedV, const RkgCurve& uvCurve,
                                     double tolerance, RkgCountedPtr<RkgCurve>* shifted,
                                     RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    const Interval range = uvCurve.GetInterval();
    Box3 box;
    if (uvCurve.ComputeBoundingBox(range, box) != 0) {
        return 0;
    }
    const Box2 domain = surface.GetDomain();
    double du = 0.0;
    double dv = 0.0;
    // A zero shift in both directions means the curve already fits, so no copy is needed.
    if (!PeriodShift(box.min.x, box.max.x, domain.min.x, domain.max.x, closedU, surface.GetPeriod(1), du) ||
        !PeriodShift(box.min.y, box.max.y, domain.min.y, domain.max.y, closedV, surface.GetPeriod(0), dv) ||
        (du == 0.0 && dv == 0.0)) {
        return 0;
    }
    RkgCountedPtr<RkgCurve> moved;
    if (uvCurve.Clone(moved) != 0 || !moved) {
        return 0;
    }
    RkgAxis2Placement translation;
    if (translation.Initialize(Point3(du, dv, 0.0), Point3(1, 0, 0), Point3(0, 1, 0), 0) != 0 ||
        moved->Transform(translation, nullptr) != 0) {
        return 0;
    }
    double reached = tolerance;
    const std::int32_t status = surface.MakeCurve3dFromUV(*moved, moved->GetInterval(), &reached, out);
    // Only this failure reaches the caller as a status; out is cleared so no partial curve goes
    // with it.
    if (status != 0) {
        out = nullptr;
        return status;
    }
    if (shifted != nullptr) {
        *shifted = moved;
    }
    return 0;
}
