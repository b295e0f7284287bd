/*
 * Builds small Delaunay meshes, forces segments between numbered vertices into them with
 * InsertSegment, and checks the subsegments that result. The fixture fills a point pool and the
 * global engine from the same list of points, builds the mesh and only then marks it built, so
 * Build must come before the first InsertSegment. Results are read back through vertex numbers,
 * chain lengths and the pool's coordinates. The engine is shared between tests, which is why SetUp
 * and the looping tests reset parts of it.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "MeshChecks.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/engine/VertexInsertion.h"

using meshtest::EngineFixture;
using meshtest::Input;

namespace {

class SegmentTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        DelaunayEngineState& e = delaunayEngine;
        // The engine is a global that outlives a test, so a triangle remembered from an earlier
        // mesh must not serve as a starting point in the next one.
        e.recentTriangle = nullptr;
        e.snapToChord = 0;
        e.snapSegmentStart = e.snapSegmentEnd = nullptr;
        e.loopsCrossed = 0;
        e.periodicInsertion = 0;
    }

    struct Point {
        double u, v, x, y, z;
    };

    // Vertex numbers follow the order of the points; 3D points given.
    void Build(const std::vector<Point>& points) {
        for (const Point& p : points) {
            // The pool keeps floats while the vertex gets the doubles. The returned index ties the
            // two copies together.
            const std::uint32_t index =
                pool.AddPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
            AddVertexUV(Input(p.u, p.v, index, p.x, p.y, p.z));
        }
        // A failed ASSERT returns from Build, so meshBuilt is not set here for a mesh that could
        // not be built.
        ASSERT_EQ(BuildDelaunay(), 0);
        delaunayEngine.meshBuilt = 1;
    }

    void Check() {
        meshtest::ExpectValidMesh();
        meshtest::ExpectValidSubsegments();
    }

    static MeshVertex* V(std::int32_t n) { return GetVertexByNumber(n); }

    RkPoolOfPoints pool;
};

}  // namespace

TEST_F(SegmentTest, ZeroOrEqualNumbersChangeNothing) {
    Build({{0, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 0, 1, 0}});
    // Zero in either place gives -1, since numbering starts at 1. Equal numbers give 0 instead:
    // there is nothing to insert, but that is not an error.
    EXPECT_EQ(InsertSegment(0, 2, &pool, nullptr), -1);
    EXPECT_EQ(InsertSegment(2, 0, &pool, nullptr), -1);
    EXPECT_EQ(InsertSegment(2, 2, &pool, nullptr), 0);
    EXPECT_EQ(delaunayEngine.subsegmentPool.maxItems, 0);
}

TEST_F(SegmentTest, GetVertexByNumberChecksTheSlotRange) {
    Build({{0, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 0, 1, 0}});
    EXPECT_EQ(V(2)->u, 1.0);
    EXPECT_THROW(V(0), RkStrongAssertFailed);
    // Three points make vertices 1 to 3, so 4 is the first number past the end.
    EXPECT_THROW(V(4), RkStrongAssertFailed);
}

TEST_F(SegmentTest, AnExistingEdgeGetsOneSubsegmentAndMarkerThreeOnTheSecondPass) {
    struct Case {
        std::uint32_t first, second, again1, again2;
    };
    // The first case repeats the same direction and still expects 3, so marker 3 stands for a
    // second pass, not for two opposite directions. The other two reverse the second call or start
    // from the reversed one.
    const Case cases[] = {{1, 2, 1, 2}, {1, 2, 2, 1}, {2, 1, 1, 2}};
    for (const Case& c : cases) {
        // A new engine makes vertex numbers start at 1 again, so V(1) and V(2) belong to this
        // case's mesh.
        StopDelaunayEngine();
        StartDelaunayEngine(false);
        delaunayEngine.recentTriangle = nullptr;
        Build({{0, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {0.5, 1, 0.5, 1, 0}});
        EXPECT_EQ(InsertSegment(c.first, c.second, &pool, nullptr), 0);
        std::vector<MeshSubsegment*> subs = meshtest::AllSubsegments();
        ASSERT_EQ(subs.size(), 1u);
        // Marker 1: the segment runs endpoint[0] -> endpoint[1].
        const MeshVertex* from = V(static_cast<std::int32_t>(c.first));
        EXPECT_EQ(subs[0]->marker, subs[0]->endpoint[0] == from ? 1 : 2);
        InsertSegment(c.again1, c.again2, &pool, nullptr);
        EXPECT_EQ(meshtest::AllSubsegments().size(), 1u);
        EXPECT_EQ(subs[0]->marker, 3);
        Check();
    }
}

TEST_F(SegmentTest, ASegmentThroughAVertexSnapsItOntoThe3DChord) {
    struct Case {
        double endZ;
        bool moves;
    };
    // With endZ 0 the chord runs from (0, 0, 0) to (2, 0, 0), and vertex 3 at (1, 0.5, 0.25) moves
    // to its middle, (1, 0, 0). With endZ -1 both ends are (0, 0, -1): a chord of no length gives
    // no position to snap to, so the vertex stays.
    const Case cases[] = {{0.0, true}, {-1.0, false}};
    for (const Case& c : cases) {
        StopDelaunayEngine();
        StartDelaunayEngine(false);
        delaunayEngine.recentTriangle = nullptr;
        pool.Coordinates.SetCapacity(0);
        // Vertex 3 lies on the UV segment 1-2; its 3D point is off the chord.
        const double bx = c.moves ? 2.0 : 0.0;
        Build({{0, 0, 0, 0, c.endZ}, {2, 0, bx, 0, c.endZ}, {1, 0, 1, 0.5, 0.25}, {1, 1, 1, 1, 0}, {1, -1, 1, -1, 0}});
        delaunayEngine.snapToChord = 1;
        InsertSegment(1, 2, &pool, nullptr);
        EXPECT_EQ(meshtest::AllSubsegments().size(), 2u);
        EXPECT_EQ(meshtest::ChainLength(V(1), V(2)), 2);
        const MeshVertex* mid = V(3);
        if (c.moves) {
            EXPECT_DOUBLE_EQ(mid->x, 1.0);
            EXPECT_DOUBLE_EQ(mid->y, 0.0);
            EXPECT_DOUBLE_EQ(mid->z, 0.0);
            // pointIndex is the offset of x in the flat coordinate array, so + 1 is y. The pool's
            // copy must move along with the vertex.
            EXPECT_EQ(pool.Coordinates[mid->pointIndex + 1], 0.0f);
        } else {
            EXPECT_EQ(mid->y, 0.5);
            EXPECT_EQ(pool.Coordinates[mid->pointIndex + 1], 0.5f);
        }
        Check();
    }
}

TEST_F(SegmentTest, ACrossingSplitsBothSegmentsAtTheIntersection) {
    // The short diagonal 1-2 is a mesh edge; 3-4 crosses it at (2, 2).
    Build({{1, 1, 1, 1, 0}, {3, 3, 3, 3, 8}, {0, 4, 0, 4, 0}, {4, 0, 4, 0, 0}});
    InsertSegment(1, 2, &pool, nullptr);
    ASSERT_EQ(meshtest::ChainLength(V(1), V(2)), 1);
    EXPECT_EQ(delaunayEngine.loopsCrossed, 0);
    // Taken after the first segment, so that growth measured below comes from the crossing alone.
    const std::uint32_t poolSize = pool.Coordinates.size;
    InsertSegment(3, 4, &pool, nullptr);
    EXPECT_EQ(delaunayEngine.loopsCrossed, 1);
    MeshVertex* cross = nullptr;
    for (MeshVertex* v : meshtest::LiveVertices()) {
        if (v->u == 2 && v->v == 2) {
            cross = v;
        }
    }
    ASSERT_NE(cross, nullptr);
    // 3D interpolated along the first segment (z runs 0 to 8).
    EXPECT_DOUBLE_EQ(cross->z, 4.0);
    // Vertices 3 and 4 both have z 0, so a 4 can only come from segment 1-2, halfway between 0 and
    // 8.
    EXPECT_EQ(pool.Coordinates[cross->pointIndex + 2], 4.0f);
    EXPECT_GE(pool.Coordinates.size, poolSize + 3);
    EXPECT_EQ(meshtest::ChainLength(V(1), V(2)), 2);
    EXPECT_EQ(meshtest::ChainLength(V(3), V(4)), 2);
    EXPECT_EQ(meshtest::AllSubsegments().size(), 4u);
    // The split has to be at this very vertex: 1 + 1 pieces through it make up the 2 of the whole
    // chain.
    EXPECT_EQ(meshtest::ChainLength(V(1), cross) + meshtest::ChainLength(cross, V(2)),
              meshtest::ChainLength(V(1), V(2)));
    Check();
}

TEST_F(SegmentTest, ABlockedSegmentBecomesAChainThroughMidpoints) {
    // A thin fan of points makes the long edge 1-2 absent from the mesh.
    std::vector<Point> points = {{0, 0, 0, 0, 0}, {10, 0, 10, 0, 0}};
    for (int i = 1; i < 10; ++i) {
        // Odd i lies just below the line v = 0 and even i just above, so edges between neighbours
        // cut across the segment.
        points.push_back({i + 0.5, (i % 2 == 0 ? 0.05 : -0.05), i + 0.5, 0, 0});
    }
    Build(points);
    InsertSegment(1, 2, &pool, nullptr);
    const int pieces = meshtest::ChainLength(V(1), V(2));
    EXPECT_GE(pieces, 2);
    EXPECT_EQ(pieces, static_cast<int>(meshtest::AllSubsegments().size()));
    // The 11 given points take 33 floats; more than that means the insertion added points of its
    // own.
    EXPECT_GT(pool.Coordinates.size, 11u * 3);
    Check();
    EXPECT_EQ(meshtest::CountNonDelaunayEdges(), 0);
}

TEST_F(SegmentTest, SixHundredCollinearVerticesGiveSixHundredPieces) {
    std::vector<Point> points;
    for (int i = 0; i <= 600; ++i) {
        points.push_back({i * 1.0, 0, i * 1.0, 0, 0});
    }
    // Points on one line span no triangle; one point on either side gives the mesh its area.
    points.push_back({300, 50, 300, 50, 0});
    points.push_back({300, -50, 300, -50, 0});
    Build(points);
    InsertSegment(1, 601, &pool, nullptr);
    EXPECT_EQ(meshtest::ChainLength(V(1), V(601)), 600);
    EXPECT_GT(ScoutStepLimit(), 500);
    Check();
}

TEST_F(SegmentTest, RandomConstraintsAreRecoveredAsChains) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Point> points;
    for (int i = 0; i < 400; ++i) {
        // Separate statements fix which draw becomes u, an order C++ leaves open for function
        // arguments.
        const double u = unit(rng);
        const double v = unit(rng);
        points.push_back({u, v, u, v, 0});
    }
    Build(points);
    struct Segment {
        std::int32_t a, b;
    };
    std::vector<Segment> segments;
    for (int i = 0; i < 30; ++i) {
        // The remainder is 0 to 399, so adding 1 gives the valid numbers 1 to 400.
        const auto a = static_cast<std::int32_t>(1 + rng() % 400);
        const auto b = static_cast<std::int32_t>(1 + rng() % 400);
        if (a != b) {
            InsertSegment(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), &pool, nullptr);
            segments.push_back({a, b});
        }
    }
    Check();
    for (const Segment& s : segments) {
        // Later segments may split earlier ones, so only the existence of a chain is checked, not
        // its length.
        EXPECT_GE(meshtest::ChainLength(V(s.a), V(s.b)), 1) << s.a << " " << s.b;
    }
}

TEST(SegmentBounds, DirectionToleranceStopsGrowingAt500Searches) {
    struct Case {
        std::int32_t count;
        double tolerance;
    };
    // The values follow 1e-10 times the square of the count, with the count held at 500: 3 gives
    // 9e-10, while 500 and 70000 both give 2.5e-5. The square of 70000 would not fit in 32 bits,
    // so the last case also covers holding the count before squaring.
    const Case cases[] = {{1, 1e-10}, {3, 9e-10}, {500, 1e-10 * 250000.0}, {70000, 1e-10 * 250000.0}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(DirectionTolerance(c.count), c.tolerance) << c.count;
    }
}
