// The stored face record: defaults, size words, sphere, taking a PRC face,
// copies; locating its entities and triangles, its counts; its rewrites into
// the textured layout and after merged points; its style's transparency.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "FaceRecordBuilder.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgOrientedBox.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/StyleIndices.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using facetest::FaceRow;
using facetest::Fill;
using facetest::MakeStoredFace;

// One normal index for the whole entity: this bit sits in a vertex count word, so 5 | kSingle
// means five vertices sharing one normal. Readers of the count must mask it off.
constexpr std::uint32_t kSingle = FaceTessSingleNormal;

// Copies the elements out so that whole arrays compare with one EXPECT_EQ, which prints both sides
// on failure. An empty array with null data gives an empty vector, since adding 0 to a null
// pointer is valid in C++.
template <class T>
std::vector<T> Values(const RkgArray<T>& array) {
    return std::vector<T>(array.data, array.data + array.size);
}

// ---------------------------------------------------------------------------
// The record

TEST(StoredFaceRecord, NewRecordDefaults) {
    const RkAnySolidFaceTessData record;
    EXPECT_EQ(record.behaviour, 1u);
    EXPECT_EQ(record.usedEntities, 0u);
    EXPECT_EQ(record.startWire, 0u);
    EXPECT_EQ(record.startExtraWire, 0u);
    EXPECT_EQ(record.startTriangulated, 0u);
    EXPECT_EQ(record.textureIndexCount, 0u);
    // The carried words are plain integers, so without an explicit initialiser they would hold
    // indeterminate values in a new record.
    for (const std::uint32_t word : record.carriedWords) {
        EXPECT_EQ(word, 0u);
    }
    EXPECT_EQ(record.lineAttributes.data, nullptr);
    EXPECT_EQ(record.vertexColors.data, nullptr);
    EXPECT_EQ(record.wireSizes.data, nullptr);
    EXPECT_EQ(record.wireEdgeNumbers.data, nullptr);
    EXPECT_EQ(record.extraWireSizes.data, nullptr);
    EXPECT_EQ(record.triangulatedSizes.data, nullptr);
    // A negative radius marks a sphere that has not been computed. A radius of 0 could not serve
    // for this, as it is the sphere of a single point.
    EXPECT_EQ(record.boundingSphere.radius, -1.0);
}

// The size words here say one fan, then its vertex count with the single-normal bit. Size reads
// take a signed index and answer 0 outside the array, so callers can probe past the end; the raw
// read keeps the flag that the plain read masks away.
TEST(StoredFaceRecord, SizeWordsAreMaskedAndZeroOutside) {
    const RkAnySolidFaceTessData record = MakeStoredFace({.kinds = 0x0040, .sizes = {1, 5 | kSingle}});
    EXPECT_EQ(record.SizeTriangulated(-1), 0u);
    EXPECT_EQ(record.SizeTriangulated(2), 0u);
    EXPECT_EQ(record.RawSizeTriangulated(-1), 0u);
    EXPECT_EQ(record.RawSizeTriangulated(2), 0u);
    EXPECT_EQ(record.SizeTriangulated(1), 5u);
    EXPECT_EQ(record.RawSizeTriangulated(1), 5u | kSingle);
    // Bit 31 is no flag and never reaches a count.
    const RkAnySolidFaceTessData high = MakeStoredFace({.kinds = 0x0002, .sizes = {0x80000002u}});
    EXPECT_EQ(high.SizeTriangulated(0), 2u);
    // The flag reads are checked where the size reads are not.
    EXPECT_TRUE(record.IsSingleNormal(1));
    EXPECT_TRUE(record.HasOneNormal(1));
    // Word 0 is the number of fans, not a vertex count, and carries no flag, so the answer is
    // false without an exception.
    EXPECT_FALSE(record.IsSingleNormal(0));
    EXPECT_THROW((void)record.IsSingleNormal(2), RkStrongAssertFailed);
    EXPECT_THROW((void)record.HasOneNormal(-1), RkStrongAssertFailed);
}

