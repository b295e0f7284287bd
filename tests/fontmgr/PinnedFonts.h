#pragma once
// The font files the font tests pin (Debian's fonts-dejavu-core 2.37-6, used
// where install-deps put them) and a fixture that checks the pin before each
// test and leaves no manager or kept name behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fontmgr/RkFontMgr.h"

namespace palvex::test {

inline const char* const kSansFile = PALVEX_FONT_DEJAVUSANS;
inline const char* const kSansBoldFile = PALVEX_FONT_DEJAVUSANS_BOLD;
inline const char* const kSansMonoFile = PALVEX_FONT_DEJAVUSANSMONO;
// Debian's fonts-symbola 2.60-1.1, the face behind the symbol font.
inline const char* const kSymbolaFile = PALVEX_FONT_SYMBOLA;

// ASCII paths and names as UTF-16.
inline std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

inline std::vector<char> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The version string (name ID 5) of an sfnt file, "" when it has none that
// reads. Only the pinned file is read, every offset checked against its size.
inline std::string SfntVersionString(const std::vector<char>& font) {
    auto u16 = [&](std::size_t at) -> std::uint32_t {
        return at + 2 <= font.size() ? (std::uint8_t(font[at]) << 8 | std::uint8_t(font[at + 1])) : 0;
    };
    auto u32 = [&](std::size_t at) -> std::uint32_t { return u16(at) << 16 | u16(at + 2); };
    const std::uint32_t tables = u16(4);
    for (std::uint32_t t = 0; t < tables; ++t) {
        const std::size_t record = 12 + 16 * std::size_t(t);
        if (record + 16 > font.size() || std::string(&font[record], 4) != "name") {
            continue;
        }
        const std::size_t name = u32(record + 8);
        const std::size_t strings = name + u16(name + 4);
        for (std::uint32_t r = 0; r < u16(name + 2); ++r) {
            const std::size_t entry = name + 6 + 12 * std::size_t(r);
            const std::size_t length = u16(entry + 8);
            const std::size_t at = strings + u16(entry + 10);
            // Windows Unicode: UTF-16BE, ASCII here.
            if (u16(entry) == 3 && u16(entry + 2) == 1 && u16(entry + 6) == 5 && at + length <= font.size()) {
                std::string version;
                for (std::size_t i = 0; i + 1 < length; i += 2) {
                    version += static_cast<char>(u16(at + i));
                }
                return version;
            }
        }
    }
    return {};
}

// Empty when the pinned Symbola is usable; else why not. A missing file is a
// reason to skip (fonts-symbola not installed), another version a failure.
inline std::string SymbolaPinProblem(bool& absent) {
    absent = !std::filesystem::exists(kSymbolaFile);
    if (absent) {
        return std::string(kSymbolaFile) + " is absent: install fonts-symbola (scripts/install-deps)";
    }
    if (SfntVersionString(FileBytes(kSymbolaFile)) != "Version 9.17") {
        return std::string(kSymbolaFile) + " is not the pinned Symbola 9.17 of fonts-symbola 2.60-1.1 (SHA-256 " +
               "af8bd8cc9c808272034651cb5ebf6c38370ae536fe631eb89462f127f11e793f)";
    }
    return {};
}

// In a test body: skips without the file, fails on another version.
#define PALVEX_REQUIRE_PINNED_SYMBOLA()                                   \
    do {                                                                  \
        bool symbolaAbsent = false;                                       \
        const std::string symbolaProblem = palvex::test::SymbolaPinProblem(symbolaAbsent); \
        if (symbolaAbsent) {                                              \
            GTEST_SKIP() << symbolaProblem;                               \
        }                                                                 \
        ASSERT_TRUE(symbolaProblem.empty()) << symbolaProblem;            \
    } while (false)

class PinnedFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SfntVersionString(FileBytes(kSansFile)), "Version 2.37")
            << kSansFile << " is not the pinned DejaVu Sans 2.37 of fonts-dejavu-core 2.37-6 (SHA-256 "
            << "abdc775b21b1bc470d50c97e790d276f2054b7504e56e5bd3e64f48d68582322)";
    }
    void TearDown() override {
        FontLibDeleteFontMgr();
        FontLibSetDefaultFontName(nullptr);
        FontLibSetSymbolFontName(nullptr);
    }

    // A private manager over the given files, nothing of the system's.
    static void CreateManager(const std::vector<std::string>& files, const std::u16string& folder = {}) {
        RkFontMgrInitializationData data;
        for (const std::string& file : files) {
            data.fontNames.push_back(U16(file));
        }
        data.fontFolder = folder;
        FontLibCreateFontMgr(data);
    }

    // The advance of a text in a family, looked up with attributes 1 (regular).
    static float Advance(const char16_t* family, const char16_t* text, char attributes = 1) {
        RkFontKey key;
        EXPECT_TRUE(FontLibFindFontKey(family, 12, attributes, key, PRCCharSetDefault)) << "lookup";
        return FontLibCreateTextByVector(key, text, nullptr);
    }

    // FontLibGetFontName from 0 until it answers empty.
    static std::vector<std::u16string> ListedFamilies() {
        std::vector<std::u16string> families;
        std::u16string name;
        for (int i = 0; (FontLibGetFontName(i, name), !name.empty()); ++i) {
            families.push_back(name);
        }
        return families;
    }

    // A folder of this test's own, removed afterwards.
    std::filesystem::path TempFolder() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::path(::testing::TempDir()) /
                  (std::string("fontmgr_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        return folder_;
    }
    ~PinnedFontTest() override {
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

private:
    std::filesystem::path folder_;
};

}  // namespace palvex::test
