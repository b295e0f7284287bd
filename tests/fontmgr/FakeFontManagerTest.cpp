// The fake manager that layout tests measure with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontmgr/RkFontMgr.h"
#include "support/FakeFontManager.h"

// Checks that the fake font backend answers through the same FontLib calls that real callers use.
// Installing it puts a backend behind one shared manager, and the reference it returns lets a test
// change types, substitutions, advances, missing ranges and the length estimate between calls. A
// lookup fills a key, and text is then measured and metrics are read through that key. As the
// manager is shared state, each test installs the fake for itself and leaves no manager behind at
// its end.
TEST(FakeFontManager, AnswersFixedMetricsBehindTheSameCalls) {
    palvex::test::FakeFontManager& fake = palvex::test::InstallFakeFontManager();
    ASSERT_NE(rkfontmgr::detail::CurrentFontMgrData(), nullptr);
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"Any", 10, 1, key, PRCCharSetDefault));
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"Any");
    // Starts true so that the false expected below proves the call writes the flag.
    bool missing = true;
    EXPECT_EQ(FontLibCreateTextByVector(key, u"Ax", &missing), 1.0f);
    EXPECT_FALSE(missing);
    // The private-use character is reported missing yet still advances by the default 0.5.
    EXPECT_EQ(FontLibCreateTextByVector(key, u"\uE000", &missing), 0.5f);
    EXPECT_TRUE(missing);
    EXPECT_EQ(key.GetFontAscent(true), 0.8f);
    EXPECT_EQ(key.GetFontDescent(true), -0.2f);
    EXPECT_EQ(key.GetFontScale(), 1.0f);
    EXPECT_EQ(key.GetType(), FontTypeOutline);

    // These settings act on the installed fake at once, with no second install.
    fake.types[u"Estimated"] = FontType5;
    fake.substitutions[u"Arial"] = u"Fake Sans";
    fake.advances[U'x'] = 0.25f;
    fake.missingRanges.clear();
    EXPECT_EQ(FontLibGetTypeFontFromName(u"Estimated"), FontType5);
    ASSERT_TRUE(FontLibFindFontKey(u"Estimated", 10, 1, key, PRCCharSetDefault));
    EXPECT_EQ(key.GetType(), FontType5);
    ASSERT_TRUE(FontLibFindFontKey(u"Arial", 10, 1, key, PRCCharSetDefault));
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"Fake Sans");
    // A keeps the default 0.5, x now takes 0.25 and the private-use character adds 0.5, giving
    // 1.25; with the missing ranges cleared it no longer counts as missing.
    EXPECT_EQ(FontLibCreateTextByVector(key, u"Ax\uE000", &missing), 1.25f);
    EXPECT_FALSE(missing);
    // The rules in front of the seam still hold: "" is the first family.
    ASSERT_TRUE(FontLibFindFontKey(u"", 10, 1, key, PRCCharSetDefault));
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"Fake Sans");
    EXPECT_EQ(FontLibGetTypeFontFromName(u"QRV SYMBOLS"), FontTypeInternal);

    FontLibDeleteFontMgr();
    EXPECT_EQ(rkfontmgr::detail::CurrentFontMgrData(), nullptr);
    EXPECT_FALSE(FontLibFindFontKey(u"Any", 10, 1, key, PRCCharSetDefault));
}

TEST(FakeFontManager, ReplacesTheBackendOfAManagerAlreadyMade) {
    RkFontMgrInitializationData data;
    data.defaultFontName = u"Default Face";
    FontLibCreateFontMgr(data);
    // Must follow the creation above: the backend changes but the manager's initialization data
    // stays, which is why the unknown QRV name below still resolves to Default Face.
    palvex::test::InstallFakeFontManager();
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"QRV UNKNOWN", 10, 1, key, PRCCharSetDefault));
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"Default Face");
    EXPECT_EQ(FontLibCreateTextByVector(key, u"abcd", nullptr), 2.0f);
    // No backend is no manager, never one that cannot answer.
    rkfontmgr::detail::InstallFontBackend(nullptr);
    EXPECT_EQ(rkfontmgr::detail::CurrentFontMgrData(), nullptr);
    EXPECT_FALSE(FontLibFindFontKey(u"Any", 10, 1, key, PRCCharSetDefault));
    EXPECT_EQ(FontLibCreateTextByVector(key, u"abcd", nullptr), 0.0f);
}

TEST(FakeFontManager, AnswersAConfiguredLengthEstimateAndTypesPerName) {
    palvex::test::FakeFontManager& fake = palvex::test::InstallFakeFontManager();
    // Five distinct values, so an output that a declined call overwrote would show.
    float measures[5] = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
    bool attributeFlag = true;
    EPRCCharSet charSet = PRCCharSetRoman;
    bool ok = true;
    // Without an estimate it declines as the real manager does.
    EXPECT_EQ(FontLibEstimateLength(false, u"Ax", u"Fake Sans", FontTypeOutline, measures[0], measures[1],
                                    measures[2], measures[3], measures[4], attributeFlag, charSet, ok),
              0.0f);
    EXPECT_FALSE(ok);
    EXPECT_EQ(measures[1], 2.5f);

    rkfontmgr::detail::LengthEstimate estimate;
    estimate.length = 6.25f;
    estimate.descentRatio = 0.25f;
    estimate.characterWidth = 0.75f;
    estimate.descent = 0.125f;
    estimate.ascent = 0.875f;
    estimate.heightFactor = 1.5f;
    estimate.attributeFlag = true;
    estimate.charSet = PRCCharSetRoman;
    fake.estimate = estimate;
    fake.types[u"Stroke Font"] = FontType5;
    // Both are set to differ from the estimate, so the checks after the call prove they were
    // written.
    attributeFlag = false;
    charSet = PRCCharSetDefault;
    EXPECT_EQ(FontLibEstimateLength(false, u"Ax", u"Stroke Font", FontType5, measures[0], measures[1], measures[2],
                                    measures[3], measures[4], attributeFlag, charSet, ok),
              6.25f);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(attributeFlag);
    EXPECT_EQ(charSet, PRCCharSetRoman);
    // The outputs come in the order descent ratio, character width, descent, ascent, height
    // factor; all differ, so two swapped outputs would fail here.
    EXPECT_EQ(std::vector<float>(measures, measures + 5), (std::vector<float>{0.25f, 0.75f, 0.125f, 0.875f, 1.5f}));
    EXPECT_EQ(FontLibGetTypeFontFromName(u"Stroke Font"), FontType5);
    // A name with no entry in the type map falls back to outline.
    EXPECT_EQ(FontLibGetTypeFontFromName(u"Other"), FontTypeOutline);
    FontLibDeleteFontMgr();
}
