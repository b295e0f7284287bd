// A GD&T feature control frame laid out end to end through the tessellation
// entry's short form: its frame lines, cell texts and the extent written
// back into the markup.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GdtSupport.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/SymbolFontName.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::GdtTest;

class MarkupMilestoneGdtTest : public GdtTest {
protected:
    void SetUp() override {
        GdtTest::SetUp();
        // The factory sets the text height from the markup's text properties.
        param.FixedTextHeight = 0.0f;
    }

    // Position (characteristic 10), diameter zone, 0.05 with Ⓜ, datums A and
    // B, at (0, 0) of the plane z = 0 with anchor code 20, text height 2.5.
    RkgCountedPtr<RkMarkupGdt> Frame() {
        auto markup = OnPlane(Markup({AsTolerance(GdtTest::Frame({DrwRow(10, u"0.05", 1, 1, {u"A", u"B"})}))}, 20));
        markup->textProperties = new RkMarkupTextProperties();
        (void)markup->textProperties->SetCharacterMetrics(2.5, 0.0, 2.5, 0);
        return markup;
    }
};

TEST_F(MarkupMilestoneGdtTest, FrameThroughTheShortForm) {
    auto markup = Frame();
    RkgCountedPtr<RkMarkupTessData> buffer;
    RkMarkupTessScope scope;
    ASSERT_EQ(scope.ComputeMarkupTessellation(markup.GetPointer(), param, buffer, false), 0);
    ASSERT_TRUE(buffer);
    const std::vector<BufferEntry> entries = DecodeBuffer(*buffer);
    std::vector<Segment> lines;
    std::vector<PlacedText> texts;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::PolyLine && e.placed.size() == 2) {
            lines.push_back({e.placed[0].x, e.placed[0].y, e.placed[1].x, e.placed[1].y});
        } else if (e.kind == EntryKind::Text) {
            texts.push_back({e.text, e.matrix[12], e.matrix[13]});
        }
    }
    // Top, bottom, left, the cell edges at 5, 13 and 18, right.
    const Segment expected[] = {{0, 5, 23, 5}, {0, 0, 23, 0}, {0, 0, 0, 5}, {5, 0, 5, 5},
                                {13, 0, 13, 5}, {18, 0, 18, 5}, {23, 0, 23, 5}};
    ASSERT_EQ(lines.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_NEAR(lines[i].x0, expected[i].x0, 1e-5) << i;
        EXPECT_NEAR(lines[i].y0, expected[i].y0, 1e-5) << i;
        EXPECT_NEAR(lines[i].x1, expected[i].x1, 1e-5) << i;
        EXPECT_NEAR(lines[i].y1, expected[i].y1, 1e-5) << i;
    }
    // The position symbol; the diameter, "0.05" and Ⓜ of the value cell; A; B.
    const std::vector<std::string> strings = {Char(GetSymbolFontCharacter(32)), Char(GetSymbolFontCharacter(25)),
                                              "0.05", Char(GetSymbolFontCharacter(28)), "A", "B"};
    ASSERT_EQ(texts.size(), strings.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].text, strings[i]) << i;
    }
    // Each cell's text centred in its cell.
    EXPECT_NEAR(texts[0].x, 1.875, 1e-5);
    EXPECT_NEAR(texts[1].x, 5.25, 1e-5);
    EXPECT_NEAR(texts[4].x, 14.875, 1e-5);
    EXPECT_NEAR(texts[5].x, 19.875, 1e-5);
    EXPECT_DOUBLE_EQ(markup->frameWidth, 23.0);
    EXPECT_DOUBLE_EQ(markup->frameHeight, 5.0);
}

}  // namespace