TEST(StoredFaceRecord, SphereGrowsByValidBoxesOnly) {
    RkAnySolidFaceTessData record;
    // The minimum x of 2 lies above the maximum x of 1, so the box is invalid. The call answers -1
    // and must leave the radius at -1, or a later valid box would be merged with a meaningless
    // sphere.
    EXPECT_EQ(record.UpdateBoundingSphere(Box3(Point3(2, 0, 0), Point3(1, 1, 1))), -1);
    EXPECT_EQ(record.boundingSphere.radius, -1.0);
    EXPECT_EQ(record.UpdateBoundingSphere(Box3(Point3(0, 0, 0), Point3(2, 2, 2))), 0);
    EXPECT_DOUBLE_EQ(record.boundingSphere.center.x, 1.0);
    EXPECT_DOUBLE_EQ(record.boundingSphere.center.y, 1.0);
    EXPECT_DOUBLE_EQ(record.boundingSphere.center.z, 1.0);
    // The radius is half the box diagonal: sqrt(4 + 4 + 4) / 2 = sqrt(3).
    EXPECT_DOUBLE_EQ(record.boundingSphere.radius, std::sqrt(3.0));
    // A box inside the sphere's cube changes nothing; one outside widens it.
    EXPECT_EQ(record.UpdateBoundingSphere(Box3(Point3(0.5, 0.5, 0.5), Point3(1, 1, 1))), 0);
    EXPECT_DOUBLE_EQ(record.boundingSphere.radius, std::sqrt(3.0));
    EXPECT_EQ(record.UpdateBoundingSphere(Box3(Point3(0, 0, 0), Point3(4, 2, 2))), 0);
    // The expected values are those of the box from (0,0,0) to (4,2,2). They fit a merge with the
    // cube inscribed in the old sphere, whose half side is sqrt(3) / sqrt(3) = 1, giving 0 to 2 on
    // each axis. The cube around the sphere would start near -0.73 and pull the centre to about
    // 1.63.
    EXPECT_DOUBLE_EQ(record.boundingSphere.center.x, 2.0);
    EXPECT_DOUBLE_EQ(record.boundingSphere.radius, std::sqrt(16.0 + 4.0 + 4.0) / 2);
    // An invalid box leaves a computed sphere as it is too.
    EXPECT_EQ(record.UpdateBoundingSphere(Box3()), -1);
    EXPECT_DOUBLE_EQ(record.boundingSphere.center.x, 2.0);
}

