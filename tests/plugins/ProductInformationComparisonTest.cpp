#include <gtest/gtest.h>

#include <memory>

#include "model/RkProductInformationGeneric.h"
#include "support/FilledProductInformations.h"

namespace {

RkProductInformationCatvek Cat(std::uint32_t firstKey, std::int32_t secondKey, const char16_t* firstString) {
    RkProductInformationCatvek cat;
    cat.FirstKey = firstKey;
    cat.SecondKey = secondKey;
    cat.SourceStrings[0] = RkString(firstString);
    return cat;
}

TEST(ProductInformationComparison, CatComparesStringsOnlyWhenBothKeysAreSet) {
    struct Row {
        RkProductInformationCatvek a;
        RkProductInformationCatvek b;
        bool same;
    };
    const Row rows[] = {
        {Cat(0, 0, u"left"), Cat(0, 0, u"right"), true},
        {Cat(7, 0, u"left"), Cat(7, 0, u"right"), true},
        {Cat(7, 0, u"x"), Cat(0, 0, u"x"), false},
        {Cat(7, 3, u"Same"), Cat(7, 3, u"SAME"), true},
        {Cat(7, 3, u"one"), Cat(7, 3, u"other"), false},
        {Cat(7, 3, u"x"), Cat(8, 3, u"x"), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.a.IsCompatibleWith(&row.b, nullptr), row.same);
        EXPECT_EQ(row.b.IsCompatibleWith(&row.a, nullptr), row.same);
        EXPECT_EQ(row.a.IsSameAs(nullptr, &row.b, nullptr), row.same);
    }
    RkProductInformationCatvek otherSecond = Cat(0, 0, u"");
    otherSecond.SecondNumber = 2;
    EXPECT_FALSE(Cat(0, 0, u"").IsCompatibleWith(&otherSecond, nullptr));
}

TEST(ProductInformationComparison, AGenericIsNeverTheSameAsAReaderClass) {
    RkProductInformationGeneric generic;
    generic.SetModellerType(2);
    const RkProductInformationCatvek cat;
    EXPECT_FALSE(cat.IsCompatibleWith(&generic, nullptr));
    EXPECT_FALSE(cat.IsCompatibleWith(nullptr, nullptr));
}

TEST(ProductInformationComparison, CompareOrdersByReaderThenFileName) {
    RkProductInformationCatvek a;
    RkProductInformationCatvek b;
    a.SetFileName(RkString(u"a.CATPart"));
    b.SetFileName(RkString(u"b.CATPart"));
    EXPECT_LT(a.Compare(b), 0);
    EXPECT_GT(b.Compare(a), 0);
    EXPECT_EQ(a.Compare(a), 0);
}

}  // namespace
