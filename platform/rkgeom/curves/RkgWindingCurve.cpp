/*
 * Evaluates and boxes a curve wound around an axis, in two kinds: a helix of constant radius and
 * pitch (windingType 0), and a curve whose radius, height and angle follow functions of the
 * parameter (windingType 1). Both constructors reduce their input to an origin and the unit axes
 * zAxis and xAxis; YAxis supplies the third, and its sign sets the sense of winding.
 * EvaluateImplicit and ComputeBoundingBox branch on windingType and build on that frame.
 * MakeWindingCurve checks the helix input first, since the constructor tests nothing itself.
 */
#include "rkgeom/curves/RkgWindingCurve.h"

#include <cmath>
#include <numbers>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool Finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The part of v across the unit axis.
Point3 Across(const Point3& v, const Point3& axis) {
    return Vector3Difference(v, Vector3Scale(axis, Vector3Dot(v, axis)));
}

// Rounding a unit vector or an orthogonal pair picks up once more; within
// this it is kept as it is, so that the axes a curve is written with read
// back as the very same axes.
constexpr double kRoundingSlack = 8.0 * 2.220446049250313e-16;

Point3 Unit(Point3 v) {
    if (std::fabs(std::sqrt(Vector3Dot(v, v)) - 1.0) <= kRoundingSlack) {
        return v;
    }
    Vector3Normalize(v);
    return v;
}

// The unit direction of v across the unit axis. A v nearly along the axis
// loses digits to cancellation: a second pass makes the result orthogonal
// within rounding.
Point3 UnitAcross(const Point3& v, const Point3& axis) {
    // Already across the axis: skipping the subtraction keeps the bits of a direction that needs
    // no change.
    if (std::fabs(Vector3Dot(v, axis)) <= kRoundingSlack) {
        return Unit(v);
    }
    Point3 across = Unit(Across(v, axis));
    // Take a unit v tilted 1e-10 off the axis: the subtraction leaves a part about 1e-10 long with
    // an error near 1e-16, which scaling to unit length raises to about 1e-6. The second pass
    // removes what still points along the axis.
    if (std::fabs(Vector3Dot(across, axis)) > kRoundingSlack) {
        across = Unit(Across(across, axis));
    }
    return across;
}

}  // namespace

// The start point supplies only the direction of xAxis and the height at s = 0; the distance from
// the axis comes from windingRadius. It must not lie on the axis, or xAxis has no direction.
RkgWindingCurve::RkgWindingCurve(const Point3& axisOrigin, const Point3& direction, const Point3& start,
                                 double windingPitch, double windingRadius, std::uint8_t windingOrientation,
                                 double turns)
    : RkgCurve(3),
      windingType(0),
      orientation(windingOrientation),
      startPoint(start),
      origin(axisOrigin),
      zAxis(Unit(direction)),
      xAxis(Unit(Across(Vector3Difference(start, axisOrigin), Unit(direction)))),
      pitch(windingPitch),
      radius(windingRadius),
      startHeight(Vector3Dot(Vector3Difference(start, axisOrigin), Unit(direction))),
      radiusLaw(),
      zLaw(),
      thetaLaw() {
    // Callers count in degrees and the coefficient turns them into the radians EvaluateImplicit
    // takes: two turns give the range [0, 720], with s running from 0 to 4 pi.
    SetParam(RkgParam1d(Interval(0.0, 360.0 * turns), std::numbers::pi / 180.0, 0.0));
}

RkgWindingCurve::RkgWindingCurve(const Point3& axisOrigin, const Point3& axis, const Point3& radial,
                                 std::uint8_t windingOrientation, const Interval& range,
                                 const RkgMathFunction1d& radiusFunction, const RkgMathFunction1d& zFunction,
                                 const RkgMathFunction1d& thetaFunction)
    : RkgCurve(3),
      windingType(1),
      orientation(windingOrientation),
      startPoint(),
      origin(axisOrigin),
      zAxis(Unit(axis)),
      xAxis(UnitAcross(radial, Unit(axis))),
      pitch(0.0),
      radius(0.0),
      startHeight(0.0),
      radiusLaw(radiusFunction),
      zLaw(zFunction),
      thetaLaw(thetaFunction) {
    SetParam(RkgParam1d(range));
    Point3 start;
    // Needs the axes and the three laws in place, so it runs in the body, after the initializers.
    if (EvaluateImplicit(range.min, 0, 0, &start) == RkgStatusSuccess) {
        startPoint = start;
    }
}

