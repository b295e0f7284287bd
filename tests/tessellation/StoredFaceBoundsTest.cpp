// Bounds of one stored face: its box (with and without a matrix), its extent
// along given axes (whole face and one entity) and its per-entity boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FaceRecordBuilder.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgOrientedBox.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

using facetest::FaceRow;
using facetest::Fill;

// The box and extent calls return 0 on success and this value on failure, so the tests compare
// results with one of the two.
constexpr std::uint32_t kFar = 0xFFFFFFFF;

// A stored tessellation whose points are (k, k^2 + 1, -k) for k = 0 ... n - 1
// (point index 3k), with the row's entries as triangulated indices from 0 and
// the given wire indices, and the face's record.
struct StoredFace {
    // The record is kept beside the tessellation and is not added to its faces. Each call under
    // test gets both and reads its indices and coordinates from the tessellation it is given.
    RkStoredSCalcTessData tessellation;
    RkAnySolidFaceTessData record;

    // With growing k, x and y rise and z falls, so the lowest and highest k alone fix the box: k =
    // 1 to 5 gives (1, 2, -5)-(5, 26, -1). All values are small whole numbers that a float holds
    // exactly.
    StoredFace(const FaceRow& row, std::uint32_t points, const std::vector<std::uint32_t>& wires = {}) {
        for (std::uint32_t k = 0; k < points; ++k) {
            tessellation.coordinates.Append(static_cast<float>(k));
            tessellation.coordinates.Append(static_cast<float>(k * k + 1));
            tessellation.coordinates.Append(-static_cast<float>(k));
        }
        Fill(tessellation.triangulatedIndices, row.entries);
        Fill(tessellation.wireIndices, wires);
        record.usedEntities = row.kinds;
        Fill(record.triangulatedSizes, row.sizes);
        // Offsets into the arrays filled above. The record's run begins there, not at entry 0,
        // when the row sets them.
        record.startTriangulated = row.start;
        record.textureIndexCount = row.textures;
        Fill(record.wireSizes, row.wires);
        record.startWire = row.startWire;
    }
};

