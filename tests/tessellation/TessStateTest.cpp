// Bounding spheres built, grown, scaled and reset; the stripe tessellator's
// process-wide tolerances, box and the two box operations.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkBoundingSphere.h"

namespace {

void ExpectSphere(const RkBoundingSphere& s, double x, double y, double z, double r, const char* what) {
    EXPECT_EQ(s.center.x, x) << what;
    EXPECT_EQ(s.center.y, y) << what;
    EXPECT_EQ(s.center.z, z) << what;
    EXPECT_EQ(s.radius, r) << what;
}

void ExpectBox(const Box3& b, const Point3& min, const Point3& max, const char* what) {
    EXPECT_EQ(b.min.x, min.x) << what;
    EXPECT_EQ(b.min.y, min.y) << what;
    EXPECT_EQ(b.min.z, min.z) << what;
    EXPECT_EQ(b.max.x, max.x) << what;
    EXPECT_EQ(b.max.y, max.y) << what;
    EXPECT_EQ(b.max.z, max.z) << what;
}

}  // namespace

TEST(RkBoundingSphere, ConstructorsAndResetGiveTheStatedValues) {
    ExpectSphere(RkBoundingSphere(), 0, 0, 0, -1, "default");
    ExpectSphere(RkBoundingSphere(1.5f, -2.0f, 0.25f, 3.0f), 1.5, -2, 0.25, 3, "values");
    const float centre[3] = {-4.0f, 8.5f, 16.0f};
    const RkBoundingSphere fromPoint(centre, 0.0f);
    ExpectSphere(fromPoint, -4, 8.5, 16, 0, "point");
    const RkBoundingSphere copy(fromPoint);
    ExpectSphere(copy, -4, 8.5, 16, 0, "copy");
    RkBoundingSphere reset(1, 2, 3, 4);
    reset.Reset();
    ExpectSphere(reset, 0, 0, 0, -1, "reset");
}

TEST(RkBoundingSphere, BoxesSetTheSphereAndAnUnsetSphereTakesTheFirstBox) {
    RkBoundingSphere s;
    EXPECT_EQ(s.SetFromBox(Box3(Point3(0, 0, 0), Point3(2, 2, 1))), 0u);
    ExpectSphere(s, 1, 1, 0.5, 1.5, "set");
    const RkBoundingSphere before = s;
    EXPECT_EQ(s.SetFromBox(Box3()), 1u);
    ExpectSphere(s, before.center.x, before.center.y, before.center.z, before.radius, "empty box");

    RkBoundingSphere added;
    EXPECT_EQ(added.AddBox(Box3(Point3(0, 0, 0), Point3(2, 2, 1))), 0u);
    ExpectSphere(added, 1, 1, 0.5, 1.5, "add on unset");
    EXPECT_EQ(added.AddBox(Box3()), 1u);
    ExpectSphere(added, 1, 1, 0.5, 1.5, "add empty");
    // A box inside the inscribed cube keeps the sphere.
    EXPECT_EQ(added.AddBox(Box3(Point3(0.9, 0.9, 0.4), Point3(1.1, 1.1, 0.6))), 0u);
    EXPECT_NEAR(added.radius, 1.5, 1e-12);
    EXPECT_NEAR(added.center.z, 0.5, 1e-12);
}

TEST(RkBoundingSphere, AddSphereCopiesIntoAnUnsetSphereAndGrowsASetOne) {
    const struct {
        RkBoundingSphere self, other;
        std::uint32_t result;
        double x, radius;
        const char* what;
    } cases[] = {
        {RkBoundingSphere(), RkBoundingSphere(), 0, 0, -1, "both unset"},
        {RkBoundingSphere(5, 0, 0, 2), RkBoundingSphere(), 0, 5, 2, "other unset"},
        {RkBoundingSphere(), RkBoundingSphere(5, 0, 0, 2), 0, 5, 2, "copied"},
        {RkBoundingSphere(), RkBoundingSphere(5, 0, 0, 0), 0, 5, 0, "radius 0 counts"},
        // Inscribed cubes [-1, 1]^3 and [3, 5]^3 (radius sqrt 3 each): the
        // united box [-1, 5] x [-1, 1]^2 has half diagonal sqrt(11).
        {RkBoundingSphere(0, 0, 0, std::sqrt(3.0f)), RkBoundingSphere(4, 0, 0, std::sqrt(3.0f)), 0, 2,
         std::sqrt(11.0), "grown"},
    };
    for (const auto& c : cases) {
        RkBoundingSphere s = c.self;
        EXPECT_EQ(s.AddSphere(c.other), c.result) << c.what;
        EXPECT_NEAR(s.center.x, c.x, 1e-6) << c.what;
        EXPECT_NEAR(s.radius, c.radius, 1e-6) << c.what;
        EXPECT_EQ(s.center.y == 0.0 || std::fabs(s.center.y) < 1e-6, true) << c.what;
    }
}

