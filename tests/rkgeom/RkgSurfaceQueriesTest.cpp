/*
 * Builds small surfaces with known geometry and compares the answers of the surface queries with
 * closed forms, other queries or brute-force sampling. The helpers in the first unnamed namespace
 * make one fresh surface per call, and the table-driven tests wrap them in Maker callables, so a
 * case can trim, swap or transform its surface without touching another. Each table row then runs
 * through one shared loop of checks. The projection test is the exception: it samples a wavy patch
 * densely, refines the best sample locally and uses that distance as an upper limit for the
 * projection's answer.
 */
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgPipeSurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

using rkgtest::Near;

using rkgtest::Segment;

namespace {

using Maker = std::function<RkgCountedPtr<RkgSurface>()>;

// The helpers return a value, so they check with EXPECT; gtest's ASSERT macros need a function
// returning void. A maker that fails is recorded and its result is still handed back.
RkgCountedPtr<RkgSurface> Cylinder(const RkgAxis2Placement& frame = RkgAxis2Placement()) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeCylinder(frame, 2.0, out), 0);
    return out;
}

RkgCountedPtr<RkgSurface> Sphere() {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeSphere(RkgAxis2Placement(), 3.0, out), 0);
    return out;
}

// The transform acts on the surface passed in, and the same pointer comes back, so a caller that
// keeps its own pointer sees the change too. The surface is scaled and also moved into the tilted
// frame.
RkgCountedPtr<RkgSurface> Transformed(RkgCountedPtr<RkgSurface> surface, const Point3& scale) {
    EXPECT_EQ(surface->Transform(rkgtest::TiltedFrame(), &scale), 0);
    return surface;
}

RkgCountedPtr<RkgSurface> Plane(const RkgAxis2Placement& frame = RkgAxis2Placement()) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakePlane(frame, out), 0);
    return out;
}

RkgCountedPtr<RkgSurface> Cone() {
    RkgCountedPtr<RkgSurface> out;
    // The tangent of this half angle is -0.5, so the radius shrinks by half a unit per unit of
    // height: 10 at v = 0, 5 at v = 10 and 0 at the apex, v = 20. The apex row of the iso-curve
    // table relies on that 20.
    EXPECT_EQ(MakeCone(RkgAxis2Placement(), 10, -26.56505117707799, out), 0);
    return out;
}

RkgCountedPtr<RkgSurface> Torus(const RkgAxis2Placement& frame = RkgAxis2Placement()) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeTorus(frame, 5, 1, out), 0);
    return out;
}

// The profile leans outwards, from distance 2 off the axis at height 0 to distance 3 at height 4,
// so the radius varies with v and this is not a cylinder.
RkgCountedPtr<RkgSurface> Revolution() {
    return RkgCountedPtr<RkgSurface>(
        new RkgSurfOfRevolution(RkgAxis2Placement(), Segment(Point3(2, 0, 0), Point3(3, 0, 4)).Get()));
}

RkgCountedPtr<RkgSurface> Extrusion(RkgCountedPtr<RkgCurve> base) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeSurfOfExtrusion(base.Get(), Point3(0, 0, 1), out), 0);
    return out;
}

// The interval is in degrees, so the arc runs from (2, 0, 0) to (0, 2, 0). Being curved, it gives
// an extrusion that is neither planar nor a surface of revolution to the prechecks below.
RkgCountedPtr<RkgCurve> QuarterCircle() {
    RkgCountedPtr<RkgCurve> arc;
    EXPECT_EQ(MakeCircle(RkgAxis2Placement(), 2.0, arc), 0);
    EXPECT_EQ(arc->SetInterval(Interval(0, 90)), 0);
    return arc;
}

// A single biquadratic span over the unit square in which the centre control point alone leaves z
// = 0. Its weight at (0.5, 0.5) is 0.5 * 0.5 = 0.25, so the surface rises there by a quarter of
// the bend; bend 0 gives a flat patch.
RkgCountedPtr<RkgSurface> Patch(double bend) {
    RkgArray<Point3> net;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            net.Append(Point3(i, j, i == 1 && j == 1 ? bend : 0.0));
        }
    }
    RkgArray<double> knots;
    // Three control points of degree 2 need 3 + 2 + 1 = 6 knots in each direction; the triple end
    // knots make the patch start and end on its outer control points.
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) {
        knots.Append(k);
    }
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBSplineSurfaceFromKnots(net, nullptr, knots, knots, 2, 2, out), 0);
    return out;
}

