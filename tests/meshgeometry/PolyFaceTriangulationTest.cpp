// Poly faces triangulated through the face driver over the plane of their
// loops, and the callers that now receive the triangles.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "geometry/RkPolyBrepModel.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkStripe.h"
#include "meshgeometry/PolyFaceTriangulation.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"
#include "tessellation/polybrep/PolyBrepEntityTriangles.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"

namespace {

// The checks compute in double with this type of their own, so lengths, areas and normals do not
// depend on the geometry code being tested.
struct P {
    double x, y, z;
};

P Sub(const P& a, const P& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// For two edges of a triangle the length of the result is twice the area, and its direction
// follows the order of the corners. The area, sliver and orientation checks below all rest on
// this.
P Cross(const P& a, const P& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(const P& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Plane coordinates (u, v) placed on a tilted plane through (5, -2, 1): the
// frame is orthonormal, so areas and distances carry over unchanged.
P Tilted(double u, double v) { return {5.0 + u, -2.0 + 0.6 * v, 1.0 + 0.8 * v}; }
// And back: the plane coordinates of a point of that plane.
double U(const P& p) { return p.x - 5.0; }
// A projection on the direction (0, 0.6, 0.8). For v = 4, Tilted gives y = 0.4 and z = 4.2, and
// 0.6 * 2.4 + 0.8 * 3.2 is 4 again.
double V(const P& p) { return 0.6 * (p.y + 2.0) + 0.8 * (p.z - 1.0); }

// The type parameter chooses between a plain pool and one that keeps normals, while callers see
// the base type. Only points are added, so a pool for normals starts without any. The returned
// handle shares the object, which therefore outlives the local one.
template <class Pool>
RkgCountedPtr<RkPoolOfPoints> PoolOf(const std::vector<P>& points) {
    RkgCountedPtr<Pool> pool(new Pool);
    for (const P& p : points) {
        pool->AddPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    return RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer());
}

// Expects a float offset as stored in loops and triangles, not a point number, and does not check
// it against the pool size.
P PointOf(const RkPoolOfPoints& pool, std::uint32_t offset) {
    const float* c = pool.Coordinates.data + offset;
    return {c[0], c[1], c[2]};
}

// Loops of point numbers (offsets are 3 x the number).
RkgArray<std::uint32_t> LoopNoNormal(std::initializer_list<std::uint32_t> numbers) {
    RkgArray<std::uint32_t> loop;
    for (std::uint32_t n : numbers) {
        loop.Append(3 * n);
    }
    return loop;
}

// The normal half is 0 throughout, whether or not the pool holds a normal there; the tests use the
// point half of these entries.
RkgArray<PointNormalIndex> LoopWithNormals(std::initializer_list<std::uint32_t> numbers) {
    RkgArray<PointNormalIndex> loop;
    for (std::uint32_t n : numbers) {
        loop.Append(PointNormalIndex{3 * n, 0});
    }
    return loop;
}

// Takes point numbers and leaves Normal as constructed. Tests that depend on a direction set it
// afterwards.
RkPolyFaceNoNormal FaceNoNormal(std::initializer_list<std::initializer_list<std::uint32_t>> loops) {
    RkPolyFaceNoNormal face;
    for (const auto& loop : loops) {
        face.Loops.Append(LoopNoNormal(loop));
    }
    return face;
}

RkPolyFace FaceWithNormals(std::initializer_list<std::initializer_list<std::uint32_t>> loops) {
    RkPolyFace face;
    for (const auto& loop : loops) {
        face.Loops.Append(LoopWithNormals(loop));
    }
    return face;
}

// The 4 x 4 square with the 2 x 2 hole [1, 3]^2 on the tilted plane: points
// 0..3 the outer corners, 4..7 the hole's.
std::vector<P> SquareWithHolePoints() {
    // Both loops run counter-clockwise in (u, v). The hole is not reversed, so it has to be
    // recognised without help from its direction.
    return {Tilted(0, 0), Tilted(4, 0), Tilted(4, 4), Tilted(0, 4),
            Tilted(1, 1), Tilted(3, 1), Tilted(3, 3), Tilted(1, 3)};
}

// Checks that the triangles tile the ring: every centroid inside the outer
// square and outside the hole, every triangle with area; answers the total.
double RingArea(const RkPoolOfPoints& pool, const std::vector<std::array<std::uint32_t, 3>>& triangles) {
    double area = 0.0;
    for (const auto& t : triangles) {
        const P a = PointOf(pool, t[0]);
        const P b = PointOf(pool, t[1]);
        const P c = PointOf(pool, t[2]);
        // Twice the area; the lower bound rejects triangles that have collapsed to a line.
        const double twice = Length(Cross(Sub(b, a), Sub(c, a)));
        EXPECT_GT(twice, 1e-6);
        // The centroid shows a triangle lying in the hole or outside the square, but not one that
        // covers the hole in part. The caller closes that gap by comparing the total with 16 - 4 =
        // 12.
        const P g{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        const double u = U(g);
        const double v = V(g);
        EXPECT_TRUE(u > 0 && u < 4 && v > 0 && v < 4) << u << " " << v;
        EXPECT_FALSE(u > 1 && u < 3 && v > 1 && v < 3) << "centroid in the hole: " << u << " " << v;
        area += twice / 2;
    }
    return area;
}

// Reduces both kinds of triangle record to triples of point offsets, so that one set of checks
// serves the per-vertex and the one-normal form.
std::vector<std::array<std::uint32_t, 3>> Corners(const RkgArray<TriangleIndices>& triangles) {
    std::vector<std::array<std::uint32_t, 3>> out;
    for (std::uint32_t i = 0; i < triangles.size; ++i) {
        const PointNormalIndex* c = triangles.data[i].corners;
        out.push_back({c[0].point, c[1].point, c[2].point});
    }
    return out;
}

std::vector<std::array<std::uint32_t, 3>> Corners(const RkgArray<TriangleOneNormal>& triangles) {
    std::vector<std::array<std::uint32_t, 3>> out;
    for (std::uint32_t i = 0; i < triangles.size; ++i) {
        const std::uint32_t* p = triangles.data[i].points;
        out.push_back({p[0], p[1], p[2]});
    }
    return out;
}

// Each loop of the record is expected to be a single stripe. UVs and point offsets are parallel
// arrays matched by position, hence the check that they are equally long.
std::vector<std::uint32_t> StripeOffsets(const RkSolidFaceTessData& record, std::uint32_t loop) {
    const RkArrayOfStripes& stripes = record.loopStripes.data[loop];
    EXPECT_EQ(stripes.stripes.size, 1u);
    const RkStripe& stripe = *stripes.stripes.data[0];
    EXPECT_EQ(stripe.uvs.size, stripe.pointIndices.size);
    return std::vector<std::uint32_t>(stripe.pointIndices.data, stripe.pointIndices.data + stripe.pointIndices.size);
}

std::vector<std::uint8_t> Flags(const RkSolidFaceTessData& record) {
    return std::vector<std::uint8_t>(record.loopFlags.data, record.loopFlags.data + record.loopFlags.size);
}

}  // namespace

// The answer comes from the indices alone. Fewer than three entries are degenerate, and so are
// exactly three with any two equal; {0, 1, 2, 0} passes, since its fourth entry just closes a
// proper triangle.
TEST(PolyFaceTriangulation, DegenerateLoopsAreTheShortOnesAndTriplesWithARepeat) {
    const struct {
        std::initializer_list<std::uint32_t> loop;
        bool degenerate;
    } cases[] = {
        {{}, true},           {{0}, true},          {{0, 1}, true},        {{0, 1, 0}, true}, {{0, 0, 1}, true},
        {{0, 1, 1}, true},    {{0, 1, 2}, false},   {{0, 1, 2, 0}, false},
        // Four or more are never degenerate: no coordinate is looked at.
        {{5, 5, 5, 5}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDegenerateLoop(LoopNoNormal(c.loop)), c.degenerate) << c.loop.size();
        EXPECT_EQ(IsDegenerateLoop(LoopWithNormals(c.loop)), c.degenerate) << c.loop.size();
    }
}

TEST(PolyFaceTriangulation, FaceRecordHoldsOneClosedStripePerUsableLoop) {
    std::vector<P> points = SquareWithHolePoints();
    // Point 8 lies on point 0: a loop may close on a copy of its first point.
    points.push_back(Tilted(0, 0));
    const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf<RkPoolOfPoints>(points);
    const struct {
        const char* what;
        RkPolyFaceNoNormal face;
        // A stripe is closed by adding its first offset again, so points 0, 1, 2, 3 give 0, 3, 6,
        // 9, 0. Nothing is added when the loop already ends on that point or on one in the same
        // place, such as point 8 with offset 24.
        std::vector<std::vector<std::uint32_t>> stripes;
        // The flag is 1 for the stripe made from the face's loop 0 and 0 for later loops. If loop
        // 0 is degenerate and left out, no stripe carries a 1, as in the last row, although
        // outerLoopIndex is still 0.
        std::vector<std::uint8_t> flags;
    } cases[] = {
        {"outer and hole", FaceNoNormal({{0, 1, 2, 3}, {4, 5, 6, 7}}),
         {{0, 3, 6, 9, 0}, {12, 15, 18, 21, 12}}, {1, 0}},
        {"first point repeated: not closed again", FaceNoNormal({{0, 1, 2, 3, 0}}), {{0, 3, 6, 9, 0}}, {1}},
        {"closed on a copy of the first point", FaceNoNormal({{0, 1, 2, 3, 8}}), {{0, 3, 6, 9, 24}}, {1}},
        {"(a, b, a) left out, (a, b, c, a) kept", FaceNoNormal({{0, 1, 2, 0}, {4, 5, 4}}), {{0, 3, 6, 0}}, {1}},
        {"degenerate first loop", FaceNoNormal({{4, 5, 4}, {0, 1, 2, 3}, {4, 5, 6, 7}}),
         {{0, 3, 6, 9, 0}, {12, 15, 18, 21, 12}}, {0, 0}},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkSolidFaceTessData> record;
        RkgCountedPtr<RkgSurface> plane;
        ASSERT_EQ(MakeFaceTessData(c.face, pool, record, plane), 0) << c.what;
        ASSERT_TRUE(record) << c.what;
        ASSERT_TRUE(plane) << c.what;
        // The record refers to the caller's pool and not to a copy, so its offsets and those of
        // the face mean the same points.
        EXPECT_EQ(record->pool.GetPointer(), pool.GetPointer()) << c.what;
        EXPECT_EQ(record->outerLoopIndex, 0u) << c.what;
        EXPECT_EQ(record->orientation, 1u) << c.what;
        EXPECT_EQ(record->outputKind, 2u) << c.what;
        EXPECT_EQ(Flags(*record), c.flags) << c.what;
        ASSERT_EQ(record->loopStripes.size, c.stripes.size()) << c.what;
        for (std::uint32_t i = 0; i < record->loopStripes.size; ++i) {
            EXPECT_EQ(StripeOffsets(*record, i), c.stripes[i]) << c.what << " loop " << i;
            // The UVs are the points' plane coordinates, up to the frame the
            // plane chose: distances between them are those in space.
            const RkStripe& stripe = *record->loopStripes.data[i].stripes.data[0];
            for (std::uint32_t k = 1; k < stripe.uvs.size; ++k) {
                const double du = stripe.uvs.data[k].u - stripe.uvs.data[0].u;
                const double dv = stripe.uvs.data[k].v - stripe.uvs.data[0].v;
                const P a = PointOf(*pool, stripe.pointIndices.data[0]);
                const P b = PointOf(*pool, stripe.pointIndices.data[k]);
                // For the closing entry the distance in space is 0, so this also checks that the
                // loop closes in UV. The bound allows for coordinates that were stored as floats.
                EXPECT_NEAR(std::sqrt(du * du + dv * dv), Length(Sub(b, a)), 1e-5) << c.what;
            }
        }
    }
    // The per-vertex form reads the point half of its loop entries alike.
    RkgCountedPtr<RkSolidFaceTessData> record;
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakeFaceTessData(FaceWithNormals({{4, 5, 4}, {0, 1, 2, 3}}), pool, record, plane), 0);
    // Loop (4, 5, 4) is left out, so stripe 0 comes from the face's second loop. Stripe numbers
    // and loop numbers differ once a loop has been dropped.
    EXPECT_EQ(StripeOffsets(*record, 0), (std::vector<std::uint32_t>{0, 3, 6, 9, 0}));
    EXPECT_EQ(Flags(*record), (std::vector<std::uint8_t>{0}));
}

TEST(PolyFaceTriangulation, PlaneFollowsTheStoredNormalAndFailsWithoutOne) {
    // Points 0 to 3 are a unit square; 0, 1, 4 and 5 lie on the x axis, which gives the loop of
    // four distinct points without a plane.
    const RkgCountedPtr<RkPoolOfPoints> pool =
        PoolOf<RkPoolOfPoints>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}});
    // The square runs counter-clockwise seen from above, so its winding suggests +z. With a stored
    // normal of -1 the axis must still follow the normal and not the winding.
    for (const float z : {1.0f, -1.0f}) {
        RkPolyFaceNoNormal face = FaceNoNormal({{0, 1, 2, 3}});
        face.Normal[2] = z;
        RkgCountedPtr<RkgSurface> plane;
        ASSERT_EQ(MakePolyFacePlane(face, pool, plane), 0) << z;
        ASSERT_TRUE(plane);
        const RkgAxis2Placement* frame = plane->GetPlacement();
        ASSERT_NE(frame, nullptr);
        EXPECT_NEAR(frame->GetZDirection().z, z, 1e-12) << "the axis is the stored normal";
        EXPECT_NEAR(frame->GetOrigin().x, 0.5, 1e-12) << "origin at the centroid";
        EXPECT_NEAR(frame->GetOrigin().y, 0.5, 1e-12);
        RkPolyFace twin = FaceWithNormals({{0, 1, 2, 3}});
        twin.Normal[2] = z;
        // The handle still holds the plane of the first face, which a successful call replaces.
        ASSERT_EQ(MakePolyFacePlane(twin, pool, plane), 0) << z;
        EXPECT_NEAR(plane->GetPlacement()->GetZDirection().z, z, 1e-12);
    }
    const struct {
        const char* what;
        RkPolyFaceNoNormal face;
    } failures[] = {
        {"no loop", FaceNoNormal({})},
        {"only degenerate loops", FaceNoNormal({{0, 1}, {0, 1, 0}})},
        {"collinear points", FaceNoNormal({{0, 1, 4, 5}})},
    };
    for (const auto& c : failures) {
        RkgCountedPtr<RkgSurface> plane;
        // Fills the handle with a valid plane first. Finding it empty after the failed call then
        // shows that failure clears the output and does not leave an old plane behind.
        ASSERT_EQ(MakePolyFacePlane(FaceNoNormal({{0, 1, 2}}), pool, plane), 0);
        EXPECT_EQ(MakePolyFacePlane(c.face, pool, plane), -1) << c.what;
        EXPECT_FALSE(plane) << c.what;
        // The record is likewise filled beforehand, so an empty handle afterwards is the work of
        // the call.
        RkgCountedPtr<RkSolidFaceTessData> record(new RkSolidFaceTessData);
        EXPECT_EQ(MakeFaceTessData(c.face, pool, record, plane), -1) << c.what;
        EXPECT_FALSE(record) << c.what;
        EXPECT_FALSE(plane) << c.what;
    }
    RkgCountedPtr<RkSolidFaceTessData> record;
    RkgCountedPtr<RkgSurface> plane;
    // Without a pool the call answers -1; it does not raise.
    EXPECT_EQ(MakeFaceTessData(FaceNoNormal({{0, 1, 2, 3}}), RkgCountedPtr<RkPoolOfPoints>(), record, plane), -1);
    // Point 7 starts at offset 21, but six points fill 18 floats. A bad index raises, unlike
    // degenerate geometry, which is answered with -1.
    EXPECT_THROW(MakePolyFacePlane(FaceNoNormal({{0, 1, 2, 7}}), pool, plane), RkStrongAssertFailed)
        << "an offset past the pool";
}

