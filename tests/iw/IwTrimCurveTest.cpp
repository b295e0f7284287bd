// The UV trim curves the toolkit makes for edge-uses: the edge's 3D curve
// dropped onto the face's surface, over the edge's interval in its direction,
// so that a B-rep built without trim curves exports as a valid solid once
// every use has one.

#include <gtest/gtest.h>

#include "IwRkgAdapterSession.h"
#include "IwTopologyFixtures.h"

namespace {

using iwtopo::BrepHolder;

// Every use of every face gets a trim curve; the largest deviation.
double GiveTrimCurves(IwBrep& brep) {
    // Stays 0 when no curve is made, so callers must not take a small result alone as proof of
    // success; the expectations below cover that.
    double worst = 0.0;
    for (std::uint32_t i = 0; i < brep.GetFaces().GetSize(); ++i) {
        IwTA<IwEdgeuse*> uses;
        // One side of the face is enough, because a use and its mate share a single trim curve.
        brep.GetFaces()[i]->GetFaceuse(0)->GetEdgeuses(uses);
        for (std::uint32_t k = 0; k < uses.GetSize(); ++k) {
            // Starts at a value that no deviation can have, so the check for at least 0 below
            // shows that the call wrote it.
            double deviation = -1.0;
            IwCurve* uv = nullptr;
            EXPECT_EQ(IwEdgeuse::CreateUVTrimCurve(uses[k], deviation, uv, false, false), 1000u);
            // The failed status is already recorded; skipping lets the remaining uses be tried.
            if (uv == nullptr) continue;
            // The trim curve must run over the edge's own interval, so that both cover the same
            // parameter range.
            EXPECT_EQ(uv->GetInterval(), uses[k]->GetEdge()->GetInterval());
            EXPECT_GE(deviation, 0.0);
            worst = std::max(worst, deviation);
            // Hands the curve to the use. A large deviation would also raise the edge's tolerance.
            uses[k]->SetTrimCurve(uv, deviation);
        }
    }
    return worst;
}

struct TrimCurves : ::testing::Test {
    IwContext context{0, 0, 0, 0};
};

TEST_F(TrimCurves, CubeWithoutTrimCurvesGetsThemWithinTolerance) {
    // The two cubes differ in the flag for trim curves alone, so their uses can be compared index
    // by index.
    BrepHolder cube(iwtopo::BuildCube(&context, 2.0, false, 1e-6));
    BrepHolder reference(iwtopo::BuildCube(&context, 2.0, true, 1e-6));
    // The check fails without trim curves and passes at the end of the test, after nothing but the
    // curves was added.
    EXPECT_EQ(cube->FinalCheck(), 1001u);
    EXPECT_LE(GiveTrimCurves(*cube.brep), 1e-6);
    // The made curves start and end where the builder's own would.
    for (std::uint32_t i = 0; i < 6; ++i) {
        IwTA<IwEdgeuse*> made, given;
        cube->GetFaces()[i]->GetFaceuse(0)->GetEdgeuses(made);
        reference->GetFaces()[i]->GetFaceuse(0)->GetEdgeuses(given);
        ASSERT_EQ(made.GetSize(), given.GetSize());
        for (std::uint32_t k = 0; k < made.GetSize(); ++k)
            for (bool atEnd : {false, true}) {
                // These are trim curve ends in the surface's parameters, so the comparison also
                // catches a curve that runs the wrong way.
                IwVector3d p{}, q{};
                ASSERT_EQ(made[k]->EvaluateEndPoint(true, atEnd, p), 1000u);
                ASSERT_EQ(given[k]->EvaluateEndPoint(true, atEnd, q), 1000u);
                EXPECT_NEAR((p - q).Length(), 0.0, 1e-9);
            }
    }
    EXPECT_EQ(cube->FinalCheck(), 1000u);
}

TEST_F(TrimCurves, RefusalsNameTheirCause) {
    IwBrepBuilder builder;
    BrepHolder brep(builder.CreateBrep(&context, 1e-6));
    IwShell *a = nullptr, *b = nullptr;
    ASSERT_EQ(builder.BeginShell(a, b), 1000u);
    ASSERT_NE(builder.BeginFace(1), nullptr);
    ASSERT_EQ(builder.SetFaceSurface(iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {{0, 1}, {0, 1}}),
              1000u);
    ASSERT_NE(builder.BeginLoop(), nullptr);
    IwVertex* v0 = builder.MakeVertex({0, 0, 0}, 1e-6);
    IwVertex* v1 = builder.MakeVertex({1, 0, 0}, 1e-6);
    // The null argument leaves the edge without a 3D curve, which is what the last refusal below
    // needs.
    ASSERT_NE(builder.AddEdgeuse(1, nullptr, v0, v1), nullptr);
    IwEdgeuse* bare = builder.GetCurrentEdgeuse();
    // One edge from v0 to a different vertex v1 does not close a loop. The refusal does not stop
    // the build: the face, shell and B-rep still finish with 1000.
    EXPECT_EQ(builder.EndLoop(), 1001u) << "its ends are two vertices";
    ASSERT_EQ(builder.EndFace(), 1000u);
    // A wire edge belongs to the shell and not to a face, so its use has no surface to drop a
    // curve onto.
    IwEdge* wire = brep->MakeWireEdge(a, v0, v1);
    ASSERT_NE(wire, nullptr);
    ASSERT_EQ(builder.EndShell(), 1000u);
    ASSERT_EQ(builder.Finish(), 1000u);
    double deviation = 0.0;
    IwCurve* uv = nullptr;
    // The three refusals differ in status: 1006 for no use at all, 1007 for a use owned by a
    // shell, 1001 for a use on a face whose edge has no 3D curve.
    EXPECT_EQ(IwEdgeuse::CreateUVTrimCurve(nullptr, deviation, uv, false, false), 1006u);
    EXPECT_EQ(IwEdgeuse::CreateUVTrimCurve(wire->GetFirstEdgeuse(), deviation, uv, false, false), 1007u);
    EXPECT_EQ(wire->GetFirstEdgeuse()->GetOwnerKind(), 16013u);
    EXPECT_EQ(wire->GetFirstEdgeuse()->GetOwner(), a);
    EXPECT_EQ(IwEdgeuse::CreateUVTrimCurve(bare, deviation, uv, false, false), 1001u) << "no 3D curve";
    // Still null after the three refusals, so there is nothing to destroy.
    EXPECT_EQ(uv, nullptr);
}

struct AdapterTrimCurves : iwrkg::AdapterSession {};

TEST_F(AdapterTrimCurves, CylinderBandInDegreesRecreatesItsTrimCurves) {
    IwSurface* cylinder = Adapt(iwrkg::Cylinder());
    ASSERT_NE(cylinder, nullptr);
    BrepHolder band(iwtopo::BuildBand(&context, cylinder, 10, 100, 0, 10, false, 1e-6));
    // Drop the builder's curves and make them again.
    IwTA<IwEdgeuse*> uses;
    band->GetFaces()[0]->GetFaceuse(0)->GetEdgeuses(uses);
    // Taken from the builder's curves before they are released, as the reference for the new ones.
    std::vector<std::pair<IwVector3d, IwVector3d>> ends;
    for (std::uint32_t k = 0; k < uses.GetSize(); ++k) {
        IwVector3d p{}, q{};
        ASSERT_EQ(uses[k]->EvaluateEndPoint(true, false, p), 1000u);
        ASSERT_EQ(uses[k]->EvaluateEndPoint(true, true, q), 1000u);
        ends.push_back({p, q});
        // Either use of the pair may hold the curve, so both are asked. Release hands the curve
        // over, and it must then be destroyed here.
        for (IwEdgeuse* u : {uses[k], uses[k]->GetMate()})
            if (IwCurve* held = u->ReleaseTrimCurve(); held != nullptr) held->Destroy(1);
        ASSERT_EQ(uses[k]->GetTrimCurveOfPair(), nullptr);
    }
    EXPECT_LE(GiveTrimCurves(*band.brep), 1e-6);
    for (std::uint32_t k = 0; k < uses.GetSize(); ++k) {
        IwVector3d p{}, q{};
        ASSERT_EQ(uses[k]->EvaluateEndPoint(true, false, p), 1000u);
        ASSERT_EQ(uses[k]->EvaluateEndPoint(true, true, q), 1000u);
        // Start is compared with start and end with end, so a curve made in the opposite direction
        // would fail even with the right shape.
        EXPECT_NEAR((p - ends[k].first).Length(), 0.0, 1e-6) << k;
        EXPECT_NEAR((q - ends[k].second).Length(), 0.0, 1e-6) << k;
    }
    EXPECT_EQ(band->FinalCheck(), 1000u);
}

}  // namespace

