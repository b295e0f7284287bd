// The polyline samplers of UV segments and curves: seeds at ends, creases and
// uniform points, halving against chord height and angle, wrapping of UVs,
// partner UVs, and the mended edge cases (unbounded domains, huge and
// non-finite UVs, chords of zero length).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "ExactSurfaces.h"
#include "support/SessionTest.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkVertex.h"
#include "triangulation/stripes/PolylineSamplers.h"

namespace {

using Samples = RkgArray<RkTessSamplePoint>;
using SamplerRun = std::function<std::int32_t(Samples&)>;

constexpr double kPi = std::numbers::pi;

// The defaults of 0.01 and 40 degrees carry the piece counts that later tests expect, such as 23
// steps for a unit cylinder's turn, so changing them here breaks those numbers.
RkGraphicParameters Parameters(double chordHeight = 0.01, double angle = 40.0) {
    RkGraphicParameters p;
    p.ChordHeight = chordHeight;
    p.Angle = angle;
    return p;
}

// Compares with != and no tolerance, so samples that differ in the last bit count as different,
// and a NaN in either array makes the pair unequal even when both hold it at the same place.
bool SameSamples(const Samples& a, const Samples& b) {
    // The sizes are checked first because the loop indexes b by the length of a.
    if (a.size != b.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < a.size; ++i) {
        const RkTessSamplePoint& x = a.data[i];
        const RkTessSamplePoint& y = b.data[i];
        if (x.parameter != y.parameter || x.point.x != y.point.x || x.point.y != y.point.y ||
            x.point.z != y.point.z || x.poolIndex != y.poolIndex || x.uv.x != y.uv.x || x.uv.y != y.uv.y) {
            return false;
        }
    }
    return true;
}

// Runs the sampler twice; both runs must agree bit for bit.
Samples Twice(const char* name, const SamplerRun& run, std::int32_t expectedStatus = 0) {
    // Both runs start from empty arrays, so a sampler that carried state over from its first run
    // would show up as a difference in the second.
    Samples first;
    Samples second;
    // A wrong status is recorded but does not stop the helper: the caller still gets the first
    // run's samples, whatever they hold, and must check the size before indexing them.
    EXPECT_EQ(run(first), expectedStatus) << name;
    EXPECT_EQ(run(second), expectedStatus) << name;
    EXPECT_TRUE(SameSamples(first, second)) << name << ": a second run differs";
    return first;
}

// The standard axes at the origin. On a plane built from it u runs along x and v along y, which is
// why tests can read a UV straight off a point.
RkgAxis2Placement Frame() {
    RkgAxis2Placement frame;
    frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return frame;
}

RkgCountedPtr<RkgSurface> Plane() {
    RkgCountedPtr<RkgSurface> plane;
    // ASSERT_EQ needs a function that returns void, so the makers here use EXPECT_EQ and hand back
    // the pointer even after a failure.
    EXPECT_EQ(MakePlane(Frame(), plane), 0);
    return plane;
}

RkgCountedPtr<RkgSurface> Cylinder() {
    RkgCountedPtr<RkgSurface> cylinder;
    // Radius 1 about the z axis. In the domain it is made with, u is an angle in degrees, so a
    // whole turn is 360, and v is the height along z.
    EXPECT_EQ(MakeCylinder(Frame(), 1.0, cylinder), 0);
    return cylinder;
}

RkgCountedPtr<RkgCurve> UnitCircle() {
    RkgCountedPtr<RkgCurve> circle;
    EXPECT_EQ(MakeCircle(Frame(), 1.0, circle), 0);
    return circle;
}

// Degree-1 in both directions over u knots 0 0 1 2 3 3 and v knots 0 0 1 1.
RkgCountedPtr<RkgSurface> Bilinear() {
    RkgArray<Point3> net;
    // The slope along u changes at both interior knots: at v = 0 it goes 0.7, -1.1, 0.6. That
    // makes u = 1 and u = 2 true creases.
    const double heights[4] = {0.0, 0.7, -0.4, 0.2};
    for (int i = 0; i < 4; ++i) {
        net.Append(Point3(i, 0, heights[i]));
        // The two rows have opposite heights, so they cancel at v = 0.5, where the surface is
        // straight in u. Tests sample at v = 0.25, where z is half of heights[i] and the creases
        // remain.
        net.Append(Point3(i, 1, -heights[i]));
    }
    const double u[] = {0, 0, 1, 2, 3, 3};
    const double v[] = {0, 0, 1, 1};
    // Knot count less degree less one gives the net's size: 6 - 1 - 1 = 4 points in u and 4 - 1 -
    // 1 = 2 in v, the eight points appended above.
    RkgArray<double> uKnots(6, u);
    RkgArray<double> vKnots(4, v);
    RkgCountedPtr<RkgSurface> surface;
    EXPECT_EQ(MakeBSplineSurfaceFromKnots(net, nullptr, uKnots, vKnots, 1, 1, surface), 0);
    return surface;
}

// With degree 1 and these knots, parameter i falls on control point i. The polyline turns by 90
// degrees at parameters 1 and 2, well over the default angle of 40.
RkgCountedPtr<RkgCurve> ZigZag() {
    RkgArray<Point3> points;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(1, 1, 0));
    points.Append(Point3(2, 0, 0));
    points.Append(Point3(3, 1, 0));
    const double k[] = {0, 0, 1, 2, 3, 3};
    RkgArray<double> knots(6, k);
    RkgCountedPtr<RkgCurve> curve;
    EXPECT_EQ(MakeBSplineCurveFromKnots(points, nullptr, knots, 1, 3, curve), 0);
    return curve;
}

// An overload told apart from the builder of graphic parameters by its argument. It copies the
// sample parameters in order into a vector, which gtest can compare whole and print.
std::vector<double> Parameters(const Samples& samples) {
    std::vector<double> out;
    for (std::uint32_t i = 0; i < samples.size; ++i) {
        out.push_back(samples.data[i].parameter);
    }
    return out;
}