TEST(PolyFaceTriangulation, RingOfASquareWithAHoleInBothForms) {
    // The one-normal form on a plain pool, the per-vertex form on a pool
    // that keeps the normals the driver makes.
    {
        const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf<RkPoolOfPoints>(SquareWithHolePoints());
        RkPolyFaceNoNormal face = FaceNoNormal({{0, 1, 2, 3}, {4, 5, 6, 7}});
        RkgArray<TriangleOneNormal> out;
        // The fourth argument is the append flag. With 0 the triangles are kept in the face's
        // Triangulation and out stays as it was.
        ASSERT_EQ(Triangulate(face, pool, 2, 0, out), 0);
        ASSERT_TRUE(face.Triangulation);
        EXPECT_EQ(out.size, 0u) << "no append without the flag";
        const RkgArray<TriangleOneNormal>& made = face.Triangulation->Triangles;
        // A polygon with n corners and h holes splits into n + 2h - 2 triangles, here 8 + 2 - 2 =
        // 8, provided that no point is added.
        EXPECT_EQ(made.size, 8u) << "8 corners, one hole: 8 triangles";
        EXPECT_EQ(face.Triangulation->Strips.size + face.Triangulation->Fans.size, 0u);
        EXPECT_NEAR(RingArea(*pool, Corners(made)), 12.0, 1e-4);
        // Each record carries the unit normal of its own three points.
        for (std::uint32_t i = 0; i < made.size; ++i) {
            // The expected normal is computed from the corners in their stored order, so a record
            // whose normal and corner order disagree fails even if both lie along the plane's
            // axis.
            const TriangleOneNormal& t = made.data[i];
            const P n = Cross(Sub(PointOf(*pool, t.points[1]), PointOf(*pool, t.points[0])),
                              Sub(PointOf(*pool, t.points[2]), PointOf(*pool, t.points[0])));
            const double l = Length(n);
            EXPECT_NEAR(t.normal[0], n.x / l, 1e-6) << i;
            EXPECT_NEAR(t.normal[1], n.y / l, 1e-6) << i;
            EXPECT_NEAR(t.normal[2], n.z / l, 1e-6) << i;
        }
        // CountOverride stays 0 as long as no point has been added; the test with the crossing
        // loops shows it being set.
        EXPECT_EQ(pool->CountOverride, 0u) << "no point added";
        EXPECT_EQ(pool->Coordinates.size, 24u);
    }
    {
        // The per-vertex form needs this kind of pool, as each corner refers to a normal by
        // offset. On a plain pool the same call fails.
        const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf<RkNormalizedPoolOfPoints>(SquareWithHolePoints());
        RkPolyFace face = FaceWithNormals({{0, 1, 2, 3}, {4, 5, 6, 7}});
        RkgArray<TriangleIndices> out;
        ASSERT_EQ(Triangulate(face, pool, 2, 0, out), 0);
        ASSERT_TRUE(face.Triangulation);
        const RkgArray<TriangleIndices>& made = face.Triangulation->Triangles;
        EXPECT_EQ(made.size, 8u);
        EXPECT_NEAR(RingArea(*pool, Corners(made)), 12.0, 1e-4);
        // The driver's normals index the pool's normals: the plane's axis.
        const auto& normals = static_cast<const RkNormalizedPoolOfPoints&>(*pool).NormalCoordinates;
        for (std::uint32_t i = 0; i < made.size; ++i) {
            for (const PointNormalIndex& c : made.data[i].corners) {
                // The offset is that of the first of three floats, so the third must also lie
                // within the array before it is read.
                ASSERT_LT(c.normal + 2, normals.size) << i;
                // The tilted plane's axis is (1, 0, 0) x (0, 0.6, 0.8) = (0, -0.8, 0.6). Absolute
                // values are compared because no normal was set on the face, which leaves the sign
                // open.
                EXPECT_NEAR(std::fabs(normals.data[c.normal + 1]), 0.8, 1e-6) << i;
                EXPECT_NEAR(std::fabs(normals.data[c.normal + 2]), 0.6, 1e-6) << i;
            }
        }
    }
}

