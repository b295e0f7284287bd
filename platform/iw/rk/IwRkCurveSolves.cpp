// Point solves of the curve adapter: the native curve's projections in kit
// parameters, seam projections of a periodic curve twinned at both ends of
// the kit interval, answers outside the interval clamped or dropped, then
// measured in model space, filtered and ordered. Where the native curve
// cannot project, the toolkit's generic solve runs on the adapter.

#include <cmath>
#include <vector>

#include "iw/rk/IwRkCurve.h"
#include "iw/rk/IwRkSolutionRecords.h"

namespace {

// Null covers a missing mapper, one that is not periodic, and a periodic one of another class, so
// the caller needs a single test.
const IwRkPeriodicParam1d* PeriodicMapper(const IwRkParam1d* mapper) noexcept {
    if (mapper == nullptr || !mapper->IsPeriodic()) return nullptr;
    return dynamic_cast<const IwRkPeriodicParam1d*>(mapper);
}

// The native parameter is used for the first evaluation and the kit parameter is what the caller
// receives. Clamping changes the kit value alone, and the distance stays 0 until it is measured.
struct Candidate {
    double native;
    double kit;
    double distance;
};

}  // namespace

// Each pair holds the native parameter in x and the kit parameter in y. A foot on the seam of a
// periodic curve has two valid parameters, so it yields two pairs. Without a mapper the result is
// 1006; a failed evaluation returns its own status.
std::uint32_t IwRkCurve::BuildProjectionCandidates(const IwTA<double>& nativeParameters,
                                                   IwTA<IwVector2d>& candidates, double nativeTolerance) const {
    candidates.RemoveAll();
    const IwRkParam1d* const mapper = GetParam();
    if (mapper == nullptr) return 1006;
    const IwRkPeriodicParam1d* const periodic = PeriodicMapper(mapper);
    IwVector3d seam{};
    if (periodic != nullptr)
        if (const std::uint32_t status =
                EvaluatePointNative(periodic->GetImageStart(), nativeTolerance / 2, 0, seam);
            status != 1000)
            return status;
    for (std::uint32_t i = 0; i < nativeParameters.GetSize(); ++i) {
        const double n = nativeParameters[i];
        candidates.Add(IwVector2d{n, mapper->Unmap(n)});
        if (periodic == nullptr) continue;
        IwVector3d p{};
        if (const std::uint32_t status = EvaluatePointNative(n, nativeTolerance / 2, 0, p); status != 1000)
            return status;
        // The seam is recognised by the distance between points in the native curve's space, so
        // the tolerance passed in has to be a local one.
        if (!((p - seam).Length() < nativeTolerance)) continue;
        // On the seam: one candidate near each end of the kit interval.
        const double s = periodic->GetImageStart(), period = periodic->GetNativePeriod();
        double a = s, c = s + period;
        // Both seam parameters move by whole periods until a lies within one period from the
        // period start. With s = -10, a period of 10 and a period start of 0, a goes from -10 to 0
        // and c from 0 to 10. The guard matters because a step of 0 could loop forever.
        if (period > 0.0) {
            while (a < periodic->GetPeriodStart()) {
                a += period;
                c += period;
            }
            while (a > periodic->GetPeriodStart() + period) {
                a -= period;
                c -= period;
            }
        }
        // The half in which the wrapped value lies decides which end the twin gets. With s = 0,
        // period 10 and period start 0, an r of 0.001 is joined by native 10 and an r of 9.999 by
        // native 0.
        const double r = periodic->WrapToPeriod(n, false);
        candidates[candidates.GetSize() - 1] = IwVector2d{r, mapper->Unmap(r)};
        if (r < s + period / 2)
            candidates.Add(IwVector2d{s + period, mapper->Unmap(c)});
        else
            candidates.Add(IwVector2d{s, mapper->Unmap(a)});
    }
    // Ascending kit order is the order in which GlobalPointSolveExtended starts its selection by
    // distance.
    for (std::uint32_t i = 0; i < candidates.GetSize(); ++i)
        for (std::uint32_t j = i + 1; j < candidates.GetSize(); ++j)
            if (candidates[i].y > candidates[j].y) std::swap(candidates[i], candidates[j]);
    return 1000;
}

