#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "MeshChecks.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/StitchPeriodic.h"
#include "triangulation/engine/VertexInsertion.h"

using meshtest::Input;

namespace {

struct PeriodicCase {
    bool u;
    bool v;
    std::uint32_t tagBits;
};

class PeriodicBuild : public ::testing::TestWithParam<PeriodicCase> {
protected:
    void SetUp() override {
        DelaunayEngineState& e = delaunayEngine;
        e.uScale = e.vScale = 1.0;
        StartDelaunayEngine(false);
        e.uPeriodic = GetParam().u;
        e.vPeriodic = GetParam().v;
        e.uPeriod = GetParam().u ? 1.0 : 0.0;
        e.vPeriod = GetParam().v ? 2.0 : 0.0;
        e.periodicDomain = Box2({0.0, 0.0}, {1.0, 2.0});
        e.recentTriangle = nullptr;
    }
    void TearDown() override {
        StopDelaunayEngine();
        delaunayEngine.uPeriodic = delaunayEngine.vPeriodic = 0;
    }
};

int BoundaryEdges() {
    int b = 0;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        for (int i = 0; i < 3; ++i) {
            b += IsOuter(Opposite({t, i}));
        }
    }
    return b;
}

// Non-Delaunay edges neither of whose ends lies on a boundary edge.
int NonDelaunayEdgesAwayFromTheBoundary() {
    std::set<const MeshVertex*> boundary;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const TriangleHandle h{t, i};
            if (IsOuter(Opposite(h))) {
                boundary.insert(Origin(h));
                boundary.insert(Destination(h));
            }
        }
    }
    int bad = 0;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const TriangleHandle h{t, i};
            const TriangleHandle n = Opposite(h);
            if (IsOuter(n) || boundary.count(Origin(h)) || boundary.count(Destination(h))) {
                continue;
            }
            const meshtest::UV a = meshtest::CornerUV(OriginSlot(h));
            const meshtest::UV b = meshtest::CornerUV(DestinationSlot(h));
            const meshtest::UV c = meshtest::CornerUV(ApexSlot(h));
            meshtest::UV d = meshtest::CornerUV(ApexSlot(n));
            const meshtest::UV nb = meshtest::CornerUV(DestinationSlot(n));
            d.u += a.u - nb.u;
            d.v += a.v - nb.v;
            bad += meshtest::ExactIncircle(a, b, c, d) > 0;
        }
    }
    return bad;
}

}  // namespace

TEST_P(PeriodicBuild, ClosesTheSeamWithTaggedDelaunayTriangles) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        AddVertexUV(Input(unit(rng), 2 * unit(rng), static_cast<std::uint32_t>(i)));
    }
    ASSERT_EQ(delaunayEngine.vertexCount, n);
    ASSERT_EQ(BuildDelaunay(), 0);
    EXPECT_EQ(delaunayEngine.hullSize, 1);
    meshtest::ExpectValidMesh();
    std::uint32_t tags = 0;
    int seamTriangles = 0;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        const std::uint32_t own = CornerTag(t->corner[0]) | CornerTag(t->corner[1]) | CornerTag(t->corner[2]);
        tags |= own;
        seamTriangles += own != 0;
    }
    EXPECT_EQ(tags, GetParam().tagBits);
    EXPECT_GT(seamTriangles, 10);
    EXPECT_EQ(static_cast<int>(meshtest::LiveTriangles().size()), 2 * n - BoundaryEdges());
    // Closed in u the mesh is Delaunay; closed in v, slivers along the
    // open u sides that span most of the period may stay.
    if (GetParam().u) {
        EXPECT_EQ(meshtest::CountNonDelaunayEdges(), 0);
    } else {
        EXPECT_EQ(NonDelaunayEdgesAwayFromTheBoundary(), 0);
    }
}

TEST_P(PeriodicBuild, InsertionAcrossTheSeamKeepsTheMeshValid) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 300; ++i) {
        AddVertexUV(Input(unit(rng), 2 * unit(rng), static_cast<std::uint32_t>(i)));
    }
    ASSERT_EQ(BuildDelaunay(), 0);
    int inserted = 0;
    for (int i = 0; i < 300; ++i) {
        // Close to the seams, where triangles cross them.
        const double u = GetParam().u ? (i % 2 ? 0.002 * unit(rng) : 1.0 - 0.002 * unit(rng)) : unit(rng);
        const double v = GetParam().v ? (i % 2 ? 0.004 * unit(rng) : 2.0 - 0.004 * unit(rng)) : 2 * unit(rng);
        auto* m = static_cast<MeshVertex*>(AllocPoolItem(delaunayEngine.vertexPool));
        *m = MeshVertex{u, v, 0, 0, 0, -1, 0, {0, 0}, 1};
        TriangleHandle h;
        ChooseLocateStart(&m->u, h, nullptr);
        const std::int32_t r = InsertVertex(m, h, nullptr);
        if (r != SuccessfulVertex) {
            FreeVertex(m);
        }
        inserted += r == SuccessfulVertex;
    }
    EXPECT_GT(inserted, 250);
    meshtest::ExpectValidMesh();
}

INSTANTIATE_TEST_SUITE_P(Seams, PeriodicBuild,
                         ::testing::Values(PeriodicCase{true, false, 1u}, PeriodicCase{false, true, 2u}),
                         [](const auto& info) {
                             return std::string(info.param.u ? "InU" : "") + (info.param.v ? "InV" : "");
                         });

TEST(PeriodicBoth, IsRefusedUntilTheCornerClosingExists) {
    DelaunayEngineState& e = delaunayEngine;
    e.uScale = e.vScale = 1.0;
    StartDelaunayEngine(false);
    e.uPeriodic = e.vPeriodic = 1;
    e.uPeriod = e.vPeriod = 1.0;
    e.periodicDomain = Box2({0.0, 0.0}, {1.0, 1.0});
    for (int i = 0; i < 50; ++i) {
        AddVertexUV(Input((i % 7) / 7.0 + 0.01 * (i % 3), (i / 7) / 8.0, static_cast<std::uint32_t>(i)));
    }
    EXPECT_THROW(BuildDelaunay(), RkDelaunayException);
    e.uPeriodic = e.vPeriodic = 0;
    StopDelaunayEngine();
}

TEST(SeamBounds, GrowWithTheVertexCount) {
    EXPECT_EQ(SeamRoundLimit(100), 10000);
    EXPECT_EQ(SeamRoundLimit(20000), 40002);
    EXPECT_EQ(SeamFlipLimit(20000), 60003);
}
