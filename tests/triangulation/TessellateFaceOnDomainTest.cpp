// Faces bounded by their surface's domain: the loop of four sides, corners
// shared between sides, poles as one point, the seam sides of closed
// directions as one row of pool points, and failures that store nothing.

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "support/SessionTest.h"
#include "support/StubSurface.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/IndexPairs.h"
#include "triangulation/stripes/PolylineSamplers.h"
#include "triangulation/stripes/TessellateFaceOnDomain.h"

namespace {

using Results = RkgArray<RkgCountedPtr<RkTessData>>;

// One coarse setting serves all the tests. FailuresStoreNoFaceData also hands it to
// SampleUVSegment, so its expected point count holds only while both calls get the same values.
RkGraphicParameters Parameters() {
    RkGraphicParameters p;
    p.ChordHeight = 0.01;
    p.Angle = 40.0;
    return p;
}

RkgAxis2Placement Frame() {
    RkgAxis2Placement frame;
    frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return frame;
}

// The index is an offset into the flat float array, not a point number: the third point of a pool
// starts at index 6. Three floats are read from there, so index + 2 must lie inside the array.
Point3 PoolPoint(const RkPoolOfPoints& pool, std::uint32_t index) {
    const float* xyz = pool.Coordinates.data + index;
    return Point3(xyz[0], xyz[1], xyz[2]);
}

double Distance(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Order 0 asks for the position alone, which is why one Point3 is enough room for the result. A
// failing evaluation is recorded as a test failure, but the caller still gets p back and carries
// on.
Point3 SurfacePoint(const RkgSurface& surface, double u, double v) {
    Point3 p;
    EXPECT_EQ(surface.Evaluate(Point2(u, v), 0, nullptr, 1, &p), 0);
    return p;
}

// The copy gives gtest a container it can compare and print as a whole, and gives Reversed
// something to turn round.
std::vector<std::uint32_t> Indices(const RkStripe& stripe) {
    return std::vector<std::uint32_t>(stripe.pointIndices.data, stripe.pointIndices.data + stripe.pointIndices.size);
}

// Reverse iterators do not convert to uint32_t, so the braces pick the vector's range constructor
// and not a list of two elements.
std::vector<std::uint32_t> Reversed(std::vector<std::uint32_t> v) { return {v.rbegin(), v.rend()}; }

// The plane (u, v, 0) over [0, 10]^2 whose evaluation fails on the top side
// off its right corner, so that the bottom and right sides sample and the
// top one does not. Its domain is scriptable.
class FailingTopPlane : public palvex::test::StubSurface {
public:
    // Public so that a test can replace it. Evaluate reads its upper bounds to place the failing
    // side, so the failure moves along with the domain.
    Box2 domain = Box2(Point2(0, 0), Point2(10, 10));

    // The grid holds (order + 1)^2 entries, with the v derivatives running fastest. For order 1,
    // side is 2: entry 0 is the position, entry 1 the v derivative, entry 2 the u derivative and
    // entry 3 the mixed one.
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double*, std::uint8_t, Point3* grid,
                          std::uint8_t, std::uint8_t) const override {
        // The right corner itself must evaluate, because the right side ends there. With the
        // default domain (10, 10) succeeds, while (9, 10) and the left corner (0, 10) fail.
        if (uv.y >= domain.max.y && uv.x < domain.max.x) {
            return -1;
        }
        const std::uint32_t side = order + 1;
        // Clearing everything first covers the mixed and higher derivatives, which vanish on a
        // plane; only the position and the two first derivatives are then filled in.
        for (std::uint32_t k = 0; k < side * side; ++k) {
            grid[k] = Point3();
        }
        grid[0] = Point3(uv.x, uv.y, 0);
        if (order >= 1) {
            grid[1] = Point3(0, 1, 0);
            grid[side] = Point3(1, 0, 0);
        }
        return 0;
    }
    void GetDomain(Box2& out) const override { out = domain; }

protected:
    RkgSurface* CreateCopy() const override { return nullptr; }
};

class TessellateFaceOnDomainTest : public palvex::test::SessionTest {};

TEST(PointsDifferAsFloats, ComparesEachCoordinateNarrowedToFloat) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        Point3 a;
        Point3 b;
        bool differ;
    };
    // Floats near 2 lie about 2.4e-7 apart, so a change of 4.8e-7 survives the narrowing, while
    // 1e-12 next to 1 rounds away. 1e-30 is still a nonzero float and so differs from 0. The two
    // zeros compare equal despite their signs, and NaN differs even from itself.
    const Row rows[] = {
        {"equal", Point3(1, 2, 3), Point3(1, 2, 3), false},
        {"below f32 in x", Point3(1, 2, 3), Point3(1 + 1e-12, 2, 3), false},
        {"below f32 in z", Point3(1, 2, 3), Point3(1, 2, 3 - 1e-11), false},
        {"a float step in y", Point3(1, 2, 3), Point3(1, 2 + 4.8e-7, 3), true},
        {"z only", Point3(0, 0, 0), Point3(0, 0, 1e-30), true},
        {"signed zeros", Point3(0, 0, 0), Point3(-0.0, 0, 0), false},
        {"NaN", Point3(nan, 0, 0), Point3(nan, 0, 0), true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PointsDifferAsFloats(row.a, row.b), row.differ) << row.name;
        // The comparison must not depend on which point comes first.
        EXPECT_EQ(PointsDifferAsFloats(row.b, row.a), row.differ) << row.name;
    }
}

