// The parameter-mapped surface: a basis read through a 2D map of its
// parameters, evaluated, projected, copied and mapped back and forth as the
// tessellators' UV conversions use it.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryStreamTestSupport.h"
#include "RkgGeometryTestSupport.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgParameterMappedSurface.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

using namespace rkgtest;

// A bicubic patch over [1, 2] x [1, 2] with a curved net.
RkgCountedPtr<RkgSurface> Bicubic() {
    RkgArray<Point3> points;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            points.Append(Point3(i, j, 0.3 * ((i * j) % 3) - 0.1 * i * i + 0.05 * j));
        }
    }
    RkgArray<double> knots;
    knots.Append(1.0);
    knots.Append(2.0);
    RkgArray<std::uint32_t> mults;
    mults.Append(4);
    mults.Append(4);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBSplineSurface(points, nullptr, knots, knots, mults, mults, 3, 3, 0, 0, out), 0);
    return out;
}

RkgCountedPtr<RkgSurface> TiltedCylinder() {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeCylinder(TiltedFrame(), 1.5, out), 0);
    return out;
}

RkgCountedPtr<RkgSurface> TiltedSphere() {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeSphere(TiltedFrame(), 2.0, out), 0);
    return out;
}

struct Case {
    std::string name;
    std::function<RkgCountedPtr<RkgSurface>()> basis;
    RkgParam2d mapping;
    // The caller period of u, 0 when u does not repeat.
    double uPeriod;
};

std::vector<Case> Cases() {
    const double pi = kPi;
    return {
        // u in [0, 2] -> [1, 2]; v in [0, 4] -> [2, 1] (reversed).
        {"B-spline, scaled and reversed", Bicubic,
         RkgParam2d(RkgParam1d(Interval(0, 2), 0.5, 1.0), RkgParam1d(Interval(0, 4), -0.25, 2.0)), 0.0},
        // Caller u feeds the basis's v and caller v its u.
        {"B-spline, swapped", Bicubic,
         RkgParam2d(RkgParam1d(Interval(-1, 1), 0.5, 1.5), RkgParam1d(Interval(10, 20), 0.1, 0.0), true), 0.0},
        // The cylinder's u is in degrees: [0, 180] -> [0, 360] repeats after
        // 180; v in [1, 3] -> [0, 2].
        {"cylinder, periodic u", TiltedCylinder,
         RkgParam2d(RkgParam1d(Interval(0, 180), 2.0, 0.0), RkgParam1d(Interval(1, 3), 1.0, -1.0)), 180.0},
        // Caller u -> latitude, caller v -> longitude.
        {"sphere, swapped", TiltedSphere,
         RkgParam2d(RkgParam1d(Interval(-1, 1), 1.25, 0.0), RkgParam1d(Interval(0, 2 * pi / 3), 3.0, 0.0), true),
         0.0},
    };
}

// Nine parameters across the domain, off its corners.
std::vector<Point2> NineParameters(const Box2& d) {
    std::vector<Point2> out;
    for (int k = 0; k < 9; ++k) {
        const double f = (k + 0.5) / 9.0;
        out.push_back(Point2(d.min.x + (d.max.x - d.min.x) * f, d.min.y + (d.max.y - d.min.y) * (1.0 - f * f)));
    }
    return out;
}

}  // namespace

