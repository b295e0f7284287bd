/*
 * Both public queries clear the caller's array, check the pair, gather candidate parameter pairs
 * inside IwOcctBoundary and pass them with the merged ranges to IwFillPairSolutions. Answers go
 * into a local array first and are copied over on success, so a failed query leaves the caller's
 * array empty. Intersection of 2D curves takes the planar path, while distance queries in both
 * dimensions and intersections in space share CollectSpace followed by MergeRuns. A candidate
 * carries its two parameters, the distance and a flag telling whether it is a local minimum.
 */
#include "iw/occt/detail/IwOcctBridges.hxx"

// Intersections and distances between two toolkit curves. 2D curves meet
// through Geom2dAPI_InterCurveCurve; in space Extrema_ExtCC gives the
// interior extrema, and the ends of each curve projected onto the other give
// the answers on the border. Runs of equal nearest distance become ranges.

#include <algorithm>
#include <cmath>
#include <vector>

#include <Extrema_ExtCC.hxx>
#include <Extrema_LocateExtCC.hxx>
#include <Extrema_POnCurv.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>

#include "iw/solvers/IwCurveSolutions.h"

using palvex::detail::IwCurvePairCandidate;
using palvex::detail::IwCurvePairRange;

namespace {

// An interval of a single point is allowed, an infinite or reversed one is not.
bool Usable(const IwExtent1d& e) { return std::isfinite(e.min) && std::isfinite(e.max) && e.min <= e.max; }
bool UsableTolerance(double t) { return std::isfinite(t) && t >= 0.0; }

// The arguments of one query, held by reference: a Pair must not outlive the call that made it.
struct Pair {
    const IwCurve& first;
    const IwExtent1d& firstOver;
    const IwCurve& second;
    const IwExtent1d& secondOver;
    double tolerance;
};

// Whether (s, t) is a local minimum of the distance over the two intervals:
// the second-order test inside, the first-order one across a border.
bool IsPairMinimum(const IwCurveAdaptor3d& a, const IwCurveAdaptor3d& b, double s, double t, const Pair& pair) {
    gp_Pnt p, q;
    gp_Vec p1, p2, q1, q2;
    a.D2(s, p, p1, p2);
    b.D2(t, q, q1, q2);
    // The vector from the second curve's point to the first one's. With f as half the squared
    // distance, fs and ft below are its first derivatives and fss, ftt and fst its second ones. ft
    // and ftt carry a minus sign because moving the second point changes the vector the other way.
    const gp_Vec d(q, p);
    const double scale = std::max(1e-300, p1.SquareMagnitude() + q1.SquareMagnitude());
    // The margin grows with the speeds and the distance, so the test does not depend on how fast
    // the curves are parametrized. The floor of 1e-300 in scale keeps it above zero when both
    // derivatives vanish.
    const double eps = 1e-10 * scale * (1.0 + d.Magnitude());
    const double fs = d.Dot(p1), ft = -d.Dot(q1);
    const auto& I = pair.firstOver;
    const auto& J = pair.secondOver;
    const bool sLow = s <= I.min + 1e-12 * (1 + std::fabs(I.min)), sHigh = s >= I.max - 1e-12 * (1 + std::fabs(I.max));
    const bool tLow = t <= J.min + 1e-12 * (1 + std::fabs(J.min)), tHigh = t >= J.max - 1e-12 * (1 + std::fabs(J.max));
    // On a border the distance must not fall going inwards.
    if (sLow && fs < -eps) return false;
    // At the upper end going inwards means a falling s, so a positive slope there means that the
    // distance shrinks inside.
    if (sHigh && fs > eps) return false;
    if (tLow && ft < -eps) return false;
    if (tHigh && ft > eps) return false;
    const bool sFree = !sLow && !sHigh, tFree = !tLow && !tHigh;
    const double fss = p1.SquareMagnitude() + d.Dot(p2), ftt = q1.SquareMagnitude() - d.Dot(q2), fst = -p1.Dot(q1);
    // With both parameters free the matrix of second derivatives must not be negative in some
    // direction. The margin admits flat cases: for parallel lines at unit speed fss and ftt are 1
    // and fst is -1 or 1, so the determinant is 0 and they pass. With one parameter on a border
    // its row drops out and the other's second derivative decides.
    if (sFree && tFree) return fss >= -eps && fss * ftt - fst * fst >= -eps * scale;
    if (sFree) return fss >= -eps;
    if (tFree) return ftt >= -eps;
    return true;
}

// The nearest distance from the first curve's point at s to the second
// curve, and where.
bool NearestOnSecond(const Pair& pair, double s, double& t, double& distance) {
    IwVector3d p{};
    if (pair.first.EvaluatePointExtended(s, pair.tolerance, 0, p) != 1000) return false;
    IwSolutionArray found;
    // Exactly one nearest answer is expected; none or several count as a failure. In that case t
    // and distance are not written, so callers must look at the return value first.
    if (pair.second.GlobalPointSolve(pair.secondOver, 3, p, pair.tolerance, nullptr, 0, found) != 1000 ||
        found.GetSize() != 1)
        return false;
    t = found[0].parameters[0];
    distance = found[0].distance;
    return true;
}

// Candidates of both kinds of origin; throws (through the bridges) on a
// failing evaluation, answers 1001 when OpenCASCADE finds nothing usable.
std::uint32_t CollectSpace(const Pair& pair, std::vector<IwCurvePairCandidate>& points) {
    IwCurveAdaptor3d a(pair.first, pair.firstOver.min, pair.firstOver.max, pair.tolerance);
    IwCurveAdaptor3d b(pair.second, pair.secondOver.min, pair.secondOver.max, pair.tolerance);
    // An interval of a single point has no interior to search; the projection of the ends further
    // down covers it.
    if (pair.firstOver.max > pair.firstOver.min && pair.secondOver.max > pair.secondOver.min) {
        Extrema_ExtCC extrema(a, b, pair.firstOver.min, pair.firstOver.max, pair.secondOver.min, pair.secondOver.max);
        if (!extrema.IsDone()) return 1001;
        // Parallel curves have no isolated extrema to read. The samples and the projected ends
        // supply their candidates, and MergeRuns makes a range of them.
        if (!extrema.IsParallel())
            for (int i = 1; i <= extrema.NbExt(); ++i) {
                Extrema_POnCurv p, q;
                extrema.Points(i, p, q);
                const double s = p.Parameter(), t = q.Parameter();
                points.push_back({s, t, std::sqrt(extrema.SquareDistance(i)), IsPairMinimum(a, b, s, t, pair)});
            }
    }
    // Extrema_ExtCC looks for the least distance only. The other local
    // minima start where the nearest distance from the first curve's samples
    // has one, and the local iteration takes them from there.
    if (pair.firstOver.max > pair.firstOver.min && pair.secondOver.max > pair.secondOver.min) {
        const IwExtent1d& I = pair.firstOver;
        // More samples for a higher degree, which can have more turns: degree 3 gives 16 * 4 + 32
        // = 96 steps, that is 97 samples. Each one costs a global search on the second curve.
        const std::uint32_t samples = 16 * (pair.first.GetDegree() + 1) + 32;
        std::vector<double> s(samples + 1), t(samples + 1), d(samples + 1);
        for (std::uint32_t i = 0; i <= samples; ++i) {
            s[i] = I.min + (I.max - I.min) * i / samples;
            if (!NearestOnSecond(pair, s[i], t[i], d[i])) return 1001;
        }
        for (std::uint32_t i = 1; i < samples; ++i) {
            // Equality is let through, so a flat stretch of equal distances also yields starts.
            // The first and last samples are left out, as the ends are projected below.
            if (!(d[i] <= d[i - 1] && d[i] <= d[i + 1])) continue;
            Extrema_LocateExtCC locate(a, b, s[i], t[i]);
            // A start that does not converge, or that wanders out of the intervals, is dropped
            // without failing the query, since other starts may still lead to the same minimum.
            if (!locate.IsDone()) continue;
            Extrema_POnCurv p, q;
            locate.Point(p, q);
            const double u = p.Parameter(), v = q.Parameter();
            if (!I.Contains(u) || !pair.secondOver.Contains(v)) continue;
            points.push_back({u, v, std::sqrt(locate.SquareDistance()), IsPairMinimum(a, b, u, v, pair)});
        }
    }
    // Each end of one curve against every local minimum along the other.
    for (int which = 0; which < 2; ++which) {
        // The first round projects the ends of the first curve onto the second, the second round
        // the other way about. The parameters are put back in the order first, second before they
        // are stored.
        const IwCurve& from = which == 0 ? pair.first : pair.second;
        const IwCurve& onto = which == 0 ? pair.second : pair.first;
        const IwExtent1d& fromOver = which == 0 ? pair.firstOver : pair.secondOver;
        const IwExtent1d& ontoOver = which == 0 ? pair.secondOver : pair.firstOver;
        for (const double end : {fromOver.min, fromOver.max}) {
            IwVector3d p{};
            std::uint32_t status = from.EvaluatePointExtended(end, pair.tolerance, 0, p);
            if (status != 1000) return status;
            IwSolutionArray found;
            status = onto.GlobalPointSolve(ontoOver, 4, p, pair.tolerance, nullptr, 1, found);
            if (status != 1000) return status;
            for (std::uint32_t i = 0; i < found.GetSize(); ++i) {
                // A whole range at one distance gives its two ends.
                const bool range = found[i].kind == IW_SK_RANGE;
                for (int k = 0; k < (range ? 2 : 1); ++k) {
                    const double other = k == 0 ? found[i].parameters[0] : found[i].endParameters[0];
                    const double s = which == 0 ? end : other, t = which == 0 ? other : end;
                    points.push_back({s, t, found[i].distance, IsPairMinimum(a, b, s, t, pair)});
                }
            }
        }
    }
    // One answer found from several starts: points within the tolerance of
    // each other on both curves count once, the nearer pair kept.
    std::vector<IwCurvePairCandidate> unique;
    for (const IwCurvePairCandidate& c : points) {
        const gp_Pnt p = a.Value(c.s), q = b.Value(c.t);
        // The lower bound keeps the comparison meaningful at a tolerance of 0. For a point 99 away
        // from the origin it is 1e-8.
        const double near = std::max(pair.tolerance, 1e-10 * (1.0 + p.XYZ().Modulus()));
        // Points are compared in space and not by parameter, so the two ends of a closed curve
        // count as one place. Both curves must agree, otherwise two different partners of one
        // point would be merged.
        auto same = std::find_if(unique.begin(), unique.end(), [&](const IwCurvePairCandidate& u) {
            return a.Value(u.s).Distance(p) <= near && b.Value(u.t).Distance(q) <= near;
        });
        if (same == unique.end()) {
            unique.push_back(c);
        } else if (c.distance < same->distance) {
            // The flag is read before the assignment overwrites it. One start that passed the
            // minimum test is enough for the merged candidate, even if the nearer pair itself
            // missed it by rounding.
            const bool minimum = same->minimum || c.minimum;
            *same = c;
            same->minimum = minimum;
        } else {
            same->minimum = same->minimum || c.minimum;
        }
    }
    points.swap(unique);
    return 1000;
}

// Runs of candidates at the least distance whose first-curve points in
// between keep that distance to the second curve become ranges.
void MergeRuns(const Pair& pair, std::vector<IwCurvePairCandidate>& points, std::vector<IwCurvePairRange>& ranges) {
    if (points.empty()) return;
    double least = 1e300;
    for (const auto& p : points) least = std::min(least, p.distance);
    // Works on a copy: points keeps its candidates, including those that end up inside a range.
    std::vector<IwCurvePairCandidate> near;
    for (const auto& p : points)
        if (p.distance <= least + pair.tolerance) near.push_back(p);
    std::sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.s < y.s; });
    auto keeps = [&](double s) {
        double t = 0, d = 0;
        return NearestOnSecond(pair, s, t, d) && d <= least + pair.tolerance;
    };
    std::vector<IwCurvePairRange> runs;
    for (std::size_t i = 0; i + 1 < near.size(); ++i) {
        const IwCurvePairCandidate& x = near[i];
        const IwCurvePairCandidate& y = near[i + 1];
        // Sorted neighbours with practically the same s are one point of the first curve with two
        // partners, and span no range.
        if (!(y.s - x.s > 1e-9 * (1 + std::fabs(x.s)))) continue;
        bool between = true;
        // Both ends being near does not prove that the stretch between them is, so three inner
        // points are tested. For s from 0 to 4 these are 1, 2 and 3. The first failure stops
        // further searches.
        for (double f : {0.25, 0.5, 0.75}) between = between && keeps(x.s + f * (y.s - x.s));
        if (!between) continue;
        // Exact equality works because s1 was copied from this same candidate in the previous
        // step. Candidates at 0, 1 and 2 with near stretches between them give the run 0..1, which
        // then grows to 0..2 with the larger of the distances.
        if (!runs.empty() && runs.back().s1 == x.s) {
            runs.back().s1 = y.s;
            runs.back().t1 = y.t;
            runs.back().distance = std::max(runs.back().distance, y.distance);
        } else {
            runs.push_back({x.s, x.t, y.s, y.t, std::max(x.distance, y.distance)});
        }
    }
    ranges.insert(ranges.end(), runs.begin(), runs.end());
}