TEST(PolyFaceTriangulation, TriangulatesOnceAndAppendsOnlyWhenAsked) {
    const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf<RkPoolOfPoints>(SquareWithHolePoints());
    RkPolyFaceNoNormal face = FaceNoNormal({{0, 1, 2, 3}});
    RkgArray<TriangleOneNormal> out;
    // A marker to show that appending keeps what is already there. Its values are not multiples of
    // three and are only compared, not looked up in the pool.
    TriangleOneNormal earlier;
    earlier.SetPoints(1, 2, 3);
    out.Append(earlier);
    ASSERT_EQ(Triangulate(face, pool, 2, 1, out), 0);
    ASSERT_TRUE(face.Triangulation);
    // Kept to compare addresses later: the same pointer after the second call means that the
    // triangulation was not rebuilt.
    const RkTessDataTriangulatedNoNormal* made = face.Triangulation.GetPointer();
    ASSERT_EQ(made->Triangles.size, 2u);
    ASSERT_EQ(out.size, 3u) << "appended after what out held";
    EXPECT_EQ(out.data[0].points[0], 1u);
    // The marker comes first, then the face's two triangles in the order the face keeps them.
    // Callers can thus collect several faces in one array.
    EXPECT_EQ(Corners(out), (std::vector<std::array<std::uint32_t, 3>>{
                                {1, 2, 3}, Corners(made->Triangles)[0], Corners(made->Triangles)[1]}));
    EXPECT_EQ(out.data[2].normal[2], made->Triangles.data[1].normal[2]);

    // Once triangulated, the face stays as it is.
    EXPECT_EQ(Triangulate(face, pool, 2, 1, out), -1);
    EXPECT_EQ(face.Triangulation.GetPointer(), made);
    EXPECT_EQ(made->Triangles.size, 2u);
    EXPECT_EQ(out.size, 3u);
    EXPECT_EQ(pool->Coordinates.size, 24u);

    // The same rules for the per-vertex form. The default record takes the place of the marker, so
    // the face's first triangle is expected at index 1.
    RkPolyFace square = FaceWithNormals({{0, 1, 2, 3}});
    const RkgCountedPtr<RkPoolOfPoints> normalized = PoolOf<RkNormalizedPoolOfPoints>(SquareWithHolePoints());
    RkgArray<TriangleIndices> records;
    records.Append(TriangleIndices());
    ASSERT_EQ(Triangulate(square, normalized, 2, 1, records), 0);
    EXPECT_EQ(records.size, 3u);
    EXPECT_EQ(Corners(records)[1], Corners(square.Triangulation->Triangles)[0]);
    const RkTessDataTriangulated* kept = square.Triangulation.GetPointer();
    // -1 also means that the face was triangulated earlier, and then nothing is appended. A caller
    // that needs the triangles again must read them from the face.
    EXPECT_EQ(Triangulate(square, normalized, 2, 1, records), -1);
    EXPECT_EQ(square.Triangulation.GetPointer(), kept);
    EXPECT_EQ(records.size, 3u);
}

