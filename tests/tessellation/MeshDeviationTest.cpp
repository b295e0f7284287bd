// Mesh deviation: the point-triangle distance in every region, the box tree
// and the two passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/prc/MeshDeviation.h"

namespace {

struct Mesh {
    RkgArray<Point3> points;
    RkgArray<std::uint32_t> triangles;
};

void AddTriangle(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh.triangles.Append(a);
    mesh.triangles.Append(b);
    mesh.triangles.Append(c);
}

// A grid of n x n quads (two triangles each) in the plane z, side 1 each.
Mesh Grid(std::uint32_t n, double z) {
    Mesh mesh;
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            mesh.points.Append(Point3(i, j, z));
        }
    }
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t a = j * (n + 1) + i;
            AddTriangle(mesh, a, a + 1, a + n + 2);
            AddTriangle(mesh, a, a + n + 2, a + n + 1);
        }
    }
    return mesh;
}

// The closed cube [0, s]^3 in 12 triangles, moved along x.
Mesh Cube(double s, double dx) {
    Mesh mesh;
    for (int k = 0; k < 8; ++k) {
        mesh.points.Append(Point3(dx + ((k & 1) != 0 ? s : 0), (k & 2) != 0 ? s : 0, (k & 4) != 0 ? s : 0));
    }
    const std::uint32_t quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : quads) {
        AddTriangle(mesh, q[0], q[1], q[2]);
        AddTriangle(mesh, q[0], q[2], q[3]);
    }
    return mesh;
}

TEST(PointTriangleSquaredDistance, EveryRegionOfOneTriangle) {
    // The triangle (0,0,0), (4,0,0), (0,4,0); the point's height z adds z^2.
    const Point3 tri[3] = {Point3(0, 0, 0), Point3(4, 0, 0), Point3(0, 4, 0)};
    struct Case {
        const char* region;
        Point3 p;
        Point3 nearest;
    };
    const Case cases[] = {
        {"inside", Point3(1, 1, 2), Point3(1, 1, 0)},
        {"edge v0 v1", Point3(2, -3, 1), Point3(2, 0, 0)},
        {"edge v0 v2", Point3(-3, 2, 1), Point3(0, 2, 0)},
        {"edge v1 v2", Point3(3, 3, 1), Point3(2, 2, 0)},
        {"corner v0", Point3(-1, -2, 1), Point3(0, 0, 0)},
        {"corner v1", Point3(6, -1, 1), Point3(4, 0, 0)},
        {"corner v2", Point3(-1, 7, 1), Point3(0, 4, 0)},
        {"beyond v1 along the edge v1 v2", Point3(7, -2, 0), Point3(4, 0, 0)},
        {"beyond v2 along the edge v1 v2", Point3(-2, 7, 0), Point3(0, 4, 0)},
    };
    for (const Case& c : cases) {
        const Point3 e0(4, 0, 0);
        const Point3 e1(0, 4, 0);
        double s = -1.0;
        double t = -1.0;
        const double expected = (c.p.x - c.nearest.x) * (c.p.x - c.nearest.x) +
                                (c.p.y - c.nearest.y) * (c.p.y - c.nearest.y) + c.p.z * c.p.z;
        EXPECT_NEAR(PointTriangleSquaredDistance(c.p, tri[0], tri[1], tri[2], e0, e1, s, t), expected, 1e-12)
            << c.region;
        EXPECT_NEAR(s * 4, c.nearest.x, 1e-12) << c.region;
        EXPECT_NEAR(t * 4, c.nearest.y, 1e-12) << c.region;
        EXPECT_NEAR(PointTriangleSquaredDistance(c.p, tri), expected, 1e-12) << c.region;
    }
}

TEST(PointTriangleSquaredDistance, DegenerateTrianglesAreTheirLongestSide) {
    struct Case {
        const char* name;
        Point3 tri[3];
        Point3 p;
        double expected;
    };
    const Case cases[] = {
        // Collinear, the longest side v0 v1: the point above its middle.
        {"longest v0 v1", {Point3(0, 0, 0), Point3(10, 0, 0), Point3(2, 0, 0)}, Point3(8, 3, 0), 9.0},
        {"longest v0 v2", {Point3(0, 0, 0), Point3(2, 0, 0), Point3(10, 0, 0)}, Point3(9, 0, 4), 16.0},
        {"longest v1 v2", {Point3(5, 0, 0), Point3(0, 0, 0), Point3(10, 0, 0)}, Point3(1, 2, 0), 4.0},
        // Past the segment's end: the distance to the end point.
        {"past the end", {Point3(0, 0, 0), Point3(10, 0, 0), Point3(5, 0, 0)}, Point3(13, 4, 0), 25.0},
        {"two equal corners", {Point3(1, 1, 1), Point3(1, 1, 1), Point3(4, 5, 1)}, Point3(1, 1, 3), 4.0},
        {"one point", {Point3(1, 1, 1), Point3(1, 1, 1), Point3(1, 1, 1)}, Point3(1, 4, 5), 25.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PointTriangleSquaredDistance(c.p, c.tri), c.expected, 1e-9) << c.name;
    }
}

