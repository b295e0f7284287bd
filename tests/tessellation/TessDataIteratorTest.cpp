// The triangle iterator over face records: positions, group walk and its
// current index, texture slots, and the colour, texture and pointer forms.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FaceRecordBuilder.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkTessDataIterator.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using facetest::AddFace;
using facetest::FaceRow;
using Six = std::array<std::uint32_t, 6>;
using Iterator = RkTessDataIteratorTriangleNormal;

// Status returned once no triangle is left. The same value also stands for a texture entry that
// names nothing and for the current index before the first triangle.
constexpr std::uint32_t kEnd = 0xFFFFFFFF;
// Flag combined with the vertex count in a fan's or strip's size word. It says that one normal
// entry serves the whole entity instead of one per vertex.
constexpr std::uint32_t kSingle = FaceTessSingleNormal;

// Face entries 100, 101, ... so that every index value names its own entry.
FaceRow WithNumberedEntries(FaceRow row) {
    // A face built from the row serves only to count the entries its kinds and sizes call for.
    // Whatever entries the row carried are then replaced, so position p of a face at entry 0 holds
    // 100 + p, and a wrong read can be recognised from its value.
    const RkFaceTessData face = facetest::MakeFace(row);
    const std::uint64_t entries = palvex::detail::CountFaceTessLayout(face).entries;
    row.entries.clear();
    for (std::uint64_t i = 0; i < entries; ++i) {
        row.entries.push_back(100 + static_cast<std::uint32_t>(i));
    }
    return row;
}

// Collects triangles until the first nonzero status. The iterator is taken by reference and is
// left at its end, so a caller has to restart it before draining it again.
std::vector<Six> DrainPositions(Iterator& it) {
    std::vector<Six> out;
    Six t{};
    while (it.GetTriangleIndexPositions(t.data()) == 0) {
        out.push_back(t);
    }
    return out;
}

// Moves both the point and the normal positions, since they count from the start of the whole
// index array and not from the face's first entry. The list is taken by value, so the table it
// came from stays unchanged.
std::vector<Six> Shifted(std::vector<Six> triangles, std::uint32_t by) {
    for (Six& t : triangles) {
        for (std::uint32_t& v : t) {
            v += by;
        }
    }
    return triangles;
}

// Renders triangles as text such as (1,0,3,2,5,4), so that a failed comparison shows the whole
// sequence and not raw bytes.
std::string Text(const std::vector<Six>& triangles) {
    std::string s;
    for (const Six& t : triangles) {
        s += "(";
        for (int i = 0; i < 6; ++i) {
            s += std::to_string(t[i]) + (i < 5 ? "," : ")");
        }
    }
    return s;
}

// One face description with the triangles expected from it. A triangle is six positions: point
// then normal for each of its three vertices, although the index array stores the normal first.
struct PositionCase {
    const char* name;
    FaceRow row;
    std::vector<Six> relative;  // positions for a face at entry 0
};

// A kind bit selects a group, and groups run from the low bit to the high one. Triangle groups
// take one size word, the count; fan and strip groups take a count and then one vertex count per
// entity. Per vertex the entries are normal, T textures, point, so with T = 1 vertex 1 has its
// normal at 3 and its point at 5. With a single normal, that entry comes first and the vertices
// follow as textures and point.
const std::vector<PositionCase>& PositionCases() {
    // Odd strip triangles swap direction to keep the winding. Plain strips deliver (v3, v2, v1)
    // and textured strips (v1, v3, v2), which is the same orientation with another first vertex.
    // The tests depend on that exact order, not just on the orientation.
    static const std::vector<PositionCase> cases = {
        {"triangle", {.kinds = 0x0002, .sizes = {1}}, {{1, 0, 3, 2, 5, 4}}},
        {"strip of 5", {.kinds = 0x0008, .sizes = {1, 5}}, {{1, 0, 3, 2, 5, 4}, {7, 6, 5, 4, 3, 2}, {5, 4, 7, 6, 9, 8}}},
        {"textured strip of 4, T=1",
         {.kinds = 0x0800, .sizes = {1, 4}, .textures = 1},
         {{2, 0, 5, 3, 8, 6}, {5, 3, 11, 9, 8, 6}}},
        {"single-normal fan of 4", {.kinds = 0x0040, .sizes = {1, 4 | kSingle}}, {{1, 0, 2, 0, 3, 0}, {1, 0, 3, 0, 4, 0}}},
        {"single-normal strip of 5",
         {.kinds = 0x0080, .sizes = {1, 5 | kSingle}},
         {{1, 0, 2, 0, 3, 0}, {4, 0, 3, 0, 2, 0}, {3, 0, 4, 0, 5, 0}}},
        {"single-normal textured strip of 4, T=1",
         {.kinds = 0x8000, .sizes = {1, 4 | kSingle}, .textures = 1},
         {{2, 0, 4, 0, 6, 0}, {4, 0, 8, 0, 6, 0}}},
        {"one-normal triangle", {.kinds = 0x0020, .sizes = {1}}, {{1, 0, 2, 0, 3, 0}}},
        {"textured triangle, T=2", {.kinds = 0x0200, .sizes = {1}, .textures = 2}, {{3, 0, 7, 4, 11, 8}}},
        {"one-normal textured triangle, T=1", {.kinds = 0x2000, .sizes = {1}, .textures = 1}, {{2, 0, 4, 0, 6, 0}}},
        {"fan of 4", {.kinds = 0x0004, .sizes = {1, 4}}, {{1, 0, 3, 2, 5, 4}, {1, 0, 5, 4, 7, 6}}},
        {"fan of 4 in a one-normal group without the flag",
         {.kinds = 0x0040, .sizes = {1, 4}},
         {{1, 0, 3, 2, 5, 4}, {1, 0, 5, 4, 7, 6}}},
        {"textured fan of 4, T=1",
         {.kinds = 0x0400, .sizes = {1, 4}, .textures = 1},
         {{2, 0, 5, 3, 8, 6}, {2, 0, 8, 6, 11, 9}}},
        {"single-normal textured fan of 4, T=1",
         {.kinds = 0x4000, .sizes = {1, 4 | kSingle}, .textures = 1},
         {{2, 0, 4, 0, 6, 0}, {2, 0, 6, 0, 8, 0}}},
        {"triangle then one-normal triangle, polyface bits skipped",
         {.kinds = 0x0033, .sizes = {1, 1}},
         {{1, 0, 3, 2, 5, 4}, {7, 6, 8, 6, 9, 6}}},
        {"textured strip then single-normal textured fan, T=2",
         {.kinds = 0x4800, .sizes = {1, 3, 1, 3 | kSingle}, .textures = 2},
         {{3, 0, 7, 4, 11, 8}, {15, 12, 18, 12, 21, 12}}},
    };
    return cases;
}

