#include "iw/solvers/IwAdvSurfaceIntersector.h"

#include <algorithm>
#include <cmath>

#include "iw/core/IwContext.h"
#include "iw/solvers/IwSurfaceCache.h"

namespace {
double Clamp(double t, const IwExtent1d& range) { return std::clamp(t, range.min, range.max); }

double Squared(const IwVector2d& a, const IwVector2d& b) {
    const IwVector2d d = a - b;
    return d.Dot(d);
}

// Distance of the point from the segment.
double SegmentDistance(const IwVector3d& p, const IwVector3d& s, const IwVector3d& e) {
    const IwVector3d d = e - s;
    const double length = d.Dot(d);
    const double t = length > 0.0 ? std::clamp((p - s).Dot(d) / length, 0.0, 1.0) : 0.0;
    return (p - (s + d * t)).Length();
}

bool FiniteBox(const IwExtent2d& box) {
    return std::isfinite(box.u.min) && std::isfinite(box.u.max) && std::isfinite(box.v.min) &&
           std::isfinite(box.v.max);
}

// The break values of a direction where the surface's parametrisation turns
// sharply (continuity type below 2: positions or first derivatives only): a
// smooth fit of a UV curve across such a line misses the surface, so the
// walked points are split there. An adapter reports none.
std::vector<double> KinkLines(const IwSurface& surface, const IwExtent2d& domain, std::uint32_t direction) {
    const double settings[IwSurfaceCache::kSettingCount] = {};
    IwSurfaceCache cache(surface, domain, settings);
    IwTA<double> breaks;
    IwTA<std::uint32_t> types;
    std::vector<double> lines;
    if (cache.GetAdapterFlag() != 0 || cache.Build() != 1000 || cache.GetBreaks(direction, breaks, types) != 1000)
        return lines;
    for (std::uint32_t i = 1; i + 1 < breaks.GetSize(); ++i)
        if (types[i] < 2) lines.push_back(breaks[i]);
    return lines;
}

struct KinkLine {
    bool onA;
    std::uint32_t direction;
    double value;
};

// The point of the meeting where the coordinate of one surface takes the
// line's value, by Newton's method from a guess between two walked points:
// unknowns the other coordinate there and both on the other surface.
bool PointOnLine(const IwSurface& a, const IwSurface& b, const KinkLine& line, const IwWalkPoint& guess,
                 double tolerance, IwWalkPoint& out) {
    const IwSurface& fixed = line.onA ? a : b;
    const IwSurface& other = line.onA ? b : a;
    IwVector2d f = line.onA ? guess.onA : guess.onB;
    IwVector2d g = line.onA ? guess.onB : guess.onA;
    (line.direction == 0 ? f.x : f.y) = line.value;
    for (int step = 0; step < 20; ++step) {
        IwTA<IwVector3d> df, dg;
        if (fixed.Evaluate(f, 1, 1, false, false, df) != 1000 || other.Evaluate(g, 1, 1, false, false, dg) != 1000)
            return false;
        // Entries: point, d/dv, d/du.
        const IwVector3d residual = df[0] - dg[0];
        if (residual.Length() <= 1e-3 * tolerance) {
            out.point = (df[0] + dg[0]) * 0.5;
            out.onA = line.onA ? f : g;
            out.onB = line.onA ? g : f;
            return true;
        }
        const IwVector3d c1 = line.direction == 0 ? df[1] : df[2], c2 = dg[2] * -1.0, c3 = dg[1] * -1.0;
        const double det = c1.Dot(c2.Cross(c3));
        if (!std::isfinite(det) || std::fabs(det) < 1e-300) return false;
        const IwVector3d r = residual * -1.0;
        const double dw = r.Dot(c2.Cross(c3)) / det, du = c1.Dot(r.Cross(c3)) / det, dv = c1.Dot(c2.Cross(r)) / det;
        (line.direction == 0 ? f.y : f.x) += dw;
        g.x += du;
        g.y += dv;
    }
    return false;
}

// The walked points in pieces that cross no kink line of either surface:
// where two consecutive points lie on either side of one, the meeting's
// point on it ends one piece and begins the next.
std::vector<std::vector<IwWalkPoint>> SplitAtKinks(const IwSurface& a, const IwExtent2d& domainA,
                                                    const IwSurface& b, const IwExtent2d& domainB,
                                                    const std::vector<IwWalkPoint>& points, double tolerance) {
    std::vector<KinkLine> lines;
    for (std::uint32_t d = 0; d < 2; ++d) {
        for (double k : KinkLines(a, domainA, d)) lines.push_back({true, d, k});
        for (double k : KinkLines(b, domainB, d)) lines.push_back({false, d, k});
    }
    std::vector<std::vector<IwWalkPoint>> pieces(1);
    const auto coordinate = [](const IwWalkPoint& p, const KinkLine& l) {
        const IwVector2d& uv = l.onA ? p.onA : p.onB;
        return l.direction == 0 ? uv.x : uv.y;
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        pieces.back().push_back(points[i]);
        if (i + 1 == points.size()) break;
        // The crossings between this point and the next, in walking order.
        std::vector<std::pair<double, IwWalkPoint>> crossings;
        for (const KinkLine& l : lines) {
            const double s = coordinate(points[i], l) - l.value, e = coordinate(points[i + 1], l) - l.value;
            const double slack = 1e-12 * (1.0 + std::fabs(l.value));
            if (std::fabs(s) <= slack || std::fabs(e) <= slack || (s > 0) == (e > 0)) continue;
            const double f = s / (s - e);
            const IwWalkPoint guess{points[i].point + (points[i + 1].point - points[i].point) * f,
                                     points[i].onA + (points[i + 1].onA - points[i].onA) * f,
                                     points[i].onB + (points[i + 1].onB - points[i].onB) * f};
            IwWalkPoint on{};
            if (PointOnLine(a, b, l, guess, tolerance, on)) crossings.push_back({f, on});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& [f, on] : crossings) {
            pieces.back().push_back(on);
            pieces.emplace_back(1, on);
        }
        // A walked point lying on a line ends a piece there too (the next
        // iteration begins the next piece with it).
        const bool onLine = std::any_of(lines.begin(), lines.end(), [&](const KinkLine& l) {
            return std::fabs(coordinate(points[i + 1], l) - l.value) <= 1e-12 * (1.0 + std::fabs(l.value));
        });
        if (onLine && i + 2 < points.size()) {
            pieces.back().push_back(points[i + 1]);
            pieces.emplace_back();
        }
    }
    std::erase_if(pieces, [](const std::vector<IwWalkPoint>& p) { return p.size() < 2; });
    return pieces;
}

// The largest distance, over samples, between the fitted 3D curve and the
// images of its UV curves on both surfaces: the tolerance the piece holds.
double FitDeviation(const IwSurface& a, const IwSurface& b, const IwFittedMarch& fit, std::size_t points) {
    const IwExtent1d range = fit.curve->GetInterval();
    const std::size_t samples = std::max<std::size_t>(50, 4 * points);
    double worst = 0.0;
    for (std::size_t k = 0; k <= samples; ++k) {
        const double t = range.min + range.GetLength() * static_cast<double>(k) / static_cast<double>(samples);
        IwVector3d c{}, uvA{}, uvB{}, pa{}, pb{};
        if (fit.curve->EvaluatePoint(t, c) != 1000 || fit.onA->EvaluatePoint(t, uvA) != 1000 ||
            fit.onB->EvaluatePoint(t, uvB) != 1000 || a.EvaluatePoint({uvA.x, uvA.y}, pa) != 1000 ||
            b.EvaluatePoint({uvB.x, uvB.y}, pb) != 1000)
            return INFINITY;
        worst = std::max({worst, (c - pa).Length(), (c - pb).Length()});
    }
    return worst;
}
// Refinements of the fit's parameters when a plain fit misses.
constexpr std::uint32_t kRefinements = 10;

void DestroyPieces(std::vector<IwFittedMarch>& pieces) {
    for (IwFittedMarch& piece : pieces)
        for (IwCurve* c : {piece.curve, piece.onA, piece.onB})
            if (c != nullptr) c->Destroy(1);
    pieces.clear();
}
}  // namespace

