// PRC records of the bodies, connexes and shells, and the item references
// that join them: written through a write context with a current record,
// read back through the topology factory.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkContextSerializationHelper.h"
#include "serialization/topology/RkPrcTopology.h"
#include "streaming/RkTopoContextRecord.h"
#include "serialization/SerializationTestSupport.h"
#include "support/RecordingDeserialization.h"
#include "support/SerializedBits.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkShell.h"
#include "rkgeom/stream/RkgSchema.h"
#include "topology/swap/RkSchemaInMemory.h"
#include "topology/swap/RkSwapState.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "topology/RkWireBody.h"

namespace {

using palvex::test::RecordingDeserialization;
using palvex::test::SerializedBits;

// A plain-bit section read with a current topological context (or none).
struct TopoReader {
    // The stream reads straight from the `bytes` member and keeps a pointer to `context`. Without
    // a current record, a body that is read finds no context to join.
    explicit TopoReader(std::vector<std::uint8_t> data, bool withContext = true)
        : bytes(std::move(data)), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        stream.SetReadContext(&context);
        if (withContext) {
            context.GeometryReferences().SetCurrentRecord(&record);
        }
    }
    // Takes the record out of the context before the members are destroyed, so the context is not
    // left pointing to a record that is going away.
    ~TopoReader() { context.GeometryReferences().SetCurrentRecord(nullptr); }
    // A copy's stream would still point into the bytes and the context of the original.
    TopoReader(const TopoReader&) = delete;
    TopoReader& operator=(const TopoReader&) = delete;

    // A body as the geometry section reads it: its type code, then ReadPRC.
    template <class Body>
    std::uint32_t ReadBody(Body& body) {
        std::uint32_t code = 0;
        // Gives 0 both when the code cannot be read and when it belongs to another class. ReadPRC
        // is then not called, so the body stays as it was.
        if (stream.ReadUnsignedInteger(code) == 0 || code != body.GetPRCType()) {
            return 0;
        }
        return body.ReadPRC(stream);
    }
    std::uint32_t Status() const { return stream.GetInput()->GetStatus(); }
    // Entries in the record's first item table. New items add an entry, also when they are dropped
    // and leave it null; null references and references by index do not.
    std::uint32_t ItemCount() const { return record.ItemTables[0].size; }

    // The order of these members matters, as they are built from top to bottom: `record` takes the
    // pointer of `topo`, and `stream` the data of `bytes`.
    std::vector<std::uint8_t> bytes;
    RkgCountedPtr<RkTopoContext> topo{new RkTopoContext()};
    RkTopoContextRecord record{RkTopoContextRecord::kRead, topo.GetPointer()};
    RkDeserializationContext context{8137};
    RecordingDeserialization stream;
};

// A body written as the geometry section writes it, after the preparation.
struct TopoWriter {
    // Kept between calls of Write, so settings made on it, such as SetNoBrep, hold for all bodies
    // written through the same writer.
    RkSerializationWriteContext context{8137};

    std::vector<std::uint8_t> Write(RkBody& body) {
        // Preparation has to use the same context as the write that follows.
        EXPECT_EQ(body.PrepareWritePRC(context), 1u);
        return SerializedBits(context, [&](RkSerialization& s) { body.WritePRC(s); });
    }
};

template <class Body>
RkgCountedPtr<Body> NewBody() {
    // Gives the body a fresh context of its own, so bodies made here share no state with one
    // another through their contexts.
    RkgCountedPtr<Body> body(new Body());
    body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
    return body;
}

// The fields every body opens with: type code, no base information, behaviour.
void BodyHead(RkgSerialization& out, std::uint32_t code, std::uint8_t behaviour) {
    out.WriteUnsignedInteger(code);
    out.WriteBool(0);
    out.WriteCharacter(behaviour);
}

// An empty open shell in full, as an item reference.
void NewShellReference(RkgSerialization& out) {
    // The leading 0 says that the item follows in full, starting with its type code. A leading 1
    // would be followed by the index of an item met before. The last number is the face count.
    out.WriteBoolean(0);
    out.WriteUnsignedInteger(150);
    out.WriteBool(0);
    out.WriteBool(0);
    out.WriteUnsignedInteger(0);
}