// The box of the listed points of the fixture.
Box3 BoxOf(const std::vector<std::uint32_t>& ks) {
    // The first point replaces the box, so the result does not depend on what a default Box3
    // holds. An empty list returns that default box; the tests turn to their failure checks before
    // they ask for it.
    Box3 box;
    bool first = true;
    for (const std::uint32_t k : ks) {
        const Point3 p(k, k * k + 1.0, -static_cast<double>(k));
        if (first) {
            box = Box3(p, p);
            first = false;
            continue;
        }
        box.min = Point3(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
        box.max = Point3(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
    }
    return box;
}

::testing::AssertionResult SameBox(const Box3& a, const Box3& b) {
    // Exact comparison is right here because inputs and expected boxes are whole numbers, and the
    // matrices used only shift by 1 or scale by 2.
    if (a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x &&
        a.max.y == b.max.y && a.max.z == b.max.z) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.min.x << "," << a.min.y << "," << a.min.z << ")-(" << a.max.x
                                         << "," << a.max.y << "," << a.max.z << ") vs (" << b.min.x << ","
                                         << b.min.y << "," << b.min.z << ")-(" << b.max.x << "," << b.max.y << ","
                                         << b.max.z << ")";
}

// An empty box is inverted, its maximum below its minimum. Looking at x is enough to tell it from
// a box of points, where max.x is at least min.x.
bool IsEmpty(const Box3& box) { return box.max.x < box.min.x; }

TEST(StoredFaceBounds, TriangleBoxPlainAndTranslated) {
    RkStoredSCalcTessData tessellation;
    Fill(tessellation.coordinates, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f});
    // Entries come in pairs, normal then point, and a point is named by the offset of its x: 0, 3
    // and 6 are points 0, 1 and 2. The normals array stays empty, since a box needs none.
    Fill(tessellation.triangulatedIndices, {0u, 0u, 0u, 3u, 0u, 6u});
    RkAnySolidFaceTessData record;
    record.usedEntities = 0x0002;
    Fill(record.triangulatedSizes, {1u});
    // The box starts larger than the triangle. A call that merged into it instead of replacing it
    // would leave it at -9 to 9.
    Box3 box(Point3(-9, -9, -9), Point3(9, 9, 9));
    ASSERT_EQ(record.ComputeBoundingBox(tessellation, box), 0u);
    EXPECT_TRUE(SameBox(box, Box3(Point3(0, 0, 0), Point3(1, 2, 0))));
    RkMatrix translation;
    Matrix4Identity(translation);
    // Column 3 holds the translation, so the box (0, 0, 0)-(1, 2, 0) moves by one on each axis to
    // (1, 1, 1)-(2, 3, 1).
    translation.At(0, 3) = 1;
    translation.At(1, 3) = 1;
    translation.At(2, 3) = 1;
    ASSERT_EQ(record.ComputeBoundingBox(tessellation, box, &translation), 0u);
    EXPECT_TRUE(SameBox(box, Box3(Point3(1, 1, 1), Point3(2, 3, 1))));
    // This form takes no matrix. The box still holds the moved result, so getting the
    // untransformed one back shows that it is replaced here too.
    ASSERT_EQ(record.ComputeFaceRecordBox(tessellation, box), 0u);
    EXPECT_TRUE(SameBox(box, Box3(Point3(0, 0, 0), Point3(1, 2, 0))));
}

struct BoxCase {
    const char* name;
    FaceRow row;
    std::uint32_t points;
    // The index array the wires are read from. The lengths of the wires stand in row.wires, and
    // row.startWire is an offset into this array.
    std::vector<std::uint32_t> wires;
    // The points (k) the box must hold exactly; empty: the box fails.
    std::vector<std::uint32_t> boxed;
};

// In the first case startWire 1 passes over the leading 21, and the lengths 2 and 3 take the next
// five entries, points 1 to 5. The 21 at either end is point 7, a valid point, so reading it would
// not fail but would stretch the box to x = 7. With 8 points there are 24 coordinates, so 24 is
// the first index past them.
TEST(StoredFaceBounds, FaceBoxesReadEveryLayout) {
    // V_k names point k (index 3k); 99 marks entries that must not be read as
    // points (they would name a point past the coordinates).
    const BoxCase cases[] = {
        {"wires only: the first run, exactly",
         {.wires = {2, 3 | FaceTessWireClosing}, .startWire = 1},
         8,
         {21, 3, 6, 9, 12, 15, 21},
         {1, 2, 3, 4, 5}},
        {"size words and wires: the entities only",
         {.kinds = 0x0002, .sizes = {1}, .entries = {99, 0, 99, 3, 99, 6}, .wires = {2}},
         8,
         {18, 21},
         {0, 1, 2}},
        {"neither size words nor wires", {}, 8, {}, {}},
        {"T = 2, textured triangles then a textured fan of 4",
         {.kinds = 0x0600,
          .sizes = {2, 1, 4},
          .entries = {99, 99, 99, 0, 99, 99, 99, 3, 99, 99, 99, 6, 99, 99, 99, 6, 99, 99, 99, 6, 99, 99, 99, 6,
                      99, 99, 99, 9, 99, 99, 99, 12, 99, 99, 99, 15, 99, 99, 99, 18},
          .textures = 2},
         8,
         {},
         {0, 1, 2, 3, 4, 5, 6}},
        {"single-normal fan of 4: entries 1 to 4",
         {.kinds = 0x0040, .sizes = {1, 4 | FaceTessSingleNormal}, .entries = {99, 3, 6, 9, 12}},
         8,
         {},
         {1, 2, 3, 4}},
        {"the same fan without the flag: entries 1, 3, 5, 7",
         {.kinds = 0x0040, .sizes = {1, 4}, .entries = {99, 3, 99, 6, 99, 9, 99, 21}},
         8,
         {},
         {1, 2, 3, 7}},
        {"one-normal textured triangle, T = 1: entries 2, 4, 6 of 7",
         {.kinds = 0x2000, .sizes = {1}, .entries = {99, 99, 6, 99, 9, 99, 12}, .textures = 1},
         8,
         {},
         {2, 3, 4}},
        {"a run naming a point past the coordinates fails",
         {.kinds = 0x0002, .sizes = {1}, .entries = {0, 0, 0, 3, 0, 24}},
         8,
         {},
         {}},
        {"a run past the index array fails", {.kinds = 0x0002, .sizes = {2}, .entries = {0, 0, 0, 3, 0, 6}}, 8, {}, {}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        StoredFace face(c.row, c.points, c.wires);
        // Starts as a real box, so the failing cases show that a failure empties it.
        Box3 box(Point3(0, 0, 0), Point3(1, 1, 1));
        const std::uint32_t result = face.record.ComputeBoundingBox(face.tessellation, box);
        OrientedBox3 extent;
        // The extent is made empty and then given one point, because ComputeExtent adds to what it
        // finds while the box is replaced.
        OrientedBox3InitEmpty(extent);
        (void)OrientedBox3AddPoint(extent, Point3(0.5, 0.5, 0.5), 1);
        const std::uint32_t extentResult = face.record.ComputeExtent(face.tessellation, extent);
        // extentResult is left out here because it differs between these cases: a face with
        // neither size words nor wires has no box, yet its extent call returns 0. What they share
        // is that the extent keeps its one point.
        if (c.boxed.empty()) {
            EXPECT_EQ(result, kFar);
            EXPECT_TRUE(IsEmpty(box));
            EXPECT_EQ(extent.xRange.min, 0.5);
            EXPECT_EQ(extent.zRange.max, 0.5);
            continue;
        }
        ASSERT_EQ(result, 0u);
        const Box3 expected = BoxOf(c.boxed);
        EXPECT_TRUE(SameBox(box, expected));
        ASSERT_EQ(extentResult, 0u);
        // The extent keeps the point it held and gains the face's.
        EXPECT_EQ(extent.xRange.min, std::min(0.5, expected.min.x));
        // Only the x checks must allow for the 0.5 already held. Every fixture point has y of at
        // least 1 and z of at most 0, so the largest y and the smallest z come from the face.
        EXPECT_EQ(extent.xRange.max, std::max(0.5, expected.max.x));
        EXPECT_EQ(extent.yRange.max, expected.max.y);
        EXPECT_EQ(extent.zRange.min, expected.min.z);
    }
}

TEST(StoredFaceBounds, AFaceWithoutEntitiesOrWiresHasNoBoxButAnEmptyExtent) {
    // The entries name three valid points, but without kinds and size words nothing refers to
    // them, so they must not reach the box or the extent.
    StoredFace face({.entries = {0, 0, 0, 3, 0, 6}}, 3);
    Box3 box;
    EXPECT_EQ(face.record.ComputeBoundingBox(face.tessellation, box), kFar);
    EXPECT_TRUE(IsEmpty(box));
    OrientedBox3 extent;
    OrientedBox3InitEmpty(extent);
    (void)OrientedBox3AddPoint(extent, Point3(4, 5, 6), 1);
    // Nothing to add counts as success for an extent, which stays at the single point (4, 5, 6).
    EXPECT_EQ(face.record.ComputeExtent(face.tessellation, extent), 0u);
    EXPECT_EQ(extent.xRange.min, 4.0);
    EXPECT_EQ(extent.xRange.max, 4.0);
    EXPECT_EQ(extent.yRange.max, 5.0);
    EXPECT_EQ(extent.zRange.min, 6.0);
}

TEST(StoredFaceBounds, MissingArraysFail) {
    StoredFace face({.kinds = 0x0002, .sizes = {1}, .entries = {0, 0, 0, 3, 0, 6}}, 3);
    Box3 box;
    // One extent goes through all the failing calls below, so the last line of the test covers
    // them together. It also relies on a default extent being empty.
    OrientedBox3 extent;
    // No triangulated storage.
    StoredFace noIndices({.kinds = 0x0002, .sizes = {1}}, 3);
    EXPECT_EQ(noIndices.record.ComputeBoundingBox(noIndices.tessellation, box), kFar);
    EXPECT_EQ(noIndices.record.ComputeExtent(noIndices.tessellation, extent), kFar);
    EXPECT_EQ(noIndices.record.ComputeExtent(noIndices.tessellation, 0, extent), kFar);
    // No coordinates.
    face.tessellation.coordinates = RkgArray<float>();
    EXPECT_EQ(face.record.ComputeBoundingBox(face.tessellation, box), kFar);
    EXPECT_EQ(face.record.ComputeExtent(face.tessellation, extent), kFar);
    EXPECT_EQ(face.record.ComputeExtent(face.tessellation, 0, extent), kFar);
    // Wires without wire indices.
    StoredFace wires({.wires = {2}}, 3);
    EXPECT_EQ(wires.record.ComputeBoundingBox(wires.tessellation, box), kFar);
    EXPECT_TRUE(IsEmpty(box));
    // The root tessellation has no arrays at all.
    RkAnyTessData root;
    EXPECT_EQ(face.record.ComputeBoundingBox(root, box), kFar);
    // Nothing of a failed extent is kept.
    EXPECT_TRUE(extent.xRange.max < extent.xRange.min);
}

TEST(StoredFaceBounds, EntityExtentFeedsOneEntity) {
    // Two triangles, then a strip of 5.
    StoredFace face({.kinds = 0x000A,
                     .sizes = {2, 1, 5},
                     .entries = {0, 0, 0, 3, 0, 6, 0, 9, 0, 12, 0, 15, 0, 18, 0, 21, 0, 24, 0, 27, 0, 30}},
                    11);
    // Kinds 0x0002 and 0x0008 with the words 2, 1, 5 give two triangles, then one strip of 5, so
    // the entities are numbered 0 to 2. Numbers past the last, even 0x80000000, return 0 and add
    // nothing.
    struct Case {
        std::uint32_t entity;
        std::vector<std::uint32_t> points;
    } const cases[] = {{0, {0, 1, 2}}, {1, {3, 4, 5}}, {2, {6, 7, 8, 9, 10}}, {3, {}}, {0x80000000u, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        OrientedBox3 extent;
        OrientedBox3InitEmpty(extent);
        EXPECT_EQ(face.record.ComputeExtent(face.tessellation, c.entity, extent), 0u);
        if (c.points.empty()) {
            EXPECT_TRUE(extent.xRange.max < extent.xRange.min);
            continue;
        }
        const Box3 expected = BoxOf(c.points);
        EXPECT_EQ(extent.xRange.min, expected.min.x);
        EXPECT_EQ(extent.xRange.max, expected.max.x);
        EXPECT_EQ(extent.yRange.min, expected.min.y);
        EXPECT_EQ(extent.yRange.max, expected.max.y);
        EXPECT_EQ(extent.zRange.min, expected.min.z);
    }
}

struct EntityBoxCase {
    const char* name;
    FaceRow row;
    std::uint8_t includeTriangles;
    // One list of point numbers for each box expected, in entity order.
    std::vector<std::vector<std::uint32_t>> boxes;
};

TEST(StoredFaceBounds, EntityBoxesInEntityOrder) {
    const std::vector<std::uint32_t> plainRun = {0, 0, 0, 3, 0, 6, 0, 9, 0, 12, 0, 15,
                                                 0, 18, 0, 21, 0, 24, 0, 27, 0, 30};
    // Passing over triangles still means counting their entries: two plain ones take 2 x 3 x 2 =
    // 12, so the strip starts at entry 12. With one texture index a vertex has 3 entries and a
    // triangle 9, so that strip starts at entry 18.
    const EntityBoxCase cases[] = {
        {"two triangles and a strip", {.kinds = 0x000A, .sizes = {2, 1, 5}, .entries = plainRun}, 1,
         {{0, 1, 2}, {3, 4, 5}, {6, 7, 8, 9, 10}}},
        {"without triangles the strip is still read from entry 12",
         {.kinds = 0x000A, .sizes = {2, 1, 5}, .entries = plainRun}, 0, {{6, 7, 8, 9, 10}}},
        {"textured triangles (T = 1) are passed over 9 entries each",
         {.kinds = 0x0A00,
          .sizes = {2, 1, 3},
          .entries = {0, 0, 0, 0, 0, 3, 0, 0, 6, 0, 0, 9, 0, 0, 12, 0, 0, 15, 0, 0, 24, 0, 0, 27, 0, 0, 30},
          .textures = 1},
         0, {{8, 9, 10}}},
        {"one-normal triangles are boxed even without triangles",
         {.kinds = 0x0022, .sizes = {1, 1}, .entries = {0, 0, 0, 3, 0, 6, 0, 9, 12, 15}}, 0, {{3, 4, 5}}},
        {"no size words: nothing", {.wires = {3}}, 1, {}},
    };
    for (const EntityBoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        StoredFace face(c.row, 11);
        RkgArray<Box3> boxes;
        const Box3 held(Point3(-5, -5, -5), Point3(-4, -4, -4));
        for (int i = 0; i < 4; ++i) {
            boxes.Append(held);
        }
        // The capacity is set to the four boxes already held, so a new box needs more room and the
        // held ones must come through the growth unchanged.
        boxes.SetCapacity(4);
        // This call takes the bare coordinate and index arrays instead of the tessellation. The
        // null argument is the matrix, so the boxes are in stored coordinates.
        ASSERT_EQ(face.record.ComputeEntityBoxes(face.tessellation.coordinates.data,
                                                 face.tessellation.triangulatedIndices.data, boxes, nullptr,
                                                 c.includeTriangles),
                  0u);
        ASSERT_EQ(boxes.size, 4 + c.boxes.size());
        for (std::uint32_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(SameBox(boxes.data[i], held)) << i;
        }
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_TRUE(SameBox(boxes.data[4 + i], BoxOf(c.boxes[i]))) << i;
        }
    }
}

TEST(StoredFaceBounds, EntityBoxesFollowTheMatrix) {
    StoredFace face({.kinds = 0x0002, .sizes = {1}, .entries = {0, 0, 0, 3, 0, 6}}, 3);
    RkMatrix scale;
    Matrix4Identity(scale);
    // Doubles x only: the points (0, 1, 0), (1, 2, -1) and (2, 5, -2) reach x = 4, while y and z
    // keep their ranges.
    scale.At(0, 0) = 2;
    RkgArray<Box3> boxes;
    ASSERT_EQ(face.record.ComputeEntityBoxes(face.tessellation.coordinates.data,
                                             face.tessellation.triangulatedIndices.data, boxes, &scale, 1),
              0u);
    ASSERT_EQ(boxes.size, 1u);
    EXPECT_TRUE(SameBox(boxes.data[0], Box3(Point3(0, 1, -2), Point3(4, 5, 0))));
}

}  // namespace
