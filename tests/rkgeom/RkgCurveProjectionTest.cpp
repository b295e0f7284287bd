// A 3D curve's image in a surface's parameters and the approximation of a
// curve within a tolerance, against the known images on a cylinder (u in
// degrees), a torus and a plane.

#include <gtest/gtest.h>

#include <cmath>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgCurveProjection.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

// The centre sets the circle's plane, parallel to xy, and angles are degrees from the x direction.
// An arc may pass 360, as 300 to 420 does, since it spans only 120. The checks are EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
RkgCountedPtr<RkgCurve> CircleAt(const Point3& centre, double radius, const Interval& arc) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(centre, Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgCountedPtr<RkgCurve> c;
    EXPECT_EQ(MakeCircle(frame, radius, c), 0);
    EXPECT_EQ(c->SetInterval(arc), 0);
    return c;
}

Point3 At(const RkgCurve& c, double t) {
    Point3 p;
    EXPECT_EQ(c.EvaluatePoint(t, nullptr, 1, p), 0);
    return p;
}

double Length(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The surface at the image against the curve, at 300 parameters.
double Gap(const RkgSurface& surface, const RkgCurve& curve, const RkgCurve& image) {
    // The same t is fed to the image and to the curve, so this measures more than the path: an
    // image that follows the right track at another speed also shows a gap. Both ends of the
    // interval are sampled.
    const Interval over = curve.GetInterval();
    double worst = 0.0;
    for (int i = 0; i <= 300; ++i) {
        const double t = over.min + (over.max - over.min) * i / 300;
        // The image is a 2D curve whose x is the surface's u and whose y is its v.
        const Point3 uv = At(image, t);
        Point3 s;
        EXPECT_EQ(surface.EvaluatePoint(Point2(uv.x, uv.y), s), 0);
        worst = std::fmax(worst, Length(s, At(curve, t)));
    }
    return worst;
}

TEST(RkgCurveProjection, ImagesOfCurvesOnSurfaces) {
    RkgCountedPtr<RkgSurface> cylinder, torus, plane;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, cylinder), 0);
    ASSERT_EQ(MakeTorus(RkgAxis2Placement(), 5.0, 1.0, torus), 0);
    ASSERT_EQ(MakePlane(RkgAxis2Placement(), plane), 0);
    RkgCountedPtr<RkgCurve> segment;
    // The segment lies in the plane z = 0 and is 5 long, from the differences 3 and -4.
    ASSERT_EQ(MakeLineSegment(Point3(1, 2, 0), Point3(4, -2, 0), 3, segment), 0);
    const struct {
        const char* name;
        RkgCountedPtr<RkgSurface> surface;
        RkgCountedPtr<RkgCurve> curve;
        // The image's v along the curve, when it is constant.
        bool constantV;
        double v;
    } rows[] = {
        {"circle on cylinder", cylinder, CircleAt(Point3(0, 0, 3), 2, Interval(10, 170)), true, 3.0},
        // Across the seam the image runs on past 360.
        {"arc across the seam", cylinder, CircleAt(Point3(0, 0, -1), 2, Interval(300, 420)), true, -1.0},
        {"parallel on torus", torus, CircleAt(Point3(0, 0, 1), 5, Interval(0, 200)), false, 0.0},
        {"segment on plane", plane, segment, false, 0.0},
        // Off the surface: the image of the nearest points.
        {"circle off the cylinder", cylinder, CircleAt(Point3(0, 0, 1), 2.5, Interval(20, 80)), true, 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkgCurve> image;
        // The image comes back in a counted pointer; a failed row ends the whole test here,
        // because the lines below dereference it.
        ASSERT_EQ(ProjectCurveOnSurface(row.surface, row.curve, image, 0), 0);
        ASSERT_FALSE(image.IsNull());
        EXPECT_EQ(image->GetDimension(), 2u);
        const Interval over = row.curve->GetInterval();
        // The image must keep the curve's own parameter range, since the comparisons below use one
        // t for both.
        EXPECT_NEAR(image->GetInterval().min, over.min, 1e-9);
        EXPECT_NEAR(image->GetInterval().max, over.max, 1e-9);
        // Rows with a constant v are compared in u and v directly. The circle of radius 2.5 needs
        // this: it stays 0.5 away from the cylinder of radius 2, so Gap would answer 0.5 even for
        // a perfect image.
        if (row.constantV) {
            for (int i = 0; i <= 40; ++i) {
                const double t = over.min + (over.max - over.min) * i / 40;
                const Point3 uv = At(*image, t);
                EXPECT_NEAR(uv.y, row.v, 1e-7);
                // A circle about the axis: u is its own angle.
                EXPECT_NEAR(uv.x, t, 1e-6);
            }
        } else {
            EXPECT_LE(Gap(*row.surface, *row.curve, *image), 1e-7);
        }
    }
}

