// The choice of a face's compressed kind by its surface: the kinds each
// surface family reaches, the replacements of offsets, scaled surfaces and
// fillets, and the faces that end generic.

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "XKStreams.h"
#include "XKUVFaces.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgFilletSurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "serialization/core/RkXKSerialization.h"
#include "serialization/prc/compressed/conversion/RkXKConversion.h"
#include "serialization/prc/compressed/core/RkXKTopology.h"
#include "serialization/prc/compressed/faces/RkXKFaces.h"
#include "serialization/prc/compressed/streams/RkXKBrepDataWriter.h"
#include "topology/RkFace.h"

namespace {

using xktest::FaceRef;
using xktest::SurfaceRef;

constexpr double kT = 0.01;
constexpr double kPi = 3.14159265358979323846;

// A cone that will not offset itself, as a kit without cone offsets.
class RefusingCone : public RkgCone {
public:
    using RkgCone::RkgCone;
    // Clears the output and returns a nonzero code, where the calls in these tests expect 0 for
    // success. A cone offset therefore has to be worked out without the basis cone's help.
    std::int32_t MakeOffset(double, RkgCountedPtr<RkgSurface>& out) const override {
        out = nullptr;
        return 9006;
    }

protected:
    // Keeps the refusal in copies. A copy made as a plain RkgCone could offset itself, and the
    // tests would no longer reach the case they are about.
    RkgSurface* CreateCopy() const override { return new RefusingCone(*this); }
};

// Gives each test the same starting state: tolerance kT and keep-coded mode off, set after the
// base class has done its own setup. Choose then runs the choice on one face and reports the kind
// it attached.
class XKFaceKindChoice : public xktest::XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        SetXKToleranceState(kT);
        SetXKKeepCodedGeometry(0);
    }

    // The kind attached to the face by the choice; 0 when it failed.
    std::uint32_t Choose(FaceRef& face) {
        RkXKSerialization xk;
        RkXKBrepDataWriter writer(&xk, nullptr);
        // The handle is passed by address, so the attachment is looked up through it afterwards
        // and not through a pointer saved before the call.
        if (ChooseXKFaceKind(&writer, &face) != 0) {
            return 0;
        }
        const auto* attached = dynamic_cast<RkXKFace*>(GetXKAttachment(face.GetPointer()));
        return attached != nullptr ? attached->GetType() : 0;
    }
};

// These helpers accept both the Iso and the Ana kind of a family. The tests pin down the surface
// family and leave open which of the two is chosen.
bool IsPlaneKind(std::uint32_t kind) { return kind == kRkXKIsoPlaneType || kind == kRkXKAnaPlaneType; }
bool IsBSplineKind(std::uint32_t kind) {
    return kind == kRkXKIsoBSplineSurfaceType || kind == kRkXKAnaBSplineSurfaceType;
}
bool IsCylinderKind(std::uint32_t kind) { return kind == kRkXKIsoCylinderType || kind == kRkXKAnaCylinderType; }
bool IsConeKind(std::uint32_t kind) { return kind == kRkXKIsoConeType || kind == kRkXKAnaConeType; }

SurfaceRef PlaneSurface() {
    SurfaceRef plane;
    EXPECT_EQ(MakePlane(RkgAxis2Placement(), plane), 0);
    return plane;
}

