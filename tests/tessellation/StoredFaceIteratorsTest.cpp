// The iterators over one face of a stored tessellation, on faces built from
// rows. Entries: point of vertex k at 3k, its normal at 600 + 3k, a single
// normal 999 (or 998), texture position j of vertex k at 2 (4k + j).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <vector>

#include "FaceRecordBuilder.h"
#include "base/runtime/RkFileMapMgr.h"
#include "tessellation/stored/iterators/RkAnyIteratorEntitiesBounds.h"
#include "tessellation/stored/iterators/RkAnyIteratorPoint.h"
#include "tessellation/stored/iterators/RkAnyIteratorTriangle.h"
#include "tessellation/stored/iterators/RkAnyIteratorTriangleNormal.h"
#include "tessellation/stored/iterators/RkAnyIteratorTriangleNormalSimple.h"
#include "tessellation/stored/iterators/RkAnyIteratorWire.h"

namespace {

using facetest::AddStoredFace;
using facetest::FaceRow;

// GetNext returns 0 for a step that gave something and this value once nothing is left, so the
// loops below run while the result is 0. GetCurrentIndex reports the same bits when no entity has
// been counted yet, which is why both are compared with it.
constexpr std::uint32_t kEnd = 0xFFFFFFFFu;
// Set in a fan's or strip's size entry when its vertices share one normal, stored once ahead of
// them; the other bits still hold the vertex count. A fan of 4 then takes 1 + 4 = 5 entries where
// the per-vertex layout takes 4 * 2 = 8.
constexpr std::uint32_t kBit30 = 0x40000000u;
// The simple walk writes this for the normals of the second and third corner when the first
// corner's normal serves the whole triangle, and for texture positions of an untextured triangle
// on a face that has textures.
constexpr std::int32_t kNo = -1;

// Entries count floats, not vertices: a point is three floats, so P(2) = 6 is added to the
// coordinate array as it stands.
constexpr std::uint32_t P(std::uint32_t k) { return 3 * k; }
// The offset of 600 keeps normals apart from points while k stays below 200, so a walk that mixes
// up the two kinds of entry fails on the values.
constexpr std::uint32_t N(std::uint32_t k) { return 600 + 3 * k; }
// Four slots of two floats for each vertex, so j must stay below 4 or it runs into the next
// vertex: Tex(3, 1) = 2 * 13 = 26, Tex(4, 0) = 32.
constexpr std::uint32_t Tex(std::uint32_t k, std::uint32_t j) { return 2 * (4 * k + j); }

using Entries = std::vector<std::uint32_t>;

// Joins entities in the order they are stored. Entries is only another name for a std::vector, so
// lookup by argument type would not find this operator from another namespace; the tests that use
// it sit in this one.
Entries operator+(Entries a, const Entries& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Vertices first .. first + m - 1, each [N, T textures, P].
Entries PerVertex(std::uint32_t first, std::uint32_t m, std::uint32_t textures = 0) {
    // The stride is textures + 2 entries and the point comes last, so point k of the run sits at
    // entry textures + 1 + k * (textures + 2). With 2 textures that is 3, 7, 11.
    Entries e;
    for (std::uint32_t k = first; k < first + m; ++k) {
        e.push_back(N(k));
        for (std::uint32_t j = 0; j < textures; ++j) {
            e.push_back(Tex(k, j));
        }
        e.push_back(P(k));
    }
    return e;
}

// [normal, (T textures, P) x m].
Entries OneNormal(std::uint32_t normal, std::uint32_t first, std::uint32_t m, std::uint32_t textures = 0) {
    // After the leading normal the stride is textures + 1. With 2 textures the points sit at
    // entries 3, 6, 9, 12 for four vertices, and the next entity starts at 13.
    Entries e{normal};
    for (std::uint32_t k = first; k < first + m; ++k) {
        for (std::uint32_t j = 0; j < textures; ++j) {
            e.push_back(Tex(k, j));
        }
        e.push_back(P(k));
    }
    return e;
}

// A stored tessellation holding the rows, with arrays large enough for every
// address the entries give.
struct Tess {
    // The accessors below hand out raw addresses inside this object, so a Tess must outlive the
    // iterators and expected addresses made from it.
    RkgCountedPtr<RkStoredSCalcTessData> t{new RkStoredSCalcTessData};
    explicit Tess(const std::vector<FaceRow>& rows) {
        facetest::AddStoredPointsAndNormals(*t, 400);
        for (std::uint32_t i = 0; i < 64; ++i) {
            t->textureCoordinates.Append(0.0f);
        }
        // Faces share one index array, each beginning where the one before ended. Two rows with 8
        // and 6 entries get starts 0 and 8; a start given in the row itself is overwritten.
        std::uint32_t start = 0;
        for (FaceRow row : rows) {
            row.start = start;
            start += static_cast<std::uint32_t>(row.entries.size());
            AddStoredFace(*t, row);
        }
    }
    const RkAnySolidFaceTessData* Face(std::uint32_t i = 0) const { return &t->faces.data[i]; }
    const float* Points() const { return t->coordinates.data; }
    const float* Normals() const { return t->normals.data; }
    const float* Uvs() const { return t->textureCoordinates.data; }
};

using Triple = std::array<std::int32_t, 3>;
using Six = std::array<std::int32_t, 6>;

// Runs the walk to its end and leaves it there: a second call on the same iterator gives an empty
// list unless Reinit comes between. It stops at the first nonzero result, whatever that value is.
template <class It>
std::vector<Triple> Triangles(It& it) {
    std::vector<Triple> out;
    std::int32_t t[3];
    while (it.GetNext(t) == 0) {
        out.push_back({t[0], t[1], t[2]});
    }
    return out;
}

// Same draining as Triangles for walks that also give normals. The six values are point and normal
// for corner 0, then corner 1, then corner 2.
template <class It>
std::vector<Six> Sixes(It& it) {
    std::vector<Six> out;
    std::int32_t t[6];
    while (it.GetNext(t) == 0) {
        out.push_back({t[0], t[1], t[2], t[3], t[4], t[5]});
    }
    return out;
}

// Serves both the point and the normal walk, since the wanted entry comes first in either. The
// walks give addresses of entries, so the value is read through the pointer.
template <class It>
std::vector<std::uint32_t> EntryValues(It& it) {
    std::vector<std::uint32_t> out;
    const std::uint32_t* e[2] = {nullptr, nullptr};
    while (it.GetNext(e) == 0) {
        out.push_back(*e[0]);
    }
    return out;
}

// The order of the arguments is part of the expectation: V(3, 2, 1) and V(1, 3, 2) wind the same
// way but start at different corners, and they compare unequal.
Triple V(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return {static_cast<std::int32_t>(P(a)), static_cast<std::int32_t>(P(b)), static_cast<std::int32_t>(P(c))};
}

std::vector<std::uint32_t> Ps(std::initializer_list<std::uint32_t> ks) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t k : ks) {
        out.push_back(P(k));
    }
    return out;
}

// Takes a copy because the outline tests pass the same array to every GetNext, which replaces its
// contents.
std::vector<std::uint32_t> Values(const RkgArray<std::uint32_t>& a) {
    return std::vector<std::uint32_t>(a.data, a.data + a.size);
}

// ---------------------------------------------------------------------------
// The kind walk and the root

