// Placement of representations: the column-major placement matrix, the
// axis-system forms, the placement rule of markups (position plane, view
// plane, offset, slot), the leader entry's matrix and direction transforms.

#include <gtest/gtest.h>

#include <cstdint>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKRiMarkup.h"
#include "markup/representation/RkKRiPlacement.h"
#include "model/RkView.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "support/SessionTest.h"

namespace {

// Checks how a markup gets its place in space: an axis system becomes a column-major matrix, a
// placement object carries the axes and adds leader entry matrices, and ComputeMarkupPlacement
// picks a plane and stores the placement in the representation. Most results are checked by
// sending a known point through the matrix or by reading back the axes. Tests that build markups,
// positions and views run in the session fixture, the others as plain tests.
void ExpectPoint(const Point3& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

// The status is checked with EXPECT because ASSERT needs a function returning void. After a
// failure the caller therefore goes on with whatever Initialize left in the axes.
RkgAxis2Placement Axes(const Point3& origin, const Point3& x, const Point3& y) {
    RkgAxis2Placement axes;
    EXPECT_EQ(axes.Initialize(origin, x, y, 0), 0);
    return axes;
}

TEST(PlacementTest, PlacementMatrixIsColumnMajor) {
    const RkgAxis2Placement axes = Axes(Point3(1, 2, 3), Point3(0, 1, 0), Point3(-1, 0, 0));
    RkMatrix m;
    // Element 3 is expected to end up 0, so the 42 shows that PlacementMatrix overwrites the
    // bottom row instead of relying on a fresh matrix.
    m[3] = 42.0;
    palvex::detail::PlacementMatrix(axes, m);
    // Four columns of four: X, Y, Z = X x Y = (0, 0, 1), then the origin at indices 12 to 14.
    const double expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(m[k], expected[k]) << k;
    }
    // Origin plus one step along X: (1, 2, 3) + (0, 1, 0).
    ExpectPoint(m * Point3(1, 0, 0), 1, 3, 3);

    Point3 out;
    axes.GetOrigin(out);
    ExpectPoint(out, 1, 2, 3);
    axes.GetXDirection(out);
    ExpectPoint(out, 0, 1, 0);
    axes.GetYDirection(out);
    ExpectPoint(out, -1, 0, 0);
    axes.GetZDirection(out);
    ExpectPoint(out, 0, 0, 1);
}

TEST(PlacementTest, AxisSystemsAndPlacementObjects) {
    // Re-initialised from origin, X and Y: Y made orthogonal, Z recomputed.
    RkgAxis2Placement skew;
    // SetFrame keeps vectors that are neither unit nor perpendicular. The re-initialised system
    // takes the X part (1, 0, 0) out of Y = (1, 1, 0), leaving (0, 1, 0), and ignores the given Z
    // of length 5, which the placement further down still reports.
    skew.SetFrame(Point3(0, 0, 0), Point3(2, 0, 0), Point3(1, 1, 0), Point3(0, 0, 5));
    const RkKwAxis2Placement axes(skew);
    ExpectPoint(axes.GetXDirection(), 1, 0, 0);
    ExpectPoint(axes.GetYDirection(), 0, 1, 0);
    ExpectPoint(axes.GetZDirection(), 0, 0, 1);

    // The placement copies its axes as given and shares its reference.
    const RkgCountedPtr<RkMemoryManageableObject> shared(new RkMarkupTessLeaderEntry());
    RkKRiPlacement placement(skew, shared);
    ExpectPoint(placement.Axes.GetZDirection(), 0, 0, 5);
    EXPECT_EQ(placement.Angle, 0.0f);
    EXPECT_EQ(placement.Slant, 0.0);
    EXPECT_EQ(shared->GetReferenceCount(), 2u);
    placement.Angle = 12.0f;
    placement.Slant = 3.0;
    RkKRiPlacement assigned{RkgAxis2Placement(), RkgCountedPtr<RkMemoryManageableObject>()};
    assigned = placement;
    EXPECT_EQ(assigned.Angle, 12.0f);
    EXPECT_EQ(assigned.Slant, 3.0);
    EXPECT_EQ(shared->GetReferenceCount(), 3u);
    // Assigning a placement with a null reference must release the one held before, so the count
    // falls from 3 to 2: the local pointer and the first placement.
    assigned = RkKRiPlacement(RkgAxis2Placement(), RkgCountedPtr<RkMemoryManageableObject>());
    EXPECT_EQ(shared->GetReferenceCount(), 2u);
}

TEST(PlacementTest, LeaderEntryMatrixActsAfterThePlacement) {
    const RkKRiPlacement placement(Axes(Point3(1, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0)),
                                   RkgCountedPtr<RkMemoryManageableObject>());
    RkMarkupTessParam parameters;
    RkMatrix m;
    placement.GetMatrix(m, parameters);
    ExpectPoint(m * Point3(1, 0, 0), 1, 1, 0);

    // Skipped and non-applying entries leave the placement's matrix.
    RkgCountedPtr<RkMarkupTessLeaderEntry> skipped(new RkMarkupTessLeaderEntry());
    // This entry asks for its matrix to be applied, so a shift of 100 in x would show if Skip did
    // not win. The second entry leaves ApplyMatrix at its default, and its lift of 10 must be
    // absent too.
    skipped->Skip = 1;
    skipped->ApplyMatrix = 1;
    skipped->Matrix.SetTranslation(100.0, 0.0, 0.0);
    RkgCountedPtr<RkMarkupTessLeaderEntry> entry(new RkMarkupTessLeaderEntry());
    entry->Matrix.SetTranslation(0.0, 0.0, 10.0);
    parameters.LeaderEntries.Append(skipped);
    parameters.LeaderEntries.Append(entry);
    placement.GetMatrix(m, parameters);
    ExpectPoint(m * Point3(1, 0, 0), 1, 1, 0);
    // The list shares the entry, so changes made after Append reach the next GetMatrix call.
    entry->ApplyMatrix = 1;
    // Scaling after the translation leaves the lift at 10: z = 0 * 2 + 10, not 20.
    entry->Matrix.Scale(2.0, 2.0, 2.0);
    placement.GetMatrix(m, parameters);
    // Placement first (1, 1, 0), then the entry: scaled and lifted.
    ExpectPoint(m * Point3(1, 0, 0), 2, 2, 10);
}

TEST(PlacementTest, TransformDirectionIgnoresTranslation) {
    RkMatrix m;
    m.SetTranslation(5.0, 6.0, 7.0);
    double x = 1.0;
    double y = 2.0;
    double z = 3.0;
    TransformDirection(m, x, y, z);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(z, 3.0);
    m.RotationFromAngles(0.0, 0.0, 90.0, true);
    // The arguments are both input and output, and the first call left them at (1, 2, 3). A
    // quarter turn about Z maps (x, y) to (-y, x), giving (-2, 1).
    TransformDirection(m, x, y, z);
    EXPECT_NEAR(x, -2.0, 1e-12);
    EXPECT_NEAR(y, 1.0, 1e-12);
    EXPECT_EQ(z, 3.0);
}

class MarkupPlacementTest : public palvex::test::SessionTest {
protected:
    static RkgCountedPtr<RkgPlane> Plane(const Point3& origin) {
        return RkgCountedPtr<RkgPlane>(new RkgPlane(Axes(origin, Point3(1, 0, 0), Point3(0, 1, 0))));
    }
};

TEST_F(MarkupPlacementTest, PositionPlaneWithNormalOffset) {
    RkMarkup markup;
    // The offset runs along the plane normal (0, 0, 1), so the origin moves to z = 2.5. The 2D
    // point (3, 4) does not move it.
    RkMarkupPosition2d position(Point2(3, 4), Plane(Point3(0, 0, 0)), 2.5);
    RkKRiMarkup representation;
    RkMarkupTessParam parameters;
    RkgCountedPtr<RkMarkupTessLeaderEntry> entry(new RkMarkupTessLeaderEntry());
    entry->ApplyMatrix = 1;
    entry->Matrix.SetTranslation(0.0, 0.0, 1.0);
    parameters.LeaderEntries.Append(entry);
    RkMatrix out;
    ASSERT_EQ(ComputeMarkupPlacement(representation, markup, &position, parameters, &out), 0);
    ASSERT_TRUE(representation.HasContent());
    EXPECT_EQ(representation.IsPlaced(), 1);
    const RkKRiPlacement& placement = *representation.GetMainPlacement();
    ExpectPoint(placement.Axes.GetOrigin(), 0, 0, 2.5);
    ExpectPoint(placement.Axes.GetXDirection(), 1, 0, 0);
    ExpectPoint(placement.Axes.GetYDirection(), 0, 1, 0);
    // The out matrix is the placement's alone; GetMatrix adds the entry's.
    EXPECT_EQ(out[14], 2.5);
    RkMatrix drawn;
    placement.GetMatrix(drawn, parameters);
    EXPECT_EQ(drawn[14], 3.5);
    EXPECT_EQ(placement.Shared.GetPointer(), nullptr);
}

TEST_F(MarkupPlacementTest, ViewPlaneWhenThePositionHasNone) {
    RkView view;
    ASSERT_EQ(view.SetPlane(RkgPlane(Axes(Point3(0, 0, 7), Point3(0, 1, 0), Point3(0, 0, 1)))), 0u);
    RkMarkup markup;
    markup.SetView(&view);
    RkMarkupTessParam parameters;

    RkKRiMarkup withoutPosition;
    ASSERT_EQ(ComputeMarkupPlacement(withoutPosition, markup, nullptr, parameters, nullptr), 0);
    ExpectPoint(withoutPosition.GetMainPlacement()->Axes.GetOrigin(), 0, 0, 7);
    ExpectPoint(withoutPosition.GetMainPlacement()->Axes.GetXDirection(), 0, 1, 0);

    // The point supplies no plane, so the view's is used, and its coordinates (5, 5, 5) do not
    // shift the origin.
    const RkMarkupPosition3d point(Point3(5, 5, 5));
    RkKRiMarkup withPoint;
    ASSERT_EQ(ComputeMarkupPlacement(withPoint, markup, &point, parameters, nullptr), 0);
    ExpectPoint(withPoint.GetMainPlacement()->Axes.GetOrigin(), 0, 0, 7);

    // Flag bit 0 of the markup: the second slot, the main one untouched.
    markup.SetFlagBit0(true);
    RkKRiMarkup second;
    ASSERT_EQ(ComputeMarkupPlacement(second, markup, nullptr, parameters, nullptr), 0);
    // HasContent stays false with the second slot filled, while IsPlaced already reports 1.
    EXPECT_FALSE(second.HasContent());
    ASSERT_FALSE(second.GetSecondPlacement().IsNull());
    EXPECT_EQ(second.IsPlaced(), 1);
    markup.SetView(nullptr);
}

TEST_F(MarkupPlacementTest, NoPlaneChangesNothing) {
    RkMarkup markup;
    const RkMarkupPosition3d point(Point3(5, 5, 5));
    RkKRiMarkup representation;
    RkMarkupTessParam parameters;
    RkMatrix out;
    // A marker in the x translation, which shows that a failed call leaves the caller's matrix
    // alone.
    out[12] = 9.0;
    EXPECT_EQ(ComputeMarkupPlacement(representation, markup, &point, parameters, &out), -1);
    EXPECT_EQ(ComputeMarkupPlacement(representation, markup, nullptr, parameters, &out), -1);
    EXPECT_FALSE(representation.HasContent());
    EXPECT_EQ(representation.IsPlaced(), 0);
    EXPECT_EQ(out[12], 9.0);

    // A view that was never given a plane counts the same as no view.
    RkView planeless;
    markup.SetView(&planeless);
    EXPECT_EQ(ComputeMarkupPlacement(representation, markup, nullptr, parameters, &out), -1);
    markup.SetView(nullptr);
}

}  // namespace
