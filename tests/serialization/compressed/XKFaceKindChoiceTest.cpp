// The choice of a face's compressed kind by its surface: the kinds each
// surface family reaches, the replacements of offsets, scaled surfaces and
// fillets, and the faces that end generic.

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "serialization/compressed/XKUVFaces.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgFilletSurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/conversion/RkXKConversion.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "support/TopologyBuilders.h"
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
    std::int32_t MakeOffset(double, RkgCountedPtr<RkgSurface>& out) const override {
        out = nullptr;
        return 9006;
    }

protected:
    RkgSurface* CreateCopy() const override { return new RefusingCone(*this); }
};

// A plane that cannot be copied, as when memory runs out.
class UncopyablePlane : public RkgPlane {
protected:
    RkgSurface* CreateCopy() const override { return nullptr; }
};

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
        if (ChooseXKFaceKind(&writer, &face) != 0) {
            return 0;
        }
        const auto* attached = dynamic_cast<RkXKFace*>(GetXKAttachment(face.GetPointer()));
        return attached != nullptr ? attached->GetType() : 0;
    }
};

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
        SetXKKeepCodedGeometry(1);
        FaceRef face = xktest::QuadOn(xktest::FlatPatch(), unit, true).face;
        EXPECT_TRUE(IsBSplineKind(Choose(face)));
        SetXKKeepCodedGeometry(0);
    }
    {
        SCOPED_TRACE("a B-spline face without loops");
        FaceRef face(new RkFace(xktest::FlatPatch().GetPointer()));
        EXPECT_TRUE(IsBSplineKind(Choose(face)));
    }
    {
        SCOPED_TRACE("an unusable B-spline surface");
        RkgArray<Point3> net = xktest::Points({Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0),
                                               Point3(1, std::numeric_limits<double>::quiet_NaN(), 0)});
        const RkgArray<double> knots = xktest::Values({0, 0, 1, 1});
        SurfaceRef broken(new RkgBSplineSurface(net, RkgArray<double>(), 2, 2, knots, knots, 1, 1));
        ASSERT_FALSE(static_cast<RkgBSplineSurface&>(*broken).IsUsable());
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
        EXPECT_NEAR(std::fabs(r - radius), std::fabs(row.distance) * std::cos(halfAngle), 1e-12);
        EXPECT_NEAR(a, halfAngle, 1e-12);
        // The new cone passes through the offset surface's points.
        Point3 onOffset;
        ASSERT_EQ(offset.EvaluatePoint(Point2(0, 0), onOffset), 0);
        RkgArray<SurfaceProjectionResult> feet;
        Point2 uv;
        ASSERT_EQ(cone->ProjectPoint(onOffset, uv, 0), 0);
        xktest::ExpectPoint(xktest::At(*cone, uv), onOffset, 1e-9);
    }
    {
        SCOPED_TRACE("not an offset of a cone");
        const SurfaceRef plane = PlaneSurface();
        const RkgOffsetSurface offset(plane.GetPointer(), 1.0);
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
    for (const Row& row : {Row{"unscaled", Point3(1, 1, 1)}, Row{"within 1e-12", Point3(1, 1, 1 + 1e-13)},
                           Row{"stretched along the axis", Point3(1, 1, 2)}}) {
        SCOPED_TRACE(row.what);
        SurfaceRef cylinder;
        ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
        ASSERT_EQ(cylinder->Transform(RkgAxis2Placement(), &row.scale), 0);
        FaceRef face = xktest::QuadOn(cylinder, Box2(Point2(0, 0), Point2(90, 1)), true).face;
        const RkgSurface* own = face->Surface().GetPointer();
        EXPECT_TRUE(IsCylinderKind(Choose(face)));
        EXPECT_EQ(face->Surface().GetPointer(), own);
    }
}