TEST(PolyFaceTriangulation, FailuresLeaveTheFaceWithoutTriangulation) {
    const RkgCountedPtr<RkPoolOfPoints> plain =
        PoolOf<RkPoolOfPoints>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}});
    const struct {
        const char* what;
        RkPolyFaceNoNormal face;
        bool withPool;
    } cases[] = {
        {"no pool", FaceNoNormal({{0, 1, 2, 3}}), false},
        {"no usable loop", FaceNoNormal({{0, 1, 0}}), true},
        {"no plane through collinear points", FaceNoNormal({{0, 1, 4, 5}}), true},
    };
    for (const auto& c : cases) {
        // Worked on as a copy, because Triangulate writes its result into the face while the table
        // is const.
        RkPolyFaceNoNormal face = c.face;
        RkgArray<TriangleOneNormal> out;
        EXPECT_EQ(Triangulate(face, c.withPool ? plain : RkgCountedPtr<RkPoolOfPoints>(), 2, 1, out), -1) << c.what;
        EXPECT_FALSE(face.Triangulation) << c.what;
        EXPECT_EQ(out.size, 0u) << c.what;
    }
    // Per-vertex normals need a pool that keeps normals: the driver would
    // have nowhere to number them.
    RkPolyFace square = FaceWithNormals({{0, 1, 2, 3}});
    RkgArray<TriangleIndices> out;
    // The loop itself is sound; the pool is the reason for the -1. The same square succeeds on a
    // normalized pool in the test above.
    EXPECT_EQ(Triangulate(square, plain, 2, 1, out), -1);
    EXPECT_FALSE(square.Triangulation);
    EXPECT_EQ(out.size, 0u);
    EXPECT_EQ(plain->Coordinates.size, 18u);
    // A point offset past the pool is an index fault, raised before anything
    // is kept.
    RkPolyFaceNoNormal outside = FaceNoNormal({{0, 1, 2, 9}});
    RkgArray<TriangleOneNormal> none;
    // Point 9 would start at offset 27, past the 18 floats of the pool. After the throw the face
    // is still without a triangulation, so it does not look finished.
    EXPECT_THROW(Triangulate(outside, plain, 2, 1, none), RkStrongAssertFailed);
    EXPECT_FALSE(outside.Triangulation);
}

