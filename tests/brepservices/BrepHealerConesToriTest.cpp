// Torus radius repairs and cone and torus normalisation: canonical values,
// the map and frame taking the difference, and no point of a face moved.

#include <gtest/gtest.h>

#include <cmath>

#include "HealerInvariant.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/AnalyticFaceBuilders.h"

namespace {

using namespace palvex::test;

constexpr double kPi = 3.141592653589793;

// The casts here and in ConeOf are unchecked, so the caller must know the surface's type. Fetch
// the reference again after each healer call, since the healer may give the face another surface
// object.
RkgTorus& TorusOf(const FacePtr& face) { return static_cast<RkgTorus&>(*face->Surface().GetPointer()); }
RkgCone& ConeOf(const FacePtr& face) { return static_cast<RkgCone&>(*face->Surface().GetPointer()); }

// A torus about an inclined frame, its map's offsets set, one face over the
// box (degrees).
AnalyticFace TorusFace(double major, double minor, const Box2& box, double uOffset = 0.0, double vOffset = 0.0) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(1, -2, 0.5), Point3(0.6, 0.8, 0), Point3(0, 0, 1), 1), 0);
    SurfacePtr surface;
    EXPECT_EQ(MakeTorus(frame, 1.0, 1.0, surface), 0);
    RkgTorus& torus = static_cast<RkgTorus&>(*surface.GetPointer());
    // The radii under test, negative or zero included, are set here; MakeTorus sees only 1.0 and
    // 1.0.
    EXPECT_EQ(torus.SetRadii(major, minor), 0);
    RkgParam2d& param = torus.EditParametrization();
    // Only the offset changes and the coefficient is passed back as it was. Offsets are in
    // radians, while the box is in degrees.
    param.GetUParametrization().SetCoefficients(param.GetUParametrization().GetCoefficient(), uOffset);
    param.GetVParametrization().SetCoefficients(param.GetVParametrization().GetCoefficient(), vOffset);
    return FaceOnBox(surface, box);
}

// The semi-angle and the u offset are in radians, the box's u range in degrees. As with the torus,
// the cone starts from plain values and gets the tested ones through SetDefinition.
AnalyticFace ConeFace(double radius, double angle, const Box2& box, double uOffset = 0.0) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(0.5, 0, -1), Point3(0, 1, 0), Point3(1, 0, 0), 1), 0);
    SurfacePtr surface;
    EXPECT_EQ(MakeCone(frame, 1.0, 10.0, surface), 0);
    RkgCone& cone = static_cast<RkgCone&>(*surface.GetPointer());
    EXPECT_EQ(cone.SetDefinition(radius, angle), 0);
    RkgParam1d& u = cone.EditParametrization().GetUParametrization();
    u.SetCoefficients(u.GetCoefficient(), uOffset);
    return FaceOnBox(surface, box);
}

// An angle is A times the parameter plus B. The values are copied, so an image taken before the
// healer runs stays comparable even when the map is edited in place.
struct MapValues {
    double uA, uB, vA, vB;
};
MapValues MapOf(const RkgParamSurface& surface) {
    const RkgParam2d& p = surface.GetParametrization();
    return {p.GetCoefficients().x, p.GetOffsets().x, p.GetCoefficients().y, p.GetOffsets().y};
}

