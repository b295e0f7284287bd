// One stored face or entity copied into a new container or poly B-rep model,
// and the curves and planar triangle items made from a stored face. Sources
// are built from rows: point k of the source is (k, 2k + 1, 3k + 2) so that
// every copied point tells where it came from, normal k is (0, 0, k + 1),
// texture coordinate k is (k, -k).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "geometry/RkPolyBrepModel.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

// Set in a size word to say that the entity has one normal for all its vertices. The lower bits
// hold the vertex count, so 5 | kBit30 is five vertices and six entries.
constexpr std::uint32_t kBit30 = 0x40000000u;
// Set in a wire's 16-bit size to mark the last wire of a loop. The point count is in the bits
// below it.
constexpr std::uint16_t kClosing = 0x8000;

using U32s = std::vector<std::uint32_t>;
using Floats = std::vector<float>;
using Items = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// Replaces the content of the array instead of adding to it, so a second Fill leaves nothing of
// the first behind.
template <class T>
void Fill(RkgArray<T>& array, const std::vector<T>& values) {
    array = RkgArray<T>();
    for (const T& value : values) {
        array.Append(value);
    }
}

template <class T>
std::vector<T> Values(const RkgArray<T>& array) {
    return std::vector<T>(array.data, array.data + array.size);
}

// x is k itself, so a copied point gives its number back directly. Index arrays name the point by
// 3k, the offset of its x.
Point3 SourcePoint(std::uint32_t k) { return Point3(k, 2.0 * k + 1, 3.0 * k + 2); }

// The rows below are written without field names, so the order of these fields is part of every
// test case. There is no start offset: Source works it out from what is already in the arrays.
struct FaceRow {
    std::uint16_t kinds = 0;
    // Grouped by kind, from the lowest bit of kinds to the highest. Triangles need one word, their
    // number; strips and fans have their number followed by one length each, so {1, 1, 5} with
    // kinds 0x0002 | 0x0004 is one triangle and one fan of 5.
    U32s sizes;
    // A vertex is its normal, then `textures` texture indices, then its point. One-normal entities
    // have the normal once, in front. All are offsets into the arrays: 3 per normal or point, 2
    // per texture coordinate.
    U32s entries;
    std::uint16_t textures = 0;
    std::vector<std::uint16_t> wires = {};
    U32s wireEntries = {};
};

// A calculated source of `points` points, 8 normals and 8 texture
// coordinates, with one record per row; each row's entries follow the
// previous ones, after `gap` unrelated entries.
struct Source {
    RkgCountedPtr<RkStoredSCalcTessData> tess;

    explicit Source(const std::vector<FaceRow>& rows, std::uint32_t points = 20, std::uint32_t gap = 3)
        : tess(new RkStoredSCalcTessData) {
        for (std::uint32_t k = 0; k < points; ++k) {
            const Point3 p = SourcePoint(k);
            tess->coordinates.Append(static_cast<float>(p.x));
            tess->coordinates.Append(static_cast<float>(p.y));
            tess->coordinates.Append(static_cast<float>(p.z));
        }
        // Eight of each make 24 normal values and 16 texture values, so 24 and 16 are the first
        // offsets out of range.
        for (std::uint32_t k = 0; k < 8; ++k) {
            tess->normals.Append(0.0f);
            tess->normals.Append(0.0f);
            tess->normals.Append(static_cast<float>(k + 1));
            tess->textureCoordinates.Append(static_cast<float>(k));
            tess->textureCoordinates.Append(-static_cast<float>(k));
        }
        for (const FaceRow& row : rows) {
            for (std::uint32_t g = 0; g < gap; ++g) {
                // Both fillers are far larger than any offset in these sources, even the one of
                // 4000 points. A reader that ignored the face's start offset would meet an index
                // out of range instead of a believable one.
                tess->triangulatedIndices.Append(0xDEADu);
                tess->wireIndices.Append(0xBEEFu);
            }
            RkAnySolidFaceTessData face;
            face.usedEntities = row.kinds;
            Fill(face.triangulatedSizes, row.sizes);
            face.textureIndexCount = row.textures;
            // Must be taken after the gap and before the row's entries. The first face of a
            // default source therefore starts at 3, which lets the tests see that a copy starts
            // again at 0.
            face.startTriangulated = tess->triangulatedIndices.size;
            for (const std::uint32_t e : row.entries) {
                tess->triangulatedIndices.Append(e);
            }
            face.startWire = tess->wireIndices.size;
            Fill(face.wireSizes, row.wires);
            // One edge number per wire, 100 and up. A face copy needs them: with wires but no
            // numbers it fails.
            for (std::size_t j = 0; j < row.wires.size(); ++j) {
                face.wireEdgeNumbers.Append(static_cast<std::uint32_t>(100 + j));
            }
            for (const std::uint32_t e : row.wireEntries) {
                tess->wireIndices.Append(e);
            }
            // These fields are the same for every face and get recognisable values. The face copy
            // tests expect the line attributes and the sphere to be carried over, and the colours,
            // carried words and extra wires to be left out.
            Fill(face.lineAttributes, {std::uint16_t{7}, std::uint16_t{9}});
            Fill(face.vertexColors, {std::uint8_t{0}, std::uint8_t{1}});
            face.behaviour = 5;
            face.carriedWords[0] = 11;
            face.startExtraWire = 2;
            Fill(face.extraWireSizes, {std::uint16_t{2}});
            face.boundingSphere.center = Point3(1, 2, 3);
            face.boundingSphere.radius = 4;
            tess->faces.Append(face);
        }
        (void)tess->SetFlags(0x0133);
    }

    // The reference points into the array of faces, so adding a face to the source can leave it
    // dangling.
    const RkAnySolidFaceTessData& Face(std::uint32_t i = 0) const { return tess->faces.data[i]; }
};

// The points of a container, as source point numbers (-1 for a point no
// source point has).
std::vector<int> SourceNumbers(const RkStoredSTessData& t) {
    std::vector<int> numbers;
    for (std::uint32_t i = 0; i + 2 < t.coordinates.size; i += 3) {
        // x gives the candidate number, then y and z must agree with it: (5, 11, 17) is point 5,
        // while (5, 11, 18) gives -1. This catches a copy that mixes coordinates of different
        // points.
        const int k = static_cast<int>(t.coordinates.data[i]);
        const Point3 p = SourcePoint(static_cast<std::uint32_t>(k));
        const bool same = t.coordinates.data[i + 1] == static_cast<float>(p.y) &&
                          t.coordinates.data[i + 2] == static_cast<float>(p.z);
        numbers.push_back(same ? k : -1);
    }
    return numbers;
}