// Every decoder agrees on the triangles; the position table is the reference.
TEST(TessDataIterator, PositionsOfEveryKindAtAnyStart) {
    for (const PositionCase& c : PositionCases()) {
        // Start 10 puts other entries in front of the face, which catches a decoder that counts
        // from the face instead of from the index array.
        for (const std::uint32_t start : {0u, 10u}) {
            FaceRow row = WithNumberedEntries(c.row);
            row.start = start;
            Rk3DTessData tess;
            AddFace(tess, row);
            // Style 0xFFFF passes no style of its own, and the final 0 asks for no texture slots.
            Iterator it(tess.faceRecords[0], tess, 0xFFFF, 0);
            const std::vector<Six> expected = Shifted(c.relative, start);
            EXPECT_EQ(Text(DrainPositions(it)), Text(expected)) << c.name << " at " << start;
            // One more call after draining must still report the end rather than begin again.
            Six t{};
            EXPECT_EQ(it.GetTriangleIndexPositions(t.data()), kEnd) << c.name;
            // A restart repeats the sequence.
            it.Reinit(0xFFFF, 0);
            EXPECT_EQ(Text(DrainPositions(it)), Text(expected)) << c.name << " restarted";

            // The index form reads the entries at those positions; the walking
            // forms give the same values.
            std::vector<Six> values;
            // The expected values are read through the table's positions, not through the
            // iterator, so the index form is checked against an independent source.
            for (const Six& p : expected) {
                Six v{};
                for (int i = 0; i < 6; ++i) {
                    v[i] = tess.triangulatedIndices.data[p[i]];
                }
                values.push_back(v);
            }
            // Restarts without arguments; the iterator was just drained and would otherwise
            // deliver nothing.
            it.Reinit();
            std::vector<Six> indexForm;
            Six v{};
            while (it.GetNext(v.data()) == 0) {
                indexForm.push_back(v);
            }
            EXPECT_EQ(Text(indexForm), Text(values)) << c.name << " index form";
            // A separate iterator with every texture slot selected, to show that picking up
            // textures does not alter the points and normals.
            Iterator walker(tess.faceRecords[0], tess, 0xFFFF, 1);
            std::vector<Six> walked;
            // Three vertices times the slot count. The extra element keeps the vector non-empty,
            // because data() of an empty vector may be null.
            std::vector<std::uint32_t> textures(3 * walker.GetTextureSlots().size + 1, 0);
            while (walker.GetNext(v.data(), textures.data()) == 0) {
                walked.push_back(v);
            }
            EXPECT_EQ(Text(walked), Text(values)) << c.name << " texture form";
        }
    }
}

TEST(TessDataIterator, AfterTheLastTriangleEveryCallEnds) {
    Rk3DTessData tess;
    AddFace(tess, WithNumberedEntries({.kinds = 0x0002, .sizes = {1}}));
    Iterator it(tess.faceRecords[0], tess, 0xFFFF, 0);
    Six t{};
    ASSERT_EQ(it.GetNext(t.data()), 0u);
    // The sevens are a marker: a call that reports the end must leave the caller's buffer as it
    // was.
    Six untouched = {7, 7, 7, 7, 7, 7};
    // Mixes three forms over three rounds on one iterator, so reaching the end in one form has to
    // hold for the others too.
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(it.GetNext(untouched.data()), kEnd);
        EXPECT_EQ(it.GetTriangleIndexPositions(untouched.data()), kEnd);
        const std::uint8_t* colors[3] = {};
        EXPECT_EQ(it.GetNext(untouched.data(), colors), kEnd);
    }
    EXPECT_EQ(untouched, (Six{7, 7, 7, 7, 7, 7}));
}

// ---------------------------------------------------------------------------
// Group walk and current index

struct WalkCase {
    // Names the row in failure messages. The two lists below run in parallel, with one current
    // index for each delivered triangle.
    const char* name;
    FaceRow row;
    std::vector<Six> positions;
    std::vector<std::uint32_t> currentIndex;
};

