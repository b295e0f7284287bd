// The internal symbol font: own characters measured through the face behind
// it, its key, and the manager's family names and font types.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "PinnedFonts.h"
#include "fontmgr/RkFontMgr.h"
#include "fontmgr/SymbolFontTable.h"

using palvex::test::kSansBoldFile;
using palvex::test::kSansFile;
using palvex::test::kSansMonoFile;

using SymbolFont = palvex::test::PinnedFontTest;

// Advances come back as fractions of the em, whatever size the key has: the key asks for size 10,
// yet the diameter measures 0.60205078125, which is 1233/2048. The three missing rows share one
// advance, 1229/2048, so a character without a glyph still takes up room.
TEST_F(SymbolFont, OwnCharactersMeasureTheirUnicodeGlyphs) {
    CreateManager({kSansFile});
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"QRV SYMBOLS", 10, 1, key, PRCCharSetDefault));
    struct Row {
        char16_t own;
        float advance;
        bool missing;
    };
    // 0x6E diameter, 0x61 angle; 0x6A and 0x3F map to characters DejaVu Sans
    // lacks, and 0x5A is in no row.
    for (const Row& row : {Row{0x6E, 0.60205078125f, false}, Row{0x61, 0.896484375f, false},
                           Row{0x6A, 0.60009765625f, true}, Row{0x3F, 0.60009765625f, true},
                           Row{0x5A, 0.60009765625f, true}}) {
        const char16_t text[] = {row.own, 0};
        // The flag starts as the opposite of the expected answer, so a call that left it untouched
        // would fail the check for found and missing characters alike.
        bool missing = !row.missing;
        EXPECT_EQ(FontLibCreateTextByVector(key, text, &missing), row.advance) << int(row.own);
        EXPECT_EQ(missing, row.missing) << int(row.own);
    }
    // The ascent is per em as well: 1901/2048.
    EXPECT_EQ(key.GetFontAscent(true), 0.92822265625f);
}

TEST_F(SymbolFont, DejaVuSansHasGlyphsForExactlyTheseCodes) {
    CreateManager({kSansFile});
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"QRV SYMBOLS", 10, 1, key, PRCCharSetDefault));
    // The size is pinned because the expected set below, and the count of 45 in the Symbola test,
    // are worked out for exactly 75 rows.
    ASSERT_EQ(rkfontmgr::detail::SymbolFontTable().size(), 75u);
    std::set<std::uint32_t> withGlyphs;
    std::uint32_t code = 0;
    for (const rkfontmgr::detail::SymbolFontRow& row : rkfontmgr::detail::SymbolFontTable()) {
        // Rows run in code order without gaps from 0, so a row's index equals its code. The lookup
        // of row 25 below relies on this.
        EXPECT_EQ(row.code, code++);
        const char16_t text[] = {row.own, 0};
        bool missing = false;
        FontLibCreateTextByVector(key, text, &missing);
        if (!missing) {
            withGlyphs.insert(row.code);
        }
    }
    EXPECT_EQ(withGlyphs, (std::set<std::uint32_t>{0, 1, 2, 3, 4, 6, 11, 14, 17, 18, 19, 20, 21, 22, 25, 33, 34,
                                                   35, 37, 41, 42, 49, 51}));
    // Row 25 ties the table to the first test: own character 0x6E stands for U+2300, and code 25
    // is in the set above because DejaVu Sans has that glyph.
    const rkfontmgr::detail::SymbolFontRow& diameter = rkfontmgr::detail::SymbolFontTable()[25];
    EXPECT_EQ(diameter.own, 0x6E);
    EXPECT_EQ(diameter.unicode, 0x2300);
}

TEST_F(SymbolFont, TheFaceBehindIsTheNamedFamilyOrTheDefault) {
    RkFontMgrInitializationData data;
    // The monospaced file comes second, so getting its advance shows that the symbol font name
    // picked the face and not the file order.
    data.fontNames = {palvex::test::U16(kSansFile), palvex::test::U16(kSansMonoFile)};
    data.symbolFontName = u"DejaVu Sans Mono";
    FontLibCreateFontMgr(data);
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"QRV SYMBOLS", 10, 1, key, PRCCharSetDefault));
    // 0x23 is the plus-minus sign, monospaced in Mono.
    EXPECT_EQ(FontLibCreateTextByVector(key, u"\x23", nullptr), 1233.0f / 2048);
    FontLibDeleteFontMgr();
    // The key outlives its manager. Loading it fails while there is none, and the same key object
    // loads again once a new manager exists.
    EXPECT_FALSE(key.LoadInternal());
    CreateManager({kSansMonoFile});
    // The default name is set before the key is loaded again, and this part of the test names no
    // symbol font itself.
    FontLibSetDefaultFontName(u"DejaVu Sans Mono");
    EXPECT_TRUE(key.LoadInternal());
    EXPECT_EQ(FontLibCreateTextByVector(key, u"\x23", nullptr), 1233.0f / 2048);
}

TEST_F(SymbolFont, TheSymbolKeyFollowsTheCurrentSymbolFontName) {
    CreateManager({kSansFile});
    RkFontKey key = FontLibGetSymbolFontKey();
    EXPECT_TRUE(key.IsInternal());
    EXPECT_EQ(key.GetFontSize(), 10);
    // Naming the internal font itself still yields an internal key, while an ordinary family, set
    // next, yields an ordinary one. The key is fetched again after the change, and its size stays
    // 10.
    FontLibSetSymbolFontName(u"QRV SYMBOLS");
    EXPECT_TRUE(FontLibGetSymbolFontKey().IsInternal());
    FontLibSetSymbolFontName(u"DejaVu Sans");
    key = FontLibGetSymbolFontKey();
    EXPECT_TRUE(key.IsValid());
    EXPECT_FALSE(key.IsInternal());
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"DejaVu Sans");
    EXPECT_EQ(key.GetFontSize(), 10);
}

