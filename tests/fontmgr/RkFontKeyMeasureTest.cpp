// A key measures through the measure its caller gives, with no manager
// behind it; the members that take none measure through the current manager.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontmgr/RkFontMeasure.h"
#include "fontmgr/RkFontMgr.h"
#include "support/FakeFontManager.h"

namespace {

// Faces numbered by the key's size; every metric tells which face or text it
// was asked for, and the calls are recorded.
class SizeFaceMeasure final : public RkFontMeasure {
public:
    mutable std::vector<int> faces;
    mutable std::vector<std::u16string> texts;

    int FaceOf(const RkFontKey& key) const override { return key.FontSizeIndex() > 0 ? key.FontSizeIndex() : -1; }
    float Ascent(int face) const override {
        faces.push_back(face);
        return 0.25f * static_cast<float>(face);
    }
    float Descent(int face) const override {
        faces.push_back(face);
        return -0.125f * static_cast<float>(face);
    }
    float Advance(const RkFontKey&, const char16_t* text, bool& missing) const override {
        texts.push_back(text != nullptr ? text : u"<null>");
        missing = true;
        return text != nullptr ? 0.5f * static_cast<float>(std::u16string(text).size()) : 0.0f;
    }
};

// Keys of a registered outline family and of the internal font, found under
// a fake manager that is gone again: the registry outlives it.
struct KeysWithoutManager {
    RkFontKey outline;
    RkFontKey internal;
    KeysWithoutManager() {
        palvex::test::InstallFakeFontManager();
        EXPECT_TRUE(FontLibFindFontKey(u"Any", 12, 1, outline, PRCCharSetDefault));
        EXPECT_TRUE(FontLibFindFontKey(u"QRV SYMBOLS", 8, 1, internal, PRCCharSetDefault));
        FontLibDeleteFontMgr();
    }
};

TEST(RkFontKeyMeasure, MetricsComeFromTheGivenMeasureForTheKeysFace) {
    const KeysWithoutManager keys;
    const SizeFaceMeasure measure;
    EXPECT_EQ(keys.outline.GetFontAscent(measure, true), 3.0f);
    EXPECT_EQ(keys.outline.GetFontDescent(measure, false), -1.5f);
    EXPECT_EQ(keys.internal.GetFontAscent(measure, true), 2.0f);
    EXPECT_EQ(measure.faces, (std::vector<int>{12, 12, 8}));
    EXPECT_EQ(keys.outline.GetFontAdvance(measure, u"abc", true), 1.5f);
    EXPECT_EQ(keys.outline.GetFontAdvance(measure, nullptr, true), 0.0f);
    EXPECT_EQ(measure.texts, (std::vector<std::u16string>{u"abc", u"<null>"}));

    float width = -1.0f;
    float height = -1.0f;
    keys.outline.GetTextBox(measure, u"abcd", width, height, true);
    EXPECT_EQ(width, 2.0f);
    EXPECT_EQ(height, 3.0f);
    // A key of no face is the measure's to answer.
    const RkFontKey none;
    EXPECT_EQ(none.GetFontAscent(measure, true), -0.25f);
}

TEST(RkFontKeyMeasure, OnlyTheInternalFontLoadsAndOnlyWithAFace) {
    const KeysWithoutManager keys;
    const SizeFaceMeasure measure;
    EXPECT_TRUE(keys.internal.LoadInternal(measure));
    EXPECT_FALSE(keys.outline.LoadInternal(measure));
    RkFontKey faceless = keys.internal;
    faceless.Set(faceless.FontFamilyIndex(), faceless.FontStyleIndex(), 0);
    EXPECT_FALSE(faceless.LoadInternal(measure));
    // Without a manager the members that take no measure find no face.
    EXPECT_FALSE(keys.internal.LoadInternal());
    EXPECT_EQ(keys.outline.GetFontAscent(true), 0.0f);
}

TEST(RkFontKeyMeasure, MembersWithoutAMeasureAskTheCurrentManager) {
    palvex::test::FakeFontManager& fake = palvex::test::InstallFakeFontManager();
    fake.ascent = 0.75f;
    fake.descent = -0.25f;
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(u"Any", 12, 1, key, PRCCharSetDefault));
    EXPECT_EQ(key.GetFontAscent(true), 0.75f);
    EXPECT_EQ(key.GetFontDescent(true), -0.25f);
    EXPECT_EQ(key.GetFontAdvance(u"abc", true), 1.5f);
    float width = 0.0f;
    float height = 0.0f;
    key.GetTextBox(u"ab", width, height, true);
    EXPECT_EQ(width, 1.0f);
    EXPECT_EQ(height, 0.75f);
    RkFontKey internal;
    ASSERT_TRUE(FontLibFindFontKey(u"QRV SYMBOLS", 10, 1, internal, PRCCharSetDefault));
    EXPECT_TRUE(internal.LoadInternal());
    FontLibDeleteFontMgr();
}

}  // namespace
