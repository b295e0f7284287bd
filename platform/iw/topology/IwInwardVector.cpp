// The inward vector of an edge-use at a parameter of its edge's curve: the
// unit vector in the face's tangent plane, perpendicular to the curve,
// pointing into the face, with the curve point and on request the tangent,
// the normal and the UV point.

#include "iw/topology/IwInwardVector.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/solvers/IwSurfaceCache.h"
#include "iw/topology/IwTopology.h"

// The diagnostic sink lives with the library's toolkit side; the topology
// only hands it text.
PALVEX_API void KitDebugPrint(const char* text);

constinit std::int32_t s_inwardRetryCount = 0;
constinit std::int32_t s_inwardRetryDirection = 0;

namespace {

constexpr double kStep = 1e-6;
constexpr std::uint32_t kTangentAttempts = 10;
constexpr double kZero = 1e-24;
constexpr double kLoosening = 10.0;
constexpr double kRetryDivisor = 100.0;
constexpr double kSideDivisor = 1000.0;
constexpr std::int32_t kRetriesPerChain = 4;
constexpr double kFarAway = 1e20;

double SquaredLength(const IwVector3d& v) noexcept { return v.Dot(v); }

IwVector3d Unit(const IwVector3d& v) noexcept { return v * (1.0 / std::sqrt(SquaredLength(v))); }

IwVector2d ClampInto(const IwVector2d& uv, const IwExtent2d& domain) noexcept {
    if (domain.IsEmpty()) return uv;
    return {std::clamp(uv.x, domain.u.min, domain.u.max), std::clamp(uv.y, domain.v.min, domain.v.max)};
}

// The point and first derivative of the curve at t from one side.
std::uint32_t PointAndDerivative(const IwCurve& curve, double t, bool fromLeft, IwVector3d& point,
                                 IwVector3d& derivative) {
    IwTA<IwVector3d> values;
    const std::uint32_t status = curve.Evaluate(t, 1, fromLeft, values);
    if (status != 1000) return status;
    if (values.GetSize() < 2) return 1001;
    point = values[0];
    derivative = values[1];
    return 1000;
}

// The outermost call clears the retry state on every exit, an exception
// included; inner calls of a chain leave it to the outermost.
class RetryChainScope {
public:
    RetryChainScope() noexcept : outermost(s_inwardRetryCount == 0) {}
    ~RetryChainScope() {
        if (outermost) {
            s_inwardRetryCount = 0;
            s_inwardRetryDirection = 0;
        }
    }
    RetryChainScope(const RetryChainScope&) = delete;
    RetryChainScope& operator=(const RetryChainScope&) = delete;

private:
    bool outermost;
};

// The projections reach the surface itself: the cache is switched off for
// them and switched back on every exit.
class CacheSwitchOff {
public:
    explicit CacheSwitchOff(IwSurfaceCache* cache) noexcept : cache(cache), saved(cache->GetEnableSwitch()) {
        cache->SetEnableSwitch(0);
    }
    ~CacheSwitchOff() { cache->SetEnableSwitch(saved); }
    CacheSwitchOff(const CacheSwitchOff&) = delete;
    CacheSwitchOff& operator=(const CacheSwitchOff&) = delete;

private:
    IwSurfaceCache* cache;
    std::uint32_t saved;
};

struct CurveDestroyer {
    void operator()(IwCurve* curve) const noexcept { curve->Destroy(1); }
};

}  // namespace

