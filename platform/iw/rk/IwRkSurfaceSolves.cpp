// Point solves of the surface adapter. The native surface gives all its
// projections of the point; the adapter chooses among them with explicit
// rules at periodic seams and brings the answer back to kit parameters near
// the caller's guess, so the toolkit never sees a native seam jump.

#include <cmath>
#include <vector>

#include "iw/rk/IwRkSolutionRecords.h"
#include "iw/rk/IwRkSurface.h"

namespace {

// This value loses against every smaller distance. It starts the search for the smallest one, and
// SeamDistance uses it to rule out the way round the period.
constexpr double kLargest = 1.7976931348623157e308;
constexpr double kPiValue = 3.141592653589793;

// The defaults describe a direction without a period. In that state period is zero, so Reduce,
// which divides by it, may be called only when periodic is true.
struct PeriodicFacts {
    bool periodic = false;
    double period = 0.0;  // native units
    double start = 0.0;   // lower end of the native image
};

// A direction counts as periodic only if the mapper says so, is an IwRkPeriodicParam1d and has a
// period above zero. Anything else, a null mapper included, gets the defaults and is measured by
// plain differences.
PeriodicFacts FactsOf(const IwRkParam1d* mapper) noexcept {
    PeriodicFacts facts;
    if (mapper == nullptr || !mapper->IsPeriodic()) return facts;
    const auto* const periodic = dynamic_cast<const IwRkPeriodicParam1d*>(mapper);
    if (periodic == nullptr || !(periodic->GetNativePeriod() > 0.0)) return facts;
    facts.periodic = true;
    facts.period = periodic->GetNativePeriod();
    facts.start = periodic->GetImageStart();
    return facts;
}

// Reduced into [start, start + period).
double Reduce(double x, const PeriodicFacts& f) noexcept { return x - std::floor((x - f.start) / f.period) * f.period; }

// The weighted distance of a candidate from the guess along one native
// direction; the candidate's coordinate may be moved onto the image window.
double SeamDistance(double& c, double g, const PeriodicFacts& f, double a, bool seam) noexcept {
    // There are two ways from guess to candidate: d straight along the axis and w round the
    // period. With period 10, start 0, guess 0.5 and candidate 9.5, d is 9 and w is 1. With seam
    // set the answer is 1. Without it the short way would cross the window's edge, so w is ruled
    // out below and the answer is 9.
    double d = std::fabs(c - g);
    if (!f.periodic) return d;
    const double P = f.period;
    const double lo = std::fmin(c, g), hi = std::fmax(c, g);
    double w = std::fabs(lo + P - hi);
    if (std::fabs(hi - lo - P) <= a) {
        // A whole period apart: the same point seen from both ends.
        if (!seam) {
            // Only a candidate outside the image window is moved. With period 10, start 0 and
            // guess 0.001, a candidate at 10.001 becomes 0.001 at distance 0, while one at exactly
            // 10 stays and keeps its distance of nearly a whole period.
            if (d > 0.9 * P && (c < f.start || c > f.start + P)) {
                c = c - std::floor((c - f.start) / P) * P;
                d = 0.0;
            }
        } else {
            d = std::fmin(d, w);
        }
        return d;
    }
    // Both values are reduced into the window first, so that the test also holds when guess or
    // candidate lies some periods away. If the way over the window's edge is then the shorter one,
    // w is dropped and the straight distance counts.
    if (!seam) {
        double x = Reduce(lo, f), y = Reduce(hi, f);
        if (x > y) std::swap(x, y);
        if (!(x == f.start && y == f.start + P) && x + P - y < y - x) w = kLargest;
    }
    return std::fmin(d, w);
}

// The inverse of ToLocal. Distances are taken between points brought back by this, so they are in
// the caller's units even when the placement scales.
IwVector3d ToModel(const IwRkSurface& s, const IwVector3d& local) noexcept {
    if (!s.HasPlacement()) return local;
    IwVector3d out{};
    IwRkScaledPlacement::LocalToWorld(s.GetPlacement(), local, out);
    return out;
}

std::uint32_t ToLocal(const IwRkSurface& s, const IwVector3d& point, IwVector3d& local) noexcept {
    if (!s.HasPlacement()) {
        local = point;
        return 1000;
    }
    return IwRkScaledPlacement::WorldToLocal(s.GetPlacement(), point, local);
}

// Native calls work in the placement's local space, so a model tolerance has to pass through here
// before it is handed to them.
double NativeTolerance(const IwRkSurface& s, double tolerance) noexcept {
    return s.HasPlacement() ? IwRkLocalTolerance(tolerance, s.GetPlacement()) : tolerance;
}

double Distance(const IwVector3d& a, const IwVector3d& b) noexcept { return (a - b).Length(); }

// The edge rule of the local solve: a kit result outside the whole domain
// moves to the nearer edge or corner; ties go to the lower end.
IwVector2d MoveOntoDomain(const IwSurface& s, const IwExtent2d& dom, const IwVector3d& point, const IwVector2d& uv,
                          double tolerance) {
    // Only a coordinate that is outside is changed. With a domain of 0 to 1 both ways, (1.2, 0.5)
    // is compared at (0, 0.5) and (1, 0.5), while (1.2, -0.1) is compared at the four corners.
    const bool uOut = uv.x < dom.u.min || uv.x > dom.u.max;
    const bool vOut = uv.y < dom.v.min || uv.y > dom.v.max;
    auto distanceAt = [&](const IwVector2d& at) {
        IwVector3d p{0.0, 0.0, 0.0};
        // The status is not examined: a failing evaluation leaves the origin.
        (void)s.EvaluatePointExtended(at, tolerance, 0, p);
        return Distance(p, point);
    };
    if (uOut && vOut) {
        const IwVector2d corners[4] = {
            {dom.u.min, dom.v.min}, {dom.u.min, dom.v.max}, {dom.u.max, dom.v.min}, {dom.u.max, dom.v.max}};
        IwVector2d best = corners[0];
        double bestD = distanceAt(corners[0]);
        // The strict comparison keeps the earlier corner on a tie, which is why the list starts
        // with the lower ends.
        for (int k = 1; k < 4; ++k)
            if (const double d = distanceAt(corners[k]); d < bestD) {
                bestD = d;
                best = corners[k];
            }
        return best;
    }
    if (uOut) {
        const double d0 = distanceAt({dom.u.min, uv.y}), d1 = distanceAt({dom.u.max, uv.y});
        return {d0 <= d1 ? dom.u.min : dom.u.max, uv.y};
    }
    if (vOut) {
        const double d0 = distanceAt({uv.x, dom.v.min}), d1 = distanceAt({uv.x, dom.v.max});
        return {uv.x, d0 <= d1 ? dom.v.min : dom.v.max};
    }
    return uv;
}


}  // namespace

