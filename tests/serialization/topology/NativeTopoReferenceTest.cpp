// References on topological items in the native format: the version forms
// of the record, the single index, and the target found again through the
// topology tables of the read context.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkIdentifierTriple.h"
#include "base/RkReferenceOnTopoItem.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkStepIdentifier.h"
#include "streaming/TopoContextTables.h"
#include "support/NativeRecordReads.h"
#include "support/SerializedBits.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace {

using palvex::test::Boolean;
using palvex::test::SkipEmptyBase;
using palvex::test::Unsigned;

// Written behind a record and read after it, so a read that takes too few or too many bits is
// noticed.
constexpr std::uint32_t kSentinel = 0x1F2E3;

// Tables are kept per context. A context of its own puts each body in a separate table, which the
// test of the table number relies on.
RkgCountedPtr<RkBrepData> BodyInItsOwnContext() {
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
    return body;
}

std::int32_t Integer(RkDeserialization& stream) {
    // A starting value that no test expects, so a failed read cannot pass for the right number.
    std::int32_t value = -99;
    EXPECT_EQ(stream.ReadInteger(value), 1u);
    return value;
}

std::vector<std::uint8_t> Written(RkSerializationWriteContext& context, RkReferenceOnTopoItem& reference) {
    return palvex::test::SerializedBits(context, [&](RkSerialization& out) {
        reference.Serialize(out);
        out.WriteUnsignedInteger(kSentinel);
    });
}

}  // namespace

// 3335 and 3336, then 4194 and 4195, are the last and first versions on either side of a change of
// form. Each record is checked field by field and then read back by the class.
TEST(NativeTopoReference, EachVersionWritesItsFormOfTheRecord) {
    // Below 3336 the class has no record; below 4195 the identifier is a
    // counted run of four zero characters.
    for (const std::uint32_t version : {3335u, 3336u, 4194u, 4195u, 6299u}) {
        SCOPED_TRACE(version);
        RkgCountedPtr<RkReferenceOnTopoItem> reference(new RkReferenceOnTopoItem());
        reference->SetItemKind(1000006);
        reference->Indices().Append(4);
        RkSerializationWriteContext context(version);
        const std::vector<std::uint8_t> bytes = Written(context, *reference);
        PlainReader in(bytes, version);
        if (version < 3336) {
            // With no record written, the sentinel is the first thing in the stream, and there is
            // nothing to read back.
            EXPECT_EQ(Unsigned(in.stream), kSentinel);
            continue;
        }
        EXPECT_EQ(Unsigned(in.stream), 1000077u);
        SkipEmptyBase(in.stream, version);
        // The fields follow in fixed order: the target's Boolean, the item kind, the index, the
        // identifier. Without a target, no table number or item index comes after the Boolean.
        EXPECT_EQ(Boolean(in.stream), 0u) << "no target";
        EXPECT_EQ(Integer(in.stream), 1000006);
        EXPECT_EQ(Integer(in.stream), 4);
        if (version >= 4195) {
            RkIdentifierTriple identifier;
            // Set to 7 first, so the 0 below must have come from the stream. The character of 0xEE
            // in the older form serves the same end.
            identifier.CadPersistentIdentifier = 7;
            ASSERT_EQ(ReadStepIdentifier(identifier, in.stream), 1u);
            EXPECT_EQ(identifier.CadPersistentIdentifier, 0u);
        } else {
            EXPECT_EQ(Unsigned(in.stream), 4u);
            for (int i = 0; i < 4; ++i) {
                std::uint8_t character = 0xEE;
                ASSERT_EQ(in.stream.ReadCharacter(character), 1u);
                EXPECT_EQ(character, 0u);
            }
        }
        EXPECT_EQ(Unsigned(in.stream), kSentinel);

        // It reads back whole, in either form.
        PlainReader reader(bytes, version);
        // The caller takes the type id off the stream; Deserialize starts with the field behind
        // it.
        EXPECT_EQ(Unsigned(reader.stream), 1000077u);
        RkgCountedPtr<RkReferenceOnTopoItem> read(new RkReferenceOnTopoItem());
        ASSERT_EQ(read->Deserialize(reader.stream), 1u);
        EXPECT_EQ(read->GetItemKind(), 1000006u);
        ASSERT_EQ(read->Indices().size, 1u);
        EXPECT_EQ(read->Indices().data[0], 4u);
        EXPECT_EQ(Unsigned(reader.stream), kSentinel);
    }
}

// The record has room for one index. A list of none or of several is written as -1 and reads back
// empty, so {4, 2} loses both its entries while {9} survives.
TEST(NativeTopoReference, OnlyASingleIndexTravels) {
    for (const std::vector<std::uint32_t>& indices :
         {std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{9}, std::vector<std::uint32_t>{4, 2}}) {
        SCOPED_TRACE(indices.size());
        RkgCountedPtr<RkReferenceOnTopoItem> reference(new RkReferenceOnTopoItem());
        for (const std::uint32_t index : indices) {
            reference->Indices().Append(index);
        }
        RkSerializationWriteContext context(5000);
        const std::vector<std::uint8_t> bytes = Written(context, *reference);
        PlainReader in(bytes, 5000);
        EXPECT_EQ(Unsigned(in.stream), 1000077u);
        SkipEmptyBase(in.stream);
        EXPECT_EQ(Boolean(in.stream), 0u);
        // The item kind was never set here. It is read just to reach the index behind it, and its
        // value is not checked.
        Integer(in.stream);
        EXPECT_EQ(Integer(in.stream), indices.size() == 1 ? 9 : -1);
        PlainReader reader(bytes, 5000);
        EXPECT_EQ(Unsigned(reader.stream), 1000077u);
        RkgCountedPtr<RkReferenceOnTopoItem> read(new RkReferenceOnTopoItem());
        ASSERT_EQ(read->Deserialize(reader.stream), 1u);
        EXPECT_EQ(read->Indices().size, indices.size() == 1 ? 1u : 0u);
    }
}