std::uint32_t IwEdgeuse::ComputeInwardVector(double t, IwVector3d& pointOut, IwVector3d& inwardOut,
                                             IwVector3d* tangentOut, IwVector3d* normalOut, IwVector2d* uvOut,
                                             bool projectOnly) {
    RetryChainScope chain;
    if (ownerKind != kOwnedByLoopuse) return 1007;
    const IwCurve* const curve = edge->GetCurve();
    if (curve == nullptr) return 1006;
    const IwExtent1d& interval = edge->GetInterval();

    IwVector3d point{}, tangent{};
    std::uint32_t status = PointAndDerivative(*curve, t, true, point, tangent);
    if (status != 1000) return status;

    // A vanishing derivative: the tangent from nearby parameters, odd steps
    // first below t and even ones first above; the point stays the one at t.
    for (std::uint32_t i = 1; SquaredLength(tangent) < kZero && i <= kTangentAttempts; ++i) {
        const double below = t - i * kStep, above = t + i * kStep;
        double moved = 0.0;
        if (i % 2 == 0) {
            if (above < interval.max)
                moved = above;
            else if (below > interval.min)
                moved = below;
            else
                return 1001;
        } else {
            if (below > interval.min)
                moved = below;
            else if (above < interval.max)
                moved = above;
            else
                return 1001;
        }
        IwVector3d ignored{};
        status = PointAndDerivative(*curve, moved, true, ignored, tangent);
        if (status != 1000) return status;
    }
    if (orientation == IW_OT_OPPOSITE) tangent = tangent * -1.0;

    const IwFaceuse* const faceuse = GetFaceuse();
    const IwFace* const face = faceuse != nullptr ? faceuse->GetFace() : nullptr;
    const IwSurface* const surface = face != nullptr ? face->GetSurface() : nullptr;
    if (surface == nullptr) return 1006;
    const bool reversedFace = faceuse->GetOrientation() == IW_OT_OPPOSITE;
    const IwExtent2d& domain = face->GetUVDomain();
    const bool adapter = surface->IsKindOf(IwTypeIds::RkSurface);
    // An adapter's UV points come from the projection alone: stored trim
    // curves are neither read nor built.
    if (adapter) projectOnly = true;

    // A failed normal moves t by a hundredth of the curve's interval towards
    // its farther end and starts over, up to four times per chain. The moved
    // parameter stays inside the interval.
    auto retry = [&]() -> std::uint32_t {
        if (++s_inwardRetryCount > kRetriesPerChain) return 1001;
        const IwExtent1d natural = curve->GetNaturalInterval();
        const double step = (natural.max - natural.min) / kRetryDivisor;
        if (s_inwardRetryCount == 1) s_inwardRetryDirection = natural.max - t > t - natural.min ? 1 : -1;
        const double moved = std::clamp(t + s_inwardRetryDirection * step, natural.min, natural.max);
        const std::uint32_t result =
            ComputeInwardVector(moved, pointOut, inwardOut, tangentOut, normalOut, uvOut, projectOnly);
        if (result == 1000) {
            s_inwardRetryCount = 0;
            s_inwardRetryDirection = 0;
        }
        return result;
    };

    const IwCurve* stored = nullptr;
    if (!projectOnly) stored = trimCurve != nullptr ? trimCurve : (mate != nullptr ? mate->GetTrimCurve() : nullptr);

    std::unique_ptr<IwCurve, CurveDestroyer> built;
    IwVector2d uv{};
    auto fromUVCurve = [&](const IwCurve& uvCurve) -> std::uint32_t {
        const IwExtent1d range = uvCurve.GetInterval();
        t = std::clamp(t, range.min, range.max);
        IwVector3d p{};
        const std::uint32_t s = uvCurve.EvaluatePoint(t, p);
        if (s != 1000) return s;
        uv = ClampInto({p.x, p.y}, domain);
        return 1000;
    };

    IwVector3d normal{};
    if (stored != nullptr) {
        status = fromUVCurve(*stored);
        if (status != 1000) return status;
    } else {
        IwCacheMgrSrf* const manager = IwCacheMgrSrf::Of(surface->GetContext());
        IwSurfaceCache* cache = manager != nullptr ? manager->GetCache(*surface, 2) : nullptr;
        if (cache == nullptr && manager != nullptr) cache = manager->GetCache(*surface, 1);
        if (cache == nullptr) return 1006;
        CacheSwitchOff switchOff(cache);

        double tolerance = edge->GetTolerance();
        IwSolutionArray solutions;
        status = surface->GlobalPointSolve(domain, 0, point, tolerance, nullptr, 1, solutions);
        if (status != 1000) return status;
        if (solutions.GetSize() == 0) {
            KitDebugPrint("Tolerance Problem - increasing by 10x\n");
            tolerance *= kLoosening;
            status = surface->GlobalPointSolve(domain, 0, point, tolerance, nullptr, 1, solutions);
            if (status != 1000) return status;
        }
        if (solutions.GetSize() == 0) {
            KitDebugPrint("Tolerance Problem - increasing by 100x\n");
            tolerance *= kLoosening;
            status = surface->GlobalPointSolve(domain, 0, point, tolerance, nullptr, 1, solutions);
            if (status != 1000) return status;
        }
        if (solutions.GetSize() == 0 && adapter) {
            status = surface->GlobalPointSolve(surface->GetUVDomain(), 3, point, tolerance, nullptr, 1, solutions);
            if (status != 1000) return status;
        }

        if (solutions.GetSize() == 0) {
            if (projectOnly) return 1001;
            double deviation = 0.0;
            IwCurve* made = nullptr;
            status = CreateUVTrimCurve(this, deviation, made, false, false);
            built.reset(made);
            if (status != 1000) return status;
            if (made == nullptr) return 1006;
            status = fromUVCurve(*made);
            if (status != 1000) return status;
        } else if (solutions.GetSize() == 1) {
            uv = {solutions[0].parameters[0], solutions[0].parameters[1]};
        } else {
            // A point on a seam: the UV image on the face's side is the one
            // nearest to the image of the point moved a step into the face.
            const IwVector2d first{solutions[0].parameters[0], solutions[0].parameters[1]};
            IwVector3d n0{};
            if (surface->EvaluateNormal(first, true, true, n0) != 1000) return retry();
            if (reversedFace) n0 = n0 * -1.0;
            IwVector3d side = n0.Cross(tangent);
            if (SquaredLength(side) < kZero) return 1001;
            const IwVector3d moved = point + Unit(side) * kStep;
            IwSolutionArray reference;
            status = surface->GlobalPointSolve(domain, 3, moved, tolerance, nullptr, 0, reference);
            if (status != 1000) return status;
            // Without an image of the moved point no side can be told.
            if (reference.GetSize() == 0) return 1001;
            const IwVector2d ref{reference[0].parameters[0], reference[0].parameters[1]};
            double nearest = kFarAway;
            for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
                const IwVector2d candidate{solutions[i].parameters[0], solutions[i].parameters[1]};
                const double distance = (candidate - ref).Length();
                if (distance < nearest) {
                    nearest = distance;
                    uv = candidate;
                }
            }
        }
    }

    if (surface->EvaluateNormal(uv, true, true, normal) != 1000) return retry();
    if (reversedFace) normal = normal * -1.0;
    IwVector3d inward = normal.Cross(tangent);

    // A degenerate inward vector: the derivative from the other side, then
    // from a thousandth of the interval inside; the point moves with them.
    if (SquaredLength(inward) < kZero) {
        const double h = (interval.max - interval.min) / kSideDivisor;
        auto from = [&](double at, bool fromLeft) -> std::uint32_t {
            const std::uint32_t s = PointAndDerivative(*curve, at, fromLeft, point, tangent);
            if (s != 1000) return s;
            if (orientation == IW_OT_OPPOSITE) tangent = tangent * -1.0;
            inward = normal.Cross(tangent);
            return 1000;
        };
        status = from(t, false);
        if (status != 1000) return status;
        if (SquaredLength(inward) < kZero && t > interval.min + h) {
            status = from(t - h, true);
            if (status != 1000) return status;
        }
        if (SquaredLength(inward) < kZero && t < interval.max - h) {
            status = from(t + h, true);
            if (status != 1000) return status;
        }
    }
    if (SquaredLength(inward) < kZero) return 1001;

    pointOut = point;
    inwardOut = Unit(inward);
    if (tangentOut != nullptr) *tangentOut = tangent;
    if (normalOut != nullptr) *normalOut = normal;
    if (uvOut != nullptr) *uvOut = uv;
    return 1000;
}
