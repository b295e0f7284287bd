// The surfaces that iso cylinder, sphere, cone and torus faces rebuild from
// their first two sides, and those that analytic cone and torus faces
// rebuild from their stored points and whole boundary: placement, sizes,
// domain and parameter range, the fall-backs, and the answers on faces
// whose content cannot make a surface. Faces are built by hand.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "support/TopologyBuilders.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

using palvex::test::CoEdgePtr;
using palvex::test::CurvePtr;
using palvex::test::EdgePtr;
using palvex::test::FacePtr;

namespace {

constexpr double kPi = std::numbers::pi;
// Degrees per radian. Angles in radians are multiplied by it, and angles in degrees are divided by
// it before std::sin, std::cos or std::tan: 90 / kDegrees is pi / 2.
constexpr double kDegrees = 180.0 / kPi;
// atan(1 / 2) in degrees: a ruling 5 in, 10 up.
constexpr double kHalfSlope = 26.56505117707799;

using VertexPtr = RkgCountedPtr<RkVertex>;

// The base guard is set up first and torn down last, so the tolerance of 0.001 is laid over the
// guard's state, and the registered objects are deleted while that state still stands.
class XKSurfaceRebuildTest : public xktest::XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        SetXKToleranceState(0.001);
    }
    void TearDown() override {
        DeleteRegisteredXKObjects();
        XKStateGuard::TearDown();
    }
};

// The tolerance is absolute, so tests with coordinates in the tens of thousands pass a wider one.
// EXPECT rather than ASSERT lets a wrong point report each coordinate that is off.
void ExpectPoint(const Point3& got, const Point3& want, double tolerance = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// u and v are in the surface's own parameters: arc lengths on the rebuilt cylinders and tori,
// degrees around a cone. A failed evaluation marks the test as failed but still returns p, so the
// point comparison after it may fail too.
Point3 At(const RkgSurface& surface, double u, double v) {
    Point3 p;
    EXPECT_EQ(surface.EvaluatePoint(Point2(u, v), p), 0);
    return p;
}

// In the box, x holds u and y holds v: min.x to max.x is the range around the axis, and min.y to
// max.y the height or the way around the tube.
Box2 DomainOf(const RkgSurface& surface) {
    Box2 box;
    surface.GetDomain(box);
    return box;
}

void ExpectBox(const Box2& got, const Box2& want, double tolerance = 1e-9) {
    EXPECT_NEAR(got.min.x, want.min.x, tolerance);
    EXPECT_NEAR(got.min.y, want.min.y, tolerance);
    EXPECT_NEAR(got.max.x, want.max.x, tolerance);
    EXPECT_NEAR(got.max.y, want.max.y, tolerance);
}

// Each call makes a new vertex, even at the same point. Sides that are to share a vertex must be
// handed the same pointer, as Frustum does.
VertexPtr V(const Point3& p) { return VertexPtr(new RkUniqueVertex(p, 1e-6)); }

// The circle about `normal` through `centre` with X towards `x`, over the
// degrees given.
CurvePtr Circle(const Point3& centre, const Point3& x, const Point3& normal, double radius, double from = 0,
                double to = 360) {
    // The frame takes origin, X, then Z, so degree 0 of the circle lies at centre + radius * x and
    // the angle grows towards normal cross x. The checks are EXPECT because ASSERT can't be used
    // in a function that returns a value.
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(centre, x, normal, 1), 0);
    CurvePtr circle;
    EXPECT_EQ(MakeCircle(frame, radius, circle), 0);
    EXPECT_EQ(circle->SetInterval(Interval(from, to)), 0);
    return circle;
}

CurvePtr Line(const Point3& a, const Point3& b) { return palvex::test::Segment(a, b, 3); }

// A line bounded to [0, 0]: a ruling that is a point.
CurvePtr PointLine(const Point3& p) {
    // The direction (1, 0, 0) only makes the line valid. With the interval [0, 0] the start and
    // the end are both p, so the length is zero whatever the direction.
    CurvePtr line;
    EXPECT_EQ(MakeLine(p, Point3(1, 0, 0), line), 0);
    EXPECT_EQ(line->SetInterval(Interval(0, 0)), 0);
    return line;
}

// A line whose every evaluation fails: the statuses the rebuilds test.
class UnevaluableLine : public RkgLine {
public:
    // The base gets an ordinary origin, direction and interval, so the curve still has a type and
    // a range, and it is evaluation that fails. Start and End would report that failure, so a Side
    // on this curve must be given both vertices.
    UnevaluableLine(const Point3& a, const Point3& b)
        : RkgLine(a, Vector3Difference(b, a), Interval(0, Point3Distance(a, b))) {}

protected:
    std::int32_t EvaluateImplicit(double, std::uint32_t, std::uint8_t, Point3*) const override { return 9001; }
    // The copy has the same class, so a copied curve goes on failing; a plain RkgLine copy would
    // evaluate normally and the failure tests would lose their point.
    RkgCurve* CreateCopy() const override { return new UnevaluableLine(*this); }
};

CurvePtr Unevaluable(const Point3& a, const Point3& b) { return CurvePtr(new UnevaluableLine(a, b)); }

// A side whose edge has its vertices but no curve.
CoEdgePtr BareSide(const VertexPtr& from, const VertexPtr& to) {
    // Without a curve there is nothing to sample on this side, but its vertices can still be
    // measured. Tests use it to tell the rules that read vertices from those that read curves.
    const EdgePtr edge(new RkEdge(from, to, nullptr, Interval(), 1e-6));
    return CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge));
}

// The end is found from the curve's interval, so an arc from 0 to 90 starts at its degree 0, not
// at some other point of the full circle.
Point3 Start(const CurvePtr& curve) {
    Point3 p;
    EXPECT_EQ(curve->EvaluatePoint(curve->GetInterval().min, nullptr, 0, p), 0);
    return p;
}

Point3 End(const CurvePtr& curve) {
    Point3 p;
    EXPECT_EQ(curve->EvaluatePoint(curve->GetInterval().max, nullptr, 0, p), 0);
    return p;
}

// A side along the curve, its vertices at the curve's ends (or those given).
CoEdgePtr Side(const CurvePtr& curve, VertexPtr from = VertexPtr(), VertexPtr to = VertexPtr()) {
    // Only a vertex that was left out is computed from the curve. Vertices passed in are taken as
    // they are and need not lie on the curve; the torus tests rely on this to fix the frame with
    // the circles and choose the side of the tube with the vertices.
    if (from.IsNull()) {
        from = V(Start(curve));
    }
    if (to.IsNull()) {
        to = V(End(curve));
    }
    const EdgePtr edge(new RkEdge(from, to, curve.GetPointer(), Interval(), 1e-6));
    return CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge));
}

// The face has one loop and starts without a surface, so a null Surface() after a rebuild that
// answered false shows that nothing was put on the face.
FacePtr FaceOf(std::initializer_list<CoEdgePtr> coedges) {
    return palvex::test::Face(nullptr, {palvex::test::Loop(coedges, 1)});
}

// The surface's frame; a surface in the world frame keeps none.
const RkgAxis2Placement& PlacementOf(const RkgSurface& surface) {
    const RkgAxis2Placement* placement = surface.GetPlacement();
    static const RkgAxis2Placement world;
    return placement != nullptr ? *placement : world;
}

// The angle is signed and comes back in degrees. Positive means that the radius grows along the
// placement's Z, negative that it shrinks.
double ConeAngle(const RkgSurface& surface) {
    EXPECT_TRUE(surface.IsOfType(RkgTypeCone));
    double radius = 0.0;
    double angle = 0.0;
    static_cast<const RkgCone&>(surface).GetDefinition(radius, angle);
    return angle * kDegrees;
}

// This is the radius in the plane of the placement's origin, at v = 0, so it depends on where the
// rebuild puts the origin along the axis.
double ConeRadius(const RkgSurface& surface) {
    double radius = 0.0;
    double angle = 0.0;
    static_cast<const RkgCone&>(surface).GetDefinition(radius, angle);
    return radius;
}

// ------------------------------------------------------------- iso faces

