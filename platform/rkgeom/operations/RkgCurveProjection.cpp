/*
 * Approximates curves by B-splines, either a 3D curve's image in a surface's (u, v) plane or a
 * curve itself. Both entry points wrap their source as an evaluator, collect the source curve's
 * breaks and hand them to Approximate, which fits and then measures the result. For the image,
 * Projector supplies the values: Seed lays a continuous trail of feet along the curve, and later
 * evaluations start from that trail. The trail keeps the image in one piece where it crosses the
 * seam of a periodic surface.
 */
#include "rkgeom/operations/RkgCurveProjection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/occt/RkgOcctBridge.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"

namespace {

// Samples that seed the feet; the evaluator starts each foot from them.
constexpr int kSeedSamples = 64;
// Samples of the measured deviation.
constexpr int kMeasureSamples = 257;
constexpr std::uint32_t kMaxDegree = 9;
constexpr std::uint32_t kMaxSpans = 1000;
constexpr double kFloor = 1e-14;

bool FiniteRange(const Interval& r) { return std::isfinite(r.min) && std::isfinite(r.max); }

double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Holds references to the surface and the curve, so both must outlive it. Seed must succeed before
// Evaluate is called, since each evaluation interpolates the seeds, and the range must not be
// empty because parameters are divided by its length.
class Projector {
public:
    Projector(const RkgSurface& surface, const RkgCurve& curve, const Interval& range)
        : surface(surface), curve(curve), range(range) {
        surface.GetDomain(domain);
        for (int d = 0; d < 2; ++d) {
            period[d] = surface.IsPeriodic(static_cast<std::uint8_t>(d + 1)) ? surface.GetPeriod(static_cast<std::uint8_t>(d + 1))
                                                                             : 0.0;
            // A period of 0 means that the direction is not unwrapped; Near and Wrapped both test
            // for it.
            if (!(std::isfinite(period[d]) && period[d] > 0.0)) period[d] = 0.0;
        }
    }

    // The feet at the seed samples, each unwrapped next to the one before.
    std::int32_t Seed() {
        seeds.resize(kSeedSamples + 1);
        for (int i = 0; i <= kSeedSamples; ++i) {
            const double t = range.min + (range.max - range.min) * i / kSeedSamples;
            // The first foot has no guess and fixes which period the whole image lies in. The
            // others follow their predecessor, so the seeds may run out of the surface's domain.
            const Point2* guess = i == 0 ? nullptr : &seeds[i - 1];
            const std::int32_t status = Foot(t, guess, seeds[i]);
            if (status != RkgStatusSuccess) return status;
        }
        return RkgStatusSuccess;
    }

    std::int32_t Evaluate(double t, std::uint32_t order, Point3* out) const {
        if (order > 2) return RkgStatusUndefined;
        Point2 uv;
        Point2 du;
        std::int32_t status = FootAndSpeed(t, uv, order >= 1 ? &du : nullptr);
        if (status != RkgStatusSuccess) return status;
        out[0] = Point3(uv.x, uv.y, 0.0);
        if (order >= 1) out[1] = Point3(du.x, du.y, 0.0);
        if (order >= 2) {
            // The second derivative from the exact first ones nearby.
            const double h = 1e-6 * (range.max - range.min);
            // Clamped to the range, so at either end the difference becomes one-sided; dividing by
            // b - a and not by 2h keeps it right there.
            const double a = std::max(range.min, t - h), b = std::min(range.max, t + h);
            Point2 uvA, uvB, dA, dB;
            status = FootAndSpeed(a, uvA, &dA);
            if (status == RkgStatusSuccess) status = FootAndSpeed(b, uvB, &dB);
            if (status != RkgStatusSuccess) return status;
            out[2] = Point3((dB.x - dA.x) / (b - a), (dB.y - dA.y) / (b - a), 0.0);
        }
        return RkgStatusSuccess;
    }

private:
    // The nearest foot of C(t), moved by whole periods next to the guess.
    std::int32_t Foot(double t, const Point2* guess, Point2& out) const {
        Point3 p;
        std::int32_t status = curve.EvaluatePoint(t, nullptr, 1, p);
        if (status != RkgStatusSuccess) return status;
        Point2 inside;
        // The surface is given the guess inside its domain, while the unwrapped guess is kept for
        // shifting the answer back.
        if (guess != nullptr) inside = Wrapped(*guess);
        RkgArray<SurfaceProjectionResult> feet;
        status = surface.ProjectPoint(p, 0, guess != nullptr ? &inside : nullptr, nullptr, 0, feet);
        if (status != RkgStatusSuccess) return status;
        if (feet.size == 0) return RkgStatusNoConvergence;
        out = feet.data[0].uv;
        if (guess != nullptr) {
            out.x = Near(out.x, guess->x, period[0]);
            out.y = Near(out.y, guess->y, period[1]);
        }
        return RkgStatusSuccess;
    }