// One surface of the table and what its domain loop must show.
struct DomainCase {
    std::string name;
    RkgCountedPtr<RkgSurface> surface;
    // Checked against IsClosed(1), and closedV against IsClosed(0); the argument is 1 for u and 0
    // for v.
    bool closedU;
    bool closedV;
    // Set where the whole side at the lowest v is a single point in space; topPole says the same
    // of the highest v.
    bool bottomPole;
    bool topPole;
};

// The order is part of the contract: the triangulation test picks the sphere as entry 2 and the
// torus as entry 3. The checks are EXPECT because gtest's ASSERT macros need a function that
// returns void.
std::vector<DomainCase> Cases() {
    std::vector<DomainCase> cases;
    RkgCountedPtr<RkgSurface> plane;
    EXPECT_EQ(MakePlane(Frame(), plane), 0);
    EXPECT_EQ(plane->SetDomain(Box2(Point2(0, 0), Point2(2, 1))), 0);
    cases.push_back({"plane", plane, false, false, false, false});

    RkgCountedPtr<RkgSurface> cylinder;
    EXPECT_EQ(MakeCylinder(Frame(), 1.0, cylinder), 0);
    const Box2 around = cylinder->GetDomain();
    // Only v gets new bounds. The u range is taken over unchanged, so the cylinder still closes
    // around its axis, as its case expects.
    EXPECT_EQ(cylinder->SetDomain(Box2(Point2(around.min.x, 0), Point2(around.max.x, 2))), 0);
    cases.push_back({"cylinder", cylinder, true, false, false, false});

    RkgCountedPtr<RkgSurface> sphere;
    EXPECT_EQ(MakeSphere(Frame(), 1.0, sphere), 0);
    cases.push_back({"sphere", sphere, true, false, true, true});

    RkgCountedPtr<RkgSurface> torus;
    EXPECT_EQ(MakeTorus(Frame(), 2.0, 0.5, torus), 0);
    cases.push_back({"torus", torus, true, true, false, false});
    return cases;
}