TEST_F(XKSurfaceRebuildTest, IsoCylindersStandOnTheirReferenceCircle) {
    {
        SCOPED_TRACE("circle of radius 2 and a ruling: arc-length parameters");
        const auto face = FaceOf({Side(Circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 2, 0, 90)),
                                  Side(Line(Point3(0, 2, 0), Point3(0, 2, 5)))});
        RkXKIsoCylinder cylinder;
        ASSERT_TRUE(cylinder.RebuildSurface(*face));
        const RkgSurface& s = *face->Surface();
        ASSERT_TRUE(s.IsOfType(RkgTypeCylinder));
        // The u range is the circumference, 2 * pi * 2 = 4 pi. The v range is the default axial
        // bound, 12345 on both sides of the reference circle.
        ExpectBox(DomainOf(s), Box2(Point2(0, -12345), Point2(4 * kPi, 12345)));
        // u is the arc length from the circle's X, v the height.
        ExpectPoint(At(s, 0, 0), Point3(2, 0, 0));
        // An arc length of pi on radius 2 is pi / 2 radians, a quarter turn, which leads from (2,
        // 0, 0) to (0, 2, 0); the height 3 is added along the axis.
        ExpectPoint(At(s, kPi, 3), Point3(0, 2, 3));
    }
    {
        SCOPED_TRACE("two closed circles: the second is the reference, its normal the axis");
        // The circles differ in radius, centre and X, so each check can tell which one was used.
        // Radius 2 gives the u range 4 pi where radius 3 would give 6 pi, and u = 0 lies at +Y,
        // the second circle's X.
        const auto face = FaceOf({Side(Circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 3)),
                                  Side(Circle(Point3(0, 0, 5), Point3(0, 1, 0), Point3(0, 0, 1), 2))});
        RkXKIsoCylinder cylinder;
        ASSERT_TRUE(cylinder.RebuildSurface(*face));
        const RkgSurface& s = *face->Surface();
        ExpectPoint(PlacementOf(s).GetOrigin(), Point3(0, 0, 5));
        ExpectPoint(PlacementOf(s).GetZDirection(), Point3(0, 0, 1));
        ExpectBox(DomainOf(s), Box2(Point2(0, -12345), Point2(4 * kPi, 12345)));
        ExpectPoint(At(s, 0, 1), Point3(0, 2, 6));
    }
    {
        SCOPED_TRACE("a closed circle beside an arc: the arc's circle, its normal the axis");
        // The closed circle is second, so a rule that took the second circle regardless would give
        // origin (0, 0, 7) and axis X. The arc's radius 4 gives a u range of 2 * pi * 4 = 8 pi.
        const auto face = FaceOf({Side(Circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 4, 0, 180)),
                                  Side(Circle(Point3(0, 0, 7), Point3(0, 1, 0), Point3(1, 0, 0), 3))});
        RkXKIsoCylinder cylinder;
        ASSERT_TRUE(cylinder.RebuildSurface(*face));
        const RkgSurface& s = *face->Surface();
        ExpectPoint(PlacementOf(s).GetOrigin(), Point3(0, 0, 0));
        ExpectPoint(PlacementOf(s).GetZDirection(), Point3(0, 0, 1));
        EXPECT_NEAR(DomainOf(s).max.x, 8 * kPi, 1e-9) << "radius 4";
    }
    {
        SCOPED_TRACE("circle second, line first pointing against its normal: the axis turns over");
        // From start to end the ruling runs along -Z, yet the expected axis is +Z, the circle's
        // normal. Without the reversal the point at height 4 would come out at z = -4.
        const auto face = FaceOf({Side(Line(Point3(2, 0, 10), Point3(2, 0, 0))),
                                  Side(Circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 2, 0, 90))});
        RkXKIsoCylinder cylinder;
        ASSERT_TRUE(cylinder.RebuildSurface(*face));
        const RkgSurface& s = *face->Surface();
        ExpectPoint(PlacementOf(s).GetZDirection(), Point3(0, 0, 1));
        ExpectPoint(At(s, 0, 4), Point3(2, 0, 4));
    }
    {
        SCOPED_TRACE("a slanted ruling gives its own direction");
        // The ruling leans 45 degrees from the circle's normal. The axis must equal the ruling's
        // unit direction d, so an axis taken from the circle's normal, (0, 0, 1), fails here.
        const Point3 d = Vector3Scale(Point3(0, 1, 1), 1 / std::sqrt(2.0));
        const auto face = FaceOf({Side(Circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 2, 0, 90)),
                                  Side(Line(Point3(2, 0, 0), Vector3Add(Point3(2, 0, 0), Vector3Scale(d, 3))))});
        RkXKIsoCylinder cylinder;
        ASSERT_TRUE(cylinder.RebuildSurface(*face));
        ExpectPoint(PlacementOf(*face->Surface()).GetZDirection(), d);
    }
    {
        SCOPED_TRACE("a face reaching past the bound widens it to the next multiple");
        // The ruling ends 30000 from the circle. Twice the bound is 24690 and falls short, so the
        // bound becomes 3 * 12345 = 37035, and it grows on both sides although the face reaches in
        // one direction.
        const auto face = FaceOf({Side(Circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 2, 0, 90)),
                                  Side(Line(Point3(2, 0, 0), Point3(2, 0, 30000)))});
        RkXKIsoCylinder cylinder;
        ASSERT_TRUE(cylinder.RebuildSurface(*face));
        const RkgSurface& s = *face->Surface();
        ExpectBox(DomainOf(s), Box2(Point2(0, -37035), Point2(4 * kPi, 37035)));
        ExpectPoint(At(s, 0, 30000), Point3(2, 0, 30000), 1e-6);
    }
}

TEST_F(XKSurfaceRebuildTest, IsoSpheresTakeTheLargerCircle) {
    {
        SCOPED_TRACE("a great circle and a smaller parallel");
        // Both circles lie on one sphere, since 3 * 3 + 4 * 4 = 25. Taking the smaller one would
        // give radius 3 about (0, 0, 4) instead of radius 5 about the origin.
        const auto face = FaceOf({Side(Circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 5, 0, 90)),
                                  Side(Circle(Point3(0, 0, 4), Point3(1, 0, 0), Point3(0, 0, 1), 3, 0, 90))});
        RkXKIsoSphere sphere;
        ASSERT_TRUE(sphere.RebuildSurface(*face));
        const RkgSurface& s = *face->Surface();
        ASSERT_TRUE(s.IsOfType(RkgTypeSphere));
        EXPECT_EQ(static_cast<const RkgSphere&>(s).GetRadius(), 5.0);
        // Arc lengths on radius 5: once around is 2 * pi * 5 = 10 pi, and from the equator to a
        // pole is 5 * pi / 2 = 2.5 pi. The upper end of v is therefore the pole (0, 0, 5).
        ExpectBox(DomainOf(s), Box2(Point2(0, -2.5 * kPi), Point2(10 * kPi, 2.5 * kPi)));
        ExpectPoint(At(s, 0, 2.5 * kPi), Point3(0, 0, 5));
    }
    {
        SCOPED_TRACE("equal radii: the second circle's placement");
        // With the radii equal, size can't choose between the circles. The two frames differ in Z
        // and X, so the placement shows that a tie goes to the second circle.
        const auto face = FaceOf({Side(Circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 5, 0, 90)),
                                  Side(Circle(Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), 5, 0, 90))});
        RkXKIsoSphere sphere;
        ASSERT_TRUE(sphere.RebuildSurface(*face));
        ExpectPoint(PlacementOf(*face->Surface()).GetZDirection(), Point3(1, 0, 0));
        ExpectPoint(PlacementOf(*face->Surface()).GetXDirection(), Point3(0, 1, 0));
    }
}