TEST(PolyFaceTriangulation, CountToWriteLeavesOutEveryAddedPointWhateverTheOrder) {
    // Two self-crossing loops: the driver adds the crossing point of each.
    const std::vector<P> points = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0},
                                   {5, 0, 1}, {7, 2, 1}, {7, 0, 1}, {5, 2, 1}};
    // The sides (0, 0)-(2, 2) and (2, 0)-(0, 2) cross at (1, 1), and the second loop crosses
    // itself at (6, 1). Either face may go first, since added points stay in the shared pool and
    // the later face finds it already grown.
    for (const bool firstFirst : {true, false}) {
        const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf<RkPoolOfPoints>(points);
        RkPolyFaceNoNormal faces[2] = {FaceNoNormal({{0, 1, 2, 3}}), FaceNoNormal({{4, 5, 6, 7}})};
        RkgArray<TriangleOneNormal> out;
        ASSERT_EQ(Triangulate(faces[firstFirst ? 0 : 1], pool, 2, 0, out), 0);
        // Eight points fill 24 floats, so the first crossing point brings the size to at least 27.
        // If the second call took the size it finds as the count to write, the points added by the
        // first would be written too.
        const std::uint32_t afterOne = pool->Coordinates.size;
        ASSERT_GT(afterOne, 24u) << "the first triangulation adds a point";
        EXPECT_EQ(pool->CountOverride, 24u);
        ASSERT_EQ(Triangulate(faces[firstFirst ? 1 : 0], pool, 2, 0, out), 0);
        ASSERT_GT(pool->Coordinates.size, afterOne) << "and so does the second";
        EXPECT_EQ(pool->CountOverride, 24u) << "3 x the original count, first " << firstFirst;
    }
    // A count already below is kept; one above is lowered.
    for (const std::uint32_t preset : {9u, 30u}) {
        const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf<RkPoolOfPoints>(points);
        // The result is the smaller of the preset and 24: 9 stays and 30 becomes 24. A count of 0,
        // as in the runs above, is not taken as such a limit but is replaced by 24.
        pool->CountOverride = preset;
        RkPolyFaceNoNormal face = FaceNoNormal({{0, 1, 2, 3}});
        RkgArray<TriangleOneNormal> out;
        ASSERT_EQ(Triangulate(face, pool, 2, 0, out), 0);
        EXPECT_EQ(pool->CountOverride, preset == 9u ? 9u : 24u);
    }
}

