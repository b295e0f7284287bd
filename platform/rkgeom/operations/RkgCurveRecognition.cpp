/*
 * Samples a curve over a range and tries to fit the samples first with a line segment, then with a
 * circle. RecogniseCanonicalCurve wraps a B-spline as a point function and passes its knots as
 * breaks; RecogniseCanonicalPoints does the work for any such function. The sample list is built
 * once and read by both fits, which rely on its first and last entries being the curve's ends. The
 * outcome is judged at the samples alone, and the caller's out is assigned only after a fit has
 * succeeded.
 */
#include "rkgeom/operations/RkgCurveRecognition.h"

#include <cmath>
#include <vector>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

Point3 Minus(const Point3& a, const Point3& b) { return Point3(a.x - b.x, a.y - b.y, a.z - b.z); }
double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 Cross(const Point3& a, const Point3& b) {
    return Point3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
double Norm(const Point3& a) { return std::sqrt(Dot(a, a)); }
Point3 Times(const Point3& a, double s) { return Point3(a.x * s, a.y * s, a.z * s); }
Point3 Plus(const Point3& a, const Point3& b) { return Point3(a.x + b.x, a.y + b.y, a.z + b.z); }

// A non-finite point counts as no point. NaN compares false with every limit, so the rejecting
// tests in AsLine and AsCircle would let it through.
bool At(const RkgCurve& curve, double t, Point3& out) {
    return curve.Evaluate(t, 0, nullptr, 0, &out) == 0 && std::isfinite(out.x) && std::isfinite(out.y) &&
           std::isfinite(out.z);
}

// Eight samples per non-empty span between the breaks inside the range,
// then its end.
bool Samples(const palvex::detail::CurvePointAt& at, const Interval& range, const RkgArray<double>& knots,
             std::vector<Point3>& out) {
    std::vector<double> breaks{range.min};
    for (std::uint32_t i = 0; i < knots.size; ++i) {
        // The strict comparison with the last break drops repeated knots, so no span is empty.
        // Knots 0, 0, 0, 0.5, 1, 1, 1 over 0 to 1 give breaks 0, 0.5, 1 and 17 samples.
        if (knots.data[i] > breaks.back() && knots.data[i] < range.max) {
            breaks.push_back(knots.data[i]);
        }
    }
    breaks.push_back(range.max);
    for (std::size_t span = 0; span + 1 < breaks.size(); ++span) {
        for (int k = 0; k < 8; ++k) {
            Point3 p;
            if (!at(breaks[span] + (breaks[span + 1] - breaks[span]) * k / 8.0, p)) {
                return false;
            }
            out.push_back(p);
        }
    }
    Point3 end;
    if (!at(range.max, end)) {
        return false;
    }
    out.push_back(end);
    return true;
}

bool AsLine(const std::vector<Point3>& samples, double tolerance, RkgCountedPtr<RkgCurve>& out) {
    const Point3& start = samples.front();
    const Point3& end = samples.back();
    const Point3 chord = Minus(end, start);
    const double length = Norm(chord);
    // A closed curve has almost no chord and stops here, which leaves it to AsCircle. The negated
    // test also turns down a NaN length.
    if (!(length > tolerance)) {
        return false;
    }
    const Point3 unit = Times(chord, 1.0 / length);
    double last = 0.0;
    for (const Point3& p : samples) {
        const Point3 offset = Minus(p, start);
        const double along = Dot(offset, unit);
        // The retreat is measured from the furthest point reached, not from the previous sample,
        // so many small steps back cannot add up unnoticed.
        if (Norm(Minus(offset, Times(unit, along))) > tolerance || along < last - tolerance ||
            along > length + tolerance) {
            return false;
        }
        last = std::fmax(last, along);
    }
    return MakeLineSegment(start, end, 3, out) == 0 && out;
}

}  // namespace

bool palvex::detail::CircleThroughPoints(const Point3& a, const Point3& b, const Point3& c, Point3& centre,
                                         Point3& normal, double& radius) {
    const Point3 ab = Minus(b, a);
    const Point3 ac = Minus(c, a);
    const Point3 n = Cross(ab, ac);
    const double n2 = Dot(n, n);
    // The test is relative, so it does not depend on scale: n2 over the two squared lengths is the
    // squared sine of the angle at a. Coincident points give 0 > 0 and fail too.
    if (!(n2 > 1e-30 * Dot(ab, ab) * Dot(ac, ac)) || !std::isfinite(n2)) {
        return false;
    }
    // The circumcentre relative to a. For a = (0,0,0), b = (1,0,0), c = (0,1,0), n is (0,0,1) and
    // the offset (0.5, 0.5, 0).
    const Point3 offset =
        Times(Plus(Times(Cross(n, ab), Dot(ac, ac)), Times(Cross(ac, n), Dot(ab, ab))), 1.0 / (2.0 * n2));
    centre = Plus(a, offset);
    radius = Norm(offset);
    normal = Times(n, 1.0 / std::sqrt(n2));
    return std::isfinite(radius) && radius > 0.0;
}