// A circle and a line, a line and a line, or a line that is a point: the
// cylinder, sphere, cone and torus rebuild what they can stand on.
TEST_F(XKSurfaceRebuildTest, IsoFacesWithoutUsableCirclesFallBack) {
    // The circle and the faces come from lambdas so that each row builds its own objects, and a
    // surface put on one face can't show up in another row.
    const auto circle = [] { return Circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 10, 0, 90); };
    const auto lines = [] {
        // The two lines share the corner (1, 0, 0) and are not parallel, so they span the XY
        // plane. That is enough for a plane when no circle is there to give an axis.
        return FaceOf({Side(Line(Point3(0, 0, 0), Point3(1, 0, 0))), Side(Line(Point3(1, 0, 0), Point3(1, 1, 0)))});
    };
    struct Row {
        std::string what;
        std::function<FacePtr()> face;
        // The factory hands over an owning raw pointer, which the loop below puts into a
        // unique_ptr at once.
        std::function<RkXKFace*()> make;
        std::uint32_t kind;  // 0: false, no surface
    };
    const std::vector<Row> rows = {
        {"cylinder on two lines", lines, [] { return new RkXKIsoCylinder(); }, RkgTypePlane},
        {"sphere on two lines", lines, [] { return new RkXKIsoSphere(); }, RkgTypePlane},
        {"sphere on a circle and a line",
         [&] { return FaceOf({Side(circle()), Side(Line(Point3(0, 10, 0), Point3(0, 10, 4)))}); },
         [] { return new RkXKIsoSphere(); }, RkgTypePlane},
        {"cone on two lines", lines, [] { return new RkXKIsoCone(); }, RkgTypePlane},
        {"torus on two lines", lines, [] { return new RkXKIsoTorus(); }, RkgTypePlane},
        {"torus on a line of length 5 and a circle",
         [&] { return FaceOf({Side(Line(Point3(10, 0, 0), Point3(7, 0, 4))), Side(circle())}); },
         [] { return new RkXKIsoTorus(); }, RkgTypeCone},
        {"torus on a circle and a line of length 5",
         [&] { return FaceOf({Side(circle()), Side(Line(Point3(0, 10, 0), Point3(0, 13, 4)))}); },
         [] { return new RkXKIsoTorus(); }, RkgTypeCone},
        // Not the cone road, which would make a cylinder of the circle.
        {"torus on a line of zero length and a circle",
         [&] {
             // One vertex serves both ends because the line is a single point. That point and the
             // quarter circle still span a plane, which is the type expected.
             const auto v = V(Point3(10, 0, 0));
             return FaceOf({Side(PointLine(Point3(10, 0, 0)), v, v), Side(circle())});
         },
         [] { return new RkXKIsoTorus(); }, RkgTypePlane},
        {"sphere on two lines that span nothing: the iso plane's answer",
         [] {
             // Both sides shrink to the same point, so there are no two directions from which a
             // plane could be made. The fall-back itself fails, and the face is left without a
             // surface.
             const auto v = V(Point3(1, 0, 0));
             return FaceOf({Side(PointLine(Point3(1, 0, 0)), v, v), Side(PointLine(Point3(1, 0, 0)), v, v)});
         },
         [] { return new RkXKIsoSphere(); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The face is built before the object and inspected after the rebuild. The exact type code
        // is compared, so a cylinder can't pass where a cone is expected.
        const FacePtr face = row.face();
        const std::unique_ptr<RkXKFace> object(row.make());
        if (row.kind == 0) {
            EXPECT_FALSE(object->RebuildSurface(*face));
            EXPECT_TRUE(face->Surface().IsNull());
            continue;
        }
        ASSERT_TRUE(object->RebuildSurface(*face));
        ASSERT_TRUE(face->Surface());
        EXPECT_EQ(face->Surface()->GetType(), row.kind);
    }
}

TEST_F(XKSurfaceRebuildTest, IsoConesTakeTheirAngleFromTheRuling) {
    const auto reference = [] { return Circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 10, 0, 90); };
    struct Row {
        std::string what;
        Point3 from;
        Point3 to;
        // Signed degrees as seen along the reference circle's +Z: negative when the radius shrinks
        // that way. The literal 0 can be compared exactly in the loop because no computed row
        // yields it.
        double angle;  // 0: a cylinder
    };
    const double sixty = 60.0;
    // A vector of length 10 at 60 degrees to +Z, about (8.66, 0, 5). The row stores the ruling
    // from its far end back to (10, 0, 0), so its direction makes 120 degrees with +Z and has to
    // be folded to 60; the radius grows with z, hence the positive sign.
    const Point3 slant = Vector3Scale(Point3(std::sin(kPi / 3), 0, std::cos(kPi / 3)), 10);
    // The angle is the atan of the radius change over the height. From (10, 0, 0) to (5, 0, 10)
    // that is 5 / 10, or 26.565 degrees, narrowing. The ruling that crosses the axis changes by 25
    // over 10, so its slope is 2.5 and the radius reaches zero at height 4, inside the ruling's
    // length.
    const std::vector<Row> rows = {
        {"narrowing along +Z", Point3(10, 0, 0), Point3(5, 0, 10), -kHalfSlope},
        {"the same ruling stored backwards", Point3(5, 0, 10), Point3(10, 0, 0), -kHalfSlope},
        {"widening along +Z", Point3(10, 0, 0), Point3(15, 0, 10), kHalfSlope},
        {"crossing the axis within its length", Point3(10, 0, 0), Point3(-15, 0, 10), -std::atan(2.5) * kDegrees},
        {"measured at 120 degrees: 60, widening", Vector3Add(Point3(10, 0, 0), slant), Point3(10, 0, 0), sixty},
        {"parallel to the axis", Point3(10, 0, 0), Point3(10, 0, 7), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto face = FaceOf({Side(reference()), Side(Line(row.from, row.to))});
        RkXKIsoCone cone;
        ASSERT_TRUE(cone.RebuildSurface(*face));
        const RkgSurface& s = *face->Surface();
        // The frame is the reference circle's in each row, whichever way the ruling was stored. A
        // ruling stored backwards must change neither the axis nor the sign of the angle.
        ExpectPoint(PlacementOf(s).GetOrigin(), Point3(0, 0, 0));
        ExpectPoint(PlacementOf(s).GetZDirection(), Point3(0, 0, 1));
        if (row.angle == 0) {
            ASSERT_TRUE(s.IsOfType(RkgTypeCylinder));
            EXPECT_EQ(static_cast<const RkgCylinder&>(s).GetRadius(), 10.0);
            // No apex: the whole axial range.
            EXPECT_EQ(DomainOf(s).min.y, -12345.0);
            EXPECT_EQ(DomainOf(s).max.y, 12345.0);
            continue;
        }
        EXPECT_NEAR(ConeAngle(s), row.angle, 1e-9);
        EXPECT_NEAR(ConeRadius(s), 10.0, 1e-12);
        // The cone keeps its own parameters and ends at its apex.
        const double apex = -10.0 / std::tan(row.angle / kDegrees);
        const Box2 domain = DomainOf(s);
        // A cone's u stays in degrees, unlike the cylinder's arc length, because the radius and
        // with it the circumference change with height.
        EXPECT_EQ(domain.max.x, 360.0);
        // The domain is cut at the apex on the side where the apex lies, so it never runs onto the
        // opposite half of the cone. The other side keeps the default bound.
        if (apex > 0) {
            EXPECT_EQ(domain.min.y, -12345.0);
            EXPECT_NEAR(domain.max.y, apex, 1e-9);
        } else {
            EXPECT_NEAR(domain.min.y, apex, 1e-9);
            EXPECT_EQ(domain.max.y, 12345.0);
        }
        ExpectPoint(At(s, 0, 0), Point3(10, 0, 0));
    }
    {
        SCOPED_TRACE("a ruling whose ends cannot be evaluated: false");
        // The vertices are passed in because Side would otherwise evaluate the curve to find them.
        // With sound vertices on both sides, the false answer must come from the ruling's failed
        // evaluation.
        const auto face = FaceOf({Side(reference(), V(Point3(10, 0, 0)), V(Point3(0, 10, 0))),
                                  Side(Unevaluable(Point3(10, 0, 0), Point3(5, 0, 10)), V(Point3(10, 0, 0)),
                                       V(Point3(5, 0, 10)))});
        RkXKIsoCone cone;
        EXPECT_FALSE(cone.RebuildSurface(*face));
        EXPECT_TRUE(face->Surface().IsNull());
    }
    {
        SCOPED_TRACE("a long ruling: the bound grows, the apex beyond it");
        // The radius falls by 5 over 20000, so it reaches zero at height 40000. The bound grows to
        // 2 * 12345 = 24690 to hold the face, which is still short of the apex, so neither end is
        // cut.
        const auto face = FaceOf({Side(reference()), Side(Line(Point3(10, 0, 0), Point3(5, 0, 20000)))});
        RkXKIsoCone cone;
        ASSERT_TRUE(cone.RebuildSurface(*face));
        const Box2 domain = DomainOf(*face->Surface());
        EXPECT_EQ(domain.min.y, -24690.0);
        EXPECT_EQ(domain.max.y, 24690.0);
    }
    {
        // A flat arc from (10, 0, 0) to (10, 0, 10) beside the quarter circle:
        // the quarter circle is the reference, the arc's chord a ruling along
        // the axis.
        SCOPED_TRACE("two circles: the one that bulges more is the reference");
        // Half the arc's opening, about 5.71 degrees. The centre is 50 from the chord and the
        // chord is 10 long, so the radius is hypot(50, 5), about 50.25, and the arc rises only
        // about 0.25 above its chord; the quarter circle of radius 10 rises about 2.93.
        const double half = std::atan2(5.0, 50.0) * kDegrees;
        const auto flat =
            Circle(Point3(60, 0, 5), Point3(-1, 0, 0), Point3(0, 1, 0), std::hypot(50.0, 5.0), -half, half);
        // Both orders are tried, so the choice must come from the shape of the arcs and not from
        // their place in the loop.
        for (const bool flatFirst : {true, false}) {
            const auto face =
                flatFirst ? FaceOf({Side(flat), Side(reference())}) : FaceOf({Side(reference()), Side(flat)});
            RkXKIsoCone cone;
            ASSERT_TRUE(cone.RebuildSurface(*face));
            ASSERT_TRUE(face->Surface()->IsOfType(RkgTypeCylinder));
            EXPECT_NEAR(static_cast<const RkgCylinder&>(*face->Surface()).GetRadius(), 10.0, 1e-12);
        }
    }
}

// Two circles of a torus of R 12, r 3 about Z: the parallel through the
// top of the tube and the meridian in the XZ plane.
CurvePtr Parallel() { return Circle(Point3(0, 0, 3), Point3(1, 0, 0), Point3(0, 0, 1), 12, 0, 90); }
// With the normal -Y the angle grows from +X towards +Z, so this arc runs from (15, 0, 0) on the
// outer equator to (12, 0, 3) on top of the tube, where the parallel starts.
CurvePtr Meridian() { return Circle(Point3(12, 0, 0), Point3(1, 0, 0), Point3(0, -1, 0), 3, 0, 90); }

const RkgTorus& TorusOf(const RkFace& face) {
    EXPECT_TRUE(face.Surface()->IsOfType(RkgTypeTorus));
    return static_cast<const RkgTorus&>(*face.Surface());
}

// Vertices at the distance from the Z axis given, so the mean decides the
// side of the tube.
FacePtr TorusSides(bool parallelFirst, double distance) {
    // Three vertices at the same distance from the axis, so their mean is exactly that distance.
    // They don't lie on the circles: the circles give the torus, and these points alone say
    // whether the face counts as inner or outer.
    const auto a = V(Point3(distance, 0, 1));
    const auto b = V(Point3(0, distance, 1));
    const auto c = V(Point3(-distance, 0, 1));
    const CoEdgePtr p = Side(Parallel(), a, b);
    // The side placed second starts at b, where the first one ends. With the parallel first the
    // meridian runs from b to c, otherwise from a to b with the parallel following.
    const CoEdgePtr m = Side(Meridian(), parallelFirst ? b : a, parallelFirst ? c : b);
    return parallelFirst ? FaceOf({p, m}) : FaceOf({m, Side(Parallel(), b, c)});
}

TEST_F(XKSurfaceRebuildTest, IsoToriStandOnTheirParallelAndMeridian) {
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag ? "parallel first, flag true" : "meridian first, flag false");
        const auto face = TorusSides(flag, 10);
        RkXKIsoTorus torus;
        // A nonzero flag says that the first side is the parallel, zero that it is the meridian.
        // The loop turns the flag and the order together, so both passes must give the same torus.
        torus.torusFlag = flag ? 1 : 0;
        ASSERT_TRUE(torus.RebuildSurface(*face));
        const RkgTorus& t = TorusOf(*face);
        EXPECT_NEAR(t.GetMajorRadius(), 12.0, 1e-12);
        EXPECT_NEAR(t.GetMinorRadius(), 3.0, 1e-12);
        // The origin lies in the plane z = 0 of the meridian's centre, not at the parallel's
        // centre (0, 0, 3): a parallel may lie at another height than the middle of the tube.
        ExpectPoint(PlacementOf(t).GetOrigin(), Point3(0, 0, 0));
        ExpectPoint(PlacementOf(t).GetZDirection(), Point3(0, 0, 1));
    }
    {
        SCOPED_TRACE("the flag naming the wrong side makes another torus");
        // The parallel is first but the flag says meridian, so the two circles swap roles. The
        // rebuild still succeeds, which means that a wrong flag shows up in the radii and not in
        // the return value.
        const auto face = TorusSides(true, 10);
        RkXKIsoTorus torus;
        torus.torusFlag = 0;
        ASSERT_TRUE(torus.RebuildSurface(*face));
        EXPECT_NE(TorusOf(*face).GetMinorRadius(), 3.0);
    }
}

