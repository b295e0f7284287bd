// The colours and text values the factory reads from a markup's graphics
// records and text properties.

#include <gtest/gtest.h>

#include <cstdint>

#include "base/RkGraphics.h"
#include "base/RkString.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/kinds/RkMarkupText.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "session/RkStepSession.h"
#include "support/RkStringText.h"
#include "support/SessionTest.h"
#include "visual/RkRgbColors.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using palvex::test::Utf8;

// Builds the inputs for the tests below: AddStyle registers a line style in the current session
// and returns its index, and Data wraps such an index in a graphics record. An index means
// something only against the session whose table it came from, so each test makes its styles
// itself.
class MarkupStyleTest : public palvex::test::SessionTest {
protected:
    // A solid style of the colour, or without colour when `colored` is false.
    static std::uint16_t AddStyle(float r, float g, float b, bool colored = true, float width = 0.5f) {
        RkStepSession& session = palvex::detail::RequireSession();
        // An uncoloured style carries the index 0xFFFFFFFF in place of a stored colour, and r, g
        // and b are then ignored. It is still a registered style, which lets the tests tell "no
        // style" from "a style without colour".
        const std::uint32_t color = colored ? session.Colors().StoreColor(r, g, b) : 0xFFFFFFFFu;
        RkgArray<float> solid;
        solid.Append(1000000.0f);
        solid.Append(0.0f);
        const RkCategory1LineStyle style(color, false, solid, width, 0xFF, false);
        return session.LineStyles().FindOrAdd(style, nullptr);
    }
    // Returns a new record that the caller must hand on, here to a unique_ptr or to
    // SetSpecificBaseData. With the defaults the name reads back empty and the layer as 3.
    static RkSpecificBaseData* Data(std::uint16_t style, const char* name = nullptr, std::uint16_t layer = 3) {
        return new RkSpecificBaseData(0, RkString(name), layer, style);
    }
};

TEST_F(MarkupStyleTest, ColoursPackAsRedGreenBlueBytes) {
    // Colour -> packed (x 255 in floats, truncated; components outside
    // [0, 1] clamped).
    const struct {
        float r, g, b;
        std::int32_t packed;
    } rows[] = {{1.0f, 0.5f, 0.0f, 0x00007FFF},
                {0.0f, 0.0f, 1.0f, 0x00FF0000},
                {0.2f, 0.4f, 0.6f, 0x00996633},
                {1.01f, -0.2f, 0.5f, 0x007F00FF}};
    for (const auto& row : rows) {
        const std::uint16_t index = AddStyle(row.r, row.g, row.b, true, 0.25f + row.r);
        const std::unique_ptr<RkSpecificBaseData> data(Data(index));
        // No row packs to -7, so a call that answered 0 without writing the colour would be
        // noticed.
        std::int32_t color = -7;
        EXPECT_EQ(RkMarkupTessScope::GetGraphicsColor(data.get(), color), 0);
        EXPECT_EQ(color, row.packed) << row.r << " " << row.g << " " << row.b;
    }
}

TEST_F(MarkupStyleTest, GraphicsWithoutColourAnswerOne) {
    const std::uint16_t plain = AddStyle(0, 0, 0, false);
    const std::unique_ptr<RkSpecificBaseData> noStyle(Data(RkGraphics::kNoIndex));
    const std::unique_ptr<RkSpecificBaseData> uncoloured(Data(plain));
    // Three separate ways to end up without a colour: no record, a record without a style index,
    // and a style without a colour. Each must answer 1 and leave the caller's value alone.
    const RkSpecificBaseData* cases[] = {nullptr, noStyle.get(), uncoloured.get()};
    for (const RkSpecificBaseData* data : cases) {
        std::int32_t color = 1234;
        EXPECT_EQ(RkMarkupTessScope::GetGraphicsColor(data, color), 1);
        EXPECT_EQ(color, 1234);
    }
}

TEST_F(MarkupStyleTest, ReadMarkupGraphics) {
    const std::uint16_t green = AddStyle(0.0f, 1.0f, 0.0f);
    std::int32_t color = -1;
    std::uint8_t hidden = 9;
    RkString name(u"old");
    std::uint16_t layer = 7;
    // Without a record only the colour keeps its old value; the hidden flag, name and layer are
    // overwritten with 0, empty and 0xFFFF. The starting values 9, "old" and 7 differ from these
    // results, so a skipped write shows.
    RkMarkupTessScope::ReadMarkupGraphics(nullptr, color, hidden, name, layer);
    EXPECT_EQ(color, -1);
    EXPECT_EQ(hidden, 0);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(layer, 0xFFFF);

    std::unique_ptr<RkSpecificBaseData> data(Data(green, "Note 1", 4));
    RkMarkupTessScope::ReadMarkupGraphics(data.get(), color, hidden, name, layer);
    EXPECT_EQ(color, 0x0000FF00);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(Utf8(name), "Note 1");
    EXPECT_EQ(layer, 4);

    // Shown bit clear: hidden; no colour leaves the caller's value.
    data.reset(Data(RkGraphics::kNoIndex));
    data->SetShow(false, false);
    // The previous call left green here. Setting -1 again makes the later check prove that a
    // record without a style does not touch the colour.
    color = -1;
    RkMarkupTessScope::ReadMarkupGraphics(data.get(), color, hidden, name, layer);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(color, -1);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(layer, 3);
}