    // The foot at t started from the seeds, and its speed: the foot keeps
    // (S - C)·Su = (S - C)·Sv = 0, whose derivative along t is solved for
    // (u', v') (the curvature terms matter when C is off the surface).
    std::int32_t FootAndSpeed(double t, Point2& uv, Point2* speed) const {
        // Position on the seed trail. The index is capped so that seeds[i + 1] exists: at the
        // range's maximum s is 64, i is 63 and f is 1, which gives the last seed.
        const double s = std::clamp((t - range.min) / (range.max - range.min), 0.0, 1.0) * kSeedSamples;
        const int i = std::min(static_cast<int>(s), kSeedSamples - 1);
        const double f = s - i;
        const Point2 guess(seeds[i].x + f * (seeds[i + 1].x - seeds[i].x), seeds[i].y + f * (seeds[i + 1].y - seeds[i].y));
        std::int32_t status = Foot(t, &guess, uv);
        if (status != RkgStatusSuccess || speed == nullptr) return status;
        Point3 c[2];
        status = curve.Evaluate(t, 1, nullptr, 1, c);
        if (status != RkgStatusSuccess) return status;
        Point3 g[9];
        // uv may lie whole periods outside the domain, so it is wrapped first. The derivatives are
        // laid out with v running fastest, three per u order: index 3 is Su, 4 is Suv and 6 is
        // Suu.
        status = surface.Evaluate(Wrapped(uv), 2, nullptr, 1, g);
        if (status != RkgStatusSuccess) return status;
        const Point3 gap(g[0].x - c[0].x, g[0].y - c[0].y, g[0].z - c[0].z);
        const Point3& sv = g[1];
        const Point3& svv = g[2];
        const Point3& su = g[3];
        const Point3& suv = g[4];
        const Point3& suu = g[6];
        // The system is a u' + b v' = Su·C' and b u' + d v' = Sv·C'. On the surface the gap is
        // zero and only the first products remain.
        const double a = Dot(su, su) + Dot(gap, suu);
        const double b = Dot(su, sv) + Dot(gap, suv);
        const double d = Dot(sv, sv) + Dot(gap, svv);
        const double det = a * d - b * b;
        const double scale = Dot(su, su) * Dot(sv, sv);
        // Relative to the tangents' lengths, so the test does not depend on units. It fails where
        // a tangent vanishes, where the two are nearly parallel, or where the curvature terms
        // cancel the system; the negated form also catches NaN.
        if (!(std::fabs(det) > 1e-12 * scale)) return RkgStatusUndefined;
        const double ru = Dot(su, c[1]), rv = Dot(sv, c[1]);
        *speed = Point2((d * ru - b * rv) / det, (a * rv - b * ru) / det);
        return RkgStatusSuccess;
    }

    // Shifts value by whole steps to the copy closest to target: 0.05 next to 0.98 with step 1
    // becomes 1.05.
    static double Near(double value, double target, double step) {
        return step > 0.0 ? value + std::round((target - value) / step) * step : value;
    }

    Point2 Wrapped(const Point2& uv) const {
        Point2 out = uv;
        // fmod keeps the sign of its argument, hence the added period and the second fmod: with
        // minimum 0 and period 1, -0.25 goes to 0.75.
        if (period[0] > 0.0) out.x = domain.min.x + std::fmod(std::fmod(uv.x - domain.min.x, period[0]) + period[0], period[0]);
        if (period[1] > 0.0) out.y = domain.min.y + std::fmod(std::fmod(uv.y - domain.min.y, period[1]) + period[1], period[1]);
        return out;
    }