TEST(StoredFaceIterators, FacesWithoutWalkedKindsEndAtOnce) {
    // These values carry only the lowest bit of each group of four, and none of the walks acts on
    // that bit. Sizes and entries for a triangle are still supplied, so a walk that took the bit
    // for a kind would have something to return.
    for (const std::uint16_t kinds : {0x0000, 0x0001, 0x1111}) {
        Tess tess({{.kinds = kinds, .sizes = {1, 3}, .entries = PerVertex(0, 3)}});
        RkAnyIteratorTriangle triangles(tess.Face(), tess.t.Get());
        RkAnyIteratorTriangleNormalSimple simple(tess.Face(), tess.t.Get());
        RkAnyIteratorPoint points(tess.Face(), tess.t.Get());
        RkAnyIteratorEntitiesBounds bounds(tess.Face(), tess.t.Get());
        // Six slots because the simple walk writes point and normal for three corners; the plain
        // triangle walk needs only the first three.
        std::int32_t t[6];
        const std::uint32_t* e[1];
        RkgArray<std::uint32_t> outline;
        EXPECT_EQ(triangles.GetNext(t), kEnd) << kinds;
        EXPECT_EQ(simple.GetNext(t), kEnd) << kinds;
        EXPECT_EQ(points.GetNext(e), kEnd) << kinds;
        EXPECT_EQ(bounds.GetNext(outline), kEnd) << kinds;
        EXPECT_EQ(triangles.GetCurrentIndex(), 0xFFFFFFFFu);
        EXPECT_EQ(points.GetCurrentIndex(), 0xFFFFFFFFu);
    }
}

TEST(StoredFaceIterators, CurrentIndexAcrossBlocks) {
    struct Case {
        const char* what;
        // How sizes reads: each kind present puts in its count, and a fan or strip kind follows it
        // with one size per entity. {2, 2, 3, 3} with kinds 0x0006 is two loose triangles, then
        // two fans of 3 vertices each.
        FaceRow row;
        std::vector<Triple> triangles;
        // The index counts entities, not triangles, so the two triangles of a strip of 4 share
        // one. Loose triangles push it to T - 1 and the first fan does not move it: with T = 2 the
        // four steps give 0, 1, 1, 2.
        std::vector<std::uint32_t> indices;
    } const cases[] = {
        {"triangles then fans: T - 1 for the first fan, then T",
         {.kinds = 0x0006, .sizes = {2, 2, 3, 3}, .entries = PerVertex(0, 6) + PerVertex(6, 6)},
         {V(0, 1, 2), V(3, 4, 5), V(6, 7, 8), V(9, 10, 11)},
         {0, 1, 1, 2}},
        {"a face starting with strips answers 0 from its first step",
         {.kinds = 0x0008, .sizes = {2, 4, 3}, .entries = PerVertex(0, 4) + PerVertex(4, 3)},
         {V(0, 1, 2), V(3, 2, 1), V(4, 5, 6)},
         {0, 0, 1}},
        {"a present triangle kind with count 0 consumes its size entry",
         {.kinds = 0x0006, .sizes = {0, 1, 3}, .entries = PerVertex(0, 3)},
         {V(0, 1, 2)},
         {0}},
    };
    for (const Case& c : cases) {
        Tess tess({c.row});
        RkAnyIteratorTriangle it(tess.Face(), tess.t.Get());
        std::vector<Triple> got;
        std::vector<std::uint32_t> indices;
        std::int32_t t[3];
        while (it.GetNext(t) == 0) {
            got.push_back({t[0], t[1], t[2]});
            // Read straight after the step, since the index belongs to the triangle just given and
            // the next GetNext may move it.
            indices.push_back(it.GetCurrentIndex());
        }
        EXPECT_EQ(got, c.triangles) << c.what;
        EXPECT_EQ(indices, c.indices) << c.what;
    }
}

TEST(StoredFaceIterators, ColoursCountOnlyWithOneForEveryVertex) {
    // Two loose triangles: V = 6 vertex occurrences.
    const Entries entries = PerVertex(0, 6);
    // A colour array opens with a format byte, 0 for three bytes a colour, and then holds one
    // colour for each vertex occurrence: 1 + 6 * 3 = 19 bytes here, and 1 + 6 * 4 = 25 for the
    // four-byte form.
    std::vector<std::uint8_t> rgb(1 + 6 * 3, 7);
    rgb[0] = 0;
    std::vector<std::uint8_t> rgba(1 + 6 * 4, 7);
    rgba[0] = 1;
    // The length must match exactly, not just suffice. Format 0 on the 25-byte array expects 19
    // bytes, so the face counts as uncoloured although there is more than enough data.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> colours;
        std::ptrdiff_t stride;  // 0: uncoloured
    } const cases[] = {
        {"one byte", {1}, 0},
        {"no bytes", {}, 0},
        {"one colour short", std::vector<std::uint8_t>(rgb.begin(), rgb.end() - 3), 0},
        {"RGB sized as RGBA", [&] { auto c = rgba; c[0] = 0; return c; }(), 0},
        {"RGB", rgb, 3},
        {"RGBA", rgba, 4},
    };
    for (const Case& c : cases) {
        Tess tess({{.kinds = 0x0002, .sizes = {2}, .entries = entries, .colours = c.colours}});
        RkAnyIteratorTriangleNormal it(tess.Face(), tess.t.Get());
        std::int32_t t[6];
        const std::uint8_t* colours[3] = {};
        std::vector<const std::uint8_t*> seen;
        while (it.GetNext(t, colours) == 0) {
            seen.insert(seen.end(), colours, colours + 3);
        }
        // Must stop the test on failure, as the loop below indexes six elements.
        ASSERT_EQ(seen.size(), 6u) << c.what;
        const std::uint8_t* const base = tess.Face()->vertexColors.data;
        for (std::size_t v = 0; v < 6; ++v) {
            if (c.stride == 0) {
                EXPECT_EQ(seen[v], nullptr) << c.what;
            } else {
                // The 1 steps over the format byte. Vertex 5 of the RGBA case is at byte 1 + 5 * 4
                // = 21.
                EXPECT_EQ(seen[v], base + 1 + static_cast<std::ptrdiff_t>(v) * c.stride) << c.what;
            }
        }
    }
}

TEST(StoredFaceIterators, AFaceWhoseEntriesPassTheIndicesIsNotWalked) {
    Tess tess({{.kinds = 0x0004, .sizes = {1, 4}, .entries = PerVertex(0, 4)}});
    // The start is moved on a copy, so that the record inside tess stays valid for the second half
    // of the test.
    RkAnySolidFaceTessData face = *tess.Face();
    face.startTriangulated = 2;  // its last two entries lie past the array
    RkAnyIteratorTriangle it(&face, tess.t.Get());
    std::int32_t t[3];
    // The face is refused as a whole. Starting at 2, the fan's first triangle would need entries 2
    // to 7 and still fit in the 8 stored, yet no triangle is given because the fan as a whole runs
    // to entry 9.
    EXPECT_EQ(it.GetNext(t), kEnd);
    // The same record over caller arrays is the caller's to get right.
    RkAnyIteratorTriangle inside(tess.Face(), tess.Points(), tess.Normals(), tess.t->triangulatedIndices.data);
    // This form receives bare pointers and no array length, so the iterator has nothing to check
    // the entries against. The unmoved record is used, and both fan triangles come out.
    EXPECT_EQ(Triangles(inside), (std::vector<Triple>{V(0, 1, 2), V(0, 2, 3)}));
}