// The steps build on one markup, so their order matters: each adds or replaces a single record and
// checks how the answer moves. No colour is reported as -1 together with a found flag of 0.
TEST_F(MarkupStyleTest, LeaderColourFollowsTheFirstLeader) {
    const std::uint16_t red = AddStyle(1.0f, 0.0f, 0.0f);
    const std::uint16_t blue = AddStyle(0.0f, 0.0f, 1.0f);
    RkgCountedPtr<RkMarkup> markup(new RkMarkupText());
    std::uint8_t found = 9;
    EXPECT_EQ(RkMarkupTessScope::GetLeaderColor(markup, found), -1);
    EXPECT_EQ(found, 0);

    markup->SetSpecificBaseData(Data(red));
    EXPECT_EQ(RkMarkupTessScope::GetLeaderColor(markup, found), 0x000000FF);
    EXPECT_EQ(found, 1);

    // A first leader without data: the markup's own colour.
    RkMarkupLeader* first = new RkMarkupLeader();
    markup->AddLeader(first);
    RkMarkupLeader* second = new RkMarkupLeader();
    second->SetSpecificBaseData(Data(blue));
    markup->AddLeader(second);
    // The second leader is blue, yet the answer stays the markup's red: a first leader without a
    // record falls back to the markup, not to the next leader.
    EXPECT_EQ(RkMarkupTessScope::GetLeaderColor(markup, found), 0x000000FF);
    EXPECT_EQ(found, 1);

    first->SetSpecificBaseData(Data(blue));
    EXPECT_EQ(RkMarkupTessScope::GetLeaderColor(markup, found), 0x00FF0000);

    // A leader whose graphics have no style: none, even though the markup has one.
    first->SetSpecificBaseData(Data(RkGraphics::kNoIndex));
    // The fallback depends on the first leader having no record at all. Once it has one, that
    // record decides, even when it yields no colour.
    EXPECT_EQ(RkMarkupTessScope::GetLeaderColor(markup, found), -1);
    EXPECT_EQ(found, 0);

    // A null markup raises, unlike a markup without graphics, which answers -1.
    EXPECT_THROW(RkMarkupTessScope::GetLeaderColor(RkgCountedPtr<RkMarkup>(), found), RkStrongAssertFailed);
}

// The ratio is width over height, taken before scaling: 2.5 / 5 stays 0.5 while the factor 2
// raises the height to 10. It falls back to 1 when the width is 0 or the height is too close to
// zero to divide by; 3 / 1e-13 would otherwise give a huge ratio. With the flag at 0 the factor is
// ignored.
TEST_F(MarkupStyleTest, TextPropertiesSizes) {
    // height, width, scale flag, factor -> text height, width ratio.
    const struct {
        double height, width;
        std::uint8_t useScale;
        double scale;
        float textHeight, ratio;
    } rows[] = {{5.0, 0.0, 0, 2.0, 5.0f, 1.0f},
                {5.0, 2.5, 0, 2.0, 5.0f, 0.5f},
                {5.0, 2.5, 1, 2.0, 10.0f, 0.5f},
                {1e-13, 3.0, 1, 1.0, 1e-13f, 1.0f},
                {4.0, 6.0, 1, 0.5, 2.0f, 1.5f}};
    for (const auto& row : rows) {
        RkMarkupTextProperties properties;
        properties.SetCharacterMetrics(row.height, 0.75, row.width, 100);
        RkMarkupTessParam parameters;
        parameters.UseTextScale = row.useScale;
        parameters.TextScale = row.scale;
        RkMarkupTessScope::ApplyTextProperties(properties, nullptr, parameters);
        EXPECT_FLOAT_EQ(parameters.FixedTextHeight, row.textHeight) << row.height << " " << row.width;
        EXPECT_FLOAT_EQ(parameters.CharScaleX, row.ratio) << row.height << " " << row.width;
        // The spacing passes through unchanged in every row, including those where the factor
        // scales the height.
        EXPECT_FLOAT_EQ(parameters.CharSpacing, 0.75f);
    }
}