// Granularity 0: no leg is short enough to pass by its length alone.
class PolylineSamplersTest : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The granularity lives outside the fixture, so its value is copied through the pointer
        // before it is overwritten; keeping the pointer itself would lose the old value.
        saved = *GetTessGranularity();
        SetTessGranularity(0.0);
    }
    // Undoes SetUp in reverse order. Without the restore, tests that run later in the same process
    // would inherit a granularity of zero.
    void TearDown() override {
        SetTessGranularity(saved);
        SessionTest::TearDown();
    }
    double saved = 0.0;
};

TEST_F(PolylineSamplersTest, StraightAndDegenerateInputsKeepTheirTwoEnds) {
    const RkgCountedPtr<RkgSurface> plane = Plane();
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    RkgCountedPtr<RkgCurve> line;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(3, 4, 0), 3, line), 0);
    const RkGraphicParameters p = Parameters();
    const struct {
        const char* name;
        SamplerRun run;
    } cases[] = {
        {"equal ends on a cylinder",
         [&](Samples& s) { return SampleUVSegment(*cylinder, nullptr, {90.0f, 0.5f}, {90.0f, 0.5f}, p, s); }},
        {"plane segment", [&](Samples& s) { return SampleUVSegment(*plane, nullptr, {0.0f, 2.0f}, {5.0f, 2.0f}, p, s); }},
        {"3D line", [&](Samples& s) { return TessellateCurve(line.Get(), nullptr, p, s); }},
    };
    for (const auto& c : cases) {
        const Samples s = Twice(c.name, c.run);
        // Even when both UVs are equal the sampler gives two samples, not one. The size is
        // asserted here because the lines below index the array.
        ASSERT_EQ(s.size, 2u) << c.name;
        EXPECT_EQ(s.data[0].poolIndex, RkTessSamplePoint::kNoPoolIndex) << c.name;
    }
    Samples s;
    ASSERT_EQ(TessellateCurve(line.Get(), nullptr, p, s), 0);
    EXPECT_NEAR(s.data[1].point.x, 3.0, 1e-12);
    // A curve sampled without a surface has no UV to report, so its samples carry the marker value
    // instead.
    EXPECT_EQ(s.data[1].uv.x, RkTessSamplePoint::kNoUV);
    Samples untouched;
    // One entry is put in beforehand so that the check below can tell an output left alone from
    // one that was cleared or appended to when the curve is null.
    untouched.Append(RkTessSamplePoint());
    EXPECT_EQ(TessellateCurve(nullptr, nullptr, p, untouched), -1);
    EXPECT_EQ(untouched.size, 1u);
}

// A curve item's full circle halves from four pieces to 32 at 0.01 and 40
// degrees. A cylinder's turn (in degrees or radians) is cut into the equal
// steps the bounds need: the sag r (1 - cos(phi / 2)) of the unit circle
// keeps 0.01 from 23 steps on (22 would sag by 0.0102).
TEST_F(PolylineSamplersTest, FullCircleItemsHalveToThirtyTwoPiecesAndCylinderTurnsTakeEqualSteps) {
    const RkgCountedPtr<RkgSurface> degrees = Cylinder();
    RkgCountedPtr<RkgSurface> radians = Cylinder();
    const Box2 own = radians->GetDomain();
    // Maps the same turn of u onto 0 to 2 pi and keeps v. The shape is unchanged, so both
    // cylinders must give 23 steps although their u values differ by a factor of about 57.
    ASSERT_EQ(radians->SetParameterDomain(Box2(Point2(0, own.min.y), Point2(2 * kPi, own.max.y))), 0);
    const RkgCountedPtr<RkgCurve> circle = UnitCircle();
    const RkGraphicParameters p = Parameters();
    // UV ends are passed as floats, so the sampled turn is 2 pi rounded to float. The table uses
    // this rounded value as the expected turn too.
    const float twoPi = static_cast<float>(2 * kPi);
    const struct {
        const char* name;
        SamplerRun run;
        double turn;
        std::uint32_t steps;
    } cases[] = {
        {"cylinder in degrees",
         [&](Samples& s) { return SampleUVSegment(*degrees, nullptr, {0.0f, 0.5f}, {360.0f, 0.5f}, p, s); }, 360.0,
         23},
        {"cylinder in radians",
         [&](Samples& s) { return SampleUVSegment(*radians, nullptr, {0.0f, 0.5f}, {twoPi, 0.5f}, p, s); },
         static_cast<double>(twoPi), 23},
        {"circle", [&](Samples& s) { return TessellateCurve(circle.Get(), nullptr, p, s); },
         circle->GetInterval().max - circle->GetInterval().min, 32},
    };
    for (const auto& c : cases) {
        const Samples s = Twice(c.name, c.run);
        // A run of n pieces has n + 1 samples, so index c.steps is the last one. The whole turn
        // closes, and the first and last points must meet there.
        ASSERT_EQ(s.size, c.steps + 1) << c.name;
        EXPECT_LT(Point3Distance(s.data[0].point, s.data[c.steps].point), 1e-6) << c.name;
        // A piece of a unit circle spans 2 pi / n, so its chord is 2 sin(pi / n): about 0.272 for
        // 23 steps and 0.196 for 32.
        const double chord = 2 * std::sin(kPi / c.steps);
        for (std::uint32_t i = 0; i + 1 < s.size; ++i) {
            EXPECT_NEAR(s.data[i + 1].parameter - s.data[i].parameter, c.turn / c.steps, 1e-6 * c.turn) << c.name;
            EXPECT_NEAR(Point3Distance(s.data[i].point, s.data[i + 1].point), chord, 1e-6) << c.name << " " << i;
        }
        // The sag of one piece is 1 - cos(pi / n). The halved circle still sags by 0.0192 at 16
        // pieces, over 0.01, and by 0.0048 at 32, which is why it overshoots the 23 that equal
        // steps reach.
        EXPECT_LE(1 - std::cos(kPi / c.steps), p.ChordHeight) << c.name;
    }
    EXPECT_GT(1 - std::cos(kPi / 22), p.ChordHeight);
}

