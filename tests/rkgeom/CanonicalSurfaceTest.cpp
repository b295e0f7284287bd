// B-spline surfaces that are planes, cylinders, cones, spheres or tori
// within the tolerance come out of the conversion as those surfaces; the
// exact rational forms of each kind are made from the kind itself.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/operations/RkgSurfaceRecognition.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Derivative order 0 asks for the point alone, so a single Point3 is room enough for the result.
Point3 At(const RkgSurface& surface, double u, double v) {
    Point3 p;
    EXPECT_EQ(surface.Evaluate(Point2(u, v), 0, nullptr, 0, &p), 0);
    return p;
}

// The z direction may have any length: the plane case below passes (1, -1, 1) and compares the
// frame's axis with the normalised vector.
RkgAxis2Placement Frame(const Point3& origin, const Point3& x, const Point3& z) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(origin, x, z, 1), 0);
    return placement;
}

// The B-spline form of an exact surface over the box.
RkgCountedPtr<RkgSurface> BSplineOf(const RkgCountedPtr<RkgSurface>& exact, const Box2& box) {
    RkgApproximationParameters parameters;
    // Far tighter than the 1e-6 used for recognition later, so the error of this conversion does
    // not decide whether a kind is recognised.
    parameters.tolerance = 1e-10;
    RkgCountedPtr<RkgSurface> out;
    double deviation = -1.0;
    EXPECT_EQ(exact->ConvertToBSpline(&box, parameters, &deviation, out), 0);
    EXPECT_TRUE(out);
    // EXPECT_TRUE does not stop the function, so the type is read only when a surface was really
    // made.
    if (out) {
        EXPECT_EQ(out->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface));
    }
    return out;
}

// Pythagoras: the squared length of p - origin less the square of its part along the line. For a
// difference of (3, 4, 5) and the z axis that is 50 - 25, so the distance is 5. The direction must
// have length 1, and the maximum with 0 keeps a tiny negative rounding result out of the square
// root.
double LineDistance(const Point3& p, const Point3& origin, const Point3& unit) {
    const Point3 d = Vector3Difference(p, origin);
    return std::sqrt(std::max(0.0, Vector3Dot(d, d) - Vector3Dot(d, unit) * Vector3Dot(d, unit)));
}

// For unit vectors this is the sine of the angle, which equals the angle closely when it is small.
// Opposite directions also give 0, so an axis that points the other way passes. With longer
// vectors the result grows by their lengths.
double AxisAngle(const Point3& a, const Point3& b) {
    const Point3 c = Vector3Cross(a, b);
    return std::sqrt(Vector3Dot(c, c));
}

// Every point of a 33 x 33 grid over the B-spline's domain lies within the
// tolerance of the answer: its own projection gives the distance.
double LargestGap(const RkgSurface& bspline, const RkgSurface& answer) {
    const Box2 domain = bspline.GetDomain();
    double largest = 0.0;
    for (int i = 0; i <= 32; ++i) {
        for (int j = 0; j <= 32; ++j) {
            const Point3 p = At(bspline, domain.min.x + (domain.max.x - domain.min.x) * i / 32.0,
                                domain.min.y + (domain.max.y - domain.min.y) * j / 32.0);
            RkgArray<SurfaceProjectionResult> feet;
            EXPECT_EQ(answer.ProjectPoint(p, 0, nullptr, nullptr, 0, feet), 0);
            // A point without a foot yields an infinite gap, which makes the caller's comparison
            // with the tolerance fail.
            if (feet.size == 0) {
                return HUGE_VAL;
            }
            largest = std::max(largest, Point3Distance(p, At(answer, feet.data[0].uv.x, feet.data[0].uv.y)));
        }
    }
    return largest;
}

