// Services of B-rep data over its whole geometry.

#include <gtest/gtest.h>

#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/loops/BuildFaceLoopStripes.h"
#include "support/FaceServiceBuilders.h"
#include "topology/RkShell.h"
#include "topology/swap/RkSwapState.h"
#include "topology/RkVertex.h"

namespace palvex::test {
namespace {

TEST(BrepDataServicesTest, DataWithoutFacesNeedsOnePass) {
    const ContextPtr context(new RkTopoContext);
    context->SetContextParameters(0.001, 0.001, 0.1, 1.0);
    const BrepPtr data = Brep(context, {ConnexPtr(new RkConnex)});
    EXPECT_TRUE(data->HasUVCurves());
    EXPECT_TRUE(data->HasCurves3d());
    EXPECT_FALSE(data->HasSomeUVCurve());
    EXPECT_EQ(data->ComputeOuterLoopIndices(), 0);
}

TEST(BrepDataServicesTest, OuterLoopsOfOneLoopFacesAreSetWithoutTessellating) {
    SolidFixture cube = UnitCube();
    cube.context->SetContextParameters(0.001, 0.001, 0.1, 1.0);
    cube.faces[2]->SetOuterLoopIndex(0);
    EXPECT_EQ(cube.data->ComputeOuterLoopIndices(), 0);
    for (const FacePtr& face : cube.faces) {
        EXPECT_EQ(face->GetOuterLoopIndex(), 0);
    }
    // A face of two loops goes through the stripe tessellator, which finds
    // its outer loop.
    FaceFixture holed = FaceOn(Plane(), {UVPolygon({Point2(0, 0), Point2(4, 0), Point2(4, 4), Point2(0, 4)}),
                                         UVPolygon({Point2(1, 1), Point2(1, 2), Point2(2, 2)})});
    holed.context->SetContextParameters(0.001, 0.001, 0.1, 1.0);
    EXPECT_EQ(holed.data->ComputeOuterLoopIndices(), 0);
    EXPECT_EQ(holed.face->GetOuterLoopIndex(), 0);
    // A tolerance of 0 never stops the chord rule: three passes at most. The
    // face without its surface fails every pass.
    holed.face->SetOuterLoopIndex(-1);
    holed.face->SetSurface(SurfacePtr());
    holed.context->SetTolerance(0.0);
    EXPECT_EQ(holed.data->ComputeOuterLoopIndices(), -1);
    EXPECT_EQ(holed.face->GetOuterLoopIndex(), -1);
}

TEST(BrepDataServicesTest, TheHoledPlaneFacesLoopStripesChooseItsOuterLoop) {
    FaceFixture holed = FaceOn(Plane(), {UVPolygon({Point2(0, 0), Point2(4, 0), Point2(4, 4), Point2(0, 4)}),
                                         UVPolygon({Point2(1, 1), Point2(1, 2), Point2(2, 2)})});
    holed.context->SetContextParameters(0.001, 0.001, 0.1, 1.0);
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    RkGraphicParameters parameters;
    parameters.ChordHeight = 0.01;
    RkgCountedPtr<RkSolidFaceTessData> data;
    ASSERT_EQ(BuildFaceLoopStripes(*holed.face, *holed.context, nullptr, 0, *pool, parameters, data, *holed.data), 0);
    ASSERT_EQ(data->loopStripes.size, 2u);
    EXPECT_EQ(data->outerLoopIndex, 0xFFFF) << "the face has none yet";
    EXPECT_EQ(data->ComputeOuterLoop(), 0);
    EXPECT_EQ(data->outerLoopIndex, 0);
}

TEST(BrepDataServicesTest, ComputeCurves3dFillsOnlyWhatIsMissing) {
    FaceFixture square = PlanarSquare(0, 2, true, false);
    const CurvePtr kept = Segment(Point3(0, 0, 0), Point3(2, 0, 0), 3);
    square.coedges[0]->Edge()->SetCurve(kept.GetPointer());
    square.coedges[2]->SetOrientationWithLoop(0);
    ASSERT_EQ(square.data->ComputeCurves3d(0), 0);
    EXPECT_EQ(square.coedges[0]->Curve3d().GetPointer(), kept.GetPointer());
    EXPECT_TRUE(square.data->HasCurves3d());
    Point3 start, end;
    ASSERT_EQ(square.coedges[2]->Curve3d()->GetEndPoints(start, end), 0);
    // Against its UV curve: the edge's curve runs the other way.
    EXPECT_NEAR(start.x, 0, 1e-9);
    EXPECT_NEAR(end.x, 2, 1e-9);

    // Without the flag a coedge without UV curve stops it; with the flag it
    // is skipped (only coedges whose ring neighbour lacks a UV curve count).
    FaceFixture bare = PlanarSquare(0, 2, false, false);
    EXPECT_EQ(bare.data->ComputeCurves3d(0), 200);
    EXPECT_EQ(bare.data->ComputeCurves3d(1), 0);
    EXPECT_FALSE(bare.data->HasSomeCurve3d());

    // A one-coedge loop without UV curve in a face of several loops is left.
    const EdgePtr lone(new RkEdge(nullptr, Interval()));
    FaceFixture holed = FaceOn(Plane(), {UVPolygon({Point2(0, 0), Point2(4, 0), Point2(4, 4), Point2(0, 4)}),
                                         Loop({CoEdge(lone)}, 1)});
    EXPECT_EQ(holed.data->ComputeCurves3d(0), 0);
    EXPECT_TRUE(holed.face->Loops().data[0]->CoEdges().data[0]->Curve3d());
    EXPECT_TRUE(lone->Curve().IsNull());
}

TEST(BrepDataServicesTest, VerifyTolerancesAcceptsABandAroundTheContexts) {
    struct Case {
        double edgeFactor;
        std::int32_t expected;
    };
    for (const Case& c : {Case{0.0, 0}, Case{1.0, 0}, Case{5.0, 0}, Case{100.0, 6}, Case{0.5, 6}}) {
        SCOPED_TRACE(c.edgeFactor);
        SolidFixture cube = UnitCube();
        const double tolerance = cube.context->GetTolerance();
        cube.edges[3]->SetTolerance(c.edgeFactor * tolerance);
        EXPECT_EQ(cube.data->VerifyTolerances(0), c.expected);
    }
}

TEST(BrepDataServicesTest, ResetSmallTolerancesClearsThoseNotAboveTheContexts) {
    SolidFixture cube = UnitCube();
    const double tolerance = cube.context->GetTolerance();
    const RkgCountedPtr<RkUniqueVertex> vertex(new RkUniqueVertex(Point3(0, 0, 0), 2 * tolerance));
    cube.edges[0]->SetStartVertex(vertex);
    cube.edges[0]->SetTolerance(3 * tolerance);
    cube.faces[0]->SetTolerance(4 * tolerance);
    EXPECT_EQ(cube.data->ResetSmallTolerances(), 0);
    EXPECT_EQ(cube.edges[0]->GetTolerance(), 3 * tolerance);
    EXPECT_EQ(vertex->Tolerance(), 2 * tolerance);

    cube.edges[1]->SetTolerance(tolerance);
    vertex->SetTolerance(tolerance / 2);
    EXPECT_EQ(cube.data->ResetSmallTolerances(), 7);
    EXPECT_EQ(cube.edges[1]->GetTolerance(), 0.0);
    EXPECT_EQ(vertex->Tolerance(), 0.0);
    EXPECT_EQ(cube.faces[0]->GetTolerance(), 4 * tolerance);
    // Adjusting runs the reset.
    cube.edges[2]->SetTolerance(tolerance);
    EXPECT_EQ(cube.data->VerifyTolerances(1), 7);
    EXPECT_EQ(cube.edges[2]->GetTolerance(), 0.0);
}

TEST(BrepDataServicesTest, MakeGeometryUniqueGivesLaterUsersTheirOwnCopy) {
    const SurfacePtr shared = Plane();
    const CurvePtr curve = Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3);
    const EdgePtr first(new RkEdge(curve.GetPointer(), Interval()));
    const EdgePtr second(new RkEdge(curve.GetPointer(), Interval()));
    const FacePtr a = Face(shared.GetPointer(), {Loop({CoEdge(first)}, 1)});
    const FacePtr b = Face(shared.GetPointer(), {Loop({CoEdge(second)}, 1)});
    const ContextPtr context(new RkTopoContext);
    const BrepPtr data = Brep(context, {a, b}, 0);

