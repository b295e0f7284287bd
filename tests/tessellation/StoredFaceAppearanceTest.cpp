// The face queries of stored tessellations that read the session's line
// styles, materials, texture definitions and pictures.
#include <gtest/gtest.h>

#include "FaceRecordBuilder.h"
#include "support/SessionTest.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "visual/materials/RkMaterial.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureDefinition.h"
#include "visual/styles/RkCategory1LineStyle.h"

namespace {

// Stands for "no index" in three places: a style without a material, the end of an application
// chain, and a picture index not yet assigned.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

class StoredFaceAppearance : public palvex::test::SessionTest {
protected:
    static RkStepSession& Session() { return palvex::detail::RequireSession(); }

    // The base set-up runs first, because the next step already reads the session. The store must
    // answer 0: StoreApplication passes 0 as its material, and one style below names material 0
    // directly.
    void SetUp() override {
        SessionTest::SetUp();
        // Index 0: the generic material every application names.
        ASSERT_EQ(Session().Materials().StoreMaterial(new RkMaterialGeneric(0, 0, 0, 0, 1, 1, 1, 1, 1), false,
                                                      nullptr),
                  0u);
    }

    // A 2 x 2 bitmap of `format` (4 RGB, 5 RGBA) in the session's pictures.
    static std::uint32_t StorePicture(std::uint32_t format) {
        RkgArray<std::uint8_t> data;
        // Sixteen bytes are 2 x 2 pixels at four bytes each, the RGBA case. Each byte holds the
        // format number, so the two pictures also differ in content.
        for (int i = 0; i < 16; ++i) {
            data.Append(static_cast<std::uint8_t>(format));
        }
        std::uint32_t index = kNone;
        EXPECT_EQ(RkPicture::Create(format, data, 2, 2, index), 0u);
        return index;
    }

    static std::uint32_t StoreDefinition(std::uint32_t picture) {
        RkgArray<double> intensities;
        RkgArray<std::uint8_t> components;
        RkTextureDefinition* made = nullptr;
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a helper that returns an index.
        EXPECT_EQ(RkTextureDefinition::Create(picture, 2, 0, 0, nullptr, 1, intensities, components, 0, 0, 0, 0, 0,
                                              0, 0, 0, 0, 0, 0, 0.0, 1, 1, nullptr, made),
                  0u);
        return Session().TextureDefinitions().StoreTextureDefinition(RkgCountedPtr<RkTextureDefinition>(made),
                                                                     nullptr);
    }

    // An application of the definition whose chain goes on at `next`; the UV
    // index keeps the applications distinct.
    static std::uint32_t StoreApplication(std::uint32_t definition, std::uint32_t next) {
        RkTextureApplication* made = nullptr;
        // The count is read before this application is stored, so it grows with each stored
        // material and no two applications share a UV index.
        const std::uint32_t uv = Session().Materials().Count();
        EXPECT_EQ(RkTextureApplication::Create(0, definition, uv, made), 0u);
        made->SetNextTextureApplicationIndex(next);
        return Session().Materials().StoreMaterial(RkgCountedPtr<RkMaterial>(made), false, nullptr);
    }

    static std::uint16_t StoreStyle(std::uint32_t material, std::uint8_t transparency) {
        RkCategory1LineStyle style;
        // The current table size serves as the colour, so a new style differs from those stored
        // before it and FindOrAdd has no equal entry to hand back.
        style.SetLineColorIndex(Session().LineStyles().Count());
        if (material != kNone) {
            style.SetLineMaterialIndex(material);
        }
        style.SetTransparency(transparency);
        return Session().LineStyles().FindOrAdd(style, nullptr);
    }

