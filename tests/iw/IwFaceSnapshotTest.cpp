// Snapshots of toolkit faces: a cut undone from its snapshot leaves the
// B-rep's lists, the edges (shared ones with their neighbours' trim curves)
// and the face's loops as they were; a snapshot with nothing changed since
// replaces nothing.

#include <gtest/gtest.h>

#include <vector>

#include "IwRkgAdapterSession.h"
#include "IwTopologyFixtures.h"
#include "iw/geometry/IwCrvOnSurf.h"
#include "iw/topology/IwFaceSplit.h"

namespace {

using iwtopo::BrepHolder;

// What the restore must give back: lists, edge data and every use's trim
// curve end points, in order.
struct State {
    std::vector<IwFace*> faces;
    std::vector<IwEdge*> edges;
    std::vector<IwVertex*> vertices;
    std::vector<IwExtent1d> intervals;
    std::vector<std::pair<IwVertex*, IwVertex*>> ends;
    std::vector<IwVector3d> trimEnds;
    std::vector<std::size_t> ringSizes;

    explicit State(const IwBrep& brep) {
        for (std::uint32_t i = 0; i < brep.GetFaces().GetSize(); ++i) {
            IwFace* f = brep.GetFaces()[i];
            faces.push_back(f);
            for (std::uint32_t k = 0; k < f->GetLoops().GetSize(); ++k) {
                IwTA<IwEdgeuse*> ring;
                f->GetLoops()[k]->GetLoopuse(0)->GetEdgeuses(ring);
                ringSizes.push_back(ring.GetSize());
                for (std::uint32_t j = 0; j < ring.GetSize(); ++j)
                    for (bool atEnd : {false, true}) {
                        IwVector3d p{};
                        EXPECT_EQ(ring[j]->EvaluateEndPoint(true, atEnd, p), 1000u);
                        trimEnds.push_back(p);
                    }
            }
        }
        for (std::uint32_t i = 0; i < brep.GetEdges().GetSize(); ++i) {
            IwEdge* e = brep.GetEdges()[i];
            edges.push_back(e);
            intervals.push_back(e->GetInterval());
            ends.push_back({e->GetStartVertex(), e->GetEndVertex()});
        }
        for (std::uint32_t i = 0; i < brep.GetVertices().GetSize(); ++i) vertices.push_back(brep.GetVertices()[i]);
    }
    void ExpectSame(const State& o) const {
        EXPECT_EQ(faces, o.faces);
        EXPECT_EQ(edges, o.edges);
        EXPECT_EQ(vertices, o.vertices);
        EXPECT_EQ(ends, o.ends);
        EXPECT_EQ(ringSizes, o.ringSizes);
        ASSERT_EQ(intervals.size(), o.intervals.size());
        for (std::size_t i = 0; i < intervals.size(); ++i) EXPECT_EQ(intervals[i], o.intervals[i]);
        ASSERT_EQ(trimEnds.size(), o.trimEnds.size());
        for (std::size_t i = 0; i < trimEnds.size(); ++i) EXPECT_NEAR((trimEnds[i] - o.trimEnds[i]).Length(), 0.0, 1e-12);
    }
};

struct Snapshot : ::testing::Test {
    IwContext context{0, 0, 0, 0};
};

TEST_F(Snapshot, CutOnACubeFaceIsUndone) {
    BrepHolder cube(iwtopo::BuildCube(&context));
    IwFace* face = cube->GetFaces()[1];  // z = 1, u along x, v along y
    const State before(*cube.brep);
    IwFaceSnapshotMaps maps;
    IwFaceSnapshot* snapshot = SnapshotIwFace(face, maps);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(maps.faces.GetCount(), 1u);
    EXPECT_EQ(maps.faceuses.GetCount(), 2u);
    EXPECT_EQ(maps.loops.GetCount(), 1u);
    EXPECT_EQ(maps.loopuses.GetCount(), 2u);
    EXPECT_EQ(maps.edgeuses.GetCount(), 8u);
    EXPECT_EQ(maps.edges.GetCount(), 4u);
    EXPECT_EQ(maps.vertices.GetCount(), 4u);
    // Nothing changed yet: nothing to replace.
    IwFace* restored = nullptr;
    bool replaced = true;
    ASSERT_EQ(RestoreIwFaceSnapshot(snapshot, cube->GetCEdges().GetSize(), cube->GetCFaces().GetSize(), maps, restored,
                                    replaced),
              1000u);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(restored, face);
    // A cut through the face splits two edges it shares with its neighbours.
    IwCurve* uv = iwtopo::Line(&context, 2, {0.5, -0.1, 0}, {0.5, 1.1, 0});
    IwCrvOnSurf* onSurface = nullptr;
    ASSERT_EQ(IwCrvOnSurf::CreateCrvOnSurf(&context, uv, face->GetSurface(), {{-1, 2}, {-1, 2}}, onSurface), 1000u);
    IwTA<IwCurve*> curves{onSurface};
    IwTA<IwFace*> newFaces;
    IwTA<IwEdge*> newEdges;
    ASSERT_EQ(cube->MergeCurvesOnSurface(face->GetSurface(), 1e-6, curves, 0, newFaces, newEdges, nullptr, nullptr),
              1000u);
    ASSERT_EQ(cube->GetFaces().GetSize(), 7u);
    ASSERT_EQ(cube->GetEdges().GetSize(), 15u);
    EXPECT_EQ(cube->FinalCheck(), 1000u);
    ASSERT_EQ(RestoreIwFaceSnapshot(snapshot, 0, 0, maps, restored, replaced), 1000u);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(restored, face);
    State(*cube.brep).ExpectSame(before);
    EXPECT_EQ(cube->FinalCheck(), 1000u);
    EXPECT_EQ(DiscardIwFaceSnapshot(snapshot, maps, false), 1000u);
    EXPECT_EQ(maps.edges.GetCount(), 0u);
    EXPECT_EQ(snapshot->GetHolder(), nullptr);
    delete snapshot;
    onSurface->Destroy(1);
    uv->Destroy(1);
    EXPECT_EQ(SnapshotIwFace(nullptr, maps), nullptr);
    EXPECT_EQ(RestoreIwFaceSnapshot(nullptr, 0, 0, maps, restored, replaced), 1001u);
}

struct AdapterSnapshot : iwrkg::AdapterSession {};

TEST_F(AdapterSnapshot, ClosedFaceCutIsUndone) {
    IwSurface* cylinder = Adapt(iwrkg::Cylinder());
    ASSERT_NE(cylinder, nullptr);
    BrepHolder band(iwtopo::BuildBand(&context, cylinder, 0, 360, 0, 10, true));
    IwFace* face = band->GetFaces()[0];
    const State before(*band.brep);
    IwFaceSnapshotMaps maps;
    IwFaceSnapshot* snapshot = SnapshotIwFace(face, maps);
    ASSERT_NE(snapshot, nullptr);
    IwTA<IwFace*> newFaces;
    ASSERT_EQ(SplitClosedIwFace(&context, 1e-3, face, newFaces, true, nullptr), 1000u);
    ASSERT_EQ(band->GetFaces().GetSize(), 2u);
    IwFace* restored = nullptr;
    bool replaced = false;
    ASSERT_EQ(RestoreIwFaceSnapshot(snapshot, 0, 0, maps, restored, replaced), 1000u);
    EXPECT_TRUE(replaced);
    State(*band.brep).ExpectSame(before);
    // The seam edge is the face's twice again.
    ASSERT_EQ(band->GetEdges().GetSize(), 3u);
    EXPECT_EQ(band->GetEdges()[1]->GetEdgeuses().GetSize(), 4u);
    EXPECT_EQ(band->FinalCheck(), 1000u);
    EXPECT_EQ(DiscardIwFaceSnapshot(snapshot, maps, false), 1000u);
    delete snapshot;
}

}  // namespace

