/*
 * Checks which values of a product information count as set, how they travel through an old record
 * or a copy, and how the recorded file name, size and time are compared with another information
 * or the disk. A value and its flag are separate things: the plain accessors return the value in
 * any case, while GetValue answers for a code only if that code is flagged. ExpectEffectiveValues
 * reads the first way and compares with a row of Values. The tests that need a real file create it
 * through ScratchFile.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "base/RkString.h"
#include "model/options/RkOldProductInformation.h"
#include "model/RkProductInformation.h"
#include "model/options/RkProductInformationGeneric.h"

namespace {

namespace Code = RkProductValueCode;

// Codes serve as bits of one flag word and can be joined with |. The nine listed here are covered
// together by the mask 0x1FF.
constexpr std::uint16_t kAllCodes[] = {Code::kDoubleValue1, Code::kDoubleValue2, Code::kUnit, Code::kDoubleValue8,
                                       Code::kDoubleValue16, Code::kDoubleValue32, Code::kFlagValue,
                                       Code::kFileName, Code::kFormatName};

// The fields stand in the order of the constructor's arguments, so the same list of numbers can
// build an information and describe what is expected of it.
struct Values {
    double value1, value2, unit, value8, value16, value32;
    std::uint16_t shortValue;
};

// Shared by the information and the old record, whose defaults have to agree; a change to one
// class alone makes the test of the defaults fail.
constexpr Values kDefaults = {0.001, 1e-6, 1.0, 1.0, 0.001, 10000.0, 3};

// Compares doubles exactly, which holds because the values are stored and handed on without
// arithmetic.
void ExpectEffectiveValues(const RkProductInformation& information, const Values& expected) {
    EXPECT_EQ(information.DoubleValue1(), expected.value1);
    EXPECT_EQ(information.DoubleValue2(), expected.value2);
    EXPECT_EQ(information.Unit(), expected.unit);
    EXPECT_EQ(information.DoubleValue8(), expected.value8);
    EXPECT_EQ(information.DoubleValue16(), expected.value16);
    EXPECT_EQ(information.DoubleValue32(), expected.value32);
    EXPECT_EQ(information.FlagValue(), expected.shortValue);
}

// A file of `bytes` bytes in the test's temporary folder, removed at the end.
class ScratchFile {
public:
    // The leaf is joined to the temporary folder without a separator, since TempDir already ends
    // with one. Writing at once makes the file exist as soon as the object does.
    explicit ScratchFile(const std::string& leaf) : path(testing::TempDir() + leaf) { Write(""); }
    ~ScratchFile() { ::unlink(path.c_str()); }
    void Write(const std::string& bytes, bool append = false) const {
        // Replaces the old content unless told to append. Binary mode keeps the size on disk equal
        // to the number of bytes given, and the stream closes on return, so a later look at the
        // file sees the full size.
        std::ofstream out(path, append ? std::ios::binary | std::ios::app : std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    RkString Name() const { return RkString(path.c_str()); }

private:
    std::string path;
};

}  // namespace

TEST(RkProductInformationGeneric, ValuesFromTheConstructorAreNotMarkedAsSet) {
    RkProductInformationGeneric information(0.01, 2e-6, 25.4, 2.0, 0.002, 500.0, 7);
    // Setting a name doesn't flag it either: both name codes are still reported as unset in the
    // loop below.
    information.SetFileName(RkString(u"a.prt"));
    information.SetFormatName(RkString(u"fmt"));
    for (std::uint16_t code : kAllCodes) {
        SCOPED_TRACE(code);
        RkString text;
        std::uint16_t shortValue = 0;
        double value = 0.0;
        EXPECT_FALSE(information.HasValue(code));
        EXPECT_FALSE(information.GetValue(code, text));
        EXPECT_FALSE(information.GetValue(code, shortValue));
        EXPECT_FALSE(information.GetValue(code, value));
    }
    ExpectEffectiveValues(information, {0.01, 2e-6, 25.4, 2.0, 0.002, 500.0, 7});

    // The flag alone uncovers the value the constructor stored, 25.4. Nothing is assigned here,
    // and the neighbouring codes stay unset.
    information.SetValueFlag(Code::kUnit, true);
    double unit = 0.0;
    EXPECT_TRUE(information.GetValue(Code::kUnit, unit));
    EXPECT_EQ(unit, 25.4);
    EXPECT_FALSE(information.HasValue(Code::kDoubleValue1));
    information.SetValueFlag(Code::kUnit, false);
    EXPECT_EQ(information.GetValueFlags(), 0u);
}

TEST(RkProductInformationGeneric, SetCodesAnswerTheirOwnValueKindOnly) {
    RkProductInformationGeneric information(0.01, 2e-6, 25.4, 2.0, 0.002, 500.0, 7);
    information.SetFileName(RkString(u"a.prt"));
    information.SetFormatName(RkString(u"fmt"));
    // Flags all nine codes in one call, so any refusal below is due to the wrong kind of value and
    // not to a missing flag.
    information.SetValueFlag(0x1FF, true);

    RkString text;
    ASSERT_TRUE(information.GetValue(Code::kFileName, text));
    // Compares addresses, not characters: the text handed out uses the same buffer as the stored
    // name.
    EXPECT_EQ(text.GetText(), information.GetFileName()->GetText()) << "the name is shared";
    ASSERT_TRUE(information.GetValue(Code::kFormatName, text));
    EXPECT_EQ(text.Compare(u"fmt"), 0);
    // Asking for a double as text fails even though the code is flagged, and so do the mixed
    // requests further down. Callers have to pick the overload that fits the code.
    EXPECT_FALSE(information.GetValue(Code::kUnit, text));

    std::uint16_t shortValue = 0;
    EXPECT_TRUE(information.GetValue(Code::kFlagValue, shortValue));
    EXPECT_EQ(shortValue, 7u);
    EXPECT_FALSE(information.GetValue(Code::kUnit, shortValue));

    const std::pair<std::uint16_t, double> doubles[] = {{Code::kDoubleValue1, 0.01}, {Code::kDoubleValue2, 2e-6},
                                                        {Code::kUnit, 25.4},         {Code::kDoubleValue8, 2.0},
                                                        {Code::kDoubleValue16, 0.002}, {Code::kDoubleValue32, 500.0}};
    for (const auto& [code, expected] : doubles) {
        double value = 0.0;
        EXPECT_TRUE(information.GetValue(code, value)) << code;
        EXPECT_EQ(value, expected) << code;
    }
    double value = 0.0;
    EXPECT_FALSE(information.GetValue(Code::kFlagValue, value));
    EXPECT_FALSE(information.GetValue(Code::kFileName, value));
}

TEST(RkProductInformationGeneric, DefaultsMatchTheOldRecord) {
    const RkProductInformationGeneric information;
    ExpectEffectiveValues(information, kDefaults);
    // Defaults are in effect without being flagged, so a caller can tell them from values that
    // were set on purpose.
    EXPECT_EQ(information.GetValueFlags(), 0u);
    EXPECT_EQ(information.ModellerType(), 0u);
    EXPECT_TRUE(information.IsGeneric());

    const RkOldProductInformation record;
    EXPECT_EQ(record.Value1(), kDefaults.value1);
    EXPECT_EQ(record.Value2(), kDefaults.value2);
    EXPECT_EQ(record.Unit(), kDefaults.unit);
    EXPECT_EQ(record.Value8(), kDefaults.value8);
    EXPECT_EQ(record.Value16(), kDefaults.value16);
    EXPECT_EQ(record.Value32(), kDefaults.value32);
    EXPECT_EQ(record.ShortValue(), kDefaults.shortValue);
    EXPECT_EQ(record.ValueFlags(), 0u);
    EXPECT_EQ(record.Buffer(), nullptr);
}

TEST(RkProductInformation, RecordRoundTripKeepsValuesButNotTheFileStamp) {
    RkProductInformationGeneric source(0.02, 3e-6, 25.4, 4.0, 0.005, 800.0, 9);
    source.SetModellerType(5);
    source.SetFileName(RkString(u"b.prt"));
    source.SetFormatName(RkString(u"format"));
    source.SetTolerancingStandard(RkString(u"ISO"));
    source.Strings().Append(RkString(u"one"));
    source.Strings().Append(RkString(u"two"));
    // Time, size and the type 5 above are given values other than zero so that their loss on the
    // way through the record can be seen.
    source.SetFileTime(1234);
    source.SetFileSize(99);
    source.SetValueFlag(Code::kUnit | Code::kFlagValue, true);

    RkOldProductInformation record;
    // A flag set beforehand shows that copying joins the flags: the record ends up with this one
    // plus the two of the source, and the copy then takes over all three.
    record.SetValueFlags(Code::kDoubleValue2, true);
    EXPECT_EQ(source.CopyToRecord(record), 0u);
    EXPECT_EQ(record.ValueFlags(), Code::kDoubleValue2 | Code::kUnit | Code::kFlagValue) << "flags are added";

    RkProductInformationGeneric copy;
    EXPECT_EQ(copy.CopyFromRecord(record), 0u);
    ExpectEffectiveValues(copy, {0.02, 3e-6, 25.4, 4.0, 0.005, 800.0, 9});
    EXPECT_EQ(copy.GetValueFlags(), record.ValueFlags());
    ASSERT_EQ(copy.Strings().size, 2u);
    EXPECT_EQ(copy.Strings()[0].Compare(u"one"), 0);
    EXPECT_EQ(copy.Strings()[1].Compare(u"two"), 0);
    EXPECT_EQ(copy.GetFileName()->Compare(u"b.prt"), 0);
    EXPECT_EQ(copy.GetFormatName().Compare(u"format"), 0);
    EXPECT_EQ(copy.TolerancingStandard().Compare(u"ISO"), 0);
    // These have returned to 0 from 1234, 99 and 5. The record doesn't carry them, so whoever
    // restores an information this way has to set them again.
    EXPECT_EQ(copy.FileTime(), 0u);
    EXPECT_EQ(copy.FileSize(), 0u);
    EXPECT_EQ(copy.ModellerType(), 0u);
}

TEST(RkProductInformation, IsSameFileIgnoresCaseAndReportsAChangedStamp) {
    struct Case {
        const RkWChar* name;
        std::uint32_t size;
        std::uint32_t time;
        bool same;
        std::uint8_t modified;
    };
    const Case cases[] = {
        {u"part.DAT", 2, 10, true, 1},
        {u"part.DAT", 1, 11, true, 1},
        {u"PART.dat", 1, 10, true, 0},
        {u"Part.dat2", 1, 10, false, 0xAA},
    };
    RkProductInformationGeneric own;
    // The rows are compared with size 1 and time 10: size 2 or time 11 alone is enough to report a
    // change, while a different name makes it another file.
    own.SetFileName(RkString(u"Part.dat"));
    own.SetFileSize(1);
    own.SetFileTime(10);
    for (const Case& c : cases) {
        RkProductInformationGeneric other;
        other.SetFileName(RkString(c.name));
        other.SetFileSize(c.size);
        other.SetFileTime(c.time);
        // The odd starting value reveals whether the output was written. With different names it
        // stays 0xAA, so callers mustn't read it when the result is false.
        std::uint8_t modified = 0xAA;
        EXPECT_EQ(own.IsSameFile(other, &modified), c.same) << c.size << " " << c.time;
        EXPECT_EQ(modified, c.modified) << c.size << " " << c.time;
        EXPECT_EQ(own.IsSameFile(other, nullptr), c.same);
        EXPECT_EQ(own.IsSameFileAndCompatible(other, nullptr), c.same) << "generic informations are compatible";
    }
}

TEST(RkProductInformation, IsFileModifiedComparesTheRecordedStampWithTheDisk) {
    RkProductInformationGeneric information;
    EXPECT_FALSE(information.IsFileModified()) << "no name";

    information.SetFileName(RkString(u"/nonexistent/palvex/missing.prt"));
    // A missing file behaves as if its size and time were zero: it matches an information with
    // nothing recorded and differs from one that recorded a size of 5.
    EXPECT_FALSE(information.IsFileModified()) << "missing file, nothing recorded";
    information.SetFileSize(5);
    EXPECT_TRUE(information.IsFileModified()) << "missing file, a size recorded";

    const ScratchFile file("palvex_product_information.dat");
    file.Write("abc");
    // Stores the name and reads size and time from the disk in one step, so directly afterwards
    // the file counts as unchanged.
    information.SetFileNameAndStat(file.Name());
    EXPECT_EQ(information.FileSize(), 3u);
    EXPECT_NE(information.FileTime(), 0u);
    EXPECT_FALSE(information.IsFileModified());
    // Appending takes the size from 3 to 4, so the change is noticed even if both writes get the
    // same file time.
    file.Write("d", true);
    EXPECT_TRUE(information.IsFileModified());
}

TEST(RkProductInformation, SetFileNameAndStatKeepsTheStampWhenTheFileIsMissing) {
    RkProductInformationGeneric information;
    information.SetFileTime(7);
    information.SetFileSize(8);
    // The new name is taken although the file can't be found, but the earlier time 7 and size 8
    // stay. After such a call the stamp doesn't describe the named file.
    information.SetFileNameAndStat(RkString(u"/nonexistent/palvex/missing.prt"));
    EXPECT_EQ(information.GetFileName()->Compare(u"/nonexistent/palvex/missing.prt"), 0);
    EXPECT_EQ(information.FileTime(), 7u);
    EXPECT_EQ(information.FileSize(), 8u);
    information.SetFileNameAndStat(RkString(u""));
    EXPECT_EQ(information.FileTime(), 0u);
    EXPECT_EQ(information.FileSize(), 0u);
}

TEST(RkProductInformation, CompareOrdersByReaderTypeThenName) {
    struct Case {
        std::uint32_t ownType;
        const RkWChar* ownName;
        std::uint32_t otherType;
        const RkWChar* otherName;
        int sign;
    };
    // The type decides first, so type 2 with "a" comes after type 1 with "z". Names are compared
    // with regard to case, unlike in IsSameFile: "a" (0x61) follows "A" (0x41). Type 0x80000000
    // sorts before 1, as it does when read as a signed 32-bit number, -2147483648.
    const Case cases[] = {
        {0, u"b", 0, u"a", 1},
        {0, u"a", 0, u"b", -1},
        {0, u"a", 0, u"a", 0},
        {0, u"a", 0, u"A", 1},
        {2, u"a", 1, u"z", 1},
        {0x80000000u, u"z", 1, u"a", -1},
    };
    for (const Case& c : cases) {
        RkProductInformationGeneric own;
        RkProductInformationGeneric other;
        own.SetModellerType(c.ownType);
        own.SetFileName(RkString(c.ownName));
        other.SetModellerType(c.otherType);
        other.SetFileName(RkString(c.otherName));
        const std::int32_t result = own.Compare(other);
        // Reduces the result to -1, 0 or 1, since just its sign matters here and not its size.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.ownType << " " << c.otherType;
    }
}

TEST(RkProductInformation, IsNotOlderThanComparesUnsignedTimes) {
    RkProductInformationGeneric late;
    RkProductInformationGeneric early;
    // Read as a signed number this would be -16 and seem older than 5. Equal times count as not
    // older, as the last check shows.
    late.SetFileTime(0xFFFFFFF0u);
    early.SetFileTime(5);
    EXPECT_TRUE(late.IsNotOlderThan(early));
    EXPECT_FALSE(early.IsNotOlderThan(late));
    EXPECT_TRUE(early.IsNotOlderThan(early));
}

TEST(RkProductInformationGeneric, CopiesShareTextsAndCopyValues) {
    RkProductInformationGeneric source(0.5, 1e-3, 10.0, 2.0, 0.1, 50.0, 4);
    source.SetFileName(RkString(u"c.prt"));
    source.SetFormatName(RkString(u"fmt"));
    source.SetModellerType(3);
    source.SetValueFlag(Code::kDoubleValue32, true);
    source.SetFileTime(42);

    // Clone returns a raw object with a reference count of 0, so ownership passes to the caller.
    // The unique pointer deletes it here; a counted pointer to the same object would release it a
    // second time.
    const std::unique_ptr<RkProductInformation> clone(source.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsGeneric());
    EXPECT_EQ(clone->ModellerType(), 3u);
    EXPECT_EQ(clone->GetValueFlags(), Code::kDoubleValue32);
    EXPECT_EQ(clone->FileTime(), 42u);
    ExpectEffectiveValues(*clone, {0.5, 1e-3, 10.0, 2.0, 0.1, 50.0, 4});
    EXPECT_EQ(clone->GetFileName()->GetText(), source.GetFileName()->GetText());
    EXPECT_EQ(clone->GetReferenceCount(), 0u);

    RkProductInformationGeneric assigned;
    assigned = source;
    EXPECT_EQ(assigned.GetFormatName().GetText(), source.GetFormatName().GetText());
    EXPECT_EQ(assigned.Value32(), 50.0);
    // The three holders are the source, the clone and the assigned copy, all sharing one name
    // object. The check depends on the clone still being alive at this point.
    EXPECT_EQ(source.GetFileName()->GetReferenceCount(), 3u);
    // A second name for the same object turns the next line into an assignment to itself, which
    // must leave the values in place.
    const RkProductInformationGeneric& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.ShortValue(), 4u);
}
