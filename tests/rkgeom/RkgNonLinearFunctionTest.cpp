/*
 * Wraps curves and surfaces in a non-linear function and compares the wrapper with the function
 * applied to points of the base shape. Bend builds the function and BentCircle applies it to a
 * tilted circle. Derivatives are checked against central differences and boxes against sampled
 * points, and a function holding a NaN or an infinity must be refused with 9001 and a cleared
 * output.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/curves/RkgProceduralCurve.h"

using rkgtest::Near;

namespace {

RkgNonLinearFunction3d Bend(double d2) {
    // r makes a quarter turn about z and doubles z, l shears. The two do not commute, so applying
    // them in the other order gives other points.
    const double r[9] = {0, -1, 0, 1, 0, 0, 0, 0, 2};
    const double l[9] = {1, 0, 0.5, 0, 1, 0, 0, 0.25, 1};
    RkgNonLinearFunction3d f;
    f.right = RkgLinearFunction3d(r, Point3(0.5, 0, 0));
    f.d2 = d2;
    f.left = RkgLinearFunction3d(l, Point3(1, 2, 3));
    return f;
}

RkgCountedPtr<RkgCurve> BentCircle(double d2) {
    RkgAxis2Placement frame;
    // The two directions have length 1 (0.36 + 0.64 for the second) and are perpendicular.
    EXPECT_EQ(frame.Initialize(Point3(1, 0, 0.5), Point3(1, 0, 0), Point3(0, 0.6, 0.8), 1), 0);
    RkgCountedPtr<RkgCurve> circle;
    EXPECT_EQ(MakeCircle(frame, 2.0, circle), 0);
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeTransformedCurve(circle.Get(), Bend(d2), out), 0);
    return out;
}

}  // namespace

TEST(RkgNonLinearFunction3d, BentCurvesTakeTheFunctionAndItsChainRule) {
    // Zero counts as well: with d2 = 0 the curve must still report itself as non-linear.
    for (double d2 : {0.0, 0.3, -1.2}) {
        const RkgCountedPtr<RkgCurve> curve = BentCircle(d2);
        const RkgTransformedCurve& bent = static_cast<const RkgTransformedCurve&>(*curve);
        ASSERT_TRUE(bent.IsNonLinear());
        const RkgCurve& base = *bent.GetBaseCurve();
        for (double t : {0.0, 37.0, 200.0, 359.0}) {
            Point3 d[5];
            // Order 4 fills five entries, the point in d[0] and derivative k in d[k].
            ASSERT_EQ(curve->Evaluate(t, 4, nullptr, 0, d), 0);
            const Point3 expected = Bend(d2).ApplyToPoint(rkgtest::At(base, t));
            EXPECT_TRUE(Near(d[0], expected, 1e-12 * rkgtest::Size(expected))) << d2 << " " << t;
            // Each derivative against central differences of the one below.
            const double h = 1e-4;
            Point3 below[5];
            Point3 above[5];
            // For t = 0 this asks for -0.0001, so the curve has to answer below zero too.
            ASSERT_EQ(curve->Evaluate(t - h, 4, nullptr, 1, below), 0);
            ASSERT_EQ(curve->Evaluate(t + h, 4, nullptr, 1, above), 0);
            for (int k = 1; k <= 4; ++k) {
                const Point3 difference = Vector3Scale(Vector3Difference(above[k - 1], below[k - 1]), 0.5 / h);
                // The tolerance follows the size of the order below, because the rounding of those
                // values is magnified by 0.5 / h = 5000.
                EXPECT_TRUE(Near(d[k], difference, 1e-7 * rkgtest::Size(d[k - 1])))
                    << d2 << " t " << t << " order " << k;
            }
        }
    }
}

TEST(RkgNonLinearFunction3d, BoxesHoldTheBentCurveAndBadFunctionsAreRefused) {
    const RkgCountedPtr<RkgCurve> curve = BentCircle(-0.7);
    Box3 box;
    ASSERT_EQ(curve->ComputeBoundingBox(Interval(20, 250), box), 0);
    for (int k = 0; k <= 1000; ++k) {
        // 1001 samples, 0.23 apart, with both ends of the interval included. They show that the
        // box holds the curve, not that it is tight.
        const Point3 p = rkgtest::At(*curve, 20.0 + 230.0 * k / 1000.0);
        EXPECT_TRUE(p.x >= box.min.x && p.y >= box.min.y && p.z >= box.min.z && p.x <= box.max.x &&
                    p.y <= box.max.y && p.z <= box.max.z)
            << k;
    }
    RkgCountedPtr<RkgCurve> circle;
    ASSERT_EQ(MakeCircle(RkgAxis2Placement(), 1.0, circle), 0);
    // The output starts out non-null, so the check after the refusal proves that the factory
    // clears it.
    RkgCountedPtr<RkgCurve> out = curve;
    EXPECT_EQ(MakeTransformedCurve(circle.Get(), Bend(std::nan("")), out), 9001);
    EXPECT_FALSE(out);
    EXPECT_EQ(MakeTransformedCurve(nullptr, Bend(1.0), out), 9001);
    // A clone keeps the non-linear function.
    RkgCountedPtr<RkgCurve> copy;
    ASSERT_EQ(curve->Clone(copy), 0);
    // A tolerance of 0.0 asks for the very same point.
    EXPECT_TRUE(Near(rkgtest::At(*copy, 123.0), rkgtest::At(*curve, 123.0), 0.0));
}

TEST(RkgNonLinearFunction3d, BentSurfacesTakeTheFunctionOverTheirWholeGrid) {
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(rkgtest::TiltedFrame(), 2.0, sphere), 0);
    RkgCountedPtr<RkgSurface> bent;
    ASSERT_EQ(MakeTransformedSurface(sphere.Get(), Bend(0.4), bent), 0);
    ASSERT_TRUE(static_cast<const RkgTransformedSurface&>(*bent).IsNonLinear());
    for (const Point2 uv : {Point2(10, 20), Point2(200, -50), Point2(300, 70)}) {
        const Point3 expected = Bend(0.4).ApplyToPoint(rkgtest::At(*sphere, uv.x, uv.y));
        EXPECT_TRUE(Near(rkgtest::At(*bent, uv.x, uv.y), expected, 1e-12 * rkgtest::Size(expected)));
        rkgtest::ExpectGridMatchesDifferences(*bent, uv, 1e-4, 1e-4, 1e-6 * rkgtest::Size(expected), true, "bent");
    }
    Box3 box;
    ASSERT_EQ(bent->ComputeBoundingBox(bent->GetDomain(), box), 0);
    // 37 by 19 points in steps of 10 degrees, with both poles and both sides of the seam at 0 and
    // 360.
    for (int i = 0; i <= 36; ++i) {
        for (int k = 0; k <= 18; ++k) {
            const Point3 p = rkgtest::At(*bent, 10.0 * i, -90.0 + 10.0 * k);
            EXPECT_TRUE(p.x >= box.min.x && p.y >= box.min.y && p.z >= box.min.z && p.x <= box.max.x &&
                        p.y <= box.max.y && p.z <= box.max.z);
        }
    }
    RkgCountedPtr<RkgSurface> refused = bent;
    EXPECT_EQ(MakeTransformedSurface(sphere.Get(), Bend(INFINITY), refused), 9001);
    EXPECT_FALSE(refused);
}
