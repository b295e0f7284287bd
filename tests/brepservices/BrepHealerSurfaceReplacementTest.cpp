// Surface replacement with rescaled UV curves, and cone faces moved onto
// the upper nappe, without moving a point of a face.

#include <gtest/gtest.h>

#include <cmath>

#include "HealerInvariant.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/AnalyticFaceBuilders.h"

namespace {

using namespace palvex::test;

// The tests build faces on cones and B-spline patches, run a healer step on the body and check
// that the surface, its frame and the UV curves changed as expected while the shape stayed. Cone
// sets up a cone with its parameter maps and hands it to FaceOnBox. A HealerInvariant has to be
// taken from the body before the healer runs and is asked afterwards whether it still holds.
// Values read before the call, such as the z axis or a curve start, serve as the reference for the
// new ones.
constexpr double kPi = 3.141592653589793;
const double kTolerance = 5e-9;

// Gives the UV point at the lower end of the coedge's UV interval, with u in x and v in y. The
// coedge must carry a UV curve, as the pointer is used unchecked.
Point3 CurveStart(const CoEdgePtr& coedge) {
    Point3 p;
    EXPECT_EQ(coedge->CurveUV()->Evaluate(coedge->CurveUV()->GetInterval().min, 0, &kTolerance, 1, &p), 0);
    return p;
}

// A cone about an inclined frame with the given maps, one face over the box.
AnalyticFace Cone(double radius, double angle, const RkgParam1d& u, const RkgParam1d& v, const Box2& box) {
    // The radius and angle given to MakeCone are placeholders that SetDefinition replaces. The
    // angle passed to SetDefinition is in radians. The box is in the parameters as the maps u and
    // v define them, not in the cone's unscaled ones.
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(1, 2, 3), Point3(0, 0, 1), Point3(1, 0, 0), 1), 0);
    SurfacePtr surface;
    EXPECT_EQ(MakeCone(frame, 1.0, 20.0, surface), 0);
    RkgCone& cone = static_cast<RkgCone&>(*surface.GetPointer());
    EXPECT_EQ(cone.SetDefinition(radius, angle), 0);
    cone.EditParametrization().SetParams(u, v);
    return FaceOnBox(surface, box);
}

// Returns a copy, so a direction taken before a flip stays valid for comparison after the frame
// has changed.
Point3 ConeZ(const AnalyticFace& built) { return built.face->Surface()->GetPlacement()->GetZDirection(); }

// Scale 2 on u and 0.5 on v have to move into the UV curves: the box corner (1, 4) becomes (1 * 2,
// 4 * 0.5) = (2, 2), and the upper v limit 6 becomes 3.
TEST(BrepHealerSurfaceReplacement, ScaledParametersGiveAReplacementAndScaledUVCurves) {
    AnalyticFace built = Cone(1.0, 0.4, RkgAngleParam1d(Interval(0, 3), 2.0, 0.0),
                              RkgParam1d(Interval(-8, 8), 0.5, 0.0), Box2(Point2(1, 4), Point2(2.5, 6)));
    const RkgSurface* before = built.face->Surface().GetPointer();
    const HealerInvariant invariant(*built.data);
    EXPECT_EQ(RkBrepHealer::ReplaceFaceSurfaces(*built.data), 0);
    EXPECT_NE(built.face->Surface().GetPointer(), before);
    const Point3 start = CurveStart(built.coedges[0]);
    EXPECT_NEAR(start.x, 2.0, 1e-12);
    EXPECT_NEAR(start.y, 2.0, 1e-12);
    Box2 domain;
    built.face->GetUVDomain(domain);
    EXPECT_NEAR(domain.min.x, 2.0, 1e-12);
    EXPECT_NEAR(domain.max.y, 3.0, 1e-12);
    EXPECT_TRUE(invariant.Holds(*built.data));
}

// Both faces start on one patch object and must end on different ones. No parameter is rescaled
// here, so the first face keeps the very same UV curve object.
TEST(BrepHealerSurfaceReplacement, BSplineFacesOnlyUnshared) {
    const SurfacePtr patch = BicubicPatch(0, 0);
    const FacePtr first = Face(patch.GetPointer(), {Loop({CoEdge(Edge(), SegmentUV(0.2).GetPointer())}, 1)});
    const FacePtr second = Face(patch.GetPointer(), {Loop({CoEdge(Edge(), SegmentUV(0.7).GetPointer())}, 1)});
    const ContextPtr context(new RkTopoContext);
    const BrepPtr data = Brep(context, {first, second});
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    first->GetCoEdges(coedges);
    const RkgCurve* curve = coedges[0]->CurveUV().GetPointer();
    const HealerInvariant invariant(*data);
    EXPECT_EQ(RkBrepHealer::ReplaceFaceSurfaces(*data), 0);
    EXPECT_NE(first->Surface().GetPointer(), second->Surface().GetPointer());
    EXPECT_TRUE(second->Surface()->IsOfType(RkgTypeBSplineSurface));
    EXPECT_EQ(coedges[0]->CurveUV().GetPointer(), curve);
    EXPECT_TRUE(invariant.Holds(*data));
}

// A second body on the same context makes the call return -1 with the surface untouched, while a
// body without a context gives 200.
TEST(BrepHealerSurfaceReplacement, RefusedWithoutOrWithASharedContext) {
    AnalyticFace built = Cone(1.0, 0.4, RkgAngleParam1d(Interval(0, 3), 2.0, 0.0), RkgParam1d(Interval(-8, 8)),
                              Box2(Point2(1, 4), Point2(2.5, 6)));
    const RkgSurface* before = built.face->Surface().GetPointer();
    const BrepPtr other = Brep(built.context, {Face(Plane().GetPointer())});
    EXPECT_EQ(RkBrepHealer::ReplaceFaceSurfaces(*built.data), -1);
    EXPECT_EQ(built.face->Surface().GetPointer(), before);
    RkBrepData orphan;
    EXPECT_EQ(RkBrepHealer::ReplaceFaceSurfaces(orphan), 200);
}

