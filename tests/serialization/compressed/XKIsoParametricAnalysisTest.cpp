// B-spline faces recognised as planes, cylinders, spheres, tori and cones:
// patches of the exact surfaces converted into B-splines, with and without
// the UV lines that make them iso faces, and patches that are none of them.

#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "serialization/compressed/XKUVFaces.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "serialization/compressed/conversion/RkXKIsoParametricAnalysis.h"
#include "serialization/compressed/faces/RkXKFaces.h"

namespace {

using namespace xktest;

// Recognition works with 0.01 while the conversion below asks for 1e-9. The fitting error is
// therefore far too small to decide whether a shape is recognised.
constexpr double kTolerance = 0.01;

// The exact surface over the box as a B-spline.
SurfaceRef AsBSpline(const SurfaceRef& exact, const Box2& box) {
    RkgApproximationParameters parameters;
    parameters.keepParameters = 0;
    parameters.tolerance = 1e-9;
    SurfaceRef out;
    EXPECT_EQ(exact->ConvertToBSpline(&box, parameters, nullptr, out), 0);
    EXPECT_TRUE(!out.IsNull() && out->IsOfType(RkgTypeBSplineSurface));
    return out;
}

// The x and y axes are the world's, so a surface placed by this frame has its own axis along +z
// through the origin given. The expected centres and axes in the tests follow from that.
RkgAxis2Placement Frame(const Point3& origin) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(origin, Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    return frame;
}

// The initial result 99 lies outside the codes 0 to 5 that the tests expect, so it cannot be
// mistaken for an answer. Type() gives 0 when no face was made, which lets a failed recognition
// show up as a type mismatch instead of a crash.
struct Analysed {
    std::uint32_t result = 99;
    RkXKFace* face = nullptr;
    // A counted reference that keeps the compressed face alive after the local quad in Analyse is
    // gone. The raw pointer beside it is usable for as long as this holder exists.
    RkgCountedPtr<RkXKFace> hold;
    std::uint32_t Type() const { return face != nullptr ? face->GetType() : 0; }
};

// Builds a four-sided face over the surface's whole domain and runs the analysis on it. The uv
// argument decides whether the sides carry UV lines, and so whether an iso face is possible.
Analysed Analyse(const SurfaceRef& bspline, bool uv) {
    Quad q = QuadOn(bspline, bspline->GetDomain(), uv);
    Analysed a;
    a.result = AnalyseIsoParametricFace(nullptr, q.face, a.face);
    if (a.face != nullptr) {
        a.hold = a.face;
    }
    return a;
}

class XKIsoParametricAnalysis : public XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        SetXKToleranceState(kTolerance);
    }
};

// The return code names the shape and is the same with or without UV curves; the type of the face
// made is what changes between the iso and the analytic form.
TEST_F(XKIsoParametricAnalysis, ShapesRecognised) {
    SurfaceRef cylinder;
    ASSERT_EQ(MakeCylinder(Frame(Point3(1, 2, 0)), 5.0, cylinder), 0);
    SurfaceRef sphere;
    ASSERT_EQ(MakeSphere(Frame(Point3(0, 0, 3)), 4.0, sphere), 0);
    SurfaceRef torus;
    ASSERT_EQ(MakeTorus(Frame(Point3(0, 0, 0)), 10.0, 2.0, torus), 0);
    SurfaceRef cone;
    ASSERT_EQ(MakeCone(Frame(Point3(0, 0, 0)), 10.0, 30.0, cone), 0);
    struct Case {
        const char* name;
        SurfaceRef bspline;
        std::uint32_t result;
        std::uint32_t isoType;
        std::uint32_t anaType;
    };
    // Angles are in degrees. The sphere patch stops at 60, short of the pole at 90, so each of its
    // sides has length. The sphere has the analytic type in both columns, since UV lines do not
    // lead to an iso form for it.
    const Case cases[] = {
        {"plane", FlatPatch(), 1, kRkXKIsoPlaneType, kRkXKAnaPlaneType},
        {"cylinder", AsBSpline(cylinder, Box2(Point2(0, 0), Point2(90, 5))), 2, kRkXKIsoCylinderType,
         kRkXKAnaCylinderType},
        {"sphere", AsBSpline(sphere, Box2(Point2(0, 10), Point2(90, 60))), 3, kRkXKAnaSphereType,
         kRkXKAnaSphereType},
        {"torus", AsBSpline(torus, Box2(Point2(0, 0), Point2(90, 90))), 4, kRkXKIsoTorusType, kRkXKAnaTorusType},
        {"cone", AsBSpline(cone, Box2(Point2(0, 0), Point2(90, 5))), 5, kRkXKIsoConeType, kRkXKAnaConeType},
    };
    for (const Case& c : cases) {
        for (bool uv : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (uv ? ", iso sides" : ", no UV curves"));
            Analysed a = Analyse(c.bspline, uv);
            EXPECT_EQ(a.result, c.result);
            EXPECT_EQ(a.Type(), uv ? c.isoType : c.anaType);
        }
    }
}