// Kind 0 keeps the feet within the tolerance, kind 3 the nearest one with its ties, and kind 5 the
// feet inside the interval. Mode 0 reduces the answer to one. Finding nothing is still a success:
// 1000 with an empty array.
std::uint32_t IwRkCurve::GlobalPointSolveExtended(const IwExtent1d& over, std::uint32_t kind,
                                                  const IwVector3d& point, double tolerance,
                                                  const double* maxDistance, std::uint32_t mode, bool noClamp,
                                                  IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    if (mode != 0 && mode != 1) return 1001;
    // Every local minimum is the toolkit's own kind: the native projection
    // gives nearest or all feet only, so the generic solve answers it over
    // the adapter's evaluations, as for any curve. The curve-curve solves
    // ask it of the ends of either curve.
    if (kind == 4)
        return IwCurve::GlobalPointSolveExtended(over, kind, point, tolerance, maxDistance, mode, noClamp, solutions);
    if (kind != 0 && kind != 3 && kind != 5) return 1001;
    // The reduced value holds for the rest of the method, fallback included: 0.01 becomes about
    // 0.00707.
    if (kind == 0) tolerance /= std::sqrt(2.0);
    const std::uint32_t flag = noClamp ? 1 : 0;

    // The native curve knows nothing of the placement, so the point, the tolerance and the
    // distance limit are all taken into its local space. The original point is kept for the final
    // measure.
    IwVector3d local = point;
    double tL = tolerance;
    double localMax = maxDistance != nullptr ? *maxDistance : 0.0;
    if (HasPlacement()) {
        const IwRkScaledPlacement& placement = GetPlacement();
        if (const std::uint32_t status = IwRkScaledPlacement::WorldToLocal(placement, point, local); status != 1000)
            return status;
        tL = IwRkLocalTolerance(tolerance, placement);
        if (maxDistance != nullptr) localMax = IwRkLocalTolerance(*maxDistance, placement);
    }
    IwTA<double> natives;
    // Naming the base class is essential: a plain virtual call would come straight back to this
    // override.
    if (ProjectPointNative(kind, local, tL / 2, flag, mode, natives, maxDistance != nullptr ? &localMax : nullptr) !=
        1000)
        return IwCurve::GlobalPointSolveExtended(over, kind, point, tolerance / 2, maxDistance, mode, noClamp,
                                                 solutions);
    if (natives.GetSize() == 0) return 1000;
    IwTA<IwVector2d> pairs;
    if (const std::uint32_t status = BuildProjectionCandidates(natives, pairs, tL); status != 1000) return status;

    const IwRkParam1d* const mapper = GetParam();
    std::vector<Candidate> list;
    for (std::uint32_t i = 0; i < pairs.GetSize(); ++i) list.push_back(Candidate{pairs[i].x, pairs[i].y, 0.0});
    const double lo = over.min, hi = over.max;
    // The index advances only past a candidate that stays; after an erase the next one has moved
    // into the same position.
    for (std::size_t i = 0; i < list.size();) {
        IwVector3d onCurve{};
        // A failed native evaluation leaves no point to measure: the
        // candidate goes rather than be measured to stale output.
        if (EvaluatePointNative(list[i].native, tL / 2, flag, onCurve) != 1000) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (HasPlacement()) {
            IwVector3d world{};
            IwRkScaledPlacement::LocalToWorld(GetPlacement(), onCurve, world);
            onCurve = world;
        }
        double& k = list[i].kit;
        if (!noClamp && (k < lo || k > hi)) {
            if (kind == 5) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            double period = 0.0;
            if (mapper == nullptr || !mapper->IsPeriodic() || mapper->GetPeriod(&period) != 1000 || !(period > 0)) {
                k = k < lo ? lo : hi;
            } else {
                // The value is brought into [lo, lo + period). Over [0, 10] with period 10, k = 12
                // becomes 2 and is taken as it is. Over [0, 4] with the same period, k = -1
                // becomes 9, which is 1 from lo going round and 5 from hi, so it goes to lo.
                const double wrapped = k - std::floor((k - lo) / period) * period;
                if (std::fabs((hi - lo) - period) < 1e-12 * (1.0 + std::fabs(hi - lo))) {
                    k = wrapped;
                } else {
                    const double dLo = std::fabs(period - (wrapped - lo));
                    const double dHi = std::fabs(wrapped - hi);
                    k = dHi > dLo ? lo : hi;
                }
            }
            // The parameter has moved, so the point found from the native value no longer belongs
            // to it and is evaluated again.
            if (const std::uint32_t status = EvaluatePointExtended(k, tolerance / 2, flag, onCurve); status != 1000)
                return status;
            // Two seam twins can be clamped to the same end; one is dropped so that the answer is
            // not given twice.
            if (list.size() == 2 && list[0].kit == list[1].kit) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        }
        list[i].distance = (point - onCurve).Length();
        ++i;
    }
    // Selection by distance; the first strictly smaller one wins, so among
    // equals the smaller kit parameter stays first.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        std::size_t least = i;
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (list[j].distance < list[least].distance) least = j;
        if (least != i) std::swap(list[i], list[least]);
    }
    // Cutting the tail works only because the list is now in ascending distance: once one entry is
    // over a limit, those after it are too.
    auto cutAt = [&list](std::size_t at) { list.erase(list.begin() + static_cast<std::ptrdiff_t>(at), list.end()); };
    if (mode == 0 && list.size() > 1) cutAt(1);
    if (kind == 3) {
        // The limit has the tolerance as slack. With a maximum of 5 and a tolerance of 0.01, a
        // distance of 5.005 stays and 5.02 is cut.
        if (maxDistance != nullptr)
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].distance > *maxDistance && list[i].distance - tolerance > *maxDistance) {
                    cutAt(i);
                    break;
                }
        // Distances 2, 2.005 and 2.5 with a tolerance of 0.01 keep the first two. Starting at 1
        // also keeps an emptied list from being read.
        for (std::size_t i = 1; i < list.size(); ++i)
            if (std::fabs(list[i].distance - list[0].distance) > tolerance) {
                cutAt(i);
                break;
            }
    } else if (kind == 0) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].distance > tolerance) {
                cutAt(i);
                break;
            }
    }
    // The answers leave in ascending kit parameter, not by distance, so with several of them the
    // first need not be the nearest.
    std::vector<IwSolution> ordered;
    for (const Candidate& c : list) {
        std::size_t at = ordered.size();
        for (std::size_t k = 0; k < ordered.size(); ++k)
            if (ordered[k].parameters[0] > c.kit) {
                at = k;
                break;
            }
        ordered.insert(ordered.begin() + static_cast<std::ptrdiff_t>(at), iwrk::CurvePointRecord(c.kit, c.distance));
    }
    for (const IwSolution& s : ordered) solutions.Add(s);
    return 1000;
}

