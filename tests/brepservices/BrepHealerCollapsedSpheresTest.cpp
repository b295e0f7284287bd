// Tori collapsed onto their axis replaced by spheres: in place with the UV
// curves kept when the face stays within the latitudes, on a tilted frame
// without UV curves otherwise.

#include <gtest/gtest.h>

#include <cmath>

#include "HealerInvariant.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/AnalyticFaceBuilders.h"

namespace {

using namespace palvex::test;

constexpr double kDegree = 3.141592653589793 / 180.0;
const Point3 kCentre(1, -2, 0.5);

// Takes the latitudes in radians and divides by kDegree for the face's box, which is in degrees:
// 1.5 becomes 85.9, short of the pole at 90, and 1.6 becomes 91.7, past it. The longitudes are
// fixed at 10 to 120.
AnalyticFace CollapsedTorus(double major, double minor, double vFrom, double vTo) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(kCentre, Point3(0.6, 0.8, 0), Point3(0, 0, 1), 1), 0);
    SurfacePtr surface;
    // Built with a major radius of 1.0 first, so that the zero and negative radii under test enter
    // only through SetRadii.
    EXPECT_EQ(MakeTorus(frame, 1.0, minor, surface), 0);
    EXPECT_EQ(static_cast<RkgTorus&>(*surface.GetPointer()).SetRadii(major, minor), 0);
    AnalyticFace built = FaceOnBox(surface, Box2(Point2(10, vFrom / kDegree), Point2(120, vTo / kDegree)));
    // The major radius is measured against this tolerance to decide whether the torus counts as
    // collapsed.
    built.context->SetTolerance(0.001);
    return built;
}

TEST(BrepHealerCollapsedTori, WithinTheLatitudesTheSphereTakesTheTorusFrameAndKeepsTheUVCurves) {
    AnalyticFace built = CollapsedTorus(0.0, 2.0, -1.5, 1.5);
    const HealerInvariant invariant(*built.data);
    // Guards the last check: an image without curve points would leave the edges uncompared.
    ASSERT_GT(invariant.CurvePointCount(), 0u);
    EXPECT_EQ(RkBrepHealer::ReplaceCollapsedToriBySpheres(*built.data), 0);
    const RkgSurface& sphere = *built.face->Surface();
    ASSERT_TRUE(sphere.IsOfType(RkgTypeSphere));
    // Compared exactly, as the torus's minor radius has to arrive unchanged.
    EXPECT_EQ(static_cast<const RkgSphere&>(sphere).GetRadius(), 2.0);
    for (const CoEdgePtr& coedge : built.coedges) {
        EXPECT_FALSE(coedge->CurveUV().IsNull());
    }
    // The surface spans the torus's u range and the latitudes; the face
    // keeps its part of it.
    const Box2 domain = sphere.GetDomain();
    EXPECT_EQ(built.face->StoredUVDomain().min.x, 10.0);
    EXPECT_NEAR(domain.min.x, 0.0, 1e-9);
    EXPECT_NEAR(domain.max.x, 360.0, 1e-9);
    EXPECT_NEAR(domain.min.y, -90.0, 1e-9);
    EXPECT_NEAR(domain.max.y, 90.0, 1e-9);
    EXPECT_TRUE(invariant.Holds(*built.data));
}

TEST(BrepHealerCollapsedTori, ReachingAPoleTheSphereIsTiltedAndTheUVCurvesGo) {
    // The box runs from -57.3 to 91.7 degrees, so on the torus's own frame the sphere's pole would
    // fall inside the face.
    AnalyticFace built = CollapsedTorus(0.0, 2.0, -1.0, 1.6);
    EXPECT_EQ(RkBrepHealer::ReplaceCollapsedToriBySpheres(*built.data), 0);
    const RkgSurface& sphere = *built.face->Surface();
    ASSERT_TRUE(sphere.IsOfType(RkgTypeSphere));
    const RkgAxis2Placement* frame = sphere.GetPlacement();
    ASSERT_NE(frame, nullptr);
    EXPECT_LT(Point3Distance(frame->GetOrigin(), kCentre), 1e-12);
    // The absolute value makes a merely reversed axis fail as well; below 0.999 the tilt is more
    // than about 2.5 degrees.
    EXPECT_LT(std::fabs(frame->GetZDirection().z), 0.999);  // not the torus's axis
    const double tolerance = 5e-9;
    for (const CoEdgePtr& coedge : built.coedges) {
        EXPECT_TRUE(coedge->CurveUV().IsNull());
        // The edge curves made from the old UV curves lie on the sphere.
        const RkgCurve* curve = coedge->Edge()->Curve().GetPointer();
        // With the UV curves gone, the edge curves alone hold the face's boundary, so they have to
        // be made before the UV curves are dropped.
        ASSERT_NE(curve, nullptr);
        const Interval range = curve->GetInterval();
        for (int i = 0; i <= 4; ++i) {
            Point3 p;
            ASSERT_EQ(curve->Evaluate(range.min + (range.max - range.min) * i / 4, 0, &tolerance, 1, &p), 0);
            EXPECT_NEAR(Point3Distance(p, kCentre), 2.0, 0.001);  // made within the context tolerance
        }
    }
}

TEST(BrepHealerCollapsedTori, OnlyMajorRadiiWithinTheContextTolerance) {
    // The limit is inclusive and applies to the absolute value: 0.001 and -0.001 are replaced,
    // 0.0011 is not.
    const struct {
        double major;
        bool replaced;
    } rows[] = {{0.001, true}, {-0.001, true}, {0.0011, false}, {0.5, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.major);
        AnalyticFace built = CollapsedTorus(row.major, 2.0, -1.0, 1.0);
        // At equal angles a torus point lies |major| away from the sphere, here 0.001, so the
        // check below allows twice that; a torus left alone must hold to 1e-9.
        const HealerInvariant invariant(*built.data);
        EXPECT_EQ(RkBrepHealer::ReplaceCollapsedToriBySpheres(*built.data), 0);
        EXPECT_EQ(built.face->Surface()->IsOfType(RkgTypeSphere), row.replaced);
        // A sphere stands in for a torus within the tolerance.
        EXPECT_TRUE(invariant.Holds(*built.data, row.replaced ? 2.0 * 0.001 : 1e-9));
    }
}

TEST(BrepHealerCollapsedTori, RefusedWithoutOrWithASharedContext) {
    AnalyticFace built = CollapsedTorus(0.0, 2.0, -1.0, 1.0);
    // A second body on the same context makes it shared, and it lives to the end of the test, so
    // the context is still shared when the healer runs.
    const BrepPtr other = Brep(built.context, {Face(Plane().GetPointer())});
    EXPECT_EQ(RkBrepHealer::ReplaceCollapsedToriBySpheres(*built.data), -1);
    EXPECT_TRUE(built.face->Surface()->IsOfType(RkgTypeTorus));
    RkBrepData orphan;
    EXPECT_EQ(RkBrepHealer::ReplaceCollapsedToriBySpheres(orphan), 200);
}

}  // namespace
