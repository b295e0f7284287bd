// Standards, their attributes and norms in the own format: each record reads
// back into an equal object, null entries keep their place, the creating
// readers take only their own classes, and damaged records fail cleanly.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/RkTypeIds.h"
#include "base/standards/RkStandard.h"
#include "base/standards/RkStandardAttrib.h"
#include "model/standards/RkNorme.h"
#include "model/standards/RkStandardsMap.h"
#include "serialization/graphics/RkStandardStreaming.h"
#include "support/NativeRecordReads.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Writes standards, attributes and norms as native records and reads them back through the
// creating readers, which take a type id and build the matching object. Written appends a sentinel
// to a record, so a test can see that reading stopped at its end. Frame supplies a nested standard
// with empty entries for the round-trip and damage tests. Norms differ in storing positions
// instead of the standards themselves, so they have to be prepared in the writer's context before
// they are written.
constexpr std::uint32_t kVersion = 6000;
constexpr std::uint32_t kSentinel = 0x2468A;

class NativeStandards : public palvex::test::SessionTest {};

// Read the result at kVersion too. Tests that need a bare record or a prepared context use a
// PrcEntityWriter directly instead.
std::vector<std::uint8_t> Written(const std::function<void(RkSerialization&)>& write) {
    PrcEntityWriter writer(kVersion);
    return writer.Write([&](RkSerialization& s) {
        write(s);
        s.WriteUnsignedInteger(kSentinel);
    });
}

template <class T>
RkgCountedPtr<T> Attribute(const char16_t* name) {
    return RkgCountedPtr<T>(new T(RkString(name)));
}

RkgArray<double> Doubles(std::initializer_list<double> values) {
    RkgArray<double> out;
    for (double v : values) {
        out.Append(v);
    }
    return out;
}

// A general standard "frame" with children {general "inner", null, plain} and
// attributes {width 3, null, label "A4"}.
RkgCountedPtr<RkStandardGeneral> Frame() {
    RkgCountedPtr<RkStandardGeneral> frame(new RkStandardGeneral());
    frame->SetName(RkString(u"frame"));
    RkgCountedPtr<RkStandardGeneral> inner(new RkStandardGeneral());
    inner->SetName(RkString(u"inner"));
    // Wrapping the raw pointer again gives a second counted pointer to the same object. This works
    // only if the count lives in the object; the temporary from Attribute lives until the end of
    // the statement.
    inner->AddAttribute(RkgCountedPtr<RkStandardAttrib>(Attribute<RkStandardAttribDouble>(u"gap").GetPointer()));
    frame->AddStandard(RkgCountedPtr<RkStandard>(inner.GetPointer()));
    // The empty entry is put straight into the array through a const_cast, bypassing AddStandard.
    // It must sit between two real children, so that dropping it would move the plain standard
    // from position 2 to 1.
    const_cast<RkgArray<RkgCountedPtr<RkStandard>>&>(frame->Standards()).Append(RkgCountedPtr<RkStandard>());
    frame->AddStandard(RkgCountedPtr<RkStandard>(new RkStandard()));
    RkgCountedPtr<RkStandardAttribInt> width = Attribute<RkStandardAttribInt>(u"width");
    width->SetValue(3);
    frame->AddAttribute(RkgCountedPtr<RkStandardAttrib>(width.GetPointer()));
    // The same for the attributes: the empty entry takes position 1, ahead of the label at 2.
    const_cast<RkgArray<RkgCountedPtr<RkStandardAttrib>>&>(frame->Attributes()).Append(RkgCountedPtr<RkStandardAttrib>());
    RkgCountedPtr<RkStandardAttribString> label = Attribute<RkStandardAttribString>(u"label");
    label->SetValue(RkString(u"A4"));
    frame->AddAttribute(RkgCountedPtr<RkStandardAttrib>(label.GetPointer()));
    return frame;
}

}  // namespace

