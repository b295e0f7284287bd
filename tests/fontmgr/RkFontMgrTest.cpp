// The font manager's lifetime and its kept symbol font name.

#include <gtest/gtest.h>

#include <string>

#include "fontmgr/RkFontMgr.h"

TEST(RkFontMgr, DeletingIsHarmlessWithoutAManagerAndTwice) {
    FontLibDeleteFontMgr();
    EXPECT_EQ(rkfontmgr::detail::CurrentFontMgrData(), nullptr);
    RkFontMgrInitializationData data;
    FontLibCreateFontMgr(data);
    ASSERT_NE(rkfontmgr::detail::CurrentFontMgrData(), nullptr);
    FontLibDeleteFontMgr();
    FontLibDeleteFontMgr();
    EXPECT_EQ(rkfontmgr::detail::CurrentFontMgrData(), nullptr);
}

TEST(RkFontMgr, KeepsItsOwnCopyOfTheInitializationData) {
    RkFontMgrInitializationData data;
    data.fontNames = {u"Sans", u"Serif"};
    data.defaultFontName = u"Sans";
    FontLibCreateFontMgr(data);
    data.fontNames.clear();
    data.defaultFontName = u"Mono";
    const RkFontMgrInitializationData* kept = rkfontmgr::detail::CurrentFontMgrData();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->fontNames, (std::vector<std::u16string>{u"Sans", u"Serif"}));
    EXPECT_EQ(kept->defaultFontName, u"Sans");
    EXPECT_TRUE(kept->fontFolder.empty());
    // A second manager replaces the first.
    FontLibCreateFontMgr(data);
    EXPECT_EQ(rkfontmgr::detail::CurrentFontMgrData()->defaultFontName, u"Mono");
    FontLibDeleteFontMgr();
}

TEST(RkFontMgr, KeepsACopyOfTheSymbolFontNameUntilNull) {
    EXPECT_EQ(FontLibGetSymbolFontName(), nullptr);
    char16_t name[] = u"QRV SYMBOLS";
    FontLibSetSymbolFontName(name);
    name[0] = u'X';
    ASSERT_NE(FontLibGetSymbolFontName(), nullptr);
    EXPECT_EQ(std::u16string(FontLibGetSymbolFontName()), u"QRV SYMBOLS");
    FontLibSetSymbolFontName(nullptr);
    EXPECT_EQ(FontLibGetSymbolFontName(), nullptr);
}