namespace {

TEST_F(TrimCurves, PairsKeepOneCurveAndItsDeviationRaisesTheEdge) {
    BrepHolder cube(iwtopo::BuildCube(&context, 1.0, true, 1e-6));
    IwEdgeuse* use = cube->GetFaces()[0]->GetLoops()[0]->GetLoopuse(0)->GetFirstEdgeuse();
    IwEdgeuse* mate = use->GetMate();
    // Finds the curve whichever use of the pair holds it, unlike GetTrimCurve, which answers for
    // one use.
    IwCurve* held = use->GetTrimCurveOfPair();
    ASSERT_NE(held, nullptr);
    IwCurve* onMate = nullptr;
    // The copy has the same shape at another address, so the pointer checks below can tell which
    // curve the pair holds.
    ASSERT_EQ(held->Copy(&context, onMate), 1000u);
    // A curve set on the mate replaces the pair's one.
    mate->SetTrimCurve(onMate, 0.01);
    EXPECT_EQ(use->GetTrimCurve(), nullptr);
    EXPECT_EQ(mate->GetTrimCurve(), onMate);
    EXPECT_EQ(use->GetTrimCurveOfPair(), onMate);
    // The edge was built with 1e-6 and the deviation is 0.01, so the tolerance rises to 0.02.
    // Doubling is exact in floating point, which allows the exact comparison.
    EXPECT_EQ(use->GetEdge()->GetTolerance(), 0.02) << "2 · deviation";
    EXPECT_EQ(use->GetStartVertex()->GetTolerance(), 0.02);
    // A null curve detaches the pair's curve, even with a deviation of 0, and does not lower the
    // tolerances again.
    mate->SetTrimCurve(nullptr, 0.0);
    EXPECT_EQ(use->GetTrimCurveOfPair(), nullptr);
    EXPECT_EQ(use->GetEdge()->GetTolerance(), 0.02) << "tolerances stay";
    onMate->Destroy(1);  // detaching handed it back
}

TEST_F(TrimCurves, GapClosingMovesTheLaterUsesStart) {
    struct Row {
        double scaleU;  // the plane's parameter scale along u
        bool anisotropic;
        bool movesU, movesV;
    };
    // With a stretched u only v, the less stretched direction, moves.
    for (const Row& row : {Row{1, false, true, true}, Row{20, true, false, true}}) {
        IwPlane* plane = iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        ASSERT_EQ(plane->SetParameterScale(row.scaleU, 1.0), 1000u);
        BrepHolder brep(iwtopo::BuildFace(&context, plane, {{0, 1}, {0, 1}}, {iwtopo::Rectangle(0, 0, 1, 1)}, 1e-6));
        IwEdgeuse* previous = brep->GetFaces()[0]->GetLoops()[0]->GetLoopuse(0)->GetFirstEdgeuse();
        // The next use in the loop starts where the previous one ends; that shared place is where
        // the gap is opened.
        IwEdgeuse* use = previous->GetNext();
        IwVector3d end{}, start{};
        ASSERT_EQ(previous->EvaluateEndPoint(true, true, end), 1000u);
        // Move the later use's trim curve start off by (0.01, 0.02).
        const IwExtent1d t = use->GetEdge()->GetInterval();
        IwVector3d far{};
        // Read before the curve is replaced, since the new line must keep this end.
        ASSERT_EQ(use->EvaluateEndPoint(true, true, far), 1000u);
        use->SetTrimCurve(iwtopo::Line(&context, 2, {end.x + 0.01, end.y + 0.02, 0}, far, t.min, t.max), 0.0);
        ASSERT_EQ(use->EvaluateEndPoint(true, false, start), 1000u);
        // The offset (0.01, 0.02) makes a gap of about 0.0224, which is handed to the closing call
        // below.
        const double gap = (start - end).Length();
        ASSERT_GT(gap, 0.0);
        ASSERT_EQ(use->CloseUVGap(previous, use->GetStartVertex()->GetPoint(), gap, brep->GetFaces()[0]->GetUVDomain(),
                                  row.anisotropic),
                  1000u);
        IwVector3d moved{}, still{};
        ASSERT_EQ(use->EvaluateEndPoint(true, false, moved), 1000u);
        ASSERT_EQ(use->EvaluateEndPoint(true, true, still), 1000u);
        // In the first row both coordinates return to the previous end. In the second x stays 0.01
        // off while y loses its 0.02.
        EXPECT_NEAR(moved.x, row.movesU ? end.x : start.x, 1e-12);
        EXPECT_NEAR(moved.y, row.movesV ? end.y : start.y, 1e-12);
        EXPECT_NEAR((still - far).Length(), 0.0, 1e-12) << "the far end stays";
        // Moving the start must not change the parameter range, which still has to match the
        // edge's.
        EXPECT_EQ(use->GetTrimCurveOfPair()->GetInterval(), t);
    }
}

}  // namespace
