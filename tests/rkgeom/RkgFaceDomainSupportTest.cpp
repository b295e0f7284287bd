// The geometry the face UV-domain routines stand on: the spine circle of a
// torus, the implicit parametrisation of a direction, closure within a
// tolerance, distinct geometry lists and the growing domain of a blend.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/operations/RkgDistinctGeometries.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

using rkgtest::At;
using rkgtest::kPi;
using rkgtest::Near;

namespace {

// A torus about the default placement. The helpers that return a value check with EXPECT, because
// gtest's ASSERT macros need a function returning void; after a failed make the pointer is still
// returned and the caller goes on with it.
RkgCountedPtr<RkgSurface> Torus(double major, double minor) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeTorus(RkgAxis2Placement(), major, minor, out), 0);
    return out;
}

// The point at (u, v), extended past the domain.
Point3 Beyond(const RkgSurface& surface, double u, double v) {
    Point3 p;
    EXPECT_EQ(surface.Evaluate(Point2(u, v), 0, nullptr, 1, &p), 0);
    return p;
}

// The midpoint of the outer and inner equator points at u: the tube centre.
Point3 TubeCentre(const RkgSurface& torus, double u) {
    const Box2 domain = torus.GetDomain();
    const bool swapped = torus.IsUVSwapped();
    // Half the extent of the tube direction is taken as half a turn, so the domain has to span a
    // whole turn there. With 0 to 360 this is 180, and at u = 0 the points (10.5, 0, 0) and (9.5,
    // 0, 0) average to the tube centre (10, 0, 0). Placement and scale do no harm, since an affine
    // map keeps midpoints.
    const double half = 0.5 * (swapped ? domain.max.x - domain.min.x : domain.max.y - domain.min.y);
    const double start = swapped ? domain.min.x : domain.min.y;
    // A swapped torus takes the tube angle first and the major angle second, so the two arguments
    // trade places.
    const Point3 outer = swapped ? Beyond(torus, start, u) : Beyond(torus, u, start);
    const Point3 inner = swapped ? Beyond(torus, start + half, u) : Beyond(torus, u, start + half);
    return Vector3Scale(Vector3Add(outer, inner), 0.5);
}

}  // namespace

// The variants change what the spine circle has to carry over: placement and scale, the parameter
// swap, and a domain that starts at -180. The expected points come from evaluating the torus
// itself through TubeCentre, so no formula for the spine is assumed.
TEST(RkgTorusSpineCircle, RunsThroughTheTubeCentresInTheMajorAngle) {
    struct Case {
        const char* name;
        RkgCountedPtr<RkgSurface> torus;
    };
    std::vector<Case> cases;
    cases.push_back({"plain", Torus(10, 0.5)});
    {
        RkgCountedPtr<RkgSurface> placed = Torus(10, 0.5);
        // One factor for all three axes: an uneven scale would in general turn the spine into an
        // ellipse, and the check for the circle type below could not hold.
        const Point3 scale(2.5, 2.5, 2.5);
        ASSERT_EQ(placed->Transform(rkgtest::TiltedFrame(), &scale), 0);
        cases.push_back({"placed and scaled", placed});
    }
    {
        RkgCountedPtr<RkgSurface> swapped = Torus(10, 0.5);
        ASSERT_EQ(swapped->SwapUV(), 0);
        cases.push_back({"swapped", swapped});
    }
    {
        RkgCountedPtr<RkgSurface> window = Torus(10, 0.5);
        // Only the major angle moves to -180..180; the tube angle keeps its full turn, which
        // TubeCentre needs for its half extent.
        ASSERT_EQ(window->SetDomain(Box2(Point2(-180, 0), Point2(180, 360))), 0);
        cases.push_back({"domain across the seam", window});
    }
    for (const Case& c : cases) {
        const auto& torus = static_cast<const RkgTorus&>(*c.torus);
        RkgCountedPtr<RkgCurve> spine;
        ASSERT_EQ(torus.MakeSpineCircle(spine), 0) << c.name;
        EXPECT_TRUE(spine->IsOfType(RkgTypeCircle)) << c.name;
        // One whole turn of the major angle, in the torus's own unit.
        const Interval range = spine->GetInterval();
        EXPECT_NEAR(range.max - range.min, 360.0, 1e-9) << c.name;
        // The samples count from the range's own ends, so they suit a spine starting at 0 or at
        // -180. They keep off multiples of a half turn, where a circle run backwards meets the
        // right one and a wrong direction would go unseen.
        for (double u : {range.min + 7.0, range.min + 95.0, range.min + 181.0, range.max - 3.0}) {
            EXPECT_TRUE(Near(At(*spine, u), TubeCentre(torus, u), 1e-9 * rkgtest::Size(TubeCentre(torus, u))))
                << c.name << " at " << u;
        }
    }
}

