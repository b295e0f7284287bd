// Addressing the entities of poly B-rep data by the running index, their
// boxes and their triangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "support/PolyBrepTestEntities.h"
#include "tessellation/containers/RkTessDataTriangulated.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"
#include "tessellation/polybrep/PolyBrepEntityTriangles.h"

namespace {

// The pool's points, each appended as it is (offset 3i for point i).
RkgCountedPtr<RkPoolOfPoints> MakePool(const std::vector<Point3>& points) { return palvex::test::UpNormalPool(points); }

// Takes point numbers, not pool offsets. PointsOf divides by 3 again, so Triangle(3, 4, 5) reads
// back as {3, 4, 5}, and each corner's normal offset equals its point offset.
TriangleIndices Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return palvex::test::PairTriangle(a, b, c);
}

// Turns each point number p into the offset 3p and uses it for the normal as well. PointsOf checks
// that equality on triangles unfolded from these runs, so code that mixes up corners and normals
// shows there.
template <class Entity>
Entity WithPairs(const std::vector<std::uint32_t>& points) {
    Entity e;
    for (const std::uint32_t p : points) {
        e.Indices.Append(PointNormalIndex{3 * p, 3 * p});
    }
    return e;
}

// One-normal fan or strip whose stored normals are junk.
template <class Entity>
Entity WithPoints(const std::vector<std::uint32_t>& points) {
    // Takes point numbers like WithPairs. The stored normals are all 9s, values no unit normal can
    // have, so a test can tell a computed normal from one merely copied and a written slot from an
    // untouched one.
    return palvex::test::JunkNormalRun<Entity>(points);
}

// Twelve points; point i is (i, i % 3, i % 2) except where a test needs
// another shape.
std::vector<Point3> SpreadPoints() {
    std::vector<Point3> points;
    for (int i = 0; i < 12; ++i) {
        // x equals the point number, so a wrong point tends to change a box along x. Point 5, for
        // example, is (5, 2, 1), and points whose numbers differ by 3 share their y.
        points.emplace_back(i, i % 3, i % 2);
    }
    return points;
}

// One entity of every kind, in bit order, each over points of its own.
// Entity k uses the points listed in kEntityPoints[k].
const std::vector<std::vector<std::uint32_t>> kEntityPoints = {
    {0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}, {2, 5, 8}, {1, 4, 7}, {0, 3, 6}, {11, 9, 10}};

// Gives each of the eight arrays exactly one entity, so running index k names the entity over
// kEntityPoints[k], and the array of bit k holds it at local position 0. The tests index entities
// by these numbers; a second append to any array would shift every later index.
RkgCountedPtr<RkPolyBrepData> OneOfEach(const RkgCountedPtr<RkPoolOfPoints>& pool) {
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(pool, 0.001));
    const auto& e = kEntityPoints;
    RkPolyFace face;
    // A loop is a bare index array. The fan is built only to fill one and is then dropped.
    face.Loops.Append(WithPairs<RkTriangleFan>(e[0]).Indices);
    data->PolyFaces.Append(face);
    data->Triangles.Append(Triangle(e[1][0], e[1][1], e[1][2]));
    data->Fans.Append(WithPairs<RkTriangleFan>(e[2]));
    data->Strips.Append(WithPairs<RkTriangleStripe>(e[3]));
    RkPolyFaceNoNormal oneFace;
    oneFace.Loops.Append(WithPoints<RkTriangleFanNoNormal>(e[4]).PointIndices);
    data->PolyFacesOneNormal.Append(oneFace);
    TriangleOneNormal one;
    // SetPoints takes pool offsets, hence the factor 3. No normal is set here; a test that needs a
    // stored one sets it itself.
    one.SetPoints(3 * e[5][0], 3 * e[5][1], 3 * e[5][2]);
    data->TrianglesOneNormal.Append(one);
    data->FansOneNormal.Append(WithPoints<RkTriangleFanNoNormal>(e[6]));
    data->StripsOneNormal.Append(WithPoints<RkTriangleStripeNoNormal>(e[7]));
    data->ComputeUsedEntitiesFlag();
    return data;
}

