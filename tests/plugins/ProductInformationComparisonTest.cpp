/*
 * Checks how the product information classes compare with one another. IsCompatibleWith takes one
 * other object and IsSameAs two, Compare gives an order by its sign, and IsNotOlderThan ranks Cv5
 * objects by file and version. The rules differ by class: some texts ignore case, some fields do
 * not count, and for some classes being of the same class is enough. Many tests start from two
 * objects filled alike and change one field, so that the answer shows whether this field counts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "model/options/RkProductInformationGeneric.h"
#include "model/options/RkProductInformationSlwvek.h"
#include "support/FilledProductInformations.h"

namespace {

// Just the first source string is set; the others stay as constructed and are therefore equal in
// any two objects made here.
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
    // The strings count only if both keys are nonzero: "left" and "right" pass as the same with
    // keys (0, 0) and (7, 0), while "one" and "other" differ with (7, 3). The keys themselves have
    // to match in any case, and "Same" against "SAME" shows that letter case is ignored.
    const Row rows[] = {
        {Cat(0, 0, u"left"), Cat(0, 0, u"right"), true},
        {Cat(7, 0, u"left"), Cat(7, 0, u"right"), true},
        {Cat(7, 0, u"x"), Cat(0, 0, u"x"), false},
        {Cat(7, 3, u"Same"), Cat(7, 3, u"SAME"), true},
        {Cat(7, 3, u"one"), Cat(7, 3, u"other"), false},
        {Cat(7, 3, u"x"), Cat(8, 3, u"x"), false},
    };
    for (const Row& row : rows) {
        // The answer must not depend on which object is asked. IsSameAs gets null as its first
        // object and then decides by the second alone.
        EXPECT_EQ(row.a.IsCompatibleWith(&row.b, nullptr), row.same);
        EXPECT_EQ(row.b.IsCompatibleWith(&row.a, nullptr), row.same);
        EXPECT_EQ(row.a.IsSameAs(nullptr, &row.b, nullptr), row.same);
    }
    // SecondNumber is compared even with both keys at zero, where the strings are skipped.
    RkProductInformationCatvek otherSecond = Cat(0, 0, u"");
    otherSecond.SecondNumber = 2;
    EXPECT_FALSE(Cat(0, 0, u"").IsCompatibleWith(&otherSecond, nullptr));
}

TEST(ProductInformationComparison, AGenericIsNeverTheSameAsAReaderClass) {
    RkProductInformationGeneric generic;
    // The generic now carries the number of a Cat, so it is the class of the object that decides
    // and not the type number.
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
    // The names differ only in case and count as the same file. The answer is then true although
    // 5.1 is below 5.2.
    EXPECT_TRUE(a.IsNotOlderThan(b));
    // With different files the version decides, major before minor: 5.1 is older than 5.2, 5.2 is
    // not older than 5.2, and 4.9 is older despite its higher minor number.
    b.SetFileName(RkString(u"/m/other.model"));
    EXPECT_FALSE(a.IsNotOlderThan(b));
    EXPECT_TRUE(b.IsNotOlderThan(a));
    a.VersionMinor = 2;
    EXPECT_TRUE(a.IsNotOlderThan(b));
    a.VersionMajor = 4;
    a.VersionMinor = 9;
    EXPECT_FALSE(a.IsNotOlderThan(b));
    // Against an object of another class the answer is true, whatever the version.
    EXPECT_TRUE(a.IsNotOlderThan(RkProductInformationGeneric()));
}

TEST(ProductInformationComparison, Cv5SameAsByTheIdentifierGroups) {
    const auto own = palvex::test::FilledCv5();
    auto other = palvex::test::FilledCv5();
    EXPECT_TRUE(own->IsCompatibleWith(other.get(), nullptr));
    // ExtraNumber counts in IsCompatibleWith. The object keeps its 0 from here on, and the
    // IsSameAs calls below can still succeed with it, so they do not look at this field.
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
    // The block is all that changes between the last two answers. The 99 still held by the second
    // object no longer matters in this case.
    first->FirstIdentifierBlock = own->FirstIdentifierBlock;
    EXPECT_TRUE(own->IsSameAs(first.get(), other.get(), nullptr));
    const RkProductInformationGeneric generic;
    EXPECT_FALSE(own->IsSameAs(&generic, other.get(), nullptr));
}

TEST(ProductInformationComparison, IdeasIgnoresTheTopBitAndOrdersBySecondValues) {
    const auto a = palvex::test::FilledIdeas();
    auto b = palvex::test::FilledIdeas();
    // The bit is set in unsigned arithmetic because 0x80000000 does not fit a signed 32-bit
    // integer.
    b->FirstValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(a->FirstValue) | 0x80000000u);
    EXPECT_TRUE(a->IsCompatibleWith(b.get(), nullptr));
    b->FirstValue = a->FirstValue + 1;
    EXPECT_FALSE(a->IsCompatibleWith(b.get(), nullptr));
    EXPECT_EQ(a->Compare(*a), 0);
    b->SecondValue = a->SecondValue + 1;
    EXPECT_LT(a->Compare(*b), 0);
    EXPECT_GT(b->Compare(*a), 0);
    // SecondValue has to be level again before the next field can decide the order.
    b->SecondValue = a->SecondValue;
    // Read as unsigned, this would be the largest number and put b last. Since b comes first
    // although its FirstValue is still one higher, SecondNumber is read as signed and outranks
    // FirstValue.
    b->Additional.SecondNumber = 0xFFFFFFFFu;  // -1 as a signed number
    EXPECT_GT(a->Compare(*b), 0);
}

TEST(ProductInformationComparison, InvListsCompareInOrder) {
    const auto a = palvex::test::FilledInv();
    auto b = palvex::test::FilledInv();
    // After the swap both lists hold the same values at other positions, and that is enough to
    // make the objects differ.
    b->FirstList[0] = a->FirstList[1];
    b->FirstList[1] = a->FirstList[0];
    EXPECT_FALSE(a->IsCompatibleWith(b.get(), nullptr));
    // Clone hands over an object that the caller has to delete, hence the unique_ptr.
    const std::unique_ptr<RkProductInformation> clone(a->Clone());
    EXPECT_TRUE(clone->IsCompatibleWith(a.get(), nullptr));
}

TEST(ProductInformationComparison, AnyTwoCgrAreTheSameYetOrderedByFile) {
    RkProductInformationCgrvek a;
    RkProductInformationCgrvek b;
    a.SetFileName(RkString(u"a.cgr"));
    b.SetFileName(RkString(u"b.cgr"));
    EXPECT_TRUE(a.IsCompatibleWith(&b, nullptr));
    // A nonzero order does not mean that two Cgr differ: the file name counts here but not in
    // IsCompatibleWith.
    EXPECT_LT(a.Compare(b), 0);
    const RkProductInformation3dxmlvek r3dxml;
    EXPECT_FALSE(a.IsCompatibleWith(&r3dxml, nullptr));
    EXPECT_FALSE(r3dxml.IsCompatibleWith(&a, nullptr));
    EXPECT_TRUE(r3dxml.IsCompatibleWith(&r3dxml, nullptr));
    // Unlike a Cgr, a 3dxml has content that counts: a default object does not match the filled
    // one.
    EXPECT_FALSE(r3dxml.IsCompatibleWith(palvex::test::Filled3dxml().get(), nullptr));
}

TEST(ProductInformationComparison, CompareSortsACatBeforeACv5WhateverTheNames) {
    RkProductInformationCatvek cat;
    RkProductInformationCv5vek cv5;
    // The names are set against the expected order, so the reader class must outrank the file
    // name.
    cat.SetFileName(RkString(u"zzz"));
    cv5.SetFileName(RkString(u"aaa"));
    EXPECT_LT(cat.Compare(cv5), 0);
    EXPECT_GT(cv5.Compare(cat), 0);
}

TEST(ProductInformationComparison, TheSmallerFormatsCompareTheirOwnFields) {
    auto pdf = palvex::test::FilledPdf();
    auto otherPdf = palvex::test::FilledPdf();
    otherPdf->Text = RkString(u"PDF TEXT");
    EXPECT_TRUE(pdf->IsCompatibleWith(otherPdf.get(), nullptr));
    otherPdf->ThirdNumber = 0;
    EXPECT_FALSE(pdf->IsCompatibleWith(otherPdf.get(), nullptr));

    RkProductInformationProevek pro;
    RkProductInformationProevek otherPro;
    pro.BaseName = RkString(u"Bracket");
    otherPro.BaseName = RkString(u"BRACKET");
    pro.FileKind = otherPro.FileKind = 1;
    EXPECT_TRUE(pro.IsCompatibleWith(&otherPro, nullptr));
    otherPro.FileKind = 2;
    EXPECT_FALSE(pro.IsCompatibleWith(&otherPro, nullptr));

    auto sd = palvex::test::FilledSd();
    // The numbers alone decide for an Sd: a last number of 5 instead of 4 makes a difference,
    // another file name does not.
    RkProductInformationSdvek otherSd(1, 2, 3, 5);
    EXPECT_FALSE(sd->IsCompatibleWith(&otherSd, nullptr));
    RkProductInformationSdvek sameNumbers(1, 2, 3, 4);
    sameNumbers.SetFileName(RkString(u"elsewhere.sd"));
    EXPECT_TRUE(sd->IsCompatibleWith(&sameNumbers, nullptr));

    const RkProductInformationSevek se;
    const RkProductInformationU3dvek u3d;
    EXPECT_TRUE(se.IsCompatibleWith(palvex::test::FilledSe().get(), nullptr));
    EXPECT_FALSE(se.IsCompatibleWith(&u3d, nullptr));
    EXPECT_TRUE(u3d.IsCompatibleWith(palvex::test::FilledU3d().get(), nullptr));

    RkProductInformationStepvek step;
    RkProductInformationStepvek otherStep;
    step.Number = otherStep.Number = 3;
    // The unit is left out of the comparison of two Step objects; Number decides.
    otherStep.UnitValue = 25.4;
    EXPECT_TRUE(step.IsCompatibleWith(&otherStep, nullptr));
    otherStep.Number = 4;
    EXPECT_FALSE(step.IsCompatibleWith(&otherStep, nullptr));

    EXPECT_TRUE(palvex::test::FilledTop()->IsCompatibleWith(palvex::test::FilledTop().get(), nullptr));

    RkProductInformationXvlvek xvl;
    RkProductInformationXvlvek otherXvl;
    EXPECT_TRUE(xvl.IsCompatibleWith(&otherXvl, nullptr));
    otherXvl.Name = RkString(u"");
    EXPECT_FALSE(xvl.IsCompatibleWith(&otherXvl, nullptr));
    // Xvl names are compared with their case, unlike the base names of Pro above and the names of
    // Ug below.
    xvl.Name = RkString(u"Name");
    otherXvl.Name = RkString(u"name");
    EXPECT_FALSE(xvl.IsCompatibleWith(&otherXvl, nullptr));
}

TEST(ProductInformationComparison, UgNumbersCountOnlyInTheTwoArgumentForm) {
    RkProductInformationUgvek a;
    RkProductInformationUgvek b;
    a.Name1 = RkString(u"Part-A");
    a.Name2 = RkString(u"rev1");
    b.Name1 = RkString(u"part-a");
    b.Name2 = RkString(u"REV1");
    a.Number = 1;
    b.Number = 2;
    // IsSameAs compares the two names without case and leaves Number out. IsCompatibleWith adds
    // Number, so 1 against 2 fails until both are 1.
    EXPECT_TRUE(a.IsSameAs(&b, &b, nullptr));
    EXPECT_FALSE(a.IsCompatibleWith(&b, nullptr));
    b.Number = 1;
    EXPECT_TRUE(a.IsCompatibleWith(&b, nullptr));
    const RkProductInformationGeneric generic;
    EXPECT_FALSE(a.IsSameAs(&generic, &b, nullptr));
}

RkSlwEntry Entry(std::uint32_t value, const char16_t* name) {
    RkSlwEntry entry;
    entry.Value = value;
    entry.Name = RkString(name);
    return entry;
}

TEST(ProductInformationComparison, SlwComparesBlocksThenEntriesInOrder) {
    auto a = palvex::test::FilledSlw();
    auto b = palvex::test::FilledSlw();
    // Additional.Number counts neither for sameness nor for the order, while a changed Text2 makes
    // the objects differ.
    b->Additional.Number = 1000;
    EXPECT_TRUE(a->IsCompatibleWith(b.get(), nullptr));
    EXPECT_EQ(a->Compare(*b), 0);
    b->Additional.Text2 = RkString(u"T2");
    EXPECT_FALSE(a->IsCompatibleWith(b.get(), nullptr));

    RkProductInformationSlwvek shorter;
    RkProductInformationSlwvek longer;
    shorter.Entries.Append(Entry(5, u"a"));
    longer.Entries.Append(Entry(5, u"a"));
    longer.Entries.Append(Entry(6, u"b"));
    EXPECT_FALSE(shorter.IsCompatibleWith(&longer, nullptr));
    // A list that is the beginning of another one sorts before it.
    EXPECT_LT(shorter.Compare(longer), 0);
    EXPECT_GT(longer.Compare(shorter), 0);

    RkProductInformationSlwvek lowValue;
    RkProductInformationSlwvek highValue;
    // The value is compared before the name: 1 with "z" comes before 2 with "a".
    lowValue.Entries.Append(Entry(1, u"z"));
    highValue.Entries.Append(Entry(2, u"a"));
    EXPECT_LT(lowValue.Compare(highValue), 0);
    RkProductInformationSlwvek otherCase;
    otherCase.Entries.Append(Entry(1, u"Z"));
    EXPECT_FALSE(lowValue.IsCompatibleWith(&otherCase, nullptr));
}

TEST(ProductInformationComparison, NoClassIsTheSameAsAGenericOrAnotherReader) {
    const std::unique_ptr<RkProductInformation> all[] = {
        palvex::test::FilledCat(), palvex::test::FilledCv5(),   palvex::test::FilledIdeas(),
        palvex::test::FilledInv(), palvex::test::Filled3dxml(), palvex::test::FilledCgr(),
        palvex::test::FilledPdf(), palvex::test::FilledPro(),   palvex::test::FilledSd(),
        palvex::test::FilledSe(),  palvex::test::FilledU3d(),   palvex::test::FilledStep(),
        palvex::test::FilledTop(), palvex::test::FilledXvl(),   palvex::test::FilledUg(),
        palvex::test::FilledSlw()};
    RkProductInformationGeneric generic;
    for (const auto& a : all) {
        // The generic takes on the type of each object in turn, so a comparison by type number
        // alone would wrongly succeed here.
        generic.SetModellerType(a->ModellerType());
        EXPECT_FALSE(a->IsCompatibleWith(&generic, nullptr)) << a->ModellerType();
        for (const auto& b : all) {
            // This compares addresses and skips just the object itself; every other pair is
            // checked in both directions.
            if (a != b) {
                EXPECT_FALSE(a->IsCompatibleWith(b.get(), nullptr)) << a->ModellerType() << " " << b->ModellerType();
            }
        }
    }
}

}  // namespace
