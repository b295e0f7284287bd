// Fractions, GD&T frames and tables inside rich text, and rich text built
// from RTF, over the fake font manager of RichTextSupport.h.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "RichTextSupport.h"
#include "base/RkStringWithFont.h"
#include "fontmgr/RkFontMgr.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/frames/RkKRiFrame.h"
#include "markup/representation/symbols/gdt/RkKRiTolerance.h"
#include "markup/richtext/RichTextBuilder.h"
#include "markup/richtext/RichTextFromRtf.h"
#include "markup/richtext/RkFractionRichText.h"
#include "markup/richtext/RkLinesRichText.h"
#include "markup/richtext/RkTableRichText.h"
#include "markup/richtext/RtfReader.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using palvex::test::CodesOf;
using palvex::test::FloatsOf;
using palvex::test::RichTextTest;
using palvex::test::Utf8;

// The polylines of a buffer as lists of (x, y) points.
std::vector<std::vector<std::pair<float, float>>> PolyLines(const RkMarkupTessData& data) {
    std::vector<std::vector<std::pair<float, float>>> lines;
    const std::vector<std::uint32_t> codes = CodesOf(data);
    const std::vector<float> floats = FloatsOf(data);
    std::size_t f = 0;
    for (std::size_t i = 0; i + 1 < codes.size();) {
        const std::uint32_t word = codes[i];
        const std::uint32_t floatCount = codes[i + 1];
        const std::uint32_t intCount = RkMarkupTessData::CountOf(word);
        if (RkMarkupTessData::Classify(word) == RkMarkupTessData::EntryClass::PolyLine) {
            std::vector<std::pair<float, float>> points;
            for (std::uint32_t k = 0; k + 2 < floatCount; k += 3) {
                points.emplace_back(floats[f + k], floats[f + k + 1]);
            }
            lines.push_back(points);
        }
        f += floatCount;
        i += 2 + (RkMarkupTessData::Classify(word) == RkMarkupTessData::EntryClass::PolyLine ? 0 : intCount);
    }
    return lines;
}

// --- Fractions ---------------------------------------------------------

class FractionTest : public RichTextTest {
protected:
    RkgCountedPtr<RkFractionRichText> Fraction(std::uint32_t kind, const char16_t* top, const char16_t* bottom) {
        RkgCountedPtr<RkFractionRichText> fraction(
            new RkFractionRichText(sans, 0, 1.0f, kRichTextNoColor, kind, 0.0f, 1.0f));
        fraction->SetFontName(RkString(u"Fake Sans"));
        if (top != nullptr) {
            fraction->AddPart(Run(top, sans, 2.0f), 1);
        }
        if (bottom != nullptr) {
            fraction->AddPart(Run(bottom, sans, 2.0f), 0);
        }
        return fraction;
    }
};

TEST_F(FractionTest, LayoutByKind) {
    param.Options = 0x08;  // sizes from the text height (2)
    // Kind 2, equal parts: width of a part, ascent 2h, descent h.
    RkgCountedPtr<RkFractionRichText> stacked = Fraction(2, u"ab", u"cd");
    RichTextLayoutState state;
    EXPECT_EQ(stacked->Layout(param, state), 2.0f);
    EXPECT_EQ(state.ascent, 4.0f);
    EXPECT_EQ(state.descent, 2.0f);
    EXPECT_EQ(state.height, 6.0f);
    EXPECT_EQ(state.scale, 2.0f);
    EXPECT_EQ(stacked->ElementWidth(), 2.0f);

    // Kind 3: the reduced widths plus 0.75 x the unreduced scale.
    RkgCountedPtr<RkFractionRichText> diagonal = Fraction(3, u"ab", u"cd");
    state.Reset();
    EXPECT_FLOAT_EQ(diagonal->Layout(param, state), 0.7f * 2.0f + 0.7f * 2.0f + 0.75f * 2.0f);
    EXPECT_EQ(diagonal->ElementWidth(), 2.0f) << "the part width, not reduced";

    // A missing part: the fraction counts nothing and the rest of the chain does.
    RkgCountedPtr<RkFractionRichText> half = Fraction(2, u"ab", nullptr);
    half->SetNext(Run(u"xyz", sans, 2.0f));
    state.Reset();
    EXPECT_EQ(half->Layout(param, state), 3.0f);
}

TEST_F(FractionTest, DrawingBarsSlashesAndCentring) {
    param.Options = 0x08;
    param.ForcedTextColor = RkMarkupTessParam::kNoColor;
    param.DefaultTextColor = 0x000000;
    auto draw = [this](RkFractionRichText& fraction, RichTextDrawState& pen) {
        RichTextLayoutState state;
        fraction.Layout(param, state);
        RkMarkupTessData data;
        RkKGraphicState graphics;
        graphics.SetColor(0, 0, 0);
        fraction.Draw(data, param, graphics, pen);
        return data;
    };
    // Kind 2 with a narrower numerator: the numerator moves right by half the
    // difference; the bar runs over the total width at half the numerator height.
    RkgCountedPtr<RkFractionRichText> stacked = Fraction(2, u"a", u"bcd");
    RichTextDrawState pen;
    pen.penX = 10.0f;
    RkMarkupTessData data = draw(*stacked, pen);
    EXPECT_EQ(pen.penX, 13.0f);
    const std::vector<float> floats = FloatsOf(data);
    ASSERT_GE(floats.size(), 18u * 2);
    EXPECT_EQ(floats[12], 11.0f);  // numerator matrix x: 10 + (3 - 1) / 2
    EXPECT_EQ(floats[13], 2.0f);   // raised by hn x f x g
    EXPECT_EQ(floats[18 + 12], 10.0f);
    EXPECT_EQ(floats[18 + 13], -2.0f);
    const auto lines = PolyLines(data);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<std::pair<float, float>>{{10.0f, 1.0f}, {13.0f, 1.0f}}));

    // Kind 4 draws no line; kind 3 a slash.
    RichTextDrawState pen4;
    EXPECT_TRUE(PolyLines(draw(*Fraction(4, u"a", u"b"), pen4)).empty());
    RichTextDrawState pen3;
    const auto slash = PolyLines(draw(*Fraction(3, u"a", u"b"), pen3));
    ASSERT_EQ(slash.size(), 1u);
    ASSERT_EQ(slash[0].size(), 2u);
    EXPECT_FLOAT_EQ(slash[0][0].first, 0.7f);
    EXPECT_FLOAT_EQ(slash[0][0].second, -2.0f * 0.7f * 0.4f);
    EXPECT_FLOAT_EQ(slash[0][1].first, 0.7f + 1.5f);
    EXPECT_FLOAT_EQ(slash[0][1].second, 2.0f * 0.7f * 0.4f + 1.0f);

    // A missing part draws nothing of the fraction; the next element still draws.
    RkgCountedPtr<RkFractionRichText> half = Fraction(2, u"a", nullptr);
    half->SetNext(Run(u"z", sans, 2.0f));
    RichTextDrawState penHalf;
    const RkMarkupTessData rest = draw(*half, penHalf);
    EXPECT_EQ(Texts(rest), (std::vector<std::string>{"z"}));
    EXPECT_TRUE(PolyLines(rest).empty());
}

