// Face records made from stored faces (triangulated or kept, copied or
// consumed, with per-triangle styles) and from a B-rep face's own
// tessellation.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FaceRecordBuilder.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

using facetest::FaceRow;
using Entries = std::vector<std::uint32_t>;
using Styles = std::vector<std::uint16_t>;
using Bytes = std::vector<std::uint8_t>;
// Flag in a fan's size word meaning that its vertices share one normal: without textures, 4 |
// kSingle takes 1 + 4 entries, where an unflagged 4 takes 8.
constexpr std::uint32_t kSingle = FaceTessSingleNormal;
// Texture entry standing for no texture. A triangle with it in a corner comes out as the plain
// kind 0x0002, its texture entries dropped.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Copies size elements so that whole arrays can be compared at once. An empty array with null data
// gives an empty vector, since null + 0 is a valid range end.
template <class T>
std::vector<T> Values(const RkgArray<T>& array) {
    return std::vector<T>(array.data, array.data + array.size);
}

// A stored tessellation holding one face of the row's layout; its entries
// placed at the row's start.
struct StoredFace {
    RkStoredSTessData stored;
    RkAnySolidFaceTessData face;

    // Fills both halves so that they agree: face.startTriangulated must name the place in
    // stored.triangulatedIndices where the entries begin. With start 3 the array is three zeros,
    // then the row's entries from index 3 on.
    explicit StoredFace(const FaceRow& row, const Styles& styles = {7}) {
        for (std::uint32_t i = 0; i < row.start; ++i) {
            stored.triangulatedIndices.Append(0u);
        }
        for (const std::uint32_t e : row.entries) {
            stored.triangulatedIndices.Append(e);
        }
        face.usedEntities = row.kinds;
        facetest::Fill(face.triangulatedSizes, row.sizes);
        face.startTriangulated = row.start;
        face.textureIndexCount = row.textures;
        facetest::Fill(face.vertexColors, row.colours);
        facetest::Fill(face.wireSizes, row.wires);
        face.startWire = row.startWire;
        facetest::Fill(face.lineAttributes, styles);
        // Gives the array storage of its own, so that a consuming call can be seen to release it.
        facetest::Fill(face.extraWireSizes, {std::uint16_t{2}});
        face.behaviour = 5;
        // Differing values in differing slots: a word carried into the wrong slot would show.
        face.carriedWords[0] = 11;
        face.carriedWords[2] = 13;
    }
};

// (normal, point) per vertex; normals 900 + k apart from the points.
Entries PerVertex(const Entries& points) {
    // Each normal is derived from its point, so {0, 3} gives 900, 0, 903, 3 and a pair that is
    // split or swapped in the output is visible at once.
    Entries out;
    for (const std::uint32_t p : points) {
        out.push_back(900 + p);
        out.push_back(p);
    }
    return out;
}

// RGB colour i = (i, i, i) after the flag byte.
Bytes Colours(std::uint8_t flags, std::uint32_t count, std::uint32_t width = 3) {
    // Writes one flag byte and then width bytes per colour: Colours(0, 2) is 0, 10, 10, 10, 11,
    // 11, 11. Width 4 goes with the RGBA bit 0x01 in the flags.
    Bytes bytes{flags};
    for (std::uint32_t i = 0; i < count; ++i) {
        for (std::uint32_t k = 0; k < width; ++k) {
            bytes.push_back(static_cast<std::uint8_t>(10 + i));
        }
    }
    return bytes;
}

}  // namespace

