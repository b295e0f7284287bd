// Font lookup and font keys: matched families, style and attribute bits, the
// round trip through the key's indices, and value semantics.

#include <gtest/gtest.h>

#include <string>

#include "PinnedFonts.h"
#include "fontmgr/RkFontMgr.h"

using palvex::test::kSansBoldFile;
using palvex::test::kSansFile;
using palvex::test::kSansMonoFile;

using RkFontKeyLookup = palvex::test::PinnedFontTest;

TEST_F(RkFontKeyLookup, FindsARegisteredFamilyWithSizeAttributesAndCharacterSetAsGiven) {
    CreateManager({kSansFile});
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans", 12, 1, key, PRCCharSetDefault));
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"DejaVu Sans");
    EXPECT_EQ(key.GetFontSize(), 12);
    EXPECT_EQ(key.FontStyleIndex(), 0);
    EXPECT_EQ(key.GetAttributes(), 1);
    EXPECT_EQ(key.GetCharSet(), PRCCharSetDefault);
    EXPECT_TRUE(key.IsValid());
    EXPECT_EQ(key.GetType(), FontTypeOutline);
    EXPECT_FALSE(key.IsInternal());
    EXPECT_FALSE(key.IsBold());
}

// A name that matches nothing is no failure as long as some family is registered: the lookup
// succeeds, and the key carries the substitute's name, not the requested one. Null behaves like
// the empty name.
TEST_F(RkFontKeyLookup, UnknownEmptyAndUnknownMarkerNamesShowTheSubstitutedFamily) {
    CreateManager({kSansFile});
    for (const char16_t* name : {u"Arial", u"", u"QRV UNKNOWN"}) {
        RkFontKey key;
        ASSERT_TRUE(FontLibFindFontKey(name, 10, 1, key, PRCCharSetDefault));
        EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"DejaVu Sans");
    }
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(nullptr, 10, 1, key, PRCCharSetDefault));
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"DejaVu Sans");
}

// The internal font needs no file of its own in the list; only DejaVu Sans is registered here. A
// current manager is still needed, since LoadInternal() without a measure answers false when there
// is none.
TEST_F(RkFontKeyLookup, TheSymbolNameGivesTheInternalFont) {
    CreateManager({kSansFile});
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"QRV SYMBOLS", 10, 1, key, PRCCharSetDefault));
    EXPECT_TRUE(key.IsValid());
    EXPECT_TRUE(key.IsInternal());
    EXPECT_TRUE(key.IsQRVSymbols());
    EXPECT_EQ(key.GetType(), FontTypeInternal);
    EXPECT_TRUE(key.LoadInternal());
}

// The width of "A" tells which face was used: 1401 / 2048 in the regular face, 1585 / 2048 in the
// bold one. Asking for bold (attribute 2) therefore succeeds either way, and only the measured
// advance shows whether a bold face was there to serve it.
TEST_F(RkFontKeyLookup, BoldPicksTheBoldFaceWhenOneIsRegistered) {
    CreateManager({kSansFile});
    // Without a bold face the regular one stands in.
    EXPECT_EQ(Advance(u"DejaVu Sans", u"A", 2), 0.68408203125f);
    FontLibDeleteFontMgr();

    CreateManager({kSansFile, kSansBoldFile});
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans", 12, 2, key, PRCCharSetDefault));
    EXPECT_EQ(FontLibCreateTextByVector(key, u"A", nullptr), 1585.0f / 2048);
    // Bold is a style index within the family, not a family of its own, so the family name below
    // stays the plain one.
    EXPECT_EQ(key.FontStyleIndex(), 1);
    EXPECT_TRUE(key.IsBold());
    EXPECT_FALSE(key.IsItalic());
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"DejaVu Sans");
}

// Both faces are registered so that a suffix read as a style would show as 1585 / 2048. The
// regular width proves that the whole string was taken as an unknown family name and substituted.
TEST_F(RkFontKeyLookup, ANameIsAFamilyNeverPatternSyntax) {
    CreateManager({kSansFile, kSansBoldFile});
    EXPECT_EQ(Advance(u"DejaVu Sans:bold", u"A"), 0.68408203125f);
}

TEST_F(RkFontKeyLookup, TheSecondFormMapsItsFlagsToAttributeBits) {
    CreateManager({kSansFile});
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans", 10, key, true, false, true, false));
    // Bold is 2 and underline 8, which makes 10; below, italic 4 and strike-out 16 make 20. Only
    // bold and italic reach the style index, as 1 and 2.
    EXPECT_EQ(key.GetAttributes(), 10);
    EXPECT_TRUE(key.IsBold());
    EXPECT_TRUE(key.IsUnderlined());
    EXPECT_FALSE(key.IsItalic());
    EXPECT_FALSE(key.IsStrikeOut());
    EXPECT_EQ(key.GetFontSize(), 10);
    RkFontKey italicStruck;
    ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans", 10, italicStruck, false, true, false, true));
    EXPECT_EQ(italicStruck.GetAttributes(), 20);
    EXPECT_EQ(italicStruck.FontStyleIndex(), 2);
}

