// References across file structures and onto topological items, the type
// tables behind them, key strings and key names.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "model/RkFileStructure.h"
#include "visual/RkFilter.h"
#include "streaming/RkPrcReferences.h"
#include "streaming/RkReferencableTypes.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkUniqueIdTables.h"
#include "support/PrcEntityStreams.h"
#include "support/SerializedBits.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace {

using Codes = std::vector<std::uint32_t>;

// The identity of the structure being written or read throughout. A reference to it travels as a
// same-file bit of 1 without a UUID, while one to kOtherUuid carries its four words.
const RkUuid kOwnUuid(1, 2, 3, 4);
const RkUuid kOtherUuid(5, 6, 7, 8);

// Streams of the file structure kOwnUuid.
struct Writer : palvex::test::PrcEntityWriter {
    // The identity is fixed here, so whether a reference counts as local depends on the UUID that
    // the test puts into it.
    explicit Writer(std::uint32_t version) : PrcEntityWriter(version, kOwnUuid) {}
};
struct Reader : palvex::test::PrcEntityReader {
    // Has to name the same structure as Writer: a local reference carries no UUID on the stream,
    // and the reader fills it in from this one.
    Reader(std::vector<std::uint8_t> data, std::uint32_t version)
        : PrcEntityReader(std::move(data), version, true, kOwnUuid) {}
};

RkReferenceUniqueIdentifier Reference(const RkUuid& uuid, std::uint32_t type, std::int32_t index) {
    RkReferenceUniqueIdentifier reference;
    reference.Uuid = uuid;
    reference.Type = type;
    reference.Index = index;
    return reference;
}

// Writes the words in array order as separate unsigned integers, which is how they stand in a
// reference after a same-file bit of 0.
void WriteUuid(RkgSerialization& o, const RkUuid& uuid) {
    for (const std::uint32_t word : uuid.Words) {
        o.WriteUnsignedInteger(word);
    }
}

// Copies into a std::vector so that one EXPECT_EQ compares length and elements together.
std::vector<std::uint32_t> Values(const RkgArray<std::uint32_t>& list) {
    return std::vector<std::uint32_t>(list.data, list.data + list.size);
}

}  // namespace

TEST(PrcReferences, TypeTablesInFull) {
    // The mapping is many to one: 1000008, 1000015 and 1000016 all give 148. The result 0 means
    // that there is no code, as for 1000013 inside the range and for 1000001 and 1000020 at its
    // ends.
    const std::pair<std::uint32_t, std::uint32_t> forward[] = {
        {1000002, 144}, {1000003, 143}, {1000004, 144}, {1000005, 143}, {1000006, 146}, {1000007, 147},
        {1000008, 148}, {1000009, 149}, {1000010, 150}, {1000011, 151}, {1000012, 154}, {1000013, 0},
        {1000014, 141}, {1000015, 148}, {1000016, 148}, {1000017, 145}, {1000018, 153}, {1000019, 157},
        {1000001, 0},   {1000020, 0},   {0, 0},
    };
    for (const auto& [typeId, prc] : forward) {
        EXPECT_EQ(PrcTopologyTypeOfTypeId(typeId), prc) << typeId;
    }
    // Where several type ids share a code, the lowest comes back: 144 gives 1000002 and not
    // 1000004, so an id may change on a round trip through its code. A code without an id gives -1
    // here, not the 0 of the forward table.
    const std::pair<std::uint32_t, std::int32_t> inverse[] = {
        {141, 1000014}, {143, 1000003}, {144, 1000002}, {145, 1000017}, {146, 1000006}, {147, 1000007},
        {148, 1000008}, {149, 1000009}, {150, 1000010}, {151, 1000011}, {153, 1000018}, {154, 1000012},
        {157, 1000019}, {142, -1},      {152, -1},      {155, -1},      {156, -1},      {0, -1},
    };
    for (const auto& [prc, typeId] : inverse) {
        EXPECT_EQ(TypeIdOfPrcTopologyType(prc), typeId) << prc;
    }
    // Runs one code past the table on both sides. Having a type id does not make a code a topology
    // type: 141, 147, 153, 154 and 157 are in the table above and still give false.
    for (std::uint32_t code = 140; code <= 158; ++code) {
        const bool topology = (code >= 143 && code <= 146) || (code >= 148 && code <= 151);
        EXPECT_EQ(IsTopologyPrcType(code), topology) << code;
    }
    // 206 is the code that opens a reference on a topological item; such a reference cannot itself
    // be the target of an entity reference.
    EXPECT_FALSE(IsReferencablePrcType(206));
    RkgCountedPtr<RkFilter> filter(new RkFilter());
    EXPECT_FALSE(IsTopologyEntity(filter.GetPointer()));
    EXPECT_FALSE(IsTopologyEntity(nullptr));
}

