#include <cmath>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/core/RkgTransformation.h"

using rkgtest::Near;

TEST(RkgTransformation, ChoosesTheNarrowestBehaviour) {
    const RkgAxis2Placement tilted = rkgtest::TiltedFrame();
    const struct {
        const char* name;
        Point3 scale;
        std::uint8_t behaviour;
    } cases[] = {
        {"rigid", Point3(1, 1, 1), RkgTransformation::kTranslate | RkgTransformation::kRotate},
        {"uniform", Point3(2.5, 2.5, 2.5),
         RkgTransformation::kTranslate | RkgTransformation::kRotate | RkgTransformation::kUniformScale},
        {"mirror", Point3(1, 1, -1),
         RkgTransformation::kTranslate | RkgTransformation::kRotate | RkgTransformation::kMirror},
        {"non-uniform", Point3(1, 2, 3),
         RkgTransformation::kTranslate | RkgTransformation::kRotate | RkgTransformation::kNonUniformScale},
    };
    for (const auto& c : cases) {
        RkgTransformation transformation;
        EXPECT_TRUE(transformation.IsIdentity());
        transformation.ComposeWith(tilted, &c.scale);
        EXPECT_EQ(transformation.GetBehaviour(), c.behaviour) << c.name;
        const Point3 p(0.3, -1.2, 2.0);
        EXPECT_TRUE(Near(transformation.TransformPoint(p), rkgtest::MapPoint(tilted, c.scale, p), 1e-14)) << c.name;
    }
    // A shear cannot be a scaled rotation.
    RkgTransformation shear;
    const double m[9] = {1, 0.5, 0, 0, 1, 0, 0, 0, 1};
    shear.SetAffine(m, Point3());
    EXPECT_EQ(shear.GetBehaviour(), RkgTransformation::kNonOrthogonal);
    EXPECT_TRUE(Near(shear.TransformPoint(Point3(1, 2, 3)), Point3(2, 2, 3), 1e-15));
}

TEST(RkgTransformation, ScaledPlacementsScaleThenPlace) {
    const RkgAxis2Placement tilted = rkgtest::TiltedFrame();
    const Point3 scale(1, 2, 3);
    RkgAxis2Placement scaled;
    ASSERT_EQ(MakeScaledPlacement(scaled, tilted, scale), 0);
    const Point3 p(0.5, -1, 2);
    EXPECT_TRUE(Near(scaled.ToGlobal(p), rkgtest::MapPoint(tilted, scale, p), 1e-14));
    EXPECT_EQ(MakeScaledPlacement(scaled, tilted, Point3(1, 0, 1)), RkgStatusBadArgument);

    RkgAxis2Placement copy;
    ASSERT_EQ(CopyPlacement(copy, tilted), 0);
    EXPECT_TRUE(Near(copy.GetXDirection(), tilted.GetXDirection(), 0.0));

    RkgAxis2Placement first;
    ASSERT_EQ(first.Initialize(Point3(4, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), 1), 0);
    RkgAxis2Placement composed = first;
    ASSERT_EQ(ComposePlacement(composed, tilted, &scale), 0);
    EXPECT_TRUE(Near(composed.ToGlobal(p), rkgtest::MapPoint(tilted, scale, first.ToGlobal(p)), 1e-13));
}

TEST(RkgAxis2Placement, GlobalLocalAndMatrixAgree) {
    const RkgAxis2Placement tilted = rkgtest::TiltedFrame();
    const Point3 p(1.5, -2, 0.25);
    EXPECT_TRUE(Near(tilted.ToLocal(tilted.ToGlobal(p)), p, 1e-14));
    double m[16];
    tilted.GetMatrix(m);
    const Point3 g = tilted.ToGlobal(p);
    EXPECT_NEAR(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], g.x, 1e-14);
    EXPECT_NEAR(m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7], g.y, 1e-14);
    EXPECT_NEAR(m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11], g.z, 1e-14);
    EXPECT_EQ(m[15], 1.0);
}

TEST(RkgParam1d, KindsAndPeriodsFollowTheirClass) {
    const struct {
        const char* name;
        RkgParam1d param;
        std::uint32_t type;
        bool periodic;
        bool angle;
        double period;
    } cases[] = {
        {"linear", RkgParam1d(Interval(0, 1)), RkgTypeParam1d, false, false, 0.0},
        {"periodic", RkgPeriodicParam1d(Interval(0, 4), 1, 0, 4), RkgTypePeriodicParam1d, true, false, 4.0},
        {"angle", RkgAngleParam1d(Interval(0, 1)), RkgTypeAngleParam1d, true, true, 2 * rkgtest::kPi},
        {"radian", RkgRadianParam1d(Interval(0, 1)), RkgTypeRadianParam1d, true, true, 2 * rkgtest::kPi},
        {"degree", RkgDegreeParam1d(), RkgTypeDegreeParam1d, true, false, 360.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.param.GetType(), c.type) << c.name;
        EXPECT_TRUE(c.param.IsOfType(RkgTypeParam1d)) << c.name;
        EXPECT_EQ(c.param.IsOfType(RkgTypePeriodicParam1d), c.periodic) << c.name;
        EXPECT_EQ(c.param.IsOfType(RkgTypeAngleParam1d), c.angle) << c.name;
        EXPECT_EQ(c.param.IsPeriodic(), c.periodic) << c.name;
        EXPECT_NEAR(c.param.GetPeriod(), c.period, 1e-12) << c.name;
    }
}

TEST(RkgParam1d, MappingKeepsTheImplicitParameter) {
    RkgParam1d param(Interval(10, 20), 2.0, 1.0);
    const double s = param.MapParameter(12.5);
    ASSERT_EQ(param.MapOnto(Interval(0, 1)), 0);
    EXPECT_DOUBLE_EQ(param.MapParameter(0.25), s);
    EXPECT_DOUBLE_EQ(param.UnmapParameter(s), 0.25);
    param.Reverse();
    EXPECT_DOUBLE_EQ(param.MapParameter(0.75), s);
    EXPECT_EQ(param.MapOnto(Interval(1, 1)), RkgStatusEmptyInterval);

    RkgParam2d pair(RkgParam1d(Interval(0, 1), 2, 0), RkgParam1d(Interval(5, 6), 3, 1));
    const Point2 implicit = pair.Map(Point2(0.5, 5.5));
    pair.SwapUV();
    EXPECT_TRUE(pair.IsUVSwapped());
    const Point2 swapped = pair.Map(Point2(5.5, 0.5));
    EXPECT_DOUBLE_EQ(swapped.x, implicit.x);
    EXPECT_DOUBLE_EQ(swapped.y, implicit.y);
    const Point2 back = pair.Unmap(implicit);
    EXPECT_DOUBLE_EQ(back.x, 5.5);
    EXPECT_DOUBLE_EQ(back.y, 0.5);
    EXPECT_EQ(pair.GetType(), RkgTypeParam2d);
}