// Normals as their z - 1 (the source normal number).
std::vector<int> NormalNumbers(const RkStoredSTessData& t) {
    std::vector<int> numbers;
    for (std::uint32_t i = 0; i + 2 < t.normals.size; i += 3) {
        numbers.push_back(static_cast<int>(t.normals.data[i + 2]) - 1);
    }
    return numbers;
}

// ---------------------------------------------------------------------------
// Face copies

TEST(StoredFaceExtraction, FaceCopiesCarryOnlyTheElementsTheyUse) {
    // New offsets are given in order of first use, separately for normals, textures and points. In
    // the T = 2 case the first vertex 0, 6, 8, 30 becomes 0, 0, 2, 0. The second uses texture 8
    // again, which stays 2, and the new 14, which becomes 4. Wires are mapped after the entities,
    // so a point that only a wire uses comes last: in the open wire case point 1 is the fourth, at
    // offset 9.
    const struct Case {
        const char* label;
        FaceRow row;
        U32s indices;
        std::vector<int> points;   // source point numbers, in copy order
        std::vector<int> normals;  // source normal numbers, in copy order
        Floats textures;
        U32s wires;
    } cases[] = {
        {"triangle (0,30) (0,33) (3,36)",
         {0x0002, {1}, {0, 30, 0, 33, 3, 36}},
         {0, 0, 0, 3, 3, 6},
         {10, 11, 12},
         {0, 1},
         {},
         {}},
        {"two triangles sharing point 11",
         {0x0002, {2}, {0, 30, 0, 33, 0, 36, 3, 33, 3, 39, 3, 42}},
         {0, 0, 0, 3, 0, 6, 3, 3, 3, 9, 3, 12},
         {10, 11, 12, 13, 14},
         {0, 1},
         {},
         {}},
        {"closed wire over the triangle's vertices adds no point",
         {0x0002, {1}, {0, 30, 0, 33, 3, 36}, 0, {static_cast<std::uint16_t>(4 | kClosing)}, {36, 30, 33, 36}},
         {0, 0, 0, 3, 3, 6},
         {10, 11, 12},
         {0, 1},
         {},
         {6, 0, 3, 6}},
        {"open wire through a point of no entity",
         {0x0002, {1}, {0, 30, 0, 33, 3, 36}, 0, {2, static_cast<std::uint16_t>(2 | kClosing)}, {3, 30, 30, 33}},
         {0, 0, 0, 3, 3, 6},
         {10, 11, 12, 1},
         {0, 1},
         {},
         {9, 0, 0, 3}},
        {"one-normal fan of 5, its size word kept with bit 30",
         {0x0040, {1, 5 | kBit30}, {6, 15, 3, 9, 12, 0}},
         {0, 0, 3, 6, 9, 12},
         {5, 1, 3, 4, 0},
         {2},
         {},
         {}},
        {"textured triangle, T = 2: both texture indices remapped",
         {0x0200, {1}, {0, 6, 8, 30, 3, 8, 14, 33, 0, 2, 6, 36}, 2},
         {0, 0, 2, 0, 3, 2, 4, 3, 0, 6, 0, 6},
         {10, 11, 12},
         {0, 1},
         {3, -3, 4, -4, 7, -7, 1, -1},
         {}},
        {"two one-normal textured triangles, T = 1: 7 entries each",
         {0x2000, {2}, {3, 2, 0, 4, 3, 6, 6, 9, 4, 6, 0, 12, 14, 9}, 1},
         {0, 0, 0, 2, 3, 4, 6, 3, 2, 6, 6, 9, 8, 12},
         {0, 1, 2, 4, 3},
         {1, 3},
         {1, -1, 2, -2, 3, -3, 0, 0, 7, -7},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Source source({c.row});
        // The pointer starts as its own address, neither null nor a real object, so the checks
        // below can tell that the call has set it.
        RkStoredSCalcTessData* made = reinterpret_cast<RkStoredSCalcTessData*>(&made);
        ASSERT_EQ(source.Face().MakeCalcTessData(*source.tess, made), 0);
        ASSERT_NE(made, nullptr);
        // The new container comes without a reference. The counted pointer on the next line takes
        // the first one and frees the copy at the end of the case.
        EXPECT_EQ(made->GetReferenceCount(), 0u);
        const RkgCountedPtr<RkStoredSCalcTessData> copy(made);
        ASSERT_EQ(copy->faces.size, 1u);
        const RkAnySolidFaceTessData& d = copy->faces.data[0];
        EXPECT_EQ(Values(copy->triangulatedIndices), c.indices);
        EXPECT_EQ(SourceNumbers(*copy), c.points);
        EXPECT_EQ(NormalNumbers(*copy), c.normals);
        EXPECT_EQ(Values(copy->textureCoordinates), c.textures);
        EXPECT_EQ(Values(copy->wireIndices), c.wires);
        // The source face starts at entry 3 in both arrays, after the gap, so 0 shows that the
        // offsets were set anew and not copied.
        EXPECT_EQ(d.startTriangulated, 0u);
        EXPECT_EQ(d.startWire, 0u);
        EXPECT_EQ(d.usedEntities, c.row.kinds);
        // The size words are taken over unchanged, with bit 30 where it is set. Only offsets are
        // renumbered.
        EXPECT_EQ(Values(d.triangulatedSizes), c.row.sizes);
        EXPECT_EQ(d.textureIndexCount, c.row.textures);
        EXPECT_EQ(Values(d.wireSizes), c.row.wires);
        EXPECT_EQ(d.wireEdgeNumbers.size, d.wireSizes.size);
        if (d.wireEdgeNumbers.size > 0) {
            EXPECT_EQ(d.wireEdgeNumbers.data[0], 100u);
        }
        // What a copy leaves behind.
        EXPECT_EQ(Values(d.lineAttributes), (std::vector<std::uint16_t>{7, 9}));
        EXPECT_EQ(d.vertexColors.size, 0u);
        // The source has behaviour 5. The copy does not inherit it but gets this one flag.
        EXPECT_EQ(d.behaviour, RkAnySolidFaceTessData::kFlag0x1);
        EXPECT_EQ(d.carriedWords[0], 0u);
        EXPECT_EQ(d.startExtraWire, 0u);
        EXPECT_EQ(d.extraWireSizes.size, 0u);
        // The radius given to the source. The sphere is carried over here and not computed from
        // the copied points, unlike in an entity copy.
        EXPECT_EQ(d.boundingSphere.radius, 4.0);
        EXPECT_EQ(copy->GetFlags(), 0x0133);
    }
}

TEST(StoredFaceExtraction, RawCopyOfTheSecondFaceOfASource) {
    // The second face starts past the first one's entries and wires: the
    // copy restarts both at 0 and numbers its points from 0.
    Source source({{0x0002, {1}, {0, 0, 0, 3, 0, 6}, 0, {static_cast<std::uint16_t>(3 | kClosing)}, {0, 3, 6}},
                   {0x0004, {1, 4}, {3, 27, 3, 24, 3, 21, 3, 18}, 0, {2}, {18, 27}}});
    // Before the second face's own data lie two gaps of 3 and the first face's run, so it starts
    // at entry 12 of the triangulated indices (3 + 6 + 3) and entry 9 of the wire indices (3 + 3 +
    // 3).
    RkStoredSRawTessData* made = nullptr;
    ASSERT_EQ(source.Face(1).MakeRawTessData(*source.tess, made), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetReferenceCount(), 0u);
    const RkgCountedPtr<RkStoredSRawTessData> copy(made);
    EXPECT_EQ(Values(copy->triangulatedIndices), (U32s{0, 0, 0, 3, 0, 6, 0, 9}));
    EXPECT_EQ(SourceNumbers(*copy), (std::vector<int>{9, 8, 7, 6}));
    EXPECT_EQ(NormalNumbers(*copy), (std::vector<int>{1}));
    // The wire runs from point 6 to point 9. The fan has already placed them fourth and first, so
    // their new offsets are 9 and 0 and no point is added.
    EXPECT_EQ(Values(copy->wireIndices), (U32s{9, 0}));
    // A raw container holds a single record in `face`, where the calculated one has an array of
    // faces.
    EXPECT_EQ(copy->face.usedEntities, 0x0004);
    EXPECT_EQ(copy->face.startTriangulated, 0u);
    EXPECT_EQ(copy->GetFlags(), 0x0133);
}

TEST(StoredFaceExtraction, FaceCopiesThatCannotBeMadeAnswerMinusOne) {
    const FaceRow good{0x0002, {1}, {0, 0, 0, 3, 0, 6}};
    const struct Case {
        const char* label;
        FaceRow row;
    } bad[] = {
        {"a point index past the coordinates", {0x0002, {1}, {0, 0, 0, 3, 0, 60}}},
        {"a normal index past the normals", {0x0002, {1}, {0, 0, 24, 3, 0, 6}}},
        {"a texture index past the texture coordinates", {0x0200, {1}, {0, 16, 0, 0, 2, 3, 0, 4, 6}, 1}},
        {"entries past the triangulated indices", {0x0002, {2}, {0, 0, 0, 3, 0, 6}}},
        {"a wire past the wire indices", {0x0002, {1}, {0, 0, 0, 3, 0, 6}, 0, {5}, {0, 3}}},
        {"a wire point past the coordinates", {0x0002, {1}, {0, 0, 0, 3, 0, 6}, 0, {1}, {300}}},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.label);
        // Without a gap the arrays hold just the row. Two triangles then ask for 12 entries where
        // there are 6, and a wire of 5 points for 5 where there are 2.
        Source source({c.row}, 20, 0);
        RkStoredSCalcTessData* calc = reinterpret_cast<RkStoredSCalcTessData*>(&calc);
        EXPECT_EQ(source.Face().MakeCalcTessData(*source.tess, calc), -1);
        // A failed call must clear the pointer, which went in as a non-null value, so that the
        // caller is not left with an address it might use.
        EXPECT_EQ(calc, nullptr);
        RkStoredSRawTessData* raw = reinterpret_cast<RkStoredSRawTessData*>(&raw);
        EXPECT_EQ(source.Face().MakeRawTessData(*source.tess, raw), -1);
        EXPECT_EQ(raw, nullptr);
        // The model is built around such a copy and has no status to return, so the failure shows
        // as a null result.
        EXPECT_EQ(source.Face().MakeFacePolyBrepModel(*source.tess, true), nullptr);
    }

    // A wire without its edge number.
    Source unnumbered({{0x0002, {1}, {0, 0, 0, 3, 0, 6}, 0, {2}, {0, 3}}});
    // Source always writes the edge numbers, so they are taken away afterwards, directly in the
    // stored face. One wire size then stands against no number.
    unnumbered.tess->faces.data[0].wireEdgeNumbers = RkgArray<std::uint32_t>();
    RkStoredSCalcTessData* calc = reinterpret_cast<RkStoredSCalcTessData*>(&calc);
    EXPECT_EQ(unnumbered.Face().MakeCalcTessData(*unnumbered.tess, calc), -1);
    EXPECT_EQ(calc, nullptr);

    Source source({good});
    const RkAnySolidFaceTessData& face = source.Face();
    EXPECT_EQ(face.CopyFaceInto(*source.tess, nullptr, 0), -1);
    // The source itself would grow the arrays the copy reads.
    EXPECT_EQ(face.CopyFaceInto(*source.tess, source.tess.GetPointer(), 0), -1);
    // CopyFaceInto writes to a face slot that already exists. With two records slots 0 and 1 are
    // valid, and both 2 and -1 are refused before any index is appended.
    const RkgCountedPtr<RkStoredSCalcTessData> two(new RkStoredSCalcTessData);
    two->faces.Append(RkAnySolidFaceTessData());
    two->faces.Append(RkAnySolidFaceTessData());
    EXPECT_EQ(face.CopyFaceInto(*source.tess, two.GetPointer(), 2), -1);
    EXPECT_EQ(face.CopyFaceInto(*source.tess, two.GetPointer(), -1), -1);
    EXPECT_EQ(two->triangulatedIndices.size, 0u);
    // A raw destination has exactly one record.
    const RkgCountedPtr<RkStoredSRawTessData> raw(new RkStoredSRawTessData);
    EXPECT_EQ(face.CopyFaceInto(*source.tess, raw.GetPointer(), 1), -1);
    // Slot 0 is the one record of a raw container. The refused call before it has left nothing
    // behind, so the indices hold this copy alone.
    EXPECT_EQ(face.CopyFaceInto(*source.tess, raw.GetPointer(), 0), 0);
    EXPECT_EQ(Values(raw->triangulatedIndices), (U32s{0, 0, 0, 3, 0, 6}));
}