// A target is written as two numbers, its table and its index in that table, and never as an
// address. The reader must therefore have its tables registered, in the writer's order, before it
// deserializes the reference.
TEST(NativeTopoReference, TheTargetTravelsByItsPlaceInTheTopologyTables) {
    const RkgCountedPtr<RkBrepData> first = BodyInItsOwnContext();
    const RkgCountedPtr<RkBrepData> target = BodyInItsOwnContext();
    RkSerializationWriteContext context(5000);
    // The order of registration gives the table numbers: first goes to table 0, target to table 1.
    context.TopoContexts().Register(first.Get(), 0, nullptr, nullptr);
    context.TopoContexts().Register(target.Get(), 0, nullptr, nullptr);
    RkgCountedPtr<RkReferenceOnTopoItem> reference(new RkReferenceOnTopoItem());
    reference->BrepData() = RkgCountedPtr<RkStep>(target.Get());
    const std::vector<std::uint8_t> bytes = Written(context, *reference);
    {
        PlainReader in(bytes, 5000);
        EXPECT_EQ(Unsigned(in.stream), 1000077u);
        SkipEmptyBase(in.stream);
        EXPECT_EQ(Boolean(in.stream), 1u);
        EXPECT_EQ(Unsigned(in.stream), 1u) << "the second table";
        // The index within the table: the target is the sole body there, so it is 0.
        EXPECT_EQ(Unsigned(in.stream), 0u);
    }
    // The reader's tables hold other bodies at the same places.
    const RkgCountedPtr<RkBrepData> readFirst = BodyInItsOwnContext();
    const RkgCountedPtr<RkBrepData> readTarget = BodyInItsOwnContext();
    PlainReader reader(bytes, 5000);
    reader.context.TopoContexts().Register(readFirst.Get(), 0, nullptr, nullptr);
    reader.context.TopoContexts().Register(readTarget.Get(), 0, nullptr, nullptr);
    EXPECT_EQ(Unsigned(reader.stream), 1000077u);
    RkgCountedPtr<RkReferenceOnTopoItem> read(new RkReferenceOnTopoItem());
    ASSERT_EQ(read->Deserialize(reader.stream), 1u);
    // Table 1, item 0 leads to the reader's own body at that place, not to the body that was
    // written.
    EXPECT_EQ(read->BrepData().GetPointer(), readTarget.Get());
    EXPECT_EQ(Unsigned(reader.stream), kSentinel);

    // Tables that do not hold the place fail the read.
    PlainReader unknown(bytes, 5000);
    // With one table registered, table number 1 from the record has nothing to match. The read
    // returns 0 with status 1 and leaves the target null.
    unknown.context.TopoContexts().Register(readFirst.Get(), 0, nullptr, nullptr);
    EXPECT_EQ(Unsigned(unknown.stream), 1000077u);
    RkgCountedPtr<RkReferenceOnTopoItem> lost(new RkReferenceOnTopoItem());
    EXPECT_EQ(lost->Deserialize(unknown.stream), 0u);
    EXPECT_EQ(unknown.stream.GetStatus(), 1u);
    EXPECT_EQ(lost->BrepData().GetPointer(), nullptr);
}

// Cuts the record at every byte short of its full length, once with the counted run of characters
// (4194) and once with the later identifier (5000).
TEST(NativeTopoReference, ACutRecordFailsWithAStatus) {
    RkgCountedPtr<RkReferenceOnTopoItem> reference(new RkReferenceOnTopoItem());
    reference->Indices().Append(3);
    for (const std::uint32_t version : {4194u, 5000u}) {
        SCOPED_TRACE(version);
        RkSerializationWriteContext context(version);
        // No sentinel here: a cut through it would leave the record whole, and the read would
        // rightly succeed.
        const std::vector<std::uint8_t> whole = palvex::test::SerializedBits(
            context, [&](RkSerialization& out) { reference->Serialize(out); });
        for (std::size_t cut = 1; cut < whole.size(); ++cut) {
            SCOPED_TRACE(cut);
            PlainReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + cut), version);
            std::uint32_t type = 0;
            // Some cuts fall inside the type id. They are passed over, because Deserialize expects
            // the id to have been read already.
            if (reader.stream.ReadUnsignedInteger(type) == 0) {
                continue;
            }
            RkgCountedPtr<RkReferenceOnTopoItem> read(new RkReferenceOnTopoItem());
            EXPECT_EQ(read->Deserialize(reader.stream), 0u);
            EXPECT_NE(reader.stream.GetStatus(), 0u);
        }
    }
}
