// Refined UV domains of faces with 3D curves only on offset, blend and
// revolution surfaces, directly and through the face's own computation.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/uvtools/RkFaceUVDomainRoutines.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "support/UVToolsBuilders.h"

namespace palvex::test {
namespace {

using FaceUVDomains = rkeval::KitSession;

SurfacePtr OffsetOf(const SurfacePtr& basis, double distance) {
    SurfacePtr out;
    EXPECT_EQ(MakeOffsetSurface(basis.GetPointer(), distance, out), 0);
    return out;
}

TEST_F(FaceUVDomains, OffsetFacesTakeTheBoxOfTheirUVCurves) {
    // The basis net spans [0, 200]^2; its (u, v) is (x, y) / 200. A square
    // of side s at (50, 60) on the offset z = 2.
    const struct {
        const char* name;
        std::uint32_t nu, nv;
        double side;
        std::int32_t result;
    } cases[] = {
        {"small face", 2, 2, 1.0, 7},
        {"large face", 2, 2, 10.0, 0},
        {"large face on a net of 201 x 200", 201, 200, 10.0, 7},
        {"large face on a net of exactly 40000", 200, 200, 10.0, 0},
    };
    for (const auto& c : cases) {
        const SurfacePtr offset = OffsetOf(FlatNet(c.nu, c.nv, 200.0), 2.0);
        FaceFixture fixture = SquareOver3d(offset, 50, 60, 50 + c.side, 60 + c.side, 2.0);
        Box2 out;
        ASSERT_EQ(ComputeOffsetSurfaceFaceUVDomain(*fixture.context, *fixture.face, out), c.result) << c.name;
        if (c.result == 7) {
            // The square's parameters widened by 1 % of their extent.
            const double extent = c.side / 200.0;
            EXPECT_NEAR(out.min.x, 50.0 / 200.0 - 0.01 * extent, 1e-6) << c.name;
            EXPECT_NEAR(out.max.x, (50.0 + c.side) / 200.0 + 0.01 * extent, 1e-6) << c.name;
            EXPECT_NEAR(out.min.y, 60.0 / 200.0 - 0.01 * extent, 1e-6) << c.name;
            EXPECT_NEAR(out.max.y, (60.0 + c.side) / 200.0 + 0.01 * extent, 1e-6) << c.name;
        }
    }
}

TEST_F(FaceUVDomains, OffsetGainsNothingOrRefuses) {
    const SurfacePtr offset = OffsetOf(FlatNet(2, 2, 200.0), 2.0);
    FaceFixture fixture = SquareOver3d(offset, 50, 60, 51, 61, 2.0);
    Box2 refined;
    ASSERT_EQ(ComputeOffsetSurfaceFaceUVDomain(*fixture.context, *fixture.face, refined), 7);
    // The refined box as the face's domain already: clipped to it, nothing
    // is gained.
    ASSERT_EQ(fixture.face->SetUVDomain(refined), 0);
    Box2 out;
    EXPECT_EQ(ComputeOffsetSurfaceFaceUVDomain(*fixture.context, *fixture.face, out), 0);
    // A face domain the curves leave.
    ASSERT_EQ(fixture.face->SetUVDomain(Box2(Point2(0, 0), Point2(0.1, 0.1))), 0);
    EXPECT_EQ(ComputeOffsetSurfaceFaceUVDomain(*fixture.context, *fixture.face, out), -1);
    // An offset of a plane has no B-spline basis; a plane is no offset.
    FaceFixture onPlane = SquareOver3d(OffsetOf(Plane(), 2.0), 50, 60, 51, 61, 2.0);
    EXPECT_EQ(ComputeOffsetSurfaceFaceUVDomain(*onPlane.context, *onPlane.face, out), -1);
    FaceFixture plain = SquareOver3d(Plane(), 50, 60, 51, 61, 0.0);
    EXPECT_EQ(ComputeOffsetSurfaceFaceUVDomain(*plain.context, *plain.face, out), 200);
}

TEST_F(FaceUVDomains, BlendFacesReachingPastTheWallWidenTheBlend) {
    const SurfacePtr blend = CornerBlend();
    const Box2 before = blend->GetDomain();
    ASSERT_EQ(before.max.y, 1.0);
    // Another face's UV curves on the same blend, sampled before.
    const FacePtr neighbour = UVRectangleFace(blend, Box2(Point2(0.5, 0.2), Point2(1.5, 0.8)));
    std::vector<Point3> images;
    for (const CoEdgePtr& coedge : CoEdgesOf(neighbour)) {
        const RkgCurve& uv = *coedge->CurveUV();
        for (int k = 0; k <= 8; ++k) {
            Point3 p;
            EXPECT_EQ(uv.EvaluatePoint(uv.GetInterval().min + k * (uv.GetInterval().max - uv.GetInterval().min) / 8,
                                       nullptr, 0, p),
                      0);
            Point3 image;
            EXPECT_EQ(blend->EvaluatePoint(Point2(p.x, p.y), image), 0);
            images.push_back(image);
        }
    }

    FaceFixture fixture = CornerBlendFace(blend, 1.0, 3.0, 1.2);
    Box2 out;
    ASSERT_EQ(ComputeBlendSurfaceFaceUVDomain(*fixture.context, *fixture.face, out), 7);
    EXPECT_NEAR(out.max.y, 1.2, 1e-6);
    EXPECT_NEAR(out.min.y, 0.0, 1e-12);
    // No spine-curve edges: the u range stays the blend's.
    EXPECT_EQ(out.min.x, before.min.x);
    EXPECT_EQ(out.max.x, before.max.x);
    const Box2 after = blend->GetDomain();
    EXPECT_NEAR(after.max.y, out.max.y + 0.1 * (out.max.y - out.min.y), 1e-12);
    EXPECT_EQ(after.min.y, before.min.y);
    // The widened part is the arc continued.
    Point3 past;
    ASSERT_EQ(blend->Evaluate(Point2(2.0, 1.2), 0, nullptr, 0, &past), 0);
    EXPECT_LT(Point3Distance(past, CornerBlendPoint(2.0, 1.2)), 1e-9);

    std::size_t k = 0;
    for (const CoEdgePtr& coedge : CoEdgesOf(neighbour)) {
        const RkgCurve& uv = *coedge->CurveUV();
        for (int j = 0; j <= 8; ++j) {
            Point3 p, image;
            ASSERT_EQ(uv.EvaluatePoint(uv.GetInterval().min + j * (uv.GetInterval().max - uv.GetInterval().min) / 8,
                                       nullptr, 0, p),
                      0);
            ASSERT_EQ(blend->EvaluatePoint(Point2(p.x, p.y), image), 0);
            EXPECT_EQ(Point3Distance(image, images[k++]), 0.0);
        }
    }

    // Faces within the widened domain leave it as it is, however often
    // they are asked.
    for (const double v1 : {0.6, 1.2, 1.2}) {
        FaceFixture again = CornerBlendFace(blend, 1.0, 3.0, v1);
        ASSERT_EQ(ComputeBlendSurfaceFaceUVDomain(*again.context, *again.face, out), 7) << v1;
        EXPECT_EQ(blend->GetDomain().max.y, after.max.y) << v1;
        EXPECT_EQ(out.max.y, after.max.y) << v1;
    }
}

TEST_F(FaceUVDomains, BlendUVCurvesNarrowTheURange) {
    const SurfacePtr blend = CornerBlend();
    FaceFixture fixture = FaceOn(blend, {UVPolygon({Point2(1.5, 0.2), Point2(2.5, 0.2), Point2(2.5, 0.7)})});
    Box2 out;
    ASSERT_EQ(ComputeBlendSurfaceFaceUVDomain(*fixture.context, *fixture.face, out), 7);
    EXPECT_EQ(out.min.x, 1.5);
    EXPECT_EQ(out.max.x, 2.5);
    // The v range keeps the blend's, the UV points inside it.
    EXPECT_EQ(out.min.y, 0.0);
    EXPECT_EQ(out.max.y, 1.0);
    FaceFixture plain = SquareOver3d(Plane(), 0, 0, 1, 1, 0.0);
    EXPECT_EQ(ComputeBlendSurfaceFaceUVDomain(*plain.context, *plain.face, out), 200);
}

TEST_F(FaceUVDomains, BlendSpineEdgesNarrowTheURangeWithAMargin) {
    // On a blend 40 long, a face over u in [10, 12] whose long sides are
    // spine curves (floor line and the line at v 0.6) and whose short sides
    // have UV curves only.
    const SurfacePtr blend = CornerBlend(40.0);
    const auto coedge = [](const CurvePtr& curve3d, const CurvePtr& uv) {
        return CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), uv ? 1 : 2,
                                      curve3d ? EdgeWithVertices(curve3d) : EdgePtr(new RkEdge(nullptr, Interval()))));
    };
    const CurvePtr floorLine = StraightSpine(CornerBlendPoint(10, 0), CornerBlendPoint(12, 0));
    const CurvePtr topLine = StraightSpine(CornerBlendPoint(12, 0.6), CornerBlendPoint(10, 0.6));
    FaceFixture fixture =
        FaceOn(blend, {Loop({coedge(floorLine, CurvePtr()), coedge(CurvePtr(), UVSegment(12, 0, 12, 0.6)),
                             coedge(topLine, CurvePtr()), coedge(CurvePtr(), UVSegment(10, 0.6, 10, 0))},
                            1)});
    Box2 out;
    ASSERT_EQ(ComputeBlendSurfaceFaceUVDomain(*fixture.context, *fixture.face, out), 7);
    // Each spine edge's midpoint (u 11, on the blend) widened by the blend's
    // defining value and 0.7 of its box diagonal (2).
    const double margin = std::fabs(blend->GetDefiningValue(0)) + 0.7 * 2.0;
    EXPECT_NEAR(out.min.x, 11.0 - margin, 1e-6);
    EXPECT_NEAR(out.max.x, 11.0 + margin, 1e-6);
    EXPECT_EQ(out.min.y, 0.0);
    EXPECT_EQ(out.max.y, 1.0);
    // A 3D-only edge that is no spine curve abandons the narrowing.
    FaceFixture arcs = CornerBlendFace(blend, 10.0, 12.0, 0.6);
    ASSERT_EQ(ComputeBlendSurfaceFaceUVDomain(*arcs.context, *arcs.face, out), 7);
    EXPECT_EQ(out.min.x, 0.0);
    EXPECT_EQ(out.max.x, 40.0);
}

