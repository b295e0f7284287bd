// Delayed B-rep data: the record a serving-side serializer writes in place of
// a body's topology, the client B-rep data read from it, and the lists of
// delayed items on both sides.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "legacy/brep/RkOldSurface.h"
#include "model/RkDelayedItem.h"
#include "model/RkModelFile.h"
#include "model/structure/RkModelFileServer.h"
#include "serialization/topology/RkDelayedBrepData.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkServerSerialization.h"
#include "streaming/RkTopoContextRecord.h"
#include "streaming/RkTopoItemTable.h"
#include "serialization/SerializationTestSupport.h"
#include "support/SerializedBits.h"
#include "support/TopologyBuilders.h"
#include "topology/RkClientBrepData.h"

namespace {

using palvex::detail::WriteDelayedBrepRecord;
using palvex::test::Brep;
using palvex::test::BrepPtr;
using palvex::test::ContextPtr;
using palvex::test::Face;
using palvex::test::FacePtr;
using palvex::test::Plane;
using palvex::test::SerializedBitsThrough;

// All bits set marks an absent index. It has to differ from 0, which is a real table number or
// position in the cases below.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// Written after the last record in a stream: if the reads before it take too few or too many bits,
// something other than 4242 comes back.
constexpr std::uint32_t kEndMarker = 4242;

using ClientPtr = RkgCountedPtr<RkClientBrepData>;

// The client starts with index 0 instead of the default -1, so a test that later sees -1, 1 or 2
// knows the value came from the stream.
ClientPtr NewClient() { return ClientPtr(new RkClientBrepData(0, 0, 0, 0, kNone, kNone)); }

// Makes `context` the one bodies read at the reader's version attach to:
// the current record's from 6300, else the current item table's.
struct CurrentContext {
    // The reader must be declared before this object and outlive it, because the destructor goes
    // back through the reference. The object in turn must stay alive for as long as bodies are
    // read.
    CurrentContext(PlainReader& reader, RkTopoContext* context)
        : reader(reader), record(RkTopoContextRecord::kRead, context) {
        // The branch follows the version the stream reports at construction: 8137 registers the
        // record, while 3336 and lower go through a table.
        if (reader.stream.GetVersion() >= 6300) {
            reader.context.GeometryReferences().SetCurrentRecord(&record);
        } else {
            TopoContextTables& tables = reader.context.TopoContexts();
            tables.AppendTable(new RkTopoItemTable(0, context, nullptr, nullptr, 2));
            // Selecting 0 relies on the table just appended being the first, so this works on a
            // reader whose table list is still empty.
            tables.SelectCurrentTopoContext(0);
        }
    }
    // The record is a member and was registered by address, so the pointer has to be cleared
    // before the member goes away. On the table branch no record was registered and this merely
    // sets null.
    ~CurrentContext() { reader.context.GeometryReferences().SetCurrentRecord(nullptr); }
    // A copy would carry its own record while the reader still pointed at the original's, and
    // whichever was destroyed first would clear the registration for both.
    CurrentContext(const CurrentContext&) = delete;
    CurrentContext& operator=(const CurrentContext&) = delete;