TEST(BrepHealerTorusRadii, NegativeRadiiMadePositiveWithoutMovingPoints) {
    struct Row {
        const char* name;
        double major, minor, vOffset;
        double uShift, vShift;  // expected offset changes
        bool vMirrored;
    };
    // A torus point is (R + r cos v) along the direction u, at height r sin v. Negating R turns u
    // by pi and needs v' = pi - v; negating r needs v' = v + pi; both together give v' = 2 pi - v.
    // A mirrored v negates its old offset too: 0.3 becomes pi - 0.3, a change of pi - 0.6.
    const Row rows[] = {
        {"both negative", -3.0, -1.0, 0.0, kPi, 2.0 * kPi, true},
        {"minor negative", 3.0, -1.0, 0.0, 0.0, kPi, false},
        {"major negative", -3.0, 1.0, 0.0, kPi, kPi, true},
        // An offset off a multiple of pi: the mirrored angle keeps its points.
        {"major negative, v offset 0.3", -3.0, 1.0, 0.3, kPi, kPi - 0.6, true},
        {"both positive", 3.0, 1.0, 0.0, 0.0, 0.0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalyticFace built = TorusFace(row.major, row.minor, Box2(Point2(10, -40), Point2(80, 60)), 0.0, row.vOffset);
        const MapValues before = MapOf(TorusOf(built.face));
        const HealerInvariant invariant(*built.data);
        // Without curve points the closing check would say nothing about the edges.
        ASSERT_GT(invariant.CurvePointCount(), 0u);
        EXPECT_EQ(RkBrepHealer::MakeTorusRadiiPositive(*built.data), 0);
        const RkgTorus& torus = TorusOf(built.face);
        EXPECT_EQ(torus.GetMajorRadius(), std::fabs(row.major));
        EXPECT_EQ(torus.GetMinorRadius(), std::fabs(row.minor));
        const MapValues after = MapOf(torus);
        EXPECT_NEAR(after.uB - before.uB, row.uShift, 1e-12);
        EXPECT_NEAR(after.vB - before.vB, row.vShift, 1e-12);
        // The u angle is only shifted, so its coefficient must be bit for bit the same; the v
        // coefficient may change its sign but not its size.
        EXPECT_EQ(after.uA, before.uA);
        EXPECT_EQ(after.vA, row.vMirrored ? -before.vA : before.vA);
        EXPECT_TRUE(invariant.Holds(*built.data));
    }
}

TEST(BrepHealerTorusRadii, ZeroMinorRadiusOfEitherSignStays) {
    // 0.0 and -0.0 compare equal, so the sign bit is compared instead. An unchanged v offset shows
    // that no half turn was added for the negative zero.
    for (const double zero : {0.0, -0.0}) {
        AnalyticFace built = TorusFace(3.0, zero, Box2(Point2(0, 0), Point2(90, 90)));
        const MapValues before = MapOf(TorusOf(built.face));
        EXPECT_EQ(RkBrepHealer::MakeTorusRadiiPositive(*built.data), 0);
        EXPECT_EQ(std::signbit(TorusOf(built.face).GetMinorRadius()), std::signbit(zero));
        EXPECT_EQ(MapOf(TorusOf(built.face)).vB, before.vB);
    }
}

TEST(BrepHealerTorusRadii, SharedTorusGetsACopyPerFaceAndBothAreRepaired) {
    AnalyticFace first = TorusFace(-3.0, -1.0, Box2(Point2(0, 0), Point2(90, 90)));
    std::vector<CoEdgePtr> coedges;
    // Both faces hold the same torus object, over separate u ranges, so a repair made for one of
    // them would reach the other as well.
    const FacePtr second = Face(first.face->Surface().GetPointer());
    ASSERT_EQ(second->SetUVDomain(Box2(Point2(180, 0), Point2(270, 90))), 0);
    ASSERT_EQ(second->AddLoop(BoxLoop(Box2(Point2(180, 0), Point2(270, 90)), coedges)), 0);
    const BrepPtr data = Brep(first.context, {first.face, second});
    // Taken over both faces, so a face whose map was changed twice, or not at all, shows up as
    // moved points.
    const HealerInvariant invariant(*data);
    EXPECT_EQ(RkBrepHealer::MakeTorusRadiiPositive(*data), 0);
    EXPECT_NE(first.face->Surface().GetPointer(), second->Surface().GetPointer());
    for (const FacePtr& face : {first.face, second}) {
        EXPECT_EQ(TorusOf(face).GetMajorRadius(), 3.0);
        EXPECT_EQ(TorusOf(face).GetMinorRadius(), 1.0);
    }
    EXPECT_TRUE(invariant.Holds(*data));
}

TEST(BrepHealerTorusRadii, MinimumMajorRadius) {
    const struct {
        // The size is compared, not the signed value: -0.001 has reached the minimum and keeps its
        // sign, while -0.0005 is too small and becomes +0.001. A raised radius changes the shape,
        // so no point check is made here.
        double major, expected;
    } rows[] = {{-0.0005, 0.001}, {0.0, 0.001}, {0.001, 0.001}, {-0.001, -0.001}, {0.5, 0.5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.major);
        AnalyticFace built = TorusFace(row.major, 1.0, Box2(Point2(0, 0), Point2(90, 90)));
        EXPECT_EQ(RkBrepHealer::SetMinimumTorusMajorRadius(*built.data, 0.001), 0);
        EXPECT_EQ(TorusOf(built.face).GetMajorRadius(), row.expected);
    }
    // Two faces on one torus: the one object changes, once, for both.
    AnalyticFace first = TorusFace(0.0002, 1.0, Box2(Point2(0, 0), Point2(90, 90)));
    const FacePtr second = Face(first.face->Surface().GetPointer());
    const BrepPtr data = Brep(first.context, {first.face, second});
    EXPECT_EQ(RkBrepHealer::SetMinimumTorusMajorRadius(*data, 0.001), 0);
    // The faces still share the one object, where MakeTorusRadiiPositive gives each face its own.
    EXPECT_EQ(first.face->Surface().GetPointer(), second->Surface().GetPointer());
    EXPECT_EQ(TorusOf(second).GetMajorRadius(), 0.001);
}

// The apex: at the cone's apex parameter every u gives one point.
void ExpectApexAt(const RkgCone& cone, double radius, double angle) {
    // A failing ASSERT leaves only this helper, so the caller goes on to its own checks.
    double apex = 0.0;
    std::uint8_t flag = 0;
    ASSERT_EQ(cone.GetApexParameter(apex, flag), 0);
    const double tolerance = 5e-9;
    Point3 p, q;
    // The two u values are arbitrary; away from the apex they would give different points.
    ASSERT_EQ(cone.Evaluate(Point2(0.0, apex), 0, &tolerance, 1, &p), 0);
    ASSERT_EQ(cone.Evaluate(Point2(123.0, apex), 0, &tolerance, 1, &q), 0);
    EXPECT_LT(Point3Distance(p, q), 1e-9);
    // The height of the apex below the origin's circle is r cos a / sin a.
    const RkgAxis2Placement* frame = cone.GetPlacement();
    ASSERT_NE(frame, nullptr);
    const Point3 offset = Vector3Difference(p, frame->GetOrigin());
    // For radius 2 and angle 0.3 the apex lies 2 / tan 0.3, about 6.47, below the origin. The
    // angle must not be a multiple of pi, or the sine is zero; normalised angles lie between 0 and
    // pi/2.
    EXPECT_NEAR(Vector3Dot(offset, frame->GetZDirection()), -radius * std::cos(angle) / std::sin(angle), 1e-9);
}

TEST(BrepHealerCones, RadiusAndSemiAngleNormalisedWithoutMovingPoints) {
    struct Row {
        const char* name;
        double radius, angle, uOffset;
        double expectedAngle;
        bool axisReversed;
    };
    // A cone point is r + v sin a from the axis, at height v cos a. Angle 2.0 has the sine of pi -
    // 2.0 and the opposite cosine, so the axis turns over. For -0.4 the sine changes sign, which
    // reversing v absorbs, and that again turns the axis. For -3 pi + 0.5 both change sign, and
    // reversing v alone is enough.
    const Row rows[] = {
        {"radius -2, angle 0.3", -2.0, 0.3, 0.0, 0.3, true},
        {"angle 2 pi + 0.2", 2.0, 2.0 * kPi + 0.2, 0.0, 0.2, false},
        {"angle 2.0", 2.0, 2.0, 0.0, kPi - 2.0, true},
        {"angle -0.4, u offset 0.7", 2.0, -0.4, 0.7, 0.4, true},
        {"angle -3 pi + 0.5", 1.0, -3.0 * kPi + 0.5, 0.0, 0.5, false},
        {"canonical", 1.5, 0.5, 0.0, 0.5, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalyticFace built = ConeFace(row.radius, row.angle, Box2(Point2(20, 1), Point2(300, 3)), row.uOffset);
        // A copy, since the placement itself may be changed by the healer.
        const Point3 zBefore = ConeOf(built.face).GetPlacement()->GetZDirection();
        const HealerInvariant invariant(*built.data);
        EXPECT_EQ(RkBrepHealer::NormalizeCones(*built.data), 0);
        const RkgCone& cone = ConeOf(built.face);
        double radius = 0.0;
        double angle = 0.0;
        ASSERT_EQ(cone.GetDefinition(radius, angle), 0);
        EXPECT_EQ(radius, std::fabs(row.radius));
        EXPECT_NEAR(angle, row.expectedAngle, 1e-12);
        // The product of two unit vectors: 1 for a kept axis, -1 for a reversed one.
        EXPECT_NEAR(Vector3Dot(cone.GetPlacement()->GetZDirection(), zBefore), row.axisReversed ? -1.0 : 1.0, 1e-12);
        ExpectApexAt(cone, radius, angle);
        EXPECT_TRUE(invariant.Holds(*built.data));
    }
}

TEST(BrepHealerCones, NearlyFlatConeReplacedByItsApproximation) {
    AnalyticFace built = ConeFace(2.0, 1.5708, Box2(Point2(20, 0.1), Point2(100, 0.3)));
    built.context->SetTolerance(0.001);
    const HealerInvariant invariant(*built.data);
    // The face no longer has a cone after this, so ConeOf must not be used on it. The
    // approximation may differ from the cone by the context tolerance, which the point check uses
    // as its bound.
    EXPECT_EQ(RkBrepHealer::NormalizeCones(*built.data), 0);
    EXPECT_TRUE(built.face->Surface()->IsOfType(RkgTypeBSplineSurface));
    EXPECT_TRUE(invariant.Holds(*built.data, 0.001));
    // The band reaches either side of pi/2 (1.5708 lies just above it), and
    // just outside it the cone stays a cone.
    const struct {
        // The rows put the edge of the band between 0.00005 and 0.0002 from pi/2 without fixing it
        // further. The band also holds about -pi/2.
        double angle;
        bool replaced;
    } rows[] = {{kPi / 2.0 - 0.00005, true}, {kPi / 2.0 + 0.00005, true}, {-kPi / 2.0 + 0.00005, true},
                {kPi / 2.0 - 0.0002, false}, {kPi / 2.0 + 0.0002, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        AnalyticFace other = ConeFace(2.0, row.angle, Box2(Point2(20, 0.1), Point2(100, 0.3)));
        other.context->SetTolerance(0.001);
        const HealerInvariant image(*other.data);
        EXPECT_EQ(RkBrepHealer::NormalizeCones(*other.data), 0);
        EXPECT_EQ(other.face->Surface()->IsOfType(RkgTypeBSplineSurface), row.replaced);
        // A cone that stays may still be normalised: pi/2 + 0.0002 lies above the canonical range.
        // Its points must hold to 1e-9 all the same.
        EXPECT_TRUE(image.Holds(*other.data, row.replaced ? 0.001 : 1e-9));
    }
}

TEST(BrepHealerTori, MinorRadiusMadePositiveAndMajorRadiusSignFollowsTheFace) {
    struct Row {
        const char* name;
        double major, minor;
        Box2 box;
        double expectedMajor;
    };
    // The sign of R + r cos v tells the parts apart. With radii 1 and 2 it is 1 - 2 = -1 at v =
    // 180, the inner part, and 1 + 2 = 3 at v = 0, the outer part; it changes at v = 120 and 240.
    // With major -1 the sums are 1 at v = 0 and -3 at v = 180, so the two parts swap places.
    const Row rows[] = {
        // The tube does not reach the axis: the major radius is left alone.
        {"minor -5 on major 6", 6.0, -5.0, Box2(Point2(0, 10), Point2(90, 80)), 6.0},
        {"negative major, tube clear of the axis", -6.0, 2.0, Box2(Point2(0, 10), Point2(90, 80)), -6.0},
        // A tube reaching the axis: inner-part faces carry a negative major radius.
        {"inner part, positive major", 1.0, 2.0, Box2(Point2(0, 150), Point2(90, 210)), -1.0},
        {"outer part, positive major", 1.0, 2.0, Box2(Point2(0, -30), Point2(90, 30)), 1.0},
        {"inner part, negative major", -1.0, 2.0, Box2(Point2(0, -30), Point2(90, 30)), -1.0},
        {"outer part, negative major", -1.0, 2.0, Box2(Point2(0, 150), Point2(90, 210)), 1.0},
        {"inner part, minor negative", 1.0, -2.0, Box2(Point2(0, -30), Point2(90, 30)), -1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalyticFace built = TorusFace(row.major, row.minor, row.box);
        const MapValues before = MapOf(TorusOf(built.face));
        // Changing the sign of the major radius moves u and v, so the points are the proof that
        // the map took up the change.
        const HealerInvariant invariant(*built.data);
        EXPECT_EQ(RkBrepHealer::NormalizeTori(*built.data), 0);
        const RkgTorus& torus = TorusOf(built.face);
        EXPECT_EQ(torus.GetMinorRadius(), std::fabs(row.minor));
        EXPECT_EQ(torus.GetMajorRadius(), row.expectedMajor);
        // Holds only while the major radius keeps its sign, as in the first row; in the last row
        // the change of sign alters the v map as well.
        if (row.minor < 0.0 && row.expectedMajor == row.major) {
            EXPECT_NEAR(MapOf(torus).vB - before.vB, kPi, 1e-12);
        }
        // Checks the table against the torus's own tests: the sign must agree with the side of a
        // point on the box's lower v edge. The old box still applies, because parameters keep
        // their points.
        if (torus.FormTest()) {
            const Point2 middle((row.box.min.x + row.box.max.x) / 2, row.box.min.y);
            EXPECT_EQ(torus.GetMajorRadius() < 0.0, torus.PointSideTest(middle));
        }
        EXPECT_TRUE(invariant.Holds(*built.data));
    }
}

TEST(BrepHealerTori, FaceWithoutUVCurveKeepsItsMajorRadius) {
    SurfacePtr surface;
    ASSERT_EQ(MakeTorus(RkgAxis2Placement(), 1.0, 2.0, surface), 0);
    // The loop's one coedge has an edge but no UV curve. With radii 1 and 2 the tube reaches the
    // axis, so the face's side would otherwise decide the sign.
    const FacePtr face = Face(surface.GetPointer(), {Loop({CoEdge(Edge())})});
    const ContextPtr context(new RkTopoContext);
    const BrepPtr data = Brep(context, {face});
    // Whatever side the face lies on, nothing says so.
    for (int pass = 0; pass < 2; ++pass) {
        // A side that cannot be told is not an error: the call returns 0, and a second call
        // changes nothing either.
        EXPECT_EQ(RkBrepHealer::NormalizeTori(*data), 0);
        EXPECT_EQ(TorusOf(face).GetMajorRadius(), 1.0);
    }
}

}  // namespace
