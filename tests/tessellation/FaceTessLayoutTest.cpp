// The face record's layout: entries per entity, vertex occurrences, size and
// wire words.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FaceRecordBuilder.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"

namespace {

using facetest::FaceRow;
using facetest::MakeFace;

struct LayoutCase {
    const char* name;
    // Only the kinds, sizes and texture count matter to the layout; these rows carry no entries.
    FaceRow row;
    std::vector<std::uint64_t> runEntries;  // entries of each run, in order
    // Occurrences, not distinct points: two triangles count as six even if they share corners.
    std::uint64_t vertices;
};

TEST(FaceTessLayout, EntriesAndVertexOccurrencesFollowTheKindTable) {
    const std::uint32_t single = FaceTessSingleNormal;
    // A per-vertex corner takes 1 + T + 1 entries; a single-normal entity takes 1 for the normal
    // and T + 1 per vertex. With T = 2 a textured triangle has 3 * 4 = 12, its one-normal form 1 +
    // 3 * 3 = 10, and the flagged fan of four 1 + 4 * 3 = 13.
    const LayoutCase cases[] = {
        {"triangles then one-normal triangles", {.kinds = 0x0022, .sizes = {2, 1}}, {12, 4}, 9},
        {"single-normal fan then per-vertex fan", {.kinds = 0x0040, .sizes = {2, 5 | single, 4}}, {6, 8}, 9},
        {"textured triangle, T=2", {.kinds = 0x0200, .sizes = {1}, .textures = 2}, {12}, 3},
        {"one-normal textured triangle, T=2", {.kinds = 0x2000, .sizes = {1}, .textures = 2}, {10}, 3},
        {"single-normal textured fan of 4, T=2", {.kinds = 0x4000, .sizes = {1, 4 | single}, .textures = 2}, {13}, 4},
        {"textured fan of 4 without the flag, T=2", {.kinds = 0x4000, .sizes = {1, 4}, .textures = 2}, {16}, 4},
        {"polyface bit decodes as clear", {.kinds = 0x0023, .sizes = {2, 1}}, {12, 4}, 9},
        {"bit 30 means nothing on a plain fan", {.kinds = 0x0004, .sizes = {1, 4 | single}}, {8}, 4},
        {"bit 31 is masked away", {.kinds = 0x0002, .sizes = {0x80000001u}}, {6}, 3},
        {"set triangle kind of count 0", {.kinds = 0x0002, .sizes = {0}}, {0}, 0},
        {"kinds in bit order: strip before one-normal triangles", {.kinds = 0x0028, .sizes = {1, 4, 1}}, {8, 4}, 7},
    };
    for (const LayoutCase& c : cases) {
        const RkFaceTessData face = MakeFace(c.row);
        std::vector<std::uint64_t> runs;
        std::uint64_t expectedFirst = 0;
        bool contiguous = true;
        palvex::detail::WalkFaceTessLayout(face, [&](const palvex::detail::FaceTessRun& run) {
            runs.push_back(run.Entries());
            // Compared before this run's entries are added, so each run must begin where the
            // former one ended: the two fans of 6 and 8 entries start at 0 and 6.
            contiguous = contiguous && run.firstEntry == expectedFirst;
            expectedFirst += run.Entries();
            return true;
        });
        EXPECT_EQ(runs, c.runEntries) << c.name;
        EXPECT_TRUE(contiguous) << c.name;
        EXPECT_EQ(face.GetNumberOfTriangulatedVertices(), c.vertices) << c.name;
    }
}

TEST(FaceTessLayout, ADamagedGroupCountPastTheWordsEndsQuickly) {
    // A fan group promising 2^30 - 1 fans with two words behind it: the rest
    // come as one run of empty fans, counted as entities but taking nothing.
    const RkFaceTessData face = MakeFace({.kinds = 0x0004, .sizes = {FaceTessSizeMask, 3, 4}});
    const palvex::detail::FaceTessTotals totals = palvex::detail::CountFaceTessLayout(face);
    // The promised number is reported as it stands, though only two fans have a size word; it must
    // not be used as a loop bound.
    EXPECT_EQ(totals.entities, FaceTessSizeMask);
    // Fans of 3 and 4 vertices at two entries each: 6 + 8.
    EXPECT_EQ(totals.entries, 14u);
    // One triangle from the fan of 3 and two from the fan of 4.
    EXPECT_EQ(totals.triangles, 3u);
    EXPECT_EQ(face.GetNumberOfTriangulatedVertices(), 7u);
}

TEST(FaceTessLayout, AStoredFaceRecordReadsLikeAPrcOne) {
    const RkFaceTessData prc =
        MakeFace({.kinds = 0x4822, .sizes = {2, 1, 1, 5, 1, 4 | FaceTessSingleNormal}, .textures = 2});
    RkAnySolidFaceTessData stored;
    // These three fields are what the layout is worked out from, so copying them is enough to get
    // equal totals from the other record type.
    stored.usedEntities = prc.usedEntities;
    stored.triangulatedSizes = prc.triangulatedSizes;
    stored.textureIndexCount = prc.textureIndexCount;
    const palvex::detail::FaceTessTotals a = palvex::detail::CountFaceTessLayout(prc);
    const palvex::detail::FaceTessTotals b = palvex::detail::CountFaceTessLayout(stored);
    // 2 triangles (12) + 1 one-normal triangle (4) + a textured strip of 5
    // (20) + a single-normal textured fan of 4 (13).
    EXPECT_EQ(a.entries, 49u);
    // 2 + 1 from the triangle kinds, 3 from the strip of five and 2 from the fan of four.
    EXPECT_EQ(a.triangles, 8u);
    EXPECT_EQ(b.entries, a.entries);
    EXPECT_EQ(b.triangles, a.triangles);
    EXPECT_EQ(b.entities, a.entities);
    EXPECT_EQ(b.vertexOccurrences, a.vertexOccurrences);
}

TEST(FaceTessLayout, SizeAndWireWords) {
    RkFaceTessData face;
    EXPECT_EQ(face.behaviour, 1u);
    EXPECT_EQ(face.GetNumberOfTriangulatedVertices(), 0u);
    // The size word has bits 30 and 31 set above a count of 5, to tell the masked reading from the
    // raw one.
    face = MakeFace({.kinds = 0x0040, .sizes = {0xC0000005u}, .wires = {0x8003, 0x4003}});
    EXPECT_EQ(face.SizeTriangulated(0), 5u);
    EXPECT_EQ(face.RawSizeTriangulated(0), 0xC0000005u);
    // Outside the array, on either side, the size readers answer 0, while the flag reader below
    // throws.
    EXPECT_EQ(face.SizeTriangulated(-1), 0u);
    EXPECT_EQ(face.SizeTriangulated(1), 0u);
    EXPECT_EQ(face.RawSizeTriangulated(-1), 0u);
    EXPECT_TRUE(face.IsSingleNormal(0));
    EXPECT_THROW(face.IsSingleNormal(1), RkStrongAssertFailed);
    // In a wire word 0x8000 closes the loop and 0x4000 marks it as not drawn.
    EXPECT_TRUE(face.IsWireClosing(0));
    EXPECT_FALSE(face.IsWireNotDrawn(0));
    EXPECT_FALSE(face.IsWireClosing(1));
    EXPECT_TRUE(face.IsWireNotDrawn(1));
    // Setting or clearing the closing bit must leave the rest of the word alone: 0x4003 becomes
    // 0xC003 and 0x8003 becomes 0x0003.
    face.SetWireClosing(1, true);
    face.SetWireClosing(0, false);
    EXPECT_EQ(face.wireSizes[0], 0x0003u);
    EXPECT_EQ(face.wireSizes[1], 0xC003u);
    EXPECT_THROW(face.SetWireClosing(2, true), RkStrongAssertFailed);
    // One colour byte alone is no colour; V does not depend on it.
    face.vertexColors.Append(1);
    // The lone size word is read as a group of five fans with no size words behind it, so there
    // are no vertices to count.
    EXPECT_EQ(face.GetNumberOfTriangulatedVertices(), 0u);
}

}  // namespace