// One attribute of each listed class is written, rebuilt from its type id and compared in both
// directions, since an equality that looks at one side alone could hide a lost field. The second
// half reads the raw fields to fix how floats and integer arrays are stored.
TEST_F(NativeStandards, EveryAttributeKindReadsBackEqualWithItsExactValue) {
    RkgCountedPtr<RkStandardAttribFloat> tenth = Attribute<RkStandardAttribFloat>(u"tenth");
    tenth->SetValue(0.1f);
    RkgCountedPtr<RkStandardAttribDouble> pi = Attribute<RkStandardAttribDouble>(u"pi");
    pi->SetValue(3.141592653589793);
    RkgCountedPtr<RkStandardAttribInt> negative = Attribute<RkStandardAttribInt>(u"negative");
    negative->SetValue(-7);
    RkgCountedPtr<RkStandardAttribUInt> large = Attribute<RkStandardAttribUInt>(u"large");
    large->SetValue(0xFFFFFFF0u);
    RkgCountedPtr<RkStandardAttribString> text = Attribute<RkStandardAttribString>(u"text");
    text->SetValue(RkString(u"\u00e9t\u00e9"));
    RkgCountedPtr<RkStandardAttribADouble> doubles = Attribute<RkStandardAttribADouble>(u"doubles");
    doubles->SetValue(Doubles({1.5, -2.25, 1e300}));
    // Gets no value, so it covers the empty array.
    RkgCountedPtr<RkStandardAttribADouble> none = Attribute<RkStandardAttribADouble>(u"none");
    RkgCountedPtr<RkStandardAttribAInt> words = Attribute<RkStandardAttribAInt>(u"words");
    // The highest unsigned value does not fit a signed integer as a number, so it shows whether
    // the bits survive.
    words->Value().Append(0xFFFFFFFFu);
    words->Value().Append(12u);
    RkgCountedPtr<RkStandardAttribWithName> bare = Attribute<RkStandardAttribWithName>(u"bare");
    const RkStandardAttrib* rows[] = {tenth.GetPointer(), pi.GetPointer(),      negative.GetPointer(),
                                      large.GetPointer(), text.GetPointer(),    doubles.GetPointer(),
                                      none.GetPointer(),  words.GetPointer(),   bare.GetPointer()};
    for (const RkStandardAttrib* original : rows) {
        SCOPED_TRACE(original->GetType());
        PrcEntityReader reader(Written([&](RkSerialization& s) {
            // The cast is there because Serialize is called through a non-const pointer.
            const_cast<RkStandardAttrib*>(original)->Serialize(s);
        }), kVersion);
        RkgCountedPtr<RkStandardAttrib> read;
        ASSERT_EQ(CreateStandardAttribFromTypeId(reader.stream, read), 1u);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetType(), original->GetType());
        EXPECT_TRUE(read->IsEqual(original));
        EXPECT_TRUE(original->IsEqual(read.GetPointer()));
        // The sentinel must come next; an attribute that reads a field too few or too many would
        // miss it.
        EXPECT_EQ(palvex::test::Unsigned(reader.stream), kSentinel);
        EXPECT_EQ(reader.Status(), 0u);
    }
    // The float travels as the double of 0.1f, not as 0.1.
    PrcEntityReader raw(Written([&](RkSerialization& s) { tenth->Serialize(s); }), kVersion);
    EXPECT_EQ(palvex::test::Unsigned(raw.stream), kRkStandardAttribFloatType);
    RkString name;
    ASSERT_EQ(raw.stream.ReadString(name), 1u);
    double wide = 0;
    ASSERT_EQ(raw.stream.ReadDouble(wide), 1u);
    // Widening 0.1f gives about 0.10000000149, which differs from the double 0.1. Comparing
    // exactly shows that no decimal rounding takes place on the way.
    EXPECT_EQ(wide, static_cast<double>(0.1f));
    EXPECT_NE(wide, 0.1);
    // The u32 array travels as Integer bits, the empty array as a zero count.
    PrcEntityReader bits(Written([&](RkSerialization& s) {
        words->Serialize(s);
        none->Serialize(s);
    }), kVersion);
    EXPECT_EQ(palvex::test::Unsigned(bits.stream), kRkStandardAttribAIntType);
    ASSERT_EQ(bits.stream.ReadString(name), 1u);
    EXPECT_EQ(palvex::test::Unsigned(bits.stream), 2u);
    std::int32_t first = 0;
    ASSERT_EQ(bits.stream.ReadInteger(first), 1u);
    // All 32 bits set read as -1 when taken as a signed integer; the attribute's reader has to
    // turn that back into 0xFFFFFFFF.
    EXPECT_EQ(first, -1);
    std::int32_t second = 0;
    // Read just to get past the second word, so the next record's type id is what follows.
    ASSERT_EQ(bits.stream.ReadInteger(second), 1u);
    EXPECT_EQ(palvex::test::Unsigned(bits.stream), kRkStandardAttribADoubleType);
    ASSERT_EQ(bits.stream.ReadString(name), 1u);
    EXPECT_EQ(name.Compare(u"none"), 0);
    // The empty array is its type id, its name and a count of 0, with no values behind it.
    EXPECT_EQ(palvex::test::Unsigned(bits.stream), 0u);
}

