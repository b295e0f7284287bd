/*
 * Decides by sampling whether a curve is a straight line or a circular arc, and fits a line to a
 * set of points. The line tests lay a chord through the end samples and measure the others against
 * it. The circle fit averages centres, axes and radii taken from the local curvature, builds a
 * circle from them and hands it to the follow test, which projects samples of one curve onto
 * another. The keep-coded mode, read at the start of the line and circle tests, can turn a curve
 * of another type down before it is sampled.
 */
#include "serialization/compressed/curves/RkXKCurveShapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgGeometryTools.h"

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
// A sample's direction from the origin may turn this far from the chord.
constexpr double kLineAngleDegrees = 10.0;
// A radius or centre distance standing out from both neighbours by more
// than this share of the spread is a spike.
constexpr double kSpikeScore = 0.342;
constexpr std::uint32_t kFewestCircleSamples = 5;
constexpr double kRetryTolerance = 5e-9;

double Length(const Point3& v) { return std::sqrt(Vector3Dot(v, v)); }

// Removes the part of p - origin that runs along the line and measures the rest, so direction must
// have unit length. The line counts as endless both ways.
double DistanceToLine(const Point3& origin, const Point3& direction, const Point3& p) {
    const Point3 d = Vector3Difference(p, origin);
    return Length(Vector3Difference(d, Vector3Scale(direction, Vector3Dot(d, direction))));
}

// Whether a sample lies within the tolerance of the line and within the
// angle of its direction, seen from the origin.
bool OnChord(const Point3& origin, const Point3& direction, const Point3& p, double tolerance) {
    if (DistanceToLine(origin, direction, p) > tolerance) {
        return false;
    }
    double angle = 0.0;
    // Near the origin the distance test alone is too weak: with a tolerance of 0.01, a sample 0.01
    // off the line but 0.05 along it is seen at about 11.3 degrees and fails here. If no angle can
    // be computed, the distance alone decides.
    return !(Vector3Angle(direction, Vector3Difference(p, origin), angle) == 0 &&
             angle * kDegrees > kLineAngleDegrees);
}

// One usable sample of the circle fit.
struct CurvatureSample {
    // The centre is the point plus the unit normal times the radius, the axis the unit cross
    // product of tangent and normal, and the radius the reciprocal of the curvature.
    Point3 centre;
    Point3 axis;
    double radius;
};

// Drops the samples whose value stands out from both cyclic neighbours by
// more than the spike score of the spread, walk after walk, while at least
// five remain.
template <class Value>
void DropSpikes(std::vector<CurvatureSample>& samples, Value value) {
    while (samples.size() >= kFewestCircleSamples) {
        double low = value(samples.front());
        double high = low;
        for (const CurvatureSample& s : samples) {
            low = std::min(low, value(s));
            high = std::max(high, value(s));
        }
        const double range = high - low;
        // With practically equal values there is no spike to find, and the division by the range
        // below would blow up rounding noise.
        if (range < 1e-12) {
            return;
        }
        const std::size_t n = samples.size();
        std::vector<bool> spike(n, false);
        for (std::size_t i = 0; i < n; ++i) {
            const double v = value(samples[i]);
            const double next = value(samples[(i + 1) % n]);
            const double previous = value(samples[(i + n - 1) % n]);
            // Taking the smaller of the two gaps spares a step between two levels. For 1, 1, 1, 5,
            // 1 the range is 4: the 5 scores 4/4 = 1 and goes, while the 1 beside it scores 0 and
            // stays. The marks are all set before any sample is dropped, so a removal cannot
            // change the neighbours within a walk.
            spike[i] = std::min(std::fabs(next - v), std::fabs(v - previous)) / range > kSpikeScore;
        }
        std::vector<CurvatureSample> kept;
        kept.reserve(n);
        bool removed = false;
        std::size_t remaining = n;
        for (std::size_t i = 0; i < n; ++i) {
            // The count is checked before each removal, so a walk can end with four samples but
            // not with fewer.
            if (spike[i] && remaining >= kFewestCircleSamples) {
                --remaining;
                removed = true;
                continue;
            }
            kept.push_back(samples[i]);
        }
        samples.swap(kept);
        // Another walk follows only after a removal, since the new neighbours and the new range
        // can expose further spikes; this also bounds the number of walks.
        if (!removed || samples.size() < kFewestCircleSamples) {
            return;
        }
    }
}

}  // namespace

