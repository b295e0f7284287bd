// Slot-40 extraction of the torus and of the half-space solids.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CsgExtractionTestSupport.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "legacy/csg/RkHalfSpaceSolid.h"
#include "legacy/csg/RkTorus.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"

namespace {

using csgtest::CircleOf;
using csgtest::Names;
using csgtest::Output;
using csgtest::WithMode;

class TorusExtraction : public palvex::test::SessionTest {};
class HalfSpaceExtraction : public palvex::test::SessionTest {};

// Returns the operand's status, which the tests expect to be 0 even when nothing is extracted. The
// seeded point would turn up as an extra entry in Names if an override appended without emptying
// first.
std::uint32_t Extract(RkCsgBooleanOperand& operand, Output& output, std::uint32_t mode = 1) {
    // The output comes in non-empty: every override empties it.
    output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(9, 9, 9))));
    return operand.Extract(WithMode(mode), 1e-6, output);
}

RkTorus Torus(const Point3& centre, const Point3& axis, double major, double minor) {
    RkTorus torus;
    torus.Centre = centre;
    torus.Axis = axis;
    torus.MajorRadius = major;
    torus.MinorRadius = minor;
    return torus;
}

// An item that is not a point, or a point without coordinates, comes back as 1e300 in each
// coordinate, so the caller's comparison fails with a message and nothing null is dereferenced.
Point3 PointOf(const RkRepresentationItem& item) {
    const auto* point = dynamic_cast<const RkPoint*>(&item);
    return point != nullptr && point->GetPoint() != nullptr ? *point->GetPoint() : Point3(1e300, 1e300, 1e300);
}

double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Needs a vector of non-zero length, as the division is unchecked. For {1, 1, 1} the length is
// about 1.732 and each component becomes about 0.577.
Point3 Unit(const Point3& v) {
    const double length = std::sqrt(Dot(v, v));
    return Point3(v.x / length, v.y / length, v.z / length);
}

}  // namespace

// The three axes cover a unit axis, one of length 4 and one off the coordinate axes. {4, 0, 0}
// must come out as the normal (1, 0, 0), so the axis length may not leak into the frame or the
// radii.
TEST_F(TorusExtraction, GivesItsCentreItsMajorCircleAndItsMinorCircleInThePlaneOfTheAxis) {
    const struct {
        const char* what;
        Point3 centre;
        Point3 axis;
    } rows[] = {
        {"at the origin about z", {0, 0, 0}, {0, 0, 1}},
        {"moved, about a long x axis", {1, 2, 3}, {4, 0, 0}},
        {"about a slanted axis", {0, -1, 0}, {1, 1, 1}},
    };
    for (const auto& row : rows) {
        RkTorus torus = Torus(row.centre, row.axis, 10.0, 2.0);
        Output output;
        ASSERT_EQ(Extract(torus, output), 0u) << row.what;
        // Has to stop the test on a mismatch, because the checks below index items 0 to 2 in this
        // order.
        ASSERT_EQ(Names(output),
                  (std::vector<std::u16string>{u"Torus position", u"Torus major circle", u"Torus minor circle"}))
            << row.what;
        const Point3 axis = Unit(row.axis);
        CSG_EXPECT_POINT(PointOf(*output.data[0]), row.centre.x, row.centre.y, row.centre.z, row.what);

        const csgtest::Circle major = CircleOf(*output.data[1]);
        ASSERT_TRUE(major.ok) << row.what;
        EXPECT_NEAR(major.radius, 10.0, 1e-12) << row.what;
        CSG_EXPECT_POINT(major.centre, row.centre.x, row.centre.y, row.centre.z, row.what);
        CSG_EXPECT_POINT(major.normal, axis.x, axis.y, axis.z, row.what);

        // The tube's circle: radius 2, centred on the major circle at the
        // frame's X, in the plane holding that X and the axis.
        const csgtest::Circle minor = CircleOf(*output.data[2]);
        ASSERT_TRUE(minor.ok) << row.what;
        EXPECT_NEAR(minor.radius, 2.0, 1e-12) << row.what;
        // Vector from the torus centre to the tube's centre. Length 10 and no component along the
        // axis put it on the major circle; a normal perpendicular to both the axis and this vector
        // puts the minor circle in their common plane. No particular angle around the axis is
        // demanded.
        const Point3 offset(minor.centre.x - row.centre.x, minor.centre.y - row.centre.y,
                            minor.centre.z - row.centre.z);
        EXPECT_NEAR(std::sqrt(Dot(offset, offset)), 10.0, 1e-9) << row.what;
        EXPECT_NEAR(Dot(offset, axis), 0.0, 1e-9) << row.what;
        EXPECT_NEAR(Dot(minor.normal, axis), 0.0, 1e-9) << row.what;
        EXPECT_NEAR(Dot(minor.normal, offset), 0.0, 1e-9) << row.what;
    }
}