// --- GD&T frames -------------------------------------------------------

TEST_F(RichTextTest, GdtFrameLineHeightRuleAndPenAdvance) {
    param.Options = 0x08;
    RkgCountedPtr<RkGDTRichText> frame(new RkGDTRichText(kRichTextNoColor));
    EXPECT_TRUE(frame->IsRichContent());
    EXPECT_EQ(frame->LineCount(), 0);
    EXPECT_FALSE(frame->AddBox(0, Run(u"x", sans, 2.0f)));
    const std::int32_t line = frame->AddLine(Run(u"ab", sans, 2.0f));
    EXPECT_EQ(line, 0);
    EXPECT_TRUE(frame->AddBox(0, Run(u"cd", sans, 2.0f)));
    EXPECT_FALSE(frame->AddBox(-1, Run(u"x", sans, 2.0f)));
    EXPECT_FALSE(frame->AddBox(frame->LineCount(), Run(u"x", sans, 2.0f)));

    RichTextLayoutState last;
    last.lastLine = 1;
    const float width = frame->Layout(param, last);
    const float lineHeight = frame->Frame().GetRowHeight();
    EXPECT_EQ(width, frame->Frame().frameWidth);
    EXPECT_EQ(last.height, frame->Frame().frameHeight);
    EXPECT_EQ(last.ascent, lineHeight - frame->Frame().descent);
    // Not on the last line: a tenth of the line height more.
    RichTextLayoutState inner;
    frame->Layout(param, inner);
    EXPECT_FLOAT_EQ(inner.height, frame->Frame().frameHeight + 0.1f * lineHeight);

    RkMarkupTessData data;
    RkKGraphicState graphics;
    RichTextDrawState pen;
    pen.penX = 1.0f;
    frame->Draw(data, param, graphics, pen);
    EXPECT_FLOAT_EQ(pen.penX, 1.0f + frame->Frame().frameWidth + 0.1f * lineHeight);

    // Lines of a block led by a frame get no extra spacing and keep their
    // descent when last under option 0x10.
    RkgCountedPtr<RkLinesRichText> lines(new RkLinesRichText);
    lines->AddLine(frame);
    lines->AddLine(Run(u"z", sans, 2.0f));
    RkgCountedPtr<RkGDTRichText> lastFrame(new RkGDTRichText(kRichTextNoColor));
    lastFrame->AddLine(Run(u"q", sans, 2.0f));
    lines->AddLine(lastFrame);
    lines->SetLineSpacing(5.0f, 1.0f);
    param.Options = 0x08 | 0x10;
    RichTextLayoutState unused;
    lines->Layout(param, unused);
    EXPECT_FLOAT_EQ(lines->LineHeightAt(0), frame->Frame().frameHeight + 0.1f * frame->Frame().GetRowHeight());
    EXPECT_EQ(lines->LineHeightAt(1), 2.0f + 0.2f + 5.0f);
    EXPECT_EQ(lines->LineSpacing(), 0.0f);
}

// --- Tables --------------------------------------------------------------

TEST_F(RichTextTest, TableCellHeightsMergesAndOwnWidth) {
    EXPECT_FLOAT_EQ(TableCellHeight(10.0f), 20.4918f);

    RkTableRichText empty(sans, 0, kRichTextNoColor, 0.0f, 1.0f);
    empty.FinishRows();
    EXPECT_EQ(empty.OwnWidth(), -99999.0f);
    EXPECT_EQ(empty.TextAngle(), -99999.0f);
    EXPECT_EQ(empty.ElementWidth(), -99999.0f);
    // An empty table adds nothing to its line.
    RichTextLayoutState state;
    EXPECT_EQ(empty.Layout(param, state), 0.0f);

    // Column 0 merged over three rows: 2, 5, 5 link into 2, 5, 1.
    RkgCountedPtr<RkTableRichText> table(new RkTableRichText(RkFontKey(), 0, kRichTextNoColor, 0.0f, 1.0f));
    const std::uint32_t kinds[] = {2, 5, 5};
    for (std::uint32_t r = 0; r < 3; ++r) {
        RkgCountedPtr<RkTableRowRichText> row;
        table->AddRow(row);
        EXPECT_EQ(row->GetIndex(), r);
        row->SetCellCount(2);
        row->SetCellWidth(0, 4.0f);
        row->SetCellWidth(1, 6.0f);
        row->SetCellMergeKind(0, kinds[r]);
        row->SetCellMergeKind(7, 1);  // beyond the cells: nothing
        EXPECT_EQ(row->GetCellMergeKind(7), 0u);
        EXPECT_THROW(row->GetCell(-1), RkStrongAssertFailed);
    }
    table->GetRowPointer(0)->AddRichText(1, Run(u"a", sans, 2.0f), false);
    table->FinishRows();
    EXPECT_EQ(table->OwnWidth(), 10.0f);
    EXPECT_EQ(table->GetCell(0, 0)->GetMergeKind(), 2u);
    EXPECT_EQ(table->GetCell(1, 0)->GetMergeKind(), 5u);
    EXPECT_EQ(table->GetCell(2, 0)->GetMergeKind(), 1u);
    EXPECT_EQ(table->GetCell(0, 0)->GetMergedBelow(), table->GetCell(1, 0));
    EXPECT_EQ(table->GetCell(2, 0)->GetMergedAbove(), table->GetCell(1, 0));
    EXPECT_EQ(table->GetRowPointer(0)->CountColumns(), 2u);
    EXPECT_EQ(table->GetRowPointer(1)->CountColumns(), 1u);
    RkgCountedPtr<RkTableRowRichText> none;
    table->GetRow(none, 0u - 1u);
    EXPECT_FALSE(none);
    // Empty cells are as high as the default text height asks.
    EXPECT_FLOAT_EQ(table->GetCell(1, 1)->GetHeight(), TableCellHeight(10.0f));

    // An invalid font key: every row takes TableCellHeight(default).
    state.Reset();
    EXPECT_EQ(table->Layout(param, state), 10.0f);
    EXPECT_FLOAT_EQ(state.ascent, 3.0f * TableCellHeight(10.0f));

    // A merge in the first row that closes a range becomes a start; one in
    // the last row of two that would start a range becomes plain.
    RkgCountedPtr<RkTableRichText> two(new RkTableRichText);
    for (std::uint32_t kind : {5u, 2u}) {
        RkgCountedPtr<RkTableRowRichText> row;
        two->AddRow(row);
        row->SetCellCount(1);
        row->SetCellMergeKind(0, kind);
    }
    two->FinishRows();
    EXPECT_EQ(two->GetCell(0, 0)->GetMergeKind(), 2u);
    EXPECT_EQ(two->GetCell(1, 0)->GetMergeKind(), 0u);

    RkTableCellRichText cell;
    cell.SetAlignmentCode(11);
    EXPECT_EQ(cell.GetHorizontalAlignment(), 1u);
    EXPECT_EQ(cell.GetVerticalAlignment(), 1u);
    cell.SetAlignmentCode(3);
    EXPECT_EQ(cell.GetHorizontalAlignment(), 1u);
    cell.SetAlignmentCode(22);
    EXPECT_EQ(cell.GetVerticalAlignment(), 2u);
}