RkgWindingCurve::~RkgWindingCurve() = default;

// With zAxis = (0, 0, 1) and xAxis = (1, 0, 0) this is (0, 1, 0), a counter-clockwise winding
// about the axis; orientation 0 gives (0, -1, 0) and the reverse winding.
Point3 RkgWindingCurve::YAxis() const {
    const Point3 y = Vector3Cross(zAxis, xAxis);
    return orientation != 0 ? y : Vector3Negate(y);
}

std::int32_t RkgWindingCurve::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t, Point3* out) const {
    const Point3 y = YAxis();
    if (windingType == 0) {
        // cos and sin cycle through their derivatives; the height is linear.
        const double c = std::cos(s);
        const double sn = std::sin(s);
        // Row k % 4 is the k-th derivative of (cos, sin), so the helix answers any order: the
        // fifth derivative uses row 1 again.
        const double cycle[4][2] = {{c, sn}, {-sn, c}, {-c, -sn}, {sn, -c}};
        for (std::uint32_t k = 0; k <= order; ++k) {
            const double* cs = cycle[k % 4];
            Point3 value = Vector3Add(Vector3Scale(xAxis, radius * cs[0]), Vector3Scale(y, radius * cs[1]));
            // The height rises by one pitch each 2 pi: with pitch 5, s = 4 pi lies 10 above the
            // start. Its first derivative is constant and the higher ones vanish.
            const double height = k == 0 ? startHeight + pitch * s / kTwoPi : (k == 1 ? pitch / kTwoPi : 0.0);
            value = Vector3Add(value, Vector3Scale(zAxis, height));
            // The origin is a fixed point and belongs to the position only; a derivative has no
            // part of it.
            out[k] = k == 0 ? Vector3Add(origin, value) : value;
        }
        return RkgStatusSuccess;
    }
    // The laws are read up to their second derivative, so higher orders cannot be formed for this
    // kind.
    if (order > 2) {
        return RkgStatusUndefined;
    }
    double r[3];
    double z[3];
    double th[3];
    radiusLaw.Evaluate(s, 2, r);
    zLaw.Evaluate(s, 2, z);
    thetaLaw.Evaluate(s, 2, th);
    // R = cos th X + sin th Y, T = dR/dth; R' = th' T, T' = -th' R.
    const Point3 radial = Vector3Add(Vector3Scale(xAxis, std::cos(th[0])), Vector3Scale(y, std::sin(th[0])));
    const Point3 tangent = Vector3Add(Vector3Scale(xAxis, -std::sin(th[0])), Vector3Scale(y, std::cos(th[0])));
    out[0] = Vector3Add(Vector3Add(origin, Vector3Scale(radial, r[0])), Vector3Scale(zAxis, z[0]));
    if (order >= 1) {
        out[1] = Vector3Add(Vector3Add(Vector3Scale(radial, r[1]), Vector3Scale(tangent, r[0] * th[1])),
                            Vector3Scale(zAxis, z[1]));
    }
    if (order >= 2) {
        // The product rule on r R, split along R and T. With a constant radius 2 and th' = 3 the
        // radial part is -18, pointing at the axis, and the part along T is 2 th''.
        const Point3 alongR = Vector3Scale(radial, r[2] - r[0] * th[1] * th[1]);
        const Point3 alongT = Vector3Scale(tangent, 2.0 * r[1] * th[1] + r[0] * th[2]);
        out[2] = Vector3Add(Vector3Add(alongR, alongT), Vector3Scale(zAxis, z[2]));
    }
    return RkgStatusSuccess;
}

RkgCurve* RkgWindingCurve::CreateCopy() const {
    return new RkgWindingCurve(*this);
}

