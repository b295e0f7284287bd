#pragma once
// What the rich-text tests share: a session with the fake font manager at
// the layout metrics (advance 0.5 em, ascent 0.8, descent -0.2), runs in its
// family, and buffers compared entry by entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MarkupTessSupport.h"
#include "base/RkString.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/SymbolFontName.h"
#include "markup/richtext/RkRichText.h"
#include "support/RkStringText.h"

namespace palvex::test {

class RichTextTest : public palvex::test::MarkupTessTest {
protected:
    void SetUp() override {
        MarkupTessTest::SetUp();
        fonts = &palvex::test::InstallFakeFontManager();
        SetSymbolFontName(new RkString(kDefaultSymbolFontName));
        sans = Key(u"Fake Sans", 10, 1);
    }

    // A run in the fake family whose key stands for its name.
    static RkgCountedPtr<RkRichText> Run(const char16_t* text, const RkFontKey& key, float height = 0.0f) {
        RkgCountedPtr<RkRichText> run(new RkRichText(RkString(text), key, false, height, 1.0f, kRichTextNoColor, 0,
                                                     0.0f, 1.0f, 0.0f, 0));
        run->SetFontName(RkString(u"Fake Sans"));
        return run;
    }

    static std::vector<std::string> Texts(const RkMarkupTessData& buffer) {
        std::vector<std::string> texts;
        for (std::uint32_t i = 0; i < buffer.Texts().size; ++i) {
            texts.push_back(Utf8(buffer.Texts()[static_cast<std::int32_t>(i)]));
        }
        return texts;
    }

    static void ExpectSameEntries(const RkMarkupTessData& actual, const RkMarkupTessData& expected) {
        EXPECT_EQ(CodesOf(actual), CodesOf(expected));
        EXPECT_EQ(FloatsOf(actual), FloatsOf(expected));
        EXPECT_EQ(Texts(actual), Texts(expected));
    }

    static void Matrix(float out[16], double sx, double sy, double tx, double ty) {
        for (int i = 0; i < 16; ++i) {
            out[i] = 0.0f;
        }
        out[0] = static_cast<float>(sx);
        out[5] = static_cast<float>(sy);
        out[10] = 0.0f;
        out[12] = static_cast<float>(tx);
        out[13] = static_cast<float>(ty);
        out[15] = 1.0f;
    }

    palvex::test::FakeFontManager* fonts = nullptr;
    RkFontKey sans;
    RkMarkupTessParam param;
};

}  // namespace palvex::test