TEST(RkgCurveProjection, RefusesWhatItCannotProject) {
    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, cylinder), 0);
    RkgCountedPtr<RkgCurve> flat, circle = CircleAt(Point3(0, 0, 0), 2, Interval(0, 90));
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(1, 1, 0), 2, flat), 0);
    // The out pointer starts out holding a curve, so the null check after the call proves that a
    // refusal clears it.
    RkgCountedPtr<RkgCurve> image = circle;
    EXPECT_EQ(ProjectCurveOnSurface(RkgCountedPtr<RkgSurface>(), circle, image, 0), RkgStatusBadArgument);
    EXPECT_TRUE(image.IsNull());
    // A 2D curve is refused here although its points could be read as lying in z = 0.
    EXPECT_EQ(ProjectCurveOnSurface(cylinder, flat, image, 0), RkgStatusBadArgument);
    EXPECT_EQ(ProjectCurveOnSurface(cylinder, circle, image, 1), RkgStatusBadArgument);
    // The axis of the cylinder has no single nearest point at all: its image
    // has no speed.
    RkgCountedPtr<RkgCurve> axis;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(0, 0, 1), 3, axis), 0);
    // Only failure is required, not a particular status.
    EXPECT_NE(ProjectCurveOnSurface(cylinder, axis, image, 0), 0);
    EXPECT_TRUE(image.IsNull());
}

TEST(RkgCurveProjection, ApproximationWithinTheToleranceAndReportingWhatItReached) {
    const RkgCountedPtr<RkgCurve> arc = CircleAt(Point3(1, 2, 3), 4, Interval(15, 300));
    RkgCountedPtr<RkgCurve> flat;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(3, 1, 0), 2, flat), 0);
    const struct {
        RkgCountedPtr<RkgCurve> curve;
        double tolerance;
    } rows[] = {{arc, 1e-3}, {arc, 1e-8}, {flat, 1e-6}};
    for (const auto& row : rows) {
        // The call reads the requested tolerance and writes back the one it reached, so each row
        // works on a copy.
        double tolerance = row.tolerance;
        RkgCountedPtr<RkgCurve> made;
        ASSERT_EQ(ApproximateCurveWithTolerance(row.curve, nullptr, &tolerance, made), 0);
        ASSERT_FALSE(made.IsNull());
        EXPECT_TRUE(made->IsOfType(RkgTypeBSplineCurve));
        EXPECT_EQ(made->GetDimension(), row.curve->GetDimension());
        // The reported value may be larger than the request but not smaller, and the samples are
        // held to the reported one. For 1e-3 reached as asked, the bound is 1.01e-3 plus 1e-12.
        EXPECT_GE(tolerance, row.tolerance);
        const Interval over = row.curve->GetInterval();
        for (int i = 0; i <= 500; ++i) {
            const double t = over.min + (over.max - over.min) * i / 500;
            EXPECT_LE(Length(At(*made, t), At(*row.curve, t)), tolerance * 1.01 + 1e-12);
        }
    }
    // A negative tolerance, a missing one and a null curve are all refused with the same status.
    double tolerance = -1.0;
    RkgCountedPtr<RkgCurve> made;
    EXPECT_EQ(ApproximateCurveWithTolerance(arc, nullptr, &tolerance, made), RkgStatusBadArgument);
    EXPECT_EQ(ApproximateCurveWithTolerance(arc, nullptr, nullptr, made), RkgStatusBadArgument);
    EXPECT_EQ(ApproximateCurveWithTolerance(RkgCountedPtr<RkgCurve>(), nullptr, &tolerance, made),
              RkgStatusBadArgument);
    EXPECT_TRUE(made.IsNull());
}

}  // namespace