// GetDefinition has to answer the radii as they were made and the scale beside them. With the
// factors 1, 2, 3 no single changed radius could stand for the transformation.
TEST(RkgTorusDefinition, AnswersTheScaleOfItsTransformation) {
    RkgCountedPtr<RkgSurface> torus = Torus(10, 0.5);
    const Point3 scale(1, 2, 3);
    ASSERT_EQ(torus->Transform(RkgAxis2Placement(), &scale), 0);
    RkgAxis2Placement placement;
    double major = 0.0, minor = 0.0;
    Point3 answered;
    ASSERT_EQ(static_cast<const RkgTorus&>(*torus).GetDefinition(placement, major, minor, answered), 0);
    EXPECT_EQ(major, 10.0);
    EXPECT_EQ(minor, 0.5);
    // The outer equator point at u 90 lies on y, scaled by 2.
    EXPECT_TRUE(Near(At(*torus, 90, 0), Point3(0, 10.5 * answered.y, 0), 1e-9));
    // The point check above ties down only the y factor. This one rules out an answer that repeats
    // it for x, such as (2, 2, 2).
    EXPECT_NE(answered.y, answered.x);
}

TEST(RkgParam2d, GetParamFollowsTheImplicitDirection) {
    // The two parametrisations differ in their range and in both further values, so taking one for
    // the other changes the mapped number.
    const RkgParam1d u(Interval(0, 2), 3.0, 0.0);
    const RkgParam1d v(Interval(5, 9), 7.0, 1.0);
    for (bool swapped : {false, true}) {
        const RkgParam2d param(u, v, swapped);
        // The implicit first parameter of a swapped pair is fed by v.
        const double first = param.Map(Point2(1.0, 6.0)).x;
        // Index 1 picks the parametrisation behind the first implicit parameter, index 0 the one
        // behind the second. Unswapped, Map's x comes from u at 1.0; swapped, it comes from v at
        // 6.0.
        EXPECT_EQ(param.GetParam(1).MapParameter(swapped ? 6.0 : 1.0), first) << swapped;
        // Addresses are compared, so GetParam has to hand out the stored object and not an equal
        // copy.
        EXPECT_EQ(&param.GetParam(1), swapped ? &param.GetVParametrization() : &param.GetUParametrization());
        EXPECT_EQ(&param.GetParam(0), swapped ? &param.GetUParametrization() : &param.GetVParametrization());
    }
}

TEST(RkgSurfaceClosure, ComparesTheBoundariesWithinTheTolerance) {
    // A B-spline tube bent round in v: its v = 0 and v = 1 rows meet within
    // the gap given to the last row.
    const auto tube = [](double gap) {
        RkgArray<Point3> net;
        // The net is filled with i along the tube, at height i, and j round it. The first and the
        // fourth point of a row share the angle 0, so a row starts at (2, 0, i) and ends at (2 +
        // gap, 0, i).
        const double angles[4] = {0.0, 2.0 * kPi / 3.0, 4.0 * kPi / 3.0, 0.0};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 4; ++j) {
                const double r = 2.0 + (j == 3 ? gap : 0.0);
                net.Append(Point3(r * std::cos(angles[j]), r * std::sin(angles[j]), i));
            }
        }
        RkgArray<double> uk, vk;
        // Three equal knots at each end clamp the degree 2 patch, so its boundaries are given by
        // the outer control points and their distance is the gap itself. Counts must fit: 3 points
        // need 3 + 2 + 1 = 6 knots, and the 4 points in v need 7.
        for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) {
            uk.Append(k);
        }
        for (double k : {0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0}) {
            vk.Append(k);
        }
        RkgCountedPtr<RkgSurface> out;
        EXPECT_EQ(MakeBSplineSurfaceFromKnots(net, nullptr, uk, vk, 2, 2, out), 0);
        return out;
    };
    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(RkgAxis2Placement(), plane), 0);
    RkgCountedPtr<RkgSurface> square;
    ASSERT_EQ(MakePlane(RkgAxis2Placement(), square), 0);
    ASSERT_EQ(square->SetDomain(Box2(Point2(0, 0), Point2(1, 1))), 0);
    // Direction 1 asks about u and 0 about v. The tube's ends in u lie 2 apart, at z = 0 and z =
    // 2, and the square's opposite sides 1 apart, so both stay open at their tolerances. A
    // negative or NaN tolerance answers open even though the gap is 0, and a huge one does not
    // close the cylinder's length or the unbounded plane.
    const struct {
        const char* name;
        RkgCountedPtr<RkgSurface> surface;
        std::uint8_t direction;
        double tolerance;
        bool closed;
    } cases[] = {
        {"tube in v", tube(0.0), 0, 1e-9, true},
        {"tube in u", tube(0.0), 1, 1e-3, false},
        {"tube with a gap under the tolerance", tube(1e-4), 0, 1e-3, true},
        {"tube with a gap over the tolerance", tube(1e-2), 0, 1e-3, false},
        {"negative tolerance", tube(0.0), 0, -1.0, false},
        {"non-finite tolerance", tube(0.0), 0, std::nan(""), false},
        {"cylinder around", cylinder, 1, 0.0, true},
        {"cylinder along", cylinder, 0, 1e3, false},
        {"unbounded plane", plane, 1, 1e9, false},
        {"unit square", square, 1, 0.5, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.surface->IsClosed(c.direction, c.tolerance), c.closed) << c.name;
    }
}

