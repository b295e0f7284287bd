/*
 * Converts curves and surfaces to B-splines and measures how far the result strays from its
 * source, then checks the lengths, the special kinds and the joining of curves. Small factories
 * build the test geometry, the case tables pair each factory with what is expected of it, and the
 * tests run through the tables. The error is measured at equal parameters when these are kept, and
 * through projection onto the source when they may change. The calls answer 0 or a status, and
 * most refusals are also checked to leave the output empty.
 */
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/operations/RkgCurveChaining.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/curves/RkgEquationCurve.h"
#include "rkgeom/surfaces/RkgFromCurvesSurface.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgPipeSurface.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/curves/RkgWindingCurve.h"

using rkgtest::At;
using rkgtest::kPi;
using rkgtest::Near;

using rkgtest::Segment;
using rkgtest::Circle;

namespace {

RkgCountedPtr<RkgCurve> Ellipse() {
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeEllipse(rkgtest::TiltedFrame(), 3, 1, out), 0);
    return out;
}

// Radius 1, pitch 2 about Z from (1, 0, 0), counter-clockwise.
RkgCountedPtr<RkgCurve> Winding(double turns = 1.0, std::uint8_t orientation = 1) {
    RkgCountedPtr<RkgCurve> out;
    // The arguments after the axis are the start point, the pitch, the radius, the orientation and
    // the number of turns. The parameter runs in degrees, 360 to a turn.
    EXPECT_EQ(MakeWindingCurve(Point3(), Point3(0, 0, 1), Point3(1, 0, 0), 2.0, 1.0, orientation, turns, out), 0);
    return out;
}

// (cos t, sin t, t / pi) over one turn: the same helix as an equation.
RkgCountedPtr<RkgCurve> Helix() {
    // Coefficients from the constant upwards, so z = t / pi. At t = 2 pi this is 2, the pitch of
    // Winding.
    const double rise[] = {0.0, 1.0 / kPi};
    RkgCountedPtr<RkgCurve> out;
    // Both coordinates are cosines, and y is shifted by -pi / 2 to become the sine. The parameter
    // is in radians here, where Winding counts degrees.
    EXPECT_EQ(MakeEquationCurve(Interval(0, 2 * kPi), RkgMathFunction1d::Trigonometric(1, 1, 0, 0),
                                RkgMathFunction1d::Trigonometric(1, 1, -kPi / 2, 0),
                                RkgMathFunction1d::Polynomial(RkgArray<double>(2, rise)), out),
              0);
    return out;
}

using rkgtest::BSpline;

RkgCountedPtr<RkgCurve> Cubic() {
    // Five poles of degree 3 need 5 + 3 + 1 = 9 knots, which the multiplicities 4, 1, 4 provide.
    // The curve is rational, runs over 0..1.5 and, being clamped, goes from the first pole (0, 0,
    // 0) to the last one (4, 0, 1); the joining tests rely on these ends.
    return BSpline({Point3(0, 0, 0), Point3(1, 2, 0), Point3(2, -1, 1), Point3(3, 3, 2), Point3(4, 0, 1)},
                   {1, 2, 0.5, 1, 3}, {0, 0.3, 1.5}, {4, 1, 4}, 3);
}

// One sense per part: 1 runs it as it is, 0 backwards. The parts must be passed so that each one
// starts where the one before it ends, once the senses are applied.
RkgCountedPtr<RkgCurve> Composite(const std::vector<RkgCountedPtr<RkgCurve>>& parts, std::vector<std::uint8_t> sense) {
    RkgArray<RkgCountedPtr<RkgCurve>> members;
    for (const RkgCountedPtr<RkgCurve>& part : parts) {
        members.Append(part);
    }
    RkgArray<std::uint8_t> senses(static_cast<std::uint32_t>(sense.size()), sense.data());
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeCompositeCurve(members, false, &senses, 3, out), 0);
    return out;
}

RkgCountedPtr<RkgSurface> Cylinder() {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, out), 0);
    return out;
}

RkgCountedPtr<RkgCurve> CylinderCircle() {
    RkgCountedPtr<RkgCurve> out;
    // A 2D segment in the cylinder's parameters: the angle goes from 0 to 360 degrees at the
    // constant height 5, which is a whole circle of radius 2 in space.
    EXPECT_EQ(MakeCurveOnSurface(Cylinder(), Segment(Point3(0, 5, 0), Point3(360, 5, 0), 2), out), 0);
    return out;
}

struct CurveCase {
    const char* name;
    // A factory rather than a curve, so each test and each tolerance works on an object of its
    // own.
    std::function<RkgCountedPtr<RkgCurve>()> make;
    // Converted exactly (within 1e-12 of its size) in its own parameter, and
    // when the parameter may change.
    bool exact;
    // Whether the shape comes out exactly once the parameter is free to change. A curve that is
    // exact in its own parameter is exact here too.
    bool exactFree;
};

std::vector<CurveCase> CurveCases() {
    // A parabola is quadratic in its own parameter, so a B-spline holds it as it stands. Circles
    // and ellipses by angle and the hyperbola are not rational in theirs, but rational quadratics
    // trace the same shape with a changed parameter, hence false and then true. No rational curve
    // traces a helix, so the helices stay approximate in both columns.
    return {
        {"segment", [] { return Segment(Point3(1, 2, 3), Point3(4, -2, 5)); }, true, true},
        {"segment2d", [] { return Segment(Point3(0, 0, 0), Point3(3, 4, 0), 2); }, true, true},
        {"polyline",
         [] {
             RkgArray<Point3> points;
             points.Append(Point3(0, 0, 0));
             points.Append(Point3(1, 0, 0));
             points.Append(Point3(1, 1, 0));
             points.Append(Point3(3, 2, 1));
             RkgCountedPtr<RkgCurve> out;
             EXPECT_EQ(MakePolyline(points, 3, out), 0);
             return out;
         },
         true, true},
        {"linear composite",
         [] {
             // The second segment is stored from (1, 1, 0) to (1, 0, 0) and run backwards, so the
             // path goes from (0, 0, 0) by (1, 0, 0) to (1, 1, 0).
             return Composite({Segment(Point3(0, 0, 0), Point3(1, 0, 0)), Segment(Point3(1, 1, 0), Point3(1, 0, 0))},
                              {1, 0});
         },
         true, true},
        {"cubic", [] { return Cubic(); }, true, true},
        {"circle", [] { return Circle(rkgtest::TiltedFrame(), 2.0); }, false, true},
        {"ellipse", [] { return Ellipse(); }, false, true},
        {"parabola", [] { return RkgCountedPtr<RkgCurve>(new RkgParabola(rkgtest::TiltedFrame(), 0.5)); }, true, true},
        {"hyperbola", [] { return RkgCountedPtr<RkgCurve>(new RkgHyperbola(rkgtest::TiltedFrame(), 2, 1)); }, false,
         true},
        {"arc composite",
         [] {
             RkgCountedPtr<RkgCurve> arc = Circle(RkgAxis2Placement(), 1.0);
             // Cut to its first quarter, the arc starts at (1, 0, 0), just where the segment ends.
             EXPECT_EQ(arc->SetInterval(Interval(0, 90)), 0);
             return Composite({Segment(Point3(2, 0, 0), Point3(1, 0, 0)), arc}, {1, 1});
         },
         false, true},
        {"helix", [] { return Helix(); }, false, false},
        {"winding", [] { return Winding(2.5); }, false, false},
        {"on cylinder", [] { return CylinderCircle(); }, false, false},
    };
}

// The largest distance from 1001 evenly spaced points of the conversion to
// the source.
double Distance(const RkgCurve& converted, const RkgCurve& source) {
    const Interval range = converted.GetInterval();
    double largest = 0.0;
    RkgArray<CurveProjectionResult> feet;
    for (int k = 0; k <= 1000; ++k) {
        const Point3 p = At(converted, range.min + (range.max - range.min) * k / 1000.0);
        // Looks for the nearest point on the source instead of the point at the same parameter, so
        // the result does not depend on how the conversion is parametrised. It cannot tell whether
        // the whole source is covered; callers check the ends for that.
        EXPECT_EQ(source.ProjectPoint(source.GetInterval(), p, 0, nullptr, nullptr, 0, feet), 0);
        // When no foot is found the distance counts as 1e300, which fails the caller's bound
        // instead of passing unnoticed.
        largest = std::max(largest, feet.size != 0 ? feet.data[0].distance : 1e300);
    }
    return largest;
}

// The largest distance between two curves at 1001 evenly spaced parameters.
double Deviation(const RkgCurve& a, const RkgCurve& b, const Interval& range) {
    double largest = 0.0;
    for (int k = 0; k <= 1000; ++k) {
        const double t = range.min + (range.max - range.min) * k / 1000.0;
        // Equal parameters are compared, so this measures a conversion only if it kept them.
        largest = std::max(largest, Point3Distance(At(a, t, 1), At(b, t, 1)));
    }
    return largest;
}

// keepParameters 1 demands the source's own parameter, and 0 lets it change inside the range.
RkgApproximationParameters WithTolerance(double tolerance, std::uint8_t keepParameters = 1) {
    RkgApproximationParameters parameters;
    parameters.tolerance = tolerance;
    parameters.keepParameters = keepParameters;
    return parameters;
}

}  // namespace