// The spine runs along y at x = z = 1, one unit from the floor z = 0 and one from the wall x = 0.
// The two radii are passed through separately so that the defining-value test can tell the first
// from the second.
RkgCountedPtr<RkgSurface> CornerBlend(double radius0, double radius1) {
    RkgAxis2Placement upright;
    EXPECT_EQ(upright.Initialize(Point3(), Point3(0, 1, 0), Point3(1, 0, 0), 1), 0);
    RkgCountedPtr<RkgSurface> floor;
    RkgCountedPtr<RkgSurface> wall;
    EXPECT_EQ(MakePlane(RkgAxis2Placement(), floor), 0);
    EXPECT_EQ(MakePlane(upright, wall), 0);
    RkgCountedPtr<RkgCurve> spine = Segment(Point3(1, 0, 1), Point3(1, 4, 1));
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBlendSurface(spine.Get(), floor.Get(), wall.Get(), radius0, radius1, out), 0);
    return out;
}

struct IsoCase {
    const char* name;
    Maker make;
    // Passed straight to CreateIsoCurve: 1 holds u at the value and lets the curve run in v, 0
    // holds v and lets it run in u.
    std::uint8_t direction;
    double value;
    // The type id the curve must report: a line or circle where the section has that exact form,
    // otherwise the general curve on a surface.
    std::uint32_t kind;
};

}  // namespace

namespace {

// The nearest point of the patch over [0, 17]^2 from the best of a dense
// sample, refined by ever finer local grids (clamped to the domain).
double RefinedNearest(const RkgSurface& patch, const Point3& p, Point2 at) {
    // The first pass reaches 0.1 to either side, the spacing of the dense sample, in steps of
    // 0.01; each later pass shrinks both by five. Twelve passes of 21 x 21 points bring the reach
    // below 1e-8. As the starting point itself is among the first candidates, the result is no
    // worse than the sample it started from.
    double best = 1e300;
    for (double h = 0.1; h > 1e-9; h *= 0.2) {
        // The grid's centre is fixed for the whole pass, because a better point found on the way
        // changes the starting point for the next pass.
        const Point2 centre = at;
        for (int i = -10; i <= 10; ++i) {
            for (int j = -10; j <= 10; ++j) {
                // Clamping puts candidates beyond the border onto it, so a nearest point on an
                // edge or corner can still be reached; a few points are then evaluated more than
                // once.
                const Point2 uv(std::fmin(17.0, std::fmax(0.0, centre.x + 0.1 * i * h)),
                                std::fmin(17.0, std::fmax(0.0, centre.y + 0.1 * j * h)));
                Point3 q;
                EXPECT_EQ(patch.Evaluate(uv, 0, nullptr, 0, &q), 0);
                const double d = Point3Distance(p, q);
                if (d < best) {
                    best = d;
                    at = uv;
                }
            }
        }
    }
    return best;
}

}  // namespace

