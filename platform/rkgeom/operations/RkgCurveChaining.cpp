/*
 * Decides by distance between end points whether curves belong together. MergeCurves compares the
 * paired ends of two curves, then samples each against the other through LiesOn, and answers with
 * a clone of the first. ChainCurves reads the ends of its curves once, grows runs from them
 * greedily in input order, and turns each run into a clone or a composite. Neither method alters
 * the input curves' geometry to close a gap; gaps up to the tolerance are accepted as they are.
 */
#include "rkgeom/operations/RkgCurveChaining.h"

#include <cmath>
#include <deque>
#include <vector>

#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

constexpr double kDefaultChainTolerance = 1e-6;
// Interior samples each curve checks against the other.
constexpr int kMergeSamples = 16;

// Whether every sample of `from` has a foot on `onto` within the tolerance.
std::int32_t LiesOn(const RkgCurve& from, const RkgCurve& onto, double tolerance, bool& lies) {
    // A miss is not an error: the status is then success and lies stays false, so callers must
    // look at both.
    lies = false;
    const Interval range = from.GetInterval();
    const Interval target = onto.GetInterval();
    RkgArray<CurveProjectionResult> feet;
    // The ends are left out because MergeCurves has already compared them. Over a range of 0 to 8
    // the samples fall at 0.5, 1, and so on up to 7.5.
    for (int k = 1; k < kMergeSamples; ++k) {
        Point3 p;
        std::int32_t status = from.Evaluate(range.min + (range.max - range.min) * k / kMergeSamples, 0, nullptr, 0, &p);
        if (status == RkgStatusSuccess) {
            status = onto.ProjectPoint(target, p, 0, nullptr, nullptr, 0, feet);
        }
        if (status != RkgStatusSuccess) {
            return status;
        }
        if (feet.size == 0 || feet.data[0].distance > tolerance) {
            return RkgStatusSuccess;
        }
    }
    lies = true;
    return RkgStatusSuccess;
}

struct Ends {
    Point3 start;
    Point3 end;
};

// A member of a run and whether it runs forwards.
struct Link {
    std::uint32_t index;
    bool forward;
};

}  // namespace

std::int32_t MergeCurves(const RkgCurve& first, const RkgCurve& second, double tolerance, std::uint8_t sameSense,
                         RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    // Written as a negated comparison so that a NaN tolerance is rejected too.
    if (!(tolerance >= 0.0) || !std::isfinite(tolerance)) {
        return RkgStatusBadArgument;
    }
    Ends a;
    Ends b;
    std::int32_t status = first.GetEndPoints(a.start, a.end);
    if (status == RkgStatusSuccess) {
        status = second.GetEndPoints(b.start, b.end);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    // With opposite sense the second curve's end is held against the first one's start.
    const Point3& pairedStart = sameSense != 0 ? b.start : b.end;
    const Point3& pairedEnd = sameSense != 0 ? b.end : b.start;
    if (Point3Distance(a.start, pairedStart) > tolerance || Point3Distance(a.end, pairedEnd) > tolerance) {
        return RkgStatusNoConvergence;
    }
    // Both directions are needed: a second curve with a detour can still pass near every sample of
    // the first, and only its own samples show the detour.
    bool lies = false;
    status = LiesOn(first, second, tolerance, lies);
    if (status == RkgStatusSuccess && lies) {
        status = LiesOn(second, first, tolerance, lies);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    if (!lies) {
        return RkgStatusNoConvergence;
    }
    return first.Clone(out);
}

std::int32_t ChainCurves(const RkgArray<RkgCountedPtr<RkgCurve>>& curves, const double* tolerance,
                         RkgArray<RkgCountedPtr<RkgCurve>>& out) {
    out.size = 0;
    const double tol = tolerance != nullptr ? *tolerance : kDefaultChainTolerance;
    // Rejects negative and NaN tolerances.
    if (!(tol >= 0.0)) {
        return RkgStatusBadArgument;
    }
    // The ends are cached because the search below compares them many times. A null curve or a
    // failing end point stops the call before any run is built.
    std::vector<Ends> ends(curves.size);
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        if (!curves.data[i]) {
            return RkgStatusBadArgument;
        }
        const std::int32_t status = curves.data[i]->GetEndPoints(ends[i].start, ends[i].end);
        if (status != RkgStatusSuccess) {
            return status;
        }
    }
    std::vector<bool> used(curves.size, false);
    auto head = [&](const Link& link) { return link.forward ? ends[link.index].start : ends[link.index].end; };
    auto tail = [&](const Link& link) { return link.forward ? ends[link.index].end : ends[link.index].start; };
    // The first unused curve of the dimension with an end at p: entering
    // there (at its start when forward) or leaving there.
    auto find = [&](const Point3& p, std::uint32_t dimension, bool entering, Link& found) {
        for (std::uint32_t j = 0; j < curves.size; ++j) {
            if (used[j] || curves.data[j]->GetDimension() != dimension) {
                continue;
            }
            // Forwards is tried first, so a curve with both ends near p is not reversed.
            if (Point3Distance(entering ? ends[j].start : ends[j].end, p) <= tol) {
                found = Link{j, true};
                return true;
            }
            if (Point3Distance(entering ? ends[j].end : ends[j].start, p) <= tol) {
                found = Link{j, false};
                return true;
            }
        }
        return false;
    };
    for (std::uint32_t seed = 0; seed < curves.size; ++seed) {
        if (used[seed]) {
            continue;
        }
        const std::uint32_t dimension = curves.data[seed]->GetDimension();
        // With tolerance 0 and curves on a line A from 0 to 1, B from 2 to 1 and C from -1 to 0,
        // seed A takes B reversed at its tail, then C forwards at its head: the run is C, A, B.
        std::deque<Link> run{Link{seed, true}};
        used[seed] = true;
        Link next{0, true};
        // Growth stops once the run closes, so a further curve touching the closing point is left
        // to start or join another run. Each step marks a curve as used, which bounds the loop.
        while (Point3Distance(tail(run.back()), head(run.front())) > tol &&
               find(tail(run.back()), dimension, true, next)) {
            used[next.index] = true;
            run.push_back(next);
        }
        // What remains is grown backwards from the head; push_front keeps the run in travel order.
        while (Point3Distance(tail(run.back()), head(run.front())) > tol &&
               find(head(run.front()), dimension, false, next)) {
            used[next.index] = true;
            run.push_front(next);
        }
        RkgCountedPtr<RkgCurve> joined;
        std::int32_t status = RkgStatusSuccess;
        if (run.size() == 1) {
            status = curves.data[seed]->Clone(joined);
        } else {
            RkgArray<RkgCountedPtr<RkgCurve>> members;
            RkgArray<std::uint8_t> senses;
            for (const Link& link : run) {
                members.Append(curves.data[link.index]);
                senses.Append(link.forward ? 1 : 0);
            }
            // The same test as in the growing loops, so a run that stopped because it closed is
            // marked closed.
            const bool closed = Point3Distance(tail(run.back()), head(run.front())) <= tol;
            status = MakeCompositeCurve(members, closed, &senses, dimension, joined);
        }
        // One failing run discards the results of the earlier ones as well.
        if (status != RkgStatusSuccess) {
            out.size = 0;
            return status;
        }
        out.Append(joined);
    }
    return RkgStatusSuccess;
}