TEST(CollectDistinctGeometries, KeepsEachObjectOnceByFirstAppearance) {
    RkgCountedPtr<RkgSurface> a = Torus(10, 1), b = Torus(5, 1), c = Torus(3, 1);
    RkgArray<RkgCountedPtr<RkgSurface>> list;
    for (const RkgCountedPtr<RkgSurface>& s : {b, a, b, RkgCountedPtr<RkgSurface>(), c, a, b}) {
        list.Append(s);
    }
    RkgArray<RkgCountedPtr<RkgSurface>> out;
    // An entry left over from before: the call has to replace the contents, or c would come first
    // instead of b.
    out.Append(c);
    RkgArray<std::uint32_t> indices;
    ASSERT_EQ(CollectDistinctGeometries(list, out, &indices), 0);
    ASSERT_EQ(out.size, 3u);
    EXPECT_EQ(out.data[0].GetPointer(), b.GetPointer());
    EXPECT_EQ(out.data[1].GetPointer(), a.GetPointer());
    EXPECT_EQ(out.data[2].GetPointer(), c.GetPointer());
    // The list reads b, a, b, null, c, a, b, and the distinct objects are numbered 0, 1, 2 as they
    // first appear. The null entry gets no place in the output and is marked with the largest
    // 32-bit value, so an index has to be tested before it is used.
    const std::uint32_t expected[] = {0, 1, 0, 0xFFFFFFFFu, 2, 1, 0};
    ASSERT_EQ(indices.size, 7u);
    for (std::uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(indices.data[i], expected[i]) << i;
    }
    // One array cannot be input and output at once. The refusal has to come before anything is
    // cleared, since the list must still hold its 7 entries afterwards.
    EXPECT_EQ(CollectDistinctGeometries(list, list), RkgStatusBadArgument);
    EXPECT_EQ(list.size, 7u);
}

namespace {

// The quarter-round blend of radius 1 between the floor z = 0 (v 0) and the
// wall x = 0 (v 1) about the line x = 1, z = 1 along y in [0, 4].
RkgCountedPtr<RkgSurface> CornerBlend() {
    // The second argument gives the frame's x axis and the third its normal, so a plane in this
    // frame is x = 0.
    RkgAxis2Placement upright;
    EXPECT_EQ(upright.Initialize(Point3(), Point3(0, 1, 0), Point3(1, 0, 0), 1), 0);
    RkgCountedPtr<RkgSurface> floor, wall, out;
    EXPECT_EQ(MakePlane(RkgAxis2Placement(), floor), 0);
    EXPECT_EQ(MakePlane(upright, wall), 0);
    RkgCountedPtr<RkgCurve> spine = rkgtest::Segment(Point3(1, 0, 1), Point3(1, 4, 1));
    // Both values of 1.0 equal the spine's distance from the two planes, so the arc touches the
    // floor at (1, y, 0) and the wall at (0, y, 1).
    EXPECT_EQ(MakeBlendSurface(spine.Get(), floor.Get(), wall.Get(), 1.0, 1.0, out), 0);
    return out;
}

}  // namespace

