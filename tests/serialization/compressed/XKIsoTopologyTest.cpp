// The topology an iso-coded face is given during the conversion: what it
// appends to the coded-edge list, where its vertices land, and the curves
// of the sides the reader rebuilds.

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "serialization/compressed/XKUVFaces.h"
#include "base/util/RkMapPtrToPtr.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgProceduralCurve.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/conversion/RkXKConversion.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "support/TopologyBuilders.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

namespace {

using xktest::OnGrid;
using xktest::Quad;

Point3 PointOf(const RkgCountedPtr<RkVertex>& v) {
    Point3 p;
    v->Point(p);
    return p;
}

// A quad on the plane z = 0 whose coedges carry the UV lines between their
// corners (the plane's parameters are its x and y).
Quad PlaneQuad() {
    Quad quad = xktest::QuadOn(xktest::FlatPatch(), Box2(Point2(0, 0), Point2(1, 1)), true);
    quad.face->SetSurface(palvex::test::Plane());
    for (int k = 0; k < 4; ++k) {
        const Point3 a = PointOf(quad.corners[k]);
        const Point3 b = PointOf(quad.corners[(k + 1) % 4]);
        quad.coedges[k]->SetCurveUVAndOrientation(
            xktest::UVLine(Point2(a.x, a.y), Point2(b.x, b.y)).GetPointer(), 1);
    }
    return quad;
}

class XKIsoTopology : public xktest::XKStateGuard {
protected:
    void TearDown() override {
        DeleteRegisteredXKObjects();
        XKStateGuard::TearDown();
    }

    // Chooses the face's kind and, for an iso kind, rewrites its topology
    // as the conversion's iso pass does. The face's compressed face, or
    // null when none is iso.
    RkXKFace* Rewrite(Quad& quad, std::int32_t& status) {
        shell = RkgCountedPtr<RkShell>(new RkShell(0));
        EXPECT_EQ(shell->AddFace(quad.face, 1), 0);
        body = palvex::test::Brep(context, {palvex::test::Connex({shell})});
        writer = std::make_unique<RkXKBrepDataWriter>(&xk, body.GetPointer());
        EXPECT_EQ(ChooseXKFaceKind(writer.get(), &quad.face), 0);
        auto* chosen = dynamic_cast<RkXKFace*>(GetXKAttachment(quad.face.GetPointer()));
        if (chosen == nullptr || !chosen->IsIsoFace()) {
            return nullptr;
        }
        MapCoEdgesToFaces(*shell, coedgeFaces);
        status = RewriteXKIsoFaceTopology(*writer, &quad.face, 1, *chosen, *shell, coded, coedgeFaces, snapped);
        return chosen;
    }