// Finds one foot point near the guess. Status 1000 with found at 0 means that the solve ran and
// has no answer, so callers must test both. The work goes either to the toolkit's own iteration or
// through native space: point, guess, tolerance and domain are converted, each native box is
// solved, and the nearest foot is mapped back.
std::uint32_t IwRkSurface::LocalPointSolveExtended(const IwExtent2d& domain, std::uint32_t solutionType,
                                                   const IwVector3d& point, const IwVector2d* guess,
                                                   double tolerance, bool outside, std::uint32_t& found,
                                                   IwSolution& solution, bool seam) const {
    found = 0;
    // Without a guess the middle of the domain serves: u from 0 to 4 and v from 0 to 2 give (2,
    // 1).
    const IwVector2d kitGuess =
        guess != nullptr ? *guess
                         : IwVector2d{0.5 * (domain.u.min + domain.u.max), 0.5 * (domain.v.min + domain.v.max)};
    if (UsesKitLocalSolve(domain, solutionType, point)) {
        std::uint32_t kitFound = 0;
        IwSolution kit{};
        // Asked for the nearest point whatever its distance: the tolerance
        // test of type 0 is made here, on the distance to the model point.
        if (const std::uint32_t status = IwSurface::LocalPointSolveExtended(domain, 3, point, &kitGuess, tolerance,
                                                                            outside, kitFound, kit, seam);
            status != 1000)
            return status;
        // No answer from the iteration is not a failure; found is still 0 from the top.
        if (kitFound == 0) return 1000;
        const IwVector2d uv{kit.parameters[0], kit.parameters[1]};
        IwVector3d onSurface{};
        if (const std::uint32_t status = EvaluatePointExtended(uv, tolerance, 0, onSurface); status != 1000)
            return status;
        const double d = Distance(onSurface, point);
        if (solutionType != 0 || d <= tolerance) {
            found = 1;
            iwrk::SetSurfacePoint(solution, d, uv);
        }
        return 1000;
    }

    IwVector3d local{};
    if (const std::uint32_t status = ToLocal(*this, point, local); status != 1000) return status;
    double nativeGuess[2];
    const double kitGuessPair[2] = {kitGuess.x, kitGuess.y};
    if (const std::uint32_t status = KitToNative(nativeGuess, kitGuessPair); status != 1000) return status;
    double tn = NativeTolerance(*this, tolerance);
    // This narrows only the native search, for example from 0.01 to about 0.00707. The final test
    // on the distance uses the caller's full tolerance.
    if (solutionType == 0) tn /= std::sqrt(2.0);
    IwTA<IwExtent2d> boxes;
    if (const std::uint32_t status = KitBoxToNativeBoxes(domain, boxes); status != 1000) return status;

    double best = 1e20;
    bool any = false;
    IwVector2d bestNative{};
    // One kit domain can become several native boxes. Each is solved from the same guess, and the
    // strict comparison keeps the earlier box when two are equally near.
    for (std::uint32_t i = 0; i < boxes.GetSize(); ++i) {
        std::uint32_t f = 0;
        IwVector2d uv{nativeGuess[0], nativeGuess[1]};
        if (const std::uint32_t status = LocalPointSolveNative(local, IwVector2d{nativeGuess[0], nativeGuess[1]},
                                                               boxes[i], tn / 2, tn, outside, f, uv, seam);
            status != 1000)
            return status;
        if (f != 1) continue;
        IwVector3d p{};
        if (const std::uint32_t status = EvaluatePointNative(uv, tn / 2, outside ? 1 : 0, p); status != 1000)
            return status;
        // The foot is measured in model space, not local space, because best is compared with the
        // caller's tolerance and returned as the solution's distance.
        const double d = Distance(ToModel(*this, p), point);
        if (d < best) {
            best = d;
            bestNative = uv;
            any = true;
        }
    }
    if (!any) return 1000;

    double scratch[4] = {0.0, 0.0, 0.0, 0.0};
    const double* const steps = GetNativeUnmapSteps(tolerance, scratch, kitGuess);
    // The two steps are copied into a local array before the conversion. A null result is passed
    // on as null, not as two zero steps.
    double stepCopy[2] = {0.0, 0.0};
    if (steps != nullptr) {
        stepCopy[0] = steps[0];
        stepCopy[1] = steps[1];
    }
    const double native[2] = {bestNative.x, bestNative.y};
    double kit[2];
    // The guess goes in with the native result because a periodic native value stands for many kit
    // values; the guess decides which of them is meant.
    if (const std::uint32_t status =
            NativeToKit(kit, native, true, kitGuessPair, steps != nullptr ? stepCopy : nullptr);
        status != 1000)
        return status;
    IwVector2d result{kit[0], kit[1]};
    if (!outside) result = MoveOntoDomain(*this, GetUVDomain(), point, result, tolerance);
    if (solutionType != 0 || best <= tolerance) {
        found = 1;
        iwrk::SetSurfacePoint(solution, best, result);
    }
    return 1000;
}