TEST(RkgCurveConversion, EveryKindConvertsWithinTheToleranceInItsOwnParameter) {
    for (const CurveCase& c : CurveCases()) {
        for (double tolerance : {1e-6, 1e-3}) {
            RkgCountedPtr<RkgCurve> curve = c.make();
            const Interval range = curve->GetInterval();
            RkgCountedPtr<RkgCurve> bspline;
            // A value no measurement can meet: if the conversion does not write it, the comparison
            // of measured with reported below fails.
            double reported = -1.0;
            ASSERT_EQ(curve->ConvertToBSpline(nullptr, WithTolerance(tolerance), &reported, bspline), 0) << c.name;
            ASSERT_TRUE(bspline) << c.name;
            EXPECT_EQ(bspline->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineCurve)) << c.name;
            EXPECT_EQ(bspline->GetDimension(), curve->GetDimension()) << c.name;
            // The bounds may differ by rounding, relative to their size. The test with freed
            // parameters asks for exact equality instead.
            EXPECT_NEAR(bspline->GetInterval().min, range.min, 1e-12 * (1 + std::fabs(range.min))) << c.name;
            EXPECT_NEAR(bspline->GetInterval().max, range.max, 1e-12 * (1 + std::fabs(range.max))) << c.name;
            const double measured = Deviation(*curve, *bspline, range);
            EXPECT_LT(measured, tolerance) << c.name;
            EXPECT_LE(measured, reported + 1e-15) << c.name;
            if (c.exact) {
                // An exact kind has to reach rounding level at the coarse tolerance of 1e-3 as
                // well, so an approximation that merely satisfies the tolerance is not enough.
                EXPECT_LE(measured, 1e-12 * rkgtest::Size(At(*curve, range.max))) << c.name;
            }
        }
    }
}

TEST(RkgCurveConversion, FreedParametersGiveExactConicsAndTheirComposites) {
    for (const CurveCase& c : CurveCases()) {
        RkgCountedPtr<RkgCurve> curve = c.make();
        const Interval range = curve->GetInterval();
        RkgCountedPtr<RkgCurve> bspline;
        double reported = -1.0;
        ASSERT_EQ(curve->ConvertToBSpline(nullptr, WithTolerance(1e-6, 0), &reported, bspline), 0) << c.name;
        // Only the parameter inside the range may change. The range itself has to stay equal to
        // the last bit.
        EXPECT_EQ(bspline->GetInterval().min, range.min) << c.name;
        EXPECT_EQ(bspline->GetInterval().max, range.max) << c.name;
        // The ends stay where they were.
        EXPECT_TRUE(Near(At(*bspline, range.min), At(*curve, range.min), 1e-12 * rkgtest::Size(At(*curve, range.min))))
            << c.name;
        EXPECT_TRUE(Near(At(*bspline, range.max), At(*curve, range.max), 1e-12 * rkgtest::Size(At(*curve, range.max))))
            << c.name;
        // Inside the range equal parameters no longer mean equal points, so the projection takes
        // the place of Deviation here.
        const double measured = Distance(*bspline, *curve);
        EXPECT_LT(measured, 1e-6) << c.name;
        if (c.exactFree) {
            EXPECT_LE(measured, 1e-12 * rkgtest::Size(At(*curve, range.max))) << c.name;
            // The reported figure must be at rounding level too, so a correct shape with a
            // deviation copied from the asked tolerance would fail.
            EXPECT_LE(reported, 1e-12 * rkgtest::Size(At(*curve, range.max))) << c.name;
        }
    }
}

TEST(RkgCurveConversion, ARangeConvertsOnlyThatPart) {
    RkgCountedPtr<RkgCurve> circle = Circle(RkgAxis2Placement(), 1.0);
    const Interval quarter(0, 90);
    RkgCountedPtr<RkgCurve> arc;
    // A null pointer in place of the deviation is accepted by a caller who does not need the
    // figure.
    ASSERT_EQ(circle->Approximate(&quarter, WithTolerance(1e-7), nullptr, arc), 0);
    EXPECT_EQ(arc->GetInterval().min, 0.0);
    EXPECT_EQ(arc->GetInterval().max, 90.0);
    EXPECT_LT(Deviation(*circle, *arc, quarter), 1e-7);

    RkgCountedPtr<RkgCurve> cubic = Cubic();
    // The part from 0.2 to 1.1 contains the inner knot 0.3, so cutting the cubic has to keep that
    // knot as well as make new ends.
    const Interval inner(0.2, 1.1);
    RkgCountedPtr<RkgCurve> piece;
    ASSERT_EQ(cubic->ConvertToBSpline(&inner, RkgApproximationParameters(), nullptr, piece), 0);
    EXPECT_EQ(piece->GetInterval().min, 0.2);
    EXPECT_EQ(piece->GetInterval().max, 1.1);
    EXPECT_LT(Deviation(*cubic, *piece, inner), 1e-14);
}

TEST(RkgCurveConversion, ConvertInPlaceLeavesABSplineInTheSlot) {
    RkgCountedPtr<RkgCurve> slot = Ellipse();
    // A second reference keeps the ellipse alive. The conversion must put a new object into the
    // slot and leave the old one unchanged, because it is still the measure for the result below.
    const RkgCountedPtr<RkgCurve> original = slot;
    double deviation = -1.0;
    ASSERT_EQ(RkgCurve::ConvertInPlace(slot, WithTolerance(1e-6), &deviation), 0);
    EXPECT_EQ(slot->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineCurve));
    EXPECT_NE(slot.GetPointer(), original.GetPointer());
    EXPECT_GE(deviation, 0.0);
    EXPECT_LT(deviation, 1e-6);
    EXPECT_LT(Deviation(*original, *slot, original->GetInterval()), 1e-6);

    RkgCountedPtr<RkgCurve> empty;
    // An empty slot answers a bad argument and is not dereferenced.
    EXPECT_EQ(RkgCurve::ConvertInPlace(empty, WithTolerance(1e-6), nullptr), RkgStatusBadArgument);
}

TEST(RkgCurveConversion, BadRangesAndUnreachableLimitsAnswerTheirStatus) {
    RkgCountedPtr<RkgCurve> circle = Circle(RkgAxis2Placement(), 1.0);
    RkgCountedPtr<RkgCurve> out;
    // A reversed range counts as empty, while a NaN bound below is a bad argument. The two have to
    // be told apart.
    const Interval inverted(1, -1);
    EXPECT_EQ(circle->ConvertToBSpline(&inverted, WithTolerance(1e-6), nullptr, out), RkgStatusEmptyInterval);
    EXPECT_FALSE(out);
    const Interval unbounded(0, std::nan(""));
    EXPECT_EQ(circle->ConvertToBSpline(&unbounded, WithTolerance(1e-6), nullptr, out), RkgStatusBadArgument);
    // Four control points cannot hold a full circle within 1e-9.
    RkgApproximationParameters tight = WithTolerance(1e-9);
    // Limits the control points in the curve's direction. The limit wins over the tolerance: the
    // call gives up with a status and no curve instead of returning a poorer one.
    tight.maxControlPoints[0] = 4;
    EXPECT_EQ(circle->ConvertToBSpline(nullptr, tight, nullptr, out), RkgStatusNoConvergence);
    EXPECT_FALSE(out);
}

TEST(RkgCurveConversion, OpenCascadeFailuresComeBackAsAStatus) {
    // Parameter type 1 of the hyperbola has no evaluation: the approximation
    // and the length break off inside OpenCASCADE.
    const RkgHyperbola hyperbola(RkgAxis2Placement(), 2, 1, 1);
    RkgCountedPtr<RkgCurve> out;
    // OpenCASCADE reports failures by throwing, so the exception has to be caught inside the call
    // and turned into this status before it reaches the caller.
    EXPECT_EQ(hyperbola.ConvertToBSpline(nullptr, WithTolerance(1e-6), nullptr, out), RkgStatusSolverFailure);
    EXPECT_FALSE(out);
    double length = -1.0;
    EXPECT_EQ(hyperbola.GetLength(Interval(-1, 1), nullptr, length), RkgStatusSolverFailure);
}