    RkgCountedPtr<RkTopoContext> context{new RkTopoContext};
    RkgCountedPtr<RkShell> shell;
    RkgCountedPtr<RkBrepData> body;
    RkXKSerialization xk;
    std::unique_ptr<RkXKBrepDataWriter> writer;
    RkgArray<RkgCountedPtr<RkEdge>> coded;
    RkMapPtrToPtr coedgeFaces;
    RkMapPtrToPtr snapped;
};

// The first iso face has no shared side: its four edges go to the list in
// side order, the corner between sides 2 and 3 is the stored grid point,
// the sides lose their UV curves and every vertex is on the grid.
TEST_F(XKIsoTopology, FirstIsoPlaneAppendsItsSidesInOrder) {
    // A grid step that does not divide the corners' coordinates.
    SetXKToleranceState(0.3);
    const double step = *GetXKQuantizationStep();
    Quad quad = PlaneQuad();
    std::int32_t status = -1;
    RkXKFace* iso = Rewrite(quad, status);
    ASSERT_NE(iso, nullptr);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(coded.size, 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(coded.data[k].GetPointer(), quad.coedges[k]->Edge().GetPointer()) << "side " << k;
        EXPECT_TRUE(quad.coedges[k]->CurveUV().IsNull()) << "side " << k;
        EXPECT_FALSE(quad.coedges[k]->Curve3d().IsNull()) << "side " << k;
        EXPECT_DOUBLE_EQ(quad.coedges[k]->Edge()->GetTolerance(), 0.3);
    }
    ASSERT_NE(iso->isoFaceData, nullptr);
    const Point3* corner = iso->isoFaceData->GetCornerPoint();
    ASSERT_NE(corner, nullptr);
    xktest::ExpectPoint(PointOf(quad.corners[3]), *corner, 1e-12);
    for (int k = 0; k < 4; ++k) {
        const Point3 p = PointOf(quad.corners[k]);
        EXPECT_TRUE(OnGrid(p, step)) << k;
        const Point3 q = PointOf(quad.corners[k]);
        EXPECT_LT(std::fabs(q.x - 10.0 * ((k == 1 || k == 2) ? 1 : 0)), step);
    }
    // The rebuilt sides run between their snapped corners.
    for (int k = 2; k < 4; ++k) {
        Point3 start;
        Point3 end;
        ASSERT_EQ(quad.coedges[k]->GetEndPoints3d(start, end), 0);
        xktest::ExpectPoint(start, PointOf(quad.edges[k]->StartVertex()), 1e-9);
        xktest::ExpectPoint(end, PointOf(quad.edges[k]->EndVertex()), 1e-9);
    }
    // The writer's edge count and the list agree for the next iso face.
    EXPECT_EQ(writer->xkEdgeCount, coded.size);
}

// A face that is no iso face is left to the ordinary numbering; a list out
// of step with the writer's edge count refuses the rewrite.
TEST_F(XKIsoTopology, ListOutOfStepIsRefused) {
    SetXKToleranceState(0.01);
    Quad quad = PlaneQuad();
    coded.Append(quad.edges[0]);
    std::int32_t status = 0;
    ASSERT_NE(Rewrite(quad, status), nullptr);
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(quad.coedges[0]->CurveUV().IsNull()) << "refused before any change";
}

// An iso B-spline face: the new sides get the surface's boundary curves,
// straight ones replaced by lines between the corners.
TEST_F(XKIsoTopology, IsoBSplineSidesBetweenTheCorners) {
    SetXKToleranceState(0.001);
    const xktest::SurfaceRef patch = palvex::test::BicubicPatch(0, 0);
    const Box2 domain = patch->GetDomain();
    Quad quad = xktest::QuadOn(patch, domain, true);
    std::int32_t status = -1;
    RkXKFace* iso = Rewrite(quad, status);
    ASSERT_NE(iso, nullptr);
    ASSERT_EQ(iso->GetType(), 1001119u) << "an iso B-spline face";
    ASSERT_EQ(status, 0);
    EXPECT_EQ(coded.size, 4u);
    const auto& bspline = static_cast<const RkXKIsoBSplineSurface&>(*iso);
    // The patch's boundary rows of poles are straight.
    EXPECT_EQ(bspline.sideKinds[0] + bspline.sideKinds[1] + bspline.sideKinds[2] + bspline.sideKinds[3], 0);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const RkgCountedPtr<RkgCurve> curve = quad.coedges[k]->Curve3d();
        ASSERT_FALSE(curve.IsNull());
        if (bspline.sideKinds[k] == 0) {
            EXPECT_EQ(curve->GetType(), static_cast<std::uint32_t>(RkgTypeLine));
        }
        Point3 start;
        Point3 end;
        ASSERT_EQ(quad.coedges[k]->GetEndPoints3d(start, end), 0);
        xktest::ExpectPoint(start, PointOf(quad.edges[k]->StartVertex()), 1e-9);
        xktest::ExpectPoint(end, PointOf(quad.edges[k]->EndVertex()), 1e-9);
    }
    EXPECT_FALSE(quad.face->Surface().GetPointer() == patch.GetPointer()) << "the coded surface replaces it";
}

