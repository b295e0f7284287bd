/*
 * Evaluates ellipses, circles, parabolas and hyperbolas in their own plane z = 0 and finds their
 * bounding boxes and the feet of a point on them. The base curve supplies the placement and the
 * map from the outer parameter to the implicit s used in the formulas. Feet are the zeros of
 * C'(s).(C(s) - p), found directly for circle and parabola and by bracketing for ellipse and
 * hyperbola. Boxes go through one shared routine, to which each kind supplies only the s where a
 * coordinate can turn.
 */
#include "rkgeom/curves/RkgConic.h"

#include <cmath>
#include <numbers>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgSinCos.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Infinity passes r > 0, hence the separate test; NaN fails both.
bool ValidRadius(double r) { return std::isfinite(r) && r > 0.0; }

// Roots of f on [lo, hi] where it changes sign between grid cells, refined by
// bisection to the last bit.
template <class F>
void BracketRoots(F f, double lo, double hi, std::uint32_t cells, std::uint32_t capacity, double* roots,
                  std::uint32_t& count) {
    // The cells must be narrow enough to part neighbouring roots: two in one cell leave its ends
    // with equal signs, and neither is seen.
    count = 0;
    const double width = (hi - lo) / cells;
    double left = lo;
    double fLeft = f(left);
    for (std::uint32_t i = 1; i <= cells && count < capacity; ++i) {
        // The last cell ends exactly at hi, which lo + cells * width might miss by rounding.
        const double right = i == cells ? hi : lo + i * width;
        const double fRight = f(right);
        // A zero on a grid point is taken by the cell to its right only. For the cell to its left
        // the product is 0, not negative, so the root is counted once.
        if (fLeft == 0.0) {
            roots[count++] = left;
        } else if (fLeft * fRight < 0.0) {
            double x0 = left;
            double x1 = right;
            double f0 = fLeft;
            // The cap ends the loop where doubles are too coarse for the tolerance: just above 1
            // their spacing is about 2.2e-16 against a tolerance of 2e-16, so the width alone
            // would never stop it.
            for (int iteration = 0; iteration < 200 && x1 - x0 > 1e-16 * (1.0 + std::fabs(x0)); ++iteration) {
                const double mid = 0.5 * (x0 + x1);
                const double fm = f(mid);
                // An fm of exactly 0 counts as positive, which leaves that root at one end of the
                // interval that is kept.
                if ((fm < 0.0) == (f0 < 0.0)) {
                    x0 = mid;
                    f0 = fm;
                } else {
                    x1 = mid;
                }
            }
            roots[count++] = 0.5 * (x0 + x1);
        }
        left = right;
        fLeft = fRight;
    }
    // No cell lies to the right of hi, so a zero there is recorded here. If the loop stopped early
    // on capacity, count is already full and this is skipped.
    if (fLeft == 0.0 && count < capacity) {
        roots[count++] = hi;
    }
}

}  // namespace

RkgConic::RkgConic(const RkgParam1d& param, std::uint8_t type) noexcept : RkgCurve(3), parameterType(type) {
    SetParametrization(param);
}

RkgConic::~RkgConic() = default;

// Ellipse and circle -----------------------------------------------------------

RkgEllipse::RkgEllipse(const RkgAxis2Placement& placement, double rx, double ry) noexcept
    : RkgConic(RkgDegreeParam1d(Interval(0.0, 360.0))), radiusX(rx), radiusY(ry) {
    SetPlacement(&placement);
}

RkgEllipse::~RkgEllipse() = default;

std::int32_t RkgEllipse::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t, Point3* out) const {
    double cs = 0.0;
    double ss = 0.0;
    // The sine comes first in this call, but the cosine comes first in QuarterTurnOf below.
    palvex::detail::SinCos(s, ss, cs);
    // The k-th derivative of (cos s, sin s) is the pair turned by k quarter turns, (-sin s, cos s)
    // for k = 1, so one sine and cosine serve every order.
    for (std::uint32_t k = 0; k <= order; ++k) {
        double c = 0.0;
        double sn = 0.0;
        palvex::detail::QuarterTurnOf(cs, ss, k, c, sn);
        out[k] = Point3(radiusX * c, radiusY * sn, 0.0);
    }
    return RkgStatusSuccess;
}

