// The surface queries: seeds, filters, kinds, orders and records. The
// iterations themselves are the numerics' (IwSurfaceNumerics.h).

#include "iw/solvers/IwSurfaceSolvers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "iw/solvers/IwSurfaceNumerics.h"

namespace {
// Grid seeds per direction: at least this many, at most the cap.
constexpr std::size_t kMinSamples = 8;
constexpr std::size_t kMaxSamples = 64;
// Seeds refined per solve, for minima and for maxima each.
constexpr std::size_t kMaxSeeds = 32;

bool Finite(const IwVector3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool UsableBox(const IwExtent2d& e) {
    for (const IwExtent1d* d : {&e.u, &e.v})
        if (!std::isfinite(d->min) || !std::isfinite(d->max) || !(d->min <= d->max)) return false;
    return true;
}

bool UsableTolerance(double t) { return std::isfinite(t) && t >= 0.0; }

// Parameters along a direction over a range: the breaks inside it and
// enough points between them for a piece of the surface's degree.
std::vector<double> GridAlong(const IwSurface& surface, std::uint32_t direction, const IwExtent1d& range) {
    std::vector<double> cuts{range.min};
    IwTA<double> breaks;
    if (surface.GetBreakParameters(direction, breaks) == 1000)
        for (std::uint32_t i = 0; i < breaks.GetSize(); ++i)
            if (breaks[i] > range.min && breaks[i] < range.max) cuts.push_back(breaks[i]);
    cuts.push_back(range.max);
    if (range.max == range.min) return {range.min};
    // Too many pieces: every k-th cut.
    if (cuts.size() - 1 > kMaxSamples) {
        std::vector<double> kept;
        const double step = static_cast<double>(cuts.size() - 1) / kMaxSamples;
        for (std::size_t i = 0; i < kMaxSamples; ++i) kept.push_back(cuts[static_cast<std::size_t>(i * step)]);
        kept.push_back(range.max);
        cuts.swap(kept);
    }
    const std::size_t pieces = cuts.size() - 1;
    std::size_t perPiece = std::max<std::size_t>(2, std::min<std::uint32_t>(surface.GetDegree(direction), 8) + 1);
    perPiece = std::max(perPiece, (kMinSamples + pieces - 1) / pieces);
    perPiece = std::max<std::size_t>(1, std::min(perPiece, kMaxSamples / pieces));
    std::vector<double> samples;
    for (std::size_t b = 0; b < pieces; ++b)
        for (std::size_t i = 0; i < perPiece; ++i)
            samples.push_back(cuts[b] + (cuts[b + 1] - cuts[b]) * static_cast<double>(i) / perPiece);
    samples.push_back(range.max);
    return samples;
}

struct Answer {
    IwVector2d uv;
    double distance;
};

// Two answers name one point when their parameters agree closely. A seam
// point of a closed surface answers at both ends of the closed direction:
// those are its two parameter images, and the callers that follow a curve
// or a face across the seam (the drop curve, the inward vector) take the
// one on their side.
bool SamePlace(const IwVector2d& a, const IwVector2d& b, const IwExtent2d& box) {
    const double tu = 1e-7 * (1.0 + box.u.GetLength()), tv = 1e-7 * (1.0 + box.v.GetLength());
    return std::fabs(a.x - b.x) <= tu && std::fabs(a.y - b.y) <= tv;
}

void AddAnswer(std::vector<Answer>& answers, const Answer& answer, const IwExtent2d& box) {
    for (Answer& a : answers)
        if (SamePlace(a.uv, answer.uv, box)) {
            if (answer.distance < a.distance) a = answer;
            return;
        }
    answers.push_back(answer);
}

IwSolution PointRecord(double distance, double u, double v) {
    IwSolution s{};
    s.kind = IW_SK_POINT;
    s.parameterCount = 2;
    s.distance = distance;
    s.parameters[0] = u;
    s.parameters[1] = v;
    return s;
}

// S - P perpendicular to both partials, within the tolerance (or a part
// in 1e9 of the distance, where the iteration stops).
std::uint32_t IsFoot(const IwSurface& surface, const IwVector2d& uv, const IwVector3d& point, double tolerance,
                     bool& foot) {
    IwTA<IwVector3d> d;
    const std::uint32_t status = surface.Evaluate(uv, 1, 1, false, false, d);
    if (status != 1000) return status;
    const IwVector3d r = d[0] - point;
    const double allowed = std::max(tolerance, 1e-9 * (1.0 + r.Length()));
    foot = true;
    for (const IwVector3d& partial : {d[2], d[1]}) {
        const double length = partial.Length();
        if (length > 0.0 && std::fabs(r.Dot(partial)) > allowed * length) foot = false;
    }
    return 1000;
}

// Three answers or more at one distance on one iso-line, with the surface
// at that distance between them, are a range along it; the range reaches
// the box edge when the edge point is at that distance too. range.kind is 0
// when there is none.
std::uint32_t FindEqualDistanceRange(const IwSurface& surface, const IwExtent2d& box, const IwVector3d& point,
                                     double tolerance, std::vector<Answer> answers, IwSolution& range) {
    range = IwSolution{};
    if (answers.size() < 3) return 1000;
    const double d0 = answers.front().distance;
    const double allowed = std::max(tolerance, 1e-12 * (1.0 + d0));
    for (const Answer& a : answers)
        if (std::fabs(a.distance - d0) > allowed) return 1000;
    // The direction that varies (0 u, 1 v); the other is fixed.
    int along = -1;
    for (int d = 0; d < 2 && along < 0; ++d) {
        const double fixed = d == 0 ? answers.front().uv.y : answers.front().uv.x;
        const double slack = 1e-7 * (1.0 + (d == 0 ? box.v.GetLength() : box.u.GetLength()));
        bool same = true;
        for (const Answer& a : answers) same = same && std::fabs((d == 0 ? a.uv.y : a.uv.x) - fixed) <= slack;
        if (same) along = d;
    }
    if (along < 0) return 1000;
    const auto at = [&](const Answer& a) { return along == 0 ? a.uv.x : a.uv.y; };
    std::sort(answers.begin(), answers.end(), [&](const Answer& a, const Answer& b) { return at(a) < at(b); });
    const double fixed = along == 0 ? answers.front().uv.y : answers.front().uv.x;
    const auto uvOf = [&](double t) { return along == 0 ? IwVector2d{t, fixed} : IwVector2d{fixed, t}; };
    const auto equalAt = [&](double t, bool& equal) {
        IwVector3d p{};
        const std::uint32_t status = surface.EvaluatePoint(uvOf(t), p);
        equal = status == 1000 && std::fabs((p - point).Length() - d0) <= allowed;
        return status;
    };
    for (std::size_t i = 0; i + 1 < answers.size(); ++i) {
        bool equal = false;
        const std::uint32_t status = equalAt(0.5 * (at(answers[i]) + at(answers[i + 1])), equal);
        if (status != 1000) return status;
        if (!equal) return 1000;
    }
    double lo = at(answers.front()), hi = at(answers.back());
    const IwExtent1d& edges = along == 0 ? box.u : box.v;
    for (double* end : {&lo, &hi}) {
        const double edge = end == &lo ? edges.min : edges.max;
        bool equal = false;
        const std::uint32_t status = equalAt(edge, equal);
        if (status != 1000) return status;
        if (equal) *end = edge;
    }
    const IwVector2d first = uvOf(lo), last = uvOf(hi);
    range.kind = IW_SK_RANGE;
    range.parameterCount = 2;
    range.distance = d0;
    range.parameters[0] = first.x;
    range.parameters[1] = first.y;
    range.endParameters[0] = last.x;
    range.endParameters[1] = last.y;
    return 1000;
}

std::uint32_t LocalSolveInBox(const IwSurface& surface, const IwExtent2d& box, const IwVector3d& point,
                              const IwVector2d& start, bool seam, std::uint32_t& found, IwVector2d& uv,
                              IwVector3d& surfacePoint) {
    found = 0;
    if (!Finite(point) || !std::isfinite(start.x) || !std::isfinite(start.y) || !UsableBox(box)) return 1007;
    const IwVector2d from{std::clamp(start.x, box.u.min, box.u.max), std::clamp(start.y, box.v.min, box.v.max)};
    bool done = false;
    IwVector2d result{};
    std::uint32_t status = IwRefineSurfacePoint(surface, box, point, from, true, done, result);
    if (status == 1000 && !done) status = IwRefineSurfacePoint(surface, box, point, from, false, done, result);
    if (status != 1000 || !done) return status;
    if (!seam) {
        // On a periodic direction, the copy of the answer in the domain's period.
        const IwExtent2d domain = surface.GetUVDomain();
        for (std::uint32_t d = 0; d < 2; ++d) {
            double period = 0.0;
            if (!surface.IsPeriodic(d, period) || !(period > 0.0)) continue;
            double& t = d == 0 ? result.x : result.y;
            const double lo = d == 0 ? domain.u.min : domain.v.min;
            t -= std::floor((t - lo) / period) * period;
        }
    }
    status = surface.EvaluatePoint(result, surfacePoint);
    if (status != 1000) return status;
    uv = result;
    found = 1;
    return 1000;
}
}  // namespace

std::uint32_t IwSurfaceLocalPointSolve(const IwSurface& surface, const IwVector3d& point, const IwVector2d& start,
                                       std::uint32_t& found, IwVector2d& uv, IwVector3d& surfacePoint, bool outside,
                                       bool seam) {
    const IwExtent2d box = outside ? surface.GetNaturalUVDomain() : surface.GetUVDomain();
    return LocalSolveInBox(surface, box, point, start, seam, found, uv, surfacePoint);
}

std::uint32_t IwSurface::LocalPointSolve(const IwExtent2d& box, std::uint32_t solutionType, const IwVector3d& point,
                                         const IwVector2d* guess, std::uint32_t& found, IwSolution& solution) const {
    return LocalPointSolveExtended(box, solutionType, point, guess, kDefaultTolerance, false, found, solution, false);
}

std::uint32_t IwSurface::LocalPointSolveExtended(const IwExtent2d& box, std::uint32_t solutionType,
                                                 const IwVector3d& point, const IwVector2d* guess, double tolerance,
                                                 bool outside, std::uint32_t& found, IwSolution& solution,
                                                 bool seam) const {
    found = 0;
    if (!UsableBox(box) || !UsableTolerance(tolerance)) return 1007;
    const IwVector2d start = guess != nullptr ? *guess : IwVector2d{box.u.GetMid(), box.v.GetMid()};
    const IwExtent2d searched = outside ? GetNaturalUVDomain() : box;
    std::uint32_t solved = 0;
    IwVector2d uv{};
    IwVector3d onSurface{};
    const std::uint32_t status = LocalSolveInBox(*this, searched, point, start, seam, solved, uv, onSurface);
    if (status != 1000 || solved == 0) return status;
    const double distance = (onSurface - point).Length();
    if (solutionType != 0 || distance <= tolerance) {
        found = 1;
        solution = PointRecord(distance, uv.x, uv.y);
    }
    return 1000;
}

std::uint32_t IwSurface::GlobalPointSolve(const IwExtent2d& box, std::uint32_t solutionType, const IwVector3d& point,
                                          double tolerance, const void* extra, std::uint32_t mode,
                                          IwSolutionArray& solutions) const {
    return GlobalPointSolveExtended(box, solutionType, point, tolerance, extra, mode, false, solutions);
}

std::uint32_t IwSurface::GlobalPointSolveExtended(const IwExtent2d& box, std::uint32_t solutionType,
                                                  const IwVector3d& point, double tolerance, const void*,
                                                  std::uint32_t mode, bool noClamp,
                                                  IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    if (mode > 1) return 1001;
    if (solutionType != 0 && solutionType != 3 && solutionType != 4 && solutionType != 5) return 1001;
    if (!Finite(point) || !UsableBox(box) || !UsableTolerance(tolerance)) return 1007;
    const bool feet = solutionType == 5;

    // Seeds: the grid points where the distance has a local minimum (and,
    // for feet, a local maximum) among their neighbours.
    const std::vector<double> us = GridAlong(*this, 0, box.u), vs = GridAlong(*this, 1, box.v);
    const std::size_t nu = us.size(), nv = vs.size();
    std::vector<IwVector3d> grid;
    const std::uint32_t evaluated = EvaluatePointGrid(us, vs, grid);
    if (evaluated != 1000) return evaluated;
    std::vector<double> f(nu * nv);
    for (std::size_t e = 0; e < grid.size(); ++e) {
        const IwVector3d r = grid[e] - point;
        f[e] = r.Dot(r);
    }
    std::vector<std::pair<double, IwVector2d>> minima, maxima;
    for (std::size_t i = 0; i < nu; ++i)
        for (std::size_t j = 0; j < nv; ++j) {
            const double here = f[i * nv + j];
            bool lowest = true, highest = true;
            for (std::size_t a = i == 0 ? 0 : i - 1; a <= std::min(nu - 1, i + 1); ++a)
                for (std::size_t b = j == 0 ? 0 : j - 1; b <= std::min(nv - 1, j + 1); ++b) {
                    if (a == i && b == j) continue;
                    if (f[a * nv + b] < here) lowest = false;
                    if (f[a * nv + b] > here) highest = false;
                }
            if (lowest) minima.push_back({here, {us[i], vs[j]}});
            if (highest && feet) maxima.push_back({-here, {us[i], vs[j]}});
        }
    // A grid line collapsed to one point (a pole) gives the iteration no
    // direction to start along, and its samples hide the nearer points
    // beside it: a minimum there seeds from halfway to the next line too,
    // all along it.
    const auto collapsed = [&](bool alongU, std::size_t k) {
        const std::size_t count = alongU ? nu : nv;
        const IwVector3d& first = alongU ? grid[k] : grid[k * nv];
        const double size = 1.0 + std::fabs(first.x) + std::fabs(first.y) + std::fabs(first.z);
        for (std::size_t m = 1; m < count; ++m)
            if ((grid[alongU ? m * nv + k : k * nv + m] - first).Length() > 1e-12 * size) return false;
        return count > 1;
    };
    std::vector<std::pair<double, IwVector2d>> beside;
    for (int alongU = 0; alongU < 2; ++alongU) {
        const std::size_t lines = alongU ? nv : nu, count = alongU ? nu : nv;
        const std::vector<double>& fixed = alongU ? vs : us;
        const std::vector<double>& running = alongU ? us : vs;
        for (std::size_t k = 0; k < lines; ++k) {
            const auto onLine = [&](const std::pair<double, IwVector2d>& m) {
                return (alongU ? m.second.y : m.second.x) == fixed[k];
            };
            if (std::none_of(minima.begin(), minima.end(), onLine) || !collapsed(alongU != 0, k)) continue;
            const double here = f[alongU ? k : k * nv];
            for (const std::size_t next : {k - 1, k + 1}) {
                if (next >= lines) continue;
                const double half = 0.5 * (fixed[k] + fixed[next]);
                for (std::size_t m = 0; m < count; ++m)
                    beside.push_back({here, alongU ? IwVector2d{running[m], half} : IwVector2d{half, running[m]}});
            }
        }
    }
    minima.insert(minima.end(), beside.begin(), beside.end());
    const auto nearestFirst = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(minima.begin(), minima.end(), nearestFirst);
    std::stable_sort(maxima.begin(), maxima.end(), nearestFirst);
    if (minima.size() > kMaxSeeds) minima.erase(minima.begin() + kMaxSeeds, minima.end());
    if (maxima.size() > kMaxSeeds) maxima.erase(maxima.begin() + kMaxSeeds, maxima.end());
    std::vector<IwVector2d> seeds;
    for (const auto& m : minima) seeds.push_back(m.second);
    for (const auto& m : maxima) seeds.push_back(m.second);

    // Each seed refined, in the box or, without clamping, anywhere in the
    // natural domain.
    const IwExtent2d searched = noClamp ? GetNaturalUVDomain() : box;
    std::vector<Answer> answers;
    for (const IwVector2d& seed : seeds) {
        bool done = false;
        IwVector2d uv{};
        std::uint32_t status = IwRefineSurfacePoint(*this, searched, point, seed, feet, done, uv);
        if (status != 1000) return status;
        if (!done) continue;
        if (feet) {
            bool foot = false;
            status = IsFoot(*this, uv, point, tolerance, foot);
            if (status != 1000) return status;
            if (!foot) continue;
        }
        IwVector3d p{};
        status = EvaluatePoint(uv, p);
        if (status != 1000) return status;
        AddAnswer(answers, {uv, (p - point).Length()}, searched);
    }

    // Equal distances all along an iso-line (a point on an axis of
    // revolution) are one range.
    if (solutionType != 0) {
        IwSolution range{};
        std::uint32_t status = FindEqualDistanceRange(*this, searched, point, tolerance, answers, range);
        if (status != 1000) return status;
        if (range.kind == IW_SK_RANGE) {
            solutions.Add(range);
            return 1000;
        }
    }
    if (solutionType == 0)
        answers.erase(std::remove_if(answers.begin(), answers.end(),
                                     [&](const Answer& a) { return a.distance > tolerance; }),
                      answers.end());
    std::stable_sort(answers.begin(), answers.end(),
                     [](const Answer& a, const Answer& b) { return a.distance < b.distance; });
    if (solutionType == 3 && !answers.empty()) {
        const double nearest = answers.front().distance;
        answers.erase(std::find_if(answers.begin(), answers.end(),
                                   [&](const Answer& a) { return a.distance - nearest > tolerance; }),
                      answers.end());
    }
    if (mode == 0 && answers.size() > 1) answers.erase(answers.begin() + 1, answers.end());

    if (solutionType == 3) {
        for (const Answer& a : answers) solutions.Add(PointRecord(a.distance, a.uv.x, a.uv.y));
        return 1000;
    }
    // The other kinds in order of u, then v within the tolerance band of u.
    std::stable_sort(answers.begin(), answers.end(), [&](const Answer& a, const Answer& b) {
        if (std::fabs(a.uv.x - b.uv.x) >= tolerance) return a.uv.x < b.uv.x;
        return a.uv.y < b.uv.y;
    });
    for (const Answer& a : answers) solutions.Add(PointRecord(a.distance, a.uv.x, a.uv.y));
    return 1000;
}

namespace {
// A curve point and its nearest surface point.
struct CurveSample {
    double t;
    IwVector2d uv;
    double distance;
};

// Where the curve lies in the surface: the samples of the curve within the
// tolerance of the surface, in runs. The numerics report such pieces as a
// scatter of points, or not at all; this finds them as ranges.
class OverlapFinder {
public:
    OverlapFinder(const IwSurface& surface, const IwExtent2d& box, const IwCurve& curve, double tolerance)
        : surface(surface), box(box), curve(curve), tolerance(tolerance) {}

