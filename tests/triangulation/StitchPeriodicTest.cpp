/*
 * Triangulates points on the domain [0, 1] x [0, 2] with its u sides, its v sides or both joined,
 * and checks that the mesh closes across the seams. The periodic flags, periods and domain go into
 * the global engine after it is started and before points are added, and BuildDelaunay then does
 * the closing. Corner tags show which seams a triangle crosses, and triangle counts show whether
 * the surface is closed. The flags are cleared afterwards because the engine is shared with other
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <set>
#include <vector>

#include "MeshChecks.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/StitchPeriodic.h"
#include "triangulation/engine/VertexInsertion.h"

using meshtest::Input;

namespace {

// One way of joining the sides, with the tag bits that the corners of the finished mesh must show
// between them: 1 for u, 2 for v, 3 for both.
struct PeriodicCase {
    bool u;
    bool v;
    std::uint32_t tagBits;
};

// Printed by its fields: the default byte dump shows the padding, which makes
// the test names differ from build to build.
void PrintTo(const PeriodicCase& c, std::ostream* os) {
    *os << "{u " << c.u << ", v " << c.v << ", tags " << c.tagBits << "}";
}

class PeriodicBuild : public ::testing::TestWithParam<PeriodicCase> {
protected:
    void SetUp() override {
        DelaunayEngineState& e = delaunayEngine;
        e.uScale = e.vScale = 1.0;
        StartDelaunayEngine(false);
        e.uPeriodic = GetParam().u;
        e.vPeriodic = GetParam().v;
        // A direction that is not periodic gets period 0, while the domain box below stays the
        // same in all three cases.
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
            // A boundary edge has a live triangle on one side only, so it is counted once.
            b += IsOuter(Opposite({t, i}));
        }
    }
    return b;
}

// Non-Delaunay edges neither of whose ends lies on a boundary edge.
int NonDelaunayEdgesAwayFromTheBoundary() {
    // The set must be complete before edges are judged, because a triangle visited late can still
    // put an end of an earlier edge on the boundary.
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
            // The two triangles may place their shared edge a whole period apart. The destination
            // of n is the same vertex as the origin of h, so the difference between the two
            // positions is the shift that brings d next to a, b and c. For example, a.u = 1.02
            // against nb.u = 0.02 moves d by 1 in u.
            d.u += a.u - nb.u;
            d.v += a.v - nb.v;
            // Strictly greater, so four cocircular points do not count. A bad edge is met from
            // both of its sides and counts twice, which does not matter when the result is
            // compared with 0.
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
    // No point may have been dropped, since the triangle count below is worked out from n.
    ASSERT_EQ(delaunayEngine.vertexCount, n);
    ASSERT_EQ(BuildDelaunay(), 0);
    EXPECT_EQ(delaunayEngine.hullSize, 1);
    meshtest::ExpectValidMesh();
    std::uint32_t tags = 0;
    int seamTriangles = 0;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        const std::uint32_t own = CornerTag(t->corner[0]) | CornerTag(t->corner[1]) | CornerTag(t->corner[2]);
        tags |= own;
        // A triangle with a nonzero tag on some corner reaches across a seam.
        seamTriangles += own != 0;
    }
    EXPECT_EQ(tags, GetParam().tagBits);
    EXPECT_GT(seamTriangles, 10);
    // A ring and a torus both have V - E + F = 0, and counting edges by triangle gives 3F = 2E -
    // B, where B is the number of boundary edges. Together they give F = 2V - B: 4000 triangles
    // for 2000 vertices when nothing is left open.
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
        // Odd i lands just above 0 and even i just below the period, in strips of 0.2% of it:
        // 0.004 of 2 here, 0.002 of 1 for u.
        const double v = GetParam().v ? (i % 2 ? 0.004 * unit(rng) : 2.0 - 0.004 * unit(rng)) : 2 * unit(rng);
        // The mesh already exists, so the vertex is taken straight from the pool and handed to
        // InsertVertex instead of being queued for a build.
        auto* m = static_cast<MeshVertex*>(AllocPoolItem(delaunayEngine.vertexPool));
        *m = MeshVertex{u, v, 0, 0, 0, 0, 1};
        TriangleHandle h;
        // Sets h, the triangle from which InsertVertex starts, so it has to run first.
        ChooseLocateStart(&m->u, h, nullptr);
        const std::int32_t r = InsertVertex(m, h, nullptr);
        if (r != SuccessfulVertex) {
            // A vertex that did not enter the mesh would otherwise stay a live pool item that no
            // triangle uses.
            FreeVertex(m);
        }
        inserted += r == SuccessfulVertex;
    }
    EXPECT_GT(inserted, 250);
    meshtest::ExpectValidMesh();
}

INSTANTIATE_TEST_SUITE_P(Seams, PeriodicBuild,
                         ::testing::Values(PeriodicCase{true, false, 1u}, PeriodicCase{false, true, 2u},
                                           PeriodicCase{true, true, 3u}),
                         [](const auto& info) {
                             // Gives InU, InV and InUInV. The suffixes must be distinct and free
                             // of punctuation, as GoogleTest requires of test names.
                             return std::string(info.param.u ? "InU" : "") + (info.param.v ? "InV" : "");
                         });

namespace {

struct TorusCase {
    const char* name;
    std::vector<meshtest::UV> points;
};

std::vector<meshtest::UV> RandomPoints(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<meshtest::UV> out;
    for (int i = 0; i < n; ++i) {
        // Braces evaluate from left to right, so u is drawn before v and a seed gives the same
        // pairs on each run.
        out.push_back({unit(rng), 2 * unit(rng)});
    }
    return out;
}

// Columns of equal u at both ends of the domain leave chains of boundary
// edges after the v seam; jitter in v keeps the rows from being cocircular.
std::vector<meshtest::UV> Columns(int nu, int nv, double jitter) {
    std::vector<meshtest::UV> out;
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            // Measured in rows: with jitter 0.2, neighbours one row apart stay at least 0.6 apart,
            // so a column keeps its order, and the first row stays above v = 0.
            const double wobble = jitter * std::sin(7.3 * i + 3.1 * j);
            // Dividing by nu keeps u below 1; a column at u = 1 would coincide with the one at 0
            // once the seam is closed.
            out.push_back({static_cast<double>(i) / nu, 2.0 * (j + 0.5 + wobble) / nv});
        }
    }
    return out;
}

}  // namespace

TEST(PeriodicBoth, ClosesATorusThatIsDelaunayAcrossBothSeams) {
    const TorusCase cases[] = {
        {"random 60", RandomPoints(60, 3)},
        {"random 500", RandomPoints(500, 11)},
        {"grid 12 x 16", Columns(12, 16, 0.0)},
        {"columns 9 x 14", Columns(9, 14, 0.2)},
        {"clustered", [] {
             auto p = RandomPoints(300, 23);
             for (auto& q : p) {
                 // Squeezes u into 0.4 to 0.6, so triangles closing the u seam must span the empty
                 // 0.8 of the period.
                 q.u = 0.4 + 0.2 * q.u;
             }
             return p;
         }()},
    };
    DelaunayEngineState& e = delaunayEngine;
    for (const TorusCase& c : cases) {
        SCOPED_TRACE(c.name);
        e.uScale = e.vScale = 1.0;
        StartDelaunayEngine(false);
        e.uPeriodic = e.vPeriodic = 1;
        e.uPeriod = 1.0;
        e.vPeriod = 2.0;
        e.periodicDomain = Box2({0.0, 0.0}, {1.0, 2.0});
        e.recentTriangle = nullptr;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            AddVertexUV(Input(c.points[i].u, c.points[i].v, static_cast<std::uint32_t>(i)));
        }
        ASSERT_EQ(BuildDelaunay(), 0);
        EXPECT_EQ(e.hullSize, 1);
        meshtest::ExpectValidMesh();
        const int n = static_cast<int>(meshtest::LiveVertices().size());
        // A torus has no boundary, so the count is exactly two triangles per vertex: 120 for the
        // 60 random points.
        EXPECT_EQ(static_cast<int>(meshtest::LiveTriangles().size()), 2 * n);
        EXPECT_EQ(BoundaryEdges(), 0);
        EXPECT_EQ(meshtest::CountNonDelaunayEdges(), 0);
        std::set<const MeshVertex*> used;
        std::uint32_t tags = 0;
        for (MeshTriangle* t : meshtest::LiveTriangles()) {
            for (const std::uintptr_t corner : t->corner) {
                used.insert(CornerVertex(corner));
                tags |= CornerTag(corner);
            }
        }
        // The count alone would not reveal a vertex left out of the triangles, so the corners are
        // gathered and compared with the live vertices.
        EXPECT_EQ(static_cast<int>(used.size()), n);
        EXPECT_EQ(tags, 3u);
        e.uPeriodic = e.vPeriodic = 0;
        StopDelaunayEngine();
    }
}

TEST(SeamBounds, GrowWithTheVertexCount) {
    // The round limit fits 2n + 2 with a floor of 10000: 100 vertices would give only 202, while
    // 20000 give 40002. The flip limit at 20000 fits 3n + 3.
    EXPECT_EQ(SeamRoundLimit(100), 10000);
    EXPECT_EQ(SeamRoundLimit(20000), 40002);
    EXPECT_EQ(SeamFlipLimit(20000), 60003);
}
