#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/FaceRecordBuilder.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

using Floats = std::vector<float>;
using Indices = std::vector<std::uint32_t>;

struct P {
    float x, y, z;
};

void SetPoints(Rk3DTessData& tess, const std::vector<P>& points) {
    tess.Coordinates() = RkgArray<float>();
    for (const P& p : points) {
        tess.Coordinates().Append(p.x);
        tess.Coordinates().Append(p.y);
        tess.Coordinates().Append(p.z);
    }
}

RkgArray<std::uint32_t> ArrayOf(const Indices& values) {
    RkgArray<std::uint32_t> out;
    for (const std::uint32_t v : values) {
        out.Append(v);
    }
    return out;
}

template <class T>
std::vector<T> VectorOf(const RkgArray<T>& array) {
    return std::vector<T>(array.data, array.data + array.size);
}

void ExpectFloats(const RkgArray<float>& actual, const Floats& expected) {
    ASSERT_EQ(actual.size, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(actual.data[i], expected[i]) << "float " << i;
    }
}

const float kInvSqrt3 = static_cast<float>(1.0 / std::sqrt(3.0));

// ---------------------------------------------------------------------------
// Flat normals of one triangle, fan or strip

TEST(Rk3DTessDataFlatNormals, DegenerateTriangleAddsNothingButTheFirstZeroNormal) {
    Rk3DTessData tess;
    SetPoints(tess, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 1, 0}});
    std::uint32_t normal = 77;
    EXPECT_FALSE(tess.AddTriangleNormal(0, 3, 6, normal));
    EXPECT_EQ(normal, 0u);
    ExpectFloats(tess.normals, {0, 0, 0});

    // With normals present a collinear triangle adds nothing at all.
    ASSERT_TRUE(tess.AddTriangleNormal(0, 3, 9, normal));
    EXPECT_EQ(normal, 3u);
    EXPECT_FALSE(tess.AddTriangleNormal(6, 3, 0, normal));
    EXPECT_EQ(normal, 0u);
    // (1,1,1) x (0,1,0) = (-1, 0, 1), made unit, at float offset 3.
    const float h = static_cast<float>(1.0 / std::sqrt(2.0));
    ExpectFloats(tess.normals, {0, 0, 0, -h, 0, h});
}

TEST(Rk3DTessDataFlatNormals, PointOutsideTheCoordinatesRaises) {
    Rk3DTessData tess;
    SetPoints(tess, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    std::uint32_t normal = 0;
    EXPECT_THROW(tess.AddTriangleNormal(0, 3, 7, normal), RkStrongAssertFailed);
    EXPECT_THROW(tess.AddTriangleNormal(0xFFFFFFFFu, 3, 6, normal), RkStrongAssertFailed);
    EXPECT_EQ(tess.normals.size, 0u);
}

struct EntityRow {
    const char* name;
    bool strip;
    std::vector<P> points;
    Indices entity;
    bool result;
    Indices normalIndices;
    Floats normals;
};

// Whole outputs: the per-point normal indices and the normal array, which
// starts with one normal (0, 0, 5) already there so every index is an offset
// past it.
TEST(Rk3DTessDataFlatNormals, FanAndStripGiveOneIndexPerPoint) {
    const float r = kInvSqrt3;
    const std::vector<EntityRow> rows = {
        {"fan of 3", false, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 3, 6}, true, {3, 3, 3}, {0, 0, 5, 0, 0, 1}},
        // The odd triangle is (q3, q2, q1): the same turning sense as the first.
        {"strip of 4",
         true,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}},
         {0, 3, 6, 9},
         true,
         {3, 6, 3, 3},
         {0, 0, 5, 0, 0, 1, -r, -r, r}},
        // Fan triangles (q0, qi, qi+1), against the strip's order.
        {"fan of 4",
         false,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {0, 3, 6, 9},
         true,
         {3, 6, 3, 3},
         {0, 0, 5, 0, 0, 1, 1, 0, 0}},
        {"strip of 5, second triangle degenerate",
         true,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, -1, 0}, {0, 0, 1}},
         {0, 3, 6, 9, 12},
         true,
         {3, 6, 3, 3, 3},
         {0, 0, 5, 0, 0, 1, -r, -r, -r}},
        {"fan, every triangle degenerate",
         false,
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
         {0, 3, 6, 9},
         false,
         {},
         {0, 0, 5}},
        {"strip of 2", true, {{0, 0, 0}, {1, 0, 0}}, {0, 3}, false, {}, {0, 0, 5}},
    };
    for (const EntityRow& row : rows) {
        SCOPED_TRACE(row.name);
        Rk3DTessData tess;
        SetPoints(tess, row.points);
        tess.normals.Append(0.0f);
        tess.normals.Append(0.0f);
        tess.normals.Append(5.0f);
        RkgArray<std::uint32_t> out;
        const RkgArray<std::uint32_t> entity = ArrayOf(row.entity);
        const bool result = row.strip ? tess.AddStripNormals(entity, out) : tess.AddFanNormals(entity, out);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(VectorOf(out), row.normalIndices);
        ExpectFloats(tess.normals, row.normals);
    }
}