TEST(FaceRecordsFromStoredFaces, TriangulatingFormsGroupTrianglesByKind) {
    const struct {
        const char* what;
        FaceRow row;
        // Expected kind bits once fans are broken up: a fan of kind 0x0004 gives plain triangles
        // (0x0002), a single-normal fan gives one-normal triangles (0x0020), and textured
        // triangles without usable texture entries drop to 0x0002.
        std::uint16_t used;
        // One triangle count per expected kind bit, lowest bit first. The row with both normal
        // layouts gives {1, 2}: one plain triangle from the fan of 3, then two one-normal
        // triangles from the fan of 4, although that fan was stored first.
        Entries sizes;
        // A fan of n vertices becomes n - 2 triangles which all start at its first vertex. The fan
        // of 5 has 10 entries and gives corners 0 1 2, 0 2 3 and 0 3 4, so 18 entries. A
        // single-normal fan repeats its normal before each triangle: 5, 0, 3, 6 and then 5, 0, 6,
        // 9.
        Entries entries;
        // Colours are laid out again per triangle corner behind a single flag byte. Four fan
        // colours 10 to 13 become 10, 11, 12, 10, 12, 13, which is 1 + 6 * 3 = 19 bytes.
        Bytes colours;
    } cases[] = {
        {"fan of 5", {0x0004, {1, 5}, PerVertex({0, 3, 6, 9, 12})}, 0x0002, {3},
         {900, 0, 903, 3, 906, 6, 900, 0, 906, 6, 909, 9, 900, 0, 909, 9, 912, 12}, {}},
        {"one-normal triangles", {0x0020, {2}, {1, 0, 3, 6, 2, 9, 12, 15}}, 0x0020, {2},
         {1, 0, 3, 6, 2, 9, 12, 15}, {}},
        // The single-normal fan's triangles are one-normal, the other fan's
        // plain: the plain one comes first.
        {"fans of both normal layouts", {0x0040, {2, 4 | kSingle, 3}, {5, 0, 3, 6, 9, 900, 12, 903, 15, 906, 18}},
         0x0022, {1, 2}, {900, 12, 903, 15, 906, 18, 5, 0, 3, 6, 5, 0, 6, 9}, {}},
        {"textured triangle, T = 2", {0x0200, {1}, {1, 20, 21, 0, 2, 22, 23, 3, 3, 24, 25, 6}, 0, 2}, 0x0200, {1},
         {1, 20, 21, 0, 2, 22, 23, 3, 3, 24, 25, 6}, {}},
        {"textured kind, T = 0", {0x0200, {1}, {1, 0, 2, 3, 3, 6}}, 0x0002, {1}, {1, 0, 2, 3, 3, 6}, {}},
        {"textured triangle without texture", {0x0200, {1}, {1, kNone, 21, 0, 2, 22, 23, 3, 3, 24, 25, 6}, 0, 2},
         0x0002, {1}, {1, 0, 2, 3, 3, 6}, {}},
        {"RGB colours on 2 triangles", {0x0002, {2}, PerVertex({0, 3, 6, 9, 12, 15}), 0, 0, Colours(0, 6)}, 0x0002,
         {2}, PerVertex({0, 3, 6, 9, 12, 15}), Colours(0, 6)},
        {"RGBA colours on 2 triangles", {0x0002, {2}, PerVertex({0, 3, 6, 9, 12, 15}), 0, 0, Colours(0x81, 6, 4)},
         0x0002, {2}, PerVertex({0, 3, 6, 9, 12, 15}), Colours(0x81, 6, 4)},
        {"fan colours follow the corners", {0x0004, {1, 4}, PerVertex({0, 3, 6, 9}), 0, 0, Colours(0, 4)}, 0x0002,
         {2}, {900, 0, 903, 3, 906, 6, 900, 0, 906, 6, 909, 9},
         {0, 10, 10, 10, 11, 11, 11, 12, 12, 12, 10, 10, 10, 12, 12, 12, 13, 13, 13}},
    };
    // Both methods must build the same record; they differ in what they leave behind in the
    // source.
    for (const bool take : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (take ? ", consumed" : ", kept"));
            FaceRow row = c.row;
            // A start other than 0 makes the conversion skip the three zeros placed before the
            // entries; reading from 0 would give wrong triangles.
            row.start = 3;
            row.wires = {3 | 0x8000};
            row.startWire = 4;
            StoredFace source(row);
            // Remembered before the call, because afterwards only the address can tell moved
            // storage from a copy with equal contents.
            const std::uint16_t* const wireStorage = source.face.wireSizes.data;
            Rk3DTessData target;
            // The target already holds two entries, so the new face has to start at 2 and leave
            // them in place.
            facetest::Fill(target.triangulatedIndices, {42u, 43u});
            RkFaceTessData face;
            const std::int32_t status =
                take ? face.TakeTrianglesFromStoredFace(source.stored, source.face, target)
                     : face.SetTrianglesFromStoredFace(source.stored, source.face, target);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(face.startTriangulated, 2u) << "from the array's old size";
            EXPECT_EQ(face.usedEntities, c.used);
            EXPECT_EQ(Values(face.triangulatedSizes), c.sizes);
            Entries appended = Values(target.triangulatedIndices);
            // Drops the two entries that were there before, leaving what this face appended.
            appended.erase(appended.begin(), appended.begin() + 2);
            EXPECT_EQ(appended, c.entries);
            EXPECT_EQ(Values(face.vertexColors), c.colours);
            // The texture count is carried over as it was, even where the triangles lost their
            // texture entries: that row ends with kind 0x0002 and a count of 2.
            EXPECT_EQ(face.textureIndexCount, c.row.textures);
            EXPECT_EQ(Values(face.lineAttributes), Styles{7});
            EXPECT_EQ(face.behaviour, 5u);
            EXPECT_EQ(face.carriedWords[2], 13u);
            // The wire start keeps its source value of 4, unlike the triangulated start, which was
            // set anew from the target's array.
            EXPECT_EQ(face.startWire, 4u);
            EXPECT_EQ(Values(face.wireSizes), Styles{3 | 0x8000});
            if (take) {
                EXPECT_EQ(face.wireSizes.data, wireStorage) << "the wire sizes' storage moves";
                EXPECT_EQ(source.face.wireSizes.data, nullptr);
                // The sizes and colours are rewritten for triangles, so the source's arrays cannot
                // simply move; consuming must still release them.
                EXPECT_EQ(source.face.triangulatedSizes.capacity, 0u);
                EXPECT_EQ(source.face.vertexColors.capacity, 0u);
                EXPECT_EQ(source.face.extraWireSizes.capacity, 0u);
            } else {
                EXPECT_EQ(Values(source.face.triangulatedSizes), c.row.sizes) << "the source is kept";
                EXPECT_EQ(Values(source.face.vertexColors), c.row.colours);
                EXPECT_EQ(source.face.wireSizes.data, wireStorage);
            }
        }
    }
}