TEST_F(XKSurfaceRebuildTest, IsoToriMoveTheirSeamToTheInnerEquatorOnTheOuterSide) {
    {
        SCOPED_TRACE("mean distance 14: outer");
        const auto face = TorusSides(true, 14);
        RkXKIsoTorus torus;
        torus.torusFlag = 1;
        ASSERT_TRUE(torus.RebuildSurface(*face));
        const RkgSurface& s = *face->Surface();
        // u is measured on the outer equator, 2 * pi * (12 + 3) = 30 pi, and v around the tube, 2
        // * pi * 3 = 6 pi. The v range is shifted by half a turn, 3 pi, so the outer equator lies
        // in its middle instead of at its ends.
        ExpectBox(DomainOf(s), Box2(Point2(0, 3 * kPi), Point2(30 * kPi, 9 * kPi)));
        // v 180 at the start of the range (the inner equator), 360 in its middle.
        ExpectPoint(At(s, 0, 3 * kPi), Point3(9, 0, 0));
        ExpectPoint(At(s, 0, 6 * kPi), Point3(15, 0, 0));
    }
    // The value 12 tests the limit: only a mean greater than R counts as outer. For inner faces v
    // runs from 0 to 6 pi, which puts the ends on the outer equator, away from the face.
    for (const double distance : {10.0, 12.0}) {
        SCOPED_TRACE(distance == 12.0 ? "mean distance exactly R: inner" : "mean distance 10: inner");
        const auto face = TorusSides(true, distance);
        RkXKIsoTorus torus;
        torus.torusFlag = 1;
        ASSERT_TRUE(torus.RebuildSurface(*face));
        const RkgSurface& s = *face->Surface();
        ExpectBox(DomainOf(s), Box2(Point2(0, 0), Point2(30 * kPi, 6 * kPi)));
        ExpectPoint(At(s, 0, 0), Point3(15, 0, 0));
        ExpectPoint(At(s, 0, 3 * kPi), Point3(9, 0, 0));
    }
}

// A torus of R 2 and r 4 about Z, its tube crossing the axis: the point at
// v degrees on the meridian through +X.
Point3 SelfCrossingTorusPoint(double u, double v) {
    // The distance from the axis may be negative: at v = 180 it is 2 - 4 = -2, which puts the
    // point on the far side of the axis from its u. Those points make up the inner part.
    const double radial = 2 + 4 * std::cos(v / kDegrees);
    return Point3(radial * std::cos(u / kDegrees), radial * std::sin(u / kDegrees), 4 * std::sin(v / kDegrees));
}

