#include "serialization/compressed/curves/RkXKHermiteFit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/core/RkXKGeometryUtilities.h"

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr double kLengthTolerance = 5e-9;
// A winding curve's segment must follow its direction this closely.
constexpr double kWindingAngleDegrees = 10.0;
// From this version a closed curve starts from three points.
constexpr std::uint32_t kClosedStartVersion = 3098;

double Length(const Point3& v) { return std::sqrt(Vector3Dot(v, v)); }

double SpanOf(const RkgCurve& curve) {
    const Interval own = curve.GetInterval();
    return own.max < own.min ? 0.0 : own.max - own.min;
}

// The unit tangent and point of one end, moving inward where the
// derivative vanishes.
std::int32_t EndTangent(const RkgCurve& curve, double t, double sign, double span, double accept,
                        double evaluation, Point3& point, Point3& tangent) {
    double divisor = 1000.0;
    Point3 first;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Point3 d[2];
        if (curve.Evaluate(t, 1, &evaluation, 0, d) != 0) {
            return -1;
        }
        point = d[0];
        if (attempt == 0) {
            first = d[0];
        }
        Point3 unit = d[1];
        if (Vector3Normalize(unit) == 0) {
            if (attempt > 0 && Length(Vector3Difference(d[0], first)) > accept) {
                return -1;
            }
            tangent = unit;
            return 0;
        }
        if (attempt == 2) {
            break;
        }
        t += sign * span / divisor;
        divisor *= 10.0;
    }
    tangent = Point3(0, 0, 0);
    return 0;
}

// The unit direction, or (0, 0, 0) for a zero vector.
Point3 UnitOrZero(Point3 v) {
    Vector3Normalize(v);
    return v;
}

// The segment's cubic: the Bezier curve with control points pa, pa + ta / 3,
// pb - tb / 3, pb over [0, 1], the degree-3 B-spline of knots 0 and 1 (each
// four times). Evaluated in closed form: the fit asks it at every bisection.
class SegmentCubic {
public:
    SegmentCubic(const Point3& pa, const Point3& pb, const Point3& ta, const Point3& tb) noexcept
        : q{pa, Vector3Add(pa, Vector3Scale(ta, 1.0 / 3.0)), Vector3Difference(pb, Vector3Scale(tb, 1.0 / 3.0)), pb} {}

    // Point, first and second derivative at u.
    void Evaluate(double u, Point3 d[3]) const noexcept {
        const double v = 1.0 - u;
        d[0] = Combine(v * v * v, 3.0 * u * v * v, 3.0 * u * u * v, u * u * u);
        const Point3 e0 = Vector3Difference(q[1], q[0]);
        const Point3 e1 = Vector3Difference(q[2], q[1]);
        const Point3 e2 = Vector3Difference(q[3], q[2]);
        d[1] = Vector3Scale(Vector3Add(Vector3Add(Vector3Scale(e0, v * v), Vector3Scale(e1, 2.0 * u * v)),
                                       Vector3Scale(e2, u * u)),
                            3.0);
        d[2] = Vector3Scale(Vector3Add(Vector3Scale(Vector3Difference(e1, e0), v), Vector3Scale(Vector3Difference(e2, e1), u)),
                            6.0);
    }

    // Newton on C'(u).(C(u) - p) from the guess, as RKGEOM's projection from
    // a guess runs: found when a step falls below 1e-14 inside [0, 1],
    // not found when the iterate leaves it or stalls.
    bool ProjectFromGuess(const Point3& point, double guess, double& foot) const noexcept {
        constexpr int kIterations = 60;
        constexpr double kRangeTolerance = 1e-12 * 2.0;
        double u = guess;
        for (int iteration = 0; iteration < kIterations; ++iteration) {
            if (!(u >= -kRangeTolerance && u <= 1.0 + kRangeTolerance)) {
                return false;
            }
            Point3 d[3];
            Evaluate(u, d);
            const Point3 r = Vector3Difference(d[0], point);
            const double slope = Vector3Dot(d[2], r) + Vector3Dot(d[1], d[1]);
            if (!(std::fabs(slope) > 0.0)) {
                return false;
            }
            const double step = Vector3Dot(d[1], r) / slope;
            u -= step;
            if (std::fabs(step) <= 1e-14 * (1.0 + std::fabs(u))) {
                if (!(u >= -kRangeTolerance && u <= 1.0 + kRangeTolerance)) {
                    return false;
                }
                foot = std::clamp(u, 0.0, 1.0);
                return true;
            }
        }
        return false;
    }

private:
    Point3 Combine(double b0, double b1, double b2, double b3) const noexcept {
        return Vector3Add(Vector3Add(Vector3Scale(q[0], b0), Vector3Scale(q[1], b1)),
                          Vector3Add(Vector3Scale(q[2], b2), Vector3Scale(q[3], b3)));
    }

