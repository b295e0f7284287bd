#include "rkgeom/surfaces/RkgProceduralSurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Most derivatives the ruled surface takes of its curves (stack buffers).
constexpr std::uint32_t kMaxOrder = 31;

bool IsFinitePoint(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool IsFiniteFunction(const RkgLinearFunction3d& function) {
    for (double v : function.matrix) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return IsFinitePoint(function.translation);
}

double Length(const Interval& range) { return range.max - range.min; }

// Rulings sampled along the curves when looking for feet.
constexpr int kRulingSamples = 64;
constexpr int kRootSteps = 200;

// Halvings of the samples clustered on a singular ruling.
constexpr int kClusterSteps = 44;
// Twist (a sine) below which rulings count as parallel to their neighbours.
constexpr double kFlatTwist = 1e-9;

// The foot of a point on one ruling, and the slope of the squared distance
// along the curves there. Along the ruling the normal is a + v b (a, b
// across it); twist, the sine from a to b about the ruling, changes sign
// where they turn parallel; pinch is the height where the normal is least.
struct RulingFoot {
    double u = 0.0;
    double v = 0.0;
    double squared = 0.0;
    double slope = 0.0;
    double twist = 0.0;
    double pinch = 0.0;
};

// Whether the distance has a minimum strictly inside [a, b]: it falls from
// one end and, if it does not rise into the other, comes back up to it. The
// second and third forms catch a dip that sampling stepped over.
bool HoldsMinimum(const RulingFoot& a, const RulingFoot& b) {
    const bool fromA = a.slope < 0.0;
    const bool fromB = b.slope > 0.0;
    return (fromA && fromB) || (fromA && b.squared >= a.squared) || (fromB && a.squared >= b.squared);
}

// A minimum inside [a, b] (HoldsMinimum): regula falsi with the Illinois rule
// on the slope once it changes sign, bisection until then or when a step
// stalls. Either half kept still holds a minimum.
template <class Foot>
std::int32_t RefineFoot(RulingFoot a, RulingFoot b, Foot foot, RulingFoot& out) {
    int kept = 0;
    for (int step = 0; step < kRootSteps; ++step) {
        if (b.u - a.u <= 4e-16 * (1.0 + std::fabs(a.u) + std::fabs(b.u))) {
            break;
        }
        const bool bracket = a.slope < 0.0 && b.slope > 0.0;
        double u = bracket ? (a.u * b.slope - b.u * a.slope) / (b.slope - a.slope) : 0.5 * (a.u + b.u);
        if (!(u > a.u && u < b.u) || std::abs(kept) > 2) {
            u = 0.5 * (a.u + b.u);
            kept = 0;
        }
        RulingFoot m;
        const std::int32_t status = foot(u, m);
        if (status != RkgStatusSuccess) {
            return status;
        }
        if (m.slope == 0.0) {
            out = m;
            return RkgStatusSuccess;
        }
        // Illinois: halve the slope of the end that stays twice running.
        if (HoldsMinimum(a, m)) {
            b = m;
            kept = kept > 0 ? kept + 1 : 1;
            if (kept > 1) {
                a.slope *= 0.5;
            }
        } else {
            a = m;
            kept = kept < 0 ? kept - 1 : -1;
            if (kept < -1) {
                b.slope *= 0.5;
            }
        }
    }
    out = a.squared <= b.squared ? a : b;
    return RkgStatusSuccess;
}

// Near a singular ruling the distance has a minimum on either side of it,
// closer together the closer the point is to the singular point: samples
// that halve towards the ruling from both sides keep the two apart. The
// regular samples come first in `samples`; the new ones are appended.
template <class Foot>
std::int32_t ClusterOnSingularRulings(Foot foot, const Interval& along, const Interval& heights,
                                      std::vector<RulingFoot>& samples) {
    const int regular = static_cast<int>(samples.size()) - 1;
    const double spacing = Length(along) / regular;
    double previous = along.min - 2.0 * spacing;
    for (int k = 0; k < regular; ++k) {
        RulingFoot lo = samples[k];
        RulingFoot hi = samples[k + 1];
        if (!(lo.twist * hi.twist <= 0.0) || std::fmax(std::fabs(lo.twist), std::fabs(hi.twist)) < kFlatTwist) {
            continue;
        }
        for (int step = 0; step < kRootSteps && hi.u - lo.u > 4e-16 * (1.0 + std::fabs(hi.u)); ++step) {
            RulingFoot m;
            const std::int32_t status = foot(0.5 * (lo.u + hi.u), m);
            if (status != RkgStatusSuccess) {
                return status;
            }
            (m.twist * lo.twist > 0.0 ? lo : hi) = m;
        }
        const double singular = lo.u;
        if (lo.pinch < heights.min || lo.pinch > heights.max || singular - previous < 1e-9 * spacing) {
            continue;
        }
        previous = singular;
        samples.push_back(lo);
        for (int j = 1; j <= kClusterSteps; ++j) {
            for (const double side : {-1.0, 1.0}) {
                const double u = singular + side * std::ldexp(spacing, -j);
                if (u <= along.min || u >= along.max) {
                    continue;
                }
                RulingFoot extra;
                const std::int32_t status = foot(u, extra);
                if (status != RkgStatusSuccess) {
                    return status;
                }
                samples.push_back(extra);
            }
        }
    }
    return RkgStatusSuccess;
}

// Minima of the distance along the curves over samples sorted by u: the
// slope turning from negative to positive (or a dip between), or pointing
// out at an end.
template <class Foot>
std::int32_t CollectMinima(const std::vector<RulingFoot>& samples, Foot foot, std::vector<RulingFoot>& found) {
    const std::size_t last = samples.size() - 1;
    if (samples[0].slope >= 0.0) {
        found.push_back(samples[0]);
    }
    for (std::size_t k = 0; k < last; ++k) {
        const RulingFoot& sample = samples[k];
        // A sample exactly on a foot (no sign to its slope).
        if (k > 0 && sample.slope == 0.0 && sample.squared <= samples[k - 1].squared &&
            sample.squared <= samples[k + 1].squared) {
            found.push_back(sample);
        }
        if (samples[k + 1].u > sample.u && HoldsMinimum(sample, samples[k + 1])) {
            RulingFoot refined;
            const std::int32_t status = RefineFoot(sample, samples[k + 1], foot, refined);
            if (status != RkgStatusSuccess) {
                return status;
            }
            found.push_back(refined);
        }
    }
    if (samples[last].slope <= 0.0) {
        found.push_back(samples[last]);
    }
    return RkgStatusSuccess;
}

}  // namespace