TEST(StoredFaceIterators, ReinitStartsTheFaceAgainAndRebinds) {
    Tess tess({{.kinds = 0x0004, .sizes = {1, 4}, .entries = PerVertex(0, 4)},
               {.kinds = 0x0002, .sizes = {1}, .entries = PerVertex(4, 3)}});
    // A default-constructed iterator has no face, and stepping it must give the end value instead
    // of reading through it.
    RkAnyIteratorTriangle it;
    std::int32_t t[3];
    EXPECT_EQ(it.GetNext(t), kEnd) << "unbound";
    it.Reinit(tess.Face(0), tess.t.Get());
    const auto first = Triangles(it);
    EXPECT_EQ(first.size(), 2u);
    // Without arguments the binding is kept and only the position goes back, so the same two
    // triangles come again.
    it.Reinit();
    EXPECT_EQ(Triangles(it), first);
    // The array passed is the start of the index array shared by both faces, not of this face's
    // part. The record's own start, 8 after the first face's 4 * 2 entries, leads to vertex 4.
    it.Reinit(tess.Face(1), tess.Points(), tess.Normals(), tess.t->triangulatedIndices.data);
    EXPECT_EQ(Triangles(it), (std::vector<Triple>{V(4, 5, 6)}));
}

TEST(StoredFaceIterators, RootSlotsAndFaceQueries) {
    RkgCountedPtr<RkAnyTessData> root(new RkAnyTessData);
    // A null manager is refused with -1 and leaves the root unmapped, with no need for an output
    // address.
    EXPECT_EQ(root->AttachOwner(RkgCountedPtr<RkFileMapMgr>(), nullptr), -1);
    EXPECT_FALSE(root->IsMapped());
    EXPECT_EQ(root->RemoveFace(0), 0u);
    EXPECT_EQ(root->GetNumberOfFaces(), 0u);
    RkgCountedPtr<RkFileMapMgr> manager(new RkFileMapMgr);
    // Starts as 7 so that the 0 expected afterwards shows the call wrote to it.
    std::uint32_t out = 7;
    EXPECT_EQ(root->AttachOwner(manager, &out), 0);
    EXPECT_EQ(out, 0u);
    EXPECT_TRUE(root->IsMapped());
    EXPECT_EQ(manager->GetReferenceCount(), 2u) << "the argument's reference released, the owner's kept";
    // Refusing a null owner must not undo the earlier attachment either: the root stays mapped and
    // the manager's count stays at 2.
    EXPECT_EQ(root->AttachOwner(RkgCountedPtr<RkFileMapMgr>(), nullptr), -1);
    EXPECT_TRUE(root->IsMapped()) << "a refused owner leaves bit 0 set";
    EXPECT_EQ(manager->GetReferenceCount(), 2u);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::uint32_t total = 0;
    // On this bare root the call answers -1 even with an open file and a valid total.
    EXPECT_EQ(root->RecordFileOffset(file, &total), -1);
    std::fclose(file);

    Tess tess({{.kinds = 0x0002, .sizes = {1}, .entries = PerVertex(0, 3)},
               {.kinds = 0x0002, .sizes = {1}, .entries = PerVertex(3, 3)}});
    EXPECT_EQ(tess.t->GetNumberOfFaces(), 2u);
    std::uint8_t transparency = 0;
    // With two faces, index 2 is the first one out of range, and the result is false. Transparency
    // starts at 0, so the 0xFF checked below can only come from the successful call.
    EXPECT_FALSE(tess.t->GetFaceTransparency(2, transparency));
    EXPECT_TRUE(tess.t->GetFaceTransparency(1, transparency));
    EXPECT_EQ(transparency, 0xFF) << "a face without style";
    // False is the answer both for a face without a picture and for an index out of range, so a
    // caller cannot tell the two apart from this result.
    EXPECT_FALSE(tess.t->HasTexturedPicture(0));
    EXPECT_FALSE(tess.t->HasTexturedPicture(2));
}

TEST(StoredFaceIterators, RecordAccessors) {
    RkAnySolidFaceTessData face;
    // A wire size packs its vertex count with two flags in the top bits, 0x8000 for closing and
    // 0x4000 for a second one. Reading the size must mask both: 2 | 0x4000 reads as 2.
    facetest::Fill(face.wireSizes, {std::uint16_t{5}, std::uint16_t{2 | 0x4000}});
    facetest::Fill(face.triangulatedSizes, {1u, 4u});
    // Setting and clearing the closing bit must leave the count alone, so the size is read while
    // the bit is set.
    face.SetWireClosing(0, true);
    EXPECT_TRUE(face.IsWireClosing(0));
    EXPECT_EQ(face.GetWireSize(0), 5u);
    face.SetWireClosing(0, false);
    EXPECT_FALSE(face.IsWireClosing(0));
    EXPECT_TRUE(face.IsWireFlag0x4000(1));
    EXPECT_FALSE(face.IsWireClosing(1));
    EXPECT_EQ(face.GetWireSize(1), 2u);
    // The argument is a position in the sizes array, not a fan number. Position 0 holds the count
    // of fans, so the only fan's size is at position 1.
    face.SetOneNormal(1, true);
    EXPECT_EQ(face.triangulatedSizes.data[1], 4u | kBit30);
    EXPECT_TRUE(face.HasOneNormal(1));
    face.SetOneNormal(1, false);
    EXPECT_FALSE(face.HasOneNormal(1));
    // Both ends of the range are checked: 2 is the first position past the two entries, and -1
    // lies before them. Such indices throw instead of returning a default.
    EXPECT_THROW(face.HasOneNormal(2), RkStrongAssertFailed);
    EXPECT_THROW(face.HasOneNormal(-1), RkStrongAssertFailed);
    EXPECT_THROW(face.GetWireSize(2), RkStrongAssertFailed);
    EXPECT_THROW(face.SetWireClosing(-1, true), RkStrongAssertFailed);
    bool rgba = false;
    EXPECT_FALSE(face.GetColourFormat(rgba));
    facetest::Fill(face.vertexColors, {std::uint8_t{1}});
    // One byte is a format without colours and reads as uncoloured, just like the empty array
    // above.
    EXPECT_FALSE(face.GetColourFormat(rgba));
    facetest::Fill(face.vertexColors, {std::uint8_t{3}, std::uint8_t{0}});
    // Two bytes are enough for this call; it does not compare the length with the vertices as the
    // triangle walk does. A first byte of 3 also reads as RGBA, so not only 1 selects it.
    EXPECT_TRUE(face.GetColourFormat(rgba));
    EXPECT_TRUE(rgba);
    face.textureIndexCount = 2;
    EXPECT_EQ(face.GetTextureIndexCount(), 2u);
}

// ---------------------------------------------------------------------------
// Vertex and triangle walks

