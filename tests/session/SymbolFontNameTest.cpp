// The symbol font name the session sets and frees, and the default-font flag
// the symbol lookups follow.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FontLibRecorder.h"
#include "markup/SymbolFontName.h"

using palvex::test::RecordedFontLibCalls;

// The flag follows an exact comparison: lower case or one trailing space is enough to clear it,
// though the name itself comes back unchanged.
TEST(SetSymbolFontName, TheDefaultFlagMarksOnlyTheLibrarysOwnFamily) {
    struct Case {
        const RkWChar* name;
        std::uint8_t isDefault;
    };
    const Case cases[] = {
        {u"QRV SYMBOLS", 1},
        {u"qrv symbols", 0},
        {u"QRV SYMBOLS ", 0},
        {u"Symbol", 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the vector compared below holds only this case's call.
        RecordedFontLibCalls() = {};
        SetSymbolFontName(new RkString(c.name));
        // 2 is neither answer, so a lookup that leaves the flag unwritten fails the check.
        std::uint8_t isDefault = 2;
        EXPECT_EQ(std::u16string(GetSymbolFontName(&isDefault)), std::u16string(c.name));
        EXPECT_EQ(isDefault, c.isDefault) << std::string(c.name, c.name + 3);
        EXPECT_EQ(RecordedFontLibCalls().symbolNames, std::vector<std::u16string>{c.name});
    }
    // Frees the last name, which would otherwise stay kept into the next test.
    SetSymbolFontName(nullptr);
}

TEST(SetSymbolFontName, NullOnlyFreesTheKeptName) {
    SetSymbolFontName(new RkString(u"QRV SYMBOLS"));
    RecordedFontLibCalls() = {};
    SetSymbolFontName(nullptr);
    // Null isn't passed on to the font library.
    EXPECT_TRUE(RecordedFontLibCalls().symbolNames.empty());
    // Nothing kept any more: the next lookup sets the default again.
    std::uint8_t isDefault = 0;
    EXPECT_EQ(std::u16string(GetSymbolFontName(&isDefault)), u"QRV SYMBOLS");
    EXPECT_EQ(isDefault, 1);
    // The single recorded call came from the lookup itself, since the record was empty before it.
    EXPECT_EQ(RecordedFontLibCalls().symbolNames, std::vector<std::u16string>{u"QRV SYMBOLS"});
    SetSymbolFontName(nullptr);
}