TEST(PrcReferences, EntityReferenceWritesItsCodeFrom7046AndTheUuidOnlyForAnotherFile) {
    // The two versions lie on either side of the gate: 7046 starts with 205, while 7045 starts
    // directly with the type 310.
    for (const std::uint32_t version : {7046u, 7045u}) {
        for (const bool same : {true, false}) {
            SCOPED_TRACE(testing::Message() << version << (same ? " same" : " other"));
            const RkReferenceUniqueIdentifier reference = Reference(same ? kOwnUuid : kOtherUuid, 310, 4);
            Writer writer(version);
            const auto bytes = writer.Write([&](RkSerialization& s) { EXPECT_EQ(reference.Write(s), 1u); });
            // The expected bits are put together by hand instead of being read back, so a change
            // made to the writer and the reader alike would still show.
            EXPECT_EQ(bytes, PlainBits([&](RkgSerialization& o) {
                if (version >= 7046) {
                    o.WriteUnsignedInteger(205);
                }
                o.WriteUnsignedInteger(310);
                // The bit decides how long the reference is. With 1 the index follows at once,
                // with 0 the four UUID words come in between, so a reader has to take the bit
                // before it can find the index.
                o.WriteBool(same ? 1 : 0);
                if (!same) {
                    WriteUuid(o, kOtherUuid);
                }
                o.WriteUnsignedInteger(4);
            }));
        }
    }
}

TEST(PrcReferences, AnEntityReferenceIntoAFileStructureOfZeroUuidFailsTheWrite) {
    for (const bool zero : {false, true}) {
        SCOPED_TRACE(zero ? "zero UUID" : "named");
        // The UUID is the one thing that differs between the two runs, so type and index cannot be
        // the cause of a different status.
        const RkReferenceUniqueIdentifier reference = Reference(zero ? RkUuid() : kOtherUuid, 310, 4);
        Writer writer(7046);
        // The failure is looked for in the status of the write, and the result of Write is dropped
        // here. A foreign UUID other than zero leaves the status at 0.
        EXPECT_EQ(palvex::test::StatusAfterWrite(writer.context, [&](RkSerialization& s) { reference.Write(s); }),
                  zero ? kRkgOutputCorrupted : 0u);
    }
}