TEST(StoredFaceIterators, VertexWalks) {
    struct Case {
        const char* what;
        // In the mixed row, kinds 0x2420 with sizes {1, 1, 4, 1} read as one one-normal triangle,
        // one textured fan of 4 vertices, then one textured one-normal triangle. Taking the kinds
        // in another order would use the fan's 4 as a count.
        FaceRow row;
        // The point walk covers textured kinds too and gives each vertex occurrence of an entity
        // once, not once per triangle: a fan of 4 gives 4 points, not 6.
        std::vector<std::uint32_t> points;
        // A one-normal triangle repeats its normal for all three vertices, while a bit-30 strip
        // gives its normal once. Textured kinds add nothing here.
        std::vector<std::uint32_t> normals;
        // Like the normal walk, this one leaves out the textured kinds. For the bit-30 strip it
        // still gives all 5 points, although the normal walk gives one entry.
        std::vector<std::uint32_t> pointNormalPoints;  // the point-normal walk's points
    } const cases[] = {
        {"fan of 4, pivot first",
         {.kinds = 0x0004, .sizes = {1, 4}, .entries = PerVertex(0, 4)},
         Ps({0, 1, 2, 3}),
         {N(0), N(1), N(2), N(3)},
         Ps({0, 1, 2, 3})},
        {"one-normal triangles",
         {.kinds = 0x0020, .sizes = {2}, .entries = OneNormal(999, 0, 3) + OneNormal(998, 3, 3)},
         Ps({0, 1, 2, 3, 4, 5}),
         {999, 999, 999, 998, 998, 998},
         Ps({0, 1, 2, 3, 4, 5})},
        {"bit-30 strip of 5",
         {.kinds = 0x0080, .sizes = {1, 5 | kBit30}, .entries = OneNormal(999, 0, 5)},
         Ps({0, 1, 2, 3, 4}),
         {999},
         Ps({0, 1, 2, 3, 4})},
        {"only textured kinds",
         {.kinds = 0x0800, .sizes = {1, 4}, .entries = PerVertex(0, 4, 1), .textures = 1},
         Ps({0, 1, 2, 3}),
         {},
         {}},
        {"one-normal, textured triangles and textured fans read their size entries in order",
         {.kinds = 0x2420,
          .sizes = {1, 1, 4, 1},
          .entries = OneNormal(999, 0, 3) + PerVertex(3, 4, 2) + OneNormal(998, 7, 3, 2),
          .textures = 2},
         Ps({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
         {999, 999, 999},
         Ps({0, 1, 2})},
        {"a fan of 2 between two fans of 3 is stepped over",
         {.kinds = 0x0004, .sizes = {3, 3, 2, 3}, .entries = PerVertex(0, 3) + PerVertex(3, 2) + PerVertex(5, 3)},
         Ps({0, 1, 2, 5, 6, 7}),
         {N(0), N(1), N(2), N(5), N(6), N(7)},
         Ps({0, 1, 2, 5, 6, 7})},
    };
    for (const Case& c : cases) {
        Tess tess({c.row});
        RkAnyIteratorPoint points(tess.Face(), tess.t.Get());
        RkAnyIteratorNormal normals(tess.Face(), tess.t.Get());
        EXPECT_EQ(EntryValues(points), c.points) << c.what;
        EXPECT_EQ(EntryValues(normals), c.normals) << c.what;
        RkAnyIteratorPointNormal pairs(tess.Face(), tess.t.Get());
        std::vector<std::uint32_t> pairPoints;
        const std::uint32_t* e[2];
        std::size_t i = 0;
        while (pairs.GetNext(e) == 0) {
            pairPoints.push_back(*e[0]);
            // Pairs can be matched with the normal walk only when both are equally long. The
            // bit-30 strip has 5 pairs against 1 normal, so there only the points are checked.
            if (c.normals.size() == c.pointNormalPoints.size()) {
                EXPECT_EQ(*e[1], c.normals[i]) << c.what << " pair " << i;
            }
            ++i;
        }
        EXPECT_EQ(pairPoints, c.pointNormalPoints) << c.what;
        // The pointer forms give the same entries as addresses.
        RkAnyIteratorPoint pointers(tess.Face(), tess.t.Get());
        const float* address[1];
        for (const std::uint32_t p : c.points) {
            ASSERT_EQ(pointers.GetNext(address), 0u);
            // The entry is added to the float array unscaled: vertex 2 is at coordinates + 6.
            EXPECT_EQ(address[0], tess.Points() + p);
        }
        EXPECT_EQ(pointers.GetNext(address), kEnd);
    }
}

TEST(StoredFaceIterators, VertexWalkCountsALooseTriangleAfterItsThirdVertex) {
    Tess tess({{.kinds = 0x0002, .sizes = {2}, .entries = PerVertex(0, 6)}});
    RkAnyIteratorPoint it(tess.Face(), tess.t.Get());
    const std::uint32_t* e[1];
    std::vector<std::uint32_t> indices;
    while (it.GetNext(e) == 0) {
        indices.push_back(it.GetCurrentIndex());
    }
    // The index moves when the third vertex is given. While the first two vertices of the second
    // triangle are read it still names the first triangle, and before any triangle is complete it
    // is the all-ones value.
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{kEnd, kEnd, 0, 0, 0, 1}));
}

TEST(StoredFaceIterators, TriangleWalks) {
    struct Case {
        const char* what;
        // Fans and strips under three vertices give no triangle, but their entries must be passed.
        // With fan sizes 4, 2, 4 the entries take 8, 4 and 8 places, so the third fan starts at
        // entry 12.
        FaceRow row;
        // A fan or strip of m vertices gives m - 2 triangles. Every second strip triangle is
        // turned to keep the winding, and the starting corner depends on the kind: an untextured
        // strip gives (k + 2, k + 1, k), a textured one (k, k + 2, k + 1).
        std::vector<Triple> triangles;
    } const cases[] = {
        {"one loose triangle", {.kinds = 0x0002, .sizes = {1}, .entries = PerVertex(0, 3)}, {V(0, 1, 2)}},
        {"fan of 5",
         {.kinds = 0x0004, .sizes = {1, 5}, .entries = PerVertex(0, 5)},
         {V(0, 1, 2), V(0, 2, 3), V(0, 3, 4)}},
        {"strip of 5, kind 0x8",
         {.kinds = 0x0008, .sizes = {1, 5}, .entries = PerVertex(0, 5)},
         {V(0, 1, 2), V(3, 2, 1), V(2, 3, 4)}},
        {"strip of 5, kind 0x800",
         {.kinds = 0x0800, .sizes = {1, 5}, .entries = PerVertex(0, 5, 1), .textures = 1},
         {V(0, 1, 2), V(1, 3, 2), V(2, 3, 4)}},
        {"textured loose triangles, T = 2: corners at entries 3, 7, 11",
         {.kinds = 0x0200, .sizes = {2}, .entries = PerVertex(0, 6, 2), .textures = 2},
         {V(0, 1, 2), V(3, 4, 5)}},
        {"bit-30 fan of 4 takes 5 entries, the next fan starts right after",
         {.kinds = 0x0040, .sizes = {2, 4 | kBit30, 3}, .entries = OneNormal(999, 0, 4) + PerVertex(4, 3)},
         {V(0, 1, 2), V(0, 2, 3), V(4, 5, 6)}},
        {"fans and strips of one category: all fans first",
         {.kinds = 0x000C, .sizes = {1, 3, 1, 4}, .entries = PerVertex(0, 3) + PerVertex(3, 4)},
         {V(0, 1, 2), V(3, 4, 5), V(6, 5, 4)}},
        {"a fan of 2 between two fans of 4 is stepped over",
         {.kinds = 0x0004,
          .sizes = {3, 4, 2, 4},
          .entries = PerVertex(0, 4) + PerVertex(4, 2) + PerVertex(6, 4)},
         {V(0, 1, 2), V(0, 2, 3), V(6, 7, 8), V(6, 8, 9)}},
        {"fans of 0 and 1 vertices and a strip of 2 are stepped over too",
         {.kinds = 0x000C,
          .sizes = {3, 0, 1, 3, 2, 2, 3},
          .entries = PerVertex(0, 1) + PerVertex(1, 3) + PerVertex(4, 2) + PerVertex(6, 3)},
         {V(1, 2, 3), V(6, 7, 8)}},
        {"one-normal textured kinds with bit 30, T = 1",
         {.kinds = 0xC000,
          .sizes = {1, 4 | kBit30, 1, 4 | kBit30},
          .entries = OneNormal(999, 0, 4, 1) + OneNormal(998, 4, 4, 1),
          .textures = 1},
         {V(0, 1, 2), V(0, 2, 3), V(4, 5, 6), V(5, 7, 6)}},
    };
    for (const Case& c : cases) {
        Tess tess({c.row});
        RkAnyIteratorTriangle it(tess.Face(), tess.t.Get());
        EXPECT_EQ(Triangles(it), c.triangles) << c.what;
        // The walk above has already reached its end, so this call must both report the end again
        // and leave the caller's array as it was.
        std::int32_t t[3] = {5, 5, 5};
        EXPECT_EQ(it.GetNext(t), kEnd);
        EXPECT_EQ(t[0], 5) << "nothing written after the end";
        // Pointer form: coordinates + index.
        RkAnyIteratorTriangle pointers(tess.Face(), tess.t.Get());
        // A new iterator is needed because the first is used up; the index and pointer forms are
        // separate overloads over the same kind of walk.
        const float* corners[3];
        for (const Triple& tri : c.triangles) {
            ASSERT_EQ(pointers.GetNext(corners), 0u) << c.what;
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(corners[i], tess.Points() + tri[i]) << c.what;
            }
        }
        const float* untouched[3] = {nullptr, nullptr, nullptr};
        EXPECT_EQ(pointers.GetNext(untouched), kEnd);
        EXPECT_EQ(untouched[0], nullptr);
    }
}