IwAdvSurfaceIntersector::IwAdvSurfaceIntersector(const IwSurface& first, const IwExtent2d& firstDomain,
                                                 const IwSurface& second, const IwExtent2d& secondDomain)
    : a(&first), b(&second), domainA(firstDomain), domainB(secondDomain) {
    usable = FiniteBox(domainA) && FiniteBox(domainB) && !domainA.IsEmpty() && !domainB.IsEmpty();
    // The scale of the walk's chords: the smaller of the two model boxes.
    double smallest = -1.0;
    for (const auto& [s, d] : {std::pair{a, domainA}, std::pair{b, domainB}}) {
        IwExtent3d box;
        if (!FiniteBox(d) || s->ComputeBoundingBox(d, &box, nullptr) != 1000 || box.IsEmpty()) continue;
        const double diagonal =
            std::sqrt(box.x.GetLength() * box.x.GetLength() + box.y.GetLength() * box.y.GetLength() +
                      box.z.GetLength() * box.z.GetLength());
        if (std::isfinite(diagonal) && diagonal > 0.0 && (smallest < 0.0 || diagonal < smallest)) smallest = diagonal;
    }
    if (smallest > 0.0) size = smallest;
}

IwAdvSurfaceIntersector::~IwAdvSurfaceIntersector() = default;