    const RkgSurface& surface;
    const RkgCurve& curve;
    Interval range;
    Box2 domain;
    double period[2] = {0.0, 0.0};
    std::vector<Point2> seeds;
};

// The largest distance between the approximation and its source at samples.
std::int32_t Measure(const palvex::detail::CurveEvaluator& source, const RkgCurve& made, const Interval& range,
                     double& worst) {
    // Both ends of the range are sampled, and source and result are compared at the same
    // parameter, so a shift along the curve counts as deviation too.
    worst = 0.0;
    for (int i = 0; i <= kMeasureSamples; ++i) {
        const double t = range.min + (range.max - range.min) * i / kMeasureSamples;
        Point3 a, b;
        std::int32_t status = source(t, 0, &a);
        if (status == RkgStatusSuccess) status = made.EvaluatePoint(t, nullptr, 1, b);
        if (status != RkgStatusSuccess) return status;
        const Point3 d(a.x - b.x, a.y - b.y, a.z - b.z);
        worst = std::max(worst, std::sqrt(Dot(d, d)));
    }
    return RkgStatusSuccess;
}

// tolerance is read as the request and raised to the deviation reached when that is larger; it is
// never lowered. out is set only on success.
std::int32_t Approximate(const palvex::detail::CurveEvaluator& source, const Interval& range,
                         const RkgArray<double>& breaks, std::uint32_t dimension, double* tolerance,
                         RkgCountedPtr<RkgCurve>& out) {
    Point3 start;
    std::int32_t status = source(range.min, 0, &start);
    if (status != RkgStatusSuccess) return status;
    // Keeps a request of 0, or one below rounding, from being asked of the fit. It grows with the
    // coordinates: a start at (3, 4, 0) gives 8e-14.
    const double floor = kFloor * (1.0 + std::fabs(start.x) + std::fabs(start.y) + std::fabs(start.z));
    const palvex::detail::ApproximationLimits limits{std::max(*tolerance, floor), kMaxDegree, kMaxSpans};
    RkgCountedPtr<RkgCurve> made;
    double estimate = 0.0;
    status = palvex::detail::OcctApproximateCurve(source, range, breaks, dimension, limits, made, estimate);
    if (status != RkgStatusSuccess) return status;
    double measured = 0.0;
    status = Measure(source, *made, range, measured);
    if (status != RkgStatusSuccess) return status;
    // The larger of the fit's own estimate and the sampled deviation is reported. With a request
    // of 1e-3, an estimate of 2e-4 and a measured 5e-3, the caller gets 5e-3.
    const double reached = std::max(estimate, measured);
    if (reached > *tolerance) *tolerance = reached;
    out = made;
    return RkgStatusSuccess;
}

}  // namespace

std::int32_t ProjectCurveOnSurface(const RkgCountedPtr<RkgSurface>& surface, const RkgCountedPtr<RkgCurve>& curve,
                                   RkgCountedPtr<RkgCurve>& out, std::uint32_t reserved) {
    out = nullptr;
    if (surface.IsNull() || curve.IsNull() || curve->GetDimension() != 3 || reserved != 0) {
        return RkgStatusBadArgument;
    }
    const Interval range = curve->GetInterval();
    if (!FiniteRange(range) || !(range.min < range.max)) {
        return RkgStatusEmptyInterval;
    }
    Projector projector(*surface, *curve, range);
    std::int32_t status = projector.Seed();
    if (status != RkgStatusSuccess) return status;
    // Captures the projector by reference, so the evaluator may be used only while this call runs.
    const palvex::detail::CurveEvaluator image = [&projector](double t, std::uint32_t order, Point3* values) {
        return projector.Evaluate(t, order, values);
    };
    RkgArray<double> breaks;
    palvex::detail::CollectCurveBreaks(*curve, range, breaks);
    // The image is asked as close as its parameters are worth: a floor on
    // the domain's scale.
    Box2 domain;
    surface->GetDomain(domain);
    double tolerance = 1e-9 * (1.0 + std::fabs(domain.max.x - domain.min.x) + std::fabs(domain.max.y - domain.min.y));
    // An unbounded domain makes the sum infinite, and the bare factor is used instead. A unit
    // square domain gives 3e-9.
    if (!std::isfinite(tolerance)) tolerance = 1e-9;
    return Approximate(image, range, breaks, 2, &tolerance, out);
}

std::int32_t ApproximateCurveWithTolerance(const RkgCountedPtr<RkgCurve>& curve, const void*, double* tolerance,
                                           RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    // The negated comparison turns away a NaN tolerance together with negative ones; 0 is allowed
    // and asks for the floor in Approximate.
    if (curve.IsNull() || tolerance == nullptr || !(*tolerance >= 0.0)) {
        return RkgStatusBadArgument;
    }
    const Interval range = curve->GetInterval();
    if (!FiniteRange(range) || !(range.min < range.max)) {
        return RkgStatusEmptyInterval;
    }
    const RkgCurve& source = *curve;
    const palvex::detail::CurveEvaluator evaluate = [&source](double t, std::uint32_t order, Point3* values) {
        return source.Evaluate(t, order, nullptr, 1, values);
    };
    RkgArray<double> breaks;
    palvex::detail::CollectCurveBreaks(source, range, breaks);
    // The result keeps the source's own dimension and parameter range, and tolerance comes back
    // through the same pointer.
    return Approximate(evaluate, range, breaks, source.GetDimension(), tolerance, out);
}