TEST_F(MarkupStyleTest, UnsetHeightKeepsSizesButWritesSlantAndStyle) {
    RkMarkupTextProperties properties;  // height -1: no metrics
    properties.SlantAngle = 12.0;
    properties.Weight = 2;
    RkMarkupTessParam parameters;
    // Values that differ from anything the properties would give, so kept fields can be told from
    // written ones. Height, spacing and ratio are skipped together, while the slant goes from 1 to
    // 12.
    parameters.FixedTextHeight = 3.0f;
    parameters.CharSpacing = 0.25f;
    parameters.CharScaleX = 0.8f;
    parameters.SlantAngle = 1.0f;
    RkMarkupTessScope::ApplyTextProperties(properties, nullptr, parameters);
    EXPECT_EQ(parameters.FixedTextHeight, 3.0f);
    EXPECT_EQ(parameters.CharSpacing, 0.25f);
    EXPECT_EQ(parameters.CharScaleX, 0.8f);
    EXPECT_EQ(parameters.SlantAngle, 12.0f);
    EXPECT_TRUE(parameters.IsBold());
    EXPECT_TRUE(parameters.IsItalic());
    EXPECT_EQ(parameters.DefaultTextColor, -1);
}

// The flag fixes the slant field at 15 whatever the angle, but italic follows the angle itself:
// flag 1 with angle 0 gives 15 and no italic. Negative angles count as slanted, while 1e-13 is
// stored as it is and still treated as upright. Of the weights used here, 1 is not bold, and 0 and
// 3 are.
TEST_F(MarkupStyleTest, SlantAndItalic) {
    // slant flag, slant angle, weight -> slant field, bold, italic.
    const struct {
        std::uint8_t flag;
        double slant;
        std::uint8_t weight;
        float field;
        bool bold, italic;
    } rows[] = {{1, 0.0, 1, 15.0f, false, false},
                {1, 20.0, 1, 15.0f, false, true},
                {0, -8.0, 1, -8.0f, false, true},
                {0, 1e-13, 3, 1e-13f, true, false},
                {0, 0.0, 0, 0.0f, true, false}};
    for (const auto& row : rows) {
        RkMarkupTextProperties properties;
        properties.SlantFlag = row.flag;
        properties.SlantAngle = row.slant;
        properties.Weight = row.weight;
        RkMarkupTessParam parameters;
        RkMarkupTessScope::ApplyTextProperties(properties, nullptr, parameters);
        EXPECT_FLOAT_EQ(parameters.SlantAngle, row.field) << row.slant;
        EXPECT_EQ(parameters.IsBold(), row.bold) << row.slant;
        EXPECT_EQ(parameters.IsItalic(), row.italic) << row.slant;
    }
    // The style bits are added, never cleared.
    RkMarkupTextProperties plain;
    RkMarkupTessParam parameters;
    // Both bits are set beforehand, so a parameters object reused for several texts carries bold
    // and italic over from one to the next.
    parameters.SetFontStyle(true, true);
    RkMarkupTessScope::ApplyTextProperties(plain, nullptr, parameters);
    EXPECT_TRUE(parameters.IsBold());
    EXPECT_TRUE(parameters.IsItalic());
}

// The properties' own style wins when it has a colour. Otherwise the graphics record is asked, and
// if that has none either, the caller's colour stays. A properties style without a colour
// therefore falls through to the record, unlike a first leader's record, which ends the search.
TEST_F(MarkupStyleTest, TextColourFromPropertiesThenGraphics) {
    const std::uint16_t red = AddStyle(1.0f, 0.0f, 0.0f);
    const std::uint16_t blue = AddStyle(0.0f, 0.0f, 1.0f);
    const std::uint16_t plain = AddStyle(0, 0, 0, false);
    const std::unique_ptr<RkSpecificBaseData> blueData(Data(blue));
    const std::unique_ptr<RkSpecificBaseData> plainData(Data(plain));
    // properties style, graphics -> text colour (starting from 0x123456).
    const struct {
        std::uint16_t style;
        // Borrowed from the unique_ptrs above, which outlive the loop.
        const RkSpecificBaseData* data;
        std::int32_t color;
    } rows[] = {{red, blueData.get(), 0x000000FF},      {plain, blueData.get(), 0x00FF0000},
                {0xFFFF, blueData.get(), 0x00FF0000},   {0xFFFF, plainData.get(), 0x123456},
                {0xFFFF, nullptr, 0x123456},            {red, nullptr, 0x000000FF}};
    for (const auto& row : rows) {
        RkMarkupTextProperties properties;
        properties.LineStyle = row.style;
        RkMarkupTessParam parameters;
        parameters.DefaultTextColor = 0x123456;
        RkMarkupTessScope::ApplyTextProperties(properties, row.data, parameters);
        EXPECT_EQ(parameters.DefaultTextColor, row.color) << row.style;
    }
}

}  // namespace