// Far points over a wavy bicubic net of 17 x 17 spans whose nearest point a
// uniform seeding grid straddles: the projection answers a point no farther
// than the nearest of a dense sampling, also with u and v exchanged. Most
// of the later rows are nearest to a point of the boundary (an edge or a
// corner), where no foot is perpendicular.
TEST(RkgSurface, ProjectionOfFarPointsFindsTheNearestFoot) {
    // The 20 x 20 net lies over a unit grid with heights from a sine in one index and a cosine of
    // another frequency in the other, so exchanging u and v gives a really different search.
    RkgArray<Point3> net;
    RkgArray<double> knots;
    RkgArray<std::uint32_t> mults;
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 20; ++j) {
            net.Append(Point3(i, j, std::sin(0.5 * i) * std::cos(0.4 * j)));
        }
    }
    for (int k = 0; k <= 17; ++k) {
        knots.Append(k);
        // End knots of multiplicity 4 and sixteen single interior knots add up to 4 + 16 + 4 = 24,
        // which is what 20 control points of degree 3 need: 20 + 3 + 1.
        mults.Append(k == 0 || k == 17 ? 4 : 1);
    }
    const Point3 points[] = {
        Point3(8.619297240382247, 17.28430432862282, 5.4051832790970487),
        Point3(15.77372387645014, 16.47700850195244, -5.6905762930683306),
        Point3(15.695433302965267, 16.550911119590111, -5.7117507634729172),
        Point3(3.5, 9.25, 12.0),
        Point3(19.949136496586984, 16.006590322637614, -17.014272996235277),
        Point3(0.30397158787529244, 0.5814126983502037, -15.608801823543844),
        Point3(-1.3474558421404064, 8.0304814034465153, 16.459938623186609),
        Point3(18.779665927082554, 7.0319782983680224, 15.874394323468259),
        Point3(-2.3993400667384979, 19.531399987028738, 13.877768060348298),
        Point3(10.472858466322513, 17.820991968962701, 6.8629454048550729),
        Point3(16.809023500633316, 15.130054370075605, -12.070978300995064),
        Point3(13.361936985470113, -1.6889829474191973, -17.069773500984397),
        Point3(2.6912340580703482, 7.6162743080616524, 8.0916389211660533),
        Point3(-6.0676962038065234, 1.6627121854516493, 16.260787468030031),
    };
    // The patch is made anew for each round, so the swap does not carry over. Its domain is the
    // square [0, 17]^2 either way, which lets the same sampling serve both rounds.
    for (bool swap : {false, true}) {
        RkgCountedPtr<RkgSurface> patch;
        ASSERT_EQ(MakeBSplineSurface(net, nullptr, knots, knots, mults, mults, 3, 3, 0, 0, patch), 0);
        if (swap) {
            ASSERT_EQ(patch->SwapUV(), 0);
        }
        // 170 steps over 17 units put the samples 0.1 apart, ten to a knot span, giving 171 * 171
        // = 29241 points. The first reach in RefinedNearest equals this spacing; change the two
        // together.
        constexpr int kDense = 170;
        std::vector<Point3> samples;
        std::vector<Point2> parameters;
        for (int i = 0; i <= kDense; ++i) {
            for (int j = 0; j <= kDense; ++j) {
                Point3 p;
                // Parameters and points are appended in step, so the index of the closest sample
                // also finds its parameters below.
                parameters.push_back(Point2(17.0 * i / kDense, 17.0 * j / kDense));
                ASSERT_EQ(patch->Evaluate(parameters.back(), 0, nullptr, 0, &p), 0);
                samples.push_back(p);
            }
        }
        for (const Point3& p : points) {
            double dense = 1e300;
            Point2 best;
            for (std::size_t k = 0; k < samples.size(); ++k) {
                const double d = Point3Distance(p, samples[k]);
                if (d < dense) {
                    dense = d;
                    best = parameters[k];
                }
            }
            // Refinement starts from the best sample's parameters and yields the distance to a
            // real surface point, hence an upper limit for the true minimum that the projection
            // must not exceed.
            const double nearest = RefinedNearest(*patch, p, best);
            RkgArray<SurfaceProjectionResult> feet;
            // With 0 as the second argument the query answers the nearest foot alone; exactly one
            // record is expected even where the nearest point lies on the boundary.
            ASSERT_EQ(patch->ProjectPoint(p, 0, nullptr, nullptr, 0, feet), 0);
            ASSERT_EQ(feet.size, 1u);
            Point3 at;
            ASSERT_EQ(patch->Evaluate(feet.data[0].uv, 0, nullptr, 0, &at), 0);
            // Evaluating the reported parameters again ties the distance to them, so a small
            // distance that belongs to some other point cannot pass the two limits below.
            EXPECT_NEAR(Point3Distance(p, at), feet.data[0].distance, 1e-12);
            EXPECT_LE(feet.data[0].distance, dense + 1e-12)
                << (swap ? "swapped " : "") << "(" << p.x << ", " << p.y << ", " << p.z << ")";
            // The refined limit is the sharper one: it catches a foot in the wrong valley that
            // still happens to beat the coarse samples.
            EXPECT_LE(feet.data[0].distance, nearest + 1e-10)
                << (swap ? "swapped " : "") << "(" << p.x << ", " << p.y << ", " << p.z << ") refined";
        }
    }
}

// The nearest foot alone is the first of every foot, record for record
// (point, derivatives, normal), for the closed-form kinds.
TEST(RkgSurface, NearestFootIsTheFirstOfAllFeet) {
    const RkgAxis2Placement frame = rkgtest::TiltedFrame();
    // The lambdas hold the frame by reference, which is sound because they are called in this test
    // alone, while the frame is alive.
    const std::vector<Maker> makers = {
        [&] { RkgCountedPtr<RkgSurface> s; MakeTorus(frame, 5.0, 1.5, s); return s; },
        [&] { RkgCountedPtr<RkgSurface> s; MakeSphere(frame, 3.0, s); return s; },
        [&] { RkgCountedPtr<RkgSurface> s; MakeCylinder(frame, 2.0, s); return s; },
        [&] { RkgCountedPtr<RkgSurface> s; MakeCone(frame, 2.0, 20.0, s); return s; },
    };
    const Point3 points[] = {Point3(4, 3, 1), Point3(1, -2, 3.5), Point3(-6, 0.5, 2), Point3(0.2, 0.1, -0.3)};
    for (std::size_t m = 0; m < makers.size(); ++m) {
        const RkgCountedPtr<RkgSurface> surface = makers[m]();
        for (const Point3& p : points) {
            RkgArray<SurfaceProjectionResult> nearest;
            RkgArray<SurfaceProjectionResult> every;
            // The same point is asked twice, first for the nearest foot and then, with 1 as the
            // second argument, for every foot. The two must agree in the first record.
            ASSERT_EQ(surface->ProjectPoint(p, 0, nullptr, nullptr, 0, nearest), 0);
            ASSERT_EQ(surface->ProjectPoint(p, 1, nullptr, nullptr, 0, every), 0);
            ASSERT_EQ(nearest.size, 1u) << m;
            ASSERT_GE(every.size, 1u) << m;
            // Compared without a tolerance, since the claim is that both queries give the same
            // numbers and not merely close ones.
            EXPECT_EQ(nearest.data[0].uv.x, every.data[0].uv.x) << m;
            EXPECT_EQ(nearest.data[0].uv.y, every.data[0].uv.y) << m;
            EXPECT_EQ(nearest.data[0].distance, every.data[0].distance) << m;
            for (int k = 0; k < 8; ++k) {
                // A tolerance of 0.0 makes the vector comparison exact as well, over the eight
                // vectors of the record.
                EXPECT_TRUE(Near(nearest.data[0].vectors[k], every.data[0].vectors[k], 0.0)) << m << " vector " << k;
            }
            // The first foot must be no farther than any later one; the order among the later ones
            // is not checked here.
            for (std::uint32_t k = 1; k < every.size; ++k) {
                EXPECT_LE(every.data[0].distance, every.data[k].distance) << m;
            }
        }
    }
}