// Ruled surface ----------------------------------------------------------------

RkgRuledSurface::RkgRuledSurface(RkgCurve* firstCurve, RkgCurve* secondCurve)
    : first(firstCurve), second(secondCurve) {
    MutableParam() = RkgParam2d(RkgParam1d(firstCurve != nullptr ? firstCurve->GetInterval() : Interval(0.0, 1.0)),
                                RkgParam1d(Interval(0.0, 1.0)));
}

RkgRuledSurface::RkgRuledSurface(const RkgRuledSurface& other) : RkgParamSurface(other), first(), second() {
    palvex::detail::CloneReference(other.first, first);
    palvex::detail::CloneReference(other.second, second);
}

RkgRuledSurface::~RkgRuledSurface() = default;

std::int32_t RkgRuledSurface::GetDefinition(RkgCountedPtr<RkgCurve>& firstOut,
                                            RkgCountedPtr<RkgCurve>& secondOut) const {
    firstOut = first;
    secondOut = second;
    return first && second ? RkgStatusSuccess : RkgStatusUndefined;
}

bool RkgRuledSurface::IsExtendable(std::uint8_t implicitDirection) const {
    return implicitDirection == 0 || (first && second && first->IsExtendable() && second->IsExtendable());
}

Interval RkgRuledSurface::GetNaturalRange(std::uint8_t implicitDirection) const {
    if (implicitDirection == 0 || !first) {
        return Interval(-1e300, 1e300);
    }
    return first->GetInterval();
}

std::int32_t RkgRuledSurface::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    if (!first || !second || order > kMaxOrder) {
        return RkgStatusUndefined;
    }
    const Interval range1 = first->GetInterval();
    const Interval range2 = second->GetInterval();
    const double k = Length(range1) > 0.0 ? Length(range2) / Length(range1) : 1.0;
    Point3 c1[kMaxOrder + 1];
    Point3 c2[kMaxOrder + 1];
    std::int32_t status = first->Evaluate(s.x, order, nullptr, 1, c1);
    if (status == RkgStatusSuccess) {
        status = second->Evaluate(range2.min + (s.x - range1.min) * k, order, nullptr, 1, c2);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    const std::uint32_t n = order + 1;
    double factor = 1.0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Point3 scaled = Vector3Scale(c2[i], factor);
        for (std::uint32_t j = 0; j < n; ++j) {
            Point3 value;
            if (j == 0) {
                value = Vector3Add(Vector3Scale(c1[i], 1.0 - s.y), Vector3Scale(scaled, s.y));
            } else if (j == 1) {
                value = Vector3Difference(scaled, c1[i]);
            }
            grid[i * n + j] = value;
        }
        factor *= k;
    }
    return RkgStatusSuccess;
}

