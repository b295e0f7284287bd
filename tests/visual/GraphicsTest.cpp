// The behaviour bits of graphics records, the empty geometry-tree node and the
// equality of leader end symbols.

#include <gtest/gtest.h>

#include <cstdint>

#include "base/RkGraphics.h"
#include "markup/RkMarkupLeader.h"
#include "visual/RkGeometryTreeComponent.h"

namespace {

// Bit 0x0001 holds the shown state and bit 0x0004 the father's priority over it. Hiding with
// propagation clears the first and sets the second, and showing with propagation does the reverse.
// Without propagation bit 0x0004 keeps its value, as in 0x0005 to 0x0004.
TEST(Graphics, ShowWithAndWithoutPropagation) {
    struct Step {
        std::uint16_t before;
        bool show;
        bool propagate;
        std::uint16_t after;
    };
    RkSpecificBaseData record;
    EXPECT_EQ(record.GetBehaviour(), 0x0001);
    const Step steps[] = {
        {0x0001, false, true, 0x0004},
        {0x0004, true, true, 0x0001},
        {0x0005, false, false, 0x0004},
        {0x2041, false, true, 0x2044},  // other bits stay
        {0x0000, true, false, 0x0001},
    };
    for (const Step& step : steps) {
        RkGraphics graphics(7, 9, step.before);
        graphics.SetShow(step.show, step.propagate);
        EXPECT_EQ(graphics.GetBehaviour(), step.after) << std::hex << step.before;
        EXPECT_EQ(graphics.GetLayerIndex(), 7);
        EXPECT_EQ(graphics.GetLineStyleIndex(), 9);
    }
    // Starting with all sixteen bits set exposes any extra bit the setter clears: 0xFFFF without
    // 0x0004 is 0xFFFB.
    RkGraphics graphics(0xFFFF, 0xFFFF, 0xFFFF);
    graphics.SetFatherShowPriority(false);
    EXPECT_EQ(graphics.GetBehaviour(), 0xFFFB);
}

// Son and father priorities sit in adjacent bits, and the bool argument picks which one is read:
// true for the son, false for the father.
TEST(Graphics, EachPriorityQueryReadsItsOwnBitOnly) {
    using Query = bool (RkGraphics::*)(bool) const noexcept;
    struct Pair {
        Query query;
        std::uint16_t son;
        std::uint16_t father;
    };
    const Pair pairs[] = {
        {&RkGraphics::ColorPriority, 0x0008, 0x0010},
        {&RkGraphics::LayerPriority, 0x0020, 0x0040},
        {&RkGraphics::TransparencyPriority, 0x0080, 0x0100},
        {&RkGraphics::LinePatternPriority, 0x0200, 0x0400},
        {&RkGraphics::LineWidthPriority, 0x0800, 0x1000},
    };
    // Setting one bit at a time proves both directions. With bit 3 (0x0008) ColorPriority(true)
    // must be true, while its father query and the other four properties must stay false.
    for (std::uint32_t bit = 0; bit < 16; ++bit) {
        const RkGraphics graphics(0xFFFF, 0xFFFF, static_cast<std::uint16_t>(1u << bit));
        for (const Pair& pair : pairs) {
            EXPECT_EQ((graphics.*pair.query)(true), (1u << bit) == pair.son) << bit;
            EXPECT_EQ((graphics.*pair.query)(false), (1u << bit) == pair.father) << bit;
        }
    }
    const RkGraphics colourFather(0xFFFF, 0xFFFF, 0x0010);
    EXPECT_FALSE(colourFather.ColorPriority(true));
    EXPECT_TRUE(colourFather.ColorPriority(false));
}

// The component answers to 1000040 but not to 1000044, a type that the lights do report, so it
// must not be given that base.
TEST(Graphics, GeometryTreeComponentIsAnEmptyRootObject) {
    const RkGeometryTreeComponent component;
    EXPECT_EQ(component.GetType(), 1000040u);
    EXPECT_TRUE(component.IsOfType(1000040));
    EXPECT_FALSE(component.IsOfType(1000044));
    EXPECT_FALSE(component.IsOfType(0));
    EXPECT_EQ(component.GetPRCType(), 0u);
    EXPECT_EQ(component.ReservedSlot1(), 0u);
    EXPECT_EQ(component.ReservedSlot2(), 0u);
}

TEST(Graphics, LeaderSymbolsCompareExactly) {
    const RkLeaderSymbol symbol(3, 1.0, 0.5);
    // Near 1.0 doubles lie about 2.2e-16 apart, so adding 1e-15 gives a distinct value. A
    // comparison with a tolerance would fail here.
    EXPECT_FALSE(symbol == RkLeaderSymbol(3, 1.0 + 1e-15, 0.5));
    EXPECT_FALSE(symbol == RkLeaderSymbol(4, 1.0, 0.5));
    EXPECT_FALSE(symbol == RkLeaderSymbol(3, 1.0, 0.5 + 1e-15));
    EXPECT_TRUE(symbol == RkLeaderSymbol(3, 1.0, 0.5));
    EXPECT_TRUE(symbol != RkLeaderSymbol(4, 1.0, 0.5));
    const RkLeaderSymbol byDefault;
    EXPECT_EQ(byDefault.Kind(), 14u);
    EXPECT_EQ(byDefault.Size(), 0.0);
    EXPECT_EQ(byDefault.Angle(), 30.0);
}

}  // namespace
