// The caller-owned span evaluators against the objects' own Evaluate: kept
// spans of rational curves answer within rounding along any walk (span ends
// and both sides included), and a parameter that jumps to another span is
// answered exactly as the object answers it. Then the closed forms of lines
// and planes with identity maps against the mapped and general paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgBSplineCurveEvaluator.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBSplineSurfaceEvaluator.h"
#include "rkgeom/surfaces/RkgSurfaceEvaluator.h"

using rkgtest::Near;

namespace {

// A full circle of radius 2 about (1, -1, 0.5) in the plane z = 0.5 as a
// rational quadratic of 9 poles over knots 0 to 4.
RkgCountedPtr<RkgCurve> NurbsCircle() {
    // The even rows are points of the unit circle and the odd ones are corners of the square
    // around it. The first and last rows coincide, which closes the curve.
    const double unit[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<Point3> points;
    std::vector<double> weights;
    for (int i = 0; i < 9; ++i) {
        // Scales by the radius and moves to the centre, so row 1, the corner (1, 1), becomes the
        // pole (3, 1, 0.5).
        points.push_back(Point3(1.0 + 2.0 * unit[i][0], -1.0 + 2.0 * unit[i][1], 0.5));
        // A quarter arc as a rational quadratic needs weight cos 45° = sqrt(0.5) on its corner
        // pole and 1 on its two end poles. With other corner weights the piece would be a
        // different conic and the radius checks would fail.
        weights.push_back(i % 2 == 0 ? 1.0 : std::sqrt(0.5));
    }
    // The multiplicities add up to 12 = 9 poles + degree 2 + 1. Each inner knot is double, so
    // neighbouring quarters share just the pole on the circle between them, and each of the four
    // spans is one quarter arc.
    return rkgtest::BSpline(points, weights, {0, 1, 2, 3, 4}, {3, 2, 2, 2, 3}, 2);
}

// A rational cubic with uneven weights and uneven knots, one of them double.
RkgCountedPtr<RkgCurve> RationalCubic() {
    // The weights run 0.4, 0.75, 1.1, 0.55, 0.9, 1.25, 0.7, 1.05. They are positive, so the
    // denominator has no zero inside the knot range, but it may reach one when the end spans are
    // extended.
    std::vector<Point3> points;
    std::vector<double> weights;
    for (int i = 0; i < 8; ++i) {
        points.push_back(Point3(i, std::sin(1.1 * i), 0.3 * i * i - std::cos(0.5 * i)));
        weights.push_back(0.4 + 0.3 * (i % 3) + 0.05 * i);
    }
    // The multiplicities add up to 12 = 8 poles + degree 3 + 1. The double knot at 1.0 leaves a
    // cubic only its first derivative continuous there, so from order 2 on the answer can depend
    // on the side asked for.
    return rkgtest::BSpline(points, weights, {0.0, 0.7, 1.0, 2.5, 3.0}, {4, 1, 2, 1, 4}, 3);
}

// Shares its knots and multiplicities with RationalCubic, so tests that run both curves can use
// one table of parameters and span limits. The empty weight list is what sets it apart.
RkgCountedPtr<RkgCurve> PolynomialCubic() {
    std::vector<Point3> points;
    for (int i = 0; i < 8; ++i) {
        points.push_back(Point3(i, std::cos(0.8 * i), 0.2 * i));
    }
    return rkgtest::BSpline(points, {}, {0.0, 0.7, 1.0, 2.5, 3.0}, {4, 1, 2, 1, 4}, 3);
}

// Every distinct knot, points just inside each span end, a walk up and down
// past both ends, and a scattered order.
std::vector<double> Walk(const std::vector<double>& distinct) {
    // Needs a non-empty ascending list, since its first and last entries are taken as the ends of
    // the range.
    const double lo = distinct.front();
    const double hi = distinct.back();
    std::vector<double> out(distinct);
    for (double k : distinct) {
        // The closest doubles on either side of a knot belong to different spans, which shows
        // whether a kept span is dropped at the right parameter and not one rounding step late. At
        // the outer knots one neighbour lies just outside the range.
        out.push_back(std::nextafter(k, -HUGE_VAL));
        out.push_back(std::nextafter(k, HUGE_VAL));
    }
    std::vector<double> up;
    for (int k = 0; k <= 80; ++k) {
        // Runs from a tenth of the range below lo to a tenth above hi. For the range 0 to 4 that
        // is -0.4 to 4.4 in steps of 0.06, short enough that consecutive parameters often share a
        // span.
        up.push_back(lo - 0.1 * (hi - lo) + 1.2 * (hi - lo) * k / 80.0);
    }
    out.insert(out.end(), up.begin(), up.end());
    out.insert(out.end(), up.rbegin(), up.rend());
    for (std::size_t k = 0; k < up.size(); ++k) {
        // The step 37 has no common factor with the 81 entries, so each is visited exactly once,
        // in the order 0, 37, 74, 30, and so on. Changing the number of entries to a multiple of
        // 37 would break this.
        out.push_back(up[(k * 37) % up.size()]);
    }
    return out;
}

::testing::AssertionResult Within(std::int32_t status, std::int32_t expectedStatus, const Point3* actual,
                                  const Point3* expected, std::uint32_t count, double size) {
    // A failing status is a valid answer as long as both sides give the same one. The points are
    // then left uncompared, because the loop below runs on success alone.
    if (status != expectedStatus) {
        return ::testing::AssertionFailure() << "status " << status << " against " << expectedStatus;
    }
    // The tolerance grows eightfold per entry to allow for the larger rounding of higher
    // derivatives. With size 100 it is 1e-11 times the magnitude for entry 0 and 5.12e-9 times it
    // for entry 3. For surfaces k counts the entries of the whole derivative table, so the last of
    // nine gets the factor 8^8.
    for (std::uint32_t k = 0; status == RkgStatusSuccess && k < count; ++k) {
        // Relative: near a weight's zero beyond the ends values grow large.
        const double magnitude = 1.0 + Point3Distance(expected[k], Point3());
        ::testing::AssertionResult near = Near(actual[k], expected[k], 1e-13 * size * std::pow(8.0, k) * magnitude);
        if (!near) {
            return near << " at entry " << k;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Exactly(const Point3* actual, const Point3* expected, std::uint32_t count) {
    // Compares by value without any tolerance: 0.0 and -0.0 count as equal, while a NaN in either
    // array counts as a difference.
    for (std::uint32_t k = 0; k < count; ++k) {
        if (actual[k].x != expected[k].x || actual[k].y != expected[k].y || actual[k].z != expected[k].z) {
            return ::testing::AssertionFailure() << "entry " << k << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(RkgSpanEvaluators, RationalCurvesAnswerAsTheCurveAlongAnyWalk) {
    // The distinct list repeats the knots given inside the curve's builder. The two must be
    // changed together, or Walk would no longer hit the real span ends.
    struct Case {
        const char* name;
        RkgCountedPtr<RkgCurve> curve;
        std::vector<double> distinct;
    };
    const Case cases[] = {{"nurbs circle", NurbsCircle(), {0, 1, 2, 3, 4}},
                          {"rational cubic", RationalCubic(), {0.0, 0.7, 1.0, 2.5, 3.0}}};
    for (const Case& c : cases) {
        // One evaluator serves the whole walk, so each answer may come from a span kept by an
        // earlier call with another parameter, order, side or extend flag. Building it inside the
        // loops would leave kept spans almost untested.
        RkgBSplineCurveEvaluator evaluator(*c.curve);
        for (double t : Walk(c.distinct)) {
            for (std::uint8_t extend : {0, 1}) {
                for (std::uint8_t side : {0, 1}) {
                    for (std::uint32_t order = 0; order <= 3; ++order) {
                        // Order 3 fills four entries: the point and three derivatives.
                        Point3 expected[4];
                        Point3 actual[4];
                        // The curve's own call gives both the reference points and the reference
                        // status, so the evaluator has to fail where the curve fails.
                        const std::int32_t status = c.curve->Evaluate(t, order, nullptr, extend, expected, side);
                        EXPECT_TRUE(Within(evaluator.Evaluate(t, order, extend, actual, side), status, actual,
                                           expected, order + 1, 100.0))
                            << c.name << " t " << t << " extend " << int(extend) << " side " << int(side)
                            << " order " << order;
                    }
                }
            }
        }
    }
    // The circle's kept spans stay on the circle, with the tangent across.
    const RkgCountedPtr<RkgCurve> circle = NurbsCircle();
    // This part measures against the geometry of the circle and not against the curve's Evaluate,
    // so an error common to both paths would show here as well.
    RkgBSplineCurveEvaluator evaluator(*circle);
    for (int k = 0; k <= 400; ++k) {
        Point3 out[2];
        // Steps of 0.01 over the four quarters, with the knots 0 to 4 met at multiples of 100. The
        // side argument is left at its default.
        ASSERT_EQ(evaluator.Evaluate(4.0 * k / 400.0, 1, 0, out), RkgStatusSuccess);
        const Point3 radial(out[0].x - 1.0, out[0].y + 1.0, out[0].z - 0.5);
        EXPECT_NEAR(Point3Distance(out[0], Point3(1.0, -1.0, 0.5)), 2.0, 1e-13) << k;
        // The distance to the centre is constant, so the derivative must be perpendicular to the
        // radius.
        EXPECT_NEAR(Vector3Dot(radial, out[1]), 0.0, 1e-12) << k;
    }
}

// Parameters that jump between spans, span ends with both sides among them:
// after a walk has kept another span, the jump is answered exactly as the
// object's own call answers it; along the alternating table every answer is
// the object's within rounding.
TEST(RkgSpanEvaluators, JumpsBetweenSpansAnswerExactlyAsTheDirectCall) {
    // Holds the five knots, values inside the spans, and -0.5 and 3.5 outside the range. The side
    // flips with each entry, so 0.7 and 1.0 are asked with side 1 and 2.5 with side 0. Inserting
    // one value flips the side of the entries after it.
    const double jumps[] = {0.2, 2.8, 0.7, 2.5, 1.0, 0.0, 3.0, 1.5, 0.35, 2.9, -0.5, 3.5, 0.9};
    for (const RkgCountedPtr<RkgCurve>& curve : {PolynomialCubic(), RationalCubic()}) {
        std::uint8_t side = 0;
        // Lives across the whole table and is asked three times in a row at each t, once per
        // order. It may therefore answer from a kept span, which is why it is held to rounding and
        // not to equality.
        RkgBSplineCurveEvaluator along(*curve);
        for (double t : jumps) {
            side ^= 1;
            for (std::uint32_t order = 0; order <= 2; ++order) {
                Point3 expected[3];
                Point3 actual[3];
                ASSERT_EQ(curve->Evaluate(t, order, nullptr, 0, expected, side), RkgStatusSuccess);
                // A walk over the span [1, 2.5), or [0, 0.7) when t is in it.
                const bool inMiddle = t > 1.0 && t < 2.5;
                // The walk has to stay out of the span that t jumps to. For t = 1.5 it covers 0.05
                // to 0.65, inside the first span; for the other entries it covers 1.05 to 2.45.
                const double lo = inMiddle ? 0.05 : 1.05;
                const double hi = inMiddle ? 0.65 : 2.45;
                // A fresh evaluator per order, so what it keeps comes from this walk alone.
                RkgBSplineCurveEvaluator walked(*curve);
                for (int k = 0; k <= 20; ++k) {
                    ASSERT_EQ(walked.Evaluate(lo + (hi - lo) * k / 20.0, order, 0, actual), RkgStatusSuccess);
                }
                // The step under test: the kept span does not hold t, so the evaluator must give
                // the same doubles as the direct call, not merely close ones.
                ASSERT_EQ(walked.Evaluate(t, order, 0, actual, side), RkgStatusSuccess);
                EXPECT_TRUE(Exactly(actual, expected, order + 1)) << "t " << t << " order " << order;
                ASSERT_EQ(along.Evaluate(t, order, 0, actual, side), RkgStatusSuccess);
                EXPECT_TRUE(Within(RkgStatusSuccess, RkgStatusSuccess, actual, expected, order + 1, 100.0))
                    << "t " << t << " order " << order;
            }
        }
    }
    // The points are stored with j running fastest, 7 rows of 6. The multiplicities match: 11 = 7
    // + 3 + 1 in u and 10 = 6 + 3 + 1 in v.
    std::vector<Point3> points;
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 6; ++j) {
            points.push_back(Point3(i + 0.1 * j, j, std::sin(0.9 * i) * std::cos(0.6 * j)));
        }
    }
    const std::vector<double> uKnots = {0.0, 1.0, 1.5, 3.0, 4.0};
    const std::vector<double> vKnots = {0.0, 0.5, 2.0, 3.0};
    const std::vector<std::uint32_t> uMults = {4, 1, 1, 1, 4};
    const std::vector<std::uint32_t> vMults = {4, 1, 1, 4};
    RkgCountedPtr<RkgSurface> surface;
    ASSERT_EQ(MakeBSplineSurface(RkgArray<Point3>(static_cast<std::uint32_t>(points.size()), points.data()), nullptr,
                                 RkgArray<double>(5, uKnots.data()), RkgArray<double>(4, vKnots.data()),
                                 RkgArray<std::uint32_t>(5, uMults.data()), RkgArray<std::uint32_t>(4, vMults.data()),
                                 3, 3, 0, 0, surface),
              RkgStatusSuccess);
    // The order matters. A pair lying in the patch of the one before it could be answered from the
    // kept patch, which promises agreement within rounding but not the equality checked below. The
    // pair (-1, 4) lies outside both ranges.
    const Point2 uvs[] = {{0.2, 0.2}, {3.5, 2.5}, {1.0, 0.5}, {1.5, 2.0}, {0.0, 3.0}, {4.0, 0.0},
                          {2.0, 1.0}, {0.7, 2.9}, {3.9, 0.1}, {-1.0, 4.0}, {1.2, 0.4}};
    RkgBSplineSurfaceEvaluator spans(*surface);
    RkgSurfaceEvaluator held(*surface);
    // The first pass drives the B-spline evaluator and the second the general surface evaluator,
    // each starting with nothing kept.
    for (int pass = 0; pass < 2; ++pass) {
        std::uint8_t sides = 0;
        for (const Point2& uv : uvs) {
            // Counts 1, 2, 3, 0, with the low bit as the u side and the high bit as the v side. It
            // restarts with each pass, so both evaluators see the same combinations.
            sides = static_cast<std::uint8_t>((sides + 1) % 4);
            const std::uint8_t uSide = sides & 1;
            const std::uint8_t vSide = sides >> 1;
            Point3 expected[9];
            Point3 actual[9];
            ASSERT_EQ(surface->Evaluate(uv, 2, nullptr, 0, expected, uSide, vSide), RkgStatusSuccess);
            const std::int32_t status = pass == 0 ? spans.Evaluate(uv, 2, 0, actual, uSide, vSide)
                                                  : held.Evaluate(uv, 2, 0, actual, uSide, vSide);
            ASSERT_EQ(status, RkgStatusSuccess);
            // Order 2 fills (2 + 1) * (2 + 1) = 9 entries.
            EXPECT_TRUE(Exactly(actual, expected, 9)) << "pass " << pass << " at (" << uv.x << ", " << uv.y << ")";
            // The same patch again may keep it: within rounding.
            const Point2 near(uv.x, uv.y);
            ASSERT_EQ(pass == 0 ? spans.Evaluate(near, 2, 0, actual, uSide, vSide)
                                : held.Evaluate(near, 2, 0, actual, uSide, vSide),
                      RkgStatusSuccess);
            EXPECT_TRUE(Within(RkgStatusSuccess, RkgStatusSuccess, actual, expected, 9, 20.0))
                << "pass " << pass << " kept at (" << uv.x << ", " << uv.y << ")";
        }
    }
}

// The identity-map closed forms of lines and planes against the mapped and
// general paths, inside, at and beyond the range ends, extended or not.
TEST(RkgClosedFormFastPaths, LinesAndPlanesAnswerAsTheGeneralPaths) {
    // q - p is (3, 4, 0), so the length is exactly 5 and the unit direction (0.6, 0.8, 0), the
    // constants used below.
    const Point3 p(1.0, -2.0, 3.0);
    const Point3 q(4.0, 2.0, 3.0);
    RkgCountedPtr<RkgCurve> line;
    ASSERT_EQ(MakeLineSegment(p, q, 3, line), RkgStatusSuccess);
    RkgCountedPtr<RkgCurve> mapped;
    ASSERT_EQ(line->Copy(mapped), RkgStatusSuccess);
    // Changing the interval of the copy gives it a parameter map that is not the identity, so it
    // takes the mapped path while the original keeps its own length as parameter.
    ASSERT_EQ(mapped->SetParameterInterval(Interval(0.0, 1.0)), RkgStatusSuccess);
    const double length = 5.0;
    const Point3 unit(0.6, 0.8, 0.0);
    for (double t : {0.0, 1.25, 2.5, 5.0, std::nextafter(5.0, 0.0), -1.0, 7.5}) {
        for (std::uint8_t extend : {0, 1}) {
            Point3 fast[3];
            Point3 slow[3];
            ASSERT_EQ(line->Evaluate(t, 2, nullptr, extend, fast), RkgStatusSuccess);
            ASSERT_EQ(mapped->Evaluate(t / length, 2, nullptr, extend, slow), RkgStatusSuccess);
            // Without extension the parameter is clamped: t = 7.5 gives the end point q. With it
            // the line runs on, to (5.5, 4, 3) for the same t.
            const double at = extend != 0 ? t : std::min(std::max(t, 0.0), length);
            EXPECT_TRUE(Near(fast[0], Vector3Add(p, Vector3Scale(unit, at)), 1e-12)) << t << " " << int(extend);
            EXPECT_TRUE(Near(fast[0], slow[0], 1e-12)) << t;
            // Holds beyond the ends as well, even without extension: clamping moves the point but
            // does not turn the derivative to zero.
            EXPECT_TRUE(Near(fast[1], unit, 1e-15)) << t;
            // By the chain rule the copy, which covers the segment in one unit of parameter
            // instead of five, has a derivative five times as long.
            EXPECT_TRUE(Near(Vector3Scale(fast[1], length), slow[1], 1e-12)) << t;
            EXPECT_EQ(Point3Distance(fast[2], Point3()), 0.0) << t;
        }
    }
    Point3 none[1];
    // The extend flag is set here, so a NaN has to be refused even when no clamping to the range
    // takes place.
    EXPECT_EQ(line->Evaluate(std::nan(""), 0, nullptr, 1, none), RkgStatusBadArgument);

    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(rkgtest::TiltedFrame(), plane), RkgStatusSuccess);
    // The cast is unchecked and relies on the plane deriving from RkgParamSurface. The qualified
    // call below bypasses virtual dispatch, so the base class's general path runs on the very same
    // object.
    const auto& general = static_cast<const RkgParamSurface&>(*plane);
    // The pairs at, and at two and three times, this value test the ends of the plane's range and
    // what lies past them. The NaN pair only has to give equal statuses, unless both paths report
    // success.
    const double edge = RkgUnboundedValue;
    const Point2 uvs[] = {{0.0, 0.0},   {3.5, -2.25}, {edge, -edge}, {-edge, edge},
                          {2 * edge, 1.0}, {1.0, -3 * edge}, {std::nan(""), 0.0}};
    for (const Point2& uv : uvs) {
        for (std::uint8_t extend : {0, 1}) {
            for (std::uint32_t order = 0; order <= 2; ++order) {
                Point3 fast[9];
                Point3 slow[9];
                const std::int32_t status = plane->Evaluate(uv, order, nullptr, extend, fast);
                ASSERT_EQ(status, general.RkgParamSurface::Evaluate(uv, order, nullptr, extend, slow))
                    << uv.x << ", " << uv.y;
                for (std::uint32_t k = 0; status == RkgStatusSuccess && k < (order + 1) * (order + 1); ++k) {
                    // The tolerance grows with the parameters because rounding in the coordinates
                    // does: for (3.5, -2.25) it is 1e-14 * 6.75.
                    EXPECT_TRUE(Near(fast[k], slow[k], 1e-14 * (1.0 + std::fabs(uv.x) + std::fabs(uv.y))))
                        << uv.x << ", " << uv.y << " extend " << int(extend) << " order " << order << " entry " << k;
                }
            }
        }
    }
}

// The constant-time span lookup of the evaluators' direct calls against the
// search it stands for, on clamped knot vectors with even, uneven, doubled
// and very short spans: at every knot and its neighbours, at every bucket end
// and its neighbours, at scattered parameters inside and beyond the range and
// at non-numbers it either answers FindKnotSpan's span or leaves the search to
// the caller, and it answers most parameters when buckets outnumber spans.
TEST(RkgSpanEvaluators, SpanLookupAnswersAsTheSearchOrNotAtAll) {
  using palvex::detail::SpanLookup;
  // The answers flag tells whether the lookup is expected to serve this knot vector at all. A
  // lookup that always declined would pass the comparison with the search, so the counts at the
  // end are needed too.
  struct Case {
    const char *name;
    std::vector<double> knots;
    std::uint32_t degree;
    bool answers;
  };
  std::vector<double> uniform = {0, 0, 0, 0};
  for (int k = 1; k < 20; ++k) {
    uniform.push_back(k);
  }
  uniform.insert(uniform.end(), {20, 20, 20, 20});
  // Gives 200 spans of width 0.01, against 20 in the uniform case.
  std::vector<double> many = {0, 0};
  for (int k = 1; k < 200; ++k) {
    many.push_back(0.01 * k);
  }
  many.insert(many.end(), {2.0, 2.0});
  const Case cases[] = {
      {"uniform cubic", uniform, 3, true},
      {"uneven with a double knot",
       {0, 0, 0, 0, 0.7, 1.0, 1.0, 2.5, 3, 3, 3, 3},
       3,
       true},
      {"short span beside long ones",
       {-5, -5, -5, -1, -1 + 1e-9, 4, 4, 4},
       2,
       true},
      {"a doubled end knot inside", {0, 0, 1, 1, 2, 2}, 1, true},
      {"more spans than buckets take", many, 1, false},
  };
  for (const Case &c : cases) {
    // Inverts knots = points + degree + 1: the uniform cubic has 27 knots and so 23 points.
    const std::uint32_t pointCount =
        static_cast<std::uint32_t>(c.knots.size()) - c.degree - 1;
    SpanLookup lookup;
    lookup.Build(c.knots.data(), pointCount, c.degree);
    std::vector<double> ts;
    for (double k : c.knots) {
      ts.insert(ts.end(),
                {k, std::nextafter(k, -HUGE_VAL), std::nextafter(k, HUGE_VAL)});
    }
    // Bucket ends matter because rounding decides which bucket a parameter next to one falls into.
    // The limit is inclusive so that the end of the last bucket is tested too.
    for (std::uint32_t b = 0; b <= lookup.count; ++b) {
      const double end = lookup.lo + b * lookup.width;
      ts.insert(ts.end(), {end, std::nextafter(end, -HUGE_VAL),
                           std::nextafter(end, HUGE_VAL)});
    }
    const double lo = c.knots.front();
    const double hi = c.knots.back();
    const std::size_t scatteredFrom = ts.size();
    for (int k = 0; k < 5000; ++k) {
      // 7919 and 5000 have no common factor, so the values are the midpoints of 5000 equal cells,
      // each taken once. The added half keeps them off both ends of the range.
      ts.push_back(lo + (hi - lo) * ((k * 7919) % 5000 + 0.5) / 5000.0);
    }
    ts.insert(ts.end(),
              {lo - 1.0, hi + 1.0, std::nan(""), HUGE_VAL, -HUGE_VAL});
    std::size_t answered = 0;
    for (std::size_t i = 0; i < ts.size(); ++i) {
      const std::uint32_t quick = lookup.Find(ts[i]);
      // Declining is always allowed, for a parameter outside the range or a NaN as much as for one
      // inside.
      if (quick == SpanLookup::kNoSpan) {
        continue;
      }
      // Counts from the scattered values on. Knots and bucket ends are left out, as they are the
      // places where declining is most natural.
      answered += i >= scatteredFrom ? 1 : 0;
      ASSERT_EQ(quick, palvex::detail::FindKnotSpan(c.knots.data(), pointCount,
                                                    c.degree, ts[i], false))
          << c.name << " t " << ts[i];
    }
    if (c.answers) {
      // More than 3750 answers are required from the 5000 scattered values and the five that
      // follow them.
      EXPECT_GT(answered, 5000u * 3 / 4) << c.name;
    } else {
      EXPECT_EQ(answered, 0u) << c.name;
    }
  }
}

// Unordered parameters long enough for the evaluators to build their span
// lookup, never twice in a row in one span (so no span is kept): every answer
// is the object's own, bit for bit, on either side of the knots.
TEST(RkgSpanEvaluators, LongUnorderedRunsAnswerExactlyAsTheDirectCall) {
  const double distinct[] = {0.0, 0.7, 1.0, 2.5, 3.0};
  for (const RkgCountedPtr<RkgCurve> &curve :
       {PolynomialCubic(), RationalCubic()}) {
    for (std::uint32_t order = 0; order <= 2; ++order) {
      // Each order starts with a new evaluator, so every run passes from the first calls to the
      // state with a lookup within its 400 parameters.
      RkgBSplineCurveEvaluator evaluator(*curve);
      for (int k = 0; k < 400; ++k) {
        // Spans in the order 0, 2, 1, 3, ...: no two neighbours alike.
        const int span = (k * 2 + k / 4) % 4;
        // The span index moves on by 2, or by 3 when k reaches a multiple of 4, modulo 4, so it
        // differs from the one before: 0, 2, 0, 2, 1, 3, 1, 3, 2. Every fifth parameter sits on
        // the lower knot of its span. For k = 7 the fraction is 0.59 in span 3, so t = 2.795.
        const double fraction = k % 5 == 0 ? 0.0 : ((k * 37) % 100) / 100.0;
        const double t =
            distinct[span] + fraction * (distinct[span + 1] - distinct[span]);
        // Together with the zero fractions this asks for a knot with side 1 at multiples of 15,
        // such as 0.7 at k = 15, and with side 0 at the other multiples of 5.
        const std::uint8_t side = static_cast<std::uint8_t>(k % 3 == 0);
        {
          Point3 expected[3];
          Point3 actual[3];
          ASSERT_EQ(curve->Evaluate(t, order, nullptr, 0, expected, side),
                    RkgStatusSuccess);
          ASSERT_EQ(evaluator.Evaluate(t, order, 0, actual, side),
                    RkgStatusSuccess);
          EXPECT_TRUE(Exactly(actual, expected, order + 1))
              << "k " << k << " t " << t << " order " << order;
        }
      }
    }
  }
  // 8 rows of 7 points fit the multiplicities: 12 = 8 + 3 + 1 in u and 11 = 7 + 3 + 1 in v.
  std::vector<Point3> points;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 7; ++j) {
      points.push_back(
          Point3(i + 0.1 * j, j, std::sin(0.9 * i) * std::cos(0.6 * j)));
    }
  }
  const std::vector<double> uKnots = {0.0, 1.0, 1.5, 3.0, 4.0, 5.0};
  const std::vector<double> vKnots = {0.0, 0.5, 2.0, 2.2, 3.0};
  const std::vector<std::uint32_t> uMults = {4, 1, 1, 1, 1, 4};
  const std::vector<std::uint32_t> vMults = {4, 1, 1, 1, 4};
  RkgCountedPtr<RkgSurface> surface;
  ASSERT_EQ(MakeBSplineSurface(
                RkgArray<Point3>(static_cast<std::uint32_t>(points.size()),
                                 points.data()),
                nullptr, RkgArray<double>(6, uKnots.data()),
                RkgArray<double>(5, vKnots.data()),
                RkgArray<std::uint32_t>(6, uMults.data()),
                RkgArray<std::uint32_t>(5, vMults.data()), 3, 3, 0, 0, surface),
            RkgStatusSuccess);
  for (std::uint32_t order = 0; order <= 2; ++order) {
    RkgBSplineSurfaceEvaluator spans(*surface);
    RkgSurfaceEvaluator held(*surface);
    for (int k = 0; k < 400; ++k) {
      // u spans 0, 2, 4, 1, 3, ...: each patch differs from the last.
      const int uSpan = (k * 2) % 5;
      // The v spans run 0, 3, 2, 1. With five u spans and four v spans the pairs repeat after 20
      // steps, so each of the 20 patches is visited 20 times.
      const int vSpan = (k * 3) % 4;
      // Zero fractions put u on a knot at multiples of 7 and v at multiples of 11, and at
      // multiples of 77 the point is a patch corner. For k = 7 the pair is (4.0, 0.545).
      const double fu = k % 7 == 0 ? 0.0 : ((k * 53) % 100) / 100.0;
      const double fv = k % 11 == 0 ? 0.0 : ((k * 29) % 100) / 100.0;
      const Point2 uv(uKnots[uSpan] + fu * (uKnots[uSpan + 1] - uKnots[uSpan]),
                      vKnots[vSpan] + fv * (vKnots[vSpan + 1] - vKnots[vSpan]));
      const std::uint8_t uSide = static_cast<std::uint8_t>(k % 3 == 0);
      const std::uint8_t vSide = static_cast<std::uint8_t>(k % 4 == 1);
      {
        const std::uint32_t n = (order + 1) * (order + 1);
        Point3 expected[9];
        Point3 actual[9];
        ASSERT_EQ(
            surface->Evaluate(uv, order, nullptr, 0, expected, uSide, vSide),
            RkgStatusSuccess);
        ASSERT_EQ(spans.Evaluate(uv, order, 0, actual, uSide, vSide),
                  RkgStatusSuccess);
        EXPECT_TRUE(Exactly(actual, expected, n))
            << "spans k " << k << " order " << order;
        // Both evaluators get the same sequence and are compared with the same reference, so a
        // failure in just one of them points to that class.
        ASSERT_EQ(held.Evaluate(uv, order, 0, actual, uSide, vSide),
                  RkgStatusSuccess);
        EXPECT_TRUE(Exactly(actual, expected, n))
            << "held k " << k << " order " << order;
      }
    }
  }
}