TEST_F(RichTextTest, MergedCellsDrawOneBlockOverTheirRows) {
    param.ForcedTextColor = RkMarkupTessParam::kNoColor;
    param.DefaultTextColor = RkMarkupTessParam::kNoColor;
    // Without a font for the table the rows take TableCellHeight(10) and the
    // cells are not laid out: their blocks draw nothing, the borders do.
    RkgCountedPtr<RkTableRichText> table(new RkTableRichText);
    const std::uint32_t kinds[] = {2, 5, 5};
    for (std::uint32_t kind : kinds) {
        RkgCountedPtr<RkTableRowRichText> row;
        table->AddRow(row);
        row->SetCellCount(1);
        row->SetCellWidth(0, 4.0f);
        row->SetCellMergeKind(0, kind);
    }
    table->GetRowPointer(0)->AddRichText(0, Run(u"a", sans, 2.0f), false);
    table->FinishRows();
    RichTextLayoutState state;
    table->Layout(param, state);
    const float h = TableCellHeight(10.0f);
    EXPECT_EQ(table->GetCell(0, 0)->GetMergedBelow()->MergedHeightBelow(), 2.0f * h);
    RkMarkupTessData data;
    RkKGraphicState graphics;
    RichTextDrawState pen;
    table->Draw(data, param, graphics, pen);
    EXPECT_EQ(data.Texts().size, 0u);
    // Bottom edges: the last row's only. Left edges: one per row. Right edges:
    // one per row (each row's last cell). Top: one line over the first row.
    int bottoms = 0;
    for (const auto& line : PolyLines(data)) {
        ASSERT_EQ(line.size(), 2u);
        if (line[0].second == line[1].second && line[0].first == 0.0f && line[1].first == 4.0f &&
            line[0].second < 3.0f * h - 1e-3f) {
            ++bottoms;
        }
    }
    EXPECT_EQ(bottoms, 1);
    EXPECT_EQ(PolyLines(data).size(), 1u + 3u + 3u + 1u);
}

TEST_F(RichTextTest, TableDrawsEachEdgeOnceAndSkipsHiddenRows) {
    param.Options = 0x08;
    param.ForcedTextColor = RkMarkupTessParam::kNoColor;
    param.DefaultTextColor = RkMarkupTessParam::kNoColor;
    RkgCountedPtr<RkTableRichText> table(new RkTableRichText(sans, 0, kRichTextNoColor, 0.0f, 1.0f));
    table->SetFontName(RkString(u"Fake Sans"));
    table->SetTextHeight(2.0f);
    for (int r = 0; r < 2; ++r) {
        RkgCountedPtr<RkTableRowRichText> row;
        table->AddRow(row);
        row->SetCellCount(2);
        row->SetCellWidth(0, 5.0f);
        row->SetCellWidth(1, 5.0f);
        row->AddRichText(0, Run(u"ab", sans, 2.0f), false);
        row->AddRichText(1, Run(u"c", sans, 2.0f), false);
    }
    table->FinishRows();
    RichTextLayoutState state;
    EXPECT_EQ(table->Layout(param, state), 10.0f);
    // Cells as high as their content (margin 0 without option 0x10).
    EXPECT_EQ(table->GetCell(0, 0)->GetHeight(), 2.0f);
    EXPECT_EQ(table->GetCell(0, 0)->GetMargin(), 0.0f);
    EXPECT_EQ(state.ascent, 4.0f);

    RkMarkupTessData data;
    RkKGraphicState graphics;
    graphics.SetColor(0, 0, 0);
    RichTextDrawState pen;
    table->Draw(data, param, graphics, pen);
    EXPECT_EQ(pen.penX, 0.0f);
    // Per row: bottom and left of each cell, the right edge of the last; a
    // top line over the first row.
    EXPECT_EQ(PolyLines(data).size(), 2u * 5u + 1u);
    EXPECT_EQ(Texts(data), (std::vector<std::string>{"ab", "c", "ab", "c"}));
    // The last row at the pen, its top-left cell block at the cell's top-left.
    const std::vector<float> floats = FloatsOf(data);
    bool found = false;
    for (std::size_t i = 0; i + 15 < floats.size(); ++i) {
        if (floats[i] == 2.0f && floats[i + 5] == 2.0f && floats[i + 12] == 0.0f &&
            std::fabs(floats[i + 13] - 0.4f) < 1e-6f) {
            found = true;
            break;
        }
    }
    EXPECT_TRUE(found) << "the last row's first block at (0, descent)";

    // Option 0x10: a margin of half the content's scale on both sides (the
    // content's last descent is taken out by the same option).
    param.Options = 0x08 | 0x10;
    RichTextLayoutState marginState;
    table->Layout(param, marginState);
    EXPECT_EQ(table->GetCell(0, 0)->GetMargin(), 1.0f);
    EXPECT_EQ(table->GetCell(0, 0)->GetContentHeight(), 2.0f);
    EXPECT_EQ(table->GetCell(0, 0)->GetHeight(), 4.0f);
    param.Options = 0x08;
    table->Layout(param, marginState);

    // A hidden row is not drawn; the row below draws its cells' top edges.
    table->GetRowPointer(0)->SetHidden(true);
    RkMarkupTessData hidden;
    RichTextDrawState penHidden;
    table->Draw(hidden, param, graphics, penHidden);
    EXPECT_EQ(Texts(hidden), (std::vector<std::string>{"ab", "c"}));
    EXPECT_EQ(PolyLines(hidden).size(), 5u + 2u);
}

