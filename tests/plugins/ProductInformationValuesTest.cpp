#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/RkProductInformationGeneric.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/FilledProductInformations.h"
#include "support/RkStringText.h"

namespace {

using Make = std::function<std::unique_ptr<RkProductInformation>()>;

constexpr std::uint16_t kCodes[] = {1, 2, 4, 8, 16, 32, 64, 128};

// What an information answers for one code; absent answers are marked by
// the flags.
struct CodeAnswer {
    std::uint16_t code;
    bool hasDefault;
    double defaultValue;
    bool stored;
    double storedValue;
    bool has;
};

struct ValueRow {
    std::string name;
    Make make;
    std::uint16_t flags;
    // With the file name the fixture sets.
    bool answersFileName;
    // Codes 1 to 32 in order; 64 is never answered, 128 by the file name.
    std::vector<CodeAnswer> doubles;
};

std::vector<ValueRow> Rows() {
    return {
        {"Cat",
         [] { return palvex::test::FilledCat(); },
         189,
         true,
         {{1, true, 0.01, true, 0.01, true},
          {2, true, 2e-6, false, 0, false},
          {4, true, 25.4, true, 25.4, true},
          {8, true, 2.0, true, 2.0, true},
          {16, true, 0.005, true, 0.005, true},
          {32, true, 5000.0, true, 5000.0, true}}},
        {"Cv5",
         [] { return palvex::test::FilledCv5(); },
         52,
         true,
         {{1, true, 0.1, false, 0, false},
          {2, true, 0.1, false, 0, false},
          {4, true, 1.0, true, 1.0, true},
          {8, true, 1.0, false, 0, false},
          {16, true, 0.001, true, 0.001, true},
          {32, true, 100000.0, true, 100000.0, true}}},
        {"Cv5UnitUnknown",
         [] {
             auto cv5 = palvex::test::FilledCv5();
             cv5->UnitKnown = false;
             return cv5;
         },
         0,
         true,
         {{1, false, 0, false, 0, false}, {4, false, 0, false, 0, false}, {32, false, 0, false, 0, false}}},
        {"Ideas",
         [] { return palvex::test::FilledIdeas(); },
         5,
         true,
         {{1, true, 1e-5, true, 1e-5, true},
          {2, true, 1e-5, false, 0, false},
          {4, true, 1000.0, true, 1000.0, true},
          {8, true, 1.0, false, 0, false},
          {16, true, 1e-7, false, 0, false},
          {32, true, 10000.0, false, 0, false}}},
        {"Inv",
         [] { return palvex::test::FilledInv(); },
         4,
         true,
         {{1, true, 0.001, false, 0, false},
          {2, true, 0.001, false, 0, false},
          {4, true, 10.0, true, 10.0, true},
          {8, true, 1.0, false, 0, false},
          {16, true, 1e-5, false, 0, false},
          {32, true, 10000.0, false, 0, false}}},
        {"R3dxml",
         [] { return palvex::test::Filled3dxml(); },
         4,
         true,
         {{1, true, 0.001, false, 0, false},
          {2, true, 0.001, false, 0, false},
          {4, true, 1.0, false, 0, false},
          {8, true, 1.0, false, 0, false},
          {16, true, 1e-5, false, 0, false},
          {32, true, 10000.0, false, 0, false}}},
        {"Cgr",
         [] { return palvex::test::FilledCgr(); },
         128,
         true,
         {{1, false, 0, false, 0, false}, {4, false, 0, false, 0, false}, {32, false, 0, false, 0, false}}},
        {"Pdf",
         [] { return palvex::test::FilledPdf(); },
         0,
         false,
         {{1, false, 0, false, 0, false}, {4, false, 0, false, 0, false}, {32, false, 0, false, 0, false}}},
        {"Pro",
         [] { return palvex::test::FilledPro(); },
         149,
         true,
         {{1, true, 0.02, true, 0.02, true},
          {2, false, 0, false, 0, false},
          {4, true, 25.4, true, 25.4, true},
          {8, false, 0, false, 0, false},
          {16, true, 0.0002, true, 0.0002, true},
          {32, false, 0, false, 0, false}}},
        {"Sd",
         [] { return palvex::test::FilledSd(); },
         4,
         true,
         {{1, true, 0.001, false, 0, false},
          {2, true, 0.001, false, 0, false},
          {4, true, 1.0, false, 0, false},
          {8, true, 1.0, false, 0, false},
          {16, true, 1e-5, false, 0, false},
          {32, true, 10000.0, false, 0, false}}},
        {"Se",
         [] { return palvex::test::FilledSe(); },
         4,
         true,
         {{1, true, 0.001, false, 0, false},
          {2, true, 0.001, false, 0, false},
          {4, true, 1000.0, true, 1000.0, true},
          {8, true, 1.0, false, 0, false},
          {16, true, 1e-5, false, 0, false},
          {32, true, 10000.0, false, 0, false}}},
        {"U3d",
         [] { return palvex::test::FilledU3d(); },
         132,
         true,
         {{1, false, 0, false, 0, false}, {4, true, 2.5, true, 2.5, true}, {16, false, 0, false, 0, false}}},
        {"U3dUnitAbsent",
         [] {
             auto info = palvex::test::FilledU3d();
             info->UnitAbsent = true;
             return info;
         },
         128,
         true,
         {{4, true, 2.5, false, 0, false}}},
        {"Step",
         [] { return palvex::test::FilledStep(); },
         21,
         false,
         {{1, true, 0.005, true, 0.005, true},
          {2, true, 1e-6, false, 0, false},
          {4, true, 25.4, true, 25.4, true},
          {8, true, 1.0, false, 0, false},
          {16, true, 0.005, true, 0.005, true},
          {32, true, 10000.0, false, 0, false}}},
        {"Top",
         [] { return palvex::test::FilledTop(); },
         4,
         true,
         {{1, true, 0.001, false, 0, false},
          {2, true, 0.001, false, 0, false},
          {4, true, 25.4, true, 25.4, true},
          {8, true, 1.0, false, 0, false},
          {16, true, 1e-5, false, 0, false},
          {32, true, 10000.0, false, 0, false}}},
        {"Xvl",
         [] { return palvex::test::FilledXvl(); },
         0,
         false,
         {{1, true, 0.001, false, 0, false},
          {2, true, 1e-5, false, 0, false},
          {4, true, 1.0, false, 0, false},
          {8, true, 1.0, false, 0, false},
          {16, true, 1e-5, false, 0, false},
          {32, false, 0, false, 0, false}}},
        {"Slw",
         [] { return palvex::test::FilledSlw(); },
         52,
         false,
         {{1, true, 1e-5, false, 0, false},
          {2, true, 1e-5, false, 0, false},
          {4, true, 1.0, true, 1.0, true},
          {8, true, 1.0, false, 0, false},
          {16, true, 1e-7, true, 1e-7, true},
          {32, true, 10000.0, true, 10000.0, true}}},
        {"Ug",
         [] { return palvex::test::FilledUg(); },
         4,
         true,
         {{1, true, 0.001, false, 0, false},
          {2, true, 0.001, false, 0, false},
          {4, true, 25.4, true, 25.4, true},
          {8, true, 1.0, false, 0, false},
          {16, true, 1e-5, false, 0, false},
          {32, true, 10000.0, false, 0, false}}},
    };
}

class ValueCodes : public ::testing::TestWithParam<ValueRow> {};

TEST_P(ValueCodes, AnswerEachCodeAsTheirFormatSays) {
    const ValueRow& row = GetParam();
    const std::unique_ptr<RkProductInformation> information = row.make();
    EXPECT_EQ(information->GetValueFlags(), row.flags);
    for (const CodeAnswer& answer : row.doubles) {
        SCOPED_TRACE(answer.code);
        double value = -1.0;
        ASSERT_EQ(information->GetDefaultValue(answer.code, value), answer.hasDefault);
        if (answer.hasDefault) {
            EXPECT_DOUBLE_EQ(value, answer.defaultValue);
        }
        value = -1.0;
        ASSERT_EQ(information->GetValue(answer.code, value), answer.stored);
        if (answer.stored) {
            EXPECT_DOUBLE_EQ(value, answer.storedValue);
        }
        EXPECT_EQ(information->HasValue(answer.code), answer.has);
    }
    std::uint16_t flag = 0;
    EXPECT_FALSE(information->GetValue(64, flag));
    EXPECT_FALSE(information->GetDefaultValue(64, flag));
    EXPECT_EQ(information->FlagValue(), RkProductInformation::DefaultFlagValue());
    RkString name;
    EXPECT_EQ(information->GetValue(128, name), row.answersFileName);
}

TEST_P(ValueCodes, CloneKeepsTheClassAndEveryAnswer) {
    const std::unique_ptr<RkProductInformation> information = GetParam().make();
    const std::unique_ptr<RkProductInformation> clone(information->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(typeid(*clone), typeid(*information));
    EXPECT_TRUE(clone->IsCompatibleWith(information.get(), nullptr));
    for (std::uint16_t code : kCodes) {
        double a = -1.0;
        double b = -1.0;
        EXPECT_EQ(clone->GetDefaultValue(code, a), information->GetDefaultValue(code, b));
        EXPECT_EQ(a, b) << code;
        EXPECT_EQ(clone->HasValue(code), information->HasValue(code)) << code;
    }
    EXPECT_EQ(*clone->GetFileName(), *information->GetFileName());
    EXPECT_EQ(clone->FileTime(), information->FileTime());
}

INSTANTIATE_TEST_SUITE_P(EveryClass, ValueCodes, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return info.param.name; });

TEST(ProductInformationValues, FileNameAnsweredOnlyWhenNotEmpty) {
    RkProductInformationCatvek cat;
    RkString name;
    EXPECT_FALSE(cat.GetValue(128, name));
    cat.SetFileName(RkString(u"a.CATPart"));
    ASSERT_TRUE(cat.GetValue(128, name));
    EXPECT_EQ(name, RkString(u"a.CATPart"));
    EXPECT_FALSE(cat.IsFileModified());
}

TEST(ProductInformationValues, CatSecondMeasureIsEffectiveButNotStored) {
    RkProductInformationCatvek cat;
    cat.Measures[1] = 3e-6;
    EXPECT_DOUBLE_EQ(cat.DoubleValue2(), 3e-6);
    double value = 0;
    EXPECT_FALSE(cat.GetValue(2, value));
    EXPECT_FALSE(cat.HasValue(2));
}

TEST(ProductInformationValues, CatTakesNamesFileAndMeasuresFromAGeneric) {
    RkProductInformationGeneric generic(0.1, 0.2, 25.4, 8.0, 0.016, 320.0, 9);
    generic.Strings().Append(RkString(u"attribute"));
    generic.SetFileName(RkString(u"/no/such/dir/part.CATPart"));
    RkProductInformationCatvek cat;
    cat.CopyFromGeneric(generic);
    EXPECT_EQ(cat.Strings().size, 1u);
    EXPECT_EQ(*cat.GetFileName(), RkString(u"/no/such/dir/part.CATPart"));
    const double expected[] = {0.1, 0.2, 25.4, 8.0, 0.016, 320.0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(cat.Measures[i], expected[i]);
    }
    EXPECT_DOUBLE_EQ(cat.Unit(), 25.4);
}

TEST(ProductInformationValues, EffectiveValuesFallBackToTheBaseDefaults) {
    RkProductInformationCv5vek cv5;
    EXPECT_DOUBLE_EQ(cv5.Unit(), 1.0);
    cv5.UnitKnown = true;
    cv5.UnitValue = 1.0;
    EXPECT_DOUBLE_EQ(cv5.DoubleValue1(), 0.1);
    const RkProductInformationIdeasvek ideas;
    EXPECT_DOUBLE_EQ(ideas.Unit(), 1000.0);
    EXPECT_DOUBLE_EQ(ideas.DoubleValue16(), 1e-7);
    RkProductInformationInvvek inv;
    EXPECT_DOUBLE_EQ(inv.Unit(), 10.0);
    const RkProductInformation3dxmlvek r3dxml;
    EXPECT_DOUBLE_EQ(r3dxml.Unit(), 1.0);
    EXPECT_DOUBLE_EQ(r3dxml.DoubleValue16(), 1e-5);
    EXPECT_FALSE(r3dxml.HasValue(4));
}

TEST(ProductInformationValues, ACgrFromACatKeepsTheFileButNoMeasure) {
    const auto cat = palvex::test::FilledCat();
    const RkProductInformationCgrvek cgr(*cat);
    EXPECT_EQ(*cgr.GetFileName(), *cat->GetFileName());
    EXPECT_EQ(cgr.FileTime(), cat->FileTime());
    EXPECT_EQ(cgr.FileSize(), cat->FileSize());
    EXPECT_DOUBLE_EQ(cgr.Unit(), RkProductInformation::DefaultUnit());
    EXPECT_DOUBLE_EQ(cgr.DoubleValue1(), RkProductInformation::DefaultDoubleValue1());
}

TEST(ProductInformationValues, AnIdeasCloneStartsWithoutTheSecondObjectsOrTheGeneric) {
    const auto ideas = palvex::test::FilledIdeas();
    ideas->Additional.FirstObjects.Append(RkgCountedPtr<RkgCountedObject>(new RkProductInformationGeneric()));
    ideas->Additional.SecondObjects.Append(RkgCountedPtr<RkgCountedObject>(new RkProductInformationGeneric()));
    ideas->Generic.SetModellerType(7);
    const std::unique_ptr<RkProductInformation> clone(ideas->Clone());
    const auto& copy = dynamic_cast<const RkProductInformationIdeasvek&>(*clone);
    EXPECT_EQ(copy.Additional.Numbers.size, 1u);
    EXPECT_EQ(copy.Additional.FirstObjects.size, 1u);
    EXPECT_EQ(copy.Additional.SecondObjects.size, 0u);
    EXPECT_EQ(copy.Generic.ModellerType(), 0u);
    EXPECT_EQ(clone->OldReaderSpecificAdditionalInfo(), &copy.Additional);
}

TEST(ProductInformationValues, FixedTablesAndDefaultsAsTheFormatsSay) {
    const RkProductInformationProevek pro;
    EXPECT_DOUBLE_EQ(pro.DoubleValue16(), 0.00001);
    EXPECT_TRUE(pro.HasValue(128));
    EXPECT_DOUBLE_EQ(RkProductInformationXvlvek().DoubleValue32(), 10000.0);
    const RkProductInformationUgvek ug;
    EXPECT_DOUBLE_EQ(ug.DoubleValue1(), 0.001);
    EXPECT_DOUBLE_EQ(ug.DoubleValue16(), 0.00001);
    EXPECT_DOUBLE_EQ(RkProductInformationSdvek().Unit(), 1.0);
    EXPECT_DOUBLE_EQ(RkProductInformationSevek().Unit(), 1000.0);
    EXPECT_DOUBLE_EQ(RkProductInformationPdfvek().Unit(), 1.0);
    const auto top = palvex::test::FilledTop();
    const std::unique_ptr<RkProductInformation> clone(top->Clone());
    EXPECT_DOUBLE_EQ(clone->Unit(), 25.4);
}

TEST(ProductInformationValues, AU3dFromAGenericOffersTheUnitOnlyWhenTheGenericHeldOne) {
    RkProductInformationGeneric generic(0.1, 0.2, 25.4, 8.0, 0.016, 320.0, 9);
    generic.SetFileName(RkString(u"part.u3d"));
    generic.SetValueFlag(4, true);
    const RkProductInformationU3dvek withUnit(generic);
    EXPECT_EQ(withUnit.GetValueFlags(), 132);
    EXPECT_DOUBLE_EQ(withUnit.Unit(), 1.0);
    EXPECT_EQ(*withUnit.GetFileName(), RkString(u"part.u3d"));
    generic.SetValueFlag(4, false);
    const RkProductInformationU3dvek withoutUnit(generic);
    EXPECT_EQ(withoutUnit.GetValueFlags(), 128);
    EXPECT_FALSE(withoutUnit.HasValue(4));
}

TEST(ProductInformationValues, ProDerivesBaseNameAndKindFromTheFileName) {
    struct Row {
        const char16_t* file;
        const char* base;
        std::uint32_t kind;
    };
    // The kind starts at 9 so that an unchanged kind shows.
    const Row rows[] = {{u"/m/bracket.prt.5", "bracket", 2}, {u"/m/top.asm", "top", 1},
                        {u"top.ASM.2", "top", 9},         {u"readme.txt", "readme", 9},
                        {u"nodot", "nodot", 9},            {u"", "", 9}};
    for (const Row& row : rows) {
        RkProductInformationProevek pro;
        pro.FileKind = 9;
        pro.SetFileName(RkString(row.file));
        pro.DeriveNameAndKind();
        EXPECT_EQ(palvex::test::Utf8(pro.BaseName), row.base);
        EXPECT_EQ(pro.FileKind, row.kind);
    }
    // A name far past any path buffer is taken whole.
    std::u16string longName(5000, u'x');
    longName += u".prt.12";
    RkProductInformationProevek pro;
    pro.SetFileName(RkString(longName.c_str()));
    pro.DeriveNameAndKind();
    EXPECT_EQ(pro.BaseName.GetLength(), 5000);
    EXPECT_EQ(pro.FileKind, 2u);
}

}  // namespace