// A sphere patch reaching its pole: the parallels' family holds a point
// among its circles and is of no kind, the meridians' family names the
// centre. Either way round, u or v, it is still a sphere.
TEST_F(XKIsoParametricAnalysis, ASpherePatchThroughItsPole) {
    SurfaceRef sphere;
    ASSERT_EQ(MakeSphere(Frame(Point3(0, 0, 3)), 4.0, sphere), 0);
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "parallels at fixed u" : "parallels at fixed v");
        // The range in v ends at 90, where the whole side shrinks to the pole. The parallels get
        // smaller towards it and the last one is a single point.
        SurfaceRef bspline = AsBSpline(sphere, Box2(Point2(0, 30), Point2(90, 90)));
        if (swapped) {
            // Exchanging the parameters leaves the points of the surface where they were, so the
            // same centre (0, 0, 3) is expected in both passes.
            ASSERT_EQ(bspline->SwapUV(), 0);
        }
        Analysed a = Analyse(bspline, false);
        EXPECT_EQ(a.result, 3u);
        ASSERT_EQ(a.Type(), kRkXKAnaSphereType);
        ExpectPoint(static_cast<const RkXKAnaSphere&>(*a.face).point1, Point3(0, 0, 3), 1e-6);
    }
}

TEST_F(XKIsoParametricAnalysis, ValuesOfTheFacesMade) {
    {
        SCOPED_TRACE("plane: the normal turned to the surface's");
        // The flat patch with u and v exchanged faces -z.
        const SurfaceRef down =
            Patch({Point3(0, 0, 0), Point3(10, 0, 0), Point3(0, 10, 0), Point3(10, 10, 0)}, 2);
        // Both patches cover the same square; the order of the poles alone turns the normal, so
        // the two results must differ in sign and in nothing else.
        Analysed up = Analyse(FlatPatch(), false);
        Analysed flipped = Analyse(down, false);
        ASSERT_EQ(up.Type(), kRkXKAnaPlaneType);
        ASSERT_EQ(flipped.Type(), kRkXKAnaPlaneType);
        ExpectPoint(static_cast<const RkXKPlane&>(*up.face).normal, Point3(0, 0, 1), 1e-12);
        ExpectPoint(static_cast<const RkXKPlane&>(*flipped.face).normal, Point3(0, 0, -1), 1e-12);
    }
    {
        SCOPED_TRACE("cylinder: its axis through the circles' centres");
        SurfaceRef cylinder;
        ASSERT_EQ(MakeCylinder(Frame(Point3(1, 2, 0)), 5.0, cylinder), 0);
        Analysed a = Analyse(AsBSpline(cylinder, Box2(Point2(0, 0), Point2(90, 5))), false);
        ASSERT_EQ(a.Type(), kRkXKAnaCylinderType);
        const auto& ana = static_cast<const RkXKAnaCylinder&>(*a.face);
        // The axis is the vertical line x = 1, y = 2. The z of point1 is left unchecked, because a
        // different point on that line would describe the same cylinder.
        EXPECT_NEAR(ana.point1.x, 1.0, 1e-6);
        EXPECT_NEAR(ana.point1.y, 2.0, 1e-6);
        // point2 is a unit direction along the axis. Its sign is left open, hence the absolute
        // value.
        EXPECT_NEAR(std::fabs(ana.point2.z), 1.0, 1e-9);
    }
    // Reversing one parameter turns the normal but moves no point, so the centre must stay the
    // same while the reversed flag goes from 0 to 1.
    for (bool inward : {false, true}) {
        SCOPED_TRACE(inward ? "sphere, normal towards the centre" : "sphere, normal outwards");
        SurfaceRef sphere;
        ASSERT_EQ(MakeSphere(Frame(Point3(0, 0, 3)), 4.0, sphere), 0);
        SurfaceRef bspline = AsBSpline(sphere, Box2(Point2(0, 10), Point2(90, 60)));
        if (inward) {
            ASSERT_EQ(bspline->Reverse(1), 0);
        }
        // UV lines are supplied on purpose: the face must still come out as an analytic sphere,
        // without loops.
        Analysed a = Analyse(bspline, true);
        ASSERT_EQ(a.Type(), kRkXKAnaSphereType);
        ExpectPoint(static_cast<const RkXKAnaSphere&>(*a.face).point1, Point3(0, 0, 3), 1e-6);
        EXPECT_EQ(a.face->IsReversed(), inward ? 1 : 0);
        // No loop curves are attached to a sphere.
        EXPECT_EQ(a.face->loops.size, 0u);
    }
    {
        SurfaceRef torus;
        ASSERT_EQ(MakeTorus(Frame(Point3(0, 0, 1)), 10.0, 2.0, torus), 0);
        // The major family is the one whose radii vary, whichever parameter
        // it runs in.
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(swapped ? "torus with u and v exchanged: centre and radii"
                                 : "torus: centre and radii");
            // On this patch the parallels have radius 10 + 2 cos v, from 12 at v = 0 to 10 at v =
            // 90, while the meridian circles all have radius 2. This difference tells the two
            // families apart after the exchange too.
            SurfaceRef bspline = AsBSpline(torus, Box2(Point2(0, 0), Point2(90, 90)));
            if (swapped) {
                ASSERT_EQ(bspline->SwapUV(), 0);
            }
            Analysed a = Analyse(bspline, false);
            ASSERT_EQ(a.Type(), kRkXKAnaTorusType);
            const auto& ana = static_cast<const RkXKAnaTorus&>(*a.face);
            const double step = *GetXKQuantizationStep();
            ExpectPoint(ana.point1, Point3(0, 0, 1), 1e-6);
            // The radii are stored as the lengths of the vectors point2 and point3, so they are
            // recovered with a square root. They may differ from 10 and 2 by one quantization
            // step, a looser bound than the one for the centre.
            EXPECT_NEAR(std::sqrt(Vector3Dot(ana.point2, ana.point2)), 10.0, step);
            EXPECT_NEAR(std::sqrt(Vector3Dot(ana.point3, ana.point3)), 2.0, step);
        }
    }
    {
        SCOPED_TRACE("cone: the apex and the far axis point");
        SurfaceRef cone;
        ASSERT_EQ(MakeCone(Frame(Point3(0, 0, 0)), 10.0, 30.0, cone), 0);
        // Named because it is used twice: as the range that is converted and, through its upper
        // corner, as the height expected for the far axis point.
        const Box2 box(Point2(0, 0), Point2(90, 5));
        Analysed a = Analyse(AsBSpline(cone, box), false);
        ASSERT_EQ(a.Type(), kRkXKAnaConeType);
        const auto& ana = static_cast<const RkXKAnaCone&>(*a.face);
        double apexV = 0.0;
        std::uint8_t flag = 0;
        // The expected apex comes from the exact cone and not from the B-spline. The apex is where
        // the radius becomes zero, so the u passed to At makes no difference.
        ASSERT_EQ(static_cast<const RkgCone&>(*cone).GetApexParameter(apexV, flag), 0);
        ExpectPoint(ana.point2, At(*cone, Point2(0, apexV)), 1e-6);
        EXPECT_NEAR(ana.point1.x, 0.0, 1e-6);
        EXPECT_NEAR(ana.point1.y, 0.0, 1e-6);
        // point1 lies on the axis, level with the edge of the patch at v = 5. Its x and y are
        // therefore 0, and its z is that of the surface point at the box's upper corner.
        EXPECT_NEAR(ana.point1.z, At(*cone, box.max).z, 1e-6);
    }
}

