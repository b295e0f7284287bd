// The compressed faces made for faces on planes, cylinders, tori, spheres
// and cones: the kind chosen, the values it carries, its reversed flag, and
// the refusals. Faces are quads on the analytic surfaces, with the UV lines
// between their corners where the iso form is wanted.

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "serialization/compressed/XKProjection.h"
#include "serialization/compressed/XKStreams.h"
#include "serialization/compressed/XKUVFaces.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "serialization/compressed/conversion/RkXKFaceBuilders.h"
#include "serialization/compressed/faces/RkXKFaces.h"

namespace {

using namespace xktest;

constexpr double kTolerance = 0.1;

// Holds a builder's face for the test's length.
struct Built {
    // Starts at a value that is neither the 0 of success nor the -1 of refusal, so a check on
    // either proves the builder's return value was stored.
    std::int32_t result = 7;
    // Deliberately neither null nor a real object: a test that expects null after a refusal passes
    // only if the builder itself cleared the pointer. It must not be dereferenced before the
    // builder has run.
    RkXKFace* face = reinterpret_cast<RkXKFace*>(0x1);
    RkgCountedPtr<RkXKFace> hold;
    // Takes the counted reference only on success, since after a refusal the pointer may still be
    // the starting marker. The raw pointer stays usable as long as this struct, or a copy of it,
    // lives.
    void Keep() {
        if (result == 0 && face != nullptr) {
            hold = face;
        }
    }
    // Gives 0 for a null face, so a wrong result shows up as a failed comparison of kinds instead
    // of a crash. It guards against null only, not against the starting marker.
    std::uint32_t Type() const { return face != nullptr ? face->GetType() : 0; }
};

// Runs any builder that takes just a first argument, the face and the output pointer. The plane
// builder also wants a curve set and a normal, so its test spells these steps out.
template <typename Builder>
Built Build(Builder builder, const FaceRef& face) {
    Built b;
    b.result = builder(nullptr, face, b.face);
    b.Keep();
    return b;
}

// The x and y axes are fixed, so the frame's z is +z and only the origin varies. The check inside
// is an EXPECT because an ASSERT can't be used in a function that returns a value.
RkgAxis2Placement Frame(const Point3& origin) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(origin, Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    return frame;
}

// A triangle of three corners of the quad: never an iso face.
FaceRef TriangleOf(const Quad& q, RkgSurface* surface) {
    // Runs from corner 2 back to corner 0 and so closes the loop after the quad's first two sides,
    // which are reused along with whatever UV lines they carry.
    EdgeRef closing = LineEdge(q.corners[2], q.corners[0]);
    return FaceOf(surface, {LoopOf({q.coedges[0], q.coedges[1], Use(closing, 1)})});
}

FaceRef LooplessFace(RkgSurface* surface) { return FaceRef(new RkFace(surface)); }

class XKFaceBuilders : public XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        // Set after the base class's own set-up, so that nothing done there can replace the value
        // the tests count on.
        SetXKToleranceState(kTolerance);
    }
};

TEST_F(XKFaceBuilders, PlaneFaces) {
    SurfaceRef plane;
    ASSERT_EQ(MakePlane(Frame(Point3(0, 0, 2)), plane), 0);
    Quad q = QuadOn(plane, Box2(Point2(0, 0), Point2(4, 3)), true);
    // Points against the frame's +z, so the exact comparison below can tell the caller's normal
    // from one worked out from the surface.
    const Point3 normal(0, 0, -1);
    {
        XKUVCurveSet curves;
        Built b;
        b.result = BuildXKPlaneFace(nullptr, q.face, b.face, curves, &normal);
        b.Keep();
        EXPECT_EQ(b.result, 0);
        EXPECT_EQ(b.Type(), kRkXKIsoPlaneType);
        ExpectPoint(static_cast<RkXKPlane*>(b.face)->normal, normal, 0.0);
    }
    {
        XKUVCurveSet curves;
        Built b;
        b.result = BuildXKPlaneFace(nullptr, TriangleOf(q, plane.GetPointer()), b.face, curves, nullptr);
        b.Keep();
        EXPECT_EQ(b.result, 0);
        EXPECT_EQ(b.Type(), kRkXKAnaPlaneType);
        // With no normal passed in, the face carries a zero vector and not the plane's own normal,
        // so a reader can't take this field for a valid direction without checking it.
        ExpectPoint(static_cast<RkXKPlane*>(b.face)->normal, Point3(0, 0, 0), 0.0);
    }
    {
        XKUVCurveSet curves;
        Built b;
        b.result = BuildXKPlaneFace(nullptr, LooplessFace(plane.GetPointer()), b.face, curves, &normal);
        EXPECT_EQ(b.result, -1);
        EXPECT_EQ(b.face, nullptr);
    }
}