TEST(PrcReferences, AnEntityReferenceResolvesOrWaitsForItsOwner) {
    // Each call has a Writer of its own, so the bytes hold exactly one reference, to type 320 in
    // the reader's own structure.
    const auto written = [](std::uint32_t version, std::uint32_t index) {
        Writer writer(version);
        return writer.Write([&](RkSerialization& s) { Reference(kOwnUuid, 320, index).Write(s); });
    };
    RkgCountedPtr<RkStep> owner(new RkStep());
    // Read before: resolved at once, with or without owner.
    for (const std::uint32_t version : {7046u, 7045u}) {
        // The casts give both list entries one type; the list's type could not be deduced from an
        // RkStep pointer and a null pointer.
        for (RkPRCAllBase* asking : {static_cast<RkPRCAllBase*>(owner.GetPointer()), static_cast<RkPRCAllBase*>(nullptr)}) {
            SCOPED_TRACE(testing::Message() << version << (asking != nullptr ? " with owner" : " without owner"));
            Reader reader(written(version, 5), version);
            RkgCountedPtr<RkFilter> target(new RkFilter());
            // This is the index that the stream names, and the entity must be in the table before
            // the reference is read. With another number the lookup would miss and the reference
            // would have to wait.
            target->Identifiers().PrcUniqueIdentifier = 5;
            ASSERT_NE(reader.context.IdentifierTable().AddReadEntity(target.GetPointer(), 0), 0xFFFFFFFFu);
            // Starts on a wrong object, so the check below proves that the call assigned the
            // target.
            RkPRCAllBase* out = owner.GetPointer();
            ASSERT_EQ(ReadPrcReference(reader.stream, asking, out), 1u);
            EXPECT_EQ(out, target.GetPointer());
            EXPECT_EQ(reader.context.PendingReferences().size, 0u);
        }
    }
    // Not read yet: a pending record for an owner, a failure without one.
    Reader pending(written(8227, 9), 8227);
    RkPRCAllBase* out = owner.GetPointer();
    // Success does not mean that there is an entity: index 9 is in no table yet, so the call
    // returns 1 with a null out and leaves the rest to the pending record. Callers have to test
    // the pointer as well.
    ASSERT_EQ(ReadPrcReference(pending.stream, owner.GetPointer(), out), 1u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(pending.stream.codes, (Codes{205}));
    ASSERT_EQ(pending.context.PendingReferences().size, 1u);
    // The record keeps what is needed to finish later: who asked, and the full reference with
    // type, index and UUID.
    const RkPendingReference& record = pending.context.PendingReferences().data[0];
    EXPECT_EQ(record.Owner.GetPointer(), owner.GetPointer());
    EXPECT_FALSE(record.Second);
    EXPECT_EQ(record.Reference.Type, 320u);
    EXPECT_EQ(record.Reference.Index, 9);
    EXPECT_EQ(record.Reference.Uuid, kOwnUuid) << "same file: the UUID of the structure being read";

    Reader alone(written(8227, 9), 8227);
    // Without an owner there is nobody to hand the entity to later, so the same bytes that waited
    // above now fail and set the stream's status.
    EXPECT_EQ(ReadPrcReference(alone.stream, nullptr, out), 0u);
    EXPECT_EQ(alone.stream.GetStatus(), 1u);
}

TEST(PrcReferences, CodesAndOldKindsChooseTheForm) {
    RkgCountedPtr<RkStep> owner(new RkStep());
    // A foreign entity is consumed by the schema reader.
    {
        Reader reader(PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(300); }), 8227);
        // Set to a real object first, so the null below must come from the call: code 300 was
        // consumed and produced nothing to refer to.
        RkPRCAllBase* out = owner.GetPointer();
        ASSERT_EQ(ReadPrcReference(reader.stream, owner.GetPointer(), out), 1u);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(reader.stream.codes, (Codes{300}));
    }
    // Below 7046 a face reference starts with 149: a reference on topology.
    {
        // The 0 after the kind says that no body follows, so these two values are the whole
        // reference. No 206 stands in front of them in a 7045 stream.
        Reader reader(PlainBits([](RkgSerialization& o) {
                          o.WriteUnsignedInteger(149);
                          o.WriteBoolean(0);
                      }),
                      7045);
        RkPRCAllBase* out = nullptr;
        ASSERT_EQ(ReadPrcReference(reader.stream, owner.GetPointer(), out), 1u);
        ASSERT_NE(out, nullptr);
        // The call made this object and handed it back as a bare pointer. The counted pointer
        // keeps it for the checks and releases it even when an assertion leaves the test early.
        RkgCountedPtr<RkPRCAllBase> held(out);
        ASSERT_TRUE(out->IsOfType(kRkReferenceOnTopoItemType));
        EXPECT_EQ(static_cast<RkReferenceOnTopoItem*>(out)->GetItemKind(), 1000009u);
        // The reader reports 206 although the stream holds 149, so the old form looks the same as
        // the new one from here on.
        EXPECT_EQ(reader.stream.codes, (Codes{206}));
    }
    // A coedge kind is neither form.
    Reader reader(PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(147); }), 7045);
    RkPRCAllBase* out = nullptr;
    // 147 does have a type id, 1000007, but it is not a topology type. The call fails instead of
    // taking the number for the type of an entity.
    EXPECT_EQ(ReadPrcReference(reader.stream, owner.GetPointer(), out), 0u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
}

