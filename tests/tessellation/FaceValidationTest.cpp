// Validation of face records against their tessellation's arrays after
// reading: what is rejected, what is repaired, and the tessellation's walk
// over wires and faces.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FaceRecordBuilder.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DTessDataColorAndTextureMap.h"
#include "visual/RkRgbColors.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterials.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"

namespace {

using facetest::AddFace;
using facetest::FaceRow;
using facetest::Fill;
using facetest::MakeFace;

template <class T>
std::vector<T> Values(const RkgArray<T>& array) {
    return std::vector<T>(array.data, array.data + array.size);
}

// The cases vary how many coordinates there are, not their values, so zeros serve.
std::vector<float> Floats(std::uint32_t n) { return std::vector<float>(n, 0.0f); }

struct ValidationCase {
    const char* name;
    FaceRow row;  // its entries are ignored: `indices` is the array checked
    std::vector<std::uint32_t> indices;
    // Thirty floats are ten points, so the whole indices are the multiples of 3 from 0 to 27.
    std::uint32_t pointFloats = 30;
    std::uint32_t normalFloats = 30;
    std::uint32_t textureFloats = 0;
    // When set, the indices hold no normal entries although the face's start still counts them.
    bool normalsOmitted = false;
    // Normal entries left out before this face; its reading position is its start less this
    // number.
    std::uint32_t missingIn = 0;
    // False means that the face cannot be kept. A repaired face, or one that only loses its
    // colours, is still usable.
    bool usable = true;
    std::vector<std::uint32_t> after = {};  // empty: unchanged
    // 0 means that the count comes back as it went in.
    std::uint32_t missingOut = 0;
    // Size in bytes, flag byte included; 0 when the colours were dropped or never there.
    std::uint32_t coloursAfter = 0;
};

// Three (normal, point) pairs. Point 9 needs floats 9, 10 and 11, hence at least 12 point floats.
const std::vector<std::uint32_t> kTriangle = {0, 3, 0, 6, 0, 9};

TEST(ValidateFaceTriangulation, RejectsRepairsAndCounts) {
    constexpr std::uint32_t single = FaceTessSingleNormal;
    const FaceRow triangle{.kinds = 0x0002, .sizes = {1}};
    const FaceRow textured{.kinds = 0x0200, .sizes = {1}, .textures = 1};
    // One flag byte and three RGB colours, 10 bytes; with the RGBA flag three vertices would need
    // 13.
    const std::vector<std::uint8_t> rgbTriangle(1 + 3 * 3, 0);
    // A bad normal or texture entry becomes 0, provided that 0 names a whole one; a bad point
    // rejects the face. In the first row with omitted normals, start 4 less the 2 missing puts the
    // first point at index 2, and this triangle's three absent normals raise the count to 5.
    const ValidationCase cases[] = {
        {.name = "a good triangle", .row = triangle, .indices = kTriangle},
        {.name = "point 9 with 9 point floats", .row = triangle, .indices = kTriangle, .pointFloats = 9,
         .usable = false},
        {.name = "point 9 with 10 point floats: no whole point", .row = triangle, .indices = kTriangle,
         .pointFloats = 10, .usable = false},
        {.name = "second point 7", .row = triangle, .indices = {0, 3, 0, 7, 0, 9}, .usable = false},
        {.name = "only five entries", .row = triangle, .indices = {0, 3, 0, 6, 0}, .usable = false},
        {.name = "normal 31 becomes 0", .row = triangle, .indices = {31, 3, 0, 6, 0, 9},
         .after = {0, 3, 0, 6, 0, 9}},
        {.name = "normal 27 with 29 normal floats: no whole normal", .row = triangle,
         .indices = {27, 3, 0, 6, 0, 9}, .normalFloats = 29, .after = {0, 3, 0, 6, 0, 9}},
        {.name = "no normals at all", .row = triangle, .indices = kTriangle, .normalFloats = 0, .usable = false},
        {.name = "two normal floats: a bad normal has no normal to become", .row = triangle,
         .indices = {3, 3, 0, 6, 0, 9}, .normalFloats = 2, .usable = false},
        {.name = "start 6 of 6, no kinds", .row = {.start = 6}, .indices = kTriangle},
        {.name = "start 6 of 6, one triangle", .row = {.kinds = 0x0002, .sizes = {1}, .start = 6},
         .indices = kTriangle, .usable = false},
        {.name = "start 7 of 6", .row = {.start = 7}, .indices = kTriangle, .usable = false},
        {.name = "normals omitted: positions shift by the missing count",
         .row = {.kinds = 0x0002, .sizes = {1}, .start = 4},
         .indices = {99, 99, 3, 6, 9},
         .normalsOmitted = true,
         .missingIn = 2,
         .missingOut = 5},
        {.name = "normals omitted, a point past the shortened array",
         .row = {.kinds = 0x0002, .sizes = {1}, .start = 4},
         .indices = {99, 99, 3, 6},
         .normalsOmitted = true,
         .missingIn = 2,
         .usable = false,
         .missingOut = 5},
        {.name = "texture entries odd or out of range become 0",
         .row = textured,
         .indices = {0, 3, 3, 0, 8, 6, 0, 4, 9},
         .textureFloats = 8,
         .after = {0, 0, 3, 0, 0, 6, 0, 4, 9}},
        {.name = "texture entry naming half a pair (7 floats)",
         .row = textured,
         .indices = {0, 6, 3, 0, 4, 6, 0, 2, 9},
         .textureFloats = 7,
         .after = {0, 0, 3, 0, 4, 6, 0, 2, 9}},
        {.name = "textured without texture coordinates", .row = textured, .indices = {0, 0, 3, 0, 0, 6, 0, 0, 9},
         .usable = false},
        {.name = "one texture float: no pair to repair to", .row = textured,
         .indices = {0, 2, 3, 0, 0, 6, 0, 0, 9}, .textureFloats = 1, .usable = false},
        {.name = "one-normal fan group promising two fans with one word",
         .row = {.kinds = 0x0040, .sizes = {2, 4 | single}},
         .indices = {0, 0, 3, 6, 9},
         .usable = false},
        {.name = "the same group with its words",
         .row = {.kinds = 0x0040, .sizes = {2, 4 | single, 3 | single}},
         .indices = {0, 0, 3, 6, 9, 0, 0, 3, 6}},
        {.name = "RGB colours one byte short are dropped",
         .row = {.kinds = 0x0002, .sizes = {1}, .colours = std::vector<std::uint8_t>(rgbTriangle.size() - 1, 0)},
         .indices = kTriangle},
        {.name = "RGB colours of the right size stay",
         .row = {.kinds = 0x0002, .sizes = {1}, .colours = rgbTriangle},
         .indices = kTriangle,
         .coloursAfter = 10},
        {.name = "RGBA flag with RGB-sized colours",
         .row = {.kinds = 0x0002, .sizes = {1}, .colours = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
         .indices = kTriangle},
        {.name = "one colour byte is no colour and stays",
         .row = {.kinds = 0x0002, .sizes = {1}, .colours = {1}},
         .indices = kTriangle,
         .coloursAfter = 1},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rk3DTessData tess;
        Fill(tess.Coordinates(), Floats(c.pointFloats));
        Fill(tess.normals, Floats(c.normalFloats));
        Fill(tess.textureCoordinates, Floats(c.textureFloats));
        RkFaceTessData face = MakeFace(c.row);
        RkgArray<std::uint32_t> indices;
        // The entries checked are passed on their own and repaired in place; the tessellation
        // supplies the coordinate counts.
        Fill(indices, c.indices);
        std::uint32_t missing = c.missingIn;
        EXPECT_EQ(ValidateFaceTriangulation(face, tess, indices, c.normalsOmitted, missing), c.usable);
        EXPECT_EQ(missing, c.missingOut == 0 ? c.missingIn : c.missingOut);
        // Compared for rejected rows too: where a row names no repair, the entries must be
        // untouched.
        EXPECT_EQ(Values(indices), c.after.empty() ? c.indices : c.after);
        // Colours and sizes are compared for usable faces only. Losing the colours must not cost
        // the face its triangles.
        if (c.usable) {
            EXPECT_EQ(face.vertexColors.size, c.coloursAfter);
            EXPECT_EQ(Values(face.triangulatedSizes), c.row.sizes) << "geometry kept";
        }
    }
}

// A texture index is as many coordinates as its texture's dimension: the
// entries must name whole indices of that size, and the coordinate count
// must be a whole number of them. One textured triangle, its vertices'
// entries (normal, texture, point).
TEST(ValidateFaceTriangulation, ATextureIndexIsAsManyCoordinatesAsItsTexturesDimension) {
    const FaceRow textured{.kinds = 0x0200, .sizes = {1}, .textures = 1};
    struct Row {
        const char* name;
        // 0 is the default and is treated as 2.
        std::uint32_t dimension;
        std::uint32_t textureFloats;
        std::vector<std::uint32_t> textures;  // the three texture entries
        // Apart from the problem text: a face with a repaired entry or an uneven coordinate count
        // is reported and still usable.
        bool usable;
        std::vector<std::uint32_t> after;     // the texture entries after
        const char* problem;
    };
    // An index i is whole when i is a multiple of the dimension and i + dimension does not pass
    // the count. With dimension 3 and 9 coordinates, 6 passes, 4 lies between two and 9 is past
    // the end. With only 2 coordinates even 0 fails, so no repair is possible.
    const Row rows[] = {
        {"three 3D indices", 3, 9, {0, 3, 6}, true, {0, 3, 6}, ""},
        {"three 1D indices", 1, 3, {0, 1, 2}, true, {0, 1, 2}, ""},
        {"2D indices by default", 0, 6, {0, 2, 4}, true, {0, 2, 4}, ""},
        {"3D: 8 coordinates", 3, 8, {0, 3, 3}, true, {0, 3, 3},
         "8 texture coordinates, not a multiple of its texture's dimension 3"},
        {"2D: 7 coordinates", 2, 7, {0, 2, 4}, true, {0, 2, 4},
         "7 texture coordinates, not a multiple of its texture's dimension 2"},
        {"3D: an index between two", 3, 9, {0, 4, 6}, true, {0, 0, 6},
         "triangulated index 4 (texture) is 4, which names no whole texture of the 9 coordinates"},
        {"3D: the last index past the coordinates", 3, 9, {0, 3, 9}, true, {0, 3, 0},
         "triangulated index 7 (texture) is 9, which names no whole texture of the 9 coordinates"},
        {"1D: an index past the coordinates", 1, 3, {0, 3, 1}, true, {0, 0, 1},
         "triangulated index 4 (texture) is 3, which names no whole texture of the 3 coordinates"},
        {"3D: two coordinates hold no index to repair to", 3, 2, {0, 0, 0}, false, {0, 0, 0},
         "2 texture coordinates, not a multiple of its texture's dimension 3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rk3DTessData tess;
        Fill(tess.Coordinates(), Floats(30));
        Fill(tess.normals, Floats(30));
        Fill(tess.textureCoordinates, Floats(row.textureFloats));
        RkFaceTessData face = MakeFace(textured);
        RkgArray<std::uint32_t> indices;
        // Each vertex is (normal, texture, point), which puts the texture entries at 1, 4 and 7,
        // the numbers in the messages above.
        Fill(indices, {0, row.textures[0], 3, 0, row.textures[1], 6, 0, row.textures[2], 9});
        std::uint32_t missing = 0;
        std::string problem;
        EXPECT_EQ(ValidateFaceTriangulation(face, tess, indices, false, missing, &problem, row.dimension), row.usable);
        EXPECT_EQ(problem, row.problem);
        EXPECT_EQ((std::vector<std::uint32_t>{indices[1], indices[4], indices[7]}), row.after);
    }
}

TEST(ValidateFaceTriangulation, ARejectedFaceKeepsItsRepairsAndCountsUpToTheRejection) {
    Rk3DTessData tess;
    Fill(tess.Coordinates(), Floats(30));
    Fill(tess.normals, Floats(30));
    // Two triangles: the first has a bad normal (repaired), the second a bad
    // point (rejected).
    RkFaceTessData face = MakeFace({.kinds = 0x0002, .sizes = {2}});
    RkgArray<std::uint32_t> indices;
    // Entry 0 is a normal past the 30 floats, entry 9 a point past them. The repair comes first in
    // the walk, the rejection in the second triangle.
    Fill(indices, {31, 3, 0, 6, 0, 9, 0, 3, 0, 30, 0, 9});
    std::uint32_t missing = 0;
    EXPECT_FALSE(face.ValidateIndices(tess, indices, false, missing));
    // A rejection does not undo repairs already made, so a caller must not take the array as
    // unchanged after false.
    EXPECT_EQ(indices[0], 0u);
    // With normals omitted, the count stops at the rejection: 3 + 2.
    RkgArray<std::uint32_t> shortened;
    // The same two triangles without their normals: points 3, 6, 9 and then 3, 30, 9.
    Fill(shortened, {3, 6, 9, 3, 30, 9});
    // The counter is both input and output. A value left in it would move the place where the face
    // is read.
    missing = 0;
    EXPECT_FALSE(ValidateFaceTriangulation(face, tess, shortened, true, missing));
    EXPECT_EQ(missing, 5u);
}

TEST(ValidateFaceTriangulation, AFanOfTwoBetweenFansOfFourIsExaminedInPlace) {
    Rk3DTessData tess;
    Fill(tess.Coordinates(), Floats(30));
    Fill(tess.normals, Floats(30));
    // Ten vertices in all: the first fan takes entries 0 to 7, the fan of 2 takes 8 to 11 and the
    // third takes 12 to 19.
    RkFaceTessData face = MakeFace({.kinds = 0x0004, .sizes = {3, 4, 2, 4}});
    // Every normal entry out of range: exactly the normal positions are
    // repaired, so the walk reads the third fan from entry 12 on.
    std::vector<std::uint32_t> entries;
    std::vector<std::uint32_t> repaired;
    for (std::uint32_t vertex = 0; vertex < 10; ++vertex) {
        entries.insert(entries.end(), {33, 3 * vertex % 30});
        repaired.insert(repaired.end(), {0, 3 * vertex % 30});
    }
    RkgArray<std::uint32_t> indices;
    Fill(indices, entries);
    std::uint32_t missing = 0;
    // The fan of 2 yields no triangle, but its entries take up room and are repaired like the
    // others; skipping them without advancing would shift the third fan.
    EXPECT_TRUE(ValidateFaceTriangulation(face, tess, indices, false, missing));
    EXPECT_EQ(Values(indices), repaired);
    // A bad point at entry 13 (the third fan's first point) rejects it.
    indices[13] = 31;
    // The array was repaired by the call before, so the bad point is the only thing left to
    // reject.
    EXPECT_FALSE(ValidateFaceTriangulation(face, tess, indices, false, missing));
}

// A run of whole normal-point pairs passes in one sweep; any other goes
// entry by entry. One entry at a time takes a value at the edges of "a whole
// value below the count" (the last whole one, one or two floats past it, a
// value that is no multiple of 3, multiples of 3 near 2^32 whose sum with 2
// wraps in 32 bits) in each slot of a run of four triangles: a bad normal
// is repaired to 0 and a bad point rejects the face, whatever the sweep
// made of the run.
TEST(ValidateFaceTriangulation, EveryEntryOfARunIsHeldToAWholeValueBelowTheCount) {
    // One whole vector, ten of them, and ten with one or two floats left over that belong to no
    // vector.
    const std::uint32_t floatCounts[] = {3, 30, 31, 32};
    for (const std::uint32_t floats : floatCounts) {
        // Start of the last whole vector: 32 - 2 - 3 = 27, and 0 for a count of 3.
        const std::uint64_t last = floats - floats % 3 - 3;
        // Kept in 64 bits, so that the expectation worked out from them cannot wrap itself.
        const std::uint64_t values[] = {last,       last + 1,    last + 2,    last + 3,   last + 6,  1,
                                        2,          4,           0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFDu,
                                        0xFFFFFFFCu, 0x80000001u, 0x55555555u, 0x55555556u, 0xAAAAAAABu};
        for (const std::uint64_t value : values) {
            // In 32 bits 0xFFFFFFFF + 2 would be 1 and seem to lie below the count; in 64 bits it
            // stays far above it, and the value is rightly not whole.
            const bool whole = value % 3 == 0 && value + 2 < floats;
            // Four triangles of three (normal, point) pairs are 24 entries: normals in the even
            // slots, points in the odd ones.
            for (std::uint32_t slot = 0; slot < 24; ++slot) {
                const bool isNormal = slot % 2 == 0;
                SCOPED_TRACE(std::to_string(floats) + " floats, value " + std::to_string(value) + " at entry " +
                             std::to_string(slot));
                // Made anew for each slot, because a validation may have repaired or changed the
                // last face.
                Rk3DTessData tess;
                Fill(tess.Coordinates(), Floats(floats));
                // Normals get the same count as points, so one whole test serves both kinds of
                // slot.
                Fill(tess.normals, Floats(floats));
                RkFaceTessData face = MakeFace({.kinds = 0x0002, .sizes = {4}});
                // Zero is whole for each of the float counts, so the value placed next is the only
                // possible fault.
                std::vector<std::uint32_t> entries(24, 0);
                entries[slot] = static_cast<std::uint32_t>(value);
                RkgArray<std::uint32_t> indices;
                Fill(indices, entries);
                std::uint32_t missing = 0;
                const bool usable = ValidateFaceTriangulation(face, tess, indices, false, missing);
                // A bad normal is repaired and the face stays usable; only a bad point gives
                // false.
                EXPECT_EQ(usable, whole || isNormal);
                if (isNormal) {
                    EXPECT_EQ(indices[slot], whole ? value : 0u);
                }
            }
        }
    }
}

// Three faces over one tessellation of 10 points and normals, each one
// triangle with its own wire.
struct ThreeFaces {
    Rk3DTessData tess;

    // The faces take 6, 4 and 6 entries, so they start at 0, 6 and 10 of 16. Each wire has two
    // indices, so the wires start at 0, 2 and 4 of 6. Changing one face's layout means changing
    // the starts behind it.
    ThreeFaces() {
        facetest::AddPointsAndNormals(tess, 10);
        AddFace(tess, {.kinds = 0x0002, .sizes = {1}, .entries = {0, 0, 3, 3, 6, 6}, .wires = {2 | 0x8000}});
        AddFace(tess, {.kinds = 0x0020, .sizes = {1}, .entries = {0, 9, 12, 15}, .start = 6, .wires = {2},
                       .startWire = 2});
        AddFace(tess, {.kinds = 0x0002, .sizes = {1}, .entries = {0, 18, 0, 21, 0, 24}, .start = 10,
                       .wires = {2 | 0x8000}, .startWire = 4});
        Fill(tess.wireIndices, {0u, 3u, 9u, 12u, 18u, 21u});
        // The middle face also gets a style and one colour byte, so that emptying it has something
        // to remove. One byte alone is not taken for colours and is no fault.
        tess.faceRecords[1].lineAttributes.Append(3);
        tess.faceRecords[1].vertexColors.Append(0);
    }
};

TEST(Rk3DTessDataValidateIndices, ABadWireIndexDropsEveryWireAndNoTriangle) {
    // Just past the last point, between two points, and the largest value, which would wrap if 2
    // were added in 32 bits.
    for (const std::uint32_t bad : {30u, 7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(bad);
        ThreeFaces faces;
        // This is the second face's index, yet the other faces lose their wires too, as the wire
        // array is shared.
        faces.tess.wireIndices[3] = bad;
        RkgArray<std::uint32_t> indices = faces.tess.triangulatedIndices;
        std::string problem;
        EXPECT_FALSE(faces.tess.ValidateIndices(indices, false, &problem));
        EXPECT_EQ(problem,
                  "wire index 3 is " + std::to_string(bad) + ", which names no whole point of the 30 coordinates");
        // Dropped means released, not only emptied: the pointer is null as well.
        EXPECT_EQ(faces.tess.wireIndices.size, 0u);
        EXPECT_EQ(faces.tess.wireIndices.data, nullptr);
        for (std::int32_t f = 0; f < 3; ++f) {
            EXPECT_EQ(faces.tess.faceRecords[f].wireSizes.size, 0u);
            EXPECT_EQ(faces.tess.faceRecords[f].startWire, 0u);
            // The size words stay, so the triangles do not depend on the wires being good.
            EXPECT_EQ(faces.tess.faceRecords[f].triangulatedSizes.size, 1u);
        }
        EXPECT_EQ(faces.tess.GetNumberOfTriangles(), 3u);
    }
}

TEST(Rk3DTessDataValidateIndices, AFaceWhoseWiresRunPastTheArrayLosesThem) {
    ThreeFaces faces;
    // Three indices from start 4 end at 7, one past the array; the closing bit does not count
    // towards the length.
    faces.tess.faceRecords[2].wireSizes[0] = 3 | 0x8000;
    RkgArray<std::uint32_t> indices = faces.tess.triangulatedIndices;
    std::string problem;
    EXPECT_FALSE(faces.tess.ValidateIndices(indices, false, &problem));
    EXPECT_EQ(problem, "face 2: its wires end at 7, past the 6 wire indices");
    // Here the shared array itself is good, so it stays and only the face that overruns it loses
    // its wires.
    EXPECT_EQ(faces.tess.wireIndices.size, 6u);
    EXPECT_EQ(faces.tess.faceRecords[1].wireSizes.size, 1u);
    EXPECT_EQ(faces.tess.faceRecords[1].startWire, 2u);
    EXPECT_EQ(faces.tess.faceRecords[2].wireSizes.size, 0u);
    EXPECT_EQ(faces.tess.faceRecords[2].startWire, 0u);
    EXPECT_EQ(faces.tess.faceRecords[2].GetNumberOfTriangles(), 1u);
}

TEST(Rk3DTessDataValidateIndices, ABadFaceIsEmptiedAndItsNeighboursStay) {
    ThreeFaces faces;
    // A plain one-normal triangle has no texture entries whatever this count says; it is set to
    // show that emptying the face resets it.
    faces.tess.faceRecords[1].textureIndexCount = 2;
    faces.tess.faceRecords[1].usedEntities = 0x0020;
    RkgArray<std::uint32_t> indices = faces.tess.triangulatedIndices;
    indices[8] = 30;  // the middle face's second point, past the coordinates
    std::string problem;
    EXPECT_FALSE(faces.tess.ValidateIndices(indices, false, &problem));
    EXPECT_EQ(problem,
              "face 1: triangulated index 8 (point) is 30, which names no whole point of the 30 coordinates");
    const RkFaceTessData& bad = faces.tess.faceRecords[1];
    // The sizes are unsigned, so a sum of 0 means that the four arrays are empty.
    EXPECT_EQ(bad.lineAttributes.size + bad.wireSizes.size + bad.triangulatedSizes.size + bad.vertexColors.size, 0u);
    EXPECT_EQ(bad.startWire + bad.startTriangulated + bad.usedEntities + bad.textureIndexCount, 0u);
    // Back to the value that a newly made record has, which is 1 and not 0.
    EXPECT_EQ(bad.behaviour, 1u);
    for (const std::int32_t f : {0, 2}) {
        const RkFaceTessData& kept = faces.tess.faceRecords[f];
        EXPECT_EQ(kept.usedEntities, 0x0002u);
        // The neighbours keep their starts: the emptied face's entries are not cut out of the
        // array.
        EXPECT_EQ(kept.startTriangulated, f == 0 ? 0u : 10u);
        EXPECT_EQ(kept.wireSizes.size, 1u);
        EXPECT_EQ(kept.startWire, f == 0 ? 0u : 4u);
    }
    EXPECT_EQ(faces.tess.GetNumberOfTriangles(), 2u);
    EXPECT_EQ(faces.tess.wireIndices.size, 6u);
}

TEST(Rk3DTessDataValidateIndices, WithNormalsAbsentTheSharedCounterPlacesTheSecondFace) {
    ThreeFaces faces;
    // The entries as read without normals: 3 + 3 + 3 point entries. A
    // second face read at its full-layout start (6) would take entry 6, a
    // point of the third face, and the third face would run past the end.
    RkgArray<std::uint32_t> indices;
    // The first face leaves out three normals, so the second is read at 6 - 3 = 3. It leaves out
    // one more, so the third is read at 10 - 4 = 6.
    Fill(indices, {0u, 3u, 6u, 9u, 12u, 15u, 18u, 21u, 24u});
    EXPECT_TRUE(faces.tess.ValidateIndices(indices, true));
    EXPECT_EQ(faces.tess.GetNumberOfTriangles(), 3u);
    // A point of the second face out of range empties exactly that face.
    ThreeFaces again;
    // The second face's points are entries 3, 4 and 5; this is its middle one.
    indices[4] = 31;
    std::string problem;
    EXPECT_FALSE(again.tess.ValidateIndices(indices, true, &problem));
    EXPECT_EQ(problem,
              "face 1: triangulated index 4 (point) is 31, which names no whole point of the 30 coordinates");
    EXPECT_EQ(again.tess.faceRecords[0].usedEntities, 0x0002u);
    EXPECT_EQ(again.tess.faceRecords[1].usedEntities, 0u);
    // The third face is still read at the right place: the rejected face's one normal had been
    // counted before its bad point was met.
    EXPECT_EQ(again.tess.faceRecords[2].usedEntities, 0x0002u);
}

TEST(Rk3DTessDataValidateIndices, EveryFaultIsNamedAndAWholeMeshPasses) {
    // One fault planted per row in the three faces; the rest stays whole.
    struct Row {
        const char* name;
        // Receives the tessellation and the separate index array, so a fault can be planted in
        // either.
        std::function<void(Rk3DTessData&, RkgArray<std::uint32_t>&)> plant;
        const char* problem;
    };
    // Cutting the indices to 14 hits the last face, which starts at 10 and needs six: its fifth
    // entry, number 4 counted from 0, would be at 14. A start past the end is no fault for a face
    // without kinds, since it reads nothing.
    const Row rows[] = {
        {"whole", [](Rk3DTessData&, RkgArray<std::uint32_t>&) {}, ""},
        {"point coordinates", [](Rk3DTessData& t, RkgArray<std::uint32_t>&) { t.Coordinates().Append(1.0f); },
         "31 point coordinates, not a multiple of 3"},
        {"normal coordinates", [](Rk3DTessData& t, RkgArray<std::uint32_t>&) { t.normals.size = 29; },
         "29 normal coordinates, not a multiple of 3"},
        {"normal entry", [](Rk3DTessData&, RkgArray<std::uint32_t>& i) { i[0] = 40; },
         "face 0: triangulated index 0 (normal) is 40, which names no whole normal of the 30 coordinates"},
        {"start past the entries", [](Rk3DTessData& t, RkgArray<std::uint32_t>&) {
             t.faceRecords[2].startTriangulated = 17; },
         "face 2: its start 17 is past the 16 triangulated indices"},
        {"start of a face without entries past the entries", [](Rk3DTessData& t, RkgArray<std::uint32_t>&) {
             t.faceRecords[2].usedEntities = 0;
             t.faceRecords[2].startTriangulated = 17; },
         ""},
        {"entries past the array", [](Rk3DTessData&, RkgArray<std::uint32_t>& i) { i.size = 14; },
         "face 2: its normal entry 4 is past the 14 triangulated indices"},
        {"colours", [](Rk3DTessData& t, RkgArray<std::uint32_t>&) {
             t.faceRecords[0].vertexColors.Append(0);
             t.faceRecords[0].vertexColors.Append(0); },
         "face 0: 0 vertex colours for 3 vertices"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ThreeFaces faces;
        // Copied before the fault is planted, so the entries checked change only through the plant
        // function's second argument.
        RkgArray<std::uint32_t> indices = faces.tess.triangulatedIndices;
        row.plant(faces.tess, indices);
        // Old text must be gone after the call: a whole mesh has to leave the string empty.
        std::string problem = "stale";
        // A named problem goes with false, even where the fault was repaired, as with the normal
        // entry, or cost only the colours.
        EXPECT_EQ(faces.tess.ValidateIndices(indices, false, &problem), *row.problem == 0);
        EXPECT_EQ(problem, row.problem);
    }
}

// The helper below calls RequireSession, so its tests need a session while they run.
class TexturedMeshValidationTest : public palvex::test::SessionTest {};

// A session line style whose material applies a texture of `dimension` over
// a 2 x 2 grey picture; 0xFFFF when a step fails.
std::uint16_t TextureStyleOfDimension(std::uint8_t dimension) {
    const RkRgbColor white(1.0, 1.0, 1.0);
    RkStepSession& session = palvex::detail::RequireSession();
    // Stored first, because the texture application refers to this material by its index.
    const std::uint32_t generic = session.Materials().StoreMaterial(
        RkgCountedPtr<RkMaterial>(new RkMaterialGeneric(white, white, white, white, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f)),
        false, nullptr);
    // One grey byte per pixel, four for 2 x 2.
    RkgArray<std::uint8_t> grey;
    for (int i = 0; i < 4; ++i) {
        grey.Append(128);
    }
    const RkgArray<double> noIntensities;
    const RkgArray<std::uint8_t> noComponents;
    RkTextureApplication* application = nullptr;
    // Both the status and the pointer are checked: a status of 0 with no object would put an empty
    // material into the session.
    if (RkTextureApplication::Create(generic, 6, grey, 2, 2, dimension, 1, 0, nullptr, 1, noIntensities,
                                     noComponents, 1, 0.0, 0.0, 0.0, 0.0, 0, 0, 0, 0, 0, 0, 0.0, 1, 1, nullptr,
                                     application) != 0 ||
        application == nullptr) {
        return 0xFFFF;
    }
    // The counted pointer takes over the raw pointer that Create handed out, so nothing here
    // deletes it.
    const std::uint32_t material =
        session.Materials().StoreMaterial(RkgCountedPtr<RkMaterial>(application), false, nullptr);
    // The style names the material by its index, so it can be made only after the material is
    // stored.
    const RkCategory1LineStyle style(material, true, RkLinePattern::Solid(), 0.1f, 255, false);
    return session.LineStyles().FindOrAdd(style, nullptr);
}

// The face's style decides the dimension: the same coordinates are whole
// for one texture and a fault for another.
TEST_F(TexturedMeshValidationTest, TheDimensionOfTheFacesTextureDecidesWhatAWholeCountIs) {
    const std::uint16_t cubic = TextureStyleOfDimension(3);
    const std::uint16_t flat = TextureStyleOfDimension(2);
    // The helper's failure value. The rows below also use 0xFFFF as a style without a texture, so
    // a failed helper would turn them into other cases unnoticed.
    ASSERT_NE(cubic, 0xFFFF);
    ASSERT_NE(flat, 0xFFFF);
    // Shows that the dimension can be found from the style index alone, which is how the face's
    // validation must come by it.
    EXPECT_EQ(TextureLineStyleDimension(cubic), 3u);
    EXPECT_EQ(TextureLineStyleDimension(flat), 2u);
    struct Row {
        const char* name;
        // A face may carry several styles: {0xFFFF, cubic} still gives dimension 3, so the texture
        // is found behind a style that has none.
        std::vector<std::uint16_t> styles;
        std::uint32_t textureFloats;
        std::vector<std::uint32_t> textures;
        const char* problem;
    };
    // Nine coordinates are three whole 3D indices but four and a half 2D ones, so the same count
    // passes with one style and is named with the other. With no style the dimension is 2 and
    // eight coordinates are whole.
    const Row rows[] = {
        {"3D texture, 9 coordinates", {cubic}, 9, {0, 3, 6}, ""},
        {"3D texture after a plain style, 9 coordinates", {0xFFFF, cubic}, 9, {0, 3, 6}, ""},
        {"3D texture, 8 coordinates", {cubic}, 8, {0, 3, 3},
         "face 0: 8 texture coordinates, not a multiple of its texture's dimension 3"},
        {"3D texture, an index between two", {cubic}, 9, {0, 2, 6},
         "face 0: triangulated index 4 (texture) is 2, which names no whole texture of the 9 coordinates"},
        {"2D texture, 9 coordinates", {flat}, 9, {0, 2, 4},
         "face 0: 9 texture coordinates, not a multiple of its texture's dimension 2"},
        {"no texture style: 2D, 8 coordinates", {}, 8, {0, 2, 6}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rk3DTessData tess;
        // Four points are enough: the triangle uses 0, 3 and 6, which leaves the texture entries
        // and their count as the only possible faults.
        facetest::AddPointsAndNormals(tess, 4);
        AddFace(tess, {.kinds = 0x0200,
                       .sizes = {1},
                       .entries = {0, row.textures[0], 0, 0, row.textures[1], 3, 0, row.textures[2], 6},
                       .textures = 1});
        Fill(tess.faceRecords[0].lineAttributes, row.styles);
        Fill(tess.textureCoordinates, Floats(row.textureFloats));
        RkgArray<std::uint32_t> indices = tess.triangulatedIndices;
        std::string problem;
        // The dimension is not passed in here, unlike in the direct calls above; the tessellation
        // has to take it from the face's line attributes.
        EXPECT_EQ(tess.ValidateIndices(indices, false, &problem), *row.problem == 0);
        EXPECT_EQ(problem, row.problem);
    }
}

}  // namespace
