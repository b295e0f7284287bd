// Text metrics in ems from design units: advances summed per code point,
// missing glyphs reported, the face's ascender and descender.

#include <gtest/gtest.h>

#include <string>

#include "PinnedFonts.h"
#include "fontmgr/RkFontMgr.h"

using palvex::test::kSansFile;

using RkFontKeyMetrics = palvex::test::PinnedFontTest;

// Measures each row by two routes, the vector text and the key's own advance times its scale, and
// wants the same float from both. Exact comparison works because an advance is whole design units
// over 2048, which a float stores without rounding: "A" is 1401 / 2048 = 0.68408203125.
TEST_F(RkFontKeyMetrics, AdvancesAgreeWithTheVectorTextAndReportMissingGlyphs) {
    CreateManager({kSansFile});
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans", 12, 1, key, PRCCharSetDefault));
    struct Row {
        std::u16string text;
        float advance;
        bool missing;
    };
    const Row rows[] = {
        {u"A", 0.68408203125f, false},
        {u"a", 0.61279296875f, false},
        {u"x", 0.591796875f, false},
        {u"Ax", 1.27587890625f, false},
        {u" ", 0.31787109375f, false},
        {u"+", 0.837890625f, false},
        {u"-", 0.36083984375f, false},
        {u"0", 0.63623046875f, false},
        {u"W", 0.98876953125f, false},
        {u"\u2300", 0.60205078125f, false},
        {u"\u2220", 0.896484375f, false},
        // No glyph: .notdef's advance.
        {u"\u2316", 0.60009765625f, true},
        {u"\uE400", 0.60009765625f, true},
        {std::u16string(1, char16_t(0xD800)), 0.60009765625f, true},
        {std::u16string(1, char16_t(0xDF00)), 0.60009765625f, true},
        // A surrogate pair is one code point.
        {u"\U00010300", 0.7568359375f, false},
        {u"A\uE400x", 1.27587890625f + 0.60009765625f, true},
        {u"", 0.0f, false},
    };
    for (const Row& row : rows) {
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails the row.
        bool missing = !row.missing;
        const float byVector = FontLibCreateTextByVector(key, row.text.c_str(), &missing);
        // `row` refers into the array, so `&row - rows` is the index of the failing row.
        EXPECT_EQ(byVector, row.advance) << "text of " << row.text.size() << " units at " << &row - rows;
        EXPECT_EQ(missing, row.missing) << &row - rows;
        EXPECT_EQ(key.GetFontAdvance(row.text.c_str(), true) * key.GetFontScale(), row.advance) << &row - rows;
    }
    EXPECT_EQ(key.GetFontAdvance(nullptr, true), 0.0f);
    bool missing = true;
    // Null text counts as empty: no width, and the flag is written false rather than left at true.
    EXPECT_EQ(FontLibCreateTextByVector(key, nullptr, &missing), 0.0f);
    EXPECT_FALSE(missing);
}

TEST_F(RkFontKeyMetrics, AnInvalidKeyMeasuresNothingAndReportsMissing) {
    CreateManager({kSansFile});
    const RkFontKey none;
    // Even empty text reports missing here, while a valid key answers false for it.
    for (const char16_t* text : {u"Ax", u""}) {
        bool missing = false;
        EXPECT_EQ(FontLibCreateTextByVector(none, text, &missing), 0.0f);
        EXPECT_TRUE(missing);
    }
    float width = -1.0f;
    float height = -1.0f;
    none.GetTextBox(u"Ax", width, height, true);
    EXPECT_EQ(width, 0.0f);
    EXPECT_EQ(height, 0.0f);
    EXPECT_EQ(none.GetFontAscent(true), 0.0f);
    EXPECT_EQ(none.GetFontDescent(true), 0.0f);
    EXPECT_EQ(none.GetFontAdvance(u"Ax", true), 0.0f);
    EXPECT_FALSE(FontLibCreateTextByBmp(none, u"a"));
}

TEST_F(RkFontKeyMetrics, AscentDescentTextBoxScalesAndResolution) {
    CreateManager({kSansFile});
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans", 12, 1, key, PRCCharSetDefault));
    EXPECT_EQ(key.GetFontAscent(true), 0.92822265625f);
    EXPECT_EQ(key.GetFontDescent(true), -0.23583984375f);
    float width = 0.0f;
    float height = 0.0f;
    // The box height is the ascent alone, 1901 / 2048, without the 483 / 2048 of descent.
    key.GetTextBox(u"Ax", width, height, true);
    EXPECT_EQ(width, 1.27587890625f);
    EXPECT_EQ(height, 0.92822265625f);
    EXPECT_EQ(key.GetFontScale(), 1.0f);
    EXPECT_EQ(key.GetFontScalePixel(), 1.0f);
    EXPECT_EQ(FontLibGetResolution(), 96);
    EXPECT_TRUE(FontLibCreateTextByBmp(key, u"a"));
}

TEST_F(RkFontKeyMetrics, TheLengthEstimateDeclinesAndLeavesTheMeasuresAlone) {
    CreateManager({kSansFile});
    // Five different values, so that an overwritten or swapped measure shows. The flag, the
    // character set and `ok` also start away from what the call must leave in them.
    float measures[5] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
    bool attributeFlag = true;
    EPRCCharSet charSet = PRCCharSetRoman;
    bool ok = true;
    EXPECT_EQ(FontLibEstimateLength(true, u"Ax", u"DejaVu Sans", FontTypeOutline, measures[0], measures[1],
                                    measures[2], measures[3], measures[4], attributeFlag, charSet, ok),
              0.0f);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(attributeFlag);
    EXPECT_EQ(charSet, PRCCharSetDefault);
    EXPECT_EQ(measures[0], 1.5f);
    EXPECT_EQ(measures[1], 2.5f);
    EXPECT_EQ(measures[2], 3.5f);
    EXPECT_EQ(measures[3], 4.5f);
    EXPECT_EQ(measures[4], 5.5f);
}