// --- RTF --------------------------------------------------------------

TEST_F(RichTextTest, RtfPiecesAndWords) {
    const struct {
        const char16_t* text;
        bool wordMode;
        std::vector<std::pair<std::string, std::uint32_t>> pieces;
    } cases[] = {
        {u"ab\r\ncd", false, {{"ab", 1}, {"cd", 0}}},
        {u"a\\frameseparator b\\framelineend c", false, {{"a", 2}, {"b", 3}, {"c", 0}}},
        {u"x\u2300y", false, {{"x", 0}, {"\xE2\x8C\x80", 5}, {"y", 0}}},
        {u"ab cd\r\ne", true, {{"ab", 0}, {" ", 0}, {"cd", 1}, {"e", 0}}},
        {u"a\\frameseparator b", true, {{"a\\frameseparator", 0}, {" ", 0}, {"b", 0}}},
        // A CR without its LF in word mode is a piece of its own.
        {u"a\rb", true, {{"a", 0}, {"\r", 0}, {"b", 0}}},
    };
    SetSymbolFontName(new RkString(u"Other Symbols"));
    for (const auto& c : cases) {
        RkString rest(c.text);
        std::vector<std::pair<std::string, std::uint32_t>> pieces;
        for (int guard = 0; guard < 20; ++guard) {
            RkString piece;
            std::uint32_t kind = 99;
            const std::int32_t length = NextRtfPiece(piece, c.wordMode, kind, rest);
            pieces.emplace_back(Utf8(piece), kind);
            if (length == -1 || rest.IsEmpty()) {
                break;
            }
        }
        EXPECT_EQ(pieces, c.pieces) << Utf8(RkString(c.text));
    }
    EXPECT_EQ(RtfWordLength(RkString(u"   ab")), 3);
    EXPECT_EQ(RtfWordLength(RkString(u"ab\rc")), 2);
    EXPECT_EQ(RtfWordLength(RkString(u"abc")), 3);

    RkString own(u"a");
    const RkWChar ownChar[] = {static_cast<RkWChar>(u'n'), 0};
    own = ownChar;
    ConvertOwnSymbolCharsToUnicode(own);
    EXPECT_EQ(GetStringChar(own, 0), static_cast<RkWChar>(GetSymbolFontCharUnicode(u'n')));
}

TEST_F(RichTextTest, RtfBuildsLinesFractionsSeparatorsAndTables) {
    param.DefaultFontName = RkString(u"Fake Sans");
    EXPECT_FALSE(BuildRichTextFromRtf(RkString(), param, false));
    EXPECT_FALSE(BuildRichTextFromRtf(RkString(u"{abc"), param, false));
    EXPECT_FALSE(BuildRichTextFromRtf(RkString(u"{}"), param, false));

    // Two paragraphs: two lines; a trailing paragraph end adds an empty line.
    RkStringWithFont text(RkString(u"{\\fs2000 a\\par b}"));
    text.SetFont(RkString(u"QRV_RTF_CODE"));
    RkgCountedPtr<RkLinesRichText> root = CreateRichText(text, param, 1.0f, 0.0f);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->LineCount(), 2u);
    root = BuildRichTextFromRtf(RkString(u"{\\fs2000 a\\par b\\par}"), param, false);
    ASSERT_EQ(root->LineCount(), 3u);
    const RkRichText& emptyLast = static_cast<const RkRichText&>(*root->Line(2));
    EXPECT_EQ(Utf8(emptyLast.GetText()), "");
    EXPECT_EQ(emptyLast.GetTextHeight(), 2.0f);
    // An empty paragraph keeps its line with an empty element.
    root = BuildRichTextFromRtf(RkString(u"{a\\par\\par b}"), param, false);
    ASSERT_EQ(root->LineCount(), 3u);
    EXPECT_EQ(Utf8(static_cast<const RkRichText&>(*root->Line(1)).GetText()), "");

    // A fraction: one element with a chain above and one below, then the rest.
    root = BuildRichTextFromRtf(
        RkString(u"{x{\\fractionnumerator2 1}{\\fractiondenominator 2}{\\fractionend y}}"), param, false);
    ASSERT_EQ(root->LineCount(), 1u);
    const RkBaseRichText* first = root->Line(0).GetPointer();
    ASSERT_TRUE(first->GetNext());
    const auto* fraction = dynamic_cast<const RkFractionRichText*>(first->GetNext().GetPointer());
    ASSERT_NE(fraction, nullptr);
    EXPECT_EQ(fraction->Kind(), 2u);
    EXPECT_EQ(Utf8(static_cast<const RkRichText&>(*fraction->Numerator()).GetText()), "1");
    EXPECT_EQ(Utf8(static_cast<const RkRichText&>(*fraction->Denominator()).GetText()), "2");
    ASSERT_TRUE(fraction->GetNext());
    EXPECT_EQ(Utf8(static_cast<const RkRichText&>(*fraction->GetNext()).GetText()), "y");

    // A frame separator outside a frame puts a separator after its element.
    root = BuildRichTextFromRtf(RkString(u"{a\\frameseparator b}"), param, false);
    ASSERT_EQ(root->LineCount(), 1u);
    ASSERT_TRUE(root->Line(0)->GetNext());
    EXPECT_TRUE(root->Line(0)->GetNext()->IsSeparator());
    // With a maximum width the marker is a word like any other.
    param.MaxTextWidth = 1000.0f;
    root = BuildRichTextFromRtf(RkString(u"{a\\frameseparator b}"), param, false);
    std::string all;
    for (const RkBaseRichText* e = root->Line(0).GetPointer(); e != nullptr; e = e->GetNext().GetPointer()) {
        EXPECT_FALSE(e->IsSeparator());
        all += Utf8(static_cast<const RkRichText*>(e)->GetText());
    }
    EXPECT_EQ(all, "a\\frameseparator b");
    param.MaxTextWidth = 0.0f;

    // A table: rows, cell widths from the boundaries / 50, cell texts.
    root = BuildRichTextFromRtf(
        RkString(u"{\\trowd\\cellx100\\cellx250 a\\cell b\\cell\\row\\trowd\\cellx100\\cellx250 c\\cell d\\cell\\row}"),
        param, false);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->LineCount(), 1u);
    const auto* table = dynamic_cast<const RkTableRichText*>(root->Line(0).GetPointer());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetRowCount(), 2u);
    EXPECT_EQ(table->GetCell(0, 0)->GetWidth(), 2.0f);
    EXPECT_EQ(table->GetCell(0, 1)->GetWidth(), 3.0f);
    ASSERT_FALSE(table->GetCell(1, 1)->IsEmpty());
    EXPECT_EQ(Utf8(static_cast<const RkRichText&>(*table->GetCell(1, 1)->Content()->Line(0)).GetText()), "d");
    EXPECT_EQ(Utf8(static_cast<const RkRichText&>(*table->GetCell(0, 0)->Content()->Line(0)).GetText()), "a");
}

