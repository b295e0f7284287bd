// Reading a dimension markup: the value symbol character, the frame and line
// options of the two values, and the layout record's colour packing.

#include <gtest/gtest.h>

#include <cstdint>

#include "markup/SymbolFontName.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/representation/dimensions/DimensionLayoutData.h"
#include "markup/representation/dimensions/DimensionReading.h"
#include "support/SessionTest.h"

namespace {

using DimensionReading = palvex::test::SessionTest;

std::uint16_t S(std::uint32_t code) { return static_cast<std::uint16_t>(GetSymbolFontCharacter(code)); }

TEST_F(DimensionReading, SymbolCodesPickTheirCharacterAndTheAfterFlag) {
    struct Row {
        std::uint32_t code;
        std::uint16_t expected;
        std::uint8_t flag;
    };
    const Row rows[] = {
        {0, 32, 0},          {1, S(29), 0},    {4, S(26), 0},     {5, S(19), 0},   {21, S(3), 0},
        {22, S(0), 0},       {27, S(25), 0},   {33, S(22), 0},    {34, 77, 0},     {35, S(23), 0},
        {39, S(31), 0},      {40, 3, 0},       {41, 82, 0},       {42, 1, 0},      {43, 2, 0},
        {44, S(39), 0},      {45, 32, 0},      {999, 32, 0},      {1005, S(19), 1}, {1000, 32, 1},
        {1034, 77, 1},       {0xFFFFFFFFu, 32, 1},
    };
    for (const Row& row : rows) {
        std::uint8_t flag = 7;
        EXPECT_EQ(DimensionSymbolCharacter(row.code, flag), row.expected) << "code " << row.code;
        EXPECT_EQ(flag, row.flag) << "code " << row.code;
    }
}

TEST_F(DimensionReading, FrameAndLineTargetsSpreadOverTheValues) {
    struct Row {
        const char* name;
        RkDimEndSetting frame;
        std::uint32_t override;
        RkDimEndSetting line;
        bool framed;
        std::uint32_t kind;
        std::uint8_t mainFrame, secondFrame, mainLine, secondLine;
    };
    constexpr std::uint8_t kUnset = 255;
    const Row rows[] = {
        {"kind 0 keeps the frame off whatever the target", {0, 2, 2}, 0, {0, 1, 0}, false, 0, kUnset, kUnset, 0, 0},
        {"main target", {1, 2, 0}, 0, {0, 0, 0}, true, 1, 2, kUnset, 0, 0},
        {"second target", {4, 1, 1}, 0, {0, 0, 0}, true, 4, kUnset, 1, 0, 0},
        {"target 2 frames both", {3, 2, 2}, 0, {0, 0, 0}, true, 3, 2, 2, 0, 0},
        {"target 3 frames both", {3, 1, 3}, 0, {0, 0, 0}, true, 3, 1, 1, 0, 0},
        {"override 6 makes kind 5", {0, 1, 0}, 6, {0, 0, 0}, true, 5, 1, kUnset, 0, 0},
        {"override other than 6 does nothing", {0, 1, 0}, 5, {0, 0, 0}, false, 0, kUnset, kUnset, 0, 0},
        {"line target 0", {0, 0, 0}, 0, {1, 2, 0}, false, 0, kUnset, kUnset, 2, 0},
        {"line target 1", {0, 0, 0}, 0, {1, 2, 1}, false, 0, kUnset, kUnset, 0, 2},
        {"line target 2 sets both", {0, 0, 0}, 0, {1, 1, 2}, false, 0, kUnset, kUnset, 1, 1},
        {"line target 3 sets neither", {0, 0, 0}, 0, {1, 1, 3}, false, 0, kUnset, kUnset, 0, 0},
        {"line disabled", {0, 0, 0}, 0, {0, 1, 2}, false, 0, kUnset, kUnset, 0, 0},
    };
    for (const Row& row : rows) {
        RkMarkupDimension markup;
        markup.SetEndSettingA(row.frame.enabled, row.frame.value, row.frame.ends);
        markup.SetEndSettingB(row.line.enabled, row.line.value, row.line.ends);
        markup.endSettingAOverride = row.override;
        std::uint8_t mainFrame = kUnset;
        std::uint8_t secondFrame = kUnset;
        std::uint8_t mainLine = 0;
        std::uint8_t secondLine = 0;
        std::uint32_t kind = 99;
        EXPECT_EQ(ReadValueFrameAndLineOptions(markup, mainFrame, mainLine, secondFrame, secondLine, kind), row.framed)
            << row.name;
        EXPECT_EQ(kind, row.kind) << row.name;
        EXPECT_EQ(mainFrame, row.mainFrame) << row.name;
        EXPECT_EQ(secondFrame, row.secondFrame) << row.name;
        EXPECT_EQ(mainLine, row.mainLine) << row.name;
        EXPECT_EQ(secondLine, row.secondLine) << row.name;
    }
}

TEST(DimensionLayoutRecord, ColoursPackTruncatedAndClamped) {
    struct Row {
        double r, g, b;
        std::uint32_t packed;
    };
    const Row rows[] = {
        {1.0, 0.0, 0.0, 0x0000FFu}, {0.0, 1.0, 0.0, 0x00FF00u}, {0.0, 0.0, 1.0, 0xFF0000u},
        {0.5, 0.5, 0.5, 0x7F7F7Fu}, {2.0, -1.0, 0.999, 0xFE00FFu},
    };
    for (const Row& row : rows) {
        DimensionLayoutColor color;
        color.red = row.r;
        color.green = row.g;
        color.blue = row.b;
        EXPECT_EQ(color.Packed(), row.packed);
    }
}

}  // namespace
