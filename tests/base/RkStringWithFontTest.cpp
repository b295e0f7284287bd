// Texts with a font name: the RTF marker and the sharing of the font name.

#include <gtest/gtest.h>

#include "base/RkString.h"
#include "base/RkStringWithFont.h"

namespace {

TEST(RkStringWithFont, IsRtfOnlyForTheExactReservedFontName) {
    struct Case {
        const RkWChar* font;
        bool rtf;
    };
    // The near misses are a trailing space, lower case and a missing last letter, so neither a
    // prefix comparison nor one that ignores case would pass.
    const Case cases[] = {
        {u"QRV_RTF_CODE", true}, {u"QRV_RTF_CODE ", false}, {u"qrv_rtf_code", false},
        {u"QRV_RTF_COD", false}, {u"", false},               {nullptr, false},
    };
    for (const Case& c : cases) {
        RkStringWithFont text(RkString(u"{\\rtf1}"));
        text.SetFont(RkString(c.font));
        EXPECT_EQ(text.IsRtf(), c.rtf) << (c.font == nullptr ? "null font" : "a font");
    }
    EXPECT_FALSE(RkStringWithFont().IsRtf());
}

TEST(RkStringWithFont, SharesTheFontAndReleasesBothBlocks) {
    const RkString font(u"Arial");
    const RkString body(u"text");
    {
        RkStringWithFont text(body);
        text.SetFont(font);
        // One count for the local and one for the reference inside text: setting the font shares
        // the character block, which is also why the text pointers compared below are equal.
        EXPECT_EQ(font.GetReferenceCount(), 2u);
        EXPECT_EQ(body.GetReferenceCount(), 2u);
        EXPECT_EQ(text.GetFont().GetText(), font.GetText());
        EXPECT_EQ(text.GetText(), body.GetText());
        text.SetFont(RkString(u"Other"));
        EXPECT_EQ(font.GetReferenceCount(), 1u);
        // Shares the font again, so that the destructor at the closing brace has two shared blocks
        // to give back.
        text.SetFont(font);
    }
    EXPECT_EQ(font.GetReferenceCount(), 1u);
    EXPECT_EQ(body.GetReferenceCount(), 1u);
}

}  // namespace