std::uint32_t IwAdvSurfaceIntersector::SetTolerances(const double* value, const double* angle) {
    for (const double* p : {value, angle})
        if (p != nullptr && !(std::isfinite(*p) && *p > 0.0)) return 1007;
    if (value != nullptr) tolerance = *value;
    if (angle != nullptr) angleTolerance = *angle;
    return 1000;
}

IwTsectPnt* IwAdvSurfaceIntersector::NewStartPoint() { return &pool.emplace_back(); }

bool IwAdvSurfaceIntersector::InPool(const IwTsectPnt* point) const noexcept {
    for (const IwTsectPnt& p : pool)
        if (&p == point) return true;
    return false;
}

std::uint32_t IwAdvSurfaceIntersector::SetStartPoint(IwTsectPnt& point, const IwVector2d& onA,
                                                     const IwVector2d& onB) {
    if (!usable || !InPool(&point)) return 1007;
    for (double t : {onA.x, onA.y, onB.x, onB.y})
        if (!std::isfinite(t)) return 1007;
    const IwVector2d uvA{Clamp(onA.x, domainA.u), Clamp(onA.y, domainA.v)};
    const IwVector2d uvB{Clamp(onB.x, domainB.u), Clamp(onB.y, domainB.v)};
    IwVector3d pa{}, pb{};
    std::uint32_t status = a->EvaluatePoint(uvA, pa);
    if (status == 1000) status = b->EvaluatePoint(uvB, pb);
    if (status != 1000) return status;
    point.onA = uvA;
    point.onB = uvB;
    point.point = (pa + pb) * 0.5;
    point.set = true;
    return 1000;
}

bool IwAdvSurfaceIntersector::Queue(IwTsectPnt* point) {
    if (point == nullptr || !point->set || !InPool(point)) return false;
    for (const IwTsectPnt* q : queuedEver)
        if (Squared(q->onA, point->onA) < kSameStartSquared && Squared(q->onB, point->onB) < kSameStartSquared)
            return false;
    queuedEver.push_back(point);
    queue.push_back(point);
    return true;
}

void IwAdvSurfaceIntersector::RemoveQueueHead() noexcept {
    if (!queue.empty()) queue.pop_front();
}

IwWalkSettings IwAdvSurfaceIntersector::Settings() const {
    // Chords within a thousandth of the size keep the walked polyline close
    // enough that the fit and the on-branch test work from it.
    return {tolerance, std::max(1e-3 * size, 10.0 * tolerance), 0.05};
}

