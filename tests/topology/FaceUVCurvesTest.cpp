// UV curves and 3D curves of a face made to agree.

#include <gtest/gtest.h>

#include <cmath>

#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "support/FaceServiceBuilders.h"

namespace palvex::test {
namespace {

constexpr std::uint8_t kSeamRepair = 0x02;

Point3 CylinderPoint(double degrees, double z) {
    const double angle = degrees * std::acos(-1.0) / 180.0;
    return Point3(std::cos(angle), std::sin(angle), z);
}

void ExpectNear(const Point3& a, const Point3& b, double tolerance = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectCurveEnds(const RkgCurve& curve, const Point3& start, const Point3& end) {
    Point3 first, last;
    ASSERT_EQ(curve.GetEndPoints(first, last), 0);
    ExpectNear(first, start);
    ExpectNear(last, end);
}

TEST(FaceUVCurvesTest, PlaneFaceNeedsNoRepairAndGetsItsMissingCurves) {
    FaceFixture square = PlanarSquare(0, 2, true, false);
    square.coedges[1]->SetOrientationWithLoop(0);
    const RkgCurve* uvBefore = square.coedges[0]->CurveUV().GetPointer();
    EXPECT_EQ(square.face->RepairPeriodicUVCurves(*square.context), 0);
    EXPECT_EQ(square.coedges[0]->CurveUV().GetPointer(), uvBefore);
    EXPECT_FALSE(square.face->HasSomeCurve3d());

    ASSERT_EQ(square.face->ComputeUVCurves(*square.context), 0);
    EXPECT_TRUE(square.face->HasCurves3d());
    EXPECT_TRUE(square.face->HasUVCurves());
    ExpectCurveEnds(*square.coedges[0]->Curve3d(), Point3(0, 0, 0), Point3(2, 0, 0));
    // The coedge runs against its UV curve: its edge's curve is reversed.
    ExpectCurveEnds(*square.coedges[1]->Curve3d(), Point3(2, 2, 0), Point3(2, 0, 0));

    // A coedge with neither curve stops it.
    FaceFixture bare = PlanarSquare(0, 2, false, false);
    EXPECT_EQ(bare.face->ComputeUVCurves(*bare.context), 200);
}

TEST(FaceUVCurvesTest, CurveBeyondThePeriodBecomesTheEdgesShiftedCurve) {
    for (const std::uint8_t orientation : {1, 0}) {
        SCOPED_TRACE(orientation);
        const SurfacePtr cylinder = UnitCylinder();
        const double period = cylinder->GetDomain().max.x - cylinder->GetDomain().min.x;
        // One period to the right of [30, 60] at height 1; a second curve inside.
        FaceFixture face = FaceOn(cylinder, {LoopOf({{UVSegment(30 + period, 1, 60 + period, 1), CurvePtr()},
                                                     {UVSegment(60, 1, 30, 1), CurvePtr()}})},
                                  kSeamRepair);
        const RkgCountedPtr<RkCoEdge> shifted = face.face->Loops().data[0]->CoEdges().data[0];
        const RkgCountedPtr<RkCoEdge> inside = face.face->Loops().data[0]->CoEdges().data[1];
        shifted->SetOrientationWithLoop(orientation);
        const RkgCurve* insideUV = inside->CurveUV().GetPointer();
        ASSERT_EQ(face.face->RepairPeriodicUVCurves(*face.context), 0);
        EXPECT_TRUE(shifted->CurveUV().IsNull());
        ASSERT_FALSE(shifted->Curve3d().IsNull());
        const Point3 a = CylinderPoint(30, 1), b = CylinderPoint(60, 1);
        ExpectCurveEnds(*shifted->Curve3d(), orientation == 1 ? a : b, orientation == 1 ? b : a);
        EXPECT_EQ(inside->CurveUV().GetPointer(), insideUV);
        EXPECT_TRUE(inside->Curve3d().IsNull());
    }
}

// A plane claiming a period in u over a domain of no width.
class ZeroPeriodPlane : public RkgPlane {
public:
    void GetDomain(Box2& out) const override { out = Box2(Point2(0, 0), Point2(0, 1)); }
    bool IsPeriodic(std::uint8_t direction) const override { return direction == 1; }
};

TEST(FaceUVCurvesTest, CurveAcrossTheSeamIsBuiltPieceByPiece) {
    const SurfacePtr cylinder = UnitCylinder();
    const CurvePtr across = UVSegment(340, 0.5, 380, 0.5);
    RkgCountedPtr<RkgCurve> out;
    ASSERT_EQ(ComputeSpaceCurveAcrossSeams(*cylinder, true, false, *across, 1e-6, out), 0);
    ASSERT_FALSE(out.IsNull());
    ExpectCurveEnds(*out, CylinderPoint(340, 0.5), CylinderPoint(20, 0.5));
    Point3 middle;
    const Interval range = out->GetInterval();
    ASSERT_EQ(out->EvaluatePoint(0.5 * (range.min + range.max), nullptr, 0, middle), 0);
    ExpectNear(middle, Point3(1, 0, 0.5), 1e-5);

    // Inside the domain nothing needs rebuilding.
    ASSERT_EQ(ComputeSpaceCurveAcrossSeams(*cylinder, true, false, *UVSegment(10, 0, 50, 1), 1e-6, out), 0);
    EXPECT_TRUE(out.IsNull());

    // A periodic direction without a period to step by is refused.
    const SurfacePtr flat(new ZeroPeriodPlane);
    EXPECT_EQ(ComputeSpaceCurveAcrossSeams(*flat, true, false, *UVSegment(0, 0, 1, 1), 1e-6, out), -1);
    EXPECT_TRUE(out.IsNull());
}

// A band piece of the cylinder whose second coedge runs along the seam at
// the domain's end; the first coedge ends where the seam starts, or on the
// far side of the domain.
FaceFixture SeamPiece(double firstEnd) {
    const SurfacePtr cylinder = UnitCylinder();
    const double end = cylinder->GetDomain().max.x;
    const CurvePtr seam = Segment(Point3(1, 0, 0), Point3(1, 0, 2), 3);
    return FaceOn(cylinder, {LoopOf({{UVSegment(300, 0, firstEnd, 0), CurvePtr()},
                                     {UVSegment(end, 0, end, 2), seam},
                                     {UVSegment(end, 2, 300, 2), CurvePtr()},
                                     {UVSegment(300, 2, 300, 0), CurvePtr()}})},
                  kSeamRepair);
}

TEST(FaceUVCurvesTest, SeamStripCurveKeptUnlessItJumpsFromItsNeighbours) {
    struct Case {
        double firstEnd;
        bool kept;
    };
    for (const Case& c : {Case{360, true}, Case{0, false}}) {
        SCOPED_TRACE(c.firstEnd);
        FaceFixture piece = SeamPiece(c.firstEnd);
        const RkgCountedPtr<RkCoEdge> seam = piece.face->Loops().data[0]->CoEdges().data[1];
        ASSERT_EQ(piece.face->RepairPeriodicUVCurves(*piece.context), 0);
        EXPECT_EQ(!seam->CurveUV().IsNull(), c.kept);
        EXPECT_FALSE(seam->Curve3d().IsNull());
    }
}

TEST(FaceUVCurvesTest, SeamCoedgeStartingTheSecondLoopComparesWithinItsLoop) {
    const SurfacePtr cylinder = UnitCylinder();
    const double end = cylinder->GetDomain().max.x;
    const CurvePtr seam = Segment(Point3(1, 0, 0), Point3(1, 0, 2), 3);
    // Loop 1 ends far from the seam; loop 2 starts on it and closes on it.
    FaceFixture face =
        FaceOn(cylinder, {UVPolygon({Point2(100, 0), Point2(200, 0), Point2(200, 1), Point2(100, 1)}),
                          LoopOf({{UVSegment(end, 0, end, 2), seam},
                                  {UVSegment(end, 2, 300, 2), CurvePtr()},
                                  {UVSegment(300, 2, 300, 0), CurvePtr()},
                                  {UVSegment(300, 0, end, 0), CurvePtr()}})},
               kSeamRepair);
    const RkgCountedPtr<RkCoEdge> first = face.face->Loops().data[1]->CoEdges().data[0];
    ASSERT_EQ(face.face->RepairPeriodicUVCurves(*face.context), 0);
    EXPECT_FALSE(first->CurveUV().IsNull());
}

TEST(FaceUVCurvesTest, ComputeUVCurvesRepairsFirstWhenTheContextAsks) {
    const SurfacePtr cylinder = UnitCylinder();
    const double period = cylinder->GetDomain().max.x - cylinder->GetDomain().min.x;
    for (const std::uint8_t behaviour : {kSeamRepair, std::uint8_t{0}}) {
        SCOPED_TRACE(behaviour);
        FaceFixture face =
            FaceOn(cylinder, {LoopOf({{UVSegment(30 + period, 1, 60 + period, 1), CurvePtr()}})}, behaviour);
        const RkgCountedPtr<RkCoEdge> coedge = face.face->Loops().data[0]->CoEdges().data[0];
        ASSERT_EQ(face.face->ComputeUVCurves(*face.context), 0);
        ASSERT_FALSE(coedge->Curve3d().IsNull());
        // Repaired: the curve lies on the domain's turn, the UV curve gone.
        // Not repaired: the UV curve kept, its image the same circle arc.
        EXPECT_EQ(coedge->CurveUV().IsNull(), behaviour != 0);
        ExpectCurveEnds(*coedge->Curve3d(), CylinderPoint(30, 1), CylinderPoint(60, 1));
    }
}

}  // namespace
}  // namespace palvex::test