// An edge on a circle, of any radius, placement, span and direction, takes
// equal steps, each within the chord height and the angle at its evaluated
// midpoint, and no more than the bounds less their margin need (past a
// thousand steps it halves as before); an ellipse, a line, a helix and a
// circle walked at uneven speed are no such arcs.
TEST_F(PolylineSamplersTest, EdgeCirclesTakeTheEqualStepsTheirBoundsNeed) {
    const struct {
        const char* name;
        Point3 centre;
        double radius;
        double from;
        double to;
    } circles[] = {
        {"unit, whole", Point3(0, 0, 0), 1.0, 0.0, 1.0},
        {"far, a quarter", Point3(300, -40, 12), 0.5, 0.1, 0.35},
        {"large, backwards", Point3(1, 2, 3), 40.0, 0.9, 0.2},
    };
    const double chords[] = {0.01, 0.001, 1e-4};
    const double angles[] = {40.0, 0.5 * 180.0 / kPi, 10.0};
    std::uint32_t checked = 0;
    for (const auto& c : circles) {
        RkgAxis2Placement frame;
        ASSERT_EQ(frame.Initialize(c.centre, Point3(0, 0.6, 0.8), Point3(1, 0, 0), 0), 0);
        RkgCountedPtr<RkgCurve> circle;
        ASSERT_EQ(MakeCircle(frame, c.radius, circle), 0);
        const Interval own = circle->GetInterval();
        // From and to are fractions of the circle's own interval. With from above to, range.max
        // lies below range.min, which is how a backwards walk is asked for.
        const Interval range(own.min + c.from * (own.max - own.min), own.min + c.to * (own.max - own.min));
        const double span = 2 * kPi * std::fabs(c.to - c.from);
        for (const double h : chords) {
            for (const double angle : angles) {
                const RkGraphicParameters p = Parameters(h, angle);
                const Samples s = Twice(c.name, [&](Samples& out) {
                    return SampleSpaceCurve(*circle, &range, 0, 0, p, out, nullptr, nullptr);
                });
                ASSERT_GE(s.size, 2u) << c.name;
                const std::uint32_t steps = s.size - 1;
                // Negative for the circle walked backwards, hence the fabs in the tolerance
                // further down.
                const double step = (range.max - range.min) / steps;
                const double turn = angle * kPi / 180.0;
                // The bounds less their margin against f32 points, a
                // hundredth of h and 2e-7 of the circle's reach.
                const double kept = 0.99 * h - 2e-7 * (c.radius + Point3Distance(c.centre, Point3(0, 0, 0)));
                // Inverts the sag formula for the widest allowed step and takes the stricter of
                // the two bounds. For the whole unit circle at 0.01 and 40 degrees, kept is
                // 0.0098998, the sag asks for 22.3 steps and the angle for 9.01, so 23 are needed.
                const double needed =
                    std::ceil(std::fmax(span / (2 * std::acos(1 - kept / c.radius)), span / (0.999 * turn)));
                // Past the cap the count comes from halving and may exceed the need by far, so no
                // upper limit is checked. The circle of radius 40 at 1e-4 gets there: it would
                // need about 1036 steps.
                if (needed < 999) {
                    EXPECT_LE(steps, needed + 1) << c.name << " h " << h << " angle " << angle;
                }
                for (std::uint32_t i = 0; i < steps; ++i) {
                    EXPECT_NEAR(s.data[i + 1].parameter - s.data[i].parameter, step, 1e-9 * std::fabs(step))
                        << c.name;
                    Point3 middle;
                    const double tolerance = 1e-9;
                    ASSERT_EQ(circle->Evaluate(s.data[i].parameter + 0.5 * step, 0, &tolerance, 0, &middle), 0);
                    // On a circle the arc's middle lies straight over the chord's middle, so the
                    // distance between the two is the sag itself.
                    const Point3 chordMiddle = Vector3Scale(Vector3Add(s.data[i].point, s.data[i + 1].point), 0.5);
                    EXPECT_LE(Point3Distance(middle, chordMiddle), h) << c.name << " h " << h << " at " << i;
                    // A turn needs three samples in a row, so the last step has none to test.
                    if (i + 1 < steps) {
                        EXPECT_TRUE(IsTurnWithinAngle(s.data[i].point, s.data[i + 1].point, s.data[i + 2].point,
                                                      angle))
                            << c.name << " angle " << angle << " at " << i;
                    }
                }
                ++checked;
            }
        }
    }
    // Shows that all combinations of circle, chord height and angle ran through to their end.
    EXPECT_EQ(checked, 3u * 3u * 3u);

    // Points at a sixth, a third and two thirds, and what the steps give.
    const auto at = [](const std::function<Point3(double)>& f) {
        // On an evenly walked circle these lie at 0, 60, 120 and 240 degrees. Three points already
        // fix a circle, so the fourth point and the spacing are what can tell an arc from other
        // curves.
        const Point3 points[4] = {f(0.0), f(1.0 / 6.0), f(1.0 / 3.0), f(2.0 / 3.0)};
        return std::vector<Point3>(points, points + 4);
    };
    // Calls the step count directly, without a curve. The turn is in radians here, unlike the
    // degrees of the graphic parameters, and 999 is the cap; a result of 0 means that no equal
    // steps are offered.
    const auto steps = [](const std::vector<Point3>& p, double h, double turn) {
        const Point3 points[4] = {p[0], p[1], p[2], p[3]};
        return palvex::detail::EqualArcSteps(points, h, turn, 999);
    };
    // A positive speedUp keeps the points on the circle but spaces them unevenly: with 0.1 the
    // samples move from 60, 120 and 240 degrees to 61, 124 and 256.
    const auto onCircle = [](double speedUp) {
        return [speedUp](double t) {
            const double a = 2 * kPi * (t + speedUp * t * t);
            return Point3(2 * std::cos(a), 2 * std::sin(a), 1);
        };
    };
    // At 0.01 and 0.5 rad the sag rules: 32 steps of radius 2, 23 of the
    // unit circle.
    EXPECT_EQ(steps(at(onCircle(0.0)), 0.01, 0.5), 32u) << "radius 2";
    EXPECT_EQ(steps(at([](double t) { return Point3(std::cos(2 * kPi * t), std::sin(2 * kPi * t), 0); }), 0.01, 0.5),
              23u);
    // The angle rules a coarse bound: 2 pi / 0.5 is 12.6.
    EXPECT_EQ(steps(at([](double t) { return Point3(std::cos(2 * kPi * t), std::sin(2 * kPi * t), 0); }), 0.5, 0.5),
              13u);
    EXPECT_EQ(steps(at(onCircle(0.1)), 0.01, 0.5), 0u) << "uneven speed";
    EXPECT_EQ(steps(at([](double t) { return Point3(3 * std::cos(2 * kPi * t), std::sin(2 * kPi * t), 0); }), 0.01,
                    0.5),
              0u)
        << "ellipse";
    // Points on one line have no circle through them, so there is no radius to derive a step from.
    EXPECT_EQ(steps(at([](double t) { return Point3(t, 2 * t, 3 * t); }), 0.01, 0.5), 0u) << "line";
    // Seen along z this is the unit circle at even speed; the rising z alone sets it apart.
    EXPECT_EQ(steps(at([](double t) { return Point3(std::cos(2 * kPi * t), std::sin(2 * kPi * t), t); }), 0.01, 0.5),
              0u)
        << "helix";
    // At a height of 1e-6 the unit circle would need about 2222 steps, far over the cap of 999.
    EXPECT_EQ(steps(at([](double t) { return Point3(std::cos(2 * kPi * t), std::sin(2 * kPi * t), 0); }), 1e-6, 0.5),
              0u)
        << "past the cap";
}