// Picks at most one native foot point for LocalPointSolveExtended. It asks the projection for all
// of them, drops those on the far side, ranks the rest by SeamDistance and finally checks for a
// jump. Two early returns leave found as it came in, so the caller must set it to 0 first.
std::uint32_t IwRkSurface::LocalPointSolveNative(const IwVector3d& localPoint, const IwVector2d& nativeGuess,
                                                 const IwExtent2d& nativeBox, double halfTolerance, double tolerance,
                                                 bool outside, std::uint32_t& found, IwVector2d& nativeResult,
                                                 bool seam) const {
    IwSolutionArray list;
    if (const std::uint32_t status = ProjectPointNative(nativeBox, 5, localPoint, halfTolerance, tolerance,
                                                        outside ? 1 : 0, 1, list, nullptr);
        status != 1000)
        return status;
    if (list.GetSize() == 0) {
        nativeResult = nativeGuess;
        return 1000;
    }
    const PeriodicFacts facts[2] = {FactsOf(GetParam().GetKitMapper(0, true)),
                                    FactsOf(GetParam().GetKitMapper(1, true))};
    const double g[2] = {nativeGuess.x, nativeGuess.y};

    // Candidates about half a period from the guess are the far side of a
    // closed surface: never the local answer.
    std::vector<IwVector2d> kept;
    // The offset is reduced to a value from 0 up to one period, so whole turns between candidate
    // and guess do not matter. With period 10, guess 6 and candidate 1, the offset -5 becomes 5,
    // which lies between 4 and 6, and the candidate is dropped. One far direction is enough.
    for (std::uint32_t i = 0; i < list.GetSize(); ++i) {
        const double c[2] = {list[i].parameters[0], list[i].parameters[1]};
        bool far = false;
        for (int k = 0; k < 2; ++k) {
            if (!facts[k].periodic) continue;
            const double P = facts[k].period;
            const double offset = c[k] - g[k];
            const double reduced = offset - std::floor(offset / P) * P;
            if (0.4 * P <= reduced && reduced <= 0.6 * P) far = true;
        }
        if (!far) kept.push_back(IwVector2d{c[0], c[1]});
    }
    if (kept.empty()) return 1000;
    // A single candidate needs no ranking, but it still has to pass the jump test further down.
    if (kept.size() == 1) {
        nativeResult = kept[0];
        found = 1;
    } else {
        // The half tolerance is scaled by 180/π, so 0.001 becomes about 0.0573. SeamDistance uses
        // it as the margin for calling two values a whole period apart.
        const double a = halfTolerance * 180.0 / kPiValue;
        double bestD2 = kLargest, bestLen = kLargest;
        // The loop takes references because SeamDistance may move a candidate onto the image
        // window. Both the length below and the stored result must use the moved value.
        for (IwVector2d& c : kept) {
            const double du = SeamDistance(c.x, g[0], facts[0], a, seam);
            const double dv = SeamDistance(c.y, g[1], facts[1], a, seam);
            const double d2 = du * du + dv * dv;
            if (d2 < bestD2) {
                const double len = (c - nativeGuess).Length();
                // A candidate that is better only by rounding must not replace one that lies
                // nearer in plain parameters. With a best square of 1 and length 1, a new square
                // smaller by 1e-13 with length 9 is refused, since the margin is 2e-12.
                if (!(std::fabs(d2 - bestD2) < (std::fabs(d2) + 1.0) * 1e-12 && len > bestLen)) {
                    bestD2 = d2;
                    bestLen = len;
                    nativeResult = c;
                }
            }
        }
        found = 1;
    }

    // With seam set, an answer across the seam is wanted and stands. Otherwise, with period 10 and
    // guess 1, a result of 9.5 is 8.5 away, more than 5, and counts as a jump.
    if (found == 1 && !seam) {
        const double r[2] = {nativeResult.x, nativeResult.y};
        bool jumped = false;
        for (int k = 0; k < 2; ++k)
            if (facts[k].periodic && std::fabs(g[k] - r[k]) > facts[k].period / 2) jumped = true;
        if (jumped) {
            // More than half a period away is a jump across the surface:
            // the kit's own iteration from the guess decides instead.
            found = 0;
            nativeResult = nativeGuess;
            double kitStart[2];
            if (const std::uint32_t status = NativeToKit(kitStart, g); status != 1000) return status;
            const IwVector2d start{kitStart[0], kitStart[1]};
            std::uint32_t kitFound = 0;
            IwSolution kit{};
            // The base class is named explicitly, since a plain call would come back to this
            // class's own solve. That iteration works on model points and kit parameters, so the
            // local point and the guess are converted first and its answer is turned back into
            // native parameters.
            const std::uint32_t status = IwSurface::LocalPointSolveExtended(
                GetUVDomain(), 3, ToModel(*this, localPoint), &start, halfTolerance, outside, kitFound, kit, seam);
            if (status != 1000) return status;
            if (kitFound != 0) {
                const double kitUv[2] = {kit.parameters[0], kit.parameters[1]};
                double n[2];
                if (const std::uint32_t s = KitToNative(n, kitUv); s != 1000) return s;
                nativeResult = IwVector2d{n[0], n[1]};
            }
            found = kitFound != 0 ? 1 : 0;
            return 1000;
        }
    }
    return 1000;
}

