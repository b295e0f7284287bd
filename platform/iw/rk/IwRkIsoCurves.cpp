// Iso-parametric curves of the surface adapter in kit terms.

#include <cmath>

#include "iw/geometry/IwBSplineCurve.h"
#include "iw/rk/IwRkAnalyticIsoCurve.h"
#include "iw/rk/IwRkCurve.h"
#include "iw/rk/IwRkCstPtr.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/rk/IwRkParam1d.h"
#include "iw/rk/IwRkSurface.h"

namespace {

// Settings not named here keep the defaults of IwApproximationSettings.
IwApproximationSettings SettingsWith(double tolerance) {
    IwApproximationSettings settings;
    settings.useApproximateCurve = 1;
    settings.tolerance = tolerance;
    return settings;
}

// The running native range of the boxes: the interval the native iso-curve
// is asked over.
IwExtent1d RunningRange(const IwTA<IwExtent2d>& boxes, std::uint32_t nativeDirection) {
    // Builds one interval covering all non-empty boxes, gaps included: v ranges [5, 6] and [0, 1]
    // give [0, 6]. The caller trims or splits later, so a range too wide does no harm here. Native
    // direction 0 holds u constant, so the curve runs along v.
    IwExtent1d range;
    for (std::uint32_t i = 0; i < boxes.GetSize(); ++i) {
        const IwExtent1d& r = nativeDirection == 0 ? boxes[i].v : boxes[i].u;
        if (r.IsEmpty()) continue;
        range.Unite(r.min);
        range.Unite(r.max);
    }
    return range;
}

// One B-spline from pieces of the curve over the native intervals, in order,
// each end to end with the one before.
std::uint32_t ApproximateAndJoin(IwContext* context, const IwCurve& curve, const IwTA<IwExtent1d>& intervals,
                                 double tolerance, IwRkOwned<IwCurve>& result) {
    // Each piece gets half the tolerance, while the joins below are tested against the whole of
    // it.
    const IwApproximationSettings settings = SettingsWith(tolerance / 2.0);
    IwRkOwned<IwCurve> joined;
    for (std::uint32_t i = 0; i < intervals.GetSize(); ++i) {
        IwCurve* made = nullptr;
        const std::uint32_t status = curve.ApproximateWithSettings(context, &intervals[i], settings, nullptr, made);
        // Ownership is taken before the status is looked at, so a piece delivered with a failure
        // is destroyed too.
        IwRkOwned<IwCurve> piece(made);
        if (status != 1000) return status;
        if (!piece || !piece->IsKindOf(IwBSplineCurve::kTypeId)) return 1001;
        if (!joined) {
            joined = std::move(piece);
            continue;
        }
        if (const std::uint32_t j =
                IwCurve::JoinBSplineCurves(static_cast<IwBSplineCurve&>(*joined), 1,
                                           static_cast<const IwBSplineCurve&>(*piece), 0, tolerance);
            j != 1000)
            return j;
    }
    // No intervals means no curve; result is written only after every piece has joined.
    if (!joined) return 1001;
    result = std::move(joined);
    return 1000;
}

}  // namespace