TEST_F(PolylineSamplersTest, BSplineCreasesAreSeededAndNothingUniform) {
    const RkgCountedPtr<RkgSurface> bilinear = Bilinear();
    const RkgCountedPtr<RkgCurve> zigzag = ZigZag();
    const RkGraphicParameters p = Parameters();
    const struct {
        const char* name;
        SamplerRun run;
        std::vector<double> expected;
    } cases[] = {
        {"bilinear u from the first knot",
         [&](Samples& s) { return SampleUVSegment(*bilinear, nullptr, {0.0f, 0.25f}, {3.0f, 0.25f}, p, s); },
         {0, 1, 2, 3}},
        {"bilinear u backwards",
         [&](Samples& s) { return SampleUVSegment(*bilinear, nullptr, {3.0f, 0.25f}, {0.0f, 0.25f}, p, s); },
         {3, 2, 1, 0}},
        {"degree-1 curve", [&](Samples& s) { return TessellateCurve(zigzag.Get(), nullptr, p, s); }, {0, 1, 2, 3}},
        {"degree-1 curve backwards",
         [&](Samples& s) {
             // Giving the higher parameter first walks the curve from its end to its start, so the
             // knots must come out in falling order.
             const Interval range(3, 0);
             return SampleSpaceCurve(*zigzag, &range, 0, 0, p, s, nullptr, nullptr);
         },
         {3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        const Samples s = Twice(c.name, c.run);
        // Exact equality is meant: seeds sit on the knots themselves. The pieces between creases
        // are straight and need no halving, and the turns at the creases, though over the angle
        // bound, add no samples either.
        EXPECT_EQ(Parameters(s), c.expected) << c.name;
    }
    // 1.5 is past the first interior knot (1): the scan stops at once, so the
    // crease at 2 is only approached by halving (1.5 + 1.5 k / 2^n is never 2).
    const Samples inside = Twice("bilinear u from inside", [&](Samples& s) {
        return SampleUVSegment(*bilinear, nullptr, {1.5f, 0.25f}, {3.0f, 0.25f}, p, s);
    });
    EXPECT_GT(inside.size, 2u);
    // Halving 1.5 to 3 would reach 2 only if k / 2^n were 1/3, which no whole k and n give, so a
    // sample at exactly 2 would mean that the crease had been seeded.
    for (std::uint32_t i = 0; i < inside.size; ++i) {
        EXPECT_NE(inside.data[i].parameter, 2.0) << i;
    }
}

TEST_F(PolylineSamplersTest, SegmentsKeepTheStartsOtherCoordinateAndRefinementIsBounded) {
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    const RkGraphicParameters p = Parameters();
    const Samples slanted =
        Twice("slanted", [&](Samples& s) { return SampleUVSegment(*cylinder, nullptr, {0.0f, 0.0f}, {180.0f, 1.0f}, p, s); });
    ASSERT_GT(slanted.size, 2u);
    // The loop leaves out the last sample on purpose. The samples before it move along u and stay
    // at the start's v of 0, and the last one takes the end's UV with v = 1.
    for (std::uint32_t i = 0; i + 1 < slanted.size; ++i) {
        EXPECT_EQ(slanted.data[i].uv.y, 0.0) << i;
        EXPECT_NEAR(slanted.data[i].point.z, 0.0, 1e-12) << i;
    }
    EXPECT_EQ(slanted.data[slanted.size - 1].uv.y, 1.0);

    // A chord height of 1e-14 is out of reach: 1024 pieces of the unit circle still sag by about
    // 4.7e-6. What stops the refinement is therefore its limit on the number of intervals.
    const RkGraphicParameters fine = Parameters(1e-14, 40.0);
    const Samples bounded =
        Twice("bounded", [&](Samples& s) { return SampleUVSegment(*cylinder, nullptr, {0.0f, 0.0f}, {360.0f, 0.0f}, fine, s); });
    // 4, 8, ..., 512 intervals are below the limit and get halved once more.
    EXPECT_EQ(bounded.size, 1025u);

    // A pole of a sphere: every sample is the pole.
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(Frame(), 1.0, sphere), 0);
    const Box2 domain = sphere->GetDomain();
    const float pole = static_cast<float>(domain.max.y);
    const Samples atPole = Twice("pole", [&](Samples& s) {
        // U crosses its whole range while v stays at its upper end, so the UVs move but the point
        // does not.
        return SampleUVSegment(*sphere, nullptr, {static_cast<float>(domain.min.x), pole},
                               {static_cast<float>(domain.max.x), pole}, p, s);
    });
    // Four uniform intervals; the points differ only by rounding, so the first
    // pass halves them all and the collapsed polyline then ends the sampler.
    ASSERT_EQ(atPole.size, 9u);
    EXPECT_TRUE(IsPolylineCollapsed(atPole, 1e-12));

    // A cubic whose control points coincide: the first seed ends the sampler.
    RkgArray<Point3> same;
    for (int i = 0; i < 4; ++i) {
        same.Append(Point3(1, 2, 3));
    }
    const double k[] = {0, 0, 0, 0, 1, 1, 1, 1};
    RkgArray<double> knots(8, k);
    RkgCountedPtr<RkgCurve> collapsed;
    ASSERT_EQ(MakeBSplineCurveFromKnots(same, nullptr, knots, 3, 3, collapsed), 0);
    const Samples point = Twice("collapsed", [&](Samples& s) { return TessellateCurve(collapsed.Get(), nullptr, p, s); });
    EXPECT_EQ(point.size, 2u);
}

TEST_F(PolylineSamplersTest, WrappingMovesByWholePeriodsAndClampsTheOtherDirection) {
    const struct {
        const char* name;
        // The input UV. The fields u2 and v2 hold the expected result, and a negative value there
        // means that no exact number is expected.
        double u, v;
        std::uint8_t uPeriodic, vPeriodic;
        // The table varies the range of u alone; the range of v is fixed at 0 to 2 in the call
        // below.
        double umin, umax;
        std::int32_t status;
        double u2, v2;
    } cases[] = {
        {"inside", 0.5, 0.5, 1, 0, 0, 1, 0, 0.5, 0.5},
        {"u two periods below", -1.75, 0.5, 1, 0, 0, 1, 0, 0.25, 0.5},
        {"u above", 3.25, 0.5, 1, 0, 0, 1, 0, 0.25, 0.5},
        {"u above by exactly one period", 2.0, 0.5, 1, 0, 0, 1, 0, 1.0, 0.5},
        {"v clamped", 0.5, 7.0, 1, 0, 0, 1, 0, 0.5, 2.0},
        {"u clamped when not periodic", 3.25, -1.0, 0, 0, 0, 1, 0, 1.0, 0.0},
        {"huge u", 1e300, 0.5, 1, 0, 0, 1, 0, -1, 0.5},
        {"zero width", 0.5, 0.5, 1, 1, 1, 1, -1, 0.5, 0.5},
        {"NaN u", std::numeric_limits<double>::quiet_NaN(), 0.5, 1, 0, 0, 1, -1, -1, 0.5},
        {"infinite v", 0.5, std::numeric_limits<double>::infinity(), 1, 1, 0, 1, -1, 0.5, -1},
    };
    for (const auto& c : cases) {
        double u = c.u;
        double v = c.v;
        // U and v are changed in place, so they are copied out of the constant table first. Two
        // periods added to -1.75 and three taken from 3.25 both give 0.25, while 2.0 lands on the
        // upper end 1.0, not on 0.
        EXPECT_EQ(WrapUVInDomain(u, v, c.umin, c.umax, 0.0, 2.0, c.uPeriodic, c.vPeriodic), c.status) << c.name;
        if (c.u2 >= 0) {
            EXPECT_EQ(u, c.u2) << c.name;
        } else {
            // For 1e300 the doubles are spaced far wider than one period, so the test asks just
            // for a result inside the range. A NaN must come back as NaN along with the status of
            // -1.
            EXPECT_TRUE(std::isnan(c.u) ? std::isnan(u) : (u >= c.umin && u <= c.umax)) << c.name << " " << u;
        }
        if (c.v2 >= 0) {
            EXPECT_EQ(v, c.v2) << c.name;
        }
    }

    // A UV line running out of a cylinder's domain in u comes back in.
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    const Box2 domain = cylinder->GetDomain();
    RkgCountedPtr<RkgCurve> uvLine;
    // A straight line in the UV plane at v = 0.5. It leaves the first turn at u = 360 and ends at
    // 420, which one period less brings to 60.
    ASSERT_EQ(MakeLineSegment(Point3(300, 0.5, 0), Point3(420, 0.5, 0), 2, uvLine), 0);
    const RkGraphicParameters p = Parameters();
    const Samples wrapped = Twice("wrapped", [&](Samples& s) {
        return SampleCurveOnSurface(cylinder.Get(), &domain, 1, 0, *uvLine, p, 1, s);
    });
    ASSERT_GT(wrapped.size, 2u);
    for (std::uint32_t i = 0; i < wrapped.size; ++i) {
        EXPECT_GE(wrapped.data[i].uv.x, domain.min.x) << i;
        EXPECT_LE(wrapped.data[i].uv.x, domain.max.x) << i;
    }
    // Near, not equal: the samples' UVs pass through float.
    EXPECT_NEAR(wrapped.data[wrapped.size - 1].uv.x, 60.0, 1e-4);
    // A box with no width in u has no period to wrap by, so the sampler must fail as the zero
    // width row above does, even though the surface is valid.
    const Box2 flat(Point2(0, 0), Point2(0, 1));
    Samples none;
    EXPECT_EQ(SampleCurveOnSurface(cylinder.Get(), &flat, 1, 0, *uvLine, p, 1, none), -1);
    EXPECT_EQ(SampleCurveOnSurface(nullptr, &flat, 1, 0, *uvLine, p, 1, none), -1);
}

TEST_F(PolylineSamplersTest, PartnerUVsOfATwoSurfaceCurveSwapWithTheSideAndFollowEarlierEntries) {
    // The line y = z = 0, where the planes z = 0 and y = 0 meet.
    RkgCountedPtr<RkgSurface> floor;
    RkgCountedPtr<RkgSurface> wall;
    RkgAxis2Placement wallFrame;
    // With its second axis along z this plane is y = 0. Both planes have u along x, so the point
    // (i, 0, 0) has the UV (i, 0) on either of them, as the records below state.
    wallFrame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 0);
    ASSERT_EQ(MakePlane(Frame(), floor), 0);
    ASSERT_EQ(MakePlane(wallFrame, wall), 0);
    RkgArray<RkgSpineRecord> records;
    for (int i = 0; i < 3; ++i) {
        RkgSpineRecord r;
        r.position = Point3(i, 0, 0);
        r.tangent = Point3(1, 0, 0);
        r.parameter = i;
        r.uv[0] = Point2(i, 0);
        r.uv[1] = Point2(i, 0);
        records.Append(r);
    }
    RkgCountedPtr<RkgCurve> spine;
    ASSERT_EQ(MakeSpineCurve(floor.Get(), wall.Get(), records, spine), 0);
    const RkGraphicParameters p = Parameters();
    for (std::uint8_t side = 0; side < 2; ++side) {
        RkgArray<UVFloatPair> partners;
        // An entry from an earlier caller. Partners must be appended after it, so sample i belongs
        // to partner 1 + i, and the entry itself must keep its value.
        partners.Append(UVFloatPair{-7.0f, -7.0f});
        Samples s;
        ASSERT_EQ(SampleSpaceCurve(*spine, nullptr, 0, 0, p, s, &partners, &side), 0) << int(side);
        ASSERT_EQ(partners.size, s.size + 1) << int(side);
        EXPECT_EQ(partners.data[0].u, -7.0f);
        const RkgSpineCurve& curve = static_cast<const RkgSpineCurve&>(*spine);
        for (std::uint32_t i = 0; i < s.size; ++i) {
            // Evaluate again to read both UVs the curve reports at the sample.
            Point3 q;
            // GetLastUV reports the UVs of the latest evaluation, so the curve has to be evaluated
            // at this sample's parameter before they are read.
            ASSERT_EQ(curve.Evaluate(s.data[i].parameter, 0, nullptr, 0, &q), 0);
            const Point2 mine = curve.GetLastUV(side);
            const Point2 other = curve.GetLastUV(1 - side);
            // The sample holds its UV as doubles, but the values have been through float; the
            // expected value takes the same rounding so that it can be compared exactly.
            EXPECT_EQ(s.data[i].uv.x, static_cast<double>(static_cast<float>(mine.x))) << int(side) << " " << i;
            EXPECT_EQ(partners.data[1 + i].u, static_cast<float>(other.x)) << int(side) << " " << i;
            EXPECT_EQ(partners.data[1 + i].v, static_cast<float>(other.y)) << int(side) << " " << i;
        }
    }
}