// A bicubic patch whose v = 1 row of poles meets in one point: the face
// is still an iso B-spline face, on the surface turned so that the pole is
// at its near corner; the side code follows the turn. Its collapsed side is
// no line (a point has no direction), so it is coded as the surface's iso
// curve there, which stays at the point; every side runs between its own
// vertices.
TEST_F(XKIsoTopology, ACollapsedSideIsCodedAsItsIsoCurve) {
    SetXKToleranceState(0.001);
    RkgArray<Point3> net;
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            const double x = b == 3 ? 0.5 : a / 3.0;
            const double lift = a > 0 && a < 3 && b > 0 && b < 3 ? 0.1 * (a + b) : 0.0;
            net.Append(Point3(x, b / 3.0, lift));
        }
    }
    RkgArray<double> knots;
    knots.Append(0.0);
    knots.Append(1.0);
    RkgArray<std::uint32_t> mults;
    mults.Append(4);
    mults.Append(4);
    xktest::SurfaceRef patch;
    ASSERT_EQ(MakeBSplineSurface(net, nullptr, knots, knots, mults, mults, 3, 3, 0, 0, patch), 0);
    Quad quad = xktest::QuadOn(patch, patch->GetDomain(), true);
    const Point3 apex(0.5, 1, 0);
    RkgCountedPtr<RkgCurve> point;
    ASSERT_EQ(MakeDegenerateCurve(apex, 3, point), 0);
    quad.edges[2]->SetCurve(point.GetPointer());
    std::int32_t status = -1;
    RkXKFace* iso = Rewrite(quad, status);
    ASSERT_NE(iso, nullptr);
    ASSERT_EQ(iso->GetType(), 1001119u) << "an iso B-spline face";
    EXPECT_EQ(status, 0);
    const auto& bspline = static_cast<const RkXKIsoBSplineSurface&>(*iso);
    // The pole is turned from the far corner to the near one, both
    // directions reversed: side 0, on the face's vmin, is on the coded
    // surface's vmax (boundary 3), and the boundaries still ascend.
    EXPECT_EQ(bspline.firstBoundaryLowBit + 2 * bspline.firstBoundaryHighBit, 3);
    EXPECT_EQ(bspline.ascendingBoundaries, 1);
    xktest::ExpectPoint(xktest::At(*quad.face->Surface(), Point2(0, 0)), apex, 1e-9);
    EXPECT_EQ(bspline.sideKinds[0], 0);
    EXPECT_EQ(bspline.sideKinds[1], 0);
    EXPECT_EQ(bspline.sideKinds[2], 1) << "the collapsed side";
    EXPECT_EQ(bspline.sideKinds[3], 0);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const RkgCountedPtr<RkgCurve> curve = quad.coedges[k]->Curve3d();
        ASSERT_FALSE(curve.IsNull());
        Point3 start;
        Point3 end;
        ASSERT_EQ(quad.coedges[k]->GetEndPoints3d(start, end), 0);
        xktest::ExpectPoint(start, PointOf(quad.edges[k]->StartVertex()), 1e-9);
        xktest::ExpectPoint(end, PointOf(quad.edges[k]->EndVertex()), 1e-9);
        if (k == 2) {
            xktest::ExpectPoint(start, apex, 1e-9);
            xktest::ExpectPoint(end, apex, 1e-9);
        }
    }
}

// Sides 0 and 1 that do not chain as their bytes say: a side 0 recorded
// against its loop is flipped until it does.
TEST_F(XKIsoTopology, UnchainedSidesFlipAsTheyAreTried) {
    SetXKToleranceState(0.01);
    {
        SCOPED_TRACE("side 0 against its loop: one flip chains it");
        Quad quad = PlaneQuad();
        std::int32_t status = -1;
        quad.coedges[0]->SetOrientationWithLoop(0);
        RkXKFace* iso = Rewrite(quad, status);
        ASSERT_NE(iso, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(quad.coedges[0]->GetOrientationWithLoop(), 1);
        EXPECT_EQ(quad.coedges[1]->GetOrientationWithLoop(), 1);
    }
}

}  // namespace