// Checks the flag relative to an unturned copy, not against a fixed value, so the test does not
// depend on which way the converted surface faces at first.
TEST_F(XKIsoParametricAnalysis, ReversedFlagTurnsWithTheSurface) {
    SurfaceRef cylinder;
    ASSERT_EQ(MakeCylinder(Frame(Point3(0, 0, 0)), 5.0, cylinder), 0);
    SurfaceRef torus;
    ASSERT_EQ(MakeTorus(Frame(Point3(0, 0, 0)), 10.0, 2.0, torus), 0);
    SurfaceRef cone;
    ASSERT_EQ(MakeCone(Frame(Point3(0, 0, 0)), 10.0, 30.0, cone), 0);
    struct Case {
        const char* name;
        SurfaceRef exact;
        Box2 box;
    };
    const Case cases[] = {
        {"cylinder", cylinder, Box2(Point2(0, 0), Point2(90, 5))},
        {"torus", torus, Box2(Point2(0, 0), Point2(90, 90))},
        {"cone", cone, Box2(Point2(0, 0), Point2(90, 5))},
    };
    for (const Case& c : cases) {
        for (std::uint8_t direction : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (direction != 0 ? ", u turned" : ", v turned"));
            Analysed plain = Analyse(AsBSpline(c.exact, c.box), false);
            // A second conversion is needed because Reverse changes the surface in place, and the
            // plain one has to stay as the reference.
            SurfaceRef turned = AsBSpline(c.exact, c.box);
            ASSERT_EQ(turned->Reverse(direction), 0);
            Analysed other = Analyse(turned, false);
            // These checks end the test on a null face, since IsReversed is called through both
            // pointers below.
            ASSERT_NE(plain.face, nullptr);
            ASSERT_NE(other.face, nullptr);
            EXPECT_EQ(other.Type(), plain.Type());
            // The normal of a surface with one direction turned is the
            // other way round.
            EXPECT_NE(other.face->IsReversed(), plain.face->IsReversed());
        }
    }
    // The iso torus's first side runs along a parallel (v fixed), and the
    // parallels vary the most: the direction flag is set.
    Analysed iso = Analyse(AsBSpline(torus, Box2(Point2(0, 0), Point2(90, 90))), true);
    // The type is confirmed before the cast, because a static_cast to the iso torus would be
    // undefined for a face of another type.
    ASSERT_EQ(iso.Type(), kRkXKIsoTorusType);
    EXPECT_EQ(static_cast<const RkXKIsoTorus&>(*iso.face).torusFlag, 1);
}

