/*
 * Reduces the candidates of a curve solve to the records a caller receives. Both fill functions
 * empty the output first, filter by kind through one shared rule and by the optional maximum
 * distance, cut the rest to a single answer in mode 0, and append records in ascending first
 * parameter. The point version merges duplicates before filtering, while the pair version settles
 * its ranges first because they decide which points survive.
 */
#include "iw/solvers/IwCurveSolutions.h"

#include <algorithm>
#include <cmath>

namespace palvex::detail {
namespace {

// The allowance grows with the size of the parameters: about 1e-9 near zero, but about 2e-6 when
// both are near 1000.
bool SameParameter(double a, double b) { return std::fabs(a - b) <= 1e-9 * (1.0 + std::fabs(a) + std::fabs(b)); }

// Builds a point; a caller that needs a range overwrites the kind and fills the end parameter
// afterwards.
IwSolution PointRecord(double t, double distance) {
    IwSolution s{};
    s.kind = IW_SK_POINT;
    s.parameterCount = 1;
    s.distance = distance;
    s.parameters[0] = t;
    return s;
}

IwSolution PairRecord(double s, double t, double distance) {
    IwSolution r{};
    r.kind = IW_SK_POINT;
    r.parameterCount = 2;
    r.distance = distance;
    r.parameters[0] = s;
    r.parameters[1] = t;
    return r;
}

// What a kind keeps, by the candidate's distance and whether it is a
// minimum or a foot; `nearest` is the least distance of the minima.
bool Keeps(std::uint32_t kind, double tolerance, double nearest, double distance, bool minimum, bool perpendicular) {
    switch (kind) {
        case kSolveOnObject: return minimum && distance <= tolerance;
        // The tolerance is added to the least distance: with nearest 2 and tolerance 0.1, a
        // minimum at 2.05 stays and one at 2.2 goes.
        case kSolveNearest: return minimum && distance <= nearest + tolerance;
        case kSolveLocalMinima: return minimum;
        case kSolveFeet: return perpendicular;
        default: return false;
    }
}

}  // namespace

// Accepts the same four kinds that Keeps has a case for, so a new kind has to be added in both
// places; Keeps drops everything for a kind it does not know.
bool IsPointSolveKind(std::uint32_t kind) noexcept {
    return kind == kSolveOnObject || kind == kSolveNearest || kind == kSolveLocalMinima || kind == kSolveFeet;
}

void IwFillPointSolutions(std::uint32_t kind, std::uint32_t mode, double tolerance, const double* maxDistance,
                          std::vector<IwCurvePointCandidate> candidates, const IwExtent1d* constant,
                          double constantDistance, IwSolutionArray& solutions) {
    solutions.RemoveAll();
    if (constant != nullptr) {
        // Only this kind compares the constant distance with the tolerance; for the others the
        // range stands however far away it is, subject to the maximum distance. Returning here
        // leaves the solutions empty.
        if (kind == kSolveOnObject && constantDistance > tolerance) return;
        if (maxDistance != nullptr && constantDistance > *maxDistance) return;
        IwSolution range = PointRecord(constant->min, constantDistance);
        range.kind = IW_SK_RANGE;
        range.endParameters[0] = constant->max;
        solutions.Add(range);
        return;
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const IwCurvePointCandidate& a, const IwCurvePointCandidate& b) { return a.t < b.t; });
    // One candidate per parameter: a foot found at an end is the end.
    std::vector<IwCurvePointCandidate> unique;
    for (const IwCurvePointCandidate& c : candidates) {
        // Sorting has put equal parameters side by side, so comparing with the last entry is
        // enough. That entry keeps its own t while others merge into it, so a chain of close
        // values cannot drift.
        if (!unique.empty() && SameParameter(unique.back().t, c.t)) {
            IwCurvePointCandidate& kept = unique.back();
            // Flags are united so that no kind loses the point: an end at t = 1 marked minimum and
            // a foot at t = 1 + 1e-10 marked perpendicular become one candidate that kinds 4 and 5
            // both keep.
            kept.minimum = kept.minimum || c.minimum;
            kept.perpendicular = kept.perpendicular || c.perpendicular;
            kept.distance = std::min(kept.distance, c.distance);
            continue;
        }
        unique.push_back(c);
    }
    double nearest = 1e300;
    for (const IwCurvePointCandidate& c : unique)
        if (c.minimum) nearest = std::min(nearest, c.distance);
    std::vector<IwCurvePointCandidate> kept;
    for (const IwCurvePointCandidate& c : unique) {
        if (!Keeps(kind, tolerance, nearest, c.distance, c.minimum, c.perpendicular)) continue;
        if (maxDistance != nullptr && c.distance > *maxDistance) continue;
        kept.push_back(c);
    }
    if (mode == 0 && kept.size() > 1) {
        // The first strictly nearer one wins: ties keep the smaller parameter.
        IwCurvePointCandidate best = kept.front();
        for (const IwCurvePointCandidate& c : kept)
            if (c.distance < best.distance) best = c;
        kept.assign(1, best);
    }
    for (const IwCurvePointCandidate& c : kept) solutions.Add(PointRecord(c.t, c.distance));
}