TEST(RkgCurveLength, ClosedFormsAndIntegralsMatchKnownLengths) {
    // One turn of the helix is the diagonal of its unrolled cylinder, sqrt((2 pi)^2 + 2^2) =
    // 6.5938, whether it is given by degrees or as an equation. The composite's part takes half of
    // the first unit segment and three quarters of the second, 0.5 + 0.75 = 1.25. Straight and
    // circular pieces are held to 1e-14, the integrated ones to 1e-9.
    const struct {
        const char* name;
        std::function<RkgCountedPtr<RkgCurve>()> make;
        Interval range;
        double length;
        double tolerance;
    } cases[] = {
        {"segment", [] { return Segment(Point3(0, 0, 0), Point3(3, 4, 0)); }, Interval(0, 5), 5.0, 1e-14},
        {"quarter of circle r 2", [] { return Circle(RkgAxis2Placement(), 2.0); }, Interval(0, 90), kPi, 1e-14},
        {"ellipse 3, 1", [] { return Ellipse(); }, Interval(0, 360), 13.3648932205553, 1e-9},
        {"helix r 1 pitch 2", [] { return Winding(); }, Interval(0, 360), 6.59381661895123, 1e-9},
        {"equation helix", [] { return Helix(); }, Interval(0, 2 * kPi), 6.59381661895123, 1e-9},
        {"polyline part",
         [] {
             return Composite({Segment(Point3(0, 0, 0), Point3(1, 0, 0)), Segment(Point3(1, 1, 0), Point3(1, 0, 0))},
                              {1, 0});
         },
         Interval(0.5, 1.75), 1.25, 1e-14},
    };
    for (const auto& c : cases) {
        double length = -1.0;
        ASSERT_EQ(c.make()->GetLength(c.range, nullptr, length), 0) << c.name;
        EXPECT_NEAR(length, c.length, c.tolerance) << c.name;
    }
    double length = -1.0;
    // A reversed range has no negative length but is refused as empty.
    EXPECT_EQ(Ellipse()->GetLength(Interval(1, -1), nullptr, length), RkgStatusEmptyInterval);
}

// A composite Gauss-Legendre sum (16 panels of 8 points per unit of t) of
// the speed: a high-order reference for the smooth spans below.
double ReferenceLength(const RkgCurve& curve, const Interval& range, double unit) {
    // The positive half of the nodes and weights of the 8-point rule on [-1, 1]. The rule is
    // symmetric, so the loop over the sign below adds the other half, and these four weights add
    // up to 1.
    static const double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
    static const double w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    // Sixteen panels per unit put the panel edges on the integer knots: from 10.25 to 42.5 there
    // are 516 panels of 1/16, and 10.25 is itself a multiple of 1/16. Each panel then lies within
    // one span, where the integrand is smooth.
    const int panels = static_cast<int>(std::lround(16.0 * (range.max - range.min) / unit));
    const double h = 0.5 * (range.max - range.min) / panels;
    double sum = 0.0;
    for (int panel = 0; panel < panels; ++panel) {
        // h is half a panel's width, so the centres lie at odd multiples of it, and the same h
        // scales the weights to the panel.
        const double centre = range.min + (2 * panel + 1) * h;
        for (int k = 0; k < 4; ++k) {
            for (double sign : {-1.0, 1.0}) {
                Point3 d[2];
                EXPECT_EQ(curve.Evaluate(centre + sign * h * x[k], 1, nullptr, 1, d), 0);
                // The length of the first derivative is the speed, whose integral over the
                // parameter is the arc length.
                sum += h * w[k] * std::sqrt(Vector3Dot(d[1], d[1]));
            }
        }
    }
    return sum;
}

TEST(RkgCurveLength, BSplinesSumTheirSpansToTheRoundingFloor) {
    // The cosine of 45 degrees, the weight of the middle pole that makes a rational quadratic
    // trace an exact quarter circle.
    const double h = std::sqrt(0.5);
    auto wavy = [] {
        std::vector<Point3> points;
        std::vector<double> knots;
        std::vector<std::uint32_t> mults;
        for (int i = 0; i < 100; ++i) {
            points.push_back(Point3(i, 3.0 * std::sin(0.4 * i), 2.0 * std::cos(0.3 * i)));
        }
        // 98 distinct knots, the two ends fourfold, make 96 + 8 = 104, as 100 poles of degree 3
        // require.
        for (int k = 0; k <= 97; ++k) {
            knots.push_back(k);
            mults.push_back(k == 0 || k == 97 ? 4 : 1);
        }
        return BSpline(points, {}, knots, mults, 3);
    };
    // These poles give x = 2t - 1 and y = (2t - 1)^2, the parabola y = x^2 from -1 to 1.
    auto parabola = [] { return BSpline({Point3(-1, 1, 0), Point3(0, -1, 0), Point3(1, 1, 0)}, {}, {0, 1}, {3, 3}, 2); };
    auto circle = [h] {
        return BSpline({Point3(2, 0, 0), Point3(2, 2, 0), Point3(0, 2, 0), Point3(-2, 2, 0), Point3(-2, 0, 0),
                        Point3(-2, -2, 0), Point3(0, -2, 0), Point3(2, -2, 0), Point3(2, 0, 0)},
                       {1, h, 1, h, 1, h, 1, h, 1}, {0, 0.25, 0.5, 0.75, 1}, {3, 2, 2, 2, 3}, 2);
    };
    // Twice the integral of sqrt(1 + 4 x^2) from 0 to 1, about 2.9579.
    const double parabolaLength = std::sqrt(5.0) + 0.5 * std::asinh(2.0);
    const struct {
        const char* name;
        std::function<RkgCountedPtr<RkgCurve>()> make;
        Interval range;
        // A negative value picks ReferenceLength, for the curves whose length is not given by a
        // formula here.
        double length;  // < 0: against the reference sum
        // The stretch of parameter that gets 16 panels. The sharply turning cubic uses 1/256, so
        // 4096 panels follow its speed through the near-zero dip.
        double unit = 1.0;  // of the reference's panels
    } cases[] = {
        {"quarter circle r 2 (rational)",
         [h] { return BSpline({Point3(2, 0, 0), Point3(2, 2, 0), Point3(0, 2, 0)}, {1, h, 1}, {0, 1}, {3, 3}, 2); },
         Interval(0, 1), kPi},
        {"whole circle r 2 in four spans", circle, Interval(0, 1), 4.0 * kPi},
        {"half of it, ends on knots", circle, Interval(0.25, 0.75), 2.0 * kPi},
        {"straight cubic, uneven poles",
         [] {
             // All poles lie on the line y = x in increasing order, so the curve runs straight
             // without turning back and is 4 sqrt(2) long. Its speed still varies, so the length
             // does not follow from the parameter range.
             return BSpline({Point3(0, 0, 0), Point3(1, 1, 0), Point3(1.5, 1.5, 0), Point3(4, 4, 0)}, {}, {0, 1}, {4, 4},
                            3);
         },
         Interval(0, 1), 4.0 * std::sqrt(2.0)},
        {"parabola y = x^2 over [-1, 1]", parabola, Interval(0, 1), parabolaLength},
        {"parabola reversed on [10, 30]",
         [&] {
             RkgCountedPtr<RkgCurve> c = parabola();
             // Neither the new range 10..30 nor the reversal changes the path, so the length has
             // to stay that of the plain parabola.
             EXPECT_EQ(c->SetParameterInterval(Interval(10, 30)), 0);
             EXPECT_EQ(c->Reverse(), 0);
             return c;
         },
         Interval(10, 30), parabolaLength},
        {"parabola's right half", parabola, Interval(0.5, 1), 0.5 * parabolaLength},
        {"cubic turning sharply (speed near 0 inside the span)",
         [] {
             return BSpline({Point3(0, 0, 0), Point3(1, 1, 0), Point3(0, 1.2, 0), Point3(1, 0, 0)}, {}, {0, 1}, {4, 4},
                            3);
         },
         Interval(0, 1), -1.0, 1.0 / 256},
        {"cubic of 100 poles", wavy, Interval(0, 97), -1.0},
        {"cubic of 100 poles between knots", wavy, Interval(10.25, 42.5), -1.0},
        {"cubic of 100 poles, stretched by a transform",
         [&] {
             RkgCountedPtr<RkgCurve> c = wavy();
             // Three different factors stretch each direction of travel differently, so the length
             // cannot be got by scaling the old one and has to be integrated anew.
             const Point3 scale(1, 2, 0.5);
             EXPECT_EQ(c->Transform(rkgtest::TiltedFrame(), &scale), 0);
             return c;
         },
         Interval(0, 97), -1.0},
    };
    for (const auto& c : cases) {
        const RkgCountedPtr<RkgCurve> curve = c.make();
        double length = -1.0;
        ASSERT_EQ(curve->GetLength(c.range, nullptr, length), 0) << c.name;
        const double expected = c.length > 0.0 ? c.length : ReferenceLength(*curve, c.range, c.unit);
        // The bound is relative, 1e-13 of the length, so the long curve of 100 poles is judged as
        // strictly as the short ones.
        EXPECT_LE(std::fabs(length - expected), 1e-13 * expected) << c.name << ": " << length << " vs " << expected;
    }
}