RkgCurve* RkgEllipse::CreateCopy() const {
    return new RkgEllipse(*this);
}

// s is an angle and does not change with size, so the parametrization stays as it is, unlike the
// parabola's.
void RkgEllipse::ScaleKind(double factor) {
    radiusX *= factor;
    radiusY *= factor;
}

// The critical callback gets one row of the affine matrix, the range in s and an add function.
// Along that axis the coordinate is the row times the local point plus a constant, so the callback
// only has to solve for where that expression is stationary.
template <class Critical>
std::int32_t RkgConic::BoxFromCriticalParameters(const Interval& range, Box3& out, Critical critical) const {
    std::int32_t status = RkgCurve::ComputeBoundingBox(range, out);
    if (status != RkgStatusSuccess) {
        return status;
    }
    // The identity stands in when the curve has no transformation. The translation t is not used
    // further, since a shift does not move the parameter of an extreme.
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Point3 t;
    if (const RkgTransformation* transformation = GetTransformationData()) {
        transformation->GetAffine(m, t);
    }
    const RkgParam1d& param = GetParametrization();
    const double s0 = param.MapParameter(range.min);
    const double s1 = param.MapParameter(range.max);
    const double lo = std::fmin(s0, s1);
    const double hi = std::fmax(s0, s1);
    for (int axis = 0; axis < 3 && status == RkgStatusSuccess; ++axis) {
        critical(m + 3 * axis, lo, hi, [&](double s) {
            // Candidates outside the range are dropped here, so callbacks may pass them
            // unfiltered. After a failed evaluation the remaining candidates are ignored and that
            // status is returned.
            if (s < lo || s > hi || status != RkgStatusSuccess) {
                return;
            }
            Point3 p;
            // Evaluate takes the outer parameter, so s goes back through the map first.
            status = Evaluate(param.UnmapParameter(s), 0, nullptr, 1, &p);
            Box3AddPoint(out, p, true);
        });
    }
    return status;
}

std::int32_t RkgEllipse::ComputeBoundingBox(const Interval& range, Box3& out) const {
    // A coordinate is A cos s + B sin s + C: extremes at atan2(B, A) mod pi.
    return BoxFromCriticalParameters(range, out, [this](const double* row, double lo, double hi, auto add) {
        // The loop starts at the first extreme not below lo. With base 0 and the range [1, 6] that
        // is pi, and 2 pi is already past the end. A row of zeros gives base 0, and the points
        // added still lie on the curve, so they do not enlarge the box wrongly.
        const double base = std::atan2(row[1] * radiusY, row[0] * radiusX);
        for (double s = base + kPi * std::ceil((lo - base) / kPi); s <= hi; s += kPi) {
            add(s);
        }
    });
}

std::int32_t RkgEllipse::FindFeet(double lo, double hi, const Point3& p, double* parameters,
                                  std::uint32_t& count) const {
    // C'(s).(C(s) - p) = (b^2 - a^2) sin s cos s + a x sin s - b y cos s.
    const double a = radiusX;
    const double b = radiusY;
    // p.z plays no part, as the tangent has no z component.
    auto f = [&](double s) {
        const double c = std::cos(s);
        const double sn = std::sin(s);
        return (b * b - a * a) * sn * c + a * p.x * sn - b * p.y * c;
    };
    // Four roots at most per turn: 64 cells per turn separate them unless the
    // point sits on the evolute, where two roots merge.
    const std::uint32_t cells = static_cast<std::uint32_t>(std::ceil((hi - lo) / (2.0 * kPi) * 64.0)) + 1;
    BracketRoots(f, lo, hi, cells, kMaxFeet, parameters, count);
    return RkgStatusSuccess;
}