TEST(StoredFaceRecord, TakesTheArraysAndValuesOfAPrcFace) {
    RkFaceTessData face = facetest::MakeFace(
        {.kinds = 0x0006, .sizes = {2, 1, 5}, .start = 40, .textures = 0, .colours = {0, 1, 2, 3},
         .wires = {4, 3 | FaceTessWireNotDrawn, 5 | FaceTessWireClosing}, .startWire = 17});
    Fill(face.lineAttributes, {std::uint16_t{9}});
    face.behaviour = 0x24;
    face.carriedWords[0] = 11;
    face.carriedWords[1] = 12;
    face.carriedWords[2] = 13;
    // The storage addresses are noted before the call, because afterwards the face no longer holds
    // them. Comparing them later tells a move from a deep copy, which equal values could not.
    const std::uint16_t* const styles = face.lineAttributes.data;
    const std::uint32_t* const sizes = face.triangulatedSizes.data;

    RkAnySolidFaceTessData record;
    // The record is filled beforehand with values that the PRC face does not supply, to fix which
    // of them the call resets and which it keeps.
    record.startExtraWire = 7;
    Fill(record.extraWireSizes, {std::uint16_t{3}});
    Fill(record.wireEdgeNumbers, {5u, 6u, 7u, 8u, 9u});
    record.boundingSphere.radius = 2.5;
    ASSERT_EQ(record.TakeFromFaceTessData(face), 0);

    // The five old edge numbers are replaced by one 0xFFFFFFFF per wire of the face, here three.
    // The array has to stay parallel to wireSizes, and numbers left from an earlier face would
    // point at unrelated edges.
    EXPECT_EQ(Values(record.wireEdgeNumbers), (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
    // The start of the extra wires goes back to 0, while their sizes and the bounding sphere
    // survive the call.
    EXPECT_EQ(record.startExtraWire, 0u);
    EXPECT_EQ(Values(record.extraWireSizes), std::vector<std::uint16_t>{3});
    EXPECT_EQ(record.boundingSphere.radius, 2.5);
    // The storage itself moved.
    EXPECT_EQ(record.lineAttributes.data, styles);
    EXPECT_EQ(record.triangulatedSizes.data, sizes);
    EXPECT_EQ(Values(record.wireSizes),
              (std::vector<std::uint16_t>{4, 3 | FaceTessWireNotDrawn, 5 | FaceTessWireClosing}));
    EXPECT_EQ(Values(record.vertexColors), (std::vector<std::uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(record.behaviour, 0x24u);
    EXPECT_EQ(record.carriedWords[2], 13u);
    EXPECT_EQ(record.startWire, 17u);
    EXPECT_EQ(record.startTriangulated, 40u);
    EXPECT_EQ(record.usedEntities, 0x0006u);
    // After the move the face must hold neither pointer nor size nor capacity. With two owners of
    // one block, the second destructor would free it again, and a leftover capacity would let an
    // append write through a null pointer.
    const auto emptied = [](const auto& array) {
        return array.data == nullptr && array.size == 0 && array.capacity == 0;
    };
    EXPECT_TRUE(emptied(face.lineAttributes));
    EXPECT_TRUE(emptied(face.vertexColors));
    EXPECT_TRUE(emptied(face.wireSizes));
    EXPECT_TRUE(emptied(face.triangulatedSizes));
}

TEST(StoredFaceRecord, CopiesKeepColoursWithTheirLayout) {
    // The colour array is a leading byte followed by 12 bytes, four for each of the triangle's
    // three vertices. The other tests use a leading 0 with three bytes, so a copy has to bring the
    // leading byte and the full length along together.
    RkAnySolidFaceTessData source =
        MakeStoredFace({.kinds = 0x0002, .sizes = {1}, .colours = {1, 9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7}});
    Fill(source.lineAttributes, {std::uint16_t{4}});
    Fill(source.wireSizes, {std::uint16_t{3}});
    Fill(source.wireEdgeNumbers, {21u});
    Fill(source.extraWireSizes, {std::uint16_t{2}});
    source.startExtraWire = 5;
    source.boundingSphere.radius = 3.0;
    source.carriedWords[1] = 77;

    RkAnySolidFaceTessData assigned;
    assigned = source;
    RkAnySolidFaceTessData copied;
    // The target starts with a shorter colour array and a different leading byte. CopyTo must
    // replace both; keeping the old size of 4 would cut the 13 source bytes short.
    Fill(copied.vertexColors, {0, 1, 1, 1});
    ASSERT_EQ(source.CopyTo(copied), 0);
    // Assignment and CopyTo are held to the same result. The pointer comparison shows that the
    // colours are a deep copy, so changing or destroying one record leaves the other intact.
    for (const RkAnySolidFaceTessData* target : {&assigned, &copied}) {
        EXPECT_EQ(Values(target->vertexColors), Values(source.vertexColors));
        EXPECT_NE(target->vertexColors.data, source.vertexColors.data);
        EXPECT_EQ(Values(target->wireEdgeNumbers), std::vector<std::uint32_t>{21});
        EXPECT_EQ(Values(target->extraWireSizes), std::vector<std::uint16_t>{2});
        EXPECT_EQ(target->startExtraWire, 5u);
        EXPECT_EQ(target->boundingSphere.radius, 3.0);
        EXPECT_EQ(target->carriedWords[1], 77u);
        EXPECT_EQ(Values(target->lineAttributes), std::vector<std::uint16_t>{4});
    }
    const std::uint8_t* const colours = source.vertexColors.data;
    RkAnySolidFaceTessData& self = source;
    // Self-assignment must leave the storage in place. An assignment that released its target
    // first would then read from the block it had just freed.
    source = self;
    EXPECT_EQ(source.vertexColors.data, colours);
    EXPECT_EQ(source.vertexColors.size, 13u);
}

TEST(StoredFaceRecord, GrownRecordArraysKeepEveryField) {
    RkgArray<RkAnySolidFaceTessData> records;
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The second size word varies with i (3, 4, 5), as do the edge number, radius and extra
        // wire start, so records that were swapped or duplicated while growing would be noticed.
        RkAnySolidFaceTessData record = MakeStoredFace({.kinds = 0x0004, .sizes = {1, 3 + i}, .colours = {0, 1, 2, 3}});
        Fill(record.wireEdgeNumbers, {i});
        record.boundingSphere.radius = i;
        record.startExtraWire = 10 + i;
        records.Append(record);
    }
    // Reserving beyond the current capacity moves the records to new storage. A field left out of
    // that transfer would come back as its default, which the loop below would catch.
    records.Reserve(40);
    ASSERT_EQ(records.capacity, 40u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const RkAnySolidFaceTessData& r = records.data[i];
        EXPECT_EQ(Values(r.vertexColors), (std::vector<std::uint8_t>{0, 1, 2, 3}));
        EXPECT_EQ(r.SizeTriangulated(1), 3 + i);
        EXPECT_EQ(Values(r.wireEdgeNumbers), std::vector<std::uint32_t>{i});
        EXPECT_EQ(r.boundingSphere.radius, i);
        EXPECT_EQ(r.startExtraWire, 10 + i);
    }
}

// ---------------------------------------------------------------------------
// Locators and counts

struct Entity {
    // The expected answer for one entity. firstEntry counts from startTriangulated, not from the
    // start of the index array, and singleNormal is 1 when one normal index precedes all the
    // vertices.
    std::uint16_t kind;
    std::uint32_t vertices;
    std::uint8_t singleNormal;
    std::uint32_t firstEntry;
    std::uint32_t triangles;
};

struct LocateCase {
    const char* name;
    FaceRow row;
    std::vector<Entity> entities;
    std::uint32_t triangles;
};

// Groups follow the kind bits from low to high. A triangle kind has one size word, its count; a
// fan or strip kind has a count and then one vertex count per entity. With T texture indices, an
// entity of n vertices takes n * (2 + T) entries, or 1 + n * (1 + T) with a single normal. A
// textured one-normal triangle with T = 2 thus takes 1 + 3 * 3 = 10, which puts the second at 10
// and the fan at 20.
TEST(StoredFaceRecord, EveryEntityIsLocatedAndCounted) {
    const LocateCase cases[] = {
        {"two triangles then a fan of 5",
         {.kinds = 0x0006, .sizes = {2, 1, 5}},
         {{0x0002, 3, 0, 0, 1}, {0x0002, 3, 0, 6, 1}, {0x0004, 5, 0, 12, 3}},
         5},
        {"plain then one-normal triangles",
         {.kinds = 0x0022, .sizes = {2, 3}},
         {{0x0002, 3, 0, 0, 1}, {0x0002, 3, 0, 6, 1}, {0x0020, 3, 1, 12, 1}, {0x0020, 3, 1, 16, 1},
          {0x0020, 3, 1, 20, 1}},
         5},
        {"one-normal textured triangles then a fan, T = 2",
         {.kinds = 0x6000, .sizes = {2, 1, 4}, .textures = 2},
         {{0x2000, 3, 1, 0, 1}, {0x2000, 3, 1, 10, 1}, {0x4000, 4, 0, 20, 2}},
         4},
        {"one-normal strip then textured triangles",
         {.kinds = 0x0280, .sizes = {1, 4, 2}, .textures = 1},
         {{0x0080, 4, 0, 0, 2}, {0x0200, 3, 0, 8, 1}, {0x0200, 3, 0, 17, 1}},
         4},
        {"single-normal strip, then a strip of 2",
         {.kinds = 0x0080, .sizes = {2, 5 | kSingle, 2}},
         {{0x0080, 5, 1, 0, 3}, {0x0080, 2, 0, 6, 0}},
         3},
        {"polyface bits and a triangle kind of count 0 take nothing",
         {.kinds = 0x110B, .sizes = {0, 1, 4}},
         {{0x0008, 4, 0, 0, 2}},
         2},
        {"no kinds", {}, {}, 0},
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.name);
        RkAnySolidFaceTessData record = MakeStoredFace(c.row);
        record.startTriangulated = 10;
        std::uint32_t base[64] = {};
        const auto count = static_cast<std::int32_t>(c.entities.size());
        // The loop runs one step beyond both ends, so -1 and the entity count are tried as well.
        // For the row without kinds these are the sole two steps.
        for (std::int32_t n = -1; n <= count; ++n) {
            SCOPED_TRACE(n);
            // The outputs start with values that no row expects, so a result the locator forgot to
            // write cannot pass by chance.
            std::uint32_t* start = base;
            std::uint32_t vertices = 99;
            std::uint8_t single = 99;
            std::uint16_t kind = 99;
            EXPECT_EQ(LocateFaceTessEntity(record, base, n, start, vertices, single, kind), 0);
            // An entity number out of range is not an error for the locator: it returns 0 and
            // clears the outputs. Callers have to test the null start pointer, not the return
            // value. For the triangle count, -1 arrives as 0xFFFFFFFF and gives 0.
            if (n < 0 || n == count) {
                EXPECT_EQ(start, nullptr);
                EXPECT_EQ(vertices, 0u);
                EXPECT_EQ(single, 0u);
                EXPECT_EQ(kind, 0u);
                EXPECT_EQ(record.GetEntityTriangleCount(static_cast<std::uint32_t>(n)), 0u);
                continue;
            }
            const Entity& e = c.entities[static_cast<std::size_t>(n)];
            EXPECT_EQ(kind, e.kind);
            EXPECT_EQ(vertices, e.vertices);
            EXPECT_EQ(single, e.singleNormal);
            EXPECT_EQ(start, base + 10 + e.firstEntry);
            // A fan or strip of n vertices holds n - 2 triangles, and one of 2 vertices holds
            // none. An unsigned subtraction without that lower limit would wrap around for shorter
            // entities.
            EXPECT_EQ(record.GetEntityTriangleCount(static_cast<std::uint32_t>(n)), e.triangles);
        }
        EXPECT_EQ(record.GetNumberOfTriangles(), c.triangles);
        EXPECT_EQ(record.GetNumberOfTriangulatedEntities(), c.entities.size());
    }
}

TEST(StoredFaceRecord, EntitiesOfKindsCountOnlyTheMaskedKinds) {
    // The size words read as 2 triangles, 1 fan (5), 2 one-normal fans (3, 4) and 2 textured fans
    // (3, 3). The mask 0x4444 takes the three fan groups, 1 + 2 + 2 = 5. Groups outside the mask
    // must still have their words stepped over, or vertex counts would be taken for group counts.
    const RkAnySolidFaceTessData record =
        MakeStoredFace({.kinds = 0x0446, .sizes = {2, 1, 5, 2, 3, 4, 2, 3, 3}, .textures = 1});
    EXPECT_EQ(record.GetNumberOfEntitiesOfKinds(0x4444), 5u);
    EXPECT_EQ(record.GetNumberOfEntitiesOfKinds(0x2222), 2u);
    EXPECT_EQ(record.GetNumberOfEntitiesOfKinds(0x8888), 0u);
    EXPECT_EQ(record.GetNumberOfEntitiesOfKinds(0x0400), 2u);
    const RkAnySolidFaceTessData fans = MakeStoredFace({.kinds = 0x0006, .sizes = {2, 1, 5}});
    EXPECT_EQ(fans.GetNumberOfEntitiesOfKinds(0x4444), 1u);
}

TEST(StoredFaceRecord, ClosingWiresAreCounted) {
    // The flags share the 16-bit word with the wire's size, so the count has to test the closing
    // bit alone; the wire that is not drawn carries another flag and is left out.
    const RkAnySolidFaceTessData record =
        MakeStoredFace({.wires = {2, 3 | FaceTessWireClosing, 4 | FaceTessWireClosing, 5 | FaceTessWireNotDrawn}});
    EXPECT_EQ(record.GetNumberOfClosingWires(), 2u);
    EXPECT_EQ(RkAnySolidFaceTessData().GetNumberOfClosingWires(), 0u);
}

struct TriangleCase {
    const char* name;
    FaceRow row;
    // Per triangle of the face, the offsets of its three point entries from
    // startTriangulated.
    std::vector<std::vector<std::uint32_t>> corners;
};

// A fan's triangle k is V0, Vk+1, Vk+2. In a strip the odd triangles run backwards, as
// neighbouring ones would otherwise face opposite ways: in the strip of 5, triangle 1 is V3, V2,
// V1, at entries 7, 5, 3. Triangle numbers run on through the entities of the face, while the
// corner order starts afresh with V0, V1, V2 at each strip.
TEST(StoredFaceRecord, TrianglesAreLocatedInWindingOrder) {
    // V_k of a per-vertex entity is at entry 2k + 1 of it, of a one-normal
    // one at k + 1.
    const TriangleCase cases[] = {
        {"two triangles then a fan of 5",
         {.kinds = 0x0006, .sizes = {2, 1, 5}},
         {{1, 3, 5}, {7, 9, 11}, {13, 15, 17}, {13, 17, 19}, {13, 19, 21}}},
        {"strip of 5", {.kinds = 0x0008, .sizes = {1, 5}}, {{1, 3, 5}, {7, 5, 3}, {5, 7, 9}}},
        {"two triangles then a strip of 5",
         {.kinds = 0x000A, .sizes = {2, 1, 5}},
         {{1, 3, 5}, {7, 9, 11}, {13, 15, 17}, {19, 17, 15}, {17, 19, 21}}},
        {"one-normal triangles then a single-normal fan of 4",
         {.kinds = 0x0060, .sizes = {2, 1, 4 | kSingle}},
         {{1, 2, 3}, {5, 6, 7}, {9, 10, 11}, {9, 11, 12}}},
        {"single-normal strip of 4 then a per-vertex strip of 3",
         {.kinds = 0x0080, .sizes = {2, 4 | kSingle, 3}},
         {{1, 2, 3}, {4, 3, 2}, {6, 8, 10}}},
        {"textured kinds are not searched", {.kinds = 0x0C00, .sizes = {1, 4, 1, 3}, .textures = 1}, {}},
        {"a fan of 2 holds no triangle", {.kinds = 0x0004, .sizes = {2, 2, 3}}, {{5, 7, 9}}},
    };
    for (const TriangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        RkAnySolidFaceTessData record = MakeStoredFace(c.row);
        record.startTriangulated = 3;
        std::uint32_t base[64];
        for (std::uint32_t i = 0; i < 64; ++i) {
            // An index entry is the offset of a point's x in the flat coordinate array, hence a
            // multiple of 3. Giving each position its own value ties a wrong coordinate pointer to
            // the entry it was read from.
            base[i] = 3 * i;  // each entry names the point 3 x its own position
        }
        std::vector<float> coordinates(3 * 64 * 3, 0.0f);
        const auto count = static_cast<std::int32_t>(c.corners.size());
        for (std::int32_t n = -1; n <= count; ++n) {
            SCOPED_TRACE(n);
            std::uint32_t marker = 0;
            std::uint32_t* corners[3] = {&marker, &marker, &marker};
            const float* points[3] = {nullptr, nullptr, nullptr};
            if (n < 0 || n == count) {
                // Unlike the entity locator, this one reports a number out of range as a failure,
                // and it leaves the caller's pointers as they were. The coordinate variant signals
                // the same with 0xFFFFFFFF.
                EXPECT_EQ(LocateFaceTessTriangle(record, base, n, corners), -1);
                EXPECT_EQ(corners[0], &marker);
                EXPECT_EQ(GetFaceTessTriangleCoordinates(record, coordinates.data(), base,
                                                         static_cast<std::uint32_t>(n), points),
                          0xFFFFFFFFu);
                EXPECT_EQ(points[0], nullptr);
                continue;
            }
            ASSERT_EQ(LocateFaceTessTriangle(record, base, n, corners), 0);
            ASSERT_EQ(GetFaceTessTriangleCoordinates(record, coordinates.data(), base, static_cast<std::uint32_t>(n),
                                                     points),
                      0u);
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t entry = c.corners[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)];
                EXPECT_EQ(corners[k], base + 3 + entry) << k;
                // The entry at position 3 + entry holds three times that position, and the pointer
                // goes straight to that float. For entry 1 this is coordinates + 12.
                EXPECT_EQ(points[k], coordinates.data() + 3 * (3 + entry)) << k;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Rewrites

struct TexturedCase {
    const char* name;
    FaceRow row;
    std::vector<std::uint32_t> appended;
    std::uint16_t kinds;
};

// Each point index gains a texture index before it, computed as point / 3 * 2, because points take
// three numbers and texture coordinates two. Point 9 gets 6 and point 15 gets 10. Normals keep
// their values and places, and a single normal stays single. The kind bits move up by 8, so 0x0040
// becomes 0x4000.
TEST(StoredFaceRecord, ConvertToTexturedRewritesEveryKind) {
    const TexturedCase cases[] = {
        {"single-normal fan", {.kinds = 0x0040, .sizes = {1, 4 | kSingle}, .entries = {30, 0, 3, 6, 9}},
         {30, 0, 0, 2, 3, 4, 6, 6, 9}, 0x4000},
        {"bit 31 on the count word", {.kinds = 0x0040, .sizes = {0x80000001u, 4 | kSingle},
                                      .entries = {30, 0, 3, 6, 9}},
         {30, 0, 0, 2, 3, 4, 6, 6, 9}, 0x4000},
        {"triangle", {.kinds = 0x0002, .sizes = {1}, .entries = {1, 3, 2, 6, 4, 9}},
         {1, 2, 3, 2, 4, 6, 4, 6, 9}, 0x0200},
        {"one-normal triangle then a per-vertex one-normal strip",
         {.kinds = 0x00A0, .sizes = {1, 1, 3}, .entries = {5, 0, 3, 6, 7, 9, 8, 12, 9, 15}},
         {5, 0, 0, 2, 3, 4, 6, 7, 6, 9, 8, 8, 12, 9, 10, 15}, 0xA000},
        {"polyface bits drop, an empty fan group keeps its word",
         {.kinds = 0x0017, .sizes = {1, 0}, .entries = {1, 3, 2, 6, 4, 9}},
         {1, 2, 3, 2, 4, 6, 4, 6, 9}, 0x0600},
    };
    for (const TexturedCase& c : cases) {
        SCOPED_TRACE(c.name);
        RkAnySolidFaceTessData record = MakeStoredFace(c.row);
        record.startTriangulated = 2;
        RkgArray<std::uint32_t> source;
        // Two entries ahead of the face must be skipped on reading, and the three in the target
        // below must be preserved. Together they show that source and target have separate start
        // positions.
        Fill(source, {77u, 77u});
        for (const std::uint32_t e : c.row.entries) {
            source.Append(e);
        }
        RkgArray<std::uint32_t> target;
        Fill(target, {5u, 5u, 5u});
        ASSERT_EQ(record.ConvertToTextured(source, target), 0u);
        std::vector<std::uint32_t> expected = {5, 5, 5};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(Values(target), expected);
        // The start moves to the length the target had before the call, so the record now refers
        // to the target array. Using it with the old source array would read the wrong entries.
        EXPECT_EQ(record.startTriangulated, 3u);
        EXPECT_EQ(record.usedEntities, c.kinds);
        EXPECT_EQ(record.textureIndexCount, 1u);
        // The size words stay as they were, including bit 31 and the 0 of an empty group. Dropping
        // such a word would shift the meaning of the words behind it.
        EXPECT_EQ(Values(record.triangulatedSizes), c.row.sizes);
        // The rewritten face walks exactly the appended entries.
        EXPECT_EQ(palvex::detail::CountFaceTessLayout(record).entries, c.appended.size());
    }
}

// The first record needs 3 * 2 = 6 entries for its triangle but the source holds 4; the second is
// textured already. Both are refused before anything changes, so the caller still has a record
// that matches its old index array.
TEST(StoredFaceRecord, ConvertToTexturedRefusesWhatItCannotRewrite) {
    RkgArray<std::uint32_t> source;
    Fill(source, {1u, 3u, 2u, 6u});
    RkAnySolidFaceTessData shortRun = MakeStoredFace({.kinds = 0x0002, .sizes = {1}});
    RkAnySolidFaceTessData textured = MakeStoredFace({.kinds = 0x0200, .sizes = {0}, .textures = 1});
    for (RkAnySolidFaceTessData* record : {&shortRun, &textured}) {
        const std::uint16_t kinds = record->usedEntities;
        RkgArray<std::uint32_t> target;
        EXPECT_EQ(record->ConvertToTextured(source, target), 0xFFFFFFFFu);
        EXPECT_EQ(target.size, 0u);
        EXPECT_EQ(record->usedEntities, kinds);
    }
}

TEST(StoredFaceRecord, RemapIndicesReplacesNormalsAndPointsOnly) {
    // Textured triangle, T = 1: (normal, texture, point) per vertex.
    RkAnySolidFaceTessData record = MakeStoredFace({.kinds = 0x0200, .sizes = {1}, .textures = 1});
    // The entries equal to 99 lie before and behind the face's nine entries. They would fail an
    // index into the maps, so they also show that the walk stays within its own range.
    record.startTriangulated = 1;
    RkgArray<std::uint32_t> indices;
    Fill(indices, {99u, 0u, 4u, 3u, 3u, 6u, 6u, 6u, 8u, 9u, 99u});
    RkgArray<std::uint32_t> points;
    Fill(points, {300u, 301u, 302u, 303u});
    RkgArray<std::uint32_t> normals;
    Fill(normals, {200u, 201u, 202u});
    // The old entries are offsets in steps of 3, so each is divided by 3 to find its place in a
    // map, and the map's value is stored unchanged. Point 6 reads points[2], which is 302; normal
    // 3 reads normals[1], which is 201.
    record.RemapIndices(points, normals, indices);
    EXPECT_EQ(Values(indices), (std::vector<std::uint32_t>{99, 200, 4, 301, 201, 6, 302, 202, 8, 303, 99}));
    // A map too short raises; the entries replaced before it stay replaced.
    RkAnySolidFaceTessData fan = MakeStoredFace({.kinds = 0x0004, .sizes = {1, 3}});
    // The last point, 12, asks for place 4 of a map with four values. The five entries before it
    // are already rewritten by then, so after the exception the array is a mix of old and new
    // indices and cannot be remapped again.
    Fill(indices, {0u, 0u, 0u, 3u, 0u, 12u});
    EXPECT_THROW(fan.RemapIndices(points, normals, indices), RkStrongAssertFailed);
    EXPECT_EQ(Values(indices), (std::vector<std::uint32_t>{200, 300, 200, 301, 200, 12}));
}

TEST(StoredFaceRecord, OrientedBoxRangesGrowPointByPoint) {
    OrientedBox3 box;
    OrientedBox3InitEmpty(box);
    // The first point has to set both ends of each range. If an empty box began as 0 to 0, the x
    // range would come out as 0 to 1 instead of 1 to 1.
    EXPECT_EQ(OrientedBox3AddPoint(box, Point3(1, 2, 3), 1), 0u);
    EXPECT_EQ(box.xRange.min, 1.0);
    EXPECT_EQ(box.xRange.max, 1.0);
    EXPECT_EQ(box.yRange.min, 2.0);
    EXPECT_EQ(box.zRange.max, 3.0);
    // Each axis grows on its own: x extends its minimum, y its maximum, and z stays a range of
    // zero width because both points share that value.
    EXPECT_EQ(OrientedBox3AddPoint(box, Point3(-1, 5, 3), 1), 0u);
    EXPECT_EQ(box.xRange.min, -1.0);
    EXPECT_EQ(box.xRange.max, 1.0);
    EXPECT_EQ(box.yRange.min, 2.0);
    EXPECT_EQ(box.yRange.max, 5.0);
    EXPECT_EQ(box.zRange.min, 3.0);
    EXPECT_EQ(box.zRange.max, 3.0);
}

TEST(StoredFaceRecord, NoNormalFanAssignmentCopiesBothArrays) {
    RkTriangleFanNoNormal source;
    Fill(source.PointIndices, {0u, 3u, 6u, 9u});
    Fill(source.Normals, {0.0f, 0.0f, 1.0f});
    source.BoundingSphere.radius = 4.0;
    RkTriangleFanNoNormal target;
    // The target already owns a shorter array, so the assignment has to replace existing contents
    // and not just fill an empty entity.
    Fill(target.PointIndices, {12u});
    target = source;
    EXPECT_EQ(Values(target.PointIndices), Values(source.PointIndices));
    EXPECT_EQ(Values(target.Normals), Values(source.Normals));
    EXPECT_NE(target.PointIndices.data, source.PointIndices.data);
    EXPECT_NE(target.Normals.data, source.Normals.data);
    RkTriangleFanNoNormal& self = target;
    target = self;
    EXPECT_EQ(Values(target.PointIndices), (std::vector<std::uint32_t>{0, 3, 6, 9}));
    // Arrays of entities grow by assignment: the spheres must come along.
    RkgArray<RkTriangleStripeNoNormal> strips;
    for (int i = 0; i < 3; ++i) {
        RkTriangleStripeNoNormal strip;
        Fill(strip.PointIndices, {0u, 3u, 6u});
        strip.BoundingSphere.radius = 1.0 + i;
        strips.Append(strip);
    }
    strips.Reserve(30);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(strips.data[i].BoundingSphere.radius, 1.0 + i);
        EXPECT_EQ(strips.data[i].PointIndices.size, 3u);
    }
}

TEST(StoredFaceRecord, FirstStyleIndex) {
    RkgArray<std::uint16_t> styles;
    // 65535 is the largest 16-bit value and stands for no style, since an empty array has no first
    // element to return.
    EXPECT_EQ(GetFirstStyleIndex(styles), 65535u);
    Fill(styles, {std::uint16_t{4}, std::uint16_t{2}});
    EXPECT_EQ(GetFirstStyleIndex(styles), 4u);
}

// The fixture supplies the session that the transparency lookup depends on: a record stores style
// indices, while the styles themselves live in the session's table.
class StoredFaceTransparency : public palvex::test::SessionTest {};

TEST_F(StoredFaceTransparency, ComesFromTheSessionLineStyles) {
    RkStepSession& session = palvex::detail::RequireSession();
    RkAnySolidFaceTessData record;
    EXPECT_EQ(record.GetTransparency(), -1);
    RkCategory1LineStyle style;
    style.SetTransparency(200);
    style.SetTransparencyDefined(true);
    // The style must land at index 0, because the records below refer to it by that number. If it
    // did not, the later checks would say nothing about this style, hence the assertion that stops
    // the test.
    ASSERT_EQ(session.LineStyles().FindOrAdd(style, nullptr), 0u);
    Fill(record.lineAttributes, {std::uint16_t{0}});
    // The transparency comes back as a signed 8-bit value, so 200 reads as 200 - 256 = -56.
    EXPECT_EQ(record.GetTransparency(), -56);
    // The first index decides. A lookup that went on to the second entry when the first gave no
    // style would find style 0 and answer -56.
    Fill(record.lineAttributes, {std::uint16_t{1}, std::uint16_t{0}});
    EXPECT_EQ(record.GetTransparency(), -1);
    // The index that means no style gives the same -1 as a record without any line attributes.
    Fill(record.lineAttributes, {std::uint16_t{0xFFFF}});
    EXPECT_EQ(record.GetTransparency(), -1);
}

}  // namespace