TEST(RkBoundingSphere, ScaleMultipliesOnlyByPositiveFactors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        RkBoundingSphere sphere;
        double factor;
        std::uint32_t result;
        RkBoundingSphere expected;
    } cases[] = {
        {RkBoundingSphere(1, -2, 0.5f, 3), 2.0, 0, RkBoundingSphere(2, -4, 1, 6)},
        {RkBoundingSphere(1, -2, 0.5f, 3), 0.5, 0, RkBoundingSphere(0.5f, -1, 0.25f, 1.5f)},
        {RkBoundingSphere(1, -2, 0.5f, 3), 0.0, 1, RkBoundingSphere(1, -2, 0.5f, 3)},
        {RkBoundingSphere(1, -2, 0.5f, 3), -1.0, 1, RkBoundingSphere(1, -2, 0.5f, 3)},
        {RkBoundingSphere(1, -2, 0.5f, 3), nan, 1, RkBoundingSphere(1, -2, 0.5f, 3)},
        // Still not computed afterwards.
        {RkBoundingSphere(), 2.0, 0, RkBoundingSphere(0, 0, 0, -2)},
    };
    for (const auto& c : cases) {
        RkBoundingSphere s = c.sphere;
        EXPECT_EQ(s.Scale(c.factor), c.result) << c.factor;
        ExpectSphere(s, c.expected.center.x, c.expected.center.y, c.expected.center.z, c.expected.radius, "scale");
        // The older free form follows the member.
        RkBoundingSphere old = c.sphere;
        ScaleBoundingSphere(old, c.factor);
        ExpectSphere(old, c.expected.center.x, c.expected.center.y, c.expected.center.z, c.expected.radius, "old");
    }
}

TEST(TessSettings, TolerancesAreCappedAndReadBackThroughTheirAddresses) {
    const struct {
        double given, granularity, thickness;
    } cases[] = {
        {0.01, 0.001, 0.01},
        {0.0001, 0.0001, 0.0001},
        {0.5, 0.001, 0.1},
        {0.1, 0.001, 0.1},
        {0.0, 0.0, 0.0},
        {-1.0, -1.0, -1.0},
    };
    const double* granularity = GetTessGranularity();
    const double* thickness = GetTessSmallestThickness();
    const double* tolerance = GetTessTolerance();
    for (const auto& c : cases) {
        SetTessGranularity(c.given);
        SetTessSmallestThickness(c.given);
        SetTessTolerance(c.given * 3);
        EXPECT_EQ(*granularity, c.granularity) << c.given;
        EXPECT_EQ(*thickness, c.thickness) << c.given;
        EXPECT_EQ(*tolerance, c.given * 3) << c.given;
        EXPECT_EQ(GetTessGranularity(), granularity);
        EXPECT_EQ(GetTessSmallestThickness(), thickness);
    }
    for (const std::uint8_t flag : {0, 1, 255}) {
        SetTessContextFlag(flag);
        EXPECT_EQ(GetTessContextFlag(), flag);
    }
}

TEST(TessSettings, TheTessellationBoxCollectsPointsUntilReset) {
    const Box3* box = GetTessBox();
    ResetTessBox();
    ExpectBox(*box, Point3(1, 0, 0), Point3(-1, 0, 0), "reset");
    AddPointToTessBox(Point3(2, -3, 4));
    ExpectBox(*box, Point3(2, -3, 4), Point3(2, -3, 4), "first point");
    AddPointToTessBox(Point3(-1, 5, 4.5));
    AddPointToTessBox(Point3(0, 0, 0));
    ExpectBox(*box, Point3(-1, -3, 0), Point3(2, 5, 4.5), "three points");
    ResetTessBox();
    EXPECT_GT(box->min.x, box->max.x);
    EXPECT_EQ(GetTessBox(), box);
}

TEST(TessSettings, InflateGrowsByHalfTheLargestExtentAndContainsIncludesTheFaces) {
    const struct {
        Box3 box;
        double factor;
        Box3 expected;
    } inflate[] = {
        {Box3(Point3(0, 0, 0), Point3(4, 2, 1)), 0.5, Box3(Point3(-1, -1, -1), Point3(5, 3, 2))},
        {Box3(Point3(0, 0, 0), Point3(1, 3, 2)), 1.0, Box3(Point3(-1.5, -1.5, -1.5), Point3(2.5, 4.5, 3.5))},
        {Box3(Point3(1, 1, 1), Point3(1, 1, 1)), 2.0, Box3(Point3(1, 1, 1), Point3(1, 1, 1))},
        {Box3(Point3(0, 0, 0), Point3(4, 2, 1)), -0.25, Box3(Point3(0.5, 0.5, 0.5), Point3(3.5, 1.5, 0.5))},
    };
    for (const auto& c : inflate) {
        Box3 out;
        EXPECT_EQ(&Box3Inflate(out, c.box, c.factor), &out);
        ExpectBox(out, c.expected.min, c.expected.max, "inflate");
        Box3 same = c.box;
        Box3Inflate(same, same, c.factor);
        ExpectBox(same, c.expected.min, c.expected.max, "in place");
    }

    const Box3 box(Point3(0, 0, 0), Point3(4, 2, 1));
    const struct {
        Point3 p;
        std::int32_t inside;
    } contains[] = {
        {Point3(2, 1, 0.5), 1},  {Point3(4, 1, 0.5), 1},  {Point3(0, 0, 0), 1},      {Point3(4, 2, 1), 1},
        {Point3(2, 2, 0.5), 1},  {Point3(4.0000001, 1, 0.5), 0}, {Point3(2, -1e-12, 0.5), 0},
        {Point3(2, 1, 1.5), 0},  {Point3(std::nan(""), 1, 0.5), 0},
    };
    for (const auto& c : contains) {
        EXPECT_EQ(Box3ContainsPoint(box, c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
    EXPECT_EQ(Box3ContainsPoint(Box3(), Point3(0, 0, 0)), 0);
}
