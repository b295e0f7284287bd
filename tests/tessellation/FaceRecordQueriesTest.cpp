// Queries on one face record: locating entities, triangle and entity counts,
// closing wires, and the renumbering of its indices.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FaceRecordBuilder.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

using facetest::FaceRow;
using facetest::MakeFace;

// Flag in a fan's or strip's size word: one normal entry leads the run instead of one before every
// point.
constexpr std::uint32_t kSingle = FaceTessSingleNormal;

// What LocateFaceTessEntity must report for one entity, plus its triangle count. The kind is a
// single bit, even where the face's own kind word has several set.
struct Entity {
    std::uint16_t kind;
    std::uint32_t vertices;
    std::uint8_t singleNormal;
    std::uint32_t firstEntry;  // offset from startTriangulated
    std::uint32_t triangles;
};

// Entities are listed in the order in which they are numbered, and the triangle total is the sum
// over them.
struct QueryCase {
    const char* name;
    FaceRow row;
    std::vector<Entity> entities;
    std::uint32_t triangles;
};

// Kinds are read from the lowest bit up. A triangle kind takes one size word, its count; a fan or
// strip kind takes a count and then one word per entity. So kinds 0x0006 with sizes {2, 1, 5} are
// two triangles and one fan of 5. The fan starts at entry 12, as each triangle holds three
// (normal, point) pairs. With T textures a vertex takes T more entries: a textured triangle with T
// = 1 spans 9. A fan or strip of n vertices has n - 2 triangles, but a fan of 1 has 0.
TEST(FaceRecordQueries, EveryEntityIsLocatedAndCounted) {
    const QueryCase cases[] = {
        {"two triangles then a fan of 5",
         {.kinds = 0x0006, .sizes = {2, 1, 5}},
         {{0x0002, 3, 0, 0, 1}, {0x0002, 3, 0, 6, 1}, {0x0004, 5, 0, 12, 3}},
         5},
        {"fans of 1 and 7 then a textured triangle",
         {.kinds = 0x0204, .sizes = {2, 1, 7, 1}, .textures = 1},
         {{0x0004, 1, 0, 0, 0}, {0x0004, 7, 0, 2, 5}, {0x0200, 3, 0, 16, 1}},
         6},
        {"the cursor passes the strip's word before the textured count",
         {.kinds = 0x0280, .sizes = {1, 4, 2}, .textures = 1},
         {{0x0080, 4, 0, 0, 2}, {0x0200, 3, 0, 8, 1}, {0x0200, 3, 0, 17, 1}},
         4},
        {"plain then one-normal triangles",
         {.kinds = 0x0022, .sizes = {2, 3}},
         {{0x0002, 3, 0, 0, 1}, {0x0002, 3, 0, 6, 1}, {0x0020, 3, 1, 12, 1}, {0x0020, 3, 1, 16, 1},
          {0x0020, 3, 1, 20, 1}},
         5},
        {"one-normal textured triangles then a single-normal textured fan, T=2",
         {.kinds = 0x6000, .sizes = {2, 1, 4 | kSingle}, .textures = 2},
         {{0x2000, 3, 1, 0, 1}, {0x2000, 3, 1, 10, 1}, {0x4000, 4, 1, 20, 2}},
         4},
        {"single-normal strip then per-vertex strip of one kind",
         {.kinds = 0x0080, .sizes = {2, 5 | kSingle, 3}},
         {{0x0080, 5, 1, 0, 3}, {0x0080, 3, 0, 6, 1}},
         4},
        {"polyface bit and a set triangle kind of count 0 take nothing",
         {.kinds = 0x000B, .sizes = {0, 1, 4}},
         {{0x0008, 4, 0, 0, 2}},
         2},
        {"no kinds", {}, {}, 0},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        RkFaceTessData face = MakeFace(c.row);
        // A start other than zero shows that offsets are counted from the face's own start. The
        // furthest entity begins at 10 + 20 = 30, inside the 64 entries of base.
        face.startTriangulated = 10;
        std::uint32_t base[64] = {};
        const auto count = static_cast<std::int32_t>(c.entities.size());
        // Runs one past the last entity, to cover the answer for a missing one.
        for (std::int32_t n = 0; n <= count; ++n) {
            SCOPED_TRACE(n);
            // The outputs are preset to values that a miss must not leave behind.
            std::uint32_t* start = base;
            std::uint32_t vertices = 99;
            std::uint8_t single = 99;
            std::uint16_t kind = 99;
            // The return value is 0 for a missing entity as well, so callers have to tell a miss
            // by the null start or the zero kind.
            EXPECT_EQ(LocateFaceTessEntity(face, base, n, start, vertices, single, kind), 0);
            if (n == count) {
                EXPECT_EQ(start, nullptr);
                EXPECT_EQ(vertices, 0u);
                EXPECT_EQ(single, 0u);
                EXPECT_EQ(kind, 0u);
                EXPECT_EQ(face.GetEntityTriangleCount(static_cast<std::uint32_t>(n)), 0u);
                // There is no expected row for this number, so the lookup below must not be
                // reached.
                continue;
            }
            const Entity& e = c.entities[static_cast<std::size_t>(n)];
            EXPECT_EQ(kind, e.kind);
            EXPECT_EQ(vertices, e.vertices);
            EXPECT_EQ(single, e.singleNormal);
            EXPECT_EQ(start, base + 10 + e.firstEntry);
            EXPECT_EQ(face.GetEntityTriangleCount(static_cast<std::uint32_t>(n)), e.triangles);
        }
        EXPECT_EQ(face.GetNumberOfTriangles(), c.triangles);
        // Every triangle counts as an entity of its own, just like a whole fan or strip, and both
        // counters agree on one face.
        EXPECT_EQ(face.GetNumberOfTriangulatedEntities(), c.entities.size());
        EXPECT_EQ(face.GetNumberOfTriangulatedEntries(), c.entities.size());
    }
}