namespace {

// The unit square twice: points 0..3 at z = 0, and one normal (0, 0, 1).
RkgCountedPtr<RkPolyBrepData> SquareData() {
    // A pool that keeps normals is required here, because the per-vertex face cannot be
    // triangulated on a plain one. Its single normal sits at offset 0, which is what the loop
    // entries refer to.
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    for (const P& p : std::vector<P>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) {
        pool->AddPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    pool->AddNormal(0.0f, 0.0f, 1.0f);
    // Both faces index this one pool, so the square's points are stored once although the data
    // holds it as two entities.
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer()), 0.001));
    RkPolyFace face = FaceWithNormals({{0, 1, 2, 3}});
    face.Normal[2] = 1.0f;
    data->PolyFaces.Append(face);
    data->PolyFacesOneNormal.Append(FaceNoNormal({{0, 1, 2, 3}}));
    data->ComputeUsedEntitiesFlag();
    return data;
}

}  // namespace

TEST(PolyFaceTriangulation, PolyDataConversionLeavesEveryPolyFaceTriangulated) {
    RkgCountedPtr<RkPolyBrepData> data = SquareData();
    // One call has to fill both kinds of face; each square of four corners gives 4 - 2 = 2
    // triangles.
    ASSERT_EQ(data->ConvertEntities(), 0u);
    ASSERT_TRUE(data->PolyFaces[0].Triangulation);
    ASSERT_TRUE(data->PolyFacesOneNormal[0].Triangulation);
    EXPECT_EQ(data->PolyFaces[0].Triangulation->Triangles.size, 2u);
    EXPECT_EQ(data->PolyFacesOneNormal[0].Triangulation->Triangles.size, 2u);
    // A second pass keeps what the faces hold.
    const RkTessDataTriangulated* first = data->PolyFaces[0].Triangulation.GetPointer();
    // Faces that are already triangulated count as success in this pass, whereas a direct call of
    // Triangulate on such a face answers -1.
    ASSERT_EQ(data->TriangulatePolyFaces(data->pool), 0u);
    EXPECT_EQ(data->PolyFaces[0].Triangulation.GetPointer(), first);
    EXPECT_EQ(first->Triangles.size, 2u);
}