// ---------------------------------------------------------------------------
// Triangles with normals

TEST(StoredFaceIterators, TrianglesWithNormals) {
    const auto pn = [](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        return Six{static_cast<std::int32_t>(P(a)), static_cast<std::int32_t>(N(a)), static_cast<std::int32_t>(P(b)),
                   static_cast<std::int32_t>(N(b)), static_cast<std::int32_t>(P(c)), static_cast<std::int32_t>(N(c))};
    };
    // This walk repeats a shared normal on all three corners. The simple walk further down marks
    // the triangle with kNo instead, so the two expectations must not be swapped.
    const auto single = [](std::int32_t n, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        return Six{static_cast<std::int32_t>(P(a)), n, static_cast<std::int32_t>(P(b)), n,
                   static_cast<std::int32_t>(P(c)), n};
    };
    struct Case {
        const char* what;
        FaceRow row;
        // A one-normal fan or strip kind does not settle the layout by itself. Kind 0x0040 with
        // size 4 and bit 30 clear holds 8 entries and gives each corner its own normal; loose
        // triangles of 0x0020 have no size entry and share one normal by kind alone.
        std::vector<Six> triangles;
    } const cases[] = {
        {"strip of 4, kind 0x8", {.kinds = 0x0008, .sizes = {1, 4}, .entries = PerVertex(0, 4)},
         {pn(0, 1, 2), pn(3, 2, 1)}},
        {"strip of 4, kind 0x800",
         {.kinds = 0x0800, .sizes = {1, 4}, .entries = PerVertex(0, 4, 2), .textures = 2},
         {pn(0, 1, 2), pn(1, 3, 2)}},
        {"one-normal fan with bit 30",
         {.kinds = 0x0040, .sizes = {1, 4 | kBit30}, .entries = OneNormal(999, 0, 4)},
         {single(999, 0, 1, 2), single(999, 0, 2, 3)}},
        {"one-normal fan, flag clear", {.kinds = 0x0040, .sizes = {1, 4}, .entries = PerVertex(0, 4)},
         {pn(0, 1, 2), pn(0, 2, 3)}},
        {"one-normal loose triangle", {.kinds = 0x0020, .sizes = {1}, .entries = OneNormal(999, 0, 3)},
         {single(999, 0, 1, 2)}},
        {"fan of 3, then the next entity 3 vertices later",
         {.kinds = 0x0004, .sizes = {2, 3, 3}, .entries = PerVertex(0, 3) + PerVertex(3, 3)},
         {pn(0, 1, 2), pn(3, 4, 5)}},
        {"textured kinds only: 0x2000 with 0x8000",
         {.kinds = 0xA000,
          .sizes = {1, 1, 4},
          .entries = OneNormal(999, 0, 3, 1) + PerVertex(3, 4, 1),
          .textures = 1},
         {single(999, 0, 1, 2), pn(3, 4, 5), pn(4, 6, 5)}},
    };
    for (const Case& c : cases) {
        Tess tess({c.row});
        RkAnyIteratorTriangleNormal it(tess.Face(), tess.t.Get());
        EXPECT_EQ(Sixes(it), c.triangles) << c.what;
        std::int32_t t[6] = {5, 5, 5, 5, 5, 5};
        EXPECT_EQ(it.GetNext(t), kEnd);
        // Asked twice on purpose: the end must hold on repeated calls and not start the face over.
        EXPECT_EQ(it.GetNext(t), kEnd);
        EXPECT_EQ(t[0], 5) << "nothing written after the end";
        RkAnyIteratorTriangleNormal pointers(tess.Face(), tess.t.Get());
        const float* p[6];
        for (const Six& s : c.triangles) {
            ASSERT_EQ(pointers.GetNext(p), 0u);
            for (int i = 0; i < 3; ++i) {
                // Points sit in the even slots and normals in the odd ones, each added to its own
                // array.
                EXPECT_EQ(p[2 * i], tess.Points() + s[2 * i]);
                EXPECT_EQ(p[2 * i + 1], tess.Normals() + s[2 * i + 1]);
            }
        }
        EXPECT_EQ(pointers.GetNext(p), kEnd);
    }
}

TEST(StoredFaceIterators, ColoursFollowTheCorners) {
    std::vector<std::uint8_t> rgba(1 + 4 * 4, 0);
    rgba[0] = 1;
    Tess tess({{.kinds = 0x0008, .sizes = {1, 4}, .entries = PerVertex(0, 4), .colours = rgba}});
    // Skips the format byte, so vertex k's colour is at c + 4 * k.
    const std::uint8_t* const c = tess.Face()->vertexColors.data + 1;
    RkAnyIteratorTriangleNormal it(tess.Face(), tess.t.Get());
    const float* p[6];
    const std::uint8_t* colours[3];
    ASSERT_EQ(it.GetNext(p, colours), 0u);
    EXPECT_EQ(colours[0], c);
    EXPECT_EQ(colours[1], c + 4);
    EXPECT_EQ(colours[2], c + 8);
    ASSERT_EQ(it.GetNext(p, colours), 0u);  // (V3, V2, V1)
    // Colours go with the vertex, not with the slot. The strip's second triangle is turned, so its
    // first corner is vertex 3 at c + 12.
    EXPECT_EQ(colours[0], c + 12);
    EXPECT_EQ(colours[1], c + 8);
    EXPECT_EQ(colours[2], c + 4);
    EXPECT_EQ(it.GetNext(p, colours), kEnd);

    // A fan keeps its pivot's colour; a short fan's colours are passed.
    std::vector<std::uint8_t> rgb(1 + 9 * 3, 0);
    Tess fans({{.kinds = 0x0004,
                .sizes = {3, 4, 2, 3},
                .entries = PerVertex(0, 4) + PerVertex(4, 2) + PerVertex(6, 3),
                .colours = rgb}});
    const std::uint8_t* const f = fans.Face()->vertexColors.data + 1;
    RkAnyIteratorTriangleNormal fan(fans.Face(), fans.t.Get());
    std::int32_t t[6];
    // Vertex numbers by order of occurrence. The last fan starts at 6, not 4, because the two
    // colours of the short fan are stepped over: its first corner is at f + 18.
    const std::vector<std::array<int, 3>> expected = {{0, 1, 2}, {0, 2, 3}, {6, 7, 8}};
    for (const auto& vertices : expected) {
        ASSERT_EQ(fan.GetNext(t, colours), 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(colours[i], f + 3 * vertices[i]);
        }
    }
    EXPECT_EQ(fan.GetNext(t, colours), kEnd);
}

