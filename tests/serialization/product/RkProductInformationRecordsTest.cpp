/*
 * Writes product information records at chosen version pairs, reads them back and checks which
 * fields survive, then covers the reserved attributes and the unit scope used around a write. Most
 * record tests go through SentinelRoundTrip, which puts a known word behind the record so that a
 * reader taking too much or too little is caught by the next read. The writing and the reading
 * context must get the same two version numbers, since some fields depend on the second one. The
 * attribute tests move source file data into attributes of an occurrence and back out again, in
 * that order. The last test checks that write settings changed for one definition are put back
 * when the scope ends, also through an exception.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/attributes/RkModellerAttribute.h"
#include "model/RkProductDefinition.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/RkProductOccurence.h"
#include "model/options/RkProductInformationStepvek.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkProductOccurenceRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkProductInformationRecords.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/ProductInformationStream.h"
#include "support/SerializedBits.h"

namespace {

using palvex::test::InformationReadBack;
using palvex::test::SerializedBits;
using palvex::test::WriteInformation;

constexpr std::uint32_t kSentinel = 0x2468ACE;

// A generic information with every value away from its default.
RkProductInformationGeneric FilledGeneric() {
    // The arguments come back, in this order, as Value1, Value2, UnitValue, Value8, Value16,
    // Value32 and ShortValue.
    RkProductInformationGeneric generic(0.5, 2e-5, 25.4, 3.0, 0.25, 500.0, 7);
    // Flags are kept apart from the values. The 3.0 and 0.25 given above have no flag set, and
    // they still have to travel.
    generic.SetValueFlag(RkProductValueCode::kUnit, true);
    generic.SetValueFlag(RkProductValueCode::kDoubleValue32, true);
    generic.Strings().Append(RkString(u"made by hand"));
    generic.SetFileName(RkString(u"/parts/bolt.prt"));
    generic.SetFileSize(4096);
    generic.SetFileTime(1700000000);
    generic.SetTolerancingStandard(RkString(u"ISO"));
    // Comes back in versions 5326 to 7042; outside that range the reader leaves it at 0.
    generic.SetOldFormatValue(99);
    return generic;
}

// The information, then a sentinel, written at (version, second version);
// read back with ReadProductInformation, the sentinel must follow exactly.
struct SentinelRoundTrip {
    // The start value is what the reader's status holds before the call, so a test can tell the
    // bits that a record changes from those it leaves alone.
    SentinelRoundTrip(const RkProductInformation& information, std::uint32_t version, std::uint32_t second,
                      const ProductStatusRecord& written, ProductStatusRecord start = {})
        : readContext(version), status(start) {
        RkSerializationWriteContext writeContext(version);
        // Has to be set before the record is written, and to the same number on the reading side
        // below. Otherwise the two sides would disagree about which fields are present.
        writeContext.FileInfo().SecondVersion = second;
        bytes = SerializedBits(writeContext, [&](RkSerialization& out) {
            information.Serialize(out, written);
            out.WriteUnsignedInteger(kSentinel);
        });
        readContext.FileInfo().SecondVersion = second;
        RkDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        in.SetReadContext(&readContext);
        // The result is stored and not checked, and the sentinel is read even after a failure.
        // Tests therefore assert on result first, before they use the information.
        result = ReadProductInformation(in, read, status);
        in.ReadUnsignedInteger(sentinel, 1);
        // Taken last, so that it also covers the read of the sentinel.
        inputStatus = in.GetStatus();
    }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext readContext;
    ProductStatusRecord status;
    RkgOwnedPtr<RkProductInformation> read;
    std::uint32_t result = 0;
    std::uint32_t sentinel = 0;
    std::uint32_t inputStatus = 0;
};

// Throws because gtest's fatal assertions cannot be used in a function that returns a value. A
// null information ends here too, since dynamic_cast turns null into null.
const RkProductInformationGeneric& AsGeneric(const RkgOwnedPtr<RkProductInformation>& information) {
    const auto* generic = dynamic_cast<const RkProductInformationGeneric*>(information.Get());
    if (generic == nullptr) {
        throw std::logic_error("not a generic information");
    }
    return *generic;
}

// One version pair and what must survive it: fileFields stands for the strings, the file name and
// the file size, legacyValue for the old format value.
struct GenericRow {
    std::uint32_t version;
    std::uint32_t second;
    bool fileFields;
    bool legacyValue;
};

TEST(ProductInformationRecord, GenericRecordsReadBackAtEveryVersionGate) {
    const RkProductInformationGeneric written = FilledGeneric();
    ProductStatusRecord status;
    status.Word2 = -2;
    status.Word3 = 3;
    // The rows come in neighbours around the gates. At version 8227 the file fields are there with
    // second version 7084 and gone with 7085, so it is the second number that decides about them.
    // For the old value both numbers are equal in the rows around its limits, so the table does
    // not tell which one counts.
    const GenericRow rows[] = {
        {4113, 4113, true, false},  {4167, 4167, true, false},  {4168, 4168, true, false},
        {4253, 4253, true, false},  {5325, 5325, true, false},  {5326, 5326, true, true},
        {7042, 7042, true, true},   {7043, 7043, true, false},  {8227, 7084, true, false},
        {8227, 7085, false, false}, {8227, 7092, false, false}, {8227, 8227, false, false},
    };
    for (const GenericRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.version << "/" << row.second);
        SentinelRoundTrip back(written, row.version, row.second, status);
        ASSERT_EQ(back.result, 1u);
        EXPECT_EQ(back.sentinel, kSentinel);
        EXPECT_EQ(back.inputStatus, 0u);
        const RkProductInformationGeneric& read = AsGeneric(back.read);
        EXPECT_DOUBLE_EQ(read.Value1(), 0.5);
        EXPECT_DOUBLE_EQ(read.Value2(), 2e-5);
        EXPECT_DOUBLE_EQ(read.UnitValue(), 25.4);
        EXPECT_DOUBLE_EQ(read.Value8(), 3.0);
        EXPECT_DOUBLE_EQ(read.Value16(), 0.25);
        EXPECT_DOUBLE_EQ(read.Value32(), 500.0);
        EXPECT_EQ(read.ShortValue(), 7u);
        EXPECT_EQ(read.GetValueFlags(), RkProductValueCode::kUnit | RkProductValueCode::kDoubleValue32);
        EXPECT_EQ(read.TolerancingStandard(), RkString(u"ISO"));
        // Fields that do not travel come back at their defaults, empty or 0, and the read still
        // succeeds.
        EXPECT_EQ(read.GetFileName()->IsEmpty(), !row.fileFields);
        EXPECT_EQ(read.Strings().size, row.fileFields ? 1u : 0u);
        EXPECT_EQ(read.FileSize(), row.fileFields ? 4096u : 0u);
        EXPECT_EQ(read.OldFormatValue(), row.legacyValue ? 99u : 0u);
        // A negative number, so the word has to keep its sign on the way.
        EXPECT_EQ(back.status.Word2, -2);
    }
}

TEST(ProductInformationRecord, OldGenericRecordsEndWithAnAllOnesWord) {
    const RkProductInformationGeneric generic;
    for (std::uint32_t version : {4150u, 4168u}) {
        SCOPED_TRACE(version);
        const std::vector<std::uint8_t> bytes = WriteInformation(generic, version);
        RkDeserializationContext context(version);
        // The record is taken apart by hand below, with the plain read calls, so this fixes the
        // layout itself and not just the agreement of writer and reader.
        context.FileInfo().SecondVersion = version;
        RkDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        in.SetReadContext(&context);
        std::uint8_t flag = 0;
        std::int32_t word2 = 0;
        // Starts at 9, as do time, size and flags, so that a value left unread cannot pass for the
        // expected 0.
        std::uint32_t count = 9;
        std::uint32_t time = 9;
        std::uint32_t size = 9;
        RkString name;
        RkString standard;
        ASSERT_EQ(in.ReadBool(flag, 1), 1u);
        EXPECT_EQ(flag, 1u);
        // The order matters: the status word, the number of strings, the file name, the time
        // before the size, and then the standard.
        in.ReadInteger(word2, 1);
        in.ReadUnsignedInteger(count, 1);
        EXPECT_EQ(count, 0u);
        in.ReadString(name);
        in.ReadUnsignedInteger(time, 1);
        in.ReadUnsignedInteger(size, 1);
        in.ReadString(standard);
        // The six doubles are stepped over without a check. They have to be consumed so that the
        // short value is found in its place.
        for (int i = 0; i < 6; ++i) {
            double value = 0.0;
            in.ReadDouble(value, 1);
        }
        std::uint32_t shortValue = 0;
        std::uint32_t flags = 9;
        in.ReadUnsignedInteger(shortValue, 1);
        in.ReadUnsignedInteger(flags, 1);
        // 3 is the short value of a default-constructed generic, not a number given in this test.
        EXPECT_EQ(shortValue, 3u);
        EXPECT_EQ(flags, 0u);
        std::uint32_t end = 0;
        const std::uint32_t more = in.ReadUnsignedInteger(end, 1);
        // At 4150 a word of 0xFFFFFFFF still follows the flags and closes the record. From 4168 on
        // that closing word is no longer expected.
        if (version < 4168) {
            EXPECT_EQ(more, 1u);
            EXPECT_EQ(end, 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(end, 0u);
        }
        EXPECT_EQ(in.GetStatus(), 0u);
    }
}

// The legacy status bool of a generic record: product-flags bit value 2
// travels while the second version is below 6300, the bool itself below 7092.
TEST(ProductInformationRecord, GenericStatusBoolFollowsTheSecondVersion) {
    const RkProductInformationGeneric generic;
    // written is the first status word on the writing side, start the one that the reader has
    // before the call, and expected the same word afterwards.
    struct Row {
        std::uint32_t version;
        std::uint32_t second;
        std::uint32_t written;
        std::uint32_t start;
        std::uint32_t expected;
    };
    const Row rows[] = {
        {5000, 5000, 2, 0, 2},        // set travels
        {5000, 5000, 0, 2 | 8, 8},    // clear travels, other bits stay
        {8227, 6300, 2, 0, 0},        // a bool, but the bit is no longer taken
        {8227, 7092, 2, 0, 0},        // no bool at all
        {4252, 4252, 2, 0, 0},        // before the generic carried it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.version << "/" << row.second << " " << row.written);
        ProductStatusRecord written;
        written.Word1 = row.written;
        ProductStatusRecord start;
        start.Word1 = row.start;
        // Traced for the second row: the reader starts at 2 | 8 = 10, the record says that the bit
        // is clear, and 8 remains. A record can thus take the bit away as well as set it.
        SentinelRoundTrip back(generic, row.version, row.second, written, start);
        ASSERT_EQ(back.result, 1u);
        // Matters above all at second version 6300, where the bool is still in the stream but has
        // no effect: it has to be consumed, or the sentinel would be misread.
        EXPECT_EQ(back.sentinel, kSentinel);
        EXPECT_EQ(back.status.Word1, row.expected);
    }
}

TEST(ProductInformationRecord, BelowTheClassVersionTheOldRecordTravelsIntoAGeneric) {
    RkProductInformationStepvek step;
    step.Strings().Append(RkString(u"n1"));
    step.Strings().Append(RkString(u"n2"));
    step.SetTolerancingStandard(RkString(u"ANSI"));
    step.SetFileName(RkString(u"/parts/a.stp"));
    struct Row {
        std::uint32_t version;
        bool flags;
        bool standard;
    };
    // 4112 is the last version of the old record; the generic rows further up begin at 4113. The
    // other limits are 4071, from which the standard travels, and 3316, from which the value flags
    // do.
    for (const Row row : {Row{4112, true, true}, Row{4071, true, true}, Row{4070, true, false},
                          Row{3316, true, false}, Row{3315, false, false}}) {
        SCOPED_TRACE(row.version);
        SentinelRoundTrip back(step, row.version, row.version, {});
        ASSERT_EQ(back.result, 1u);
        EXPECT_EQ(back.sentinel, kSentinel);
        // A Stepvek was written and a generic comes back, so the class is lost in these versions
        // while its values are kept.
        const RkProductInformationGeneric& read = AsGeneric(back.read);
        ASSERT_EQ(read.Strings().size, 2u);
        EXPECT_EQ(read.Strings()[1], RkString(u"n2"));
        // The unit value travels in all five versions. At 3315 it arrives without its flag, so
        // HasValue is false there although the number is right.
        EXPECT_DOUBLE_EQ(read.UnitValue(), step.Unit());
        EXPECT_EQ(read.TolerancingStandard() == RkString(u"ANSI"), row.standard);
        EXPECT_EQ(read.HasValue(RkProductValueCode::kUnit), row.flags);
        // The file name is not part of the old record.
        EXPECT_TRUE(read.GetFileName()->IsEmpty());
    }
}

TEST(ProductInformationRecord, ADamagedOldRecordFailsWithoutAnInformation) {
    // Six doubles, the flag value, then 2^30 names in a few bytes.
    RkSerializationWriteContext writeContext(4000);
    const std::vector<std::uint8_t> bytes = SerializedBits(writeContext, [](RkSerialization& out) {
        for (int i = 0; i < 6; ++i) {
            out.WriteDouble(1.0);
        }
        out.WriteUnsignedInteger(3);
        out.WriteUnsignedInteger(1u << 30);
    });
    // The claimed count of 2^30 names has nothing behind it. The read must stop with a failure,
    // and here it returns no object at all, unlike the cut records of the next test.
    InformationReadBack back(bytes, 4000);
    EXPECT_EQ(back.result, 0u);
    EXPECT_EQ(back.InputStatus(), 1u);
    EXPECT_EQ(back.information.Get(), nullptr);
}

// A record cut anywhere after its generic flag fails, yet hands back the
// object it made, holding what was read before the cut; a cut before the
// flag makes none.
TEST(ProductInformationRecord, ACutRecordFailsWithTheInformationItRead) {
    const std::vector<std::uint8_t> bytes = WriteInformation(FilledGeneric(), 8227);
    bool standardKept = false;
    std::uint32_t failures = 0;
    // Tries the prefixes from 0 bytes up to two bytes short of the whole. Writing cut + 1 on the
    // left avoids subtracting from a size that could be 0.
    for (std::size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        InformationReadBack back(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut), 8227);
        // A cut near the end may still leave enough for the values to be read. Such a prefix
        // counts as a success and is passed over.
        if (back.result == 1) {
            continue;
        }
        ++failures;
        EXPECT_NE(back.InputStatus(), 0u);
        // One byte is enough to hold the flag, so the empty prefix is the one case without an
        // object. Callers must go by the result: a non-null pointer does not mean that the record
        // was complete.
        ASSERT_EQ(back.information.Get() != nullptr, cut > 0);
        if (cut > 0) {
            const RkProductInformationGeneric& read = AsGeneric(back.information);
            standardKept = standardKept || read.TolerancingStandard() == RkString(u"ISO");
        }
    }
    // Keeps the test from passing without having checked anything, should the prefixes all read
    // successfully.
    EXPECT_GT(failures, 2u);
    EXPECT_TRUE(standardKept) << "a cut past the standard keeps it";
}

// A reader information that writes another type id of its row.
class StepWrittenAs : public RkProductInformationXvlvek {
public:
    // Overriding ModellerType changes the id that the object reports, while its fields stay those
    // of the base class.
    explicit StepWrittenAs(std::uint32_t type) : type(type) {}
    std::uint32_t ModellerType() const override { return type; }

private:
    std::uint32_t type;
};

// A generic information that writes itself as a reader's.
class GenericWrittenAs : public RkProductInformationGeneric {
public:
    explicit GenericWrittenAs(std::uint32_t type) { SetModellerType(type); }
    // Makes the record go out without the mark of a generic, so the reader has to choose a class
    // from the type id.
    bool IsGeneric() const override { return false; }
};

TEST(ProductInformationRecord, ReaderTypesMakeTheirClassAndOthersAGeneric) {
    // The temporary lives until the end of this statement, which is enough: the constructor uses
    // the information and keeps no reference to it.
    SentinelRoundTrip xvl(StepWrittenAs(24), 8227, 8227, {});
    ASSERT_EQ(xvl.result, 1u);
    EXPECT_EQ(xvl.sentinel, kSentinel);
    ASSERT_NE(dynamic_cast<const RkProductInformationXvlvek*>(xvl.read.Get()), nullptr);
    // 24 goes in and 25 comes out. Both ids lead to the same class, which reports its own id, so
    // the original number is not kept.
    EXPECT_EQ(xvl.read->ModellerType(), 25u);

    for (std::uint32_t type : {4u, 99u}) {
        SCOPED_TRACE(type);
        SentinelRoundTrip other(GenericWrittenAs(type), 8227, 8227, {});
        ASSERT_EQ(other.result, 1u);
        EXPECT_EQ(other.sentinel, kSentinel);
        EXPECT_TRUE(other.read->IsGeneric());
        // For 4 and 99 there is no class, and the record is read into a generic. Here the foreign
        // id is kept, in contrast to the 24 above.
        EXPECT_EQ(other.read->ModellerType(), type);
    }
}

TEST(ProductInformationRecord, TheReaderTypeTableGivesEachClassItsFirstId) {
    struct Row {
        std::uint32_t readerType;
        std::uint32_t ownType;
    };
    // Two rows differ in their columns: 24 makes a class that reports 25, and 26 one that reports
    // 27. Elsewhere the id asked for is the id reported.
    const Row rows[] = {{2, 2},   {3, 3},   {5, 5},   {16, 16}, {18, 18}, {19, 19}, {22, 22}, {23, 23}, {24, 25},
                        {25, 25}, {26, 27}, {27, 27}, {28, 28}, {29, 29}, {30, 30}, {32, 32}, {33, 33}, {37, 37}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.readerType);
        // The function returns a bare pointer that the caller has to delete, hence the unique_ptr.
        const std::unique_ptr<RkProductInformation> made(CreateProductInformationForType(row.readerType));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ModellerType(), row.ownType);
        EXPECT_FALSE(made->IsGeneric());
    }
    // Ids in the gaps and at the ends of the table give null, which is the caller's sign to fall
    // back to a generic.
    for (std::uint32_t other : {0u, 1u, 4u, 17u, 31u, 34u, 36u, 38u, 99u}) {
        EXPECT_EQ(CreateProductInformationForType(other), nullptr) << other;
    }
}

// The values of the occurrence's own attribute of that title, null when none.
const RkModellerAttribute* OwnAttribute(RkProductOccurence& occurrence, const char16_t* title) {
    // May be null when the occurrence has no attributes of its own; the loop condition then ends
    // the search at once.
    const RkArrayOfModellerAttributes* own = occurrence.GetOwnModellerAttributes();
    const RkModellerAttribute* found = nullptr;
    for (std::uint32_t i = 0; own != nullptr && i < own->attributes.size; ++i) {
        if (own->attributes[i].GetTitleText() == RkString(title)) {
            // The search goes on after a hit to catch a title listed twice. The pointer returned
            // leads into the occurrence's own array, so it must not be used once the attributes
            // change.
            EXPECT_EQ(found, nullptr) << "listed twice";
            found = &own->attributes[i];
        }
    }
    return found;
}

// The title may be null, which stands for an entry without a title.
void ExpectEntry(const RkSingleModellerAttribute& entry, const char16_t* title, std::uint32_t kind) {
    EXPECT_EQ(entry.GetTitleText(), RkString(title));
    EXPECT_EQ(entry.AttributeType(), kind);
}

// The information is handed over by bare pointer. The tests do not delete it and go on using it
// while the occurrence lives. Null is accepted and gives an occurrence without information.
RkgCountedPtr<RkProductOccurence> OccurrenceWith(RkProductInformation* information) {
    return RkgCountedPtr<RkProductOccurence>(new RkProductOccurence(information, nullptr, nullptr));
}

TEST(ReservedProductInformation, SourceFileDataTravelsAsAttributesAndComesBack) {
    auto* information = new RkProductInformationGeneric();
    information->SetFileName(RkString(u"/parts/\u00e9crou.prt"));
    information->SetFileSize(4096);
    information->SetFileTime(1700000000);
    information->Strings().Append(RkString(u"first"));
    information->Strings().Append(RkString(u"second"));
    RkgCountedPtr<RkProductOccurence> occurrence = OccurrenceWith(information);
    // Twice: a second store replaces the first instead of adding to it.
    ASSERT_EQ(AddReservedProductInformation(*occurrence), 0);
    ASSERT_EQ(AddReservedProductInformation(*occurrence), 0);

    const RkModellerAttribute* file = OwnAttribute(*occurrence, kReservedProductInformationTitle);
    ASSERT_NE(file, nullptr);
    // Still three entries after two stores, and in a fixed order: path, size, time.
    ASSERT_EQ(file->values.size, 3u);
    ExpectEntry(file->values[0], u"FilePath", RkSingleModellerAttribute::kText);
    // The name is held as UTF-8, where U+00E9 becomes the bytes C3 A9. The literal is split
    // because the c of the next letters is a hexadecimal digit and would be read as part of the
    // escape.
    EXPECT_STREQ(file->values[0].value.text, "/parts/\xc3\xa9" "crou.prt");
    ExpectEntry(file->values[1], u"FileSize", RkSingleModellerAttribute::kInteger);
    EXPECT_EQ(file->values[1].value.word, 4096u);
    ExpectEntry(file->values[2], u"FileModificationTime", RkSingleModellerAttribute::kInteger);
    EXPECT_EQ(file->values[2].value.word, 1700000000u);
    const RkModellerAttribute* texts = OwnAttribute(*occurrence, kReservedTextualInformationTitle);
    ASSERT_NE(texts, nullptr);
    ASSERT_EQ(texts->values.size, 2u);
    // The texts carry no title of their own; their position in the list is what keeps them in
    // order.
    ExpectEntry(texts->values[1], nullptr, RkSingleModellerAttribute::kText);
    EXPECT_STREQ(texts->values[1].value.text, "second");

    // What a reader of the record at second version 7085 or later has.
    information->SetFileName(RkString());
    information->SetFileSize(0);
    information->SetFileTime(0);
    information->Strings().Clear();
    // Fills the four emptied fields from the attributes and then removes both attributes. The
    // pointers file and texts from above must not be used after this call.
    ASSERT_EQ(ApplyReservedProductInformation(*occurrence), 0);
    EXPECT_EQ(*information->GetFileName(), RkString(u"/parts/\u00e9crou.prt"));
    EXPECT_EQ(information->FileSize(), 4096u);
    EXPECT_EQ(information->FileTime(), 1700000000u);
    ASSERT_EQ(information->Strings().size, 2u);
    EXPECT_EQ(information->Strings()[0], RkString(u"first"));
    EXPECT_EQ(OwnAttribute(*occurrence, kReservedProductInformationTitle), nullptr);
    EXPECT_EQ(OwnAttribute(*occurrence, kReservedTextualInformationTitle), nullptr);
}

TEST(ReservedProductInformation, NothingToStoreOrNoInformation) {
    RkgCountedPtr<RkProductOccurence> empty = OccurrenceWith(new RkProductInformationGeneric());
    EXPECT_EQ(AddReservedProductInformation(*empty), 0);
    // With nothing to store, not even an empty attribute list is created.
    EXPECT_EQ(empty->GetOwnModellerAttributes(), nullptr);
    EXPECT_EQ(ApplyReservedProductInformation(*empty), 0);

    RkgCountedPtr<RkProductOccurence> none = OccurrenceWith(nullptr);
    // -1 stands for an occurrence without information, whereas one with nothing to store or apply
    // gives 0.
    EXPECT_EQ(AddReservedProductInformation(*none), -1);
    EXPECT_EQ(ApplyReservedProductInformation(*none), -1);
}

TEST(ReservedProductInformation, EntriesOfAnotherKindOrTitleAreIgnoredOthersKept) {
    auto* information = new RkProductInformationGeneric();
    information->SetFileName(RkString(u"kept.prt"));
    RkgCountedPtr<RkProductOccurence> occurrence = OccurrenceWith(information);
    RkModellerAttribute reserved;
    reserved.SetTitle(RkString(kReservedProductInformationTitle));
    RkSingleModellerAttribute path;
    // The title is right but the kind is not: a path must be a text, so this 5 is ignored and the
    // file name stays kept.prt.
    path.SetIntegerValue(5);
    path.SetTitle(RkString(u"FilePath"));
    reserved.values.Append(path);
    RkSingleModellerAttribute size;
    size.SetIntegerValue(77);
    size.SetTitle(RkString(u"FileSize"));
    reserved.values.Append(size);
    // The opposite case, a text where a number is expected. The time stays at 0, and the text is
    // not parsed.
    RkSingleModellerAttribute time("not a number");
    time.SetTitle(RkString(u"FileModificationTime"));
    reserved.values.Append(time);
    AddModellerAttribute(occurrence.GetPointer(), reserved);
    RkModellerAttribute other;
    other.SetTitle(RkString(u"Material"));
    other.AddTextValue("steel");
    AddModellerAttribute(occurrence.GetPointer(), other);

    ASSERT_EQ(ApplyReservedProductInformation(*occurrence), 0);
    EXPECT_EQ(*information->GetFileName(), RkString(u"kept.prt"));
    EXPECT_EQ(information->FileSize(), 77u);
    EXPECT_EQ(information->FileTime(), 0u);
    // The reserved attribute is removed as a whole, although just one of its three entries could
    // be used.
    EXPECT_EQ(OwnAttribute(*occurrence, kReservedProductInformationTitle), nullptr);
    EXPECT_NE(OwnAttribute(*occurrence, u"Material"), nullptr);
}

TEST(UnitScope, SetsTheDefinitionsUnitAndScaleAndPutsThemBack) {
    auto* information = new RkProductInformationGeneric();
    // The unit comes from the definition's information, the scale from the context's lists below.
    information->SetUnitValue(25.4);
    RkgCountedPtr<RkProductDefinition> definition(new RkProductDefinition(information));
    RkgCountedPtr<RkProductDefinition> unlisted(new RkProductDefinition());
    RkSerializationWriteContext context;
    RkgCountedPtr<RkProductDefinition> first(new RkProductDefinition());
    // The two lists belong together by position: definition is second in the first list, so its
    // scale is the second number, 3.0.
    context.ScaledProductDefinitions.Append(first.GetPointer());
    context.ScaledProductDefinitions.Append(definition.GetPointer());
    context.ProductDefinitionScales.Append(2.0);
    context.ProductDefinitionScales.Append(3.0);
    // Points to the block that the guards change. The checks go on using it after another record
    // has become current.
    double* settings = context.GetWriteSettings();
    settings[RkSerializationWriteContext::kUnitFactor] = 10.0;
    settings[RkSerializationWriteContext::kTreeScale] = 0.5;
    {
        UnitScopeGuard guard(&context, *definition);
        EXPECT_DOUBLE_EQ(guard.SavedUnit(), 10.0);
        EXPECT_DOUBLE_EQ(guard.SavedScale(), 0.5);
        EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kUnitFactor], 25.4);
        EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kTreeScale], 3.0);
        {
            // This definition has no information and stands in no list. The unit then falls back
            // to 1.0, while the scale keeps the 3.0 of the outer scope.
            UnitScopeGuard inner(&context, *unlisted);
            EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kUnitFactor], 1.0);
            EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kTreeScale], 3.0);
        }
        // The inner guard puts back what it found, which is the outer guard's value and not the
        // original 10.0. Nested scopes therefore have to end in reverse order, as blocks do.
        EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kUnitFactor], 25.4);
    }
    EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kUnitFactor], 10.0);
    EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kTreeScale], 0.5);

    // A scale list shorter than the definition list leaves the scale.
    context.ProductDefinitionScales.RemoveAt(1);
    try {
        // The definition is still second in its list but just one scale is left, so its position
        // has no scale. The guard must not read past the end and leaves 0.5 in place.
        UnitScopeGuard guard(&context, *definition);
        EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kTreeScale], 0.5);
        // Leaves the block by an exception, so the destructor has to restore the unit while the
        // stack unwinds.
        throw std::runtime_error("write failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kUnitFactor], 10.0);

    // The values go back into the block they came from, even when another
    // product record became current meanwhile.
    RkProductOccurenceRecord record;
    {
        UnitScopeGuard guard(&context, *definition);
        // If the guard asked the context for the current block again at its end, it would write
        // 10.0 into this record and leave 25.4 in the first block.
        context.CurrentProductRecord = &record;
    }
    // Cleared because record is declared after context and so is destroyed before it; the context
    // would be left with a pointer to a dead object.
    context.CurrentProductRecord = nullptr;
    EXPECT_DOUBLE_EQ(settings[RkSerializationWriteContext::kUnitFactor], 10.0);
    // The record's own block was not touched and still has its initial 1.0.
    EXPECT_DOUBLE_EQ(record.WriteSettings[RkSerializationWriteContext::kUnitFactor], 1.0);

    // A null context is accepted: there is nothing to change or restore, and both saved values
    // read 1.0.
    const UnitScopeGuard without(nullptr, *definition);
    EXPECT_DOUBLE_EQ(without.SavedUnit(), 1.0);
    EXPECT_DOUBLE_EQ(without.SavedScale(), 1.0);
}

}  // namespace