// Finds the foot points over a whole domain: one native search, conversion of every candidate to
// kit parameters with a model distance, a sort by distance, then cuts by mode and type. The
// solutions are emptied first and filled only at the end, so a failure on the way returns an empty
// list.
std::uint32_t IwRkSurface::GlobalPointSolveExtended(const IwExtent2d& domain, std::uint32_t solutionType,
                                                    const IwVector3d& point, double tolerance, const void* extra,
                                                    std::uint32_t mode, bool outside,
                                                    IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    if (mode != 0 && mode != 1) return 1001;
    if (solutionType != 0 && solutionType != 3 && solutionType != 5) return 1001;
    double tn = NativeTolerance(*this, tolerance);
    if (solutionType == 0 && !IsKindOf(IwTypeIds::RkgSurface)) tn /= std::sqrt(2.0);
    IwVector3d local{};
    if (const std::uint32_t status = ToLocal(*this, point, local); status != 1000) return status;
    IwTA<IwExtent2d> boxes;
    if (const std::uint32_t status = KitBoxToNativeBoxes(domain, boxes); status != 1000) return status;
    if (boxes.GetSize() == 0) return 1001;
    // The boxes are joined into one, which also covers the gap between them: u from 0 to 1 and
    // from 8 to 10 gives 0 to 10. A candidate from the gap can therefore map outside the domain;
    // unless outside is set, it is moved to the border below.
    IwExtent2d search = boxes[0];
    for (std::uint32_t i = 1; i < boxes.GetSize(); ++i) {
        search.Unite(IwVector2d{boxes[i].u.min, boxes[i].v.min});
        search.Unite(IwVector2d{boxes[i].u.max, boxes[i].v.max});
    }
    IwSolutionArray candidates;
    if (const std::uint32_t status = ProjectPointNative(search, solutionType, local, tn / 2, tn, outside ? 1 : 0,
                                                        mode, candidates, extra);
        status != 1000)
        return status;

    // Kit parameters paired with the distance in model space; the pair must stay together through
    // the sort.
    struct Answer {
        IwVector2d kit;
        double distance;
    };
    std::vector<Answer> answers;
    for (std::uint32_t i = 0; i < candidates.GetSize(); ++i) {
        const double native[2] = {candidates[i].parameters[0], candidates[i].parameters[1]};
        double kit[2];
        if (const std::uint32_t status = NativeToKit(kit, native); status != 1000) return status;
        IwVector2d uv{kit[0], kit[1]};
        double distance = 0.0;
        if (!outside && !domain.Contains(uv)) {
            IwVector2d moved{};
            if (const std::uint32_t status =
                    ClampSolutionToBox(*this, domain, tolerance / 2, point, uv, moved, distance);
                status != 1000)
                return status;
            uv = moved;
        } else {
            IwVector3d p{};
            if (const std::uint32_t status =
                    EvaluatePointNative(IwVector2d{native[0], native[1]}, tolerance / 2, outside ? 1 : 0, p);
                status != 1000)
                return status;
            distance = Distance(ToModel(*this, p), point);
        }
        answers.push_back(Answer{uv, distance});
    }

    // Selection order: the first smallest remaining distance goes into place.
    for (std::size_t i = 0; i + 1 < answers.size(); ++i) {
        std::size_t least = i;
        for (std::size_t j = i + 1; j < answers.size(); ++j)
            if (answers[j].distance < answers[least].distance) least = j;
        if (least != i) std::swap(answers[i], answers[least]);
    }
    // This cut and the two after it rely on the ascending distances. Mode 0 keeps the nearest
    // answer alone.
    if (mode == 0 && answers.size() > 1) answers.erase(answers.begin() + 1, answers.end());
    // Type 3 keeps the nearest answer and those that tie with it. Distances 2.0, 2.0005 and 2.3
    // with tolerance 0.001 leave the first two, still in order of distance.
    if (solutionType == 3) {
        for (std::size_t i = 1; i < answers.size(); ++i)
            if (std::fabs(answers[i].distance - answers[0].distance) > tolerance) {
                answers.erase(answers.begin() + static_cast<std::ptrdiff_t>(i), answers.end());
                break;
            }
        for (const Answer& a : answers) solutions.Add(iwrk::SurfacePointRecord(a.distance, a.kit));
        return 1000;
    }
    // Type 0 keeps only answers within the tolerance of the point. As the list is sorted,
    // everything from the first one beyond it can go.
    if (solutionType == 0)
        for (std::size_t i = 0; i < answers.size(); ++i)
            if (answers[i].distance > tolerance) {
                answers.erase(answers.begin() + static_cast<std::ptrdiff_t>(i), answers.end());
                break;
            }
    // Types 0 and 5 come in parameter order: u bands of the tolerance, then v.
    std::vector<IwSolution> ordered;
    // Each answer is put before the first entry it precedes. With tolerance 0.01, (1.005, 2) goes
    // before (1.000, 5): the u values count as equal and the smaller v decides. An answer that
    // precedes none is appended.
    for (const Answer& a : answers) {
        std::size_t at = ordered.size();
        for (std::size_t k = 0; k < ordered.size(); ++k) {
            const double eu = ordered[k].parameters[0], ev = ordered[k].parameters[1];
            if (a.kit.x < eu - tolerance || (std::fabs(a.kit.x - eu) < tolerance && a.kit.y < ev)) {
                at = k;
                break;
            }
        }
        ordered.insert(ordered.begin() + static_cast<std::ptrdiff_t>(at), iwrk::SurfacePointRecord(a.distance, a.kit));
    }
    for (const IwSolution& s : ordered) solutions.Add(s);
    return 1000;
}