TEST(StoredFaceIterators, SimpleTrianglesMarkOneNormal) {
    const auto own = [](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        return Six{static_cast<std::int32_t>(P(a)), static_cast<std::int32_t>(N(a)), static_cast<std::int32_t>(P(b)),
                   static_cast<std::int32_t>(N(b)), static_cast<std::int32_t>(P(c)), static_cast<std::int32_t>(N(c))};
    };
    // One normal for the triangle, on its first corner. The two kNo values let a caller tell this
    // from three corners that happen to have equal normals.
    const auto marked = [](std::int32_t n, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        return Six{static_cast<std::int32_t>(P(a)), n, static_cast<std::int32_t>(P(b)), kNo,
                   static_cast<std::int32_t>(P(c)), kNo};
    };
    const auto n = [](std::uint32_t k) { return static_cast<std::int32_t>(N(k)); };
    struct Case {
        const char* what;
        FaceRow row;
        // For a one-normal strip without bit 30, triangle k is marked with the normal of strip
        // vertex k, not of its first corner. The second triangle is (3, 2, 1), but its normal is
        // that of vertex 1.
        std::vector<Six> entity;   // entity form and colour form
        // Differs from the entity form in one case here: kind 0x8000 without bit 30 is marked
        // through the entity and colour forms, but has its own normals through the texture forms.
        // The overload chosen therefore changes the normals, not just the extra outputs.
        std::vector<Six> texture;  // the forms with texture positions
    } const cases[] = {
        {"one-normal loose triangle", {.kinds = 0x0020, .sizes = {1}, .entries = OneNormal(999, 0, 3)},
         {marked(999, 0, 1, 2)}, {marked(999, 0, 1, 2)}},
        {"bit-30 fan", {.kinds = 0x0040, .sizes = {1, 4 | kBit30}, .entries = OneNormal(999, 0, 4)},
         {marked(999, 0, 1, 2), marked(999, 0, 2, 3)}, {marked(999, 0, 1, 2), marked(999, 0, 2, 3)}},
        {"one-normal strip of 4 without bit 30: V0's then V1's normal",
         {.kinds = 0x0080, .sizes = {1, 4}, .entries = PerVertex(0, 4)},
         {marked(n(0), 0, 1, 2), marked(n(1), 3, 2, 1)}, {marked(n(0), 0, 1, 2), marked(n(1), 3, 2, 1)}},
        {"textured one-normal fan without bit 30: unmarked",
         {.kinds = 0x4000, .sizes = {1, 4}, .entries = PerVertex(0, 4, 1), .textures = 1},
         {own(0, 1, 2), own(0, 2, 3)}, {own(0, 1, 2), own(0, 2, 3)}},
        {"0x8000 without its flag: marked, but own normals through the texture forms",
         {.kinds = 0x8000, .sizes = {1, 4}, .entries = PerVertex(0, 4, 1), .textures = 1},
         {marked(n(0), 0, 1, 2), marked(n(1), 1, 3, 2)}, {own(0, 1, 2), own(1, 3, 2)}},
        {"0x800 without 0x400: the textured strips come out",
         {.kinds = 0x0800, .sizes = {1, 4}, .entries = PerVertex(0, 4, 1), .textures = 1},
         {own(0, 1, 2), own(1, 3, 2)}, {own(0, 1, 2), own(1, 3, 2)}},
    };
    for (const Case& c : cases) {
        Tess tess({c.row});
        RkAnyIteratorTriangleNormalSimple entity(tess.Face(), tess.t.Get());
        EXPECT_EQ(Sixes(entity), c.entity) << c.what;
        // Each form gets its own iterator, since every GetNext overload moves the iterator it is
        // called on.
        RkAnyIteratorTriangleNormalSimple coloured(tess.Face(), tess.t.Get());
        RkAnyIteratorTriangleNormalSimple textured(tess.Face(), tess.t.Get());
        std::int32_t t[6];
        std::int32_t uv[6];
        const std::uint8_t* colours[3];
        std::vector<Six> viaColours;
        std::vector<Six> viaTextures;
        while (coloured.GetNext(t, colours) == 0) {
            viaColours.push_back({t[0], t[1], t[2], t[3], t[4], t[5]});
            // The colour output is set even on a face without colours, where it becomes null.
            EXPECT_EQ(colours[0], nullptr);
        }
        while (textured.GetNext(t, uv) == 0) {
            viaTextures.push_back({t[0], t[1], t[2], t[3], t[4], t[5]});
        }
        EXPECT_EQ(viaColours, c.entity) << c.what;
        EXPECT_EQ(viaTextures, c.texture) << c.what;
        // Pointer form: a marked triangle's one normal on all three corners.
        RkAnyIteratorTriangleNormalSimple pointers(tess.Face(), tess.t.Get());
        const float* p[6];
        for (const Six& s : c.entity) {
            ASSERT_EQ(pointers.GetNext(p), 0u);
            for (int i = 0; i < 3; ++i) {
                // A kNo at the second corner tells that the triangle is marked. Its one normal,
                // s[1], is then expected at every corner, because the pointer form resolves the
                // mark instead of passing it on.
                const std::int32_t normal = s[3] == kNo ? s[1] : s[2 * i + 1];
                EXPECT_EQ(p[2 * i], tess.Points() + s[2 * i]) << c.what;
                EXPECT_EQ(p[2 * i + 1], tess.Normals() + normal) << c.what;
            }
        }
        EXPECT_EQ(pointers.GetNext(p), kEnd);
    }
}

TEST(StoredFaceIterators, SimpleTexturePositions) {
    // T = 2: an untextured triangle, then a textured one.
    Tess tess({{.kinds = 0x0202, .sizes = {1, 1}, .entries = PerVertex(0, 3) + PerVertex(3, 3, 2), .textures = 2}});
    RkAnyIteratorTriangleNormalSimple it(tess.Face(), tess.t.Get());
    std::int32_t t[6];
    std::int32_t uv[6];
    ASSERT_EQ(it.GetNext(t, uv), 0u);
    // The number of positions written follows the face's texture count, not the triangle's kind: 3
    // corners * 2 textures = 6 slots, filled with kNo here.
    for (const std::int32_t position : uv) {
        EXPECT_EQ(position, kNo);
    }
    ASSERT_EQ(it.GetNext(t, uv), 0u);
    // Grouped by corner, then by texture: 24, 26 for vertex 3, then 32, 34 for vertex 4, then 40,
    // 42 for vertex 5.
    const std::vector<std::int32_t> expected = {
        static_cast<std::int32_t>(Tex(3, 0)), static_cast<std::int32_t>(Tex(3, 1)),
        static_cast<std::int32_t>(Tex(4, 0)), static_cast<std::int32_t>(Tex(4, 1)),
        static_cast<std::int32_t>(Tex(5, 0)), static_cast<std::int32_t>(Tex(5, 1))};
    EXPECT_EQ(std::vector<std::int32_t>(uv, uv + 6), expected);
    EXPECT_EQ(it.GetNext(t, uv), kEnd);

    // Pointer forms: null for the untextured triangle, else the array + position.
    RkAnyIteratorTriangleNormalSimple pointers(tess.Face(), tess.t.Get());
    const float* p[6];
    const float* uvs[6];
    const std::uint8_t* colours[3];
    // This call passes colours and the one for the second triangle does not. Both move the same
    // walk, so the forms can be mixed from step to step.
    ASSERT_EQ(pointers.GetNext(p, uvs, colours), 0u);
    for (const float* address : uvs) {
        EXPECT_EQ(address, nullptr);
    }
    EXPECT_EQ(colours[0], nullptr);
    ASSERT_EQ(pointers.GetNext(p, uvs), 0u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(uvs[i], tess.Uvs() + expected[i]);
    }

    // No colours: the texture-and-colour form gives null colours and the same
    // positions as the texture form.
    RkAnyIteratorTriangleNormalSimple both(tess.Face(), tess.t.Get());
    std::int32_t uv2[6];
    // Only steps past the untextured triangle; the textured one that follows is the one compared.
    both.GetNext(t, uv2, colours);
    ASSERT_EQ(both.GetNext(t, uv2, colours), 0u);
    EXPECT_EQ(std::vector<std::int32_t>(uv2, uv2 + 6), expected);
    EXPECT_EQ(colours[2], nullptr);

    // T = 0: nothing is written to the texture outputs.
    Tess plain({{.kinds = 0x0002, .sizes = {1}, .entries = PerVertex(0, 3)}});
    RkAnyIteratorTriangleNormalSimple none(plain.Face(), plain.t.Get());
    std::int32_t sentinel[3] = {42, 42, 42};
    ASSERT_EQ(none.GetNext(t, sentinel), 0u);
    EXPECT_EQ(sentinel[0], 42);
    RkAnyIteratorTriangleNormalSimple nonePointers(plain.Face(), plain.t.Get());
    // The sentinel's address is used just as a recognisable non-null value and is not read as
    // floats.
    const float* untouched[1] = {reinterpret_cast<const float*>(&sentinel)};
    ASSERT_EQ(nonePointers.GetNext(p, untouched), 0u);
    EXPECT_EQ(untouched[0], reinterpret_cast<const float*>(&sentinel));
}