// A fillet patch whose sections are straight: the plane y = 0 over s, t.
SurfaceRef FlatFillet() {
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
    const Box2 domain = fillet->GetDomain();
    FaceRef face = xktest::QuadOn(fillet, domain, true).face;
    const std::uint32_t kind = Choose(face);
    // The converted surface is planar: the analysis finds the plane.
    EXPECT_TRUE(IsPlaneKind(kind)) << kind;
    ASSERT_FALSE(face->Surface().IsNull());
    EXPECT_EQ(face->Surface()->GetType(), static_cast<std::uint32_t>(RkgTypeFilletSurface));
    EXPECT_NE(face->Surface().GetPointer(), fillet.GetPointer()) << "a clone of its own surface";
    // Coded as a face on the B-spline the fillet converts to.
    RkgApproximationParameters parameters;
    parameters.keepParameters = 1;
    parameters.tolerance = kT;
    SurfaceRef converted;
    ASSERT_EQ(fillet->ConvertToBSpline(nullptr, parameters, nullptr, converted), 0);
    FaceRef twin = xktest::QuadOn(converted, domain, true).face;
    EXPECT_EQ(Choose(twin), kind);
}

// The kit offsets a surface as an offset surface: the face is approximated
// by a B-spline, and the analysis finds the analytic shape the offset is;
// an offset of a free-form patch stays a B-spline face.
TEST_F(XKFaceKindChoice, OffsetsOfAnalyticSurfacesKeepTheirKind) {
    SurfaceRef cylinder;
    SurfaceRef sphere;
    SurfaceRef torus;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, cylinder), 0);
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 2.0, sphere), 0);
    ASSERT_EQ(MakeTorus(RkgAxis2Placement(), 5.0, 1.0, torus), 0);
    struct Row {
        const char* what;
        SurfaceRef basis;
        Box2 box;
        std::uint32_t kind;
    };
    for (const Row& row : {Row{"plane", PlaneSurface(), Box2(Point2(0, 0), Point2(3, 2)), kRkXKAnaPlaneType},
                           Row{"cylinder", cylinder, Box2(Point2(0, 0), Point2(90, 2)), kRkXKAnaCylinderType},
                           Row{"sphere", sphere, Box2(Point2(0, 0), Point2(90, 45)), kRkXKAnaSphereType},
                           Row{"torus", torus, Box2(Point2(0, 0), Point2(90, 90)), kRkXKAnaTorusType}}) {
        SCOPED_TRACE(row.what);
        SurfaceRef offset(new RkgOffsetSurface(row.basis.GetPointer(), 0.5));
        FaceRef face = xktest::QuadOn(offset, row.box, true).face;
        EXPECT_EQ(Choose(face), row.kind);
        EXPECT_EQ(face->Surface().GetPointer(), offset.GetPointer()) << "the face keeps its offset surface";
        if (row.kind == kRkXKAnaSphereType) {
            const auto* xk = static_cast<const RkXKAnaSphere*>(GetXKAttachment(face.GetPointer()));
            xktest::ExpectPoint(xk->point1, Point3(0, 0, 0), kT);
        }
    }
    {
        SCOPED_TRACE("an offset of a free-form B-spline is approximated by a B-spline");
        const SurfaceRef patch = palvex::test::BicubicPatch(0, 0);
        SurfaceRef offset(new RkgOffsetSurface(patch.GetPointer(), 0.1));
        FaceRef face = xktest::QuadOn(offset, patch->GetDomain(), true).face;
        EXPECT_TRUE(IsBSplineKind(Choose(face)));
    }
}