TEST_F(XKIsoParametricAnalysis, FacesThatAreNoneOfTheShapes) {
    SurfaceRef sphere;
    ASSERT_EQ(MakeSphere(Frame(Point3(0, 0, 0)), 4.0, sphere), 0);
    SurfaceRef ellipsoid = AsBSpline(sphere, Box2(Point2(0, 10), Point2(90, 60)));
    RkgAxis2Placement frame;
    // Stretching z by 1.5 turns the sphere of radius 4 into an ellipsoid with half axes 4, 4 and
    // 6. Its parallels are still circles but its meridians are ellipses, so one good family must
    // not be enough for a sphere.
    const Point3 stretch(1, 1, 1.5);
    // The converted surface is changed here, not the exact sphere, which is needed unchanged for
    // the last check of this test.
    ASSERT_EQ(ellipsoid->Transform(frame, &stretch), 0);
    struct Case {
        const char* name;
        SurfaceRef surface;
    };
    // In the middle of the saddle z is 5 * 5 / 10 = 2.5, while the plane through the three corners
    // at z = 0 gives 0. That gap is far above the tolerance of 0.01.
    const Case cases[] = {
        // A saddle z = x y / 10: straight lines both ways, but no plane.
        {"saddle", Patch({Point3(0, 0, 0), Point3(0, 10, 0), Point3(10, 0, 0), Point3(10, 10, 10)}, 2)},
        {"ellipsoid patch", ellipsoid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The iso sides are present, so a refusal here is due to the surface's shape and not to
        // absent UV curves.
        Analysed a = Analyse(c.surface, true);
        EXPECT_EQ(a.result, 0u);
        EXPECT_EQ(a.face, nullptr);
    }
    SCOPED_TRACE("not a B-spline");
    Quad q = QuadOn(sphere, Box2(Point2(0, 10), Point2(90, 60)), true);
    // A pointer that is not null and must not be dereferenced. It shows that the analysis clears
    // its output even when it turns a face down, which a null start value could not prove.
    RkXKFace* out = reinterpret_cast<RkXKFace*>(0x1);
    EXPECT_EQ(AnalyseIsoParametricFace(nullptr, q.face, out), 0u);
    EXPECT_EQ(out, nullptr);
}

TEST(XKIsoAnalysisHelpers, SmallOperations) {
    EXPECT_EQ(IsoZeroLength(), 1e-12);
    EXPECT_EQ(IsoPi(), 3.141592653589793);
    const double zero = 0.0;
    const double one = 1.0;
    const double minusOne = -1.0;
    // Both arguments zero give no direction; the helper must answer 0 for them. The two cases
    // after it pin the quadrants: (1, -1) gives 135 degrees and (-1, 0) gives -90 degrees, in
    // radians.
    EXPECT_EQ(SafeAtan2(zero, zero), 0.0);
    EXPECT_DOUBLE_EQ(SafeAtan2(one, minusOne), 3 * IsoPi() / 4);
    EXPECT_DOUBLE_EQ(SafeAtan2(minusOne, zero), -IsoPi() / 2);
    Point3 scaled;
    ExpectPoint(Vector3ScaledCopy(scaled, -2.0, Point3(1, 2, 3)), Point3(-2, -4, -6), 0.0);
    const Box2 box(Point2(1, 2), Point2(3, 4));
    Point2 corner;
    // The corner is both written to the argument and returned. One coordinate is read through each
    // route, so both are covered.
    EXPECT_EQ(Box2Minimum(box, corner).x, 1.0);
    EXPECT_EQ(corner.y, 2.0);
    EXPECT_EQ(Box2Maximum(box, corner).x, 3.0);
    EXPECT_EQ(corner.y, 4.0);
    RkgArray<Point3> points;
    points.Append(Point3(7, 7, 7));
    // Growing must keep the element already there. The two added elements are not compared with
    // anything, so the test makes no promise about their values.
    Point3ArrayResize(points, 3);
    ASSERT_EQ(points.size, 3u);
    ExpectPoint(points.data[0], Point3(7, 7, 7), 0.0);
    Point3ArrayResize(points, 1);
    EXPECT_EQ(points.size, 1u);
    RkXKAnaPlane face;
    face.SetReversed(1);
    EXPECT_EQ(face.IsReversed(), 1);
}

}  // namespace