TEST_F(XKFaceKindChoice, PlanesAndBSplineFaces) {
    const Box2 unit(Point2(0, 0), Point2(1, 1));
    {
        SCOPED_TRACE("a plane with its loop");
        const SurfaceRef plane = PlaneSurface();
        FaceRef face = xktest::QuadOn(plane, unit, true).face;
        EXPECT_TRUE(IsPlaneKind(Choose(face)));
    }
    {
        // Loops matter for planes: without one the face ends generic, whereas the loopless
        // B-spline face further down keeps a B-spline kind.
        SCOPED_TRACE("a plane without loops");
        FaceRef face(new RkFace(PlaneSurface().GetPointer()));
        EXPECT_EQ(Choose(face), kRkXKAnaGenericFaceType);
    }
    {
        SCOPED_TRACE("a flat B-spline patch with its loop is recognised as a plane");
        FaceRef face = xktest::QuadOn(xktest::FlatPatch(), unit, true).face;
        EXPECT_TRUE(IsPlaneKind(Choose(face)));
    }
    {
        SCOPED_TRACE("the same patch in keep-coded mode stays a B-spline face");
        // The patch and loop are the same as in the block before, so the mode alone accounts for
        // the different kind.
        SetXKKeepCodedGeometry(1);
        FaceRef face = xktest::QuadOn(xktest::FlatPatch(), unit, true).face;
        EXPECT_TRUE(IsBSplineKind(Choose(face)));
        // The later blocks share this state and expect the mode to be off.
        SetXKKeepCodedGeometry(0);
    }
    {
        SCOPED_TRACE("a B-spline face without loops");
        FaceRef face(new RkFace(xktest::FlatPatch().GetPointer()));
        EXPECT_TRUE(IsBSplineKind(Choose(face)));
    }
    {
        SCOPED_TRACE("an unusable B-spline surface");
        // One NaN coordinate spoils the net. The knots fit it, since two points of degree 1 need 2
        // + 1 + 1 = 4 in each direction, so the count is not what makes the surface unusable.
        RkgArray<Point3> net = xktest::Points({Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0),
                                               Point3(1, std::numeric_limits<double>::quiet_NaN(), 0)});
        const RkgArray<double> knots = xktest::Values({0, 0, 1, 1});
        SurfaceRef broken(new RkgBSplineSurface(net, RkgArray<double>(), 2, 2, knots, knots, 1, 1));
        ASSERT_FALSE(static_cast<RkgBSplineSurface&>(*broken).IsUsable());
        // The loop is built on a good patch and the broken surface put in afterwards, so building
        // the quad never has to evaluate the NaN.
        FaceRef face = xktest::QuadOn(xktest::FlatPatch(), unit, false).face;
        face->SetSurface(broken);
        EXPECT_EQ(Choose(face), kRkXKAnaGenericFaceType);
    }
}

TEST_F(XKFaceKindChoice, OffsetConesBecomeCones) {
    RkgAxis2Placement frame;
    const double radius = 2.0;
    const double halfAngle = kPi / 6;
    struct Row {
        const char* what;
        double distance;
    };
    for (const Row& row : {Row{"outwards", 0.5}, Row{"inwards", -0.5}}) {
        SCOPED_TRACE(row.what);
        SurfaceRef basis(new RefusingCone(frame, radius, halfAngle));
        const RkgOffsetSurface offset(basis.GetPointer(), row.distance);
        std::uint8_t done = 0;
        SurfaceRef cone;
        ASSERT_EQ(ConvertOffsetConeToCone(offset, done, cone), 0);
        ASSERT_EQ(done, 1);
        ASSERT_EQ(cone->GetType(), static_cast<std::uint32_t>(RkgTypeCone));
        double r = 0.0;
        double a = 0.0;
        static_cast<const RkgCone&>(*cone).GetDefinition(r, a);
        // Offsetting along the normal moves the radius by distance * cos(halfAngle): 0.5 * cos(30
        // degrees) is about 0.433, so 2 becomes about 2.433 or 1.567. The absolute values leave
        // the direction open; the point check below settles it.
        EXPECT_NEAR(std::fabs(r - radius), std::fabs(row.distance) * std::cos(halfAngle), 1e-12);
        EXPECT_NEAR(a, halfAngle, 1e-12);
        // The new cone passes through the offset surface's points.
        Point3 onOffset;
        ASSERT_EQ(offset.EvaluatePoint(Point2(0, 0), onOffset), 0);
        RkgArray<SurfaceProjectionResult> feet;
        Point2 uv;
        // Projecting the offset point and evaluating at the foot must give the same point back. A
        // cone offset to the wrong side would lie about 1 away, twice the distance of 0.5.
        ASSERT_EQ(cone->ProjectPoint(onOffset, uv, 0), 0);
        xktest::ExpectPoint(xktest::At(*cone, uv), onOffset, 1e-9);
    }
    {
        SCOPED_TRACE("not an offset of a cone");
        const SurfaceRef plane = PlaneSurface();
        const RkgOffsetSurface offset(plane.GetPointer(), 1.0);
        // Starts at 1 so that the 0 expected below shows the call wrote it. A surface that is no
        // offset of a cone is not an error: the call returns 0, with done at 0 and no surface.
        std::uint8_t done = 1;
        SurfaceRef out;
        EXPECT_EQ(ConvertOffsetConeToCone(offset, done, out), 0);
        EXPECT_EQ(done, 0);
        EXPECT_TRUE(out.IsNull());
    }
    {
        SCOPED_TRACE("a face on the offset of a refusing cone is coded as a cone");
        SurfaceRef basis(new RefusingCone(frame, radius, halfAngle));
        SurfaceRef offset(new RkgOffsetSurface(basis.GetPointer(), 0.5));
        const Box2 box(Point2(0, 0), Point2(90, 1));
        FaceRef face = xktest::QuadOn(offset, box, true).face;
        // Remembered to show that the cone serves the coding only: the face must still hold this
        // very offset surface after the choice.
        const RkgSurface* own = face->Surface().GetPointer();
        EXPECT_TRUE(IsConeKind(Choose(face)));
        EXPECT_EQ(face->Surface().GetPointer(), own) << "the face keeps its own surface";
    }
}