TEST(PrcReferences, ATopologyReferenceKeepsItsKindAndEveryIndex) {
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
    Writer writer(8227);
    // The body must be registered before the edge is written, because the stream names it by
    // context number and body index and does not hold its geometry. Note the opposite results:
    // RegisterBody gives non-zero on success, GetBodyReference below gives 0.
    ASSERT_NE(writer.context.ContextHelper().RegisterBody(writer.context, body.GetPointer(), 1.0, 1.0), 0u);
    std::uint32_t contextNumber = 0;
    std::uint32_t bodyIndex = 0;
    ASSERT_EQ(writer.context.ContextHelper().GetBodyReference(body.GetPointer(), contextNumber, bodyIndex), 0u);

    RkgCountedPtr<RkReferenceOnTopoItem> edge(new RkReferenceOnTopoItem());
    edge->BrepData() = RkgCountedPtr<RkStep>(body.GetPointer());
    edge->SetItemKind(1000006);
    // The indices are out of numeric order, so reading back 4, 2 shows that the order is kept and
    // nothing is sorted.
    edge->Indices().Append(4);
    edge->Indices().Append(2);
    // Gets neither a kind nor a body. It is written as 149 with a 0 and comes back as kind
    // 1000009, so the face kind is the default.
    RkgCountedPtr<RkReferenceOnTopoItem> none(new RkReferenceOnTopoItem());
    const auto bytes = writer.Write([&](RkSerialization& s) {
        edge->WritePRC(s);
        none->WritePRC(s);
    });
    // The layout is 206, the code of the kind (146 for 1000006), a flag for the body, the
    // same-file bit, the pair that names the body, the index count and the indices. Without a body
    // the reference ends after its flag.
    EXPECT_EQ(bytes, PlainBits([&](RkgSerialization& o) {
        o.WriteUnsignedInteger(206);
        o.WriteUnsignedInteger(146);
        o.WriteBoolean(1);
        o.WriteBool(1);
        o.WriteUnsignedInteger(contextNumber);
        o.WriteUnsignedInteger(bodyIndex);
        o.WriteUnsignedInteger(2);
        o.WriteUnsignedInteger(4);
        o.WriteUnsignedInteger(2);
        o.WriteUnsignedInteger(206);
        o.WriteUnsignedInteger(149);
        o.WriteBoolean(0);
    }));

    Reader reader(bytes, 8227);
    RkPRCAllBase* out = nullptr;
    // The reader has no body under this pair and gets no owner, yet the call succeeds. An entity
    // reference in the same position would fail.
    ASSERT_EQ(ReadPrcReference(reader.stream, nullptr, out), 1u);
    // Takes hold of the first object before out is reused for the second read.
    RkgCountedPtr<RkPRCAllBase> first(out);
    ASSERT_TRUE(out != nullptr && out->IsOfType(kRkReferenceOnTopoItemType));
    EXPECT_EQ(static_cast<RkReferenceOnTopoItem*>(out)->GetItemKind(), 1000006u);
    EXPECT_EQ(Values(static_cast<RkReferenceOnTopoItem*>(out)->Indices()), (std::vector<std::uint32_t>{4, 2}));
    ASSERT_EQ(ReadPrcReference(reader.stream, nullptr, out), 1u);
    RkgCountedPtr<RkPRCAllBase> second(out);
    EXPECT_EQ(static_cast<RkReferenceOnTopoItem*>(out)->GetItemKind(), 1000009u);
    // The missing body comes back as a null pointer and is not an error.
    EXPECT_FALSE(static_cast<RkReferenceOnTopoItem*>(out)->BrepData());
    EXPECT_EQ(reader.stream.codes, (Codes{206, 206}));

    // Files already written: a face code with one index.
    Reader old(PlainBits([](RkgSerialization& o) {
                   o.WriteUnsignedInteger(206);
                   o.WriteUnsignedInteger(149);
                   o.WriteBoolean(1);
                   o.WriteBool(1);
                   o.WriteUnsignedInteger(1);
                   o.WriteUnsignedInteger(1);
                   o.WriteUnsignedInteger(1);
                   o.WriteUnsignedInteger(4);
               }),
               8227);
    // A face goes through the same layout as the edge: the pair 1, 1 names the body, then a count
    // of 1 and the index 4.
    ASSERT_EQ(ReadPrcReference(old.stream, nullptr, out), 1u);
    RkgCountedPtr<RkPRCAllBase> face(out);
    EXPECT_EQ(static_cast<RkReferenceOnTopoItem*>(out)->GetItemKind(), 1000009u);
    EXPECT_EQ(Values(static_cast<RkReferenceOnTopoItem*>(out)->Indices()), (std::vector<std::uint32_t>{4}));
}