// A fan of collinear points on an empty normal array: the first degenerate
// triangle leaves the one zero normal, the rest nothing; the output is empty.
TEST(Rk3DTessDataFlatNormals, DegenerateFanOnEmptyNormalsLeavesOneZeroNormal) {
    Rk3DTessData tess;
    SetPoints(tess, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    RkgArray<std::uint32_t> out;
    EXPECT_FALSE(tess.AddFanNormals(ArrayOf({0, 3, 6, 9}), out));
    EXPECT_EQ(out.size, 0u);
    ExpectFloats(tess.normals, {0, 0, 0});
}

// ---------------------------------------------------------------------------
// Normals by crease angle: whole normal arrays and every rewritten entry

constexpr double kDegree = 3.14159265358979323846 / 180.0;

Point3 Corner(const std::vector<P>& points, std::uint32_t i) { return Point3(points[i].x, points[i].y, points[i].z); }

// (b - a) x (c - a) from the float points, as the mesh computes it.
Point3 Cross(const std::vector<P>& points, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Point3 pa = Corner(points, a);
    return Vector3Cross(Vector3Difference(Corner(points, b), pa), Vector3Difference(Corner(points, c), pa));
}

Point3 Unit(Point3 v) {
    Vector3Normalize(v);
    return v;
}

Floats FloatsOf(const std::vector<Point3>& normals) {
    Floats out;
    for (const Point3& n : normals) {
        out.push_back(static_cast<float>(n.x));
        out.push_back(static_cast<float>(n.y));
        out.push_back(static_cast<float>(n.z));
    }
    return out;
}

// Triangles (v0, v1, v2) of one 0x0002 face per entry of `faces`, each
// corner a (normal placeholder 0, point) pair; faces follow one another.
void MakeTriangles(Rk3DTessData& tess, const std::vector<P>& points,
                   const std::vector<std::vector<Indices>>& faces) {
    SetPoints(tess, points);
    std::uint32_t start = 0;
    for (const std::vector<Indices>& triangles : faces) {
        facetest::FaceRow row;
        row.kinds = 0x0002;
        row.sizes = {static_cast<std::uint32_t>(triangles.size())};
        row.start = start;
        for (const Indices& triangle : triangles) {
            for (const std::uint32_t v : triangle) {
                row.entries.push_back(0);
                row.entries.push_back(3 * v);
            }
        }
        start += static_cast<std::uint32_t>(row.entries.size());
        facetest::AddFace(tess, row);
    }
}

// Two triangles on edge P0-P1: (P0, P1, P2) in z = 0 and (P1, P0, P3)
// turned 30 degrees about the x axis.
const std::vector<P> kHinge = {{0, 0, 0},
                               {1, 0, 0},
                               {0, 1, 0},
                               {0.5f, static_cast<float>(-std::cos(30 * kDegree)),
                                static_cast<float>(std::sin(30 * kDegree))}};

struct CreaseRow {
    const char* name;
    std::vector<std::vector<Indices>> faces;
    double crease;
    std::vector<Point3> normals;
    Indices entries;
};

TEST(Rk3DTessDataRecomputeNormals, TwoTrianglesAcrossOneEdge) {
    const Point3 a = Unit(Cross(kHinge, 0, 1, 2));
    const Point3 b = Unit(Cross(kHinge, 1, 0, 3));
    double hinge = 0.0;
    ASSERT_EQ(Vector3Angle(a, b, hinge), 0);
    ASSERT_NEAR(hinge, 30 * kDegree, 1e-6);
    // Twice-area weights: |cross| x unit normal is the cross product itself.
    const Point3 common = Unit(Vector3Add(Cross(kHinge, 0, 1, 2), Cross(kHinge, 1, 0, 3)));
    // Without smoothing every slot of every link gets a flat normal, vertex
    // by vertex in link order; each corner refers to its later link's.
    const std::vector<Point3> flat = {a, b, a, b, a, b, a, b, a, a, b, b};
    const Indices flatEntries = {6, 0, 18, 3, 27, 6, 21, 3, 9, 0, 33, 9};
    const std::vector<CreaseRow> rows = {
        {"one face, crease 40", {{{0, 1, 2}, {1, 0, 3}}}, 40 * kDegree, {common, common, a, a, b, b},
         {0, 0, 3, 3, 9, 6, 3, 3, 0, 0, 15, 9}},
        {"one face, crease equal to the angle", {{{0, 1, 2}, {1, 0, 3}}}, hinge, flat, flatEntries},
        {"two faces, crease 40", {{{0, 1, 2}}, {{1, 0, 3}}}, 40 * kDegree, flat, flatEntries},
    };
    for (const CreaseRow& row : rows) {
        SCOPED_TRACE(row.name);
        Rk3DTessData tess;
        MakeTriangles(tess, kHinge, row.faces);
        ASSERT_EQ(tess.RecomputeNormals(4, row.crease), 0u);
        ExpectFloats(tess.normals, FloatsOf(row.normals));
        EXPECT_EQ(VectorOf(tess.triangulatedIndices), row.entries);
    }
}

TEST(Rk3DTessDataRecomputeNormals, SingleTriangleCornersUseTheLaterLink) {
    const std::vector<P> points = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}};
    const Floats up = {0, 0, 1};
    Floats six;
    for (int i = 0; i < 6; ++i) {
        six.insert(six.end(), up.begin(), up.end());
    }
    {
        Rk3DTessData tess;
        MakeTriangles(tess, points, {{{0, 1, 2}}});
        ASSERT_EQ(tess.RecomputeNormals(3, 40 * kDegree), 0u);
        ExpectFloats(tess.normals, six);
        EXPECT_EQ(VectorOf(tess.triangulatedIndices), (Indices{3, 0, 9, 3, 15, 6}));
    }
    // A one-normal triangle (0x0020): its three corners share the one entry,
    // which keeps the last corner's number.
    Rk3DTessData tess;
    SetPoints(tess, points);
    facetest::AddFace(tess, {.kinds = 0x0020, .sizes = {1}, .entries = {99, 0, 3, 6}});
    ASSERT_EQ(tess.ComputeNormals(3, std::vector<double>{40 * kDegree}.data()), 0u);
    ExpectFloats(tess.normals, six);
    EXPECT_EQ(VectorOf(tess.triangulatedIndices), (Indices{15, 0, 3, 6}));
}