TEST(FaceRecordsFromStoredFaces, StylesGoOncePerTriangleOfTheirEntity) {
    // A triangle, a fan of 5 and a fan of 2 (no triangle, so no style).
    const FaceRow row{0x0006, {1, 2, 5, 2}, [] {
                          // The triangle's three vertices come first, then the fans' vertices in
                          // the order of their size words: 9 to 21 belong to the fan of 5, 24 and
                          // 27 to the fan of 2.
                          Entries e = PerVertex({0, 3, 6});
                          for (const std::uint32_t v : PerVertex({9, 12, 15, 18, 21, 24, 27})) {
                              e.push_back(v);
                          }
                          return e;
                      }()};
    // One style per stored entity, in entity order: 7 for the triangle, 8 for the fan of 5, 9 for
    // the fan of 2.
    StoredFace source(row, {7, 8, 9});
    RkgArray<std::uint16_t> expanded;
    // The leading 1 must survive, which shows that the output array is added to and not cleared.
    expanded.Append(1);
    ExpandEntityStylesToTriangles(source.face, source.face.lineAttributes, expanded);
    EXPECT_EQ(Values(expanded), (Styles{1, 7, 8, 8, 8})) << "appended";

    for (const bool take : {false, true}) {
        StoredFace again(row, {7, 8, 9});
        // The styles are handed over in an array of their own, apart from the face that the
        // consuming call empties.
        RkgArray<std::uint16_t> styles(again.face.lineAttributes);
        Rk3DTessData target;
        RkFaceTessData face;
        EXPECT_EQ(take ? face.TakeTrianglesWithStylesFromStoredFace(again.stored, again.face, styles, target)
                       : face.SetTrianglesWithStylesFromStoredFace(again.stored, again.face, styles, target),
                  0);
        EXPECT_EQ(Values(face.lineAttributes), (Styles{7, 8, 8, 8}));
        // The triangle and the fan's three triangles share the plain kind, so one count of 4
        // covers them and matches the four styles.
        EXPECT_EQ(Values(face.triangulatedSizes), Entries{4});
    }

    // Styles that stop before an entity with triangles.
    RkgArray<std::uint16_t> shortStyles;
    // Covers the triangle only. The fan of 5 has three triangles and finds no style, which must
    // throw and not read past the array.
    shortStyles.Append(7);
    RkgArray<std::uint16_t> out;
    EXPECT_THROW(ExpandEntityStylesToTriangles(source.face, shortStyles, out), RkStrongAssertFailed);
    Rk3DTessData target;
    RkFaceTessData face;
    EXPECT_THROW(face.SetTrianglesWithStylesFromStoredFace(source.stored, source.face, shortStyles, target),
                 RkStrongAssertFailed);
}