TEST(RkgWindingCurve, WindsInDegreesAboutItsAxisFromTheStartPoint) {
    const RkgCountedPtr<RkgCurve> left = Winding(2.0);
    const RkgCountedPtr<RkgCurve> right = Winding(2.0, 0);
    // Two turns of 360 degrees. The curve climbs as it winds and so never returns to its start,
    // which is why it is not periodic.
    EXPECT_EQ(left->GetInterval().max, 720.0);
    EXPECT_FALSE(left->IsPeriodic());
    const struct {
        double t;
        Point3 counterClockwise;
        Point3 clockwise;
    } cases[] = {
        {0, Point3(1, 0, 0), Point3(1, 0, 0)},
        {90, Point3(0, 1, 0.5), Point3(0, -1, 0.5)},
        {540, Point3(-1, 0, 3), Point3(-1, 0, 3)},
    };
    // The height grows by 2 per 360 degrees: 0.5 at 90 and 3 at 540. The orientation mirrors y
    // only, so both curves agree at 540, one and a half turns on, and the sample at 90 tells them
    // apart.
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(At(*left, c.t), c.counterClockwise, 1e-14)) << c.t;
        EXPECT_TRUE(Near(At(*right, c.t), c.clockwise, 1e-14)) << c.t;
    }
    Point3 d[3];
    ASSERT_EQ(left->Evaluate(0, 2, nullptr, 0, d), 0);
    // Derivatives are taken per degree: pi / 180 round the circle of radius 1, and 2 / 360 = 1 /
    // 180 in height. The second derivative points at the axis with the square of the angular rate.
    EXPECT_TRUE(Near(d[1], Point3(0, kPi / 180, 1.0 / 180), 1e-16));
    EXPECT_TRUE(Near(d[2], Point3(-(kPi / 180) * (kPi / 180), 0, 0), 1e-18));

    RkgCountedPtr<RkgCurve> out;
    const struct {
        Point3 direction;
        Point3 start;
        double radius;
        double turns;
    } bad[] = {
        {Point3(0, 0, 0), Point3(1, 0, 0), 1, 1},
        {Point3(0, 0, 1), Point3(0, 0, 4), 1, 1},
        {Point3(0, 0, 1), Point3(1, 0, 0), 0, 1},
        {Point3(0, 0, 1), Point3(1, 0, 0), 1, 0},
    };
    // Refused in turn: an axis without direction, a start point on the axis, which gives no
    // direction to start winding from, a radius of 0 and 0 turns. Each row spoils one value only.
    for (const auto& b : bad) {
        EXPECT_EQ(MakeWindingCurve(Point3(), b.direction, b.start, 2, b.radius, 1, b.turns, out), RkgStatusBadArgument);
        EXPECT_FALSE(out);
    }
}

TEST(RkgFromCurvesSurface, SumsItsCurvesLessTheOrigin) {
    RkgCountedPtr<RkgCurve> arc;
    ASSERT_EQ(MakeCircle(RkgAxis2Placement(), 2.0, arc), 0);
    RkgAxis2Placement upright;
    // The frame's x axis points along z and its normal along x, which leaves -y for its second
    // axis. The parabola opens upwards from (2, 0, 0), the point where the arc starts as well.
    ASSERT_EQ(upright.Initialize(Point3(2, 0, 0), Point3(0, 0, 1), Point3(1, 0, 0), 1), 0);
    RkgCountedPtr<RkgCurve> parabola(new RkgParabola(upright, 0.5));
    RkgCountedPtr<RkgSurface> surface;
    ASSERT_EQ(MakeFromCurvesSurface(Point3(2, 0, 0), arc.Get(), parabola.Get(), surface), 0);
    EXPECT_EQ(surface->GetType(), static_cast<std::uint32_t>(RkgTypeFromCurvesSurface));
    // The parabola is (2, -s, s^2 / 2).
    Point3 grid[9];
    // The arc at 90 degrees gives (0, 2, 0) and the parabola at 1 gives (2, -1, 0.5); less the
    // origin (2, 0, 0) the sum is (0, 1, 0.5).
    ASSERT_EQ(surface->Evaluate(Point2(90, 1), 2, nullptr, 0, grid), 0);
    EXPECT_TRUE(Near(grid[0], Point3(0, 1, 0.5), 1e-14));
    EXPECT_TRUE(Near(grid[3], Point3(-2 * kPi / 180, 0, 0), 1e-15));
    EXPECT_TRUE(Near(grid[1], Point3(0, -1, 1), 1e-15));
    // The mixed derivative must be exactly zero, since each curve depends on one parameter only.
    EXPECT_TRUE(Near(grid[4], Point3(), 0.0));
    EXPECT_TRUE(Near(grid[2], Point3(0, 0, 1), 1e-15));

    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeFromCurvesSurface(Point3(), nullptr, parabola.Get(), out), RkgStatusBadArgument);
    // A 2D curve is refused, because the sum needs three coordinates from both.
    RkgCountedPtr<RkgCurve> flat = Segment(Point3(0, 0, 0), Point3(1, 0, 0), 2);
    EXPECT_EQ(MakeFromCurvesSurface(Point3(), arc.Get(), flat.Get(), out), RkgStatusBadArgument);
    EXPECT_FALSE(out);
}

TEST(RkgPipeSurface, CirclesAboutTheCentreFromTheOriginCurve) {
    // Straight: the cylinder (cos u, sin u, v).
    RkgCountedPtr<RkgSurface> straight;
    ASSERT_EQ(MakePipeSurface(Segment(Point3(0, 0, 0), Point3(0, 0, 4)).Get(),
                              Segment(Point3(1, 0, 0), Point3(1, 0, 4)).Get(), 1.0, straight),
              0);
    EXPECT_EQ(straight->GetType(), static_cast<std::uint32_t>(RkgTypePipeSurface));
    EXPECT_TRUE(straight->IsOfType(RkgTypeParamSurface));
    // Bent along the arc of radius 5 with the origin arc outside it: the
    // torus R 5, r 1 with its tube angle running backwards.
    RkgCountedPtr<RkgCurve> centre = Circle(RkgAxis2Placement(), 5.0);
    RkgCountedPtr<RkgSurface> bent;
    ASSERT_EQ(MakePipeSurface(centre.Get(), Circle(RkgAxis2Placement(), 6.0).Get(), 1.0, bent), 0);
    RkgCountedPtr<RkgSurface> torus;
    ASSERT_EQ(MakeTorus(RkgAxis2Placement(), 5.0, 1.0, torus), 0);
    for (const Point2 uv : {Point2(0, 0), Point2(90, 2.5), Point2(200, 3), Point2(300, 4)}) {
        EXPECT_TRUE(Near(At(*straight, uv.x, uv.y),
                         Point3(std::cos(uv.x * kPi / 180), std::sin(uv.x * kPi / 180), uv.y), 1e-14))
            << uv.x;
        // The arcs are parametrised in degrees and the straight pipe by length, so 0..4 along the
        // latter is stretched to 0..320 round the bend.
        const double along = uv.y * 80;
        // The pipe's circle starts on the outer side as the torus's does but turns the other way,
        // hence 360 - u for the tube angle. The pipe also takes the tube angle first, the torus
        // the major angle.
        EXPECT_TRUE(Near(At(*bent, uv.x, along), At(*torus, along, 360 - uv.x), 1e-13)) << uv.x;
    }
    Point3 grid[9];
    ASSERT_EQ(straight->Evaluate(Point2(90, 1), 2, nullptr, 0, grid), 0);
    // A quarter round the circle the point moves in -x at pi / 180 per degree, and along the
    // straight pipe v is plain distance, so its derivative is the unit vector in z.
    EXPECT_TRUE(Near(grid[3], Point3(-kPi / 180, 0, 0), 1e-15));
    EXPECT_TRUE(Near(grid[1], Point3(0, 0, 1), 1e-12));
    EXPECT_TRUE(Near(grid[2], Point3(), 1e-8));

    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakePipeSurface(centre.Get(), centre.Get(), 0.0, out), RkgStatusBadArgument);
    EXPECT_EQ(MakePipeSurface(nullptr, centre.Get(), 1.0, out), RkgStatusBadArgument);
    EXPECT_FALSE(out);
    // An origin curve on the centre leaves no direction across it.
    RkgCountedPtr<RkgSurface> flat;
    // Making the surface succeeds, because the fault lies in the curves' positions and shows only
    // when a point is asked for. Callers therefore have to look at the status of Evaluate as well.
    ASSERT_EQ(MakePipeSurface(centre.Get(), centre.Get(), 1.0, flat), 0);
    Point3 p;
    EXPECT_EQ(flat->Evaluate(Point2(0, 10), 0, nullptr, 0, &p), RkgStatusUndefined);
}