std::uint32_t Check(const Pair& pair) {
    if (!Usable(pair.firstOver) || !Usable(pair.secondOver) || !UsableTolerance(pair.tolerance)) return 1007;
    if (pair.first.GetDimension() != pair.second.GetDimension()) return 1007;
    return 1000;
}

// The 2D intersector over both intervals.
std::uint32_t IntersectPlanar(const Pair& pair, std::vector<IwCurvePairCandidate>& points,
                              std::vector<IwCurvePairRange>& ranges) {
    Handle(Geom2d_Curve) first, second;
    std::uint32_t status = IwMakeGeom2dCurve(pair.first, first);
    if (status == 1000) status = IwMakeGeom2dCurve(pair.second, second);
    if (status != 1000) return status;
    auto within = [](const Handle(Geom2d_Curve)& c, const IwExtent1d& over) -> Handle(Geom2d_Curve) {
        // An untrimmed curve is passed as it is; a trimmed one is wrapped so that the intersector
        // sees just the wanted part.
        if (over.min == c->FirstParameter() && over.max == c->LastParameter()) return c;
        return new Geom2d_TrimmedCurve(c, over.min, over.max);
    };
    Geom2dAPI_InterCurveCurve inter(within(first, pair.firstOver), within(second, pair.secondOver),
                                    std::max(pair.tolerance, 1e-12));
    const Geom2dInt_GInter& result = inter.Intersector();
    if (!result.IsDone()) return 1001;
    for (int i = 1; i <= result.NbPoints(); ++i) {
        const IntRes2d_IntersectionPoint& p = result.Point(i);
        // The distance of 0 is provisional: Measure replaces it with the distance between the
        // evaluated points. Ranges keep their 0.
        points.push_back({p.ParamOnFirst(), p.ParamOnSecond(), 0.0, true});
    }
    for (int i = 1; i <= result.NbSegments(); ++i) {
        const IntRes2d_IntersectionSegment& segment = result.Segment(i);
        // A common stretch without both ends cannot be given as a range, so the whole query
        // answers 1001.
        if (!segment.HasFirstPoint() || !segment.HasLastPoint()) return 1001;
        const IntRes2d_IntersectionPoint& a = segment.FirstPoint();
        const IntRes2d_IntersectionPoint& b = segment.LastPoint();
        ranges.push_back({a.ParamOnFirst(), a.ParamOnSecond(), b.ParamOnFirst(), b.ParamOnSecond(), 0.0});
    }
    // The intersector's parameters may graze past the ends.
    for (auto& p : points) {
        // With an interval 0..1 a parameter of 1 + 1e-13 becomes 1. The clamp needs min <= max,
        // which Check has established.
        p.s = std::clamp(p.s, pair.firstOver.min, pair.firstOver.max);
        p.t = std::clamp(p.t, pair.secondOver.min, pair.secondOver.max);
    }
    for (auto& r : ranges) {
        r.s0 = std::clamp(r.s0, pair.firstOver.min, pair.firstOver.max);
        r.s1 = std::clamp(r.s1, pair.firstOver.min, pair.firstOver.max);
        r.t0 = std::clamp(r.t0, pair.secondOver.min, pair.secondOver.max);
        r.t1 = std::clamp(r.t1, pair.secondOver.min, pair.secondOver.max);
    }
    return 1000;
}