TEST(FaceRecordQueries, NegativeOrMissingEntitiesReadNothing) {
    // A base that must never be used: any start computed from it would show.
    const RkFaceTessData face = MakeFace({.kinds = 0x0006, .sizes = {2, 1, 5}});
    // The face has entities 0 to 2, so 3 is the first missing one.
    for (const std::int32_t n : {-1, -7, INT32_MIN, 3, INT32_MAX}) {
        SCOPED_TRACE(n);
        std::uint32_t dummy = 0;
        std::uint32_t* start = &dummy;
        std::uint32_t vertices = 1;
        std::uint8_t single = 1;
        std::uint16_t kind = 1;
        EXPECT_EQ(LocateFaceTessEntity(face, &dummy, n, start, vertices, single, kind), 0);
        EXPECT_EQ(start, nullptr);
        EXPECT_EQ(vertices + single + kind, 0u);
    }
    // The unsigned form of -1; it has to give no triangles rather than wrap round to an entity.
    EXPECT_EQ(face.GetEntityTriangleCount(0xFFFFFFFFu), 0u);
    // Without an index base only the vertex count and kind are given.
    std::uint32_t* start = nullptr;
    std::uint32_t vertices = 0;
    std::uint8_t single = 0;
    std::uint16_t kind = 0;
    // Entity 2 is the fan of 5 behind the two triangles. A null start therefore does not always
    // mean a miss: with no base, the kind has to be looked at.
    LocateFaceTessEntity(face, nullptr, 2, start, vertices, single, kind);
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(kind, 0x0004u);
    EXPECT_EQ(vertices, 5u);
}

// The three faces add 5, 4 and 0 triangles and 3, 3 and 0 entities, which makes 9 and 6. The empty
// face still counts as a face.
TEST(FaceRecordQueries, CountsAreThoseOfTheWholeTessellation) {
    Rk3DTessData tess;
    EXPECT_EQ(tess.GetNumberOfTriangles(), 0u);
    EXPECT_EQ(tess.GetNumberOfTriangulatedEntries(), 0u);
    EXPECT_EQ(tess.GetNumberOfFaces(), 0u);
    facetest::AddFace(tess, {.kinds = 0x0006, .sizes = {2, 1, 5}});
    facetest::AddFace(tess, {.kinds = 0x0280, .sizes = {1, 4, 2}, .textures = 1});
    facetest::AddFace(tess, {});
    // Asks through the base type, which must give the totals of the derived tessellation.
    const RkBaseTessData& base = tess;
    EXPECT_EQ(base.GetNumberOfTriangles(), 9u);
    EXPECT_EQ(base.GetNumberOfTriangulatedEntries(), 6u);
    EXPECT_EQ(base.GetNumberOfFaces(), 3u);
}

TEST(FaceRecordQueries, ClosingWiresCountBit15Only) {
    // The first and third words have bit 15 set. Bit 14 alone, as in 0x4000, does not close a
    // wire, and the low bits do not matter.
    const RkFaceTessData face = MakeFace({.wires = {3 | 0x8000, 4, 2 | 0xC000, 0x4000}});
    EXPECT_EQ(face.GetNumberOfClosingWires(), 2u);
    EXPECT_EQ(MakeFace({}).GetNumberOfClosingWires(), 0u);
}

// A map is looked up with the old index divided by 3 and holds the new index itself, already a
// multiple of 3: with the point map {30, 33, 36}, index 6 reads slot 2 and becomes 36.
struct RemapCase {
    const char* name;
    FaceRow row;
    std::vector<std::uint32_t> pointMap;
    std::vector<std::uint32_t> normalMap;
    std::vector<std::uint32_t> after;  // the face's entries
};