    Point3 q[4];
};

}  // namespace

std::int32_t IsWindingCurve(const RkgCurve& curve, std::uint8_t& winding) {
    winding = 0;
    if (curve.IsOfType(RkgTypeWindingCurve) || curve.IsOfType(RkgTypeCurveOnSurface)) {
        winding = 1;
        return 0;
    }
    if (curve.GetType() != RkgTypeBSplineCurve) {
        return 0;
    }
    const RkgArray<Point3>& poles = static_cast<const RkgBSplineCurve&>(curve).GetControlPoints();
    double turn = 0.0;
    Point3 previous;
    bool havePrevious = false;
    for (std::uint32_t i = 1; i < poles.size; ++i) {
        Point3 edge = Vector3Difference(poles.data[i], poles.data[i - 1]);
        if (Vector3Normalize(edge) != 0) {
            continue;
        }
        double angle = 0.0;
        if (havePrevious && Vector3Angle(previous, edge, angle) == 0) {
            turn += angle;
        }
        previous = edge;
        havePrevious = true;
    }
    winding = turn > 2.0 * std::numbers::pi ? 1 : 0;
    return 0;
}

std::int32_t ScaleListedTangents(std::uint8_t reverse, RkgArray<Point3>& points, RkgArray<Point3>& tangents) {
    if (reverse != 0) {
        ReversePointRange(points, 0, points.size);
        ReversePointRange(tangents, 0, tangents.size);
    }
    const std::uint32_t n = points.size < tangents.size ? points.size : tangents.size;
    for (std::uint32_t i = 0; i < n && n >= 2; ++i) {
        const std::uint32_t j = i + 1 < n ? i + 1 : i;
        double chord = Length(Vector3Difference(points.data[j], points.data[j - 1]));
        if (reverse != 0) {
            chord = -chord;
        }
        tangents.data[i] = Vector3Scale(tangents.data[i], chord);
    }
    return 0;
}

namespace {

// The chain while it is refined: nodes linked in order, so that a split
// inserts its middle node in constant time where the arrays would move
// every later element. A node stands for the same array position as the
// array form's index would, shifted by every insertion before it.
struct ChainNode {
    Point3 point;
    Point3 tangent;
    std::uint32_t previous;
    std::uint32_t next;
};

class HermiteChain {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // `before` counts the array elements ahead of the chain (they count
    // towards the node limit).
    explicit HermiteChain(std::uint32_t before) noexcept : before(before) {}

