// RTF code of symbol texts flattened into one plain string and one set of
// text attributes, symbol-font characters marked.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/SymbolFontName.h"
#include "markup/richtext/RtfReader.h"
#include "support/RkStringText.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::Utf8;

// Runs RTF strings through RkMarkupTessScope and compares the status, the plain text and the
// single attribute record that comes back. Flatten fills the text and the record with known values
// before each call, so a test can tell what was overwritten from what was kept. Characters in the
// current symbol font come out as <!x!>. That font's name outlives a single test, so TearDown has
// to reset it.
class RichTextFlatteningTest : public palvex::test::SessionTest {
protected:
    void TearDown() override {
        // Without this the Arial set by SymbolFontIsTheCurrentOne would stay in force for later
        // tests, which expect QRV SYMBOLS to be the symbol font.
        SetSymbolFontName(nullptr);
        SessionTest::TearDown();
    }

    struct Result {
        std::int32_t status;
        std::string text;
        RtfRunProperties record;
    };
    static Result Flatten(const char* rtf, const char* recordFont = "Keep") {
        Result result;
        result.record.fontName = recordFont;
        result.record.size = 7.5f;
        result.record.red = 1;
        result.record.green = 2;
        result.record.blue = 3;
        // Must not show up in any result: the text is replaced, and it is emptied when the code is
        // rejected.
        RkString out(u"stale");
        result.status = RkMarkupTessScope::FlattenRichText(RkStringWithFont(RkString(rtf)), out, result.record);
        result.text = Utf8(out);
        return result;
    }
};

TEST_F(RichTextFlatteningTest, SymbolRunsAreMarked) {
    // RTF -> flattened text, record font name.
    const struct {
        const char* rtf;
        const char* text;
        const char* font;
    } rows[] = {
        {R"({{\fonttbl{\f0 Arial;}{\f1 QRV SYMBOLS;}}{\f0 Ra}{\f1 x}})", "Ra<!x!>", "Arial"},
        {R"({{\fonttbl{\f1 QRV SYMBOLS;}}{\f1 a\par b}})", "<!a!>\r\n<!b!>", "Keep"},
        {R"({{\fonttbl{\f1 QRV SYMBOLS;}}{\f1 ab}{\f1 c}})", "<!a!><!b!><!c!>", "Keep"},
        {R"({{\fonttbl{\f0 Arial;}{\f1 QRV SYMBOLS;}{\f2 Times;}}{\f0 a}{\f1 b}{\f2 c}})", "a<!b!>c", "Times"},
    };
    for (const auto& row : rows) {
        const Result result = Flatten(row.rtf);
        EXPECT_EQ(result.status, 0) << row.rtf;
        EXPECT_EQ(result.text, row.text) << row.rtf;
        EXPECT_EQ(Utf8(result.record.fontName), row.font) << row.rtf;
    }
}

TEST_F(RichTextFlatteningTest, SymbolFontIsTheCurrentOne) {
    SetSymbolFontName(new RkString(u"Arial"));
    const Result result = Flatten(R"({{\fonttbl{\f0 Arial;}{\f1 QRV SYMBOLS;}}{\f0 Ra}{\f1 x}})");
    // With Arial as the symbol font the roles swap: R and a are marked, x stays plain, and QRV
    // SYMBOLS is recorded as an ordinary font.
    EXPECT_EQ(result.text, "<!R!><!a!>x");
    EXPECT_EQ(Utf8(result.record.fontName), "QRV SYMBOLS");
}

TEST_F(RichTextFlatteningTest, MarkingKeepsLineBreaks) {
    // Holds both a 13, 10 pair and a lone 10. Both pass through unmarked, and the final 0 only
    // ends the string.
    const RkWChar units[] = {u'a', 13, 10, u'b', 10, 0};
    RkString out(u"old");
    RkMarkupTessScope::MarkSymbolCharacters(RkString(units), out);
    const RkWChar expected[] = {u'<', u'!', u'a', u'!', u'>', 13, 10, u'<', u'!', u'b', u'!', u'>', 10, 0};
    EXPECT_TRUE(out == RkString(expected));
    // A default string as the source still clears the target, which held the previous result.
    RkMarkupTessScope::MarkSymbolCharacters(RkString(), out);
    EXPECT_EQ(out.GetLength(), 0);
}

TEST_F(RichTextFlatteningTest, ColourAndSize) {
    // RTF -> record colour, size.
    const struct {
        const char* rtf;
        std::int32_t red, green, blue;
        float size;
    } rows[] = {
        {R"({a})", -1, -1, -1, 7.5f},
        {R"({{\colortbl;\red10\green20\blue30;\red200\green100\blue50;}{c}{\cf3 a}{\cf2 b}{\cf3 c}})", 200, 100, 50, 7.5f},
        {R"({{\colortbl;\red10\green20\blue30;}{\cf2\fs12000 a}})", 10, 20, 30, 12.0f},
        {R"({{\fs12000 a}{\fs0 b}})", -1, -1, -1, 12.0f},
    };
    for (const auto& row : rows) {
        const Result result = Flatten(row.rtf);
        ASSERT_EQ(result.status, 0) << row.rtf;
        EXPECT_EQ(result.record.red, row.red) << row.rtf;
        EXPECT_EQ(result.record.green, row.green) << row.rtf;
        EXPECT_EQ(result.record.blue, row.blue) << row.rtf;
        EXPECT_FLOAT_EQ(result.record.size, row.size) << row.rtf;
    }
}

TEST_F(RichTextFlatteningTest, StyleBytesOfTheLastRun) {
    // The last run sets only italic, so bold and underline from the first run must be gone. The
    // second string tests the reverse.
    Result result = Flatten(R"({{\b\i\ul a}{\i b}})");
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.record.bold, 0);
    EXPECT_NE(result.record.italic, 0);
    EXPECT_EQ(result.record.underline, 0);
    result = Flatten(R"({{\i a}{\b\ul b}})");
    EXPECT_NE(result.record.bold, 0);
    EXPECT_EQ(result.record.italic, 0);
    EXPECT_NE(result.record.underline, 0);
}

TEST_F(RichTextFlatteningTest, RejectedAndNullSources) {
    // Rejected code: -1, out text empty, record untouched.
    Result result = Flatten("{a");
    EXPECT_EQ(result.status, -1);
    EXPECT_EQ(result.text, "");
    EXPECT_EQ(Utf8(result.record.fontName), "Keep");
    EXPECT_EQ(result.record.red, 1);
    EXPECT_FLOAT_EQ(result.record.size, 7.5f);

    // A null text: -1, nothing written.
    RtfRunProperties record;
    record.red = 5;
    RkString out(u"kept");
    EXPECT_EQ(RkMarkupTessScope::FlattenRichText(RkStringWithFont(), out, record), -1);
    EXPECT_EQ(Utf8(out), "kept");
    EXPECT_EQ(record.red, 5);

    // An empty text has storage: it is read as RTF code (which rejects it).
    RkString empty;
    // Gives the string storage; a default RkString would count as a null text and return before
    // out is cleared.
    empty.Empty();
    out = u"kept";
    const std::int32_t status = RkMarkupTessScope::FlattenRichText(RkStringWithFont(empty), out, record);
    RtfReader reader;
    // The expected status comes from the reader itself, so this checks that both agree on an empty
    // text.
    EXPECT_EQ(status, reader.Parse(empty) == 0 ? 0 : -1);
    EXPECT_EQ(Utf8(out), "");
}

}  // namespace