TEST(PolyFaceTriangulation, ModelsAndDeferredFormsOfPolyDataGetTheFaceTriangles) {
    {
        RkgCountedPtr<RkPolyBrepData> data = SquareData();
        // The data holds the same square in both forms. Restricting the flag to the per-vertex
        // poly faces before the model is made keeps the count at two triangles.
        data->SetUsedEntitiesFlag(kPolyBrepPolyFaces);
        RkPolyBrepModel* out = nullptr;
        ASSERT_EQ(RkPolyBrepModel::CreateFromPolyBrepData(data.GetPointer(), 1000029, out), 0u);
        ASSERT_NE(out, nullptr);
        // Takes hold of the model handed out through the plain pointer, so that it is released at
        // the end of the block, also after a failed assertion.
        const RkgCountedPtr<RkPolyBrepModel> model(out);
        const RkgCountedPtr<RkAnyTessData>& stored = model->GetStoredTessellation();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->GetNumberOfTriangles(), 2u) << "the square's two triangles";
        Box3 box;
        ASSERT_EQ(stored->EvaluateBox(&box, nullptr), 0u);
        EXPECT_EQ(box.min.x, 0.0);
        EXPECT_EQ(box.max.y, 1.0) << "the triangles reach the square's corners";
    }
    {
        // The order matters: the source and its flag are set first, then MakePolyFaces builds the
        // triangles, and the count and the conversion are read from the result.
        RkStoredSRawTessDataPolyFace deferred;
        deferred.source = SquareData();
        deferred.source->SetUsedEntitiesFlag(kPolyBrepPolyFacesOneNormal);
        ASSERT_EQ(deferred.MakePolyFaces(), 0u);
        EXPECT_TRUE(deferred.IsConverted());
        EXPECT_EQ(deferred.GetNumberOfTriangles(), 2u);
        Rk3DTessData prc;
        ASSERT_EQ(deferred.ConvertTo(RkGraphicsRequest(), prc), 0u);
        EXPECT_EQ(prc.faceRecords.size, 1u);
    }
}