std::uint8_t IsCurveLine(const RkgCurve& curve, const double& tolerance, const std::uint32_t& count,
                         std::uint8_t& line, Point3& origin, Point3& direction) {
    line = 0;
    if (IsXKKeepCodedGeometry() != 0 && !curve.IsOfType(RkgTypeLine)) {
        return 1;
    }
    if (count < 2) {
        return 0;
    }
    const Interval range = curve.GetInterval();
    const double fine = tolerance / 100.0;
    std::vector<Point3> points(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The samples include both ends, so count must be at least 2 for the divisor: a count of 5
        // on [0, 1] gives 0, 0.25, 0.5, 0.75 and 1.
        const double t = range.min + (range.max - range.min) * i / (count - 1);
        if (curve.EvaluatePoint(t, &fine, 0, points[i]) != 0) {
            return 0;
        }
    }
    origin = points.front();
    direction = Vector3Difference(points.back(), origin);
    if (Vector3Normalize(direction) != 0) {
        // Ends that meet bound no segment.
        return 1;
    }
    for (std::uint32_t i = 1; i < count; ++i) {
        if (!OnChord(origin, direction, points[i], tolerance)) {
            return 1;
        }
    }
    line = 1;
    return 1;
}

// Applies the same criteria as IsCurveLine but folds a failed evaluation and a curve that is no
// line into false, and writes origin and direction only on success. Samples are evaluated one at a
// time, so a bent curve can be turned down after three evaluations.
bool palvex::detail::CurveIsLine(const RkgCurve& curve, double tolerance, std::uint32_t count, Point3& origin,
                                 Point3& direction) {
    if (IsXKKeepCodedGeometry() != 0 && !curve.IsOfType(RkgTypeLine)) {
        return false;
    }
    if (count < 2) {
        return false;
    }
    const Interval range = curve.GetInterval();
    const double fine = tolerance / 100.0;
    const auto sample = [&](std::uint32_t i, Point3& p) {
        const double t = range.min + (range.max - range.min) * i / (count - 1);
        return curve.EvaluatePoint(t, &fine, 0, p) == 0;
    };
    Point3 first;
    Point3 last;
    if (!sample(0, first) || !sample(count - 1, last)) {
        return false;
    }
    Point3 chord = Vector3Difference(last, first);
    if (Vector3Normalize(chord) != 0) {
        return false;
    }
    // The middle first: a curve that bows away from its chord does so most
    // there. Each sample's test stands alone.
    const std::uint32_t middle = count / 2;
    const auto passes = [&](std::uint32_t i) {
        Point3 p;
        return sample(i, p) && OnChord(first, chord, p, tolerance);
    };
    // The middle must be an inner sample. With a count of 2 it would be index 1, the end itself,
    // so the step is skipped.
    if (middle + 1 < count && middle > 0 && !passes(middle)) {
        return false;
    }
    for (std::uint32_t i = 1; i + 1 < count; ++i) {
        if (i != middle && !passes(i)) {
            return false;
        }
    }
    if (!OnChord(first, chord, last, tolerance)) {
        return false;
    }
    origin = first;
    direction = chord;
    return true;
}