TEST_F(SymbolFont, FamilyNamesComeInFileOrderOnceEach) {
    // Three files give two names: the bold file belongs to the family DejaVu Sans, which is listed
    // once, and the monospaced family leads because its file does.
    CreateManager({kSansMonoFile, kSansFile, kSansBoldFile});
    EXPECT_EQ(ListedFamilies(), (std::vector<std::u16string>{u"DejaVu Sans Mono", u"DejaVu Sans"}));
    std::u16string name = u"stale";
    // Valid indices here are 0 and 1. Index 2 and index -1 must both empty the string, which is
    // why it is filled with a stale value before each call.
    FontLibGetFontName(2, name);
    EXPECT_EQ(name, u"");
    name = u"stale";
    FontLibGetFontName(-1, name);
    EXPECT_EQ(name, u"");
}

TEST_F(SymbolFont, NamesNeedNoRewritingAndAskNoRunScale) {
    CreateManager({kSansFile});
    std::u16string name = u"DejaVu Sans (fnx)";
    FontLibGetFontNameForRTF(name);
    EXPECT_EQ(name, u"DejaVu Sans (fnx)");
    // Starting from true shows that the call writes the flag. The later call with a null flag
    // shows that the argument is optional.
    bool flag = true;
    FontLibGetFontNameWithPrefix(name, &flag);
    EXPECT_EQ(name, u"DejaVu Sans (fnx)");
    EXPECT_FALSE(flag);
    FontLibGetFontNameWithPrefix(name, nullptr);
    EXPECT_EQ(name, u"DejaVu Sans (fnx)");
}

TEST_F(SymbolFont, TypesOfNames) {
    EXPECT_EQ(FontLibGetTypeFontFromName(u"DejaVu Sans"), FontTypeNone) << "no manager";
    CreateManager({kSansFile});
    EXPECT_EQ(FontLibGetTypeFontFromName(u""), FontTypeNone);
    EXPECT_EQ(FontLibGetTypeFontFromName(nullptr), FontTypeNone);
    EXPECT_EQ(FontLibGetTypeFontFromName(u"DejaVu Sans"), FontTypeOutline);
    // Arial is not among the loaded files and still counts as an outline font, so this type does
    // not tell whether a family is available.
    EXPECT_EQ(FontLibGetTypeFontFromName(u"Arial"), FontTypeOutline);
    EXPECT_EQ(FontLibGetTypeFontFromName(u"QRV SYMBOLS"), FontTypeInternal);
    FontLibDeleteFontMgr();
    // Even the internal name has no type once the manager is gone.
    EXPECT_EQ(FontLibGetTypeFontFromName(u"QRV SYMBOLS"), FontTypeNone);
}

namespace {

// The codes whose character is private use: no Debian font has them.
bool IsPrivateUseCode(std::uint32_t code) { return code == 31 || (code >= 43 && code <= 48) || code >= 52; }

}  // namespace

TEST_F(SymbolFont, SymbolaBacksEveryStandardCode) {
    PALVEX_REQUIRE_PINNED_SYMBOLA();
    RkFontMgrInitializationData data;
    // DejaVu Sans stays first and so remains the default face, which the last check of this test
    // needs. Symbola serves the symbol font alone.
    data.fontNames = {palvex::test::U16(kSansFile), palvex::test::U16(palvex::test::kSymbolaFile)};
    data.symbolFontName = u"Symbola";
    FontLibCreateFontMgr(data);
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"QRV SYMBOLS", 10, 1, key, PRCCharSetDefault));
    EXPECT_EQ(key.GetFontAscent(true), 1896.0f / 2048);
    std::uint32_t withGlyph = 0;
    for (const rkfontmgr::detail::SymbolFontRow& row : rkfontmgr::detail::SymbolFontTable()) {
        const char16_t text[] = {row.own, 0};
        bool missing = false;
        const float advance = FontLibCreateTextByVector(key, text, &missing);
        EXPECT_EQ(missing, IsPrivateUseCode(row.code)) << "code " << row.code;
        if (missing) {
            // The .notdef advance of Symbola.
            EXPECT_EQ(advance, 1284.0f / 2048) << "code " << row.code;
        } else {
            ++withGlyph;
            EXPECT_GT(advance, 0.0f) << "code " << row.code;
        }
    }
    // Of 75 codes, 30 are private use: code 31, the six from 43 to 48 and the 23 from 52 to 74.
    // That leaves 45.
    EXPECT_EQ(withGlyph, 45u);
    // The diameter measures in Symbola, not in DejaVu Sans (0.60205078125 em).
    EXPECT_NE(FontLibCreateTextByVector(key, u"\x6E", nullptr), 0.60205078125f);
    // Ordinary texts still come from the default face.
    RkFontKey sans;
    // An empty family name selects the default face. U+2300 asked for directly measures 1233/2048
    // there, the value that the symbol key must not give for the same character.
    ASSERT_TRUE(FontLibFindFontKey(u"", 10, 1, sans, PRCCharSetDefault));
    EXPECT_EQ(FontLibCreateTextByVector(sans, u"\x2300", nullptr), 0.60205078125f);
}