// Asks the native geometry for the curve first, approximates it if that fails, then cuts it to the
// wanted range, turns it to the kit direction and kit parameters, and applies the placement last.
std::uint32_t IwRkSurface::CreateIsoCurve(IwContext* context, IwSurfParamType direction, double value,
                                          double tolerance, IwCurve*& curve, const IwExtent2d* domain) const {
    // A swapped adapter exchanges the directions: constant kit u (0) becomes constant native v (0
    // ^ 1 = 1).
    const std::uint32_t nativeDirection = (direction == IW_SP_U ? 0u : 1u) ^ (IsSwapped() ? 1u : 0u);
    const IwExtent2d kit = GetUVDomain();
    IwTA<IwExtent2d> boxes;
    if (const std::uint32_t status = KitBoxToNativeBoxes(kit, boxes, true); status != 1000) return status;

    // Only the constant coordinate matters; the other is filled with its domain minimum so that
    // the pair can be mapped, and is then ignored.
    const double kitPoint[2] = {direction == IW_SP_U ? value : kit.u.min, direction == IW_SP_U ? kit.v.min : value};
    double native[2] = {0, 0};
    if (const std::uint32_t status = KitToNative(native, kitPoint, true); status != 1000) return status;
    const double nativeValue = native[nativeDirection == 0 ? 0 : 1];

    IwCurve* made = nullptr;
    std::uint32_t status =
        CreateIsoCurveNative(context, nativeDirection, nativeValue, RunningRange(boxes, nativeDirection), made);
    IwRkOwned<IwCurve> result(made);
    // Status 1008 hands the request to the base class with the caller's own kit arguments, so none
    // of the native steps below apply to it.
    if (status == 1008) {
        result.reset();
        return IwSurface::CreateIsoCurve(context, direction, value, tolerance, curve, domain);
    }
    if (status != 1000 || !result) {
        result.reset();
        // The native evaluation along the iso-line, approximated. The hold
        // keeps an unreferenced adapter alive past the iso-curve's release
        // and leaves its count as it was.
        const IwRkHold hold(*this);
        // Declared after the hold, so it is destroyed first, while the hold's reference still
        // stands.
        IwRkOwned<IwRkAnalyticIsoCurve> iso(new (context) IwRkAnalyticIsoCurve(
            const_cast<IwRkSurface*>(this), nativeDirection, nativeValue, tolerance / 2.0));
        if (!iso) return 1006;
        status = iso->CreateApproximation(context, nullptr, SettingsWith(tolerance), nullptr, made);
        if (status != 1000) return status;
        result.reset(made);
        if (!result) return 1006;
    }

    const IwExtent1d range = domain != nullptr ? (direction == IW_SP_U ? domain->v : domain->u)
                                               : (direction == IW_SP_U ? kit.v : kit.u);
    if (range.min > range.max) return 1007;
    // The curve runs along the other direction than the constant one, so that direction's mapper
    // converts the range.
    const IwRkParam1d* const mapper = GetParam().GetKitMapper(direction == IW_SP_U ? 1 : 0, false);
    if (mapper == nullptr) return 1001;
    IwTA<IwExtent1d> intervals;
    if (status = mapper->MapInterval(range, intervals); status != 1000) return status;
    if (intervals.GetSize() == 0) return 1001;
    // MapInterval returns ascending intervals, which lose the direction; the sign of the scale is
    // kept for the reversal below.
    const bool reversed = mapper->GetScale() < 0;

    bool inKitParameters = false;
    if (intervals.GetSize() == 1) {
        if (status = result->TrimWithInterval(intervals[0]); status != 1000) return status;
    } else {
        // An adapter curve with a periodic mapper takes the surface mapper's
        // period, direction and kit range: it is then in kit parameters.
        if (result->IsKindOf(IwRkCurve::kTypeId) && mapper->IsPeriodic()) {
            auto* const adapter = static_cast<IwRkCurve*>(result.get());
            const IwRkParam1d* const own = adapter->GetParam();
            if (own != nullptr && own->IsPeriodic()) {
                IwRkParam1d* clone = nullptr;
                // The match is tried on a clone, so a failure leaves the adapter's own mapper
                // alone and the approximation below takes over.
                if (own->Clone(&clone) == 1000) {
                    IwRkOwned<IwRkParam1d> matched(clone);
                    if (IwRkPeriodicParam1d::MatchPeriodicMapper(*mapper,
                                                                 static_cast<IwRkPeriodicParam1d&>(*matched)) == 1000 &&
                        adapter->SetParam(*matched) == 1000)
                        inKitParameters = true;
                }
            }
        }
        if (!inKitParameters) {
            IwRkOwned<IwCurve> joined;
            if (status = ApproximateAndJoin(context, *result, intervals, tolerance, joined); status != 1000)
                return status;
            result = std::move(joined);
        }
    }
    // The curve is still in native parameters. With scale -2 and offset 5, kit [0, 1] was trimmed
    // as native [3, 5]; reversal makes it start at native 5, which is kit 0, and the last step
    // renames the interval to [0, 1].
    if (!inKitParameters) {
        if (reversed && (status = result->ReverseParameter()) != 1000) return status;
        if (status = result->ReparametrizeWithInterval(range); status != 1000) return status;
    }
    // Everything so far lies in the native geometry's own space, so the placement and its scale
    // come last.
    if (HasPlacement()) {
        const IwRkScaledPlacement& placement = GetPlacement();
        if (status = result->Transform(placement.GetPlacement(), &placement.GetScale()); status != 1000)
            return status;
    }
    curve = result.release();
    return 1000;
}