namespace palvex::detail {

// None leaves placement and radius untouched; Fitted and Follows both write them, and differ in
// whether the curve stays within the tolerance of the circle. Points, when given, gets each
// evaluated point appended, also on a run that ends in None.
XKCircleFit FitXKCircle(const RkgCurve& curve, double tolerance, std::uint32_t count, RkgAxis2Placement& placement,
                        double& radius, RkgArray<Point3>* points, std::uint8_t removeOutliers) {
    if (IsXKKeepCodedGeometry() != 0 && !curve.IsOfType(RkgTypeCircle) && count >= kFewestCircleSamples) {
        return XKCircleFit::None;
    }
    const Interval range = curve.GetInterval();
    // The range is cut into count intervals, which gives count + 1 samples. A reversed range gives
    // step 0, so the samples all fall on its lower parameter.
    const double step = range.max < range.min ? 0.0 : (range.max - range.min) / count;
    const double fine = tolerance / 100.0;
    const double retry = kRetryTolerance;
    std::vector<CurvatureSample> samples;
    samples.reserve(count + 1);
    // The usable samples minus one.
    std::uint32_t m = count;
    bool haveTangent = false;
    Point3 firstTangent;
    for (std::uint32_t i = 0; i <= count; ++i) {
        const double t = range.min + i * step;
        Point3 p, tangent, normal, binormal;
        double k = 0.0;
        // Both evaluations take the right-hand limit: the retry differs by
        // its tolerance only.
        const bool evaluated = RkgCurveFrenetFrame(curve, t, &fine, 0, p, tangent, normal, binormal, k) == 0;
        if (evaluated) {
            if (points != nullptr) {
                points->Append(p);
            }
            // Taken from the first sample that evaluates, even if that sample is rejected below,
            // because it later fixes where the circle's x axis points.
            if (!haveTangent) {
                firstTangent = tangent;
                haveTangent = true;
            }
        }
        Point3 axis = Vector3Cross(tangent, normal);
        bool usable = evaluated && Vector3Normalize(axis) == 0;
        if (evaluated && !usable) {
            // Once more, finer, keeping the first tangent.
            Point3 p2, t2, n2, b2;
            double k2 = 0.0;
            if (RkgCurveFrenetFrame(curve, t, &retry, 0, p2, t2, n2, b2, k2) == 0) {
                p = p2;
                normal = n2;
                k = k2;
                axis = Vector3Cross(tangent, normal);
                usable = Vector3Normalize(axis) == 0;
            }
        }
        // A curvature below 1e-12 means a radius above 1e12, practically straight, and must be
        // caught before the division by k. The last condition also normalises the normal in place,
        // which the centre computation relies on.
        if (!usable || k < 1e-12 || Vector3Normalize(normal) != 0) {
            // With a count of 8, m falls from 8 to 5 over three rejected samples and the fourth
            // ends the fit. The test comes before the decrement takes effect, so m cannot wrap
            // below zero.
            if (m-- <= kFewestCircleSamples) {
                return XKCircleFit::None;
            }
            continue;
        }
        samples.push_back({Vector3Add(p, Vector3Scale(normal, 1.0 / k)), axis, 1.0 / k});
    }
    if (samples.empty()) {
        return XKCircleFit::None;
    }
    // The second pass works on the survivors of the first. It compares the distances of the
    // centres from the coordinate origin, not from one another.
    if (removeOutliers != 0) {
        DropSpikes(samples, [](const CurvatureSample& s) { return s.radius; });
        DropSpikes(samples, [](const CurvatureSample& s) { return Length(s.centre); });
    }
    // The sums start from the default Point3, which therefore has to be zero. The axis needs no
    // division because it is normalised afterwards; axes that cancel out, as on an S-shaped curve,
    // leave nothing to normalise and end the fit.
    Point3 centre, axis;
    double radiusSum = 0.0;
    for (const CurvatureSample& s : samples) {
        centre = Vector3Add(centre, s.centre);
        axis = Vector3Add(axis, s.axis);
        radiusSum += s.radius;
    }
    const double used = static_cast<double>(samples.size());
    centre = Vector3Scale(centre, 1.0 / used);
    const double meanRadius = radiusSum / used;
    if (!haveTangent || Vector3Normalize(axis) != 0) {
        return XKCircleFit::None;
    }
    // Tangent cross axis points from the centre out to the curve. With tangent (0, 1, 0) and
    // normal (-1, 0, 0) the axis is (0, 0, 1) and x is (1, 0, 0), towards the first sample.
    Point3 x = Vector3Cross(firstTangent, axis);
    if (Vector3Normalize(x) != 0) {
        return XKCircleFit::None;
    }
    RkgAxis2Placement frame;
    if (frame.Initialize(centre, x, axis, 1) != 0) {
        return XKCircleFit::None;
    }
    RkgCountedPtr<RkgCurve> circle;
    if (RkgMakeCircle(frame, meanRadius, circle) != 0 || circle.IsNull()) {
        return XKCircleFit::None;
    }
    // Set before the follow test, so that a caller who gets Fitted can still use the circle.
    placement = frame;
    radius = meanRadius;
    return CurveFollowsCurveFarFirst(count, tolerance, curve, *circle) != 0 ? XKCircleFit::Follows
                                                                              : XKCircleFit::Fitted;
}

}  // namespace palvex::detail

// Folds None and Fitted into 0, so placement and radius may have changed although the result is 0.
std::uint8_t FitCircleToCurve(const RkgCurve& curve, const double& tolerance, const std::uint32_t& count,
                              RkgAxis2Placement& placement, double& radius, RkgArray<Point3>* points,
                              std::uint8_t removeOutliers) {
    return palvex::detail::FitXKCircle(curve, tolerance, count, placement, radius, points, removeOutliers) ==
                   palvex::detail::XKCircleFit::Follows
               ? 1
               : 0;
}

namespace {

// Whether sample i of CurveFollowsCurve passes: a pure test of that sample
// alone, so the samples may be taken in any order.
class FollowTest {
public:
    // Second derivatives bring the first ones with them. The curves are held by reference and must
    // outlive the test.
    FollowTest(std::uint32_t count, std::uint8_t firstDerivatives, std::uint8_t secondDerivatives,
               const double& tolerance, const RkgCurve& a, const RkgCurve& b)
        : level(secondDerivatives != 0 ? 2 : (firstDerivatives != 0 ? 1 : 0)),
          rangeA(a.GetInterval()),
          rangeB(b.GetInterval()),
          step(rangeA.max < rangeA.min || count == 0 ? 0.0 : (rangeA.max - rangeA.min) / count),
          fine(tolerance / 100.0),
          squared(tolerance * tolerance),
          tolerance(tolerance),
          a(a),
          b(b) {}