    std::uint32_t Append(const Point3& point, const Point3& tangent) {
        const auto index = static_cast<std::uint32_t>(nodes.size());
        nodes.push_back({point, tangent, last, kNone});
        if (last != kNone) {
            nodes[last].next = index;
        } else {
            first = index;
        }
        last = index;
        return index;
    }
    // A new node between `end` and the node before it.
    std::uint32_t InsertBefore(std::uint32_t end, const Point3& point, const Point3& tangent) {
        const auto index = static_cast<std::uint32_t>(nodes.size());
        const std::uint32_t start = nodes[end].previous;
        nodes.push_back({point, tangent, start, end});
        nodes[end].previous = index;
        if (start != kNone) {
            nodes[start].next = index;
        } else {
            first = index;
        }
        return index;
    }
    ChainNode& operator[](std::uint32_t index) { return nodes[index]; }
    std::uint32_t Size() const noexcept { return before + static_cast<std::uint32_t>(nodes.size()); }
    // Appends the nodes in chain order.
    void CopyTo(RkgArray<Point3>& points, RkgArray<Point3>& tangents) const {
        for (std::uint32_t i = first; i != kNone; i = nodes[i].next) {
            points.Append(nodes[i].point);
            tangents.Append(nodes[i].tangent);
        }
    }

private:
    std::uint32_t before;
    std::vector<ChainNode> nodes;
    std::uint32_t first = kNone;
    std::uint32_t last = kNone;
};

// The segment [ta, tb] whose end point is node `end` of the chain.
std::int32_t RefineChainSegment(HermiteChain& chain, std::uint32_t end, double ta, double tb, const Point3& pa,
                                const Point3& pb, const Point3& ta3, const Point3& tb3, const RkgCurve& curve,
                                double accept, double evaluation, std::uint8_t winding) {
    double shortest = accept;
    if (curve.IsOfType(RkgTypeSpineCurve) || curve.IsOfType(RkgTypeBoundaryCurve)) {
        shortest = SpanOf(curve) / 100.0;
    }
    if (Length(ta3) < shortest || Length(tb3) < shortest) {
        double length = 0.0;
        if (curve.GetLength(Interval(ta, tb), &kLengthTolerance, length) == 0 && length < accept) {
            return 0;
        }
    }
    if (tb - ta < 1e-12) {
        return 0;
    }
    // The cubic tested is the one the reader rebuilds: both end directions
    // at a third of the segment's own chord. The chain's tangents carry
    // other chords, which only the directions of the record survive.
    const double chord = Length(Vector3Difference(pb, pa));
    const SegmentCubic cubic(pa, pb, Vector3Scale(UnitOrZero(ta3), chord), Vector3Scale(UnitOrZero(tb3), chord));
    const double tm = (ta + tb) / 2.0;
    Point3 cm[2];
    if (curve.Evaluate(tm, 1, &evaluation, 0, cm) != 0) {
        return -1;
    }
    const double squared = accept * accept;
    // The test at a share of the segment: the curve's point there projected
    // on the cubic from the same share. A projection that finds no foot
    // fails the test: the segment is split.
    const auto passesAt = [&](double share, const Point3 c[2]) {
        bool passes = false;
        double foot = share;
        if (cubic.ProjectFromGuess(c[0], share, foot)) {
            Point3 bp[3];
            cubic.Evaluate(foot, bp);
            passes = Point3SquaredDistance(bp[0], c[0]) <= squared;
            double angle = 0.0;
            if (passes && winding != 0 && Vector3Angle(bp[1], c[1], angle) == 0 &&
                angle * kDegrees > kWindingAngleDegrees) {
                passes = false;
            }
        }
        return passes || Point3SquaredDistance(c[0], pa) <= squared || Point3SquaredDistance(c[0], pb) <= squared;
    };
    // The middle, then the quarters: a cubic that crosses the curve near
    // its middle can still leave it by more than A between.
    bool passes = passesAt(0.5, cm);
    for (const double share : {0.25, 0.75}) {
        Point3 cq[2];
        if (!passes) {
            break;
        }
        if (curve.Evaluate(ta + share * (tb - ta), 1, &evaluation, 0, cq) != 0) {
            return -1;
        }
        passes = passesAt(share, cq);
    }
    if (passes) {
        return 0;
    }
    const std::uint32_t start = chain[end].previous;
    if (chain.Size() >= kXKHermiteNodeLimit || start == HermiteChain::kNone) {
        return -1;
    }
    const Point3 pm = cm[0];
    const double la = Length(Vector3Difference(pm, pa));
    const double lb = Length(Vector3Difference(pb, pm));
    Point3 ua = ta3;
    Point3 um3 = cm[1];
    Point3 ub = tb3;
    if (Vector3Normalize(ua) != 0 || Vector3Normalize(um3) != 0 || Vector3Normalize(ub) != 0) {
        return -1;
    }
    const Point3 taNew = Vector3Scale(ua, la);
    const Point3 tm3 = Vector3Scale(um3, lb);
    const Point3 tbNew = Vector3Scale(ub, lb);
    chain[start].tangent = taNew;
    chain[end].tangent = tbNew;
    const std::uint32_t middle = chain.InsertBefore(end, pm, tm3);
    // The right half first, as the array form must to keep its indices.
    if (RefineChainSegment(chain, end, tm, tb, pm, pb, tm3, tbNew, curve, accept, evaluation, winding) != 0) {
        return -1;
    }
    return RefineChainSegment(chain, middle, ta, tm, pa, pm, taNew, tm3, curve, accept, evaluation, winding);
}

}  // namespace