TEST(TessDataIterator, GroupWalkAndCurrentIndex) {
    // The current index follows entities, so the triangles of one fan share it and empty or too
    // short fans still use up a number: fans of 4, 2 and 4 give 0, 0, 2, 2. It runs on across
    // groups. After two triangles the first fan repeats index 1, while after two fans the first
    // triangle gets 3. In the last case a huge count is followed by a single size word, so the
    // walk has to stop where the words stop and not loop over the count.
    const WalkCase cases[] = {
        {"no kinds", {.kinds = 0, .sizes = {1}}, {}, {}},
        {"triangle group of count 0 cleared in the same call",
         {.kinds = 0x0022, .sizes = {0, 1}},
         {{1, 0, 2, 0, 3, 0}},
         {0}},
        {"fan group of empty fans cleared in the same call, each advancing the index",
         {.kinds = 0x0024, .sizes = {2, 0, 0, 1}},
         {{1, 0, 2, 0, 3, 0}},
         {2}},
        {"fan of 2 between fans of 4",
         {.kinds = 0x0004, .sizes = {3, 4, 2, 4}},
         {{1, 0, 3, 2, 5, 4}, {1, 0, 5, 4, 7, 6}, {13, 12, 15, 14, 17, 16}, {13, 12, 17, 16, 19, 18}},
         {0, 0, 2, 2}},
        {"two triangles then two fans of 4",
         {.kinds = 0x0006, .sizes = {2, 2, 4, 4}},
         {{1, 0, 3, 2, 5, 4},
          {7, 6, 9, 8, 11, 10},
          {13, 12, 15, 14, 17, 16},
          {13, 12, 17, 16, 19, 18},
          {21, 20, 23, 22, 25, 24},
          {21, 20, 25, 24, 27, 26}},
         {0, 1, 1, 1, 2, 2}},
        {"two fans of 4 then two one-normal triangles",
         {.kinds = 0x0024, .sizes = {2, 4, 4, 2}},
         {{1, 0, 3, 2, 5, 4},
          {1, 0, 5, 4, 7, 6},
          {9, 8, 11, 10, 13, 12},
          {9, 8, 13, 12, 15, 14},
          {17, 16, 18, 16, 19, 16},
          {21, 20, 22, 20, 23, 20}},
         {0, 0, 1, 1, 3, 4}},
        {"single-normal strip of 2 passed by its 3 entries",
         {.kinds = 0x0080, .sizes = {2, 2 | kSingle, 3 | kSingle}},
         {{4, 3, 5, 3, 6, 3}},
         {0}},
        {"a count promising a billion fans past the words ends at once",
         {.kinds = 0x0024, .sizes = {FaceTessSizeMask, 4}},
         {{1, 0, 3, 2, 5, 4}, {1, 0, 5, 4, 7, 6}},
         {0, 0}},
    };
    for (const WalkCase& c : cases) {
        Rk3DTessData tess;
        AddFace(tess, WithNumberedEntries(c.row));
        Iterator it(tess.faceRecords[0], tess, 0xFFFF, 0);
        // Before the first delivery there is no current entity, so the end value is expected and
        // not 0.
        EXPECT_EQ(it.GetCurrentIndex(), kEnd) << c.name;
        std::vector<Six> positions;
        std::vector<std::uint32_t> indices;
        Six t{};
        while (it.GetTriangleIndexPositions(t.data()) == 0) {
            positions.push_back(t);
            // Read straight after the triangle it belongs to, since the next call may move on to
            // another entity.
            indices.push_back(it.GetCurrentIndex());
        }
        EXPECT_EQ(Text(positions), Text(c.positions)) << c.name;
        EXPECT_EQ(indices, c.currentIndex) << c.name;

        // The walking forms pass the same entities the same way.
        Iterator walker(tess.faceRecords[0], tess, 0xFFFF, 0);
        std::vector<std::uint32_t> walkedIndices;
        // No slot is selected, so nothing is written here. The array exists to pick the overload
        // that also takes textures, and C++ allows no array of length zero.
        std::uint32_t textures[1];
        std::uint32_t count = 0;
        while (walker.GetNext(t.data(), textures) == 0) {
            // Stops the test before the expected list is read past its end, should the walker
            // deliver too many triangles.
            ASSERT_LT(count, c.positions.size()) << c.name;
            for (int i = 0; i < 6; ++i) {
                // Numbered entries make this as strict as comparing positions, because no two
                // entries of the face hold the same value.
                EXPECT_EQ(t[i], tess.triangulatedIndices.data[c.positions[count][i]]) << c.name;
            }
            walkedIndices.push_back(walker.GetCurrentIndex());
            ++count;
        }
        // Also catches a walker that ends early, since its list would then be shorter.
        EXPECT_EQ(walkedIndices, c.currentIndex) << c.name;
    }
}

TEST(TessDataIterator, UnboundIteratorsDeliverNothing) {
    Rk3DTessData tess;
    AddFace(tess, WithNumberedEntries({.kinds = 0x0002, .sizes = {1}}));
    // Knows the tessellation but no face, whereas the next iterator is bound to nothing. Both must
    // behave alike.
    Iterator tessOnly(tess);
    Iterator unbound;
    for (Iterator* it : {&tessOnly, &unbound}) {
        Six t{};
        const float* pointers[6] = {};
        EXPECT_EQ(it->GetTriangleIndexPositions(t.data()), kEnd);
        EXPECT_EQ(it->GetNext(t.data()), kEnd);
        EXPECT_EQ(it->GetNext(pointers), kEnd);
        EXPECT_EQ(it->GetCurrentIndex(), kEnd);
        // Neither restart form supplies a face, so the iterator has to stay without triangles
        // afterwards.
        it->Reinit();
        it->Reinit(0xFFFF, 1);
        EXPECT_EQ(it->GetNext(t.data()), kEnd);
        EXPECT_EQ(it->GetTextureBufferSize(), 0u);
    }
    // A Reinit that binds a face makes the tessellation-only iterator deliver.
    tessOnly.Reinit(tess.faceRecords[0], tess.Coordinates().data, tess.normals.data,
                    tess.triangulatedIndices.data, 0xFFFF, 0);
    Six t{};
    ASSERT_EQ(tessOnly.GetNext(t.data()), 0u);
    // Positions 1, 0, 3, 2, 5, 4 of a face whose entries are numbered from 100.
    EXPECT_EQ(t, (Six{101, 100, 103, 102, 105, 104}));
    // The base iterator has no triangles of its own.
    RkTessDataIterator base(tess.faceRecords[0], tess, 0xFFFF, 0);
    const float* pointers[6] = {};
    EXPECT_EQ(base.GetNext(pointers), kEnd);
    EXPECT_EQ(base.GetNext(static_cast<void*>(t.data())), kEnd);
}

TEST(TessDataIterator, AllTexturesSelectEverySlot) {
    Rk3DTessData tess;
    // The triangle count is 0 because the slots come from binding the face; no triangle has to be
    // delivered to know them.
    AddFace(tess, {.kinds = 0x0200, .sizes = {0}, .textures = 3});
    Iterator all(tess.faceRecords[0], tess, 0xFFFF, 1);
    ASSERT_EQ(all.GetTextureSlots().size, 3u);
    for (std::uint32_t s = 0; s < 3; ++s) {
        EXPECT_EQ(all.GetTextureSlots().data[s], s);
    }
    // Three vertices times three slots.
    EXPECT_EQ(all.GetTextureBufferSize(), 9u);
    Iterator none(tess.faceRecords[0], tess, 0xFFFF, 0);
    EXPECT_EQ(none.GetTextureSlots().size, 0u);
    EXPECT_EQ(none.GetTextureBufferSize(), 0u);
}