// The same bytes are read twice to get two separate but equal objects. Both must equal the
// original and, when added to a map, share one position.
TEST_F(NativeStandards, NullEntriesKeepTheirPlaceAndReadStandardsMergeWithoutARaise) {
    const RkgCountedPtr<RkStandardGeneral> frame = Frame();
    const std::vector<std::uint8_t> bytes = Written([&](RkSerialization& s) { frame->Serialize(s); });
    RkgCountedPtr<RkStandard> copies[2];
    for (RkgCountedPtr<RkStandard>& read : copies) {
        PrcEntityReader reader(bytes, kVersion);
        ASSERT_EQ(CreateStandardEntryFromTypeId(reader.stream, read), 1u);
        EXPECT_EQ(palvex::test::Unsigned(reader.stream), kSentinel);
        ASSERT_TRUE(read);
        // The type has to be certain before the static_cast below.
        ASSERT_EQ(read->GetType(), kRkStandardGeneralType);
        const auto* general = static_cast<const RkStandardGeneral*>(read.GetPointer());
        EXPECT_EQ(general->GetName()->Compare(u"frame"), 0);
        ASSERT_EQ(general->NumberOfStandards(), 3u);
        ASSERT_NE(general->GetStandard(0), nullptr);
        EXPECT_EQ(general->GetStandard(0)->GetName()->Compare(u"inner"), 0);
        EXPECT_NE(general->GetStandard(0)->FindAttribute(RkString(u"gap")), nullptr);
        // The gap keeps its place, which is why the plain standard is still found at 2.
        EXPECT_EQ(general->GetStandard(1), nullptr);
        ASSERT_NE(general->GetStandard(2), nullptr);
        EXPECT_EQ(general->GetStandard(2)->GetType(), kRkStandardType);
        ASSERT_EQ(general->Attributes().size, 3u);
        EXPECT_FALSE(general->Attributes().data[1]);
        // The label lies behind the empty attribute, so the search by name has to step over a null
        // entry to reach it.
        EXPECT_EQ(static_cast<const RkStandardAttribString*>(general->FindAttribute(RkString(u"label")))
                      ->Value()
                      .Compare(u"A4"),
                  0);
        EXPECT_TRUE(read->IsEqual(frame.GetPointer()));
    }
    // Two read copies pool into one position; the null attribute compares
    // without a raise.
    RkStandardsMap map;
    EXPECT_EQ(FindOrAddEqualEntry(map, copies[0]), 0);
    // The second copy is a different object, so getting 0 again means it was matched by content.
    // The plain standard after it matches nothing and gets 1.
    EXPECT_EQ(FindOrAddEqualEntry(map, copies[1]), 0);
    EXPECT_EQ(FindOrAddEqualEntry(map, RkgCountedPtr<RkStandard>(new RkStandard())), 1);
}