// The three triangle walks agree, corner by corner and index by index, with
// each other and with triangles derived independently from the entities the
// random face was built from.
TEST(StoredFaceIterators, TriangleWalksAgreeOnRandomFaces) {
    // The seed is fixed and the generator's sequence is set by the standard, so each run builds
    // the same faces and the round printed by a failure can be reproduced. Adding, removing or
    // reordering a draw changes the faces that follow.
    std::mt19937 random(20261230);
    // The order is the one in which a face stores its kinds, so sizes, entries and expected
    // triangles can be appended in a single pass.
    const std::uint16_t kinds[12] = {0x0002, 0x0004, 0x0008, 0x0020, 0x0040, 0x0080,
                                     0x0200, 0x0400, 0x0800, 0x2000, 0x4000, 0x8000};
    for (int round = 0; round < 300; ++round) {
        const std::uint32_t textures = random() % 3;
        FaceRow row;
        row.textures = static_cast<std::uint16_t>(textures);
        std::vector<Triple> expected;
        std::uint32_t vertex = 0;
        std::uint32_t normal = 0;
        for (const std::uint16_t kind : kinds) {
            if (random() % 2 == 0) {
                continue;
            }
            row.kinds = static_cast<std::uint16_t>(row.kinds | kind);
            // The mask picks the kinds 0x0200, 0x0400, 0x0800, 0x2000, 0x4000 and 0x8000, whose
            // vertices carry texture entries. The other kinds carry none even when the face has
            // textures.
            const bool textured = (kind & 0xEE00) != 0;
            const std::uint32_t t = textured ? textures : 0;
            // A count of 0 leaves the kind present, and its size entry must still be consumed,
            // unlike a kind skipped above, which has no size entry.
            const std::uint32_t count = random() % 4;
            row.sizes.push_back(count);
            const bool triangles = (kind & 0x2222) != 0;
            for (std::uint32_t e = 0; e < count; ++e) {
                // 0 to 7 vertices, so fans and strips too short for a triangle turn up as well. At
                // most 8 * 3 * 7 + 4 * 3 * 3 = 204 vertices arise, below the 400 that Tess passes
                // on for its arrays.
                const std::uint32_t m = triangles ? 3 : random() % 8;
                const bool oneNormalKind = (kind & 0xE0E0) != 0;
                // One-normal loose triangles always share their normal, while fans and strips of
                // those kinds choose at random and record the choice in bit 30. An entity of 0
                // vertices with the bit set still stores its normal entry.
                const bool single = triangles ? (kind == 0x0020 || kind == 0x2000) : oneNormalKind && random() % 2;
                if (!triangles) {
                    row.sizes.push_back(m | (single ? kBit30 : 0u));
                }
                if (single) {
                    // A running number is used instead of N, whose range would meet the points
                    // from vertex 200 on.
                    row.entries.push_back(3 * normal++);
                }
                for (std::uint32_t k = 0; k < m; ++k) {
                    if (!single) {
                        row.entries.push_back(3 * normal++);
                    }
                    for (std::uint32_t j = 0; j < t; ++j) {
                        // The value is not compared here. The entry is there to put the points
                        // where a textured layout has them.
                        row.entries.push_back(0);
                    }
                    row.entries.push_back(P(vertex + k));
                }
                const auto v = [&](std::uint32_t k) { return vertex + k; };
                if (triangles) {
                    expected.push_back(V(v(0), v(1), v(2)));
                } else if ((kind & 0x4444) != 0) {
                    // Written as k + 2 < m because m is unsigned: m - 2 would wrap to a huge
                    // number for 0 or 1 vertices.
                    for (std::uint32_t k = 0; k + 2 < m; ++k) {
                        expected.push_back(V(v(0), v(k + 1), v(k + 2)));
                    }
                } else {
                    for (std::uint32_t k = 0; k + 2 < m; ++k) {
                        if (k % 2 == 0) {
                            expected.push_back(V(v(k), v(k + 1), v(k + 2)));
                        } else if (!textured) {
                            expected.push_back(V(v(k + 2), v(k + 1), v(k)));
                        } else {
                            // A textured strip keeps its first corner and swaps the other two. For
                            // k = 1 this is (1, 3, 2), where the untextured branch gives (3, 2,
                            // 1).
                            expected.push_back(V(v(k), v(k + 2), v(k + 1)));
                        }
                    }
                }
                // Moves on by m even when the entity was too short for a triangle, because its
                // vertices were stored all the same.
                vertex += m;
            }
        }
        Tess tess({row});
        RkAnyIteratorTriangle plain(tess.Face(), tess.t.Get());
        RkAnyIteratorTriangleNormal normals(tess.Face(), tess.t.Get());
        RkAnyIteratorTriangleNormalSimple simple(tess.Face(), tess.t.Get());
        std::vector<Triple> got;
        for (;;) {
            std::int32_t a[3];
            std::int32_t b[6];
            std::int32_t c[6];
            const std::uint32_t ra = plain.GetNext(a);
            const std::uint32_t rb = normals.GetNext(b);
            const std::uint32_t rc = simple.GetNext(c);
            // The walks go in lockstep, so they must also end on the same step. A mismatch stops
            // the test before corners are read that one of the walks may not have written.
            ASSERT_EQ(ra, rb) << round;
            ASSERT_EQ(ra, rc) << round;
            if (ra != 0) {
                break;
            }
            got.push_back({a[0], a[1], a[2]});
            EXPECT_EQ(Triple({b[0], b[2], b[4]}), got.back()) << round;
            EXPECT_EQ(Triple({c[0], c[2], c[4]}), got.back()) << round;
            // The indices are compared only among the walks; their absolute values are fixed by
            // CurrentIndexAcrossBlocks.
            EXPECT_EQ(plain.GetCurrentIndex(), normals.GetCurrentIndex()) << round;
            EXPECT_EQ(plain.GetCurrentIndex(), simple.GetCurrentIndex()) << round;
        }
        // Checked once at the end, so triangles missing from all three walks are caught as well.
        EXPECT_EQ(got, expected) << round;
    }
}