    // Projects the sample of a onto b within b's interval and needs a foot no farther off than the
    // tolerance. Derivatives are then compared at the parameter of that foot, so the two curves
    // need not share a parametrisation.
    bool Passes(std::uint32_t i) {
        Point3 da[3];
        if (a.Evaluate(rangeA.min + i * step, level, &fine, 0, da) != 0) {
            return false;
        }
        if (b.ProjectPoint(rangeB, da[0], 0, nullptr, &fine, 1, feet) != 0 || feet.size == 0 ||
            feet.data[0].distance > tolerance) {
            return false;
        }
        if (level == 0) {
            return true;
        }
        Point3 db[3];
        if (b.Evaluate(feet.data[0].parameter, level, &fine, 0, db) != 0) {
            return false;
        }
        for (std::uint32_t order = 1; order <= level; ++order) {
            Point3 u = da[order];
            Point3 w = db[order];
            // Scaling to unit length compares directions and ignores speed; vectors shorter than
            // 1e-12 stay as they are. With a tolerance of 0.01 unit vectors may differ by about
            // 0.57 degrees, and opposite tangents, 2 apart, fail.
            if (Vector3Dot(u, u) >= 1e-24) {
                Vector3Normalize(u);
            }
            if (Vector3Dot(w, w) >= 1e-24) {
                Vector3Normalize(w);
            }
            const Point3 d = Vector3Difference(u, w);
            if (Vector3Dot(d, d) > squared) {
                return false;
            }
        }
        return true;
    }

private:
    const std::uint32_t level;
    const Interval rangeA;
    const Interval rangeB;
    // Computed from rangeA, so it has to stay declared after it: members are initialised in order
    // of declaration.
    const double step;
    const double fine;
    const double squared;
    const double tolerance;
    const RkgCurve& a;
    const RkgCurve& b;
    // Scratch space kept between calls to Passes, which is why that method is not const and one
    // test object should not be shared between threads.
    RkgArray<CurveProjectionResult> feet;
};

}  // namespace

// The test runs one way: samples of a must lie near b, while b may extend beyond a. A count of 4
// on [0, 1] samples 0, 0.25, 0.5 and 0.75. A count of 0 passes.
std::uint8_t CurveFollowsCurve(std::uint32_t count, std::uint8_t firstDerivatives, std::uint8_t secondDerivatives,
                               const double& tolerance, const RkgCurve& a, const RkgCurve& b) {
    FollowTest test(count, firstDerivatives, secondDerivatives, tolerance, a, b);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!test.Passes(i)) {
            return 0;
        }
    }
    return 1;
}

// Gives the verdict of CurveFollowsCurve without derivatives, but tries the samples likely to
// stray first. A count of 8 takes them in the order 7, 4, 0, 1, 2, 3, 5, 6.
std::uint8_t palvex::detail::CurveFollowsCurveFarFirst(std::uint32_t count, const double& tolerance,
                                                       const RkgCurve& a, const RkgCurve& b) {
    FollowTest test(count, 0, 0, tolerance, a, b);
    // Must come before count - 1, which would wrap around for an unsigned zero.
    if (count == 0) {
        return 1;
    }
    const std::uint32_t last = count - 1;
    const std::uint32_t middle = count / 2;
    if (!test.Passes(last) || (middle != last && !test.Passes(middle))) {
        return 0;
    }
    for (std::uint32_t i = 0; i < last; ++i) {
        if (i != middle && !test.Passes(i)) {
            return 0;
        }
    }
    return 1;
}

// An empty array leaves the outputs as they were. If the library fit fails, the line goes through
// the mean of the points along the chord from first to last.
void FitLineToPoints(const RkgArray<Point3>& points, Point3& origin, Point3& direction, double* maxDistance) {
    if (points.size == 0) {
        return;
    }
    const Point3& first = points.data[0];
    const Point3& last = points.data[points.size - 1];
    double largest = 0.0;
    if (RkgFitLine(points, origin, direction, &largest) == 0) {
        double tFirst = 0.0;
        double tLast = 0.0;
        // A fitted line has no preferred sense, so it is turned to run from the first point
        // towards the last. If either projection fails, the fitted direction stands.
        if (RkgProjectPointOnLine(origin, direction, first, tFirst) == 0 &&
            RkgProjectPointOnLine(origin, direction, last, tLast) == 0 && tFirst > tLast) {
            direction = Vector3Negate(direction);
        }
        if (maxDistance != nullptr) {
            *maxDistance = largest;
        }
        return;
    }
    direction = Vector3Difference(last, first);
    Vector3Normalize(direction);
    Point3 mean;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        mean = Vector3Add(mean, points.data[i]);
    }
    origin = Vector3Scale(mean, 1.0 / points.size);
    if (maxDistance != nullptr) {
        largest = 0.0;
        for (std::uint32_t i = 0; i < points.size; ++i) {
            largest = std::max(largest, DistanceToLine(origin, direction, points.data[i]));
        }
        *maxDistance = largest;
    }
}