// The blend between the floor z = 0 and the wall y = 0 along the line at
// (y, z) = (2, 2): a quarter cylinder of radius 2 along x.
SurfaceRef StraightBlend(bool splineCentre) {
    SurfaceRef floor;
    EXPECT_EQ(MakePlane(RkgAxis2Placement(), floor), 0);
    RkgAxis2Placement wallFrame;
    EXPECT_EQ(wallFrame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 0), 0);
    SurfaceRef wall;
    EXPECT_EQ(MakePlane(wallFrame, wall), 0);
    xktest::CurveRef centre;
    if (splineCentre) {
        EXPECT_EQ(MakeBSplineCurveFromKnots(xktest::Points({Point3(0, 2, 2), Point3(100, 2, 2)}), nullptr,
                                            xktest::Values({0, 0, 100, 100}), 1, 3, centre),
                  0);
    } else {
        EXPECT_EQ(MakeLineSegment(Point3(0, 2, 2), Point3(100, 2, 2), 3, centre), 0);
    }
    SurfaceRef blend;
    EXPECT_EQ(MakeBlendSurface(centre.GetPointer(), floor.GetPointer(), wall.GetPointer(), 2.0, 2.0, blend), 0);
    return blend;
}

// Blend faces are coded as the approximation the kit makes of their
// blend (here a quarter cylinder); the face keeps a clone of its blend, its
// own loops, and exactly the UV curves it had: a centre that is no line,
// circle or ellipse has the loops' u range found first, which projects the
// missing UV curves, and those go again.
TEST_F(XKFaceKindChoice, BlendFacesAreCodedAsTheirApproximation) {
    struct Row {
        const char* what;
        bool splineCentre;
    };
    for (const Row& row : {Row{"a line centre", false}, Row{"a B-spline centre", true}}) {
        SCOPED_TRACE(row.what);
        const SurfaceRef blend = StraightBlend(row.splineCentre);
        ASSERT_FALSE(blend.IsNull());
        const Box2 d = blend->GetDomain();
        const double span = d.max.x - d.min.x;
        xktest::Quad quad = xktest::QuadOn(
            blend, Box2(Point2(d.min.x + 0.1 * span, d.min.y), Point2(d.min.x + 0.3 * span, d.max.y)), true);
        quad.coedges[2]->SetCurveUV(nullptr);
        FaceRef& face = quad.face;
        EXPECT_TRUE(IsCylinderKind(Choose(face)));
        ASSERT_FALSE(face->Surface().IsNull());
        EXPECT_EQ(face->Surface()->GetType(), static_cast<std::uint32_t>(RkgTypeBlendSurface));
        EXPECT_NE(face->Surface().GetPointer(), blend.GetPointer());
        ASSERT_EQ(face->Loops().size, 1u);
        EXPECT_EQ(face->Loops().data[0].GetPointer(), quad.loop.GetPointer());
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(quad.coedges[k]->CurveUV().IsNull(), k == 2) << k;
        }
    }
}

// A face whose copy for the analyses cannot be made is coded generic: it
// carries its own surface.
TEST_F(XKFaceKindChoice, AFaceThatCannotBeCopiedIsGeneric) {
    SurfaceRef plane(new UncopyablePlane());
    FaceRef face = xktest::QuadOn(plane, Box2(Point2(0, 0), Point2(1, 1)), true).face;
    RkFace* copy = nullptr;
    ASSERT_NE(face->CopyTopology(copy), 0) << "the copy fails";
    EXPECT_EQ(Choose(face), kRkXKAnaGenericFaceType);
}

// A face without a surface, as the generic record with none reads, has
// nothing to analyse: it is coded generic with no surface, not sent to the
// approximation, whose domain update needs one.
TEST_F(XKFaceKindChoice, AFaceWithoutSurfaceIsGenericWithNone) {
    for (const bool withLoop : {true, false}) {
        SCOPED_TRACE(withLoop ? "with its loop" : "without loops");
        FaceRef face = withLoop ? xktest::QuadOn(PlaneSurface(), Box2(Point2(0, 0), Point2(1, 1)), true).face
                                : FaceRef(new RkFace());
        face->SetSurface(SurfaceRef());
        ASSERT_TRUE(face->Surface().IsNull());
        EXPECT_EQ(Choose(face), kRkXKAnaGenericFaceType);
        const auto* generic = dynamic_cast<RkXKAnaGenericFace*>(GetXKAttachment(face.GetPointer()));
        ASSERT_NE(generic, nullptr);
        EXPECT_TRUE(generic->surface.IsNull());
    }
}

}  // namespace
