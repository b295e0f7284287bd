/*
 * Checks TriangulatePlanarPolygon on small polygons in the z = 0 plane, then the helpers
 * IsQuotientOutOfRange and IsFlatIn3D on their own. Polygon and segment points go in through Run;
 * coordinates come back in the point pool and triangles in out, whose corners are offsets into
 * that pool. The global delaunayEngine is shared by the tests, so several cases also check that
 * its triangle pool is empty again after success, failure or an exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "MeshChecks.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/face/TriangulatePlanarPolygon.h"

namespace {

class PlanarPolygon : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine is a global, so these settings get known values before each test. The new
        // pool starts empty, which the offset and size checks rely on.
        delaunayEngine.uScale = delaunayEngine.vScale = 1.0;
        delaunayEngine.snapToChord = 0;
        delaunayEngine.periodicInsertion = 0;
        pool = RkgCountedPtr<RkPoolOfPoints>(new RkPoolOfPoints());
    }

    // segs is read in pairs, one segment per pair. The bounds are polygon indices giving two
    // chains, r0..r1 and r1..r2. out is not cleared here, so a second Run in one test starts with
    // what the first left.
    std::int32_t Run(const std::vector<Point3>& poly, const std::vector<Point3>& segs, std::int32_t r0,
                     std::int32_t r1, std::int32_t r2) {
        RkgArray<Point3> p;
        for (const Point3& x : poly) {
            p.Append(x);
        }
        RkgArray<Point3> q;
        for (const Point3& x : segs) {
            q.Append(x);
        }
        const std::int32_t bounds[3] = {r0, r1, r2};
        const double tolerance = 1e-6;
        return TriangulatePlanarPolygon(pool, Point3(0, 0, 1), nullptr, bounds, &tolerance, p, q, out);
    }

    // Sum of the output triangles' areas in the z = 0 plane.
    double Area() const {
        double sum = 0;
        for (std::uint32_t i = 0; i < out.size; ++i) {
            // A corner's point is the offset of its x in the flat float array, not a point number:
            // the third point added has offset 6.
            const float* a = pool->Coordinates.data + out.data[i].corners[0].point;
            const float* b = pool->Coordinates.data + out.data[i].corners[1].point;
            const float* c = pool->Coordinates.data + out.data[i].corners[2].point;
            sum += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
        }
        return sum;
    }

    RkgCountedPtr<RkPoolOfPoints> pool;
    RkgArray<TriangleIndices> out;
};

const std::vector<Point3> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

}  // namespace

TEST_F(PlanarPolygon, NoSegmentPointsDoNothing) {
    TriangleIndices keep;
    keep.SetPoints(7, 8, 9);
    out.Append(keep);
    EXPECT_EQ(Run(kSquare, {}, 0, 2, 3), 0);
    EXPECT_EQ(out.size, 1u);
    EXPECT_EQ(pool->Coordinates.size, 0u);
}

TEST_F(PlanarPolygon, AZeroFirstEdgeFails) {
    EXPECT_EQ(Run({{1, 1, 0}, {1, 1, 0}, {2, 2, 0}}, {{0, 0, 0}, {1, 0, 0}}, 0, 1, 2), -1);
    EXPECT_EQ(out.size, 0u);
    EXPECT_EQ(delaunayEngine.trianglePool.firstBlock, nullptr);
}

TEST_F(PlanarPolygon, ADiagonalSplitsTheSquareAndPointsAreShared) {
    pool->AddPoint(2, 2, 0);  // already in the pool: reused as polygon point 2
    // Chains 0..2 and 2..3; the diagonal 0-2 is inserted, the polygon edge 1-2 skipped.
    EXPECT_EQ(Run(kSquare, {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {2, 2, 0}}, 0, 2, 3), 0);
    int copies = 0;
    for (std::uint32_t k = 0; k < pool->Coordinates.size; k += 3) {
        copies += pool->Coordinates.data[k] == 2 && pool->Coordinates.data[k + 1] == 2;
    }
    EXPECT_EQ(copies, 1);
    // Square corners 0..3 are pool offsets 3, 6, 0, 9.
    const std::uint32_t offsets[4] = {3, 6, 0, 9};
    ASSERT_GT(out.size, 0u);
    for (std::uint32_t i = 0; i < out.size; ++i) {
        std::set<int> positions;
        for (const PointNormalIndex& c : out.data[i].corners) {
            EXPECT_EQ(c.normal, 0xFFFFFFFFu);
            for (int p = 0; p < 4; ++p) {
                // A corner that matches no square point adds only -1, and so do the three failed
                // comparisons of a matching corner, hence the erase below.
                positions.insert(offsets[p] == c.point ? p : -1);
            }
        }
        positions.erase(-1);
        // Never all three on the first chain (the triangle 0, 1, 2).
        EXPECT_FALSE(positions == std::set<int>({0, 1, 2}));
    }
    EXPECT_EQ(delaunayEngine.trianglePool.firstBlock, nullptr);
}

TEST_F(PlanarPolygon, ARepeatedPointIsOnePoolPointAndOneVertex) {
    const std::vector<Point3> poly = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}, {0, 4, 0}};
    EXPECT_EQ(Run(poly, {{4, 0, 0}, {0, 4, 0}}, 0, 1, 4), 0);
    // Five polygon points, four of them distinct, three floats each: 4 * 3 = 12. The segment ends
    // coincide with polygon points and add nothing.
    EXPECT_EQ(pool->Coordinates.size, 12u);
}

TEST_F(PlanarPolygon, AThreePointPolygonGivesItsTriangle) {
    EXPECT_EQ(Run({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}}, 0, 1, 2), 0);
    ASSERT_EQ(out.size, 1u);
    EXPECT_DOUBLE_EQ(Area(), 0.5);
}

TEST_F(PlanarPolygon, TrianglesJoiningTheChainsCoverTheRegion) {
    // A hexagon split into chains 0..3 and 3..5; the interior point makes
    // triangles off the polygon that are always output.
    std::vector<Point3> poly;
    for (int i = 0; i < 6; ++i) {
        poly.push_back({std::cos(i * M_PI / 3), std::sin(i * M_PI / 3), 0});
    }
    EXPECT_EQ(Run(poly, {{0, 0, 0}, {poly[0].x, poly[0].y, 0}}, 0, 3, 5), 0);
    // Six equilateral triangles of side 1 meet at the centre, each of area sqrt(3) / 4, about
    // 2.598 in total.
    EXPECT_NEAR(Area(), 3 * std::sqrt(3.0) / 2, 1e-6);
    EXPECT_EQ(out.size, 6u);
}

TEST_F(PlanarPolygon, AnOddSegmentCountRaisesAndTheNextCallWorks) {
    EXPECT_THROW(Run(kSquare, {{0, 0, 0}}, 0, 2, 3), RkStrongAssertFailed);
    EXPECT_EQ(delaunayEngine.trianglePool.firstBlock, nullptr);
    // out must still be empty after the exception, or the size of 1 below would not hold.
    EXPECT_EQ(Run({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}}, 0, 1, 2), 0);
    EXPECT_EQ(out.size, 1u);
}

TEST(QuotientRange, DetectsZeroOverflowAndUnderflow) {
    struct Case {
        double a, b;
        bool out;
    };
    // 1e300 / 1e-10 would be 1e310, above the largest double, and 1e-300 / 1e10 would be 1e-310,
    // below the smallest normal one. A zero divisor is out of range even for 0 / 0; a zero
    // numerator alone is not.
    const Case cases[] = {{1, 0, true}, {0, 0, true}, {0, 3, false}, {1, 3, false},
                          {1e300, 1e-10, true}, {1e-300, 1e10, true}, {-5, 2, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsQuotientOutOfRange(c.a, c.b), c.out) << c.a << "/" << c.b;
    }
}

TEST(FlatTriples, EqualIndicesOrCollinearPointsAreFlat) {
    RkPoolOfPoints points;
    points.AddPoint(0, 0, 0);
    points.AddPoint(1, 1, 1);
    points.AddPoint(2, 2, 2);
    points.AddPoint(1, 0, 0);
    points.AddPoint(0, 1, 0);
    EXPECT_TRUE(IsFlatIn3D(3, 3, 6, nullptr));
    // The arguments are pool offsets, 3 per point. Without a pool only equal indices count as
    // flat, so these collinear points pass here and are caught below, where their coordinates are
    // given.
    EXPECT_FALSE(IsFlatIn3D(0, 3, 6, nullptr));
    EXPECT_TRUE(IsFlatIn3D(0, 3, 6, &points));
    EXPECT_FALSE(IsFlatIn3D(0, 9, 12, &points));
}