// The default name is state of the library and not of a manager, so it has to be cleared before
// the test ends or it would steer lookups under later managers. Null and the empty string both
// clear it, which is why it is set a second time before the last check.
TEST_F(RkFontKeyLookup, TheLibrarysDefaultNameReplacesTheManagersUntilCleared) {
    CreateManager({kSansFile, kSansMonoFile});
    FontLibSetDefaultFontName(u"DejaVu Sans Mono");
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"", 10, 1, key, PRCCharSetDefault));
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"DejaVu Sans Mono");
    EXPECT_EQ(FontLibCreateTextByVector(key, u"A", nullptr), 1233.0f / 2048);
    // It is the library's: a new manager keeps it.
    CreateManager({kSansFile, kSansMonoFile});
    EXPECT_EQ(Advance(u"QRV UNKNOWN", u"A"), 1233.0f / 2048);
    FontLibSetDefaultFontName(nullptr);
    ASSERT_TRUE(FontLibFindFontKey(u"", 10, 1, key, PRCCharSetDefault));
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"DejaVu Sans");
    FontLibSetDefaultFontName(u"DejaVu Sans Mono");
    FontLibSetDefaultFontName(u"");
    EXPECT_EQ(Advance(u"", u"A"), 0.68408203125f);
}

// DejaVu Sans comes first in the list, so getting the Mono width of 1233 / 2048 shows that the
// default name decides and not the order of the files.
TEST_F(RkFontKeyLookup, TheInitialisationDefaultNameServesTextsThatNameNone) {
    RkFontMgrInitializationData data;
    data.fontNames = {palvex::test::U16(kSansFile), palvex::test::U16(kSansMonoFile)};
    data.defaultFontName = u"DejaVu Sans Mono";
    FontLibCreateFontMgr(data);
    EXPECT_EQ(Advance(u"", u"A"), 1233.0f / 2048);
}

// The three indices and the attribute byte are all that equality looks at, so a caller can store
// those numbers and later build an equal key from them. The character set is not part of that and
// must be carried separately.
TEST_F(RkFontKeyLookup, SetAndSetAttributesRebuildAnEqualKey) {
    CreateManager({kSansFile, kSansBoldFile});
    struct Row {
        const char16_t* family;
        char attributes;
        std::uint16_t size;
    };
    // The rows sit at the edges: size 0 and the 16-bit maximum 65535, no attributes at all, and
    // bytes with the top bit set, which are negative where char is signed and must come back
    // unchanged.
    const Row rows[] = {
        {u"DejaVu Sans", 1, 12},
        {u"DejaVu Sans", 6, 0},
        {u"QRV SYMBOLS", 0, 10},
        {u"Arial", static_cast<char>(0x80), 4095},
        {u"DejaVu Sans", static_cast<char>(0xC1), 65535},
    };
    for (const Row& row : rows) {
        RkFontKey found;
        ASSERT_TRUE(FontLibFindFontKey(row.family, row.size, row.attributes, found, PRCCharSetDefault));
        RkFontKey rebuilt;
        rebuilt.Set(found.FontFamilyIndex(), found.FontStyleIndex(), found.FontSizeIndex());
        rebuilt.SetAttributes(found.GetAttributes());
        EXPECT_TRUE(rebuilt == found) << "attributes " << int(row.attributes);
        EXPECT_EQ(rebuilt.GetAttributes(), row.attributes);
        EXPECT_EQ(rebuilt.GetFontSize(), row.size);
        rebuilt.SetCharSet(PRCCharSetRoman);
        EXPECT_TRUE(rebuilt == found) << "the character set takes no part";
        RkFontKey unchanged = rebuilt;
        unchanged.AddAttributes(FontAttribute256);
        EXPECT_TRUE(unchanged == found) << "256 does not fit the attribute byte";
        EXPECT_EQ(unchanged.GetAttributes(), row.attributes);
        rebuilt.AddAttributes(FontAttribute64);
        // Adding a bit that is already set changes nothing: 0xC1 is 128 + 64 + 1, so that row
        // stays equal, while the other four gain the bit and differ.
        EXPECT_EQ(rebuilt == found, (row.attributes & 64) != 0);
    }
}

TEST_F(RkFontKeyLookup, KeysCopyAndAssignAndADefaultKeyIsInvalid) {
    CreateManager({kSansFile});
    RkFontKey found;
    ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans", 14, 4, found, static_cast<EPRCCharSet>(3)));
    const RkFontKey copy(found);
    RkFontKey assigned;
    assigned = found;
    EXPECT_TRUE(copy == found);
    EXPECT_TRUE(assigned == found);
    // Checked on its own because equality ignores the character set, so the comparisons above
    // would pass even if the assignment dropped it.
    EXPECT_EQ(assigned.GetCharSet(), static_cast<EPRCCharSet>(3));
    EXPECT_TRUE(assigned.IsItalic());

    const RkFontKey none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none == found);
    EXPECT_EQ(std::u16string(none.GetFontFamilyName()), u"");
    EXPECT_EQ(none.GetFontScale(), 1.0f);
    EXPECT_EQ(none.GetFontScalePixel(), 1.0f);
    EXPECT_EQ(none.GetType(), FontTypeNone);
    EXPECT_EQ(none.GetCharSet(), PRCCharSetDefault);
    EXPECT_FALSE(none.IsInternal());
    EXPECT_FALSE(none.LoadInternal());
    // An index no family was registered at is no font either.
    RkFontKey unregistered;
    // Set() takes any index without complaint; the validity check and the name lookup are what
    // must cope with one far beyond the registered families.
    unregistered.Set(1 << 30, 0, 10);
    EXPECT_FALSE(unregistered.IsValid());
    EXPECT_EQ(std::u16string(unregistered.GetFontFamilyName()), u"");
}