TEST(RkgBlendSurface, RollsFromTheFloorToTheWallAtItsRadius) {
    RkgCountedPtr<RkgSurface> floor;
    ASSERT_EQ(MakePlane(RkgAxis2Placement(), floor), 0);
    RkgAxis2Placement upright;
    ASSERT_EQ(upright.Initialize(Point3(), Point3(0, 1, 0), Point3(1, 0, 0), 1), 0);
    RkgCountedPtr<RkgSurface> wall;
    ASSERT_EQ(MakePlane(upright, wall), 0);
    RkgCountedPtr<RkgSurface> surface;
    ASSERT_EQ(MakeBlendSurface(Segment(Point3(1, 0, 1), Point3(1, 4, 1)).Get(), floor.Get(), wall.Get(), 1, 1, surface),
              0);
    EXPECT_EQ(surface->GetType(), static_cast<std::uint32_t>(RkgTypeBlendSurface));
    const RkgBlendSurface& blend = static_cast<const RkgBlendSurface&>(*surface);
    const double h = std::sqrt(0.5);
    // Half way across the arc has turned 45 degrees, so x and z are each 1 - sqrt(0.5), and the
    // ends are the contacts with the floor and the wall.
    const struct {
        Point2 uv;
        Point3 point;
    } cases[] = {
        {Point2(0, 0), Point3(1, 0, 0)},
        {Point2(2.5, 0.5), Point3(1 - h, 2.5, 1 - h)},
        {Point2(4, 1), Point3(0, 4, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(At(*surface, c.uv.x, c.uv.y), c.point, 1e-14)) << c.uv.x << "," << c.uv.y;
    }
    for (int k = 0; k <= 20; ++k) {
        const Point3 p = At(*surface, 0.2 * k, 0.05 * k);
        // On a diagonal walk over the whole patch the distance from the centre line x = 1, z = 1
        // stays at the radius.
        EXPECT_NEAR(std::hypot(p.x - 1, p.z - 1), 1.0, 1e-14) << k;
    }
    // Across, the arc turns a quarter circle: |dS/dv| = pi / 2.
    Point3 grid[4];
    // Order 1 gives a 2 x 2 grid: the point, the derivative across, the one along the spine and
    // the mixed one.
    ASSERT_EQ(surface->Evaluate(Point2(1, 0.3), 1, nullptr, 0, grid), 0);
    EXPECT_NEAR(std::sqrt(Vector3Dot(grid[1], grid[1])), kPi / 2, 1e-13);
    EXPECT_TRUE(Near(grid[2], Point3(0, 1, 0), 1e-9));

    // The sides: the curves along s = 0 and s = 1, linked weakly.
    RkgCountedPtr<RkgCurve> side0;
    RkgCountedPtr<RkgCurve> side1;
    ASSERT_EQ(MakeBoundaryCurve(blend, 0, side0), 0);
    ASSERT_EQ(MakeBoundaryCurve(blend, 1, side1), 0);
    EXPECT_EQ(side1->GetType(), static_cast<std::uint32_t>(RkgTypeBoundaryCurve));
    EXPECT_EQ(side0->GetInterval().max, 4.0);
    EXPECT_TRUE(Near(At(*side0, 3), Point3(1, 3, 0), 1e-14));
    EXPECT_TRUE(Near(At(*side1, 3), Point3(0, 3, 1), 1e-14));
    RkgCountedPtr<RkgCurve> copy;
    // The copy links to the same blend as its source and does not make one of its own.
    ASSERT_EQ(side1->Clone(copy), 0);
    EXPECT_EQ(static_cast<const RkgBoundaryCurve&>(*copy).GetBlendSurface(), &blend);
    RkgCountedPtr<RkgCurve> bad;
    EXPECT_EQ(MakeBoundaryCurve(blend, 2, bad), RkgStatusBadArgument);

    // This gives up the last counted reference and destroys the surface, as the sides do not keep
    // it alive. The name blend is bound to that object and must not be used from here on. Both
    // sides have to notice: they answer null, and an evaluation answers a status instead of
    // reading freed memory.
    surface = nullptr;
    EXPECT_EQ(static_cast<const RkgBoundaryCurve&>(*side0).GetBlendSurface(), nullptr);
    EXPECT_EQ(static_cast<const RkgBoundaryCurve&>(*copy).GetBlendSurface(), nullptr);
    Point3 p;
    EXPECT_EQ(side0->Evaluate(1, 0, nullptr, 0, &p), RkgStatusUndefined);

    // The same corner from three curves; a tangent curve twice as far out
    // widens the arc's radius from 1 to 2 across.
    RkgCountedPtr<RkgSurface> three;
    // The curves are the centre line, the contact at v = 0 and the tangent curve for v = 1. The
    // radii at the ends are 1 and 2, so half way across it is 1.5 at 45 degrees, giving 1 - 1.5 h
    // in x and z.
    ASSERT_EQ(MakeBlend01Surface(Segment(Point3(1, 0, 1), Point3(1, 4, 1)).Get(),
                                 Segment(Point3(1, 0, 0), Point3(1, 4, 0)).Get(),
                                 Segment(Point3(-1, 0, 1), Point3(-1, 4, 1)).Get(), three),
              0);
    EXPECT_EQ(three->GetType(), static_cast<std::uint32_t>(RkgTypeBlend01Surface));
    EXPECT_FALSE(three->IsOfType(RkgTypeBlendSurface));
    EXPECT_TRUE(Near(At(*three, 1, 0), Point3(1, 1, 0), 1e-14));
    EXPECT_TRUE(Near(At(*three, 1, 1), Point3(-1, 1, 1), 1e-14));
    EXPECT_TRUE(Near(At(*three, 3, 0.5), Point3(1 - 1.5 * h, 3, 1 - 1.5 * h), 1e-14));

    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBlend01Surface(nullptr, nullptr, nullptr, out), RkgStatusBadArgument);
    EXPECT_EQ(MakeBlendSurface(Segment(Point3(1, 0, 1), Point3(1, 4, 1)).Get(), floor.Get(), nullptr, 1, 1, out),
              RkgStatusBadArgument);
    EXPECT_EQ(MakeBlendSurface(Segment(Point3(1, 0, 1), Point3(1, 4, 1)).Get(), floor.Get(), wall.Get(), 0, 1, out),
              RkgStatusBadArgument);
    EXPECT_FALSE(out);
}

TEST(RkgSpineCurve, RecordsArcsCarriedOntoBothSurfaces) {
    // The equator of the sphere of radius 3, where the plane z = 0 cuts it.
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(RkgAxis2Placement(), plane), 0);
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 3.0, sphere), 0);
    const RkgArray<RkgSpineRecord> records = rkgtest::SphereEquatorRecords();
    RkgCountedPtr<RkgCurve> spine;
    ASSERT_EQ(MakeSpineCurve(plane.Get(), sphere.Get(), records, spine), 0);
    EXPECT_EQ(spine->GetType(), static_cast<std::uint32_t>(RkgTypeSpineCurve));
    EXPECT_EQ(spine->GetInterval().max, kPi);
    RkgCountedPtr<RkgCurve> arcs;
    // Without surfaces the spine is made of the arcs between the records alone. Comparing both
    // shows what carrying the points onto the surfaces adds.
    ASSERT_EQ(MakeSpineCurve(nullptr, nullptr, records, arcs), 0);
    const RkgSpineCurve& onBoth = static_cast<const RkgSpineCurve&>(*spine);
    double arcGap = 0.0;
    for (double t : {0.3, 1.0, 2.2, 2.9}) {
        // The evaluation has to come before the GetLastUV calls, which answer for the point
        // evaluated last. On the plane the parameters are x and y themselves, on the sphere
        // longitude and latitude in degrees.
        const Point3 p = At(*spine, t);
        EXPECT_NEAR(std::sqrt(Vector3Dot(p, p)), 3.0, 1e-12) << t;
        EXPECT_NEAR(p.z, 0.0, 1e-12) << t;
        EXPECT_NEAR(onBoth.GetLastUV(0).x, p.x, 1e-12) << t;
        EXPECT_NEAR(onBoth.GetLastUV(1).y, 0.0, 1e-9) << t;
        EXPECT_NEAR(onBoth.GetLastUV(1).x, std::atan2(p.y, p.x) * 180 / kPi, 1e-9) << t;
        const Point3 q = At(*arcs, t);
        arcGap = std::max(arcGap, std::fabs(std::sqrt(Vector3Dot(q, q)) - 3.0));
    }
    // The bare Hermite arcs pass the records but leave the circle between them.
    EXPECT_TRUE(Near(At(*arcs, kPi / 2), Point3(0, 3, 0), 1e-14));
    // The gap must be noticeable, otherwise the bound of 1e-12 for the carried curve would prove
    // nothing.
    EXPECT_GT(arcGap, 1e-4);

    RkgArray<RkgSpineRecord> one;
    // A single record makes no arc, so at least two are needed.
    one.Append(records.data[0]);
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeSpineCurve(nullptr, nullptr, one, out), RkgStatusBadArgument);
    // Swapping the first two records breaks their order, and the maker refuses that instead of
    // sorting them.
    std::swap(records.data[0], records.data[1]);
    EXPECT_EQ(MakeSpineCurve(nullptr, nullptr, records, out), RkgStatusBadArgument);
    EXPECT_FALSE(out);
}