TEST(PrcTopologyReferences, NullReferenceReadsANullItem) {
    TopoReader reader(PlainBits([](RkgSerialization& out) {
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(0);
    }));
    // Starts with a shell in the pointer, so the null at the end shows that the read cleared it
    // and did not just leave it alone.
    RkgCountedPtr<RkTopoItem> item(new RkShell());
    EXPECT_EQ(CreatePrcTopoItem(reader.stream, item), 1u);
    EXPECT_FALSE(item);
    EXPECT_EQ(reader.ItemCount(), 0u) << "a null item takes no index";
}

// The box state sits four bits higher in memory than in the record: 16 is written as 1, 32 as 2
// and 48 as 3. The coordinates are exact in binary even as floats, so storing them loses nothing
// and the bytes can be compared.
TEST(PrcTopologyBodies, BehaviourAndBoxFollowTheBoxBits) {
    const Box3 box(Point3(-1.5, 2.25, -3.0), Point3(4.0, 5.5, 6.125));
    const struct {
        std::uint32_t state;
        std::uint8_t behaviour;
    } cases[] = {{0, 0}, {16, 1}, {32, 2}, {48, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        RkgCountedPtr<RkBrepData> body = NewBody<RkBrepData>();
        // State 0 means no box. The body is then written without one, and the record ends after
        // the connex count.
        if (c.state != 0) {
            ASSERT_EQ(body->SetBoundingBox(c.state, box), 0);
        }
        TopoWriter writer;
        const auto bytes = writer.Write(*body);
        EXPECT_EQ(bytes, PlainBits([&](RkgSerialization& out) {
                      BodyHead(out, 154, c.behaviour);
                      out.WriteUnsignedInteger(0);
                      if (c.state != 0) {
                          // The box comes after the connexes: the three coordinates of the lower
                          // corner, then those of the upper one.
                          for (const double v : {-1.5, 2.25, -3.0, 4.0, 5.5, 6.125}) {
                              out.WriteDouble(v);
                          }
                      }
                  }));
        TopoReader reader(bytes);
        RkgCountedPtr<RkBrepData> read(new RkBrepData());
        ASSERT_EQ(reader.ReadBody(*read), 1u);
        EXPECT_EQ(read->BoxState(), c.state);
        EXPECT_EQ(read->TopoContext().GetPointer(), reader.topo.GetPointer());
        // The end-of-entity steps run from the innermost base content outwards, so the body's own
        // type code 154 comes last.
        EXPECT_EQ(reader.stream.codes, (std::vector<std::uint32_t>{142, 152, 154}));
        // The stored floats come back as they were: the same bytes again.
        RkgCountedPtr<RkBrepData> again = NewBody<RkBrepData>();
        TopoReader rereader(bytes);
        ASSERT_EQ(rereader.ReadBody(*again), 1u);
        // The read put the body into the reader's context. A new context gives the second write
        // the same starting point as the first.
        again->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
        TopoWriter rewriter;
        EXPECT_EQ(rewriter.Write(*again), bytes);
    }
}

TEST(PrcTopologyBodies, ReadBehaviourKeepsOnlyTheBoxBits) {
    // 0x04 is another writer's bit; it carries no box here.
    TopoReader reader(PlainBits([](RkgSerialization& out) {
                          BodyHead(out, 153, 0x05);
                          out.WriteBoolean(0);
                          out.WriteUnsignedInteger(0);
                      }),
                      false);
    // Byte 0x05 holds the box bit 1 and the foreign bit 4. The read keeps the 1 and moves it up
    // four bits, which gives 0x10; the 4 is gone.
    RkgCountedPtr<RkSingleWireBody> body(new RkSingleWireBody());
    ASSERT_EQ(reader.ReadBody(*body), 1u);
    ASSERT_TRUE(body->TopoContext());
    EXPECT_EQ(body->Behaviour(), 0x10);
    EXPECT_FALSE(body->WireEdge());
    EXPECT_EQ(reader.stream.codes, (std::vector<std::uint32_t>{142, 152, 153}));
}

TEST(PrcTopologyBodies, ABodyReadWithoutCurrentContextGetsItsOwn) {
    TopoReader reader(PlainBits([](RkgSerialization& out) {
                          BodyHead(out, 157, 2);
                          out.WriteUnsignedInteger(0);
                      }),
                      false);
    // No record is current, so the read has to create a context. It must not pick up the reader's
    // `topo`, which exists but was never made current.
    RkgCountedPtr<RkWireBody> body(new RkWireBody());
    ASSERT_EQ(reader.ReadBody(*body), 1u);
    ASSERT_TRUE(body->TopoContext());
    EXPECT_NE(body->TopoContext().GetPointer(), reader.topo.GetPointer());
    // The context's behaviour byte is the body's flags byte.
    EXPECT_EQ(body->Behaviour(), 0x20);
}

// Items are numbered when their record begins, before their content: the first connex is 1, the
// shell inside it 2 and the second connex 3. The second connex therefore refers to the shell by
// index 2.
TEST(PrcTopologyReferences, AShellSharedByTwoConnexesIsWrittenOnce) {
    RkgCountedPtr<RkShell> shell(new RkShell(0));
    RkgCountedPtr<RkConnex> first(new RkConnex());
    RkgCountedPtr<RkConnex> second(new RkConnex());
    first->AddShell(shell);
    second->AddShell(shell);
    RkgCountedPtr<RkBrepData> body = NewBody<RkBrepData>();
    body->AddConnex(first);
    body->AddConnex(second);
    TopoWriter writer;
    const auto bytes = writer.Write(*body);
    EXPECT_EQ(bytes, PlainBits([](RkgSerialization& out) {
                  BodyHead(out, 154, 0);
                  out.WriteUnsignedInteger(2);
                  out.WriteBoolean(0);
                  out.WriteUnsignedInteger(151);
                  out.WriteBool(0);
                  out.WriteUnsignedInteger(1);
                  NewShellReference(out);
                  out.WriteBoolean(0);
                  out.WriteUnsignedInteger(151);
                  out.WriteBool(0);
                  out.WriteUnsignedInteger(1);
                  // The shell got index 2, after the first connex.
                  out.WriteBoolean(1);
                  out.WriteUnsignedInteger(2);
              }));
    TopoReader reader(bytes);
    RkgCountedPtr<RkBrepData> read(new RkBrepData());
    ASSERT_EQ(reader.ReadBody(*read), 1u);
    ASSERT_EQ(read->Connexes().size, 2u);
    // Compares the addresses, since two equal shells would not do: the read has to restore the
    // sharing itself.
    const RkShell* a = read->Connexes().data[0]->Shells().data[0].GetPointer();
    const RkShell* b = read->Connexes().data[1]->Shells().data[0].GetPointer();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a->IsClosed());
    // Two connexes and one shell. The body was read directly and not through a reference, so it
    // takes no entry, and the reference by index adds none.
    EXPECT_EQ(reader.ItemCount(), 3u);
}