TEST(StoredFaceExtraction, TwoFacesCopiedIntoTwoSlotsShareNothingButTheArrays) {
    Source source({{0x0002, {1}, {0, 0, 0, 3, 0, 6}}, {0x0002, {1}, {3, 6, 3, 9, 3, 12}}});
    const RkgCountedPtr<RkStoredSCalcTessData> two(new RkStoredSCalcTessData);
    two->faces.Append(RkAnySolidFaceTessData());
    two->faces.Append(RkAnySolidFaceTessData());
    // Both calls append to the same arrays, so the order of the calls sets the order of the data:
    // face 0 takes entries 0 to 5 and face 1 starts at 6.
    ASSERT_EQ(source.Face(0).CopyFaceInto(*source.tess, two.GetPointer(), 0), 0);
    ASSERT_EQ(source.Face(1).CopyFaceInto(*source.tess, two.GetPointer(), 1), 0);
    // Each copy has maps of its own: the second face's point 2 and 3 are
    // appended again behind the first face's.
    EXPECT_EQ(SourceNumbers(*two), (std::vector<int>{0, 1, 2, 2, 3, 4}));
    // Source point 2 is at offset 6 for the first face and again at 9 for the second. The second
    // face's normal follows the first one's and gets offset 3.
    EXPECT_EQ(Values(two->triangulatedIndices), (U32s{0, 0, 0, 3, 0, 6, 3, 9, 3, 12, 3, 15}));
    EXPECT_EQ(two->faces.data[1].startTriangulated, 6u);
}