TEST(FaceRecordsFromStoredFaces, KeptEntitiesAreCopiedOrTakenOver) {
    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "take" : "copy");
        FaceRow row{0x0004, {1, 4}, PerVertex({0, 3, 6, 9}), 6, 0, Colours(0, 4), {4 | 0x8000}, 8};
        StoredFace source(row, {7, 8});
        // The addresses are taken before the call; they decide below whether storage was handed
        // over or duplicated.
        const std::uint32_t* const sizes = source.face.triangulatedSizes.data;
        const std::uint16_t* const wires = source.face.wireSizes.data;
        const std::uint8_t* const colours = source.face.vertexColors.data;
        RkFaceTessData face;
        EXPECT_EQ(take ? face.TakeFromStoredFace(source.stored, source.face)
                       : face.CopyFromStoredFace(source.stored, source.face),
                  0);
        // Nothing is triangulated here: the fan kind and its sizes stay. Neither method takes a
        // target, so both starts keep pointing into the stored tessellation's arrays.
        EXPECT_EQ(face.usedEntities, 0x0004u);
        EXPECT_EQ(face.startTriangulated, 6u);
        EXPECT_EQ(face.startWire, 8u);
        EXPECT_EQ(face.behaviour, 5u);
        EXPECT_EQ(face.carriedWords[0], 11u);
        // The source has two styles, 7 and 8, but only the first reaches the record.
        EXPECT_EQ(Values(face.lineAttributes), Styles{7}) << "one style";
        EXPECT_EQ(Values(face.triangulatedSizes), (Entries{1, 4}));
        EXPECT_EQ(Values(face.wireSizes), Styles{4 | 0x8000});
        EXPECT_EQ(Values(face.vertexColors), Colours(0, 4));
        if (take) {
            EXPECT_EQ(face.triangulatedSizes.data, sizes);
            EXPECT_EQ(face.wireSizes.data, wires);
            EXPECT_EQ(face.vertexColors.data, colours);
            // After the handover the source must own nothing. A pointer left in it would be freed
            // by both destructors, and a capacity left over would claim room that is gone.
            for (const std::uint32_t capacity : {source.face.triangulatedSizes.capacity, source.face.wireSizes.capacity,
                                                 source.face.vertexColors.capacity}) {
                EXPECT_EQ(capacity, 0u);
            }
            EXPECT_EQ(source.face.triangulatedSizes.data, nullptr);
            EXPECT_EQ(source.face.wireSizes.data, nullptr);
            EXPECT_EQ(source.face.vertexColors.data, nullptr);
        } else {
            // A copy needs storage of its own, as source and record are destroyed separately.
            EXPECT_NE(face.triangulatedSizes.data, sizes);
            EXPECT_EQ(Values(source.face.triangulatedSizes), (Entries{1, 4}));
            EXPECT_EQ(Values(source.face.wireSizes), Styles{4 | 0x8000});
            EXPECT_EQ(Values(source.face.vertexColors), Colours(0, 4));
        }
        // Both records go out of scope here: under ASan nothing is freed twice.
    }
}

namespace {

// Builds one edge of a loop from its points. Kind 2 comes out as a wire with the not-drawn bit
// 0x4000; the default 3 sets no such bit.
RkgCountedPtr<RkStripe> Stripe(const Entries& points, std::uint8_t kind = 3) {
    RkgCountedPtr<RkStripe> stripe(new RkStripe);
    for (const std::uint32_t p : points) {
        stripe->pointIndices.Append(p);
    }
    stripe->kind = kind;
    return stripe;
}

// The order of the stripes is the order round the loop, and the last one's wire receives the
// closing bit.
RkArrayOfStripes Loop(std::vector<RkgCountedPtr<RkStripe>> stripes) {
    RkArrayOfStripes loop;
    for (const RkgCountedPtr<RkStripe>& s : stripes) {
        loop.stripes.Append(s);
    }
    return loop;
}

// Each pair is given as (point, normal), the reverse of the record's order: {0, 5} comes out as
// entries 5, 0.
void AddStrip(RkSolidFaceTessData& face, const std::vector<PointNormalIndex>& pairs) {
    RkTriangleStripe strip;
    for (const PointNormalIndex& pair : pairs) {
        strip.Indices.Append(pair);
    }
    face.triangleStrips.Append(strip);
}

}  // namespace