TEST_F(RichTextTest, RtfBuilderFontsColoursAndOptions) {
    param.DefaultFontName = RkString(u"Fake Sans");
    param.TextSizeDivisor = 2.0;
    RkgCountedPtr<RkLinesRichText> root = BuildRichTextFromRtf(
        RkString(u"{{\\colortbl;\\red0\\green0\\blue255;}{\\fonttbl{\\f0 Fake Sans;}}"
                 u"{\\f0\\fs4000\\cf2\\charscalex500\\expnd50000\\anchorpointtype11\\linespacing1500 ab}}"),
        param, false);
    ASSERT_TRUE(root);
    const RkRichText& run = static_cast<const RkRichText&>(*root->Line(0));
    EXPECT_EQ(run.GetTextHeight(), 2.0f);  // 4.0 / divisor 2
    EXPECT_EQ(run.GetColor(), 0xFF0000u);
    EXPECT_EQ(run.GetWidthFactor(), 0.5f);
    EXPECT_EQ(run.GetSpacing(), 0.5f);
    EXPECT_EQ(root->GetAnchorPointType(), 11);
    float addend = 0.0f;
    float factor = 0.0f;
    EXPECT_TRUE(root->GetLineSpacing(addend, factor));
    EXPECT_EQ(factor, 1.5f);
    EXPECT_EQ(param.Options & 0x10, 0);
    // The forced spacing option stays on the caller's parameter.
    BuildRichTextFromRtf(RkString(u"{a}"), param, true);
    EXPECT_EQ(param.Options & 0x10, 0x10);

    // A run in the library's own symbol font while another is current is drawn
    // in the current one, its characters mapped to Unicode.
    SetSymbolFontName(new RkString(u"Other Symbols"));
    param.Options = 0;
    root = BuildRichTextFromRtf(RkString(u"{{\\fonttbl{\\f1 QRV SYMBOLS;}}{\\f1 n}}"), param, false);
    const RkRichText& symbol = static_cast<const RkRichText&>(*root->Line(0));
    EXPECT_EQ(GetStringChar(symbol.GetText(), 0), static_cast<RkWChar>(GetSymbolFontCharUnicode(u'n')));
    EXPECT_EQ(symbol.IsKeyGiven(), 1);
    EXPECT_EQ(std::u16string(symbol.GetFontKey().GetFontFamilyName()), u"Other Symbols");
}

TEST_F(RichTextTest, RtfGdtFramesCollectBoxes) {
    param.DefaultFontName = RkString(u"Fake Sans");
    // A single-line frame of two boxes, then text after the frame.
    RkgCountedPtr<RkLinesRichText> root = BuildRichTextFromRtf(
        RkString(u"{{\\framesingleline\\frameseparator a\\frameseparator b\\frameseparator c\\framelineend}z}"),
        param, false);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->LineCount(), 1u);
    const auto* frame = dynamic_cast<const RkGDTRichText*>(root->Line(0).GetPointer());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->LineCount(), 1);
    // The line's first box is its symbol cell, the next one its first cell.
    const RkKToleranceLine& row = *frame->Frame().rows[0];
    ASSERT_EQ(row.cellRichTexts.size, 1u);
    EXPECT_EQ(Utf8(static_cast<const RkRichText&>(*row.symbolText).GetText()), "a");
    EXPECT_EQ(Utf8(static_cast<const RkRichText&>(*row.cellRichTexts[0]).GetText()), "b");
    // The text between the last separator and the line end is not placed;
    // what follows the frame is.
    ASSERT_TRUE(frame->GetNext());
    EXPECT_EQ(Utf8(static_cast<const RkRichText&>(*frame->GetNext()).GetText()), "z");
}

}  // namespace