    // The sample at t, solved from the surface parameters of a nearby one.
    std::uint32_t Sample(double t, const IwVector2d& from, CurveSample& sample) const {
        IwVector3d c{}, s{};
        std::uint32_t status = curve.EvaluatePoint(t, c);
        if (status != 1000) return status;
        std::uint32_t found = 0;
        IwVector2d uv{};
        status = LocalSolveInBox(surface, box, c, from, false, found, uv, s);
        if (status != 1000) return status;
        sample = {t, found ? uv : from, found ? (s - c).Length() : INFINITY};
        return 1000;
    }

    // The end of a run between an on-sample and an off-sample, by bisection.
    std::uint32_t RefineEnd(CurveSample on, CurveSample off, CurveSample& end) const {
        for (int i = 0; i < 40 && std::fabs(off.t - on.t) > 1e-13 * (1.0 + std::fabs(on.t)); ++i) {
            CurveSample middle{};
            const std::uint32_t status = Sample(0.5 * (on.t + off.t), on.uv, middle);
            if (status != 1000) return status;
            (middle.distance <= tolerance ? on : off) = middle;
        }
        end = on;
        return 1000;
    }

    const IwSurface& surface;
    const IwExtent2d& box;
    const IwCurve& curve;
    double tolerance;
};
}  // namespace

std::uint32_t IwSurface::GlobalCurveIntersect(const IwExtent2d& box, const IwCurve& curve,
                                              const IwExtent1d& interval, double tolerance,
                                              IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    if (!UsableBox(box) || !UsableTolerance(tolerance) || !std::isfinite(interval.min) ||
        !std::isfinite(interval.max) || !(interval.min <= interval.max))
        return 1007;
    std::uint32_t status = 1000;

    // The distance between the curve and the surface at a triple, by our
    // own evaluation.
    const auto gap = [&](double t, double u, double v, double& distance) {
        IwVector3d c{}, s{};
        std::uint32_t r = curve.EvaluatePoint(t, c);
        if (r == 1000) r = EvaluatePoint({u, v}, s);
        distance = (c - s).Length();
        return r;
    };
    const double slackT = 1e-7 * (1.0 + interval.GetLength());

    // Samples along the curve: every piece, and the meetings, which seed
    // the surface parameters of the samples near them.
    std::vector<double> ts;
    {
        IwTA<double> breaks;
        status = curve.GetBreakParameters(breaks);
        if (status != 1000) return status;
        std::vector<double> cuts{interval.min};
        for (std::uint32_t i = 0; i < breaks.GetSize(); ++i)
            if (breaks[i] > interval.min && breaks[i] < interval.max) cuts.push_back(breaks[i]);
        cuts.push_back(interval.max);
        const std::size_t pieces = cuts.size() - 1;
        const std::size_t perPiece = std::max<std::size_t>(
            1, std::min<std::size_t>(std::max<std::size_t>(2, std::min<std::uint32_t>(curve.GetDegree(), 8) + 1),
                                     32 / std::max<std::size_t>(1, pieces)));
        for (std::size_t b = 0; b < pieces; ++b)
            for (std::size_t i = 0; i < perPiece; ++i)
                ts.push_back(cuts[b] + (cuts[b + 1] - cuts[b]) * static_cast<double>(i) / perPiece);
        ts.push_back(interval.max);
    }
    std::vector<CurveSample> samples;
    OverlapFinder finder(*this, box, curve, tolerance);
    IwVector2d seed{box.u.GetMid(), box.v.GetMid()};
    {
        // The first sample from the nearest point of the surface.
        IwVector3d c{};
        status = curve.EvaluatePoint(ts.front(), c);
        if (status != 1000) return status;
        IwSolutionArray nearest;
        status = GlobalPointSolveExtended(box, 3, c, tolerance, nullptr, 0, false, nearest);
        if (status != 1000) return status;
        if (nearest.GetSize() != 0) seed = {nearest[0].parameters[0], nearest[0].parameters[1]};
    }
    // The curve evaluates at every sample and the surface over its box (the
    // point solve above went over a grid of it) before the numerics run: an
    // evaluation that fails inside them is caught, but leaves some of their
    // memory behind.
    for (double t : ts) {
        IwVector3d c{};
        status = curve.EvaluatePoint(t, c);
        if (status != 1000) return status;
    }
    std::vector<IwCurveSurfaceMeeting> meetings;
    status = IwIntersectCurveSurface(curve, interval, *this, box, tolerance, meetings);
    if (status != 1000) return status;
    for (double t : ts) {
        // Start from the nearest meeting in t when it is nearer than the last sample.
        IwVector2d from = seed;
        double closest = samples.empty() ? INFINITY : std::fabs(t - samples.back().t);
        for (const IwCurveSurfaceMeeting& m : meetings)
            if (!m.overlap && std::fabs(m.t[0] - t) < closest) {
                closest = std::fabs(m.t[0] - t);
                from = {m.u[0], m.v[0]};
            }
        CurveSample sample{};
        status = finder.Sample(t, from, sample);
        if (status != 1000) return status;
        samples.push_back(sample);
        seed = sample.uv;
    }

    std::vector<IwSolution> found;
    // Runs of samples on the surface, with the middles between them on it
    // too, are overlaps.
    for (std::size_t i = 0; i + 1 < samples.size();) {
        if (!(samples[i].distance <= tolerance)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < samples.size() && samples[j + 1].distance <= tolerance) {
            CurveSample middle{};
            status = finder.Sample(0.5 * (samples[j].t + samples[j + 1].t), samples[j].uv, middle);
            if (status != 1000) return status;
            if (!(middle.distance <= tolerance)) break;
            ++j;
        }
        if (j == i) {
            ++i;
            continue;
        }
        CurveSample first = samples[i], last = samples[j];
        if (i > 0) status = finder.RefineEnd(samples[i], samples[i - 1], first);
        if (status == 1000 && j + 1 < samples.size()) status = finder.RefineEnd(samples[j], samples[j + 1], last);
        if (status != 1000) return status;
        IwSolution s{};
        s.kind = IW_SK_RANGE;
        s.parameterCount = 3;
        s.distance = std::max(first.distance, last.distance);
        s.parameters[0] = first.t;
        s.parameters[1] = first.uv.x;
        s.parameters[2] = first.uv.y;
        s.endParameters[0] = last.t;
        s.endParameters[1] = last.uv.x;
        s.endParameters[2] = last.uv.y;
        found.push_back(s);
        i = j + 1;
    }
    const auto inOverlap = [&](double t) {
        for (const IwSolution& s : found)
            if (s.kind == IW_SK_RANGE && t >= s.parameters[0] - slackT && t <= s.endParameters[0] + slackT)
                return true;
        return false;
    };

    for (const IwCurveSurfaceMeeting& m : meetings) {
        if (!interval.Contains(m.t[0], slackT) || inOverlap(m.t[0]) || (m.overlap && inOverlap(m.t[1]))) continue;
        IwSolution s{};
        s.parameterCount = 3;
        double distance = 0.0;
        status = gap(m.t[0], m.u[0], m.v[0], distance);
        if (status != 1000) return status;
        s.distance = distance;
        s.parameters[0] = m.t[0];
        s.parameters[1] = m.u[0];
        s.parameters[2] = m.v[0];
        if (m.overlap) {
            s.kind = IW_SK_RANGE;
            status = gap(m.t[1], m.u[1], m.v[1], distance);
            if (status != 1000) return status;
            s.distance = std::max(s.distance, distance);
            s.endParameters[0] = m.t[1];
            s.endParameters[1] = m.u[1];
            s.endParameters[2] = m.v[1];
        } else {
            s.kind = IW_SK_POINT;
        }
        // A point met twice (at a joint of the curve or of the surface) is kept once.
        bool repeated = false;
        for (const IwSolution& other : found)
            if (other.kind == IW_SK_POINT && s.kind == IW_SK_POINT &&
                std::fabs(other.parameters[0] - s.parameters[0]) <= slackT)
                repeated = true;
        if (!repeated) found.push_back(s);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const IwSolution& a, const IwSolution& b) { return a.parameters[0] < b.parameters[0]; });
    for (const IwSolution& s : found) solutions.Add(s);
    return 1000;
}