// The iso torus on the parallel at height 4 sin(v0) and the meridian, with
// vertices at the (u, v) pairs given.
FacePtr SelfCrossingIsoTorus(const Point2& p0, const Point2& p1, const Point2& p2) {
    const auto a = V(SelfCrossingTorusPoint(p0.x, p0.y));
    const auto b = V(SelfCrossingTorusPoint(p1.x, p1.y));
    const auto c = V(SelfCrossingTorusPoint(p2.x, p2.y));
    // The circles supply the frame and the vertices choose the part. The parallel's radius 1.5 is
    // not the major radius; the tests expect R 2, the distance of the meridian's centre from the
    // axis, and r 4, the meridian's radius.
    const CoEdgePtr parallel = Side(Circle(Point3(0, 0, 1), Point3(1, 0, 0), Point3(0, 0, 1), 1.5, 0, 90), a, b);
    const CoEdgePtr meridian = Side(Circle(Point3(2, 0, 0), Point3(1, 0, 0), Point3(0, -1, 0), 4, 0, 90), b, c);
    return FaceOf({parallel, meridian});
}

// cos v < 0 is not the inner part of such a torus: that part is the band
// 2 + 4 cos v < 0 around v = 180, half-width acos(1/2) = 60 degrees.
TEST_F(XKSurfaceRebuildTest, SelfCrossingToriKeepThePartTheFaceLiesOn) {
    // Lengths again: u runs to 2 * pi * (2 + 4) = 12 pi and v is the angle times 4. So 8 pi / 3 is
    // 120 degrees and 16 pi / 3 is 240; the outer part goes on from 240 to 480 degrees, through
    // 360, and ends where the inner one begins.
    const Box2 innerPart(Point2(0, 8 * kPi / 3), Point2(12 * kPi, 16 * kPi / 3));
    const Box2 outerPart(Point2(0, 16 * kPi / 3), Point2(12 * kPi, 32 * kPi / 3));
    struct Row {
        std::string what;
        Point2 p0, p1, p2;
        Box2 want;
    };
    // At v = 100 the radial value is 2 + 4 cos 100, about 1.31 and still positive, so the point is
    // outer although its cosine is negative. In the last two rows the first two points give
    // different answers, and the expected part is that of the third.
    const std::vector<Row> rows = {
        {"all three in the inner band", Point2(0, 180), Point2(30, 170), Point2(60, 190), innerPart},
        {"at v 100: cos v < 0 but outside the band", Point2(0, 100), Point2(30, 100), Point2(60, 110), outerPart},
        {"the first two disagree: the third decides (inner)", Point2(0, 100), Point2(30, 180), Point2(60, 175),
         innerPart},
        {"the first two disagree: the third decides (outer)", Point2(0, 180), Point2(30, 100), Point2(60, 20),
         outerPart},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto face = SelfCrossingIsoTorus(row.p0, row.p1, row.p2);
        RkXKIsoTorus torus;
        torus.torusFlag = 1;
        ASSERT_TRUE(torus.RebuildSurface(*face));
        EXPECT_NEAR(TorusOf(*face).GetMajorRadius(), 2.0, 1e-12);
        ExpectBox(DomainOf(*face->Surface()), row.want);
    }
}

// Each bad face goes through all four iso kinds. They read the first two sides, so a missing side,
// edge, curve or vertex must end in a false answer with no surface rather than in a fall-back
// plane.
TEST_F(XKSurfaceRebuildTest, IsoFacesWithoutTwoUsableSidesAnswerFalse) {
    const auto circle = [] { return Circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 10, 0, 90); };
    struct Row {
        std::string what;
        std::function<FacePtr()> face;
    };
    const std::vector<Row> rows = {
        {"no loop", [] { return palvex::test::Face(nullptr); }},
        {"one side: the loop ended after its first record", [&] { return FaceOf({Side(circle())}); }},
        {"a side without edge", [&] { return FaceOf({Side(circle()), CoEdgePtr(new RkCoEdge())}); }},
        {"a side without curve",
         [&] {
             const EdgePtr edge(new RkEdge(V(Point3(10, 0, 0)), V(Point3(0, 10, 0)), nullptr, Interval(), 1e-6));
             return FaceOf({Side(circle()), CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))});
         }},
        {"a placeholder edge without vertices",
         [&] {
             // This edge is made from a curve alone and so has no vertices. It is placed first and
             // followed by a sound side, so the missing vertices are what stops the rebuild.
             const EdgePtr edge(new RkEdge(circle().GetPointer(), Interval()));
             return FaceOf({CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge)), Side(circle())});
         }},
    };
    const std::vector<std::function<RkXKFace*()>> kinds = {
        [] { return new RkXKIsoCylinder(); }, [] { return new RkXKIsoSphere(); }, [] { return new RkXKIsoCone(); },
        [] { return new RkXKIsoTorus(); }};
    for (const Row& row : rows) {
        for (const auto& make : kinds) {
            const std::unique_ptr<RkXKFace> object(make());
            SCOPED_TRACE(row.what + " / " + std::to_string(object->GetType()));
            // A new face for each kind keeps one kind's rebuild from affecting the check on the
            // next.
            const FacePtr face = row.face();
            EXPECT_FALSE(object->RebuildSurface(*face));
            EXPECT_TRUE(face->Surface().IsNull());
        }
    }
    {
        SCOPED_TRACE("an iso B-spline face rebuilds nothing");
        // A circle and a ruling like these are enough for an iso cylinder, so the false answer
        // comes from the kind of face and not from its sides. The loop must still be there
        // afterwards.
        const auto face = FaceOf({Side(circle()), Side(Line(Point3(0, 10, 0), Point3(0, 10, 3)))});
        RkXKIsoBSplineSurface bspline;
        EXPECT_FALSE(bspline.RebuildSurface(*face));
        EXPECT_TRUE(face->Surface().IsNull());
        EXPECT_EQ(face->Loops().size, 1u);
    }
}

// --------------------------------------------------------- analytic cones

// A frustum about Z between z = 0 (radius 5) and z = 5 (radius 2.5).
FacePtr Frustum() {
    // The two vertices are shared, so the four sides close up: around the bottom, up the seam,
    // around the top and down the seam again. The radius falls by 2.5 over a height of 5, so the
    // apex is at z = 10.
    const auto bottom = V(Point3(5, 0, 0));
    const auto top = V(Point3(2.5, 0, 5));
    return FaceOf({Side(Circle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 5), bottom, bottom),
                   Side(Line(Point3(5, 0, 0), Point3(2.5, 0, 5)), bottom, top),
                   Side(Circle(Point3(0, 0, 5), Point3(1, 0, 0), Point3(0, 0, 1), 2.5), top, top),
                   Side(Line(Point3(2.5, 0, 5), Point3(5, 0, 0)), top, bottom)});
}

TEST_F(XKSurfaceRebuildTest, AnalyticConesMeasureTheSectionFarthestFromTheApex) {
    // The stored first point may lie anywhere on the axis, since the rebuild replaces it with the
    // foot of the vertex farthest from the apex. The bottom is 10 from the apex at z = 10 and the
    // top 5, so point1 becomes (0, 0, 0) in all three passes.
    for (const double stored : {0.0, -7.0, 3.0}) {
        SCOPED_TRACE(stored);
        const auto face = Frustum();
        RkXKAnaCone cone;
        cone.SetAxis(Point3(0, 0, stored), Point3(0, 0, 10));
        ASSERT_TRUE(cone.RebuildSurface(*face));
        ExpectPoint(cone.point1, Point3(0, 0, 0), 1e-12);
        const RkgSurface& s = *face->Surface();
        EXPECT_NEAR(ConeAngle(s), kHalfSlope, 1e-12);
        EXPECT_NEAR(ConeRadius(s), 5.0, 1e-12);
        ExpectPoint(PlacementOf(s).GetOrigin(), Point3(0, 0, 0), 1e-12);
        // The placement's Z points away from the apex, here down, so the cone widens along it and
        // the angle is positive. The apex then has a negative v: 5 / tan(26.565 degrees) = 10 back
        // from the origin.
        ExpectPoint(PlacementOf(s).GetZDirection(), Point3(0, 0, -1), 1e-12);
        // The apex lies 10 along -Z: the domain ends there.
        const Box2 domain = DomainOf(s);
        EXPECT_NEAR(domain.min.y, -10.0, 1e-9);
        EXPECT_EQ(domain.max.y, 12345.0);
        ExpectPoint(At(s, 0, -10), Point3(0, 0, 10), 1e-9);
    }
}