TEST(RkgParameterMappedSurface, EvaluatesTheBasisThroughItsMap) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkgSurface> basis = c.basis();
        RkgCountedPtr<RkgSurface> mapped;
        ASSERT_EQ(MakeParameterMappedSurface(basis.GetPointer(), c.mapping, mapped), 0);
        EXPECT_EQ(mapped->GetType(), RkgTypeParameterMappedSurface);
        EXPECT_TRUE(mapped->IsOfType(RkgTypeParameterMappedSurface));
        // The UV conversions find its map as a parametrised kind's.
        EXPECT_TRUE(mapped->IsOfType(RkgTypeParamSurface));
        EXPECT_FALSE(mapped->IsOfType(RkgTypeBlendSurface));
        const Box2 domain = mapped->GetDomain();
        const Box2 expected = c.mapping.GetDomain();
        EXPECT_TRUE(SameBits(domain.min.x, expected.min.x) && SameBits(domain.max.x, expected.max.x) &&
                    SameBits(domain.min.y, expected.min.y) && SameBits(domain.max.y, expected.max.y));
        EXPECT_EQ(mapped->IsPeriodic(1), c.uPeriod > 0.0);
        if (c.uPeriod > 0.0) {
            EXPECT_EQ(mapped->GetPeriod(1), c.uPeriod);
        }
        const bool swapped = c.mapping.IsUVSwapped();
        const double au = c.mapping.GetUParametrization().GetCoefficient();
        const double av = c.mapping.GetVParametrization().GetCoefficient();
        RkgCountedPtr<RkgSurface> copy;
        ASSERT_EQ(mapped->Clone(copy), 0);
        for (const Point2& uv : NineParameters(domain)) {
            SCOPED_TRACE(::testing::Message() << "(" << uv.x << ", " << uv.y << ")");
            // The basis pair MapParameters gives addresses the same point.
            double bu = uv.x;
            double bv = uv.y;
            ASSERT_EQ(mapped->MapParameters(bu, bv), 0);
            const Point2 direct = c.mapping.Map(uv);
            EXPECT_TRUE(SameBits(bu, direct.x) && SameBits(bv, direct.y));
            Point3 grid[4];
            Point3 basisGrid[4];
            ASSERT_EQ(mapped->Evaluate(uv, 1, nullptr, 0, grid), 0);
            ASSERT_EQ(basis->Evaluate(Point2(bu, bv), 1, nullptr, 0, basisGrid), 0);
            EXPECT_TRUE(SameBits(grid[0], basisGrid[0]));
            // Chain rule: d/du is a_u times the basis derivative u feeds.
            const Point3& feedsU = swapped ? basisGrid[1] : basisGrid[2];
            const Point3& feedsV = swapped ? basisGrid[2] : basisGrid[1];
            EXPECT_TRUE(Near(grid[2], Vector3Scale(feedsU, au), 1e-13 * Size(feedsU)));
            EXPECT_TRUE(Near(grid[1], Vector3Scale(feedsV, av), 1e-13 * Size(feedsV)));
            EXPECT_TRUE(Near(grid[3], Vector3Scale(basisGrid[3], au * av), 1e-13 * Size(basisGrid[3])));
            // MapUV takes the basis pair back.
            Point2 back(bu, bv);
            ASSERT_EQ(mapped->MapUV(back), 0);
            EXPECT_NEAR(back.x, uv.x, 1e-13 * (1.0 + std::fabs(uv.x)));
            EXPECT_NEAR(back.y, uv.y, 1e-13 * (1.0 + std::fabs(uv.y)));
            // The copy answers the same; a projection finds the parameters.
            EXPECT_TRUE(SameBits(At(*copy, uv.x, uv.y), grid[0]));
            Point2 foot;
            ASSERT_EQ(mapped->ProjectPoint(grid[0], foot, 0), 0);
            EXPECT_TRUE(Near(At(*mapped, foot.x, foot.y), grid[0], 1e-9));
        }
        if (c.uPeriod > 0.0) {
            // One period on, past the domain (extended), the same point.
            Point3 p;
            Point3 q;
            ASSERT_EQ(mapped->Evaluate(Point2(0.3 + c.uPeriod, 2.0), 0, nullptr, 1, &p), 0);
            ASSERT_EQ(mapped->Evaluate(Point2(0.3, 2.0), 0, nullptr, 1, &q), 0);
            EXPECT_TRUE(Near(p, q, 1e-12));
        }
    }
}

TEST(RkgParameterMappedSurface, OrderTwoGridMatchesDifferences) {
    for (const Case& c : Cases()) {
        const RkgCountedPtr<RkgSurface> basis = c.basis();
        RkgCountedPtr<RkgSurface> mapped;
        ASSERT_EQ(MakeParameterMappedSurface(basis.GetPointer(), c.mapping, mapped), 0);
        const Box2 d = mapped->GetDomain();
        const Point2 uv(0.4 * d.min.x + 0.6 * d.max.x, 0.7 * d.min.y + 0.3 * d.max.y);
        ExpectGridMatchesDifferences(*mapped, uv, 1e-5 * (d.max.x - d.min.x), 1e-5 * (d.max.y - d.min.y), 1e-6, false,
                                     c.name.c_str());
    }
}

TEST(RkgParameterMappedSurface, BadMapsAreRefused) {
    const RkgCountedPtr<RkgSurface> basis = Bicubic();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const RkgParam1d good(Interval(0, 1), 1.0, 1.0);
    const struct {
        const char* name;
        RkgSurface* basis;
        RkgParam2d mapping;
    } refused[] = {
        {"no basis", nullptr, RkgParam2d(good, good)},
        {"zero coefficient", basis.GetPointer(), RkgParam2d(RkgParam1d(Interval(0, 1), 0.0, 1.0), good)},
        {"NaN offset", basis.GetPointer(), RkgParam2d(good, RkgParam1d(Interval(0, 1), 1.0, nan))},
        {"empty interval", basis.GetPointer(), RkgParam2d(RkgParam1d(Interval(1, 1), 1.0, 0.0), good)},
        // [0, 1] + 1.5 = [1.5, 2.5] leaves the patch's [1, 2].
        {"off the basis", basis.GetPointer(), RkgParam2d(RkgParam1d(Interval(0, 1), 1.0, 1.5), good)},
    };
    for (const auto& r : refused) {
        RkgCountedPtr<RkgSurface> out = Bicubic();
        EXPECT_EQ(MakeParameterMappedSurface(r.basis, r.mapping, out), RkgStatusBadArgument) << r.name;
        EXPECT_FALSE(out) << r.name;
    }

}

