// B-spline approximation and domain extension of the surface adapter, both
// done by the native surface and then brought into kit terms.

#include <algorithm>
#include <cmath>

#include "iw/geometry/IwBSplineSurface.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/rk/IwRkSurface.h"

namespace {

// The length of (1, 1, 1). Divided by the length of a uniform scale (s, s, s) it gives 1 / s.
constexpr double kSqrt3 = 1.7320508075688772;

// The largest distance between the two surfaces at a grid over the box
// (both in kit parameters), or a failure status.
std::uint32_t SampledDeviation(const IwSurface& a, const IwSurface& b, const IwExtent2d& box, double& deviation) {
    // Eight steps give nine samples a direction, both ends included: over 0..4 they fall at 0, 0.5
    // and so on up to 4. Points are compared at equal parameters, so the two surfaces must already
    // share one parametrisation.
    constexpr int kSteps = 8;
    deviation = 0.0;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j) {
            const IwVector2d uv{box.u.min + box.u.GetLength() * i / kSteps,
                                box.v.min + box.v.GetLength() * j / kSteps};
            IwVector3d p{}, q{};
            if (const std::uint32_t s = a.EvaluatePoint(uv, p); s != 1000) return s;
            if (const std::uint32_t s = b.EvaluatePoint(uv, q); s != 1000) return s;
            deviation = std::max(deviation, (p - q).Length());
        }
    return 1000;
}

IwExtent1d& Along(IwExtent2d& box, int direction) { return direction == 0 ? box.u : box.v; }

}  // namespace

// Approximates in native terms first, then turns, exchanges, renames and places the result until
// it matches this adapter. On the native path the surface is written only on success and then
// belongs to the caller.
std::uint32_t IwRkSurface::ApproximateAsBSpline(IwContext* context, const IwExtent2d* domain,
                                                const IwSurfaceApproximationSettings& settings,
                                                IwBSplineSurface*& surface, double* achieved) const {
    const IwExtent2d kit = domain != nullptr ? *domain : GetUVDomain();
    IwTA<IwExtent2d> boxes;
    IwTA<std::uint32_t> splits;
    if (const std::uint32_t status = KitBoxToNativeBoxes(kit, boxes, true, &splits, true); status != 1000)
        return status;
    DropDegenerateNativeBoxes(boxes, splits);
    double tolerance = settings.tolerance;
    // The native result is placed only afterwards, so its tolerance shrinks as the scale grows:
    // with scale (2, 2, 2) the factor is 1.732 / 3.464, and 0.01 becomes 0.005.
    if (m_pPlacement != nullptr) tolerance *= kSqrt3 / m_pPlacement->GetScale().Length();
    // One native piece only: a box across a periodic seam has two.
    if (boxes.GetSize() != 1) return 1001;

    IwSurface* made = nullptr;
    const std::uint32_t status = ApproximateAsBSplineNative(context, boxes[0], tolerance, made);
    IwRkOwned<IwSurface> result(made);
    // A native surface that offers no approximation of its own is
    // approximated by the toolkit over the same kit box.
    if (status == 1008 && !result) return IwSurface::ApproximateAsBSpline(context, &kit, settings, surface, achieved);
    if (status != 1000) return status == 1008 ? 1008 : 1006;
    if (!result) return 1006;
    if (!result->IsKindOf(IwBSplineSurface::kTypeId)) return 1006;

    // Reversal is asked for by native direction, so it is applied before the exchange. The kit box
    // is in kit order, so it is applied after.
    for (int d = 0; d < 2; ++d)
        if (IsNativeDirectionReversed(d))
            if (const std::uint32_t s = result->ReverseParameter(static_cast<std::uint32_t>(d)); s != 1000) return s;
    if (IsSwapped())
        if (const std::uint32_t s = result->SwapUV(); s != 1000) return s;
    if (const std::uint32_t s = result->ReparametrizeWithDomain(kit); s != 1000) return s;
    if (m_pPlacement != nullptr)
        if (const std::uint32_t s = result->Transform(m_pPlacement->GetPlacement(), &m_pPlacement->GetScale());
            s != 1000)
            return s;
    // Measured only now that the result has the adapter's parameters and placement; any earlier,
    // equal parameters would stand for different points.
    double deviation = 0.0;
    if (const std::uint32_t s = SampledDeviation(*result, *this, kit, deviation); s != 1000) return s;
    if (achieved != nullptr) *achieved = deviation;
    surface = static_cast<IwBSplineSurface*>(result.release());
    return 1000;
}

// Grows the domain to take in the box and keeps what it already covers, except in a periodic
// direction, where the range may have to move instead.
std::uint32_t IwRkSurface::ExtendDomain(const IwExtent2d& box, const std::uint32_t* property) {
    if (property != nullptr && (*property > 0xFFu || SetProperty(static_cast<std::uint8_t>(*property)) != 1000))
        return 1007;
    const IwExtent2d current = GetUVDomain();
    const auto within = [](const IwExtent1d& inner, const IwExtent1d& outer) {
        // The slack is relative: for 0..10 it is 1.1e-11, so rounding alone does not cause an
        // extension.
        const double margin = 1e-12 * (1 + std::fabs(inner.min) + std::fabs(inner.max));
        return outer.min - margin <= inner.min && inner.max <= outer.max + margin;
    };
    if (within(box.u, current.u) && within(box.v, current.v)) return 1000;

    IwExtent2d target = current;
    target.Unite({box.u.min, box.v.min});
    target.Unite({box.u.max, box.v.max});
    IwTA<IwExtent2d> boxes;
    if (KitBoxToNativeBoxes(target, boxes, true, nullptr, true) != 1000) {
        // A periodic direction spans one period at most: the new box
        // centred in one whole period.
        for (int d = 0; d < 2; ++d) {
            const IwRkParam1d* const mapper = m_param.GetKitMapper(d, false);
            if (mapper == nullptr || !mapper->IsPeriodic()) continue;
            double period = 0.0;
            (void)mapper->GetPeriod(&period);
            IwExtent1d& t = Along(target, d);
            const IwExtent1d& wanted = d == 0 ? box.u : box.v;
            // Only a direction whose union exceeds the period is replaced. With period 6, current
            // 0..6 and wanted 4..8, the union is 8 long; the spare 2 is halved and the target
            // becomes 3..9.
            if (!(period < t.max - t.min)) continue;
            const double width = wanted.max - wanted.min;
            if (period * 1.000000000001 < width) return 1001;
            t = wanted;
            if (const double e = period - width; e > 0) {
                t.min -= e / 2;
                t.max += e / 2;
            }
        }
        if (target.u.max < target.u.min || target.v.max < target.v.min) return 1007;
        boxes.RemoveAll();
        if (const std::uint32_t s = KitBoxToNativeBoxes(target, boxes, true, nullptr, true); s != 1000) return s;
    }
    if (boxes.GetSize() == 0) return 1001;
    // The extension takes a single box, so several pieces are joined into their envelope.
    IwExtent2d native = boxes[0];
    for (std::uint32_t i = 1; i < boxes.GetSize(); ++i) {
        native.Unite({boxes[i].u.min, boxes[i].v.min});
        native.Unite({boxes[i].u.max, boxes[i].v.max});
    }
    NotifyChange(3);
    // The native box was worked out with the mappers as they were. They take the new target only
    // once the native surface has been extended, and SyncDomain follows both.
    if (const std::uint32_t s = ExtendNativeDomain(native, nullptr); s != 1000) return s;
    if (const std::uint32_t s = m_param.RestrictMappersUnchecked(target); s != 1000) return s;
    SyncDomain();
    NotifyChange(4);
    return 1000;
}
