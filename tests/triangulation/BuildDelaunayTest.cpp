/*
 * Feeds chosen point sets to the Delaunay engine and checks the mesh by triangle count, hull size,
 * validity and the empty-circle property. All of it runs on one global, delaunayEngine, so a mesh
 * lives between StartDelaunayEngine and StopDelaunayEngine and results must be copied out before
 * the stop. Points normally enter through AddVertexUV, which merges equal (u, v); tests that need
 * true duplicates take records straight from the vertex pool. The later part builds the same
 * points twice, once through BuildDelaunay and once by handing DelaunayRecurse a plainly arranged
 * vertex array, and compares the triangles by point index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "MeshChecks.h"
#include "triangulation/TriangulationFaultHooks.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayEngine.h"

using meshtest::EngineFixture;
using meshtest::Input;

namespace {

using BuildTest = EngineFixture;

std::int32_t TriangleCount() { return static_cast<std::int32_t>(meshtest::LiveTriangles().size()); }

// Triangles as sorted triples of point indices, in pool order.
std::vector<std::array<std::int32_t, 3>> TriangleIndices() {
    // Corners keep the order the triangle stores them in, so comparing two results also compares
    // pool order and corner rotation. A caller that wants neither must sort afterwards.
    std::vector<std::array<std::int32_t, 3>> out;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        out.push_back({CornerVertex(t->corner[0])->pointIndex, CornerVertex(t->corner[1])->pointIndex,
                       CornerVertex(t->corner[2])->pointIndex});
    }
    return out;
}

// Grid point (i, j) gets index i * n + j. The helper returns a value, which rules out ASSERT
// macros, so a failed build is reported and the run goes on. The triples are collected before the
// stop because they are read through live mesh records.
std::vector<std::array<std::int32_t, 3>> BuildGrid(int n) {
    StartDelaunayEngine(false);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            AddVertexUV(Input(i, j, static_cast<std::uint32_t>(i * n + j)));
        }
    }
    EXPECT_EQ(BuildDelaunay(), 0);
    meshtest::ExpectValidMesh();
    std::vector<std::array<std::int32_t, 3>> out = TriangleIndices();
    StopDelaunayEngine();
    return out;
}

}  // namespace

TEST_F(BuildTest, SmallInputsGiveTheirTriangleOrNone) {
    struct Case {
        double pts[3][2];
        std::int32_t result;
        std::int32_t triangles;
        std::int32_t hull;
    };
    // With n distinct points and hull size h, the rows fit triangles = 2n - h - 2. A proper
    // triangle has h = 3, giving 1. Three collinear points have h = 4, as the hull runs along both
    // sides of the line, giving 0; two distinct points have h = 2, again 0.
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {0, 1}}, 0, 1, 3},
        {{{0, 0}, {0, 1}, {1, 0}}, 0, 1, 3},
        {{{0, 0}, {1, 1}, {2, 2}}, 0, 0, 4},
        {{{0, 0}, {1, 0}, {1, 0}}, 0, 0, 2},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty engine. The rows share points such as (0, 0), which would
        // otherwise merge with those of the row before.
        StopDelaunayEngine();
        StartDelaunayEngine(false);
        for (const auto& p : c.pts) {
            // Distinct creation at equal (u, v): bypass the merge of AddVertex.
            const std::int32_t before = delaunayEngine.vertexCount;
            AddVertexUV(Input(p[0], p[1]));
            // An unchanged count means the point was merged into an existing vertex. In the one
            // row with a repeat, its twin was added just before, so the last live vertex is the
            // one to copy.
            if (delaunayEngine.vertexCount == before) {
                const MeshVertex last = *meshtest::LiveVertices().back();
                auto* v = static_cast<MeshVertex*>(AllocPoolItem(delaunayEngine.vertexPool));
                *v = last;
                // The copy brought its twin's number along. It needs one of its own, and the
                // engine's count has to include it.
                v->number = ++delaunayEngine.vertexCount;
            }
        }
        EXPECT_EQ(BuildDelaunay(), c.result);
        EXPECT_EQ(TriangleCount(), c.triangles);
        EXPECT_EQ(delaunayEngine.hullSize, c.hull);
        meshtest::ExpectValidMesh();
    }
}

// Three vertices are enough in number, but only one is left once equal ones are removed, and the
// build fails. Two distinct places among three vertices still return 0, as the small inputs show.
TEST_F(BuildTest, ThreeVerticesAtOnePointBuildNothing) {
    for (int i = 0; i < 3; ++i) {
        auto* v = static_cast<MeshVertex*>(AllocPoolItem(delaunayEngine.vertexPool));
        *v = MeshVertex{0.5, 0.5, 0, 0, 0, i, ++delaunayEngine.vertexCount};
    }
    EXPECT_EQ(BuildDelaunay(), -1);
    EXPECT_EQ(delaunayEngine.meshBuilt, 0);
    EXPECT_EQ(TriangleCount(), 0);
    EXPECT_EQ(delaunayEngine.trianglePool.liveItems, 0);
    // The surplus vertices are freed even though the build fails.
    EXPECT_EQ(meshtest::LiveVertices().size(), 1u);
}

// Here the number of vertices given decides: two distinct ones fail, whereas three that reduce to
// two succeed without a triangle.
TEST_F(BuildTest, FewerThanThreeVerticesFail) {
    AddVertexUV(Input(0, 0));
    AddVertexUV(Input(1, 0));
    EXPECT_EQ(BuildDelaunay(), -1);
    EXPECT_EQ(delaunayEngine.trianglePool.liveItems, 0);
}

TEST_F(BuildTest, RandomPointsGiveTheDelaunayTriangulation) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int n = 10000;
    for (int i = 0; i < n; ++i) {
        AddVertexUV(Input(unit(rng), unit(rng), static_cast<std::uint32_t>(i)));
    }
    // The count check below uses n, so it holds only if no two random points were merged.
    ASSERT_EQ(delaunayEngine.vertexCount, n);
    ASSERT_EQ(BuildDelaunay(), 0);
    EXPECT_EQ(delaunayEngine.meshBuilt, 1);
    meshtest::ExpectValidMesh();
    EXPECT_EQ(meshtest::CountNonDelaunayEdges(), 0);
    // Euler's formula for a triangulated point set with h hull vertices. The four corners of a
    // square give 2 * 4 - 4 - 2 = 2.
    EXPECT_EQ(TriangleCount(), 2 * n - delaunayEngine.hullSize - 2);
    // The hull edge kept in the outer triangle is a real edge on the outside.
    const TriangleHandle hull = DecodeTriangle(delaunayEngine.outerTriangle->neighbor[0]);
    // Crossing the edge from the inside leads back to the outer triangle, so the two neighbour
    // links agree.
    EXPECT_EQ(Opposite(hull).tri, delaunayEngine.outerTriangle);
}

TEST_F(BuildTest, ExactDuplicatesAreFreed) {
    AddVertexUV(Input(0, 0, 0));
    AddVertexUV(Input(1, 0, 1));
    AddVertexUV(Input(0, 1, 2));
    AddVertexUV(Input(1, 1, 3));
    auto* dup = static_cast<MeshVertex*>(AllocPoolItem(delaunayEngine.vertexPool));
    *dup = MeshVertex{1, 0, 0, 0, 0, 9, ++delaunayEngine.vertexCount};
    ASSERT_EQ(BuildDelaunay(), 0);
    // Four distinct corners give two triangles. The fifth vertex, a second (1, 0), must add none,
    // and its record must go back to the pool.
    EXPECT_EQ(TriangleCount(), 2);
    EXPECT_EQ(meshtest::LiveVertices().size(), 4u);
    meshtest::ExpectValidMesh();
}

// Mended: the engine kept the last located triangle across a stop, so that
// the next mesh started its point location in the freed blocks of the last.
TEST(DelaunayEngineLifetime, StopAndStartForgetTheLastLocatedTriangle) {
    StartDelaunayEngine(false);
    ASSERT_EQ(delaunayEngine.recentTriangle, nullptr);
    MeshTriangle stale{};
    delaunayEngine.recentTriangle = &stale;
    StopDelaunayEngine();
    EXPECT_EQ(delaunayEngine.recentTriangle, nullptr);
    // Set again after the stop, so that the start is shown to clear the pointer by itself. The
    // stale triangle is a local whose address is only compared.
    delaunayEngine.recentTriangle = &stale;
    StartDelaunayEngine(false);
    EXPECT_EQ(delaunayEngine.recentTriangle, nullptr);
    StopDelaunayEngine();
}

TEST(BuildGridTest, AGridIsValidAndIdenticalInTwoRuns) {
    // These tests run without the fixture, so they set the scales of the global engine themselves.
    delaunayEngine.uScale = delaunayEngine.vScale = 1.0;
    const auto first = BuildGrid(100);
    const auto second = BuildGrid(100);
    // 100 points a side make 99 * 99 cells of two triangles each, 19602 in all. The comparison
    // after it is on the raw lists, so pool order and corner order must repeat too.
    EXPECT_EQ(first.size(), 2u * 99 * 99);
    EXPECT_EQ(first, second);
}

// A grid has four cocircular points in every cell: which diagonal each cell
// gets is the construction's tie rule, and it must not follow the order the
// vertices came in.
TEST(BuildGridTest, TheOrderOfTheVerticesDoesNotChangeAGridsTriangles) {
    delaunayEngine.uScale = delaunayEngine.vScale = 1.0;
    const int n = 60;
    std::vector<std::uint32_t> order(n * n);
    for (std::uint32_t k = 0; k < order.size(); ++k) {
        order[k] = k;
    }
    const auto build = [&]() {
        StartDelaunayEngine(false);
        for (const std::uint32_t k : order) {
            // The index k fixes the point's place, u = k / n and v = k % n, whatever its turn in
            // the order. Triangles from differently ordered runs can therefore be compared by
            // index.
            AddVertexUV(Input(static_cast<int>(k) / n, static_cast<int>(k) % n, k));
        }
        EXPECT_EQ(BuildDelaunay(), 0);
        meshtest::ExpectValidMesh();
        std::vector<std::array<std::int32_t, 3>> out = TriangleIndices();
        StopDelaunayEngine();
        // Pool order and the first corner may depend on the input order, so both are sorted away
        // and only the choice of triangles is compared.
        for (auto& t : out) {
            std::sort(t.begin(), t.end());
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto inRows = build();
    ASSERT_EQ(inRows.size(), 2u * (n - 1) * (n - 1));
    std::reverse(order.begin(), order.end());
    EXPECT_EQ(build(), inRows);
    // The shuffle starts from the reversed order and has a fixed seed, so a failure can be
    // repeated.
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    EXPECT_EQ(build(), inRows);
}

TEST_F(BuildTest, OfExactDuplicatesTheFirstMadeStays) {
    AddVertexUV(Input(0, 0, 0));
    AddVertexUV(Input(1, 0, 1));
    AddVertexUV(Input(0, 1, 2));
    // Duplicates made behind the index's back, each at a corner already taken.
    for (std::int32_t k = 0; k < 3; ++k) {
        // k % 2 gives u = 0, 1, 0, so (0, 0) ends up with three vertices and (1, 0) with two. The
        // late ones carry indices 10 to 12, which must not show up in the triangle.
        auto* dup = static_cast<MeshVertex*>(AllocPoolItem(delaunayEngine.vertexPool));
        *dup = MeshVertex{static_cast<double>(k % 2), 0, 0, 0, 0, 10 + k, ++delaunayEngine.vertexCount};
    }
    ASSERT_EQ(BuildDelaunay(), 0);
    ASSERT_EQ(TriangleCount(), 1);
    auto corners = TriangleIndices().front();
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, (std::array<std::int32_t, 3>{0, 1, 2}));
}

TEST_F(BuildTest, ConvexPositionAndFansPassTheFixedLoopBounds) {
    // 12,000 points on a parabola: a merge needs nL + nR rounds.
    const int n = 12000;
    for (int i = 0; i < n; ++i) {
        const double x = (i - n / 2) * (1.0 / 1024);
        AddVertexUV(Input(x, x * x / 8, static_cast<std::uint32_t>(i)));
    }
    ASSERT_EQ(delaunayEngine.vertexCount, n);
    ASSERT_EQ(BuildDelaunay(), 0);
    meshtest::ExpectValidMesh();
    // Every point of a parabola is on the hull, so h = n and 2n - h - 2 becomes n - 2.
    EXPECT_EQ(TriangleCount(), n - 2);
    EXPECT_EQ(meshtest::CountNonDelaunayEdges(), 0);
}

TEST_F(BuildTest, ACentreWithManyPointsAroundItBuilds) {
    const int n = 20000;
    AddVertexUV(Input(0, 0, 0));
    for (int i = 0; i < n; ++i) {
        const double a = i * (2 * M_PI / n);
        AddVertexUV(Input(100 * std::cos(a), 100 * std::sin(a), static_cast<std::uint32_t>(i + 1)));
    }
    ASSERT_EQ(delaunayEngine.vertexCount, n + 1);
    ASSERT_EQ(BuildDelaunay(), 0);
    meshtest::ExpectValidMesh();
    EXPECT_EQ(meshtest::CountNonDelaunayEdges(), 0);
    // Read from the engine rather than taken as n, so the check holds even if some circle point is
    // not on the hull. If all are, 2 * 20001 - 20000 - 2 = 20000 triangles, one for each step
    // around the centre.
    const std::int32_t h = delaunayEngine.hullSize;
    EXPECT_EQ(TriangleCount(), 2 * (n + 1) - h - 2);
}

// The recursion needs at least two vertices and throws on fewer, where BuildDelaunay returns -1
// for too small an input.
TEST_F(BuildTest, RecursingOverFewerThanTwoVerticesThrows) {
    AddVertexUV(Input(0, 0, 0));
    MeshVertex* a[1] = {meshtest::LiveVertices()[0]};
    TriangleHandle farleft;
    TriangleHandle farright;
    for (const std::int32_t n : {1, 0, -3}) {
        EXPECT_THROW(DelaunayRecurse(a, n, 0, farleft, farright), RkDelaunayException) << n;
    }
}

// The construction may place its own records in the corners while it
// builds; a build that fails part way must still leave every corner on a live
// vertex (read through a freed record, the sanitizer stops the test).
TEST_F(BuildTest, AFailedBuildLeavesEveryCornerOnAVertex) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (std::uint32_t k = 0; k < 5000; ++k) {
        AddVertexUV(Input(unit(rng), unit(rng), k));
    }
    // The triangle pool's second block, needed past 4092 triangles.
    palvex::detail::SetPoolBlockFailureCountdown(1);
    // The countdown is armed only after all vertices are in, so the block that fails is one the
    // build asks for. It is disarmed straight afterwards, or a later allocation could fail as
    // well.
    EXPECT_THROW(BuildDelaunay(), RkDelaunayException);
    palvex::detail::SetPoolBlockFailureCountdown(0);
    const std::vector<MeshVertex*> live = meshtest::LiveVertices();
    const std::set<const MeshVertex*> vertices(live.begin(), live.end());
    std::size_t corners = 0;
    std::size_t strays = 0;
    BeginPoolWalk(delaunayEngine.trianglePool);
    for (MeshTriangle* t = NextAnyTriangle(); t != nullptr; t = NextAnyTriangle()) {
        for (const std::uintptr_t corner : t->corner) {
            // Null corners belong to ghost triangles and are skipped. The others are looked up by
            // address, without reading the record they point to.
            if (CornerVertex(corner) != nullptr) {
                ++corners;
                strays += vertices.count(CornerVertex(corner)) == 0 ? 1 : 0;
            }
        }
    }
    // Guards against an empty check: the failure must come late enough that thousands of triangles
    // exist to be examined.
    EXPECT_GT(corners, 3u * 4000);
    EXPECT_EQ(strays, 0u);
}

// Small sides keep the fixed bound of 10000. Large ones pass it: 12001 is 6000 + 6000 + 1, and
// 60003 is 3 * 20000 + 3.
TEST(MergeBounds, RaiseTheFixedBoundsForLargeSides) {
    EXPECT_EQ(MergeRoundLimit(10, 10), 10000);
    EXPECT_EQ(MergeRoundLimit(6000, 6000), 12001);
    EXPECT_EQ(MergeFlipLimit(100), 10000);
    EXPECT_EQ(MergeFlipLimit(20000), 60003);
}

TEST_F(BuildTest, CollinearPointsWithRepeatsGiveNoTriangle) {
    std::mt19937 rng(5);
    std::vector<int> order(1000);
    for (int i = 0; i < 1000; ++i) {
        // 1000 entries over 700 values, so 0 to 299 occur twice. Steps of 0.25 and 0.5 are exact
        // in binary, which keeps the points exactly on the line v = 2u.
        order[i] = i % 700;
    }
    std::shuffle(order.begin(), order.end(), rng);
    for (int k : order) {
        AddVertexUV(Input(k * 0.25, k * 0.5, static_cast<std::uint32_t>(k)));
    }
    ASSERT_EQ(BuildDelaunay(), 0);
    EXPECT_EQ(TriangleCount(), 0);
    // No live item at all means that no ghost triangles are left behind either.
    EXPECT_EQ(delaunayEngine.trianglePool.liveItems, 0);
}

TEST_F(BuildTest, CollinearPlusRandomPointsGiveAValidMesh) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 500; ++i) {
        AddVertexUV(Input(i / 500.0, 0.5, static_cast<std::uint32_t>(i)));
    }
    for (int i = 0; i < 500; ++i) {
        AddVertexUV(Input(unit(rng), unit(rng), static_cast<std::uint32_t>(500 + i)));
    }
    // Counted from the live vertices, since points that coincide are merged and n could fall below
    // 1000.
    const auto n = static_cast<std::int32_t>(meshtest::LiveVertices().size());
    ASSERT_EQ(BuildDelaunay(), 0);
    meshtest::ExpectValidMesh();
    EXPECT_EQ(meshtest::CountNonDelaunayEdges(), 0);
    EXPECT_EQ(TriangleCount(), 2 * n - delaunayEngine.hullSize - 2);
}

namespace {

// The cut arrangement as first built: one sort on u, then the median of
// every part selected on alternating axes; kept here as the reference the
// construction's own arrangement must equal.
template <int kAxis>
bool ReferenceKeyLess(const MeshVertex* a, const MeshVertex* b) {
    const double a1 = kAxis == 0 ? a->u : a->v;
    const double b1 = kAxis == 0 ? b->u : b->v;
    const double a2 = kAxis == 0 ? a->v : a->u;
    const double b2 = kAxis == 0 ? b->v : b->u;
    // Orders by the cut axis and breaks ties on the other, so distinct points never compare equal.
    // On axis 0, (1, 5) comes before (1, 7), and both before (2, 0). Zeros of either sign compare
    // equal here.
    return a1 < b1 || (a1 == b1 && a2 < b2);
}

// Puts the median at n / 2 with smaller keys before it, then does the same to both parts on the
// other axis. Parts of two or three always use u, whatever axis was passed, so they end fully
// sorted by u.
void ReferenceAlternate(MeshVertex** a, std::int32_t n, int axis) {
    const std::int32_t divider = n / 2;
    if (n <= 3) {
        axis = 0;
    }
    std::nth_element(a, a + divider, a + n, axis == 0 ? ReferenceKeyLess<0> : ReferenceKeyLess<1>);
    if (n - divider >= 2) {
        // With n = 3 the left part is a single vertex and needs no further cut; only the right
        // pair is arranged.
        if (n >= 4) {
            ReferenceAlternate(a, divider, 1 - axis);
        }
        ReferenceAlternate(a + divider, n - divider, 1 - axis);
    }
}

using TriangleSet = std::vector<std::array<std::int32_t, 3>>;

// Real triangles (no ghost corner) as rotated so the smallest point index
// leads, sorted: the same set with the same orientation compares equal.
TriangleSet RealTriangles() {
    TriangleSet out;
    BeginPoolWalk(delaunayEngine.trianglePool);
    for (MeshTriangle* t = NextAnyTriangle(); t != nullptr; t = NextAnyTriangle()) {
        if (CornerVertex(t->corner[0]) == nullptr || CornerVertex(t->corner[1]) == nullptr ||
            CornerVertex(t->corner[2]) == nullptr) {
            continue;
        }
        std::array<std::int32_t, 3> c{CornerVertex(t->corner[0])->pointIndex,
                                      CornerVertex(t->corner[1])->pointIndex,
                                      CornerVertex(t->corner[2])->pointIndex};
        // Rotation keeps the orientation, which sorting would lose: (5, 2, 9) becomes (2, 9, 5),
        // but its mirror (5, 9, 2) becomes (2, 5, 9).
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
        out.push_back(c);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The index k is the position in points, so both kinds of build label their triangles alike. The
// reference path skips BuildDelaunay and with it the removal of duplicates, so the points should
// be distinct.
TriangleSet BuildWith(const std::vector<meshtest::UV>& points, bool reference) {
    DelaunayEngineState& e = delaunayEngine;
    e.uScale = e.vScale = 1.0;
    e.uPeriodic = e.vPeriodic = 0;
    StartDelaunayEngine(false);
    for (std::size_t k = 0; k < points.size(); ++k) {
        AddVertexUV(Input(points[k].u, points[k].v, static_cast<std::uint32_t>(k)));
    }
    if (reference) {
        std::vector<MeshVertex*> a = meshtest::LiveVertices();
        const auto n = static_cast<std::int32_t>(a.size());
        // The full sort on u already makes the first cut, so both halves go on with axis 1, and
        // the recursion below starts on axis 0 to match.
        std::sort(a.begin(), a.end(), ReferenceKeyLess<0>);
        const std::int32_t divider = n / 2;
        if (n - divider >= 2) {
            if (divider >= 2) {
                ReferenceAlternate(a.data(), divider, 1);
            }
            ReferenceAlternate(a.data() + divider, n - divider, 1);
        }
        TriangleHandle farleft;
        TriangleHandle farright;
        DelaunayRecurse(a.data(), n, 0, farleft, farright);
    } else {
        EXPECT_EQ(BuildDelaunay(), 0);
        meshtest::ExpectValidMesh();
    }
    TriangleSet out = RealTriangles();
    StopDelaunayEngine();
    return out;
}

}  // namespace

// Cocircular input keeps the choice between diagonals to the arrangement:
// grids and lattice circles show any departure from the reference's cuts.
TEST(BuildArrangementTest, TheCutsGiveTheReferenceTriangles) {
    struct Case {
        const char* name;
        std::vector<meshtest::UV> points;
    };
    std::vector<Case> cases;
    const auto grid = [](int nu, int nv, double su, double sv) {
        std::vector<meshtest::UV> p;
        for (int i = 0; i < nu; ++i) {
            for (int j = 0; j < nv; ++j) {
                p.push_back({i * su, j * sv});
            }
        }
        std::shuffle(p.begin(), p.end(), std::mt19937(static_cast<unsigned>(nu * 131 + nv)));
        return p;
    };
    cases.push_back({"square grid", grid(47, 47, 1.0, 1.0)});
    cases.push_back({"thin grid", grid(5, 301, 1.0, 1.0)});
    cases.push_back({"stretched grid", grid(33, 20, 0.125, 4.0)});
    // Zero coordinates of either sign are one key: the sorts must not part
    // them (a grid large enough for the radix passes).
    std::vector<meshtest::UV> signedZeros = grid(53, 61, 1.0, 1.0);
    for (meshtest::UV& p : signedZeros) {
        // The shift moves the zero row and column inside the grid. The sign of a zero then
        // alternates along them with the parity of u + v, so zeros of both signs meet in one
        // column and one row.
        p.u -= 17.0;
        p.v -= 13.0;
        const bool odd = static_cast<int>(p.u + p.v) % 2 != 0;
        p.u = p.u == 0.0 && odd ? -0.0 : p.u;
        p.v = p.v == 0.0 && !odd ? -0.0 : p.v;
    }
    cases.push_back({"signed zeros", signedZeros});
    std::vector<meshtest::UV> rings;
    for (int r = 1; r <= 6; ++r) {
        // Integer points on circles of radius 5r (3-4-5 and axis points).
        for (const auto& [a, b] : std::vector<std::pair<int, int>>{{3, 4}, {4, 3}, {5, 0}, {0, 5}}) {
            for (const int su : {-1, 1}) {
                for (const int sv : {-1, 1}) {
                    rings.push_back({static_cast<double>(su * a * r), static_cast<double>(sv * b * r)});
                }
            }
        }
    }
    // The sign loops make each axis point twice, as (5, 0) is the same for either sv. Each radius
    // yields 16 points, 12 of them distinct. Sorting brings equal ones together, which std::unique
    // needs.
    std::sort(rings.begin(), rings.end(), [](const meshtest::UV& a, const meshtest::UV& b) {
        return a.u < b.u || (a.u == b.u && a.v < b.v);
    });
    rings.erase(std::unique(rings.begin(), rings.end(),
                            [](const meshtest::UV& a, const meshtest::UV& b) { return a.u == b.u && a.v == b.v; }),
                rings.end());
    cases.push_back({"lattice circles", rings});
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The small sizes lie close to the parts of two and three where the cuts end; 5000 exercises
    // many levels.
    for (const int n : {4, 5, 7, 12, 33, 5000}) {
        std::vector<meshtest::UV> p;
        for (int k = 0; k < n; ++k) {
            // A third of the points share a u with another: the key's
            // second rule decides their cuts.
            const double u = k % 3 == 2 ? p[k - 1].u : unit(rng);
            p.push_back({u, unit(rng)});
        }
        cases.push_back({"random", p});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " of " << c.points.size());
        const TriangleSet reference = BuildWith(c.points, true);
        // Two empty sets would compare equal, so the reference must hold at least one triangle.
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(BuildWith(c.points, false), reference);
    }
}