// A fan face (0x0004) around P0: every triangle weighs by twice its area.
TEST(Rk3DTessDataRecomputeNormals, OpenFanSharesOneNormalAtItsCentre) {
    const std::vector<P> points = {{0, 0, 0}, {2, 0, 0.2f}, {1, 1, 0}, {0, 3, 0.3f}, {-1, 1, 0.1f}, {-2, 0, 0}};
    Rk3DTessData tess;
    SetPoints(tess, points);
    facetest::AddFace(tess, {.kinds = 0x0004, .sizes = {1, 6}, .entries = {0, 0, 0, 3, 0, 6, 0, 9, 0, 12, 0, 15}});
    ASSERT_EQ(tess.RecomputeNormals(6, 30 * kDegree), 0u);

    std::vector<Point3> c;
    for (std::uint32_t k = 0; k < 4; ++k) {
        c.push_back(Cross(points, 0, k + 1, k + 2));
    }
    const std::vector<Point3> expected = {
        Unit(Vector3Add(Vector3Add(c[0], c[1]), Vector3Add(c[2], c[3]))),  // P0: all four
        Unit(c[0]), Unit(c[0]),                                            // P1: two flat
        Unit(Vector3Add(c[0], c[1])),                                      // P2..P4: their two
        Unit(Vector3Add(c[1], c[2])),
        Unit(Vector3Add(c[2], c[3])),
        Unit(c[3]), Unit(c[3]),                                            // P5: two flat
    };
    ExpectFloats(tess.normals, FloatsOf(expected));
    EXPECT_EQ(VectorOf(tess.triangulatedIndices), (Indices{0, 0, 6, 3, 9, 6, 12, 9, 15, 12, 21, 15}));
    // The plain average differs: the weights count.
    const Point3 unweighted = Unit(Vector3Add(Vector3Add(Unit(c[0]), Unit(c[1])), Vector3Add(Unit(c[2]), Unit(c[3]))));
    EXPECT_GT(std::fabs(unweighted.x - expected[0].x) + std::fabs(unweighted.y - expected[0].y), 1e-3);
}