// ---------------------------------------------------------------------------
// Texture slots from line styles

class TessDataIteratorStyles : public palvex::test::SessionTest {
protected:
    static RkStepSession& Session() { return palvex::detail::RequireSession(); }

    // Styles: 0 a texture application with UV index 1, 1 a plain colour,
    // 2 a generic material, 3 a texture application without UV index, 4 a
    // material index past the table.
    void SetUp() override {
        SessionTest::SetUp();
        RkgCountedPtr<RkMaterial> generic(new RkMaterialGeneric(0, 6, 0, 0, 0, 1, 1, 1, 1));
        RkgCountedPtr<RkMaterial> textured(new RkTextureApplication(0));
        static_cast<RkTextureApplication&>(*textured).SetUVCoordinatesIndex(1);
        RkgCountedPtr<RkMaterial> bare(new RkTextureApplication(0));
        // The returned indices are asserted because the material list below refers to them by
        // number: 0 generic, 1 with a UV index, 2 without one.
        ASSERT_EQ(Session().Materials().StoreMaterial(generic, false, nullptr), 0u);
        ASSERT_EQ(Session().Materials().StoreMaterial(textured, false, nullptr), 1u);
        ASSERT_EQ(Session().Materials().StoreMaterial(bare, false, nullptr), 2u);
        ASSERT_EQ(Session().Materials().Entries().size, 3u);
        // Element i is the material of style i. Style 1 gets none, and 9 lies past the three
        // stored materials.
        const std::uint32_t materials[] = {1, kEnd, 0, 2, 9};
        for (std::uint16_t i = 0; i < 5; ++i) {
            RkCategory1LineStyle style;
            style.SetLineColorIndex(i);  // keeps the five styles distinct
            if (materials[i] != kEnd) {
                style.SetLineMaterialIndex(materials[i]);
            }
            style.SetWidth(1.0f + i);
            // FindOrAdd would hand back an existing index for an equal style. The assertion makes
            // sure that style i really sits at index i, which the cases of the test rely on.
            ASSERT_EQ(Session().LineStyles().FindOrAdd(style, nullptr), i);
        }
    }
};

TEST_F(TessDataIteratorStyles, AStyleTextureApplicationGivesItsUVSlot) {
    Rk3DTessData tess;
    // Textured triangle, T = 2: (normal, 2 textures, point) per vertex.
    AddFace(tess, {.kinds = 0x0200, .sizes = {1}, .entries = {0, 10, 12, 3, 3, 14, 16, 6, 6, 18, 20, 9}, .textures = 2});
    // An explicit style wins over the face's own: style 3 with face style 0 gives no slot. Only
    // 0xFFFF falls back to the face, so {0xFFFF, {0}} gives slot 1. Style 5 is past the five
    // stored ones and gives no slot either, without falling back to the face.
    struct Case {
        std::uint16_t style;
        std::vector<std::uint16_t> faceStyles;
        std::vector<std::uint32_t> slots;
    } const cases[] = {
        {0, {}, {1}},      {0xFFFF, {0}, {1}}, {3, {0}, {}},     {0xFFFF, {}, {}}, {1, {}, {}},
        {2, {}, {}},       {4, {}, {}},        {5, {0}, {}},     {0xFFFF, {4}, {}},
    };
    for (const Case& c : cases) {
        // Replaces the styles left by the previous case; a leftover style 0 would give the
        // {0xFFFF, {}} case a slot it must not have.
        facetest::Fill(tess.faceRecords.data[0].lineAttributes, c.faceStyles);
        Iterator it(tess.faceRecords[0], tess, c.style, 0);
        std::vector<std::uint32_t> slots(it.GetTextureSlots().data, it.GetTextureSlots().data + it.GetTextureSlots().size);
        EXPECT_EQ(slots, c.slots) << c.style;
        // The buffer holds one entry per vertex and slot, so it is 3 for the single slot and 0
        // without one.
        EXPECT_EQ(it.GetTextureBufferSize(), 3 * c.slots.size()) << c.style;
    }
    facetest::Fill(tess.faceRecords.data[0].lineAttributes, {});
    // Style 0 selects slot 1, the second texture of each vertex. From (0, 10, 12, 3) that is 12,
    // and the other two vertices give 16 and 20.
    Iterator it(tess.faceRecords[0], tess, 0, 0);
    Six t{};
    std::uint32_t textures[3] = {};
    ASSERT_EQ(it.GetNext(t.data(), textures), 0u);
    EXPECT_EQ(t, (Six{3, 0, 6, 3, 9, 6}));
    EXPECT_EQ((std::array<std::uint32_t, 3>{textures[0], textures[1], textures[2]}),
              (std::array<std::uint32_t, 3>{12, 16, 20}));

    // The same slot on a face with one texture index per vertex names nothing.
    Rk3DTessData narrow;
    // Four points are needed because the entries name coordinate offsets up to 9, and the pointer
    // form below turns them into addresses.
    facetest::AddPointsAndNormals(narrow, 4);
    narrow.textureCoordinates.Append(0.5f);
    narrow.textureCoordinates.Append(0.25f);
    // With T = 1 a vertex is (normal, texture, point). Slot 1 would land on the point entry, so
    // the iterator has to compare the slot with the face's texture count and not just add it to
    // the offset.
    AddFace(narrow, {.kinds = 0x0200, .sizes = {1}, .entries = {0, 0, 3, 0, 0, 6, 0, 0, 9}, .textures = 1});
    Iterator past(narrow.faceRecords[0], narrow, 0, 0);
    ASSERT_EQ(past.GetNext(t.data(), textures), 0u);
    EXPECT_EQ((std::array<std::uint32_t, 3>{textures[0], textures[1], textures[2]}),
              (std::array<std::uint32_t, 3>{kEnd, kEnd, kEnd}));
    // Restarts with the same style, so slot 1 stays selected and the pointer form meets the same
    // absent texture.
    past.Reinit(0, 0);
    const float* pointers[6] = {};
    RkgArray<const float*> texturePointers;
    ASSERT_EQ(past.GetNext(pointers, texturePointers), 0u);
    // The array started out empty; the call sizes it for one slot and reports the absent textures
    // as null pointers, not by leaving them out.
    ASSERT_EQ(texturePointers.size, 3u);
    for (std::uint32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(texturePointers.data[j], nullptr);
    }
}

