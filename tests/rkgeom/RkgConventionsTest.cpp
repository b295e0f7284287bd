// The parameter conventions the compressed-geometry rebuilds rely on: what a
// parameter means on each kind, and how bounding and remapping the parameter
// range behave. Each row evaluates one kind at one parameter.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

// The axes coincide with the world axes, so with the origin at zero the expected points below can
// be read straight off the radii and angles.
RkgAxis2Placement Frame(const Point3& origin) {
    RkgAxis2Placement frame;
    frame.SetFrame(origin, Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
    return frame;
}

// A failed evaluation is logged with its parameter but does not stop the test, since the fatal
// ASSERT forms cannot be used in a function that returns a value.
Point3 CurveAt(const RkgCountedPtr<RkgCurve>& curve, double t) {
    Point3 p;
    EXPECT_EQ(curve->Evaluate(t, 0, nullptr, 1, &p), RkgStatusSuccess) << "t = " << t;
    return p;
}

Point3 SurfaceAt(const RkgCountedPtr<RkgSurface>& surface, double u, double v) {
    Point3 p;
    EXPECT_EQ(surface->Evaluate(Point2(u, v), 0, nullptr, 1, &p), RkgStatusSuccess) << u << ", " << v;
    return p;
}

// The direction (0, 3, 4) has length 5, and the line keeps it as the unit vector (0, 0.6, 0.8), so
// t = 5 gives (1, 2 + 3, 3 + 4) = (1, 5, 7). Without normalising, the same t would give (1, 17,
// 23).
RkgCountedPtr<RkgCurve> Line() {
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeLine(Point3(1, 2, 3), Point3(0, 3, 4), out), 0);
    return out;
}

RkgCountedPtr<RkgCurve> Circle() {
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeCircle(Frame(Point3(0, 0, 0)), 2.0, out), 0);
    return out;
}

RkgCountedPtr<RkgSurface> Sphere() {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeSphere(Frame(Point3(0, 0, 0)), 2.0, out), 0);
    return out;
}

// With a major radius of 5 and a minor radius of 1, the tube spans 4 to 6 from the axis in the
// plane z = 0 and reaches z = 1 above the centre circle, which is where the three torus rows look.
RkgCountedPtr<RkgSurface> Torus() {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeTorus(Frame(Point3(0, 0, 0)), 5.0, 1.0, out), 0);
    return out;
}

RkgCountedPtr<RkgSurface> Cylinder() {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeCylinder(Frame(Point3(0, 0, 0)), 2.0, out), 0);
    return out;
}

// The semi-angle goes in as degrees. Because tan 45 is 1, the radius at height v is 1 + v: 2 at v
// = 1 and 0.5 at v = -0.5.
RkgCountedPtr<RkgSurface> Cone() {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeCone(Frame(Point3(0, 0, 0)), 1.0, 45.0, out), 0);
    return out;
}

// evaluate is a callable, so the shape is built only when its row runs and each row gets a fresh
// one; what is the text printed with a mismatch.
struct ConventionRow {
    std::string what;
    std::function<Point3()> evaluate;
    Point3 expected;
};

TEST(RkgConventionsTest, ParametersMeanWhatTheRebuildsAssume) {
    const std::vector<ConventionRow> rows = {
        {"line parameter is the distance along the unit direction", [] { return CurveAt(Line(), 5.0); },
         Point3(1, 5, 7)},
        {"circle 0 on X", [] { return CurveAt(Circle(), 0.0); }, Point3(2, 0, 0)},
        {"circle 90 degrees on Y", [] { return CurveAt(Circle(), 90.0); }, Point3(0, 2, 0)},
        {"circle 270 degrees on -Y", [] { return CurveAt(Circle(), 270.0); }, Point3(0, -2, 0)},
        {"sphere latitude 90 is the north pole", [] { return SurfaceAt(Sphere(), 0.0, 90.0); }, Point3(0, 0, 2)},
        {"sphere latitude -90 is the south pole", [] { return SurfaceAt(Sphere(), 30.0, -90.0); }, Point3(0, 0, -2)},
        {"sphere longitude 90 on the equator", [] { return SurfaceAt(Sphere(), 90.0, 0.0); }, Point3(0, 2, 0)},
        {"torus v 0 on the outer equator", [] { return SurfaceAt(Torus(), 0.0, 0.0); }, Point3(6, 0, 0)},
        {"torus v 180 on the inner equator", [] { return SurfaceAt(Torus(), 0.0, 180.0); }, Point3(4, 0, 0)},
        {"torus v 90 on top", [] { return SurfaceAt(Torus(), 90.0, 90.0); }, Point3(0, 5, 1)},
        {"cylinder v along Z", [] { return SurfaceAt(Cylinder(), 0.0, 3.0); }, Point3(2, 0, 3)},
        {"cylinder u in degrees", [] { return SurfaceAt(Cylinder(), 90.0, -1.0); }, Point3(0, 2, -1)},
        // A 45-degree cone of radius 1 at v = 0: v is the height along Z and
        // the radius grows by v tan 45, so it widens along +Z.
        {"positive cone semi-angle widens along +Z", [] { return SurfaceAt(Cone(), 0.0, 1.0); },
         Point3(2, 0, 1)},
        {"cone narrows along -Z", [] { return SurfaceAt(Cone(), 90.0, -0.5); }, Point3(0, 0.5, -0.5)},
        {"cone v = 0 is the reference circle", [] { return SurfaceAt(Cone(), 180.0, 0.0); }, Point3(-1, 0, 0)},
    };
    // The comparison allows 1e-9 because angles in degrees pass through sine and cosine, where a
    // value such as cos 90 comes out near zero instead of exactly zero.
    for (const ConventionRow& row : rows) {
        const Point3 p = row.evaluate();
        EXPECT_NEAR(p.x, row.expected.x, 1e-9) << row.what;
        EXPECT_NEAR(p.y, row.expected.y, 1e-9) << row.what;
        EXPECT_NEAR(p.z, row.expected.z, 1e-9) << row.what;
    }
}