TEST_F(FaceUVDomains, ExtendUVDomainToPointNeedsARealStepPastTheBoundary) {
    SurfacePtr probe = CornerBlend();
    ASSERT_EQ(probe->SetDomain(Box2(Point2(0, -1), Point2(4, 2))), 0);
    const struct {
        const char* name;
        Point3 point;
        double tolerance;
        double vmin, vmax;
    } cases[] = {
        {"inside", CornerBlendPoint(2, 0.5), 1e-3, 0.0, 1.0},
        {"past the wall", CornerBlendPoint(2, 1.3), 1e-3, 0.0, 1.3},
        {"below the floor", CornerBlendPoint(2, -0.2), 1e-3, -0.2, 1.0},
        {"past the wall within the tolerance", CornerBlendPoint(2, 1.001), 0.1, 0.0, 1.0},
    };
    for (const auto& c : cases) {
        Box2 domain(Point2(0, 0), Point2(4, 1));
        ExtendUVDomainToPoint(*probe, c.point, c.tolerance, domain);
        EXPECT_NEAR(domain.min.y, c.vmin, 1e-6) << c.name;
        EXPECT_NEAR(domain.max.y, c.vmax, 1e-6) << c.name;
        EXPECT_EQ(domain.min.x, 0.0) << c.name;
        EXPECT_EQ(domain.max.x, 4.0) << c.name;
    }
}