// Each row cuts one curve out of its surface and checks three things: the type it reports, that
// its interval equals the range of the free parameter, and that it gives the surface's own points
// at equal parameters.
TEST(RkgSurface, IsoCurvesFollowTheSurfaceInTheOtherParameter) {
    const Point3 uniform(2.5, 2.5, 2.5);
    // Unequal factors turn the cylinder's circular section into an ellipse, so the fixed-v row
    // expects a general curve on the surface, while a ruling stays straight and is still a line.
    const Point3 stretched(1, 2, 3);
    // At the cone's apex (v = 20) and the sphere's pole (v = 90) the whole parameter line shrinks
    // to one point, so those rows expect a curve on the surface although their neighbours give
    // circles.
    const IsoCase cases[] = {
        {"plane, fixed u", [] { return Plane(rkgtest::TiltedFrame()); }, 1,
         3.0, RkgTypeLine},
        {"plane, fixed v", [] { return Plane(rkgtest::TiltedFrame()); }, 0,
         -2.0, RkgTypeLine},
        {"cylinder, fixed u", [] { return Cylinder(rkgtest::TiltedFrame()); }, 1, 40.0, RkgTypeLine},
        {"cylinder, fixed v", [] { return Cylinder(rkgtest::TiltedFrame()); }, 0, 5.0, RkgTypeCircle},
        {"scaled cylinder, fixed v", [&] { return Transformed(Cylinder(), uniform); }, 0, 1.0, RkgTypeCircle},
        {"stretched cylinder, fixed v", [&] { return Transformed(Cylinder(), stretched); }, 0, 1.0,
         RkgTypeCurveOnSurface},
        {"stretched cylinder, fixed u", [&] { return Transformed(Cylinder(), stretched); }, 1, 10.0, RkgTypeLine},
        {"reversed cylinder, fixed v",
         [] {
             RkgCountedPtr<RkgSurface> c = Cylinder();
             EXPECT_EQ(c->Reverse(1), 0);
             return c;
         },
         0, 2.0, RkgTypeCircle},
        {"remapped cylinder, fixed v",
         [] {
             // The angles 30 to 200 and heights 0 to 4 are mapped onto the unit square, so the
             // fixed value 0.5 means height 2 and the circle's own parameter must run from 0 to 1
             // over 170 degrees.
             RkgCountedPtr<RkgSurface> c = Cylinder();
             EXPECT_EQ(c->SetDomain(Box2(Point2(30, 0), Point2(200, 4))), 0);
             EXPECT_EQ(c->SetParameterDomain(Box2(Point2(0, 0), Point2(1, 1))), 0);
             return c;
         },
         0, 0.5, RkgTypeCircle},
        {"cone, fixed v", [] { return Cone(); },  0, 5.0, RkgTypeCircle},
        {"cone, fixed u", [] { return Cone(); },  1, 45.0, RkgTypeLine},
        {"cone, at its apex", [] { return Cone(); },  0, 20.0, RkgTypeCurveOnSurface},
        {"sphere, meridian", [] { return Sphere(); }, 1, 37.0, RkgTypeCircle},
        {"sphere, parallel", [] { return Sphere(); }, 0, 30.0, RkgTypeCircle},
        {"sphere, pole", [] { return Sphere(); }, 0, 90.0, RkgTypeCurveOnSurface},
        {"swapped sphere, fixed latitude",
         [] {
             // After the swap the latitude is the first parameter, so fixing u at -20 has to give
             // a parallel and not a meridian.
             RkgCountedPtr<RkgSurface> s = Sphere();
             EXPECT_EQ(s->SwapUV(), 0);
             return s;
         },
         1, -20.0, RkgTypeCircle},
        {"torus, fixed u", [] { return Torus(rkgtest::TiltedFrame()); }, 1, 100.0, RkgTypeCircle},
        {"torus, fixed v", [] { return Torus(rkgtest::TiltedFrame()); }, 0, 200.0, RkgTypeCircle},
        {"revolution, parallel",
         [] { return Revolution(); }, 0, 1.5, RkgTypeCircle},
        {"revolution, profile",
         [] { return Revolution(); }, 1, 60.0, RkgTypeCurveOnSurface},
        {"extrusion, ruling", [] { return Extrusion(QuarterCircle()); }, 1, 30.0, RkgTypeLine},
        {"extrusion, section", [] { return Extrusion(QuarterCircle()); }, 0, 0.5, RkgTypeCurveOnSurface},
        {"B-spline", [] { return Patch(1.0); }, 0, 0.3, RkgTypeCurveOnSurface},
    };
    for (const IsoCase& c : cases) {
        const RkgCountedPtr<RkgSurface> surface = c.make();
        ASSERT_TRUE(surface) << c.name;
        RkgCountedPtr<RkgCurve> iso;
        ASSERT_EQ(surface->CreateIsoCurve(&c.value, nullptr, c.direction, iso), 0) << c.name;
        EXPECT_EQ(iso->GetType(), c.kind) << c.name;
        const Box2 domain = surface->GetDomain();
        // The free parameter is the one not fixed, so direction 1 expects the v range and
        // direction 0 the u range.
        const Interval expected =
            c.direction ? Interval(domain.min.y, domain.max.y) : Interval(domain.min.x, domain.max.x);
        const Interval range = iso->GetInterval();
        // The allowance grows with the bound itself, because an unbounded direction carries large
        // end values for which a fixed 1e-12 would ask for more than rounding allows.
        EXPECT_NEAR(range.min, expected.min, 1e-12 * (1 + std::fabs(expected.min))) << c.name;
        EXPECT_NEAR(range.max, expected.max, 1e-12 * (1 + std::fabs(expected.max))) << c.name;
        for (int k = 0; k <= 8; ++k) {
            // Nine parameters including both ends, so a curve that is right in the middle but has
            // a wrong start, end or direction is found.
            const double t = expected.min + (expected.max - expected.min) * k / 8.0;
            const Point3 onSurface =
                c.direction ? rkgtest::At(*surface, c.value, t) : rkgtest::At(*surface, t, c.value);
            // Curve and surface are evaluated at the same t: the curve has to keep the surface's
            // parameter and not only its shape.
            EXPECT_TRUE(Near(rkgtest::At(*iso, t), onSurface, 1e-11 * rkgtest::Size(onSurface)))
                << c.name << " t " << t;
        }
    }
    // The alias, and a value that is not a number.
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    RkgCountedPtr<RkgCurve> iso;
    const double v = 5.0;
    // The boolean stands for the direction, so false fixes v and gives the circle at height 5.
    ASSERT_EQ(cylinder->GetIsoCurve(&v, nullptr, false, iso), 0);
    EXPECT_EQ(iso->GetType(), RkgTypeCircle);
    const double nan = std::nan("");
    // The pointer still holds the circle from the call above; finding it empty afterwards shows
    // that a refused call clears its output.
    EXPECT_EQ(cylinder->CreateIsoCurve(&nan, nullptr, 0, iso), 9001);
    EXPECT_FALSE(iso);
    // A missing value is refused with the same status as one that is not a number.
    EXPECT_EQ(cylinder->CreateIsoCurve(nullptr, nullptr, 1, iso), 9001);
}