// One row of the table. The exact surface is built by a function, so it is made inside the loop,
// where a failure is reported with the row's name. The box is in the surface's own parameters:
// degrees for angles, lengths otherwise.
struct Case {
    std::string name;
    std::function<RkgCountedPtr<RkgSurface>()> exact;
    Box2 box;
    std::uint32_t kind;
    // Checks the answer's definition against the exact surface's.
    std::function<void(const RkgSurface&)> check;
};

// Each exact surface is turned into a B-spline over its box, recognised again at 1e-6, and
// compared in three ways: its type, its definition through check, and its distance from the
// B-spline.
TEST(ConvertSurfaceWithTolerance, ExactFormsOfEachKindComeBackAsThatKind) {
    const Point3 axisPoint(1, 2, 3);
    const Point3 z(0, 0, 1);
    // Tests the axis as a line. The recognised origin may sit at another height on it, so
    // comparing the origins themselves would be too strict for a cylinder.
    const auto onAxis = [&](const RkgAxis2Placement& frame) {
        EXPECT_LT(LineDistance(frame.GetOrigin(), axisPoint, z), 1e-9);
        EXPECT_LT(AxisAngle(frame.GetZDirection(), z), 1e-9);
    };
    const std::vector<Case> cases = {
        {"plane",
         [] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakePlane(Frame(Point3(0, 0, 2), Point3(1, 1, 0), Point3(1, -1, 1)), out), 0);
             return out;
         },
         Box2(Point2(-3, -1), Point2(4, 5)), RkgTypePlane,
         [](const RkgSurface& s) {
             Point3 n(1, -1, 1);
             Vector3Normalize(n);
             const RkgAxis2Placement& frame = *s.GetPlacement();
             EXPECT_LT(AxisAngle(frame.GetZDirection(), n), 1e-9);
             // The origin may lie anywhere in the plane, so only its offset along the normal is
             // compared.
             EXPECT_LT(std::fabs(Vector3Dot(Vector3Difference(frame.GetOrigin(), Point3(0, 0, 2)), n)), 1e-9);
         }},
        {"quarter cylinder",
         [&] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeCylinder(Frame(axisPoint, Point3(1, 0, 0), z), 2.0, out), 0);
             return out;
         },
         Box2(Point2(0, 0), Point2(90, 5)), RkgTypeCylinder,
         [&](const RkgSurface& s) {
             EXPECT_NEAR(static_cast<const RkgCylinder&>(s).GetRadius(), 2.0, 1e-9);
             onAxis(*s.GetPlacement());
         }},
        {"full cylinder",
         [&] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeCylinder(Frame(axisPoint, Point3(1, 0, 0), z), 2.0, out), 0);
             return out;
         },
         Box2(Point2(0, -1), Point2(360, 4)), RkgTypeCylinder,
         [&](const RkgSurface& s) {
             EXPECT_NEAR(static_cast<const RkgCylinder&>(s).GetRadius(), 2.0, 1e-9);
             onAxis(*s.GetPlacement());
         }},
        {"half cone",
         [&] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeCone(Frame(axisPoint, Point3(1, 0, 0), z), 2.0, 30.0, out), 0);
             return out;
         },
         Box2(Point2(0, 0), Point2(180, 3)), RkgTypeCone,
         [&](const RkgSurface& s) {
             // The half angle was given to MakeCone as 30 degrees, but GetDefinition reports it in
             // radians, hence the comparison with pi / 6.
             double radius = 0.0;
             double angle = 0.0;
             ASSERT_EQ(static_cast<const RkgCone&>(s).GetDefinition(radius, angle), 0);
             // It stands on its first circle, the exact cone's v = 0.
             EXPECT_NEAR(radius, 2.0, 1e-9);
             EXPECT_NEAR(angle, kPi / 6.0, 1e-9);
             onAxis(*s.GetPlacement());
             // A cone's radius depends on where its origin sits on the axis, so here the origin is
             // compared as a point as well.
             EXPECT_LT(Point3Distance(s.GetPlacement()->GetOrigin(), axisPoint), 1e-9);
         }},
        {"sphere band",
         [&] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeSphere(Frame(axisPoint, Point3(1, 0, 0), z), 3.0, out), 0);
             return out;
         },
         Box2(Point2(0, -30), Point2(120, 45)), RkgTypeSphere,
         [&](const RkgSurface& s) {
             // A sphere looks the same about any axis through its centre, so the radius and the
             // centre are the whole definition and the axis is not checked.
             EXPECT_NEAR(static_cast<const RkgSphere&>(s).GetRadius(), 3.0, 1e-9);
             EXPECT_LT(Point3Distance(s.GetPlacement()->GetOrigin(), axisPoint), 1e-9);
         }},
        {"torus patch",
         [&] {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeTorus(Frame(axisPoint, Point3(1, 0, 0), z), 10.0, 2.0, out), 0);
             return out;
         },
         Box2(Point2(0, 0), Point2(90, 90)), RkgTypeTorus,
         [&](const RkgSurface& s) {
             const auto& torus = static_cast<const RkgTorus&>(s);
             EXPECT_NEAR(torus.GetMajorRadius(), 10.0, 1e-9);
             EXPECT_NEAR(torus.GetMinorRadius(), 2.0, 1e-9);
             // Unlike a cylinder, a torus has one centre on its axis, so both the centre and the
             // axis direction must match.
             EXPECT_LT(Point3Distance(s.GetPlacement()->GetOrigin(), axisPoint), 1e-9);
             EXPECT_LT(AxisAngle(s.GetPlacement()->GetZDirection(), z), 1e-9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkgSurface> bspline = BSplineOf(c.exact(), c.box);
        ASSERT_TRUE(bspline);
        RkgCountedPtr<RkgSurface> answer;
        ASSERT_EQ(ConvertSurfaceWithTolerance(*bspline, 1e-6, answer), 0);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->GetType(), c.kind);
        c.check(*answer);
        EXPECT_LT(LargestGap(*bspline, *answer), 1e-6);
        // X points at the patch's first corner, so the answer's iso-curve at
        // 0 runs through it.
        const Box2 domain = bspline->GetDomain();
        // The corner at the lower end of both parameters, where the answer's angle 0 is expected
        // to start.
        const Point3 corner = At(*bspline, domain.min.x, domain.min.y);
        const RkgAxis2Placement& frame = *answer->GetPlacement();
        const Point3 d = Vector3Difference(corner, frame.GetOrigin());
        // Removes the part of d along the axis and keeps what points straight away from it; that
        // remainder is what the X direction must follow.
        const Point3 across = Vector3Difference(d, Vector3Scale(frame.GetZDirection(),
                                                                Vector3Dot(d, frame.GetZDirection())));
        // The remainder is not a unit vector, so the result of AxisAngle grows with its length and
        // the tolerance grows along with it.
        EXPECT_LT(AxisAngle(across, frame.GetXDirection()), 1e-9 * (1.0 + Vector3Dot(across, across)));
        // AxisAngle cannot tell a direction from its opposite, so the sign needs a check of its
        // own. Should the corner sit on the axis, the remainder is zero and both checks hold.
        EXPECT_GE(Vector3Dot(across, frame.GetXDirection()), 0.0);
    }
}

