/*
 * Checks the placement frame: how Initialize and Axis2PlacementFromAxis build it from directions,
 * and how Serialize and Deserialize carry it through a bit stream. Successful builds are compared
 * with axes worked out by hand, then tested for being right-handed and orthonormal. Refused input
 * is tested by snapshotting a placement, making the failing call and comparing the bytes, so a
 * half-finished update shows. The stream tests set their axes directly through SetFrame instead,
 * because they also need left-handed and zero axes.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/stream/RkgDeserialization.h"

#include "RkgBitStreamTestSupport.h"

namespace {

// A tolerance of 0.0 asks for numeric equality, which still lets -0.0 match 0.0; SameBits is the
// stricter check.
void ExpectPoint(const Point3& actual, const Point3& expected, double tolerance = 1e-15) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The exact twelve doubles, so that "unchanged" means bit for bit.
bool SameBits(const RkgAxis2Placement& a, const RkgAxis2Placement& b) {
    // Comparing bytes tells -0.0 from 0.0 and lets identical NaNs match, neither of which == would
    // do. It relies on the type having no padding, which the size check in the first test
    // confirms.
    return std::memcmp(&a, &b, sizeof(RkgAxis2Placement)) == 0;
}

// The six dot products hold for a left-handed frame too; only the cross product at the end settles
// the handedness.
void ExpectRightHandedOrthonormal(const RkgAxis2Placement& placement) {
    const Point3& x = placement.GetXDirection();
    const Point3& y = placement.GetYDirection();
    const Point3& z = placement.GetZDirection();
    EXPECT_NEAR(Vector3Dot(x, x), 1.0, 1e-15);
    EXPECT_NEAR(Vector3Dot(y, y), 1.0, 1e-15);
    EXPECT_NEAR(Vector3Dot(z, z), 1.0, 1e-15);
    EXPECT_NEAR(Vector3Dot(x, y), 0.0, 1e-15);
    EXPECT_NEAR(Vector3Dot(y, z), 0.0, 1e-15);
    EXPECT_NEAR(Vector3Dot(z, x), 0.0, 1e-15);
    ExpectPoint(Vector3Cross(x, y), z);
}

// A placement that differs from the default everywhere.
RkgAxis2Placement TiltedPlacement() {
    RkgAxis2Placement placement;
    // With flag 0 the second direction becomes Y, so for h = sqrt(0.5) the axes are X (h, h, 0), Y
    // (0, 0, 1) and Z = X x Y = (h, -h, 0). The check is an EXPECT because ASSERT macros need a
    // function that returns void.
    EXPECT_EQ(placement.Initialize(Point3(4, 5, 6), Point3(1, 1, 0), Point3(0, 0, 1), 0), 0);
    return placement;
}

}  // namespace

TEST(RkgAxis2Placement, DefaultIsTheWorldFrameStoredAsOriginZYX) {
    const RkgAxis2Placement placement;
    ExpectPoint(placement.GetOrigin(), Point3(0, 0, 0), 0.0);
    ExpectPoint(placement.GetXDirection(), Point3(1, 0, 0), 0.0);
    ExpectPoint(placement.GetYDirection(), Point3(0, 1, 0), 0.0);
    ExpectPoint(placement.GetZDirection(), Point3(0, 0, 1), 0.0);

    // Must hold before the copy below, which reads 96 bytes out of the placement.
    ASSERT_EQ(sizeof(RkgAxis2Placement), 12 * sizeof(double));
    double raw[12];
    std::memcpy(raw, &placement, sizeof raw);
    // Triples in the order origin, Z, Y, X put the ones at indices 5, 7 and 9.
    const double expected[12] = {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(raw[i], expected[i]) << "double " << i;
    }
}

TEST(RkgAxis2Placement, InitializeTakesFirstAsXAndSecondAsYOrZ) {
    struct Case {
        const char* name;
        Point3 first;
        Point3 second;
        std::int32_t flag;
        Point3 x;
        Point3 y;
        Point3 z;
    };
    const double h = std::sqrt(0.5);
    // The second direction counts only by its part across the first. In "oblique first", (0, 3, 0)
    // loses (1.5, 1.5, 0) along X, and the remaining (-1.5, 1.5, 0) normalizes to (-h, h, 0). With
    // flag 1 that part becomes Z and Y is Z x X, hence (0, 1, 0) x (1, 0, 0) = (0, 0, -1) in the
    // second case.
    const Case cases[] = {
        {"flag 0", {2, 0, 0}, {1, 1, 0}, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"flag 1", {2, 0, 0}, {1, 1, 0}, 1, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"oblique first", {1, 1, 0}, {0, 3, 0}, 0, {h, h, 0}, {-h, h, 0}, {0, 0, 1}},
        {"second across a tilted first", {0, 0, 5}, {1, 0, 1}, 1, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgAxis2Placement placement;
        EXPECT_EQ(placement.Initialize(Point3(1, 2, 3), c.first, c.second, c.flag), 0);
        ExpectPoint(placement.GetOrigin(), Point3(1, 2, 3), 0.0);
        ExpectPoint(placement.GetXDirection(), c.x);
        ExpectPoint(placement.GetYDirection(), c.y);
        ExpectPoint(placement.GetZDirection(), c.z);
        ExpectRightHandedOrthonormal(placement);
    }
}

TEST(RkgAxis2Placement, InitializeRefusesUnusableDirectionsAndKeepsThePlacement) {
    struct Case {
        const char* name;
        Point3 first;
        Point3 second;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Apart from the zero and NaN input, these pairs span no usable plane. A second direction only
    // 1e-14 off the first already counts as parallel.
    const Case cases[] = {
        {"zero first", {0, 0, 0}, {0, 1, 0}},
        {"parallel second", {2, 0, 0}, {4, 0, 0}},
        {"opposite second", {2, 0, 0}, {-1, 0, 0}},
        {"nearly parallel second", {1, 0, 0}, {1, 1e-14, 0}},
        {"zero second", {1, 0, 0}, {0, 0, 0}},
        {"NaN first", {nan, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::int32_t flag : {0, 1}) {
            RkgAxis2Placement placement = TiltedPlacement();
            const RkgAxis2Placement before = placement;
            // The origin (9, 9, 9) differs from the (4, 5, 6) held before, so storing it ahead of
            // the direction checks would fail the comparison below.
            EXPECT_NE(placement.Initialize(Point3(9, 9, 9), c.first, c.second, flag), 0);
            EXPECT_TRUE(SameBits(placement, before));
        }
    }
}

TEST(Axis2PlacementFromAxis, BuildsTheFrameAroundTheDirection) {
    struct Case {
        const char* name;
        Point3 direction;
        Point3 x;
        Point3 y;
        Point3 z;
    };
    const double n = std::hypot(0.01, 1.0);
    // The switch at 1/64 = 0.015625 lies between the 0.01 and 0.02 cases. World Y x (0.01, 0, 1)
    // gives (1, 0, -0.01) before scaling, while world Z x (0.02, 0, 1) gives (0, 0.02, 0), which
    // scales to (0, 1, 0). Y is then Z x X.
    const Case cases[] = {
        {"world Z, scaled", {0, 0, 2}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"world X", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        // |Zx| below 1/64: X comes from world Y.
        {"near world Z", {0.01, 0, 1}, {1 / n, 0, -0.01 / n}, {0, 1, 0}, {0.01 / n, 0, 1 / n}},
        // |Zx| above 1/64: X comes from world Z.
        {"off world Z", {0.02, 0, 1}, {0, 1, 0}, {-1 / std::hypot(0.02, 1.0), 0, 0.02 / std::hypot(0.02, 1.0)},
         {0.02 / std::hypot(0.02, 1.0), 0, 1 / std::hypot(0.02, 1.0)}},
        // Tiny but normal: the length is taken without squaring.
        {"tiny direction", {-1e-300, 0, 0}, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a tilted frame rather than the default makes an axis that was not
        // overwritten visible, even where the expected result is the world frame.
        RkgAxis2Placement placement = TiltedPlacement();
        EXPECT_EQ(Axis2PlacementFromAxis(placement, Point3(1, 2, 3), c.direction), 0);
        ExpectPoint(placement.GetOrigin(), Point3(1, 2, 3), 0.0);
        ExpectPoint(placement.GetXDirection(), c.x);
        ExpectPoint(placement.GetYDirection(), c.y);
        ExpectPoint(placement.GetZDirection(), c.z);
        ExpectRightHandedOrthonormal(placement);
    }
}

TEST(Axis2PlacementFromAxis, DegenerateDirectionsAnswer301AndKeepThePlacement) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // 1e-310 is subnormal, below the smallest normal double of about 2.2e-308, and is refused like
    // a zero length, whereas the 1e-300 of the test above is accepted.
    const Point3 directions[] = {{0, 0, 0}, {1e-310, 0, 0}, {nan, 0, 1}, {infinity, 0, 0}};
    for (const Point3& direction : directions) {
        SCOPED_TRACE(testing::Message() << direction.x << ", " << direction.y << ", " << direction.z);
        RkgAxis2Placement placement = TiltedPlacement();
        const RkgAxis2Placement before = placement;
        EXPECT_EQ(Axis2PlacementFromAxis(placement, Point3(1, 2, 3), direction), 301);
        EXPECT_TRUE(SameBits(placement, before));
    }
}

namespace {

// Goes through SetFrame rather than Initialize, which would rebuild the axes and refuse a zero
// one.
RkgAxis2Placement Frame(const Point3& o, const Point3& x, const Point3& y, const Point3& z) {
    RkgAxis2Placement p;
    p.SetFrame(o, x, y, z);
    return p;
}

}  // namespace

TEST(RkgAxis2PlacementStream, TwelveDoublesInMemberOrderReadBackBitForBit) {
    const double s = std::sqrt(0.5);
    // Right-handed, then left-handed (Z = -(X x Y)).
    for (const RkgAxis2Placement& p : {Frame(Point3(1.5, -2, 1e-300), Point3(s, s, 0), Point3(-s, s, 0), Point3(0, 0, 1)),
                                       Frame(Point3(0, 3, -7), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, -1))}) {
        MemorySerialization w;
        // The stream calls return 1 for success, unlike Initialize and Axis2PlacementFromAxis,
        // which return 0.
        ASSERT_EQ(p.Serialize(w), 1u);
        w.EndSection();
        RkgDeserialization d(w.bytes.data, w.bytes.size, 1);
        double v[12];
        for (double& x : v) {
            ASSERT_EQ(d.ReadDouble(x), 1u);
        }
        // Same order as in memory: Z comes straight after the origin and X last, so v[3] to v[5]
        // are Z and v[9] to v[11] are X.
        const Point3 members[4] = {p.GetOrigin(), p.GetZDirection(), p.GetYDirection(), p.GetXDirection()};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(v[3 * k], members[k].x);
            EXPECT_EQ(v[3 * k + 1], members[k].y);
            EXPECT_EQ(v[3 * k + 2], members[k].z);
        }
        // A second reader is needed because the first has already consumed the twelve doubles.
        RkgDeserialization again(w.bytes.data, w.bytes.size, 1);
        RkgAxis2Placement read;
        ASSERT_EQ(read.Deserialize(again), 1u);
        EXPECT_TRUE(SameBits(read, p));
    }
}

TEST(RkgAxis2PlacementStream, UnusableFramesLeaveThePlacementUnchanged) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const RkgAxis2Placement before = Frame(Point3(1, 2, 3), Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 1));
    struct Case {
        const char* name;
        RkgAxis2Placement written;
        bool truncated;
    };
    const Case cases[] = {
        {"zero Z axis", Frame(Point3(), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 0)), false},
        {"zero X axis", Frame(Point3(), Point3(0, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)), false},
        {"not finite", Frame(Point3(nan, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)), false},
        {"cut short", Frame(Point3(), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)), true},
    };
    for (const Case& c : cases) {
        MemorySerialization w;
        // Writing does not refuse these frames; the rejection under test belongs to Deserialize
        // alone.
        ASSERT_EQ(c.written.Serialize(w), 1u);
        w.EndSection();
        // Half the bytes cannot hold twelve doubles, but the leading ones are still readable, so
        // storing members as they arrive would alter the target.
        const std::uint32_t size = c.truncated ? w.bytes.size / 2 : w.bytes.size;
        RkgDeserialization d(w.bytes.data, size, 1);
        RkgAxis2Placement target = before;
        EXPECT_EQ(target.Deserialize(d), 0u) << c.name;
        EXPECT_TRUE(SameBits(target, before)) << c.name;
        EXPECT_NE(d.GetStatus(), 0u) << c.name;
        // A frame that was read whole but is unusable must give status 1; for the cut stream any
        // nonzero status will do.
        if (!c.truncated) {
            EXPECT_EQ(d.GetStatus(), 1u) << c.name;
        }
    }
}
