// Topology item tables: per-kind numbering in the current table, the tables
// by topological context of a read or write context, and the table list of
// streams below 6300.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/RkPoint.h"
#include "rkgeom/RkgBitStreamTestSupport.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/TopoContextTables.h"
#include "support/SerializedBits.h"
#include "topology/RkFace.h"
#include "topology/RkWireBody.h"

namespace {

// What FindItem leaves in both outputs for a body that no table holds. The outputs hold valid
// indices before such a lookup, so a call that left them untouched would fail the comparison.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// A wire body in a context of its own, or in `shared`'s.
RkgCountedPtr<RkWireBody> Body(const RkWireBody* shared = nullptr) {
    RkgCountedPtr<RkWireBody> body(new RkWireBody);
    if (shared != nullptr) {
        // The context itself is shared. The list keys its tables by context, so two bodies joined
        // here end up in one table.
        body->SetTopoContext(shared->TopoContext());
    } else {
        // Without this call the body has no context, and Register answers 0 for it, as
        // OnlyTopologicalBodiesRegister shows.
        body->InitTopoContext(nullptr, 0);
    }
    return body;
}

TEST(RkTopoItemTable, CountsPerKindFromZero) {
    // The last argument is the face orientation the table starts with. It is read back as 2 at the
    // end of the test, since nothing sets another.
    RkTopoItemTable table(1, nullptr, nullptr, nullptr, 2);
    // The tables know items by address alone. These integers lend their addresses as identities,
    // and their values are not used.
    int vertices[2];
    int edge;
    table.RegisterWrittenItem(RkTopoItemTable::kVertex, &vertices[0]);
    table.RegisterWrittenItem(RkTopoItemTable::kVertex, &vertices[1]);
    table.RegisterWrittenItem(RkTopoItemTable::kEdge, &edge);
    EXPECT_EQ(table.FindWrittenIndex(&vertices[0]), 0);
    EXPECT_EQ(table.FindWrittenIndex(&vertices[1]), 1);
    // The edge was registered third and still gets 0, because each kind has a count of its own. An
    // index therefore names an item only together with its kind.
    EXPECT_EQ(table.FindWrittenIndex(&edge), 0);
    // The kind asked for is not the one the item was registered under, yet the lookup answers the
    // vertex's index 1.
    EXPECT_EQ(table.FindWrittenIndex(RkTopoItemTable::kFace, &vertices[1]), 1);
    int never;
    // An item that was not registered gives -1, since 0 is already the index of the first item of
    // a kind.
    EXPECT_EQ(table.FindWrittenIndex(&never), -1);
    EXPECT_EQ(table.GetCurrentFaceOrientation(), 2);
}

TEST(RkTopoItemTable, SerializerReachesTheCurrentTable) {
    RkSerialization stream;
    int vertex;
    // Without a write context the registration is dropped silently, and the queries below answer
    // -1 and 0.
    stream.RegisterWrittenVertex(&vertex);
    EXPECT_EQ(stream.FindWrittenTopoIndex(&vertex), -1);
    EXPECT_EQ(stream.GetCurrentFaceOrientation(), 0);

    RkSerializationWriteContext context;
    stream.SetWriteContext(&context);
    // No current table: nothing registered, orientation 0.
    stream.RegisterWrittenVertex(&vertex);
    EXPECT_EQ(stream.FindWrittenTopoIndex(&vertex), -1);
    EXPECT_EQ(stream.GetCurrentFaceOrientation(), 0);
    EXPECT_EQ(stream.GetCurrentShell(), nullptr);

    const RkgCountedPtr<RkWireBody> body = Body();
    // Registering a body creates the table of its context and makes it current. From here on the
    // stream reaches that table through its write context.
    ASSERT_EQ(context.TopoContexts().Register(body.Get(), 0, nullptr, nullptr), 1u);
    RkTopoItemTable* const table = context.TopoContexts().GetCurrentTopoItemTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(stream.GetCurrentTopoContext(), body->TopoContext().GetPointer());
    int edges[2];
    int face;
    stream.RegisterWrittenVertex(&vertex);
    stream.RegisterWrittenEdge(&edges[0]);
    stream.RegisterWrittenEdge(&edges[1]);
    stream.RegisterWrittenFace(&face);
    // The vertex registered twice before there was a table left no trace, so this registration is
    // the first of its kind and gets 0.
    EXPECT_EQ(stream.FindWrittenTopoIndex(&vertex), 0);
    EXPECT_EQ(stream.FindWrittenTopoIndex(&edges[1]), 1);
    EXPECT_EQ(stream.FindWrittenTopoIndex(RkTopoItemTable::kFace, &face), 0);
    // The orientation is set on the table and read through the stream, which shows that the stream
    // asks the current table each time and keeps no value of its own.
    table->SetCurrentFaceOrientation(1);
    EXPECT_EQ(stream.GetCurrentFaceOrientation(), 1);
    // The context was declared after the stream and is destroyed before it. Unbinding keeps the
    // stream from holding a pointer to a context that is gone.
    stream.SetWriteContext(nullptr);
}

TEST(RkTopoItemTable, DeserializerFetchesReadItemsByKindAndIndex) {
    // The test reads no values from this one byte. The reader serves as a stream that is bound to
    // a read context.
    PlainReader reader({0});
    int vertices[2];
    int shell;
    EXPECT_EQ(reader.stream.GetVertexByIndex(0), nullptr);
    // With no current table the vertex is dropped. It takes up no index, so the two vertices added
    // further down are numbered 0 and 1.
    reader.stream.AddVertex(&vertices[0]);

    TopoContextTables& list = reader.context.TopoContexts();
    // Two tables are needed to tell the selected one, index 1, from the first one.
    list.AppendTable(new RkTopoItemTable(0, nullptr, nullptr, nullptr, 2));
    list.AppendTable(new RkTopoItemTable(0, nullptr, nullptr, nullptr, 2));
    list.SelectCurrentTopoContext(1);
    ASSERT_EQ(list.GetCurrentTopoItemTable(), list.GetTable(1));
    // Outside the list the current table stays.
    list.SelectCurrentTopoContext(2);
    list.SelectCurrentTopoContext(-1);
    EXPECT_EQ(list.GetCurrentTopoItemTable(), list.GetTable(1));

    // The read side numbers items by the order in which they are added, per kind, so the shell
    // added after two vertices is still shell 0.
    reader.stream.AddVertex(&vertices[0]);
    reader.stream.AddVertex(&vertices[1]);
    reader.stream.AddShell(&shell);
    EXPECT_EQ(reader.stream.GetVertexByIndex(1), &vertices[1]);
    EXPECT_EQ(reader.stream.GetShellByIndex(0), &shell);
    EXPECT_EQ(reader.stream.GetEdgeByIndex(0), nullptr);
    EXPECT_EQ(reader.stream.GetVertexByIndex(5), nullptr);
    // The cast gives 0xFFFFFFFF, the largest index. A bounds check that added one to it would wrap
    // to 0 and let it through.
    EXPECT_EQ(reader.stream.GetVertexByIndex(static_cast<std::uint32_t>(-1)), nullptr);
    EXPECT_EQ(reader.stream.GetCurrentFaceOrientation(), 2);
    // Clearing the current table brings back the answers given without one: null for vertex 1,
    // which was found above, and orientation 0 in place of 2.
    list.SetCurrentTopoContext(nullptr);
    EXPECT_EQ(reader.stream.GetVertexByIndex(1), nullptr);
    EXPECT_EQ(reader.stream.GetCurrentFaceOrientation(), 0);

    // A stream that was given no read context takes the same calls: the fetches answer null and
    // the added vertex is ignored.
    RkDeserialization unbound;
    EXPECT_EQ(unbound.GetVertexByIndex(0), nullptr);
    unbound.AddVertex(&vertices[0]);
    EXPECT_EQ(unbound.GetCurrentShell(), nullptr);
}

TEST(TopoContextTables, BodiesOfOneContextShareOneTable) {
    const RkgCountedPtr<RkWireBody> first = Body();
    const RkgCountedPtr<RkWireBody> second = Body(first.Get());
    const RkgCountedPtr<RkWireBody> third = Body();
    TopoContextTables list;
    EXPECT_EQ(list.Register(first.Get(), 0, nullptr, nullptr), 1u);
    // The second body shares the first one's context, so it joins table 0 as item 1 and the number
    // of tables stays 1.
    EXPECT_EQ(list.Register(second.Get(), 0, nullptr, nullptr), 1u);
    EXPECT_EQ(list.GetTableCount(), 1u);
    EXPECT_EQ(list.Register(third.Get(), 0, nullptr, nullptr), 1u);
    EXPECT_EQ(list.GetTableCount(), 2u);
    // The table registered into last is the current one.
    EXPECT_EQ(list.GetCurrentTopoItemTable(), list.GetTable(1));
    EXPECT_EQ(list.CountItems(), 3u);

    std::uint32_t table = 0;
    std::uint32_t item = 0;
    // The answer comes back through the two reference arguments. The second body is item 1 of
    // table 0, and the third is item 0 of table 1.
    list.FindItem(second.Get(), table, item);
    EXPECT_EQ(table, 0u);
    EXPECT_EQ(item, 1u);
    list.FindItem(third.Get(), table, item);
    EXPECT_EQ(table, 1u);
    EXPECT_EQ(item, 0u);
    const RkgCountedPtr<RkWireBody> unregistered = Body();
    list.FindItem(unregistered.Get(), table, item);
    EXPECT_EQ(table, kNone);
    EXPECT_EQ(item, kNone);

    // Registering again keeps the body's index.
    list.Register(first.Get(), 0, nullptr, nullptr);
    EXPECT_EQ(list.CountItems(), 3u);
}

TEST(TopoContextTables, ItemsByTableAndIndex) {
    const RkgCountedPtr<RkWireBody> first = Body();
    const RkgCountedPtr<RkWireBody> second = Body();
    TopoContextTables list;
    list.Register(first.Get(), 0, nullptr, nullptr);
    list.Register(second.Get(), 0, nullptr, nullptr);

    // The output starts at a body the lookup should not find, so that a hit and a miss can both be
    // seen to overwrite it.
    RkgCountedObject* out = first.Get();
    EXPECT_EQ(GetTopoItemByIndex(list, out, 1, 0), second.Get());
    EXPECT_EQ(out, second.Get());
    struct Case {
        std::int32_t table;
        std::uint32_t item;
    };
    // In turn: a negative table, a table one past the two there are, and an item one past the
    // single body of table 0.
    for (const Case c : {Case{-1, 0}, Case{2, 0}, Case{0, 1}}) {
        out = first.Get();
        EXPECT_EQ(GetTopoItemByIndex(list, out, c.table, c.item), nullptr) << c.table << " " << c.item;
        EXPECT_EQ(out, nullptr);
    }

    // Deleting a table empties its slot and keeps the slot itself. The count stays 2 and the
    // second body is still found at table 1, so indices handed out earlier remain valid.
    RkgArray<std::uint32_t> doomed;
    doomed.Append(0);
    list.DeleteTables(doomed);
    EXPECT_EQ(list.GetTableCount(), 2u);
    EXPECT_EQ(GetTopoItemByIndex(list, out, 0, 0), nullptr);
    EXPECT_EQ(GetTopoItemByIndex(list, out, 1, 0), second.Get());
    EXPECT_EQ(list.CountItems(), 1u);
    // The array now holds 0, whose table is already gone, and 7, which lies outside the two slots.
    // The call raises.
    doomed.Append(7);
    EXPECT_THROW(list.DeleteTables(doomed), RkStrongAssertFailed);

    list.Clear();
    EXPECT_EQ(GetTopoItemByIndex(list, out, 1, 0), nullptr);
    std::uint32_t table = 0;
    std::uint32_t item = 0;
    list.FindItem(second.Get(), table, item);
    EXPECT_EQ(table, kNone);
}

TEST(TopoContextTables, OnlyTopologicalBodiesRegister) {
    TopoContextTables list;
    const RkgCountedPtr<RkFace> face(new RkFace);
    const RkgCountedPtr<RkPointSet> points(new RkPointSet);
    const RkgCountedPtr<RkWireBody> loose(new RkWireBody);
    EXPECT_EQ(list.Register(nullptr, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(list.Register(face.Get(), 0, nullptr, nullptr), 0u);
    EXPECT_EQ(list.Register(points.Get(), 0, nullptr, nullptr), 0u);
    // A body without a context has nothing to be keyed by.
    EXPECT_EQ(list.Register(loose.Get(), 0, nullptr, nullptr), 0u);
    // The refused bodies leave no empty tables behind.
    EXPECT_EQ(list.GetTableCount(), 0u);
}

TEST(TopoContextTables, TablesReleaseTheirBodies) {
    auto list = std::make_unique<TopoContextTables>();
    // A plain pointer, so that it adds nothing to the reference count checked below.
    RkWireBody* kept = nullptr;
    {
        const RkgCountedPtr<RkWireBody> shared = Body();
        kept = shared.Get();
        list->Register(shared.Get(), 0, nullptr, nullptr);
        // The temporary holder ends with this statement, after which the table is what keeps the
        // body alive.
        list->Register(Body(shared.Get()).Get(), 0, nullptr, nullptr);
        list->Register(Body().Get(), 0, nullptr, nullptr);
        list->Register(Body().Get(), 0, nullptr, nullptr);
    }
    // Four bodies make three tables, because the first two share a context.
    EXPECT_EQ(list->GetTableCount(), 3u);
    // The pointer is valid here because the list still holds the body. It must not be used once
    // the list is reset.
    EXPECT_EQ(kept->GetReferenceCount(), 1u);
    // The bodies live only in the tables now; LeakSanitizer checks they go.
    list.reset();
}

TEST(TopoItemTableList, AnEmptyListIsItsCountAlone) {
    for (const std::uint32_t version : {5000u, 5272u, 6000u}) {
        TopoContextTables empty;
        RkSerializationWriteContext context(version);
        const std::vector<std::uint8_t> bits = palvex::test::SerializedBits(context, [&](RkSerialization& stream) {
            WriteTopoItemTableList(empty, stream);
            stream.WriteUnsignedInteger(0xABCD);
        });
        // The count alone: UnsignedInteger 0 is a single zero bit.
        ASSERT_EQ(bits.size(), 3u) << version;
        PlainReader reader(bits, version);
        // A table put in beforehand shows that the read replaces the contents of the list. An
        // empty list in the stream leaves no tables.
        reader.context.TopoContexts().AppendTable(new RkTopoItemTable(0, nullptr, nullptr, nullptr, 2));
        EXPECT_EQ(ReadTopoItemTableList(reader.context.TopoContexts(), reader.stream), 1) << version;
        EXPECT_EQ(reader.context.TopoContexts().GetTableCount(), 0u);
        std::uint32_t sentinel = 0;
        // The sentinel comes back whole only if the read stopped right behind the count.
        reader.stream.ReadUnsignedInteger(sentinel);
        EXPECT_EQ(sentinel, 0xABCDu) << version;
    }
}

TEST(TopoItemTableList, ACutCountFails) {
    // The value bits of the count run out after its first group.
    std::vector<std::uint8_t> cut = PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(0x12345); });
    cut.resize(1);
    PlainReader reader(cut, 6000);
    EXPECT_EQ(ReadTopoItemTableList(reader.context.TopoContexts(), reader.stream), 0);
    // The stream's own end-of-data status stands; 1 is set only over 0.
    EXPECT_EQ(reader.stream.GetStatus(), kRkgInputEnd);

    // A count far past what the section holds allocates nothing.
    PlainReader huge(PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(0xFFFFFFFF); }), 6000);
    EXPECT_EQ(ReadTopoItemTableList(huge.context.TopoContexts(), huge.stream), 0);
    // Here the stream had no error of its own, so the refusal of the count sets the status to 1.
    EXPECT_EQ(huge.stream.GetStatus(), 1u);
    EXPECT_EQ(huge.context.TopoContexts().GetTableCount(), 0u);
}

}  // namespace