// The distance of each point measured on the curves themselves.
void Measure(const Pair& pair, std::vector<IwCurvePairCandidate>& points) {
    for (auto& p : points) {
        IwVector3d a{}, b{};
        // If either evaluation fails, the point keeps the distance it had.
        if (pair.first.EvaluatePointExtended(p.s, pair.tolerance, 0, a) == 1000 &&
            pair.second.EvaluatePointExtended(p.t, pair.tolerance, 0, b) == 1000)
            p.distance = (a - b).Length();
    }
}

}  // namespace

// Finds where the curves meet within the two intervals. In space this is a distance search: the
// candidates go on with their distances, and the tolerance is handed to IwFillPairSolutions along
// with them.
std::uint32_t IwCurve::GlobalCurveIntersect(const IwExtent1d& over, const IwCurve& other, const IwExtent1d& otherOver,
                                            double tolerance, IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    const Pair pair{*this, over, other, otherOver, tolerance};
    std::uint32_t status = Check(pair);
    if (status != 1000) return status;
    std::vector<IwCurvePairCandidate> points;
    std::vector<IwCurvePairRange> ranges;
    IwSolutionArray found;
    status = IwOcctBoundary([&]() -> std::uint32_t {
        std::uint32_t got = 1000;
        if (GetDimension() == 2) {
            got = IntersectPlanar(pair, points, ranges);
            Measure(pair, points);
        } else {
            got = CollectSpace(pair, points);
            if (got == 1000) MergeRuns(pair, points, ranges);
        }
        if (got != 1000) return got;
        // Every meeting is an answer, whatever the distance does around it.
        for (auto& p : points) p.minimum = true;
        palvex::detail::IwFillPairSolutions(palvex::detail::kSolveOnObject, 1, tolerance, nullptr, points, ranges,
                                            found);
        return 1000;
    });
    if (status == 1000)
        for (std::uint32_t i = 0; i < found.GetSize(); ++i) solutions.Add(found[i]);
    return status;
}

