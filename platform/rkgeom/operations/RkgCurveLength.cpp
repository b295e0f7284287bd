// B-spline lengths. Within a knot span the speed is smooth, so a few
// Gauss-Kronrod rules per span reach the rounding floor where one rule across
// the knots would not. A plain (non-rational) B-spline's derivative is a
// polynomial on each span, also under an affine parameter map and an affine
// transformation: it is taken once per span from the curve's derivatives at
// the span's centre and the rules then cost a few products per node instead
// of an evaluation of the curve.

#include "rkgeom/operations/RkgCurveLength.h"

#include <cmath>
#include <typeinfo>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgBSplineCurveEvaluator.h"

namespace {

// Gauss-Kronrod 7-15 on [-1, 1]: the Kronrod nodes from the outermost in
// (the last is 0), their weights, and the Gauss weights of the odd ones.
constexpr double kKronrodNodes[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                                     0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                                     0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                                     0.207784955007898467600689403773245, 0.0};
constexpr double kKronrodWeights[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                       0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                       0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                       0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double kGaussWeights[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                     0.381830050505118944950369775488975, 0.417959183673469387755102040816327};
// Halvings of one piece before its estimate is taken as it stands.
constexpr int kLengthDepth = 40;

bool Accepted(double kronrod, double gauss, double relative, int depth) {
    return std::fabs(kronrod - gauss) <= relative * std::fabs(kronrod) || depth >= kLengthDepth;
}

// The speed integral over [a, b] by the curve's own evaluation, halved until
// Kronrod and Gauss agree. Adds each piece's share to out.
std::int32_t EvaluatedPieceLength(const RkgCurve& curve, double a, double b, double relative, int depth,
                                  double& out) {
    const double half = 0.5 * (b - a);
    const double centre = 0.5 * (a + b);
    double kronrod = 0.0;
    double gauss = 0.0;
    for (int i = 0; i < 8; ++i) {
        for (int side = 0; side < (i == 7 ? 1 : 2); ++side) {
            Point3 d[2];
            const double x = side == 0 ? kKronrodNodes[i] : -kKronrodNodes[i];
            const std::int32_t status = curve.Evaluate(centre + half * x, 1, nullptr, 1, d);
            if (status != RkgStatusSuccess) {
                return status;
            }
            const double speed = std::sqrt(Vector3Dot(d[1], d[1]));
            kronrod += kKronrodWeights[i] * speed;
            if (i % 2 == 1) {
                gauss += kGaussWeights[i / 2] * speed;
            }
        }
    }
    kronrod *= half;
    gauss *= half;
    if (Accepted(kronrod, gauss, relative, depth)) {
        out += kronrod;
        return RkgStatusSuccess;
    }
    const std::int32_t status = EvaluatedPieceLength(curve, a, centre, relative, depth + 1, out);
    return status != RkgStatusSuccess ? status : EvaluatedPieceLength(curve, centre, b, relative, depth + 1, out);
}

// The derivative of a span in x over [-1, 1], scaled so that its length is
// the integral of |value| over [-1, 1]: sum_k c[k] x^k, k < count.
struct SpeedPolynomial {
    palvex::detail::RawPoint c[palvex::detail::kMaxBSplineDegree];
    std::uint32_t count = 0;

    // The even and odd halves at y = x^2: value(x) = even + x odd.
    void Halves(double y, palvex::detail::RawPoint& even, palvex::detail::RawPoint& odd) const {
        even = palvex::detail::RawPoint{0.0, 0.0, 0.0};
        odd = palvex::detail::RawPoint{0.0, 0.0, 0.0};
        for (std::uint32_t k = count; k-- > 0;) {
            palvex::detail::RawPoint& into = k % 2 == 0 ? even : odd;
            into = palvex::detail::RawPoint{into.x * y + c[k].x, into.y * y + c[k].y, into.z * y + c[k].z};
        }
    }

    // The same polynomial on the half [centre - 0.5, centre + 0.5] of
    // [-1, 1] (centre = -0.5 or 0.5), again over [-1, 1].
    void HalfOf(double centre, SpeedPolynomial& out) const {
        out = *this;
        // Taylor shift to the centre, then x = 0.5 y (the extra 0.5 of dx).
        for (std::uint32_t i = 0; i + 1 < count; ++i) {
            for (std::uint32_t j = count - 1; j-- > i;) {
                out.c[j].x += centre * out.c[j + 1].x;
                out.c[j].y += centre * out.c[j + 1].y;
                out.c[j].z += centre * out.c[j + 1].z;
            }
        }
        double scale = 0.5;
        for (std::uint32_t k = 0; k < count; ++k) {
            out.c[k] = palvex::detail::RawPoint{out.c[k].x * scale, out.c[k].y * scale, out.c[k].z * scale};
            scale *= 0.5;
        }
    }
};

double Norm(const palvex::detail::RawPoint& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// The integral of |value| over [-1, 1], halved until Kronrod and Gauss agree.
void PolynomialLength(const SpeedPolynomial& speed, double relative, int depth, double& out) {
    palvex::detail::RawPoint even;
    palvex::detail::RawPoint odd;
    speed.Halves(0.0, even, odd);
    double kronrod = kKronrodWeights[7] * Norm(even);
    double gauss = kGaussWeights[3] * Norm(even);
    for (int i = 0; i < 7; ++i) {
        const double x = kKronrodNodes[i];
        speed.Halves(x * x, even, odd);
        const double pair =
            Norm(palvex::detail::RawPoint{even.x + x * odd.x, even.y + x * odd.y, even.z + x * odd.z}) +
            Norm(palvex::detail::RawPoint{even.x - x * odd.x, even.y - x * odd.y, even.z - x * odd.z});
        kronrod += kKronrodWeights[i] * pair;
        if (i % 2 == 1) {
            gauss += kGaussWeights[i / 2] * pair;
        }
    }
    if (Accepted(kronrod, gauss, relative, depth)) {
        out += kronrod;
        return;
    }
    SpeedPolynomial half;
    speed.HalfOf(-0.5, half);
    PolynomialLength(half, relative, depth + 1, out);
    speed.HalfOf(0.5, half);
    PolynomialLength(half, relative, depth + 1, out);
}

// The span's speed polynomial over the caller's [a, b] (inside one span):
// c[k] = C^(k+1)(centre) half^(k+1) / k!.
bool LoadSpeed(const RkgCurve& curve, std::uint32_t degree, double a, double b, SpeedPolynomial& out) {
    const double half = 0.5 * (b - a);
    Point3 d[palvex::detail::kMaxBSplineDegree + 1];
    if (curve.Evaluate(0.5 * (a + b), degree, nullptr, 1, d) != RkgStatusSuccess) {
        return false;
    }
    double factor = half;
    for (std::uint32_t k = 0; k < degree; ++k) {
        if (k > 0) {
            factor *= half / k;
        }
        out.c[k] = palvex::detail::RawPoint{d[k + 1].x * factor, d[k + 1].y * factor, d[k + 1].z * factor};
    }
    out.count = degree;
    return true;
}

}  // namespace

namespace palvex::detail {

std::int32_t BSplineLength(const RkgBSplineCurve& curve, const Interval& range, double relative, double& out) {
    const RkgParam1d& map = curve.GetParametrization();
    const RkgArray<double>& knots = curve.GetKnots();
    const std::uint32_t degree = curve.GetDegree();
    const std::uint32_t count = curve.GetControlPoints().size;
    // Only the class's own evaluation is known to be a polynomial per span.
    const bool polynomial = typeid(curve) == typeid(RkgBSplineCurve) && !curve.IsRational() && degree >= 1 &&
                            degree <= kMaxBSplineDegree && count > degree && knots.size == count + degree + 1;
    // Pieces beyond the knots' domain extend the outer spans (or wrap): the
    // curve's own evaluation answers those.
    const double domainLo = polynomial ? knots.data[degree] : 0.0;
    const double domainHi = polynomial ? knots.data[count] : 0.0;
    const double s0 = map.MapParameter(range.min);
    const double s1 = map.MapParameter(range.max);
    const double lo = std::fmin(s0, s1);
    const double hi = std::fmax(s0, s1);
    double from = lo;
    for (std::uint32_t k = 0; k <= knots.size; ++k) {
        const double to = k < knots.size ? knots.data[k] : hi;
        if (!(to > from) || (k < knots.size && to >= hi)) {
            continue;
        }
        const double ta = map.UnmapParameter(from);
        const double tb = map.UnmapParameter(to);
        const double a = std::fmin(ta, tb);
        const double b = std::fmax(ta, tb);
        SpeedPolynomial speed;
        if (polynomial && from >= domainLo && to <= domainHi && LoadSpeed(curve, degree, a, b, speed)) {
            PolynomialLength(speed, relative, 0, out);
        } else {
            const std::int32_t status = EvaluatedPieceLength(curve, a, b, relative, 0, out);
            if (status != RkgStatusSuccess) {
                return status;
            }
        }
        from = to;
    }
    return RkgStatusSuccess;
}

}  // namespace palvex::detail