std::uint32_t IwRkCurve::FindClosestPoint(const IwExtent1d& over, const IwVector3d& point, double tolerance,
                                          std::uint32_t& found, double& parameter, double& distance) const {
    found = 0;
    IwSolutionArray solutions;
    if (const std::uint32_t status = GlobalPointSolveExtended(over, 3, point, tolerance, nullptr, 0, false, solutions);
        status != 1000)
        return status;
    // No answer is an error here, unlike in the solve itself. The parameter and distance are
    // written only on success, and found stays 0 otherwise.
    if (solutions.GetSize() != 1) return 1001;
    parameter = solutions[0].parameters[0];
    distance = solutions[0].distance;
    found = 1;
    return 1000;
}

std::uint32_t IwRkCurve::LocalPointSolveFromParameter(const IwExtent1d& over, const IwVector3d& point,
                                                      double tolerance, double start, std::uint32_t& found,
                                                      IwSolution& solution) const {
    // The base class does the iteration; the distance is then measured afresh from the adapter's
    // own evaluation at the parameter found. When nothing is found, the call succeeds with found
    // at 0.
    if (const std::uint32_t status =
            IwCurve::LocalPointSolveFromParameter(over, point, tolerance, start, found, solution);
        status != 1000)
        return status;
    if (found == 0) return 1000;
    solution.parameterCount = 1;
    IwVector3d onCurve{};
    if (const std::uint32_t status = EvaluatePointExtended(solution.parameters[0], tolerance, 0, onCurve);
        status != 1000)
        return status;
    solution.distance = (onCurve - point).Length();
    return 1000;
}