// A closed fan around P0 (P1 repeated at the end) with a crease on P0-P2:
// the walk goes round the other way, so P0 still has one group; P2 keeps
// four flat normals.
TEST(Rk3DTessDataRecomputeNormals, ClosedFanWalksAroundItsCrease) {
    const std::vector<P> points = {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0.5f}};
    Rk3DTessData tess;
    SetPoints(tess, points);
    facetest::AddFace(tess, {.kinds = 0x0004, .sizes = {1, 6}, .entries = {0, 0, 0, 3, 0, 6, 0, 9, 0, 12, 0, 3}});
    const Point3 c0 = Cross(points, 0, 1, 2);
    const Point3 c1 = Cross(points, 0, 2, 3);
    const Point3 c2 = Cross(points, 0, 3, 4);
    const Point3 c3 = Cross(points, 0, 4, 1);
    double angle = 0.0;
    ASSERT_EQ(Vector3Angle(c0, c1, angle), 0);
    ASSERT_GT(angle, 43 * kDegree);  // P0-P2, the crease
    for (const auto& [x, y] : {std::pair{c1, c2}, std::pair{c2, c3}, std::pair{c3, c0}}) {
        ASSERT_EQ(Vector3Angle(x, y, angle), 0);
        ASSERT_LT(angle, 43 * kDegree);
    }
    ASSERT_EQ(tess.RecomputeNormals(5, 43 * kDegree), 0u);
    const std::vector<Point3> expected = {
        Unit(Vector3Add(Vector3Add(c0, c1), Vector3Add(c2, c3))),  // P0
        Unit(Vector3Add(c0, c3)),                                  // P1
        Unit(c0), Unit(c1), Unit(c0), Unit(c1),                    // P2: edges P0-P2, P1-P2, P2-P3
        Unit(Vector3Add(c1, c2)),                                  // P3
        Unit(Vector3Add(c2, c3)),                                  // P4
    };
    ExpectFloats(tess.normals, FloatsOf(expected));
    // P2's one record serves two triangles: the second one's number stays.
    EXPECT_EQ(VectorOf(tess.triangulatedIndices), (Indices{0, 0, 3, 3, 15, 6, 18, 9, 21, 12, 3, 3}));
}

// Edge P0-P1 carries three triangles of one face: the coplanar first two
// make it smooth and join a group; the upright third keeps flat normals.
TEST(Rk3DTessDataRecomputeNormals, EdgeOfThreeTrianglesIsJudgedOnItsFirstTwo) {
    const std::vector<P> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, -1, 0}, {0.5f, 0, 1}};
    Rk3DTessData tess;
    MakeTriangles(tess, points, {{{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}});
    ASSERT_EQ(tess.RecomputeNormals(5, 10 * kDegree), 0u);
    const Point3 up(0, 0, 1);
    const Point3 fin(0, -1, 0);
    ExpectFloats(tess.normals, FloatsOf({up, fin, fin, up, fin, fin, up, up, up, up, fin, fin}));
    EXPECT_EQ(VectorOf(tess.triangulatedIndices), (Indices{0, 0, 9, 3, 21, 6, 9, 3, 0, 0, 27, 9, 6, 0, 15, 3, 33, 12}));
}

