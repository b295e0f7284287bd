#include "rkgeom/operations/RkgExactSurfaceConversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/occt/RkgOcctBridge.h"

namespace {

constexpr double kRelative = 1e-12;

double Size(const Point3& p) {
    return 1.0 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z);
}

// Where each caller direction lands in a kind's implicit pair:
// implicit[slot[d]] = a[d] caller[d] + b[d], direction 0 being u.
struct AffineParam {
    std::uint8_t slot[2];
    double a[2];
    double b[2];
};

AffineParam FromParam2d(const RkgParam2d& param) {
    const bool swapped = param.IsUVSwapped();
    const RkgParam1d& u = param.GetUParametrization();
    const RkgParam1d& v = param.GetVParametrization();
    return AffineParam{{static_cast<std::uint8_t>(swapped ? 1 : 0), static_cast<std::uint8_t>(swapped ? 0 : 1)},
                       {u.GetCoefficient(), v.GetCoefficient()},
                       {u.GetOffset(), v.GetOffset()}};
}

// First the outer map (the caller's parameters to the inner surface's),
// then the inner one.
AffineParam Compose(const AffineParam& outer, const AffineParam& inner) {
    AffineParam composed{};
    for (int d = 0; d < 2; ++d) {
        const std::uint8_t k = outer.slot[d];
        composed.slot[d] = inner.slot[k];
        composed.a[d] = inner.a[k] * outer.a[d];
        composed.b[d] = inner.a[k] * outer.b[d] + inner.b[k];
    }
    return composed;
}

// The implicit box that the caller's box maps onto.
Box2 ImplicitBox(const AffineParam& map, const Box2& box) {
    double lo[2];
    double hi[2];
    const double callerLo[2] = {box.min.x, box.min.y};
    const double callerHi[2] = {box.max.x, box.max.y};
    for (int d = 0; d < 2; ++d) {
        const double s0 = map.a[d] * callerLo[d] + map.b[d];
        const double s1 = map.a[d] * callerHi[d] + map.b[d];
        lo[map.slot[d]] = std::min(s0, s1);
        hi[map.slot[d]] = std::max(s0, s1);
    }
    return Box2(Point2(lo[0], lo[1]), Point2(hi[0], hi[1]));
}

// The target evaluates the implicit form over the implicit box, its first
// parameter being the implicit pair's `slot[0]`; afterwards it evaluates
// it at map(caller) over the caller's box.
std::int32_t AdoptParametrization(RkgSurface& target, const AffineParam& map, bool swapFirst, const Box2& box) {
    std::int32_t status = swapFirst && map.slot[0] == 1 ? target.SwapUV() : RkgStatusSuccess;
    for (int d = 0; d < 2 && status == RkgStatusSuccess; ++d) {
        if (map.a[d] < 0.0) {
            status = target.Reverse(d == 0 ? 1 : 0);
        }
    }
    return status == RkgStatusSuccess ? target.SetParameterDomain(box) : status;
}

// The placement of a rigid transformation (null: none).
bool RigidFrame(const RkgTransformation* transformation, RkgAxis2Placement& out) {
    out = RkgAxis2Placement();
    if (transformation == nullptr) {
        return true;
    }
    if (!transformation->IsSimilarity() || std::fabs(transformation->GetLengthFactor() - 1.0) > kRelative) {
        return false;
    }
    double m[9];
    Point3 shift;
    transformation->GetAffine(m, shift);
    out.SetFrame(shift, Point3(m[0], m[3], m[6]), Point3(m[1], m[4], m[7]), Point3(m[2], m[5], m[8]));
    return true;
}