// Finds the nearest places or the local minima of the distance; another kind, or a mode above 1,
// gives 1001 before the curves are looked at. A null maxDistance is passed on unchecked, while a
// given one must be finite and not negative. 2D curves take the same path as 3D ones, because the
// planar intersector reports meetings and not distances.
std::uint32_t IwCurve::GlobalCurveSolve(const IwExtent1d& over, const IwCurve& other, const IwExtent1d& otherOver,
                                        std::uint32_t kind, double tolerance, const double* maxDistance,
                                        std::uint32_t mode, IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    if ((kind != palvex::detail::kSolveNearest && kind != palvex::detail::kSolveLocalMinima) || mode > 1) return 1001;
    const Pair pair{*this, over, other, otherOver, tolerance};
    std::uint32_t status = Check(pair);
    if (status != 1000) return status;
    if (maxDistance != nullptr && !UsableTolerance(*maxDistance)) return 1007;
    IwSolutionArray found;
    status = IwOcctBoundary([&]() -> std::uint32_t {
        std::vector<IwCurvePairCandidate> points;
        std::vector<IwCurvePairRange> ranges;
        const std::uint32_t got = CollectSpace(pair, points);
        if (got != 1000) return got;
        // Runs before the answers are filled in, since a stretch of equal distance shows up among
        // the candidates just as separate points.
        MergeRuns(pair, points, ranges);
        palvex::detail::IwFillPairSolutions(kind, mode, tolerance, maxDistance, points, ranges, found);
        return 1000;
    });
    if (status == 1000)
        for (std::uint32_t i = 0; i < found.GetSize(); ++i) solutions.Add(found[i]);
    return status;
}