TEST(RkgConventionsTest, BoundingKeepsParametersAndRemappingIsLinear) {
    // SetInterval bounds in the current parameters: the point at 90 stays.
    RkgCountedPtr<RkgCurve> circle = Circle();
    ASSERT_EQ(circle->SetInterval(Interval(45, 135)), RkgStatusSuccess);
    EXPECT_NEAR(CurveAt(circle, 90.0).y, 2.0, 1e-9);
    EXPECT_EQ(circle->GetInterval().min, 45.0);
    EXPECT_EQ(circle->GetInterval().max, 135.0);
    // SetParameterInterval maps [45, 135] onto [0, 1]: 0.5 is the old 90.
    ASSERT_EQ(circle->SetParameterInterval(Interval(0, 1)), RkgStatusSuccess);
    EXPECT_NEAR(CurveAt(circle, 0.5).x, 0.0, 1e-9);
    EXPECT_NEAR(CurveAt(circle, 0.5).y, 2.0, 1e-9);
    // The new 0 is the old 45 degrees, where x is 2 cos 45 = sqrt 2.
    EXPECT_NEAR(CurveAt(circle, 0.0).x, std::sqrt(2.0), 1e-9);

    RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    ASSERT_EQ(cylinder->SetDomain(Box2(Point2(0, -10), Point2(180, 10))), RkgStatusSuccess);
    EXPECT_NEAR(SurfaceAt(cylinder, 90.0, 4.0).z, 4.0, 1e-9);
    // [0, 180] x [-10, 10] onto [0, 1] x [0, 20]: (0.5, 14) is the old (90, 4).
    ASSERT_EQ(cylinder->SetParameterDomain(Box2(Point2(0, 0), Point2(1, 20))), RkgStatusSuccess);
    // u scales by 180, so 0.5 becomes 90; v only shifts by -10, so 14 becomes 4. On the cylinder
    // that is the point (0, 2, 4).
    const Point3 p = SurfaceAt(cylinder, 0.5, 14.0);
    EXPECT_NEAR(p.x, 0.0, 1e-9);
    EXPECT_NEAR(p.y, 2.0, 1e-9);
    EXPECT_NEAR(p.z, 4.0, 1e-9);
}

TEST(RkgConventionsTest, OnlyALineTakesAOnePointInterval) {
    RkgCountedPtr<RkgCurve> line = Line();
    ASSERT_EQ(line->SetInterval(Interval(2.5, 2.5)), RkgStatusSuccess);
    EXPECT_EQ(line->GetInterval().min, 2.5);
    EXPECT_EQ(line->GetInterval().max, 2.5);
    const Point3 p = CurveAt(line, 2.5);
    // From the start (1, 2, 3) along (0, 0.6, 0.8): y = 2 + 1.5 and z = 3 + 2.
    EXPECT_NEAR(p.y, 3.5, 1e-12);
    EXPECT_NEAR(p.z, 5.0, 1e-12);
    // An inverted or non-finite interval is still refused, and so is a
    // one-point interval on any other kind.
    EXPECT_NE(line->SetInterval(Interval(3, 2)), RkgStatusSuccess);
    // NaN makes every ordered comparison false, so a test for min > max alone would let this
    // interval through.
    EXPECT_NE(line->SetInterval(Interval(NAN, NAN)), RkgStatusSuccess);
    EXPECT_NE(Circle()->SetInterval(Interval(30, 30)), RkgStatusSuccess);
}

}  // namespace