TEST_F(XKSurfaceRebuildTest, AnalyticConesOutOfTheOrdinary) {
    {
        SCOPED_TRACE("point1 = point2: a plane of normal (1, 0, 0), no domain");
        const auto face = Frustum();
        RkXKAnaCone cone;
        // Equal points leave no axis direction, so the rebuild makes a plane through that point
        // with a fixed normal. The frustum's vertices play no part in the result.
        cone.SetAxis(Point3(1, 2, 3), Point3(1, 2, 3));
        ASSERT_TRUE(cone.RebuildSurface(*face));
        const RkgSurface& s = *face->Surface();
        ASSERT_TRUE(s.IsOfType(RkgTypePlane));
        Point3 normal;
        ASSERT_EQ(s.EvaluateNormal(Point2(0, 0), nullptr, 1, normal), 0);
        ExpectPoint(normal, Point3(1, 0, 0), 1e-12);
        ExpectPoint(At(s, 0, 0), Point3(1, 2, 3), 1e-12);
        ExpectBox(DomainOf(s), Box2(Point2(-12345, -12345), Point2(12345, 12345)));
    }
    {
        SCOPED_TRACE("the apex beyond the bound: the whole range");
        const auto face = Frustum();
        RkXKAnaCone cone;
        // The face is only 5 high, so the bound stays at 12345: it grows with the face, not with
        // the distance to the apex. The apex, 20000 away, lies outside and cuts nothing.
        cone.SetAxis(Point3(0, 0, 0), Point3(0, 0, 20000));
        ASSERT_TRUE(cone.RebuildSurface(*face));
        const Box2 domain = DomainOf(*face->Surface());
        EXPECT_EQ(domain.min.y, -12345.0);
        EXPECT_EQ(domain.max.y, 12345.0);
    }
    {
        SCOPED_TRACE("a long cone: the bound grows with the face");
        // Seen from the apex at z = 60000, these vertices are 40000 and 80000 away with radii 1.5
        // and 3, so both lie on one cone. The farther one becomes the origin.
        const auto near = V(Point3(1.5, 0, 20000));
        const auto far = V(Point3(3, 0, -20000));
        const auto face = FaceOf({Side(Line(Point3(3, 0, -20000), Point3(1.5, 0, 20000)), far, near),
                                  Side(Line(Point3(1.5, 0, 20000), Point3(3, 0, -20000)), near, far)});
        RkXKAnaCone cone;
        cone.SetAxis(Point3(0, 0, 0), Point3(0, 0, 60000));
        ASSERT_TRUE(cone.RebuildSurface(*face));
        ExpectPoint(cone.point1, Point3(0, 0, -20000), 1e-9);
        const Box2 domain = DomainOf(*face->Surface());
        EXPECT_EQ(domain.min.y, -49380.0);
        // From the origin at z = -20000 the near vertex is 40000 away. Three times 12345 is 37035
        // and too short, so the bound is 4 * 12345 = 49380; the apex, 80000 away, stays outside.
        EXPECT_EQ(domain.max.y, 49380.0);
        // The seam lies at -X, away from the face: u 180 is +X.
        ExpectPoint(At(*face->Surface(), 180, -40000), Point3(1.5, 0, 20000), 1e-6);
    }
    {
        // The cylinder of radius 0 that the section asks for is no surface
        // the library makes.
        SCOPED_TRACE("every vertex on the axis: false, point1 at the farthest foot");
        const auto a = V(Point3(0, 0, 1));
        const auto b = V(Point3(0, 0, 3));
        const auto face = FaceOf({BareSide(a, b), BareSide(b, a)});
        RkXKAnaCone cone;
        cone.SetAxis(Point3(0, 0, 0), Point3(0, 0, 10));
        EXPECT_FALSE(cone.RebuildSurface(*face));
        EXPECT_TRUE(face->Surface().IsNull());
        // Measured from the apex at z = 10, the feet are 9 and 7 away, so z = 1 wins. point1 is
        // written before the surface is tried, so a false answer doesn't mean that the object is
        // unchanged.
        ExpectPoint(cone.point1, Point3(0, 0, 1), 1e-12);
    }
    {
        SCOPED_TRACE("every vertex at the apex: no section, false");
        // The vertex is at distance zero from the apex, so there is no farthest section to measure
        // and no radius to take.
        const auto apex = V(Point3(0, 0, 10));
        const auto face = FaceOf({BareSide(apex, apex)});
        RkXKAnaCone cone;
        cone.SetAxis(Point3(0, 0, 0), Point3(0, 0, 10));
        EXPECT_FALSE(cone.RebuildSurface(*face));
        EXPECT_TRUE(face->Surface().IsNull());
    }
    {
        SCOPED_TRACE("a placeholder edge without vertices: false");
        const EdgePtr edge(new RkEdge(nullptr, Interval()));
        const auto face = FaceOf({CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))});
        RkXKAnaCone cone;
        cone.SetAxis(Point3(0, 0, 0), Point3(0, 0, 10));
        EXPECT_FALSE(cone.RebuildSurface(*face));
        RkXKAnaTorus torus;
        // These vectors are enough for a torus of R 12 and r 3, so the missing vertices of the
        // edge are left as the reason for the false answer.
        torus.point2 = Point3(12, 0, 0);
        torus.point3 = Point3(0, 3, 0);
        EXPECT_FALSE(torus.RebuildSurface(*face));
    }
    {
        SCOPED_TRACE("no coedges: false");
        RkFace empty;
        RkXKAnaCone cone;
        cone.SetAxis(Point3(0, 0, 0), Point3(0, 0, 10));
        EXPECT_FALSE(cone.RebuildSurface(empty));
    }
}

// -------------------------------------------------------- analytic tori

// Sides about the Z axis: a vertical line at the unit direction's angle
// around the axis and the distance given (2 samples of that direction),
// or a line through the axis from the first point to the opposite one (its
// start's direction only; its middle lies on the axis).
CoEdgePtr Rung(double degrees, double distance) {
    // The start at z = -1 and the middle at z = 0 lie in the same direction from the axis, so a
    // rung adds its unit direction twice to the radial sum.
    const Point3 d(std::cos(degrees / kDegrees), std::sin(degrees / kDegrees), 0);
    return Side(Line(Vector3Add(Vector3Scale(d, distance), Point3(0, 0, -1)),
                     Vector3Add(Vector3Scale(d, distance), Point3(0, 0, 1))));
}

CoEdgePtr Diameter(double degrees, double distance) {
    // The start adds its direction once. The middle lies on the axis, has no direction and adds
    // nothing, so Rung(0) with Diameter(180) sums to 2 - 1 = 1 along X.
    const Point3 d(std::cos(degrees / kDegrees), std::sin(degrees / kDegrees), 0);
    return Side(Line(Vector3Scale(d, distance), Vector3Scale(d, -distance)));
}

// The direction of the torus's seam u = 0: the outer equator's point at
// v = 0 is O + (R + r) X.
Point3 SeamDirection(const RkgSurface& torus, double vAtOuterEquator) {
    // This holds for a torus centred at the origin with its axis along Z, as the tests here make
    // it. Dropping z and normalising leaves the direction of the seam.
    Point3 p = At(torus, 0, vAtOuterEquator);
    p.z = 0;
    Vector3Normalize(p);
    return p;
}