RkgSurface* RkgRuledSurface::CreateCopy() const {
    return palvex::detail::CopyIfComplete(
        *this, [](const RkgRuledSurface& copy) { return bool(copy.first) && bool(copy.second); });
}

std::int32_t RkgRuledSurface::FindFeet(const Point3& p, Point2* feet, std::uint32_t& count) const {
    // Each ruling is a segment, whose nearest point is closed form; what is
    // left is a search along the curves. A two-parameter Newton misses near a
    // singular ruling, where it is drawn to saddles of the distance.
    count = 0;
    const RkgParam2d& param = GetParametrization();
    const Box2 domain = param.GetDomain();
    const Point2 s0 = param.Map(domain.min);
    const Point2 s1 = param.Map(domain.max);
    const Interval along(std::fmin(s0.x, s1.x), std::fmax(s0.x, s1.x));
    const Interval heights(std::fmin(s0.y, s1.y), std::fmax(s0.y, s1.y));
    auto foot = [&](double u, RulingFoot& out) -> std::int32_t {
        // g: C1, C2 - C1, C1' and k C2' - C1'.
        Point3 g[4];
        const std::int32_t status = EvaluateImplicit(Point2(u, 0.0), 1, g);
        if (status != RkgStatusSuccess) {
            return status;
        }
        const double length = Vector3Dot(g[1], g[1]);
        const double v = length > 0.0 ? Vector3Dot(Vector3Difference(p, g[0]), g[1]) / length : heights.min;
        out.u = u;
        out.v = std::fmin(std::fmax(v, heights.min), heights.max);
        const Point3 r = Vector3Difference(Vector3Add(g[0], Vector3Scale(g[1], out.v)), p);
        out.squared = Vector3Dot(r, r);
        // The height is optimal (or held at a bound), so only the move along
        // the curves changes the distance to first order.
        out.slope = Vector3Dot(r, Vector3Add(g[2], Vector3Scale(g[3], out.v)));
        const Point3 a = Vector3Cross(g[2], g[1]);
        const Point3 b = Vector3Cross(g[3], g[1]);
        // As a sine, so that a developable surface's rounding stays small.
        const double scale = std::sqrt(Vector3Dot(a, a) * Vector3Dot(b, b) * length);
        out.twist = scale > 0.0 ? Vector3Dot(Vector3Cross(a, b), g[1]) / scale : 0.0;
        const double bb = Vector3Dot(b, b);
        out.pinch = bb > 0.0 ? -Vector3Dot(a, b) / bb : heights.min - 1.0;
        return RkgStatusSuccess;
    };
    std::vector<RulingFoot> samples(kRulingSamples + 1);
    for (int k = 0; k <= kRulingSamples; ++k) {
        const std::int32_t status = foot(along.min + Length(along) * k / kRulingSamples, samples[k]);
        if (status != RkgStatusSuccess) {
            return status;
        }
    }
    const double spacing = Length(along) / kRulingSamples;
    std::int32_t status = ClusterOnSingularRulings(foot, along, heights, samples);
    std::vector<RulingFoot> found;
    if (status == RkgStatusSuccess) {
        std::sort(samples.begin(), samples.end(),
                  [](const RulingFoot& a, const RulingFoot& b) { return a.u < b.u; });
        status = CollectMinima(samples, foot, found);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    std::sort(found.begin(), found.end(),
              [](const RulingFoot& a, const RulingFoot& b) { return a.squared < b.squared; });
    for (std::size_t k = 0; k < found.size() && count < kMaxSurfaceFeet; ++k) {
        // Rounding about a maximum can yield the same foot more than once.
        const Point2 uv(found[k].u, found[k].v);
        bool repeated = false;
        for (std::uint32_t j = 0; j < count && !repeated; ++j) {
            repeated = std::fabs(feet[j].x - uv.x) <= 1e-9 * spacing && std::fabs(feet[j].y - uv.y) <= 1e-9;
        }
        if (!repeated) {
            feet[count++] = uv;
        }
    }
    return RkgStatusSuccess;
}

std::int32_t RkgRuledSurface::ComputeLocalBox(const Box2& b, Box3& out) const {
    // Each ruling is affine in v: its points for v in [v0, v1] lie between
    // those at v0 and v1, which lie in (1 - v) B1 + v B2.
    out = Box3();
    if (!first || !second) {
        return RkgStatusUndefined;
    }
    const Interval range1 = first->GetInterval();
    const Interval range2 = second->GetInterval();
    const double k = Length(range1) > 0.0 ? Length(range2) / Length(range1) : 1.0;
    Box3 box1;
    Box3 box2;
    std::int32_t status = first->ComputeBoundingBox(Interval(b.min.x, b.max.x), box1);
    if (status == RkgStatusSuccess) {
        const double t0 = range2.min + (b.min.x - range1.min) * k;
        const double t1 = range2.min + (b.max.x - range1.min) * k;
        status = second->ComputeBoundingBox(Interval(std::fmin(t0, t1), std::fmax(t0, t1)), box2);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    bool started = false;
    for (double v : {b.min.y, b.max.y}) {
        for (int corner = 0; corner < 64; ++corner) {
            const Point3 p1((corner & 1) ? box1.max.x : box1.min.x, (corner & 2) ? box1.max.y : box1.min.y,
                            (corner & 4) ? box1.max.z : box1.min.z);
            const Point3 p2((corner & 8) ? box2.max.x : box2.min.x, (corner & 16) ? box2.max.y : box2.min.y,
                            (corner & 32) ? box2.max.z : box2.min.z);
            Box3AddPoint(out, Vector3Add(Vector3Scale(p1, 1.0 - v), Vector3Scale(p2, v)), started);
            started = true;
        }
    }
    return RkgStatusSuccess;
}

// Cylindrical surface ----------------------------------------------------------

RkgCylindricalSurface::RkgCylindricalSurface(RkgSurface* basisSurface, double tol)
    : RkgBasedSurface(basisSurface), tolerance(tol) {}

RkgCylindricalSurface::~RkgCylindricalSurface() = default;

std::int32_t RkgCylindricalSurface::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    if (!basis || order > 2) {
        return RkgStatusUndefined;
    }
    Point3 b[9];
    const std::int32_t status = basis->Evaluate(s, 2, nullptr, 1, b);
    if (status != RkgStatusSuccess) {
        return status;
    }
    // b[i * 3 + j] holds (rho, theta, z) and its derivatives.
    const double rho = b[0].x;
    const double c = std::cos(b[0].y);
    const double sn = std::sin(b[0].y);
    auto first = [&](const Point3& d) {
        return Point3(d.x * c - rho * sn * d.y, d.x * sn + rho * c * d.y, d.z);
    };
    auto second = [&](const Point3& da, const Point3& db, const Point3& dab) {
        const double turn = da.x * db.y + db.x * da.y + rho * dab.y;
        const double square = rho * da.y * db.y;
        return Point3(dab.x * c - sn * turn - c * square, dab.x * sn + c * turn - sn * square, dab.z);
    };
    Point3 full[9];
    full[0] = Point3(rho * c, rho * sn, b[0].z);
    full[1] = first(b[1]);
    full[3] = first(b[3]);
    full[2] = second(b[1], b[1], b[2]);
    full[4] = second(b[3], b[1], b[4]);
    full[6] = second(b[3], b[3], b[6]);
    const std::uint32_t n = order + 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            grid[i * n + j] = full[i * 3 + j];
        }
    }
    return order == 2 ? FillHighMixedEntries(s, grid) : RkgStatusSuccess;
}

