// The fake manager that layout tests measure with.

#include <gtest/gtest.h>

#include <string>

#include "fontmgr/RkFontMgr.h"
#include "support/FakeFontManager.h"

TEST(FakeFontManager, AnswersFixedMetricsBehindTheSameCalls) {
    palvex::test::FakeFontManager& fake = palvex::test::InstallFakeFontManager();
    ASSERT_NE(rkfontmgr::detail::CurrentFontMgrData(), nullptr);
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"Any", 10, 1, key, PRCCharSetDefault));
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"Any");
    bool missing = true;
    EXPECT_EQ(FontLibCreateTextByVector(key, u"Ax", &missing), 1.0f);
    EXPECT_FALSE(missing);
    EXPECT_EQ(FontLibCreateTextByVector(key, u"\uE000", &missing), 0.5f);
    EXPECT_TRUE(missing);
    EXPECT_EQ(key.GetFontAscent(true), 0.8f);
    EXPECT_EQ(key.GetFontDescent(true), -0.2f);
    EXPECT_EQ(key.GetFontScale(), 1.0f);
    EXPECT_EQ(key.GetType(), FontTypeOutline);

    fake.types[u"Estimated"] = FontType5;
    fake.substitutions[u"Arial"] = u"Fake Sans";
    fake.advances[U'x'] = 0.25f;
    fake.missingRanges.clear();
    EXPECT_EQ(FontLibGetTypeFontFromName(u"Estimated"), FontType5);
    ASSERT_TRUE(FontLibFindFontKey(u"Estimated", 10, 1, key, PRCCharSetDefault));
    EXPECT_EQ(key.GetType(), FontType5);
    ASSERT_TRUE(FontLibFindFontKey(u"Arial", 10, 1, key, PRCCharSetDefault));
    EXPECT_EQ(std::u16string(key.GetFontFamilyName()), u"Fake Sans");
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