TEST_F(PolylineSamplersTest, ABlendSidesUVsAreItsOwnAndItsSpinesPickedBySide) {
    // The corner blend: its centre runs where the planes z = 0.5 and y = 0.5
    // meet.
    const RkgCountedPtr<RkgSurface> blend = exact::CornerBlend(true);
    ASSERT_TRUE(blend);
    const auto& blendSurface = static_cast<const RkgBlendSurface&>(*blend);
    const RkgCurve* spine = blendSurface.GetCentreCurve();
    const RkGraphicParameters p = Parameters();
    {
        // The spine's two surfaces report different UVs, so a swapped pick shows.
        Point3 at;
        // The evaluation has to come first, as it fills in the UVs that GetLastUV returns.
        ASSERT_EQ(spine->EvaluatePoint(spine->GetInterval().min + 0.3, nullptr, 0, at), 0);
        const auto& s = static_cast<const RkgSpineCurve&>(*spine);
        ASSERT_GT(std::fabs(s.GetLastUV(0).y - s.GetLastUV(1).y), 1.0);
    }
    // A nonzero intersection order numbers the spine's surfaces the other
    // way round: side 0 (or 2) then means the spine's surface 1.
    for (std::uint32_t order : {0u, 1u}) {
        for (std::uint32_t bound = 0; bound < 2; ++bound) {
            const RkgCountedPtr<RkgCurve> boundary(new RkgBoundaryCurve(blendSurface, bound));
            static_cast<RkgBoundaryCurve&>(*boundary).intersectionOrder = order;
            const Interval range = boundary->GetInterval();
            for (std::uint8_t side : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
                const double t = range.min + 0.3 * (range.max - range.min);
                UVFloatPair uv{-1.0f, -1.0f};
                UVFloatPair partner{-1.0f, -1.0f};
                Point3 point;
                ASSERT_EQ(EvaluateCurveSample(nullptr, *boundary, nullptr, 0, 0, 0, t, uv, point, &partner, &side),
                          0);
                // A boundary's own UV on the blend runs along u with the mapped parameter and
                // keeps v at 0 or 1, depending on the bound.
                const Point2 own(boundary->MapParameter(t), bound != 0 ? 1.0 : 0.0);
                // The low bit of the side picks the spine's surface and a nonzero order flips it:
                // side 3 with order 1 gives 1 ^ 1 = 0, the spine's surface 0.
                const std::uint32_t spineSide = (side % 2u) ^ order;
                // Read after the sample call, which leaves the spine's UVs for parameter t behind.
                // Another evaluation of the spine in between would replace them.
                const Point2 spines = static_cast<const RkgSpineCurve&>(*spine).GetLastUV(spineSide);
                // Sides 0 and 1 make the blend's own UV the sample's and the spine's UV the
                // partner's; sides 2 and 3 exchange the two.
                const Point2& expectUV = side < 2 ? own : spines;
                const Point2& expectPartner = side < 2 ? spines : own;
                const std::string at = std::to_string(order) + " " + std::to_string(bound) + " " +
                                       std::to_string(side);
                EXPECT_EQ(uv.u, static_cast<float>(expectUV.x)) << at;
                EXPECT_EQ(uv.v, static_cast<float>(expectUV.y)) << at;
                EXPECT_EQ(partner.u, static_cast<float>(expectPartner.x)) << at;
                EXPECT_EQ(partner.v, static_cast<float>(expectPartner.y)) << at;
            }
        }
    }
}