bool IwAdvSurfaceIntersector::IsOnTracedBranch(const IwTsectPnt& point) const {
    if (!point.set) return false;
    const double reach = 10.0 * tolerance + Settings().deflection;
    const auto near = [&](const Branch& branch) {
        const std::vector<IwWalkPoint>& p = branch.points;
        if (p.size() == 1) return (p[0].point - point.point).Length() <= reach;
        for (std::size_t i = 0; i + 1 < p.size(); ++i)
            if (SegmentDistance(point.point, p[i].point, p[i + 1].point) <= reach) return true;
        return false;
    };
    if (std::any_of(branches.begin(), branches.end(), near)) return true;
    return !current.points.empty() && near(current);
}

std::uint32_t IwAdvSurfaceIntersector::SetMarchingDirection(int value) {
    if (value != 1 && value != -1) return 1007;
    direction = value;
    return 1000;
}

std::uint32_t IwAdvSurfaceIntersector::WalkFrom(const IwTsectPnt& point) {
    if (walk.start == &point) return 1000;
    walk = Walk{};
    std::vector<IwWalkPoint> line;
    bool closed = false;
    const std::uint32_t status =
        IwWalkIntersection(*a, domainA, *b, domainB, point.onA, point.onB, Settings(), line, closed);
    if (status != 1000) return status;
    if (line.empty()) return 1001;
    // The walked point nearest the start.
    std::size_t s = 0;
    for (std::size_t i = 1; i < line.size(); ++i)
        if ((line[i].point - point.point).Length() < (line[s].point - point.point).Length()) s = i;
    // Forward is along N_A × N_B at the start; the line may run either way.
    IwVector3d na{}, nb{};
    if (line.size() > 1 && a->EvaluateNormal(point.onA, false, false, na) == 1000 &&
        b->EvaluateNormal(point.onB, false, false, nb) == 1000) {
        const IwVector3d along = s + 1 < line.size() ? line[s + 1].point - line[s].point
                                                     : line[s].point - line[s - 1].point;
        if (na.Cross(nb).Dot(along) < 0.0) {
            std::reverse(line.begin(), line.end());
            s = line.size() - 1 - s;
        }
    }
    if (closed) {
        // Once round from the start back to it; the walk's last point
        // repeats its first when it closed there.
        const double same = 10.0 * tolerance;
        const bool repeated = line.size() > 1 && (line.front().point - line.back().point).Length() <= same;
        const std::size_t n = repeated ? line.size() - 1 : line.size();
        for (std::size_t k = 0; k <= n; ++k) walk.forward.push_back(line[(s + k) % n]);
        walk.backward.push_back(line[s]);
    } else {
        walk.forward.assign(line.begin() + static_cast<std::ptrdiff_t>(s), line.end());
        for (std::size_t k = s + 1; k-- > 0;) walk.backward.push_back(line[k]);
        // A start on the domains' edge walks inward only: forward is then the
        // way in.
        if (walk.forward.size() == 1 && walk.backward.size() > 1) std::swap(walk.forward, walk.backward);
    }
    walk.closed = closed;
    walk.start = &point;
    return 1000;
}

void IwAdvSurfaceIntersector::FinishBranch() {
    if (!current.points.empty()) branches.push_back(std::move(current));
    current = Branch{};
}

std::uint32_t IwAdvSurfaceIntersector::Trace(IwTsectPnt& point) {
    if (!point.set || !InPool(&point)) return 1007;
    if (current.start != &point) {
        FinishBranch();
        current.start = &point;
    }
    if (singlePoint) {
        if (current.points.empty()) current.points.push_back({point.point, point.onA, point.onB});
        return 1000;
    }
    const std::uint32_t status = WalkFrom(point);
    if (status != 1000) return status;
    if (current.closed) return 1000;
    const std::vector<IwWalkPoint>& part = direction > 0 ? walk.forward : walk.backward;
    // The part begins at the start point, which the branch already ends
    // with when it was traced from it before.
    const std::size_t from = current.points.empty() ? 0 : 1;
    current.points.insert(current.points.end(), part.begin() + static_cast<std::ptrdiff_t>(from), part.end());
    // A walk stops at the seam of a periodic surface; the branch closes when
    // its two ends meet there.
    current.closed = walk.closed || (current.points.size() > 2 &&
                                     (current.points.front().point - current.points.back().point).Length() <=
                                         10.0 * tolerance);
    return 1000;
}