RkgSurface* RkgCylindricalSurface::CreateCopy() const {
    return palvex::detail::CopyIfComplete(*this, [](const RkgCylindricalSurface& copy) { return bool(copy.basis); });
}

std::int32_t RkgCylindricalSurface::ComputeLocalBox(const Box2& implicitBox, Box3& out) const {
    out = Box3();
    double reach = 0.0;
    double zLow = 1e300;
    double zHigh = -1e300;
    const std::int32_t status = VisitBasisBox(implicitBox, [&](const Point3& corner, bool) {
        reach = std::fmax(reach, std::fabs(corner.x));
        zLow = std::fmin(zLow, corner.z);
        zHigh = std::fmax(zHigh, corner.z);
    });
    if (status == RkgStatusSuccess) {
        out = Box3(Point3(-reach, -reach, zLow), Point3(reach, reach, zHigh));
    }
    return status;
}

// Transformed surface ----------------------------------------------------------

RkgTransformedSurface::RkgTransformedSurface(RkgSurface* basisSurface, const RkgLinearFunction3d& f)
    : RkgBasedSurface(basisSurface), function(f), nonLinear(false), nonLinearFunction() {}

RkgTransformedSurface::RkgTransformedSurface(RkgSurface* basisSurface, const RkgNonLinearFunction3d& f)
    : RkgBasedSurface(basisSurface), function(), nonLinear(true), nonLinearFunction(f) {}