// A cubic (non-rational) 45-degree arc of radius 10, about 4e-5 off the
// circle, swept 5 along z.
RkgCountedPtr<RkgSurface> NearCylinder() {
    const double r = 10.0;
    const double angle = kPi / 4.0;
    // The handle length of the cubic arc as a fraction of the radius, about 0.2652 for 45 degrees;
    // the inner poles lie on the end tangents at that distance times r.
    const double k = 4.0 / 3.0 * std::tan(angle / 4.0);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const Point3 arc[4] = {Point3(r, 0, 0), Point3(r, r * k, 0), Point3(r * (c + k * s), r * (s - k * c), 0),
                           Point3(r * c, r * s, 0)};
    RkgArray<Point3> poles;
    // The poles run through v fastest: for each arc pole first z = 0, then z = 5. That makes 4 x 2
    // = 8 poles, matching the cubic u knots and the linear v knots below.
    for (const Point3& p : arc) {
        poles.Append(p);
        poles.Append(Point3(p.x, p.y, 5.0));
    }
    RkgArray<double> uKnots;
    for (double t : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) {
        uKnots.Append(t);
    }
    RkgArray<double> vKnots;
    for (double t : {0.0, 0.0, 1.0, 1.0}) {
        vKnots.Append(t);
    }
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBSplineSurfaceFromKnots(poles, nullptr, uKnots, vKnots, 3, 1, out), 0);
    return out;
}