TEST_F(XKFaceKindChoice, ScaledCylindersAreCodedUnscaled) {
    struct Row {
        const char* what;
        Point3 scale;
    };
    // The scales are none, one that differs from 1 by only 1e-13, and a real stretch by 2 along
    // the axis. The last leaves the cross-section round, so the surface is still a cylinder.
    for (const Row& row : {Row{"unscaled", Point3(1, 1, 1)}, Row{"within 1e-12", Point3(1, 1, 1 + 1e-13)},
                           Row{"stretched along the axis", Point3(1, 1, 2)}}) {
        SCOPED_TRACE(row.what);
        SurfaceRef cylinder;
        ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
        ASSERT_EQ(cylinder->Transform(RkgAxis2Placement(), &row.scale), 0);
        FaceRef face = xktest::QuadOn(cylinder, Box2(Point2(0, 0), Point2(90, 1)), true).face;
        const RkgSurface* own = face->Surface().GetPointer();
        EXPECT_TRUE(IsCylinderKind(Choose(face)));
        // As with the offset cone, the scaled surface stays on the face and only the coded form
        // differs.
        EXPECT_EQ(face->Surface().GetPointer(), own);
    }
}

// A fillet patch whose sections are straight: the plane y = 0 over s, t.
SurfaceRef FlatFillet() {
    // Two sections at parameters 0 and 1 with two points each, listed section by section: the
    // first pair lies at z = 0, the second at z = 1. The tangents (0, 0, 1) equal the step between
    // the sections over a parameter length of 1, and the second derivatives are zero, so nothing
    // bends the patch out of y = 0.
    RkgFilletDefinition definition;
    definition.parameters = xktest::Values({0.0, 1.0});
    definition.pointsPerSection = 2;
    definition.positions = xktest::Points({Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), Point3(1, 0, 1)});
    definition.tangents = xktest::Points({Point3(0, 0, 1), Point3(0, 0, 1), Point3(0, 0, 1), Point3(0, 0, 1)});
    definition.secondDerivatives = xktest::Points({Point3(), Point3(), Point3(), Point3()});
    SurfaceRef fillet;
    EXPECT_EQ(MakeFilletSurface(definition, fillet), 0);
    return fillet;
}

TEST_F(XKFaceKindChoice, FilletFacesAreCodedAsTheirBSpline) {
    const SurfaceRef fillet = FlatFillet();
    ASSERT_FALSE(fillet.IsNull());
    // The loop covers the fillet's whole domain, and the same box serves the twin face below.
    const Box2 domain = fillet->GetDomain();
    FaceRef face = xktest::QuadOn(fillet, domain, true).face;
    const std::uint32_t kind = Choose(face);
    // The converted surface is planar: the analysis finds the plane.
    EXPECT_TRUE(IsPlaneKind(kind)) << kind;
    ASSERT_FALSE(face->Surface().IsNull());
    // The B-spline used for coding must not end up on the face. Unlike the cone and cylinder
    // faces, this one holds a different object afterwards, but still one of the fillet type.
    EXPECT_EQ(face->Surface()->GetType(), static_cast<std::uint32_t>(RkgTypeFilletSurface));
    EXPECT_NE(face->Surface().GetPointer(), fillet.GetPointer()) << "a clone of its own surface";
    // Coded as a face on the B-spline the fillet converts to.
    RkgApproximationParameters parameters;
    // Keeping the parameters lets the fillet's domain also serve as the loop's box on the
    // converted surface.
    parameters.keepParameters = 1;
    parameters.tolerance = kT;
    SurfaceRef converted;
    ASSERT_EQ(fillet->ConvertToBSpline(nullptr, parameters, nullptr, converted), 0);
    FaceRef twin = xktest::QuadOn(converted, domain, true).face;
    // The twin starts from the B-spline directly, so equal kinds show that the fillet face was
    // coded like its conversion at the same tolerance.
    EXPECT_EQ(Choose(twin), kind);
}

}  // namespace