TEST_F(XKFaceBuilders, CylinderFaces) {
    // Axis z through (1, 2, 0), radius 5; u the angle in degrees, v the height.
    SurfaceRef cylinder;
    ASSERT_EQ(MakeCylinder(Frame(Point3(1, 2, 0)), 5.0, cylinder), 0);
    const Box2 box(Point2(10, 3), Point2(80, 7));
    Quad iso = QuadOn(cylinder, box, true);
    Quad plain = QuadOn(cylinder, box, false);
    {
        SCOPED_TRACE("four iso lines");
        Built b = Build(BuildXKCylinderFace, iso.face);
        EXPECT_EQ(b.result, 0);
        EXPECT_EQ(b.Type(), kRkXKIsoCylinderType);
        EXPECT_EQ(b.face->reversed, 0);
    }
    {
        SCOPED_TRACE("analytic: the first vertex's foot on the axis, the axis direction");
        Built b = Build(BuildXKCylinderFace, plain.face);
        ASSERT_EQ(b.result, 0);
        ASSERT_EQ(b.Type(), kRkXKAnaCylinderType);
        const auto& ana = static_cast<const RkXKAnaCylinder&>(*b.face);
        // The first corner has parameters (10, 3), that is height 3. Dropped onto the axis through
        // (1, 2, 0) it lands at (1, 2, 3).
        ExpectPoint(ana.point1, Point3(1, 2, 3), 1e-9);
        // This field holds a direction, not a second position on the axis.
        ExpectPoint(ana.point2, Point3(0, 0, 1), 1e-9);
    }
    {
        SCOPED_TRACE("keep-coded: the placement's origin stays the axis point");
        SetXKKeepCodedGeometry(1);
        Built b = Build(BuildXKCylinderFace, plain.face);
        // The switch is turned off straight after the build, before any ASSERT can leave the test
        // and let the setting reach later code.
        SetXKKeepCodedGeometry(0);
        ASSERT_EQ(b.Type(), kRkXKAnaCylinderType);
        ExpectPoint(static_cast<const RkXKAnaCylinder&>(*b.face).point1, Point3(1, 2, 0), 1e-12);
    }
    {
        SCOPED_TRACE("not a cylinder, not iso; no loops");
        SurfaceRef plane;
        ASSERT_EQ(MakePlane(Frame(Point3(0, 0, 0)), plane), 0);
        // Puts the cylinder quad's loop, which has no UV lines, on a plane. Neither the surface
        // nor the iso form then offers the builder a way to a cylinder face.
        Built b = Build(BuildXKCylinderFace, FaceOf(plane.GetPointer(), {plain.loop}));
        EXPECT_EQ(b.result, -1);
        EXPECT_EQ(b.face, nullptr);
        Built none = Build(BuildXKCylinderFace, LooplessFace(cylinder.GetPointer()));
        EXPECT_EQ(none.result, -1);
    }
}