// point2 is N, from the centre to the middle of the tube, and its length is R; point3 is W, whose
// length is r. N cross W is (0, 0, 36), so the axis is +Z.
std::unique_ptr<RkXKAnaTorus> TorusObject(std::uint32_t version) {
    auto torus = std::make_unique<RkXKAnaTorus>();
    torus->point2 = Point3(12, 0, 0);
    torus->point3 = Point3(0, 3, 0);
    torus->streamVersion = version;
    return torus;
}

TEST_F(XKSurfaceRebuildTest, AnalyticToriTakeTheirFrameFromTheStoredVectors) {
    {
        SCOPED_TRACE("from 5298: X = N, B = N x W");
        // The rungs are not symmetric about the X axis, so a seam worked out from the face would
        // be turned a little. X equal to N exactly shows that the stored vector was used. Their
        // distance 12 equals R, which counts as inner.
        const auto face = FaceOf({Rung(180, 12), Rung(170, 12)});
        auto torus = TorusObject(5298);
        ASSERT_TRUE(torus->RebuildSurface(*face));
        const RkgTorus& t = TorusOf(*face);
        EXPECT_NEAR(t.GetMajorRadius(), 12.0, 1e-12);
        EXPECT_NEAR(t.GetMinorRadius(), 3.0, 1e-12);
        ExpectPoint(PlacementOf(t).GetZDirection(), Point3(0, 0, 1), 1e-12);
        ExpectPoint(PlacementOf(t).GetXDirection(), Point3(1, 0, 0), 1e-12);
        ExpectBox(DomainOf(t), Box2(Point2(0, 0), Point2(30 * kPi, 6 * kPi)));
    }
    {
        SCOPED_TRACE("from 5298, mean distance 14: outer");
        const auto face = FaceOf({Rung(180, 14), Rung(170, 14)});
        auto torus = TorusObject(8227);
        ASSERT_TRUE(torus->RebuildSurface(*face));
        const RkgSurface& s = *face->Surface();
        ExpectBox(DomainOf(s), Box2(Point2(0, 3 * kPi), Point2(30 * kPi, 9 * kPi)));
        ExpectPoint(At(s, 0, 3 * kPi), Point3(9, 0, 0));
    }
    {
        SCOPED_TRACE("N = 0: a sphere of radius |W|");
        const auto face = FaceOf({Rung(0, 3)});
        RkXKAnaTorus torus;
        torus.point1 = Point3(1, 1, 1);
        torus.point3 = Point3(0, 0, 2);
        ASSERT_TRUE(torus.RebuildSurface(*face));
        ASSERT_TRUE(face->Surface()->IsOfType(RkgTypeSphere));
        EXPECT_EQ(static_cast<const RkgSphere&>(*face->Surface()).GetRadius(), 2.0);
        ExpectPoint(PlacementOf(*face->Surface()).GetOrigin(), Point3(1, 1, 1));
        // The library's own degrees: no domain or parameter range was set.
        ExpectBox(DomainOf(*face->Surface()), Box2(Point2(0, -90), Point2(360, 90)));
    }
    {
        SCOPED_TRACE("W = 0 with a usable N: false");
        const auto face = FaceOf({Rung(0, 12)});
        auto torus = TorusObject(8227);
        // N still gives a direction and a major radius, but the tube has no radius. Unlike N = 0,
        // this case has no fall-back surface.
        torus->point3 = Point3(0, 0, 0);
        EXPECT_FALSE(torus->RebuildSurface(*face));
        EXPECT_TRUE(face->Surface().IsNull());
    }
}

TEST_F(XKSurfaceRebuildTest, OlderAnalyticToriPutTheirSeamAwayFromTheFace) {
    struct Row {
        std::string what;
        std::function<FacePtr()> face;
        Point3 seam;
    };
    // X is the unit vector N minus the radial sum, normalised. Two samples from the rung and one
    // from the diameter give 3, so 1 - (-3) = 4 and 1 - 3 = -2; a sum of 1 cancels N and leaves
    // nothing to normalise, so N itself is used. At 80 and 100 degrees the x parts cancel and the
    // y parts add up to 4 sin 80.
    const std::vector<Row> rows = {
        {"radial sum (-3, 0, 0): X = (4, 0, 0) normalised", [] { return FaceOf({Rung(180, 12), Diameter(180, 12)}); },
         Point3(1, 0, 0)},
        {"radial sum (3, 0, 0): X = (-1, 0, 0)", [] { return FaceOf({Rung(0, 12), Diameter(0, 12)}); },
         Point3(-1, 0, 0)},
        {"radial sum (1, 0, 0): X falls back to N", [] { return FaceOf({Rung(0, 12), Diameter(180, 12)}); },
         Point3(1, 0, 0)},
        {"a face around +Y: X = N - 4 sin(80) Y", [] { return FaceOf({Rung(80, 12), Rung(100, 12)}); },
         Vector3Scale(Point3(1, -4 * std::sin(80 / kDegrees), 0), 1 / std::hypot(1.0, 4 * std::sin(80 / kDegrees)))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto face = row.face();
        auto torus = TorusObject(5297);
        ASSERT_TRUE(torus->RebuildSurface(*face));
        ExpectPoint(SeamDirection(*face->Surface(), 0), row.seam, 1e-9);
    }
    {
        SCOPED_TRACE("older data: a single coedge without curve gives false");
        // The older rule needs curve samples to place the seam and finds none. From 5298 on the
        // seam comes from N, so the same face succeeds there: the test shows that the curve is a
        // need of the older rule alone.
        const EdgePtr edge(new RkEdge(V(Point3(12, 0, 0)), V(Point3(12, 0, 0)), nullptr, Interval(), 1e-6));
        const auto face = FaceOf({CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))});
        auto torus = TorusObject(5297);
        EXPECT_FALSE(torus->RebuildSurface(*face));
        auto newer = TorusObject(5298);
        EXPECT_TRUE(newer->RebuildSurface(*face));
    }
}

// The rule of the seam follows the stream the face was read from, not the
// version of the last header read in the process.
TEST_F(XKSurfaceRebuildTest, TheTorusSeamRuleFollowsTheStreamRead) {
    // The record holds the sense, a bit for no loops and the three stored points. The third is
    // written as plain doubles from 5298 on and as a compressed point before, so the flag must
    // match the version being read.
    const auto record = [](bool doubles) {
        return xktest::Written([&](RkXKSerialization& xk) {
            xk.WriteBit(1);  // sense
            xk.WriteBit(0);  // no loops
            WriteXKPoint(xk, Point3(0, 0, 0));
            WriteXKPoint(xk, Point3(12, 0, 0));
            if (doubles) {
                xk.WriteDouble(0);
                xk.WriteDouble(3);
                xk.WriteDouble(0);
            } else {
                WriteXKPoint(xk, Point3(0, 3, 0));
            }
        });
    };
    struct Row {
        std::uint32_t version;
        std::uint32_t lastHeader;
        Point3 seam;
    };
    // The face lies at +X: the older rule puts the seam at -X, the newer at N.
    for (const Row& row : {Row{5100, 8227, Point3(-1, 0, 0)}, Row{8227, 5100, Point3(1, 0, 0)}}) {
        SCOPED_TRACE(row.version);
        // The process-wide version is set to the other row's value before the read. A rebuild that
        // looked at it instead of the object's own streamVersion would put the seam on the
        // opposite side.
        SetXKReadVersion(row.lastHeader);
        // Below 6300 the compressed data carries its own version in a 5000 file.
        const std::uint32_t file = row.version >= 6300 ? row.version : 5000;
        xktest::XKRead r(record(row.version >= 5298), file);
        r.context.FileInfo().Version = file;
        r.context.FileInfo().CompressionVersion = row.version;
        RkXKAnaTorus torus;
        const FacePtr face = palvex::test::Face(nullptr);
        std::uint8_t sense = 2;
        ASSERT_EQ(torus.Read(r.xk(), nullptr, face.GetPointer(), &sense), 1u);
        EXPECT_EQ(torus.streamVersion, row.version);
        // The record has no loops, so the boundary is added after the read. The rungs at -5 and 5
        // degrees sum to 4 cos 5, about 3.98 along +X; the older rule gives 1 - 3.98, which points
        // to -X, and the newer keeps +X.
        face->AddLoop(palvex::test::Loop({Rung(-5, 12), Rung(5, 12)}, 1));
        ASSERT_TRUE(torus.RebuildSurface(*face));
        ExpectPoint(SeamDirection(*face->Surface(), 0), row.seam, 1e-9);
    }
}

