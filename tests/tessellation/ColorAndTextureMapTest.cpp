// The colour and texture summary of a 3D tessellation: distinct packed
// colours, their lookup, and the texture styles of textured tessellations.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "FaceRecordBuilder.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/Rk3DTessDataColorAndTextureMap.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using facetest::AddFace;
using facetest::FaceRow;

// Plays three parts: the status when Compute gathers nothing, the index of a colour that is not
// found, and the mark for "no material" in the fixture's table.
constexpr std::uint32_t kEnd = 0xFFFFFFFF;

std::vector<std::uint32_t> Colours(const Rk3DTessDataColorAndTextureMap& map) {
    return {map.Colors().data, map.Colors().data + map.Colors().size};
}

std::vector<std::uint16_t> Textures(const Rk3DTessDataColorAndTextureMap& map) {
    return {map.Textures().data, map.Textures().data + map.Textures().size};
}

// One plain triangle per face, the face's colour bytes as given.
RkgCountedPtr<Rk3DTessData> ColouredFaces(const std::vector<std::vector<std::uint8_t>>& colours) {
    RkgCountedPtr<Rk3DTessData> held(new Rk3DTessData);
    Rk3DTessData& tess = *held;
    facetest::AddPointsAndNormals(tess, 3);
    for (const auto& bytes : colours) {
        // The indices are pairs of a normal and a point offset: normal 0 with the points at 0, 3
        // and 6, in steps of three coordinates.
        FaceRow row{0x0002, {1}, {0, 0, 0, 3, 0, 6}};
        // Read before AddFace runs, so that it is the index count left by the faces added earlier.
        row.start = tess.triangulatedIndices.size;
        row.colours = bytes;
        AddFace(tess, row);
    }
    return held;
}

TEST(ColorAndTextureMap, ColoursArePackedSortedAndDistinct) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> faces;
        std::uint32_t status;
        std::vector<std::uint32_t> colours;
        std::uint8_t rgba;
    };
    // The first byte says how the rest is read, 0 for three bytes a colour and 1 for four. Colours
    // pack as red, green, blue, alpha from the top byte down, with alpha FF for RGB: 1, 2, 3 gives
    // 0x010203FF. One whole RGBA colour sets IsRGBA for the map, but the flag byte alone does not:
    // {1, 4, 5, 6} holds no whole colour and leaves it 0.
    const Case cases[] = {
        {"one RGB colour on two faces", {{0, 1, 2, 3, 1, 2, 3, 1, 2, 3}, {0, 1, 2, 3, 1, 2, 3, 1, 2, 3}},
         0, {0x010203FF}, 0},
        {"two RGBA colours", {{1, 1, 2, 3, 5, 1, 2, 3, 4, 1, 2, 3, 5}}, 0, {0x01020304, 0x01020305}, 1},
        {"RGB and RGBA faces", {{0, 9, 9, 9}, {1, 1, 1, 1, 1}}, 0, {0x01010101, 0x090909FF}, 1},
        {"only the flag byte", {{1}, {0}}, kEnd, {}, 0},
        {"no colour bytes", {{}}, kEnd, {}, 0},
        // A byte after the last whole colour is never read as one.
        {"a partial colour", {{0, 7, 8, 9, 1, 2}}, 0, {0x070809FF}, 0},
        {"RGBA with three bytes only", {{1, 4, 5, 6}}, kEnd, {}, 0},
    };
    for (const Case& c : cases) {
        const RkgCountedPtr<Rk3DTessData> tess = ColouredFaces(c.faces);
        Rk3DTessDataColorAndTextureMap map;
        EXPECT_EQ(map.Compute(*tess), c.status) << c.name;
        EXPECT_EQ(Colours(map), c.colours) << c.name;
        EXPECT_EQ(map.IsRGBA(), c.rgba) << c.name;
        EXPECT_EQ(map.HasTextures(), 0) << c.name;
        EXPECT_TRUE(Textures(map).empty()) << c.name;
    }
}