std::int32_t RkgWindingCurve::ComputeBoundingBox(const Interval& range, Box3& out) const {
    out = Box3();
    // Written as a negated comparison so that a NaN bound is refused too.
    if (!(range.min <= range.max)) {
        return RkgStatusEmptyInterval;
    }
    if (windingType != 0) {
        // Samples widened by the largest step between them.
        constexpr int kSamples = 256;
        Point3 previous;
        double step = 0.0;
        for (int k = 0; k <= kSamples; ++k) {
            Point3 p;
            // The 257 samples include both ends of the range.
            const std::int32_t status = Evaluate(range.min + (range.max - range.min) * k / kSamples, 0, nullptr, 1, &p);
            if (status != RkgStatusSuccess) {
                return status;
            }
            step = k == 0 ? 0.0 : std::fmax(step, Point3Distance(p, previous));
            Box3AddPoint(out, p, k != 0);
            previous = p;
        }
        // The curve can bulge past its samples, so the box grows on every side by the longest gap
        // between neighbours. A range of one point has no gap and gets no margin.
        const Point3 margin(step, step, step);
        out.min = Vector3Difference(out.min, margin);
        out.max = Vector3Add(out.max, margin);
        return RkgStatusSuccess;
    }
    // The prism of the radius square between the two end heights holds the
    // local curve; an affine map keeps it within its mapped corners.
    const double heights[2] = {startHeight + pitch * GetParametrization().MapParameter(range.min) / kTwoPi,
                               startHeight + pitch * GetParametrization().MapParameter(range.max) / kTwoPi};
    const Point3 y = YAxis();
    const RkgTransformation* own = GetTransformationData();
    // The bits of corner choose the sign along xAxis, the sign along y and the end height: corner
    // 5 is +radius, -radius and heights[1].
    for (int corner = 0; corner < 8; ++corner) {
        const Point3 radial = Vector3Add(Vector3Scale(xAxis, (corner & 1) ? radius : -radius),
                                         Vector3Scale(y, (corner & 2) ? radius : -radius));
        const Point3 local = Vector3Add(Vector3Add(origin, Vector3Scale(zAxis, heights[(corner & 4) ? 1 : 0])), radial);
        Box3AddPoint(out, own != nullptr ? own->TransformPoint(local) : local, corner != 0);
    }
    return RkgStatusSuccess;
}

std::int32_t MakeWindingCurve(const Point3& origin, const Point3& direction, const Point3& startPoint, double pitch,
                              double radius, std::uint8_t orientation, double turns, RkgCountedPtr<RkgCurve>& out) {
    // Cleared first, so every refusal leaves the caller with a null curve.
    out = nullptr;
    // The negated comparisons refuse NaN along with zero and negative values; pitch may be zero or
    // negative.
    if (!Finite(origin) || !Finite(direction) || !Finite(startPoint) || !std::isfinite(pitch) || !(radius > 0.0) ||
        !std::isfinite(radius) || !(turns > 0.0) || !std::isfinite(turns)) {
        return RkgStatusBadArgument;
    }
    Point3 axis = direction;
    // The order matters: an axis already of unit length skips Vector3Normalize and keeps its bits,
    // and another is normalized in place or refused.
    if (std::fabs(std::sqrt(Vector3Dot(axis, axis)) - 1.0) > kRoundingSlack && Vector3Normalize(axis) != 0) {
        return RkgStatusBadArgument;
    }
    const Point3 across = Across(Vector3Difference(startPoint, origin), axis);
    // A start point on the axis gives xAxis no direction. The limit grows with the start point's
    // coordinates: about 1e-10 at a distance of 10 from zero.
    if (std::sqrt(Vector3Dot(across, across)) <= 1e-12 * (1.0 + Vector3Dot(startPoint, startPoint))) {
        return RkgStatusBadArgument;
    }
    out = new RkgWindingCurve(origin, axis, startPoint, pitch, radius, orientation, turns);
    return RkgStatusSuccess;
}

std::int32_t MakeWindingCurve(const Point3& origin, const Point3& direction, const Point3& startPoint, double pitch,
                              double radius, std::uint8_t orientation, double turns, RkgCurve*& out) {
    return palvex::detail::MakeUncounted(out, [&](RkgCountedPtr<RkgCurve>& held) {
        return MakeWindingCurve(origin, direction, startPoint, pitch, radius, orientation, turns, held);
    });
}
