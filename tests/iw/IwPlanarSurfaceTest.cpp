// The toolkit's flatness test of B-spline surfaces and its point-to-plane
// distance.

#include <gtest/gtest.h>

#include <cmath>

#include "IwResultChecks.h"
#include "iw/core/IwContext.h"
#include "iw/core/IwPlaneDistance.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwPlanarSurfaceTest.h"
#include "iw/geometry/IwPlane.h"

namespace {

using iwcheck::Own;

struct PlanarFixture : ::testing::Test {
    IwContext context{0, 0, 0, 0};

    // A bicubic over [0, 1]² on the net z(x, y) = height(x, y), x = u and
    // y = v at the poles' thirds; u = 0.5 a knot of full multiplicity.
    template <class Height>
    IwBSplineSurface* Net(Height height) {
        IwBSplineSurfaceDefinition d;
        d.degreeU = 3;
        d.degreeV = 3;
        d.knotsU = {0, 0.5, 1};
        d.multiplicitiesU = {4, 3, 4};
        d.knotsV = {0, 1};
        d.multiplicitiesV = {4, 4};
        const double us[] = {0, 1.0 / 6, 2.0 / 6, 0.5, 4.0 / 6, 5.0 / 6, 1};
        for (double u : us)
            for (int j = 0; j < 4; ++j) {
                const double v = j / 3.0;
                // A tilted frame, so that the plane is none of the axes'.
                const double z = height(u, v);
                d.poles.Add({u + 0.3 * z, v, z - 0.3 * u});
            }
        IwBSplineSurface* s = nullptr;
        EXPECT_EQ(IwBSplineSurface::CreateFromKnots(&context, d, s), 1000u);
        return s;
    }
};

using IwPlanarSurface = PlanarFixture;

TEST_F(IwPlanarSurface, FlatNetsArePlanarOverTheDomainTheyHave) {
    const struct {
        const char* name;
        double bulge;          // height of the second half (u > 0.5) above flat
        bool restrictToFlat;   // the domain cut to u in [0, 0.5]
        bool planar;
    } rows[] = {
        {"flat", 0.0, false, true},
        {"a bump of 1e-3", 1e-3, false, false},
        {"a bump of 1e-9", 1e-9, false, true},
        {"bumped, cut to its flat half", 0.2, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Own<IwBSplineSurface> surface(Net([&](double u, double v) {
            return 0.5 * u - 0.25 * v + (u > 0.5 ? row.bulge * (u - 0.5) * std::sin(3 * v + 0.2) : 0.0);
        }));
        ASSERT_NE(surface.p, nullptr);
        if (row.restrictToFlat) {
            IwExtent2d half = surface->GetUVDomain();
            half.u.max = 0.5;
            ASSERT_EQ(surface->RestrictDomain(half), 1000u);
        }
        bool planar = !row.planar;
        IwPlane* plane = nullptr;
        EXPECT_EQ(IwTestPlanarSurface(&context, *surface, 1e-7, planar, &plane), 1000u);
        EXPECT_EQ(planar, row.planar);
        Own<IwPlane> held(plane);
        EXPECT_EQ(plane != nullptr, row.planar);
        if (plane == nullptr) continue;
        // Points of the (flat part of the) surface lie on the plane found.
        IwAxis2Placement frame;
        ASSERT_EQ(plane->GetPlacement(frame), 1000u);
        for (double u : {0.0, 0.2, 0.5}) {
            for (double v : {0.0, 0.4, 1.0}) {
                IwVector3d p{};
                ASSERT_EQ(surface->EvaluatePoint({u, v}, p), 1000u);
                double distance = -1;
                ASSERT_EQ(IwDistancePointToPlane(p, frame.GetOrigin(), frame.GetZAxis(), distance), 1000u);
                EXPECT_LT(distance, 1e-9);
            }
        }
        // Without a plane asked for, the answer alone.
        planar = !row.planar;
        EXPECT_EQ(IwTestPlanarSurface(&context, *surface, 1e-7, planar, nullptr), 1000u);
        EXPECT_EQ(planar, row.planar);
    }
}

TEST_F(IwPlanarSurface, AToleranceThatIsNotPositiveIsRefused) {
    Own<IwBSplineSurface> surface(Net([](double u, double) { return u; }));
    for (double tolerance : {0.0, -1.0, std::nan("")}) {
        SCOPED_TRACE(tolerance);
        bool planar = true;
        IwPlane* plane = reinterpret_cast<IwPlane*>(&context);
        EXPECT_EQ(IwTestPlanarSurface(&context, *surface, tolerance, planar, &plane), 1007u);
        EXPECT_FALSE(planar);
        EXPECT_EQ(plane, nullptr);
    }
}

TEST(IwPlaneDistance, OnlyUnitNormalsMeasure) {
    const struct {
        IwVector3d normal;
        std::uint32_t status;
        double distance;
    } rows[] = {
        {{0, 0, 1}, 1000, 2.5},
        {{0, 0, -1}, 1000, 2.5},
        {{0, 0.6, 0.8}, 1000, std::fabs(0.6 * 3 + 0.8 * 2.5)},
        {{0, 0, 1 + 4e-13}, 1000, 2.5 * (1 + 4e-13)},
        {{0, 0, 2}, 1001, -1},
        {{0, 0, 0.5}, 1001, -1},
        {{0, 0, 0}, 1001, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.normal.z);
        double distance = -1;
        EXPECT_EQ(IwDistancePointToPlane({7, 4, 3.5}, {1, 1, 1}, row.normal, distance), row.status);
        EXPECT_NEAR(distance, row.distance, 1e-12);
    }
}

}  // namespace