// tess_tetra.prc's mesh: every dihedral angle (70.5 or 90 degrees) exceeds
// the crease of 25.8419 degrees, so all 24 slots are flat.
TEST(Rk3DTessDataRecomputeNormals, TetrahedronKeepsEveryCornerFlat) {
    const std::vector<P> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Rk3DTessData tess;
    MakeTriangles(tess, points, {{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}});
    tess.creaseAngle = 25.8419;
    ASSERT_EQ(tess.RecomputeNormals(4, tess.creaseAngle * kDegree), 0u);
    const Point3 n0(0, 0, -1);
    const Point3 n1(0, -1, 0);
    const Point3 n2(-1, 0, 0);
    const Point3 n3 = Unit(Point3(1, 1, 1));
    ExpectFloats(tess.normals, FloatsOf({n0, n2, n0, n1, n1, n2,    // P0: P0-P2, P0-P1, P0-P3
                                         n0, n1, n0, n3, n1, n3,    // P1: P0-P1, P1-P2, P1-P3
                                         n0, n2, n0, n3, n2, n3,    // P2: P0-P2, P1-P2, P2-P3
                                         n1, n2, n1, n3, n2, n3}));  // P3: P0-P3, P1-P3, P2-P3
    const std::vector<Point3> byTriangle = {n0, n1, n2, n3};
    for (std::uint32_t t = 0; t < 4; ++t) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t normal = tess.triangulatedIndices.data[6 * t + 2 * k];
            ASSERT_LT(normal + 2, tess.normals.size);
            EXPECT_FLOAT_EQ(tess.normals.data[normal], static_cast<float>(byTriangle[t].x)) << t << k;
            EXPECT_FLOAT_EQ(tess.normals.data[normal + 1], static_cast<float>(byTriangle[t].y)) << t << k;
            EXPECT_FLOAT_EQ(tess.normals.data[normal + 2], static_cast<float>(byTriangle[t].z)) << t << k;
        }
    }
}

TEST(Rk3DTessDataRecomputeNormals, RefusalsLeaveTheTessellationAsItWas) {
    // Lent normals: replacing them would free the lender's storage.
    {
        float lent[3] = {7, 8, 9};
        Rk3DTessData tess;
        MakeTriangles(tess, kHinge, {{{0, 1, 2}}});
        tess.normals.data = lent;
        tess.normals.size = 3;
        tess.normals.capacity = 3;
        tess.SetBorrowed(RkBaseTessData::kBorrowedStorage);
        EXPECT_EQ(tess.RecomputeNormals(4, 40 * kDegree), 0xFFFFFFFFu);
        EXPECT_EQ(tess.normals.data, lent);
        EXPECT_EQ(tess.normals.size, 3u);
        EXPECT_EQ(lent[0], 7.0f);
        EXPECT_EQ(VectorOf(tess.triangulatedIndices), (Indices{0, 0, 0, 3, 0, 6}));
        tess.normals.data = nullptr;
        tess.normals.size = tess.normals.capacity = 0;
        tess.SetBorrowed(0);
    }
    // A face whose run passes the end of the indices is never walked.
    {
        Rk3DTessData tess;
        MakeTriangles(tess, kHinge, {{{0, 1, 2}}});
        tess.faceRecords.data[0].triangulatedSizes.data[0] = 2;
        tess.normals.Append(5.0f);
        EXPECT_EQ(tess.RecomputeNormals(4, 40 * kDegree), 0xFFFFFFFFu);
        ExpectFloats(tess.normals, {5});
        EXPECT_EQ(VectorOf(tess.triangulatedIndices), (Indices{0, 0, 0, 3, 0, 6}));
    }
    // No crease angle through the readers' name.
    {
        Rk3DTessData tess;
        MakeTriangles(tess, kHinge, {{{0, 1, 2}}});
        EXPECT_EQ(tess.ComputeNormals(4, nullptr), 0xFFFFFFFFu);
        EXPECT_EQ(tess.normals.size, 0u);
    }
    // A corner past the given point count, or outside the coordinates,
    // raises; the mesh is freed on the way out (ASan sees no leak).
    {
        Rk3DTessData tess;
        MakeTriangles(tess, kHinge, {{{0, 1, 3}}});
        EXPECT_THROW(tess.RecomputeNormals(3, 40 * kDegree), RkStrongAssertFailed);
        Rk3DTessData outside;
        MakeTriangles(outside, kHinge, {{{0, 1, 4}}});
        EXPECT_THROW(outside.RecomputeNormals(5, 40 * kDegree), RkStrongAssertFailed);
        EXPECT_EQ(outside.normals.size, 0u);
    }
}

}  // namespace