TEST(RkgSurface, IsPlanarOnlyWhereEveryPointLiesInOnePlane) {
    struct Case {
        const char* name;
        Maker make;
        bool planar;
    };
    // The bent patch lifts its centre control point by 1e-6, which moves the surface by no more
    // than 2.5e-7, and it must still count as not planar. An extruded segment sweeps a plane even
    // though its type is an extrusion.
    const Case cases[] = {
        {"tilted plane", [] { return Plane(rkgtest::TiltedFrame()); }, true},
        {"flat B-spline", [] { return Patch(0.0); }, true},
        {"bent B-spline", [] { return Patch(1e-6); }, false},
        {"extruded segment", [] { return Extrusion(Segment(Point3(0, 0, 0), Point3(1, 2, 0))); }, true},
        {"extruded arc", [] { return Extrusion(QuarterCircle()); }, false},
        {"cylinder", [] { return Cylinder(); }, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.make()->IsPlanar(), c.planar) << c.name;
    }
}

TEST(RkgSurface, OnlyAPlaneOverTheUnboundedRangesIsUntrimmed) {
    EXPECT_TRUE(Plane()->IsUntrimmed());
    const RkgCountedPtr<RkgSurface> bounded = Plane();
    // Both directions are cut down here; the next case cuts v alone and leaves u at its unbounded
    // values, so one bounded direction is enough to make the plane trimmed.
    ASSERT_EQ(bounded->SetDomain(Box2(Point2(0, 0), Point2(1, 1))), 0);
    EXPECT_FALSE(bounded->IsUntrimmed());
    const RkgCountedPtr<RkgSurface> halfBounded = Plane();
    ASSERT_EQ(halfBounded->SetDomain(Box2(Point2(-RkgUnboundedValue, 0), Point2(RkgUnboundedValue, 1))), 0);
    EXPECT_FALSE(halfBounded->IsUntrimmed());
    EXPECT_FALSE(Patch(0.0)->IsUntrimmed()) << "a flat B-spline";
    // The cylinder is as its maker left it, with no domain set, and still does not count as
    // untrimmed.
    EXPECT_FALSE(Cylinder()->IsUntrimmed());
}

