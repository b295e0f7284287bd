// A GD&T feature control frame laid out end to end through the tessellation
// entry's short form: its frame lines, cell texts and the extent written
// back into the markup.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "GdtSupport.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/SymbolFontName.h"
#include "fontmgr/RkFontMgr.h"
#include "session/RkStepSession.h"
#include "support/MarkupSvg.h"

#include <filesystem>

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
    void TearDown() override {
        // The factory hands the parameter's default font name to the font
        // manager, which keeps it past the session.
        FontLibSetDefaultFontName(nullptr);
        GdtTest::TearDown();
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
    palvex::test::WriteMarkupSvgOfTest(*buffer);
}

TEST_F(MarkupMilestoneGdtTest, ThreeRowsWithAroundTextsPicture) {
    auto markup = OnPlane(Markup({AsTolerance(GdtTest::Frame({DrwRow(10, u"0.05", 1, 1, {u"A", u"B"}),
                                                              DrwRow(10, u"0.02", 0, 0, {u"A"}),
                                                              DrwRow(8, u"0.01", 0, 2, {u"C"})}))},
                                 11));
    markup->SetAdditionalText(0, u"{\\rtf1 2X}");
    markup->SetAdditionalText(1, u"{\\rtf1 ALL AROUND}");
    markup->SetAdditionalText(2, u"{\\rtf1 L}");
    markup->SetAdditionalText(3, u"{\\rtf1 R}");
    markup->textProperties = new RkMarkupTextProperties();
    (void)markup->textProperties->SetCharacterMetrics(2.5, 0.0, 2.5, 0);
    RkgCountedPtr<RkMarkupTessData> buffer;
    RkMarkupTessScope scope;
    ASSERT_EQ(scope.ComputeMarkupTessellation(markup.GetPointer(), param, buffer, false), 0);
    ASSERT_TRUE(buffer);
    // Three rows of 5: the first two share one symbol; centred on the point.
    EXPECT_DOUBLE_EQ(markup->frameHeight, 15.0);
    EXPECT_DOUBLE_EQ(markup->frameWidth, 23.0);
    std::size_t symbols = 0;
    std::vector<std::string> texts;
    for (const BufferEntry& e : DecodeBuffer(*buffer)) {
        if (e.kind == EntryKind::Text) {
            texts.push_back(e.text);
            symbols += e.text == Char(GetSymbolFontCharacter(32)) || e.text == Char(GetSymbolFontCharacter(7)) ? 1 : 0;
        }
    }
    EXPECT_EQ(symbols, 2u);
    for (const char* around : {"2X", "ALL AROUND", "L", "R"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), around), texts.end()) << around;
    }
    palvex::test::WriteMarkupSvgOfTest(*buffer);
}

// A manager over the pinned files only: the text font DejaVu Sans, the
// internal symbol font backed by Symbola.
class MarkupMilestoneGdtFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(PALVEX_FONT_SYMBOLA) || !std::filesystem::exists(PALVEX_FONT_DEJAVUSANS)) {
            GTEST_SKIP() << "the pinned fonts are absent: install fonts-symbola and fonts-dejavu-core "
                            "(scripts/install-deps)";
        }
        EndSession();
        ASSERT_EQ(StartSession(0, nullptr), 0u);
        started = true;
        const std::string sans = PALVEX_FONT_DEJAVUSANS;
        const std::string symbols = PALVEX_FONT_SYMBOLA;
        RkFontMgrInitializationData data;
        data.fontNames = {std::u16string(sans.begin(), sans.end()), std::u16string(symbols.begin(), symbols.end())};
        data.symbolFontName = u"Symbola";
        FontLibCreateFontMgr(data);
    }
    void TearDown() override {
        if (started) {
            FontLibDeleteFontMgr();
            EndSession();
        }
    }
    bool started = false;
};

TEST_F(MarkupMilestoneGdtFontsTest, RealFontsMeasureTheCells) {
    RkgCountedPtr<RkRow> row = palvex::test::GdtTest::DrwRowFor(10, u"0.05", 1, 1, {u"A", u"B"});
    RkgCountedPtr<RkFeatureFrameControl> frame(new RkFeatureFrameControl());
    frame->rows.Append(row);
    RkgCountedPtr<RkMarkupGdt> markup(new RkMarkupGdt());
    markup->tolerances.Append(RkgCountedPtr<RkTolerance>(frame.GetPointer()));
    markup->frameAttachCode = 20;
    (void)markup->SetPosition(new RkMarkupPosition2d(Point2(0.0, 0.0), palvex::test::GdtTest::PlaneZ0(), 0.0));
    RkMarkupTessParam param;
    param.DefaultFontName = RkString(u"DejaVu Sans");
    param.FixedTextHeight = 2.5f;
    RkgCountedPtr<RkKRiTolerance> tolerance(new RkKRiTolerance());
    ASSERT_EQ(tolerance->BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    tolerance->ApplyPositionPoint();
    RkMarkupTessData buffer;
    RkKGraphicState state;
    tolerance->GenerateGraphics(buffer, param, state);
    const RkKToleranceLine& line = *tolerance->rows[0];
    ASSERT_TRUE(line.symbolText);
    ASSERT_EQ(line.CellCount(), 3u);
    // The cell rule from the measured widths: never narrower than H = 5,
    // else the width and 0.2 T.
    const float h = tolerance->GetRowHeight();
    ASSERT_FLOAT_EQ(h, 5.0f);
    const float symbolWidth = line.symbolText->Width();
    float x = symbolWidth > h ? symbolWidth : h;
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(line.GetCellPosition(static_cast<std::int32_t>(i)), x, 1e-4) << i;
        const float w = line.cellRichTexts[static_cast<std::int32_t>(i)]->Width();
        x = static_cast<float>(x + (h > w ? h : w + 0.2 * 2.5));
    }
    EXPECT_NEAR(line.width, x, 1e-4);
    EXPECT_NEAR(markup->frameWidth, x, 1e-4);
    // The position symbol and the circled M have glyphs in the symbol font.
    std::size_t checked = 0;
    for (const BufferEntry& e : DecodeBuffer(buffer)) {
        if (e.kind != EntryKind::Text) {
            continue;
        }
        const RkString& text = buffer.Texts()[static_cast<std::int32_t>(e.value)];
        for (std::uint32_t code : {32u, 28u}) {
            if (text.GetLength() == 1 && text.GetText()[0] == static_cast<RkWChar>(GetSymbolFontCharacter(code))) {
                EXPECT_TRUE(e.font.IsInternal()) << code;
                const RkWChar chars[] = {text.GetText()[0], 0};
                bool missing = true;
                (void)FontLibCreateTextByVector(e.font, chars, &missing);
                EXPECT_FALSE(missing) << code;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 2u);
    palvex::test::WriteMarkupSvgOfTest(buffer);

    // The modifier of kind 7 is the private-use symbol 31: the symbol font's
    // face has no glyph for it (it measures as the missing glyph there).
    const RkString escape = RkKRiTolerance::ModifierSymbolText(7);
    ASSERT_EQ(escape.GetLength(), 5);
    EXPECT_EQ(escape.GetText()[2], static_cast<RkWChar>(GetSymbolFontCharacter(31)));
    const RkWChar chars[] = {escape.GetText()[2], 0};
    bool missing = false;
    const float advance = FontLibCreateTextByVector(FontLibGetSymbolFontKey(), chars, &missing);
    EXPECT_TRUE(missing);
    // Symbola's missing-glyph advance.
    EXPECT_EQ(advance, 1284.0f / 2048);
}

}  // namespace