namespace {

using palvex::test::RichTextTest;
using palvex::test::Utf8;

std::string TextOf(const RkBaseRichText* element) {
    const auto* run = dynamic_cast<const RkRichText*>(element);
    return run != nullptr ? Utf8(run->GetText()) : std::string("<not a run>");
}

std::vector<std::vector<std::string>> FrameRows(const RkGDTRichText& frame) {
    std::vector<std::vector<std::string>> rows;
    // The symbol cell first, then the cells.
    const RkgArray<RkgCountedPtr<RkKToleranceLine>>& lines = frame.Frame().rows;
    for (std::uint32_t r = 0; r < lines.size; ++r) {
        const RkKToleranceLine& row = *lines[static_cast<std::int32_t>(r)];
        std::vector<std::string> cells{TextOf(row.symbolText.GetPointer())};
        for (std::uint32_t c = 0; c < row.cellRichTexts.size; ++c) {
            cells.push_back(TextOf(row.cellRichTexts[static_cast<std::int32_t>(c)].GetPointer()));
        }
        rows.push_back(cells);
    }
    return rows;
}

TEST_F(RichTextTest, RtfFramesBreakRowsByLineKind) {
    param.DefaultFontName = RkString(u"Fake Sans");
    // Two tolerance lines of two boxes each, the second begun after a paragraph end.
    const std::u16string body =
        u"\\frameseparator a\\frameseparator b\\frameseparator\\par\\frameseparator c\\frameseparator d"
        u"\\frameseparator\\framelineend}";
    const struct {
        const char16_t* lineKind;
        std::vector<std::vector<std::string>> rows;
        std::uint32_t breaks;
    } cases[] = {
        // A break when the frame opens, after the first box of each line, and at its end.
        {u"{\\framesingleline", {{"a", "b"}, {"c", "d"}}, 4u},
        // The first box of the first line is held and leads the second; one
        // break follows it there, none follows it on the first line.
        {u"{\\framecompositeline", {{"a", "b"}, {"a", "c", "d"}}, 3u},
    };
    for (const auto& c : cases) {
        const std::u16string text = std::u16string(c.lineKind) + body;
        RkgCountedPtr<RkLinesRichText> root = BuildRichTextFromRtf(RkString(text.c_str()), param, false);
        ASSERT_TRUE(root) << Utf8(RkString(c.lineKind));
        ASSERT_EQ(root->LineCount(), 1u);
        const auto* frame = dynamic_cast<const RkGDTRichText*>(root->Line(0).GetPointer());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(FrameRows(*frame), c.rows) << Utf8(RkString(c.lineKind));
        EXPECT_EQ(frame->Frame().GroupBreakCount(), c.breaks) << Utf8(RkString(c.lineKind));
    }
    // One line of a single-line frame: the opening, the first box, the end.
    RkgCountedPtr<RkLinesRichText> one = BuildRichTextFromRtf(
        RkString(u"{\\framesingleline\\frameseparator a\\frameseparator b\\frameseparator\\framelineend}"), param, false);
    ASSERT_TRUE(one);
    const auto* oneFrame = dynamic_cast<const RkGDTRichText*>(one->Line(0).GetPointer());
    ASSERT_NE(oneFrame, nullptr);
    EXPECT_EQ(oneFrame->Frame().GroupBreakCount(), 3u);
}

TEST_F(RichTextTest, RtfDiameterSignAndMakerTables) {
    param.DefaultFontName = RkString(u"Fake Sans");
    // The diameter sign inside a run is an element of its own in the symbol font.
    RkgCountedPtr<RkLinesRichText> root = BuildRichTextFromRtf(RkString(u"{a\\u8960?b}"), param, false);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->LineCount(), 1u);
    std::vector<std::string> texts;
    std::vector<bool> inSymbolFont;
    for (const RkBaseRichText* e = root->Line(0).GetPointer(); e != nullptr; e = e->GetNext().GetPointer()) {
        texts.push_back(TextOf(e));
        const char16_t* family = e->GetFontKey().GetFontFamilyName();
        inSymbolFont.push_back(family != nullptr && std::u16string(family) == GetSymbolFontName());
    }
    const RkWChar diameter[] = {static_cast<RkWChar>(GetSymbolFontCharacter(25)), 0};
    EXPECT_EQ(texts, (std::vector<std::string>{"a", Utf8(RkString(diameter)), "b"}));
    EXPECT_EQ(inSymbolFont, (std::vector<bool>{false, true, false}));

    // A table maker's code: the column values are right boundaries, so both
    // columns are 40 wide; "\plainT1" is the unknown word "plainT", so the
    // cells stay empty.
    root = BuildRichTextFromRtf(
        RkString(u"{\\rtf1 \\trowd\\tscfirstrow\\cellx2000\\tsclastrow\\cellx4000\\plainT1\\cell\\plainT2\\row"
                 u"\\trowd\\tscfirstrow\\cellx2000\\tsclastrow\\cellx4000\\plainT3\\cell\\plainT4\\row}"),
        param, false);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->LineCount(), 1u);
    const auto* table = dynamic_cast<const RkTableRichText*>(root->Line(0).GetPointer());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetRowCount(), 2u);
    for (std::uint32_t r = 0; r < 2; ++r) {
        ASSERT_EQ(table->GetRowPointer(r)->GetCellCount(), 2u);
        for (std::int32_t c = 0; c < 2; ++c) {
            EXPECT_EQ(table->GetCell(r, c)->GetWidth(), 40.0f) << r << "," << c;
            EXPECT_TRUE(table->GetCell(r, c)->IsEmpty()) << r << "," << c;
        }
    }

    // A first cell of a vertical merge is merge kind 2, the cell it spans 5
    // until the rows are finished (then the last of a range is 1).
    root = BuildRichTextFromRtf(
        RkString(u"{\\trowd\\clvmgf\\cellx100 a\\cell\\row\\trowd\\clvmrg\\cellx100 b\\cell\\row}"), param, false);
    ASSERT_TRUE(root);
    const auto* merged = dynamic_cast<const RkTableRichText*>(root->Line(0).GetPointer());
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->GetRowCount(), 2u);
    EXPECT_EQ(merged->GetCell(0, 0)->GetMergeKind(), 2u);
    EXPECT_EQ(merged->GetCell(1, 0)->GetMergeKind(), 1u);
    EXPECT_EQ(merged->GetCell(0, 0)->GetMergedBelow(), merged->GetCell(1, 0));
}

}  // namespace