// R 2, r 4 about Z from vertices and curves at the torus points given.
FacePtr SelfCrossingAnalyticFace(const std::vector<std::pair<Point2, Point2>>& sides) {
    // The loop starts empty and is filled one side at a time because the list is known only at run
    // time. Each side is a straight chord with vertices of its own, so neighbours share positions
    // but not vertices.
    auto loop = palvex::test::Loop({}, 1);
    for (const auto& [from, to] : sides) {
        const Point3 a = SelfCrossingTorusPoint(from.x, from.y);
        const Point3 b = SelfCrossingTorusPoint(to.x, to.y);
        EXPECT_EQ(loop->AddCoEdge(Side(Line(a, b))), 0);
    }
    return palvex::test::Face(nullptr, {loop});
}

// The analytic torus of those faces, and the domains of its two parts: the
// inner band about v = 180 degrees and the rest of the tube.
std::unique_ptr<RkXKAnaTorus> SelfCrossingAnalyticTorus() {
    auto t = std::make_unique<RkXKAnaTorus>();
    t->point2 = Point3(2, 0, 0);
    t->point3 = Point3(0, 4, 0);
    return t;
}
Box2 SelfCrossingInnerPart() { return Box2(Point2(0, 8 * kPi / 3), Point2(12 * kPi, 16 * kPi / 3)); }
Box2 SelfCrossingOuterPart() { return Box2(Point2(0, 16 * kPi / 3), Point2(12 * kPi, 32 * kPi / 3)); }

TEST_F(XKSurfaceRebuildTest, SelfCrossingAnalyticToriKeepThePartTheFaceLiesOn) {
    const Box2 innerPart = SelfCrossingInnerPart();
    const Box2 outerPart = SelfCrossingOuterPart();
    const auto torus = SelfCrossingAnalyticTorus;
    // A face along v from `v` to v + 0.5 and back.
    const struct {
        // The parts are held by reference, which is sound because innerPart and outerPart are
        // locals that outlive the table.
        const char* what;
        double v;
        const Box2& part;
    } bands[] = {
        {"inner band", 180.0, innerPart},
        {"v 100: cos v < 0 but outside the band", 100.0, outerPart},
    };
    for (const auto& band : bands) {
        SCOPED_TRACE(band.what);
        // The chords span only half a degree, so their start and middle lie practically on the
        // tube and in the same part. The first two answers agree and no third point is needed.
        const auto face = SelfCrossingAnalyticFace(
            {{Point2(0, band.v), Point2(0, band.v + 0.5)}, {Point2(0, band.v + 0.5), Point2(0, band.v)}});
        auto t = torus();
        ASSERT_TRUE(t->RebuildSurface(*face));
        ExpectBox(DomainOf(*face->Surface()), band.part);
    }
    {
        SCOPED_TRACE("all loops degenerate: the stored point alone decides");
        // The vertex lies at v = 100, in the outer part, and the stored point at 180, in the inner
        // one. The inner result shows that the stored point is used and the vertex is not.
        const auto v = V(SelfCrossingTorusPoint(0, 100));
        const auto face = FaceOf({BareSide(v, v)});
        auto t = torus();
        EXPECT_FALSE(t->RebuildSurface(*face)) << "no curve and no stored point";
        EXPECT_TRUE(face->Surface().IsNull());
        t->degeneratePoint = SelfCrossingTorusPoint(0, 180);
        t->hasDegeneratePoint = 1;
        // The same object is rebuilt again after its false answer, so a failed attempt must leave
        // it and the face fit for another.
        ASSERT_TRUE(t->RebuildSurface(*face));
        ExpectBox(DomainOf(*face->Surface()), innerPart);
    }
    {
        SCOPED_TRACE("the first curve cannot be evaluated: false");
        const Point3 a = SelfCrossingTorusPoint(0, 180);
        const Point3 b = SelfCrossingTorusPoint(0, 181);
        const auto face = FaceOf({Side(Unevaluable(a, b), V(a), V(b)), Side(Line(b, a))});
        auto t = torus();
        EXPECT_FALSE(t->RebuildSurface(*face));
        EXPECT_TRUE(face->Surface().IsNull());
    }
    {
        SCOPED_TRACE("a point that does not invert: false, no exception");
        const Point3 a = SelfCrossingTorusPoint(0, 180);
        const Point3 b = SelfCrossingTorusPoint(0, 181);
        // The curve is sound and the first vertex is NaN, so it is the vertex's inversion to (u,
        // v) that fails. That has to come back as false with no surface on the face.
        const auto face = FaceOf({Side(Line(a, b), V(Point3(std::nan(""), 0, 0)), V(b)), Side(Line(b, a))});
        auto t = torus();
        EXPECT_FALSE(t->RebuildSurface(*face));
        EXPECT_TRUE(face->Surface().IsNull());
    }
}

// The first two inner-part answers disagree: the third point decides, the
// middle of coedge 1's curve, of the next side with a curve when coedge 1
// has none, or the quarter point of the first curve.
TEST_F(XKSurfaceRebuildTest, SelfCrossingAnalyticToriAskAThirdPoint) {
    const Box2 innerPart = SelfCrossingInnerPart();
    const Box2 outerPart = SelfCrossingOuterPart();
    const auto torus = SelfCrossingAnalyticTorus;
    const auto at = [](double v) { return V(SelfCrossingTorusPoint(0, v)); };
    const auto bare = BareSide;
    // The line is drawn between the points of the vertices given, and the side keeps those same
    // vertices, so neighbouring sides can share them.
    const auto lineSide = [](const VertexPtr& a, const VertexPtr& b) {
        Point3 pa;
        Point3 pb;
        a->Point(pa);
        b->Point(pb);
        return Side(Line(pa, pb), a, b);
    };
    {
        // Start at v 100 (outer), the first curve's middle near v 180 (inner).
        SCOPED_TRACE("coedge 1's curve decides");
        // The points at v 100 and 260 have the same x, about 1.31, and opposite z, so the chord's
        // middle lies in the tube's middle plane on the axis side of its centre, at v = 180. Start
        // and middle disagree, and the curve from 180 to 185 settles it as inner.
        const auto a = at(100), b = at(260), c = at(180), d = at(185);
        const auto face = FaceOf({lineSide(a, b), lineSide(c, d), lineSide(d, a)});
        auto t = torus();
        ASSERT_TRUE(t->RebuildSurface(*face));
        ExpectBox(DomainOf(*face->Surface()), innerPart);
    }
    {
        SCOPED_TRACE("coedge 1 without curve: the next side with one decides");
        const auto a = at(100), b = at(260), c = at(20), d = at(25);
        // Side 1 has no curve, so the search goes on to side 2, whose curve runs from v 20 to 25.
        // There the radial value is positive and the answer is outer, the opposite of the block
        // above.
        const auto face = FaceOf({lineSide(a, b), bare(b, c), lineSide(c, d), lineSide(d, a)});
        auto t = torus();
        ASSERT_TRUE(t->RebuildSurface(*face));
        ExpectBox(DomainOf(*face->Surface()), outerPart);
    }
    {
        SCOPED_TRACE("no other curve: the quarter point of the first");
        const auto a = at(100), b = at(260), c = at(20);
        // Sides 1 and 2 are both bare, so the search ends without a curve. c at v = 20 is an outer
        // point; the inner result shows that the vertices of the bare sides don't decide.
        const auto face = FaceOf({lineSide(a, b), bare(b, c), bare(c, a)});
        auto t = torus();
        ASSERT_TRUE(t->RebuildSurface(*face));
        // The quarter point of the chord from v 100 to v 260 has its foot
        // across the axis, at v near 149: in the inner band.
        ExpectBox(DomainOf(*face->Surface()), innerPart);
    }
}

}  // namespace