// Its PRC form is the transform entity under the identity with the map in
// its UV parameterization: written in both forms it reads back as the kind
// with the very map, evaluates bit-equal and writes the same bytes again.
TEST(RkgParameterMappedSurface, WritesAsTheIdentityTransformAndReadsBackAsTheKind) {
    std::vector<Case> cases = Cases();
    // A tilted frame's axes normalise again on reading; a turned one's are
    // exact, so its cylinder reads back bit for bit.
    cases[2].basis = [] {
        RkgAxis2Placement turned;
        EXPECT_EQ(turned.Initialize(Point3(1, -2, 0.5), Point3(0, 1, 0), Point3(0, 0, 1), 0), 0);
        RkgCountedPtr<RkgSurface> out;
        EXPECT_EQ(MakeCylinder(turned, 1.5, out), 0);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkgSurface> basis = c.basis();
        RkgCountedPtr<RkgSurface> mapped;
        ASSERT_EQ(MakeParameterMappedSurface(basis.GetPointer(), c.mapping, mapped), 0);
        EXPECT_EQ(mapped->GetPRCType(), 93u);
        for (GeometryForm form : {GeometryForm::Pointer, GeometryForm::Entity}) {
            SCOPED_TRACE(FormName(form));
            const std::vector<std::uint8_t> bytes = WriteGeometry(*mapped, form);
            const RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, form, true);
            ASSERT_TRUE(read);
            ASSERT_EQ(read->GetType(), RkgTypeParameterMappedSurface);
            const auto& back = static_cast<const RkgParamSurface&>(*read.GetPointer());
            for (int direction = 0; direction < 2; ++direction) {
                const RkgParam1d& a = direction == 0 ? c.mapping.GetUParametrization()
                                                     : c.mapping.GetVParametrization();
                const RkgParam1d& b = direction == 0 ? back.GetParametrization().GetUParametrization()
                                                     : back.GetParametrization().GetVParametrization();
                EXPECT_TRUE(SameBits(a.GetCoefficient(), b.GetCoefficient()));
                EXPECT_TRUE(SameBits(a.GetOffset(), b.GetOffset()));
                EXPECT_TRUE(SameBits(a.GetInterval().min, b.GetInterval().min));
                EXPECT_TRUE(SameBits(a.GetInterval().max, b.GetInterval().max));
            }
            EXPECT_EQ(back.GetParametrization().IsUVSwapped(), c.mapping.IsUVSwapped());
            EXPECT_EQ(back.IsPeriodic(1), c.uPeriod > 0.0);
            for (const Point2& uv : NineParameters(mapped->GetDomain())) {
                EXPECT_TRUE(SameBits(At(back, uv.x, uv.y), At(*mapped, uv.x, uv.y)));
            }
            EXPECT_EQ(WriteGeometry(*read, form), bytes);
        }
    }
}

// A transform entity that moves its basis stays the transformed kind, its
// parameters mapped or not.
TEST(RkgParameterMappedSurface, ATransformThatMovesItsBasisStaysTheTransformedKind) {
    const RkgCountedPtr<RkgSurface> basis = Bicubic();
    const double unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    RkgCountedPtr<RkgSurface> moved;
    ASSERT_EQ(MakeTransformedSurface(basis.GetPointer(), RkgLinearFunction3d(unit, Point3(0, 0, 1)), moved), 0);
    ASSERT_EQ(moved->Reparametrize(Box2(Point2(0, 0), Point2(2, 4))), 0);
    RkgCountedPtr<RkgSurface> unmapped;
    ASSERT_EQ(MakeTransformedSurface(basis.GetPointer(), RkgLinearFunction3d(unit, Point3(0, 0, 1)), unmapped), 0);
    for (const RkgSurface* surface : {moved.GetPointer(), unmapped.GetPointer()}) {
        const std::vector<std::uint8_t> bytes = WriteGeometry(*surface, GeometryForm::Entity);
        const RkgCountedPtr<RkgGeometry> read = ReadGeometry(bytes, GeometryForm::Entity, true);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetType(), RkgTypeTransformedSurface);
        const Box2 d = surface->GetDomain();
        for (const Point2& uv : NineParameters(d)) {
            EXPECT_TRUE(SameBits(At(static_cast<const RkgSurface&>(*read.GetPointer()), uv.x, uv.y),
                                 At(*surface, uv.x, uv.y)));
        }
        EXPECT_EQ(WriteGeometry(*read, GeometryForm::Entity), bytes);
    }
}