// Moves a kit result to the nearest of the box's corners or facing edges. Unlike MoveOntoDomain it
// returns a failed evaluation to the caller, and it settles ties between two edges the other way,
// so the two are not interchangeable.
std::uint32_t IwRkSurface::ClampSolutionToBox(const IwSurface& surface, const IwExtent2d& box, double tolerance,
                                              const IwVector3d& point, const IwVector2d& in, IwVector2d& out,
                                              double& distance) {
    const bool uOut = in.x < box.u.min || in.x > box.u.max;
    const bool vOut = in.y < box.v.min || in.y > box.v.max;
    // These values stand if the input is already inside the box: it comes back unchanged with the
    // distance 1e20, so callers should come here only with a point outside.
    out = in;
    distance = 1e20;
    // Squares are enough for comparing; the root is taken once, for the winner.
    auto squaredAt = [&](const IwVector2d& at, double& d2) -> std::uint32_t {
        IwVector3d p{};
        const std::uint32_t status = surface.EvaluatePointExtended(at, tolerance, 0, p);
        const IwVector3d diff = p - point;
        d2 = diff.Dot(diff);
        return status;
    };
    if (uOut && vOut) {
        const IwVector2d corners[4] = {
            {box.u.min, box.v.min}, {box.u.min, box.v.max}, {box.u.max, box.v.min}, {box.u.max, box.v.max}};
        double bestD2 = 0.0;
        for (int k = 0; k < 4; ++k) {
            double d2 = 0.0;
            if (const std::uint32_t status = squaredAt(corners[k], d2); status != 1000) return status;
            // The first corner is taken unconditionally, as bestD2 holds no real distance yet. On
            // a tie the earlier corner stays.
            if (k == 0 || d2 < bestD2) {
                bestD2 = d2;
                out = corners[k];
            }
        }
        distance = std::sqrt(bestD2 > 0.0 ? bestD2 : 0.0);
        return 1000;
    }
    if (vOut || uOut) {
        // Ties go to the upper end.
        const bool alongV = vOut;
        const IwVector2d low = alongV ? IwVector2d{in.x, box.v.min} : IwVector2d{box.u.min, in.y};
        const IwVector2d high = alongV ? IwVector2d{in.x, box.v.max} : IwVector2d{box.u.max, in.y};
        double d0 = 0.0, d1 = 0.0;
        if (const std::uint32_t status = squaredAt(low, d0); status != 1000) return status;
        if (const std::uint32_t status = squaredAt(high, d1); status != 1000) return status;
        if (d1 <= d0) {
            out = high;
            distance = std::sqrt(d1 > 0.0 ? d1 : 0.0);
        } else {
            out = low;
            distance = std::sqrt(d0 > 0.0 ? d0 : 0.0);
        }
    }
    return 1000;
}
