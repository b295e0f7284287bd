// Direct writes of cone and torus values, the torus's two tests and the
// map's offsets: what the healer's normalisations build on.

#include <gtest/gtest.h>

#include <cmath>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

constexpr double kPi = 3.141592653589793;
const double kTolerance = 5e-9;

Point3 At(const RkgSurface& surface, double u, double v) {
    Point3 p;
    EXPECT_EQ(surface.Evaluate(Point2(u, v), 0, &kTolerance, 1, &p), 0);
    return p;
}

TEST(RkgAnalyticValueWrites, ConeDefinitionWrittenMovesProfileAndApex) {
    RkgCountedPtr<RkgSurface> surface;
    ASSERT_EQ(MakeCone(RkgAxis2Placement(), 1.0, 10.0, surface), 0);
    RkgCone& cone = static_cast<RkgCone&>(*surface.GetPointer());
    (void)At(cone, 0.0, 0.0);  // a decided closed form must not survive the write
    ASSERT_EQ(cone.SetDefinition(2.0, 0.3), 0);
    double radius = 0.0;
    double angle = 0.0;
    ASSERT_EQ(cone.GetDefinition(radius, angle), 0);
    EXPECT_EQ(radius, 2.0);
    EXPECT_EQ(angle, 0.3);
    // u in degrees: at v the radius is 2 + v tan 0.3.
    const Point3 p = At(cone, 90.0, 1.5);
    EXPECT_NEAR(p.x, 0.0, 1e-12);
    EXPECT_NEAR(p.y, 2.0 + 1.5 * std::tan(0.3), 1e-12);
    EXPECT_NEAR(p.z, 1.5, 1e-12);
    double apex = 0.0;
    std::uint8_t flag = 0;
    ASSERT_EQ(cone.GetApexParameter(apex, flag), 0);
    EXPECT_NEAR(apex, -2.0 * std::cos(0.3) / std::sin(0.3), 1e-12);
}

TEST(RkgAnalyticValueWrites, TorusRadiiWrittenAndItsTwoTests) {
    RkgCountedPtr<RkgSurface> surface;
    ASSERT_EQ(MakeTorus(RkgAxis2Placement(), 3.0, 1.0, surface), 0);
    RkgTorus& torus = static_cast<RkgTorus&>(*surface.GetPointer());
    (void)At(torus, 0.0, 0.0);
    ASSERT_EQ(torus.SetRadii(1.0, 2.0), 0);
    EXPECT_NEAR(At(torus, 0.0, 0.0).x, 3.0, 1e-12);
    EXPECT_NEAR(At(torus, 0.0, 180.0).x, -1.0, 1e-12);

    const struct {
        double major, minor, v;  // v in degrees
        bool reaches, inner;
    } rows[] = {
        {3.0, 1.0, 180.0, false, false},  // ring torus: never inner
        {1.0, 2.0, 0.0, true, false},     {1.0, 2.0, 180.0, true, true},
        {-1.0, 2.0, 0.0, true, true},     {-1.0, 2.0, 180.0, true, false},
        {0.0, 2.0, 180.0, false, false},  // a sphere twice over: no parts
        {1.0, -2.0, 0.0, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.major << " " << row.minor << " " << row.v);
        ASSERT_EQ(torus.SetRadii(row.major, row.minor), 0);
        EXPECT_EQ(torus.FormTest(), row.reaches);
        EXPECT_EQ(torus.PointSideTest(Point2(30.0, row.v)), row.inner);
    }
    // The inner part is a property of the point: the same torus written with
    // the opposite major radius and the map turned (u + pi, v -> pi - v)
    // answers the same at the same parameters.
    ASSERT_EQ(torus.SetRadii(1.0, 2.0), 0);
    const bool before = torus.PointSideTest(Point2(30.0, 150.0));
    const Point3 p = At(torus, 30.0, 150.0);
    ASSERT_EQ(torus.SetRadii(-1.0, 2.0), 0);
    RkgParam2d& param = torus.EditParametrization();
    RkgParam1d& u = param.GetUParametrization();
    RkgParam1d& v = param.GetVParametrization();
    u.SetCoefficients(u.GetCoefficient(), u.GetOffset() + kPi);
    v.SetCoefficients(-v.GetCoefficient(), kPi - v.GetOffset());
    EXPECT_LT(Point3Distance(At(torus, 30.0, 150.0), p), 1e-12);
    EXPECT_EQ(torus.PointSideTest(Point2(30.0, 150.0)), before);
}

TEST(RkgAnalyticValueWrites, MapOffsetsAndInstalledDirections) {
    RkgParam2d param(RkgParam1d(Interval(0, 1), 2.0, 0.5), RkgParam1d(Interval(-1, 1), -1.0, 3.0));
    EXPECT_EQ(param.GetOffsets().x, 0.5);
    EXPECT_EQ(param.GetOffsets().y, 3.0);
    param.SetParams(RkgPeriodicParam1d(Interval(2, 4), 1.0, 0.0, 2.0), RkgAngleParam1d(Interval(0, 1)));
    EXPECT_TRUE(param.GetUParametrization().IsOfType(14411));
    EXPECT_EQ(param.GetUParametrization().GetPeriod(), 2.0);
    EXPECT_TRUE(param.GetVParametrization().IsOfType(14412));
    EXPECT_EQ(param.GetDomain().min.x, 2.0);
    EXPECT_EQ(param.GetOffsets().y, 0.0);
}

}  // namespace