TEST(RkgSpaceCurve, UVSegmentOnTheCylinderIsItsCircleAtHeightFive) {
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    const RkgCountedPtr<RkgCurve> uv = Segment(Point3(0, 5, 0), Point3(360, 5, 0), 2);
    RkgAxis2Placement raised;
    ASSERT_EQ(raised.Initialize(Point3(0, 0, 5), Point3(1, 0, 0), Point3(0, 0, 1), 1), 0);
    const RkgCountedPtr<RkgCurve> circle = Circle(raised, 2.0);
    const Interval range = uv->GetInterval();
    for (double asked : {1e-6, 1e-18}) {
        // The tolerance goes in as the wish and comes out as what was reached. 1e-6 can be met and
        // stays as it is. 1e-18 lies below rounding, so the call must raise it, at most to 1e-12,
        // and the raised value still has to bound the measured distance.
        double tolerance = asked;
        RkgCountedPtr<RkgCurve> space;
        ASSERT_EQ(cylinder->MakeSpaceCurve(*uv, range, &tolerance, space), 0) << asked;
        ASSERT_TRUE(space);
        EXPECT_EQ(space->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineCurve));
        EXPECT_EQ(space->GetDimension(), 3u);
        // The UV segment runs by distance, the circle by degrees.
        double largest = 0.0;
        for (int k = 0; k <= 1000; ++k) {
            const double t = range.min + (range.max - range.min) * k / 1000.0;
            // The segment's range is mapped onto 0..360, so both curves are compared at the same
            // share of the turn.
            largest = std::max(largest, Point3Distance(At(*space, t), At(*circle, 360.0 * t / range.max)));
        }
        if (asked == 1e-6) {
            EXPECT_EQ(tolerance, asked);
            EXPECT_LT(largest, 1e-6);
        } else {
            EXPECT_GT(tolerance, asked);
            EXPECT_LE(tolerance, 1e-12);
            EXPECT_LE(largest, tolerance);
        }
    }
    double negative = -1.0;
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(cylinder->MakeCurve3dFromUV(*uv, range, &negative, out), RkgStatusBadArgument);
    // The tolerance is required here, so a null pointer is refused just like the negative value
    // before it. A range without extent, 3..3, counts as empty.
    EXPECT_EQ(cylinder->MakeSpaceCurve(*uv, range, nullptr, out), RkgStatusBadArgument);
    double tolerance = 1e-6;
    EXPECT_EQ(cylinder->MakeSpaceCurve(*uv, Interval(3, 3), &tolerance, out), RkgStatusEmptyInterval);
    EXPECT_FALSE(out);
}

TEST(RkgBSplineCurve, AppendJoinsAtTheLargerDegreeWithTheParameterContinuing) {
    RkgCountedPtr<RkgCurve> first =
        BSpline({Point3(0, 0, 0), Point3(1, 1, 0), Point3(2, 0, 0)}, {1, 2, 1}, {0, 2}, {3, 3}, 2);
    const RkgCountedPtr<RkgCurve> second = Cubic();
    RkgCountedPtr<RkgCurve> moved;
    ASSERT_EQ(second->Clone(moved), 0);
    RkgAxis2Placement shift;
    // A pure shift by 2 in x, which moves the cubic's start to (2, 0, 0), the end of the first
    // curve.
    shift.SetFrame(Point3(2, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
    ASSERT_EQ(moved->Transform(shift, nullptr), 0);
    RkgCountedPtr<RkgCurve> before;
    // Append changes the first curve in place, so its earlier shape has to be copied beforehand to
    // compare with.
    ASSERT_EQ(first->Clone(before), 0);

    ASSERT_EQ(first->Append(*moved, 1e-9), 0);
    const RkgBSplineCurve& joined = static_cast<const RkgBSplineCurve&>(*first);
    EXPECT_EQ(joined.GetDegree(), 3u);
    EXPECT_EQ(first->GetInterval().min, 0.0);
    // The first range 0..2 is followed by the second curve's length 1.5, which ends the joined
    // range at 3.5. A joined parameter t beyond 2 belongs to t - 2 of the second curve.
    EXPECT_DOUBLE_EQ(first->GetInterval().max, 3.5);
    for (double t : {0.0, 0.4, 1.3, 2.0}) {
        EXPECT_TRUE(Near(At(*first, t), At(*before, t), 1e-13)) << t;
    }
    for (double t : {2.0, 2.25, 2.9, 3.5}) {
        EXPECT_TRUE(Near(At(*first, t), At(*moved, t - 2.0), 1e-13)) << t;
    }

    // An end that misses the start, or a kind other than a B-spline.
    EXPECT_EQ(first->Append(*second, 1e-3), RkgStatusNoConvergence);
    // Both curves have to be B-splines. A line is not raised to one on the way, and the ellipse
    // below does not offer the operation at all.
    EXPECT_EQ(first->Append(*Segment(Point3(4, 0, 1), Point3(5, 0, 0)), 1e-3), RkgStatusNotOffered);
    EXPECT_EQ(Ellipse()->Append(*second, 1.0), RkgStatusNotOffered);
}

TEST(RkgCurveMerging, CurvesWithinTheToleranceMergeIntoOne) {
    const RkgCountedPtr<RkgCurve> segment = Segment(Point3(0, 0, 0), Point3(4, 3, 0));
    // The copy is lifted by the offset and compared at the tolerance 1e-4, so 1e-5 merges and 1e-3
    // does not. With the flag at 0 the copy has to run the other way: the last row, close enough
    // but in the same direction, is refused.
    const struct {
        double offset;
        std::uint8_t sameSense;
        bool reversed;
        std::int32_t status;
    } cases[] = {
        {1e-5, 1, false, 0},
        {1e-3, 1, false, RkgStatusNoConvergence},
        {1e-5, 0, true, 0},
        {1e-5, 0, false, RkgStatusNoConvergence},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkgCurve> copy = c.reversed ? Segment(Point3(4, 3, c.offset), Point3(0, 0, c.offset))
                                                  : Segment(Point3(0, 0, c.offset), Point3(4, 3, c.offset));
        RkgCountedPtr<RkgCurve> merged;
        EXPECT_EQ(MergeCurves(*segment, *copy, 1e-4, c.sameSense, merged), c.status) << c.offset;
        if (c.status == 0) {
            ASSERT_TRUE(merged);
            EXPECT_NE(merged.GetPointer(), segment.GetPointer());
            // The merged curve follows the first one exactly. A mean of both would lie 5e-6 off in
            // z, well above this bound.
            EXPECT_TRUE(Near(At(*merged, 2.5), At(*segment, 2.5), 1e-15));
        } else {
            EXPECT_FALSE(merged);
        }
    }
    // Same ends, different paths.
    RkgCountedPtr<RkgCurve> bent =
        Composite({Segment(Point3(0, 0, 0), Point3(2, 2, 0)), Segment(Point3(2, 2, 0), Point3(4, 3, 0))}, {1, 1});
    RkgCountedPtr<RkgCurve> merged;
    // The bend at (2, 2, 0) lies 0.4 from the segment, so agreeing ends alone do not make two
    // curves one.
    EXPECT_EQ(MergeCurves(*segment, *bent, 1e-4, 1, merged), RkgStatusNoConvergence);
}

TEST(RkgCurveChaining, SquareSidesOutOfOrderChainIntoOneClosedComposite) {
    const Point3 a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    RkgArray<RkgCountedPtr<RkgCurve>> sides;
    sides.Append(Segment(c, d));
    sides.Append(Segment(a, b));
    sides.Append(Segment(a, d));  // runs against the chain
    sides.Append(Segment(b, c));
    const double tolerance = 1e-4;
    RkgArray<RkgCountedPtr<RkgCurve>> chains;
    ASSERT_EQ(ChainCurves(sides, &tolerance, chains), 0);
    ASSERT_EQ(chains.size, 1u);
    const RkgCurve& chain = *chains.data[0];
    ASSERT_EQ(chain.GetType(), static_cast<std::uint32_t>(RkgTypeCompositeCurve));
    const RkgCompositeCurve& composite = static_cast<const RkgCompositeCurve&>(chain);
    EXPECT_TRUE(composite.GetClosedFlag());
    ASSERT_EQ(composite.GetDefinition().size, 4u);
    // The chain starts with the first side given, c to d, and then takes whichever side continues
    // it: d to a as the reversed third, then a to b and b to c. The composite holds the given
    // curve objects themselves, so changing one later changes the chain as well.
    EXPECT_EQ(composite.GetDefinition().data[0].GetPointer(), sides.data[0].GetPointer());
    EXPECT_EQ(composite.GetDefinition().data[1].GetPointer(), sides.data[2].GetPointer());
    EXPECT_EQ(composite.GetSenses().data[1], 0);
    EXPECT_EQ(composite.GetDefinition().data[2].GetPointer(), sides.data[1].GetPointer());
    EXPECT_EQ(composite.GetDefinition().data[3].GetPointer(), sides.data[3].GetPointer());
    const Point3 corners[] = {c, d, a, b, c};
    // Each side has length 1 and so takes up one unit of the parameter, which puts the corners at
    // the whole numbers. The last one returns to the first.
    for (int k = 0; k <= 4; ++k) {
        EXPECT_TRUE(Near(At(chain, k), corners[k], 1e-15)) << k;
    }
}

TEST(RkgCurveChaining, SeparateRunsStaySeparateAndGrowAtBothEnds) {
    RkgArray<RkgCountedPtr<RkgCurve>> curves;
    curves.Append(Segment(Point3(1, 0, 0), Point3(2, 0, 0)));
    curves.Append(Segment(Point3(5, 5, 5), Point3(6, 5, 5)));
    curves.Append(Segment(Point3(0, 0, 0), Point3(1, 0, 0)));
    RkgArray<RkgCountedPtr<RkgCurve>> chains;
    ASSERT_EQ(ChainCurves(curves, nullptr, chains), 0);
    ASSERT_EQ(chains.size, 2u);
    const RkgCompositeCurve& run = static_cast<const RkgCompositeCurve&>(*chains.data[0]);
    ASSERT_EQ(run.GetType(), static_cast<std::uint32_t>(RkgTypeCompositeCurve));
    EXPECT_FALSE(run.GetClosedFlag());
    // The third curve ends where the first begins, so the run grows at its front and the third
    // curve becomes the first member. The chains themselves keep the order of the curves that
    // started them.
    EXPECT_EQ(run.GetDefinition().data[0].GetPointer(), curves.data[2].GetPointer());
    EXPECT_TRUE(Near(At(run, 0), Point3(0, 0, 0), 1e-15));
    EXPECT_TRUE(Near(At(run, 2), Point3(2, 0, 0), 1e-15));
    // A lone curve comes out as its own clone.
    EXPECT_EQ(chains.data[1]->GetType(), static_cast<std::uint32_t>(RkgTypeLine));
    EXPECT_NE(chains.data[1].GetPointer(), curves.data[1].GetPointer());
    const double negative = -1.0;
    EXPECT_EQ(ChainCurves(curves, &negative, chains), RkgStatusBadArgument);
    // The array still held the two chains from the call before, so a refusal has to empty the
    // output too.
    EXPECT_EQ(chains.size, 0u);
}

// ---------------------------------------------------------------------------
// Surfaces

namespace {

struct SurfaceCase {
    const char* name;
    std::function<RkgCountedPtr<RkgSurface>()> make;
    // The part to convert. Kinds such as the plane have no natural bounds, so the range is given
    // with the case.
    Box2 box;
    bool exact;
};

RkgCountedPtr<RkgSurface> Patch() {
    RkgArray<Point3> net;
    RkgArray<double> weights;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            net.Append(Point3(i, j, std::sin(i * 1.3 + j * 0.7)));
            // The weights take the values 1, 1.25 and 1.5 in turn. Being unequal they make the
            // patch truly rational, so a conversion that drops them would show.
            weights.Append(1.0 + 0.25 * ((i + 2 * j) % 3));
        }
    }
    const double knots[] = {0, 1};
    // Both end knots fourfold at degree 3: the 4 x 4 net is one single span in each direction.
    const std::uint32_t ends[] = {4, 4};
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBSplineSurface(net, &weights, RkgArray<double>(2, knots), RkgArray<double>(2, knots),
                                 RkgArray<std::uint32_t>(2, ends), RkgArray<std::uint32_t>(2, ends), 3, 3, 0, 0, out),
              0);
    return out;
}