std::uint32_t IwAdvSurfaceIntersector::ReverseBranch() {
    if (current.points.empty()) return 1001;
    std::reverse(current.points.begin(), current.points.end());
    return 1000;
}

std::uint32_t IwAdvSurfaceIntersector::ExtractCurves(IwTA<IwCurve*>& curves, IwTA<IwCurve*>* onA,
                                                     IwTA<IwCurve*>* onB, IwTA<IwTsectCurveType>* types,
                                                     IwTA<double>* tolerances) {
    if (context == nullptr) return 1006;
    FinishBranch();
    for (Branch& branch : branches) {
        if (branch.extracted) continue;
        if (branch.points.size() < 2) {
            branch.extracted = true;
            continue;
        }
        // Every piece is fitted before any curve is handed out, so that a
        // failing fit leaves nothing of the branch behind.
        std::vector<IwFittedMarch> pieces;
        std::uint32_t status = 1000;
        const double fitTolerance = std::max(tolerance, 1e-7);
        for (const std::vector<IwWalkPoint>& part : SplitAtKinks(*a, domainA, *b, domainB, branch.points, tolerance)) {
            // A plain fit first; refined parameters only where its curves
            // miss the surfaces.
            std::vector<IwFittedMarch> fitted;
            status = IwFitMarch(context, *a, domainA, *b, domainB, part, fitTolerance, 0, fitted);
            if (status != 1000) break;
            for (IwFittedMarch& f : fitted) f.reached = std::max(f.reached, FitDeviation(*a, *b, f, part.size()));
            if (std::any_of(fitted.begin(), fitted.end(),
                            [&](const IwFittedMarch& f) { return f.reached > fitTolerance; })) {
                std::vector<IwFittedMarch> refined;
                status = IwFitMarch(context, *a, domainA, *b, domainB, part, fitTolerance, kRefinements, refined);
                if (status != 1000) {
                    DestroyPieces(fitted);
                    break;
                }
                for (IwFittedMarch& f : refined) f.reached = std::max(f.reached, FitDeviation(*a, *b, f, part.size()));
                const auto worst = [](const std::vector<IwFittedMarch>& list) {
                    double w = 0.0;
                    for (const IwFittedMarch& f : list) w = std::max(w, f.reached);
                    return w;
                };
                // The better of the two stays.
                if (worst(refined) < worst(fitted)) std::swap(fitted, refined);
                DestroyPieces(refined);
            }
            pieces.insert(pieces.end(), fitted.begin(), fitted.end());
        }
        // A fit whose curves could not be measured is no answer.
        if (status == 1000 && std::any_of(pieces.begin(), pieces.end(),
                                          [](const IwFittedMarch& f) { return !std::isfinite(f.reached); }))
            status = 1001;
        if (status != 1000) {
            DestroyPieces(pieces);
            return status;
        }
        branch.extracted = true;
        for (IwFittedMarch& piece : pieces) {
            curves.Add(piece.curve);
            if (onA != nullptr)
                onA->Add(piece.onA);
            else
                piece.onA->Destroy(1);
            if (onB != nullptr)
                onB->Add(piece.onB);
            else
                piece.onB->Destroy(1);
            if (types != nullptr) types->Add(IW_TCT_TRANSVERSAL);
            if (tolerances != nullptr) tolerances->Add(piece.reached);
        }
    }
    return 1000;
}

std::uint32_t IwAdvSurfaceIntersector::GetBranchCount() const noexcept {
    return static_cast<std::uint32_t>(branches.size() + (current.points.empty() ? 0 : 1));
}

const std::vector<IwWalkPoint>& IwAdvSurfaceIntersector::GetBranchPoints(std::uint32_t index) const {
    if (index < branches.size()) return branches[index].points;
    if (index == branches.size() && !current.points.empty()) return current.points;
    static const std::vector<IwWalkPoint> none;
    return none;
}

bool IwAdvSurfaceIntersector::IsBranchClosed(std::uint32_t index) const {
    if (index < branches.size()) return branches[index].closed;
    return index == branches.size() && current.closed;
}