TEST(RkgBSplineSurface, UsableOnlyWithFiniteControlPointsAndADomain) {
    // The temporary counted pointer lives until the end of the full expression, so the reference
    // taken from it stays valid for the call.
    EXPECT_TRUE(static_cast<const RkgBSplineSurface&>(*Patch(0.0)).IsUsable());
    // The maker refuses such nets; the constructor takes them unchecked.
    RkgArray<double> knots;
    // Two control points of degree 1 need 2 + 1 + 1 = 4 knots, the smallest valid set for the
    // constructor calls below.
    for (double k : {0.0, 0.0, 1.0, 1.0}) {
        knots.Append(k);
    }
    // The value 0.0 is the control case: the same net with a finite height must be usable, so the
    // other two fail for their height and not for some other reason.
    for (const double bad : {0.0, std::nan(""), static_cast<double>(INFINITY)}) {
        RkgArray<Point3> net;
        for (const Point3& point : {Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, bad), Point3(1, 1, 0)}) {
            net.Append(point);
        }
        const RkgCountedPtr<RkgSurface> unchecked(
            new RkgBSplineSurface(net, RkgArray<double>(), 2, 2, knots, knots, 1, 1));
        // The comparison with 0.0 is false for both a NaN and infinity, so it states the expected
        // answer for the three values without a table.
        EXPECT_EQ(static_cast<const RkgBSplineSurface&>(*unchecked).IsUsable(), bad == 0.0) << bad;
    }
    RkgArray<double> falling;
    // Falling knots put the start of the u range at 1 and its end at 0. The knots in v remain
    // valid, so u alone makes this surface unusable.
    for (double k : {1.0, 1.0, 0.0, 0.0}) {
        falling.Append(k);
    }
    RkgArray<Point3> net;
    for (const Point3& point : {Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), Point3(1, 1, 0)}) {
        net.Append(point);
    }
    const RkgBSplineSurface emptyInU(net, RkgArray<double>(), 2, 2, falling, knots, 1, 1);
    Box2 domain;
    emptyInU.GetDomain(domain);
    // Checked first so that the refusal below is known to come from an empty range and not from
    // some other property of the surface.
    ASSERT_GT(domain.min.x, domain.max.x) << "knots that leave no u range";
    EXPECT_FALSE(emptyInU.IsUsable());
}