std::vector<SurfaceCase> SurfaceCases() {
    const RkgAxis2Placement tilted = rkgtest::TiltedFrame();
    // Exact are the plane and the kinds that are B-splines already or sweep one in a straight
    // line, as the extrusion of the cubic does. Surfaces with an angle as a parameter can only be
    // approximated as long as the parameters have to stay. The boxes lie within the generating
    // curves: the revolved segment is sqrt(17), about 4.12, long and the box uses 0..4 of it.
    return {
        {"plane",
         [tilted] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakePlane(tilted, out), 0);
             return out;
         },
         Box2(Point2(-3, -2), Point2(4, 5)), true},
        {"nurbs", [] { return Patch(); }, Box2(Point2(0.1, 0.2), Point2(0.9, 1)), true},
        {"cylinder", [] { return Cylinder(); }, Box2(Point2(0, -1), Point2(360, 4)), false},
        {"sphere",
         [tilted] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeSphere(tilted, 3.0, out), 0);
             return out;
         },
         Box2(Point2(0, -60), Point2(180, 60)), false},
        {"torus",
         [] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeTorus(RkgAxis2Placement(), 5.0, 1.0, out), 0);
             return out;
         },
         Box2(Point2(0, 0), Point2(90, 180)), false},
        {"revolution",
         [] {
             return RkgCountedPtr<RkgSurface>(
                 new RkgSurfOfRevolution(RkgAxis2Placement(), Segment(Point3(2, 0, 0), Point3(3, 0, 4)).Get()));
         },
         Box2(Point2(0, 0), Point2(270, 4)), false},
        {"cone",
         [tilted] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeCone(tilted, 2.0, 20.0, out), 0);
             return out;
         },
         Box2(Point2(30, -1), Point2(300, 3)), false},
        {"extrusion",
         [] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeSurfOfExtrusion(Ellipse().Get(), Point3(0, 1, 2), out), 0);
             return out;
         },
         Box2(Point2(0, 0), Point2(200, 2)), false},
        {"extrusion of a cubic",
         [] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeSurfOfExtrusion(Cubic().Get(), Point3(0, 1, 2), out), 0);
             // An uneven scale in a tilted frame changes the shape but is still affine, so the
             // conversion has to remain exact.
             EXPECT_EQ(out->Transform(rkgtest::TiltedFrame(), &rkgtest::kScales[1]), 0);
             return out;
         },
         Box2(Point2(0.1, -1), Point2(1.4, 2)), true},
        {"pipe",
         [] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakePipeSurface(Helix().Get(), Segment(Point3(0, 0, 0), Point3(0, 0, 2)).Get(), 0.25, out), 0);
             return out;
         },
         Box2(Point2(0, 0.5), Point2(360, 5)), false},
    };
}

double SurfaceDeviation(const RkgSurface& a, const RkgSurface& b, const Box2& box) {
    double largest = 0.0;
    for (int i = 0; i <= 50; ++i) {
        for (int j = 0; j <= 50; ++j) {
            // The shifts by 0.37 and 0.61 place the samples strictly inside the box and off an
            // even division of it, where an approximation is more likely to have matched the
            // source by construction.
            const double u = box.min.x + (box.max.x - box.min.x) * (i + 0.37) / 51.0;
            const double v = box.min.y + (box.max.y - box.min.y) * (j + 0.61) / 51.0;
            largest = std::max(largest, Point3Distance(At(a, u, v), At(b, u, v)));
        }
    }
    return largest;
}

}  // namespace

TEST(RkgSurfaceConversion, KindsConvertWithinTheToleranceInTheirOwnParameters) {
    for (const SurfaceCase& c : SurfaceCases()) {
        for (double tolerance : {1e-6, 1e-3}) {
            RkgCountedPtr<RkgSurface> surface = c.make();
            RkgCountedPtr<RkgSurface> bspline;
            double reported = -1.0;
            ASSERT_EQ(surface->ConvertToBSpline(&c.box, WithTolerance(tolerance), &reported, bspline), 0) << c.name;
            ASSERT_TRUE(bspline) << c.name;
            EXPECT_EQ(bspline->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface)) << c.name;
            const Box2 domain = bspline->GetDomain();
            EXPECT_NEAR(domain.min.x, c.box.min.x, 1e-12) << c.name;
            EXPECT_NEAR(domain.max.y, c.box.max.y, 1e-12) << c.name;
            const double measured = SurfaceDeviation(*surface, *bspline, c.box);
            EXPECT_LT(measured, tolerance) << c.name;
            // The reported deviation has to cover what 51 x 51 samples find, for the exact kinds
            // as for the others.
            EXPECT_LE(measured, reported + 1e-15) << c.name;
            if (c.exact) {
                EXPECT_LT(measured, 1e-12 * 10) << c.name;
            }
        }
    }
}

TEST(RkgSurfaceConversion, FreedParametersTurnRevolutionsExactly) {
    const struct {
        const char* name;
        std::function<RkgCountedPtr<RkgSurface>()> make;
        Box2 box;
    } cases[] = {
        {"cylinder", [] { return Cylinder(); }, Box2(Point2(10, -1), Point2(350, 4))},
        {"cone",
         [] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeCone(rkgtest::TiltedFrame(), 2.0, 20.0, out), 0);
             return out;
         },
         Box2(Point2(30, -1), Point2(300, 3))},
        {"sphere",
         [] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeSphere(rkgtest::TiltedFrame(), 3.0, out), 0);
             return out;
         },
         Box2(Point2(0, -90), Point2(360, 90))},
        {"torus",
         [] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeTorus(RkgAxis2Placement(), 5.0, 1.0, out), 0);
             EXPECT_EQ(out->Transform(rkgtest::TiltedFrame(), &rkgtest::kScales[0]), 0);
             return out;
         },
         Box2(Point2(0, 0), Point2(360, 360))},
        {"revolution of a cubic",
         [] {
             RkgAxis2Placement axis;
             // The axis runs along x through (0, 0, -1), so the cubic turns about a line that is
             // neither its own axis nor the origin's z axis.
             axis.SetFrame(Point3(0, 0, -1), Point3(0, 1, 0), Point3(0, 0, 1), Point3(1, 0, 0));
             return RkgCountedPtr<RkgSurface>(new RkgSurfOfRevolution(axis, Cubic().Get()));
         },
         Box2(Point2(0, 0.2), Point2(200, 1.2))},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkgSurface> surface = c.make();
        RkgCountedPtr<RkgSurface> bspline;
        double reported = -1.0;
        ASSERT_EQ(surface->ConvertToBSpline(&c.box, WithTolerance(1e-6, 0), &reported, bspline), 0) << c.name;
        EXPECT_EQ(bspline->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface)) << c.name;
        const Box2 domain = bspline->GetDomain();
        // The 10 keeps the bound from collapsing when the corner of the box happens to lie near
        // the origin.
        const double size = rkgtest::Size(At(*surface, c.box.min.x, c.box.min.y)) + 10.0;
        // The corners stay; every point lies on the source.
        for (const Point2 corner : {c.box.min, c.box.max}) {
            // With the parameters freed only the corners can be expected at their old u and v. The
            // points between are tested by projection.
            EXPECT_TRUE(Near(At(*bspline, corner.x, corner.y), At(*surface, corner.x, corner.y), 1e-12 * size))
                << c.name;
        }
        double largest = 0.0;
        RkgArray<SurfaceProjectionResult> feet;
        for (int i = 0; i <= 12; ++i) {
            for (int j = 0; j <= 12; ++j) {
                const Point3 p = At(*bspline, domain.min.x + (domain.max.x - domain.min.x) * i / 12.0,
                                    domain.min.y + (domain.max.y - domain.min.y) * j / 12.0);
                ASSERT_EQ(surface->ProjectPoint(p, 0, nullptr, nullptr, 0, feet), 0) << c.name;
                // Exactly one foot is required, and the check is fatal because the next line reads
                // the first entry.
                ASSERT_EQ(feet.size, 1u) << c.name;
                largest = std::max(largest, feet.data[0].distance);
            }
        }
        EXPECT_LE(largest, 1e-12 * size) << c.name;
        EXPECT_LE(reported, 1e-12 * size) << c.name;
    }
}