// ---------------------------------------------------------------------------
// Colour and texture forms

TEST(TessDataIterator, TextureIndexForms) {
    Rk3DTessData tess;
    AddFace(tess, {.kinds = 0x0200, .sizes = {1}, .entries = {0, 10, 12, 3, 3, 14, 16, 6, 6, 18, 20, 9}, .textures = 2});
    Iterator all(tess.faceRecords[0], tess, 0xFFFF, 1);
    Six t{};
    std::array<std::uint32_t, 6> textures{};
    ASSERT_EQ(all.GetNext(t.data(), textures.data()), 0u);
    EXPECT_EQ(t, (Six{3, 0, 6, 3, 9, 6}));
    // Textures come out vertex by vertex, with the slots in order inside each vertex: 10, 12 for
    // the first, then 14, 16, then 18, 20.
    EXPECT_EQ(textures, (std::array<std::uint32_t, 6>{10, 12, 14, 16, 18, 20}));
    EXPECT_EQ(all.GetNext(t.data(), textures.data()), kEnd);

    // Untextured triangle: 0xFFFFFFFF per selected slot; with no slot the
    // output stays as it was.
    Rk3DTessData plain;
    // The face declares one texture index although its only group is untextured, so a slot can be
    // selected for which the vertices hold no entry.
    AddFace(plain, {.kinds = 0x0002, .sizes = {1}, .entries = {0, 3, 0, 6, 0, 9}, .textures = 1});
    Iterator oneSlot(plain.faceRecords[0], plain, 0xFFFF, 1);
    // Distinct starting values separate the two outcomes: overwritten with 0xFFFFFFFF here, left
    // alone for the iterator without slots.
    std::array<std::uint32_t, 3> three = {1, 2, 3};
    ASSERT_EQ(oneSlot.GetNext(t.data(), three.data()), 0u);
    EXPECT_EQ(three, (std::array<std::uint32_t, 3>{kEnd, kEnd, kEnd}));
    Iterator noSlot(plain.faceRecords[0], plain, 0xFFFF, 0);
    three = {1, 2, 3};
    ASSERT_EQ(noSlot.GetNext(t.data(), three.data()), 0u);
    EXPECT_EQ(t, (Six{3, 0, 6, 0, 9, 0}));
    EXPECT_EQ(three, (std::array<std::uint32_t, 3>{1, 2, 3}));

    // Textured strip of 4, T = 1: the odd triangle (v1, v3, v2) carries the
    // textures of v1, v3, v2.
    Rk3DTessData strip;
    AddFace(strip, {.kinds = 0x0800,
                    .sizes = {1, 4},
                    .entries = {30, 40, 0, 33, 42, 3, 36, 44, 6, 39, 46, 9},
                    .textures = 1});
    Iterator strips(strip.faceRecords[0], strip, 0xFFFF, 1);
    ASSERT_EQ(strips.GetNext(t.data(), three.data()), 0u);
    EXPECT_EQ(t, (Six{0, 30, 3, 33, 6, 36}));
    EXPECT_EQ(three, (std::array<std::uint32_t, 3>{40, 42, 44}));
    ASSERT_EQ(strips.GetNext(t.data(), three.data()), 0u);
    // Points 3, 9, 6 and normals 33, 39, 36 are those of v1, v3 and v2; the textures must be
    // permuted the same way or they would end up on the wrong corners.
    EXPECT_EQ(t, (Six{3, 33, 9, 39, 6, 36}));
    EXPECT_EQ(three, (std::array<std::uint32_t, 3>{42, 46, 44}));

    // Single-normal textured fan of 4, T = 1: the pivot's textures open
    // every triangle, every normal is the fan's entry.
    Rk3DTessData fan;
    // Entry 60 is the shared normal, followed by a (texture, point) pair for each of the four
    // vertices.
    AddFace(fan, {.kinds = 0x4000,
                  .sizes = {1, 4 | kSingle},
                  .entries = {60, 40, 0, 42, 3, 44, 6, 46, 9},
                  .textures = 1});
    Iterator fans(fan.faceRecords[0], fan, 0xFFFF, 1);
    ASSERT_EQ(fans.GetNext(t.data(), three.data()), 0u);
    EXPECT_EQ(t, (Six{0, 60, 3, 60, 6, 60}));
    EXPECT_EQ(three, (std::array<std::uint32_t, 3>{40, 42, 44}));
    ASSERT_EQ(fans.GetNext(t.data(), three.data()), 0u);
    // The second triangle joins the pivot to v2 and v3, so point 0 and texture 40 are repeated
    // while v1 drops out.
    EXPECT_EQ(t, (Six{0, 60, 6, 60, 9, 60}));
    EXPECT_EQ(three, (std::array<std::uint32_t, 3>{40, 44, 46}));
    EXPECT_EQ(fans.GetNext(t.data(), three.data()), kEnd);
}

// Occurrence number of each colour pointer: (pointer - byte 1) / c.
std::array<std::int64_t, 3> Occurrences(const RkFaceTessData& face, const std::uint8_t* const colors[3], int c) {
    // The first byte of vertexColors is a header, so colours begin at byte 1. With c = 3, a
    // pointer to byte 4 gives (4 - 1) / 3 = 1, the second colour. A null pointer becomes -1, which
    // no real colour can produce.
    std::array<std::int64_t, 3> out{};
    for (int i = 0; i < 3; ++i) {
        out[i] = colors[i] == nullptr ? -1 : (colors[i] - (face.vertexColors.data + 1)) / c;
    }
    return out;
}