TEST_F(PolylineSamplersTest, SnappedEndsTakeTheVerticesInTheCoedgesSense) {
    RkgCountedPtr<RkVertex> start(new RkUniqueVertex(Point3(0, 0, 0), 1e-6));
    RkgCountedPtr<RkVertex> end(new RkUniqueVertex(Point3(5, 0, 0), 1e-6));
    RkgCountedPtr<RkEdge> edge(new RkEdge(start, end, nullptr, Interval(0, 1), 1e-6));
    RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge);
    coedge->SetEdge(edge);
    for (std::uint8_t sameSense = 0; sameSense < 2; ++sameSense) {
        Samples s;
        for (int i = 0; i < 3; ++i) {
            RkTessSamplePoint sample;
            sample.parameter = i;
            // Each coordinate lies away from both vertices, so the checks can tell a snapped end
            // from one left as it was, in y as well as in x.
            sample.point = Point3(i + 0.1, 1, 1);
            sample.uv = Point2(i, 0);
            s.Append(sample);
        }
        EXPECT_EQ(SnapCoEdgeSampleEnds(nullptr, nullptr, *coedge, sameSense, 0, 0, s), 0);
        // With the edge's sense the first sample takes the start vertex at 0; against it the
        // samples run from the end vertex, so the first one lands on 5 and the last on 0.
        EXPECT_EQ(s.data[0].point.x, sameSense != 0 ? 0.0 : 5.0);
        EXPECT_EQ(s.data[2].point.x, sameSense != 0 ? 5.0 : 0.0);
        EXPECT_EQ(s.data[0].point.y, 0.0);
        EXPECT_EQ(s.data[1].point.x, 1.1) << "inner samples stay";
        // Snapping replaces the point alone; parameter and UV keep the values they were sampled
        // with.
        EXPECT_EQ(s.data[2].parameter, 2.0);
        EXPECT_EQ(s.data[2].uv.x, 2.0);
    }
}

