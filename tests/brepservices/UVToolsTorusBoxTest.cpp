// The major-angle box of faces on thin tori, and the interval helpers it
// builds on.

#include <gtest/gtest.h>

#include <cmath>

#include "brepservices/uvtools/RkUVTools.h"
#include "support/UVToolsBuilders.h"

namespace palvex::test {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

std::int32_t TorusBox(FaceFixture& fixture, Box2& out) {
    return RkUVTools::ComputeTorusFaceUVBox(*fixture.context, *fixture.face, out);
}

TEST(RkUVToolsIntervals, IncludeAndTest) {
    Interval grown;
    IncludeInInterval(grown, 4.0, true);
    EXPECT_EQ(grown.min, 4.0);
    EXPECT_EQ(grown.max, 4.0);
    IncludeInInterval(grown, 1.0, true);
    IncludeInInterval(grown, 6.0, true);
    IncludeInInterval(grown, 5.0, true);
    EXPECT_EQ(grown.min, 1.0);
    EXPECT_EQ(grown.max, 6.0);
    IncludeInInterval(grown, 9.0, false);
    EXPECT_EQ(grown.min, 9.0);
    EXPECT_EQ(grown.max, 9.0);

    const struct {
        Interval interval;
        double value;
        bool strict;
        double tolerance;
        bool inside;
    } cases[] = {
        {Interval(), 0.0, false, 10.0, false},     {Interval(0, 1), 1.0, false, 0.0, true},
        {Interval(0, 1), 1.0, true, 0.0, false},   {Interval(0, 1), 1.05, false, 0.1, true},
        {Interval(0, 1), 1.1, true, 0.1, false},   {Interval(0, 1), -0.2, false, 0.1, false},
        {Interval(2, 2), 2.0, false, 0.0, true},   {Interval(2, 2), 2.0, true, 0.0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RkUVTools::IsInInterval(c.interval, c.value, c.strict, c.tolerance), c.inside)
            << c.interval.min << " " << c.interval.max << " " << c.value;
    }
}

TEST(RkUVToolsTorusBox, LeavesFacesThatAreNotSmallOnThinTori) {
    // Major radius against ten times the minor one, then the angle half the
    // edge box subtends at the centre against 15 degrees.
    const struct {
        const char* name;
        double minor;
        double halfAngle;
        std::int32_t result;
    } cases[] = {
        {"major 10 x minor", 1.0, 13.0, 7},
        {"major under 10 x minor", 1.01, 13.0, 0},
        {"13 degrees", 0.5, 13.0, 7},
        {"16 degrees", 0.5, 16.0, 0},
    };
    for (const auto& c : cases) {
        // A segment along x at y = 10: its half length h subtends
        // acos(1 - h^2 / 2d^2) = 2 asin(h / 2d) at the centre.
        const double h = 20.0 * std::sin(c.halfAngle * kDegree / 2.0);
        FaceFixture fixture = SegmentFace(TorusOf(10, c.minor), Point3(-h, 10, 0), Point3(h, 10, 0));
        Box2 box;
        EXPECT_EQ(TorusBox(fixture, box), c.result) << c.name;
        if (c.result == 7) {
            // Centred on 90 degrees, 1.1 times the angle on each side.
            EXPECT_NEAR(box.min.x, 90.0 - 1.1 * c.halfAngle, 1e-6) << c.name;
            EXPECT_NEAR(box.max.x, 90.0 + 1.1 * c.halfAngle, 1e-6) << c.name;
            EXPECT_EQ(box.min.y, 0.0);
            EXPECT_EQ(box.max.y, 360.0);
        }
    }
}

TEST(RkUVToolsTorusBox, SpansTheFaceMajorAngles) {
    FaceFixture fixture = TorusBand(TorusOf(10, 0.5), 10, 0.5, 20, 30);
    Box2 box;
    ASSERT_EQ(TorusBox(fixture, box), 7);
    EXPECT_LE(box.min.x, 20.0);
    EXPECT_GE(box.max.x, 30.0);
    EXPECT_GE(box.min.x, 10.0);
    EXPECT_LE(box.max.x, 40.0);
    EXPECT_EQ(box.min.y, 0.0);
    EXPECT_EQ(box.max.y, 360.0);

    // Swapped, the major angle is the caller's v.
    SurfacePtr swapped = TorusOf(10, 0.5);
    ASSERT_EQ(swapped->SwapUV(), 0);
    FaceFixture onSwapped = TorusBand(swapped, 10, 0.5, 20, 30);
    Box2 swappedBox;
    ASSERT_EQ(TorusBox(onSwapped, swappedBox), 7);
    EXPECT_NEAR(swappedBox.min.y, box.min.x, 1e-9);
    EXPECT_NEAR(swappedBox.max.y, box.max.x, 1e-9);
    EXPECT_EQ(swappedBox.min.x, 0.0);
    EXPECT_EQ(swappedBox.max.x, 360.0);
}

TEST(RkUVToolsTorusBox, RebuildsTheWindowAcrossTheSeam) {
    // The spine circle's seam is at 0 degrees; the torus's own domain runs
    // across it, so the box fits there.
    const Box2 across(Point2(-180, 0), Point2(180, 360));
    FaceFixture fixture = TorusBand(TorusOf(10, 0.5, &across), 10, 0.5, 355, 365);
    Box2 box;
    ASSERT_EQ(TorusBox(fixture, box), 7);
    // The corners' range, about 10 degrees round the seam (the box of the
    // band reaches a little beyond its angles), widened by 1 %.
    const double length = box.max.x - box.min.x;
    EXPECT_GT(length, 10.0);
    EXPECT_LT(length, 12.0);
    EXPECT_NEAR(box.min.x + box.max.x, 0.0, 1e-6);
    EXPECT_LT(box.min.x, -5.0);

    // On the torus's default domain the same window leaves it: written, 0.
    FaceFixture onDefault = TorusBand(TorusOf(10, 0.5), 10, 0.5, 355, 365);
    Box2 outside;
    EXPECT_EQ(TorusBox(onDefault, outside), 0);
    EXPECT_NEAR(outside.max.x - outside.min.x, length, 1e-9);
    EXPECT_TRUE(outside.min.x < 0.0 || outside.max.x > 360.0);
}

TEST(RkUVToolsTorusBox, UVOnlyCoedgesWidenTheWindow) {
    FaceFixture plain = TorusBand(TorusOf(10, 0.5), 10, 0.5, 20, 30);
    Box2 without;
    ASSERT_EQ(TorusBox(plain, without), 7);
    ASSERT_GT(without.min.x, 12.0);
    FaceFixture fixture = TorusBand(TorusOf(10, 0.5), 10, 0.5, 20, 30, UVSegment(12, 40, 28, 80));
    Box2 box;
    ASSERT_EQ(TorusBox(fixture, box), 7);
    EXPECT_EQ(box.min.x, 12.0);
    EXPECT_NEAR(box.max.x, without.max.x, 1e-9);
    // Too wide a range then: 0.
    FaceFixture wide = TorusBand(TorusOf(10, 0.5), 10, 0.5, 20, 30, UVSegment(2, 40, 28, 80));
    EXPECT_EQ(TorusBox(wide, box), 0);
    // Swapped, the major angle is the UV curves' second coordinate.
    SurfacePtr swapped = TorusOf(10, 0.5);
    ASSERT_EQ(swapped->SwapUV(), 0);
    FaceFixture onSwapped = TorusBand(swapped, 10, 0.5, 20, 30, UVSegment(40, 12, 80, 28));
    Box2 swappedBox;
    ASSERT_EQ(TorusBox(onSwapped, swappedBox), 7);
    EXPECT_EQ(swappedBox.min.y, 12.0);
    EXPECT_NEAR(swappedBox.max.y, without.max.x, 1e-9);
    EXPECT_EQ(swappedBox.min.x, 0.0);
    EXPECT_EQ(swappedBox.max.x, 360.0);
}

TEST(RkUVToolsTorusBox, RefusesOtherSurfacesAndBareCoedges) {
    FaceFixture onCylinder = SegmentFace(UnitCylinder(), Point3(1, 0, 0), Point3(1, 0, 1));
    Box2 box;
    EXPECT_EQ(TorusBox(onCylinder, box), 200);
    FaceFixture bare = FaceOn(TorusOf(10, 0.5), {LoopOf({{CurvePtr(), ArcAt(10.5, 0, 20, 30)}, {}})});
    EXPECT_EQ(TorusBox(bare, box), 200);
}

TEST(RkUVToolsTorusBox, FaceDomainTakesTheRefinedBox) {
    FaceFixture fixture = TorusBand(TorusOf(10, 0.5), 10, 0.5, 20, 30);
    Box2 expected, domain;
    ASSERT_EQ(TorusBox(fixture, expected), 7);
    ASSERT_EQ(fixture.face->ComputeUVDomain(*fixture.context, false, domain), 0);
    EXPECT_EQ(domain.min.x, expected.min.x);
    EXPECT_EQ(domain.max.x, expected.max.x);
    EXPECT_EQ(domain.min.y, expected.min.y);
    EXPECT_EQ(domain.max.y, expected.max.y);
}

}  // namespace
}  // namespace palvex::test