TEST(ColorAndTextureMap, LookupAndReadBack) {
    const RkgCountedPtr<Rk3DTessData> rgb = ColouredFaces({{0, 1, 2, 3, 1, 2, 3, 1, 2, 3}, {0, 1, 2, 3, 0, 0, 0, 1, 2, 3}});
    Rk3DTessDataColorAndTextureMap map;
    ASSERT_EQ(map.Compute(*rgb), 0u);
    // Black sorts first although it comes second in the faces, so an index follows the packed
    // value and not the order of appearance.
    ASSERT_EQ(Colours(map), (std::vector<std::uint32_t>{0x000000FF, 0x010203FF}));
    // From a face's own colour bytes.
    EXPECT_EQ(map.GetIndexOfColor(rgb->faceRecords.data[0].vertexColors.data + 1), 1u);
    // The + 4 steps over the flag byte and one RGB colour, landing on the black one.
    EXPECT_EQ(map.GetIndexOfColor(rgb->faceRecords.data[1].vertexColors.data + 4), 0u);
    // Three bytes are enough because the map was computed from RGB faces; the RGBA lookups below
    // pass four.
    const std::uint8_t absent[3] = {1, 2, 4};
    EXPECT_EQ(map.GetIndexOfColor(absent), kEnd);

    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    map.GetColor(1, r, g, b, a);
    // The colour had no alpha byte, so 255 is the alpha added in packing.
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{1, 2, 3, 255}));
    // At the count: the outputs are left alone.
    r = g = b = a = 42;
    map.GetColor(2, r, g, b, a);
    map.GetColor(2, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{42, 42, 42, 42}));
    // This form has no alpha output, so a keeps the 42 from above while the other three become
    // black.
    map.GetColor(0, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{0, 0, 0, 42}));

    const RkgCountedPtr<Rk3DTessData> rgba = ColouredFaces({{1, 1, 2, 3, 4, 1, 2, 3, 5, 1, 2, 3, 5}});
    // The same map is computed again. The repeated 1, 2, 3, 5 counts once, leaving 0x01020304 and
    // 0x01020305, so the lookup of five gives 1.
    ASSERT_EQ(map.Compute(*rgba), 0u);
    const std::uint8_t five[4] = {1, 2, 3, 5};
    const std::uint8_t six[4] = {1, 2, 3, 6};
    EXPECT_EQ(map.GetIndexOfColor(five), 1u);
    EXPECT_EQ(map.GetIndexOfColor(six), kEnd);

    // Computing again starts from empty lists.
    const RkgCountedPtr<Rk3DTessData> none(new Rk3DTessData);
    EXPECT_EQ(map.Compute(*none), kEnd);
    EXPECT_TRUE(Colours(map).empty());
    EXPECT_EQ(map.IsRGBA(), 0);
    // A colour found a moment ago is now absent, which shows that the lookup uses the emptied list
    // too.
    EXPECT_EQ(map.GetIndexOfColor(five), kEnd);
}

// Styles: 0 a texture application, 1 a plain colour, 2 a generic material,
// 3 a material index past the table, 4 another texture application.
class ColorAndTextureMapStyles : public palvex::test::SessionTest {
protected:
    static RkStepSession& Session() { return palvex::detail::RequireSession(); }

    void SetUp() override {
        // The base set-up comes first because the lines below reach the session through
        // RequireSession.
        SessionTest::SetUp();
        // The index each material is stored at is asserted, since the style table below refers to
        // materials 0, 1 and 2 by number.
        ASSERT_EQ(Session().Materials().StoreMaterial(new RkTextureApplication(1), false, nullptr), 0u);
        ASSERT_EQ(Session().Materials().StoreMaterial(new RkMaterialGeneric(0, 6, 0, 0, 0, 1, 1, 1, 1), false,
                                                      nullptr),
                  1u);
        RkTextureApplication* second = new RkTextureApplication(1);
        second->SetUVCoordinatesIndex(3);
        ASSERT_EQ(Session().Materials().StoreMaterial(second, false, nullptr), 2u);
        // Material index per style. Style 1 gets none, and 9 lies past the three stored materials,
        // so style 3 refers to nothing.
        const std::uint32_t materials[] = {0, kEnd, 1, 9, 2};
        for (std::uint16_t i = 0; i < 5; ++i) {
            RkCategory1LineStyle style;
            // A different colour index for each style keeps all five distinct, so FindOrAdd adds
            // each one and style i lands at index i, the number the tests use.
            style.SetLineColorIndex(i);
            if (materials[i] != kEnd) {
                style.SetLineMaterialIndex(materials[i]);
            }
            ASSERT_EQ(Session().LineStyles().FindOrAdd(style, nullptr), i);
        }
    }

