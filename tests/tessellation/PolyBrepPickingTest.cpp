// Picking on poly B-rep data: point in triangle, lines meeting entities,
// the triangle of a fan or strip at a point, and the frame at a point.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/RkMatrix.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkTessDataTriangulated.h"
#include "tessellation/polybrep/PolyBrepEntityPicking.h"
#include "support/PolyBrepTestEntities.h"

namespace {

RkgCountedPtr<RkPoolOfPoints> MakePool(const std::vector<Point3>& points) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (const Point3& p : points) {
        pool->AddPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    return pool;
}

TriangleIndices Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    TriangleIndices t;
    t.SetPoints(3 * a, 3 * b, 3 * c);
    // Normal offsets unlike the point offsets, so a copied corner shows.
    t.SetNormals(3 * a + 100, 3 * b + 100, 3 * c + 100);
    return t;
}

TriangleOneNormal OneNormal(std::uint32_t a, std::uint32_t b, std::uint32_t c, Point3 n) {
    TriangleOneNormal t;
    t.SetPoints(3 * a, 3 * b, 3 * c);
    t.SetNormal(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
    return t;
}

template <class Entity>
Entity WithPairs(const std::vector<std::uint32_t>& points) {
    Entity e;
    for (const std::uint32_t p : points) {
        e.Indices.Append(PointNormalIndex{3 * p, 3 * p + 100});
    }
    return e;
}

// Stored normals that no result may use.
template <class Entity>
Entity WithPoints(const std::vector<std::uint32_t>& points) {
    return palvex::test::JunkNormalRun<Entity>(points);
}

void ExpectNear(const Point3& actual, const Point3& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The unit triangle in z = 0.
const std::vector<Point3> kUnit = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// A strip folded over itself: its second triangle (P3, P2, P1) lies on
// x + y + z = 1, right above its first one in z = 0.
const std::vector<Point3> kFolded = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};

// A square of four points in z = 0 around the centre (1, 1, 0).
const std::vector<Point3> kFanPoints = {{1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

TEST(PolyBrepPicking, ContainsPointTellsInsideEdgesAndVertices) {
    struct Case {
        std::string name;
        Point3 point;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"inside", {0.25, 0.25, 0}, true},
        {"outside past the hypotenuse", {1, 1, 0}, false},
        {"on an edge", {0.5, 0, 0}, true},
        {"on the hypotenuse", {0.5, 0.5, 0}, true},
        {"at a vertex", {0, 0, 0}, true},
        {"on an edge's line past its end", {2, 0, 0}, false},
        {"on an edge's line before its start", {-0.5, 0, 0}, false},
        {"outside below an edge", {0.5, -0.01, 0}, false},
    };
    const RkgCountedPtr<RkPoolOfPoints> pool = MakePool(kUnit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContainsPoint(Triangle(0, 1, 2), pool, c.point), c.inside);
        EXPECT_EQ(ContainsPoint(OneNormal(0, 1, 2, {0, 0, 1}), pool, c.point), c.inside);
    }
}

TEST(PolyBrepPicking, ContainsPointJudgesASmallTriangleAsALargeOne) {
    // An obtuse triangle and points near its obtuse corner, at two scales:
    // the answer must not change with the size.
    for (const double scale : {1.0, 1e-4}) {
        SCOPED_TRACE(scale);
        const RkgCountedPtr<RkPoolOfPoints> pool =
            MakePool({{0, 0, 0}, {scale, 0, 0}, {-0.9 * scale, 0.2 * scale, 0}});
        EXPECT_TRUE(ContainsPoint(Triangle(0, 1, 2), pool, Point3(-0.8 * scale, 0.18 * scale, 0)));
        EXPECT_FALSE(ContainsPoint(Triangle(0, 1, 2), pool, Point3(-0.8 * scale, 0.2 * scale, 0)));
        EXPECT_FALSE(ContainsPoint(Triangle(0, 1, 2), pool, Point3(-0.2 * scale, -0.01 * scale, 0)));
    }
}

TEST(PolyBrepPicking, TriangleLineHitsInsideAndRefusesParallelLines) {
    struct Case {
        std::string name;
        Point3 point;
        Point3 direction;
        double tolerance;
        bool hit;
        bool written;
        Point3 at;
    };
    const std::vector<Case> cases = {
        {"down through the inside", {0.2, 0.2, 5}, {0, 0, -1}, 1e-6, true, true, {0.2, 0.2, 0}},
        {"a long direction", {0.2, 0.2, 5}, {0, 0, -40}, 1e-6, true, true, {0.2, 0.2, 0}},
        {"the plane met outside", {2, 2, 5}, {0, 0, -1}, 1e-6, false, true, {2, 2, 0}},
        {"parallel to the plane", {0.2, 0.2, 5}, {1, 0, 0}, 1e-6, false, false, {}},
        {"in the plane", {-1, 0.2, 0}, {1, 0, 0}, 1e-6, false, false, {}},
        {"in the plane, tolerance 0", {-1, 0.2, 0}, {1, 0, 0}, 0.0, false, false, {}},
        {"a zero direction", {0.2, 0.2, 5}, {0, 0, 0}, 0.0, false, false, {}},
        {"slanted below the tolerance", {-0.8, 0.2, -1e-3}, {1, 0, 1e-3}, 2e-3, false, false, {}},
        {"slanted above the tolerance", {-0.8, 0.2, -1e-3}, {1, 0, 1e-3}, 5e-4, true, true, {0.2, 0.2, 0}},
    };
    const RkgCountedPtr<RkPoolOfPoints> pool = MakePool(kUnit);
    const Point3 untouched(7, 7, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3 out = untouched;
        EXPECT_EQ(IntersectLine(Triangle(0, 1, 2), pool, c.point, c.direction, c.tolerance, out), c.hit);
        ExpectNear(out, c.written ? c.at : untouched, 1e-6);
        // The stored normal is not used: a wrong one changes nothing.
        Point3 oneOut = untouched;
        EXPECT_EQ(IntersectLine(OneNormal(0, 1, 2, {1, 0, 0}), pool, c.point, c.direction, c.tolerance, oneOut),
                  c.hit);
        ExpectNear(oneOut, out);
    }
}

TEST(PolyBrepPicking, DegenerateTrianglesAreNeverHit) {
    const RkgCountedPtr<RkPoolOfPoints> pool = MakePool({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    for (const double tolerance : {0.0, 1e-6}) {
        Point3 out(7, 7, 7);
        EXPECT_FALSE(IntersectLine(Triangle(0, 1, 2), pool, Point3(0.5, 0, 5), Point3(0, 0, -1), tolerance, out));
        ExpectNear(out, Point3(7, 7, 7));
    }
}

TEST(PolyBrepPicking, EntitiesKeepTheHitNearestToTheLinePoint) {
    struct Case {
        std::string name;
        Point3 point;
        Point3 direction;
        Point3 at;
    };
    // The line crosses both triangles of the folded strip.
    const std::vector<Case> cases = {
        {"from above: the upper, second triangle", {0.2, 0.2, 5}, {0, 0, -1}, {0.2, 0.2, 0.6}},
        {"from below: the lower, first triangle", {0.2, 0.2, -5}, {0, 0, 1}, {0.2, 0.2, 0}},
        {"both behind the point", {0.2, 0.2, -5}, {0, 0, -1}, {0.2, 0.2, 0}},
        {"between them, nearer the upper", {0.2, 0.2, 0.5}, {0, 0, 1}, {0.2, 0.2, 0.6}},
    };
    const RkgCountedPtr<RkPoolOfPoints> pool = MakePool(kFolded);
    const auto strip = WithPairs<RkTriangleStripe>({0, 1, 2, 3});
    const auto oneNormal = WithPoints<RkTriangleStripeNoNormal>({0, 1, 2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3 out;
        ASSERT_TRUE(IntersectLine(strip, pool, c.point, c.direction, 1e-6, out));
        ExpectNear(out, c.at);
        Point3 oneOut;
        ASSERT_TRUE(IntersectLine(oneNormal, pool, c.point, c.direction, 1e-6, oneOut));
        ExpectNear(oneOut, c.at);
    }
}

TEST(PolyBrepPicking, EntitiesWithoutATriangleHitNothing) {
    const RkgCountedPtr<RkPoolOfPoints> pool = MakePool(kFanPoints);
    const Point3 untouched(7, 7, 7);
    Point3 out = untouched;
    EXPECT_FALSE(IntersectLine(RkTriangleFan(), pool, Point3(1, 0.5, 5), Point3(0, 0, -1), 1e-6, out));
    EXPECT_FALSE(IntersectLine(WithPairs<RkTriangleStripe>({0, 1}), pool, Point3(1, 0.5, 5), Point3(0, 0, -1), 1e-6,
                               out));
    // Missing the fan, though its plane is met.
    EXPECT_FALSE(IntersectLine(WithPairs<RkTriangleFan>({0, 1, 2, 3, 4}), pool, Point3(3, 3, 5), Point3(0, 0, -1),
                               1e-6, out));
    ExpectNear(out, untouched);
}

TEST(PolyBrepPicking, PolyFacesAreHitThroughTheirTriangulation) {
    const RkgCountedPtr<RkPoolOfPoints> pool = MakePool(kFanPoints);
    RkPolyFace face;
    face.Loops.Append(WithPairs<RkTriangleFan>({1, 2, 3, 4}).Indices);
    RkgCountedPtr<RkTessDataTriangulated> made(new RkTessDataTriangulated);
    made->Triangles.Append(Triangle(1, 2, 3));
    made->Triangles.Append(Triangle(1, 3, 4));
    face.Triangulation = made;
    Point3 out;
    ASSERT_TRUE(IntersectLine(face, pool, Point3(0.5, 1.5, 5), Point3(0, 0, -1), 1e-6, out));
    ExpectNear(out, Point3(0.5, 1.5, 0));

    RkPolyFaceNoNormal oneNormal;
    oneNormal.Loops.Append(WithPoints<RkTriangleFanNoNormal>({1, 2, 3, 4}).PointIndices);
    RkgCountedPtr<RkTessDataTriangulatedNoNormal> madeOne(new RkTessDataTriangulatedNoNormal);
    madeOne->Fans.Append(WithPoints<RkTriangleFanNoNormal>({1, 2, 3, 4}));
    oneNormal.Triangulation = madeOne;
    ASSERT_TRUE(IntersectLine(oneNormal, pool, Point3(1.5, 0.5, -5), Point3(0, 0, 1), 1e-6, out));
    ExpectNear(out, Point3(1.5, 0.5, 0));
}

TEST(PolyBrepPicking, APolyFaceIsTriangulatedByItsFirstPickAndKeepsIt) {
    const RkgCountedPtr<RkPoolOfPoints> pool = MakePool(kFanPoints);
    RkPolyFaceNoNormal face;
    face.Loops.Append(WithPoints<RkTriangleFanNoNormal>({1, 2, 3, 4}).PointIndices);
    Point3 out;
    ASSERT_TRUE(IntersectLine(face, pool, Point3(0.5, 1.5, 5), Point3(0, 0, -1), 1e-6, out));
    ExpectNear(out, Point3(0.5, 1.5, 0));
    ASSERT_TRUE(face.Triangulation);
    const RkTessDataTriangulatedNoNormal* made = face.Triangulation.GetPointer();
    const std::uint32_t poolSize = pool->Coordinates.size;
    ASSERT_TRUE(IntersectLine(face, pool, Point3(1.5, 0.5, -5), Point3(0, 0, 1), 1e-6, out));
    ExpectNear(out, Point3(1.5, 0.5, 0));
    EXPECT_EQ(face.Triangulation.GetPointer(), made) << "read back, not made again";
    EXPECT_EQ(pool->Coordinates.size, poolSize);
    // A face that cannot be triangulated is never hit and keeps nothing.
    RkPolyFaceNoNormal flat;
    flat.Loops.Append(WithPoints<RkTriangleFanNoNormal>({1, 2}).PointIndices);
    const Point3 untouched(7, 7, 7);
    out = untouched;
    EXPECT_FALSE(IntersectLine(flat, pool, Point3(1, 0, 5), Point3(0, 0, -1), 1e-6, out));
    ExpectNear(out, untouched);
    EXPECT_FALSE(flat.Triangulation);
}

TEST(PolyBrepPicking, FindTriangleAtPointGivesTheFirstTriangleHoldingThePoint) {
    // Fan of the square: (0, 1, 2), (0, 2, 3), (0, 3, 4). Strip of the
    // square 1, 2, 4, 3: (1, 2, 4), (3, 4, 2).
    struct Case {
        std::string name;
        bool strip;
        Point3 point;
        std::int32_t status;
        std::uint32_t corners[3];
    };
    const std::vector<Case> cases = {
        {"fan, second triangle", false, {1.8, 1, 0}, 0, {0, 2, 3}},
        {"fan, first triangle", false, {1, 0.2, 0}, 0, {0, 1, 2}},
        {"fan, on the spoke of two: the first", false, {1.5, 0.5, 0}, 0, {0, 1, 2}},
        {"fan, outside", false, {1, 3, 0}, -1, {}},
        {"strip, second triangle", true, {1.8, 1.8, 0}, 0, {3, 4, 2}},
        {"strip, first triangle", true, {0.2, 0.2, 0}, 0, {1, 2, 4}},
        {"strip, outside", true, {3, 1, 0}, -1, {}},
    };
    const RkgCountedPtr<RkPoolOfPoints> pool = MakePool(kFanPoints);
    const auto fan = WithPairs<RkTriangleFan>({0, 1, 2, 3, 4});
    const auto strip = WithPairs<RkTriangleStripe>({1, 2, 4, 3});
    const auto oneFan = WithPoints<RkTriangleFanNoNormal>({0, 1, 2, 3, 4});
    const auto oneStrip = WithPoints<RkTriangleStripeNoNormal>({1, 2, 4, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriangleIndices found;
        const std::int32_t status = c.strip ? FindTriangleAtPoint(strip, pool, c.point, found)
                                            : FindTriangleAtPoint(fan, pool, c.point, found);
        EXPECT_EQ(status, c.status);
        TriangleOneNormal one;
        const std::int32_t oneStatus = c.strip ? FindTriangleAtPoint(oneStrip, pool, c.point, one)
                                               : FindTriangleAtPoint(oneFan, pool, c.point, one);
        EXPECT_EQ(oneStatus, c.status);
        if (c.status != 0) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(found.corners[k].point, 3 * c.corners[k]);
            EXPECT_EQ(found.corners[k].normal, 3 * c.corners[k] + 100);
            EXPECT_EQ(one.points[k], 3 * c.corners[k]);
        }
        // Computed from the points (the square faces +z in both orders),
        // not the stored junk.
        EXPECT_FLOAT_EQ(one.normal[0], 0.0f);
        EXPECT_FLOAT_EQ(one.normal[1], 0.0f);
        EXPECT_FLOAT_EQ(one.normal[2], 1.0f);
    }
}

TEST(PolyBrepPicking, FindTriangleAtPointKeepsAGivenNormalAndNeedsThreeVertices) {
    const RkgCountedPtr<RkPoolOfPoints> pool = MakePool(kFanPoints);
    TriangleOneNormal one;
    one.SetNormal(0.0f, 1.0f, 0.0f);
    ASSERT_EQ(FindTriangleAtPoint(WithPoints<RkTriangleFanNoNormal>({0, 1, 2}), pool, Point3(1, 0.5, 0), one), 0);
    EXPECT_FLOAT_EQ(one.normal[1], 1.0f);
    TriangleIndices found;
    EXPECT_EQ(FindTriangleAtPoint(RkTriangleFan(), pool, Point3(1, 0.5, 0), found), -1);
    EXPECT_EQ(FindTriangleAtPoint(WithPairs<RkTriangleStripe>({0, 1}), pool, Point3(1, 0.5, 0), found), -1);
    EXPECT_THROW((void)FindTriangleAtPoint(WithPairs<RkTriangleFan>({0, 1, 9}), pool, Point3(1, 0.5, 0), found),
                 RkStrongAssertFailed);
}

// Poly B-rep data over the unit triangle, of one kind.
RkgCountedPtr<RkPolyBrepData> UnitData(std::uint8_t kind, const std::vector<Point3>& points = kUnit) {
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(MakePool(points), 0.001));
    switch (kind) {
        case kPolyBrepTriangles:
            data->Triangles.Append(Triangle(0, 1, 2));
            break;
        case kPolyBrepTrianglesOneNormal:
            data->TrianglesOneNormal.Append(OneNormal(0, 1, 2, {0, 0, -1}));
            break;
        case kPolyBrepFans:
            data->Fans.Append(WithPairs<RkTriangleFan>({0, 1, 2}));
            break;
        case kPolyBrepFansOneNormal:
            data->FansOneNormal.Append(WithPoints<RkTriangleFanNoNormal>({0, 1, 2}));
            break;
        case kPolyBrepStrips:
            data->Strips.Append(WithPairs<RkTriangleStripe>({0, 1, 2}));
            break;
        case kPolyBrepStripsOneNormal:
            data->StripsOneNormal.Append(WithPoints<RkTriangleStripeNoNormal>({0, 1, 2}));
            break;
        default: {
            RkPolyFace face;
            face.Loops.Append(WithPairs<RkTriangleFan>({0, 1, 2}).Indices);
            face.Normal[0] = 0.0f;
            face.Normal[1] = 0.6f;
            face.Normal[2] = 0.8f;
            RkgCountedPtr<RkTessDataTriangulated> made(new RkTessDataTriangulated);
            made->Triangles.Append(Triangle(0, 1, 2));
            face.Triangulation = made;
            data->PolyFaces.Append(face);
            break;
        }
    }
    data->ComputeUsedEntitiesFlag();
    return data;
}

TEST(PolyBrepDataIntersectLine, EveryKindGivesTheHitAndItsNormal) {
    struct Case {
        std::string name;
        std::uint8_t kind;
        Point3 normal;
    };
    const std::vector<Case> cases = {
        {"triangle: computed", kPolyBrepTriangles, {0, 0, 1}},
        {"one-normal triangle: stored", kPolyBrepTrianglesOneNormal, {0, 0, -1}},
        {"fan: its triangle's", kPolyBrepFans, {0, 0, 1}},
        {"one-normal fan: its triangle's, not the stored", kPolyBrepFansOneNormal, {0, 0, 1}},
        {"strip: its triangle's", kPolyBrepStrips, {0, 0, 1}},
        {"one-normal strip", kPolyBrepStripsOneNormal, {0, 0, 1}},
        {"poly face: stored", kPolyBrepPolyFaces, {0, 0.6, 0.8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkPolyBrepData> data = UnitData(c.kind);
        Point3 hit;
        Point3 normal(7, 7, 7);
        ASSERT_TRUE(data->IntersectLine(0, Point3(0.2, 0.2, 5), Point3(0, 0, -1), nullptr, hit, &normal));
        ExpectNear(hit, Point3(0.2, 0.2, 0));
        ExpectNear(normal, c.normal, 1e-6);
        // No normal asked for.
        ASSERT_TRUE(data->IntersectLine(0, Point3(0.2, 0.2, 5), Point3(0, 0, -1), nullptr, hit, nullptr));
    }
}

TEST(PolyBrepDataIntersectLine, MissesAndBadIndicesWriteNothing) {
    struct Case {
        std::string name;
        std::uint32_t index;
        Point3 point;
        Point3 direction;
    };
    const std::vector<Case> cases = {
        {"beside the triangle", 0, {2, 2, 5}, {0, 0, -1}},
        {"in its plane", 0, {-1, 0.2, 0}, {1, 0, 0}},
        {"index past the last entity", 1, {0.2, 0.2, 5}, {0, 0, -1}},
        {"index -1", 0xFFFFFFFF, {0.2, 0.2, 5}, {0, 0, -1}},
        {"index 2^31", 0x80000000, {0.2, 0.2, 5}, {0, 0, -1}},
    };
    const RkgCountedPtr<RkPolyBrepData> data = UnitData(kPolyBrepTriangles);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3 hit(7, 7, 7);
        Point3 normal(8, 8, 8);
        EXPECT_FALSE(data->IntersectLine(c.index, c.point, c.direction, nullptr, hit, &normal));
        ExpectNear(hit, Point3(7, 7, 7));
        ExpectNear(normal, Point3(8, 8, 8));
    }
}

TEST(PolyBrepDataIntersectLine, ParallelToleranceIsTheDataToleranceOverAThousand) {
    // The line through (0.2, 0.2, 0) at a cosine of about s with the plane.
    struct Case {
        std::string name;
        double tolerance;
        double slope;
        bool hit;
    };
    const std::vector<Case> cases = {
        {"0.001: cosine 2e-6 is hit", 0.001, 2e-6, true},
        {"0.001: cosine 5e-7 is parallel", 0.001, 5e-7, false},
        {"0.1: cosine 2e-6 is parallel", 0.1, 2e-6, false},
        {"0.1: cosine 2e-4 is hit", 0.1, 2e-4, true},
        {"0: an exactly parallel line is refused", 0.0, 0.0, false},
        {"0: any slant is hit", 0.0, 1e-9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkPolyBrepData> data = UnitData(kPolyBrepTriangles);
        data->Tolerance = c.tolerance;
        Point3 hit(7, 7, 7);
        const bool found = data->IntersectLine(0, Point3(-0.8, 0.2, -c.slope), Point3(1, 0, c.slope), nullptr, hit,
                                               nullptr);
        EXPECT_EQ(found, c.hit);
        if (c.hit) {
            ExpectNear(hit, Point3(0.2, 0.2, 0), 1e-6);
        } else {
            ExpectNear(hit, Point3(7, 7, 7));
        }
    }
}

RkMatrix Matrix(double sx, double tx) {
    RkMatrix m;
    m.At(0, 0) = sx;
    m.SetTranslation(tx, 0.0, 0.0);
    return m;
}

TEST(PolyBrepDataIntersectLine, ATransformationPlacesTheData) {
    const RkgCountedPtr<RkPolyBrepData> data = UnitData(kPolyBrepTriangles);
    RkgCountedPtr<RkTransformation3d> moved(new RkGeneralTransformation3d(Matrix(1.0, 10.0)));
    Point3 hit;
    Point3 normal;
    ASSERT_TRUE(data->IntersectLine(0, Point3(10.2, 0.2, 5), Point3(0, 0, -1), moved.GetPointer(), hit, &normal));
    ExpectNear(hit, Point3(10.2, 0.2, 0));
    ExpectNear(normal, Point3(0, 0, 1));
    // Where the data would be without the transformation: missed.
    EXPECT_FALSE(data->IntersectLine(0, Point3(0.2, 0.2, 5), Point3(0, 0, -1), moved.GetPointer(), hit, &normal));
}

TEST(PolyBrepDataIntersectLine, ASingularTransformationGivesNoHit) {
    const RkgCountedPtr<RkPolyBrepData> data = UnitData(kPolyBrepTriangles);
    RkgCountedPtr<RkTransformation3d> flat(new RkGeneralTransformation3d(Matrix(0.0, 0.0)));
    Point3 hit(7, 7, 7);
    Point3 normal(8, 8, 8);
    EXPECT_FALSE(data->IntersectLine(0, Point3(0.2, 0.2, 5), Point3(0, 0, -1), flat.GetPointer(), hit, &normal));
    ExpectNear(hit, Point3(7, 7, 7));
    ExpectNear(normal, Point3(8, 8, 8));
}

TEST(PolyBrepDataIntersectLine, NormalStaysPerpendicularUnderNonUniformScale) {
    // A tilted triangle on z = x; scaling x by 2 puts it on 2z = x, whose
    // normal (-1, 0, 2) / sqrt 5 is not the scaled (-1, 0, 1).
    const RkgCountedPtr<RkPolyBrepData> data = UnitData(kPolyBrepTriangles, {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}});
    RkgCountedPtr<RkTransformation3d> stretched(new RkGeneralTransformation3d(Matrix(2.0, 0.0)));
    Point3 hit;
    Point3 normal;
    ASSERT_TRUE(data->IntersectLine(0, Point3(0.5, 0.25, 5), Point3(0, 0, -1), stretched.GetPointer(), hit, &normal));
    ExpectNear(hit, Point3(0.5, 0.25, 0.25));
    const double r = std::sqrt(5.0);
    ExpectNear(normal, Point3(-1 / r, 0, 2 / r));
    // Perpendicular to both placed edges.
    EXPECT_NEAR(Vector3Dot(normal, Point3(2, 0, 1)), 0.0, 1e-12);
    EXPECT_NEAR(Vector3Dot(normal, Point3(0, 1, 0)), 0.0, 1e-12);
}

TEST(PolyBrepDataGetPlacementAtPoint, OneNormalTriangleUsesItsStoredNormal) {
    struct Case {
        std::string name;
        Point3 stored;
        Point3 y;
    };
    const std::vector<Case> cases = {
        {"normal +z", {0, 0, 1}, {0, 1, 0}},
        {"normal -z, not recomputed", {0, 0, -1}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(MakePool({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}), 0.001));
        data->TrianglesOneNormal.Append(OneNormal(0, 1, 2, c.stored));
        data->ComputeUsedEntitiesFlag();
        RkgAxis2Placement placement;
        ASSERT_EQ(data->GetPlacementAtPoint(Point3(0.5, 0.5, 0), 0, placement), 0);
        ExpectNear(placement.GetOrigin(), Point3(0.5, 0.5, 0));
        ExpectNear(placement.GetXDirection(), Point3(1, 0, 0));
        ExpectNear(placement.GetYDirection(), c.y);
    }
}

TEST(PolyBrepDataGetPlacementAtPoint, TriangleWithNormalsLiesInItsPlane) {
    // Tilted; its corner normals (junk offsets into no normal array) play
    // no part.
    const std::vector<Point3> points = {{1, 1, 1}, {3, 2, 1}, {1, 2, 4}};
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(MakePool(points), 0.001));
    data->Triangles.Append(Triangle(0, 1, 2));
    data->ComputeUsedEntitiesFlag();
    RkgAxis2Placement placement;
    ASSERT_EQ(data->GetPlacementAtPoint(Point3(1.5, 1.5, 1.5), 0, placement), 0);
    const Point3 side = Vector3Difference(points[1], points[0]);
    Point3 plane = Vector3Cross(side, Vector3Difference(points[2], points[0]));
    Vector3Normalize(plane);
    Point3 unitSide = side;
    Vector3Normalize(unitSide);
    // The triangle's normal comes as three floats: single precision.
    ExpectNear(placement.GetXDirection(), unitSide);
    EXPECT_NEAR(Vector3Dot(placement.GetYDirection(), side), 0.0, 1e-9);
    EXPECT_NEAR(Vector3Dot(placement.GetYDirection(), plane), 0.0, 1e-6);
    ExpectNear(placement.GetZDirection(), plane, 1e-6);
}

TEST(PolyBrepDataGetPlacementAtPoint, AddressesEntitiesByTheRunningIndex) {
    // Points 0..2 a first side along x, 3..5 along y, 6..8 along -x.
    const std::vector<Point3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0},
                                        {-1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {0, -1, 0}};
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(MakePool(points), 0.001));
    for (int f = 0; f < 2; ++f) {
        RkPolyFace face;
        face.Loops.Append(WithPairs<RkTriangleFan>({0, 1, 2}).Indices);
        face.Normal[2] = 1.0f;
        data->PolyFaces.Append(face);
    }
    data->Triangles.Append(Triangle(0, 1, 2));
    data->Triangles.Append(Triangle(3, 4, 5));
    data->Triangles.Append(Triangle(6, 7, 8));
    data->ComputeUsedEntitiesFlag();
    struct Case {
        std::uint32_t index;
        std::int32_t status;
        Point3 x;
    };
    const std::vector<Case> cases = {
        {0, 0, {1, 0, 0}}, {1, 0, {1, 0, 0}}, {3, 0, {0, 1, 0}}, {4, 0, {-1, 0, 0}},
        {5, -1, {}},       {0xFFFFFFFF, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        RkgAxis2Placement placement;
        EXPECT_EQ(data->GetPlacementAtPoint(Point3(0.1, 0.1, 0), c.index, placement), c.status);
        if (c.status == 0) {
            ExpectNear(placement.GetXDirection(), c.x);
        } else {
            ExpectNear(placement.GetOrigin(), Point3(0, 0, 0));
        }
    }
}

TEST(PolyBrepDataGetPlacementAtPoint, FansAndStripsUseTheTriangleAtThePoint) {
    struct Case {
        std::string name;
        std::uint8_t kind;
        Point3 point;
        std::int32_t status;
        Point3 x;
    };
    const double h = 1 / std::sqrt(2.0);
    const std::vector<Case> cases = {
        {"fan, second triangle: side centre to vertex 2", kPolyBrepFans, {1.8, 1, 0}, 0, {h, -h, 0}},
        {"one-normal fan, first triangle", kPolyBrepFansOneNormal, {1, 0.2, 0}, 0, {-h, -h, 0}},
        {"strip, second triangle: side vertex 3 to 4", kPolyBrepStrips, {1.8, 1.8, 0}, 0, {-1, 0, 0}},
        {"one-normal strip, first triangle", kPolyBrepStripsOneNormal, {0.2, 0.2, 0}, 0, {1, 0, 0}},
        {"fan, outside", kPolyBrepFans, {1, 3, 0}, -1, {}},
        {"one-normal strip, outside", kPolyBrepStripsOneNormal, {3, 1, 0}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(MakePool(kFanPoints), 0.001));
        data->Fans.Append(WithPairs<RkTriangleFan>({0, 1, 2, 3, 4}));
        data->FansOneNormal.Append(WithPoints<RkTriangleFanNoNormal>({0, 1, 2, 3, 4}));
        data->Strips.Append(WithPairs<RkTriangleStripe>({1, 2, 4, 3}));
        data->StripsOneNormal.Append(WithPoints<RkTriangleStripeNoNormal>({1, 2, 4, 3}));
        data->ComputeUsedEntitiesFlag();
        std::uint32_t index = 0;
        if (c.kind == kPolyBrepStrips) {
            index = 1;
        } else if (c.kind == kPolyBrepFansOneNormal) {
            index = 2;
        } else if (c.kind == kPolyBrepStripsOneNormal) {
            index = 3;
        }
        RkgAxis2Placement placement;
        const RkgAxis2Placement before = placement;
        ASSERT_EQ(data->GetPlacementAtPoint(c.point, index, placement), c.status);
        if (c.status != 0) {
            ExpectNear(placement.GetOrigin(), before.GetOrigin());
            ExpectNear(placement.GetXDirection(), before.GetXDirection());
            continue;
        }
        ExpectNear(placement.GetOrigin(), c.point);
        ExpectNear(placement.GetXDirection(), c.x, 1e-6);
        // In the square's plane, so Z is the square's normal +z.
        ExpectNear(placement.GetZDirection(), Point3(0, 0, 1), 1e-6);
    }
}

TEST(PolyBrepDataGetPlacementAtPoint, ADegenerateTriangleGivesNoFrame) {
    // The placement stays as it was, so success would be a wrong answer.
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(MakePool({{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}), 0.001));
    data->Triangles.Append(Triangle(0, 1, 2));
    data->TrianglesOneNormal.Append(OneNormal(0, 2, 1, {0, 1, 0}));
    data->ComputeUsedEntitiesFlag();
    RkgAxis2Placement placement;
    EXPECT_EQ(data->GetPlacementAtPoint(Point3(0, 0.5, 0), 0, placement), -1);
    // A stored normal along the first side.
    EXPECT_EQ(data->GetPlacementAtPoint(Point3(0, 0.5, 0), 1, placement), -1);
    ExpectNear(placement.GetXDirection(), Point3(1, 0, 0));
}

TEST(PolyBrepDataGetPlacementAtPoint, APolyFaceWithoutLoopsRaises) {
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(MakePool(kUnit), 0.001));
    data->PolyFaces.Append(RkPolyFace());
    data->ComputeUsedEntitiesFlag();
    RkgAxis2Placement placement;
    EXPECT_THROW((void)data->GetPlacementAtPoint(Point3(0.2, 0.2, 0), 0, placement), RkStrongAssertFailed);
}

}  // namespace