// ---------------------------------------------------------------------------
// Outlines and wires

TEST(StoredFaceIterators, EntityOutlinesAndEdges) {
    using Pieces = std::vector<std::vector<std::uint32_t>>;
    struct Case {
        const char* what;
        FaceRow row;
        // One closed outline per entity, without repeating its first point. A strip goes up its
        // odd vertices and back down the even ones: 6 vertices give 1, 3, 5, 4, 2, 0.
        Pieces bounds;
        // The same outline cut into pieces, starting with edge 0 to 1 and sharing end points. A
        // fan gives that edge, its rim and the way back to the pivot; a strip gives the odd side,
        // the cross edge and the even side. In a strip of 3 the odd side is one vertex, and that
        // single-point piece is still given.
        Pieces edges;
    } const cases[] = {
        {"two loose triangles", {.kinds = 0x0002, .sizes = {2}, .entries = PerVertex(0, 6)},
         {Ps({0, 1, 2}), Ps({3, 4, 5})},
         {Ps({0, 1}), Ps({1, 2}), Ps({2, 0}), Ps({3, 4}), Ps({4, 5}), Ps({5, 3})}},
        {"fan of 5", {.kinds = 0x0004, .sizes = {1, 5}, .entries = PerVertex(0, 5)},
         {Ps({0, 1, 2, 3, 4})},
         {Ps({0, 1}), Ps({1, 2, 3, 4}), Ps({4, 0})}},
        {"strip of 6", {.kinds = 0x0008, .sizes = {1, 6}, .entries = PerVertex(0, 6)},
         {Ps({1, 3, 5, 4, 2, 0})},
         {Ps({0, 1}), Ps({1, 3, 5}), Ps({5, 4}), Ps({4, 2, 0})}},
        {"strip of 5", {.kinds = 0x0008, .sizes = {1, 5}, .entries = PerVertex(0, 5)},
         {Ps({1, 3, 4, 2, 0})},
         {Ps({0, 1}), Ps({1, 3}), Ps({3, 4}), Ps({4, 2, 0})}},
        {"bit-30 fan, then the next entity after P3",
         {.kinds = 0x0040, .sizes = {2, 4 | kBit30, 3}, .entries = OneNormal(999, 0, 4) + PerVertex(4, 3)},
         {Ps({0, 1, 2, 3}), Ps({4, 5, 6})},
         {Ps({0, 1}), Ps({1, 2, 3}), Ps({3, 0}), Ps({4, 5}), Ps({5, 6}), Ps({6, 4})}},
        {"textured bit-30 strip, T = 2: points at entries 3, 6, 9, 12, the next entity at 13",
         {.kinds = 0x8000,
          .sizes = {2, 4 | kBit30, 3 | kBit30},
          .entries = OneNormal(999, 0, 4, 2) + OneNormal(998, 4, 3, 2),
          .textures = 2},
         {Ps({1, 3, 2, 0}), Ps({5, 6, 4})},
         {Ps({0, 1}), Ps({1, 3}), Ps({3, 2}), Ps({2, 0}), Ps({4, 5}), Ps({5}), Ps({5, 6}), Ps({6, 4})}},
        {"a strip of 2 is stepped over",
         {.kinds = 0x0008, .sizes = {2, 2, 3}, .entries = PerVertex(0, 2) + PerVertex(2, 3)},
         {Ps({3, 4, 2})},
         {Ps({2, 3}), Ps({3}), Ps({3, 4}), Ps({4, 2})}},
    };
    for (const Case& c : cases) {
        Tess tess({c.row});
        RkAnyIteratorEntitiesBounds bounds(tess.Face(), tess.t.Get());
        RkAnyIteratorEntitiesEdges edges(tess.Face(), tess.t.Get());
        RkgArray<std::uint32_t> out;
        Pieces got;
        // The array is reused between calls and holds only the latest outline, so each one is
        // copied out before the next step.
        while (bounds.GetNext(out) == 0) {
            got.push_back(Values(out));
        }
        EXPECT_EQ(got, c.bounds) << c.what;
        EXPECT_EQ(out.size, 0u) << "left empty at the end";
        got.clear();
        while (edges.GetNext(out) == 0) {
            got.push_back(Values(out));
        }
        EXPECT_EQ(got, c.edges) << c.what;
    }
}

// Unlike the vertex walk, which counts a triangle at its third vertex, this walk has the right
// index from the first of the three edges.
TEST(StoredFaceIterators, EdgesCountALooseTriangleAtItsFirstEdge) {
    Tess tess({{.kinds = 0x0002, .sizes = {2}, .entries = PerVertex(0, 6)}});
    RkAnyIteratorEntitiesEdges edges(tess.Face(), tess.t.Get());
    RkgArray<std::uint32_t> out;
    std::vector<std::uint32_t> indices;
    while (edges.GetNext(out) == 0) {
        indices.push_back(edges.GetCurrentIndex());
    }
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 0, 0, 1, 1, 1}));
}

TEST(StoredFaceIterators, Wires) {
    Tess tess({{.kinds = 0x0002, .sizes = {1}, .entries = PerVertex(0, 3)}});
    RkAnySolidFaceTessData face = *tess.Face();
    // The start applies to wire 0 only; each later wire starts where the one before ends. Sizes 4,
    // 3 and 2 give 10, 14 and 17, with the flag bits left out of the sums.
    face.startWire = 10;
    facetest::Fill(face.wireSizes, {std::uint16_t{4 | 0x8000}, std::uint16_t{3}, std::uint16_t{2 | 0x4000}});
    facetest::Fill(face.wireEdgeNumbers, {70u, 71u, 72u});
    RkAnyIteratorWire wires(&face, tess.t.Get());
    // The value belongs to the wire the next GetNext will give, so it can be read ahead of the
    // first step and turns to all ones once the last wire has been given.
    EXPECT_EQ(wires.GetWireValue(), 70u) << "wire 0's before the first call";
    std::uint32_t d[5];
    std::vector<std::array<std::uint32_t, 5>> got;
    while (wires.GetNext(d) == 0) {
        got.push_back({d[0], d[1], d[2], d[3], d[4]});
    }
    // Each row holds wire number, start, size, closing flag and the 0x4000 flag.
    const std::vector<std::array<std::uint32_t, 5>> expected = {
        {0, 10, 4, 1, 0}, {1, 14, 3, 0, 0}, {2, 17, 2, 0, 1}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(wires.GetWireValue(), 0xFFFFFFFFu) << "after the last";
    EXPECT_EQ(wires.GetCurrentIndex(), 0xFFFFFFFFu);

    RkAnyIteratorWire restarted(&face, tess.t.Get());
    // This differs from the triangle walk, where Reinit without arguments starts the same face
    // again: here the next step already reports the end.
    restarted.Reinit();
    EXPECT_EQ(restarted.GetNext(d), kEnd) << "Reinit clears the wire count";
    // The wires were filled into the copied record, so the face inside tess still has none and has
    // no value to peek at either.
    RkAnyIteratorWire none(tess.Face(), tess.t.Get());
    EXPECT_EQ(none.GetNext(d), kEnd) << "no wires";
    EXPECT_EQ(none.GetWireValue(), 0xFFFFFFFFu);
}

}  // namespace