TEST(PrcTopologyReferences, WrongClassesFailWithATrace) {
    // Each stream holds a B-rep data record whose content meets a record of
    // the wrong class where it expects one.
    const struct {
        const char* what;
        std::uint32_t bodyCode;
        std::function<void(RkgSerialization&)> content;
    } cases[] = {
        {"B-rep data holding a shell", 154,
         [](RkgSerialization& out) {
             // The count announces one connex, but a complete and valid shell follows. The failure
             // comes from the class check and not from damaged data.
             out.WriteUnsignedInteger(1);
             NewShellReference(out);
         }},
        {"connex holding a connex", 154,
         [](RkgSerialization& out) {
             out.WriteUnsignedInteger(1);
             out.WriteBoolean(0);
             out.WriteUnsignedInteger(151);
             out.WriteBool(0);
             // The outer connex announces one shell and gets an empty connex in its place.
             out.WriteUnsignedInteger(1);
             out.WriteBoolean(0);
             out.WriteUnsignedInteger(151);
             out.WriteBool(0);
             out.WriteUnsignedInteger(0);
         }},
        {"wire body holding a shell", 157,
         [](RkgSerialization& out) {
             out.WriteUnsignedInteger(1);
             NewShellReference(out);
         }},
        {"B-rep data holding a null connex", 154,
         [](RkgSerialization& out) {
             out.WriteUnsignedInteger(1);
             // CreatePrcTopoItem accepts a null reference, so it is the body that has to refuse
             // one among its connexes.
             out.WriteBoolean(0);
             out.WriteUnsignedInteger(0);
         }},
        {"B-rep data holding an index beyond the table", 154,
         [](RkgSerialization& out) {
             out.WriteUnsignedInteger(1);
             // The flag 1 announces an index. No item has been read yet, so index 9 has nothing to
             // refer to.
             out.WriteBoolean(1);
             out.WriteUnsignedInteger(9);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TopoReader reader(PlainBits([&](RkgSerialization& out) {
            BodyHead(out, c.bodyCode, 0);
            c.content(out);
        }));
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        std::uint32_t read = 0;
        // The body's class has to match the type code. Otherwise ReadBody would return 0 at the
        // code, and the content under test would never be read.
        if (c.bodyCode == 154) {
            RkgCountedPtr<RkBrepData> body(new RkBrepData());
            read = reader.ReadBody(*body);
        } else {
            RkgCountedPtr<RkWireBody> body(new RkWireBody());
            read = reader.ReadBody(*body);
        }
        EXPECT_EQ(read, 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
    }
}

// A wrong class in place of the wire edge leaves the edge null and the read still succeeds, unlike
// the wire body above, which fails on the same shell. The shell keeps its entry so that later
// indices stay right.
TEST(PrcTopologyReferences, ASingleWireBodyToleratesAWrongClass) {
    TopoReader reader(PlainBits([](RkgSerialization& out) {
        BodyHead(out, 153, 0);
        NewShellReference(out);
    }));
    RkgCountedPtr<RkSingleWireBody> body(new RkSingleWireBody());
    ASSERT_EQ(reader.ReadBody(*body), 1u);
    EXPECT_FALSE(body->WireEdge());
    EXPECT_EQ(reader.Status(), 0u);
    EXPECT_EQ(reader.ItemCount(), 1u) << "the shell stays in the table";
}

TEST(PrcTopologyReferences, AnUnknownRecordIsReadDroppedAndKeepsTheNumbering) {
    // A wire body inside a reference: read whole, dropped, a null entry.
    TopoReader reader(PlainBits([](RkgSerialization& out) {
        out.WriteBoolean(0);
        // This record takes entry 1 although nothing is kept of it. The shell becomes 2, which is
        // the index the last reference asks for; without the null entry that index would miss the
        // shell.
        BodyHead(out, 157, 0);
        out.WriteUnsignedInteger(0);
        NewShellReference(out);
        out.WriteBoolean(1);
        out.WriteUnsignedInteger(2);
    }));
    RkgCountedPtr<RkTopoItem> dropped;
    ASSERT_EQ(CreatePrcTopoItem(reader.stream, dropped), 1u);
    EXPECT_FALSE(dropped);
    RkgCountedPtr<RkTopoItem> shell;
    ASSERT_EQ(CreatePrcTopoItem(reader.stream, shell), 1u);
    ASSERT_TRUE(shell);
    RkgCountedPtr<RkTopoItem> again;
    ASSERT_EQ(CreatePrcTopoItem(reader.stream, again), 1u);
    EXPECT_EQ(again.GetPointer(), shell.GetPointer());
    // The two full records made the two entries; the reference by index added none.
    EXPECT_EQ(reader.ItemCount(), 2u);
    EXPECT_EQ(reader.Status(), 0u);
}

TEST(PrcTopologyReferences, DamagedInputFailsWithStatusOne) {
    const struct {
        const char* what;
        std::function<void(RkgSerialization&)> write;
    } cases[] = {
        // Without the limit each level is a frame of the reader's stack.
        {"references nested far too deep",
         [](RkgSerialization& out) {
             // Each pass opens a reference to B-rep data with one connex and puts the next level
             // where that connex belongs. The read has to give up on depth, long before the 100000
             // levels end.
             for (int i = 0; i < 100000; ++i) {
                 out.WriteBoolean(0);
                 BodyHead(out, 154, 0);
                 out.WriteUnsignedInteger(1);
             }
         }},
        {"a connex count the section cannot hold",
         [](RkgSerialization& out) {
             out.WriteBoolean(0);
             BodyHead(out, 154, 0);
             // Announces 1073741824 connexes with no data behind them, so the count has to be
             // refused or the read has to run out of input.
             out.WriteUnsignedInteger(1u << 30);
         }},
        {"a shell whose faces are missing",
         [](RkgSerialization& out) {
             out.WriteBoolean(0);
             out.WriteUnsignedInteger(150);
             out.WriteBool(0);
             out.WriteBool(1);
             // Announces 40 faces and ends there.
             out.WriteUnsignedInteger(40);
         }},
        {"a code nobody knows",
         [](RkgSerialization& out) {
             out.WriteBoolean(0);
             // Unlike the wire body in the test before, which can be read whole and dropped, a
             // record with an unknown code has no known length. The read cannot step over it and
             // has to fail.
             out.WriteUnsignedInteger(99999);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TopoReader reader(PlainBits(c.write));
        RkgCountedPtr<RkTopoItem> item;
        EXPECT_EQ(CreatePrcTopoItem(reader.stream, item), 0u);
        EXPECT_FALSE(item);
        EXPECT_EQ(reader.Status(), 1u);
    }
}

// Counts its preparations.
class CountingConnex : public RkConnex {
public:
    // Counts and then hands on to the base class, so the connex is prepared and written like a
    // plain one.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override {
        ++prepared;
        return RkConnex::PrepareWritePRC(context);
    }
    int prepared = 0;
};

// With the setting on, bodies keep their head and box but lose their content: the counts become 0
// and the single wire edge a null reference. The box state 48 still gives behaviour 3 and the six
// coordinates.
TEST(PrcTopologyBodies, NoBrepWritesBodiesWithoutTopology) {
    RkgCountedPtr<CountingConnex> connex(new CountingConnex());
    connex->AddShell(RkgCountedPtr<RkShell>(new RkShell()));
    RkgCountedPtr<RkBrepData> brep = NewBody<RkBrepData>();
    brep->AddConnex(RkgCountedPtr<RkConnex>(connex.GetPointer()));
    ASSERT_EQ(brep->SetBoundingBox(48, Box3(Point3(0, 0, 0), Point3(1, 1, 1))), 0);
    RkgCountedPtr<RkWireBody> wires = NewBody<RkWireBody>();
    wires->AddWireEdge(RkgCountedPtr<RkWireEdge>(new RkWireEdge()));
    RkgCountedPtr<RkSingleWireBody> single = NewBody<RkSingleWireBody>();
    single->SetWireEdge(RkgCountedPtr<RkWireEdge>(new RkWireEdge()));

    TopoWriter writer;
    // Has to be set before the first Write, since both the preparation and the write of a body
    // depend on it.
    writer.context.FileInfo().SetNoBrep(true);
    EXPECT_EQ(writer.Write(*brep), PlainBits([](RkgSerialization& out) {
                  BodyHead(out, 154, 3);
                  out.WriteUnsignedInteger(0);
                  for (const double v : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) {
                      out.WriteDouble(v);
                  }
              }));
    EXPECT_EQ(writer.Write(*wires), PlainBits([](RkgSerialization& out) {
                  BodyHead(out, 157, 0);
                  out.WriteUnsignedInteger(0);
              }));
    EXPECT_EQ(writer.Write(*single), PlainBits([](RkgSerialization& out) {
                  BodyHead(out, 153, 0);
                  out.WriteBoolean(0);
                  out.WriteUnsignedInteger(0);
              }));
    EXPECT_EQ(connex->prepared, 0) << "the preparation stops at the body";
    // The control: the same B-rep through a context without the setting does reach the connex. The
    // bytes do not matter here, only the count.
    TopoWriter plain;
    plain.Write(*brep);
    EXPECT_EQ(connex->prepared, 1);
}

TEST(PrcTopologyPreparation, ASwappedOutContextIsNotVisited) {
    RkgCountedPtr<CountingConnex> connex(new CountingConnex());
    RkgCountedPtr<RkBrepData> brep = NewBody<RkBrepData>();
    brep->AddConnex(RkgCountedPtr<RkConnex>(connex.GetPointer()));
    // Marks the context as swapped out while its connex is still attached, so a visit would show
    // in the count.
    SetEntityInMemoryFlag(*brep->TopoContext(), false);
    // The schemas the context was swapped out with come to the registry.
    RkgSchemaRegistry swapped;
    swapped.AddSchema(310, new RkgSchema());
    // Capture returns 0 on success. It stores the schemas with the context, which is where the
    // preparation below finds schema 310.
    ASSERT_EQ(RkSwapState::SchemasInMemory(*brep->TopoContext())->Capture(swapped), 0u);
    // Uses the version from GetPRCVersion and not 8137, because the swapped bytes can be copied
    // only if the write context allows it. The next line makes sure that it does.
    RkSerializationWriteContext current(GetPRCVersion());
    ASSERT_TRUE(current.AllowsSwapCopy());
    EXPECT_EQ(brep->PrepareWritePRC(current), 1u);
    EXPECT_EQ(connex->prepared, 0);
    EXPECT_TRUE(current.SchemaRegistry().HasSchema(310));
    // Compressed B-reps cannot reuse the swapped bytes: the topology is visited.
    RkSerializationWriteContext compressed(GetPRCVersion());
    compressed.FileInfo().SetBrepCompressed(true);
    EXPECT_EQ(brep->PrepareWritePRC(compressed), 1u);
    EXPECT_EQ(connex->prepared, 1);
}

TEST(PrcTopologyPreparation, ALinkedContextLeavesAnItemsLineStyleAlone) {
    RkSerializationWriteContext context(8137);
    // Links a context to the write context before the edge is prepared; that link is what makes
    // the preparation leave line styles alone.
    ASSERT_NE(CreateLinkedContext(context), nullptr);
    RkgCountedPtr<RkEdge> edge(new RkEdge());
    // The last argument is the line style index. It has to be 7 still after the preparation, with
    // no line style registered for the write.
    edge->SetSpecificBaseData(new RkSpecificBaseData(0, RkString(), 0xFFFF, 7));
    EXPECT_EQ(edge->PrepareWritePRC(context), 1u);
    EXPECT_EQ(edge->GetSpecificBaseData()->GetLineStyleIndex(), 7);
    EXPECT_EQ(context.GraphicsTables().LineStyles().Count(), 0u);
}

TEST(PrcTopologyBodies, BaseContentCarriesNameAndPersistentIdentifier) {
    RkgCountedPtr<RkBrepData> body = NewBody<RkBrepData>();
    // Name and persistent identifier are the parts expected to travel. The two 0xFFFF values stand
    // for no index, so the body brings no graphics of its own into the record.
    auto* record = new RkSpecificBaseData(5, RkString(u"part"), 0xFFFF, 0xFFFF);
    record->Identifiers().CadPersistentIdentifier = 77;
    body->SetSpecificBaseData(record);
    TopoWriter writer;
    const auto bytes = writer.Write(*body);
    TopoReader reader(bytes);
    RkgCountedPtr<RkBrepData> read(new RkBrepData());
    ASSERT_EQ(reader.ReadBody(*read), 1u);
    // Stops the test if no base data came back, since the lines below go through this pointer.
    ASSERT_NE(read->GetSpecificBaseData(), nullptr);
    EXPECT_EQ(read->GetNameCopy().Compare(u"part"), 0);
    EXPECT_EQ(read->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier, 77u);
    // The CAD identifier is no part of the topology record.
    EXPECT_EQ(read->GetSpecificBaseData()->Identifiers().CadIdentifier, 0u);
    read->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
    TopoWriter rewriter;
    // Writing the body that was read gives the same bytes, so nothing the record carries was lost
    // or altered on the way in.
    EXPECT_EQ(rewriter.Write(*read), bytes);
}

}  // namespace