TEST(TriangleBoxTree, LeavesAndDegenerateTriangles) {
    // Fewer than 20 triangles: one leaf holding them all.
    const Mesh small = Grid(3, 0);
    const TriangleBoxTree one(small.points, small.triangles);
    EXPECT_TRUE(one.Root().IsLeaf());
    EXPECT_EQ(one.LeafCount(), 1u);
    EXPECT_EQ(one.Root().triangles.size, 18u);
    EXPECT_EQ(one.Root().box.max.x, 3.0);

    // A large grid splits into leaves below 20, every triangle in one leaf.
    const Mesh large = Grid(40, 0);
    const TriangleBoxTree tree(large.points, large.triangles);
    EXPECT_FALSE(tree.Root().IsLeaf());
    EXPECT_EQ(tree.Root().triangles.size, 0u);
    EXPECT_LT(tree.LargestLeaf(), 20u);
    std::vector<int> seen(large.triangles.size / 3, 0);
    std::vector<const TriangleBoxTree::Node*> stack = {&tree.Root()};
    while (!stack.empty()) {
        const TriangleBoxTree::Node* node = stack.back();
        stack.pop_back();
        if (node->IsLeaf()) {
            for (std::uint32_t i = 0; i < node->triangles.size; ++i) {
                ++seen[node->triangles.data[i]];
            }
        } else {
            stack.push_back(node->children[0].get());
            stack.push_back(node->children[1].get());
        }
    }
    EXPECT_EQ(std::vector<int>(seen.size(), 1), seen);

    // A triangle with two equal corners right under the point is never the
    // nearest: the real triangle farther away is.
    Mesh mesh;
    mesh.points.Append(Point3(0, 0, 0));
    mesh.points.Append(Point3(0, 0, 0));
    mesh.points.Append(Point3(1, 0, 0));
    mesh.points.Append(Point3(0, 0, 5));
    mesh.points.Append(Point3(1, 0, 5));
    mesh.points.Append(Point3(0, 1, 5));
    AddTriangle(mesh, 0, 1, 2);
    AddTriangle(mesh, 3, 4, 5);
    const TriangleBoxTree withDegenerate(mesh.points, mesh.triangles);
    EXPECT_EQ(withDegenerate.Root().triangles.size, 1u);
    double best = 1e300;
    Point3 nearest;
    ASSERT_TRUE(withDegenerate.Query(Point3(0.25, 0, 1), 0.0, true, best, nearest));
    EXPECT_NEAR(best, 16.0, 1e-12);
    EXPECT_NEAR(nearest.z, 5.0, 1e-12);
    // Without shrinking, the radius bounds the search.
    best = 1e300;
    EXPECT_FALSE(withDegenerate.Query(Point3(0.25, 0, 1), 3.0, false, best, nearest));
    EXPECT_TRUE(withDegenerate.Query(Point3(0.25, 0, 1), 4.5, false, best, nearest));

    // A point number past the points.
    Mesh bad = Grid(1, 0);
    bad.triangles.data[4] = 99;
    EXPECT_THROW(TriangleBoxTree(bad.points, bad.triangles), RkStrongAssertFailed);
}

TEST(TriangleBoxTree, QueriesFindTheTrueNearestPoint) {
    const Mesh grid = Grid(30, 0);
    const TriangleBoxTree tree(grid.points, grid.triangles);
    const Point3 probes[] = {Point3(3.3, 7.1, 2), Point3(-2, -2, 0), Point3(29.9, 15.5, -0.5), Point3(40, 40, 3)};
    for (const Point3& p : probes) {
        double brute = 1e300;
        for (std::uint32_t n = 0; n < grid.triangles.size / 3; ++n) {
            const Point3 tri[3] = {grid.points.data[grid.triangles.data[3 * n]],
                                   grid.points.data[grid.triangles.data[3 * n + 1]],
                                   grid.points.data[grid.triangles.data[3 * n + 2]]};
            brute = std::min(brute, PointTriangleSquaredDistance(p, tri));
        }
        double best = 1e300;
        Point3 nearest;
        ASSERT_TRUE(tree.Query(p, 0.0, true, best, nearest));
        EXPECT_NEAR(best, brute, 1e-9);
        const double dx = p.x - nearest.x, dy = p.y - nearest.y, dz = p.z - nearest.z;
        EXPECT_NEAR(dx * dx + dy * dy + dz * dz, brute, 1e-9);
    }
}