// Normals go through one map and points through the other, while texture entries stay as they are.
// Every entry must be mapped exactly once, because the result is written in place: in the textured
// case point 3 becomes 6, and a second visit would turn it into 9.
TEST(FaceRecordQueries, RemapRenumbersNormalsAndPointsOnceEach) {
    const RemapCase cases[] = {
        {"single-normal strip",
         {.kinds = 0x0080, .sizes = {1, 3 | kSingle}, .entries = {9, 0, 3, 6}},
         {30, 33, 36},
         {0, 0, 0, 60},
         {60, 30, 33, 36}},
        // A map that sends every index to another one shows a double visit.
        {"textured triangle leaves the texture entries",
         {.kinds = 0x0200, .sizes = {1}, .entries = {0, 1, 3, 3, 5, 6, 6, 7, 0}, .textures = 1},
         {3, 6, 9},
         {30, 33, 36},
         {30, 1, 6, 33, 5, 9, 36, 7, 3}},
        {"per-vertex fan behind one-normal triangles, at a start",
         {.kinds = 0x0024, .sizes = {1, 3, 1}, .entries = {0, 0, 3, 3, 6, 6, 3, 0, 3, 6}, .start = 2},
         {6, 0, 3},
         {9, 12, 15},
         {9, 6, 12, 0, 15, 3, 12, 6, 0, 3}},
    };
    for (const RemapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rk3DTessData tess;
        const std::uint32_t f = facetest::AddFace(tess, c.row);
        RkgArray<std::uint32_t> pointMap;
        RkgArray<std::uint32_t> normalMap;
        facetest::Fill(pointMap, c.pointMap);
        facetest::Fill(normalMap, c.normalMap);
        tess.faceRecords[static_cast<std::int32_t>(f)].RemapIndices(pointMap, normalMap, tess.triangulatedIndices);
        const std::vector<std::uint32_t> all(tess.triangulatedIndices.data,
                                             tess.triangulatedIndices.data + tess.triangulatedIndices.size);
        // Compares from the face's start to the end of the array, so a changed length fails too.
        EXPECT_EQ(std::vector<std::uint32_t>(all.begin() + c.row.start, all.end()), c.after);
        // The zeros before the start are not the face's; a stray visit would turn them into 6 or 9
        // in the case that starts at 2.
        for (std::uint32_t i = 0; i < c.row.start; ++i) {
            EXPECT_EQ(all[i], 0u) << "before the face";
        }
    }
}

// Entries are rewritten one by one, the normal before the point, and nothing is rolled back. Point
// index 6 needs slot 2 of a map with two slots, so it raises and stays 6, while the five entries
// before it already hold their new values. A caller that catches the error is left with a mix of
// old and new indices.
TEST(FaceRecordQueries, RemapPastAMapRaisesKeepingWhatWasDone) {
    Rk3DTessData tess;
    facetest::AddFace(tess, {.kinds = 0x0002, .sizes = {1}, .entries = {0, 0, 0, 3, 0, 6}});
    RkgArray<std::uint32_t> pointMap;
    RkgArray<std::uint32_t> normalMap;
    facetest::Fill(pointMap, {30, 33});
    facetest::Fill(normalMap, {60});
    EXPECT_THROW(tess.faceRecords[0].RenumberIndices(pointMap, normalMap, tess.triangulatedIndices),
                 RkStrongAssertFailed);
    const std::vector<std::uint32_t> after(tess.triangulatedIndices.data, tess.triangulatedIndices.data + 6);
    EXPECT_EQ(after, (std::vector<std::uint32_t>{60, 30, 60, 33, 60, 6}));
    // A run past the end of the index array raises as well.
    Rk3DTessData shortTess;
    // One triangle needs six entries and four are present. Those four are covered by the maps, so
    // the raise comes from the missing fifth.
    facetest::AddFace(shortTess, {.kinds = 0x0002, .sizes = {1}, .entries = {0, 0, 0, 3}});
    EXPECT_THROW(shortTess.faceRecords[0].RemapIndices(pointMap, normalMap, shortTess.triangulatedIndices),
                 RkStrongAssertFailed);
}

// The point map sends 0 to 3 and 3 to 0, so an entry visited twice would return to its old value.
// Indices 3 and 6 both become 0, which is allowed: several points may merge into one.
TEST(FaceRecordQueries, TessellationRenumbersWiresThenEveryFace) {
    Rk3DTessData tess;
    facetest::AddFace(tess, {.kinds = 0x0020, .sizes = {1}, .entries = {3, 0, 3, 6}});
    // Starts right behind the four entries of the first face, so a run that reached too far would
    // map its neighbour's entries a second time.
    facetest::AddFace(tess, {.kinds = 0x0020, .sizes = {1}, .entries = {0, 6, 3, 0}, .start = 4});
    // No face lists any wires, yet all three wire indices are renumbered: the wire array is
    // treated as a whole, not through the face records.
    facetest::Fill(tess.wireIndices, {6, 0, 3});
    RkgArray<std::uint32_t> pointMap;
    RkgArray<std::uint32_t> normalMap;
    facetest::Fill(pointMap, {3, 0, 0});
    facetest::Fill(normalMap, {0, 0});
    tess.RenumberIndices(pointMap, normalMap);
    EXPECT_EQ(std::vector<std::uint32_t>(tess.wireIndices.data, tess.wireIndices.data + 3),
              (std::vector<std::uint32_t>{0, 3, 0}));
    EXPECT_EQ(std::vector<std::uint32_t>(tess.triangulatedIndices.data, tess.triangulatedIndices.data + 8),
              (std::vector<std::uint32_t>{0, 3, 0, 0, 0, 0, 0, 3}));
}

}  // namespace