// The box of the listed points, shifted along x.
Box3 BoxOf(const std::vector<Point3>& points, const std::vector<std::uint32_t>& used, double dx) {
    Box3 box;
    // Starts inverted, so the first point replaces both ends. With no points listed the box stays
    // inverted, which is what IsEmpty looks for.
    box.min = Point3(1e30, 1e30, 1e30);
    box.max = Point3(-1e30, -1e30, -1e30);
    for (const std::uint32_t i : used) {
        const Point3& p = points[i];
        box.min = Point3(std::min(box.min.x, p.x + dx), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
        box.max = Point3(std::max(box.max.x, p.x + dx), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
    }
    return box;
}

// Uses EXPECT rather than ASSERT, so one failure reports all the coordinates that differ. The
// comparison allows only rounding error of a few units in the last place.
void ExpectBox(const Box3& actual, const Box3& expected) {
    EXPECT_DOUBLE_EQ(actual.min.x, expected.min.x);
    EXPECT_DOUBLE_EQ(actual.min.y, expected.min.y);
    EXPECT_DOUBLE_EQ(actual.min.z, expected.min.z);
    EXPECT_DOUBLE_EQ(actual.max.x, expected.max.x);
    EXPECT_DOUBLE_EQ(actual.max.y, expected.max.y);
    EXPECT_DOUBLE_EQ(actual.max.z, expected.max.z);
}

// An empty box is an inverted one, and x alone is tested. A box around a single point has min
// equal to max and does not count as empty.
bool IsEmpty(const Box3& box) { return box.min.x > box.max.x; }

// The running index goes through the arrays one after another and subtracts each size it passes.
// With 2 triangles and 3 fans, index 4 becomes 4 - 2 = 2, the third fan, and index 5 is the first
// one past the end.
TEST(PolyBrepEntities, LocateWalksTheArraysInBitOrderBySize) {
    struct Case {
        std::int32_t index;
        std::int32_t status;
        std::uint8_t kind;
        std::uint32_t local;
    };
    // 2 triangles and 3 fans, nothing else.
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(MakePool(SpreadPoints()), 0.001));
    for (int i = 0; i < 2; ++i) {
        data->Triangles.Append(Triangle(0, 1, 2));
    }
    for (int i = 0; i < 3; ++i) {
        data->Fans.Append(WithPairs<RkTriangleFan>({0, 1, 2}));
    }
    // The sizes decide, not the flag.
    data->SetUsedEntitiesFlag(0);
    const std::vector<Case> cases = {
        {0, 0, kPolyBrepTriangles, 0}, {1, 0, kPolyBrepTriangles, 1}, {2, 0, kPolyBrepFans, 0},
        {4, 0, kPolyBrepFans, 2},      {5, -1, 0, 0},                  {-1, -1, 0, 0},
        {0x7FFFFFFF, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Both outputs start with values a successful lookup here would not give, so the checks
        // below can tell that a failed lookup leaves them untouched.
        std::uint8_t kind = 0xAA;
        std::uint32_t local = 77;
        EXPECT_EQ(data->LocateEntity(c.index, kind, local), c.status);
        EXPECT_EQ(kind, c.status == 0 ? c.kind : 0xAA);
        EXPECT_EQ(local, c.status == 0 ? c.local : 77u);
    }

    // One entity of every kind: entity k is in the array of bit k.
    const RkgCountedPtr<RkPolyBrepData> all = OneOfEach(MakePool(SpreadPoints()));
    // Every array holds one entity, so each step of k moves on to the next array: k = 3 gives kind
    // 8 and local index 0.
    for (std::int32_t k = 0; k < 8; ++k) {
        std::uint8_t kind = 0;
        std::uint32_t local = 77;
        ASSERT_EQ(all->LocateEntity(k, kind, local), 0);
        EXPECT_EQ(kind, 1u << k);
        EXPECT_EQ(local, 0u);
    }
}

TEST(PolyBrepEntities, BoxesHoldTheEntitiesPointsPlacedByTheMatrix) {
    std::vector<Point3> points = SpreadPoints();
    // A pool point no entity uses stays out of every box.
    points.emplace_back(100, -100, 100);
    const RkgCountedPtr<RkPolyBrepData> data = OneOfEach(MakePool(points));
    RkMatrix shift;
    shift.SetTranslation(10.0, 0.0, 0.0);
    struct Case {
        std::string name;
        const RkMatrix* matrix;
        double dx;
    };
    for (const Case& c : {Case{"no matrix", nullptr, 0.0}, Case{"a translation by (10, 0, 0)", &shift, 10.0}}) {
        SCOPED_TRACE(c.name);
        Box3 box;
        ASSERT_EQ(data->ComputeBox(box, c.matrix), 0u);
        // The entities together use all of points 0 to 11. The expected box is (0, 0, 0) to (11,
        // 2, 1) without a matrix, and x runs from 10 to 21 with the translation.
        ExpectBox(box, BoxOf(points, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, c.dx));

        RkgArray<Box3> boxes;
        // The array starts with one box in it. A final size of 8 rather than 9 shows that the call
        // replaces the contents instead of appending.
        boxes.Append(Box3());
        ASSERT_EQ(data->ComputeEntityBoxes(boxes, c.matrix), 0u);
        ASSERT_EQ(boxes.size, 8u);
        for (std::uint32_t k = 0; k < 8; ++k) {
            SCOPED_TRACE(k);
            ExpectBox(boxes.data[k], BoxOf(points, kEntityPoints[k], c.dx));
        }

        RkgArray<std::uint32_t> wanted;
        // Index 3 is asked for twice and the list is unsorted. The answer must have one box per
        // request, in request order, without merging duplicates.
        for (const std::uint32_t i : {3u, 3u, 0u, 7u}) {
            wanted.Append(i);
        }
        RkgArray<Box3> chosen;
        ASSERT_EQ(data->ComputeBoxesOfEntities(wanted, chosen, c.matrix), 0u);
        ASSERT_EQ(chosen.size, 4u);
        ExpectBox(chosen.data[0], BoxOf(points, kEntityPoints[3], c.dx));
        ExpectBox(chosen.data[1], chosen.data[0]);
        ExpectBox(chosen.data[2], BoxOf(points, kEntityPoints[0], c.dx));
        ExpectBox(chosen.data[3], BoxOf(points, kEntityPoints[7], c.dx));
    }
}

TEST(PolyBrepEntities, BoxesOfNothingAndOfIndicesThatCannotBeLocated) {
    // Empty data, even without a pool.
    const RkgCountedPtr<RkPolyBrepData> empty(new RkPolyBrepData);
    Box3 box;
    // Starts as a valid unit box, so it can only come out empty if the call resets it even when
    // there is nothing to add.
    box.min = Point3(0, 0, 0);
    box.max = Point3(1, 1, 1);
    ASSERT_EQ(empty->ComputeBox(box, nullptr), 0u);
    EXPECT_TRUE(IsEmpty(box));
    RkgArray<Box3> boxes;
    // One box goes in and none may remain: with no entities the output array is emptied, and the
    // call still reports success.
    boxes.Append(box);
    ASSERT_EQ(empty->ComputeEntityBoxes(boxes, nullptr), 0u);
    EXPECT_EQ(boxes.size, 0u);

    const std::vector<Point3> points = SpreadPoints();
    const RkgCountedPtr<RkPolyBrepData> data = OneOfEach(MakePool(points));
    struct Case {
        std::string name;
        std::vector<std::uint32_t> indices;
        // Positions filled before the failure.
        std::uint32_t filled;
    };
    // The walk stops at the first index it cannot locate. For {1, 2, 8, 0} positions 0 and 1 hold
    // real boxes, position 2 fails, and position 3 stays empty although index 0 is valid.
    const std::vector<Case> cases = {
        {"the first index past the entities", {8, 0}, 0},
        {"a later index past the entities", {1, 2, 8, 0}, 2},
        {"an index read as -1", {0, 0xFFFFFFFF}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgArray<std::uint32_t> wanted;
        for (const std::uint32_t i : c.indices) {
            wanted.Append(i);
        }
        RkgArray<Box3> out;
        // Failure is -1 seen as an unsigned value. The output still has one box per request, so a
        // caller has to check the result and not the size.
        EXPECT_EQ(data->ComputeBoxesOfEntities(wanted, out, nullptr), 0xFFFFFFFFu);
        ASSERT_EQ(out.size, c.indices.size());
        for (std::uint32_t k = 0; k < out.size; ++k) {
            SCOPED_TRACE(k);
            if (k < c.filled) {
                ExpectBox(out.data[k], BoxOf(points, kEntityPoints[c.indices[k]], 0.0));
            } else {
                EXPECT_TRUE(IsEmpty(out.data[k]));
            }
        }
    }

    // An entity pointing outside the pool is refused, never read.
    data->Fans.data[0].Indices.data[1].point = 3 * 12;
    EXPECT_THROW(data->ComputeBox(box, nullptr), RkStrongAssertFailed);
    // Adding 2 to this offset wraps to 0 in 32 bits, so a bounds check that first computes the
    // last coordinate's offset would let it through.
    data->Fans.data[0].Indices.data[1].point = 0xFFFFFFFE;
    EXPECT_THROW(data->ComputeEntityBoxes(boxes, nullptr), RkStrongAssertFailed);
}

// Corner point numbers of each triangle.
using TriangleList = std::vector<std::vector<std::uint32_t>>;

// Keeps the order of the triangles and of their corners, so comparing the result also checks the
// winding. It fits only triangles whose normal offsets equal their point offsets; corners with
// normals of their own fail the check inside.
TriangleList PointsOf(const RkgArray<TriangleIndices>& triangles) {
    TriangleList out;
    for (std::uint32_t t = 0; t < triangles.size; ++t) {
        std::vector<std::uint32_t> corners;
        for (const PointNormalIndex& c : triangles.data[t].corners) {
            // Normals were made equal to the points: a mismatch would show.
            EXPECT_EQ(c.normal, c.point);
            corners.push_back(c.point / 3);
        }
        out.push_back(corners);
    }
    return out;
}

// Does the same for triangles that carry one normal. That normal is not looked at, so the tests
// that care about it check it separately.
TriangleList PointsOf(const RkgArray<TriangleOneNormal>& triangles) {
    TriangleList out;
    for (std::uint32_t t = 0; t < triangles.size; ++t) {
        out.push_back({triangles.data[t].points[0] / 3, triangles.data[t].points[1] / 3,
                       triangles.data[t].points[2] / 3});
    }
    return out;
}

TEST(PolyBrepEntities, TrianglesOfFansAndStripsUnfoldInTheirCornerOrder) {
    // Points 0..4 zigzag in z = 0: (0,0) (0,1) (1,0) (1,1) (2,0). A fan over
    // them and a strip over them both turn clockwise seen from +z.
    const std::vector<Point3> zigzag = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    // The fan cases use these points because a fan needs a convex outline to turn one way
    // throughout. Over the zigzag points triangle (0, 2, 3) would turn counter-clockwise and its
    // normal would be +z.
    const std::vector<Point3> convex = {{0, 0, 0}, {0, 1, 0}, {1, 2, 0}, {2, 1, 0}, {2, 0, 0}};
    struct Case {
        std::string name;
        std::uint8_t kind;
        std::vector<Point3> points;
        TriangleList triangles;
    };
    // A fan of n vertices gives n - 2 triangles, all starting at vertex 0.
    const TriangleList fan = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
    // Triangle k of a strip uses vertices k, k + 1 and k + 2. Odd ones are read backwards, so
    // triangle 1 is {3, 2, 1} and not {1, 2, 3}; otherwise it would face the opposite way from its
    // neighbours.
    const TriangleList strip = {{0, 1, 2}, {3, 2, 1}, {2, 3, 4}};
    const std::vector<Case> cases = {
        {"a 5-vertex fan", kPolyBrepFans, convex, fan},
        {"a 5-vertex strip", kPolyBrepStrips, zigzag, strip},
        {"a 5-vertex one-normal fan", kPolyBrepFansOneNormal, convex, fan},
        {"a 5-vertex one-normal strip", kPolyBrepStripsOneNormal, zigzag, strip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(MakePool(c.points), 0.001));
        // A triangle first, so that the entity sits at index 1.
        data->Triangles.Append(Triangle(0, 1, 2));
        const std::vector<std::uint32_t> all = {0, 1, 2, 3, 4};
        if (c.kind == kPolyBrepFans) {
            data->Fans.Append(WithPairs<RkTriangleFan>(all));
        } else if (c.kind == kPolyBrepStrips) {
            data->Strips.Append(WithPairs<RkTriangleStripe>(all));
        } else if (c.kind == kPolyBrepFansOneNormal) {
            data->FansOneNormal.Append(WithPoints<RkTriangleFanNoNormal>(all));
        } else {
            data->StripsOneNormal.Append(WithPoints<RkTriangleStripeNoNormal>(all));
        }
        RkgArray<TriangleIndices> triangles;
        RkgArray<TriangleOneNormal> oneNormal;
        // Both arrays start with a junk record. The call has to clear both, including the one this
        // kind of entity does not fill, as the size check below shows.
        triangles.Append(Triangle(4, 4, 4));
        oneNormal.Append(TriangleOneNormal());
        ASSERT_EQ(data->GetEntityTriangles(1, triangles, oneNormal), 0u);
        const bool withNormals = c.kind == kPolyBrepFans || c.kind == kPolyBrepStrips;
        EXPECT_EQ(withNormals ? PointsOf(triangles) : PointsOf(oneNormal), c.triangles);
        EXPECT_EQ(withNormals ? oneNormal.size : triangles.size, 0u);
        // The one-normal forms compute each normal from the points, not
        // from the stored 9s: clockwise from +z is (0, 0, -1).
        for (std::uint32_t t = 0; t < oneNormal.size; ++t) {
            SCOPED_TRACE(t);
            EXPECT_NEAR(oneNormal.data[t].normal[0], 0.0f, 1e-6);
            EXPECT_NEAR(oneNormal.data[t].normal[1], 0.0f, 1e-6);
            EXPECT_NEAR(oneNormal.data[t].normal[2], -1.0f, 1e-6);
        }
    }
}

TEST(PolyBrepEntities, TrianglesOfTrianglesPolyFacesAndBadIndices) {
    const RkgCountedPtr<RkPolyBrepData> data = OneOfEach(MakePool(SpreadPoints()));
    // Points 1, 4 and 7 all have y = 1, so a normal computed from them would lie along the y axis.
    // Reading back 0.6 and 0.8 proves that the stored normal is copied and not recomputed.
    data->TrianglesOneNormal.data[0].SetNormal(0.0f, 0.6f, 0.8f);
    RkgArray<TriangleIndices> triangles;
    RkgArray<TriangleOneNormal> oneNormal;

    // Triangles come back as one copy, the one-normal one with its stored
    // normal.
    ASSERT_EQ(data->GetEntityTriangles(1, triangles, oneNormal), 0u);
    EXPECT_EQ(PointsOf(triangles), (TriangleList{{3, 4, 5}}));
    EXPECT_EQ(oneNormal.size, 0u);
    // Uses the arrays left over from the call before, so the triangle found there has to be
    // cleared first.
    ASSERT_EQ(data->GetEntityTriangles(5, triangles, oneNormal), 0u);
    EXPECT_EQ(triangles.size, 0u);
    ASSERT_EQ(oneNormal.size, 1u);
    EXPECT_EQ(PointsOf(oneNormal), (TriangleList{{1, 4, 7}}));
    EXPECT_EQ(oneNormal.data[0].normal[1], 0.6f);
    EXPECT_EQ(oneNormal.data[0].normal[2], 0.8f);

    // A poly face with a triangulation gives its triangles, then its
    // strips', then its fans'.
    RkgCountedPtr<RkTessDataTriangulated> made(new RkTessDataTriangulated);
    made->Triangles.Append(Triangle(9, 10, 11));
    made->Strips.Append(WithPairs<RkTriangleStripe>({0, 1, 2, 3}));
    made->Fans.Append(WithPairs<RkTriangleFan>({5, 6, 7}));
    // With a triangulation attached the face's own loop {0, 1, 2} no longer matters: the expected
    // list comes from the attached arrays alone, and the strip of four vertices gives two of its
    // triangles.
    data->PolyFaces.data[0].Triangulation = made;
    ASSERT_EQ(data->GetEntityTriangles(0, triangles, oneNormal), 0u);
    EXPECT_EQ(PointsOf(triangles), (TriangleList{{9, 10, 11}, {0, 1, 2}, {3, 2, 1}, {5, 6, 7}}));
    EXPECT_EQ(oneNormal.size, 0u);

    // Poly faces without one are triangulated for the answer and keep the
    // triangulation, so asking again reads it back and adds no point.
    const auto sortedPoints = [](const TriangleList& list) {
        EXPECT_EQ(list.size(), 1u);
        std::vector<std::uint32_t> p = list.empty() ? std::vector<std::uint32_t>{} : list[0];
        std::sort(p.begin(), p.end());
        return p;
    };
    ASSERT_EQ(data->GetEntityTriangles(4, triangles, oneNormal), 0u);
    EXPECT_EQ(triangles.size, 0u);
    EXPECT_EQ(sortedPoints(PointsOf(oneNormal)), (std::vector<std::uint32_t>{2, 5, 8}));
    ASSERT_EQ(oneNormal.size, 1u);
    // Points 2, 5 and 8 all have y = 2, so the unit normal is along y. The absolute value leaves
    // its sign open.
    EXPECT_NEAR(std::fabs(oneNormal.data[0].normal[1]), 1.0f, 1e-6) << "the unit normal of its points";
    EXPECT_TRUE(data->PolyFacesOneNormal.data[0].Triangulation);
    const std::uint32_t poolSize = data->pool->Coordinates.size;
    const TriangleList first = PointsOf(oneNormal);
    ASSERT_EQ(data->GetEntityTriangles(4, triangles, oneNormal), 0u);
    EXPECT_EQ(PointsOf(oneNormal), first);
    EXPECT_EQ(data->pool->Coordinates.size, poolSize);

    struct Bad {
        std::string name;
        std::uint32_t index;
    };
    const std::vector<Bad> bad = {
        {"an index past the entities", 8},
        {"an index read as -1", 0xFFFFFFFF},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // Junk goes into both arrays before each failing call: an index that cannot be located
        // must leave both empty, not hold on to an earlier answer.
        triangles.Append(Triangle(1, 1, 1));
        oneNormal.Append(TriangleOneNormal());
        EXPECT_EQ(data->GetEntityTriangles(b.index, triangles, oneNormal), 0xFFFFFFFFu);
        EXPECT_EQ(triangles.size, 0u);
        EXPECT_EQ(oneNormal.size, 0u);
    }
    EXPECT_TRUE(data->PolyFacesOneNormal.data[0].Triangulation);
    // Drops the attached triangulation, so the next call has to triangulate the face's loop {0, 1,
    // 2} itself.
    data->PolyFaces.data[0].Triangulation = RkgCountedPtr<RkTessDataTriangulated>();
    ASSERT_EQ(data->GetEntityTriangles(0, triangles, oneNormal), 0u);
    ASSERT_EQ(triangles.size, 1u);
    // The face driver numbers normals of its own: the plane's, added to the
    // pool after the 12 there were.
    TriangleList driven(1);
    // PointsOf cannot be used here, since it expects normal offsets equal to point offsets. The 12
    // normals already in the pool take offsets 0 to 35, so a new one starts at 36 or later.
    for (const PointNormalIndex& c : triangles.data[0].corners) {
        driven[0].push_back(c.point / 3);
        EXPECT_GE(c.normal, 36u);
    }
    EXPECT_EQ(sortedPoints(driven), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(oneNormal.size, 0u);
    // Kept: a second read neither renumbers the corners nor adds normals.
    ASSERT_TRUE(data->PolyFaces.data[0].Triangulation);
    // The cast is unchecked. It relies on MakePool handing out a pool that also stores normals.
    const RkgCountedPtr<RkNormalizedPoolOfPoints> normalized(
        static_cast<RkNormalizedPoolOfPoints*>(data->pool.GetPointer()));
    const std::uint32_t normalCount = normalized->NormalCoordinates.size;
    // A copy, because the next call rewrites the triangles array. The corners are then compared
    // exactly and unsorted: a kept triangulation must give the same offsets again.
    const TriangleIndices kept = triangles.data[0];
    ASSERT_EQ(data->GetEntityTriangles(0, triangles, oneNormal), 0u);
    ASSERT_EQ(triangles.size, 1u);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(triangles.data[0].corners[c].point, kept.corners[c].point);
        EXPECT_EQ(triangles.data[0].corners[c].normal, kept.corners[c].normal);
    }
    EXPECT_EQ(normalized->NormalCoordinates.size, normalCount);
}

TEST(PolyBrepEntities, ShortFansAndStripsGiveNoTriangleAndEmptyOnesFail) {
    const RkgCountedPtr<RkPoolOfPoints> pool = MakePool(SpreadPoints());
    struct Case {
        std::string name;
        std::vector<std::uint32_t> vertices;
        std::int32_t status;
    };
    // Never n - 2 read as a u32 count.
    const std::vector<Case> cases = {
        {"no vertex: fails, out untouched", {}, -1},
        {"one vertex: no triangle", {0}, 0},
        {"two vertices: no triangle", {0, 1}, 0},
        {"three vertices: one triangle", {0, 1, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each array starts with one old record. Success replaces it, giving 1 triangle from three
        // vertices and 0 from fewer, while failure keeps it, so 1 is expected there too. Computed
        // in u32, one vertex would give 1 - 2 = 4294967295 triangles.
        const std::uint32_t expected = c.vertices.size() >= 3 ? 1u : (c.status == 0 ? 0u : 1u);
        RkgArray<TriangleIndices> out;
        out.Append(Triangle(7, 8, 9));
        EXPECT_EQ(GetTriangles(WithPairs<RkTriangleFan>(c.vertices), pool, out), c.status);
        EXPECT_EQ(out.size, expected);
        // Empties the array and puts the old record back, so the strip call starts from the same
        // state as the fan call.
        out.size = 0;
        out.Append(Triangle(7, 8, 9));
        EXPECT_EQ(GetTriangles(WithPairs<RkTriangleStripe>(c.vertices), pool, out), c.status);
        EXPECT_EQ(out.size, expected);
        RkgArray<TriangleOneNormal> one;
        one.Append(TriangleOneNormal());
        EXPECT_EQ(GetTriangles(WithPoints<RkTriangleFanNoNormal>(c.vertices), pool, one), c.status);
        EXPECT_EQ(one.size, expected);
        one.size = 0;
        one.Append(TriangleOneNormal());
        EXPECT_EQ(GetTriangles(WithPoints<RkTriangleStripeNoNormal>(c.vertices), pool, one), c.status);
        EXPECT_EQ(one.size, expected);
        if (c.status != 0) {
            // A default record has 0xFFFFFFFF as its points, which tells it from any triangle
            // built out of the pool.
            EXPECT_EQ(one.data[0].points[0], 0xFFFFFFFFu) << "the old record stays";
        }
    }
}

TEST(PolyBrepEntities, PolyFacesAppendTheirTrianglesStripsAndFansInOrder) {
    const RkgCountedPtr<RkPoolOfPoints> pool = MakePool(SpreadPoints());
    RkPolyFace face;
    face.Loops.Append(WithPairs<RkTriangleFan>({0, 1, 2, 3}).Indices);
    RkgCountedPtr<RkTessDataTriangulated> made(new RkTessDataTriangulated);
    made->Triangles.Append(Triangle(0, 1, 2));
    made->Triangles.Append(Triangle(0, 2, 3));
    made->Strips.Append(WithPairs<RkTriangleStripe>({4, 5, 6, 7}));
    // An empty fan adds nothing and does not fail the face.
    made->Fans.Append(RkTriangleFan());
    made->Fans.Append(WithPairs<RkTriangleFan>({8, 9, 10, 11}));
    face.Triangulation = made;
    RkgArray<TriangleIndices> out;
    // For a poly face GetTriangles appends, so this record must stay in front. That differs from
    // the fan and strip forms, which replace the contents on success, and from GetEntityTriangles,
    // which clears both arrays.
    out.Append(Triangle(11, 11, 11));
    ASSERT_EQ(GetTriangles(face, pool, out), 0);
    EXPECT_EQ(PointsOf(out), (TriangleList{{11, 11, 11}, {0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {7, 6, 5},
                                            {8, 9, 10}, {8, 10, 11}}));

    RkPolyFaceNoNormal oneFace;
    oneFace.Loops.Append(WithPoints<RkTriangleFanNoNormal>({0, 1, 2, 3}).PointIndices);
    RkgCountedPtr<RkTessDataTriangulatedNoNormal> oneMade(new RkTessDataTriangulatedNoNormal);
    TriangleOneNormal stored;
    stored.SetPoints(0, 3, 6);
    // The points 0, 1 and 2 span a plane whose normal has z = 0, so getting 1 back shows the
    // record was copied and nothing was computed.
    stored.SetNormal(0.0f, 0.0f, 1.0f);
    oneMade->Triangles.Append(stored);
    oneMade->Strips.Append(WithPoints<RkTriangleStripeNoNormal>({4, 5, 6, 7}));
    oneMade->Fans.Append(WithPoints<RkTriangleFanNoNormal>({8, 9, 10}));
    oneFace.Triangulation = oneMade;
    RkgArray<TriangleOneNormal> one;
    ASSERT_EQ(GetTriangles(oneFace, pool, one), 0);
    EXPECT_EQ(PointsOf(one), (TriangleList{{0, 1, 2}, {4, 5, 6}, {7, 6, 5}, {8, 9, 10}}));
    EXPECT_EQ(one.data[0].normal[2], 1.0f) << "a stored record comes back as it is";
}

// Reads three floats in a row from the pointer, so it works on a face's normal as well as on slot
// k of a normal array, at data + 3 * k.
void ExpectFloats(const float* actual, double x, double y, double z) {
    EXPECT_NEAR(actual[0], x, 1e-6);
    EXPECT_NEAR(actual[1], y, 1e-6);
    EXPECT_NEAR(actual[2], z, 1e-6);
}

TEST(PolyBrepEntities, NormalsOfTrianglesFacesAndStripSlots) {
    // 0..3 the unit square in z = 0 counter-clockwise, 4 on the line 0-1,
    // 5..6 a triangle of sides 1e-4 (area 5e-9: small, not degenerate).
    const RkgCountedPtr<RkPoolOfPoints> pool =
        MakePool({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {1e-4, 0, 0}, {0, 1e-4, 0}});
    struct TriangleCase {
        std::string name;
        std::uint32_t a, b, c;
        std::int32_t status;
        double nz;
    };
    // Degenerate corners give -1 together with a zero vector. The small triangle guards the
    // threshold: its cross product is only 1e-8 long, yet it must count as real and be scaled to
    // unit length.
    const std::vector<TriangleCase> triangles = {
        {"counter-clockwise", 0, 1, 2, 0, 1.0},
        {"clockwise", 0, 2, 1, 0, -1.0},
        {"collinear", 0, 1, 4, -1, 0.0},
        {"repeated corner", 0, 0, 1, -1, 0.0},
        {"small but real", 0, 5, 6, 0, 1.0},
    };
    for (const TriangleCase& c : triangles) {
        SCOPED_TRACE(c.name);
        // Starts as null so that the ASSERT below proves the call set it, and stops the test
        // before a null pointer is read.
        const float* n = nullptr;
        EXPECT_EQ(ComputeTriangleNormal(Triangle(c.a, c.b, c.c), pool, n), c.status);
        ASSERT_NE(n, nullptr) << "set in both cases";
        ExpectFloats(n, 0, 0, c.nz);
        // This form writes into the caller's own array. The 7s show that it is written on failure
        // too, where zeros are expected.
        double copy[3] = {7, 7, 7};
        EXPECT_EQ(ComputeTriangleNormal(Triangle(c.a, c.b, c.c), pool, copy), c.status);
        EXPECT_NEAR(copy[2], c.nz, 1e-6);
        EXPECT_NEAR(copy[0], 0.0, 1e-6);
        TriangleOneNormal one;
        one.SetPoints(3 * c.a, 3 * c.b, 3 * c.c);
        EXPECT_EQ(ComputeNormal(one, pool), c.status);
        ExpectFloats(one.normal, 0, 0, c.nz);
    }
    // The buffer is one: a later call overwrites what an earlier one gave.
    const float* first = nullptr;
    const float* second = nullptr;
    (void)ComputeTriangleNormal(Triangle(0, 1, 2), pool, first);
    (void)ComputeTriangleNormal(Triangle(0, 2, 1), pool, second);
    EXPECT_EQ(first, second);
    // The first call gave +1 for the counter-clockwise triangle, and the same pointer now reads
    // -1. A caller that needs a normal beyond the next call must copy it.
    EXPECT_NEAR(first[2], -1.0f, 1e-6);

    TriangleOneNormal stored;
    // Offsets 0, 6, 3 are points 0, 2, 1, which turn clockwise and would give -1. The stored +1
    // survives, so a triangle that already has a normal keeps it and the call reports success.
    stored.SetPoints(0, 6, 3);
    stored.SetNormal(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(ComputeNormal(stored, pool), 0);
    ExpectFloats(stored.normal, 0, 0, 1);

    struct FaceCase {
        std::string name;
        std::vector<std::uint32_t> loop;
        std::int32_t status;
        double nz;
    };
    const std::vector<FaceCase> faces = {
        {"square", {0, 1, 2, 3}, 0, 1.0},
        {"square reversed", {3, 2, 1, 0}, 0, -1.0},
        {"three points", {0, 2, 1}, 0, -1.0},
        {"two points", {0, 1}, -1, 0.5},
        {"one point", {2}, -1, 0.5},
    };
    for (const FaceCase& c : faces) {
        SCOPED_TRACE(c.name);
        RkPolyFaceNoNormal face;
        face.Loops.Append(WithPoints<RkTriangleFanNoNormal>(c.loop).PointIndices);
        // A hole that would turn the sum the other way is not read.
        face.Loops.Append(WithPoints<RkTriangleFanNoNormal>({3, 2, 1, 0, 3, 2, 1, 0}).PointIndices);
        // A preset value, unlike a triangle's stored normal, does not stop the computation: the
        // square overwrites it with 1. Loops of fewer than three points fail and leave 0.5 in
        // place.
        face.Normal[2] = 0.5f;
        EXPECT_EQ(ComputeNormal(face, pool), c.status);
        ExpectFloats(face.Normal, 0, 0, c.nz);
    }
    RkPolyFaceNoNormal loopless;
    // A face without any loop throws, whereas a loop that is too short only returns -1.
    EXPECT_THROW((void)ComputeNormal(loopless, pool), RkStrongAssertFailed);

    // The flat strip (0,0,0), (0,1,0), (1,0,0), (1,1,0): both triangles face
    // -z, the odd one through the reversed cross product.
    const RkgCountedPtr<RkPoolOfPoints> flat = MakePool({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
    auto strip = WithPoints<RkTriangleStripeNoNormal>({0, 1, 2, 3});
    // k is the triangle's number in the strip, and its normal goes to the three floats from 3 * k
    // on. Triangle 1 uses vertices 1, 2, 3, which would face +z if taken in that order.
    for (std::uint32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(ComputeNormalAt(strip, flat, k), 0);
        ExpectFloats(strip.Normals.data + 3 * k, 0, 0, -1);
    }
    EXPECT_EQ(strip.Normals.data[6], 9.0f) << "slot 2 untouched";
    // The order 0, 1, 3, 2 walks around the square clockwise, as a fan needs; 0, 1, 2, 3 would
    // cross over itself.
    auto fan = WithPoints<RkTriangleFanNoNormal>({0, 1, 3, 2});
    // Leaves room for one normal although the fan has two triangles. The size of the normal array
    // therefore limits the slot, and slot 1, floats 3 to 5, is refused.
    fan.Normals.size = 3;
    EXPECT_EQ(ComputeNormalAt(fan, flat, 0), 0);
    ExpectFloats(fan.Normals.data, 0, 0, -1);
    EXPECT_EQ(ComputeNormalAt(fan, flat, 1), -1) << "one normal: slot 1 does not exist";
}

}  // namespace
