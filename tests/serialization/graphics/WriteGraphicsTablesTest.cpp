// The graphics tables of a file structure being written: session indices
// registered during preparation become the file structure's own tables and
// local indices once built.

#include <gtest/gtest.h>

#include <cstdint>

#include "base/attributes/RkAttributeAccess.h"
#include "base/RkSourceForRkg.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkSerialization.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/drawing/RkSolidPattern.h"

namespace {

// The mark for "no index". The tests use it as a style's colour that is absent, as the end of a
// pattern chain and as the remap entry of a session style that is not registered yet.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// The helpers put data into the running session and return session indices. A test registers those
// indices with a write context, calls Build on its tables and then compares the local indices with
// the session's. The helpers are static and reach the session through Session(), so they cannot be
// used after EndSession.
class WriteGraphicsTablesTest : public palvex::test::SessionTest {
protected:
    static RkStepSession& Session() { return palvex::detail::RequireSession(); }

    // The result is the offset of the colour's first float, not its ordinal number, so usable
    // indices are multiples of 3: the third colour of a table has index 6.
    static std::uint32_t Color(float red, float green, float blue) {
        return Session().Colors().StoreColor(red, green, blue);
    }
    static std::uint16_t AddStyle(const RkCategory1LineStyle& style) {
        return Session().LineStyles().FindOrAdd(style, nullptr);
    }
    // The width keeps two styles apart that have the same colour: FindOrAdd would otherwise give
    // both one index.
    static std::uint16_t ColorStyle(std::uint32_t color, float width = 1.0f) {
        RkCategory1LineStyle style;
        style.SetLineColorIndex(color);
        style.SetWidth(width);
        return AddStyle(style);
    }
    static std::uint16_t MaterialStyle(std::uint32_t material) {
        RkCategory1LineStyle style;
        style.SetLineMaterialIndex(material);
        return AddStyle(style);
    }
    // The counted pointer made here shares the object with the session, so a test that keeps the
    // raw pointer still reaches the stored entry and can change it later.
    static std::uint32_t AddMaterial(RkMaterial* material) {
        return Session().Materials().StoreMaterial(RkgCountedPtr<RkMaterial>(material), false, nullptr);
    }
    static std::uint32_t AddSolidPattern(std::uint32_t color, std::uint32_t next = kNone) {
        RkgCountedPtr<RkPattern> pattern(new RkSolidPattern);
        // The colour setter belongs to the solid pattern, hence the cast. The link to the next
        // pattern is set through the base class.
        static_cast<RkSolidPattern*>(pattern.Get())->SetColorIndex(color);
        pattern->SetNextPatternIndex(next);
        return Session().Patterns().FindOrAdd(pattern, nullptr);
    }
    // One colour fills the four colour slots and the other values are fixed, so two of these
    // materials are equal exactly when their colour indices are. The object comes back without an
    // owner and is meant for AddMaterial.
    static RkMaterialGeneric* Generic(std::uint32_t color) {
        return new RkMaterialGeneric(color, color, color, color, 0.5f, 1, 1, 1, 1);
    }
    // The three floats of a colour index of `colors`.
    static RkRgbColor At(const RkRgbColors& colors, std::uint32_t index) {
        // The index is used as a float offset without a range check, so it must be a valid
        // multiple of 3: index 6 reads floats 6, 7 and 8.
        return RkRgbColor(colors.Values().data + index);
    }
};

// Follows one style at a time through registration. The remap is indexed by session index and
// holds the local index, which counts up in the order of registration and is shared by styles that
// match.
TEST_F(WriteGraphicsTablesTest, LineStylesAreRegisteredOnceAndMergeWhenTheyMatch) {
    const std::uint32_t red = Color(1, 0, 0);
    const std::uint16_t plain = ColorStyle(kNone);
    // Not a multiple of 3: no usable colour, so it matches the style without one.
    const std::uint16_t odd = ColorStyle(7);
    const std::uint16_t coloured = ColorStyle(red);
    const std::uint16_t wide = ColorStyle(kNone, 2.0f);
    // The session keeps `plain` and `odd` apart, since their stored colour indices differ. They
    // become one style only in the tables of the write.
    ASSERT_EQ(Session().LineStyles().Count(), 4u);

    RkSerializationWriteContext context;
    WriteGraphicsTables& tables = context.GraphicsTables();
    // The remap has one entry for each session style before the first registration.
    EXPECT_EQ(tables.LineStyleRemap().size, 4u);
    // The 0 returned here is a status, not the local index. The local index is read from the
    // remap.
    EXPECT_EQ(context.PrepareWriteLineStyle(plain), 0u);
    EXPECT_EQ(context.PrepareWriteLineStyle(plain), 0u);
    EXPECT_EQ(tables.LineStyles().Count(), 1u);
    EXPECT_EQ(tables.LineStyleRemap()[plain], 0u);
    // A match alone does not fill the remap: `odd` stays unregistered until it is prepared itself.
    EXPECT_EQ(tables.LineStyleRemap()[odd], kNone);

    context.PrepareWriteLineStyle(odd);
    EXPECT_EQ(tables.LineStyles().Count(), 1u);
    EXPECT_EQ(tables.LineStyleRemap()[odd], tables.LineStyleRemap()[plain]);

    context.PrepareWriteLineStyle(coloured);
    context.PrepareWriteLineStyle(wide);
    EXPECT_EQ(tables.LineStyles().Count(), 3u);
    // Session indices 2 and 3 become local 1 and 2, because `odd` took no entry of its own.
    EXPECT_EQ(tables.LineStyleRemap()[coloured], 1u);
    EXPECT_EQ(tables.LineStyleRemap()[wide], 2u);
}

TEST_F(WriteGraphicsTablesTest, ColoursAreEqualWhenNeitherIsUsableOrBothMatch) {
    const std::uint32_t red = Color(1, 0, 0);
    const std::uint32_t blue = Color(0, 0, 1);
    const auto style = [](std::uint32_t color) {
        RkCategory1LineStyle s;
        s.SetLineColorIndex(color);
        return s;
    };
    struct Case {
        std::uint32_t a;
        std::uint32_t b;
        bool equal;
    };
    // An index is unusable when it is not a multiple of 3, such as 4 or 7, or when it lies past
    // the stored colours, such as 600. Two unusable indices are equal whatever their values, as in
    // {kNone, 7}. An unusable one never equals red, on either side.
    const Case cases[] = {
        {red, kNone, false}, {kNone, red, false}, {red, red, true},  {red, blue, false},
        {kNone, 7, true},    {red, 600, false},   {red, 4, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteGraphicsTables::LineStyleColoursEqual(style(c.a), style(c.b)), c.equal) << c.a << " " << c.b;
    }
}

TEST_F(WriteGraphicsTablesTest, IndicesThatNameNoStyleAddNothing) {
    // With this one style at index 0, index 1 is the first that names no style.
    ColorStyle(kNone);
    RkSerializationWriteContext context;
    WriteGraphicsTables& tables = context.GraphicsTables();
    // Preparing an unknown index is not an error, so the status is still 0. FindOrAddLineStyle
    // reports the same case with kNone, because its result is an index.
    EXPECT_EQ(tables.PrepareLineStyle(context, 0xFFFF), 0u);
    EXPECT_EQ(tables.PrepareLineStyle(context, 1), 0u);
    EXPECT_EQ(tables.FindOrAddLineStyle(1, context), kNone);
    EXPECT_EQ(tables.LineStyles().Count(), 0u);
    // The one real style must not be registered by mistake in place of the unknown one.
    EXPECT_EQ(tables.LineStyleRemap()[0], kNone);
}

TEST_F(WriteGraphicsTablesTest, EntitiesRegisterTheLineStyleOfTheirGraphicsRecord) {
    // Takes session index 0, so the style under test has index 1 and its local index 0 cannot be a
    // plain copy.
    ColorStyle(kNone);
    const std::uint16_t second = ColorStyle(Color(0, 1, 0));
    RkSerializationWriteContext context;
    RkSourceForRkg entity;
    // A null entity answers kNone, while an entity without a graphics record answers 0. Neither
    // registers a style, so 0 does not prove that one was added.
    EXPECT_EQ(context.GraphicsTables().PrepareGraphicsLineStyle(context, nullptr), kNone);
    EXPECT_EQ(context.GraphicsTables().PrepareGraphicsLineStyle(context, &entity), 0u);
    EXPECT_EQ(context.GraphicsTables().LineStyles().Count(), 0u);

    auto* const record = new RkSourceForRkg;
    // The record carries the session index of the style. The entity reaches it through the
    // attribute set below, not through its own base data.
    record->BaseData().SetLineStyleIndex(second);
    SetPointerAttribute10000(&entity, record);
    EXPECT_EQ(context.GraphicsTables().PrepareGraphicsLineStyle(context, &entity), 0u);
    EXPECT_EQ(context.GraphicsTables().LineStyleRemap()[second], 0u);
}

TEST_F(WriteGraphicsTablesTest, MaterialsOfStylesAndRegistrationsShareOneLocalIndex) {
    const std::uint32_t grey = Color(0.5f, 0.5f, 0.5f);
    const std::uint32_t green = Color(0, 1, 0);
    const std::uint32_t first = AddMaterial(Generic(grey));
    const std::uint32_t second = AddMaterial(Generic(green));
    // The style names the material that is registered last below. Build still places that material
    // first in the local table.
    const std::uint16_t style = MaterialStyle(second);

    RkSerializationWriteContext context;
    context.PrepareWriteMaterial(static_cast<std::int32_t>(first));
    context.PrepareWriteMaterial(static_cast<std::int32_t>(second));
    context.PrepareWriteLineStyle(style);
    WriteGraphicsTables& tables = context.GraphicsTables();
    // The local materials and the indices inside the local styles exist only after Build, which
    // answers 0 on success.
    ASSERT_EQ(tables.Build(nullptr), 0u);

    // The style's material is collected first, so it is local material 0.
    EXPECT_EQ(tables.GetMaterialIndex(static_cast<std::int32_t>(second)), 0);
    EXPECT_EQ(tables.GetMaterialIndex(static_cast<std::int32_t>(first)), 1);
    const RkCategory1LineStyle& local = tables.LineStyles().Styles()[0];
    ASSERT_TRUE(local.IsLineMaterial());
    // The copied style holds the local index 0, although the session style names session material
    // 1.
    EXPECT_EQ(local.GetLineMaterialIndex(), 0u);
    EXPECT_EQ(context.GetWriteMaterialIndex(-1), -1);
    // The count is the first index past the end. It answers -1 just as a negative index does.
    EXPECT_EQ(context.GetWriteMaterialIndex(static_cast<std::int32_t>(Session().Materials().Count())), -1);
    // `second` is registered twice, by itself and through the style, and still takes one entry.
    EXPECT_EQ(tables.Materials().Count(), 2u);
}

TEST_F(WriteGraphicsTablesTest, TheWriteContextsResetEmptiesItsTables) {
    const std::uint32_t material = AddMaterial(Generic(Color(0.3f, 0.3f, 0.3f)));
    RkSerializationWriteContext context;
    context.PrepareWriteMaterial(static_cast<std::int32_t>(material));
    ASSERT_EQ(context.GraphicsTables().Build(nullptr), 0u);
    ASSERT_EQ(context.GraphicsTables().Materials().Count(), 1u);
    context.Reset();
    EXPECT_EQ(context.GraphicsTables().Materials().Count(), 0u);
    // The material is still in the session, but after the reset its index answers -1, like one
    // that was not registered.
    EXPECT_EQ(context.GetWriteMaterialIndex(static_cast<std::int32_t>(material)), -1);
}

TEST_F(WriteGraphicsTablesTest, GenericColoursBecomeLocalAndTextureApplicationsKeepTheirIndices) {
    // These two colours are not used by the material. They push its session indices up, so the
    // local 0, 3, 6 and 9 differ from them.
    Color(0.1f, 0.1f, 0.1f);
    Color(0.2f, 0.2f, 0.2f);
    const std::uint32_t ambient = Color(1, 0, 0);
    const std::uint32_t diffuse = Color(0, 1, 0);
    const std::uint32_t emissive = Color(0, 0, 1);
    const std::uint32_t specular = Color(1, 1, 0);
    const std::uint32_t generic =
        AddMaterial(new RkMaterialGeneric(ambient, diffuse, emissive, specular, 0.5f, 1, 1, 1, 1));
    auto* const application = new RkTextureApplication(generic);
    application->SetUVCoordinatesIndex(3);
    const std::uint32_t textured = AddMaterial(application);

    RkSerializationWriteContext context;
    // The texture application goes in ahead of the material it names. Its generic index is still
    // expected to be the session's, not the one the generic material gets in the local table.
    context.PrepareWriteMaterial(static_cast<std::int32_t>(textured));
    context.PrepareWriteMaterial(static_cast<std::int32_t>(generic));
    WriteGraphicsTables& tables = context.GraphicsTables();
    tables.Build(nullptr);

    // A cast to a reference throws when the entry has another type, so an exchanged index ends the
    // test here.
    const auto& localTexture = dynamic_cast<const RkTextureApplication&>(
        *tables.Materials().Entries()[tables.GetMaterialIndex(static_cast<std::int32_t>(textured))]);
    EXPECT_EQ(localTexture.GetMaterialGenericIndex(), generic);
    EXPECT_EQ(localTexture.UVCoordinatesIndex(), 3u);

    const RkMaterial& localGeneric =
        *tables.Materials().Entries()[tables.GetMaterialIndex(static_cast<std::int32_t>(generic))];
    RkgArray<std::uint32_t> indices;
    // The order is that of the constructor: ambient, diffuse, emissive, specular. The third entry,
    // 6, therefore leads to the blue emissive colour.
    localGeneric.GetColorIndices(indices);
    ASSERT_EQ(indices.size, 4u);
    EXPECT_EQ(indices[0], 0u);
    EXPECT_EQ(indices[1], 3u);
    EXPECT_EQ(indices[2], 6u);
    EXPECT_EQ(indices[3], 9u);
    EXPECT_EQ(At(tables.Colors(), 6), RkRgbColor(0, 0, 1));
    // The session's own material is untouched.
    RkgArray<std::uint32_t> sessionIndices;
    // Build has to translate the indices in a copy. Here the ambient colour still has its session
    // index, while the local one is 0.
    Session().Materials().Entries()[static_cast<std::int32_t>(generic)]->GetColorIndices(sessionIndices);
    EXPECT_EQ(sessionIndices[0], ambient);
}

TEST_F(WriteGraphicsTablesTest, LocalColoursListMaterialsThenPatternsThenLineStyles) {
    const std::uint32_t styleColor = Color(1, 0, 0);
    const std::uint32_t patternColor = Color(0, 1, 0);
    const std::uint32_t materialColor = Color(0, 0, 1);
    const std::uint32_t shared = Color(1, 1, 1);
    const std::uint16_t style = ColorStyle(styleColor);
    const std::uint16_t sharedStyle = ColorStyle(shared, 3.0f);
    const std::uint32_t pattern = AddSolidPattern(patternColor);
    const std::uint32_t material = AddMaterial(
        new RkMaterialGeneric(materialColor, shared, kNone, kNone, 0.5f, 1, 1, 1, 1));

    RkSerializationWriteContext context;
    // The registration order is the reverse of the order expected in the colour table, so the
    // order must come from Build and not from the calls made here.
    context.PrepareWriteLineStyle(style);
    context.PrepareWriteLineStyle(sharedStyle);
    context.PrepareWritePattern(pattern);
    context.PrepareWriteMaterial(static_cast<std::int32_t>(material));
    WriteGraphicsTables& tables = context.GraphicsTables();
    tables.Build(nullptr);

    const RkRgbColors& colors = tables.Colors();
    // The material gives blue at 0 and white at 3, the pattern green at 6, the first style red at
    // 9. The second style's white is already there, and the two kNone slots of the material add
    // nothing.
    ASSERT_EQ(colors.ColorCount(), 4u);
    EXPECT_EQ(At(colors, 0), RkRgbColor(0, 0, 1));
    EXPECT_EQ(At(colors, 3), RkRgbColor(1, 1, 1));
    EXPECT_EQ(At(colors, 6), RkRgbColor(0, 1, 0));
    EXPECT_EQ(At(colors, 9), RkRgbColor(1, 0, 0));
    EXPECT_EQ(tables.LineStyles().Styles()[0].ColorField(), 9u);
    // The material's colour comes first, and the style reuses it.
    EXPECT_EQ(tables.LineStyles().Styles()[1].ColorField(), 3u);
    const auto& localPattern = dynamic_cast<const RkSolidPattern&>(
        *tables.Patterns().Entries()[tables.GetPatternIndex(static_cast<std::int32_t>(pattern))]);
    EXPECT_EQ(localPattern.GetField(), 6u);
}

TEST_F(WriteGraphicsTablesTest, ChainedPatternsAreRegisteredInChainOrder) {
    // This unlinked pattern takes the first session index, so the local indices of the chain
    // differ from its session indices. It is not registered and must not be drawn in.
    const std::uint32_t alone = AddSolidPattern(Color(1, 0, 0));
    const std::uint32_t tail = AddSolidPattern(Color(0, 1, 0));
    const std::uint32_t head = AddSolidPattern(Color(0, 0, 1), tail);
    // A chain that loops back ends.
    Session().Patterns().Entries()[static_cast<std::int32_t>(tail)]->SetNextPatternIndex(head);

    RkSerializationWriteContext context;
    WriteGraphicsTables& tables = context.GraphicsTables();
    // Registering the head follows the links: head, then tail, then head again, which is already
    // registered and ends the walk.
    context.PrepareWritePattern(head);
    ASSERT_EQ(tables.PatternRegistrations().size, 2u);
    EXPECT_EQ(tables.PatternRegistrations()[0], head);
    EXPECT_EQ(tables.PatternRegistrations()[1], tail);
    // The index of a pattern is its place among the registrations, so it can be asked for before
    // Build.
    EXPECT_EQ(context.GetWritePatternIndex(static_cast<std::int32_t>(tail)), 1);
    EXPECT_EQ(context.GetWritePatternIndex(static_cast<std::int32_t>(alone)), -1);
    EXPECT_EQ(context.GetWritePatternIndex(-1), -1);
    EXPECT_EQ(context.GetWritePatternIndex(static_cast<std::int32_t>(Session().Patterns().Count())), -1);
    tables.Build(nullptr);
    EXPECT_EQ(tables.Patterns().Count(), 2u);
    EXPECT_EQ(tables.GetPatternIndex(static_cast<std::int32_t>(head)), 0);
    EXPECT_EQ(tables.GetPatternIndex(static_cast<std::int32_t>(tail)), 1);
}

TEST_F(WriteGraphicsTablesTest, LinePatternsBecomeLocalAndVectorPicturesKeepTheirField) {
    const RkgArray<float>& dash = RkLinePattern::GetDash();
    RkCategory1LineStyle dashed(kNone, false, dash, 1.0f, 255, false);
    const std::uint32_t sessionDash = dashed.GetLinePatternIndex();
    // A session index above 0 makes the translation visible, because the local index is expected
    // to be 0.
    ASSERT_GT(sessionDash, 0u);
    const std::uint16_t dashedIndex = AddStyle(dashed);
    RkCategory1LineStyle picture;
    // The picture index uses the same field of the style as a line pattern index. Build must tell
    // the two apart, or it would translate 5 as if it named a line pattern.
    picture.SetVPictureIndex(5);
    picture.SetWidth(4.0f);
    const std::uint16_t pictureIndex = AddStyle(picture);

    RkSerializationWriteContext context;
    context.PrepareWriteLineStyle(pictureIndex);
    context.PrepareWriteLineStyle(dashedIndex);
    WriteGraphicsTables& tables = context.GraphicsTables();
    tables.Build(nullptr);
    // Only the dash pattern arrives in the local table; the picture style contributes no entry.
    ASSERT_EQ(tables.LinePatterns().Count(), 1u);
    EXPECT_TRUE(tables.LinePatterns().Patterns()[0].HasSameData(Session().LinePatterns().Patterns()[sessionDash]));
    EXPECT_EQ(tables.LineStyles().Styles()[1].GetLinePatternIndex(), 0u);
    EXPECT_EQ(tables.LineStyles().Styles()[0].PatternField(), picture.PatternField());
}

TEST_F(WriteGraphicsTablesTest, MaterialsThatComeOutEqualShareTheStoredIndex) {
    const std::uint32_t red = Color(1, 0, 0);
    const std::uint32_t green = Color(0, 1, 0);
    // Three different materials are stored at 0, 1 and 2. The session compares them when they are
    // stored, so `second` gets an index of its own while it is still blue.
    const std::uint32_t other = AddMaterial(Generic(green));
    const std::uint32_t first = AddMaterial(Generic(red));
    auto* const changing = Generic(Color(0, 0, 1));
    const std::uint32_t second = AddMaterial(changing);
    ASSERT_EQ(second, 2u);
    // Stored entries are the callers' shared objects: one changed after its
    // store now equals another entry.
    changing->SetRgbIndices(red, red, red, red, 0.5f, 1, 1, 1, 1);
    const std::uint16_t firstStyle = MaterialStyle(first);
    const std::uint16_t secondStyle = MaterialStyle(second);

    RkSerializationWriteContext context;
    context.PrepareWriteMaterial(static_cast<std::int32_t>(other));
    context.PrepareWriteMaterial(static_cast<std::int32_t>(first));
    context.PrepareWriteMaterial(static_cast<std::int32_t>(second));
    context.PrepareWriteLineStyle(firstStyle);
    context.PrepareWriteLineStyle(secondStyle);
    WriteGraphicsTables& tables = context.GraphicsTables();
    tables.Build(nullptr);

    // Red, red and green leave two local materials. The indices of both red ones must lead to the
    // single entry that was kept, and so must the indices inside the styles.
    ASSERT_EQ(tables.Materials().Count(), 2u);
    const std::int32_t shared = tables.GetMaterialIndex(static_cast<std::int32_t>(first));
    EXPECT_EQ(tables.GetMaterialIndex(static_cast<std::int32_t>(second)), shared);
    EXPECT_NE(tables.GetMaterialIndex(static_cast<std::int32_t>(other)), shared);
    for (std::uint32_t i = 0; i < tables.LineStyles().Count(); ++i) {
        EXPECT_EQ(tables.LineStyles().Styles()[static_cast<std::int32_t>(i)].GetLineMaterialIndex(),
                  static_cast<std::uint32_t>(shared));
    }
    // Every stored index names a material that holds the red colour.
    RkgArray<std::uint32_t> indices;
    tables.Materials().Entries()[shared]->GetColorIndices(indices);
    EXPECT_EQ(At(tables.Colors(), indices[0]), RkRgbColor(1, 0, 0));
}

TEST_F(WriteGraphicsTablesTest, WithoutASessionTheTablesStayEmpty) {
    // The session ends before the context is made, so the tables find no session styles and the
    // remap has size 0.
    EndSession();
    RkSerializationWriteContext context;
    EXPECT_EQ(context.GraphicsTables().LineStyleRemap().size, 0u);
    // Preparing and building still answer 0 without a session; the lookup below answers -1.
    EXPECT_EQ(context.PrepareWriteLineStyle(0), 0u);
    EXPECT_EQ(context.PrepareWritePattern(0), 0u);
    EXPECT_EQ(context.GraphicsTables().Build(nullptr), 0u);
    EXPECT_EQ(context.GetWritePictureIndex(0), -1);
    // The fixture gave the test a running session, so one is running again when the test ends.
    ASSERT_EQ(StartSession(0, nullptr), 0u);
}

}  // namespace