namespace {

using palvex::test::FloatsOf;
using palvex::test::RichTextTest;

// The y of the translation of every Matrix block of a buffer.
std::vector<float> BlockYs(const RkMarkupTessData& data) {
    std::vector<float> ys;
    const std::vector<float> floats = FloatsOf(data);
    for (std::size_t i = 0; i + 17 < floats.size(); ++i) {
        // A block's 16 floats end with 1 and are followed by the Text's two.
        if (floats[i + 15] == 1.0f && floats[i + 10] == 0.0f && floats[i] > 0.0f && floats[i] == floats[i + 5] &&
            floats[i + 1] == 0.0f && floats[i + 4] == 0.0f) {
            ys.push_back(floats[i + 13]);
            i += 17;
        }
    }
    return ys;
}

class TableLayoutTest : public RichTextTest {
protected:
    void SetUp() override {
        RichTextTest::SetUp();
        param.Options = 0x08;
        param.ForcedTextColor = RkMarkupTessParam::kNoColor;
        param.DefaultTextColor = RkMarkupTessParam::kNoColor;
    }
    RkgCountedPtr<RkTableRichText> Table() {
        RkgCountedPtr<RkTableRichText> table(new RkTableRichText(sans, 0, kRichTextNoColor, 0.0f, 1.0f));
        table->SetFontName(RkString(u"Fake Sans"));
        table->SetTextHeight(2.0f);
        return table;
    }
};

TEST_F(TableLayoutTest, CellHeightConstantAndRowHeights) {
    // 0.52459f is the float of bits 0x3F064B88: the rule is h + k h + k h in floats.
    const std::uint32_t bits = 0x3F064B88u;
    float k = 0.0f;
    std::memcpy(&k, &bits, sizeof k);
    EXPECT_EQ(k, 0.52459f);
    for (float h : {10.0f, 2.0f, 0.1f}) {
        EXPECT_EQ(TableCellHeight(h), h + k * h + k * h) << h;
    }

    // A row is as high as its highest cell, and every cell of it takes that height.
    RkgCountedPtr<RkTableRichText> table = Table();
    RkgCountedPtr<RkTableRowRichText> row;
    table->AddRow(row);
    row->SetCellCount(3);
    for (std::int32_t c = 0; c < 3; ++c) {
        row->SetCellWidth(c, 5.0f);
    }
    row->AddRichText(0, Run(u"a", sans, 2.0f), false);
    row->AddRichText(1, Run(u"b", sans, 4.0f), false);
    table->SetDefaultTextHeight(1.0f);
    table->FinishRows();
    RichTextLayoutState state;
    EXPECT_EQ(table->Layout(param, state), 15.0f);
    EXPECT_EQ(table->GetCell(0, 0)->GetContentHeight(), 2.0f);
    EXPECT_EQ(row->GetHeight(), 4.0f);
    for (std::int32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(table->GetCell(0, c)->GetHeight(), 4.0f) << c;
    }
    EXPECT_EQ(state.ascent, 4.0f);

    // Without a font every row and cell is TableCellHeight(10).
    RkgCountedPtr<RkTableRichText> unfonted(new RkTableRichText);
    for (int r = 0; r < 2; ++r) {
        RkgCountedPtr<RkTableRowRichText> plain;
        unfonted->AddRow(plain);
        plain->SetCellCount(2);
        plain->AddRichText(0, Run(u"abc", sans, 2.0f), false);
    }
    unfonted->FinishRows();
    RichTextLayoutState unfontedState;
    unfonted->Layout(param, unfontedState);
    for (std::uint32_t r = 0; r < 2; ++r) {
        EXPECT_EQ(unfonted->GetRowPointer(r)->GetHeight(), TableCellHeight(10.0f)) << r;
        for (std::int32_t c = 0; c < 2; ++c) {
            EXPECT_EQ(unfonted->GetCell(r, c)->GetHeight(), TableCellHeight(10.0f)) << r << "," << c;
        }
    }

    // A table without rows in a line: the line lays out at width 0, not -99999.
    RkgCountedPtr<RkTableRichText> empty(new RkTableRichText(sans, 0, kRichTextNoColor, 0.0f, 1.0f));
    empty->FinishRows();
    RkgCountedPtr<RkLinesRichText> lines(new RkLinesRichText);
    lines->AddLine(empty);
    RichTextLayoutState linesState;
    lines->Layout(param, linesState);
    float w = -1.0f;
    float h = -1.0f;
    lines->GetSize(w, h);
    EXPECT_EQ(w, 0.0f);
    EXPECT_GE(lines->Width(), 0.0f);
}

TEST_F(TableLayoutTest, MergedTextSpansItsRowsAndHiddenRowsKeepTheirPlace) {
    // One column merged over three rows of content height 2 each: the first
    // row's text is placed in the block of all three.
    RkgCountedPtr<RkTableRichText> table = Table();
    const std::uint32_t kinds[] = {2, 5, 5};
    for (std::uint32_t kind : kinds) {
        RkgCountedPtr<RkTableRowRichText> row;
        table->AddRow(row);
        row->SetCellCount(1);
        row->SetCellWidth(0, 4.0f);
        row->SetCellMergeKind(0, kind);
    }
    table->GetRowPointer(0)->AddRichText(0, Run(u"a", sans, 2.0f), false);
    table->SetDefaultTextHeight(2.0f);
    table->FinishRows();
    RichTextLayoutState state;
    table->Layout(param, state);
    const float rowHeight = table->GetRowPointer(1)->GetHeight();
    ASSERT_EQ(table->GetRowPointer(0)->GetHeight(), 2.0f);
    const float total = 2.0f + 2.0f * rowHeight;
    EXPECT_EQ(state.ascent, total);

    RkKGraphicState graphics;
    graphics.SetColor(0, 0, 0);
    const struct {
        std::int32_t code;
        float blockY;  // where the text's line block starts
    } cases[] = {
        {11, (total - 2.0f) / 2.0f},  // centred in the three rows
        {21, 0.0f},                   // at the bottom of the last row
        {1, total - 2.0f},            // at the top of the first
    };
    for (const auto& c : cases) {
        table->GetCell(0, 0)->SetAlignmentCode(c.code);
        RkMarkupTessData data;
        RichTextDrawState pen;
        table->Draw(data, param, graphics, pen);
        EXPECT_EQ(Texts(data), (std::vector<std::string>{"a"})) << c.code;
        const std::vector<float> ys = BlockYs(data);
        ASSERT_EQ(ys.size(), 1u) << c.code;
        EXPECT_FLOAT_EQ(ys[0], c.blockY + 0.4f) << c.code;
    }
    // Code 3 has no alignment digit of either kind: the centred drawing stays.
    table->GetCell(0, 0)->SetAlignmentCode(11);
    RkMarkupTessData centred;
    RichTextDrawState pen;
    table->Draw(centred, param, graphics, pen);
    table->GetCell(0, 0)->SetAlignmentCode(3);
    RkMarkupTessData three;
    RichTextDrawState penThree;
    table->Draw(three, param, graphics, penThree);
    ExpectSameEntries(three, centred);

    // A hidden row: not drawn, the rows above it do not move down into its
    // place, and it still counts in the ascent.
    RkgCountedPtr<RkTableRichText> two = Table();
    for (const char16_t* text : {u"top", u"low"}) {
        RkgCountedPtr<RkTableRowRichText> row;
        two->AddRow(row);
        row->SetCellCount(1);
        row->SetCellWidth(0, 5.0f);
        row->AddRichText(0, Run(text, sans, 2.0f), false);
    }
    two->FinishRows();
    two->GetRowPointer(1)->SetHidden(true);
    RichTextLayoutState twoState;
    two->Layout(param, twoState);
    EXPECT_EQ(twoState.ascent, 4.0f);
    RkMarkupTessData hidden;
    RichTextDrawState hiddenPen;
    two->Draw(hidden, param, graphics, hiddenPen);
    EXPECT_EQ(Texts(hidden), (std::vector<std::string>{"top"}));
    const std::vector<float> ys = BlockYs(hidden);
    ASSERT_EQ(ys.size(), 1u);
    EXPECT_FLOAT_EQ(ys[0], 0.4f);
}

}  // namespace