// Builds the header byte 0, which the iterator reads as three components, and then three bytes per
// vertex. Seven vertices take 22 bytes.
std::vector<std::uint8_t> RgbColours(std::uint32_t vertices) {
    std::vector<std::uint8_t> bytes = {0};
    for (std::uint32_t i = 0; i < 3 * vertices; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i));
    }
    return bytes;
}

TEST(TessDataIterator, ColourWalkFollowsTheVertexOccurrences) {
    using Occ = std::array<std::int64_t, 3>;
    // Colours are stored once per vertex of an entity, not per triangle, so a fan of 4 uses four
    // and the next entity starts at 4. An entity without triangles still uses up its colours:
    // after fans of 3 and 2 vertices the last fan starts at 5. A triangle with a single normal has
    // three colours all the same.
    struct Case {
        const char* name;
        FaceRow row;
        std::vector<Occ> occurrences;
    } const cases[] = {
        {"fan of 4 then a triangle list",
         {.kinds = 0x0024, .sizes = {1, 4, 1}, .colours = RgbColours(7)},
         {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}}},
        {"strip of 5, odd triangle reversed",
         {.kinds = 0x0008, .sizes = {1, 5}, .colours = RgbColours(5)},
         {{0, 1, 2}, {3, 2, 1}, {2, 3, 4}}},
        {"textured strip of 4: odd triangle (v1, v3, v2)",
         {.kinds = 0x0800, .sizes = {1, 4}, .textures = 1, .colours = RgbColours(4)},
         {{0, 1, 2}, {1, 3, 2}}},
        {"fan of 2 passes its two colours",
         {.kinds = 0x0004, .sizes = {3, 3, 2, 3}, .colours = RgbColours(8)},
         {{0, 1, 2}, {5, 6, 7}}},
    };
    for (const Case& c : cases) {
        Rk3DTessData tess;
        AddFace(tess, WithNumberedEntries(c.row));
        const RkFaceTessData& face = tess.faceRecords[0];
        // The colour index form and the colour texture index form walk alike.
        for (int form = 0; form < 2; ++form) {
            // Selects all texture slots, so that the second form has textures to deliver in the
            // textured case. The first form must give the same colours regardless.
            Iterator it(face, tess, 0xFFFF, 1);
            EXPECT_EQ(it.GetColorComponents(), 3u);
            // Runs in step with the tested iterator through the plain index form, so fetching
            // colours can be seen not to disturb the indices.
            Iterator reference(face, tess, 0xFFFF, 0);
            std::vector<Occ> got;
            Six t{};
            Six expected{};
            std::vector<std::uint32_t> textures(3 * it.GetTextureSlots().size + 1);
            const std::uint8_t* colors[3] = {};
            // Both overloads take the colour array last; the form number decides whether textures
            // are asked for as well.
            while ((form == 0 ? it.GetNext(t.data(), colors) : it.GetNext(t.data(), textures.data(), colors)) == 0) {
                got.push_back(Occurrences(face, colors, 3));
                ASSERT_EQ(reference.GetNext(expected.data()), 0u) << c.name;
                EXPECT_EQ(t, expected) << c.name;
            }
            EXPECT_EQ(got, c.occurrences) << c.name << " form " << form;
        }
    }

    // RGBA: four bytes per colour.
    Rk3DTessData rgba;
    // One header byte and four bytes for each of three vertices, 13 in all. Header value 1
    // switches the iterator to four components.
    std::vector<std::uint8_t> bytes(1 + 4 * 3, 0);
    bytes[0] = 1;
    AddFace(rgba, WithNumberedEntries({.kinds = 0x0002, .sizes = {1}, .colours = bytes}));
    Iterator it(rgba.faceRecords[0], rgba, 0xFFFF, 0);
    EXPECT_EQ(it.GetColorComponents(), 4u);
    Six t{};
    const std::uint8_t* colors[3] = {};
    ASSERT_EQ(it.GetNext(t.data(), colors), 0u);
    EXPECT_EQ(Occurrences(rgba.faceRecords[0], colors, 4), (Occ{0, 1, 2}));
}

TEST(TessDataIterator, FacesWithoutColoursGiveNullColourPointers) {
    // Covers a missing colour array and one that holds just the header byte. Both count as a face
    // without colours.
    for (const std::vector<std::uint8_t>& colours : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{1}}) {
        Rk3DTessData tess;
        AddFace(tess, WithNumberedEntries({.kinds = 0x0008, .sizes = {1, 4}, .colours = colours}));
        Iterator it(tess.faceRecords[0], tess, 0xFFFF, 0);
        Iterator withTextures(tess.faceRecords[0], tess, 0xFFFF, 0);
        Iterator reference(tess.faceRecords[0], tess, 0xFFFF, 0);
        Six t{}, u{}, expected{};
        int count = 0;
        // Its address fills the colour arrays before each call, so a null found afterwards must
        // have been written and was not simply there from the start.
        const std::uint8_t sentinel = 0;
        for (;;) {
            const std::uint8_t* colors[3] = {&sentinel, &sentinel, &sentinel};
            const std::uint8_t* colors2[3] = {&sentinel, &sentinel, &sentinel};
            const std::uint32_t status = it.GetNext(t.data(), colors);
            std::uint32_t unused[1];
            // The two forms must report the same status on each call, including the last one, so
            // they end together.
            EXPECT_EQ(withTextures.GetNext(u.data(), unused, colors2), status);
            if (status != 0) {
                break;
            }
            ASSERT_EQ(reference.GetNext(expected.data()), 0u);
            EXPECT_EQ(t, expected);
            EXPECT_EQ(u, expected);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(colors[i], nullptr);
                EXPECT_EQ(colors2[i], nullptr);
            }
            ++count;
        }
        // A strip of 4 has two triangles. The count guards against a loop that ends at once and
        // checks nothing.
        EXPECT_EQ(count, 2);
    }
}

