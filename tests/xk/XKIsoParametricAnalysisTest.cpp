// B-spline faces recognised as planes, cylinders, spheres, tori and cones:
// patches of the exact surfaces converted into B-splines, with and without
// the UV lines that make them iso faces, and patches that are none of them.

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "XKStreams.h"
#include "XKUVFaces.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "serialization/prc/compressed/conversion/RkXKIsoParametricAnalysis.h"
#include "serialization/prc/compressed/faces/RkXKFaces.h"

namespace {

using namespace xktest;

// SetUp installs this as the tolerance state before each test; the 1e-9 used in AsBSpline is far
// below it, so the conversion error does not decide whether a shape is recognised.
constexpr double kTolerance = 0.01;

// The exact surface over the box as a B-spline.
SurfaceRef AsBSpline(const SurfaceRef& exact, const Box2& box) {
    RkgApproximationParameters parameters;
    parameters.keepParameters = 0;
    parameters.tolerance = 1e-9;
    SurfaceRef out;
    // A function that returns a value can only use EXPECT, as ASSERT needs a void return, so after
    // a failed conversion out is still handed back and may be null.
    EXPECT_EQ(exact->ConvertToBSpline(&box, parameters, nullptr, out), 0);
    EXPECT_TRUE(!out.IsNull() && out->IsOfType(RkgTypeBSplineSurface));
    return out;
}

RkgAxis2Placement Frame(const Point3& origin) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(origin, Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    return frame;
}

// The face found is kept together with a counted reference to it, so a copy returned by value
// keeps it alive. The starting result 99 matches none of the expected codes 1 to 5, and Type()
// gives 0 when there is no face.
struct Analysed {
    std::uint32_t result = 99;
    RkXKFace* face = nullptr;
    RkgCountedPtr<RkXKFace> hold;
    std::uint32_t Type() const { return face != nullptr ? face->GetType() : 0; }
};

Analysed Analyse(const SurfaceRef& bspline, bool uv) {
    Quad q = QuadOn(bspline, bspline->GetDomain(), uv);
    Analysed a;
    a.result = AnalyseIsoParametricFace(nullptr, q.face, a.face);
    if (a.face != nullptr) {
        // The reference is taken while q still exists; q goes away at the return, and a.face must
        // stay usable after it.
        a.hold = a.face;
    }
    return a;
}

class XKIsoParametricAnalysis : public XKStateGuard {
protected:
    void SetUp() override {
        // The guard's own SetUp runs first, so the tolerance set next is the one the test sees.
        XKStateGuard::SetUp();
        SetXKToleranceState(kTolerance);
    }
};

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
    // The sphere row names the same type in both columns: a sphere is expected as the analytic
    // kind with or without UV lines, while the other four shapes change kind.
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
        // The result code must be the same in both passes, since it names the shape; only the face
        // type depends on the UV lines. Five rows give ten analyses.
        for (bool uv : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (uv ? ", iso sides" : ", no UV curves"));
            Analysed a = Analyse(c.bspline, uv);
            EXPECT_EQ(a.result, c.result);
            EXPECT_EQ(a.Type(), uv ? c.isoType : c.anaType);
        }
    }
}

}  // namespace