namespace {

TEST_F(AdapterSnapshot, FailingCutIsUndone) {
    IwSurface* cylinder = Adapt(iwrkg::Cylinder());
    ASSERT_NE(cylinder, nullptr);
    BrepHolder band(iwtopo::BuildBand(&context, cylinder, 0, 360, 0, 10, true));
    IwFace* face = band->GetFaces()[0];
    // The top circle's trim curve stops half a degree short of the seam: the
    // face's UV boundary does not close, so a cut gets as far as splitting
    // the circles and then finds no way on.
    IwEdgeuse* top = face->GetLoops()[0]->GetLoopuse(0)->GetFirstEdgeuse()->GetNext()->GetNext();
    const IwExtent1d t = top->GetEdge()->GetInterval();
    top->SetTrimCurve(iwtopo::Line(&context, 2, {360, 10, 0}, {0.5, 10, 0}, t.min, t.max), 0.0);
    const State before(*band.brep);
    IwFaceSnapshotMaps maps;
    IwFaceSnapshot* snapshot = SnapshotIwFace(face, maps);
    ASSERT_NE(snapshot, nullptr);
    IwTA<IwFace*> newFaces;
    EXPECT_EQ(SplitClosedIwFace(&context, 1e-3, face, newFaces, true, nullptr), 1001u);
    EXPECT_GT(band->GetEdges().GetSize(), 3u) << "the failed cut left pieces";
    IwFace* restored = nullptr;
    bool replaced = false;
    ASSERT_EQ(RestoreIwFaceSnapshot(snapshot, 0, 0, maps, restored, replaced), 1000u);
    EXPECT_TRUE(replaced);
    State(*band.brep).ExpectSame(before);
    EXPECT_EQ(DiscardIwFaceSnapshot(snapshot, maps, false), 1000u);
    delete snapshot;
}

}  // namespace