std::uint32_t IwSurface::IntersectSurface(IwContext* context, const IwExtent2d& box, const IwSurface& other,
                                          const IwExtent2d& otherBox, std::uint32_t, double tolerance, double,
                                          IwTA<IwCurve*>& curves, IwTA<IwCurve*>& uvCurvesOnThis,
                                          IwTA<IwCurve*>& uvCurvesOnOther, IwTA<IwTsectCurveType>& curveTypes,
                                          IwTA<double>& curveTolerances) const {
    curves.RemoveAll();
    uvCurvesOnThis.RemoveAll();
    uvCurvesOnOther.RemoveAll();
    curveTypes.RemoveAll();
    curveTolerances.RemoveAll();
    if (!UsableBox(box) || !UsableBox(otherBox) || !UsableTolerance(tolerance)) return 1007;
    std::vector<IwSurfaceSurfaceCurve> found;
    const std::uint32_t status = IwIntersectSurfaces(context, *this, box, other, otherBox, tolerance, found);
    if (status != 1000) return status;
    // The tolerance of a curve: the largest gap, by our own evaluation,
    // between its points and the surface points of its UV curves.
    std::vector<double> gaps;
    std::uint32_t failed = 1000;
    for (const IwSurfaceSurfaceCurve& c : found) {
        double worst = 0.0;
        const IwExtent1d range = c.curve->GetInterval();
        constexpr int kSamples = 32;
        for (int i = 0; i <= kSamples && failed == 1000; ++i) {
            const double t = range.min + range.GetLength() * i / kSamples;
            IwVector3d p{}, a{}, b{}, sa{}, sb{};
            failed = c.curve->EvaluatePoint(t, p);
            if (failed == 1000) failed = c.uvOnFirst->EvaluatePoint(t, a);
            if (failed == 1000) failed = c.uvOnSecond->EvaluatePoint(t, b);
            if (failed == 1000) failed = EvaluatePoint({a.x, a.y}, sa);
            if (failed == 1000) failed = other.EvaluatePoint({b.x, b.y}, sb);
            worst = std::max({worst, (p - sa).Length(), (p - sb).Length()});
        }
        gaps.push_back(worst);
    }
    if (failed != 1000) {
        for (const IwSurfaceSurfaceCurve& c : found)
            for (IwCurve* piece : {c.curve, c.uvOnFirst, c.uvOnSecond}) piece->Destroy(1);
        return failed;
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        curves.Add(found[i].curve);
        uvCurvesOnThis.Add(found[i].uvOnFirst);
        uvCurvesOnOther.Add(found[i].uvOnSecond);
        // Tangent zones come back as transversal curves too.
        curveTypes.Add(IW_TCT_TRANSVERSAL);
        curveTolerances.Add(std::max(gaps[i], tolerance));
    }
    return 1000;
}

std::uint32_t IwSurface::ComputeBoundingBox(const IwExtent2d& box, IwExtent3d* extent,
                                            IwOrientedBox* orientedBox) const {
    if (!UsableBox(box)) return 1007;
    IwExtent3d found;
    if (IsKindOf(IwTypeIds::Plane)) {
        // A plane is affine in its parameters: the corners span the box.
        for (const IwVector2d corner : {IwVector2d{box.u.min, box.v.min}, IwVector2d{box.u.min, box.v.max},
                                        IwVector2d{box.u.max, box.v.min}, IwVector2d{box.u.max, box.v.max}}) {
            IwVector3d p{};
            const std::uint32_t status = EvaluatePoint(corner, p);
            if (status != 1000) return status;
            found.Unite(p);
        }
    } else {
        const std::uint32_t status = IwSurfaceExtent(*this, box, 0.0, found);
        if (status != 1000) return status;
    }
    if (extent != nullptr) {
        extent->Unite({found.x.min, found.y.min, found.z.min});
        extent->Unite({found.x.max, found.y.max, found.z.max});
    }
    if (orientedBox != nullptr) {
        *orientedBox = IwOrientedBox{};
        orientedBox->extents = {found.x, found.y, found.z};
    }
    return 1000;
}
