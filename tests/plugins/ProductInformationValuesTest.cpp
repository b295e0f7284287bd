/*
 * Checks the format-specific product information classes against hand-written tables of expected
 * answers. Three parameterised suites carry the bulk: one asks filled objects for their values and
 * clones them, one copies an old record into fresh objects, one copies filled objects into an old
 * record. A row holds a factory rather than an object, so a test builds its own instance. The
 * single tests pin down defaults, conversions between classes, file name parsing and entry
 * storage. A changed measure in the filled fixtures must be matched in the first table.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/options/RkOldProductInformation.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/options/RkReadPdfParameters.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkProductInformationRecords.h"
#include "support/FilledProductInformations.h"
#include "support/RkStringText.h"
#include "support/DynamicType.h"

namespace {

using Make = std::function<std::unique_ptr<RkProductInformation>()>;

// Single-bit codes, so that GetValueFlags can report several at once as a sum. 64 and 128 are
// asked for as doubles too, where only the agreement of clone and source counts.
constexpr std::uint16_t kCodes[] = {1, 2, 4, 8, 16, 32, 64, 128};

// What an information answers for one code; absent answers are marked by
// the flags.
struct CodeAnswer {
    std::uint16_t code;
    // Expected result of GetDefaultValue; when it is false, defaultValue is a filler that is not
    // compared.
    bool hasDefault;
    double defaultValue;
    // Expected result of GetValue, which may refuse a code that has a default: code 2 of Cat has
    // the default 2e-6 but nothing stored.
    bool stored;
    double storedValue;
    // Expected result of HasValue. It is checked apart from the flags because the two can differ:
    // R3dxml reports flags 4, yet this is false for its code 4.
    bool has;
};

// One object under test with the answers it must give. The name becomes part of the test name, so
// it must be unique in the table and made of letters and digits.
struct ValueRow {
    std::string name;
    Make make;
    // Sum of the codes offered, as GetValueFlags returns it. Cat gives 189 = 1 + 4 + 8 + 16 + 32 +
    // 128, so code 2 is left out although it has a default.
    std::uint16_t flags;
    // With the file name the fixture sets.
    bool answersFileName;
    // Codes 1 to 32 in order; 64 is never answered, 128 by the file name.
    std::vector<CodeAnswer> doubles;
};

// A row may list only some of the codes, as Cgr does with 1, 4 and 32; those left out are not
// asked. Xvl shows that defaults and flags are separate matters: its flags are 0, yet codes 1 to
// 16 have defaults.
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
             // Clearing UnitKnown withdraws more than the unit: the flags fall from 52 to 0, and
             // codes 1, 4 and 32 lose even their defaults.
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
             // Here the stored unit goes but its default stays. The flags fall from 132 to 128,
             // since 4 is dropped, while GetDefaultValue still answers 2.5 for code 4.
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

// Holds no state of its own; it ties the tests below to ValueRow.
class ValueCodes : public ::testing::TestWithParam<ValueRow> {};

// Asks for the default, then for the stored value, then for HasValue, so that a class which mixes
// up these three answers fails at the code concerned.
TEST_P(ValueCodes, AnswerEachCodeAsTheirFormatSays) {
    const ValueRow& row = GetParam();
    const std::unique_ptr<RkProductInformation> information = row.make();
    EXPECT_EQ(information->GetValueFlags(), row.flags);
    for (const CodeAnswer& answer : row.doubles) {
        // Adds the code to failure messages, which would otherwise name only the row.
        SCOPED_TRACE(answer.code);
        // No row expects -1, so a call that returns true without writing a value fails the
        // comparison.
        double value = -1.0;
        // Fatal, because with the wrong presence the value that follows would mean nothing.
        ASSERT_EQ(information->GetDefaultValue(answer.code, value), answer.hasDefault);
        if (answer.hasDefault) {
            EXPECT_DOUBLE_EQ(value, answer.defaultValue);
        }
        // Reset before the second call: default and stored value are often equal, such as 25.4
        // twice for code 4 of Cat, and a left-over default would pass as the stored value.
        value = -1.0;
        ASSERT_EQ(information->GetValue(answer.code, value), answer.stored);
        if (answer.stored) {
            EXPECT_DOUBLE_EQ(value, answer.storedValue);
        }
        EXPECT_EQ(information->HasValue(answer.code), answer.has);
    }
    // The type of the variable picks the overload: std::uint16_t here, double above and RkString
    // below.
    std::uint16_t flag = 0;
    EXPECT_FALSE(information->GetValue(64, flag));
    EXPECT_FALSE(information->GetDefaultValue(64, flag));
    EXPECT_EQ(information->FlagValue(), RkProductInformation::DefaultFlagValue());
    RkString name;
    // Only the presence is checked; FileNameAnsweredOnlyWhenNotEmpty looks at the text.
    EXPECT_EQ(information->GetValue(128, name), row.answersFileName);
}

// Compares a clone with its source instead of the table, so codes that a row leaves out are
// covered as well.
TEST_P(ValueCodes, CloneKeepsTheClassAndEveryAnswer) {
    const std::unique_ptr<RkProductInformation> information = GetParam().make();
    // Clone returns a plain pointer, which the unique_ptr takes over.
    const std::unique_ptr<RkProductInformation> clone(information->Clone());
    ASSERT_NE(clone, nullptr);
    // A clone of the wrong class could still give equal answers; the dynamic type catches that.
    EXPECT_EQ(palvex::test::DynamicType(*clone), palvex::test::DynamicType(*information));
    EXPECT_TRUE(clone->IsCompatibleWith(information.get(), nullptr));
    for (std::uint16_t code : kCodes) {
        // Both start at -1, so they also compare equal when neither object writes a value.
        double a = -1.0;
        double b = -1.0;
        EXPECT_EQ(clone->GetDefaultValue(code, a), information->GetDefaultValue(code, b));
        // Exact equality fits here, since a copied double must be the same and not merely close.
        EXPECT_EQ(a, b) << code;
        EXPECT_EQ(clone->HasValue(code), information->HasValue(code)) << code;
    }
    // The texts are compared, not the pointers, so the clone may hold a string of its own.
    EXPECT_EQ(*clone->GetFileName(), *information->GetFileName());
    EXPECT_EQ(clone->FileTime(), information->FileTime());
}

// Rows() runs while the tests are registered; the factories run later, inside the tests. The last
// argument turns the row name into the suffix, as in
// EveryClass/ValueCodes.CloneKeepsTheClassAndEveryAnswer/Cat.
INSTANTIATE_TEST_SUITE_P(EveryClass, ValueCodes, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return info.param.name; });

// An empty name counts as no answer for code 128, so a fresh object refuses and the same object
// answers once a name is set.
TEST(ProductInformationValues, FileNameAnsweredOnlyWhenNotEmpty) {
    RkProductInformationCatvek cat;
    RkString name;
    EXPECT_FALSE(cat.GetValue(128, name));
    cat.SetFileName(RkString(u"a.CATPart"));
    ASSERT_TRUE(cat.GetValue(128, name));
    EXPECT_EQ(name, RkString(u"a.CATPart"));
    EXPECT_FALSE(cat.IsFileModified());
}

// Measures[i] belongs to code 2 to the power i, so index 1 is code 2. For that code the effective
// accessor returns the measure while GetValue and HasValue refuse it, which is also what the Cat
// row expects.
TEST(ProductInformationValues, CatSecondMeasureIsEffectiveButNotStored) {
    RkProductInformationCatvek cat;
    cat.Measures[1] = 3e-6;
    EXPECT_DOUBLE_EQ(cat.DoubleValue2(), 3e-6);
    double value = 0;
    EXPECT_FALSE(cat.GetValue(2, value));
    EXPECT_FALSE(cat.HasValue(2));
}

TEST(ProductInformationValues, CatTakesNamesFileAndMeasuresFromAGeneric) {
    // Six different measures, so that one landing in the wrong slot cannot go unnoticed.
    RkProductInformationGeneric generic(0.1, 0.2, 25.4, 8.0, 0.016, 320.0, 9);
    generic.Strings().Append(RkString(u"attribute"));
    // The name comes over as plain text; no file needs to stand behind it.
    generic.SetFileName(RkString(u"/no/such/dir/part.CATPart"));
    RkProductInformationCatvek cat;
    cat.CopyFromGeneric(generic);
    EXPECT_EQ(cat.Strings().size, 1u);
    EXPECT_EQ(*cat.GetFileName(), RkString(u"/no/such/dir/part.CATPart"));
    const double expected[] = {0.1, 0.2, 25.4, 8.0, 0.016, 320.0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(cat.Measures[i], expected[i]);
    }
    // Unit reads the third measure, index 2, which is code 4.
    EXPECT_DOUBLE_EQ(cat.Unit(), 25.4);
    // Pdf takes the names and the file name only.
    RkProductInformationPdfvek pdf;
    pdf.CopyFromGeneric(generic);
    ASSERT_EQ(pdf.Strings().size, 1u);
    EXPECT_EQ(pdf.Strings()[0], RkString(u"attribute"));
    EXPECT_EQ(*pdf.GetFileName(), RkString(u"/no/such/dir/part.CATPart"));
    // The unit stays at 1.0 in spite of the 25.4 in the generic.
    EXPECT_DOUBLE_EQ(pdf.Unit(), 1.0);
}

// An old record with every value away from its default.
void FillRecord(RkOldProductInformation& record) {
    record.Strings().Append(RkString(u"record name"));
    // The ending .prt.5 matters to the Pro row, which expects the base name bracket and kind 2
    // from it.
    record.SetFileName(RkString(u"/m/bracket.prt.5"));
    // No two measures are equal, so a row can tell which one a class took; Step, for one, puts the
    // 0.016 of slot 16 into its Value1.
    record.SetValue1(0.1);
    record.SetValue2(0.2);
    record.SetUnit(25.4);
    record.SetValue8(8.0);
    record.SetValue16(0.016);
    record.SetValue32(320.0);
    // Gives the test something to find if a class took the standard over.
    record.SetTolerancingStandard(RkString(u"ANSI"));
}

// A class to fill from the old record and what must come of it. Unlike in ValueRow, make returns a
// default-constructed object, so a value found afterwards was either brought by the copy or is a
// default.
struct FromRecordRow {
    std::string name;
    Make make;
    // What the class takes beyond the names and the file name.
    std::function<void(const RkProductInformation&)> expectOwn;
    // Rows that end early get true; only Pdf overrides it.
    bool takesNamesAndFile = true;
};

// Adapts a check on the concrete class T to the base type the rows store. The cast is by
// reference, so an object of another class throws std::bad_cast and fails the test. T has to be
// written out, since a lambda gives the compiler no std::function to deduce it from.
template <class T>
std::function<void(const RkProductInformation&)> Own(std::function<void(const T&)> expect) {
    // Captured by copy, because the returned function outlives this call.
    return [expect](const RkProductInformation& information) { expect(dynamic_cast<const T&>(information)); };
}

// Pairs default-constructed objects with checks on their own fields. Ug, for instance, takes the
// record's unit 25.4, while U3d stays at 1.0.
std::vector<FromRecordRow> FromRecordRows() {
    using namespace palvex::test;
    // For classes without a check beyond the names and the file name.
    const auto nothing = [](const RkProductInformation&) {};
    return {
        {"Cat", [] { return std::make_unique<RkProductInformationCatvek>(); },
         Own<RkProductInformationCatvek>([](const RkProductInformationCatvek& cat) {
             // The literals are those of FillRecord, so the exact array comparison holds; the
             // order is that of the codes 1 to 32.
             EXPECT_EQ(cat.Measures, (std::array<double, 6>{0.1, 0.2, 25.4, 8.0, 0.016, 320.0}));
         })},
        {"Cv5", [] { return std::make_unique<RkProductInformationCv5vek>(); },
         Own<RkProductInformationCv5vek>([](const RkProductInformationCv5vek& cv5) {
             // The unit is copied but stays marked as unknown, and in that state the
             // Cv5UnitUnknown row gets no answer for code 4.
             EXPECT_DOUBLE_EQ(cv5.UnitValue, 25.4);
             EXPECT_FALSE(cv5.UnitKnown);
         })},
        {"Ideas", [] { return std::make_unique<RkProductInformationIdeasvek>(); }, nothing},
        {"Inv", [] { return std::make_unique<RkProductInformationInvvek>(); }, nothing},
        {"R3dxml", [] { return std::make_unique<RkProductInformation3dxmlvek>(); }, nothing},
        {"Cgr", [] { return std::make_unique<RkProductInformationCgrvek>(); }, nothing},
        {"Pdf", [] { return std::make_unique<RkProductInformationPdfvek>(); }, nothing, false},
        {"Pro", [] { return std::make_unique<RkProductInformationProevek>(); },
         Own<RkProductInformationProevek>([](const RkProductInformationProevek& pro) {
             EXPECT_DOUBLE_EQ(pro.Value1, 0.1);
             EXPECT_DOUBLE_EQ(pro.UnitValue, 25.4);
             // Directory and .prt.5 are gone: the copy derives name and kind itself, without a
             // call to DeriveNameAndKind in the test.
             EXPECT_EQ(Utf8(pro.BaseName), "bracket");
             EXPECT_EQ(pro.FileKind, 2u);
         })},
        {"Sd", [] { return std::make_unique<RkProductInformationSdvek>(); }, nothing},
        {"Se", [] { return std::make_unique<RkProductInformationSevek>(); }, nothing},
        {"U3d", [] { return std::make_unique<RkProductInformationU3dvek>(); },
         Own<RkProductInformationU3dvek>(
             [](const RkProductInformationU3dvek& u3d) { EXPECT_DOUBLE_EQ(u3d.UnitValue, 1.0); })},
        {"Step", [] { return std::make_unique<RkProductInformationStepvek>(); },
         Own<RkProductInformationStepvek>([](const RkProductInformationStepvek& step) {
             EXPECT_DOUBLE_EQ(step.UnitValue, 25.4);
             // Taken from the record's slot 16, not from its Value1, which is 0.1.
             EXPECT_DOUBLE_EQ(step.Value1, 0.016);
         })},
        {"Top", [] { return std::make_unique<RkProductInformationTopvek>(); },
         Own<RkProductInformationTopvek>(
             [](const RkProductInformationTopvek& top) { EXPECT_DOUBLE_EQ(top.UnitValue, 25.4); })},
        {"Xvl", [] { return std::make_unique<RkProductInformationXvlvek>(); }, nothing},
        {"Ug", [] { return std::make_unique<RkProductInformationUgvek>(); },
         Own<RkProductInformationUgvek>(
             [](const RkProductInformationUgvek& ug) { EXPECT_DOUBLE_EQ(ug.UnitValue, 25.4); })},
        {"Slw", [] { return std::make_unique<RkProductInformationSlwvek>(); }, nothing},
    };
}

// Again only a link between the test and its row type.
class FromOldRecord : public ::testing::TestWithParam<FromRecordRow> {};

// Checks the part common to the classes here and leaves the fields of the concrete class to the
// row.
TEST_P(FromOldRecord, TakesTheNamesTheFileAndTheFormatsOwnValues) {
    RkOldProductInformation record;
    FillRecord(record);
    const std::unique_ptr<RkProductInformation> information = GetParam().make();
    // The result is 0 for Pdf too, which takes neither names nor file, so 0 does not mean that
    // something was copied.
    EXPECT_EQ(information->CopyFromRecord(record), 0u);
    if (GetParam().takesNamesAndFile) {
        // Fatal, since the next line reads element 0.
        ASSERT_EQ(information->Strings().size, 1u);
        EXPECT_EQ(information->Strings()[0], RkString(u"record name"));
        EXPECT_EQ(*information->GetFileName(), RkString(u"/m/bracket.prt.5"));
    } else {
        // The Pdf case: a record leaves it empty, whereas CopyFromGeneric gives it names and file
        // name.
        EXPECT_EQ(information->Strings().size, 0u);
        EXPECT_TRUE(information->GetFileName()->IsEmpty());
    }
    // The standard is the base part's own, never the record's.
    EXPECT_TRUE(information->TolerancingStandard().IsEmpty());
    GetParam().expectOwn(*information);
}

INSTANTIATE_TEST_SUITE_P(EveryClass, FromOldRecord, ::testing::ValuesIn(FromRecordRows()),
                         [](const auto& info) { return info.param.name; });

// An object to write into an old record. It must hold at least one string, because the test reads
// element 0 of both lists.
struct ToRecordRow {
    std::string name;
    Make make;
    // The reduced form leaves the record's texts and short value alone.
    bool reduced;
};

class ToOldRecord : public ::testing::TestWithParam<ToRecordRow> {};

TEST_P(ToOldRecord, GivesTheEffectiveMeasuresAndFlagsInTheFormatsForm) {
    const std::unique_ptr<RkProductInformation> information = GetParam().make();
    RkOldProductInformation record;
    // KEPT and 9 serve as markers: the reduced form must leave them in place, the full form must
    // replace them with the object's own standard and flag value.
    record.SetTolerancingStandard(RkString(u"KEPT"));
    record.SetShortValue(9);
    EXPECT_EQ(information->CopyToRecord(record), 0u);
    ASSERT_EQ(record.Strings().size, information->Strings().size);
    EXPECT_EQ(record.Strings()[0], information->Strings()[0]);
    EXPECT_EQ(record.GetFileName(), *information->GetFileName());
    const double measures[] = {record.Value1(), record.Value2(),  record.Unit(),
                               record.Value8(), record.Value16(), record.Value32()};
    // These accessors answer even where GetValue refuses, so the record receives six measures
    // whatever the class has stored.
    const double effective[] = {information->DoubleValue1(), information->DoubleValue2(),
                                information->Unit(),         information->DoubleValue8(),
                                information->DoubleValue16(), information->DoubleValue32()};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(measures[i], effective[i]) << i;
    }
    // The flags keep what the measures alone no longer show, namely which codes the object offers.
    EXPECT_EQ(record.ValueFlags(), information->GetValueFlags());
    if (GetParam().reduced) {
        EXPECT_EQ(record.TolerancingStandard(), RkString(u"KEPT"));
        EXPECT_EQ(record.ShortValue(), 9u);
    } else {
        EXPECT_EQ(record.TolerancingStandard(), information->TolerancingStandard());
        EXPECT_EQ(record.ShortValue(), information->FlagValue());
    }
}

// The reduced form is expected of Inv, R3dxml, Sd, Se, U3d and Top. U3d appears only with its unit
// absent.
INSTANTIATE_TEST_SUITE_P(
    EveryClass, ToOldRecord,
    ::testing::Values(ToRecordRow{"Cat", [] { return palvex::test::FilledCat(); }, false},
                      ToRecordRow{"Cv5", [] { return palvex::test::FilledCv5(); }, false},
                      ToRecordRow{"Ideas", [] { return palvex::test::FilledIdeas(); }, false},
                      ToRecordRow{"Inv", [] { return palvex::test::FilledInv(); }, true},
                      ToRecordRow{"R3dxml", [] { return palvex::test::Filled3dxml(); }, true},
                      ToRecordRow{"Cgr", [] { return palvex::test::FilledCgr(); }, false},
                      ToRecordRow{"Pdf", [] { return palvex::test::FilledPdf(); }, false},
                      ToRecordRow{"Pro", [] { return palvex::test::FilledPro(); }, false},
                      ToRecordRow{"Sd", [] { return palvex::test::FilledSd(); }, true},
                      ToRecordRow{"Se", [] { return palvex::test::FilledSe(); }, true},
                      ToRecordRow{"U3dUnitAbsent",
                                  [] {
                                      // With the unit absent the record's flags must come out as
                                      // 128 instead of 132.
                                      auto u3d = palvex::test::FilledU3d();
                                      u3d->UnitAbsent = true;
                                      return u3d;
                                  },
                                  true},
                      ToRecordRow{"Step", [] { return palvex::test::FilledStep(); }, false},
                      ToRecordRow{"Top", [] { return palvex::test::FilledTop(); }, true},
                      ToRecordRow{"Xvl", [] { return palvex::test::FilledXvl(); }, false},
                      ToRecordRow{"Ug", [] { return palvex::test::FilledUg(); }, false},
                      ToRecordRow{"Slw", [] { return palvex::test::FilledSlw(); }, false}),
    [](const auto& info) { return info.param.name; });

TEST(ProductInformationValues, EffectiveValuesFallBackToTheBaseDefaults) {
    RkProductInformationCv5vek cv5;
    EXPECT_DOUBLE_EQ(cv5.Unit(), 1.0);
    // With the unit known, the first measure is 0.1, the same default that the Cv5 row lists.
    cv5.UnitKnown = true;
    cv5.UnitValue = 1.0;
    EXPECT_DOUBLE_EQ(cv5.DoubleValue1(), 0.1);
    // Never filled, so 1000.0 and 1e-7 come from the class and not from the fixture.
    const RkProductInformationIdeasvek ideas;
    EXPECT_DOUBLE_EQ(ideas.Unit(), 1000.0);
    EXPECT_DOUBLE_EQ(ideas.DoubleValue16(), 1e-7);
    RkProductInformationInvvek inv;
    EXPECT_DOUBLE_EQ(inv.Unit(), 10.0);
    const RkProductInformation3dxmlvek r3dxml;
    EXPECT_DOUBLE_EQ(r3dxml.Unit(), 1.0);
    EXPECT_DOUBLE_EQ(r3dxml.DoubleValue16(), 1e-5);
    // The 1.0 that Unit() gives is a fallback and does not count as a held value.
    EXPECT_FALSE(r3dxml.HasValue(4));
}

// The file's name, time and size carry over, the measures do not: the Cat's 25.4 and 0.01 give way
// to the static defaults of the base class.
TEST(ProductInformationValues, ACgrFromACatKeepsTheFileButNoMeasure) {
    const auto cat = palvex::test::FilledCat();
    const RkProductInformationCgrvek cgr(*cat);
    EXPECT_EQ(*cgr.GetFileName(), *cat->GetFileName());
    EXPECT_EQ(cgr.FileTime(), cat->FileTime());
    EXPECT_EQ(cgr.FileSize(), cat->FileSize());
    EXPECT_DOUBLE_EQ(cgr.Unit(), RkProductInformation::DefaultUnit());
    EXPECT_DOUBLE_EQ(cgr.DoubleValue1(), RkProductInformation::DefaultDoubleValue1());
}

// Clone is not a full copy for this class: numbers and first objects come along, while second
// objects and the modeller type start anew.
TEST(ProductInformationValues, AnIdeasCloneStartsWithoutTheSecondObjectsOrTheGeneric) {
    const auto ideas = palvex::test::FilledIdeas();
    ideas->Additional.FirstObjects.Append(RkgCountedPtr<RkgCountedObject>(new RkProductInformationGeneric()));
    ideas->Additional.SecondObjects.Append(RkgCountedPtr<RkgCountedObject>(new RkProductInformationGeneric()));
    // Any value but 0 would serve, as the clone has to be back at 0.
    ideas->Generic.SetModellerType(7);
    const std::unique_ptr<RkProductInformation> clone(ideas->Clone());
    const auto& copy = dynamic_cast<const RkProductInformationIdeasvek&>(*clone);
    EXPECT_EQ(copy.Additional.Numbers.size, 1u);
    EXPECT_EQ(copy.Additional.FirstObjects.size, 1u);
    EXPECT_EQ(copy.Additional.SecondObjects.size, 0u);
    EXPECT_EQ(copy.Generic.ModellerType(), 0u);
    // The pointer must lead to the clone's own member. One copied from the source would refer to
    // the source's data and dangle once that is destroyed.
    EXPECT_EQ(clone->OldReaderSpecificAdditionalInfo(), &copy.Additional);
}

TEST(ProductInformationValues, FixedTablesAndDefaultsAsTheFormatsSay) {
    const RkProductInformationProevek pro;
    EXPECT_DOUBLE_EQ(pro.DoubleValue16(), 0.00001);
    // True although no file name was given, so for code 128 HasValue does not promise a name.
    EXPECT_TRUE(pro.HasValue(128));
    // The Xvl row has no default for code 32, yet the accessor answers 10000.
    EXPECT_DOUBLE_EQ(RkProductInformationXvlvek().DoubleValue32(), 10000.0);
    const RkProductInformationUgvek ug;
    EXPECT_DOUBLE_EQ(ug.DoubleValue1(), 0.001);
    EXPECT_DOUBLE_EQ(ug.DoubleValue16(), 0.00001);
    EXPECT_DOUBLE_EQ(RkProductInformationSdvek().Unit(), 1.0);
    EXPECT_DOUBLE_EQ(RkProductInformationSevek().Unit(), 1000.0);
    EXPECT_DOUBLE_EQ(RkProductInformationPdfvek().Unit(), 1.0);
    const auto top = palvex::test::FilledTop();
    // Top stores its unit, so a clone that fell back on a default would not answer 25.4.
    const std::unique_ptr<RkProductInformation> clone(top->Clone());
    EXPECT_DOUBLE_EQ(clone->Unit(), 25.4);
}

TEST(ProductInformationValues, AU3dFromAGenericOffersTheUnitOnlyWhenTheGenericHeldOne) {
    RkProductInformationGeneric generic(0.1, 0.2, 25.4, 8.0, 0.016, 320.0, 9);
    generic.SetFileName(RkString(u"part.u3d"));
    generic.SetValueFlag(4, true);
    const RkProductInformationU3dvek withUnit(generic);
    // 132 is 128 for the file name plus 4 for the unit.
    EXPECT_EQ(withUnit.GetValueFlags(), 132);
    // Not the generic's 25.4: what comes over is the fact that it held a unit, not the value.
    EXPECT_DOUBLE_EQ(withUnit.Unit(), 1.0);
    EXPECT_EQ(*withUnit.GetFileName(), RkString(u"part.u3d"));
    // A second object is built after this change, as the first one was constructed while the flag
    // was still set.
    generic.SetValueFlag(4, false);
    const RkProductInformationU3dvek withoutUnit(generic);
    EXPECT_EQ(withoutUnit.GetValueFlags(), 128);
    EXPECT_FALSE(withoutUnit.HasValue(4));
}

// In the rows .prt gives kind 2 and .asm kind 1. The upper-case .ASM still loses its ending but is
// not recognised as a kind, so top.ASM.2 leads to top and leaves the 9.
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
        // The name has to be in place before the derivation, which works on it.
        pro.SetFileName(RkString(row.file));
        pro.DeriveNameAndKind();
        EXPECT_EQ(palvex::test::Utf8(pro.BaseName), row.base);
        EXPECT_EQ(pro.FileKind, row.kind);
    }
    // A name far past any path buffer is taken whole.
    std::u16string longName(5000, u'x');
    // With this ending the name has 5007 characters; the expected length 5000 shows that .prt.12
    // is cut and nothing before it.
    longName += u".prt.12";
    RkProductInformationProevek pro;
    pro.SetFileName(RkString(longName.c_str()));
    pro.DeriveNameAndKind();
    EXPECT_EQ(pro.BaseName.GetLength(), 5000);
    EXPECT_EQ(pro.FileKind, 2u);
}

// The fields the reader plug-ins would fill start at settled values, so an
// information made by the PRC reader's factory never answers garbage.
TEST(ProductInformationValues, FieldsLeftToThePlugInsStartSettled) {
    // Nothing is set on it, so the six accessors must give the defaults of the base class.
    const RkProductInformationCatvek cat;
    EXPECT_DOUBLE_EQ(cat.DoubleValue1(), RkProductInformation::DefaultDoubleValue1());
    EXPECT_DOUBLE_EQ(cat.DoubleValue2(), RkProductInformation::DefaultDoubleValue2());
    EXPECT_DOUBLE_EQ(cat.Unit(), RkProductInformation::DefaultUnit());
    EXPECT_DOUBLE_EQ(cat.DoubleValue8(), RkProductInformation::DefaultDoubleValue8());
    EXPECT_DOUBLE_EQ(cat.DoubleValue16(), RkProductInformation::DefaultDoubleValue16());
    EXPECT_DOUBLE_EQ(cat.DoubleValue32(), RkProductInformation::DefaultDoubleValue32());
    // Type 30 yields an Inv and type 5 below a Ug. The factory returns a plain pointer, which the
    // unique_ptr takes over.
    const std::unique_ptr<RkProductInformation> made(CreateProductInformationForType(30));
    // Cast by reference, so a wrong class throws instead of giving a null pointer.
    const auto& inv = dynamic_cast<const RkProductInformationInvvek&>(*made);
    EXPECT_FALSE(inv.Flag);
    EXPECT_EQ(inv.Identifier, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(inv.LastNumber, 0u);
    const std::unique_ptr<RkProductInformation> ug(CreateProductInformationForType(5));
    // A filled Ug answers 25.4, so 1.0 is the start value.
    EXPECT_DOUBLE_EQ(ug->Unit(), 1.0);
    EXPECT_EQ(dynamic_cast<const RkProductInformationUgvek&>(*ug).Number, 0);
    const RkReadPdfParameters pdf;
    EXPECT_FALSE(pdf.ThirdFlag);
    EXPECT_EQ(pdf.DisplaySetting, 0u);
}

// Follows one array through construction, growth, copy and clearing, checking size and capacity
// separately.
TEST(ProductInformationValues, SlwEntryStorageHasExactlyTheCapacityAskedFor) {
    RkSlwEntry source[3];
    // Values are 1, 2, 3 and names a, b, b; the third entry lies beyond the two that the array is
    // told to take.
    for (std::uint32_t i = 0; i < 3; ++i) {
        source[i].Value = i + 1;
        source[i].Name = RkString(i == 0 ? u"a" : u"b");
    }
    RkSlwEntryArray entries(2, source);
    EXPECT_EQ(entries.Size(), 2u);
    EXPECT_EQ(entries.Capacity(), 2u);
    EXPECT_TRUE(entries[1] == source[1]);
    // Asking for less than the capacity changes nothing; GrowTo does not shrink.
    entries.GrowTo(1);
    EXPECT_EQ(entries.Capacity(), 2u);
    // Grows to 7 exactly, without rounding up, and keeps the two entries.
    entries.GrowTo(7);
    EXPECT_EQ(entries.Size(), 2u);
    EXPECT_EQ(entries.Capacity(), 7u);
    EXPECT_TRUE(entries[0] == source[0]);
    EXPECT_TRUE(entries[1] == source[1]);
    // A copy keeps size and capacity; the second value is not compared.
    entries[0].SetSecondValue(4);
    const RkSlwEntryArray copy(entries);
    EXPECT_EQ(copy.Size(), 2u);
    EXPECT_EQ(copy.Capacity(), 7u);
    EXPECT_TRUE(copy[0] == source[0]);
    // Checked by itself, since the equality above would not notice a lost second value.
    EXPECT_EQ(copy[0].SecondValue, 4);
    // Clear gives up the storage too, not only the entries.
    entries.Clear();
    EXPECT_EQ(entries.Size(), 0u);
    EXPECT_EQ(entries.Capacity(), 0u);
    EXPECT_EQ(RkSlwEntryArray(0).Capacity(), 0u);
}

}  // namespace