TEST_F(FaceUVDomains, RevolutionFacesFarFromTheAxisTakeTheirAngles) {
    const struct {
        const char* name;
        double distance;
        double a0, a1;
        std::int32_t result;
    } cases[] = {
        {"999 half-diagonals from the axis", 999.0, 20.0, 25.0, 0},
        {"1000 half-diagonals", 1000.0, 20.0, 25.0, 7},
        {"wider than 30 degrees", 1000.0, 20.0, 55.0, 0},
    };
    for (const auto& c : cases) {
        const SurfacePtr revolution = FarRevolution(c.distance);
        FaceFixture fixture = RevolutionBand(revolution, c.distance, c.a0, c.a1);
        Box2 out;
        ASSERT_EQ(ComputeRevolutionSurfaceFaceUVDomain(*fixture.context, *fixture.face, out), c.result) << c.name;
        if (c.result == 7) {
            EXPECT_LE(out.min.x, c.a0 + 1e-9) << c.name;
            EXPECT_GE(out.max.x, c.a1 - 1e-9) << c.name;
            EXPECT_GT(out.min.x, c.a0 - 0.5) << c.name;
            EXPECT_LT(out.max.x, c.a1 + 0.5) << c.name;
            const Box2 domain = revolution->GetDomain();
            EXPECT_EQ(out.min.y, domain.min.y);
            EXPECT_EQ(out.max.y, domain.max.y);
        }
    }
}