// The face is probed at one place, not at the box centre: the second and third rows both have
// their centre near v = 1, yet lowering the bottom side from 0 to -1e-9 is enough to flip the
// cone. A probe exactly at the apex counts as upper. In the mapped row v is halved, so -16 and -12
// become -8 and -6, and the offset of 1 still leaves them below the apex at about -3.66.
TEST(BrepHealerConeNappes, LowerNappeFacesMovedToTheUpperOne) {
    const Interval turn(0.0, 2.0 * kPi);
    struct Row {
        const char* name;
        double radius, angle;
        RkgParam1d u, v;
        Box2 box;
        bool flipped;
    };
    const Row rows[] = {
        {"apex at 0, below", 0.0, 0.5, RkgAngleParam1d(turn), RkgParam1d(Interval(-10, 10)),
         Box2(Point2(0, -3), Point2(2.0 * kPi, -1)), true},
        {"middle exactly at the apex", 0.0, 0.5, RkgAngleParam1d(turn), RkgParam1d(Interval(-10, 10)),
         Box2(Point2(0, 0), Point2(2.0 * kPi, 2)), false},
        {"middle just below the apex", 0.0, 0.5, RkgAngleParam1d(turn), RkgParam1d(Interval(-10, 10)),
         Box2(Point2(0, -1e-9), Point2(2.0 * kPi, 2)), true},
        {"upper nappe", 1.0, 0.5, RkgAngleParam1d(turn), RkgParam1d(Interval(-10, 10)),
         Box2(Point2(0.5, -1), Point2(2, 1)), false},
        // Degrees with an offset, apex at -2/tan 0.5 and a scaled v.
        {"mapped, below", 2.0, 0.5, RkgDegreeParam1d(Interval(0, 360), 0.3),
         RkgParam1d(Interval(-20, 20), 0.5, 1.0), Box2(Point2(20, -16), Point2(200, -12)), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalyticFace built = Cone(row.radius, row.angle, row.u, row.v, row.box);
        const Point3 z = ConeZ(built);
        const Point3 start = CurveStart(built.coedges[1]);
        const HealerInvariant invariant(*built.data);
        EXPECT_EQ(RkBrepHealer::FlipConesToUpperNappe(*built.data), 0);
        // The dot product of the old and new unit axes is -1 for a reversed axis and 1 for an
        // unchanged one.
        EXPECT_NEAR(Vector3Dot(ConeZ(built), z), row.flipped ? -1.0 : 1.0, 1e-12);
        EXPECT_TRUE(invariant.Holds(*built.data));
        // These rows have unscaled maps and the apex at v = 0, so the new parameters are simply pi
        // - u and -v. Negation exchanges the limits: v from -3 to -1 becomes 1 to 3, and u from 0
        // to 2 pi becomes -pi to pi. The flipped row with a radius is checked through the
        // invariant and the axis.
        if (row.flipped && row.radius == 0.0) {
            Box2 domain;
            built.face->GetUVDomain(domain);
            EXPECT_NEAR(domain.min.x, kPi - row.box.max.x, 1e-12);
            EXPECT_NEAR(domain.max.x, kPi - row.box.min.x, 1e-12);
            EXPECT_NEAR(domain.min.y, -row.box.max.y, 1e-12);
            EXPECT_NEAR(domain.max.y, -row.box.min.y, 1e-12);
            const Point3 moved = CurveStart(built.coedges[1]);
            EXPECT_NEAR(moved.x, kPi - start.x, 1e-12);
            EXPECT_NEAR(moved.y, -start.y, 1e-12);
        }
    }
}

TEST(BrepHealerConeNappes, ProbeThroughTheEdgeCurveOrNotAtAll) {
    // No UV curves: the probe's edge curve, a circle on the lower nappe, is
    // inverted onto the cone; without an edge curve the face stays.
    RkgAxis2Placement frame;
    ASSERT_EQ(frame.Initialize(Point3(0, 0, 1), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    for (const bool withCurve : {true, false}) {
        SCOPED_TRACE(withCurve);
        SurfacePtr surface;
        // Radius 0 at z = 1 puts the apex there. With a half angle of 45 degrees the cone has
        // radius 1 at z = 0, so the unit circle about the origin lies on it, below the apex.
        ASSERT_EQ(MakeCone(frame, 0.0, 45.0, surface), 0);
        CurvePtr circle;
        ASSERT_EQ(MakeCircle(RkgAxis2Placement(), 1.0, circle), 0);
        const FacePtr face = Face(surface.GetPointer(), {Loop({CoEdge(Edge(withCurve ? circle.GetPointer() : nullptr))}, 1)});
        const ContextPtr context(new RkTopoContext);
        const BrepPtr data = Brep(context, {face});
        EXPECT_EQ(RkBrepHealer::FlipConesToUpperNappe(*data), 0);
        const RkgAxis2Placement* placement = face->Surface()->GetPlacement();
        ASSERT_NE(placement, nullptr);
        EXPECT_NEAR(placement->GetZDirection().z, withCurve ? -1.0 : 1.0, 1e-12);
        EXPECT_NEAR(placement->GetOrigin().z, 1.0, 1e-12);  // radius 0: the apex stays
    }
}

}  // namespace