TEST(FaceRecordsFromSolidFaces, TrianglesStripsAndLoopsBecomeTheRecord) {
    const struct {
        const char* what;
        // Added to the source's point and normal indices: with 30 and 12, point 3 with normal 0
        // becomes the entries 12, 33.
        std::uint32_t pointBase, normalBase;
        // New vertex number for each old one, applied to points only. Index 6 is vertex 2, the map
        // gives 1, so the entry becomes 3; normals keep their values.
        Entries map;
        Entries entries;
        Entries wires;
    } cases[] = {
        {"no offsets", 0, 0, {}, {0, 3, 1, 6, 2, 9, 5, 0, 6, 3, 7, 6, 8, 9}, {0, 3, 6, 9, 0}},
        {"offsets", 30, 12, {}, {12, 33, 13, 36, 14, 39, 17, 30, 18, 33, 19, 36, 20, 39}, {30, 33, 36, 39, 30}},
        // Old vertices 0, 1, 2, 3 renumbered 3, 0, 1, 2.
        {"a point map", 0, 0, {3, 0, 1, 2}, {0, 0, 1, 3, 2, 6, 5, 9, 6, 0, 7, 3, 8, 6}, {9, 0, 3, 6, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RkSolidFaceTessData source;
        TriangleIndices triangle;
        triangle.SetPoints(3, 6, 9);
        triangle.SetNormals(0, 1, 2);
        source.triangles.Append(triangle);
        AddStrip(source, {{0, 5}, {3, 6}, {6, 7}, {9, 8}});
        source.styleIndex = 4;
        source.behaviour = 3;
        source.identifiers[1] = 21;
        // Three stripes round one loop, the second not drawn; the first list
        // is empty, so the wires come from the second.
        source.loopStripes.Append(Loop({Stripe({0, 3}), Stripe({3, 6, 9}, 2), Stripe({9, 0})}));
        RkgArray<std::uint32_t> map;
        for (const std::uint32_t m : c.map) {
            map.Append(m);
        }
        Rk3DTessData target;
        // One wire index is already there, so the face's wires must start at 1.
        facetest::Fill(target.wireIndices, {1u});
        RkFaceTessData face;
        ASSERT_EQ(face.SetFromSolidFaceTessData(target, source, c.pointBase, c.normalBase, map), 0);
        EXPECT_EQ(face.usedEntities, 0x000Au);
        EXPECT_EQ(Values(face.lineAttributes), Styles{4});
        EXPECT_EQ(face.behaviour, 3u);
        EXPECT_EQ(face.carriedWords[1], 21u);
        // One triangle, then one strip of four vertices. The strip stays a strip, so the entries
        // number 6 + 8 = 14.
        EXPECT_EQ(Values(face.triangulatedSizes), (Entries{1, 1, 4}));
        EXPECT_EQ(Values(target.triangulatedIndices), c.entries);
        EXPECT_EQ(face.startWire, 1u);
        // One word per stripe: two points, three points not drawn, two points closing the loop.
        EXPECT_EQ(Values(face.wireSizes), (Styles{2, 3 | 0x4000, 2 | 0x8000}));
        Entries wires = Values(target.wireIndices);
        wires.erase(wires.begin());
        // Stripes join end to start: the shared points appear in both.
        Entries expected;
        const Entries& w = c.wires;
        expected = {w[0], w[1], w[1], w[2], w[3], w[3], w[4]};
        EXPECT_EQ(wires, expected);
        // The call changes its source: this list was empty before it and holds the loop
        // afterwards.
        EXPECT_EQ(source.loopStripesAlt.size, 1u) << "the first list took the second";
    }
}

TEST(FaceRecordsFromSolidFaces, OneStripOfFourAndALongStripe) {
    RkSolidFaceTessData source;
    AddStrip(source, {{0, 0}, {3, 3}, {6, 6}, {9, 9}});
    Entries points;
    // One point more than the 14 count bits of a wire word can hold, as 0x4000 itself is the
    // not-drawn bit.
    for (std::uint32_t k = 0; k < 0x4000; ++k) {
        points.push_back(3 * k);
    }
    source.loopStripesAlt.Append(Loop({Stripe(points)}));
    Rk3DTessData target;
    RkFaceTessData face;
    ASSERT_EQ(face.SetFromSolidFaceTessData(target, source, 0, 0, RkgArray<std::uint32_t>()), 0);
    EXPECT_EQ(face.usedEntities, 0x0008u);
    EXPECT_EQ(Values(face.triangulatedSizes), (Entries{1, 4}));
    EXPECT_EQ(target.triangulatedIndices.size, 8u);
    // 0x4000 points: a wire of 0x3FFF, then one from its last point; the
    // count sets no flag bit and only the last wire closes the loop.
    EXPECT_EQ(Values(face.wireSizes), (Styles{0x3FFF, 2 | 0x8000}));
    // One entry more than there are points, because the point where the wire is split is stored
    // twice.
    ASSERT_EQ(target.wireIndices.size, 0x4001u);
    // Entry 0x3FFE ends the first wire and 0x3FFF begins the second; both name the same point, so
    // the line has no gap.
    EXPECT_EQ(target.wireIndices.data[0x3FFE], 3u * 0x3FFE);
    EXPECT_EQ(target.wireIndices.data[0x3FFF], 3u * 0x3FFE);
    EXPECT_EQ(target.wireIndices.data[0x4000], 3u * 0x3FFF);
    // The count made from the source alone must include the repeated split point, or it would
    // disagree with what was appended.
    EXPECT_EQ(Rk3DTessData::CountWireIndices(source), 0x4001u);
}