namespace {

using palvex::detail::CircleThroughPoints;

bool AsCircle(const palvex::detail::CurvePointAt& at, const Interval& range, const std::vector<Point3>& samples,
              double tolerance, RkgCountedPtr<RkgCurve>& out) {
    const Point3& start = samples.front();
    const bool closed = Norm(Minus(samples.back(), start)) <= tolerance;
    Point3 second;
    Point3 third;
    const double width = range.max - range.min;
    // When closed, the end repeats the start and cannot serve as third point, so points at one and
    // two thirds of the range are used.
    if (closed) {
        if (!at(range.min + width / 3.0, second) || !at(range.min + 2.0 * width / 3.0, third)) {
            return false;
        }
    } else {
        third = samples.back();
        if (!at(range.min + width / 2.0, second)) {
            return false;
        }
    }
    Point3 centre;
    Point3 normal;
    double radius = 0.0;
    if (!CircleThroughPoints(start, second, third, centre, normal, radius)) {
        return false;
    }
    // With x towards the start, the angles begin at 0. The normal follows the turn start, second,
    // third, so a curve running either way round has a positive sweep.
    const Point3 x = Times(Minus(start, centre), 1.0 / radius);
    const Point3 y = Cross(normal, x);
    double sweep = 0.0;
    double previous = 0.0;
    for (const Point3& p : samples) {
        const Point3 offset = Minus(p, centre);
        const double height = Dot(offset, normal);
        const Point3 inPlane = Minus(offset, Times(normal, height));
        if (std::fabs(height) > tolerance || std::fabs(Norm(offset) - radius) > tolerance) {
            return false;
        }
        const double angle = std::atan2(Dot(inPlane, y), Dot(inPlane, x));
        double step = angle - previous;
        // Brings the step into half a turn either way across the atan2 jump: from 170 to -170
        // degrees is -340, which becomes 20. A true advance of more than half a turn between
        // samples would read as a step back.
        if (step > kPi) {
            step -= 2.0 * kPi;
        } else if (step <= -kPi) {
            step += 2.0 * kPi;
        }
        // One way round: no step back beyond what the tolerance allows.
        if (step < -tolerance / radius) {
            return false;
        }
        sweep += step;
        previous = angle;
    }
    if (closed) {
        // A curve that runs round twice sweeps 4 pi and is rejected here, although all its samples
        // lie on the circle.
        if (std::fabs(sweep - 2.0 * kPi) > 1e-6 + tolerance / radius) {
            return false;
        }
        sweep = 2.0 * kPi;
    } else if (!(sweep > 0.0) || sweep > 2.0 * kPi) {
        return false;
    }
    RkgAxis2Placement placement;
    placement.SetFrame(centre, x, y, normal);
    RkgCountedPtr<RkgCurve> circle;
    if (MakeCircle(placement, radius, circle) != 0 || !circle) {
        return false;
    }
    // The arc's parameter is in degrees from 0 at the start, not the range's own: a quarter turn
    // gets the interval 0 to 90.
    if (!closed && circle->SetInterval(Interval(0.0, sweep * 180.0 / kPi)) != 0) {
        return false;
    }
    out = circle;
    return true;
}

}  // namespace

std::int32_t palvex::detail::RecogniseCanonicalPoints(const CurvePointAt& at, const Interval& range,
                                                      const RkgArray<double>& breaks, double tolerance,
                                                      RkgCountedPtr<RkgCurve>& out) {
    if (!(tolerance > 0.0) || !(range.max > range.min)) {
        return -1;
    }
    std::vector<Point3> samples;
    if (!Samples(at, range, breaks, samples)) {
        return -1;
    }
    RkgCountedPtr<RkgCurve> made;
    // The line has precedence, so an arc flatter than the tolerance becomes a segment: radius 100
    // with chord 2 bulges about 0.005 and is a line at tolerance 0.01.
    if (AsLine(samples, tolerance, made) || AsCircle(at, range, samples, tolerance, made)) {
        out = made;
        return 0;
    }
    return -1;
}

std::int32_t RecogniseCanonicalCurve(const RkgCurve& curve, const Interval& range, double tolerance,
                                     RkgCountedPtr<RkgCurve>& out) {
    if (curve.GetType() != RkgTypeBSplineCurve) {
        return -1;
    }
    const auto& bspline = static_cast<const RkgBSplineCurve&>(curve);
    // With a parameter mapping the knots are not used as breaks; the whole range is then one span
    // with nine samples.
    static const RkgArray<double> none;
    return palvex::detail::RecogniseCanonicalPoints([&curve](double t, Point3& p) { return At(curve, t, p); },
                                                    range, bspline.HasParameterMapping() ? none : bspline.GetKnots(),
                                                    tolerance, out);
}
