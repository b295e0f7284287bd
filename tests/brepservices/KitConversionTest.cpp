// Library B-rep data to the kit's B-rep: layout of regions and shells, face
// and edge-use orientations, sharing, attributes and the failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/bridge/RkIwConversion.h"
#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwBrepBuilder.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"
#include "support/KitCensus.h"
#include "support/KitBridgeBuilders.h"
#include "support/KitServiceBuilders.h"
#include "support/ToleranceBuilders.h"

namespace rkeval {
namespace {

using namespace palvex::test;

using KitConversionTest = KitSession;

// A face on a surface of extrusion, unbounded along its sweep, without a
// stored domain: the conversion takes the box its loops occupy, quickly,
// whatever the sweep's length and direction.
TEST_F(KitConversionTest, AnExtrusionFaceWithoutAStoredDomainConvertsQuicklyOntoItsLoops) {
    const struct {
        const char* name;
        Point3 sweep;
        double height;
    } rows[] = {
        {"unit sweep", Point3(0, 0, 1), 1.0},
        {"long sweep", Point3(0, 0, 1), 250.0},
        {"sweep of length 2", Point3(0, 0, 2), 3.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Point3> path = {Point3(0, 0, 0), Point3(1, 1, 0), Point3(2, 0, 0)};
        const std::vector<Point3> raised = {Point3(0, 0, row.height), Point3(1, 1, row.height),
                                            Point3(2, 0, row.height)};
        SurfacePtr extrusion;
        ASSERT_EQ(MakeSurfOfExtrusion(PolylineBSpline(path, {0, 1, 2}, 3).GetPointer(), row.sweep, extrusion), 0);
        const auto edge = [](const CurvePtr& curve) { return EdgePtr(new RkEdge(curve.GetPointer(), Interval())); };
        const auto use = [](const EdgePtr& e, std::uint8_t sense) {
            return CoEdgePtr(new RkCoEdge(sense, nullptr, nullptr, 2, e));
        };
        const EdgePtr bottom = edge(PolylineBSpline(path, {0, 1, 2}, 3));
        const EdgePtr top = edge(PolylineBSpline(raised, {0, 1, 2}, 3));
        const EdgePtr start = edge(Segment(Point3(0, 0, 0), Point3(0, 0, row.height), 3));
        const EdgePtr end = edge(Segment(Point3(2, 0, 0), Point3(2, 0, row.height), 3));
        const FacePtr face =
            Face(extrusion.GetPointer(), {Loop({use(bottom, 1), use(end, 1), use(top, 0), use(start, 0)}, 1)});
        face->SetOuterLoopIndex(0);
        ASSERT_TRUE(face->IsUVDomainDefault());
        const BrepPtr data = Brep(ContextPtr(new RkTopoContext), {face}, 0);
        IwBrep* made = nullptr;
        const auto before = std::chrono::steady_clock::now();
        ASSERT_EQ(ConvertBrepDataToIwBrep(data.GetPointer(), false, &made, false, nullptr), 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
        KitBrep brep(made);
        ASSERT_NE(brep, nullptr);
        ASSERT_EQ(brep->GetFaces().GetSize(), 1U);
        EXPECT_LT(seconds, 0.05);
        // The kit face spans the base curve and the part of the sweep the
        // loop covers, with a margin of a tenth of it at most each side.
        const IwExtent2d domain = brep->GetFaces()[0]->GetUVDomain();
        Point2 low, high;
        ASSERT_EQ(extrusion->ProjectPoint(Point3(0, 0, 0), low, 0), 0);
        ASSERT_EQ(extrusion->ProjectPoint(Point3(2, 0, row.height), high, 0), 0);
        EXPECT_NEAR(domain.u.min, 0.0, 1e-9);
        EXPECT_NEAR(domain.u.max, 2.0, 1e-9);
        const double covered = high.y - low.y;
        ASSERT_GT(covered, 0.0);
        EXPECT_LE(domain.v.min, low.y + 1e-9 * covered);
        EXPECT_GE(domain.v.max, high.y - 1e-9 * covered);
        EXPECT_GE(domain.v.min, low.y - 0.11 * covered);
        EXPECT_LE(domain.v.max, high.y + 0.11 * covered);
    }
}

TEST_F(KitConversionTest, CubeLaysOutAMaterialRegionInsideTheExterior) {
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    IwBrep* made = nullptr;
    ASSERT_EQ(ConvertBrepDataToIwBrep(cube.data.GetPointer(), false, &made, false, nullptr), 0);
    KitBrep brep(made);
    ASSERT_NE(brep, nullptr);
    const KitCounts counts = InspectKit(*brep);
    EXPECT_EQ(counts.regions, 2U);
    EXPECT_EQ(counts.voidRegions, 0U);
    EXPECT_EQ(counts.shells, 2U);
    EXPECT_EQ(counts.faces, 6U);
    EXPECT_EQ(counts.edges, 12U);
    EXPECT_EQ(counts.vertices, 8U);
    ASSERT_EQ(counts.shellCounts.size(), 2U);
    for (const KitShellCounts& shell : counts.shellCounts) {
        EXPECT_EQ(shell.faceuses, 6U);
        const std::uint32_t expected = shell.inExterior ? 2U : 1U;
        EXPECT_EQ(shell.orientations.at(expected), 6U);
    }
    for (std::uint32_t pairs : counts.pairsPerEdge) EXPECT_EQ(pairs, 2U);
    EXPECT_EQ(FacesWithAttribute(*brep, 108), 0U);
    // A closed body carries no orientation flag.
    bool flag = false;
    EXPECT_EQ(GetIwOrientationFlag(brep.get(), flag), -1);
}

KitBrep Convert(RkBrepData& data, std::int32_t expected = 0) {
    IwBrep* made = reinterpret_cast<IwBrep*>(std::uintptr_t{1});
    EXPECT_EQ(ConvertBrepDataToIwBrep(&data, false, &made, false, nullptr), expected);
    if (expected != 0) {
        EXPECT_EQ(made, nullptr);
    }
    return KitBrep(expected == 0 ? made : nullptr);
}

TEST_F(KitConversionTest, OpenQuiltKeepsBothSidesInOneShellAndRecordsTheFirstFaceSense) {
    SolidFixture quilt = OpenQuilt();
    const KitBrep brep = Convert(*quilt.data);
    ASSERT_NE(brep, nullptr);
    const KitCounts counts = InspectKit(*brep);
    EXPECT_EQ(counts.regions, 1U);
    ASSERT_EQ(counts.shells, 1U);
    EXPECT_EQ(counts.shellCounts[0].faceuses, 4U);
    EXPECT_EQ(counts.edges, 7U);
    EXPECT_EQ(counts.vertices, 6U);
    // Only the middle edge carries two pairs.
    EXPECT_EQ(std::count(counts.pairsPerEdge.begin(), counts.pairsPerEdge.end(), 2U), 1);
    // The first face-use placed is the one of orientation 1.
    EXPECT_EQ(brep->GetShells()[0]->GetFirstFaceuse()->GetOrientation(), IW_OT_SAME);
    bool flag = false;
    ASSERT_EQ(GetIwOrientationFlag(brep.get(), flag), 0);
    EXPECT_TRUE(flag);
}

TEST_F(KitConversionTest, EmptyDataGivesAnEmptyKitBrepWithFlagClear) {
    ContextPtr context(new RkTopoContext);
    BrepPtr data(new RkBrepData);
    ASSERT_EQ(data->SetTopoContext(context), 0);
    const KitBrep brep = Convert(*data);
    ASSERT_NE(brep, nullptr);
    EXPECT_EQ(brep->GetFaces().GetSize(), 0U);
    EXPECT_EQ(brep->GetRegions().GetSize(), 1U);
    bool flag = true;
    ASSERT_EQ(GetIwOrientationFlag(brep.get(), flag), 0);
    EXPECT_FALSE(flag);
}

TEST_F(KitConversionTest, CavityBecomesAVoidRegion) {
    SolidFixture solid = SolidWithCavity();
    const KitBrep brep = Convert(*solid.data);
    ASSERT_NE(brep, nullptr);
    const KitCounts counts = InspectKit(*brep);
    EXPECT_EQ(counts.regions, 3U);
    EXPECT_EQ(counts.voidRegions, 1U);
    EXPECT_EQ(counts.shells, 4U);
    EXPECT_EQ(counts.faces, 12U);
    // Faces of different shells share no kit edge or vertex.
    EXPECT_EQ(counts.edges, 24U);
    EXPECT_EQ(counts.vertices, 16U);
    for (const KitShellCounts& shell : counts.shellCounts) EXPECT_EQ(shell.faceuses, 6U);
}

TEST_F(KitConversionTest, SeamEdgeIsOneKitEdgeWithTwoPairsAndNoMark) {
    SolidFixture cylinder = ClosedCylinder();
    MarkFirstLoopsOuter(*cylinder.data);
    const KitBrep brep = Convert(*cylinder.data);
    ASSERT_NE(brep, nullptr);
    const KitCounts counts = InspectKit(*brep);
    EXPECT_EQ(counts.faces, 3U);
    ASSERT_EQ(counts.edges, 3U);
    // Kit edges in creation order: the bottom circle, then the seam.
    EXPECT_EQ(counts.pairsPerEdge[1], 2U);
    IwEdge* seam = brep->GetEdges()[1];
    for (std::uint32_t u = 0; u < seam->GetEdgeuses().GetSize(); ++u)
        EXPECT_EQ(seam->GetEdgeuses()[u]->GetFace(), brep->GetFaces()[0]);
    EXPECT_EQ(FacesWithAttribute(*brep, 108), 0U);
}

// Faces without a stored domain on unbounded surfaces take the box of their
// loops: the side face spans the whole turn and little more than its height,
// the discs stay near the unit square instead of the planes' whole extent.
TEST_F(KitConversionTest, UnboundedSurfacesGetTheDomainOfTheirLoops) {
    SolidFixture cylinder = ClosedCylinder();
    MarkFirstLoopsOuter(*cylinder.data);
    const KitBrep brep = Convert(*cylinder.data);
    ASSERT_NE(brep, nullptr);
    ASSERT_EQ(brep->GetFaces().GetSize(), 3U);
    Box2 side;
    IwExtent2dToBox2(side, brep->GetFaces()[0]->GetUVDomain());
    EXPECT_NEAR(side.min.x, 0.0, 1e-9);
    EXPECT_NEAR(side.max.x, 360.0, 1e-9);
    EXPECT_LE(side.min.y, 0.0);
    EXPECT_GT(side.min.y, -1.0);
    EXPECT_GE(side.max.y, 2.0);
    EXPECT_LT(side.max.y, 3.0);
    for (std::uint32_t f = 1; f < 3; ++f) {
        Box2 disc;
        IwExtent2dToBox2(disc, brep->GetFaces()[f]->GetUVDomain());
        for (const double low : {disc.min.x, disc.min.y}) {
            EXPECT_LE(low, -1.0) << "face " << f;
            EXPECT_GT(low, -2.0) << "face " << f;
        }
        for (const double high : {disc.max.x, disc.max.y}) {
            EXPECT_GE(high, 1.0) << "face " << f;
            EXPECT_LT(high, 2.0) << "face " << f;
        }
    }
}

TEST_F(KitConversionTest, EdgeOfMoreThanTwoCoedgesMarksEveryFaceOnIt) {
    TouchingCubes cross = FourFaceCross();
    MarkFirstLoopsOuter(*cross.data);
    const KitBrep brep = Convert(*cross.data);
    ASSERT_NE(brep, nullptr);
    EXPECT_EQ(FacesWithAttribute(*brep, 108), 4U);
    std::uint32_t spineFaces = 0;
    for (std::uint32_t e = 0; e < brep->GetEdges().GetSize(); ++e) {
        const IwEdge* edge = brep->GetEdges()[e];
        if (edge->GetEdgeuses().GetSize() != 8) continue;
        for (std::uint32_t u = 0; u < edge->GetEdgeuses().GetSize(); u += 2) {
            IwFace* face = edge->GetEdgeuses()[u]->GetFace();
            ++spineFaces;
            // The mark holds the orientation of the face-use placed in the
            // shell: 2 on a closed outer shell for a face used with its sense.
            EXPECT_EQ(GenericFirstInteger(*face, 108), 2);
        }
    }
    // The spine is one kit edge carrying the four faces' pairs.
    EXPECT_EQ(spineFaces, 4U);
}

TEST_F(KitConversionTest, OuterLoopStoredSecondGoesFirst) {
    SolidFixture plate = FaceWithOuterLoopSecond();
    RkFace& face = *plate.faces[0];
    RkLoop* const outer = face.Loops()[1].GetPointer();
    const KitBrep brep = Convert(*plate.data);
    ASSERT_NE(brep, nullptr);
    EXPECT_EQ(face.GetOuterLoopIndex(), 0);
    EXPECT_EQ(face.Loops()[0].GetPointer(), outer);
    // The kit's outer loop is the square of side 2.
    const IwFace* kitFace = brep->GetFaces()[0];
    ASSERT_EQ(kitFace->GetLoops().GetSize(), 2U);
    IwTA<IwEdgeuse*> uses;
    kitFace->GetLoops()[0]->GetLoopuse(0)->GetEdgeuses(uses);
    ASSERT_EQ(uses.GetSize(), 4U);
    for (std::uint32_t u = 0; u < uses.GetSize(); ++u) {
        const IwVector3d& p = uses[u]->GetStartVertex()->GetPoint();
        EXPECT_TRUE(p.x == 0.0 || p.x == 2.0) << p.x;
    }
}

TEST_F(KitConversionTest, ReversedLoopWalksBackwardsAndExchangesVertices) {
    SolidFixture plate = FaceWithOuterLoopSecond();
    RkFace& face = *plate.faces[0];
    face.SetOuterLoopIndex(0);
    // Only the outer square, its loop against the surface.
    const RkgCountedPtr<RkLoop> outer = face.Loops()[1];
    face.SetLoopCount(0);
    ASSERT_EQ(face.AddLoop(outer), 0);
    outer->SetOrientationWithSurface(0);
    const KitBrep brep = Convert(*plate.data);
    ASSERT_NE(brep, nullptr);
    ASSERT_EQ(brep->GetEdges().GetSize(), 4U);
    const std::uint32_t n = outer->CoEdges().size;
    for (std::uint32_t k = 0; k < n; ++k) {
        // Kit edge k comes from the k-th coedge counted from the end.
        RkCoEdge& coedge = *outer->CoEdges()[static_cast<std::int32_t>(n - 1 - k)];
        const IwEdge* edge = brep->GetEdges()[k];
        Point3 start, end;
        coedge.StartVertex()->Point(start);
        coedge.EndVertex()->Point(end);
        const IwEdgeuse* use = edge->GetEdgeuses()[0];
        EXPECT_EQ(use->GetOrientation(), IW_OT_OPPOSITE);
        EXPECT_EQ(edge->GetStartVertex()->GetPoint().x, start.x);
        EXPECT_EQ(edge->GetStartVertex()->GetPoint().y, start.y);
        EXPECT_EQ(use->GetStartVertex()->GetPoint().x, end.x);
        EXPECT_EQ(use->GetStartVertex()->GetPoint().y, end.y);
    }
}

TEST_F(KitConversionTest, IntervalsAndTolerancesMeetTheKitsFloors) {
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    cube.context->SetTolerance(0.002);
    const KitBrep brep = Convert(*cube.data);
    ASSERT_NE(brep, nullptr);
    for (std::uint32_t e = 0; e < brep->GetEdges().GetSize(); ++e) {
        const IwEdge* edge = brep->GetEdges()[e];
        // No stored interval: the kit line's own.
        const IwExtent1d natural = edge->GetCurve()->GetNaturalInterval();
        EXPECT_EQ(edge->GetInterval().min, natural.min);
        EXPECT_EQ(edge->GetInterval().max, natural.max);
        EXPECT_GE(edge->GetTolerance(), 0.002);
    }
    // The vertices were built with tolerance 0, below the context's.
    for (std::uint32_t v = 0; v < brep->GetVertices().GetSize(); ++v)
        EXPECT_EQ(brep->GetVertices()[v]->GetTolerance(), 0.002);
}

// Statuses of the checks and repairs as a test asks for them.
struct ScriptedBrepData : RkBrepData {
    std::vector<std::uint32_t> statuses;
    std::uint32_t checks = 0;
    std::int32_t buildResult = 0;
    std::uint32_t CheckValidity(std::uint8_t, RkgArray<RkTopoCheckRecord>*) override {
        const std::uint32_t s = statuses[checks % statuses.size()];
        ++checks;
        return s;
    }
    std::int32_t BuildVertices() override { return buildResult; }
    std::int32_t ComputeCoEdgeOrientations() override { return 0; }
};

TEST_F(KitConversionTest, RepairLoopStatuses) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> statuses;
        std::int32_t buildResult;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"validity 3 is not repaired", {3}, 0, 3},
        {"status above 6", {9}, 0, 8},
        {"building the vertices fails", {0}, 1, 1},
        {"status 6 that stays is accepted", {6}, 0, 0},
        {"2 with behaviour bit 0 clear", {2}, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextPtr context(new RkTopoContext);
        RkgCountedPtr<ScriptedBrepData> data(new ScriptedBrepData);
        ASSERT_EQ(data->SetTopoContext(context), 0);
        data->statuses = c.statuses;
        data->buildResult = c.buildResult;
        Convert(*data, c.expected);
    }
}

TEST_F(KitConversionTest, AlternatingRepairStatusesStopAfterEightPasses) {
    ContextPtr context(new RkTopoContext);
    RkgCountedPtr<ScriptedBrepData> data(new ScriptedBrepData);
    ASSERT_EQ(data->SetTopoContext(context), 0);
    // 5 repaired into 6, 6 checked back to 5, and so on.
    data->statuses = {5, 6};
    Convert(*data, 5);
    // The first check, then one per pass.
    EXPECT_EQ(data->checks, 9U);
}

TEST_F(KitConversionTest, StatusSixPassFitsTheTolerancesBeforeTheKitSeesThem) {
    // A corner ten context tolerances off its curve ends. The scripted checks
    // lead the loop from 5 through 6 to 0; the pass on 6 must have widened
    // the corner, in the library and in the kit.
    SolidFixture cube = UnitCube(true);
    MarkFirstLoopsOuter(*cube.data);
    const auto corners = GiveCornerVertices(cube);
    const double tolerance = cube.context->GetTolerance();
    Point3 p;
    corners[0]->Point(p);
    corners[0]->SetPoint(Point3(p.x + 10 * tolerance, p.y, p.z));
    RkgCountedPtr<ScriptedBrepData> data(new ScriptedBrepData);
    data->statuses = {5, 6, 0};
    data->AddConnex(cube.data->Connexes()[0]);
    ASSERT_EQ(data->SetTopoContext(cube.context), 0);
    const KitBrep brep = Convert(*data, 0);
    ASSERT_NE(brep, nullptr);
    EXPECT_EQ(data->checks, 3U);
    EXPECT_GE(corners[0]->Tolerance(), 10 * tolerance);
    corners[0]->Point(p);
    const IwVertex* kitCorner = nullptr;
    for (std::uint32_t i = 0; i < brep->GetVertices().GetSize(); ++i) {
        const IwVector3d& q = brep->GetVertices()[i]->GetPoint();
        if (std::fabs(q.x - p.x) < 1e-12 && std::fabs(q.y - p.y) < 1e-12 && std::fabs(q.z - p.z) < 1e-12)
            kitCorner = brep->GetVertices()[i];
    }
    ASSERT_NE(kitCorner, nullptr);
    EXPECT_EQ(kitCorner->GetTolerance(), corners[0]->Tolerance());
}

TEST_F(KitConversionTest, UnfinishedBuildIsDeletedAndLeavesNoPointer) {
    struct Case {
        const char* name;
        bool leaveRegionOpen;
        std::int32_t expected;
    };
    for (const Case c : {Case{"all closed", false, 0}, Case{"a region left open", true, -1}}) {
        SCOPED_TRACE(c.name);
        IwBrepBuilder builder;
        IwBrep* brep = builder.CreateBrep(CurrentKitContext(), 1e-3);
        ASSERT_NE(brep, nullptr);
        IwRegion* region = builder.BeginRegion(true, brep->GetExteriorRegion());
        ASSERT_NE(region, nullptr);
        if (!c.leaveRegionOpen) {
            ASSERT_EQ(builder.EndRegion(), 1000U);
        }
        EXPECT_EQ(FinishIwBrepBuild(builder, brep), c.expected);
        // The partial B-rep is gone (LeakSanitizer watches); a finished one
        // stays the caller's.
        EXPECT_EQ(brep == nullptr, c.expected != 0);
        DestroyIwObject(brep);
    }
}

TEST_F(KitConversionTest, RefusedTopologyLeavesNoKitBrep) {
    {
        SCOPED_TRACE("outer loop unset");
        SolidFixture cube = UnitCube();
        Convert(*cube.data, -1);
    }
    {
        SCOPED_TRACE("coedge orientation undetermined");
        // The validity check would refuse it first; the scripted data
        // passes it so that the coedge level meets it.
        SolidFixture cube = UnitCube();
        MarkFirstLoopsOuter(*cube.data);
        cube.faces[3]->Loops()[0]->CoEdges()[2]->SetOrientationWithLoop(2);
        RkgCountedPtr<ScriptedBrepData> data(new ScriptedBrepData);
        data->statuses = {0};
        data->AddConnex(cube.data->Connexes()[0]);
        ASSERT_EQ(data->SetTopoContext(cube.context), 0);
        Convert(*data, -1);
    }
}

TEST_F(KitConversionTest, OrientationFlagIsOneLongAttribute) {
    IwAObject carrier;
    EXPECT_EQ(SetIwOrientationFlag(&carrier, true), 1000U);
    EXPECT_EQ(SetIwOrientationFlag(&carrier, false), 1000U);
    EXPECT_EQ(carrier.GetAttributeCount(), 1U);
    bool flag = true;
    ASSERT_EQ(GetIwOrientationFlag(&carrier, flag), 0);
    EXPECT_FALSE(flag);

    IwAObject wrongKind;
    ASSERT_EQ(wrongKind.AddAttribute(new (kit) IwPointerAttribute(10004, 0, 0, nullptr)), 1000U);
    EXPECT_EQ(SetIwOrientationFlag(&wrongKind, true), 1001U);
    EXPECT_EQ(GetIwOrientationFlag(&wrongKind, flag), -1);
}

}  // namespace
}  // namespace rkeval