    SetEntityModified(*context, false);
    EXPECT_EQ(data->MakeGeometryUnique(0, 0), 0);
    EXPECT_FALSE(IsEntityModified(*context));
    EXPECT_EQ(b->Surface().GetPointer(), shared.GetPointer());

    EXPECT_EQ(data->MakeGeometryUnique(1, 0), 0);
    EXPECT_EQ(a->Surface().GetPointer(), shared.GetPointer());
    ASSERT_FALSE(b->Surface().IsNull());
    EXPECT_NE(b->Surface().GetPointer(), shared.GetPointer());
    EXPECT_EQ(b->Loops().data[0]->GetSurface(), b->Surface().GetPointer());
    EXPECT_EQ(second->Curve().GetPointer(), curve.GetPointer());

    EXPECT_EQ(data->MakeGeometryUnique(0, 1), 0);
    EXPECT_EQ(first->Curve().GetPointer(), curve.GetPointer());
    EXPECT_NE(second->Curve().GetPointer(), curve.GetPointer());
}

TEST(BrepDataServicesTest, CollectGeometriesListsEveryUse) {
    SolidFixture cube = UnitCube(true);
    RkgArray<RkgGeometry*> collected;
    EXPECT_EQ(cube.data->CollectGeometries(collected), 0);
    // 24 coedges with a UV curve and an edge curve (each edge met twice), 6 planes.
    ASSERT_EQ(collected.size, 24u * 2 + 6);
    EXPECT_EQ(collected.data[0], cube.faces[0]->Loops().data[0]->CoEdges().data[0]->CurveUV().GetPointer());
    EXPECT_EQ(collected.data[8], cube.faces[0]->Surface().GetPointer());
}

// A line that says it is held in a special form.
class SpecialFormLine : public RkgLine {
public:
    using RkgLine::RkgLine;
    bool HasSpecialForm() const override { return true; }
};

// Only B-spline and plane surfaces, B-spline UV curves and edge curves of
// no special form are not other kinds, and only under the context's bit.
TEST(BrepDataServicesTest, OtherGeometryKindsNeedTheContextsBit) {
    SolidFixture cube = UnitCube(true);
    cube.context->SetBehaviourBit3(true);
    EXPECT_FALSE(cube.data->HasOtherGeometryKinds());
    // A UV curve that is no B-spline.
    cube.faces[1]->Loops().data[0]->CoEdges().data[0]->SetCurveUV(PolylineUV().GetPointer());
    EXPECT_TRUE(cube.data->HasOtherGeometryKinds());
    cube.context->SetBehaviourBit3(false);
    EXPECT_FALSE(cube.data->HasOtherGeometryKinds());

    SolidFixture special = UnitCube(true);
    special.context->SetBehaviourBit3(true);
    const RkgCountedPtr<RkgCurve> line(new SpecialFormLine(Point3(0, 0, 0), Point3(1, 0, 0), Interval(0.0, 1.0)));
    special.edges[0]->SetCurve(line.GetPointer());
    EXPECT_TRUE(special.data->HasOtherGeometryKinds()) << "an edge curve of a special form";

    const struct {
        const char* name;
        SolidFixture (*make)();
    } analytic[] = {
        {"closed cylinder", ClosedCylinder},
        {"sphere", UnitSphere},
    };
    for (const auto& row : analytic) {
        SCOPED_TRACE(row.name);
        SolidFixture solid = row.make();
        solid.context->SetBehaviourBit3(false);
        EXPECT_FALSE(solid.data->HasOtherGeometryKinds());
        solid.context->SetBehaviourBit3(true);
        EXPECT_TRUE(solid.data->HasOtherGeometryKinds());
    }
}

TEST(BrepDataServicesTest, CurvesAreClearedOnlyWhereTheOtherKindCoversThem) {
    SolidFixture withUV = UnitCube(true);
    EXPECT_EQ(withUV.data->ClearUVCurves(), 0);
    EXPECT_FALSE(withUV.data->HasSomeUVCurve());
    EXPECT_EQ(withUV.data->ClearCurves3d(), -1);
    EXPECT_TRUE(withUV.data->HasCurves3d());

    SolidFixture both = UnitCube(true);
    EXPECT_EQ(both.data->ClearCurves3d(), 0);
    EXPECT_FALSE(both.data->HasSomeCurve3d());
    EXPECT_TRUE(both.data->HasUVCurves());
}

TEST(BrepDataServicesTest, UVDomainsAreRecomputedOnTheBodysFaces) {
    SolidFixture cube = UnitCube(true);
    EXPECT_EQ(cube.data->UpdateUVDomains(1), 0);
    for (const FacePtr& face : cube.faces) {
        const Box2& box = face->StoredUVDomain();
        EXPECT_EQ(box.min.x, 0.0);
        EXPECT_EQ(box.max.y, 1.0);
    }
    // Repair runs only while the context asks for it.
    EXPECT_EQ(cube.data->RepairPeriodicUVCurves(), 0);
    EXPECT_EQ(cube.data->ComputeUVCurves(0), 0);
}

TEST(BrepDataServicesTest, AdjustingOnASharedContextLeavesTheOtherBodiesAlone) {
    SolidFixture cube = UnitCube(true);
    const BrepPtr other = Brep(cube.context, {PlanarSquare(0, 1, true, true).face});
    const RkConnex* connex = cube.data->Connexes().data[0].GetPointer();
    const RkConnex* otherConnex = other->Connexes().data[0].GetPointer();
    // Both adjustments run on a copy of the body's topology in a context of
    // its own, which the body takes over; the neighbour keeps its topology
    // and is left alone in the old context.
    EXPECT_EQ(cube.data->AdjustUVDomainsByValue(1.0), 0);
    EXPECT_NE(cube.data->Connexes().data[0].GetPointer(), connex);
    EXPECT_NE(cube.data->TopoContext().GetPointer(), cube.context.GetPointer());
    EXPECT_EQ(cube.data->TopoContext()->Bodies().size, 1u);
    EXPECT_EQ(cube.context->Bodies().size, 1u);
    EXPECT_EQ(cube.context->Bodies().data[0], other.GetPointer());
    EXPECT_EQ(other->Connexes().data[0].GetPointer(), otherConnex);
    // Alone in its context now: in place.
    const RkConnex* ownConnex = cube.data->Connexes().data[0].GetPointer();
    EXPECT_EQ(cube.data->AdjustUVDomains(nullptr), 0);
    EXPECT_EQ(cube.data->Connexes().data[0].GetPointer(), ownConnex);
    // The kit's UV curves: refused on a shared context.
    SolidFixture bare = UnitCube();
    const BrepPtr neighbour = Brep(bare.context, {PlanarSquare(0, 1, false, true).face});
    EXPECT_EQ(bare.data->ComputeUVCurves(0), -1);
}

}  // namespace
}  // namespace palvex::test