// ---------------------------------------------------------------------------
// Entity copies

TEST(StoredFaceExtraction, EntityCopiesHoldOneEntityWithoutTextures) {
    // One face of every kind used below: entity 0 a plain triangle, 1 a
    // one-normal triangle, 2 a one-normal fan of 5 with one normal, 3 a
    // textured fan of 3 (T = 1), 4 a strip of 4.
    const FaceRow row{0x0002 | 0x0020 | 0x0040 | 0x0400 | 0x0008,
                      {1, 1, 4, 1, 1, 5 | kBit30, 1, 3},
                      {// triangle
                       0, 30, 3, 33, 6, 36,
                       // strip of 4
                       0, 0, 0, 3, 0, 6, 0, 9,
                       // one-normal triangle
                       9, 12, 15, 18,
                       // one-normal fan, one normal
                       12, 21, 24, 27, 30, 33,
                       // textured fan, T = 1
                       15, 2, 39, 15, 4, 42, 15, 6, 45},
                      1};
    // Entities are numbered as their runs are stored, by rising kind bit: triangle 0, strip 1,
    // one-normal triangle 2, one-normal fan 3, textured fan 4. To reach one of them, the runs
    // before it must be measured: the fan at 3 starts after 6 + 8 + 4 = 18 entries.
    const struct Case {
        const char* label;
        std::int32_t entity;
        std::uint16_t kind;
        // The copy has two words for every kind, a 1 and the vertex count, even for a triangle,
        // which has no length word in a face. One-normal kinds have bit 30 set in the count, also
        // where the source had no such word.
        U32s sizes;
        U32s indices;
        std::vector<int> points;
        std::vector<int> normals;
    } cases[] = {
        {"triangle", 0, 0x0002, {1, 3}, {0, 0, 3, 3, 6, 6}, {10, 11, 12}, {0, 1, 2}},
        {"strip of 4", 1, 0x0008, {1, 4}, {0, 0, 0, 3, 0, 6, 0, 9}, {0, 1, 2, 3}, {0}},
        {"one-normal triangle", 2, 0x0020, {1, 3 | kBit30}, {0, 0, 3, 6}, {4, 5, 6}, {3}},
        {"one-normal fan of 5", 3, 0x0040, {1, 5 | kBit30}, {0, 0, 3, 6, 9, 12}, {7, 8, 9, 10, 11}, {4}},
        {"textured fan of 3 loses its textures", 4, 0x0400, {1, 3}, {0, 0, 0, 3, 0, 6}, {13, 14, 15}, {5}},
        {"past the last entity", 5, 0, {1, 0}, {}, {}, {}},
    };
    Source source({row});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RkStoredSRawTessData* made = reinterpret_cast<RkStoredSRawTessData*>(&made);
        // A number past the last entity is no error. It gives a container with kind 0, the sizes
        // {1, 0} and no points.
        ASSERT_EQ(source.Face().MakeEntityTessData(*source.tess, c.entity, made), 0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetReferenceCount(), 0u);
        const RkgCountedPtr<RkStoredSRawTessData> copy(made);
        const RkAnySolidFaceTessData& r = copy->face;
        EXPECT_EQ(r.usedEntities, c.kind);
        EXPECT_EQ(Values(r.triangulatedSizes), c.sizes);
        EXPECT_EQ(Values(copy->triangulatedIndices), c.indices);
        EXPECT_EQ(SourceNumbers(*copy), c.points);
        EXPECT_EQ(NormalNumbers(*copy), c.normals);
        // The textured fan's vertex 15, 2, 39 is copied as normal and point only. Its texture
        // index is passed over, so the copy is read with two entries per vertex.
        EXPECT_EQ(r.textureIndexCount, 0u);
        EXPECT_EQ(copy->textureCoordinates.size, 0u);
        EXPECT_EQ(Values(r.lineAttributes), (std::vector<std::uint16_t>{7, 9}));
        // A fixed value for entity copies. The source's flags, 0x0133, are carried over by face
        // copies only.
        EXPECT_EQ(copy->GetFlags(), 0x410);
        // The sphere of the copy's own points, or none for an empty face.
        if (c.points.empty()) {
            // A radius of zero or less stands for no sphere.
            EXPECT_LE(r.boundingSphere.radius, 0.0);
        } else {
            // x of source point k is k: the box spans the entity's points.
            double low = 1e9;
            double high = -1e9;
            for (const int k : c.points) {
                low = std::fmin(low, k);
                high = std::fmax(high, k);
            }
            // The sphere is computed from the entity's own points: the fan on points 7 to 11 has
            // its centre at x = 9. The radius is above half the x span because y and z vary as
            // well.
            EXPECT_NEAR(r.boundingSphere.center.x, (low + high) / 2, 1e-9);
            EXPECT_GT(r.boundingSphere.radius, (high - low) / 2);
        }
    }
}

