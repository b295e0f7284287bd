#pragma once
// What the markup buffer tests share: the arrays as vectors, a session with
// the fake font manager, and font keys looked up through it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fontmgr/RkFontKey.h"
#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkupTessData.h"
#include "support/FakeFontManager.h"
#include "session/RkStepSession.h"

namespace palvex::test {

inline std::vector<std::uint32_t> CodesOf(const RkMarkupTessData& buffer) {
    return std::vector<std::uint32_t>(buffer.Codes().data, buffer.Codes().data + buffer.Codes().size);
}

inline std::vector<float> FloatsOf(const RkMarkupTessData& buffer) {
    return std::vector<float>(buffer.Floats().data, buffer.Floats().data + buffer.Floats().size);
}

inline void AppendWords(RkMarkupTessData& buffer, const std::vector<std::uint32_t>& words) {
    for (const std::uint32_t word : words) {
        buffer.Codes().Append(word);
    }
}

inline void AppendFloatValues(RkMarkupTessData& buffer, std::uint32_t count, float first = 0.0f) {
    for (std::uint32_t i = 0; i < count; ++i) {
        buffer.Coordinates().Append(first + static_cast<float>(i));
    }
}

// A fresh session per case (the colour and pattern tables are the
// session's), ended with the case: one left open at exit would leak its
// services. Fixed font metrics: every code point advances 1 em and the
// ascent is 2, so a text of n characters measures n x 2.
class MarkupTessTest : public ::testing::Test {
protected:
    void SetUp() override {
        EndSession();
        ASSERT_EQ(StartSession(0, nullptr), 0u);
        FakeFontManager& fonts = InstallFakeFontManager();
        fonts.defaultAdvance = 1.0f;
        fonts.ascent = 2.0f;
    }
    void TearDown() override {
        FontLibDeleteFontMgr();
        EndSession();
    }

    static RkFontKey Key(const char16_t* family, std::uint16_t size, char attributes) {
        RkFontKey key;
        EXPECT_TRUE(FontLibFindFontKey(family, size, attributes, key, PRCCharSetDefault));
        return key;
    }
};

}  // namespace palvex::test
