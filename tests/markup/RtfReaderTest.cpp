/*
 * Feeds short RTF texts to the reader and checks the status, runs, table rows and font names that
 * come out. ParseText does this for most tests and copies the results into a Parsed, which
 * outlives its local reader; tests that need other reader calls build one themselves. Parsing also
 * depends on state outside the reader, such as the note mode, the symbol font name and the last
 * colour and size, so the fixture resets it around the tests. The remaining tests cover the
 * helpers beside the reader: the shared cell list, flattening, escaping and the keyword table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/SymbolFontName.h"
#include "markup/richtext/RtfReader.h"
#include "support/CountingAllocator.h"
#include "support/RkStringText.h"

namespace {

using palvex::test::Utf8;

struct ParsedRun {
    std::string text;
    RtfRunProperties properties;
};

struct Parsed {
    // Starts at -1, which none of the tests expects from a parse, so a result that was never
    // filled in cannot pass for the success value 0.
    std::int32_t status = -1;
    std::vector<ParsedRun> runs;
    std::vector<RtfTableRow> rows;
    std::vector<std::string> fontNames;
};

// The text reaches the reader as a plain pointer, so a NUL character inside it would cut it short.
// The NUL test therefore writes it as a hex escape.
Parsed ParseText(const std::u16string& text) {
    RtfReader reader;
    Parsed parsed;
    parsed.status = reader.Parse(RkString(text.c_str()));
    for (std::int32_t i = 0; i < reader.RunCount(); ++i) {
        ParsedRun run;
        RkString runText;
        EXPECT_TRUE(reader.GetRun(i, runText, run.properties));
        run.text = Utf8(runText);
        parsed.runs.push_back(run);
    }
    parsed.rows = reader.TableRows();
    for (const RkString& name : reader.FontNames()) {
        parsed.fontNames.push_back(Utf8(name));
    }
    return parsed;
}

// Plain string literals land here. The text is turned into UTF-16 by RkString and handed to the
// other overload, so both take the same path through the reader.
Parsed ParseText(const std::string& utf8) {
    RkString text(utf8.c_str());
    return ParseText(std::u16string(text.GetText(), text.GetLength()));
}

std::vector<std::string> TextsOf(const Parsed& parsed) {
    std::vector<std::string> texts;
    for (const ParsedRun& run : parsed.runs) {
        texts.push_back(run.text);
    }
    return texts;
}

class RtfReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Note mode changes what an empty text and a run without a font give, so a test must not
        // inherit it from the one before.
        RtfNoteMode = 0;
        // Set anew for each test because the mapping of symbol characters depends on this name,
        // and one test switches it to another font.
        SetSymbolFontName(new RkString(kDefaultSymbolFontName));
    }
    void TearDown() override {
        RtfNoteMode = 0;
        // All bits set stands for no colour yet. Without this reset, a test that expects no last
        // colour could see one left by an earlier test.
        RtfLastTextColor = 0xFFFFFFFFu;
        RtfLastFontSize = 0.0f;
    }
};

TEST_F(RtfReaderTest, RunsSplitAtGroupEndsAndCharacterPropertyChanges) {
    const Parsed parsed = ParseText(R"({\rtf1{\b x\i y} z})");
    ASSERT_EQ(parsed.status, 0);
    // The inner group gives two runs because \i changes a property while x is still pending. The
    // single blank after a control word only ends that word, so x has no blank before it, but the
    // blank after the closing brace is text and stays with z.
    ASSERT_EQ(TextsOf(parsed), (std::vector<std::string>{"x", "y", " z"}));
    EXPECT_EQ(parsed.runs[0].properties.bold, 1);
    EXPECT_EQ(parsed.runs[0].properties.italic, 0);
    EXPECT_EQ(parsed.runs[1].properties.bold, 1);
    EXPECT_EQ(parsed.runs[1].properties.italic, 1);
    // The split at \i replaced the inner group's saved state by the bold
    // properties, so closing that group restores bold, not the state from
    // when it opened.
    EXPECT_EQ(parsed.runs[2].properties.bold, 1);
    EXPECT_EQ(parsed.runs[2].properties.italic, 0);
}

TEST_F(RtfReaderTest, StatusOfDamagedTexts) {
    // Each kind of damage has its own status: 8 for a text that does not start with a brace, 3 for
    // a group left open, 1 for a brace too many and 7 for a text that ends inside a control word
    // or its number.
    const struct {
        const char* text;
        std::int32_t status;
    } cases[] = {
        {"abc", 8}, {"", 8}, {"{abc", 3}, {"{abc}}", 1}, {"{abc\\", 7}, {"{\\b-", 7}, {"{abc}", 0},
        {"{a}b\\b c", 1},  // a property split outside every group closes a group that is not open
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseText(c.text).status, c.status) << c.text;
    }
}

TEST_F(RtfReaderTest, UnicodeAndHexEscapes) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({\u8364?})", "€"},
        {R"({\u-3913?})", "\xEF\x82\xB7"},  // U+F0B7
        {R"({\'e9})", "é"},
        {R"({\'E9\'4a})", "éJ"},
        // The hex escape is the fallback that \u drops, not a character shown
        // besides it: the next real character stays.
        {R"({\u8364\'80 a})", "€ a"},
        {R"({a\tab b\par c})", "a b\r\nc"},
        {"{a\\\nb\\\rc}", "a\r\nb\r\nc"},
        {"{a\nb\rc}", "abc"},
        {R"({\ldblquote x\rdblquote \{\}\\})", "\"x\"{}\\"},
        {R"({\frameseparator a\framelineend b})", "\\frameseparator a\\framelineend b"},
        // A NUL would end the run's text early: it is not text.
        {R"({a\'00b})", "ab"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = ParseText(c.text);
        ASSERT_EQ(parsed.status, 0) << c.text;
        // The runs are joined before the comparison, so these cases depend on the characters alone
        // and not on where the reader splits.
        std::string all;
        for (const ParsedRun& run : parsed.runs) {
            all += run.text;
        }
        EXPECT_EQ(all, c.expected) << c.text;
    }
}

TEST_F(RtfReaderTest, EscapedCharactersGoToTheDestinationInForce) {
    // A font name keeps its escaped letters; the visible text holds only x.
    const Parsed named = ParseText(R"({{\fonttbl{\f0 Caf\'e9;}}{\f0 x}})");
    ASSERT_EQ(named.status, 0);
    EXPECT_EQ(named.fontNames, (std::vector<std::string>{"Café"}));
    ASSERT_EQ(TextsOf(named), (std::vector<std::string>{"x"}));
    EXPECT_EQ(Utf8(named.runs[0].properties.fontName), "Café");

    // The fallback is dropped inside the font table too, otherwise the name would end in a
    // question mark. The semicolon ends the entry and is not part of the name.
    const Parsed unicodeName = ParseText(R"({{\fonttbl{\f3 Caf\u233?;}}{\f3 x} y})");
    ASSERT_EQ(unicodeName.status, 0);
    EXPECT_EQ(unicodeName.fontNames, (std::vector<std::string>{"Café"}));
    EXPECT_EQ(TextsOf(unicodeName), (std::vector<std::string>{"x", " y"}));

    // Nothing of a skipped group reaches the text, and its fallback character
    // does not cost the visible text one.
    const Parsed skipped = ParseText(R"({x{\*\foo \u8364?\'41\frameseparator y} z})");
    ASSERT_EQ(skipped.status, 0);
    EXPECT_EQ(TextsOf(skipped), (std::vector<std::string>{"x", " z"}));
}

TEST_F(RtfReaderTest, ColourTableAndLastTextColour) {
    // \cf counts the table's entries from 1, so \cf1 is the first one here. The colour is packed
    // with red in the lowest byte: 255, 0, 0 gives 0x0000FF.
    Parsed parsed = ParseText(R"({{\colortbl{\red255\green0\blue0;}}\cf1 A})");
    ASSERT_EQ(parsed.status, 0);
    ASSERT_EQ(TextsOf(parsed), (std::vector<std::string>{"A"}));
    EXPECT_EQ(RtfRunColor(parsed.runs[0].properties), 0x0000FF);
    EXPECT_EQ(RtfLastTextColor, 0x0000FFu);

    // Index 0 after a colour table is black; without one no colour; an index
    // past the table leaves the last colour and gives no colour.
    parsed = ParseText(R"({{\colortbl;\red0\green128\blue255;}{\cf0 a}{\cf2 b}{\cf3 c}})");
    ASSERT_EQ(parsed.status, 0);
    ASSERT_EQ(parsed.runs.size(), 3u);
    EXPECT_EQ(RtfRunColor(parsed.runs[0].properties), 0);
    EXPECT_EQ(RtfRunColor(parsed.runs[1].properties), 0xFF8000);
    EXPECT_EQ(RtfRunColor(parsed.runs[2].properties), -1);
    EXPECT_EQ(RtfLastTextColor, 0xFF8000u);

    // There is no table here, so the 0xFF8000 left by the parse before must not survive as the
    // last colour.
    parsed = ParseText(R"({\cf0 a})");
    ASSERT_EQ(parsed.runs.size(), 1u);
    EXPECT_EQ(parsed.runs[0].properties.red, -1);
    EXPECT_EQ(RtfLastTextColor, 0xFFFFFFFFu);

    // The colour being defined is never reset: a component left out repeats
    // the previous entry's, and colour words without a number take their defaults.
    parsed = ParseText(R"({{\colortbl\red10\green20\blue30;\green40;\red\green\blue;}{\cf2 a}{\cf3 b}})");
    ASSERT_EQ(parsed.runs.size(), 2u);
    EXPECT_EQ(RtfRunColor(parsed.runs[0].properties), 10 | 40 << 8 | 30 << 16);
    EXPECT_EQ(RtfRunColor(parsed.runs[1].properties), 210 | 210 << 8 | 255 << 16);
}

TEST_F(RtfReaderTest, SkippedDestinationsAndUnknownWords) {
    // A group is skipped when \* stands before an unknown word, and \info is skipped without it.
    // \bin3 takes the next three characters as they are, so the braces and the backslash become
    // text and neither open a group nor start a control word.
    const struct {
        const char* text;
        std::vector<std::string> runs;
    } cases[] = {
        {R"({x{\*\foo y} z})", {"x", " z"}},
        {R"({x{\info{\title t}{\author a}} z})", {"x", " z"}},
        {R"({\rtf1\ansi\ansicpg1252\deff0 x})", {"x"}},
        // A known word after \* keeps its group.
        {R"({x{\*\b y} z})", {"x", "y", " z"}},
        {"{\\bin3 {}\\x}", {"{}\\x"}},
    };
    for (const auto& c : cases) {
        const Parsed parsed = ParseText(c.text);
        ASSERT_EQ(parsed.status, 0) << c.text;
        EXPECT_EQ(TextsOf(parsed), c.runs) << c.text;
    }
    // A control word longer than any kept one is consumed whole and unknown:
    // none of its letters reach the text, nor does a keyword it starts with act.
    const Parsed longWord = ParseText("{a\\b" + std::string(100, 'x') + " c}");
    ASSERT_EQ(longWord.status, 0);
    EXPECT_EQ(TextsOf(longWord), (std::vector<std::string>{"ac"}));
    EXPECT_EQ(longWord.runs[0].properties.bold, 0);
    EXPECT_EQ(ParseText("{\\" + std::string(100, 'x') + "}").status, 0);
}

TEST_F(RtfReaderTest, NoteModeGivesAnEmptyNoteOneBlank) {
    RtfNoteMode = 1;
    EXPECT_EQ(TextsOf(ParseText("{}")), (std::vector<std::string>{" "}));
    // The same text is parsed again with the mode off, where it gives no run at all.
    RtfNoteMode = 0;
    const Parsed parsed = ParseText("{}");
    EXPECT_EQ(parsed.status, 0);
    EXPECT_TRUE(parsed.runs.empty());
}

TEST_F(RtfReaderTest, FontSizesAndSaturatedNumbers) {
    // \fs counts in thousandths, so 12000 is a size of 12.0. The size set in the inner group is
    // still in force for b after that group has closed.
    Parsed parsed = ParseText(R"({{\fs12000 a}b})");
    ASSERT_EQ(parsed.runs.size(), 2u);
    EXPECT_EQ(parsed.runs[0].properties.fontSize, 12000);
    EXPECT_EQ(parsed.runs[1].properties.fontSize, 12000);
    EXPECT_EQ(parsed.runs[1].properties.size, 12.0f);
    EXPECT_EQ(RtfLastFontSize, 12.0f);

    // The number has far more digits than 32 bits can hold and must stop at 2147483647, not wrap
    // round.
    parsed = ParseText(R"({{\fs99999999999999999999999999999999999999999999 a}b})");
    ASSERT_EQ(parsed.status, 0);
    ASSERT_EQ(parsed.runs.size(), 2u);
    EXPECT_EQ(parsed.runs[0].properties.fontSize, 2147483647);
    // For b a lower bound is enough: the size must stay close to the limit, and the exact value is
    // not fixed.
    EXPECT_GT(parsed.runs[1].properties.fontSize, 2147483000);
    EXPECT_EQ(TextsOf(parsed), (std::vector<std::string>{"a", "b"}));

    parsed = ParseText(R"({\textangle-99999999999 a})");
    ASSERT_EQ(parsed.runs.size(), 1u);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be written as one negated int literal.
    EXPECT_EQ(parsed.runs[0].properties.textAngle, -2147483647 - 1);
}

TEST_F(RtfReaderTest, OwnControlWords) {
    // The two literals join into one text, so \charscalex800 follows t directly. A property word
    // met after text ends the run, which is why each letter is a run of its own.
    const Parsed parsed = ParseText(
        R"({\fractionnumerator2 1\fractiondenominator 2\fractionend x\super s\nosupersub\sub t)"
        R"(\charscalex800\anchorpointtype3\linespacing1500\gdtframefactor2500\framesingleline\brdrs\qc\qb u})");
    ASSERT_EQ(parsed.status, 0);
    ASSERT_EQ(TextsOf(parsed), (std::vector<std::string>{"1", "2", "x", "s", "t", "u"}));
    EXPECT_EQ(parsed.runs[0].properties.fractionPart, 2);
    EXPECT_EQ(parsed.runs[1].properties.fractionPart, 10);
    // \fractionend takes the part back to 0, so x is plain text again.
    EXPECT_EQ(parsed.runs[2].properties.fractionPart, 0);
    EXPECT_EQ(parsed.runs[3].properties.subSuperscript, 2);
    EXPECT_EQ(parsed.runs[4].properties.subSuperscript, 1);
    // The layout words all come after t, so they are read from the last run. The block ends with
    // the first run, whose anchor type is still -1: a word does not act on text before it.
    const RtfRunProperties& last = parsed.runs[5].properties;
    EXPECT_EQ(last.charScaleX, 800);
    EXPECT_EQ(last.anchorPointType, 3);
    EXPECT_EQ(last.lineSpacing, 1500);
    EXPECT_EQ(last.gdtFrameFactor, 2500);
    EXPECT_EQ(last.frameLineKind, 1);
    EXPECT_EQ(last.border, 1);
    EXPECT_EQ(last.alignment, 1);  // centre
    EXPECT_EQ(last.verticalAlignment, 2);
    EXPECT_EQ(parsed.runs[0].properties.anchorPointType, -1);
}

TEST_F(RtfReaderTest, JustificationMapsToAlignment) {
    const Parsed parsed = ParseText(R"({{\ql a}{\qr b}{\qc c}{\qj d}})");
    ASSERT_EQ(parsed.runs.size(), 4u);
    // Left is 0, centre 1, right 2 and justified 3. The text names right before centre, so numbers
    // given merely in order of appearance would fail.
    const std::int32_t expected[] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(parsed.runs[static_cast<std::size_t>(i)].properties.alignment, expected[i]);
    }
}

TEST_F(RtfReaderTest, TableRowsAndCellWidths) {
    // \cellx gives the position of a cell's right edge, but the reader keeps the distance from the
    // edge before it: 100, then 250 - 100 = 150, then 400 - 250 = 150. The second row starts again
    // from zero, so its cell is 70.
    const Parsed parsed = ParseText(
        R"({\trowd\cellx100\clvmgf\cellx250\clvmrg\cellx400 a\cell b\cell c\cell\row\trowd\cellx70 d\cell\row})");
    ASSERT_EQ(parsed.status, 0);
    ASSERT_EQ(parsed.rows.size(), 2u);
    ASSERT_EQ(parsed.rows[0].cells.size(), 3u);
    EXPECT_EQ(parsed.rows[0].cells[0].rightBoundary, 100);
    EXPECT_EQ(parsed.rows[0].cells[1].rightBoundary, 150);
    EXPECT_EQ(parsed.rows[0].cells[2].rightBoundary, 150);
    EXPECT_EQ(parsed.rows[0].cells[0].verticalMerge, 0);
    // A merge word belongs to the \cellx that follows it: \clvmgf marks the second cell with 1 and
    // \clvmrg the third with 2.
    EXPECT_EQ(parsed.rows[0].cells[1].verticalMerge, 1);
    EXPECT_EQ(parsed.rows[0].cells[2].verticalMerge, 2);
    EXPECT_EQ(parsed.rows[0].open, 0);
    ASSERT_EQ(parsed.rows[1].cells.size(), 1u);
    EXPECT_EQ(parsed.rows[1].cells[0].rightBoundary, 70);
    ASSERT_EQ(TextsOf(parsed), (std::vector<std::string>{"a", "b", "c", "d"}));
    // A cell's text ends its cell; the row words number the rows.
    for (const ParsedRun& run : parsed.runs) {
        EXPECT_EQ(run.properties.cellEnd, 1) << run.text;
    }
    EXPECT_EQ(parsed.runs[0].properties.rowNumber, 1);
    EXPECT_EQ(parsed.runs[3].properties.rowNumber, 2);
    EXPECT_EQ(parsed.runs[0].properties.tableMark, 2);
    EXPECT_EQ(parsed.runs[1].properties.tableMark, 6);

    // A row stays open until a cell ends or \plain.
    const Parsed open = ParseText(R"({\trowd\cellx10 a})");
    ASSERT_EQ(open.rows.size(), 1u);
    EXPECT_EQ(open.rows[0].open, 1);
    EXPECT_EQ(ParseText(R"({\trowd\cellx10\plain a})").rows[0].open, 0);
}

TEST_F(RtfReaderTest, CellBoundaryDifferencesSaturate) {
    // The distance between these edges is 4294967295, which does not fit 32 bits. It must stop at
    // 2147483647, as a wrapped result would be -1.
    const Parsed parsed = ParseText(R"({\trowd\cellx-2147483648\cellx2147483647 a})");
    ASSERT_EQ(parsed.status, 0);
    ASSERT_EQ(parsed.rows.size(), 1u);
    EXPECT_EQ(parsed.rows[0].cells[1].rightBoundary, 2147483647);
}

TEST_F(RtfReaderTest, DepthAndRowSizeAreBounded) {
    auto nested = [](int depth) {
        return std::u16string(static_cast<std::size_t>(depth), u'{') + u"a" +
               std::u16string(static_cast<std::size_t>(depth), u'}');
    };
    // The limit itself is still allowed, and one level more gives status 2. A change that is off
    // by one in either direction fails one of the two checks.
    const Parsed deepest = ParseText(nested(kRtfMaxGroupDepth));
    EXPECT_EQ(deepest.status, 0);
    EXPECT_EQ(TextsOf(deepest), (std::vector<std::string>{"a"}));
    EXPECT_EQ(ParseText(nested(kRtfMaxGroupDepth + 1)).status, 2);

    std::u16string row = u"{\\trowd";
    for (int i = 0; i < 2000; ++i) {
        // The digits run from 1 to 9 and start again, which keeps each word short. The positions
        // do not matter here, as the number of cells is what goes over the limit.
        row += u"\\cellx" + std::u16string(1, static_cast<char16_t>(u'1' + i % 9));
    }
    row += u" a\\cell\\row}";
    EXPECT_EQ(ParseText(row).status, 2);

    // A row with exactly the allowed number of cells must still be read in full, as the
    // counterpart to the 2000 cells refused above.
    std::u16string full = u"{\\trowd";
    for (std::uint32_t i = 0; i < kRtfMaxRowCells; ++i) {
        full += u"\\cellx5";
    }
    full += u" a}";
    const Parsed fullRow = ParseText(full);
    EXPECT_EQ(fullRow.status, 0);
    ASSERT_EQ(fullRow.rows.size(), 1u);
    EXPECT_EQ(fullRow.rows[0].cells.size(), kRtfMaxRowCells);
}

TEST_F(RtfReaderTest, RunsShareTheirCellLists) {
    // Runs under a long cell list: the blocks a parse keeps grow with the
    // runs, not with runs x cells.
    auto blocksKept = [](int cellCount, int runCount) {
        std::u16string text = u"{\\trowd";
        for (int i = 0; i < cellCount; ++i) {
            text += u"\\cellx10";
        }
        for (int i = 0; i < runCount; ++i) {
            text += u"{\\b a}";
        }
        text += u"}";
        // The source text is made before the counting starts, so its own memory is left out of the
        // result.
        const RkString source(text.c_str());
        palvex::test::BlockBalance balance;
        RtfReader reader;
        EXPECT_EQ(reader.Parse(source), 0);
        EXPECT_EQ(reader.RunCount(), runCount);
        // The balance is read while the reader is still alive, so it counts what the reader holds
        // on to after the parse. Read after the reader was gone, it could not show how the runs
        // share their lists.
        return balance.Net();
    };
    // One cell or a thousand under 300 runs: the same blocks but the list's own.
    EXPECT_LE(blocksKept(1000, 300) - blocksKept(1, 300), 2);

    RtfCellList first;
    first.Append({1, 0});
    // A copy shares the cells until one side is changed. The Append gives the copy a list of its
    // own first, so the original keeps its single cell.
    RtfCellList copy = first;
    EXPECT_TRUE(copy.SharesWith(first));
    copy.Append({2, 0});
    EXPECT_FALSE(copy.SharesWith(first));
    EXPECT_EQ(first.Size(), 1u);
    EXPECT_EQ(copy.Size(), 2u);
    EXPECT_EQ(copy[1].rightBoundary, 2);
    EXPECT_EQ(first[0].rightBoundary, 1);
}

TEST_F(RtfReaderTest, FontNamesOfRuns) {
    // Fonts are found by number, and 7 is not in the table, so b gets the name QRV UNKNOWN. The
    // same goes for d, which has no font in force: the \f0 chosen in the group before does not
    // carry over.
    Parsed parsed = ParseText(R"({{\fonttbl{\f0 Arial;}{\f1 QRV SYMBOLS;}{\f2 Times;}}{\f2 a}{\f7 b}{\f0 c}d})");
    ASSERT_EQ(parsed.status, 0);
    ASSERT_EQ(parsed.runs.size(), 4u);
    EXPECT_EQ(Utf8(parsed.runs[0].properties.fontName), "Times");
    EXPECT_EQ(Utf8(parsed.runs[1].properties.fontName), "QRV UNKNOWN");
    EXPECT_EQ(Utf8(parsed.runs[2].properties.fontName), "Arial");
    EXPECT_EQ(Utf8(parsed.runs[3].properties.fontName), "QRV UNKNOWN");

    RtfReader reader;
    ASSERT_EQ(reader.Parse(RkString(u"{{\\fonttbl{\\f1 QRV SYMBOLS;}{\\f2 Times;}}x}")), 0);
    // The symbol font comes first in the table but is passed over, as the call looks for a font
    // meant for text.
    EXPECT_EQ(Utf8(reader.FirstTextFontName()), "Times");

    // In note mode a run without a font takes the first entry's.
    RtfNoteMode = 1;
    // The entry has the number 4 and the text never selects it, so the first entry is the first in
    // the table and not the one numbered 0.
    parsed = ParseText(R"({{\fonttbl{\f4 Arial;}}d})");
    ASSERT_EQ(parsed.runs.size(), 1u);
    EXPECT_EQ(Utf8(parsed.runs[0].properties.fontName), "Arial");
}

TEST_F(RtfReaderTest, SymbolFontRunsAreMapped) {
    // \dsindex-1 switches to the symbol font, whose name the run then carries. Characters with a
    // place in that font are replaced, 8960 by n and 177 by #, while 65 stays A.
    Parsed parsed = ParseText(R"({{\dsindex-1 \u8960?\u177?\u65?}})");
    ASSERT_EQ(parsed.runs.size(), 1u);
    EXPECT_EQ(Utf8(parsed.runs[0].properties.fontName), "QRV SYMBOLS");
    EXPECT_EQ(parsed.runs[0].text, "n#A");

    // With another symbol font name the mapping is a different one: 8960 now stays as it is, and
    // 61525 becomes 0xE400.
    SetSymbolFontName(new RkString(u"Other Symbols"));
    parsed = ParseText(R"({{\dsindex-1 \u61525?\u8960?}})");
    ASSERT_EQ(parsed.runs.size(), 1u);
    EXPECT_EQ(Utf8(parsed.runs[0].properties.fontName), "Other Symbols");
    RkString expected;
    // The array ends in a zero because the string is assigned from a plain pointer and has no
    // other way to find the end.
    const RkWChar units[] = {0xE400, 8960, 0};
    expected = units;
    EXPECT_EQ(parsed.runs[0].text, Utf8(expected));
}

TEST_F(RtfReaderTest, KanjiFontTurnsTheClosingQuoteIntoAPlainOne) {
    // Both runs hold the same character, 8221, so the font is the only difference between them.
    // Under the kanji font it becomes a plain quote, and under Arial it stays as it was.
    const Parsed parsed = ParseText(R"({{\fonttbl{\f1 MS kanji(fnx);}{\f2 Arial;}}{\f1 \u8221?}{\f2 \u8221?}})");
    ASSERT_EQ(parsed.runs.size(), 2u);
    EXPECT_EQ(parsed.runs[0].text, "\"");
    EXPECT_EQ(parsed.runs[1].text, "\xE2\x80\x9D");
}

TEST_F(RtfReaderTest, RunFieldsAndAttributeBits) {
    RtfReader reader;
    ASSERT_EQ(reader.Parse(RkString(u"{{\\colortbl;\\red1\\green2\\blue3;}{\\b\\ul\\cf2\\fs9000 a}{\\i\\cf9 b}}")), 0);
    RkString text;
    RkString font;
    std::uint32_t red = 0, green = 0, blue = 0, size = 0;
    std::uint8_t bold = 0, italic = 0, underline = 0;
    ASSERT_TRUE(reader.GetRunFields(0, text, font, red, green, blue, size, bold, italic, underline));
    EXPECT_EQ(Utf8(text), "a");
    EXPECT_EQ(std::vector<std::uint32_t>({red, green, blue, size}), std::vector<std::uint32_t>({1, 2, 3, 9000}));
    EXPECT_EQ(std::vector<int>({bold, italic, underline}), std::vector<int>({1, 0, 1}));
    ASSERT_TRUE(reader.GetRunFields(1, text, font, red, green, blue, size, bold, italic, underline));
    // Entry 9 is past the table, so the run has no colour. That is -1 in the run's properties, and
    // through this unsigned interface it reads as 0xFFFFFFFF.
    EXPECT_EQ(red, 0xFFFFFFFFu);
    EXPECT_EQ(italic, 1);
    EXPECT_FALSE(reader.GetRunFields(2, text, font, red, green, blue, size, bold, italic, underline));

    RtfRunProperties properties;
    properties.bold = 1;
    properties.underline = 1;
    // Each attribute is one bit, and the lowest bit is not used: bold and underline together give
    // 2 + 8 = 10, and all five give 2 + 4 + 8 + 16 + 32 = 62.
    EXPECT_EQ(RtfRunAttributeBits(properties), 10);
    properties.italic = properties.strike = properties.overline = 1;
    EXPECT_EQ(RtfRunAttributeBits(properties), 62);
    // Only the low byte of a component goes into the colour, so 0x1FF counts as 0xFF and does not
    // spill into green. One negative component is enough to make the whole colour -1.
    properties.red = 0x1FF;
    properties.green = 2;
    properties.blue = 3;
    EXPECT_EQ(RtfRunColor(properties), 0xFF | 2 << 8 | 3 << 16);
    properties.green = -1;
    EXPECT_EQ(RtfRunColor(properties), -1);

    reader.ReleaseTables();
    EXPECT_EQ(reader.RunCount(), 0);
}

TEST_F(RtfReaderTest, ParseRtfStringFlattensRuns) {
    RkStringWithFont in(RkString(u"{\\rtf1 a\\par b}"));
    RkString out;
    EXPECT_TRUE(ParseRtfString(in, out));
    EXPECT_EQ(Utf8(out), "a\r\nb");

    // When the text cannot be parsed, the result is false but the output is still filled, with the
    // input as it stands.
    RkStringWithFont bad(RkString(u"{abc"));
    EXPECT_FALSE(ParseRtfString(bad, out));
    EXPECT_EQ(Utf8(out), "{abc");

    // An empty input also gives false, and it clears the output, so the text from the call before
    // does not stay behind.
    EXPECT_FALSE(ParseRtfString(RkStringWithFont(), out));
    EXPECT_TRUE(out.IsEmpty());
}

TEST_F(RtfReaderTest, EscapeTextForRtfRoundTrips) {
    RkString out;
    ASSERT_TRUE(EscapeTextForRtf("é", out));
    EXPECT_EQ(Utf8(out), "\\u233?");
    // The escaped text has no group of its own, and the reader answers status 8 to a text without
    // an opening brace, so the braces are added here.
    const Parsed back = ParseText((std::u16string(u"{") + out.GetText() + u"}"));
    EXPECT_EQ(TextsOf(back), (std::vector<std::string>{"é"}));

    ASSERT_TRUE(EscapeTextForRtf("a{b", out));
    EXPECT_EQ(Utf8(out), "a{b");
    EXPECT_FALSE(EscapeTextForRtf("", out));
    EXPECT_FALSE(EscapeTextForRtf(nullptr, out));

    // Codes above 32767 are written unsigned; a character beyond the BMP as
    // its two surrogates, which read back to the same character.
    ASSERT_TRUE(EscapeTextForRtf("\xEF\x82\xB7\xF0\x9F\x98\x80", out));
    // The first character, 0xF0B7, is 61623. The second lies beyond 16 bits and splits into 0xD83D
    // and 0xDE00, which are 55357 and 56832.
    EXPECT_EQ(Utf8(out), "\\u61623?\\u55357?\\u56832?");
    const Parsed wide = ParseText((std::u16string(u"{") + out.GetText() + u"}"));
    EXPECT_EQ(TextsOf(wide), (std::vector<std::string>{"\xEF\x82\xB7\xF0\x9F\x98\x80"}));
}

TEST_F(RtfReaderTest, KeywordTableRowsAreDistinctWhereTheyMatter) {
    // Every row but the shadowed second colortbl is the first match of its word.
    int shadowed = 0;
    for (int i = 0; i < kRtfKeywordCount; ++i) {
        // Each row is compared with the rows before it, so a word that stands twice counts once. A
        // third colortbl would match two earlier rows and bring the count to 3, which the final
        // check refuses.
        for (int j = 0; j < i; ++j) {
            if (std::string(RtfKeywordTable[i].keyword) == RtfKeywordTable[j].keyword) {
                ++shadowed;
                EXPECT_STREQ(RtfKeywordTable[i].keyword, "colortbl");
            }
        }
        // For a property row the index names one of the run properties, so it has to lie below
        // RtfPropertyCount. Rows of other kinds are not held to this range.
        if (RtfKeywordTable[i].kind == RtfKindProperty) {
            EXPECT_GE(RtfKeywordTable[i].index, 0);
            EXPECT_LT(RtfKeywordTable[i].index, RtfPropertyCount);
        }
    }
    EXPECT_EQ(shadowed, 1);
}

}  // namespace