namespace {

using palvex::test::CodesOf;
using palvex::test::FloatsOf;
using palvex::test::RichTextTest;

class FractionKindTest : public palvex::test::RichTextTest {
protected:
    struct Outcome {
        float width = 0.0f;
        float ascent = 0.0f;
        float descent = 0.0f;
        float penX = 0.0f;
        std::vector<std::uint32_t> codes;
        std::vector<float> floats;
    };
    Outcome LayOutAndDraw(std::uint32_t kind) {
        RkgCountedPtr<RkFractionRichText> fraction(
            new RkFractionRichText(sans, 0, 1.0f, kRichTextNoColor, kind, 0.0f, 1.0f));
        fraction->SetFontName(RkString(u"Fake Sans"));
        fraction->AddPart(Run(u"a", sans, 2.0f), 1);
        fraction->AddPart(Run(u"bcd", sans, 2.0f), 0);
        Outcome outcome;
        RichTextLayoutState state;
        outcome.width = fraction->Layout(param, state);
        outcome.ascent = state.ascent;
        outcome.descent = state.descent;
        RkMarkupTessData data;
        RkKGraphicState graphics;
        graphics.SetColor(0, 0, 0);
        RichTextDrawState pen;
        fraction->Draw(data, param, graphics, pen);
        outcome.penX = pen.penX;
        outcome.codes = CodesOf(data);
        outcome.floats = FloatsOf(data);
        return outcome;
    }
};

TEST_F(FractionKindTest, KindsOutsideOneToFourAreStacked) {
    param.Options = 0x08;
    param.ForcedTextColor = RkMarkupTessParam::kNoColor;
    param.DefaultTextColor = 0x000000;
    const Outcome stacked = LayOutAndDraw(2);
    ASSERT_FALSE(stacked.codes.empty());
    // The diagonal kind differs, so the comparison can tell kinds apart.
    EXPECT_NE(LayOutAndDraw(3).width, stacked.width);
    for (std::uint32_t kind : {0u, 5u, 7u, 255u}) {
        const Outcome other = LayOutAndDraw(kind);
        EXPECT_EQ(other.width, stacked.width) << kind;
        EXPECT_EQ(other.ascent, stacked.ascent) << kind;
        EXPECT_EQ(other.descent, stacked.descent) << kind;
        EXPECT_EQ(other.penX, stacked.penX) << kind;
        EXPECT_EQ(other.codes, stacked.codes) << kind;
        EXPECT_EQ(other.floats, stacked.floats) << kind;
    }
}

TEST_F(RichTextTest, LinesCopyTheEngineMembers) {
    // Written by the engine and read by no drawing here: a copy keeps them.
    RkLinesRichText source;
    source.AddLine(Run(u"a", sans));
    source.SetFixedWidth(12.5f, true);
    source.SetFixedHeight(3.25f, false);
    source.SetAlignmentMode(4);
    RkLinesRichText copy;
    copy = source;
    RkLinesRichText again;
    again.SetFixedWidth(1.0f, false);
    again.SetFixedHeight(1.0f, true);
    again = copy;
    for (const RkLinesRichText* lines : {&copy, &again}) {
        EXPECT_EQ(lines->GetFixedWidth(), 12.5f);
        EXPECT_TRUE(lines->UsesFixedWidth());
        EXPECT_EQ(lines->GetFixedHeight(), 3.25f);
        EXPECT_FALSE(lines->UsesFixedHeight());
        EXPECT_EQ(lines->GetAlignmentMode(), 4u);
    }
}

TEST_F(RichTextTest, LinesSizeHonoursAFixedWidthOrHeight) {
    // "abcd" at height 10: 4 x 0.5 em wide, ascent 8 + descent 2 high.
    const RkgCountedPtr<RkLinesRichText> text = BuildRichTextFromString(RkString(u"abcd"), sans, param, 1.0f, 10.0f);
    ASSERT_FALSE(text.IsNull());
    float w = -1.0f;
    float h = -1.0f;
    ASSERT_TRUE(text->GetSize(w, h));
    const float laidW = w;
    const float laidH = h;
    EXPECT_FLOAT_EQ(laidW, 20.0f);
    EXPECT_FLOAT_EQ(laidH, 10.0f);
    const struct {
        bool widthFlag;
        bool heightFlag;
        float width;
        float height;
    } rows[] = {{true, true, 60.0f, 25.0f}, {true, false, 60.0f, laidH}, {false, true, laidW, 25.0f},
                {false, false, laidW, laidH}};
    for (const auto& row : rows) {
        text->SetFixedWidth(60.0f, row.widthFlag);
        text->SetFixedHeight(25.0f, row.heightFlag);
        ASSERT_TRUE(text->GetSize(w, h));
        EXPECT_EQ(w, row.width) << row.widthFlag << row.heightFlag;
        EXPECT_EQ(h, row.height) << row.widthFlag << row.heightFlag;
        // The laid-out metrics stay the text's own.
        EXPECT_EQ(text->Width(), laidW);
        EXPECT_EQ(text->Height(), laidH);
    }
    // Before a layout: no size, whatever is fixed.
    RkLinesRichText unlaid;
    unlaid.SetFixedWidth(60.0f, true);
    EXPECT_FALSE(unlaid.GetSize(w, h));
    EXPECT_EQ(w, 0.0f);

    // The frame type a note writes travels with copies.
    text->SetFrameType(3);
    RkLinesRichText copy;
    copy = *text;
    EXPECT_EQ(copy.GetFrameType(), 3u);
}

TEST_F(RichTextTest, LinesTakeACallersFrameAfterACopy) {
    // A copy owns a frame of its own; a frame given afterwards replaces it
    // (freed) and stays the caller's: the lines never delete it.
    RkKRiFrame first;
    first.BoxWidth = 4.0f;
    RkLinesRichText source;
    source.SetFrame(&first);
    EXPECT_FALSE(source.OwnsFrame());
    RkKRiFrame callers;
    {
        RkLinesRichText copy;
        copy = source;
        ASSERT_TRUE(copy.OwnsFrame());
        EXPECT_NE(copy.GetFrame(), &first);
        copy.SetFrame(&callers);
        EXPECT_FALSE(copy.OwnsFrame());
        EXPECT_EQ(copy.GetFrame(), &callers);
    }
    EXPECT_EQ(callers.GetReferenceCount(), 0u);
    EXPECT_EQ(first.BoxWidth, 4.0f);
}

}  // namespace
