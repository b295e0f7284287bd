/*
 * Checks the planar transformation against arithmetic written out in the tests. Each affine map is
 * set, read back, applied to sample points and, when its axes are perpendicular, rebuilt from
 * origin, axes and scales. A second test carries a spatial placement into the plane and back, and
 * a third normalizes a two-parameter domain. Refused input must leave the earlier state in place,
 * so those checks come after a successful call on the same object.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/core/RkgTransformation2d.h"

namespace {

::testing::AssertionResult Near2(const Point2& a, const Point2& b, double tolerance) {
    const double d = std::hypot(a.x - b.x, a.y - b.y);
    // A NaN distance fails this comparison, so an undefined coordinate is reported as a failure.
    if (d <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

}  // namespace

TEST(RkgTransformation2d, ReadsEachAffineMapWithItsBehaviour) {
    const double c = std::cos(rkgtest::kPi / 6);
    const double s = std::sin(rkgtest::kPi / 6);
    struct Case {
        const char* name;
        double matrix[4];
        Point2 translation;
        // Every bit of mustHave has to be set and every bit of mustLack clear. Bits in neither
        // mask are left open: the mirror row, for instance, says nothing about kRotate.
        std::uint8_t mustHave;
        std::uint8_t mustLack;
    };
    using T = RkgTransformation;
    // Matrices are row by row, so the columns are the images of the axes. In the uniform scale row
    // the first column is (2c, 2s), of length 2.
    const Case cases[] = {
        {"identity", {1, 0, 0, 1}, Point2(0, 0), 0, 0x7F},
        {"translation", {1, 0, 0, 1}, Point2(2, -3), T::kTranslate, T::kRotate | T::kMirror | T::kUniformScale},
        {"rotation", {c, -s, s, c}, Point2(0, 0), T::kRotate, T::kTranslate | T::kMirror | T::kUniformScale},
        {"mirror", {1, 0, 0, -1}, Point2(1, 1), T::kMirror | T::kTranslate, T::kNonOrthogonal},
        {"uniform scale", {2 * c, -2 * s, 2 * s, 2 * c}, Point2(0, 0), T::kUniformScale | T::kRotate,
         T::kNonUniformScale},
        {"non-uniform scale", {2, 0, 0, 3}, Point2(0, 0), T::kNonUniformScale, T::kNonOrthogonal},
        {"shear", {1, 0.5, 0, 1}, Point2(0, 1), T::kNonOrthogonal | T::kTranslate, 0},
    };
    const Point2 samples[] = {Point2(0, 0), Point2(1, 2), Point2(-3, 0.5)};
    for (const Case& k : cases) {
        RkgTransformation2d t;
        t.SetAffine(k.matrix, k.translation);
        EXPECT_EQ(t.GetBehaviour() & k.mustHave, k.mustHave) << k.name;
        EXPECT_EQ(t.GetBehaviour() & k.mustLack, 0) << k.name;
        double m[4];
        Point2 translation;
        t.GetAffine(m, translation);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(m[i], k.matrix[i], 1e-15) << k.name << " " << i;
        }
        EXPECT_TRUE(Near2(translation, k.translation, 1e-15)) << k.name;
        for (const Point2& p : samples) {
            const Point2 expected(k.matrix[0] * p.x + k.matrix[1] * p.y + k.translation.x,
                                  k.matrix[2] * p.x + k.matrix[3] * p.y + k.translation.y);
            EXPECT_TRUE(Near2(t.TransformPoint(p), expected, 1e-14)) << k.name;
        }
        // Two scales along perpendicular axes cannot express a shear, so that row is left out. For
        // the non-uniform row, p = (1, 2) has to come out as (2 * 1, 3 * 2) = (2, 6).
        if ((t.GetBehaviour() & T::kNonOrthogonal) == 0) {
            // The members alone rebuild the map: origin + scaled axes.
            const Point2 scale = (t.GetBehaviour() & T::kNonUniformScale) != 0 ? t.GetScaleVector()
                                                                                : Point2(t.GetScale(), t.GetScale());
            const Point2 p(1, 2);
            const Point2 x = t.GetXAxis();
            const Point2 y = t.GetYAxis();
            const Point2 rebuilt(t.GetOrigin().x + scale.x * p.x * x.x + scale.y * p.y * y.x,
                                 t.GetOrigin().y + scale.x * p.x * x.y + scale.y * p.y * y.y);
            EXPECT_TRUE(Near2(rebuilt, t.TransformPoint(p), 1e-14)) << k.name;
        }
    }
}

TEST(RkgTransformation2d, TakesTheXYActionOfAPlanarSpatialForm) {
    RkgAxis2Placement turned;
    ASSERT_EQ(turned.Initialize(Point3(1, 2, 0), Point3(0, 1, 0), Point3(0, 0, -1), 1), 0);
    const RkgTransformation spatial(turned);
    RkgTransformation2d planar;
    ASSERT_EQ(planar.SetFromTransformation(spatial), 0);
    for (const Point2& p : {Point2(0, 0), Point2(3, -1)}) {
        const Point3 q = spatial.TransformPoint(Point3(p.x, p.y, 0));
        EXPECT_TRUE(Near2(planar.TransformPoint(p), Point2(q.x, q.y), 1e-14));
    }
    // In the plane x goes to (0, 1) and y to (1, 0), a determinant of -1, so a frame can be a
    // plain turn in space and still a mirror here. Point (3, -1) lands on (1 - 1, 2 + 3) = (0, 5).
    EXPECT_NE(planar.GetBehaviour() & RkgTransformation::kMirror, 0);
    // Back in 3D it acts on the XY plane alone.
    const Point3 back = planar.ToTransformation().TransformPoint(Point3(3, -1, 0));
    EXPECT_TRUE(rkgtest::Near(back, Point3(planar.TransformPoint(Point2(3, -1)).x,
                                           planar.TransformPoint(Point2(3, -1)).y, 0), 1e-14));
    // A tilt or a lift out of the plane is refused; the form stays as it was.
    const RkgTransformation tilted(rkgtest::TiltedFrame());
    EXPECT_EQ(planar.SetFromTransformation(tilted), 9001);
    RkgAxis2Placement lifted;
    // The axes are the world axes, so only the origin's z of 1 can cause the refusal.
    lifted.SetFrame(Point3(0, 0, 1), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
    EXPECT_EQ(planar.SetFromTransformation(RkgTransformation(lifted)), 9001);
    EXPECT_TRUE(Near2(planar.TransformPoint(Point2(0, 0)), Point2(1, 2), 1e-14));
}

TEST(RkgParam2d, NormalizeMapsTheDomainOntoTheUnitSquare) {
    RkgParam2d param(RkgDegreeParam1d(), RkgParam1d(Interval(-5, 5)), true);
    const Box2 before = param.GetDomain();
    // Normalize rewrites the parametrization in place, so the corner values have to be taken
    // before it runs.
    const Point2 low = param.Apply(before.min);
    const Point2 high = param.Apply(before.max);
    ASSERT_EQ(param.Normalize(), 0);
    const Box2 after = param.GetDomain();
    EXPECT_EQ(after.min.x, 0.0);
    EXPECT_EQ(after.min.y, 0.0);
    EXPECT_EQ(after.max.x, 1.0);
    EXPECT_EQ(after.max.y, 1.0);
    EXPECT_TRUE(Near2(param.Map(Point2(0, 0)), low, 1e-12));
    EXPECT_TRUE(Near2(param.Map(Point2(1, 1)), high, 1e-12));
    EXPECT_NEAR(param.GetUParametrization().GetPeriod(), 1.0, 1e-15);
    // The u interval [1, 1] has no width to stretch onto [0, 1], so the call reports a status.
    RkgParam2d empty(RkgParam1d(Interval(1, 1)), RkgParam1d(Interval(0, 1)));
    EXPECT_EQ(empty.Normalize(), 9002);
    EXPECT_EQ(empty.GetVParametrization().GetInterval().max, 1.0);
}