TEST(StoredFaceExtraction, EntityCopyRefusesIndicesPastTheSource) {
    // The offset 99 stands where the second vertex has its normal, and the source has only 24
    // normal values. All the point offsets are valid, so the normal alone causes the refusal.
    Source source({{0x0004, {1, 3}, {0, 0, 0, 3, 99, 6}}});
    RkStoredSRawTessData* made = reinterpret_cast<RkStoredSRawTessData*>(&made);
    EXPECT_EQ(source.Face().MakeEntityTessData(*source.tess, 0, made), -1);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(source.Face().MakeEntityPolyBrepModel(*source.tess, 0), nullptr);
}

TEST(StoredFaceExtraction, FewPointsOfALargeSourceCopyTheSameWay) {
    // A handful of the 4000 points, some used twice: the copies number them
    // in first-use order exactly as over a small source.
    const FaceRow row{0x0002 | 0x0004,
                      {1, 1, 5},
                      {0, 3 * 3999, 3, 3 * 7, 0, 3 * 2500,          // triangle
                       3, 3 * 7, 0, 3 * 3999, 6, 3 * 12, 3, 3 * 2500, 0, 3 * 3998}};  // fan
    // The largest coordinate is 3 x 3999 + 2 = 11999, a whole number that a float holds exactly,
    // so SourceNumbers can still compare for equality.
    Source source({row}, 4000);
    RkStoredSCalcTessData* calc = nullptr;
    ASSERT_EQ(source.Face().MakeCalcTessData(*source.tess, calc), 0);
    const RkgCountedPtr<RkStoredSCalcTessData> copy(calc);
    EXPECT_EQ(SourceNumbers(*copy), (std::vector<int>{3999, 7, 2500, 12, 3998}));
    EXPECT_EQ(NormalNumbers(*copy), (std::vector<int>{0, 1, 2}));
    // The fan's first vertex is point 7, which the triangle has placed second, so it reads 3, 3.
    // Only points 12 and 3998 are new and get the offsets 9 and 12.
    EXPECT_EQ(Values(copy->triangulatedIndices), (U32s{0, 0, 3, 3, 0, 6, 3, 3, 0, 0, 6, 9, 3, 6, 0, 12}));

    RkStoredSRawTessData* raw = nullptr;
    // An entity copy numbers from its own first vertex. The fan begins with point 7 and normal 1,
    // so both get offset 0 here although they stood second in the face copy.
    ASSERT_EQ(source.Face().MakeEntityTessData(*source.tess, 1, raw), 0);
    const RkgCountedPtr<RkStoredSRawTessData> entity(raw);
    EXPECT_EQ(SourceNumbers(*entity), (std::vector<int>{7, 3999, 12, 2500, 3998}));
    EXPECT_EQ(NormalNumbers(*entity), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(Values(entity->triangulatedIndices), (U32s{0, 0, 3, 3, 6, 6, 0, 9, 3, 12}));

    // A point past the 4000 is still refused.
    Source bad({{0x0002, {1}, {0, 3 * 3999, 0, 3 * 4000, 0, 0}}}, 4000);
    // 4000 points have 12000 coordinates, so 3 x 4000 is the first offset past them. The pointer
    // still holds the earlier copy's address; clearing it does no harm, as `copy` owns that
    // object.
    EXPECT_EQ(bad.Face().MakeCalcTessData(*bad.tess, calc), -1);
    EXPECT_EQ(calc, nullptr);
}

// ---------------------------------------------------------------------------
// Poly B-rep models

TEST(StoredFaceExtraction, PolyBrepModelsHoldTheirNewContainer) {
    // The triangle uses points 10 to 12 and the fan points 0 to 3. They share none, so a face
    // model holds 3 + 4 = 7 points and the model of entity 1 holds 4.
    Source source({{0x0002 | 0x0004, {1, 1, 4}, {0, 30, 0, 33, 3, 36, 0, 0, 0, 3, 0, 6, 0, 9}}});
    const struct Case {
        const char* label;
        int form;  // 0 face raw, 1 face calculated, 2 entity 1
        std::uint32_t containerType;
        std::uint32_t points;
    } cases[] = {
        {"face, raw", 0, 1000217, 7},
        {"face, calculated", 1, 1000218, 7},
        {"entity 1", 2, 1000217, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The flag of MakeFacePolyBrepModel picks the container: true for raw, false for
        // calculated. The entity form has no such choice and gives a raw one.
        RkPolyBrepModel* made = c.form == 2 ? source.Face().MakeEntityPolyBrepModel(*source.tess, 1)
                                            : source.Face().MakeFacePolyBrepModel(*source.tess, c.form == 0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetReferenceCount(), 0u);
        const RkgCountedPtr<RkPolyBrepModel> model(made);
        EXPECT_EQ(model->GetSourceType(), 1000030u);
        EXPECT_TRUE(model->IsFacetedShell());
        const RkgCountedPtr<RkAnyTessData>& held = model->GetStoredTessellation();
        ASSERT_FALSE(held.IsNull());
        EXPECT_EQ(held->GetType(), c.containerType);
        // The model is the only owner of its container, so the container is freed with the model.
        // A second reference would mean that something else still holds it.
        EXPECT_EQ(held->GetReferenceCount(), 1u);
        EXPECT_EQ(held->GetNumberOfCoordinates(), 3 * c.points);
        EXPECT_NE(held.GetPointer(), static_cast<RkAnyTessData*>(source.tess.GetPointer()));
    }
}

// ---------------------------------------------------------------------------
// Curves

Point3 CurvePoint(const RkgCurve& curve, double t) {
    Point3 p;
    // A failed evaluation is recorded but does not stop the helper, which then returns the default
    // point. The comparison that follows may fail as well.
    EXPECT_EQ(curve.EvaluatePoint(t, nullptr, 0, p), 0);
    return p;
}

// The points come from evaluating curves and surfaces, so they are compared within a tolerance,
// unlike stored coordinates, which are copied unchanged.
void ExpectSame(const Point3& a, const Point3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// The curve's ends and, for a composite, the joints of its segments in
// order: exactly the points the run was made of.
std::vector<Point3> CurveCorners(const RkgCurve& curve) {
    std::vector<Point3> corners;
    const Interval range = curve.GetInterval();
    // The type code decides the cast, because nothing checks a static_cast when the test runs.
    if (curve.GetType() == RkgTypeCompositeCurve) {
        const auto& composite = static_cast<const RkgCompositeCurve&>(curve);
        const auto& segments = composite.GetSegments();
        for (std::uint32_t i = 0; i < segments.size; ++i) {
            const Interval r = segments.data[i]->GetInterval();
            // An empty array of senses means that every segment runs forward. A sense of 0
            // reverses a segment, so it starts at the maximum of its interval and ends at the
            // minimum.
            const bool forward = composite.GetSenses().size == 0 || composite.GetSenses().data[i] != 0;
            // The first segment gives its start and then each one its end, so n segments give n +
            // 1 corners: a wire of four points has three segments and four corners.
            if (i == 0) {
                corners.push_back(CurvePoint(*segments.data[i], forward ? r.min : r.max));
            }
            corners.push_back(CurvePoint(*segments.data[i], forward ? r.max : r.min));
        }
        return corners;
    }
    corners.push_back(CurvePoint(curve, range.min));
    corners.push_back(CurvePoint(curve, range.max));
    return corners;
}

TEST(StoredFaceExtraction, WireEdgeCurvesFollowTheStoredPoints) {
    // Loop 0: wires of 2 and 4 points, the second closing; loop 1: one wire
    // of 1 point, closing; loop 2: a wire of 3 points without closing flag.
    Source source({{0, {}, {}, 0,
                    {2, static_cast<std::uint16_t>(4 | kClosing), static_cast<std::uint16_t>(1 | kClosing), 3},
                    {0, 3, 3, 6, 12, 9, 15, 18, 21, 24}}});
    // The wire indices split into 0 3 | 3 6 12 9 | 15 | 18 21 24, which are the points 0 1, 1 2 4
    // 3, 5 and 6 7 8.
    const RkStoredSCalcTessData& t = *source.tess;
    const RkAnySolidFaceTessData& face = source.Face();
    // Edges are counted from 0 again in each loop. A loop ends with the wire that has the closing
    // flag, or with the last wire, as loop 2 does.
    const struct Case {
        const char* label;
        std::int32_t loop;
        std::int32_t edge;
        std::int32_t status;
        std::uint32_t type;  // 0: no curve
        std::vector<std::uint32_t> points;
    } cases[] = {
        {"two points: a line", 0, 0, 0, RkgTypeLine, {0, 1}},
        {"four points: three segments joined", 0, 1, 0, RkgTypeCompositeCurve, {1, 2, 4, 3}},
        {"one point: no curve", 1, 0, 0, 0, {}},
        {"an open last loop's wire", 2, 0, 0, RkgTypeCompositeCurve, {6, 7, 8}},
        {"edge past the loop", 0, 2, -1, 0, {}},
        {"loop past the wires", 3, 0, -1, 0, {}},
        {"edge -1", 0, -1, -1, 0, {}},
        {"loop -1", -1, 0, -1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RkgCurve* made = reinterpret_cast<RkgCurve*>(&made);
        // The call gets the whole index array and must add the face's startWire, 3 here because of
        // the gap. A wire of one point exists but has no curve, which is status 0 with a null
        // pointer. An edge or loop that does not exist is -1.
        EXPECT_EQ(face.MakeWireEdgeCurve(t.coordinates.data, t.wireIndices.data, c.loop, c.edge, made), c.status);
        if (c.type == 0) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetReferenceCount(), 0u);
        const RkgCountedPtr<RkgCurve> curve(made);
        EXPECT_EQ(curve->GetType(), c.type);
        const std::vector<Point3> corners = CurveCorners(*curve);
        ASSERT_EQ(corners.size(), c.points.size());
        for (std::size_t i = 0; i < corners.size(); ++i) {
            ExpectSame(corners[i], SourcePoint(c.points[i]), "corner");
        }
        if (c.type == RkgTypeCompositeCurve) {
            // One segment for each pair of neighbouring points. The closing flag ends the loop but
            // adds no segment back to the first point.
            EXPECT_EQ(static_cast<const RkgCompositeCurve&>(*curve).GetSegments().size, c.points.size() - 1);
        }
    }
}

TEST(StoredFaceExtraction, EntitySideCurvesFollowTheOutlineSides) {
    // Entity 0: triangle P0 P1 P2 at 0, 3, 6; entity 1: fan of 4 on P3..P6;
    // entity 2: a fan of one vertex; entity 3: strip of 5 on P7..P11.
    Source source({{0x0002 | 0x0004 | 0x0008,
                    {1, 2, 4, 1, 1, 5},
                    {0, 0, 0, 3, 0, 6,                   // triangle
                     0, 9, 0, 12, 0, 15, 0, 18,          // fan of 4
                     0, 57,                              // fan of 1
                     0, 21, 0, 24, 0, 27, 0, 30, 0, 33}}});  // strip of 5
    const RkStoredSCalcTessData& t = *source.tess;
    const RkAnySolidFaceTessData& face = source.Face();
    // A triangle has sides 0 to 2, and side 3 is refused. Side 1 of the fan on 3 4 5 6 is its
    // whole rim, 4 5 6, and side 2 goes back to the hub. A strip has its odd vertices on one long
    // side and its even ones, backwards, on the other; its side number wraps after 4, so 7 gives
    // side 3.
    const struct Case {
        const char* label;
        std::int32_t entity;
        std::int32_t side;
        std::int32_t status;
        std::vector<std::uint32_t> points;  // empty: no curve
    } cases[] = {
        {"triangle side 1", 0, 1, 0, {1, 2}},
        {"triangle side 2 closes on P0", 0, 2, 0, {2, 0}},
        {"triangle side 3 does not exist", 0, 3, -1, {}},
        {"fan side 1: the rim", 1, 1, 0, {4, 5, 6}},
        {"fan side 2", 1, 2, 0, {6, 3}},
        {"strip side 3: even vertices back", 3, 3, 0, {11, 9, 7}},
        {"strip side 1: odd vertices", 3, 1, 0, {8, 10}},
        {"strip side 7 is side 3", 3, 7, 0, {11, 9, 7}},
        {"one-vertex fan side 0", 2, 0, -1, {}},
        {"side -1", 0, -1, -1, {}},
        {"entity -1", -1, 0, -1, {}},
        {"entity past the face", 4, 0, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RkgCurve* made = reinterpret_cast<RkgCurve*>(&made);
        // The index pointer is the start of the whole array, not of the face's run, since the
        // record brings its own start offset.
        EXPECT_EQ(face.MakeEntitySideCurve(t.coordinates.data, t.triangulatedIndices.data + 0, c.entity, c.side,
                                           made),
                  c.status);
        if (c.points.empty()) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        const RkgCountedPtr<RkgCurve> curve(made);
        const std::vector<Point3> corners = CurveCorners(*curve);
        ASSERT_EQ(corners.size(), c.points.size());
        for (std::size_t i = 0; i < corners.size(); ++i) {
            ExpectSame(corners[i], SourcePoint(c.points[i]), "corner");
        }
    }
}

// ---------------------------------------------------------------------------
// Triangle items

// The first point, the unit normal and the box of a one-triangle model.
struct TriangleOf {
    Point3 origin;
    Point3 normal;
    Box3 box;
    // Taken from the face's first loop. MakeTriangleFaces leaves it at 1 and
    // MakeEntityTriangleFaces at 2, which is how the tests tell the two results apart.
    std::uint8_t firstLoopOrientation = 0;
};

// The item must be an RkBrepModel, as the cast is not checked. The tests pass only items made by
// the triangle calls.
TriangleOf Describe(RkRepresentationItem& item) {
    TriangleOf out;
    auto& model = static_cast<RkBrepModel&>(item);
    RkBrepData* const data = model.GetBrepData();
    EXPECT_NE(data, nullptr);
    // GoogleTest's ASSERT macros return without a value, so a function with a result cannot use
    // them. An EXPECT records the failure and the early return avoids the null pointer.
    if (data == nullptr) {
        return out;
    }
    RkFace* const face = data->GetFace(0);
    EXPECT_NE(face, nullptr);
    if (face == nullptr || face->Surface().IsNull() || face->Loops().size == 0) {
        ADD_FAILURE() << "no face, surface or loop";
        return out;
    }
    // The plane's parameters (0, 0) fall on the triangle's first point, so this one evaluation
    // shows which vertex the item was built from.
    EXPECT_EQ(face->Surface()->EvaluatePoint(Point2(0, 0), out.origin), 0);
    EXPECT_EQ(face->Surface()->EvaluateNormal(Point2(0, 0), nullptr, 1, out.normal), 0);
    out.firstLoopOrientation = face->Loops().data[0]->GetOrientationWithSurface();
    double b[6] = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(model.ComputeBoundingBox(b, 0), 0u);
    // The six numbers are the minimum x, y, z followed by the maximum x, y, z.
    out.box.min = Point3(b[0], b[1], b[2]);
    out.box.max = Point3(b[3], b[4], b[5]);
    return out;
}

// Points of the plane z = 0 on a small grid, so every triangle is planar and
// its normal is +z or -z.
Point3 Flat(std::uint32_t k) { return Point3(static_cast<double>(k % 4), static_cast<double>(k / 4) + (k % 2), 0); }

// Unlike Source it has one face and no gap, so the face's run begins at entry 0 and its start
// offset is left at the default. Its 16 points give 48 coordinates.
struct FlatSource {
    RkgCountedPtr<RkStoredSCalcTessData> tess;
    explicit FlatSource(const FaceRow& row) : tess(new RkStoredSCalcTessData) {
        for (std::uint32_t k = 0; k < 16; ++k) {
            const Point3 p = Flat(k);
            tess->coordinates.Append(static_cast<float>(p.x));
            tess->coordinates.Append(static_cast<float>(p.y));
            tess->coordinates.Append(0.0f);
        }
        // There is a single normal, so 0 is the only normal offset the rows may use.
        Fill(tess->normals, {0.0f, 0.0f, 1.0f});
        RkAnySolidFaceTessData face;
        face.usedEntities = row.kinds;
        Fill(face.triangulatedSizes, row.sizes);
        face.textureIndexCount = row.textures;
        Fill(tess->triangulatedIndices, row.entries);
        tess->faces.Append(face);
    }
    const RkAnySolidFaceTessData& Face() const { return tess->faces.data[0]; }
};

// The expected (a, b, c) against the item: origin at a, normal the sign of
// (b - a) x (c - a), box of the three points.
void ExpectTriangle(RkRepresentationItem& item, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const TriangleOf got = Describe(item);
    ExpectSame(got.origin, Flat(a), "first point");
    const Point3 pa = Flat(a), pb = Flat(b), pc = Flat(c);
    // The z part of the cross product, positive when a, b, c run counterclockwise seen from +z.
    // For 0, 1, 4 the points are (0, 0), (1, 1) and (0, 1), which gives 1 x 1 - 1 x 0 = 1.
    // Collinear points would give 0 and have no winding, so they must not be passed here.
    const double z = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
    EXPECT_NEAR(got.normal.z, z > 0 ? 1.0 : -1.0, 1e-9) << "winding";
    EXPECT_NEAR(got.box.min.x, std::fmin(pa.x, std::fmin(pb.x, pc.x)), 1e-6);
    EXPECT_NEAR(got.box.max.x, std::fmax(pa.x, std::fmax(pb.x, pc.x)), 1e-6);
    EXPECT_NEAR(got.box.min.y, std::fmin(pa.y, std::fmin(pb.y, pc.y)), 1e-6);
    EXPECT_NEAR(got.box.max.y, std::fmax(pa.y, std::fmax(pb.y, pc.y)), 1e-6);
}

TEST(StoredFaceExtraction, TriangleItemsOfAFaceHaveTheirFirstLoopOnTheSurface) {
    // Two triangles (0 1 4), (1 5 4) and a fan of 5 around 6: 7 2 3 11.
    FlatSource source({0x0002 | 0x0004,
                       {2, 1, 5},
                       {0, 0, 0, 3, 0, 12, 0, 3, 0, 15, 0, 12, 0, 18, 0, 21, 0, 6, 0, 9, 0, 33}});
    Items out;
    ASSERT_EQ(source.Face().MakeTriangleFaces(*source.tess, out), 0);
    ASSERT_EQ(out.size, 5u);
    // A fan of n vertices makes n - 2 triangles, each with the hub first, so the two triangles and
    // the fan of 5 give 2 + 3 = 5 items in stored order.
    const std::uint32_t expected[5][3] = {{0, 1, 4}, {1, 5, 4}, {6, 7, 2}, {6, 2, 3}, {6, 3, 11}};
    for (std::uint32_t i = 0; i < out.size; ++i) {
        SCOPED_TRACE(i);
        // The array holds the only reference to each item, so the items go when `out` does.
        EXPECT_EQ(out.data[i]->GetReferenceCount(), 1u);
        ExpectTriangle(*out.data[i], expected[i][0], expected[i][1], expected[i][2]);
        EXPECT_EQ(Describe(*out.data[i]).firstLoopOrientation, 1);
    }
    RkBrepModel* one = reinterpret_cast<RkBrepModel*>(&one);
    // The number counts triangles over the whole face and not within an entity: 0 and 1 are the
    // plain ones, so 3 is the fan's second, 6 2 3. The result comes without a reference, unlike
    // the items in the array.
    ASSERT_EQ(source.Face().MakeTriangleFaceAt(*source.tess, 3, one), 0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetReferenceCount(), 0u);
    const RkgCountedPtr<RkRepresentationItem> held(one);
    ExpectTriangle(*held, 6, 2, 3);
    // Five triangles are numbered 0 to 4. The refused call overwrites `one` with null, while the
    // model made before stays alive through `held`.
    EXPECT_EQ(source.Face().MakeTriangleFaceAt(*source.tess, 5, one), -1);
    EXPECT_EQ(one, nullptr);
    EXPECT_EQ(source.Face().MakeTriangleFaceAt(*source.tess, -1, one), -1);
    EXPECT_EQ(one, nullptr);
}

TEST(StoredFaceExtraction, AFaceWithoutTrianglesAnswersByWhatTheArrayHolds) {
    // Its only triangle has three collinear points: no item.
    FlatSource source({0x0002, {1}, {0, 0, 0, 12, 0, 24}});
    Items out;
    // The offsets 0, 12 and 24 are the points (0, 0), (0, 1) and (0, 2), which lie on one line. No
    // item is made and the array is still empty, so the answer is -1.
    EXPECT_EQ(source.Face().MakeTriangleFaces(*source.tess, out), -1);
    EXPECT_EQ(out.size, 0u);
    FlatSource good({0x0002, {1}, {0, 0, 0, 3, 0, 12}});
    ASSERT_EQ(good.Face().MakeTriangleFaces(*good.tess, out), 0);
    ASSERT_EQ(out.size, 1u);
    // The same face now gets an array that already holds one item and answers 0 without adding
    // any. So 0 does not tell that this face made an item; only a change in the size does.
    EXPECT_EQ(source.Face().MakeTriangleFaces(*source.tess, out), 0);
    EXPECT_EQ(out.size, 1u);
}

TEST(StoredFaceExtraction, TriangleItemsOfOneEntity) {
    // Entity 0: fan of 5 on 0 1 5 6 2; 1: strip of 5 on 4 5 8 9 12 (one
    // normal); 2: strip of 2; 3: fan of 2; then a textured triangle, T = 1.
    FlatSource source({0x0004 | 0x0080 | 0x0008 | 0x0200,
                       {2, 5, 2, 1, 2, 1, 5 | kBit30, 1},
                       {0, 0, 0, 3, 0, 15, 0, 18, 0, 6,   // fan of 5
                        0, 3, 0, 6,                         // fan of 2
                        0, 0, 0, 3,                         // strip of 2
                        0, 12, 15, 24, 27, 36,              // one-normal strip of 5
                        0, 0, 0, 0, 0, 3, 0, 0, 12}, 1});  // textured triangle
    // The size words read: two fans of 5 and 2, one strip of 2, one one-normal strip of 5, one
    // textured triangle. That makes the fans entities 0 and 1, the strip of 2 entity 2, the
    // one-normal strip 3 and the textured triangle 4. A fan that is too short gives status 0, a
    // strip that is too short -1.
    const struct Case {
        const char* label;
        std::int32_t entity;
        std::int32_t status;
        std::vector<std::vector<std::uint32_t>> triangles;
    } cases[] = {
        {"fan of 5 around P0", 0, 0, {{0, 1, 5}, {0, 5, 6}, {0, 6, 2}}},
        {"fan of 2 makes nothing", 1, 0, {}},
        {"strip of 2 is refused", 2, -1, {}},
        {"one-normal strip of 5 alternates", 3, 0, {{4, 5, 8}, {9, 8, 5}, {8, 9, 12}}},
        {"textured triangle makes nothing", 4, 0, {}},
        {"past the last entity", 5, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Items out;
        EXPECT_EQ(source.Face().MakeEntityTriangleFaces(*source.tess, c.entity, out), c.status);
        ASSERT_EQ(out.size, c.triangles.size());
        for (std::uint32_t i = 0; i < out.size; ++i) {
            // In a strip every second triangle is turned round to keep one winding. The strip 4 5
            // 8 9 12 has 5, 8, 9 as its second triangle; in that order its normal would be -z, but
            // as 9 8 5 it is +z like its neighbours.
            ExpectTriangle(*out.data[i], c.triangles[i][0], c.triangles[i][1], c.triangles[i][2]);
            EXPECT_EQ(Describe(*out.data[i]).firstLoopOrientation, 2) << "left as made";
        }
    }
    // Entries or points the source does not hold make nothing: a fan whose
    // entries pass the indices, a face whose run does.
    FlatSource cut({0x0004, {1, 5}, {0, 0, 0, 3, 0, 15, 0, 18}});
    Items none;
    // A fan of 5 needs 10 entries and the array has 8, so the run itself is refused, by entity and
    // by face.
    EXPECT_EQ(cut.Face().MakeEntityTriangleFaces(*cut.tess, 0, none), -1);
    EXPECT_EQ(cut.Face().MakeTriangleFaces(*cut.tess, none), -1);
    EXPECT_EQ(none.size, 0u);
    RkBrepModel* at = reinterpret_cast<RkBrepModel*>(&at);
    EXPECT_EQ(cut.Face().MakeTriangleFaceAt(*cut.tess, 0, at), -1);
    EXPECT_EQ(at, nullptr);
    FlatSource far({0x0004, {1, 3}, {0, 0, 0, 3, 0, 300}});
    // Here the run fits but the offset 300 is past the 48 coordinates. The entity call makes no
    // item and still answers 0, while the face call and the call by number answer -1.
    EXPECT_EQ(far.Face().MakeEntityTriangleFaces(*far.tess, 0, none), 0);
    EXPECT_EQ(far.Face().MakeTriangleFaces(*far.tess, none), -1);
    EXPECT_EQ(far.Face().MakeTriangleFaceAt(*far.tess, 0, at), -1);
    EXPECT_EQ(none.size, 0u);

    // Two calls append in call order.
    Items both;
    // Entity 3 is asked for first, so its three triangles take places 0 to 2, and those of entity
    // 0 follow at 3 to 5 although its run is stored earlier.
    ASSERT_EQ(source.Face().MakeEntityTriangleFaces(*source.tess, 3, both), 0);
    ASSERT_EQ(source.Face().MakeEntityTriangleFaces(*source.tess, 0, both), 0);
    ASSERT_EQ(both.size, 6u);
    ExpectTriangle(*both.data[0], 4, 5, 8);
    ExpectTriangle(*both.data[3], 0, 1, 5);
    ExpectTriangle(*both.data[5], 0, 6, 2);
}

}  // namespace