RkgTransformedSurface::~RkgTransformedSurface() = default;

std::int32_t RkgTransformedSurface::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    if (!basis) {
        return RkgStatusUndefined;
    }
    if (nonLinear && order > RkgNonLinearFunction3d::kMaxGridOrder) {
        return RkgStatusUndefined;
    }
    const std::int32_t status = basis->Evaluate(s, order, nullptr, 1, grid);
    if (status != RkgStatusSuccess) {
        return status;
    }
    if (nonLinear) {
        return nonLinearFunction.ApplyOverSurface(order, grid) ? RkgStatusSuccess : RkgStatusUndefined;
    }
    const std::uint32_t count = (order + 1) * (order + 1);
    grid[0] = function.ApplyToPoint(grid[0]);
    for (std::uint32_t k = 1; k < count; ++k) {
        grid[k] = function.ApplyToVector(grid[k]);
    }
    return RkgStatusSuccess;
}

RkgSurface* RkgTransformedSurface::CreateCopy() const {
    return palvex::detail::CopyIfComplete(*this, [](const RkgTransformedSurface& copy) { return bool(copy.basis); });
}

std::int32_t RkgTransformedSurface::ComputeLocalBox(const Box2& implicitBox, Box3& out) const {
    out = Box3();
    if (nonLinear) {
        Box3 basisBox;
        const std::int32_t status = VisitBasisBox(
            implicitBox, [&](const Point3& corner, bool grows) { Box3AddPoint(basisBox, corner, grows); });
        if (status == RkgStatusSuccess) {
            out = nonLinearFunction.ApplyToBox(basisBox);
        }
        return status;
    }
    return VisitBasisBox(implicitBox, [&](const Point3& corner, bool grows) {
        Box3AddPoint(out, function.ApplyToPoint(corner), grows);
    });
}

// Makers -----------------------------------------------------------------------

std::int32_t MakeRuledSurface(RkgCurve* first, RkgCurve* second, RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    if (first == nullptr || second == nullptr || first->GetDimension() != 3 || second->GetDimension() != 3) {
        return RkgStatusBadArgument;
    }
    out = new RkgRuledSurface(first, second);
    return RkgStatusSuccess;
}

std::int32_t MakeRuledSurface(RkgCurve* first, RkgCurve* second, RkgSurface*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgSurface>& held) { return MakeRuledSurface(first, second, held); });
}

std::int32_t MakeCylindricalSurface(RkgSurface* basis, double tolerance, RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    if (basis == nullptr || !std::isfinite(tolerance) || tolerance < 0.0) {
        return RkgStatusBadArgument;
    }
    out = new RkgCylindricalSurface(basis, tolerance);
    return RkgStatusSuccess;
}

std::int32_t MakeCylindricalSurface(RkgSurface* basis, double tolerance, RkgSurface*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgSurface>& held) { return MakeCylindricalSurface(basis, tolerance, held); });
}

std::int32_t MakeTransformedSurface(RkgSurface* basis, const RkgLinearFunction3d& function,
                                    RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    if (basis == nullptr || !IsFiniteFunction(function)) {
        return RkgStatusBadArgument;
    }
    out = new RkgTransformedSurface(basis, function);
    return RkgStatusSuccess;
}

std::int32_t MakeTransformedSurface(RkgSurface* basis, const RkgNonLinearFunction3d& function,
                                    RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    if (basis == nullptr || !function.IsFinite()) {
        return RkgStatusBadArgument;
    }
    out = new RkgTransformedSurface(basis, function);
    return RkgStatusSuccess;
}

std::int32_t MakeTransformedSurface(RkgSurface* basis, const RkgLinearFunction3d& function, RkgSurface*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgSurface>& held) { return MakeTransformedSurface(basis, function, held); });
}