// The face goes into slot 1 of two empty slots, so the test also shows that the neighbouring slot
// stays null.
TEST_F(TessellateFaceOnDomainTest, FourSidesCloseOnSharedCornersAndSeamsShareTheirPoints) {
    const RkGraphicParameters parameters = Parameters();
    for (const DomainCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const RkgSurface& surface = *c.surface;
        ASSERT_EQ(surface.IsClosed(1), c.closedU);
        ASSERT_EQ(surface.IsClosed(0), c.closedV);
        RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        Results results;
        results.Append(RkgCountedPtr<RkTessData>());
        results.Append(RkgCountedPtr<RkTessData>());
        // The box is compared further down with the pool of this surface alone, so nothing of the
        // previous surface may remain in it.
        ResetTessBox();
        ASSERT_EQ(TessellateFaceOnDomain(surface, 1, 0, parameters, 0.0, results, pool.Get()), 0);
        EXPECT_EQ(results.data[0].GetPointer(), nullptr);
        ASSERT_NE(results.data[1].GetPointer(), nullptr);
        // The type is confirmed before the static_cast, which checks nothing itself.
        ASSERT_TRUE(results.data[1]->IsOfType(kRkSolidFaceTessDataType));
        auto& face = static_cast<RkSolidFaceTessData&>(*results.data[1]);
        EXPECT_EQ(face.pool.Get(), pool.Get());
        EXPECT_EQ(face.orientation, 0);
        EXPECT_EQ(face.outerLoopIndex, 0);
        EXPECT_EQ(face.styleIndex, 0xFFFF);
        ASSERT_EQ(face.loopStripes.size, 1u);
        ASSERT_EQ(face.loopFlags.size, 1u);
        EXPECT_EQ(face.loopFlags.data[0], 1);
        EXPECT_TRUE(face.HasValidLoopStripes());
        EXPECT_EQ(face.CheckLoopContinuity(0, 0), 0);

        const RkgArray<RkgCountedPtr<RkStripe>>& sides = face.loopStripes.data[0].stripes;
        ASSERT_EQ(sides.size, 4u);
        // The loop runs round the domain with u to the right and v upwards: bottom towards larger
        // u, right towards larger v, top back towards smaller u, left back towards smaller v.
        const RkStripe& bottom = *sides.data[0];
        const RkStripe& right = *sides.data[1];
        const RkStripe& top = *sides.data[2];
        const RkStripe& left = *sides.data[3];
        for (std::uint32_t s = 0; s < 4; ++s) {
            const RkStripe& side = *sides.data[s];
            // The modulo closes the loop: for s = 3 the next side is the bottom again, so the end
            // of the left side is matched with the very first point.
            const RkStripe& next = *sides.data[(s + 1) % 4];
            EXPECT_EQ(side.GetKind(), 1) << s;
            ASSERT_GE(side.pointIndices.size, 2u) << s;
            EXPECT_EQ(side.pointIndices.data[side.pointIndices.size - 1], next.pointIndices.data[0]) << s;
        }

        // Each entry's pool point is the surface at the entry's own UV: the
        // seam side's UVs are its own, on its own side of the domain.
        const Box2 domain = surface.GetDomain();
        double farthest = 0.0;
        for (std::uint32_t s = 0; s < 4; ++s) {
            const RkStripe& side = *sides.data[s];
            // uvs and pointIndices run in parallel: entry i of one belongs to entry i of the
            // other.
            for (std::uint32_t i = 0; i < side.uvs.size; ++i) {
                const UVFloatPair uv = side.uvs.data[i];
                const Point3 exact = SurfacePoint(surface, uv.u, uv.v);
                farthest = std::fmax(farthest, Distance(exact, PoolPoint(*pool, side.pointIndices.data[i])));
            }
        }
        // Both the UVs and the pool coordinates are floats, so the surface evaluated in double can
        // agree with the pool only up to rounding.
        EXPECT_LT(farthest, 1e-5);
        // Exact equality is fair here because the domain bound goes through the same narrowing to
        // float as the stored UV.
        EXPECT_EQ(bottom.uvs.data[0].u, static_cast<float>(domain.min.x));
        EXPECT_EQ(bottom.uvs.data[0].v, static_cast<float>(domain.min.y));
        EXPECT_EQ(left.uvs.data[0].u, static_cast<float>(domain.min.x));
        EXPECT_EQ(left.uvs.data[0].v, static_cast<float>(domain.max.y));
        EXPECT_EQ(top.uvs.data[0].u, static_cast<float>(domain.max.x));
        EXPECT_EQ(right.uvs.data[right.uvs.size - 1].v, static_cast<float>(domain.max.y));

        // Across a closed direction the two sides are one row of points;
        // an open direction keeps them apart.
        const std::uint32_t first = bottom.pointIndices.data[0];
        EXPECT_EQ(left.pointIndices.data[left.pointIndices.size - 1], first);
        if (c.closedU) {
            // The right side runs up and the left side runs down, so one shared row reads
            // backwards: indices 3, 12, 15 on the right must be 15, 12, 3 on the left.
            EXPECT_EQ(Indices(left), Reversed(Indices(right)));
            // The two lower corners are one point in space, so the bottom side ends on the index
            // it started from; the top side does the same.
            EXPECT_EQ(bottom.pointIndices.data[bottom.pointIndices.size - 1], first);
            EXPECT_EQ(top.pointIndices.data[top.pointIndices.size - 1], top.pointIndices.data[0]);
            for (std::uint32_t i = 0; i < left.uvs.size; ++i) {
                EXPECT_EQ(left.uvs.data[i].u, static_cast<float>(domain.min.x));
                // The seam sides share their points but not their u values. Their v values must
                // pair up in mirrored order, or one pool point would stand for two different
                // heights.
                EXPECT_EQ(left.uvs.data[i].v, right.uvs.data[right.uvs.size - 1 - i].v);
            }
        } else {
            for (const std::uint32_t index : Indices(left)) {
                // The left side's own two corners are skipped: these are the points that a bottom
                // or top side collapsed into a pole would share with the right side.
                if (index != first && index != top.pointIndices.data[top.pointIndices.size - 1]) {
                    for (const std::uint32_t other : Indices(right)) {
                        EXPECT_NE(index, other);
                    }
                }
            }
        }
        if (c.closedV) {
            EXPECT_EQ(Indices(top), Reversed(Indices(bottom)));
            EXPECT_EQ(right.pointIndices.data[right.pointIndices.size - 1], right.pointIndices.data[0]);
            for (std::uint32_t s = 0; s < 4; ++s) {
                // This holds because the one case closed in v, the torus, is closed in u as well,
                // which folds all four corners together.
                EXPECT_EQ(sides.data[s]->pointIndices.data[0], first) << "every corner is one point";
            }
        }
        if (c.bottomPole) {
            // A pole side keeps two entries for one point. Their u values differ, so in UV the
            // side still spans the domain and the loop stays a rectangle.
            EXPECT_EQ(bottom.pointIndices.size, 2u);
            EXPECT_EQ(bottom.pointIndices.data[1], bottom.pointIndices.data[0]);
            EXPECT_NE(bottom.uvs.data[1].u, bottom.uvs.data[0].u);
        }
        if (c.topPole) {
            EXPECT_EQ(top.pointIndices.size, 2u);
            EXPECT_EQ(top.pointIndices.data[1], top.pointIndices.data[0]);
        }

        // Every point written went to the pool once and into the box.
        const Box3* box = GetTessBox();
        Box3 poolBox;
        ASSERT_EQ(pool->ComputeBoundingBox(poolBox), 0u);
        EXPECT_LE(Distance(box->min, poolBox.min), 1e-6);
        EXPECT_LE(Distance(box->max, poolBox.max), 1e-6);
        for (const Point2 corner : {domain.min, Point2(domain.max.x, domain.min.y), domain.max,
                                    Point2(domain.min.x, domain.max.y)}) {
            EXPECT_EQ(Box3ContainsPoint(*box, SurfacePoint(surface, corner.x, corner.y)), 1);
        }
    }
}

