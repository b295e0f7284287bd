// The session's own font manager (no data from the host) backs the internal
// symbol font with Symbola: the standard symbol characters have glyphs, the
// private-use ones do not.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fontmgr/RkFontKey.h"
#include "fontmgr/RkFontMgr.h"
#include "markup/SymbolFontName.h"
#include "session/RkStepSession.h"

namespace {

class SymbolFontSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(PALVEX_FONT_SYMBOLA)) {
            GTEST_SKIP() << PALVEX_FONT_SYMBOLA << " is absent: install fonts-symbola (scripts/install-deps)";
        }
        ASSERT_EQ(StartSession(1, nullptr), 0u);
        started = true;
    }
    void TearDown() override {
        if (started) {
            EndSession();
        }
    }
    bool started = false;
};

TEST_F(SymbolFontSessionTest, DefaultManagerMeasuresSymbolsInSymbola) {
    RkFontKey key;
    ASSERT_TRUE(FontLibFindFontKey(GetSymbolFontName(), 10, 1, key, PRCCharSetDefault));
    ASSERT_TRUE(key.IsInternal());
    // Symbola's ascender, 1896 of 2048 units: the face behind is Symbola.
    EXPECT_EQ(key.GetFontAscent(true), 1896.0f / 2048);
    // symbol code -> missing glyph (25 the diameter, 9 the position, 31 and
    // 60 private use).
    const struct {
        std::uint32_t code;
        bool missing;
    } rows[] = {{25, false}, {9, false}, {7, false}, {31, true}, {60, true}};
    for (const auto& row : rows) {
        const char16_t text[] = {static_cast<char16_t>(GetSymbolFontCharacter(row.code)), 0};
        bool missing = !row.missing;
        const float advance = FontLibCreateTextByVector(key, text, &missing);
        EXPECT_EQ(missing, row.missing) << "code " << row.code;
        if (row.missing) {
            EXPECT_EQ(advance, 1284.0f / 2048) << "Symbola's .notdef, code " << row.code;
        }
    }
}

}  // namespace