void IwFillPairSolutions(std::uint32_t kind, std::uint32_t mode, double tolerance, const double* maxDistance,
                         std::vector<IwCurvePairCandidate> points, std::vector<IwCurvePairRange> ranges,
                         IwSolutionArray& solutions) {
    solutions.RemoveAll();
    double nearest = 1e300;
    for (const IwCurvePairCandidate& p : points)
        if (p.minimum) nearest = std::min(nearest, p.distance);
    // Ranges carry no minimum flag and count as minima, so one at distance 0.5 makes kind 3 with
    // tolerance 0.01 drop a point at 2.
    for (const IwCurvePairRange& r : ranges) nearest = std::min(nearest, r.distance);
    auto keeps = [&](double distance, bool minimum) {
        if (maxDistance != nullptr && distance > *maxDistance) return false;
        // Pair candidates have no perpendicular flag, so the feet kind is answered with the local
        // minima.
        return Keeps(kind == kSolveFeet ? kSolveLocalMinima : kind, tolerance, nearest, distance, minimum, minimum);
    };
    // Ranges are filtered before the points because the overlap test below reads this list; a
    // range that was dropped must not swallow points.
    std::vector<IwCurvePairRange> keptRanges;
    for (const IwCurvePairRange& r : ranges)
        if (keeps(r.distance, true)) keptRanges.push_back(r);
    std::sort(points.begin(), points.end(),
              [](const IwCurvePairCandidate& a, const IwCurvePairCandidate& b) { return a.s < b.s; });
    std::vector<IwCurvePairCandidate> keptPoints;
    for (const IwCurvePairCandidate& p : points) {
        if (!keeps(p.distance, p.minimum)) continue;
        const bool onRange = std::any_of(keptRanges.begin(), keptRanges.end(), [&](const IwCurvePairRange& r) {
            // A range may run towards smaller s, so its ends are ordered before the test.
            const double lo = std::min(r.s0, r.s1), hi = std::max(r.s0, r.s1);
            return p.s >= lo - 1e-9 * (1 + std::fabs(lo)) && p.s <= hi + 1e-9 * (1 + std::fabs(hi));
        });
        if (onRange) continue;
        // Both parameters must agree: (s, t) = (1, 0) and (1, 5) are separate answers and both
        // stay.
        if (!keptPoints.empty() && SameParameter(keptPoints.back().s, p.s) && SameParameter(keptPoints.back().t, p.t))
            continue;
        keptPoints.push_back(p);
    }
    if (mode == 0) {
        // The nearest single answer, a range before a point at one distance.
        const IwCurvePairRange* bestRange = nullptr;
        for (const IwCurvePairRange& r : keptRanges)
            if (bestRange == nullptr || r.distance < bestRange->distance) bestRange = &r;
        const IwCurvePairCandidate* bestPoint = nullptr;
        for (const IwCurvePairCandidate& p : keptPoints)
            if (bestPoint == nullptr || p.distance < bestPoint->distance) bestPoint = &p;
        if (bestRange != nullptr && (bestPoint == nullptr || bestRange->distance <= bestPoint->distance)) {
            // The braced list copies the range before the vector is overwritten, which matters
            // because bestRange points into that same vector.
            keptRanges = {*bestRange};
            keptPoints.clear();
        } else if (bestPoint != nullptr) {
            keptPoints = {*bestPoint};
            keptRanges.clear();
        }
    }
    // Ascending first parameter across both lists.
    std::vector<IwSolution> records;
    for (const IwCurvePairCandidate& p : keptPoints) records.push_back(PairRecord(p.s, p.t, p.distance));
    for (const IwCurvePairRange& r : keptRanges) {
        // The range keeps its direction, so one from s = 5 to s = 2 is sorted under 5.
        IwSolution record = PairRecord(r.s0, r.t0, r.distance);
        record.kind = IW_SK_RANGE;
        record.endParameters[0] = r.s1;
        record.endParameters[1] = r.t1;
        records.push_back(record);
    }
    // Points were pushed before ranges, and the stable sort keeps that order when first parameters
    // are equal.
    std::stable_sort(records.begin(), records.end(),
                     [](const IwSolution& a, const IwSolution& b) { return a.parameters[0] < b.parameters[0]; });
    for (const IwSolution& r : records) solutions.Add(r);
}

}  // namespace palvex::detail