// The domain loop with interior rows triangulates into a closed surface: an
// open seam or a pole of several points would leave edges of one triangle.
TEST_F(TessellateFaceOnDomainTest, ClosedSurfacesTriangulateWithoutAnOpenSeamOrPole) {
    const RkGraphicParameters parameters = Parameters();
    constexpr double kPi = std::numbers::pi;
    struct Row {
        const char* name;
        std::size_t caseIndex;
        double area;
    };
    const std::vector<DomainCase> cases = Cases();
    // The exact areas are 4 pi r^2 for the sphere with r = 1, about 12.57, and 4 pi^2 R r for the
    // torus with R = 2 and r = 0.5, about 39.48.
    const Row rows[] = {{"sphere", 2, 4 * kPi}, {"torus", 3, 4 * kPi * kPi * 2.0 * 0.5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgSurface& surface = *cases[row.caseIndex].surface;
        RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        Results results;
        results.Append(RkgCountedPtr<RkTessData>());
        ASSERT_EQ(TessellateFaceOnDomain(surface, 0, 1, parameters, 0.0, results, pool.Get()), 0);
        auto& face = static_cast<RkSolidFaceTessData&>(*results.data[0]);
        // The checks below use point indices alone, so no normals are asked for.
        face.outputKind = FaceOutputTrianglesNoNormals;
        // Interior points, one stripe per row, as the fill pass gives them.
        const Box2 domain = surface.GetDomain();
        constexpr int kSteps = 24;
        RkArrayOfStripes fill;
        // Both loops run from 1 to 23 and leave out the domain's border, which the loop sides
        // already cover. Points added on a seam here would be second copies under new indices, and
        // edges there would no longer pair up.
        for (int j = 1; j < kSteps; ++j) {
            RkgCountedPtr<RkStripe> row(new RkStripe);
            for (int i = 1; i < kSteps; ++i) {
                const double u = domain.min.x + (domain.max.x - domain.min.x) * i / kSteps;
                const double v = domain.min.y + (domain.max.y - domain.min.y) * j / kSteps;
                row->pointIndices.Append(pool->AddPoint3d(SurfacePoint(surface, u, v)));
                row->uvs.Append(UVFloatPair{static_cast<float>(u), static_cast<float>(v)});
            }
            fill.stripes.Append(row);
        }
        face.fillStripes.Append(fill);
        const std::uint64_t triangulated = face.Triangulate(&surface, 0);
        EXPECT_EQ(triangulated, 0u);
        // Moving on with continue lets the next surface still be tested. An empty triangle list
        // has to stop here, since the edge check would have nothing to look at.
        if (triangulated != 0 || face.triangles.size == 0) {
            ADD_FAILURE() << "no triangles";
            continue;
        }

        RkgArray<IndexPair> edges;
        double area = 0.0;
        for (std::uint32_t t = 0; t < face.triangles.size; ++t) {
            const PointNormalIndex* corner = face.triangles.data[t].corners;
            Point3 p[3];
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t a = corner[k].point;
                const std::uint32_t b = corner[(k + 1) % 3].point;
                // Equal ends would mean a triangle collapsed onto a repeated point, such as the
                // two entries of a pole side.
                ASSERT_NE(a, b);
                // Sorting the ends makes an edge independent of its direction: neighbours that
                // walk it as 3 to 9 and 9 to 3 both give the pair (3, 9).
                edges.Append(IndexPair{std::min(a, b), std::max(a, b)});
                p[k] = PoolPoint(*pool, a);
            }
            const Point3 e1(p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z);
            const Point3 e2(p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z);
            const Point3 n(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
            // Half the length of the cross product of two edge vectors is the triangle's area,
            // whichever way the triangle faces.
            area += 0.5 * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        }
        // Closed: every edge between two triangles, none on a free boundary.
        EXPECT_TRUE(EveryIndexPairTwice(edges));
        // Flat triangles with their corners on the surface cut below its curves, so the sum may
        // fall short by up to 2 percent, for the sphere down to about 12.32, but may not exceed
        // the exact area. Triangles lying over one another would push it above.
        EXPECT_NEAR(area, row.area, 0.02 * row.area);
        EXPECT_LE(area, row.area);
    }
}

TEST_F(TessellateFaceOnDomainTest, FailuresStoreNoFaceData) {
    const RkGraphicParameters parameters = Parameters();

    // The top side fails: the slot that held data is emptied, the earlier
    // sides' points stay in the pool.
    {
        RkgCountedPtr<FailingTopPlane> surface(new FailingTopPlane);
        RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        Results results;
        // The slot starts with real face data, so finding it null afterwards proves that the
        // failure emptied it.
        results.Append(RkgCountedPtr<RkTessData>(new RkSolidFaceTessData(pool.Get(), 1, 0xFFFF, 0xFFFF)));
        EXPECT_EQ(TessellateFaceOnDomain(*surface, 0, 1, parameters, 0.0, results, pool.Get()), -1);
        EXPECT_EQ(results.size, 1u);
        EXPECT_EQ(results.data[0].GetPointer(), nullptr);
        // The bottom's samples and the right's after their shared corner.
        RkgArray<RkTessSamplePoint> bottom;
        RkgArray<RkTessSamplePoint> right;
        ASSERT_EQ(SampleUVSegment(*surface, nullptr, {0, 0}, {10, 0}, parameters, bottom), 0);
        ASSERT_EQ(SampleUVSegment(*surface, nullptr, {10, 0}, {10, 10}, parameters, right), 0);
        // Each point takes three floats, and the corner (10, 0) ends the bottom and starts the
        // right, so it counts once: with 2 samples on each side that makes 3 * (2 + 2 - 1) = 9.
        // The failed top side adds nothing.
        EXPECT_EQ(pool->Coordinates.size, 3 * (bottom.size + right.size - 1));
    }

    // A domain without finite bounds.
    {
        RkgCountedPtr<FailingTopPlane> surface(new FailingTopPlane);
        // A single infinite bound is enough. The pool must still be empty afterwards, so the call
        // has to fail before any point is added.
        surface->domain = Box2(Point2(0, 0), Point2(std::numeric_limits<double>::infinity(), 1));
        RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        Results results;
        results.Append(RkgCountedPtr<RkTessData>(new RkSolidFaceTessData(pool.Get(), 1, 0xFFFF, 0xFFFF)));
        EXPECT_EQ(TessellateFaceOnDomain(*surface, 0, 1, parameters, 0.0, results, pool.Get()), -1);
        EXPECT_EQ(results.data[0].GetPointer(), nullptr);
        EXPECT_EQ(pool->Coordinates.size, 0u);
    }

    // A face index outside the array touches nothing.
    {
        RkgCountedPtr<RkgSurface> plane;
        ASSERT_EQ(MakePlane(Frame(), plane), 0);
        ASSERT_EQ(plane->SetDomain(Box2(Point2(0, 0), Point2(2, 1))), 0);
        RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        Results results;
        results.Append(RkgCountedPtr<RkTessData>());
        // With one slot, 1 is the first index past the end and -1 lies before the start. Neither
        // may grow the array or add points to the pool, even though the plane itself is valid.
        for (const std::int32_t index : {1, -1}) {
            EXPECT_EQ(TessellateFaceOnDomain(*plane, index, 1, parameters, 0.0, results, pool.Get()), -1) << index;
        }
        EXPECT_EQ(results.size, 1u);
        EXPECT_EQ(pool->Coordinates.size, 0u);
    }
}

// With a null pool the face must own one, and its indices refer to that pool.
TEST_F(TessellateFaceOnDomainTest, WithoutAPoolTheFaceGetsAShrunkPoolOfItsOwn) {
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(Frame(), 1.0, sphere), 0);
    Results results;
    results.Append(RkgCountedPtr<RkTessData>());
    ASSERT_EQ(TessellateFaceOnDomain(*sphere, 0, 1, Parameters(), 0.0, results, nullptr), 0);
    const auto& face = static_cast<const RkSolidFaceTessData&>(*results.data[0]);
    ASSERT_NE(face.pool.GetPointer(), nullptr);
    EXPECT_TRUE(face.pool->IsOfType(kRkNormalizedPoolOfPointsType));
    EXPECT_GT(face.pool->Coordinates.size, 0u);
    // Equal capacity and size show that the spare room left over from growing was given back.
    EXPECT_EQ(face.pool->Coordinates.capacity, face.pool->Coordinates.size);
    // The call passed 1 where the four-side test passes 0, so between them both orientation values
    // are seen to reach the face.
    EXPECT_EQ(face.orientation, 1);
    EXPECT_EQ(face.CheckLoopContinuity(0, 0), 0);
}

}  // namespace