TEST(TessDataIterator, PointerFormsPointIntoTheArrays) {
    Rk3DTessData tess;
    // Six points and six normals cover the largest offsets used below, point 9 and normal 12. The
    // entries are offsets in floats, so entry 3 means the second triple.
    facetest::AddPointsAndNormals(tess, 6);
    for (int i = 0; i < 8; ++i) {
        tess.textureCoordinates.Append(static_cast<float>(i));
    }
    // Textured strip of 4, T = 2: vertex textures (0, 2), (2, 4), (4, 6),
    // and one entry 0xFFFFFFFF.
    AddFace(tess, {.kinds = 0x0800,
                   .sizes = {1, 4},
                   .entries = {3, 0, 2, 0, 6, 2, 4, 3, 9, 4, 6, 6, 12, kEnd, 0, 9},
                   .textures = 2,
                   .colours = RgbColours(4)});
    const RkFaceTessData& face = tess.faceRecords[0];
    const float* p = tess.Coordinates().data;
    const float* n = tess.normals.data;
    const float* uv = tess.textureCoordinates.data;

    Iterator plain(face, tess, 0xFFFF, 0);
    const float* pointers[6] = {};
    ASSERT_EQ(plain.GetNext(pointers), 0u);
    // Point before normal for each vertex. The first vertex has entries (3, 0, 2, 0), which give
    // the point at offset 0 and the normal at offset 3.
    const float* expected[6] = {p + 0, n + 3, p + 3, n + 6, p + 6, n + 9};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pointers[i], expected[i]) << i;
    }
    // After a pointer call, GetTriangle still holds the index values from which the pointers were
    // made.
    EXPECT_EQ((Six{plain.GetTriangle()[0], plain.GetTriangle()[1], plain.GetTriangle()[2], plain.GetTriangle()[3],
                   plain.GetTriangle()[4], plain.GetTriangle()[5]}),
              (Six{0, 3, 3, 6, 6, 9}));

    Iterator colours(face, tess, 0xFFFF, 0);
    const std::uint8_t* colors[3] = {};
    ASSERT_EQ(colours.GetNext(pointers, colors), 0u);
    EXPECT_EQ(pointers[4], p + 6);
    EXPECT_EQ(Occurrences(face, colors, 3), (std::array<std::int64_t, 3>{0, 1, 2}));

    // All slots: a pre-sized array comes back with exactly 3S = 6 entries.
    Iterator textures(face, tess, 0xFFFF, 1);
    RkgArray<const float*> texturePointers;
    for (int i = 0; i < 9; ++i) {
        texturePointers.Append(nullptr);
    }
    ASSERT_EQ(textures.GetNext(pointers, texturePointers), 0u);
    ASSERT_EQ(texturePointers.size, 6u);
    // Two slots per vertex: (0, 2) for v0, (2, 4) for v1 and (4, 6) for v2.
    const float* first[6] = {uv + 0, uv + 2, uv + 2, uv + 4, uv + 4, uv + 6};
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(texturePointers.data[j], first[j]) << j;
    }
    // Second triangle (v1, v3, v2): v3's first texture is 0xFFFFFFFF.
    ASSERT_EQ(textures.GetNext(pointers, texturePointers), 0u);
    EXPECT_EQ(pointers[2], p + 9);
    // v3 stands in the middle with textures (0xFFFFFFFF, 0). Only its first pointer is null; the
    // second is a valid pointer to offset 0, so 0 must not be taken for absent.
    const float* second[6] = {uv + 2, uv + 4, nullptr, uv + 0, uv + 4, uv + 6};
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(texturePointers.data[j], second[j]) << j;
    }
    EXPECT_EQ(textures.GetNext(pointers, texturePointers), kEnd);

    // The colour texture pointer form writes into the caller's entries and
    // raises on an array that is too short.
    Iterator both(face, tess, 0xFFFF, 1);
    // This form does not resize, unlike the one without colours, so the caller has to bring 3 * 2
    // = 6 entries.
    RkgArray<const float*> six;
    for (int i = 0; i < 6; ++i) {
        six.Append(nullptr);
    }
    ASSERT_EQ(both.GetNext(pointers, six, colors), 0u);
    EXPECT_EQ(six.data[5], uv + 6);
    EXPECT_EQ(Occurrences(face, colors, 3), (std::array<std::int64_t, 3>{0, 1, 2}));
    // One entry fewer than needed. Raising here keeps the sixth pointer from being written past
    // the end of the array.
    RkgArray<const float*> short5;
    for (int i = 0; i < 5; ++i) {
        short5.Append(nullptr);
    }
    EXPECT_THROW(both.GetNext(pointers, short5, colors), RkStrongAssertFailed);
}

