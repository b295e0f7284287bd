#pragma once
// The session's kit context for the services that work through the NURBS
// kit, and the RKGEOM geometry their tests run on.

#include <gtest/gtest.h>

#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"

namespace rkeval {

struct KitSession : ::testing::Test {
    IwRkContext* kit = nullptr;
    void SetUp() override {
        kit = new IwRkContext(0, 0, 0, 0);
        ASSERT_NE(kit, nullptr);
        IwRkSetKitContext(kit);
    }
    void TearDown() override {
        IwRkSetKitContext(nullptr);
        delete kit;
    }
};

inline RkgCountedPtr<RkgCurve> Segment(const Point3& a, const Point3& b, std::uint32_t dimension = 3) {
    RkgCountedPtr<RkgCurve> c;
    EXPECT_EQ(MakeLineSegment(a, b, dimension, c), 0);
    return c;
}

// A full circle in degrees about the centre, in the plane z = centre.z.
inline RkgCountedPtr<RkgCurve> Circle(const Point3& centre, double radius) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(centre, Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgCountedPtr<RkgCurve> c;
    EXPECT_EQ(MakeCircle(frame, radius, c), 0);
    return c;
}

}  // namespace rkeval
