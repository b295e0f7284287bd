/*
 * Writes product information to a bit stream and reads it back, at the current version and at
 * older ones, and checks which fields and status bits travel. A stream holds the owner's generic
 * flag and modeller type, then the base content, then the fields of the class. WriteInformation
 * and InformationReadBack cover that whole path, RawBits builds streams by hand, and
 * OwnContentStream starts at a class's own Deserialize. The version is handed to writer and reader
 * separately, so the two have to agree. The last test compares value accessors and uses no stream.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

#include "model/options/RkProductInformationGeneric.h"
#include "model/options/RkProductInformationPdfvek.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "support/CountingAllocator.h"
#include "support/FilledProductInformations.h"
#include "support/ProductInformationStream.h"
#include "support/SerializedBits.h"
#include "support/DynamicType.h"

namespace {

using palvex::test::InformationReadBack;
using palvex::test::WriteInformation;

// The layouts written by hand with WriteCurrentHead hold for this version. A new version that
// changes the base content needs a new head as well.
constexpr std::uint32_t kCurrentVersion = 8227;

// The base content every class carries at the version of the read.
void ExpectSameBase(const RkProductInformation& read, const RkProductInformation& written, std::uint32_t version) {
    EXPECT_EQ(read.TolerancingStandard(), written.TolerancingStandard());
    // Below 7085 the strings and the name, time and size of the file travel with the object. From
    // 7085 the reader ends up with no strings and an empty file name, even if the written object
    // had them.
    if (version < 7085) {
        // The loop indexes both arrays by one size, so a difference has to stop here. ASSERT
        // leaves this helper only; the calling test goes on.
        ASSERT_EQ(read.Strings().size, written.Strings().size);
        for (std::uint32_t i = 0; i < read.Strings().size; ++i) {
            EXPECT_EQ(read.Strings()[i], written.Strings()[i]);
        }
        EXPECT_EQ(*read.GetFileName(), *written.GetFileName());
        EXPECT_EQ(read.FileTime(), written.FileTime());
        EXPECT_EQ(read.FileSize(), written.FileSize());
    } else {
        EXPECT_EQ(read.Strings().size, 0u);
        EXPECT_TRUE(read.GetFileName()->IsEmpty());
    }
}

// The returned reference points into the object owned by the argument, so the read-back object has
// to outlive it.
template <class T>
const T& As(const RkgOwnedPtr<RkProductInformation>& information) {
    const T* const typed = dynamic_cast<const T*>(information.Get());
    EXPECT_NE(typed, nullptr);
    return *typed;
}

void ExpectSameCat(const RkProductInformationCatvek& read, const RkProductInformationCatvek& written) {
    EXPECT_EQ(read.FirstNumber, written.FirstNumber);
    EXPECT_EQ(read.SecondNumber, written.SecondNumber);
    EXPECT_EQ(read.FirstKey, written.FirstKey);
    EXPECT_EQ(read.SecondKey, written.SecondKey);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(read.SourceStrings[i], written.SourceStrings[i]);
        // EXPECT_DOUBLE_EQ accepts a difference of up to four units in the last place, so the
        // measures need not match bit for bit.
        EXPECT_DOUBLE_EQ(read.Measures[i], written.Measures[i]);
    }
}

// Bits written straight into a stream of `version`.
std::vector<std::uint8_t> RawBits(const std::function<void(RkSerialization&)>& write,
                                  std::uint32_t version = kCurrentVersion) {
    // The context fixes the version that the fields are written for, and it has to live until the
    // callback has run.
    RkSerializationWriteContext context(version);
    return palvex::test::SerializedBits(context, write);
}

// A read of a count of 2^30 in a few bytes may ask for no more than this.
constexpr std::size_t kSmallBlock = std::size_t{1} << 20;

// What the owner and the base content write at the current version for a
// reader's information without names: generic flag, type, word 2, the
// standard, word 3.
void WriteCurrentHead(RkSerialization& out, std::int32_t type) {
    // The reader takes fields by position, so this order is binding. The flag is 0 because a class
    // chosen by the type follows, not a generic.
    out.WriteBool(0);
    out.WriteInteger(type);
    out.WriteInteger(0);
    out.WriteString(RkString(u"ISO"));
    // The fields of the class itself start directly after this word.
    out.WriteInteger(0);
}

void ExpectSameCv5(const RkProductInformationCv5vek& read, const RkProductInformationCv5vek& written) {
    EXPECT_EQ(read.FirstString, written.FirstString);
    EXPECT_EQ(read.VersionMajor, written.VersionMajor);
    EXPECT_EQ(read.VersionMinor, written.VersionMinor);
    EXPECT_EQ(read.FirstIdentifierBlock, written.FirstIdentifierBlock);
    EXPECT_EQ(read.FirstIdentifierNumber, written.FirstIdentifierNumber);
    EXPECT_EQ(read.ExtraNumber, written.ExtraNumber);
    EXPECT_EQ(read.SecondIdentifierBlock, written.SecondIdentifierBlock);
    EXPECT_EQ(read.SecondIdentifierNumber, written.SecondIdentifierNumber);
    EXPECT_EQ(read.FirstFlag, written.FirstFlag);
    EXPECT_EQ(read.UnitKnown, written.UnitKnown);
    EXPECT_DOUBLE_EQ(read.UnitValue, written.UnitValue);
    EXPECT_EQ(read.SecondString, written.SecondString);
    // ThirdString does not come back from the stream, so it is checked for being empty instead of
    // against the written object.
    EXPECT_TRUE(read.ThirdString.IsEmpty());
    EXPECT_EQ(read.LastFlag, written.LastFlag);
}

void ExpectSameIdeas(const RkProductInformationIdeasvek& read, const RkProductInformationIdeasvek& written) {
    EXPECT_EQ(read.Additional.Name, written.Additional.Name);
    EXPECT_EQ(read.Additional.FirstNumber, written.Additional.FirstNumber);
    EXPECT_EQ(read.Additional.SecondNumber, written.Additional.SecondNumber);
    EXPECT_EQ(read.Additional.ThirdNumber, written.Additional.ThirdNumber);
    // The list of numbers is likewise not restored: it is empty after a read whatever was written.
    EXPECT_EQ(read.Additional.Numbers.size, 0u);
    EXPECT_EQ(read.FirstValue, written.FirstValue);
    EXPECT_EQ(read.SecondValue, written.SecondValue);
    EXPECT_EQ(read.ThirdValue, written.ThirdValue);
}

void ExpectSameInv(const RkProductInformationInvvek& read, const RkProductInformationInvvek& written) {
    EXPECT_EQ(read.Flag, written.Flag);
    EXPECT_EQ(read.Number, written.Number);
    EXPECT_EQ(read.Identifier, written.Identifier);
    // The two lists are covered by this call, which compares them element by element in order.
    EXPECT_TRUE(read.IsCompatibleWith(&written, nullptr));
}

// Every class at the current version: each streamed field comes back.
struct RoundTripRow {
    // This becomes part of the test name, so it may hold only letters, digits and underscores and
    // must not occur twice.
    std::string name;
    // The row holds a function that makes the object, not the object: ValuesIn copies its rows,
    // and a unique_ptr cannot be copied.
    std::function<std::unique_ptr<RkProductInformation>()> make;
    std::function<void(const RkProductInformation&, const RkProductInformation&)> expectSame;
};

// Gives a comparison for one class the common signature that RoundTripRow needs. The read object
// is cast through a pointer, so a wrong class ends in a failed assertion before the comparison
// runs. The written one is cast by reference and would throw std::bad_cast, which would mean that
// the row pairs a class with the wrong function.
template <class T>
std::function<void(const RkProductInformation&, const RkProductInformation&)> Same(
    void (*expect)(const T&, const T&)) {
    return [expect](const RkProductInformation& read, const RkProductInformation& written) {
        const T* const typed = dynamic_cast<const T*>(&read);
        ASSERT_NE(typed, nullptr);
        expect(*typed, dynamic_cast<const T&>(written));
    };
}

void ExpectSameNumber3dxml(const RkProductInformation3dxmlvek& read, const RkProductInformation3dxmlvek& written) {
    EXPECT_EQ(read.Number, written.Number);
}

// No field is compared for a Cgr, nor for an Se below. The cast in Same still checks that the
// right class came back.
void ExpectCgr(const RkProductInformationCgrvek&, const RkProductInformationCgrvek&) {}

void ExpectSamePdf(const RkProductInformationPdfvek& read, const RkProductInformationPdfvek& written) {
    EXPECT_EQ(read.FirstNumber, written.FirstNumber);
    EXPECT_EQ(read.SecondNumber, written.SecondNumber);
    EXPECT_EQ(read.ThirdNumber, written.ThirdNumber);
    EXPECT_EQ(read.Text, written.Text);
}

void ExpectSamePro(const RkProductInformationProevek& read, const RkProductInformationProevek& written) {
    EXPECT_DOUBLE_EQ(read.Value1, written.Value1);
    EXPECT_DOUBLE_EQ(read.UnitValue, written.UnitValue);
    EXPECT_EQ(read.BaseName, written.BaseName);
    EXPECT_EQ(read.FileKind, written.FileKind);
}

void ExpectSameSd(const RkProductInformationSdvek& read, const RkProductInformationSdvek& written) {
    EXPECT_EQ(read.Numbers, written.Numbers);
}

void ExpectSe(const RkProductInformationSevek&, const RkProductInformationSevek&) {}

// The unit is not streamed.
void ExpectU3d(const RkProductInformationU3dvek& read, const RkProductInformationU3dvek&) {
    EXPECT_DOUBLE_EQ(read.UnitValue, 1.0);
    EXPECT_FALSE(read.UnitAbsent);
}

void ExpectSameStep(const RkProductInformationStepvek& read, const RkProductInformationStepvek& written) {
    EXPECT_DOUBLE_EQ(read.UnitValue, written.UnitValue);
    EXPECT_DOUBLE_EQ(read.Value1, written.Value1);
    EXPECT_EQ(read.Number, written.Number);
}

void ExpectSameTop(const RkProductInformationTopvek& read, const RkProductInformationTopvek& written) {
    EXPECT_DOUBLE_EQ(read.UnitValue, written.UnitValue);
}

// The name is not streamed: two read-back objects are the same.
void ExpectXvl(const RkProductInformationXvlvek& read, const RkProductInformationXvlvek&) {
    EXPECT_TRUE(read.Name.IsEmpty());
    const RkProductInformationXvlvek fresh;
    EXPECT_TRUE(read.IsCompatibleWith(&fresh, nullptr));
}

void ExpectSameSlw(const RkProductInformationSlwvek& read, const RkProductInformationSlwvek& written) {
    EXPECT_TRUE(read.Additional.IsEqual(written.Additional));
    // Number needs its own check because the sameness of two Slw objects does not take it into
    // account.
    EXPECT_EQ(read.Additional.Number, written.Additional.Number);
    ASSERT_EQ(read.Entries.Size(), written.Entries.Size());
    for (std::uint32_t i = 0; i < read.Entries.Size(); ++i) {
        EXPECT_TRUE(read.Entries[i] == written.Entries[i]);
        // The second value of an entry is not restored. The entry still counts as equal to the
        // written one in the line before.
        EXPECT_FALSE(read.Entries[i].HasSecondValue);
    }
}

void ExpectSameUg(const RkProductInformationUgvek& read, const RkProductInformationUgvek& written) {
    EXPECT_EQ(read.Name1, written.Name1);
    EXPECT_EQ(read.Name2, written.Name2);
    EXPECT_DOUBLE_EQ(read.UnitValue, written.UnitValue);
    // Number is not restored either and reads as 0. A read-back Ug therefore need not pass
    // IsCompatibleWith, where Number counts.
    EXPECT_EQ(read.Number, 0);
}

// One row for each of the sixteen reader classes. A class without a row here is not covered by
// EveryStreamedFieldComesBack.
std::vector<RoundTripRow> RoundTripRows() {
    return {
        {"Cat", [] { return palvex::test::FilledCat(); }, Same(&ExpectSameCat)},
        {"Cv5", [] { return palvex::test::FilledCv5(); }, Same(&ExpectSameCv5)},
        {"Ideas", [] { return palvex::test::FilledIdeas(); }, Same(&ExpectSameIdeas)},
        {"Inv", [] { return palvex::test::FilledInv(); }, Same(&ExpectSameInv)},
        {"R3dxml", [] { return palvex::test::Filled3dxml(); }, Same(&ExpectSameNumber3dxml)},
        {"Cgr", [] { return palvex::test::FilledCgr(); }, Same(&ExpectCgr)},
        {"Pdf", [] { return palvex::test::FilledPdf(); }, Same(&ExpectSamePdf)},
        {"Pro", [] { return palvex::test::FilledPro(); }, Same(&ExpectSamePro)},
        {"Sd", [] { return palvex::test::FilledSd(); }, Same(&ExpectSameSd)},
        {"Se", [] { return palvex::test::FilledSe(); }, Same(&ExpectSe)},
        {"U3d", [] { return palvex::test::FilledU3d(); }, Same(&ExpectU3d)},
        {"Step", [] { return palvex::test::FilledStep(); }, Same(&ExpectSameStep)},
        {"Top", [] { return palvex::test::FilledTop(); }, Same(&ExpectSameTop)},
        {"Xvl", [] { return palvex::test::FilledXvl(); }, Same(&ExpectXvl)},
        {"Ug", [] { return palvex::test::FilledUg(); }, Same(&ExpectSameUg)},
        {"Slw", [] { return palvex::test::FilledSlw(); }, Same(&ExpectSameSlw)},
    };
}

class RoundTrips : public ::testing::TestWithParam<RoundTripRow> {};

TEST_P(RoundTrips, EveryStreamedFieldComesBack) {
    const std::unique_ptr<RkProductInformation> written = GetParam().make();
    InformationReadBack back(WriteInformation(*written, kCurrentVersion), kCurrentVersion);
    // 1 means success. It is asserted because information can be null after a failed read, and the
    // lines below dereference it.
    ASSERT_EQ(back.result, 1u);
    EXPECT_EQ(back.InputStatus(), 0u);
    EXPECT_EQ(back.information->ModellerType(), written->ModellerType());
    ExpectSameBase(*back.information, *written, kCurrentVersion);
    // The base content was compared above for all classes alike; the row's own function now casts
    // to the class and compares the rest.
    GetParam().expectSame(*back.information, *written);
}

// The generator takes the name of the row, so a failure is reported as
// EveryClass/RoundTrips.EveryStreamedFieldComesBack/Cat and not under a bare index.
INSTANTIATE_TEST_SUITE_P(EveryClass, RoundTrips, ::testing::ValuesIn(RoundTripRows()),
                         [](const auto& info) { return info.param.name; });

TEST(ProductInformationStream, Cv5Before4281HasTheFirstGroupButNoExtraNumber) {
    const auto cv5 = palvex::test::FilledCv5();
    // At 4279 the first identifier block and number come back, while ExtraNumber reads as 0 and
    // LastFlag as false, whatever the filled object holds.
    InformationReadBack back(WriteInformation(*cv5, 4279), 4279);
    ASSERT_EQ(back.result, 1u);
    const auto& read = As<RkProductInformationCv5vek>(back.information);
    EXPECT_EQ(read.FirstIdentifierBlock, cv5->FirstIdentifierBlock);
    EXPECT_EQ(read.FirstIdentifierNumber, cv5->FirstIdentifierNumber);
    EXPECT_EQ(read.ExtraNumber, 0);
    EXPECT_FALSE(read.LastFlag);
}

TEST(ProductInformationStream, IdeasCarriesStatusBitsFourAndOneOnlyUpTo7042) {
    const auto ideas = palvex::test::FilledIdeas();
    struct Row {
        std::uint32_t version;
        std::uint32_t word1;
        std::uint32_t expected;
    };
    // Bits other than 4 and 1 never travel: the reader's record starts at 0.
    const Row rows[] = {{4253, 4 | 1 | 8, 4 | 1}, {6000, 4, 4}, {7042, 1, 1}, {7043, 4 | 1, 0}};
    // In the first row 4 | 1 | 8 = 13 is written and 5 comes back, since bit 8 has no place in the
    // stream. Bits 4 and 1 pass one at a time at 6000 and 7042, and at 7043 both are gone.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        ProductStatusRecord status;
        status.Word1 = row.word1;
        InformationReadBack back(WriteInformation(*ideas, row.version, status), row.version);
        ASSERT_EQ(back.result, 1u);
        EXPECT_EQ(back.status.Word1, row.expected);
        // The fields are the same in all four rows. Only the status bits depend on which side of
        // 7042 the version lies.
        ExpectSameIdeas(As<RkProductInformationIdeasvek>(back.information), *ideas);
    }
    // At 4200 the read still succeeds, but without these values: FirstValue reads as 0, ThirdValue
    // as -1 and the second additional number as 0xFFFFFFFF.
    InformationReadBack old(WriteInformation(*ideas, 4200), 4200);
    ASSERT_EQ(old.result, 1u);
    const auto& read = As<RkProductInformationIdeasvek>(old.information);
    EXPECT_EQ(read.FirstValue, 0);
    EXPECT_EQ(read.ThirdValue, -1);
    EXPECT_EQ(read.Additional.SecondNumber, 0xFFFFFFFFu);
}

TEST(ProductInformationStream, LegacyStatusBoolIsWrittenSoThatOldThirdVersionsReadBack) {
    const auto inv = palvex::test::FilledInv();
    struct Row {
        std::uint32_t third;
        std::uint32_t word1;
        std::uint32_t expected;
    };
    // Below 6300 the bool carries bit value 2; from 6300 it is written false
    // and dropped; from 7092 there is none.
    const Row rows[] = {{5000, 2, 2}, {5000, 0, 0}, {6500, 2, 0}, {7092, 2, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.third);
        ProductStatusRecord status;
        status.Word1 = row.word1;
        // The third version goes to the writer and to the reader. If they disagreed on whether the
        // bool is present, each field behind it would be read one bit off.
        InformationReadBack back(WriteInformation(*inv, kCurrentVersion, status, row.third), kCurrentVersion,
                                 row.third);
        ASSERT_EQ(back.result, 1u);
        EXPECT_EQ(back.status.Word1, row.expected);
        ExpectSameInv(As<RkProductInformationInvvek>(back.information), *inv);
    }
    // Every other class whose reader takes the bool writes it too: without
    // it the read runs short, or takes a padding bit for bit value 2.
    auto xvl = palvex::test::FilledXvl();
    // The read-back object has no name. If the written one kept its own, the comparison at the end
    // of the loop would fail, as Xvl names count there.
    xvl->Name = RkString();  // not streamed
    std::unique_ptr<RkProductInformation> others[] = {palvex::test::Filled3dxml(), palvex::test::FilledCgr(),
                                                      palvex::test::FilledStep(),  std::move(xvl),
                                                      palvex::test::FilledTop(),
                                                      std::make_unique<RkProductInformationGeneric>()};
    for (const auto& information : others) {
        // The same four rows run for each of the six objects, 24 round trips in all; the two
        // traces name the pair that failed.
        for (const Row& row : rows) {
            SCOPED_TRACE(information->ModellerType());
            SCOPED_TRACE(row.third);
            ProductStatusRecord status;
            status.Word1 = row.word1;
            InformationReadBack back(WriteInformation(*information, kCurrentVersion, status, row.third),
                                     kCurrentVersion, row.third);
            ASSERT_EQ(back.result, 1u);
            EXPECT_EQ(back.status.Word1, row.expected);
            // The content has to come back as well: a bool written but not read, or the reverse,
            // would shift the fields behind it.
            EXPECT_TRUE(back.information->IsCompatibleWith(information.get(), nullptr));
        }
    }
}

TEST(ProductInformationStream, R3dxmlAndSdBefore5026CannotBeReadBack) {
    const std::unique_ptr<RkProductInformation> written[] = {palvex::test::Filled3dxml(), palvex::test::FilledSd()};
    for (const auto& info : written) {
        // Writing at 4200 still gives a stream, but the reader has no content for these two
        // classes below 5026: the result is 0 and the input status 1.
        InformationReadBack back(WriteInformation(*info, 4200), 4200);
        EXPECT_EQ(back.result, 0u);
        EXPECT_EQ(back.InputStatus(), 1u);
        // The object of the class is made before its content fails, and
        // handed back with it.
        ASSERT_NE(back.information.Get(), nullptr);
        // The dynamic type is compared because ModellerType proves less: a generic object can be
        // given the same number.
        EXPECT_EQ(palvex::test::DynamicType(*back.information.Get()), palvex::test::DynamicType(*info));
    }
}

TEST(ProductInformationStream, ProBefore4253DerivesNameAndKindFromTheFileName) {
    const auto pro = palvex::test::FilledPro();
    // At 4200 the stream has no base name and no file kind, so the reader works them out from the
    // file name: "bracket" and 2. This relies on the base content, which brings the file name,
    // being read before the fields of the class.
    InformationReadBack old(WriteInformation(*pro, 4200), 4200);
    ASSERT_EQ(old.result, 1u);
    const auto& derived = As<RkProductInformationProevek>(old.information);
    EXPECT_DOUBLE_EQ(derived.Value1, pro->Value1);
    EXPECT_DOUBLE_EQ(derived.UnitValue, pro->UnitValue);
    EXPECT_EQ(derived.BaseName, RkString(u"bracket"));
    EXPECT_EQ(derived.FileKind, 2u);
    // From 4253 both fields are in the stream, and the object comes back as written without being
    // derived from the file name.
    InformationReadBack current(WriteInformation(*pro, 4253), 4253);
    ASSERT_EQ(current.result, 1u);
    ExpectSamePro(As<RkProductInformationProevek>(current.information), *pro);
}

TEST(ProductInformationStream, StepNumbersBefore5123AreInTheirOldForm) {
    struct Row {
        std::uint32_t stored;
        std::int32_t expected;
    };
    // The first three patterns differ from their value in the top bit only: 0x7FFFFFFF with that
    // bit set is 0xFFFFFFFF, which is -1 as a signed number. In 0x80000005 the top bit is dropped
    // and 5 is left, and a plain 12 stays as it is.
    const Row rows[] = {{0x7FFFFFFFu, -1}, {0x7FFFFFFEu, -2}, {0x7FFFFFFCu, -4}, {0x80000005u, 5}, {12, 12}};
    for (const Row& row : rows) {
        RkProductInformationStepvek step;
        // The pattern is put straight into Number so that it reaches the stream as stored. The
        // cast keeps the bits, and the conversion is then up to the read.
        step.Number = static_cast<std::int32_t>(row.stored);
        InformationReadBack back(WriteInformation(step, 5000), 5000);
        ASSERT_EQ(back.result, 1u);
        EXPECT_EQ(As<RkProductInformationStepvek>(back.information).Number, row.expected) << row.stored;
    }
    // -1 to -4 are written in the old form below 5123, and as they are from
    // 5123: both read back.
    for (std::uint32_t version : {5000u, 5123u}) {
        // 0 and 7 have no old form, so they must pass through both versions unchanged.
        for (std::int32_t number : {-1, -2, -4, 0, 7}) {
            RkProductInformationStepvek step;
            step.Number = number;
            InformationReadBack back(WriteInformation(step, version), version);
            ASSERT_EQ(back.result, 1u);
            EXPECT_EQ(As<RkProductInformationStepvek>(back.information).Number, number) << version;
        }
    }
}

TEST(ProductInformationStream, SlwCarriesItsStatusBitsUpTo7042) {
    const auto slw = palvex::test::FilledSlw();
    struct Row {
        std::uint32_t version;
        std::uint32_t word1;
        std::uint32_t expected;
    };
    // Bits 32, 8, 2 and 4 up to 7042, bit 1 from 6055; bit 32 travels as a
    // bool that says it is clear. A reader's record starts at 0.
    const Row rows[] = {{4200, 32 | 8 | 2 | 4 | 1, 32 | 8 | 2 | 4},
                        {4200, 0, 0},
                        {6100, 32 | 1, 32 | 1},
                        {6100, 8 | 4, 8 | 4},
                        {7043, 32 | 8 | 2 | 4 | 1, 0}};
    // At 4200 all five bits are set, 47, and 46 comes back: bit 1 has no place in the stream
    // before 6055. At 6100 it travels along with bit 32, and at 7043 the whole word stays 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        ProductStatusRecord status;
        status.Word1 = row.word1;
        InformationReadBack back(WriteInformation(*slw, row.version, status), row.version);
        ASSERT_EQ(back.result, 1u);
        EXPECT_EQ(back.status.Word1, row.expected);
        // The block and the entries come back in every row, so the status bools in front of the
        // entries are read exactly as often as they are written.
        ExpectSameSlw(As<RkProductInformationSlwvek>(back.information), *slw);
    }
}

TEST(ProductInformationStream, SlwAt4200WritesItsStatusBoolsAndTheNumberTwice) {
    RkProductInformationSlwvek slw;
    slw.SetTolerancingStandard(RkString(u"ISO"));
    slw.Additional.Text1 = RkString(u"t1");
    slw.Additional.Text2 = RkString(u"t2");
    slw.Additional.Number = 7;
    slw.Additional.Text3 = RkString(u"t3");
    slw.Additional.Code = 3;
    RkSlwEntry entry;
    entry.Value = 5;
    entry.Name = RkString(u"a");
    slw.Entries.Append(entry);
    // The whole stream at 4200: the base content with the file fields, the
    // block, the four status bools (the first says bit 32 is clear), the
    // bool on word 2 and the number again, the entries.
    const auto layout = [&slw](bool clear32, bool set8, bool set2, bool set4, bool notFive, std::int32_t again) {
        // Builds the stream that a 4200 writer is expected to produce, and also variants of it for
        // the reader. The five bools follow the block in the order of the parameters; clear32 is
        // true when bit 32 is not set, the other bit parameters are true when their bit is.
        return RawBits(
            [&](RkSerialization& out) {
                out.WriteBool(0);
                // 22 is the modeller type of an Slw, and the 5 after it is word 2 of the status.
                // Word 3 has no place here because it enters the stream at 6055.
                out.WriteInteger(22);
                out.WriteInteger(5);
                // This zero is the count of an empty string list; the two behind the file name are
                // the unset file fields.
                out.WriteUnsignedInteger(0);
                out.WriteString(*slw.GetFileName());
                out.WriteUnsignedInteger(0);
                out.WriteUnsignedInteger(0);
                out.WriteString(RkString(u"ISO"));
                out.WriteString(RkString(u"t1"));
                out.WriteString(RkString(u"t2"));
                out.WriteInteger(7);
                out.WriteString(RkString(u"t3"));
                out.WriteUnsignedInteger(3);
                for (bool value : {clear32, set8, set2, set4, notFive}) {
                    out.WriteBool(value ? 1 : 0);
                }
                out.WriteInteger(again);
                out.WriteUnsignedInteger(1);
                out.WriteUnsignedInteger(5);
                out.WriteString(RkString(u"a"));
            },
            4200);
    };
    ProductStatusRecord status;
    status.Word1 = 32 | 8 | 4;
    status.Word2 = 5;
    // 32 | 8 | 4 gives the bools false, true, false, true, as bit 2 is the one not set. Word 2 is
    // 5, so the fifth bool is false, and the 7 of the block is written once more. The comparison
    // covers the whole stream.
    EXPECT_EQ(WriteInformation(slw, 4200, status), layout(false, true, false, true, false, 7));
    // Read: a false first bool sets bit 32, the repeated number is dropped.
    InformationReadBack back(layout(false, false, true, false, true, 99), 4200);
    ASSERT_EQ(back.result, 1u);
    // The stream says "not five" while its word 2 is 5. The read accepts that, and nothing but
    // bits 32 and 2 ends up in Word1.
    EXPECT_EQ(back.status.Word1, 32u | 2u);
    const auto& read = As<RkProductInformationSlwvek>(back.information);
    EXPECT_EQ(read.Additional.Number, 7);
    ASSERT_EQ(read.Entries.Size(), 1u);
    EXPECT_TRUE(read.Entries[0] == entry);
    InformationReadBack cleared(layout(true, false, false, false, true, 7), 4200);
    ASSERT_EQ(cleared.result, 1u);
    EXPECT_EQ(cleared.status.Word1, 0u);
}

// The head of an Slw information at the current version, up to its entry
// count: an additional block of texts t1 to t3, number -1, code 0.
void WriteSlwCurrentHead(RkSerialization& out) {
    WriteCurrentHead(out, 22);
    out.WriteString(RkString(u"t1"));
    out.WriteString(RkString(u"t2"));
    out.WriteInteger(-1);
    out.WriteString(RkString(u"t3"));
    out.WriteUnsignedInteger(0);
}

TEST(ProductInformationStream, AHugeSlwEntryCountIsRefusedBeforeAnyAllocation) {
    // The same bits read fine with the true count of one entry.
    const auto bits = [](std::uint32_t count) {
        return RawBits([count](RkSerialization& out) {
            WriteSlwCurrentHead(out);
            out.WriteUnsignedInteger(count);
            out.WriteUnsignedInteger(5);
            out.WriteString(RkString(u"a"));
        });
    };
    // The true count is read first, so that the refusal further down can only come from the count
    // and not from a mistake in the layout.
    InformationReadBack fine(bits(1), kCurrentVersion);
    ASSERT_EQ(fine.result, 1u);
    EXPECT_EQ(As<RkProductInformationSlwvek>(fine.information).Entries.Size(), 1u);
    // The watch has to start right before the read it measures, or the blocks of the good read
    // above would be counted as well.
    palvex::test::LargestBlockWatch watch;
    InformationReadBack back(bits(1u << 30), kCurrentVersion);
    EXPECT_EQ(back.result, 0u);
    EXPECT_EQ(back.InputStatus(), 1u);
    // 2^30 entries would need a gigabyte even at one byte each. The limit of 2^20 bytes lies far
    // below that and still leaves room for the buffers and texts of a normal read.
    EXPECT_LT(watch.Largest(), kSmallBlock);
}

TEST(ProductInformationStream, TopStatusBoolFollowsTheThirdVersion) {
    const auto top = palvex::test::FilledTop();
    struct Row {
        std::uint32_t third;
        std::uint32_t word1;
        std::uint32_t expected;
    };
    // 4200 is below the Top bool; 5000 carries bit 2 both ways; 6500 drops
    // it; 7092 has none. The version stays current for the rest.
    const Row rows[] = {{4200, 2, 0}, {5000, 2, 2}, {5000, 0, 0}, {6500, 2, 0}, {7092, 2, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.third);
        // The row at 4200 lowers the version together with the third version. The other three
        // values lie above 4281 and keep the current version.
        const std::uint32_t version = row.third < 4281 ? row.third : kCurrentVersion;
        ProductStatusRecord status;
        status.Word1 = row.word1;
        InformationReadBack back(WriteInformation(*top, version, status, row.third), version, row.third);
        ASSERT_EQ(back.result, 1u);
        EXPECT_EQ(back.status.Word1, row.expected);
        // The unit has to come back in each row, whether the bool in the stream is used, dropped
        // or absent.
        ExpectSameTop(As<RkProductInformationTopvek>(back.information), *top);
    }
}

TEST(ProductInformationStream, AHugeInvListCountIsRefusedBeforeAnyAllocation) {
    // Flag, number, block, then the first list; with the true count of one
    // element and an empty second list the same bits read fine.
    const auto bits = [](std::uint32_t count) {
        return RawBits([count](RkSerialization& out) {
            // 30 is the modeller type of an Inv; the flag, the number and the four integers of the
            // block have to be in place before the reader gets to the count.
            WriteCurrentHead(out, 30);
            out.WriteBool(1);
            out.WriteInteger(5);
            for (int i = 0; i < 4; ++i) {
                out.WriteInteger(i);
            }
            // With 2^30 here the stream announces four gigabytes of integers, while one integer
            // and one further count follow.
            out.WriteUnsignedInteger(count);
            out.WriteInteger(1);
            out.WriteUnsignedInteger(0);
        });
    };
    InformationReadBack fine(bits(1), kCurrentVersion);
    ASSERT_EQ(fine.result, 1u);
    EXPECT_EQ(As<RkProductInformationInvvek>(fine.information).FirstList.size, 1u);
    palvex::test::LargestBlockWatch watch;
    InformationReadBack back(bits(1u << 30), kCurrentVersion);
    EXPECT_EQ(back.result, 0u);
    EXPECT_EQ(back.InputStatus(), 1u);
    EXPECT_LT(watch.Largest(), kSmallBlock);
}

TEST(ProductInformationStream, BaseContentCarriesTheStatusWordsAndTheFileFieldsOfOldThirdVersions) {
    const auto cat = palvex::test::FilledCat();
    ProductStatusRecord status;
    status.Word2 = -7;
    status.Word3 = 42;
    // The versions lie on both sides of the steps checked below: 5400 and 6100 around 6055, where
    // word 3 joins, and 7084 and 7085 around the end of the file fields.
    for (std::uint32_t version : {4200u, 5400u, 6100u, 7084u, 7085u, kCurrentVersion}) {
        SCOPED_TRACE(version);
        cat->SetOldFormatValue(99);
        InformationReadBack back(WriteInformation(*cat, version, status), version);
        ASSERT_EQ(back.result, 1u);
        EXPECT_EQ(back.InputStatus(), 0u);
        ExpectSameBase(*back.information, *cat, version);
        EXPECT_EQ(back.status.Word2, -7);
        EXPECT_EQ(back.status.Word3, version >= 6055 ? 42 : 0);
        // The old value travels from 5326 to 7042, so 5400 and 6100 return the 99 and the other
        // four versions read 0.
        EXPECT_EQ(back.information->OldFormatValue(), version >= 5326 && version <= 7042 ? 99u : 0u);
    }
}

TEST(ProductInformationStream, CatFieldsSurviveTheCurrentVersion) {
    const auto cat = palvex::test::FilledCat();
    InformationReadBack back(WriteInformation(*cat, kCurrentVersion), kCurrentVersion);
    ASSERT_EQ(back.result, 1u);
    ExpectSameCat(As<RkProductInformationCatvek>(back.information), *cat);
    // The whole object is compared once more through the class's own rule, which also covers its
    // keys and source strings together.
    EXPECT_TRUE(back.information->IsCompatibleWith(cat.get(), nullptr));
}

TEST(ProductInformationStream, GenericAndUnknownTypesComeBackAsGeneric) {
    RkProductInformationGeneric generic;
    generic.SetTolerancingStandard(RkString(u"ANSI"));
    InformationReadBack back(WriteInformation(generic, kCurrentVersion), kCurrentVersion);
    ASSERT_EQ(back.result, 1u);
    EXPECT_TRUE(back.information->IsGeneric());
    EXPECT_EQ(back.information->TolerancingStandard(), RkString(u"ANSI"));

    // A type number set on a generic does not turn it into a reader class: with type 4 the read
    // succeeds and gives a generic again.
    generic.SetModellerType(4);
    InformationReadBack unknown(WriteInformation(generic, kCurrentVersion), kCurrentVersion);
    ASSERT_EQ(unknown.result, 1u);
    EXPECT_TRUE(unknown.information->IsGeneric());
}

TEST(ProductInformationStream, StreamsBelowTheClassVersionCarryTheOldRecordIntoAGeneric) {
    const auto cat = palvex::test::FilledCat();
    // 4100 predates the streams of the classes. The Cat is written as the old common record, so
    // the reader can no longer tell its class and puts the values into a generic.
    InformationReadBack back(WriteInformation(*cat, 4100), 4100);
    ASSERT_EQ(back.result, 1u);
    EXPECT_EQ(back.InputStatus(), 0u);
    EXPECT_TRUE(back.information->IsGeneric());
    ASSERT_EQ(back.information->Strings().size, cat->Strings().size);
    EXPECT_EQ(back.information->Strings()[0], cat->Strings()[0]);
    const auto& generic = As<RkProductInformationGeneric>(back.information);
    // The accessors are listed in the order of the Cat's six measures, so UnitValue answers
    // measure 2 and Value32 measure 5.
    const double measures[] = {generic.Value1(),      generic.Value2(),  generic.UnitValue(),
                               generic.Value8(),      generic.Value16(), generic.Value32()};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(measures[i], cat->Measures[i]) << i;
    }
    EXPECT_EQ(generic.GetValueFlags(), cat->GetValueFlags());
    EXPECT_EQ(back.information->TolerancingStandard(), cat->TolerancingStandard());

    // Cut inside the record: a clean failure.
    std::vector<std::uint8_t> bits = WriteInformation(*cat, 4100);
    bits.resize(bits.size() / 2);
    InformationReadBack cut(bits, 4100);
    EXPECT_EQ(cut.result, 0u);
    EXPECT_TRUE(cut.InputStatus() == kRkgInputDamaged || cut.InputStatus() == kRkgInputEnd) << cut.InputStatus();
    // A cut old record hands back no object, unlike a class stream cut in its own content, where
    // the partly read object is returned.
    EXPECT_EQ(cut.information.Get(), nullptr);
}

TEST(ProductInformationStream, AHugeNameCountIsRefusedBeforeAnyAllocation) {
    // Generic flag, Cat type, word 2, then 2^30 names in a few bytes; the
    // third version keeps the names in the base content.
    const std::vector<std::uint8_t> bits = RawBits([](RkSerialization& out) {
        out.WriteBool(0);
        out.WriteInteger(2);
        out.WriteInteger(0);
        out.WriteUnsignedInteger(1u << 30);
        out.WriteString(RkString(u"only one"));
    });
    palvex::test::LargestBlockWatch watch;
    // The bits are read as version 7000 because the string list is part of the base content only
    // below 7085. At the current version the count would be taken for another field.
    InformationReadBack back(bits, 7000);
    EXPECT_EQ(back.result, 0u);
    EXPECT_EQ(back.InputStatus(), 1u);
    // Handed back as made, without a name.
    ASSERT_NE(back.information.Get(), nullptr);
    EXPECT_EQ(back.information->Strings().size, 0u);
    EXPECT_LT(watch.Largest(), kSmallBlock);
}

// A failed read leaves the status the input recorded: its own end status
// when a value ran past the data, else 1 (a count past the data, a version
// without the class).
bool IsReadFailureStatus(std::uint32_t status) { return status == kRkgInputDamaged || status == kRkgInputEnd; }

// Every class, written at the current version and cut short anywhere: a
// clean failure.
using Make = std::function<std::unique_ptr<RkProductInformation>()>;

struct CutRow {
    std::string name;
    Make make;
};

class CutStreams : public ::testing::TestWithParam<CutRow> {};

TEST_P(CutStreams, FailCleanlyWherever) {
    const std::unique_ptr<RkProductInformation> information = GetParam().make();
    const std::vector<std::uint8_t> full = WriteInformation(*information, kCurrentVersion);
    ASSERT_GT(full.size(), 2u);
    // The last length tried is two less than the full size, 8 of 10 bytes for instance. A stream
    // short of just its last byte might lose nothing but padding and still read as complete.
    for (std::size_t length = 0; length + 1 < full.size(); ++length) {
        SCOPED_TRACE(length);
        InformationReadBack back(std::vector<std::uint8_t>(full.begin(), full.begin() + length), kCurrentVersion);
        EXPECT_EQ(back.result, 0u);
        EXPECT_TRUE(IsReadFailureStatus(back.InputStatus())) << back.InputStatus();
        // A cut inside the generic flag or the reader type makes no object;
        // a later one hands back the object of the class with what it read.
        if (back.information) {
            EXPECT_EQ(palvex::test::DynamicType(*back.information.Get()), palvex::test::DynamicType(*information));
            // A partly read object must still be in a state that can be copied, so it is cloned at
            // every length.
            const std::unique_ptr<RkProductInformation> copy(back.information->Clone());
            EXPECT_NE(copy, nullptr);
        } else {
            // The flag and the type fit into fewer than 8 bytes. From that length on an object
            // must have been made, and none is allowed to be missing.
            EXPECT_LT(length, 8u) << "past the flag and the type";
        }
    }
}

// The same sixteen classes as in RoundTripRows. The two lists are kept by hand, so a class added
// to one needs a row in the other.
INSTANTIATE_TEST_SUITE_P(EveryClass, CutStreams,
                         ::testing::Values(CutRow{"Cat", [] { return palvex::test::FilledCat(); }},
                                           CutRow{"Cv5", [] { return palvex::test::FilledCv5(); }},
                                           CutRow{"Ideas", [] { return palvex::test::FilledIdeas(); }},
                                           CutRow{"Inv", [] { return palvex::test::FilledInv(); }},
                                           CutRow{"R3dxml", [] { return palvex::test::Filled3dxml(); }},
                                           CutRow{"Cgr", [] { return palvex::test::FilledCgr(); }},
                                           CutRow{"Pdf", [] { return palvex::test::FilledPdf(); }},
                                           CutRow{"Pro", [] { return palvex::test::FilledPro(); }},
                                           CutRow{"Sd", [] { return palvex::test::FilledSd(); }},
                                           CutRow{"Se", [] { return palvex::test::FilledSe(); }},
                                           CutRow{"U3d", [] { return palvex::test::FilledU3d(); }},
                                           CutRow{"Step", [] { return palvex::test::FilledStep(); }},
                                           CutRow{"Top", [] { return palvex::test::FilledTop(); }},
                                           CutRow{"Xvl", [] { return palvex::test::FilledXvl(); }},
                                           CutRow{"Ug", [] { return palvex::test::FilledUg(); }},
                                           CutRow{"Slw", [] { return palvex::test::FilledSlw(); }}),
                         [](const auto& info) { return info.param.name; });

// A current-version stream over `bits` with the owner's generic flag and
// modeller type read: where a class's own Deserialize starts.
struct OwnContentStream {
    // The stream is built over the moved data, so it reads from the member and not from the
    // parameter, which is empty by then.
    explicit OwnContentStream(std::vector<std::uint8_t> data)
        : bits(std::move(data)),
          context(kCurrentVersion),
          stream(bits.data(), static_cast<std::uint32_t>(bits.size()), 1) {
        // The context holds the version, so it has to be attached before the first read.
        stream.SetReadContext(&context);
        std::uint8_t generic = 1;
        // Both values have to be consumed to bring the stream to the base content. The flag is
        // then dropped, and the type is kept for making the right object.
        EXPECT_EQ(stream.ReadBool(generic), 1u);
        EXPECT_EQ(stream.ReadInteger(type), 1u);
    }

    // Members are initialised in the order of their declaration. The bytes must stay in front of
    // the stream, which takes their address and size.
    std::vector<std::uint8_t> bits;
    RkDeserializationContext context;
    RkDeserialization stream;
    std::int32_t type = 0;
};

TEST(ProductInformationStream, ACutStreamKeepsTheFieldsReadSoFar) {
    const auto cat = palvex::test::FilledCat();
    std::vector<std::uint8_t> bits = WriteInformation(*cat, kCurrentVersion);
    // The three missing bytes hit the end of the Cat's content. FirstNumber and the last source
    // string lie before that and must be complete in the object.
    bits.resize(bits.size() - 3);
    OwnContentStream in(bits);
    RkProductInformationCatvek read;
    ProductStatusRecord status;
    EXPECT_EQ(read.Deserialize(in.stream, status), 0u);
    EXPECT_TRUE(IsReadFailureStatus(in.stream.GetStatus()));
    EXPECT_EQ(read.FirstNumber, cat->FirstNumber);
    EXPECT_EQ(read.SourceStrings[5], cat->SourceStrings[5]);
}

TEST(ProductInformationStream, SlwEntriesReadReplaceTheListHeld) {
    for (std::uint32_t count : {0u, 1u}) {
        SCOPED_TRACE(count);
        OwnContentStream in(RawBits([count](RkSerialization& out) {
            WriteSlwCurrentHead(out);
            out.WriteUnsignedInteger(count);
            if (count == 1) {
                out.WriteUnsignedInteger(9);
                out.WriteString(RkString(u"z"));
            }
        }));
        // The object is filled before the read. If the entries were appended, the list would be
        // longer than count, and with a count of 0 the old ones would remain.
        auto slw = palvex::test::FilledSlw();
        ProductStatusRecord status;
        ASSERT_EQ(slw->Deserialize(in.stream, status), 1u);
        ASSERT_EQ(slw->Entries.Size(), count);
        if (count == 1) {
            EXPECT_EQ(slw->Entries[0].Value, 9u);
            // The entry read takes over nothing from the one that was at this place before, so it
            // has no second value.
            EXPECT_FALSE(slw->Entries[0].HasSecondValue);
        }
    }
}

// A stream that ends inside a class's own fields: the read fails and what it
// read before the end stays in the object.
constexpr std::int32_t kLongInteger = 0x7FFFFFFF;
// Like the long integer, this value takes more than a byte in the stream, so losing the last byte
// leaves it incomplete.
constexpr double kLongDouble = 123456.789;

struct PrefixRow {
    std::string name;
    // The modeller type goes into the head of the stream, and the object to read into is made from
    // it.
    std::int32_t type;
    // The own fields kept, then one long field whose last byte is cut (zero
    // padding alone could read as further fields of value 0).
    std::function<void(RkSerialization&)> prefix;
    // Looks only at fields written before the cut one; nothing is said about the content of that
    // one or of those behind it.
    std::function<void(const RkProductInformation&)> expectKept;
};

// Casts the read object to the class of the row. The cast is by reference, so a wrong class throws
// std::bad_cast, which GoogleTest reports as a failure, and expect does not run.
template <class T>
std::function<void(const RkProductInformation&)> Kept(std::function<void(const T&)> expect) {
    return [expect](const RkProductInformation& read) { expect(dynamic_cast<const T&>(read)); };
}

// The numbers are captured by value because the returned function runs after this call has ended.
// For {1, -2} it writes 1, then -2, then the long integer that will lose its last byte.
std::function<void(RkSerialization&)> IntegersThenCut(std::vector<std::int32_t> kept) {
    return [kept](RkSerialization& out) {
        for (std::int32_t value : kept) {
            out.WriteInteger(value);
        }
        out.WriteInteger(kLongInteger);
    };
}

// The same with doubles: 25.4 is written whole, and the long double behind it is the one that gets
// cut.
std::function<void(RkSerialization&)> DoubleThenCut(double kept) {
    return [kept](RkSerialization& out) {
        out.WriteDouble(kept);
        out.WriteDouble(kLongDouble);
    };
}

std::vector<PrefixRow> PrefixRows() {
    using Numbers = std::vector<std::int32_t>;
    // A prefix has to follow the field order of its class, since the reader goes by position. For
    // Ideas the name comes first and the first number second, so the cut falls into the number
    // after them.
    return {
        {"Ideas", 19,
         [](RkSerialization& out) {
             out.WriteString(RkString(u"n"));
             // IntegersThenCut returns a function, which is called at once on the same stream, so
             // the integers follow the text.
             IntegersThenCut({1})(out);
         },
         Kept<RkProductInformationIdeasvek>([](const RkProductInformationIdeasvek& ideas) {
             EXPECT_EQ(ideas.Additional.Name, RkString(u"n"));
             EXPECT_EQ(ideas.Additional.FirstNumber, 1u);
         })},
        {"Cv5", 3,
         [](RkSerialization& out) {
             out.WriteString(RkString(u"f"));
             IntegersThenCut({5})(out);
         },
         Kept<RkProductInformationCv5vek>([](const RkProductInformationCv5vek& cv5) {
             EXPECT_EQ(cv5.FirstString, RkString(u"f"));
             EXPECT_EQ(cv5.VersionMajor, 5);
         })},
        {"Inv", 30,
         [](RkSerialization& out) {
             out.WriteBool(1);
             IntegersThenCut({8})(out);
         },
         Kept<RkProductInformationInvvek>([](const RkProductInformationInvvek& inv) {
             EXPECT_TRUE(inv.Flag);
             EXPECT_EQ(inv.Number, 8);
         })},
        {"Pdf", 32, IntegersThenCut({1, -2}),
         Kept<RkProductInformationPdfvek>([](const RkProductInformationPdfvek& pdf) {
             // Both numbers are checked in one comparison of two lists. The inner parentheses are
             // needed because the commas between the braces would otherwise split the arguments of
             // the macro.
             EXPECT_EQ((Numbers{pdf.FirstNumber, pdf.SecondNumber}), (Numbers{1, -2}));
         })},
        {"Pro", 16, DoubleThenCut(0.02),
         Kept<RkProductInformationProevek>(
             [](const RkProductInformationProevek& pro) { EXPECT_DOUBLE_EQ(pro.Value1, 0.02); })},
        {"Sd", 28, IntegersThenCut({1, 2}),
         Kept<RkProductInformationSdvek>([](const RkProductInformationSdvek& sd) {
             EXPECT_EQ((Numbers{sd.Numbers[0], sd.Numbers[1]}), (Numbers{1, 2}));
         })},
        {"Step", 18, DoubleThenCut(25.4),
         Kept<RkProductInformationStepvek>(
             [](const RkProductInformationStepvek& step) { EXPECT_DOUBLE_EQ(step.UnitValue, 25.4); })},
        {"Ug", 5,
         [](RkSerialization& out) {
             out.WriteString(RkString(u"Part-A"));
             // Here the cut field is a text. Its end is missing, so the second name cannot be
             // read, while the first must stay.
             out.WriteString(RkString(u"a second name that is cut"));
         },
         Kept<RkProductInformationUgvek>(
             [](const RkProductInformationUgvek& ug) { EXPECT_EQ(ug.Name1, RkString(u"Part-A")); })},
        {"Slw", 22,
         [](RkSerialization& out) {
             out.WriteString(RkString(u"t1"));
             out.WriteString(RkString(u"t2"));
             // The empty list writes just the long integer, which takes the place of the number
             // between the second and the third text.
             IntegersThenCut({})(out);
         },
         Kept<RkProductInformationSlwvek>([](const RkProductInformationSlwvek& slw) {
             EXPECT_EQ(slw.Additional.Text1, RkString(u"t1"));
             EXPECT_EQ(slw.Additional.Text2, RkString(u"t2"));
         })},
    };
}

class StreamsEndingInTheOwnFields : public ::testing::TestWithParam<PrefixRow> {};

TEST_P(StreamsEndingInTheOwnFields, FailAndKeepWhatWasRead) {
    const PrefixRow& row = GetParam();
    std::vector<std::uint8_t> bits = RawBits([&row](RkSerialization& out) {
        WriteCurrentHead(out, row.type);
        row.prefix(out);
    });
    // The last byte belongs to the long field, so the fields before it stay complete and the read
    // has to fail inside that one.
    bits.pop_back();
    OwnContentStream in(bits);
    // The type comes from the stream itself, where OwnContentStream has just read it, so the
    // object fits the content that follows.
    const std::unique_ptr<RkProductInformation> read(
        CreateProductInformationForType(static_cast<std::uint32_t>(in.type)));
    ASSERT_NE(read, nullptr);
    ProductStatusRecord status;
    EXPECT_EQ(read->Deserialize(in.stream, status), 0u);
    EXPECT_TRUE(IsReadFailureStatus(in.stream.GetStatus())) << in.stream.GetStatus();
    // The standard is part of the base content, which is read before the fields of the class, so
    // it has to survive the failure too.
    EXPECT_EQ(read->TolerancingStandard(), RkString(u"ISO"));
    row.expectKept(*read);
}

INSTANTIATE_TEST_SUITE_P(SeveralClasses, StreamsEndingInTheOwnFields, ::testing::ValuesIn(PrefixRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

// The per-format options ask for values by the names of their slots: the
// stored forms answer what the information holds as set, the others the
// effective value; for every class and code they agree with those slots.
TEST(ProductInformationValues, TheNamedAccessorsAnswerTheirSlots) {
    const std::unique_ptr<RkProductInformation> all[] = {
        palvex::test::FilledCat(), palvex::test::FilledCv5(), palvex::test::FilledIdeas(), palvex::test::FilledInv(),
        palvex::test::Filled3dxml(), palvex::test::FilledCgr(), palvex::test::FilledPdf(), palvex::test::FilledPro(),
        palvex::test::FilledSd(), palvex::test::FilledSe(), palvex::test::FilledU3d(), palvex::test::FilledStep(),
        palvex::test::FilledTop(), palvex::test::FilledXvl(), palvex::test::FilledUg(), palvex::test::FilledSlw()};
    // Counts the codes for which GetDoubleValue has an answer. Without the check at the end, the
    // comparisons would also pass if each accessor simply returned false.
    std::uint32_t answered = 0;
    for (const auto& information : all) {
        SCOPED_TRACE(information->ModellerType());
        // The codes are single bits, 1, 2, 4 and so on up to 128, eight in all. The product is
        // computed as an int, hence the cast; the loop ends at 256, which still fits 16 bits.
        for (std::uint16_t code = 1; code <= 128; code = static_cast<std::uint16_t>(code * 2)) {
            SCOPED_TRACE(code);
            // The outputs of a pair start with the same value. If both calls leave them alone they
            // still match, and if only one writes, the difference shows.
            double stored = -1.0, storedSlot = -1.0, effective = -1.0, effectiveSlot = -1.0;
            // The stored form is paired with GetValue, and the effective one below with
            // GetDefaultValue. The flags follow the same split.
            EXPECT_EQ(information->GetStoredDoubleValue(code, stored), information->GetValue(code, storedSlot));
            EXPECT_EQ(stored, storedSlot);
            const bool known = information->GetDoubleValue(code, effective);
            EXPECT_EQ(known, information->GetDefaultValue(code, effectiveSlot));
            EXPECT_EQ(effective, effectiveSlot);
            answered += known ? 1 : 0;
            std::uint16_t flag = 7, flagSlot = 7, storedFlag = 7, storedFlagSlot = 7;
            EXPECT_EQ(information->GetFlagValue(code, flag), information->GetDefaultValue(code, flagSlot));
            EXPECT_EQ(flag, flagSlot);
            EXPECT_EQ(information->GetStoredFlagValue(code, storedFlag), information->GetValue(code, storedFlagSlot));
            EXPECT_EQ(storedFlag, storedFlagSlot);
            RkString name, nameSlot;
            // A text is compared in its stored form only, so it is paired with GetValue.
            EXPECT_EQ(information->GetStringValue(code, name), information->GetValue(code, nameSlot));
            EXPECT_TRUE(name == nameSlot);
        }
        EXPECT_TRUE(information->IsAtLeastAsRecentAs(*information));
    }
    EXPECT_GT(answered, 0u) << "some class answers some code";
}