TEST_F(XKFaceBuilders, ReversedFlagFollowsTheParameters) {
    struct Case {
        const char* name;
        bool swap;
        bool reverseU;
        bool reverseV;
        std::uint8_t reversed;
    };
    // The expected flag is the parity of the changes: the exchange and each reversal flip the
    // surface's handedness once. One change gives 1, while two, such as an exchange and u
    // backwards, cancel to 0.
    const Case cases[] = {
        {"as made", false, false, false, 0},
        {"u and v exchanged", true, false, false, 1},
        {"u backwards", false, true, false, 1},
        {"v backwards", false, false, true, 1},
        {"both backwards", false, true, true, 0},
        {"exchanged and one backwards", true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceRef cylinder;
        ASSERT_EQ(MakeCylinder(Frame(Point3(0, 0, 0)), 5.0, cylinder), 0);
        if (c.swap) {
            ASSERT_EQ(cylinder->SwapUV(), 0);
        }
        if (c.reverseU) {
            ASSERT_EQ(cylinder->Reverse(1), 0);
        }
        if (c.reverseV) {
            ASSERT_EQ(cylinder->Reverse(0), 0);
        }
        // The domain is read after the changes above, so the quad fits whatever parameter ranges
        // they left behind.
        Quad q = QuadOn(cylinder, cylinder->GetDomain(), false);
        Built b = Build(BuildXKCylinderFace, q.face);
        ASSERT_EQ(b.result, 0);
        EXPECT_EQ(b.Type(), kRkXKAnaCylinderType);
        EXPECT_EQ(b.face->reversed, c.reversed);
        // The axis is the derivative along the straight parameter whichever
        // way the parameters run.
        const Point3 axis = static_cast<const RkXKAnaCylinder&>(*b.face).point2;
        // Only the size of the z component is checked, because running the straight parameter
        // backwards turns the axis from +z to -z.
        EXPECT_NEAR(std::fabs(axis.z), 1.0, 1e-9);
    }
}

TEST_F(XKFaceBuilders, TorusFaces) {
    const Point3 centre(0, 0, 1);
    SurfaceRef torus;
    ASSERT_EQ(MakeTorus(Frame(centre), 10.0, 2.0, torus), 0);
    const Box2 box(Point2(10, 20), Point2(60, 70));
    {
        Built b = Build(BuildXKTorusFace, QuadOn(torus, box, true).face);
        EXPECT_EQ(b.result, 0);
        EXPECT_EQ(b.Type(), kRkXKIsoTorusType);
        EXPECT_EQ(static_cast<const RkXKIsoTorus&>(*b.face).torusFlag, 0);
    }
    {
        Built b = Build(BuildXKTorusFace, QuadOn(torus, box, false).face);
        ASSERT_EQ(b.result, 0);
        ASSERT_EQ(b.Type(), kRkXKAnaTorusType);
        const auto& ana = static_cast<const RkXKAnaTorus&>(*b.face);
        ExpectPoint(ana.point1, centre, 1e-9);
        // The vectors come from the edges, on the grid.
        const double step = *GetXKQuantizationStep();
        // The two vectors carry the radii as their lengths, 10 for the major and 2 for the minor.
        // One grid step of slack allows for their rounding.
        EXPECT_NEAR(std::sqrt(Vector3Dot(ana.point2, ana.point2)), 10.0, step);
        EXPECT_NEAR(std::sqrt(Vector3Dot(ana.point3, ana.point3)), 2.0, step);
    }
    {
        SCOPED_TRACE("a major radius below t: a sphere about the centre");
        // The major radius is 0.05, half of t. The quad below does have iso lines, so the test
        // also shows that the small radius outweighs the iso form.
        SurfaceRef spindle(new RkgTorus(Frame(centre), kTolerance / 2, 2.0));
        Built b = Build(BuildXKTorusFace, QuadOn(spindle, box, true).face);
        ASSERT_EQ(b.result, 0);
        ASSERT_EQ(b.Type(), kRkXKAnaSphereType);
        ExpectPoint(static_cast<const RkXKAnaSphere&>(*b.face).point1, centre, 0.0);
        EXPECT_EQ(b.face->loops.size, 0u);
    }
    {
        SCOPED_TRACE("a negative major radius starts reversed");
        SurfaceRef inverted(new RkgTorus(Frame(centre), -10.0, 2.0));
        Built b = Build(BuildXKTorusFace, QuadOn(inverted, box, true).face);
        ASSERT_EQ(b.result, 0);
        EXPECT_EQ(b.face->reversed, 1);
    }
    {
        SCOPED_TRACE("no torus; no loops");
        SurfaceRef plane;
        ASSERT_EQ(MakePlane(Frame(Point3(0, 0, 0)), plane), 0);
        // Four iso sides don't help here: a plane is refused as a torus all the same.
        EXPECT_EQ(Build(BuildXKTorusFace, QuadOn(plane, box, true).face).result, -1);
        EXPECT_EQ(Build(BuildXKTorusFace, LooplessFace(torus.GetPointer())).result, -1);
    }
}

TEST_F(XKFaceBuilders, SphereFaces) {
    const Point3 centre(3, 0, 0);
    const Box2 box(Point2(10, 10), Point2(60, 50));
    for (bool inward : {false, true}) {
        SCOPED_TRACE(inward ? "normal towards the centre" : "normal outwards");
        SurfaceRef sphere;
        ASSERT_EQ(MakeSphere(Frame(centre), 4.0, sphere), 0);
        if (inward) {
            // Reversing one parameter flips the normal towards the centre, which is what the
            // reversed flag has to report.
            ASSERT_EQ(sphere->Reverse(1), 0);
        }
        // Even four iso lines make an analytic sphere.
        Built b = Build(BuildXKSphereFace, QuadOn(sphere, box, true).face);
        ASSERT_EQ(b.result, 0);
        ASSERT_EQ(b.Type(), kRkXKAnaSphereType);
        ExpectPoint(static_cast<const RkXKAnaSphere&>(*b.face).point1, centre, 0.0);
        EXPECT_EQ(b.face->reversed, inward ? 1 : 0);
    }
}

TEST_F(XKFaceBuilders, ConeFaces) {
    // Half angle 30 degrees, radius 10 at v = 0; u in degrees.
    SurfaceRef cone;
    // This helper takes the half angle in degrees, whereas the RkgCone constructor used further
    // down takes radians.
    ASSERT_EQ(MakeCone(Frame(Point3(0, 0, 0)), 10.0, 30.0, cone), 0);
    const Box2 box(Point2(0, 0), Point2(20, 10));
    double apexV = 0.0;
    std::uint8_t flag = 0;
    ASSERT_EQ(static_cast<const RkgCone&>(*cone).GetApexParameter(apexV, flag), 0);
    // The u of 10 is arbitrary, since all rulings meet at the apex. It lies 10 / tan 30, about
    // 17.32, along the axis from the frame's origin.
    const Point3 apex = At(*cone, Point2(10, apexV));

    {
        SCOPED_TRACE("analytic: the apex and the far vertex's foot on the axis");
        Quad q = QuadOn(cone, box, false);
        Built b = Build(BuildXKConeFace, q.face);
        ASSERT_EQ(b.result, 0);
        ASSERT_EQ(b.Type(), kRkXKAnaConeType);
        const auto& ana = static_cast<const RkXKAnaCone&>(*b.face);
        ExpectPoint(ana.point2, apex, 1e-9);
        // The foot is that of the corner at v = 10, the end away from the apex, unlike the
        // cylinder, which uses its first vertex.
        ExpectPoint(ana.point1, Point3(0, 0, At(*cone, box.max).z), 1e-9);
        SetXKKeepCodedGeometry(1);
        Built kept = Build(BuildXKConeFace, q.face);
        SetXKKeepCodedGeometry(0);
        ASSERT_EQ(kept.Type(), kRkXKAnaConeType);
        ExpectPoint(static_cast<const RkXKAnaCone&>(*kept.face).point1, Point3(0, 0, 0), 0.0);
    }
    {
        SCOPED_TRACE("every vertex within two grid steps of the apex: refused");
        // All four corners coincide with the apex, so no vertex is left from which a second axis
        // point could be found.
        const Point3 corners[4] = {apex, apex, apex, apex};
        Quad q = MakeQuad(corners, cone.GetPointer());
        Built b = Build(BuildXKConeFace, q.face);
        EXPECT_EQ(b.result, -1);
        EXPECT_EQ(b.face, nullptr);
    }
    {
        SCOPED_TRACE("four iso lines of its own: the side measures are not asked, the cone stays analytic");
        Built b = Build(BuildXKConeFace, QuadOn(cone, box, true).face);
        ASSERT_EQ(b.result, 0);
        EXPECT_EQ(b.Type(), kRkXKAnaConeType);
    }
    {
        SCOPED_TRACE("a face by the apex: the far foot within t of it, the axis point one unit along z");
        // The corners sit 0.03 and 0.06 above the apex. Even the farther foot is closer than t =
        // 0.1, too near to fix the axis direction, so a point one unit away stands in for it.
        const Box2 tip(Point2(0, apexV + 0.03), Point2(20, apexV + 0.06));
        Built b = Build(BuildXKConeFace, QuadOn(cone, tip, false).face);
        ASSERT_EQ(b.result, 0);
        ASSERT_EQ(b.Type(), kRkXKAnaConeType);
        const auto& ana = static_cast<const RkXKAnaCone&>(*b.face);
        ExpectPoint(ana.point2, apex, 1e-9);
        ExpectPoint(ana.point1, Vector3Add(apex, Point3(0, 0, 1)), 1e-9);
    }
    {
        SCOPED_TRACE("half angle of 90 degrees: a plane face");
        SurfaceRef flat(new RkgCone(Frame(Point3(0, 0, 0)), 10.0, std::numbers::pi / 2));
        // The corners come from the 30 degree cone and the surface is exchanged afterwards, so the
        // plane face follows from the half angle of the surface and not from the corners'
        // positions.
        Quad q = QuadOn(cone, box, false);
        q.face->SetSurface(flat);
        Built b = Build(BuildXKConeFace, q.face);
        ASSERT_EQ(b.result, 0);
        EXPECT_EQ(b.Type(), kRkXKAnaPlaneType);
        EXPECT_EQ(b.face->reversed, 0);
    }
}

TEST_F(XKFaceBuilders, ConeFacesWithProjectedIsoSides) {
    // Half angle 30 degrees, radius 10 at v = 0; u in degrees. The sides come
    // from the projection, so the UV-curve set holds them and the sides are
    // measured: the arc side's deviation w decides against the ruling and arc.
    SurfaceRef cone;
    ASSERT_EQ(MakeCone(Frame(Point3(0, 0, 0)), 10.0, 30.0, cone), 0);
    const Box2 box(Point2(0, 0), Point2(20, 10));
    struct Row {
        const char* name;
        double skew;  // v rise of the arc side over its length
        std::uint32_t type;
    };
    // In numbers, the limit on w is 0.1 x 1.7453 / 11.547 = 0.01512. A skew of 0.0125 gives w =
    // 0.01443 and stays iso; 0.0137 gives 0.01582 and turns analytic. The last row's w of 0.0693
    // is still below t, which shows that t alone is not the test.
    const Row rows[] = {
        {"exact iso sides: t beats w x ruling / (arc / 2)", 0.0, kRkXKIsoConeType},
        {"a slightly skew arc side", 0.002, kRkXKIsoConeType},
        // w = skew / cos 30, ruling 10 / cos 30, arc 10 x 20 degrees: the
        // bound falls at a skew of t x (arc / 2) x cos^2 30 / 10 = 0.01309.
        {"just inside the bound", 0.0125, kRkXKIsoConeType},
        {"just beyond the bound", 0.0137, kRkXKAnaConeType},
        {"an arc side skew within t, far beyond the bound", 0.06, kRkXKAnaConeType},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        xktest::ProjectionGuard guard;
        auto sides = xktest::BoxSides(box);
        // Replaces the arc side at the lower v with a line that climbs by the skew between u = 0
        // and u = 20. The other three sides stay exact, so only this deviation differs from row to
        // row.
        sides[0] = {UVLine(box.min, Point2(box.max.x, box.min.y + row.skew))};
        // The queue has to be filled before the build, because the quad below brings no UV lines
        // and its sides must come from the projection.
        xktest::QueuedProjection::Queue() = sides;
        Quad q = QuadOn(cone, box, false);
        Built b = Build(BuildXKConeFace, q.face);
        ASSERT_EQ(b.result, 0);
        EXPECT_EQ(b.Type(), row.type);
    }
    {
        SCOPED_TRACE("rulings shorter than t along the axis: a plane");
        xktest::ProjectionGuard guard;
        // The band is 0.05 high, half of t, so the sides are exact iso lines and yet the face
        // doesn't become a cone.
        const Box2 band(Point2(0, 0), Point2(20, 0.05));
        xktest::QueuedProjection::Queue() = xktest::BoxSides(band);
        Built b = Build(BuildXKConeFace, QuadOn(cone, band, false).face);
        ASSERT_EQ(b.result, 0);
        EXPECT_EQ(b.Type(), kRkXKAnaPlaneType);
    }
}

TEST_F(XKFaceBuilders, GenericFaceRefusalAndVertexPoint) {
    SurfaceRef plane;
    ASSERT_EQ(MakePlane(Frame(Point3(0, 0, 0)), plane), 0);
    Quad q = QuadOn(plane, Box2(Point2(1, 1), Point2(2, 2)), false);
    Built generic = Build(BuildXKGenericFace, q.face);
    ASSERT_EQ(generic.result, 0);
    ASSERT_EQ(generic.Type(), kRkXKAnaGenericFaceType);
    // The generic face refers to the very same surface object, not to a copy, so a later change to
    // that surface would show through the face.
    EXPECT_EQ(static_cast<const RkXKAnaGenericFace&>(*generic.face).surface.GetPointer(), plane.GetPointer());
    EXPECT_EQ(generic.face->reversed, 0);
    EXPECT_TRUE(generic.face->loops.size == 0 && generic.face->isoFaceData == nullptr);

    Built refused = Build(RefuseXKFace, q.face);
    EXPECT_EQ(refused.result, -1);
    EXPECT_EQ(refused.face, nullptr);
    RkXKFace* none = nullptr;
    // An empty face reference is a broken precondition and throws, unlike the refusals, which
    // return -1 with a null face.
    EXPECT_THROW(BuildXKGenericFace(nullptr, FaceRef(), none), RkStrongAssertFailed);

    // A marker far from the quad's corners, which shows whether the call wrote to the point.
    Point3 point(9, 9, 9);
    EXPECT_TRUE(FindFaceVertexPoint(q.face, point));
    ExpectPoint(point, Point3(1, 1, 0), 0.0);
    point = Point3(9, 9, 9);
    // Returns true even for a face without loops and leaves the point as it was. A true result
    // therefore doesn't prove that a vertex was found, and the caller must give the point a
    // sensible value first.
    EXPECT_TRUE(FindFaceVertexPoint(LooplessFace(plane.GetPointer()), point));
    ExpectPoint(point, Point3(9, 9, 9), 0.0);
}

}  // namespace