TEST_F(PolylineSamplersTest, UnboundedPlanesAreNotClampedAndZeroChordsMeasureFromTheirPoint) {
    const RkgCountedPtr<RkgSurface> plane = Plane();
    const RkGraphicParameters p = Parameters();
    const Samples far = Twice("far plane", [&](Samples& s) {
        return SampleUVSegment(*plane, nullptr, {20000.0f, 1.0f}, {20000.0f, 3.0f}, p, s);
    });
    ASSERT_EQ(far.size, 2u);
    // Exact equality holds because 20000 is a whole number that float represents without rounding,
    // and a clamp to any smaller bound would show.
    EXPECT_EQ(far.data[0].point.x, 20000.0);
    EXPECT_EQ(far.data[1].point.y, 3.0);
    Point3 q;
    ASSERT_EQ(EvaluateSurfaceAtUV(*plane, plane->GetDomain(), {-20000.0f, 2.0f}, q), 0);
    EXPECT_EQ(q.x, -20000.0);
    // A bounded box still clamps.
    ASSERT_EQ(EvaluateSurfaceAtUV(*plane, Box2(Point2(0, 0), Point2(1, 1)), {5.0f, -2.0f}, q), 0);
    EXPECT_EQ(q.x, 1.0);
    EXPECT_EQ(q.y, 0.0);

    const Point3 a(1, 1, 1);
    const struct {
        const char* name;
        Point3 candidate;
        bool within;
    } cases[] = {
        {"far candidate", Point3(4, 1, 1), false},
        {"near candidate", Point3(1.005, 1, 1), true},
        {"on the point", a, true},
    };
    for (const auto& c : cases) {
        // Point a is both ends of the chord, so there is no direction to measure against and the
        // distance to a itself counts: 3 fails against 0.01, while 0.005 and 0 pass.
        EXPECT_EQ(IsWithinChordHeight(a, c.candidate, a, 0.01), c.within) << c.name;
    }
    // The chord lies on the x axis, so the candidate's y is its height: 0.009 and 0.011 bracket
    // the bound from both sides.
    EXPECT_TRUE(IsWithinChordHeight(Point3(0, 0, 0), Point3(1, 0.009, 0), Point3(2, 0, 0), 0.01));
    EXPECT_FALSE(IsWithinChordHeight(Point3(0, 0, 0), Point3(1, 0.011, 0), Point3(2, 0, 0), 0.01));
    EXPECT_FALSE(IsTurnWithinAngle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0.5, 0, 0), 90.0)) << "turns back";
    // The second leg rises by 0.5 over 1, a turn of 26.6 degrees; the next check rises by 0.7,
    // which is 35 degrees and over the bound.
    EXPECT_TRUE(IsTurnWithinAngle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 0.5, 0), 30.0));
    EXPECT_FALSE(IsTurnWithinAngle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 0.7, 0), 30.0));
    // With granularity above zero a short leg passes by its length. The first leg of 0.0005 is
    // under 0.001, so the turn of about 90 degrees is accepted against a bound of 1.
    SetTessGranularity(0.001);
    EXPECT_TRUE(IsTurnWithinAngle(Point3(0, 0, 0), Point3(0.0005, 0, 0), Point3(0, 1, 0), 1.0)) << "short leg";
    SetTessGranularity(0.0);
}

}  // namespace

namespace {

// Clears the circle predictions for its life.
struct EvaluatedTestsOnly {
    // SamplerPredictsCircles returns a reference to a shared flag. The initialiser copies the old
    // value before the body clears it, and the destructor puts it back even when a failing ASSERT
    // leaves the scope early.
    EvaluatedTestsOnly() : saved(palvex::detail::SamplerPredictsCircles()) {
        palvex::detail::SamplerPredictsCircles() = false;
    }
    ~EvaluatedTestsOnly() { palvex::detail::SamplerPredictsCircles() = saved; }
    bool saved;
};

// How a circle of the table is placed and parametrised.
struct CircleCase {
    const char* name;
    Point3 centre;
    Point3 xAxis;
    Point3 yAxis;
    double scale;       // uniform, 1 for none
    bool stretchY;      // a scale of y alone: an ellipse in the world
    double from;        // the interval mapped onto from..to; both 0 for none
    double to;
    double turns = 1.0; // the interval's length in whole turns
};

}  // namespace