    // Makes one face record per inner list. The numbers go in unchecked, so a test can name a
    // style that is not in the table, and an empty list gives a record without styles.
    static RkgCountedPtr<RkStoredSCalcTessData> WithStyles(const std::vector<std::vector<std::uint16_t>>& faces) {
        RkgCountedPtr<RkStoredSCalcTessData> tess(new RkStoredSCalcTessData);
        for (const auto& styles : faces) {
            RkAnySolidFaceTessData face;
            facetest::Fill(face.lineAttributes, styles);
            tess->faces.Append(face);
        }
        return tess;
    }
};

TEST_F(StoredFaceAppearance, TransparencyOfTheFirstStyle) {
    const std::uint16_t clear = StoreStyle(kNone, 200);
    const std::uint16_t opaque = StoreStyle(kNone, 17);
    // Face 0 lists 200 before 17, so the answer shows which style counts. Face 1 has no style, and
    // face 2 names one that was never stored.
    auto tess = WithStyles({{clear, opaque}, {}, {999}});
    std::uint8_t transparency = 0;
    ASSERT_TRUE(tess->GetFaceTransparency(0, transparency));
    EXPECT_EQ(transparency, 200);
    ASSERT_TRUE(tess->GetFaceTransparency(1, transparency));
    EXPECT_EQ(transparency, 0xFF) << "no style";
    ASSERT_TRUE(tess->GetFaceTransparency(2, transparency));
    EXPECT_EQ(transparency, 0xFF) << "a style past the table";
    // A value that no earlier query returned shows that a refused face index leaves the output
    // alone.
    transparency = 3;
    EXPECT_FALSE(tess->GetFaceTransparency(3, transparency));
    EXPECT_EQ(transparency, 3);
}

TEST_F(StoredFaceAppearance, TexturedPictureAlongTheChain) {
    const std::uint32_t rgb = StoreDefinition(StorePicture(4));
    const std::uint32_t rgba = StoreDefinition(StorePicture(5));
    // Chains: rgb -> rgba (textured at its second picture); rgb alone; an
    // rgb application naming itself next (a loop); rgba alone.
    const std::uint32_t second = StoreApplication(rgba, kNone);
    const std::uint32_t first = StoreApplication(rgb, second);
    const std::uint32_t alone = StoreApplication(rgb, kNone);
    // The count before storing is the index the new application will get. With the generic
    // material at 0 and three applications at 1 to 3, the count is 4, so application 4 names 4 as
    // its next.
    const std::uint32_t looping = StoreApplication(rgb, Session().Materials().Count());
    const std::uint16_t chained = StoreStyle(first, 255);
    const std::uint16_t plain = StoreStyle(alone, 255);
    const std::uint16_t loop = StoreStyle(looping, 255);
    const std::uint16_t colour = StoreStyle(kNone, 255);
    const std::uint16_t generic = StoreStyle(0, 255);
    // Face 0 puts a style without material before the textured one, so the search has to go past
    // the first style. Face 3 pairs a material that is no texture application with an unknown
    // style.
    auto tess = WithStyles({{colour, chained}, {plain}, {loop}, {generic, 999}, {}});
    EXPECT_TRUE(tess->HasTexturedPicture(0)) << "any style of the face";
    EXPECT_FALSE(tess->HasTexturedPicture(1)) << "the chain ends without format 2, 5 or 7";
    EXPECT_FALSE(tess->HasTexturedPicture(2)) << "a looping chain ends";
    EXPECT_FALSE(tess->HasTexturedPicture(3)) << "no texture application";
    EXPECT_FALSE(tess->HasTexturedPicture(4));
    EXPECT_FALSE(tess->HasTexturedPicture(5)) << "past the faces";

    // One record holding a style per face (flag 0x10): face i is style i.
    auto single = WithStyles({{plain, chained, colour}});
    // The bit is added to the flags already set. Without it, face 0 would be the whole record and
    // answer true through its second style; with it, face 0 is only the style `plain`.
    single->SetFlags(static_cast<std::uint16_t>(single->GetFlags() | 0x10));
    ASSERT_TRUE(single->IsFlag0x10());
    EXPECT_FALSE(single->HasTexturedPicture(0));
    EXPECT_TRUE(single->HasTexturedPicture(1));
    EXPECT_FALSE(single->HasTexturedPicture(2));
    EXPECT_FALSE(single->HasTexturedPicture(3)) << "past the record's styles";
}

}  // namespace