TEST(RkgSurface, DefiningValuesAreModelSpaceRadiiAndAngles) {
    const Point3 uniform(2.5, 2.5, 2.5);
    struct Case {
        const char* name;
        Maker make;
        double values[3];
    };
    // Index 0 and 1 hold the values in the order the makers take them, and unused places are 0.
    // The cone is made with -30 degrees but answers -pi / 6 radians; a uniform scale of 2.5 turns
    // a radius of 2 into 5 and an offset of 1 into 2.5.
    const Case cases[] = {
        {"cylinder", [] { return Cylinder(); }, {2, 0, 0}},
        {"scaled cylinder", [&] { return Transformed(Cylinder(), uniform); }, {5, 0, 0}},
        {"cone", [] { RkgCountedPtr<RkgSurface> c; MakeCone(RkgAxis2Placement(), 10, -30, c); return c; },
         {10, -rkgtest::kPi / 6, 0}},
        {"sphere", [] { return Sphere(); }, {3, 0, 0}},
        {"torus", [] { return Torus(); }, {5, 1, 0}},
        {"blend", [] { return CornerBlend(1.0, 2.0); }, {1, 2, 0}},
        {"scaled blend", [&] { return Transformed(CornerBlend(1.0, 2.0), uniform); }, {2.5, 5, 0}},
        {"scaled offset",
         [&] {
             RkgCountedPtr<RkgSurface> basis = Sphere();
             RkgCountedPtr<RkgSurface> offset;
             EXPECT_EQ(MakeOffsetSurface(basis.Get(), 1.0, offset), 0);
             return Transformed(offset, uniform);
         },
         {2.5, 0, 0}},
        {"pipe",
         [] {
             // The origin curve runs 1 away from the centre line while the radius passed is 0.75,
             // so the row shows that the value answered is the radius given and not the distance
             // between the two curves.
             RkgCountedPtr<RkgCurve> centre = Segment(Point3(0, 0, 0), Point3(0, 0, 5));
             RkgCountedPtr<RkgCurve> origin = Segment(Point3(1, 0, 0), Point3(1, 0, 5));
             RkgCountedPtr<RkgSurface> pipe;
             EXPECT_EQ(MakePipeSurface(centre.Get(), origin.Get(), 0.75, pipe), 0);
             return pipe;
         },
         {0.75, 0, 0}},
        {"plane", [] { return Plane(); }, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RkgCountedPtr<RkgSurface> surface = c.make();
        // All three places are read for every kind, so a kind that has no second or third value
        // must answer 0 there.
        for (std::uint32_t index = 0; index < 3; ++index) {
            EXPECT_NEAR(surface->GetDefiningValue(index), c.values[index], 1e-12) << c.name << " " << index;
        }
    }
}

TEST(RkgSurface, RevolutionPrecheckWantsARevolutionWithAUsableAxis) {
    struct Case {
        const char* name;
        Maker make;
        bool passes;
    };
    // The type alone does not decide: a uniformly scaled cylinder passes, but one stretched by 1,
    // 2 and 3 has lost its round section and does not. A sphere is refused as well, although its
    // shape is round about an axis.
    const Case cases[] = {
        {"revolution",
         [] { return Revolution(); }, true},
        {"cylinder", [] { return Cylinder(rkgtest::TiltedFrame()); }, true},
        {"scaled cylinder", [] { return Transformed(Cylinder(), Point3(2.5, 2.5, 2.5)); }, true},
        {"stretched cylinder", [] { return Transformed(Cylinder(), Point3(1, 2, 3)); }, false},
        {"sphere", [] { return Sphere(); }, false},
        {"extrusion", [] { return Extrusion(QuarterCircle()); }, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.make()->PassesRevolutionPrecheck(), c.passes) << c.name;
    }
}

TEST(RkgSurface, MakeOffsetMovesAlongTheNormalInTheSameParameters) {
    const RkgCountedPtr<RkgSurface> sphere = Sphere();
    RkgCountedPtr<RkgSurface> offset;
    // The sphere has radius 3 about the origin, so moving out by 1 along the normal multiplies
    // every point by 4 / 3. That gives the expected point at equal parameters without asking the
    // offset surface.
    ASSERT_EQ(sphere->MakeOffset(1.0, offset), 0);
    EXPECT_EQ(offset->GetType(), RkgTypeOffsetSurface);
    for (const Point2 uv : {Point2(0, 0), Point2(75, -40), Point2(300, 10)}) {
        const Point3 p = rkgtest::At(*sphere, uv.x, uv.y);
        EXPECT_TRUE(Near(rkgtest::At(*offset, uv.x, uv.y), Vector3Scale(p, 4.0 / 3.0), 1e-12 * 5));
    }
    // The offset holds its own copy: moving the source leaves it in place.
    const Point3 before = rkgtest::At(*offset, 10, 10);
    ASSERT_EQ(sphere->Transform(rkgtest::TiltedFrame(), nullptr), 0);
    EXPECT_TRUE(Near(rkgtest::At(*offset, 10, 10), before, 1e-15));
    // The output holds the good offset from above, so the empty pointer checked next shows that it
    // was cleared by the refusal.
    EXPECT_EQ(sphere->MakeOffset(std::nan(""), offset), 9001);
    EXPECT_FALSE(offset);
}

TEST(RkgSurface, ReplacementTakesTheKindsOwnParametersWhenTheyAreAPureScale) {
    struct Case {
        const char* name;
        Maker make;
        std::uint8_t rescale;
        double uFactor;
        double vFactor;
    };
    const double radian = rkgtest::kPi / 180.0;
    // A replacement is expected where multiplying u and v by a factor is enough. Sphere angles
    // scale in both directions, while a cylinder's v is a length and keeps the factor 1.
    const Case cases[] = {
        {"cylinder in degrees", [] { return Cylinder(); }, 1, radian, 1.0},
        {"restricted sphere",
         [] {
             RkgCountedPtr<RkgSurface> s = Sphere();
             EXPECT_EQ(s->SetDomain(Box2(Point2(10, -30), Point2(100, 60))), 0);
             return s;
         },
         1, radian, radian},
        {"plane", [] { return Plane(); }, 0, 1, 1},
        {"cylinder mapped onto the unit square",
         [] {
             RkgCountedPtr<RkgSurface> c = Cylinder();
             // Mapping 30 to 120 degrees onto 0 to 1 makes the angle 30 + 90 * u. The added 30
             // cannot be expressed by a factor, so no replacement is offered.
             EXPECT_EQ(c->SetDomain(Box2(Point2(30, 1), Point2(120, 3))), 0);
             EXPECT_EQ(c->NormalizeDomain(), 0);
             return c;
         },
         0, 1, 1},
        {"swapped sphere",
         [] {
             RkgCountedPtr<RkgSurface> s = Sphere();
             EXPECT_EQ(s->SwapUV(), 0);
             return s;
         },
         0, 1, 1},
        {"B-spline", [] { return Patch(0.5); }, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const RkgCountedPtr<RkgSurface> surface = c.make();
        RkgCountedPtr<RkgSurface> replacement;
        // Started at 9, which is neither valid answer, so an output left unwritten fails the
        // comparison; the zero factors do the same, as no row expects 0.
        std::uint8_t rescale = 9;
        double uFactor = 0.0;
        double vFactor = 0.0;
        ASSERT_EQ(surface->GetReplacement(replacement, rescale, uFactor, vFactor), 0) << c.name;
        EXPECT_EQ(rescale, c.rescale) << c.name;
        EXPECT_NEAR(uFactor, c.uFactor, 1e-15) << c.name;
        EXPECT_NEAR(vFactor, c.vFactor, 1e-15) << c.name;
        // The pointer and the flag must agree: a surface comes back exactly in the rows that ask
        // for rescaled parameters.
        EXPECT_EQ(bool(replacement), c.rescale == 1) << c.name;
        if (!replacement) {
            continue;
        }
        const Box2 domain = surface->GetDomain();
        for (double f : {0.0, 0.3, 1.0}) {
            // The three samples run across the domain from low u and high v to high u and low v,
            // so mixing up the two factors or the two directions shows.
            const Point2 uv(domain.min.x + f * (domain.max.x - domain.min.x),
                            domain.min.y + (1 - f) * (domain.max.y - domain.min.y));
            const Point3 expected = rkgtest::At(*surface, uv.x, uv.y);
            // The replacement is asked at the multiplied parameters; on the cylinder an angle of
            // 90 becomes about 1.5708 and the height is passed on as it is.
            EXPECT_TRUE(Near(rkgtest::At(*replacement, uv.x * uFactor, uv.y * vFactor), expected,
                             1e-12 * rkgtest::Size(expected)))
                << c.name;
        }
    }
}

TEST(RkgSurface, ProjectionWithAlternativeOffersTheTwinAcrossASeam) {
    struct Case {
        const char* name;
        Maker make;
        Point2 at;
        int twin;  // the direction of the twin (1 u, 0 v), -1 for none
    };
    // At (0, 0) the torus lies on both seams and the u twin must win over the v twin. The half
    // cylinder starts at the same seam, but 360 degrees lies outside its domain of 0 to 180, so it
    // has no twin.
    const Case cases[] = {
        {"cylinder seam", [] { return Cylinder(); }, Point2(0, 3), 1},
        {"cylinder inside", [] { return Cylinder(); }, Point2(120, 3), -1},
        {"torus, both seams (u first)", [] { return Torus(); }, Point2(0, 0), 1},
        {"torus, v seam", [] { return Torus(); }, Point2(80, 0), 0},
        {"half cylinder edge",
         [] {
             RkgCountedPtr<RkgSurface> c = Cylinder();
             EXPECT_EQ(c->SetDomain(Box2(Point2(0, -5), Point2(180, 5))), 0);
             return c;
         },
         Point2(0, 1), -1},
        {"plane", [] { return Plane(); }, Point2(-3, 4), -1},
    };
    for (const Case& c : cases) {
        const RkgCountedPtr<RkgSurface> surface = c.make();
        const Point3 p = rkgtest::At(*surface, c.at.x, c.at.y);
        Point2 first;
        Point2 second;
        ASSERT_EQ(surface->ProjectPointWithAlternative(p, first, nullptr, 0, nullptr, second), 0) << c.name;
        EXPECT_TRUE(Near(rkgtest::At(*surface, first.x, first.y), p, 1e-9)) << c.name;
        if (c.twin < 0) {
            // With no twin, both coordinates of the second answer hold the marker -12345, so this
            // exact value and not the status tells the caller that there is none.
            EXPECT_EQ(second.x, -12345.0) << c.name;
            EXPECT_EQ(second.y, -12345.0) << c.name;
            continue;
        }
        // The same point, one period on in the twin's direction only.
        EXPECT_TRUE(Near(rkgtest::At(*surface, second.x, second.y), p, 1e-9)) << c.name;
        // Absolute differences are taken because the test does not fix which of the two
        // parameters, 0 or 360, comes first.
        const Point2 step(std::fabs(second.x - first.x), std::fabs(second.y - first.y));
        EXPECT_NEAR(c.twin == 1 ? step.x : step.y, 360.0, 1e-9) << c.name;
        EXPECT_NEAR(c.twin == 1 ? step.y : step.x, 0.0, 1e-9) << c.name;
    }
}