// Predicted tests must leave every sample as the evaluated tests place it:
// the same count, parameters and points, bit for bit, over circles placed,
// scaled and reparametrised, whole or in arcs either way, across radii, chord
// heights, angles and granularities (around and far from their bounds).
TEST_F(PolylineSamplersTest, CirclePredictionsKeepEverySampleBitForBit) {
    // Gives axes at 45 degrees their unit length.
    const double s = std::sqrt(0.5);
    const CircleCase cases[] = {
        {"plain", Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 1.0, false, 0.0, 0.0},
        {"far and tilted", Point3(100, -50, 7), Point3(s, s, 0), Point3(0, 0, 1), 1.0, false, 0.0, 0.0},
        {"scaled", Point3(3, 1, -2), Point3(0, 1, 0), Point3(0, 0, 1), 2.5, false, 0.0, 0.0},
        {"stretched", Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 1.0, true, 0.0, 0.0},
        {"unit parameter", Point3(1, 2, 3), Point3(1, 0, 0), Point3(0, s, s), 1.0, false, 0.0, 1.0},
        {"reversed parameter", Point3(-4, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 1.0, false, 10.0, -3.0},
        {"almost eight turns", Point3(0, 5, 0), Point3(0, 1, 0), Point3(1, 0, 0), 1.0, false, 0.0, 0.0, 7.9},
    };
    const double radii[] = {1e-3, 0.5, 5.0, 1e4};
    // Fractions of the curve's interval; the fourth runs backwards, the last
    // starts before it (the points there are clamped onto its start).
    const double spans[][2] = {{0.0, 1.0}, {0.05, 0.35}, {0.1, 0.9}, {0.8, 0.2}, {-0.1, 0.6}};
    // The last chord height and the angle of 22.5 degrees are the sagitta and
    // twice the turn of a whole circle's halvings: on their bounds.
    const double chords[] = {1e-4, 0.01, 0.3, 10.0, 1.0 - std::cos(kPi / 16)};
    const double angles[] = {5.0, 20.0, 22.5, 40.0, 120.0};
    const double granularities[] = {0.0, 0.05};
    std::uint32_t compared = 0;
    std::uint32_t most = 0;
    for (const CircleCase& c : cases) {
        for (const double radius : radii) {
            RkgAxis2Placement frame;
            ASSERT_EQ(frame.Initialize(c.centre, c.xAxis, c.yAxis, 0), 0) << c.name;
            RkgCountedPtr<RkgCurve> circle;
            ASSERT_EQ(MakeCircle(frame, radius, circle), 0) << c.name;
            if (c.scale != 1.0 || c.stretchY) {
                const Point3 scale = c.stretchY ? Point3(1.0, 1.7, 1.0) : Point3(c.scale, c.scale, c.scale);
                // The frame is the identity, so the scale alone acts. Stretching y by 1.7 makes an
                // ellipse of the circle, a curve for which circle predictions must not alter the
                // samples either.
                ASSERT_EQ(circle->Transform(Frame(), &scale), 0) << c.name;
            }
            if (c.turns != 1.0) {
                // Past the checks of SetInterval, which keeps to one turn.
                RkgParam1d map = circle->GetParametrization();
                const Interval turn = map.GetInterval();
                // The range starts where it did and is lengthened to c.turns whole turns, 7.9 in
                // the table.
                map.SetRange(Interval(turn.min, turn.min + c.turns * (turn.max - turn.min)));
                circle->SetParametrization(map);
            }
            // Rows with from and to both 0 enter neither branch and keep the interval they have.
            if (c.from < c.to) {
                ASSERT_EQ(circle->SetParameterInterval(Interval(c.from, c.to)), 0) << c.name;
            } else if (c.from > c.to) {
                // A map of negative coefficient: from goes to 0, to to 2 pi.
                RkgParam1d map = circle->GetParametrization();
                map.SetRange(Interval(c.to, c.from));
                // The map is a t + b. For 10 to -3, a is -2 pi / 13 and b is 20 pi / 13, so t = 10
                // gives 0 and t = -3 gives 26 pi / 13 = 2 pi. The range itself is still stored
                // with its lower end first.
                map.SetCoefficients(2 * kPi / (c.to - c.from), -2 * kPi * c.from / (c.to - c.from));
                circle->SetParametrization(map);
            }
            // Read after scaling and reparametrising, since the spans are fractions of the
            // interval that the curve ends up with.
            const Interval own = circle->GetInterval();
            for (const auto& span : spans) {
                const Interval range(own.min + span[0] * (own.max - own.min), own.min + span[1] * (own.max - own.min));
                for (const double relativeChord : chords) {
                    // Compares addresses, so the loop variable must stay a reference into chords;
                    // a copy would never match.
                    const bool onBound = &relativeChord == &chords[std::size(chords) - 1];
                    // The last entry is a sag relative to the radius, so it grows with the circle:
                    // radius 5 scaled by 2.5 gives 12.5 times 0.0192, about 0.24. The other
                    // entries are absolute heights.
                    const double chord = onBound ? relativeChord * radius * c.scale : relativeChord;
                    for (const double angle : angles) {
                        for (const double granularity : granularities) {
                            SetTessGranularity(granularity);
                            const RkGraphicParameters parameters = Parameters(chord, angle);
                            Samples predicted;
                            Samples evaluated;
                            const std::int32_t status = TessellateCurve(circle.GetPointer(), &range, parameters, predicted);
                            {
                                // The guard needs a name: an unnamed temporary would be destroyed
                                // at the end of this statement and the flag restored before the
                                // sampler runs.
                                const EvaluatedTestsOnly general;
                                // Both ways must also end with the same status, so a prediction
                                // cannot hide a failure or cause one.
                                ASSERT_EQ(TessellateCurve(circle.GetPointer(), &range, parameters, evaluated), status);
                            }
                            ASSERT_GE(evaluated.size, 2u);
                            EXPECT_TRUE(SameSamples(predicted, evaluated))
                                << c.name << " radius " << radius << " span " << span[0] << ".." << span[1]
                                << " chord " << chord << " angle " << angle << " granularity " << granularity
                                << ": " << predicted.size << " samples against " << evaluated.size;
                            ++compared;
                            most = std::max(most, evaluated.size);
                        }
                    }
                }
            }
        }
    }
    // Back to the fixture's value after the loops have switched it; TearDown then restores the one
    // saved before the test.
    SetTessGranularity(0.0);
    // Cases, radii, spans, chord heights, angles and granularities: 7000 comparisons in all. A row
    // added to one of the tables needs its factor changed here.
    EXPECT_EQ(compared, 7u * 4u * 5u * 5u * 5u * 2u);
    // The table reaches deep refinements, not only the seeds.
    EXPECT_GT(most, 500u);
}