// Whether the two surfaces agree on a grid over the box.
bool SameOnGrid(const RkgSurface& a, const RkgSurface& b, const Box2& box) {
    constexpr int kSteps = 4;
    for (int i = 0; i <= kSteps; ++i) {
        for (int j = 0; j <= kSteps; ++j) {
            // Off-centre fractions keep away from poles and seams.
            const double fu = (i + 0.37) / (kSteps + 1.0);
            const double fv = (j + 0.61) / (kSteps + 1.0);
            const Point2 uv(box.min.x + fu * (box.max.x - box.min.x), box.min.y + fv * (box.max.y - box.min.y));
            Point3 p;
            Point3 q;
            if (a.Evaluate(uv, 0, nullptr, 1, &p) != RkgStatusSuccess ||
                b.Evaluate(uv, 0, nullptr, 1, &q) != RkgStatusSuccess || Point3Distance(p, q) > 1e-10 * Size(q)) {
                return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Offsets

// The kind at distance d (signed, along the kind's outward side) from the
// basis, in the kind's own frame with the makers' parameters.
std::int32_t OffsetKind(const RkgSurface& basis, double d, RkgCountedPtr<RkgSurface>& out) {
    const RkgAxis2Placement world;
    switch (basis.GetType()) {
        case RkgTypePlane: {
            RkgAxis2Placement raised;
            raised.SetFrame(Point3(0, 0, d), world.GetXDirection(), world.GetYDirection(), world.GetZDirection());
            return MakePlane(raised, out);
        }
        case RkgTypeCylinder:
            return MakeCylinder(world, static_cast<const RkgCylinder&>(basis).GetRadius() + d, out);
        case RkgTypeCone: {
            // The outward normal (cos a, -sin a) across the generating line:
            // the same angle, the radius and the origin moved.
            double radius = 0.0;
            double angle = 0.0;
            static_cast<const RkgCone&>(basis).GetDefinition(radius, angle);
            RkgAxis2Placement moved;
            moved.SetFrame(Point3(0, 0, -d * std::sin(angle)), world.GetXDirection(), world.GetYDirection(),
                           world.GetZDirection());
            return MakeCone(moved, radius + d * std::cos(angle), angle * 180.0 / std::numbers::pi, out);
        }
        case RkgTypeSphere:
            return MakeSphere(world, static_cast<const RkgSphere&>(basis).GetRadius() + d, out);
        case RkgTypeTorus: {
            const RkgTorus& torus = static_cast<const RkgTorus&>(basis);
            return MakeTorus(world, torus.GetMajorRadius(), torus.GetMinorRadius() + d, out);
        }
        default:
            return RkgStatusNotOffered;
    }
}

// Gives a fresh kind (makers' parameters, positive maps) the identity map
// over the implicit box.
std::int32_t ParametrizeImplicitly(RkgParamSurface& kind, const Box2& implicitBox) {
    const RkgParam1d& u = kind.GetUParametrization();
    const RkgParam1d& v = kind.GetVParametrization();
    const Box2 callerBox(Point2(u.UnmapParameter(implicitBox.min.x), v.UnmapParameter(implicitBox.min.y)),
                         Point2(u.UnmapParameter(implicitBox.max.x), v.UnmapParameter(implicitBox.max.y)));
    const std::int32_t status = kind.SetDomain(callerBox);
    return status == RkgStatusSuccess ? kind.SetParameterDomain(implicitBox) : status;
}

// The offset as its own kind, placed and parametrised as the offset is.
std::int32_t OffsetAsKind(const RkgOffsetSurface& offset, const RkgParamSurface& basis, double d,
                          RkgCountedPtr<RkgSurface>& out) {
    RkgAxis2Placement basisFrame;
    RkgAxis2Placement offsetFrame;
    if (!RigidFrame(basis.GetTransformationData(), basisFrame) ||
        !RigidFrame(offset.GetTransformationData(), offsetFrame)) {
        return RkgStatusNotOffered;
    }
    std::int32_t status = OffsetKind(basis, d, out);
    if (status != RkgStatusSuccess) {
        return status;
    }
    RkgParamSurface& kind = static_cast<RkgParamSurface&>(*out);
    const AffineParam map = Compose(FromParam2d(offset.GetParametrization()), FromParam2d(basis.GetParametrization()));
    const Box2 domain = offset.GetDomain();
    status = ParametrizeImplicitly(kind, ImplicitBox(map, domain));
    if (status == RkgStatusSuccess) {
        status = AdoptParametrization(kind, map, true, domain);
    }
    if (status == RkgStatusSuccess) {
        status = kind.Transform(basisFrame, nullptr);
    }
    if (status == RkgStatusSuccess) {
        status = kind.Transform(offsetFrame, nullptr);
    }
    return status;
}

std::int32_t OffsetBSpline(const RkgOffsetSurface& offset, const Box2& box,
                           const RkgApproximationParameters& parameters, RkgCountedPtr<RkgSurface>& out,
                           double& estimate) {
    const RkgSurface* basis = offset.GetBasisSurface();
    if (basis == nullptr || !basis->IsOfType(RkgTypeParamSurface)) {
        return RkgStatusNotOffered;
    }
    // Only planes keep their parameters in an exact B-spline.
    if (parameters.keepParameters != 0 && basis->GetType() != RkgTypePlane) {
        return RkgStatusNotOffered;
    }
    // The basis's normal points outward or inward depending on its
    // orientation: the side that reproduces the offset is the one.
    for (const double side : {1.0, -1.0}) {
        RkgCountedPtr<RkgSurface> kind;
        if (OffsetAsKind(offset, static_cast<const RkgParamSurface&>(*basis), side * offset.GetDistance(), kind) !=
                RkgStatusSuccess ||
            !SameOnGrid(*kind, offset, box)) {
            continue;
        }
        return kind->ConvertToBSpline(&box, parameters, &estimate, out);
    }
    return RkgStatusNotOffered;
}

// ---------------------------------------------------------------------------
// Ruled surfaces

// A B-spline curve's net in homogeneous form (x w, y w, z w, w).
struct HomogeneousNet {
    std::vector<std::array<double, 4>> points;
    std::vector<double> knots;
    std::uint32_t degree = 0;
    bool rational = false;
};

HomogeneousNet ReadNet(const RkgCurve& curve) {
    const RkgBSplineCurve& bspline = static_cast<const RkgBSplineCurve&>(curve);
    HomogeneousNet net;
    RkgArray<Point3> points;
    RkgArray<double> weights;
    RkgArray<double> distinct;
    RkgArray<std::uint32_t> multiplicities;
    bspline.GetDefinition(points, weights, distinct, multiplicities, &net.degree, nullptr, nullptr);
    net.rational = weights.size != 0;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        const double w = net.rational ? weights.data[i] : 1.0;
        const Point3& p = points.data[i];
        net.points.push_back({p.x * w, p.y * w, p.z * w, w});
    }
    const RkgArray<double>& knots = bspline.GetKnots();
    net.knots.assign(knots.data, knots.data + knots.size);
    return net;
}

bool IsClamped(const HomogeneousNet& net) {
    const std::size_t p = net.degree;
    const std::size_t n = net.knots.size();
    if (n != net.points.size() + p + 1) {
        return false;
    }
    for (std::size_t k = 1; k <= p; ++k) {
        if (net.knots[k] != net.knots[0] || net.knots[n - 1 - k] != net.knots[n - 1]) {
            return false;
        }
    }
    return true;
}

// Inserts t once (Boehm) strictly inside the knot range.
void InsertKnot(HomogeneousNet& net, double t) {
    const std::size_t p = net.degree;
    const std::vector<double>& u = net.knots;
    std::size_t span = p;
    while (span + 1 < net.points.size() && u[span + 1] <= t) {
        ++span;
    }
    std::vector<std::array<double, 4>> next(net.points.size() + 1);
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (i + p <= span) {
            next[i] = net.points[i];
        } else if (i > span) {
            next[i] = net.points[i - 1];
        } else {
            const double alpha = (t - u[i]) / (u[i + p] - u[i]);
            for (int c = 0; c < 4; ++c) {
                next[i][c] = alpha * net.points[i][c] + (1.0 - alpha) * net.points[i - 1][c];
            }
        }
    }
    net.points.swap(next);
    net.knots.insert(net.knots.begin() + static_cast<std::ptrdiff_t>(span + 1), t);
}

// The knots run over the range instead (the ends exactly on it).
void MapKnots(HomogeneousNet& net, const Interval& range) {
    const double lo = net.knots.front();
    const double hi = net.knots.back();
    const double k = (range.max - range.min) / (hi - lo);
    for (double& knot : net.knots) {
        knot = knot == lo ? range.min : knot == hi ? range.max : range.min + (knot - lo) * k;
    }
}

// Knots of the second net within the tolerance of one of the first take
// its value, so that rounding in the mapped knots merges nothing twice.
void SnapKnots(const HomogeneousNet& reference, HomogeneousNet& net, double tolerance) {
    for (double& knot : net.knots) {
        for (const double r : reference.knots) {
            if (std::fabs(knot - r) <= tolerance) {
                knot = r;
                break;
            }
        }
    }
}

std::size_t CountOf(const std::vector<double>& knots, double value) {
    return static_cast<std::size_t>(std::count(knots.begin(), knots.end(), value));
}

// Inserts into each net the knots the other has more often.
void MergeKnots(HomogeneousNet& a, HomogeneousNet& b) {
    const std::vector<double> ka = a.knots;
    const std::vector<double> kb = b.knots;
    for (const double t : kb) {
        while (CountOf(a.knots, t) < CountOf(kb, t)) {
            InsertKnot(a, t);
        }
    }
    for (const double t : ka) {
        while (CountOf(b.knots, t) < CountOf(ka, t)) {
            InsertKnot(b, t);
        }
    }
}

// Whether the two nets carry one weight function (equal weights up to a
// common factor): only then is the linear blend of the two curves the
// blend of their nets.
bool SameWeights(const HomogeneousNet& a, HomogeneousNet& b) {
    if (!a.rational && !b.rational) {
        return true;
    }
    const double factor = b.points[0][3] / a.points[0][3];
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        if (std::fabs(b.points[i][3] - factor * a.points[i][3]) > 1e-14 * factor * a.points[i][3]) {
            return false;
        }
    }
    // Rescaled to the first's weights, the second curve is unchanged.
    for (std::array<double, 4>& point : b.points) {
        for (double& c : point) {
            c /= factor;
        }
    }
    return true;
}

// Conics whose rational arcs reparametrise the same way: one arc family and
// the same implicit span over the matched ranges.
bool SameArcs(const RkgCurve& first, const Interval& range1, const RkgCurve& second, const Interval& range2) {
    auto family = [](const RkgCurve& c) {
        const std::uint32_t type = c.GetType();
        return type == RkgTypeCircle || type == RkgTypeEllipse ? 1 : type == RkgTypeHyperbola ? 2 : 0;
    };
    if (family(first) == 0 || family(first) != family(second)) {
        return false;
    }
    const double span1 = std::fabs(first.GetParametrization().GetCoefficient() * (range1.max - range1.min));
    const double span2 = std::fabs(second.GetParametrization().GetCoefficient() * (range2.max - range2.min));
    return std::fabs(span1 - span2) <= kRelative * span1;
}

// The two curves' B-splines over the matched ranges, of one degree, or
// 9006.
std::int32_t MatchedCurves(const RkgCurve& first, const Interval& range1, const RkgCurve& second,
                           const Interval& range2, bool keepParameters, RkgCountedPtr<RkgCurve>& b1,
                           RkgCountedPtr<RkgCurve>& b2) {
    using palvex::detail::ExactCurveBSpline;
    std::int32_t status = ExactCurveBSpline(first, range1, true, b1);
    if (status == RkgStatusSuccess) {
        status = ExactCurveBSpline(second, range2, true, b2);
    }
    if (status != RkgStatusSuccess && !keepParameters && SameArcs(first, range1, second, range2)) {
        status = ExactCurveBSpline(first, range1, false, b1);
        if (status == RkgStatusSuccess) {
            status = ExactCurveBSpline(second, range2, false, b2);
        }
    }
    if (status != RkgStatusSuccess) {
        return RkgStatusNotOffered;
    }
    const std::uint32_t degree = std::max(static_cast<const RkgBSplineCurve&>(*b1).GetDegree(),
                                          static_cast<const RkgBSplineCurve&>(*b2).GetDegree());
    for (RkgCountedPtr<RkgCurve>* curve : {&b1, &b2}) {
        if (static_cast<const RkgBSplineCurve&>(**curve).GetDegree() < degree) {
            RkgCountedPtr<RkgCurve> raised;
            status = palvex::detail::OcctRaiseDegree(**curve, degree, raised);
            if (status != RkgStatusSuccess) {
                return RkgStatusNotOffered;
            }
            *curve = raised;
        }
    }
    return RkgStatusSuccess;
}

std::int32_t RuledBSpline(const RkgRuledSurface& ruled, const Box2& box, const RkgApproximationParameters& parameters,
                          RkgCountedPtr<RkgSurface>& out) {
    const RkgTransformation* own = ruled.GetTransformationData();
    RkgCountedPtr<RkgCurve> first;
    RkgCountedPtr<RkgCurve> second;
    if ((own != nullptr && own->IsHomogeneous()) || ruled.GetDefinition(first, second) != RkgStatusSuccess) {
        return RkgStatusNotOffered;
    }
    const Interval whole1 = first->GetInterval();
    const Interval whole2 = second->GetInterval();
    if (!(whole1.max > whole1.min)) {
        return RkgStatusNotOffered;
    }
    // The second curve runs over its interval as the first over its own.
    const double k = (whole2.max - whole2.min) / (whole1.max - whole1.min);
    const AffineParam map = FromParam2d(ruled.GetParametrization());
    const Box2 implicit = ImplicitBox(map, box);
    const Interval range1(implicit.min.x, implicit.max.x);
    const Interval range2(whole2.min + (range1.min - whole1.min) * k, whole2.min + (range1.max - whole1.min) * k);
    RkgCountedPtr<RkgCurve> b1;
    RkgCountedPtr<RkgCurve> b2;
    if (MatchedCurves(*first, range1, *second, range2, parameters.keepParameters != 0, b1, b2) != RkgStatusSuccess) {
        return RkgStatusNotOffered;
    }
    HomogeneousNet n1 = ReadNet(*b1);
    HomogeneousNet n2 = ReadNet(*b2);
    if (!IsClamped(n1) || !IsClamped(n2)) {
        return RkgStatusNotOffered;
    }
    // Both run in the first curve's parameter.
    MapKnots(n1, range1);
    MapKnots(n2, range1);
    SnapKnots(n1, n2, kRelative * (1.0 + std::fabs(range1.min) + std::fabs(range1.max)));
    MergeKnots(n1, n2);
    if (n1.points.size() != n2.points.size() || !SameWeights(n1, n2)) {
        return RkgStatusNotOffered;
    }
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Point3 shift;
    if (own != nullptr) {
        own->GetAffine(m, shift);
    }
    // Rows along the curves at the two ends of the rulings; with caller u on
    // the rulings the net is laid out the other way round.
    const bool rulingsFirst = map.slot[0] == 1;
    const std::size_t count = n1.points.size();
    const double heights[2] = {implicit.min.y, implicit.max.y};
    RkgArray<Point3> net(static_cast<std::uint32_t>(2 * count));
    RkgArray<double> weights(static_cast<std::uint32_t>(2 * count));
    for (std::size_t i = 0; i < count; ++i) {
        const double w = n1.points[i][3];
        const Point3 p1(n1.points[i][0] / w, n1.points[i][1] / w, n1.points[i][2] / w);
        const Point3 p2(n2.points[i][0] / w, n2.points[i][1] / w, n2.points[i][2] / w);
        for (std::size_t j = 0; j < 2; ++j) {
            const Point3 local = Vector3Add(Vector3Scale(p1, 1.0 - heights[j]), Vector3Scale(p2, heights[j]));
            const std::size_t index = rulingsFirst ? j * count + i : i * 2 + j;
            net.data[index] = Vector3Add(AffineApply(m, local), shift);
            weights.data[index] = w;
        }
    }
    RkgArray<double> full(static_cast<std::uint32_t>(n1.knots.size()), n1.knots.data());
    RkgArray<double> alongKnots;
    RkgArray<std::uint32_t> alongMultiplicities;
    palvex::detail::SplitKnots(full, alongKnots, alongMultiplicities);
    RkgArray<double> acrossKnots;
    acrossKnots.Append(heights[0]);
    acrossKnots.Append(heights[1]);
    RkgArray<std::uint32_t> acrossMultiplicities;
    acrossMultiplicities.Append(2);
    acrossMultiplicities.Append(2);
    const bool rational = n1.rational || n2.rational;
    const std::int32_t status =
        rulingsFirst ? MakeBSplineSurface(net, rational ? &weights : nullptr, acrossKnots, alongKnots,
                                          acrossMultiplicities, alongMultiplicities, 1, n1.degree, 0, 0, out)
                     : MakeBSplineSurface(net, rational ? &weights : nullptr, alongKnots, acrossKnots,
                                          alongMultiplicities, acrossMultiplicities, n1.degree, 1, 0, 0, out);
    return status == RkgStatusSuccess ? AdoptParametrization(*out, map, false, box) : status;
}

}  // namespace

namespace palvex::detail {

std::int32_t ExactBuiltSurfaceBSpline(const RkgSurface& surface, const Box2& box,
                                      const RkgApproximationParameters& parameters, RkgCountedPtr<RkgSurface>& out,
                                      double& estimate) {
    out = nullptr;
    estimate = 0.0;
    std::int32_t status = RkgStatusNotOffered;
    if (surface.GetType() == RkgTypeOffsetSurface) {
        status = OffsetBSpline(static_cast<const RkgOffsetSurface&>(surface), box, parameters, out, estimate);
    } else if (surface.GetType() == RkgTypeRuledSurface) {
        status = RuledBSpline(static_cast<const RkgRuledSurface&>(surface), box, parameters, out);
    }
    if (status != RkgStatusSuccess) {
        out = nullptr;
    }
    return status;
}

}  // namespace palvex::detail