TEST(PolyFaceTriangulation, OneNormalFaceTrianglesOfAClosedSampledLoop) {
    // What a sampled closed curve gives: its first point again at the end,
    // as a point of its own, at z = 0.
    const RkgCountedPtr<RkPoolOfPoints> pool =
        PoolOf<RkPoolOfPoints>({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    // Point 4 is a copy of point 0 under its own number, so the loop has five distinct indices but
    // only four places. Comparing indices alone would not show that it is closed.
    RkPolyFaceNoNormal face = FaceNoNormal({{0, 1, 2, 3, 4}});
    RkgArray<TriangleOneNormal> triangles;
    ASSERT_EQ(GetTriangles(face, pool, triangles), 0);
    // Four places give 4 - 2 = 2 triangles. Counting the closing copy as a corner would give 5 - 2
    // = 3, one of them without area.
    ASSERT_EQ(triangles.size, 2u);
    std::vector<std::uint32_t> corners;
    double area = 0.0;
    for (const auto& t : Corners(triangles)) {
        corners.insert(corners.end(), t.begin(), t.end());
        area += Length(Cross(Sub(PointOf(*pool, t[1]), PointOf(*pool, t[0])),
                             Sub(PointOf(*pool, t[2]), PointOf(*pool, t[0])))) / 2;
    }
    EXPECT_EQ(corners.size(), 6u);
    EXPECT_NEAR(area, 4.0, 1e-6);
    EXPECT_EQ(pool->Coordinates.size, 15u) << "no point added";
}

TEST(PolyFaceTriangulation, TrianglesRunAboutTheStoredNormal) {
    // The hexagon's triangles all face the way the face's normal says,
    // whichever way the fit happened to point.
    std::vector<P> hexagon;
    // Corners of a regular hexagon of radius 1 around (2, 2) in plane coordinates; the factor is a
    // sixth of a full turn in radians. Side and radius of such a hexagon are equal.
    for (int k = 0; k < 6; ++k) {
        hexagon.push_back(Tilted(2 + std::cos(k * 1.0471975511965976), 2 + std::sin(k * 1.0471975511965976)));
    }
    // The cross product of the plane's u and v directions, (1, 0, 0) and (0, 0.6, 0.8). The
    // hexagon runs counter-clockwise about it, so sense -1 sets the stored normal against the
    // winding.
    const P axis{0.0, -0.8, 0.6};
    for (const double sense : {1.0, -1.0}) {
        // Shared by both faces; it has to keep normals for the sake of the per-vertex one.
        const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf<RkNormalizedPoolOfPoints>(hexagon);
        RkPolyFaceNoNormal one = FaceNoNormal({{0, 1, 2, 3, 4, 5}});
        RkPolyFace per = FaceWithNormals({{0, 1, 2, 3, 4, 5}});
        // Both faces get the same stored normal, so their triangles have to run the same way.
        for (float* n : {one.Normal, per.Normal}) {
            n[0] = static_cast<float>(sense * axis.x);
            n[1] = static_cast<float>(sense * axis.y);
            n[2] = static_cast<float>(sense * axis.z);
        }
        RkgArray<TriangleOneNormal> a;
        RkgArray<TriangleIndices> b;
        ASSERT_EQ(Triangulate(one, pool, 2, 1, a), 0);
        ASSERT_EQ(Triangulate(per, pool, 2, 1, b), 0);
        ASSERT_EQ(a.size, 4u);
        ASSERT_EQ(b.size, 4u);
        double area = 0.0;
        for (const auto& triangles : {Corners(a), Corners(b)}) {
            for (const auto& t : triangles) {
                const P n = Cross(Sub(PointOf(*pool, t[1]), PointOf(*pool, t[0])),
                                  Sub(PointOf(*pool, t[2]), PointOf(*pool, t[0])));
                // Positive when the corner order runs counter-clockwise about the stored normal.
                // The factor sense turns the comparison round together with that normal.
                const double along = sense * (n.x * axis.x + n.y * axis.y + n.z * axis.z);
                EXPECT_GT(along, 0.0) << sense;
                area += Length(n) / 2;
            }
        }
        // A hexagon of side 1 has the area 1.5 * sqrt(3), about 2.598. The sum covers the
        // triangles of both forms, hence twice that, about 5.196.
        EXPECT_NEAR(area, 2 * 1.5 * std::sqrt(3.0), 1e-4) << "two hexagons of unit side";
        for (std::uint32_t i = 0; i < a.size; ++i) {
            const float* n = a.data[i].normal;
            // The product with the unit axis equals sense only if the record's normal points along
            // the stored one with length 1; a normal that is merely on the right side would give a
            // smaller value.
            EXPECT_NEAR(n[0] * axis.x + n[1] * axis.y + n[2] * axis.z, sense, 1e-5) << "unit, along the normal";
        }
    }
}