RkgCircle::RkgCircle(const RkgAxis2Placement& placement, double radius) noexcept
    : RkgEllipse(placement, radius, radius) {}

RkgCircle::~RkgCircle() = default;

namespace {
// A curve without a placement reports the default one.
RkgAxis2Placement FrameOf(const RkgCurve& curve) {
    const RkgAxis2Placement* frame = curve.GetPlacement();
    return frame != nullptr ? *frame : RkgAxis2Placement();
}
}  // namespace

std::int32_t RkgEllipse::GetDefinition(RkgAxis2Placement& placement, double& radiusXOut, double& radiusYOut) const {
    placement = FrameOf(*this);
    radiusXOut = radiusX;
    radiusYOut = radiusY;
    return RkgStatusSuccess;
}

std::int32_t RkgParabola::GetDefinition(RkgAxis2Placement& placement, double& focalLengthOut) const {
    placement = FrameOf(*this);
    focalLengthOut = focalLength;
    return RkgStatusSuccess;
}

std::int32_t RkgHyperbola::GetDefinition(RkgAxis2Placement& placement, double& semiAxisOut,
                                         double& semiImageAxisOut) const {
    placement = FrameOf(*this);
    semiAxisOut = semiAxis;
    semiImageAxisOut = semiImageAxis;
    return RkgStatusSuccess;
}

std::int32_t RkgCircle::GetDefinition(RkgAxis2Placement& placement, double& radius) const {
    const RkgAxis2Placement* frame = GetPlacement();
    placement = frame != nullptr ? *frame : RkgAxis2Placement();
    // Either radius would do: the constructor sets both to the same value and ScaleKind multiplies
    // both by the same factor.
    radius = radiusX;
    return RkgStatusSuccess;
}

RkgCurve* RkgCircle::CreateCopy() const {
    return new RkgCircle(*this);
}

// With equal radii the ellipse's equation reduces to x sin s = y cos s, so the feet are the
// point's own angle and the one opposite, with no search. At the centre atan2(0, 0) is 0, and the
// angles 0 and pi stand for a whole circle of equally near points.
std::int32_t RkgCircle::FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                                 std::uint32_t& count) const {
    // The nearest and the farthest point of each turn in the range.
    count = 0;
    const double base = std::atan2(localPoint.y, localPoint.x);
    for (int half = 0; half < 2; ++half) {
        const double angle = base + half * kPi;
        // The 1e-12 slack keeps a foot that rounding put just outside an end, so a result can lie
        // that little beyond [lo, hi]. For base 0 and the range [0, 2 pi] the feet are 0, 2 pi and
        // then pi: grouped by half, not sorted.
        for (double s = angle + 2.0 * kPi * std::ceil((lo - angle) / (2.0 * kPi) - 1e-12);
             s <= hi + 1e-12 * (1.0 + std::fabs(hi)) && count < kMaxFeet; s += 2.0 * kPi) {
            parameters[count++] = s;
        }
    }
    return RkgStatusSuccess;
}

// Parabola and hyperbola ------------------------------------------------------

RkgParabola::RkgParabola(const RkgAxis2Placement& placement, double focal, std::uint8_t type) noexcept
    : RkgConic(RkgParam1d(), type), focalLength(focal) {
    SetPlacement(&placement);
}

RkgParabola::~RkgParabola() = default;

std::int32_t RkgParabola::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t, Point3* out) const {
    // Only type 0 has a formula here; another type is answered with a status and out is left
    // untouched.
    if (parameterType != 0) {
        return RkgStatusNotOffered;
    }
    const double c = 1.0 / (4.0 * focalLength);
    const Point3 values[3] = {Point3(c * s * s, s, 0.0), Point3(2.0 * c * s, 1.0, 0.0), Point3(2.0 * c, 0.0, 0.0)};
    // The curve is quadratic in s, so every derivative past the second is zero.
    for (std::uint32_t k = 0; k <= order; ++k) {
        out[k] = k < 3 ? values[k] : Point3();
    }
    return RkgStatusSuccess;
}