    PlainReader& reader;
    RkTopoContextRecord record;
};

// Reads the leading Boolean as the native factory does; it must be false.
void ReadLeadingFalse(RkDeserialization& stream) {
    // Starts at 1 so that a read which leaves the variable untouched fails the second check. A
    // failed ASSERT returns from this helper only; the calling test carries on.
    std::uint32_t full = 1;
    ASSERT_EQ(stream.ReadBoolean(full), 1u);
    ASSERT_EQ(full, 0u);
}

TEST(RkClientBrepData, ConstructsWithTheGivenValuesAndIsBrepData) {
    const RkClientBrepData fresh;
    EXPECT_EQ(fresh.GetClientIndex(), -1);
    EXPECT_EQ(fresh.GetDescribedFaceCount(), 0u);
    EXPECT_EQ(fresh.IsTopologyLoaded(), 0);
    EXPECT_EQ(fresh.AreSurfacesLoaded(), 0);
    EXPECT_EQ(fresh.IsTessellationLoaded(), 0);
    EXPECT_EQ(fresh.GetContextIndex(), kNone);
    EXPECT_EQ(fresh.GetSecondIndex(), kNone);
    EXPECT_EQ(fresh.SourceRecords().size, 0u);

    // The flags alternate 1, 0, 1 and the indices are all different, so two arguments stored in
    // each other's place would show up.
    const RkClientBrepData given(4, 1, 0, 1, 2, 3);
    EXPECT_EQ(given.GetClientIndex(), 4);
    EXPECT_EQ(given.IsTopologyLoaded(), 1);
    EXPECT_EQ(given.AreSurfacesLoaded(), 0);
    EXPECT_EQ(given.IsTessellationLoaded(), 1);
    EXPECT_EQ(given.GetContextIndex(), 2u);
    EXPECT_EQ(given.GetSecondIndex(), 3u);
    EXPECT_EQ(given.GetDescribedFaceCount(), 0u);

    EXPECT_EQ(given.GetType(), 1000013u);
    // The class answers to its own type number and to five others. 1000014 lies between accepted
    // numbers, so a plain range comparison would wrongly accept it.
    for (const std::uint32_t kind : {1000013u, 1000012u, 1000020u, 1000001u, 1000041u, 1000040u}) {
        EXPECT_TRUE(given.IsOfType(kind)) << kind;
    }
    EXPECT_FALSE(given.IsOfType(1000014u));
    EXPECT_EQ(given.GetPRCType(), 154u);
}

TEST(WriteDelayedBrepRecord, WithoutServingModelWritesMinusOneAndReadsWithoutEntry) {
    RkSerializationWriteContext context(8137);
    // With a null serving model there is no list to add the body to, so the record has no position
    // to name.
    RkServerSerialization serving(nullptr, 1);
    const ContextPtr topo(new RkTopoContext);
    const BrepPtr body = Brep(topo, {Face(Plane().Get())}, 0);
    const auto bits = SerializedBitsThrough(
        serving, context, [&](RkSerialization& s) { EXPECT_EQ(WriteDelayedBrepRecord(s, *body), 1u); });
    // The whole record is the false Boolean and -1: no face count, context indices or face records
    // follow, and the reader must stop there too.
    EXPECT_EQ(bits, PlainBits([](RkgSerialization& out) {
                  out.WriteBoolean(0);
                  out.WriteInteger(-1);
              }));

    PlainReader reader(bits);
    ReadLeadingFalse(reader.stream);
    const ClientPtr client = NewClient();
    // No current context is set up here, yet the read succeeds: -1 ends the record before a
    // context is needed, and no entry is made.
    EXPECT_EQ(client->Deserialize(reader.stream), 1u);
    EXPECT_EQ(client->GetClientIndex(), -1);
    EXPECT_EQ(reader.context.DelayedItems.size, 0u);
    EXPECT_EQ(reader.stream.GetStatus(), 0u);
}

// Three faces: the first named and on a layer, the second bare, the third
// on another layer.
BrepPtr ThreeFaces(const ContextPtr& topo) {
    // The faces differ so that a record stored in the wrong slot is noticed: layer 5 with a name,
    // no data at all, then layer 3 without a name.
    const FacePtr named = Face(Plane(0.0).Get());
    auto* record = new RkSpecificBaseData();
    record->PRCName().Assign(u"lid");
    record->SetLayerIndex(5);
    named->SetSpecificBaseData(record);
    const FacePtr layered = Face(Plane(2.0).Get());
    auto* onLayer = new RkSpecificBaseData();
    onLayer->SetLayerIndex(3);
    layered->SetSpecificBaseData(onLayer);
    return Brep(topo, {named, Face(Plane(1.0).Get()), layered}, 0);
}

// Expects one slot per face, in face order. A face without specific data keeps its slot as a null
// pointer, so the third face stays at position 2 instead of moving up.
void ExpectFaceRecords(const RkgArray<RkgCountedPtr<RkSourceForRkg>>& records) {
    ASSERT_EQ(records.size, 3u);
    ASSERT_TRUE(records.data[0]);
    EXPECT_EQ(RkString(records.data[0]->BaseData().PRCName().GetText()).Compare(u"lid"), 0);
    EXPECT_EQ(records.data[0]->BaseData().GetLayerIndex(), 5u);
    EXPECT_FALSE(records.data[1]);
    ASSERT_TRUE(records.data[2]);
    EXPECT_EQ(records.data[2]->BaseData().GetLayerIndex(), 3u);
    // A face with a layer but no name reads back with null text, not with an empty string.
    EXPECT_EQ(records.data[2]->BaseData().PRCName().GetText(), nullptr);
}

TEST(WriteDelayedBrepRecord, RecordsTheBodyAndReadsBackIntoTheSameValuesAtEachVersion) {
    struct Case {
        std::uint32_t version;
        bool indices;
        bool faceRecords;
    };
    // The versions sit on both sides of two limits. Face records appear from 3336 on and are gone
    // at 3335; the context indices and scales appear from 3279 on and are gone at 3278. The index
    // in the delayed list and the face count are expected at every version.
    const Case cases[] = {{8137, true, true}, {3336, true, true}, {3335, true, false}, {3279, true, false},
                          {3278, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RkgCountedPtr<RkModelFile> modelFile(new RkModelFile);
        RkModelFileServer server(modelFile.Get());
        // A blank entry occupies position 0, so the two bodies land at 1 and 2. Their indices then
        // differ from the 0 that new clients start with.
        server.DelayedItems().Append(RkDelayedItem());
        RkSerializationWriteContext context(c.version);
        RkServerSerialization serving(&server, 1);
        // Neither scale is 1.0, the value an entry has when no scale is recorded, so a scale that
        // was not passed on cannot go unnoticed.
        serving.SetScales(2.5, 0.5);
        // The first two bodies share a context whose table holds both; the
        // third's context has no table.
        const ContextPtr shared(new RkTopoContext);
        const BrepPtr first = ThreeFaces(shared);
        const BrepPtr second = ThreeFaces(shared);
        const BrepPtr alone = ThreeFaces(ContextPtr(new RkTopoContext));
        // Registration order sets the positions: the first body gets 0 and the second 1, both in
        // table 0. Only the second is written, so its record must carry table 0, position 1. The
        // body that stands alone is not registered and gets kNone for both.
        ASSERT_EQ(context.TopoContexts().Register(first.Get(), 0, nullptr, nullptr), 1u);
        ASSERT_EQ(context.TopoContexts().Register(second.Get(), 0, nullptr, nullptr), 1u);
        // Taken after registration and before writing, so the later comparison measures just what
        // the delayed list does to the count.
        const std::uint32_t held = second->GetReferenceCount();
        const auto bits = SerializedBitsThrough(serving, context, [&](RkSerialization& s) {
            EXPECT_EQ(WriteDelayedBrepRecord(s, *second), 1u);
            EXPECT_EQ(WriteDelayedBrepRecord(s, *alone), 1u);
            s.WriteUnsignedInteger(kEndMarker);
        });

        const RkgArray<RkDelayedItem>& items = server.DelayedItems();
        ASSERT_EQ(items.size, 3u);
        EXPECT_EQ(items.data[0].Item, nullptr);
        // Expected values in the order the bodies are written. Entry i of these arrays belongs to
        // list position i + 1, because of the blank entry in front.
        const RkBrepData* const bodies[] = {second.Get(), alone.Get()};
        const std::uint32_t tables[] = {0, kNone};
        const std::uint32_t positions[] = {1, kNone};
        for (std::uint32_t i = 0; i < 2; ++i) {
            const RkDelayedItem& entry = items.data[i + 1];
            EXPECT_EQ(entry.Item, bodies[i]);
            EXPECT_EQ(entry.Value, 0u);
            // At 3278 the entry holds kNone even for the registered body, and its scales stay at
            // 1.0: what the record cannot carry is not noted in the list either.
            EXPECT_EQ(entry.TopoContextIndex, c.indices ? tables[i] : kNone);
            EXPECT_EQ(entry.BodyIndex, c.indices ? positions[i] : kNone);
            EXPECT_EQ(entry.ItemScale, c.indices ? 2.5 : 1.0);
            EXPECT_EQ(entry.UnitScale, c.indices ? 0.5 : 1.0);
        }
        // The entry points to the body without a reference of its own, so the body must outlive
        // any use of the list.
        EXPECT_EQ(second->GetReferenceCount(), held) << "the list does not hold the body";

        PlainReader reader(bits, c.version);
        const ContextPtr readContext(new RkTopoContext);
        // Must come after the reader and before the first Deserialize, since each client takes its
        // context from here.
        const CurrentContext current(reader, readContext.Get());
        const ClientPtr clients[] = {NewClient(), NewClient()};
        for (std::uint32_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            ReadLeadingFalse(reader.stream);
            ASSERT_EQ(clients[i]->Deserialize(reader.stream), 1u);
            EXPECT_EQ(clients[i]->GetClientIndex(), static_cast<std::int32_t>(i + 1));
            EXPECT_EQ(clients[i]->GetDescribedFaceCount(), 3u);
            EXPECT_EQ(clients[i]->GetContextIndex(), c.indices ? tables[i] : kNone);
            EXPECT_EQ(clients[i]->GetSecondIndex(), c.indices ? positions[i] : kNone);
            // This holds for the second client as well, whose record names no table: the body
            // attaches to the current context, whatever index was read.
            EXPECT_EQ(clients[i]->TopoContext().GetPointer(), readContext.Get()) << "the table's, at every version";
            if (c.faceRecords) {
                ExpectFaceRecords(clients[i]->SourceRecords());
            } else {
                EXPECT_EQ(clients[i]->SourceRecords().size, 0u);
            }
        }
        std::uint32_t marker = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(marker), 1u);
        EXPECT_EQ(marker, kEndMarker) << "both records read whole";
        const RkgArray<RkDelayedItem>& read = reader.context.DelayedItems;
        // The reader's list started empty. Reading index 1 first extends it to two entries,
        // leaving position 0 blank, and index 2 then adds the third.
        ASSERT_EQ(read.size, 3u);
        EXPECT_EQ(read.data[0].Item, nullptr);
        for (std::uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(read.data[i + 1].Item, clients[i].Get());
            // On the reading side the entry keeps its defaults; the table and position that were
            // read are found on the client itself.
            EXPECT_EQ(read.data[i + 1].TopoContextIndex, kNone);
            EXPECT_EQ(read.data[i + 1].BodyIndex, kNone);
            EXPECT_EQ(read.data[i + 1].ItemScale, 1.0);
        }
    }
}

// A delaying serializer writes a body in full when its owner is a legacy
// surface with no face or with an untrimmed first face; any other body it
// delays, and a serializer that does not delay writes every one in full.
TEST(RkBrepData, ADelayingSerializerKeepsTheBodyOfAnUntrimmedLegacySurfaceWhole) {
    enum class Owner { None, PureBrep, Classified, NoFace, Plain, Void, TrimmedPlanar, UntrimmedKind };
    struct Case {
        Owner owner;
        bool whole;
    };
    // Plain and Void show that the first face decides: {0, 1} is delayed although its second face
    // is untrimmed, while {1, 0} is written whole. TrimmedPlanar shows that the planar flag does
    // not keep a body whole. A legacy owner that is not a surface does not either.
    const Case cases[] = {{Owner::None, false},      {Owner::PureBrep, false}, {Owner::Classified, true},
                          {Owner::NoFace, true},     {Owner::Plain, false},    {Owner::Void, true},
                          {Owner::TrimmedPlanar, false}, {Owner::UntrimmedKind, true}};
    for (const Case& c : cases) {
        for (const bool delaying : {true, false}) {
            // The trace number encodes both loops: Void is 5, so with delaying on it prints 5 * 2
            // + 1 = 11.
            SCOPED_TRACE(static_cast<int>(c.owner) * 2 + (delaying ? 1 : 0));
            const BrepPtr body = Brep(ContextPtr(new RkTopoContext), {Face(Plane().Get())}, 0);
            // Declared outside the branches so that the owner is still alive when the body is
            // serialized and asked for it.
            RkgCountedPtr<RkOldPureBrep> owner;
            if (c.owner == Owner::PureBrep) {
                owner = RkgCountedPtr<RkOldPureBrep>(new RkOldBrep(body));
            } else if (c.owner != Owner::None) {
                // The untrimmed-surface class is a legacy surface too.
                const RkgCountedPtr<RkOldSurface> surface(c.owner == Owner::UntrimmedKind
                                                              ? new RkOldUntrimmedSurface(body)
                                                              : new RkOldSurface(body));
                const auto kinds = [&](std::initializer_list<std::uint8_t> untrimmed,
                                       std::initializer_list<std::uint8_t> planar) {
                    RkgArray<std::uint8_t> u;
                    RkgArray<std::uint8_t> p;
                    for (const std::uint8_t v : untrimmed) {
                        u.Append(v);
                    }
                    for (const std::uint8_t v : planar) {
                        p.Append(v);
                    }
                    // Here 0 means success, unlike the 1 that the serializing calls return. The
                    // ASSERT leaves only the lambda.
                    ASSERT_EQ(surface->SetFaceKinds(u, p), 0u);
                };
                switch (c.owner) {
                case Owner::NoFace: kinds({}, {}); break;
                case Owner::Plain: kinds({0, 1}, {0, 1}); break;
                case Owner::Void: kinds({1, 0}, {0, 0}); break;
                case Owner::TrimmedPlanar: kinds({0}, {1}); break;
                // Classified and UntrimmedKind set no face kinds and keep what their constructors
                // established from the one-face body. Both are expected to be written whole.
                default: break;
                }
                owner = surface;
            }
            // For Owner::None both sides are null, which confirms that a fresh body has no owner.
            ASSERT_EQ(body->GetOwner(), owner.GetPointer());

            RkgCountedPtr<RkModelFile> modelFile(new RkModelFile);
            RkModelFileServer server(modelFile.Get());
            RkSerializationWriteContext context(8137);
            RkServerSerialization serving(&server, delaying ? 1 : 0);
            const auto bits = SerializedBitsThrough(
                serving, context, [&](RkSerialization& s) { EXPECT_EQ(body->SerializeContent(s), 1u); });
            const bool whole = c.whole || !delaying;
            // A body written whole must leave no entry in the list; a delayed one leaves exactly
            // one.
            EXPECT_EQ(server.DelayedItems().size, whole ? 0u : 1u);
            PlainReader reader(bits);
            // 7 is neither Boolean value, so a read that stores nothing fails in both directions.
            std::uint32_t full = 7;
            ASSERT_EQ(reader.stream.ReadBoolean(full), 1u);
            EXPECT_EQ(full, whole ? 1u : 0u);
        }
    }
}

// Below 3279 the record names no context: a client read with neither table
// nor current context gets one of its own, and saves; a body without one
// fails its save with a status instead of raising.
TEST(RkClientBrepData, ABodyOfAnOldRecordKeepsAContextAndSaves) {
    for (const std::uint32_t version : {3278u, 3100u}) {
        SCOPED_TRACE(version);
        RkgCountedPtr<RkModelFile> modelFile(new RkModelFile);
        RkModelFileServer server(modelFile.Get());
        RkSerializationWriteContext context(version);
        RkServerSerialization serving(&server, 1);
        const BrepPtr body = ThreeFaces(ContextPtr(new RkTopoContext));
        const auto bits = SerializedBitsThrough(
            serving, context, [&](RkSerialization& s) { EXPECT_EQ(WriteDelayedBrepRecord(s, *body), 1u); });
        // No CurrentContext is created for this reader, on purpose: the context checked below can
        // then come only from the client's own read.
        PlainReader reader(bits, version);
        ReadLeadingFalse(reader.stream);
        const ClientPtr client = NewClient();
        ASSERT_EQ(client->Deserialize(reader.stream), 1u);
        ASSERT_NE(client->TopoContext().GetPointer(), nullptr);
        RkSerializationWriteContext saveContext(version);
        // The status is copied out inside the lambda, where the serializer is in reach. Starting
        // at 7 makes the test fail if the lambda never runs.
        std::uint32_t status = 7;
        EXPECT_NO_THROW(palvex::test::SerializedBits(saveContext, [&](RkSerialization& s) {
            client->Serialize(s);
            status = s.GetStatus();
        }));
        EXPECT_EQ(status, 0u);
    }
    const BrepPtr bare(new RkBrepData());
    RkSerializationWriteContext saveContext(8137);
    // Starts at 0 here because a failure is expected: a lambda that did not run would leave 0 and
    // fail the check.
    std::uint32_t status = 0;
    EXPECT_NO_THROW(palvex::test::SerializedBits(saveContext, [&](RkSerialization& s) {
        bare->Serialize(s);
        status = s.GetStatus();
    }));
    EXPECT_NE(status, 0u);
}

// Builds a record without the leading Boolean, so tests pass it straight to Deserialize. The order
// is index, face count, two zero integers and one false per face; RecordBits(7, 2) thus holds four
// integers and two Booleans.
std::vector<std::uint8_t> RecordBits(std::int32_t index, std::uint32_t faces = 0) {
    return PlainBits([=](RkgSerialization& out) {
        out.WriteInteger(index);
        out.WriteUnsignedInteger(faces);
        out.WriteUnsignedInteger(0);
        out.WriteUnsignedInteger(0);
        for (std::uint32_t i = 0; i < faces; ++i) {
            out.WriteBoolean(0);
        }
    });
}

TEST(RkClientBrepData, ADelayedIndexBeyondTheListExtendsItWithFreshEntries) {
    PlainReader reader(RecordBits(7, 2));
    const ContextPtr topo(new RkTopoContext);
    const CurrentContext current(reader, topo.Get());
    const ClientPtr client = NewClient();
    ASSERT_EQ(client->Deserialize(reader.stream), 1u);
    const RkgArray<RkDelayedItem>& items = reader.context.DelayedItems;
    // Index 7 needs eight entries: 0 to 6 are filled in as blanks and 7 receives the client.
    ASSERT_EQ(items.size, 8u);
    EXPECT_EQ(items.data[7].Item, client.Get());
    for (std::uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(items.data[i].Item, nullptr);
        EXPECT_EQ(items.data[i].BodyIndex, kNone);
        ASSERT_TRUE(items.data[i].Results);
        // A count of 1 shows that the blanks were not copied from one entry with a shared array,
        // where results for one item would appear under the others.
        EXPECT_EQ(items.data[i].Results->GetReferenceCount(), 1u) << "each entry has its own result array";
    }
    EXPECT_EQ(client->SourceRecords().size, 2u);

    // A later record inside the list replaces its entry only.
    PlainReader again(RecordBits(2));
    const CurrentContext againCurrent(again, topo.Get());
    // Hands the eight entries to the new reader, so that index 2 falls inside the list. The size
    // must stay 8 and entry 7 must still name the first client.
    palvex::detail::TakeArray(again.context.DelayedItems, reader.context.DelayedItems);
    const ClientPtr second = NewClient();
    ASSERT_EQ(second->Deserialize(again.stream), 1u);
    ASSERT_EQ(again.context.DelayedItems.size, 8u);
    EXPECT_EQ(again.context.DelayedItems.data[2].Item, second.Get());
    EXPECT_EQ(again.context.DelayedItems.data[7].Item, client.Get());
}

TEST(RkClientBrepData, DamagedOrUnplacedRecordsFailWithStatusOne) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bits;
        bool context;
        bool readContext;
    };
    // This record has nothing wrong with it. The first two cases use it so that their failure can
    // come only from the missing surroundings.
    const std::vector<std::uint8_t> sound = RecordBits(0, 1);
    const Case cases[] = {
        {"no current context", sound, false, true},
        {"no read context and so no list", sound, true, false},
        {"index below -1", RecordBits(-2), true, true},
        {"index past the plausible", RecordBits(palvex::detail::kMaxDelayedIndex + 1), true, true},
        {"face count the section cannot hold", PlainBits([](RkgSerialization& out) {
             // Announces 2^30 faces and then ends without a single face record, so the count has
             // to be checked against the data left before memory is set aside for it.
             out.WriteInteger(0);
             out.WriteUnsignedInteger(1u << 30);
             out.WriteUnsignedInteger(0);
             out.WriteUnsignedInteger(0);
         }),
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainReader reader(c.bits);
        const ContextPtr topo(new RkTopoContext);
        // Held by pointer because one case must go without it. Declared after the reader and the
        // context, it is destroyed before both.
        std::unique_ptr<CurrentContext> current;
        if (c.context) {
            current = std::make_unique<CurrentContext>(reader, topo.Get());
        }
        if (!c.readContext) {
            reader.stream.SetReadContext(nullptr);
        }
        // The error count is a running total that earlier cases and tests have already raised, so
        // only its growth says something about this read.
        const std::uint64_t traced = palvex::detail::LastReadError().count;
        const ClientPtr client = NewClient();
        EXPECT_EQ(client->Deserialize(reader.stream), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
        EXPECT_GT(palvex::detail::LastReadError().count, traced);
        EXPECT_EQ(reader.context.DelayedItems.size, 0u);
        // 5 is the first growth step of these arrays, so a capacity up to that is allowed while
        // one taken from the damaged count is not.
        EXPECT_LE(client->SourceRecords().capacity, 5u) << "nothing sized by the damaged count";
    }
}

TEST(RkClientBrepData, ARecordCutAnywhereFailsWithoutEntry) {
    RkgCountedPtr<RkModelFile> modelFile(new RkModelFile);
    RkModelFileServer server(modelFile.Get());
    RkSerializationWriteContext context(8137);
    RkServerSerialization serving(&server, 1);
    const BrepPtr body = ThreeFaces(ContextPtr(new RkTopoContext));
    const auto bits = SerializedBitsThrough(serving, context,
                                            [&](RkSerialization& s) { WriteDelayedBrepRecord(s, *body); });
    // Runs over each proper prefix. It starts at one byte because the leading Boolean must still
    // be readable, and stops one byte short of the full record, so losing just the last byte must
    // fail too.
    for (std::size_t size = 1; size < bits.size(); ++size) {
        SCOPED_TRACE(size);
        PlainReader reader(std::vector<std::uint8_t>(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(size)));
        const ContextPtr topo(new RkTopoContext);
        const CurrentContext current(reader, topo.Get());
        ReadLeadingFalse(reader.stream);
        const ClientPtr client = NewClient();
        EXPECT_EQ(client->Deserialize(reader.stream), 0u);
        EXPECT_NE(reader.stream.GetStatus(), 0u);
        // Even when the index itself was read in full, a failure further on must leave the list
        // without an entry for the client.
        EXPECT_EQ(reader.context.DelayedItems.size, 0u);
    }
}

TEST(RkDelayedItem, ListsGrowByTheArrayRuleAndReserveExactly) {
    RkgArray<RkDelayedItem> items;
    std::vector<std::uint32_t> capacities;
    for (std::uint32_t i = 0; i < 60; ++i) {
        // The value and the context index both equal the loop counter, so the checks after growth
        // can tell whether entries kept their contents and places.
        RkDelayedItem item(nullptr, i, i, kNone, 1.0, 1.0);
        EXPECT_EQ(items.Append(item), i);
        // Notes a capacity only when it changes, which turns 60 appends into a list of growth
        // steps.
        if (capacities.empty() || capacities.back() != items.capacity) {
            capacities.push_back(items.capacity);
        }
    }
    // Growth is by five each time, not by doubling: the sixth append goes from 5 to 10, the
    // eleventh to 15.
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}));
    for (std::uint32_t i = 0; i < 60; ++i) {
        EXPECT_EQ(items.data[i].Value, i);
    }
    items.Reserve(100);
    // Reserve takes the number as given, without rounding it to a growth step, and leaves size and
    // contents alone.
    EXPECT_EQ(items.capacity, 100u);
    EXPECT_EQ(items.size, 60u);
    EXPECT_EQ(items.data[59].TopoContextIndex, 59u);
    // Asking for less than the present capacity changes nothing; the array does not shrink.
    items.Reserve(70);
    EXPECT_EQ(items.capacity, 100u);
    // Slot 60 is past the size but within the capacity. Reserved slots are already constructed
    // with default values, so reading one gives a blank item.
    EXPECT_EQ(items.data[60].Item, nullptr);
    EXPECT_EQ(items.data[60].TopoContextIndex, kNone);
}

}  // namespace