TEST(RkgSurfaceConversion, ConvertInPlaceLeavesABSplineSurfaceInTheSlot) {
    RkgCountedPtr<RkgSurface> slot = Cylinder();
    // ConvertInPlace takes no box, so the domain set here decides which part is converted: a third
    // of the turn over a height of 2.
    ASSERT_EQ(slot->SetDomain(Box2(Point2(0, 0), Point2(120, 2))), 0);
    // Keeps the cylinder reachable after the slot has been given the B-spline, for the comparison
    // below.
    const RkgCountedPtr<RkgSurface> original = slot;
    ASSERT_EQ(RkgSurface::ConvertInPlace(slot, WithTolerance(1e-6), nullptr), 0);
    EXPECT_EQ(slot->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface));
    EXPECT_LT(SurfaceDeviation(*original, *slot, original->GetDomain()), 1e-6);

    RkgCountedPtr<RkgSurface> out;
    const Box2 empty(Point2(1, 0), Point2(-1, 1));
    EXPECT_EQ(original->ConvertToBSpline(&empty, WithTolerance(1e-6), nullptr, out), RkgStatusEmptyInterval);
    EXPECT_FALSE(out);
}

namespace {

// A full unit circle about Z ruled to a segment above it: where the circle's
// tangent runs against the segment, one ruling holds a singular point.
struct SingularRuledCase {
    const char* name;
    Point3 start;
    Point3 end;
    // The parameters of the singular point.
    Point2 singular;
};

// The segment is stretched over the circle's 360 degrees. At u = 90 the circle moves by -pi / 180
// per degree and the segment of length 2 by 1 / 180, so along the ruling the two cancel where (1 -
// v) pi = v, at v = pi / (pi + 1), about 0.7585. With length 6 the segment moves three times as
// fast and v is about 0.5115. A segment along y meets the opposite tangent at 180.
const SingularRuledCase kSingularRuled[] = {
    {"segment along x", Point3(-1, 0, 1), Point3(1, 0, 1), Point2(90, kPi / (kPi + 1))},
    {"long low segment along x", Point3(-3, 0, 0.5), Point3(3, 0, 0.5), Point2(90, kPi / (kPi + 3))},
    {"segment along y", Point3(0, -1, 1), Point3(0, 1, 1), Point2(180, kPi / (kPi + 1))},
};

RkgCountedPtr<RkgSurface> SingularRuled(const SingularRuledCase& c) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeRuledSurface(Circle(RkgAxis2Placement(), 1.0).Get(), Segment(c.start, c.end).Get(), out), 0);
    return out;
}

// The largest distance from 1000 points of the conversion to the source.
double SurfaceDistance(const RkgSurface& converted, const RkgSurface& source) {
    const Box2 domain = converted.GetDomain();
    double largest = 0.0;
    RkgArray<SurfaceProjectionResult> feet;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 25; ++j) {
            // The divisors exceed the largest numerators, 39.29 and 24.43, so the samples stay
            // inside the domain, and the odd fractions keep them off regular knots.
            const Point3 p = At(converted, domain.min.x + (domain.max.x - domain.min.x) * (i + 0.29) / 39.58,
                                domain.min.y + (domain.max.y - domain.min.y) * (j + 0.43) / 24.86);
            EXPECT_EQ(source.ProjectPoint(p, 0, nullptr, nullptr, 0, feet), 0);
            largest = std::max(largest, feet.size != 0 ? feet.data[0].distance : 1e300);
        }
    }
    return largest;
}

}  // namespace

TEST(RkgRuledSurface, PointsNearASingularRulingProjectOntoThemselves) {
    for (const SingularRuledCase& c : kSingularRuled) {
        const RkgCountedPtr<RkgSurface> surface = SingularRuled(c);
        // The table's point is singular: no move along the curves there.
        Point3 grid[4];
        ASSERT_EQ(surface->Evaluate(c.singular, 1, nullptr, 1, grid), 0) << c.name;
        // The entry for the derivative in u has to vanish: there the surface has no tangent plane,
        // and a projection that solves for a step in both parameters breaks down.
        EXPECT_LT(std::sqrt(Vector3Dot(grid[2], grid[2])), 1e-15) << c.name;
        // The whole domain, a fine grid across the singular ruling, and
        // points ever closer to the singular point (where the distance has a
        // second, shallow minimum on the far side of the ruling).
        std::vector<Point2> uvs;
        for (int i = 0; i <= 48; ++i) {
            for (int j = 0; j <= 40; ++j) {
                uvs.push_back(Point2(360.0 * i / 48.0, j / 40.0));
                // The second grid covers 12 degrees on either side of the singular ruling, with
                // steps of half a degree.
                uvs.push_back(Point2(c.singular.x - 12.0 + 24.0 * i / 48.0, j / 40.0));
            }
        }
        for (const double du : {-3.0, -0.4, -0.02, 1e-3, 0.05, 2.7, 5.0}) {
            for (const double dv : {-1e-2, -1e-3, -1e-5, 0.0, 1e-4, 1e-3, 3e-2}) {
                uvs.push_back(Point2(c.singular.x + du, c.singular.y + dv));
            }
        }
        RkgArray<SurfaceProjectionResult> feet;
        for (const Point2& uv : uvs) {
            const Point3 p = At(*surface, uv.x, uv.y);
            ASSERT_EQ(surface->ProjectPoint(p, 0, nullptr, nullptr, 0, feet), 0) << c.name;
            ASSERT_EQ(feet.size, 1u) << c.name;
            // Positions are compared and not parameters, since close to the singular point a clear
            // change in u hardly moves the point, so a correct foot may differ in u.
            EXPECT_LE(Point3Distance(feet.data[0].vectors[0], p), 1e-9)
                << c.name << " at " << uv.x << ", " << uv.y << ": foot " << feet.data[0].uv.x << ", "
                << feet.data[0].uv.y;
            EXPECT_LE(feet.data[0].distance, 1e-9) << c.name;
        }
    }
}

TEST(RkgSurfaceConversion, RuledSurfaceWithASingularRulingConvertsWhetherOrNotParametersMayChange) {
    const Box2 inner(Point2(10, 0.1), Point2(300, 0.9));
    for (const SingularRuledCase& c : kSingularRuled) {
        const RkgCountedPtr<RkgSurface> surface = SingularRuled(c);
        // Null stands for the whole domain, which contains the singular point; the inner box
        // contains it too. The cast gives both list entries one type, without which the loop would
        // not compile.
        for (const Box2* box : {static_cast<const Box2*>(nullptr), &inner}) {
            for (const double tolerance : {1e-3, 1e-6}) {
                for (const std::uint8_t keep : {0, 1}) {
                    RkgCountedPtr<RkgSurface> bspline;
                    double reported = -1.0;
                    ASSERT_EQ(surface->ConvertToBSpline(box, WithTolerance(tolerance, keep), &reported, bspline), 0)
                        << c.name << " tolerance " << tolerance << " keep " << int(keep);
                    // Kept parameters are compared point for point, others
                    // through projections onto the source.
                    const Box2 over = box != nullptr ? *box : surface->GetDomain();
                    // Comparing at equal parameters is the sharper check but is only valid when
                    // these were kept; with freed ones the distance to the source has to do.
                    const double measured = keep != 0 ? SurfaceDeviation(*surface, *bspline, over)
                                                      : SurfaceDistance(*bspline, *surface);
                    EXPECT_LT(measured, tolerance) << c.name;
                    // The reported deviation must stay an upper bound near the singular ruling
                    // too, in each combination of box, tolerance and parameter choice.
                    EXPECT_LE(measured, reported + 1e-15) << c.name;
                }
            }
        }
    }
}