std::int32_t RkgParabola::FindFeet(double, double, const Point3& p, double* parameters,
                                   std::uint32_t& count) const {
    // C'(s).(C(s) - p) = 0 is s^3 + P s + Q = 0 with P = 8f^2 - 4 f x and
    // Q = -8 f^2 y.
    const double f = focalLength;
    // The range is not looked at, so the roots returned can lie outside it.
    const double P = 8.0 * f * f - 4.0 * f * p.x;
    const double Q = -8.0 * f * f * p.y;
    count = 0;
    // Positive means one real root. Otherwise there are three, with repeated ones listed
    // separately.
    const double discriminant = 0.25 * Q * Q + P * P * P / 27.0;
    if (discriminant > 0.0) {
        const double root = std::sqrt(discriminant);
        parameters[count++] = std::cbrt(-0.5 * Q + root) + std::cbrt(-0.5 * Q - root);
    } else if (P == 0.0) {
        parameters[count++] = 0.0;
    } else {
        const double r = 2.0 * std::sqrt(-P / 3.0);
        // The clamp keeps rounding from pushing the argument outside [-1, 1], where acos gives
        // NaN. For f = 1 and p = (5, 0), P = -12 and Q = 0, so r = 4, phi = pi / 2 and the roots
        // are 3.46, 0 and -3.46.
        const double phi = std::acos(std::fmin(1.0, std::fmax(-1.0, 1.5 * Q / P * std::sqrt(-3.0 / P))));
        for (int k = 0; k < 3; ++k) {
            parameters[count++] = r * std::cos(phi / 3.0 - 2.0 * kPi * k / 3.0);
        }
    }
    // Newton polishes what the closed form lost to cancellation.
    for (std::uint32_t k = 0; k < count; ++k) {
        double& s = parameters[k];
        for (int iteration = 0; iteration < 3; ++iteration) {
            const double slope = 3.0 * s * s + P;
            // The slope vanishes at a repeated root, where the step would divide by zero; the
            // closed form's value is kept.
            if (slope != 0.0) {
                s -= (s * s * s + P * s + Q) / slope;
            }
        }
    }
    return RkgStatusSuccess;
}

std::int32_t RkgParabola::ComputeBoundingBox(const Interval& range, Box3& out) const {
    // A coordinate is A s^2 / 4f + B s + C: one extreme at -2 f B / A.
    return BoxFromCriticalParameters(range, out, [this](const double* row, double, double, auto add) {
        // Without an x part the coordinate is linear in s and has no extreme inside the range.
        if (row[0] != 0.0) {
            add(-2.0 * focalLength * row[1] / row[0]);
        }
    });
}

RkgCurve* RkgParabola::CreateCopy() const {
    return new RkgParabola(*this);
}

void RkgParabola::ScaleKind(double factor) {
    // (s^2 / 4f, s) scaled by k is ((ks)^2 / 4kf, ks): s is a length.
    focalLength *= factor;
    // The map has to follow the new size. With f = 1 the point at s = 2 is (1, 2); scaled by 2 it
    // is (2, 4), which the new f = 2 reaches at s = 4.
    RkgParam1d param = GetParametrization();
    param.ScaleLengths(factor);
    SetParametrization(param);
}

RkgHyperbola::RkgHyperbola(const RkgAxis2Placement& placement, double a, double b, std::uint8_t type) noexcept
    : RkgConic(RkgParam1d(Interval(-1.0, 1.0)), type), semiAxis(a), semiImageAxis(b) {
    SetPlacement(&placement);
}

RkgHyperbola::~RkgHyperbola() = default;