TEST(PrcReferences, ADamagedTopologyReferenceFails) {
    const struct {
        const char* what;
        std::function<void(RkgSerialization&)> write;
    } cases[] = {
        {"an unknown file structure", [](RkgSerialization& o) {
             // The bit 0 announces a UUID, and this reader was given no context for kOtherUuid.
             // That is an error and not a reason to wait; the last test in this group adds such a
             // context and succeeds with the same layout.
             o.WriteUnsignedInteger(206);
             o.WriteUnsignedInteger(149);
             o.WriteBoolean(1);
             o.WriteBool(0);
             WriteUuid(o, kOtherUuid);
             o.WriteUnsignedInteger(1);
             o.WriteUnsignedInteger(1);
             o.WriteUnsignedInteger(0);
         }},
        {"an index count the section cannot hold", [](RkgSerialization& o) {
             o.WriteUnsignedInteger(206);
             o.WriteUnsignedInteger(146);
             o.WriteBoolean(1);
             o.WriteBool(1);
             o.WriteUnsignedInteger(1);
             o.WriteUnsignedInteger(1);
             // Claims 1073741824 indices with not one of them behind it in the stream.
             o.WriteUnsignedInteger(1u << 30);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reader reader(PlainBits(c.write), 8227);
        RkPRCAllBase* out = nullptr;
        EXPECT_EQ(ReadPrcReference(reader.stream, nullptr, out), 0u);
        // The kind was readable in both cases, but no half-filled object is handed back.
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
    }
}

TEST(PrcReferences, KeyStringsParseBack) {
    // The words are chosen for their width: one has its top bit set, one is zero and one is small,
    // so lost leading zeros or a wrong sign would change the UUID read back.
    const RkReferenceUniqueIdentifier reference = Reference(RkUuid(0xDEADBEEF, 2, 0, 0x12345678), 310, 77);
    RkString key;
    MakeUuidKeyString(key, reference);
    ASSERT_FALSE(key.IsEmpty());
    RkReferenceUniqueIdentifier read;
    // The result is the number of characters used, so equality with the length means that the
    // whole key was taken.
    EXPECT_EQ(ParseUuidKeyString(read, key), key.GetLength());
    EXPECT_EQ(read.Uuid, reference.Uuid);
    EXPECT_EQ(read.Type, 310u);
    EXPECT_EQ(read.Index, 77);

    // Text after the key: the characters used.
    RkString longer;
    longer.ConcatCopy(key.GetLength(), key.GetText(), 4, u"abcd");
    EXPECT_EQ(ParseUuidKeyString(read, longer), key.GetLength());

    RkString odd;
    // One extra character makes the length odd while the digits come in pairs. The call fails
    // although a complete key stands in front, whereas the four extra characters above did no
    // harm.
    odd.ConcatCopy(key.GetLength(), key.GetText(), 1, u"a");
    EXPECT_EQ(ParseUuidKeyString(read, odd), -1);
    // "1g" is no pair of hexadecimal digits.
    RkString badPair;
    // Replaces the first two characters and keeps the length, so the bad pair alone can be the
    // cause of the failure.
    badPair.ConcatCopy(2, u"1g", key.GetLength() - 2, key.GetText() + 2);
    EXPECT_EQ(ParseUuidKeyString(read, badPair), -1);
    EXPECT_EQ(ParseUuidKeyString(read, RkString(u"")), -1) << "too short for six values";
}

TEST(PrcReferences, KeyNames) {
    const RkEntityKeyNames names;
    Writer writer(8227);
    RkgCountedPtr<RkStep> named(new RkStep());
    named->SetName(u"bolt");
    RkgCountedPtr<RkStep> bare(new RkStep());
    RkgCountedPtr<RkStep> unlocated(new RkStep());
    // Steps of a referencable type, registered in the write.
    struct Item : RkStep {
        std::uint32_t GetPRCType() const override { return 233; }
    };
    RkgCountedPtr<Item> namedItem(new Item());
    namedItem->SetName(u"bolt");
    RkgCountedPtr<Item> bareItem(new Item());
    RkgCountedPtr<Item> lost(new Item());
    writer.context.RegisterEntity(namedItem.GetPointer());
    // The item lost stays unregistered, which is why its key name comes out empty below.
    writer.context.RegisterEntity(bareItem.GetPointer());

    RkReferenceUniqueIdentifier located;
    // The expected text is made from the same location and the same key function. The test
    // therefore fixes how name, dot and key are joined, not the numbers inside the key.
    ASSERT_EQ(FindOwningFileStructure(writer.context, *namedItem, located), 0);
    RkString key;
    MakeUuidKeyString(key, located);
    RkString out;
    names.BuildKeyName(out, *namedItem, writer.context);
    RkString expected(u"bolt.");
    expected.Append(key.GetLength(), key.GetText());
    EXPECT_EQ(out, expected);

    ASSERT_EQ(FindOwningFileStructure(writer.context, *bareItem, located), 0);
    MakeUuidKeyString(key, located);
    // The string still holds the name from before, so a call that appended instead of replacing
    // would fail here.
    names.BuildKeyName(out, *bareItem, writer.context);
    expected = RkString(u".");
    expected.Append(key.GetLength(), key.GetText());
    EXPECT_EQ(out, expected) << "no step data: the dot alone";
    names.BuildKeyName(out, *lost, writer.context);
    EXPECT_TRUE(out.IsEmpty()) << "located nowhere";

    // Two keys with one separator, and the name part.
    const RkReferenceUniqueIdentifier a = Reference(kOwnUuid, 320, 3);
    const RkReferenceUniqueIdentifier b = Reference(kOtherUuid, 310, 8);
    RkString keyA;
    RkString keyB;
    MakeUuidKeyString(keyA, a);
    MakeUuidKeyString(keyB, b);
    RkString name(u"nut.");
    name.Append(keyA.GetLength(), keyA.GetText());
    name.Append(1, u"_");
    name.Append(keyB.GetLength(), keyB.GetText());
    RkgArray<RkReferenceUniqueIdentifier> references;
    RkString part;
    // The input has the form nut.A_B, with A and B standing for the two keys. The references come
    // back in that order, and part receives the text before the dot without the dot. The last
    // argument may be left out, as below.
    ASSERT_TRUE(names.ParseKeyName(name, references, &part));
    ASSERT_EQ(references.size, 2u);
    EXPECT_EQ(references.data[0].Index, 3);
    EXPECT_EQ(references.data[1].Uuid, kOtherUuid);
    EXPECT_EQ(part, RkString(u"nut"));
    EXPECT_FALSE(names.ParseKeyName(RkString(u"nodot"), references));
    EXPECT_FALSE(names.ParseKeyName(RkString(), references));

    // Resolving a single key through a read context.
    Reader reader({}, 8227);
    RkgCountedPtr<RkFilter> target(new RkFilter());
    // Matches the index in keyA, and keyA names the reader's own structure, so the key is looked
    // up in the table of this reader.
    target->Identifiers().PrcUniqueIdentifier = 3;
    reader.context.IdentifierTable().AddReadEntity(target.GetPointer(), 0);
    RkString single(u"nut.");
    single.Append(keyA.GetLength(), keyA.GetText());
    EXPECT_EQ(names.ResolveKeyName(single, reader.context), target.GetPointer());
    EXPECT_EQ(names.ResolveKeyName(name, reader.context), nullptr) << "two keys name no one entity";

    // The dot goes away together with the old name: nut.A becomes baseA, not base.A. A new prefix
    // has to bring its own separator if one is wanted.
    names.ReplaceKeyNamePrefix(out, RkString(u"base"), single);
    expected = RkString(u"base");
    expected.Append(keyA.GetLength(), keyA.GetText());
    EXPECT_EQ(out, expected);
    // An empty prefix, or a source without a dot as below, empties the result and does not leave
    // the old text in it.
    names.ReplaceKeyNamePrefix(out, RkString(), single);
    EXPECT_TRUE(out.IsEmpty());
    names.ReplaceKeyNamePrefix(out, RkString(u"base"), RkString(u"nodot"));
    EXPECT_TRUE(out.IsEmpty());
}

TEST(PrcReferences, ATopologyReferenceIntoAFileStructureReadBeforeResolvesAtOnce) {
    // The other file structure's geometry holds the body already.
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
    // Owned by the reader's context from when it is added.
    auto* other = new RkDeserializationContext(8227);
    other->FileStructureRecord().SetFileStructure(new RkFileStructure());
    // This UUID ties the context to the reference below, which carries the same four words after
    // its bit of 0.
    other->FileStructureRecord().SetFileStructureUuid(kOtherUuid);
    // RegisterBody asks for a write context, though nothing is written here. The body lands in the
    // geometry of the other structure, which also supplies the pair used in the stream.
    RkSerializationWriteContext scratch(8227);
    ASSERT_NE(other->GeometryReferences().RegisterBody(scratch, body.GetPointer(), 1.0, 1.0), 0u);
    std::uint32_t contextNumber = 0;
    std::uint32_t bodyIndex = 0;
    ASSERT_EQ(other->GeometryReferences().GetBodyReference(body.GetPointer(), contextNumber, bodyIndex), 0u);

    Reader read(PlainBits([&](RkgSerialization& o) {
                    o.WriteUnsignedInteger(206);
                    o.WriteUnsignedInteger(146);
                    o.WriteBoolean(1);
                    o.WriteBool(0);
                    WriteUuid(o, kOtherUuid);
                    o.WriteUnsignedInteger(contextNumber);
                    o.WriteUnsignedInteger(bodyIndex);
                    o.WriteUnsignedInteger(1);
                    o.WriteUnsignedInteger(4);
                }),
                8227);
    // Both steps come before the read. Without the added context, a reference to kOtherUuid fails
    // as an unknown file structure.
    read.context.AddFileStructureContext(other);
    read.context.SortFileStructureIndex();
    RkPRCAllBase* out = nullptr;
    ASSERT_EQ(ReadPrcReference(read.stream, nullptr, out), 1u);
    RkgCountedPtr<RkPRCAllBase> held(out);
    ASSERT_TRUE(out != nullptr && out->IsOfType(kRkReferenceOnTopoItemType));
    // The very body registered in the other structure, not a copy of it.
    EXPECT_EQ(static_cast<RkReferenceOnTopoItem*>(out)->BrepData().GetPointer(), body.GetPointer());
    EXPECT_EQ(static_cast<RkReferenceOnTopoItem*>(out)->GetItemKind(), 1000006u);
    EXPECT_EQ(read.context.GeometryReferences().PendingBodyReferences().size, 0u) << "nothing left to wait for";
    EXPECT_EQ(read.stream.GetStatus(), 0u);
}