    // The two lists run in parallel: styles needs an entry for each kind. No colour bytes are set,
    // so a status of 0 from these faces can come only from textures.
    static RkgCountedPtr<Rk3DTessData> StyledFaces(const std::vector<std::uint16_t>& kinds,
                                                   const std::vector<std::vector<std::uint16_t>>& styles) {
        RkgCountedPtr<Rk3DTessData> held(new Rk3DTessData);
        Rk3DTessData& tess = *held;
        facetest::AddPointsAndNormals(tess, 3);
        for (std::size_t f = 0; f < kinds.size(); ++f) {
            FaceRow row{kinds[f], {1}, {0, 0, 0, 3, 0, 6}};
            row.start = tess.triangulatedIndices.size;
            // AddFace answers where the record went, and the line styles are filled into the
            // stored record through that position.
            const std::uint32_t at = AddFace(tess, row);
            facetest::Fill(tess.faceRecords.data[at].lineAttributes, styles[f]);
        }
        return held;
    }
};

TEST_F(ColorAndTextureMapStyles, TextureLineStyles) {
    // Styles 0 and 4 lead to texture applications. 5 and 6 lie past the five styles stored and
    // must answer false rather than fail.
    const std::vector<bool> expected = {true, false, false, false, true, false, false};
    for (std::uint16_t s = 0; s < 7; ++s) {
        EXPECT_EQ(IsTextureLineStyle(s), expected[s]) << s;
    }
    EXPECT_FALSE(IsTextureLineStyle(0xFFFF));
}

// A plain TEST, so the fixture's set-up does not run: without a session the answer is false, not
// an error.
TEST(ColorAndTextureMap, NoTextureStyleOutsideASession) { EXPECT_FALSE(IsTextureLineStyle(0)); }

TEST_F(ColorAndTextureMapStyles, TextureStylesOfTexturedTessellations) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> kinds;
        std::vector<std::vector<std::uint16_t>> styles;
        std::uint32_t status;
        std::uint8_t hasTextures;
        std::vector<std::uint16_t> textures;
    };
    // Kinds 0x0200, 0x0800 and 0x4000 count as textured here, 0x0002 and 0x0004 do not. Only
    // texture styles enter the list: {4, 1, 0} gives {0, 4}, style 1 being a plain colour.
    const Case cases[] = {
        {"untextured kinds keep no texture list", {0x0002, 0x0004}, {{0}, {4}}, kEnd, 0, {}},
        {"textured face, sorted and distinct", {0x0200, 0x0002}, {{4, 1, 0}, {0, 4}}, 0, 1, {0, 4}},
        // The styles of a face before the first textured one join the list
        // once some face is textured and counted a texture style.
        {"earlier faces' styles join", {0x0002, 0x4000}, {{4}, {0}}, 0, 1, {0, 4}},
        {"textured face without a texture style", {0x0800}, {{1, 2, 3}}, kEnd, 1, {}},
    };
    for (const Case& c : cases) {
        const RkgCountedPtr<Rk3DTessData> tess = StyledFaces(c.kinds, c.styles);
        Rk3DTessDataColorAndTextureMap map;
        EXPECT_EQ(map.Compute(*tess), c.status) << c.name;
        // Checked apart from the status because the two can differ: a textured face whose styles
        // are all untextured sets HasTextures to 1, yet Compute answers kEnd as its list is empty.
        EXPECT_EQ(map.HasTextures(), c.hasTextures) << c.name;
        EXPECT_EQ(Textures(map), c.textures) << c.name;
        EXPECT_TRUE(Colours(map).empty()) << c.name;
    }
}

}  // namespace
