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

TEST(ProductInformationComparison, Cv5RecencyByFileThenVersion) {
    RkProductInformationCv5vek a;
    RkProductInformationCv5vek b;
    a.SetFileName(RkString(u"/m/Part.model"));
    b.SetFileName(RkString(u"/m/PART.MODEL"));
    a.VersionMajor = 5;
    a.VersionMinor = 1;
    b.VersionMajor = 5;
    b.VersionMinor = 2;
    EXPECT_TRUE(a.IsNotOlderThan(b));
    b.SetFileName(RkString(u"/m/other.model"));
    EXPECT_FALSE(a.IsNotOlderThan(b));
    EXPECT_TRUE(b.IsNotOlderThan(a));
    a.VersionMinor = 2;
    EXPECT_TRUE(a.IsNotOlderThan(b));
    a.VersionMajor = 4;
    a.VersionMinor = 9;
    EXPECT_FALSE(a.IsNotOlderThan(b));
    EXPECT_TRUE(a.IsNotOlderThan(RkProductInformationGeneric()));
}

TEST(ProductInformationComparison, Cv5SameAsByTheIdentifierGroups) {
    const auto own = palvex::test::FilledCv5();
    auto other = palvex::test::FilledCv5();
    EXPECT_TRUE(own->IsCompatibleWith(other.get(), nullptr));
    other->ExtraNumber = 0;
    EXPECT_FALSE(own->IsCompatibleWith(other.get(), nullptr));
    // Distinct own identifier numbers: only the second object's second number counts.
    auto first = palvex::test::FilledCv5();
    first->FirstIdentifierBlock = {0, 0, 0, 0};
    EXPECT_TRUE(own->IsSameAs(first.get(), other.get(), nullptr));
    other->SecondIdentifierNumber = 99;
    EXPECT_FALSE(own->IsSameAs(first.get(), other.get(), nullptr));
    // Equal own numbers: the first object's first group decides.
    own->SecondIdentifierNumber = own->FirstIdentifierNumber;
    first->SecondIdentifierNumber = own->FirstIdentifierNumber;
    EXPECT_FALSE(own->IsSameAs(first.get(), other.get(), nullptr));
    first->FirstIdentifierBlock = own->FirstIdentifierBlock;
    EXPECT_TRUE(own->IsSameAs(first.get(), other.get(), nullptr));
    const RkProductInformationGeneric generic;
    EXPECT_FALSE(own->IsSameAs(&generic, other.get(), nullptr));
}

TEST(ProductInformationComparison, IdeasIgnoresTheTopBitAndOrdersBySecondValues) {
    const auto a = palvex::test::FilledIdeas();
    auto b = palvex::test::FilledIdeas();
    b->FirstValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(a->FirstValue) | 0x80000000u);
    EXPECT_TRUE(a->IsCompatibleWith(b.get(), nullptr));
    b->FirstValue = a->FirstValue + 1;
    EXPECT_FALSE(a->IsCompatibleWith(b.get(), nullptr));
    EXPECT_EQ(a->Compare(*a), 0);
    b->SecondValue = a->SecondValue + 1;
    EXPECT_LT(a->Compare(*b), 0);
    EXPECT_GT(b->Compare(*a), 0);
    b->SecondValue = a->SecondValue;
    b->Additional.SecondNumber = 0xFFFFFFFFu;  // -1 as a signed number
    EXPECT_GT(a->Compare(*b), 0);
}

TEST(ProductInformationComparison, InvListsCompareInOrder) {
    const auto a = palvex::test::FilledInv();
    auto b = palvex::test::FilledInv();
    b->FirstList[0] = a->FirstList[1];
    b->FirstList[1] = a->FirstList[0];
    EXPECT_FALSE(a->IsCompatibleWith(b.get(), nullptr));
    const std::unique_ptr<RkProductInformation> clone(a->Clone());
    EXPECT_TRUE(clone->IsCompatibleWith(a.get(), nullptr));
}

TEST(ProductInformationComparison, AnyTwoCgrAreTheSameYetOrderedByFile) {
    RkProductInformationCgrvek a;
    RkProductInformationCgrvek b;
    a.SetFileName(RkString(u"a.cgr"));
    b.SetFileName(RkString(u"b.cgr"));
    EXPECT_TRUE(a.IsCompatibleWith(&b, nullptr));
    EXPECT_LT(a.Compare(b), 0);
    const RkProductInformation3dxmlvek r3dxml;
    EXPECT_FALSE(a.IsCompatibleWith(&r3dxml, nullptr));
    EXPECT_FALSE(r3dxml.IsCompatibleWith(&a, nullptr));
    EXPECT_TRUE(r3dxml.IsCompatibleWith(&r3dxml, nullptr));
    EXPECT_FALSE(r3dxml.IsCompatibleWith(palvex::test::Filled3dxml().get(), nullptr));
}

TEST(ProductInformationComparison, CompareSortsACatBeforeACv5WhateverTheNames) {
    RkProductInformationCatvek cat;
    RkProductInformationCv5vek cv5;
    cat.SetFileName(RkString(u"zzz"));
    cv5.SetFileName(RkString(u"aaa"));
    EXPECT_LT(cat.Compare(cv5), 0);
    EXPECT_GT(cv5.Compare(cat), 0);
}

}  // namespace