std::int32_t RefineHermiteSegment(std::uint32_t index, double ta, double tb, const Point3& pa, const Point3& pb,
                                  const Point3& ta3, const Point3& tb3, const RkgCurve& curve, double accept,
                                  double evaluation, std::uint8_t winding, RkgArray<Point3>& points,
                                  RkgArray<Point3>& tangents) {
    if (index == 0 || index >= points.size || points.size != tangents.size) {
        return -1;
    }
    HermiteChain chain(0);
    for (std::uint32_t i = 0; i < points.size; ++i) {
        chain.Append(points.data[i], tangents.data[i]);
    }
    const Point3 a = pa, b = pb, ua = ta3, ub = tb3;
    const std::int32_t status = RefineChainSegment(chain, index, ta, tb, a, b, ua, ub, curve, accept, evaluation,
                                                   winding);
    points.Clear();
    tangents.Clear();
    chain.CopyTo(points, tangents);
    return status;
}

std::int32_t FitHermitePoints(const RkgCurve& curve, std::uint8_t reverse, const double* accept,
                              const double* evaluation, RkgArray<Point3>& points, RkgArray<Point3>& tangents,
                              const Interval* interval) {
    if (accept == nullptr || evaluation == nullptr) {
        return -1;
    }
    const double a = *accept;
    const double e = *evaluation;
    const Interval range = interval != nullptr ? *interval : curve.GetInterval();
    const double t0 = range.min;
    const double t1 = range.max;
    if (curve.IsOfType(RkgTypeSpineCurve)) {
        if (curve.ListPointsAndTangents(range, points, tangents) != 0) {
            return -1;
        }
        return ScaleListedTangents(reverse, points, tangents);
    }
    const double span = SpanOf(curve);
    Point3 p0, p1, u0, u1;
    if (EndTangent(curve, t0, 1.0, span, a, e, p0, u0) != 0 || EndTangent(curve, t1, -1.0, span, a, e, p1, u1) != 0) {
        return -1;
    }
    const double chord = Length(Vector3Difference(p1, p0));
    std::uint8_t winding = 0;
    IsWindingCurve(curve, winding);
    const std::uint32_t first = points.size;
    HermiteChain chain(first);
    std::int32_t status = 0;
    if (GetXKWriteVersion() < kClosedStartVersion || chord >= a) {
        const Point3 t0v = Vector3Scale(u0, chord);
        const Point3 t1v = Vector3Scale(u1, chord);
        chain.Append(p0, t0v);
        const std::uint32_t end = chain.Append(p1, t1v);
        status = RefineChainSegment(chain, end, t0, t1, p0, p1, t0v, t1v, curve, a, e, winding);
    } else {
        // A closed or nearly closed curve: from its middle too.
        const double tm = t0 / 2.0 + t1 / 2.0;
        Point3 dm[2];
        if (curve.Evaluate(tm, 1, &e, 0, dm) != 0) {
            return -1;
        }
        const double left = Length(Vector3Difference(dm[0], p0));
        const double right = Length(Vector3Difference(p1, dm[0]));
        const Point3 t0v = Vector3Scale(u0, left);
        const Point3 tmv = Vector3Scale(UnitOrZero(dm[1]), left);
        const Point3 t1v = Vector3Scale(u1, right);
        const Point3 pm = dm[0];
        chain.Append(p0, t0v);
        const std::uint32_t middle = chain.Append(pm, tmv);
        const std::uint32_t end = chain.Append(p1, t1v);
        status = RefineChainSegment(chain, middle, t0, tm, p0, pm, t0v, tmv, curve, a, e, winding);
        if (status == 0) {
            status = RefineChainSegment(chain, end, tm, t1, pm, p1, tmv, t1v, curve, a, e, winding);
        }
    }
    // A failed fit leaves its partial chain, as the array form would.
    chain.CopyTo(points, tangents);
    if (status != 0) {
        return -1;
    }
    if (reverse != 0) {
        ReversePointRange(points, first, points.size);
        ReversePointRange(tangents, first, tangents.size);
        for (std::uint32_t i = first; i < tangents.size; ++i) {
            tangents.data[i] = Vector3Negate(tangents.data[i]);
        }
    }
    return 0;
}