// The band's 3D curves with a coedge carrying only a UV curve (its u spans
// 30 to 34 degrees) or a coedge with no curve at all: the UV curve widens
// the angular range to its own u, the bare coedge is refused.
TEST_F(FaceUVDomains, RevolutionUVOnlyCoEdgesWidenTheRangeAndBareOnesAreRefused) {
    const double distance = 1000.0;
    const auto rim = [distance](double angle, double z) {
        const double a = angle * std::numbers::pi / 180.0;
        return Point3(distance * std::cos(a), distance * std::sin(a), z);
    };
    const auto band = [&](const CoEdgeCurves& extra) {
        return FaceOn(FarRevolution(distance),
                      {LoopOf({{CurvePtr(), ArcAt(distance, -1, 20, 30)},
                               {CurvePtr(), Segment(rim(30, -1), rim(30, 1), 3)},
                               {CurvePtr(), ArcAt(distance, 1, 20, 30)},
                               {CurvePtr(), Segment(rim(20, 1), rim(20, -1), 3)},
                               extra})});
    };
    FaceFixture widened = band({UVSegment(30, 0.2, 34, 0.4), CurvePtr()});
    Box2 out;
    ASSERT_EQ(ComputeRevolutionSurfaceFaceUVDomain(*widened.context, *widened.face, out), 7);
    EXPECT_LE(out.min.x, 20.0 + 1e-9);
    EXPECT_GT(out.min.x, 19.5);
    EXPECT_GE(out.max.x, 34.0 - 1e-9);
    EXPECT_LT(out.max.x, 34.5);

    FaceFixture bare = band({CurvePtr(), CurvePtr()});
    EXPECT_EQ(ComputeRevolutionSurfaceFaceUVDomain(*bare.context, *bare.face, out), 200);
}

TEST_F(FaceUVDomains, RevolutionNarrowRangesWidenToOneDegree) {
    const SurfacePtr revolution = FarRevolution(1000.0);
    FaceFixture fixture = RevolutionBand(revolution, 1000.0, 20.0, 20.4);
    Box2 out;
    ASSERT_EQ(ComputeRevolutionSurfaceFaceUVDomain(*fixture.context, *fixture.face, out), 7);
    EXPECT_NEAR(out.max.x - out.min.x, 1.0, 1e-12);
    EXPECT_NEAR(0.5 * (out.min.x + out.max.x), 20.2, 1e-3);

    // Swapped: the first parameter keeps the profile's range, the angle
    // goes to the second.
    const SurfacePtr swapped = FarRevolution(1000.0);
    ASSERT_EQ(swapped->SwapUV(), 0);
    FaceFixture onSwapped = RevolutionBand(swapped, 1000.0, 20.0, 20.4);
    Box2 swappedOut;
    ASSERT_EQ(ComputeRevolutionSurfaceFaceUVDomain(*onSwapped.context, *onSwapped.face, swappedOut), 7);
    const Box2 domain = swapped->GetDomain();
    EXPECT_EQ(swappedOut.min.x, domain.min.x);
    EXPECT_EQ(swappedOut.max.x, domain.max.x);
    EXPECT_NEAR(swappedOut.min.y, out.min.x, 1e-9);
    EXPECT_NEAR(swappedOut.max.y, out.max.x, 1e-9);

    FaceFixture plain = SquareOver3d(Plane(), 0, 0, 1, 1, 0.0);
    EXPECT_EQ(ComputeRevolutionSurfaceFaceUVDomain(*plain.context, *plain.face, out), 200);
}

TEST_F(FaceUVDomains, FaceDomainsTakeTheRefinedBoxes) {
    const SurfacePtr offset = OffsetOf(FlatNet(2, 2, 200.0), 2.0);
    const SurfacePtr blend = CornerBlend();
    struct Case {
        const char* name;
        FaceFixture fixture;
    };
    std::vector<Case> cases;
    cases.push_back({"offset", SquareOver3d(offset, 50, 60, 51, 61, 2.0)});
    cases.push_back({"blend", CornerBlendFace(blend, 1.0, 3.0, 1.2)});
    cases.push_back({"thin torus", TorusBand(TorusOf(10, 0.5), 10, 0.5, 20, 30)});
    for (Case& c : cases) {
        Box2 domain;
        ASSERT_EQ(c.fixture.face->ComputeUVDomain(*c.fixture.context, false, domain), 0) << c.name;
        const Box2 own = c.fixture.face->Surface()->GetDomain();
        // Strictly inside the surface's domain in at least one direction.
        EXPECT_TRUE(Box2Contains(own, domain, false)) << c.name;
        EXPECT_FALSE(Box2Contains(domain, own, false)) << c.name;
    }
}

}  // namespace
}  // namespace palvex::test