TEST(MeshDeviation, Passes) {
    struct Case {
        const char* name;
        Mesh a;
        Mesh b;
        double tolerance;
        bool within;
        double largest;
        std::uint32_t passes;
    };
    const Case cases[] = {
        {"identical meshes", Grid(30, 0), Grid(30, 0), 0.0, true, 0.0, 2},
        {"identical cubes", Cube(4, 0), Cube(4, 0), 0.0, true, 0.0, 2},
        // Moved by 2 along a face normal: out after the first pass.
        {"cube moved by 2", Cube(4, 2), Cube(4, 0), 1.0, false, 2.0, 1},
        {"plane moved by 2", Grid(10, 2), Grid(10, 0), 1.0, false, 2.0, 1},
        {"plane 0.5 above", Grid(10, 0.5), Grid(10, 0), 1.0, true, 0.5, 2},
        // A small patch lies on the large grid, but the large grid's far
        // centroids do not lie on the patch: the second pass finds them.
        {"patch on a plane", Grid(2, 0), Grid(20, 0), 1.0, false, std::hypot(20.0 - 1.0 / 3.0 - 2.0, 20.0 - 2.0 / 3.0 - 2.0), 2},
    };
    for (const Case& c : cases) {
        bool within = !c.within;
        double largest = -1.0;
        MeshDeviationDetails details;
        EXPECT_EQ(MeshDeviation(c.a.points, c.a.triangles, c.b.points, c.b.triangles, c.tolerance, within,
                                &largest, &details),
                  0)
            << c.name;
        EXPECT_EQ(within, c.within) << c.name;
        EXPECT_NEAR(largest, c.largest, 1e-9) << c.name;
        EXPECT_EQ(details.passes, c.passes) << c.name;
    }
}

TEST(MeshDeviation, TheSecondPassIsNotRunOnceOutside) {
    // A moved by 2 along x: the worst centroid is one of A's (x >= 2), so
    // the pass over B's centroids never ran.
    const Mesh a = Cube(4, 2);
    const Mesh b = Cube(4, 0);
    bool within = true;
    double largest = 0.0;
    RkgArray<std::uint32_t> outsideA;
    RkgArray<std::uint32_t> outsideB;
    MeshDeviationDetails details;
    details.outsideA = &outsideA;
    details.outsideB = &outsideB;
    ASSERT_EQ(MeshDeviation(a.points, a.triangles, b.points, b.triangles, 1.0, within, &largest, &details), 0);
    EXPECT_FALSE(within);
    EXPECT_EQ(details.passes, 1u);
    EXPECT_NEAR(details.worstCentroid.x, 6.0, 1e-12);
    EXPECT_NEAR(details.worstNearest.x, 4.0, 1e-12);
    EXPECT_NEAR(largest, 2.0, 1e-12);
    // The face x = 6 (2 from B) and the face x = 2 inside B (its centroids
    // 4/3 from B's sides); the side faces' centroids lie within 2/3.
    EXPECT_EQ(outsideA.size, 4u);
    EXPECT_EQ(outsideB.size, 0u);

    // Per-triangle tolerances of 3 let A within; then B is measured too.
    RkgArray<double> loose;
    for (int i = 0; i < 12; ++i) {
        loose.Append(3.0);
    }
    MeshDeviationDetails tolerant;
    tolerant.tolerancesA = &loose;
    tolerant.tolerancesB = &loose;
    ASSERT_EQ(MeshDeviation(a.points, a.triangles, b.points, b.triangles, 1.0, within, &largest, &tolerant), 0);
    EXPECT_TRUE(within);
    EXPECT_EQ(tolerant.passes, 2u);
    EXPECT_NEAR(largest, 2.0, 1e-9);
    RkgArray<double> tooFew;
    tooFew.Append(3.0);
    tolerant.tolerancesA = &tooFew;
    EXPECT_THROW(MeshDeviation(a.points, a.triangles, b.points, b.triangles, 1.0, within, &largest, &tolerant),
                 RkStrongAssertFailed);
}

TEST(MeshDeviation, NothingToMeasureAgainst) {
    const Mesh a = Cube(1, 0);
    const Mesh empty;
    Mesh flat;
    flat.points.Append(Point3(0, 0, 0));
    AddTriangle(flat, 0, 0, 0);
    for (const Mesh* other : {&empty, static_cast<const Mesh*>(&flat)}) {
        bool within = true;
        double largest = 7.0;
        EXPECT_EQ(MeshDeviation(a.points, a.triangles, other->points, other->triangles, 1.0, within, &largest), -1);
        EXPECT_FALSE(within);
        EXPECT_EQ(largest, 7.0);
    }
    bool within = false;
    double largest = 7.0;
    EXPECT_EQ(MeshDeviation(empty.points, empty.triangles, empty.points, empty.triangles, 1.0, within, &largest), 0);
    EXPECT_TRUE(within);
    EXPECT_EQ(largest, 0.0);
    Mesh bad = Cube(1, 0);
    bad.triangles.data[0] = 8;
    EXPECT_THROW(MeshDeviation(bad.points, bad.triangles, a.points, a.triangles, 1.0, within), RkStrongAssertFailed);
}

}  // namespace
