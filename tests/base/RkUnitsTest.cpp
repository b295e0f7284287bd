/*
 * Checks the table of length units in both directions, from a code to its millimetres and from a
 * factor back to a unit name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/RkUnits.h"

namespace {

// Makes a null text visible, so that the table can expect it like any name.
std::u16string Text(const RkString& text) { return text.GetText() == nullptr ? u"<null>" : text.GetText(); }

}  // namespace

TEST(UnitToMillimetres, GivesTheFactorOfEachCodeAndOneOutsideTheTable) {
    struct Case {
        std::uint32_t code;
        double millimetres;
    };
    // Codes 12 and 0xFFFFFFFF answer 1.0, just as code 2 does, so the result can't tell an unknown
    // code from that unit.
    const Case cases[] = {
        {0, 0.35277777777777775}, {1, 25.4},   {2, 1.0},       {3, 10.0},      {4, 4.233333333333333},
        {5, 304.79999999999995},  {6, 914.4},  {7, 1000.0},    {8, 1000000.0}, {9, 1609344.0},
        {10, 1.0},                {12, 1.0},   {0xFFFFFFFF, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnitToMillimetres(c.code), c.millimetres) << c.code;
    }
}

TEST(UnitNameOfFactor, NamesTheFirstUnitWithinAHundredthOfAMillimetre) {
    struct Case {
        double factor;
        const RkWChar* name;
    };
    // 25.405 is 0.005 away from 25.4 and counts as inch; 25.3 is 0.1 away and gets no name.
    const Case cases[] = {
        {25.405, u"inch"}, {25.3, u"<null>"},  {25.41, u"<null>"}, {0.35, u"points"}, {1.0, u"mm"},
        {4.24, u"picas"},  {304.8, u"ft"},     {1609344.0, u"mi"}, {0.0, u"<null>"},  {-1.0, u"<null>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(UnitNameOfFactor(c.factor)), c.name) << c.factor;
    }
}