std::int32_t RkgHyperbola::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t, Point3* out) const {
    if (parameterType != 0) {
        return RkgStatusNotOffered;
    }
    const double ch = std::cosh(s);
    const double sh = std::sinh(s);
    // cosh and sinh turn into each other without a sign change, so the derivatives simply
    // alternate between two values.
    for (std::uint32_t k = 0; k <= order; ++k) {
        out[k] = k % 2 == 0 ? Point3(semiAxis * ch, semiImageAxis * sh, 0.0)
                            : Point3(semiAxis * sh, semiImageAxis * ch, 0.0);
    }
    return RkgStatusSuccess;
}

std::int32_t RkgHyperbola::FindFeet(double lo, double hi, const Point3& p, double* parameters,
                                    std::uint32_t& count) const {
    // C'(s).(C(s) - p) = (a^2 + b^2) sinh s cosh s - a x sinh s - b y cosh s.
    const double a = semiAxis;
    const double b = semiImageAxis;
    auto f = [&](double s) {
        const double ch = std::cosh(s);
        const double sh = std::sinh(s);
        return (a * a + b * b) * sh * ch - a * p.x * sh - b * p.y * ch;
    };
    // The number of cells is fixed, so their width follows the range: [-1, 1] gives cells of
    // 1/128.
    BracketRoots(f, lo, hi, 256, kMaxFeet, parameters, count);
    return RkgStatusSuccess;
}

std::int32_t RkgHyperbola::ComputeBoundingBox(const Interval& range, Box3& out) const {
    // A coordinate is A cosh s + B sinh s + C: an extreme where tanh s = -B / A.
    return BoxFromCriticalParameters(range, out, [this](const double* row, double, double, auto add) {
        const double a = row[0] * semiAxis;
        const double b = row[1] * semiImageAxis;
        // tanh stays strictly between -1 and 1, so with |b| >= |a| there is no s to add. The
        // strict test also rules out a = 0. For a = 2 and b = 1 the extreme is at atanh(-0.5),
        // about -0.55.
        if (std::fabs(b) < std::fabs(a)) {
            add(std::atanh(-b / a));
        }
    });
}

RkgCurve* RkgHyperbola::CreateCopy() const {
    return new RkgHyperbola(*this);
}

// s is a pure number here, so only the axes scale and the parametrization stays.
void RkgHyperbola::ScaleKind(double factor) {
    semiAxis *= factor;
    semiImageAxis *= factor;
}

// Makers -----------------------------------------------------------------------

std::int32_t MakeCircle(const RkgAxis2Placement& placement, double radius, RkgCurve*& out) {
    out = nullptr;
    if (!ValidRadius(radius)) {
        return RkgStatusBadArgument;
    }
    out = new RkgCircle(placement, radius);
    return out != nullptr ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

std::int32_t MakeCircle(const RkgAxis2Placement& placement, double radius, RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    RkgCurve* made = nullptr;
    // The type of made selects the raw-pointer overload above. On failure it stays null, and so
    // does out.
    const std::int32_t status = MakeCircle(placement, radius, made);
    out = made;
    return status;
}

std::int32_t MakeEllipse(const RkgAxis2Placement& placement, double radiusX, double radiusY,
                         RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    // The radii may come in either order; radiusX need not be the larger.
    if (!ValidRadius(radiusX) || !ValidRadius(radiusY)) {
        return RkgStatusBadArgument;
    }
    out = new RkgEllipse(placement, radiusX, radiusY);
    return out ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

std::int32_t MakeEllipse(const RkgAxis2Placement& placement, double radiusX, double radiusY, RkgCurve*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgCurve>& held) { return MakeEllipse(placement, radiusX, radiusY, held); });
}

// Changes nothing: it only reports whether the curve's type is a circle or an ellipse.
std::int32_t RkgCurve::PrepareCircle() const {
    const std::uint32_t type = GetType();
    return type == RkgTypeCircle || type == RkgTypeEllipse ? RkgStatusSuccess : RkgStatusUndefined;
}