TEST(RkgBlendParametrizationDomain, GrowsAndKeepsEveryPoint) {
    RkgCountedPtr<RkgSurface> blend = CornerBlend();
    const Box2 before = blend->GetDomain();
    ASSERT_EQ(before.min.y, 0.0);
    ASSERT_EQ(before.max.y, 1.0);
    std::vector<Point3> samples;
    for (double u : {0.5, 2.0, 3.5}) {
        for (double v : {0.0, 0.3, 1.0}) {
            samples.push_back(At(*blend, u, v));
        }
    }
    // Reaching v 1.32 past the wall: the domain grows there only.
    ASSERT_EQ(blend->SetParametrizationDomain(Box2(Point2(1, 0.2), Point2(2, 1.32))), 0);
    Box2 after = blend->GetDomain();
    EXPECT_EQ(after.min.x, before.min.x);
    EXPECT_EQ(after.max.x, before.max.x);
    EXPECT_EQ(after.min.y, 0.0);
    EXPECT_EQ(after.max.y, 1.32);
    std::size_t k = 0;
    for (double u : {0.5, 2.0, 3.5}) {
        for (double v : {0.0, 0.3, 1.0}) {
            // The tolerance is 0: growing must not rescale v, so the old parameters give exactly
            // the points sampled before.
            EXPECT_TRUE(Near(At(*blend, u, v), samples[k++], 0.0)) << u << " " << v;
        }
    }
    // The arc continues about the centre line: radius 1, angle v x 90
    // degrees from the floor contact.
    const double angle = 1.2 * kPi / 2.0;
    // At v 1.2 the angle is 108 degrees, which puts the point near (0.049, 2, 1.309), above the
    // contact at z = 1 and turning away from the wall.
    const Point3 past(1.0 - std::sin(angle), 2.0, 1.0 - std::cos(angle));
    EXPECT_TRUE(Near(At(*blend, 2.0, 1.2), past, 1e-9));
    RkgArray<SurfaceProjectionResult> feet;
    // The foot has to be found in the grown part, beyond the former end at v = 1.
    ASSERT_EQ(blend->ProjectPoint(past, 0, nullptr, nullptr, 0, feet), 0);
    ASSERT_GE(feet.size, 1u);
    EXPECT_NEAR(feet.data[0].uv.y, 1.2, 1e-6);
    EXPECT_NEAR(feet.data[0].uv.x, 2.0, 1e-6);
    rkgtest::ExpectGridMatchesDifferences(*blend, Point2(2.0, 1.2), 1e-4, 1e-4, 1e-5, false, "past the wall");

    // A narrower box never takes the grown part away, also below v 0.
    ASSERT_EQ(blend->SetParametrizationDomain(Box2(Point2(1, -0.25), Point2(2, 0.5))), 0);
    after = blend->GetDomain();
    EXPECT_EQ(after.min.y, -0.25);
    EXPECT_EQ(after.max.y, 1.32);
    EXPECT_EQ(after.min.x, before.min.x);
    EXPECT_EQ(after.max.x, before.max.x);
    // A box with its u bounds reversed counts as empty, one with a NaN bound as a bad argument.
    // Neither may touch the domain, which the last check reads again.
    EXPECT_EQ(blend->SetParametrizationDomain(Box2(Point2(2, 0), Point2(1, 1))), RkgStatusEmptyInterval);
    EXPECT_EQ(blend->SetParametrizationDomain(Box2(Point2(0, 0), Point2(1, std::nan("")))), RkgStatusBadArgument);
    EXPECT_EQ(blend->GetDomain().max.y, 1.32);
}

// The sphere takes the box itself as its domain, where the blend takes the union, so a second,
// smaller box narrows it once more.
TEST(RkgBlendParametrizationDomain, OtherKindsKeepTheRestrictionRule) {
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 3.0, sphere), 0);
    ASSERT_EQ(sphere->SetParametrizationDomain(Box2(Point2(10, -45), Point2(100, 45))), 0);
    EXPECT_EQ(sphere->GetDomain().min.x, 10.0);
    EXPECT_EQ(sphere->GetDomain().max.y, 45.0);
    // A smaller box restricts it again.
    ASSERT_EQ(sphere->SetParametrizationDomain(Box2(Point2(20, -10), Point2(30, 10))), 0);
    EXPECT_EQ(sphere->GetDomain().min.x, 20.0);
    EXPECT_EQ(sphere->GetDomain().max.y, 10.0);
}