// The readers for norms, standards and attributes are run against ids they should accept or
// refuse. The id for no object counts as success with an empty result, whereas a wrong class gives
// 0, again with an empty result.
TEST_F(NativeStandards, TheCreatingReadersTakeOnlyTheirOwnClasses) {
    using Reader = std::function<std::uint32_t(RkDeserialization&, bool&)>;
    const Reader norm = [](RkDeserialization& s, bool& made) {
        // The out pointer starts with an object in it, so that a reader which merely leaves it
        // alone is caught: made would then be true.
        RkgCountedPtr<RkNorme> out(new RkNorme());
        const std::uint32_t answer = CreateStandardFromTypeId(s, out);
        made = static_cast<bool>(out);
        return answer;
    };
    const Reader entry = [](RkDeserialization& s, bool& made) {
        RkgCountedPtr<RkStandard> out(new RkStandard());
        const std::uint32_t answer = CreateStandardEntryFromTypeId(s, out);
        made = static_cast<bool>(out);
        return answer;
    };
    const Reader attribute = [](RkDeserialization& s, bool& made) {
        RkgCountedPtr<RkStandardAttrib> out(new RkStandardAttrib());
        const std::uint32_t answer = CreateStandardAttribFromTypeId(s, out);
        made = static_cast<bool>(out);
        return answer;
    };
    const struct {
        const char* what;
        Reader read;
        std::uint32_t typeId;
        bool accepted;
    } rows[] = {
        {"norm reader, no object", norm, kNoStandardTypeId, true},
        {"standard reader, no object", entry, kNoStandardTypeId, true},
        {"attribute reader, no object", attribute, kNoStandardTypeId, true},
        {"a norm's id to the standard reader", entry, kRkNormeType, false},
        {"a standard's id to the norm reader", norm, kRkStandardType, false},
        {"another class's id to the norm reader", norm, 1000052, false},
        {"the attribute root", attribute, kRkStandardAttribType, false},
        {"a standard's id to the attribute reader", attribute, kRkStandardGeneralType, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PrcEntityReader reader(Written([&](RkSerialization& s) { s.WriteTypeId(row.typeId); }), kVersion);
        // The count is taken before the read, because earlier refusals may already have raised it.
        // Just the increase is compared.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        bool made = true;
        EXPECT_EQ(row.read(reader.stream, made), row.accepted ? 1u : 0u);
        EXPECT_FALSE(made);
        // A refused id is traced and leaves the input status to the caller.
        EXPECT_EQ(reader.Status(), 0u);
        EXPECT_EQ(palvex::detail::LastReadError().count > traces, !row.accepted);
        if (row.accepted) {
            // Checked for accepted rows alone: there the reader took the id and nothing more.
            EXPECT_EQ(palvex::test::Unsigned(reader.stream), kSentinel);
        }
    }
    // 1001581 makes a bare named attribute: an empty name reads, then the
    // sentinel.
    PrcEntityReader reader(Written([](RkSerialization& s) {
        // This class has no value field, so the record is complete after the name.
        s.WriteTypeId(kRkStandardAttribWithNameType);
        s.WriteString(RkString(u"n"));
    }), kVersion);
    RkgCountedPtr<RkStandardAttrib> out;
    ASSERT_EQ(CreateStandardAttribFromTypeId(reader.stream, out), 1u);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetType(), kRkStandardAttribWithNameType);
    EXPECT_EQ(out->GetName()->Compare(u"n"), 0);
}