TEST(TessDataIterator, TheTextureBufferFollowsTheSlotCount) {
    Rk3DTessData tess;
    facetest::AddPointsAndNormals(tess, 4);
    for (int i = 0; i < 6; ++i) {
        tess.textureCoordinates.Append(static_cast<float>(i));
    }
    AddFace(tess, {.kinds = 0x0200, .sizes = {2}, .entries = {0, 0, 2, 0, 3, 2, 4, 3, 6, 4, 0, 6,
                                                              0, 4, 2, 9, 3, 2, 0, 3, 6, 0, 4, 6},
                   .textures = 2});
    const float* uv = tess.textureCoordinates.data;
    const float* pointers[6] = {};
    RkgArray<const float*> texturePointers;
    // Prepared with no slot, then every slot: both slots come out.
    Iterator it(tess.faceRecords[0], tess, 0xFFFF, 0);
    ASSERT_EQ(it.GetTextureBufferSize(), 0u);
    // Changes the selection after the face was bound, so the slot list and the buffer size have to
    // be worked out again at this point.
    it.SetAllTextures(1);
    EXPECT_EQ(it.GetTextureBufferSize(), 6u);
    ASSERT_EQ(it.GetNext(pointers, texturePointers), 0u);
    ASSERT_EQ(texturePointers.size, 6u);
    EXPECT_EQ(texturePointers.data[0], uv + 0);
    EXPECT_EQ(texturePointers.data[1], uv + 2);
    EXPECT_EQ(texturePointers.data[4], uv + 4);
    // The third vertex is (6, 4, 0, 6), so its textures are offsets 4 and 0.
    EXPECT_EQ(texturePointers.data[5], uv + 0);

    // The same through the base's setter, and through a restart that selects
    // every slot: the buffer is sized before anything is written.
    Iterator viaBase(tess.faceRecords[0], tess, 0xFFFF, 0);
    // Calls through the base type, where a setter that merely stored the flag would leave the
    // derived iterator's buffer at its old size of 0.
    static_cast<RkTessDataIterator&>(viaBase).SetAllTextures(1);
    ASSERT_EQ(viaBase.GetNext(pointers, texturePointers), 0u);
    EXPECT_EQ(texturePointers.size, 6u);
    EXPECT_EQ(texturePointers.data[3], uv + 4);
    Iterator restarted(tess.faceRecords[0], tess, 0xFFFF, 0);
    restarted.Reinit(0xFFFF, 1);
    EXPECT_EQ(restarted.GetTextureBufferSize(), 6u);
    ASSERT_EQ(restarted.GetNext(pointers, texturePointers), 0u);
    // Moves on to the second triangle, whose first vertex (0, 4, 2, 9) gives the point offset 9
    // and the texture offsets 4 and 2 checked next.
    ASSERT_EQ(restarted.GetNext(pointers, texturePointers), 0u);
    EXPECT_EQ(pointers[0], tess.Coordinates().data + 9);
    EXPECT_EQ(texturePointers.data[0], uv + 4);
    EXPECT_EQ(texturePointers.data[1], uv + 2);
    // Back to no slot: the output shrinks to nothing.
    restarted.Reinit();
    // The array still has six entries from the previous call, so a size of 0 afterwards shows that
    // it was resized and not just left unwritten.
    ASSERT_EQ(restarted.GetNext(pointers, texturePointers), 0u);
    EXPECT_EQ(texturePointers.size, 0u);
}

TEST(TessDataIterator, RestartsRepeatTheColourWalk) {
    Rk3DTessData tess;
    AddFace(tess, WithNumberedEntries({.kinds = 0x0004, .sizes = {1, 4}, .colours = RgbColours(4)}));
    const RkFaceTessData& face = tess.faceRecords[0];
    Iterator it(face, tess, 0xFFFF, 0);
    // Pass 0 runs on the fresh iterator, pass 1 after the short restart and pass 2 after binding
    // the face again. If the colour position were not reset along with the triangles, a later pass
    // would begin at colour 4 instead of 0.
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<std::array<std::int64_t, 3>> got;
        Six t{};
        const std::uint8_t* colors[3] = {};
        while (it.GetNext(t.data(), colors) == 0) {
            got.push_back(Occurrences(face, colors, 3));
        }
        EXPECT_EQ(got, (std::vector<std::array<std::int64_t, 3>>{{0, 1, 2}, {0, 2, 3}})) << pass;
        if (pass == 0) {
            it.Reinit(0xFFFF, 0);
        } else {
            it.Reinit(face, tess.Coordinates().data, tess.normals.data, tess.triangulatedIndices.data, 0xFFFF, 0);
        }
    }
}

// A face that names entries its tessellation does not hold is refused with
// RkStrongAssertFailed instead of being read outside the arrays.
TEST(TessDataIterator, ReadsOutsideTheBoundArraysRaise) {
    Rk3DTessData tess;
    facetest::AddPointsAndNormals(tess, 2);
    // The size word promises two triangles, but the six entries hold only the first.
    AddFace(tess, {.kinds = 0x0002, .sizes = {2}, .entries = {0, 0, 0, 3, 0, 0}});
    Six t{};
    Iterator positions(tess.faceRecords[0], tess, 0xFFFF, 0);
    EXPECT_EQ(positions.GetTriangleIndexPositions(t.data()), 0u);
    EXPECT_EQ(positions.GetTriangleIndexPositions(t.data()), 0u);  // positions read nothing
    Iterator values(tess.faceRecords[0], tess, 0xFFFF, 0);
    // The first triangle lies wholly inside the entries and must still be delivered; the check
    // acts per read, not on the face as a whole.
    EXPECT_EQ(values.GetNext(t.data()), 0u);
    EXPECT_THROW(values.GetNext(t.data()), RkStrongAssertFailed);
    Iterator walk(tess.faceRecords[0], tess, 0xFFFF, 0);
    // The form with textures reads entries along another path, so it has to show the same refusal.
    std::uint32_t textures[1];
    EXPECT_EQ(walk.GetNext(t.data(), textures), 0u);
    EXPECT_THROW(walk.GetNext(t.data(), textures), RkStrongAssertFailed);

    // Point 3 of a tessellation of two points.
    Rk3DTessData far;
    facetest::AddPointsAndNormals(far, 2);
    // Two points are six floats, so offsets 0 and 3 are valid and 6 is the first one outside. The
    // entries themselves are all present, which leaves the coordinate check as the one that
    // raises.
    AddFace(far, {.kinds = 0x0002, .sizes = {1}, .entries = {0, 0, 0, 3, 0, 6}});
    Iterator pointer(far.faceRecords[0], far, 0xFFFF, 0);
    const float* pointers[6] = {};
    EXPECT_THROW(pointer.GetNext(pointers), RkStrongAssertFailed);

    // Colours for two of the three vertices.
    Rk3DTessData shortColours;
    // Two colours after the header end at byte 6, while the third vertex would need bytes 7 to 9.
    // The very first triangle therefore raises.
    AddFace(shortColours, WithNumberedEntries({.kinds = 0x0002, .sizes = {1}, .colours = RgbColours(2)}));
    Iterator colours(shortColours.faceRecords[0], shortColours, 0xFFFF, 0);
    const std::uint8_t* colors[3] = {};
    EXPECT_THROW(colours.GetNext(t.data(), colors), RkStrongAssertFailed);
}

}  // namespace
