// A scene's clipping planes, and the shared default plane for any index past
// them.

#include <gtest/gtest.h>

#include "base/util/RkNumericHelpers.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "visual/RkSceneDisplayParameters.h"

namespace {

// The planes differ just in the height of their origin, so a test can tell from the origin's z
// which plane it got back.
RkgPlane PlaneAt(double z) {
    RkgAxis2Placement placement;
    placement.SetFrame(Point3(0, 0, z), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
    return RkgPlane(placement);
}

TEST(ClippingPlane, OwnPlanesInOrderThenTheDefault) {
    RkSceneDisplayParameters scene;
    const RkgPlane first = PlaneAt(1.0);
    const RkgPlane second = PlaneAt(2.0);
    scene.AddClippingPlane(first);
    scene.AddClippingPlane(second);
    // Addresses are compared, not values: the getter returns the entry held in the scene's list.
    // That entry is not the caller's plane, so the scene does not depend on the lifetime of
    // `first`.
    EXPECT_EQ(&scene.GetClippingPlane(0), scene.ClippingPlanes()[0].Get());
    EXPECT_EQ(&scene.GetClippingPlane(1), scene.ClippingPlanes()[1].Get());
    EXPECT_NE(&scene.GetClippingPlane(0), &first);
    EXPECT_EQ(scene.GetClippingPlane(0).GetPlacement()->GetOrigin().z, 1.0);
    EXPECT_EQ(scene.GetClippingPlane(1).GetPlacement()->GetOrigin().z, 2.0);

    // With two planes added, indices 0 and 1 are taken and 2 is the first past the end. Index 5
    // and a scene without planes must give this same object, not merely an equal one.
    const RkgPlane& fallback = scene.GetClippingPlane(2);
    EXPECT_EQ(&scene.GetClippingPlane(5), &fallback);
    const RkSceneDisplayParameters empty;
    EXPECT_EQ(&empty.GetClippingPlane(0), &fallback);
    RkgAxis2Placement expected;
    Frame3InitDefault(expected);
    const RkgAxis2Placement& placement = *fallback.GetPlacement();
    const auto same = [](const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    EXPECT_TRUE(same(placement.GetOrigin(), expected.GetOrigin()));
    EXPECT_TRUE(same(placement.GetXDirection(), expected.GetXDirection()));
    EXPECT_TRUE(same(placement.GetYDirection(), expected.GetYDirection()));
    EXPECT_TRUE(same(placement.GetZDirection(), expected.GetZDirection()));
}

// Each test runs in a process of its own: the one above ends after building
// the default plane, and LeakSanitizer finds it released.
TEST(ClippingPlane, NegativeIndexRaises) {
    const RkSceneDisplayParameters scene;
    // A negative index does not count as past the end; it raises instead of giving the default
    // plane.
    EXPECT_THROW(scene.GetClippingPlane(-1), RkStrongAssertFailed);
}

}  // namespace