// Status 0 holds in all four rows, so a shortened result shows in the items alone. Without a frame
// both circles go and the position stays; with a frame, a major radius of 0 costs the major circle
// and leaves the minor one.
TEST_F(TorusExtraction, AnAxisThatBuildsNoFrameGivesOnlyThePointAndModeTwoNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        RkTorus torus;
        std::uint32_t mode;
        std::vector<std::u16string> names;
    } rows[] = {
        {"zero axis", Torus({0, 0, 0}, {0, 0, 0}, 10, 2), 1, {u"Torus position"}},
        {"axis not a number", Torus({0, 0, 0}, {nan, 0, 1}, 10, 2), 3, {u"Torus position"}},
        {"a major radius RKGEOM refuses keeps the minor circle", Torus({0, 0, 0}, {0, 0, 1}, 0, 2), 1,
         {u"Torus position", u"Torus minor circle"}},
        {"mode 2", Torus({0, 0, 0}, {0, 0, 1}, 10, 2), 2, {}},
    };
    for (const auto& row : rows) {
        // The rows are const and Extract takes a non-const operand, so a copy is extracted.
        RkTorus torus(row.torus);
        Output output;
        EXPECT_EQ(Extract(torus, output, row.mode), 0u) << row.what;
        EXPECT_EQ(Names(output), row.names) << row.what;
    }
}

TEST_F(TorusExtraction, APlacedTorusGivesEveryItemOneLocation) {
    RkTorus torus = Torus({0, 0, 0}, {0, 0, 1}, 10, 2);
    torus.Transformation = csgtest::Translation(Point3(0, 0, 4));
    Output output;
    ASSERT_EQ(Extract(torus, output), 0u);
    ASSERT_EQ(output.size, 3u);
    // Pointer equality is meant: the items share one coordinate system object, not three equal
    // ones.
    const RkCoordinateSystem* const location = output.data[0]->GetCoordinateSystem();
    ASSERT_NE(location, nullptr);
    for (std::uint32_t i = 0; i < output.size; ++i) {
        EXPECT_EQ(output.data[i]->GetCoordinateSystem(), location);
    }
    CSG_EXPECT_POINT(csgtest::Placed(*output.data[0], Point3(1, 0, 0)), 1, 0, 4, "point");
}

namespace {

RkgCountedPtr<RkRepresentationItem> PlaneItem(double height) {
    return RkgCountedPtr<RkRepresentationItem>(new RkPlane(palvex::test::Plane(height).GetPointer()));
}

// Without a bounding item BaseSurface keeps what the constructor gave it, which the extraction has
// to skip without failing.
template <class HalfSpace>
std::unique_ptr<RkHalfSpaceSolid> MakeHalfSpace(bool withBase) {
    auto solid = std::make_unique<HalfSpace>();
    if (withBase) {
        solid->BaseSurface = PlaneItem(2.0);
    }
    return solid;
}

std::unique_ptr<RkHalfSpaceSolid> WithPoint(bool withBase) {
    auto solid = std::make_unique<RkHalfSpaceSolidWithPoint>();
    if (withBase) {
        solid->BaseSurface = PlaneItem(2.0);
    }
    solid->InsidePoint = Point3(0, 0, -1);
    return solid;
}

}  // namespace

TEST_F(HalfSpaceExtraction, GivesItsBoundingItemAndItsInsidePointInEveryMode) {
    for (const std::uint32_t mode : {1u, 2u, 3u}) {
        // Built anew for each mode, so one extraction cannot affect the next. Mode 2 belongs in
        // the loop because it empties a torus's result but must leave a half-space's unchanged.
        const struct {
            const char* what;
            std::unique_ptr<RkHalfSpaceSolid> solid;
            std::vector<std::u16string> names;
        } rows[] = {
            {"half-space", MakeHalfSpace<RkHalfSpaceSolid>(true), {u"Base Surface"}},
            {"agreed half-space", MakeHalfSpace<RkHalfSpaceSolidAgreed>(true), {u"Base Surface"}},
            {"half-space without bounding item", MakeHalfSpace<RkHalfSpaceSolid>(false), {}},
            {"with a point", WithPoint(true), {u"Base Surface", u"Inside Point"}},
            {"with a point and no bounding item", WithPoint(false), {u"Inside Point"}},
        };
        for (const auto& row : rows) {
            Output output;
            EXPECT_EQ(Extract(*row.solid, output, mode), 0u) << row.what << ", mode " << mode;
            EXPECT_EQ(Names(output), row.names) << row.what << ", mode " << mode;
        }
    }
}

TEST_F(HalfSpaceExtraction, TheCopiesAreNewPlacedObjectsOfTheSourcesClass) {
    auto solid = WithPoint(true);
    solid->Transformation = csgtest::Translation(Point3(0, 3, 0));
    Output output;
    ASSERT_EQ(Extract(*solid, output), 0u);
    ASSERT_EQ(output.size, 2u);
    // The bounding item is copied, not shared: a shared one would take on the location of this
    // solid, which the null coordinate system of the source below rules out.
    EXPECT_NE(output.data[0].GetPointer(), solid->BaseSurface.GetPointer());
    EXPECT_NE(dynamic_cast<RkPlane*>(output.data[0].GetPointer()), nullptr);
    EXPECT_EQ(solid->BaseSurface->GetCoordinateSystem(), nullptr);
    CSG_EXPECT_POINT(csgtest::Placed(*output.data[0], Point3(0, 0, 0)), 0, 3, 0, "bounding copy");
    // The shift lives in the item's location and not in its coordinates: stored (0, 0, -1), placed
    // (0, 3, -1). Applying it to both would give y = 6.
    CSG_EXPECT_POINT(PointOf(*output.data[1]), 0, 0, -1, "inside point as stored");
    CSG_EXPECT_POINT(csgtest::Placed(*output.data[1], PointOf(*output.data[1])), 0, 3, -1, "inside point placed");
}