// z = x^2 - y^2 over [-1, 1]^2 as one biquadratic patch.
RkgCountedPtr<RkgSurface> Saddle() {
    const double xs[3] = {-1, 0, 1};
    // The Bezier coefficients of x^2 on [-1, 1]: halfway they give 0.25 * 1 - 0.5 * 1 + 0.25 * 1 =
    // 0, the value at x = 0. Since the basis functions sum to 1 in each direction, the differences
    // zs[i] - zs[j] give exactly x^2 - y^2.
    const double zs[3] = {1, -1, 1};
    RkgArray<Point3> poles;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            poles.Append(Point3(xs[i], xs[j], zs[i] - zs[j]));
        }
    }
    RkgArray<double> knots;
    for (double t : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) {
        knots.Append(t);
    }
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBSplineSurfaceFromKnots(poles, nullptr, knots, knots, 2, 2, out), 0);
    return out;
}

// Not recognising a surface is no error here: the status is 0 and the answer stays empty, so both
// have to be checked.
TEST(ConvertSurfaceWithTolerance, NearFormsAndOtherSurfacesFollowTheTolerance) {
    const RkgCountedPtr<RkgSurface> near = NearCylinder();
    ASSERT_TRUE(near);
    RkgCountedPtr<RkgSurface> answer;
    ASSERT_EQ(ConvertSurfaceWithTolerance(*near, 1e-3, answer), 0);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetType(), static_cast<std::uint32_t>(RkgTypeCylinder));
    EXPECT_NEAR(static_cast<const RkgCylinder&>(*answer).GetRadius(), 10.0, 1e-3);
    EXPECT_LT(LargestGap(*near, *answer), 1e-3);

    // Cleared, because the cylinder found above would otherwise hide whether the next call made
    // anything.
    answer = nullptr;
    ASSERT_EQ(ConvertSurfaceWithTolerance(*near, 1e-6, answer), 0);
    EXPECT_FALSE(answer);

    const RkgCountedPtr<RkgSurface> saddle = Saddle();
    ASSERT_TRUE(saddle);
    // The saddle bends far more than either tolerance, so loosening it from 1e-6 to 1e-2 changes
    // nothing.
    for (double tolerance : {1e-6, 1e-2}) {
        ASSERT_EQ(ConvertSurfaceWithTolerance(*saddle, tolerance, answer), 0);
        EXPECT_FALSE(answer) << tolerance;
    }

    // Surfaces of other kinds, and tolerances that are no tolerance, answer
    // with nothing.
    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, cylinder), 0);
    ASSERT_EQ(ConvertSurfaceWithTolerance(*cylinder, 1e-3, answer), 0);
    EXPECT_FALSE(answer);
    // The near cylinder is recognised at 1e-3 above, so the empty answers here are due to the
    // tolerance alone. NaN is listed because it compares false with everything and can slip past a
    // plain test for values below zero.
    for (double tolerance : {0.0, -1.0, std::nan("")}) {
        ASSERT_EQ(ConvertSurfaceWithTolerance(*near, tolerance, answer), 0);
        EXPECT_FALSE(answer) << tolerance;
    }
}

}  // namespace