// Covers truncated records, counts far larger than the data and nesting that goes too deep. The
// readers must answer 0 in these cases and not throw.
TEST_F(NativeStandards, DamagedRecordsFailWithoutARaise) {
    const RkgCountedPtr<RkStandardGeneral> frame = Frame();
    PrcEntityWriter writer(kVersion);
    // Written is not used here: without the sentinel, the bytes cut off belong to the record
    // itself.
    const std::vector<std::uint8_t> whole = writer.Write([&](RkSerialization& s) { frame->Serialize(s); });
    // Every cut: a failure, and what was made stays in the out pointer for
    // the caller to release.
    for (std::size_t size = 0; size + 1 < whole.size(); ++size) {
        SCOPED_TRACE(size);
        PrcEntityReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)),
                               kVersion);
        RkgCountedPtr<RkStandard> read;
        EXPECT_EQ(CreateStandardEntryFromTypeId(reader.stream, read), 0u);
    }
    // Counts no section can hold fail before anything is sized by them.
    const struct {
        const char* what;
        std::function<void(RkSerialization&)> write;
    } counts[] = {
        {"children", [](RkSerialization& s) {
             s.WriteTypeId(kRkStandardType);
             // 1u << 30 announces 1073741824 children with nothing behind the count.
             s.WriteUnsignedInteger(1u << 30);
         }},
        {"attributes", [](RkSerialization& s) {
             s.WriteTypeId(kRkStandardGeneralType);
             s.WriteUnsignedInteger(0);
             s.WriteString(RkString(u"g"));
             s.WriteUnsignedInteger(1u << 30);
         }},
        {"array values", [](RkSerialization& s) {
             s.WriteTypeId(kRkStandardGeneralType);
             s.WriteUnsignedInteger(0);
             s.WriteString(RkString(u"g"));
             // One attribute is announced and begun properly, so the bad count lies in its array.
             // The failure has to pass from the array through the attribute to the standard being
             // read.
             s.WriteUnsignedInteger(1);
             s.WriteTypeId(kRkStandardAttribADoubleType);
             s.WriteString(RkString(u"a"));
             s.WriteUnsignedInteger(0xFFFFFFFFu);
         }},
    };
    for (const auto& row : counts) {
        SCOPED_TRACE(row.what);
        PrcEntityReader reader(writer.Write(row.write), kVersion);
        RkgCountedPtr<RkStandard> read;
        EXPECT_EQ(CreateStandardEntryFromTypeId(reader.stream, read), 0u);
        // Here the status is checked too: a bad count marks the stream, unlike a refused type id.
        EXPECT_EQ(reader.Status(), 1u);
    }
    // 64 nested standards read; one more is a damaged stream.
    for (const std::uint32_t depth : {64u, 65u}) {
        SCOPED_TRACE(depth);
        PrcEntityReader reader(writer.Write([&](RkSerialization& s) {
            // Writes depth - 1 standards with one child each, then an innermost one without
            // children. For 64 that is 63 + 1 levels, the deepest nesting that is accepted.
            for (std::uint32_t i = 1; i < depth; ++i) {
                s.WriteTypeId(kRkStandardType);
                s.WriteUnsignedInteger(1);
            }
            s.WriteTypeId(kRkStandardType);
            s.WriteUnsignedInteger(0);
        }), kVersion);
        RkgCountedPtr<RkStandard> read;
        EXPECT_EQ(CreateStandardEntryFromTypeId(reader.stream, read), depth <= 64 ? 1u : 0u);
        EXPECT_EQ(reader.Status(), depth <= 64 ? 0u : 1u);
    }
}

// A norm stores an index per slot, not the standards. The indices come from the preparing pass,
// which numbers the standards in the order it meets them and not by name or creation.
TEST_F(NativeStandards, NormsWriteTheFilePositionsOfPreparedStandards) {
    RkgCountedPtr<RkStandardGeneral> a(new RkStandardGeneral());
    a->SetName(RkString(u"a"));
    RkgCountedPtr<RkStandardGeneral> b(new RkStandardGeneral());
    b->SetName(RkString(u"b"));
    RkgCountedPtr<RkNorme> norm(new RkNorme(RkString(u"norm")));
    norm->SetStandard(0, RkgCountedPtr<RkStandard>(b.GetPointer()));
    // Setting slot 2 straight after slot 0 leaves slot 1 empty; it still counts, so three slots
    // are written.
    norm->SetStandard(2, RkgCountedPtr<RkStandard>(a.GetPointer()));
    PrcEntityWriter writer(kVersion);
    // Must run before the write and on the same writer, as the positions are kept in its context.
    norm->PrepareSerialize(writer.context);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) { norm->Serialize(s); });
    PrcEntityReader raw(bytes, kVersion);
    EXPECT_EQ(palvex::test::Unsigned(raw.stream), kRkNormeType);
    RkString name;
    ASSERT_EQ(raw.stream.ReadString(name), 1u);
    EXPECT_EQ(palvex::test::Unsigned(raw.stream), 3u);
    // None of the expected values is 9, so a slot that was not read cannot pass.
    std::int32_t written[3] = {9, 9, 9};
    for (std::int32_t& value : written) {
        ASSERT_EQ(raw.stream.ReadInteger(value), 1u);
    }
    // b first prepared: file index 0; the empty slot -1; a: 1.
    EXPECT_EQ(written[0], 0);
    EXPECT_EQ(written[1], -1);
    EXPECT_EQ(written[2], 1);
}
