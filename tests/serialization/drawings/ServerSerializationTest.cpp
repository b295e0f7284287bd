// The serving side's serializer and streams (the served model, item
// answers), the plain key writer and the native factory of drawing entities.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/RkSourceForRkg.h"
#include "geometry/RkBrepModel.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkModellerInformation.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/structure/RkModelFileServer.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkServerSerialization.h"
#include "serialization/drawings/CreateDrawingEntity.h"
#include "support/PrcRoundTrip.h"
#include "support/ServingBuilders.h"
#include "support/SessionTest.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkClientBrepData.h"
#include "topology/RkTopoContext.h"
#include "visual/drawing/RkDrwEntity.h"

namespace {

// Both constructor arguments matter here: a null server with 1 gives no model, no bound object and
// delayed B-rep data, while a real server with 0 gives the model file and no delay. The setter
// then switches the delay either way after construction.
TEST(RkServerSerialization, AnswersTheServerQueries) {
    RkServerSerialization alone(nullptr, 1);
    EXPECT_EQ(alone.GetServerModel(), nullptr);
    EXPECT_EQ(alone.GetBoundObject(), nullptr);
    EXPECT_TRUE(alone.DelaysBrepData());
    alone.SetDelayBrepData(false);
    EXPECT_FALSE(alone.DelaysBrepData());
    alone.SetDelayBrepData(true);
    EXPECT_TRUE(alone.DelaysBrepData());

    RkgCountedPtr<RkModelFile> modelFile(new RkModelFile);
    RkModelFileServer server(modelFile.Get());
    // The count is taken once the server exists, so whatever the server itself holds is already in
    // it. The two comparisons below then measure the stream alone: it hands out the model file
    // without holding a reference, neither while it lives nor after it is gone.
    const std::uint32_t held = modelFile->GetReferenceCount();
    {
        RkServerSerialization serving(&server, 0);
        EXPECT_EQ(serving.GetServerModel(), &server);
        EXPECT_EQ(serving.GetBoundObject(), modelFile.Get());
        EXPECT_EQ(serving.GetModelFile(), modelFile.Get());
        EXPECT_FALSE(serving.DelaysBrepData());
        EXPECT_EQ(modelFile->GetReferenceCount(), held);
    }
    EXPECT_EQ(modelFile->GetReferenceCount(), held);

    RkSerialization plain;
    // On the base class the request to delay has no effect. Code that gets a plain RkSerialization
    // therefore cannot rely on the setter and has to ask DelaysBrepData.
    plain.SetDelayBrepData(true);
    EXPECT_FALSE(plain.DelaysBrepData());
    EXPECT_EQ(plain.GetServerModel(), nullptr);
}

TEST(RkSmallSerialization, WritesWithRkgeomsVersionAndNoContext) {
    RkSmallSerialization small;
    EXPECT_EQ(small.GetVersion(), 8227u);
}

// The zero after the type id gives the created entity something to read once the factory has
// consumed the id. The factory test writes the same zero alone to repeat that second read.
std::vector<std::uint8_t> TypeIdThenBits(std::uint32_t type) {
    return PlainBits([type](RkgSerialization& out) {
        out.WriteUnsignedInteger(type);
        out.WriteUnsignedInteger(0);
    });
}

TEST(CreateDrawingEntity, CreatesTheListedClassesByTypeId) {
    // The list has a gap: 1000169 is left out between 1000168 and 1000170, and the next test
    // expects it to be refused. A plain range check in the factory would fail there.
    for (const std::uint32_t type : {1000165u, 1000166u, 1000167u, 1000168u, 1000170u}) {
        PlainReader reader(TypeIdThenBits(type));
        RkgCountedPtr<RkDrwEntity> out;
        const std::uint32_t answer = CreateDrawingEntity(reader.stream, out);
        ASSERT_NE(out.GetPointer(), nullptr) << type;
        EXPECT_EQ(out->GetType(), type);
        // The answer is the class's own read of what follows.
        PlainReader again(PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(0); }));
        // The entity just created is deserialized a second time, from a stream that holds only the
        // trailing zero. Equal results show that the factory passes on the entity's own answer and
        // does not replace it with one of its own.
        EXPECT_EQ(answer, out->Deserialize(again.stream)) << type;
    }

    // Type id 0 means that no entity was stored. The call answers 1 with a null pointer and leaves
    // the status at 0, so a caller must check the pointer even after a successful answer.
    PlainReader none(TypeIdThenBits(0));
    RkgCountedPtr<RkDrwEntity> out;
    EXPECT_EQ(CreateDrawingEntity(none.stream, out), 1u);
    EXPECT_EQ(out.GetPointer(), nullptr);
    EXPECT_EQ(none.stream.GetStatus(), 0u);
}

TEST(CreateDrawingEntity, OtherTypeIdsAndDamageFail) {
    // The values are the neighbours on both sides of the listed ids, the gap inside them and one
    // far away. Each answers 0 and puts status 1 on the stream.
    for (const std::uint32_t type : {1000164u, 1000169u, 1000171u, 7u}) {
        PlainReader reader(TypeIdThenBits(type));
        RkgCountedPtr<RkDrwEntity> out;
        EXPECT_EQ(CreateDrawingEntity(reader.stream, out), 0u) << type;
        EXPECT_EQ(out.GetPointer(), nullptr);
        EXPECT_EQ(reader.stream.GetStatus(), 1u) << type;
    }

    // A type id cut short keeps the stream's own end-of-data status.
    std::vector<std::uint8_t> cut = TypeIdThenBits(1000165);
    // One byte is too little for the type id, so the read fails before any class can be chosen.
    // The status must then be kRkgInputEnd and not the 1 that an unknown id gets.
    cut.resize(1);
    PlainReader shortened(cut);
    RkgCountedPtr<RkDrwEntity> out;
    EXPECT_EQ(CreateDrawingEntity(shortened.stream, out), 0u);
    EXPECT_EQ(shortened.stream.GetStatus(), kRkgInputEnd);

    PlainReader failed(TypeIdThenBits(7));
    // The stream has already failed with 3 when the factory sees it. Type id 7 would set status 1
    // on a healthy stream, so finding 3 afterwards shows that the first failure is kept.
    failed.stream.Fail(3);
    EXPECT_EQ(CreateDrawingEntity(failed.stream, out), 0u);
    EXPECT_EQ(failed.stream.GetStatus(), 3u);
}

}  // namespace

// ---- the served model's stream ----

namespace {

using palvex::test::ServedSolids;

// A buffer the server handed out, freed as the caller must.
struct Answer {
    // The destructor frees the buffer, so copying is deleted: two copies would free the same data
    // twice. Where the server hands out nothing, data stays null and FreeAligned is called with
    // null.
    Answer() = default;
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    ~Answer() { FreeAligned(data); }
    // The bytes are copied out so that they can outlive the buffer. A null buffer gives an empty
    // vector whatever the size says.
    std::vector<std::uint8_t> Bytes() const {
        return data != nullptr ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
    }

    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
};

// With PALVEX_WRITE_FUZZ_SEEDS set to a folder, a served stream is written
// there as a seed of the target, behind the target's leading bytes.
void SaveSeed(const std::string& target, const std::string& name, std::vector<std::uint8_t> lead,
              const std::vector<std::uint8_t>& bytes) {
    // Without the variable the function returns before touching the disk, so an ordinary run
    // writes no files.
    const char* folder = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
    if (folder == nullptr) {
        return;
    }
    std::filesystem::create_directories(std::filesystem::path(folder) / target);
    // The lead is taken by value because the stream's bytes are appended to it, which makes one
    // block with the target's bytes in front.
    lead.insert(lead.end(), bytes.begin(), bytes.end());
    std::ofstream out(std::filesystem::path(folder) / target / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(lead.data()), static_cast<std::streamsize>(lead.size()));
    EXPECT_TRUE(out.good()) << name;
}

// native_model_file's gate byte of 8227; native_topology's version bytes of
// 8227 and its choice bits for served answers.
constexpr std::uint8_t kModelGate8227 = 7;
constexpr std::uint8_t kVersionHigh = 0x14;
constexpr std::uint8_t kVersionLow = 0x6B;
// These three values are separate bits joined with OR. The surfaces seed gets 8 | 2 = 10, and the
// seeds read as topology get 8 | 16 | 2 = 26.
constexpr std::uint8_t kClientLoad = 2;
constexpr std::uint8_t kServedAnswer = 8;
constexpr std::uint8_t kTopologyAnswer = 16;

// The server writes the buffer's address straight into answer.data. An Answer that already held a
// buffer would lose it unfreed, so pass a new one for each call.
void SerializeModel(RkModelFileServer& server, bool serverMode, Answer& answer) {
    answer.size = server.SerializeModel(serverMode, answer.data);
}

// A client's read of a served stream into a new model file.
struct ClientRead {
    // The stream keeps pointers to this object's own bytes, context and model. The object must
    // therefore stay where it was built, which is why ServingSession keeps it behind a unique_ptr.
    explicit ClientRead(std::vector<std::uint8_t> image)
        : bytes(std::move(image)),
          context(8227),
          stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0),
          model(new RkModelFile()) {
        context.FileStructureRecord().SetFileStructure(new RkFileStructure());
        stream.SetReadContext(&context);
        stream.SetOwner(model.GetPointer());
    }
    // The occurrences are taken out while the model is still held. Only after this body do the
    // members go, in reverse order: model, stream, context and last the bytes.
    ~ClientRead() { model->ClearProductOccurences(); }
    std::uint32_t Read() { return model->Deserialize(stream); }

    // The bytes have to stay declared ahead of the stream. Members are initialized in declaration
    // order, and the stream's constructor takes bytes.data() and bytes.size().
    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
    RkgCountedPtr<RkModelFile> model;
};

class ServedModelStream : public palvex::test::SessionTest {};

}  // namespace

TEST_F(ServedModelStream, ServerModeDelaysEachBrepDataPlainModeWritesPrc) {
    ServedSolids served(palvex::test::CubeCylinderGrid());
    {
        // The plain write has a server of its own in this scope. The server-mode part below starts
        // with a new one, so its three delayed items cannot be left over from here.
        RkModelFileServer server(served.model.GetPointer());
        Answer plain;
        SerializeModel(server, false, plain);
        // More than three bytes must be there before the next line reads the first three through a
        // raw pointer.
        ASSERT_GT(plain.size, 3u);
        EXPECT_EQ(std::string(plain.data, plain.data + 3), "PRC");
        EXPECT_EQ(server.DelayedItems().size, 0u);
        EXPECT_EQ(server.WriteContext().TopoContexts().GetCurrentTable(), nullptr);

        ClientRead client(plain.Bytes());
        ASSERT_EQ(client.Read(), 1u);
        ASSERT_EQ(client.model->ProductOccurences().size, 1u);
        const RkPartDefinition* part = client.model->ProductOccurences().data[0]->GetPartDefinition();
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->RepresentationItems().size, 3u);
    }

    RkModelFileServer server(served.model.GetPointer());
    Answer delayed;
    SerializeModel(server, true, delayed);
    ASSERT_GT(delayed.size, 3u);
    EXPECT_EQ(delayed.data[0], 0x78);
    EXPECT_NE(std::string(delayed.data, delayed.data + 3), "PRC");
    const RkgArray<RkDelayedItem>& items = server.DelayedItems();
    ASSERT_EQ(items.size, 3u);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        // Delayed items stand in the order of the solids. The tests below rely on it when they ask
        // for index 0, 1 or 2 and expect the cube, the cylinder or the grid.
        EXPECT_EQ(items.data[i].Item, served.solids[i].data.GetPointer()) << i;
        // From 6300 the native layout writes each body whole where its item
        // is, in no table of the write context.
        EXPECT_EQ(items.data[i].TopoContextIndex, RkDelayedItem::kNoIndex) << i;
    }
    EXPECT_EQ(server.WriteContext().TopoContexts().GetCurrentTable(), nullptr);

    SaveSeed("native_model_file", "served-model-8227", {kModelGate8227}, delayed.Bytes());

    // The client reads B-rep models over client data standing for the
    // delayed items, with the faces' records.
    ClientRead client(delayed.Bytes());
    ASSERT_EQ(client.Read(), 1u);
    EXPECT_EQ(client.stream.GetStatus(), 0u);
    ASSERT_EQ(client.model->ProductOccurences().size, 1u);
    const RkPartDefinition* part = client.model->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->RepresentationItems().size, 3u);
    ASSERT_EQ(client.context.DelayedItems.size, 3u);
    // Face counts of the cube, the cylinder and the grid, in delayed item order.
    const std::uint32_t faceCounts[] = {6, 3, 16};
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto* model = dynamic_cast<const RkBrepModel*>(part->RepresentationItems().data[i].GetPointer());
        ASSERT_NE(model, nullptr);
        const auto* data = dynamic_cast<const RkClientBrepData*>(model->GetBrepData());
        ASSERT_NE(data, nullptr);
        // The client index equals the item's position on the serving side, so it is the number to
        // send when the client later asks for that item's geometry.
        EXPECT_EQ(data->GetClientIndex(), static_cast<std::int32_t>(i));
        // The read context lists the very object that the B-rep model holds, not a second one.
        // ServingSession::ClientData finds the client data through this list.
        EXPECT_EQ(client.context.DelayedItems.data[i].Item, data);
        EXPECT_EQ(data->GetDescribedFaceCount(), faceCounts[i]);
        // There is one slot per face even where a face has no record. The second slot is present
        // but null, as checked below, so a record's position always names its face.
        ASSERT_EQ(data->SourceRecords().size, faceCounts[i]);
        const RkSourceForRkg* first = data->SourceRecords().data[0].GetPointer();
        ASSERT_NE(first, nullptr);
        const RkSpecificBaseData* sent = served.solids[i].faces.front()->GetSpecificBaseData();
        EXPECT_EQ(RkString(first->BaseData().PRCName().GetText()), RkString(sent->PRCName().GetText()));
        // The fixture gives the first face of solid i the persistent identifier 200 + i, so the
        // three items must show 200, 201 and 202. A record that reached the wrong item would be
        // noticed.
        EXPECT_EQ(first->BaseData().Identifiers().CadPersistentIdentifier, 200 + i);
        EXPECT_EQ(data->SourceRecords().data[1].GetPointer(), nullptr);
    }
}

namespace {

// A served model whose write leaves the output failed, as a sink that stops
// taking bytes does.
struct FailingWriteModel : RkModelFile {
    // The real write runs first, so bytes are already in the output when the status turns bad. The
    // server has to notice the status afterwards and drop what was written.
    void Serialize(RkSerialization& stream) override {
        RkModelFile::Serialize(stream);
        stream.GetOutput()->SetStatus(kRkgOutputSystem);
    }
};

}  // namespace

TEST_F(ServedModelStream, AFailedStreamHandsOutNoBuffer) {
    // A B-rep model has no record in the native layout.
    palvex::test::SolidFixture cube = palvex::test::UnitCube(true);
    RkgCountedPtr<RkPartDefinition> part = palvex::test::SolidPart(cube, 0xFFFF);
    RkgCountedPtr<RkProductOccurence> root(new RkProductOccurence(nullptr, part, nullptr, nullptr));
    RkgCountedPtr<RkModelFile> withModel(new RkModelFile());
    withModel->AdoptModellerInformation(new RkModellerInformation(7, u"modeller"));
    withModel->AddProductOccurence(root.GetPointer(), true);

    RkgCountedPtr<RkModelFile> failing(new FailingWriteModel());
    failing->AdoptModellerInformation(new RkModellerInformation(7, u"modeller"));

    // Only one row is written. The B-rep model stops the server-mode stream but not the plain one,
    // whereas a failed output stops both modes.
    const struct {
        const char* name;
        RkModelFile* model;
        bool serverMode;
        bool written;
    } rows[] = {
        {"a B-rep model, server mode", withModel.GetPointer(), true, false},
        {"a B-rep model, plain mode", withModel.GetPointer(), false, true},
        {"the output failed, server mode", failing.GetPointer(), true, false},
        {"the output failed, plain mode", failing.GetPointer(), false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkModelFileServer server(row.model);
        // The out pointer is set whatever it held.
        std::uint8_t stale = 0;
        Answer answer;
        std::uint8_t* out = &stale;
        answer.size = server.SerializeModel(row.serverMode, out);
        // This has to be a fatal check placed before the pointer goes into answer. If the server
        // left the pointer alone, the Answer destructor would otherwise free a local variable.
        ASSERT_NE(out, &stale);
        answer.data = out;
        EXPECT_EQ(answer.size != 0, row.written);
        EXPECT_EQ(answer.data != nullptr, row.written);
    }
    withModel->ClearProductOccurences();
}

// ---- item requests ----

namespace {

// The served model of cube, cylinder and grid after its server-mode stream,
// and a client that read that stream.
struct ServingSession {
    // The server-mode stream comes first because it fills the server's list of delayed items,
    // which every item request indexes. The client then reads the same bytes, so both sides number
    // the items alike.
    ServingSession() : served(palvex::test::CubeCylinderGrid()), server(served.model.GetPointer()) {
        SerializeModel(server, true, stream);
        // The checks here are EXPECT and not ASSERT because a fatal assertion returns from the
        // function, which gtest does not allow in a constructor. A failed setup is reported, but
        // the test body still runs.
        EXPECT_EQ(server.DelayedItems().size, 3u);
        client = std::make_unique<ClientRead>(stream.Bytes());
        EXPECT_EQ(client->Read(), 1u);
    }
    ~ServingSession() { client.reset(); }

    // The client's data of delayed item i.
    RkClientBrepData* ClientData(std::uint32_t i) {
        // The result is null both for an index past the list and for an item that is not client
        // data, so callers check it before use.
        return i < client->context.DelayedItems.size
                   ? dynamic_cast<RkClientBrepData*>(client->context.DelayedItems.data[i].Item)
                   : nullptr;
    }
    std::uint32_t Request(std::int32_t index, std::int32_t kind, Answer& answer,
                          RkGraphicParameters* parameters = nullptr, double value = 0.0) {
        answer.size = server.SerializeItem(index, kind, parameters, value, answer.data);
        // Checking here covers each request made through this helper: whatever the kind answered,
        // no topology table may remain current, or the next write would number its items in it.
        EXPECT_EQ(server.WriteContext().TopoContexts().GetCurrentTable(), nullptr) << kind;
        return answer.size;
    }

    // The server is built from the model inside served, so served must stay declared before it.
    // Destruction runs the other way and takes the server down while its model is still held.
    ServedSolids served;
    RkModelFileServer server;
    Answer stream;
    std::unique_ptr<ClientRead> client;
};

// The client's reader of one answer; a geometry deserialization.
class AnswerReader : public RkDeserialization {
public:
    // The reader works on the answer's buffer and the given context without owning either, so both
    // must outlive it.
    AnswerReader(const Answer& answer, RkDeserializationContext& context)
        : RkDeserialization(answer.data, answer.size, 0) {
        SetReadContext(&context);
    }
    bool IsGeometryDeserialization() const override { return true; }
};

class ServedItemRequests : public palvex::test::SessionTest {};

}  // namespace

TEST_F(ServedItemRequests, GeometryKindsWriteTheIndexThenTheRecordInTheirMode) {
    ServingSession s;
    // The kind is what the request asks for, and the mode is the Integer written into the record.
    // They are different numbers: kind 3, the surfaces, is mode 1; kind 4, the topology, is mode
    // 2; kind 6, the whole record, is mode 0.
    const struct {
        std::int32_t kind;
        std::int32_t mode;
    } rows[] = {{3, 1}, {4, 2}, {6, 0}};
    for (const auto& row : rows) {
        for (std::int32_t index = 0; index < 3; ++index) {
            SCOPED_TRACE(testing::Message() << "kind " << row.kind << " item " << index);
            Answer answer;
            ASSERT_GT(s.Request(index, row.kind, answer), 0u);
            AnswerReader in(answer, s.client->context);
            // The start values are ones that no row expects. Item 0 and mode 0 are both valid, so
            // starting those two at 0 would let a value that was never stored pass.
            std::int32_t read = -1;
            std::uint32_t type = 0;
            std::uint32_t whole = 0;
            std::int32_t mode = -1;
            ASSERT_NE(in.ReadInteger(read), 0u);
            EXPECT_EQ(read, index);
            ASSERT_NE(in.ReadTypeId(type), 0u);
            EXPECT_EQ(type, kRkBrepDataType);
            ASSERT_NE(in.ReadBoolean(whole), 0u);
            EXPECT_EQ(whole, 1u);
            ASSERT_NE(in.ReadInteger(mode), 0u);
            EXPECT_EQ(mode, row.mode);
        }
    }
}

TEST_F(ServedItemRequests, TheClientLoadsSurfacesThenTopologyAndAWholeRecordReadsBack) {
    ServingSession s;
    RkClientBrepData* cylinder = s.ClientData(1);
    ASSERT_NE(cylinder, nullptr);

    Answer surfaces;
    ASSERT_GT(s.Request(1, 3, surfaces), 0u);
    AnswerReader surfaceReader(surfaces, s.client->context);
    // ReadSurfaces is given the answer from its first byte and so deals with the leading index
    // itself. It returns 0 on success, unlike Deserialize, which returns 1.
    ASSERT_EQ(cylinder->ReadSurfaces(surfaceReader), 0);
    EXPECT_EQ(surfaceReader.GetStatus(), 0u);
    EXPECT_EQ(cylinder->AreSurfacesLoaded(), 1);
    EXPECT_EQ(cylinder->Surfaces().size, 3u);
    // Surfaces and topology load separately. After the answer of kind 3 the topology still counts
    // as not loaded, and only the answer of kind 4 changes that.
    EXPECT_EQ(cylinder->IsTopologyLoaded(), 0);

    Answer topology;
    ASSERT_GT(s.Request(1, 4, topology), 0u);
    AnswerReader topologyReader(topology, s.client->context);
    std::int32_t index = -1;
    // ReadTopology, in contrast to ReadSurfaces, expects the caller to have taken the index off
    // the stream. Passing it an untouched answer would make it start one Integer too early.
    ASSERT_NE(topologyReader.ReadInteger(index), 0u);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(cylinder->ReadTopology(topologyReader), 0);
    EXPECT_EQ(topologyReader.GetStatus(), 0u);
    EXPECT_EQ(cylinder->IsTopologyLoaded(), 1);
    EXPECT_EQ(cylinder->FaceCount(), 3u);

    // The whole record of the grid into a new body.
    Answer whole;
    ASSERT_GT(s.Request(2, 6, whole), 0u);
    AnswerReader wholeReader(whole, s.client->context);
    std::uint32_t type = 0;
    std::uint32_t flag = 0;
    ASSERT_NE(wholeReader.ReadInteger(index), 0u);
    EXPECT_EQ(index, 2);
    // Deserialize on plain B-rep data starts behind the type id and the boolean, so both are
    // consumed here after the index. The mode is left for it to read.
    ASSERT_NE(wholeReader.ReadTypeId(type), 0u);
    ASSERT_NE(wholeReader.ReadBoolean(flag), 0u);
    RkBrepData* made = nullptr;
    ASSERT_EQ(RkBrepData::CreateEmpty(nullptr, 0, made), 0);
    RkgCountedPtr<RkBrepData> grid(made);
    ASSERT_EQ(grid->Deserialize(wholeReader), 1u);
    EXPECT_EQ(wholeReader.GetStatus(), 0u);
    EXPECT_EQ(grid->FaceCount(), 16u);

    // A client of no table over a context of its own loads face surfaces,
    // and a whole answer as its topology, as the native_topology target's
    // served answers do.
    const auto freshClient = [] {
        RkgCountedPtr<RkClientBrepData> client(
            new RkClientBrepData(0, 0, 0, 0, RkClientBrepData::kNoIndex, RkClientBrepData::kNoIndex));
        client->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
        return client;
    };
    RkDeserializationContext own(8227);
    RkgCountedPtr<RkClientBrepData> withSurfaces = freshClient();
    AnswerReader freshSurfaces(surfaces, own);
    ASSERT_EQ(withSurfaces->ReadSurfaces(freshSurfaces), 0);
    EXPECT_EQ(withSurfaces->Surfaces().size, 3u);
    // A second new client is used so that its 16 faces can only come from the whole answer and not
    // from the cylinder's surfaces loaded above.
    RkgCountedPtr<RkClientBrepData> fresh = freshClient();
    AnswerReader freshReader(whole, own);
    // Only the index is taken off here, although the same bytes needed three reads before
    // Deserialize. ReadTopology handles the type id and the boolean itself, and it accepts a whole
    // record as well as a topology one.
    ASSERT_NE(freshReader.ReadInteger(index), 0u);
    ASSERT_EQ(fresh->ReadTopology(freshReader), 0);
    EXPECT_EQ(fresh->FaceCount(), 16u);

    const std::uint8_t version[] = {kVersionHigh, kVersionLow};
    SaveSeed("native_topology", "served-surfaces-cylinder", {version[0], version[1], kServedAnswer | kClientLoad},
             surfaces.Bytes());
    SaveSeed("native_topology", "served-topology-cylinder",
             {version[0], version[1], kServedAnswer | kTopologyAnswer | kClientLoad}, topology.Bytes());
    // The whole record is loaded through ReadTopology, as just shown, so its seed carries the same
    // choice bits as the topology seed.
    SaveSeed("native_topology", "served-whole-grid",
             {version[0], version[1], kServedAnswer | kTopologyAnswer | kClientLoad}, whole.Bytes());
}

TEST_F(ServedItemRequests, OtherKindsAnswerNothingAndAnIndexOutsideRaises) {
    ServingSession s;
    for (const std::int32_t kind : {1, 2, 7, -1}) {
        SCOPED_TRACE(kind);
        std::uint8_t stale = 0;
        std::uint8_t* out = &stale;
        // The server is called directly and not through Request, because the out pointer must
        // start at a stale address to show that it is set to null.
        EXPECT_EQ(s.server.SerializeItem(0, kind, nullptr, 0.0, out), 0u);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(s.server.WriteContext().TopoContexts().GetCurrentTable(), nullptr);
    }
    // With three delayed items, 3 is the first index past the end and -1 lies before the start.
    // Both raise instead of answering 0, and the out pointer stays null, so nothing is left to
    // free.
    for (const std::int32_t index : {3, -1}) {
        std::uint8_t* out = nullptr;
        EXPECT_THROW(s.server.SerializeItem(index, 6, nullptr, 0.0, out), RkStrongAssertFailed) << index;
        EXPECT_EQ(out, nullptr);
    }
    // A tessellation request needs its parameters.
    std::uint8_t* out = nullptr;
    EXPECT_THROW(s.server.SerializeItem(0, 0, nullptr, 0.0, out), RkStrongAssertFailed);
    // The request left by an exception, and the current table must be cleared on that path as
    // well.
    EXPECT_EQ(s.server.WriteContext().TopoContexts().GetCurrentTable(), nullptr);
}

TEST_F(ServedItemRequests, AnItemsTableIsCurrentForItsWriteOnly) {
    ServingSession s;
    // Without a table each answer numbers its items afresh: equal answers.
    Answer first;
    Answer second;
    ASSERT_GT(s.Request(0, 6, first), 0u);
    ASSERT_GT(s.Request(0, 6, second), 0u);
    EXPECT_EQ(first.Bytes(), second.Bytes());

    // The cube's body numbered in a table of the write context, as the old
    // form's preparation does: a request writes through that table, whose
    // items then stand written, so the next answer only refers to them.
    RkSerializationWriteContext& context = s.server.WriteContext();
    double unit = 1.0;
    ASSERT_EQ(context.TopoContexts().Register(s.served.solids[0].data.GetPointer(), 1, &unit, nullptr), 1u);
    // No table is current when the request starts. It can reach the registered one only through
    // the item's TopoContextIndex, which FindItem fills in below.
    context.TopoContexts().SetCurrentTopoContext(nullptr);
    RkDelayedItem& cube = s.server.DelayedItems().data[0];
    std::uint32_t body = 0;
    context.TopoContexts().FindItem(s.served.solids[0].data.GetPointer(), cube.TopoContextIndex, body);
    ASSERT_NE(cube.TopoContextIndex, RkDelayedItem::kNoIndex);
    Answer throughTable;
    Answer again;
    ASSERT_GT(s.Request(0, 6, throughTable), 0u);
    ASSERT_GT(s.Request(0, 6, again), 0u);
    // The first answer writes the body in full and marks its items as written in the table. The
    // second holds mostly references, so it has to be shorter, whereas without a table the two
    // answers were equal.
    EXPECT_LT(again.size, throughTable.size);
    // An unknown kind clears it too (Request checks after every answer).
    Answer none;
    s.Request(0, 9, none);
    EXPECT_EQ(none.data, nullptr);
}

namespace {

// A recognizable value that, when read back in third place, shows that the parameters' own write
// followed the index and the status.
constexpr std::int32_t kMarker = 0x5EED;

// A legacy B-rep that stands in for the tessellator: it counts its calls,
// keeps the options it was given and answers a new result array of one face
// entry per face, with status 5.
struct CountingBrep : RkOldBrep {
    // The value differs from both other statuses the tests expect, 0 for results already there and
    // 0xFFFFFFFF for a missing result array, so a 5 in the answer can only come from this class.
    static constexpr std::uint32_t kStatus = 5;
    using RkOldBrep::RkOldBrep;
    std::uint32_t GetTessellation(RkGraphicParameters& parameters) override {
        ++calls;
        options = parameters.Options;
        // The array is kept here as well as in the parameters, so a test can later check that the
        // caller received this very object.
        made = new RkArrayOfTessData();
        for (std::uint32_t i = 0; i < GetBrepData()->FaceCount(); ++i) {
            made->Items.Append(RkgCountedPtr<RkTessData>(new RkSolidFaceTessData()));
        }
        parameters.Results = made;
        return kStatus;
    }
    int calls = 0;
    std::uint32_t options = 0;
    RkgCountedPtr<RkArrayOfTessData> made;
};

// Parameters whose native write is one marker Integer; they note whether
// results were there when written.
struct MarkerParameters : RkGraphicParameters {
    std::uint32_t Serialize(RkSerialization& stream) override {
        stream.WriteInteger(kMarker);
        // This has to be noted during the write. A lent array is taken back before SerializeItem
        // returns, so looking afterwards would not show that it had been there.
        resultsWhenWritten = static_cast<bool>(Results);
        return 1;
    }
    bool resultsWhenWritten = false;
};

// A served cube whose legacy B-rep counts its tessellations; its first face
// has base data (ServedSolids' records), the others none. A second delayed
// item is B-rep data of a B-rep model.
struct TessellationServing {
    TessellationServing() : served(Cube()), server(served.model.GetPointer()) {
        brep = new CountingBrep(served.solids[0].data);
        // The counting B-rep replaces the item's own one before the model is streamed. It is built
        // over the same data, so a tessellation request for delayed item 0 arrives at it.
        served.items[0]->SetBrepItem(RkgCountedPtr<RkOldPureBrep>(brep.GetPointer()));
        SerializeModel(server, true, stream);
        EXPECT_EQ(server.DelayedItems().size, 1u);
        RkBrepModel* made = nullptr;
        EXPECT_EQ(RkBrepModel::CreateFromBrepData(other.data.GetPointer(), 0, made), 0u);
        model = made;
        // The second item is added after the stream was written, so it gets index 1 without being
        // part of the stream. Its data belongs to a B-rep model, so no legacy B-rep can be asked
        // to tessellate it.
        server.DelayedItems().Append(RkDelayedItem(other.data.GetPointer(), 0, RkDelayedItem::kNoIndex,
                                                   RkDelayedItem::kNoIndex, 1.0, 1.0));
    }
    // The function is static because the constructor calls it to build served, the first member,
    // when no other member exists yet.
    static std::vector<palvex::test::SolidFixture> Cube() {
        std::vector<palvex::test::SolidFixture> solids;
        solids.push_back(palvex::test::UnitCube(true));
        solids.back().data->BuildVertices();
        return solids;
    }

    ServedSolids served;
    RkgCountedPtr<CountingBrep> brep;
    palvex::test::SolidFixture other = palvex::test::UnitCube(true);
    RkgCountedPtr<RkBrepModel> model;
    RkModelFileServer server;
    Answer stream;
};

struct TessAnswer {
    std::int32_t index = -1;
    std::int32_t status = 0;
    std::int32_t marker = 0;
};

// The layout is index, status and then what the parameters wrote. The status is read as a signed
// Integer, so a test comparing it with 0xFFFFFFFF casts it first: -1 becomes that value.
TessAnswer ReadTessAnswer(const Answer& answer) {
    TessAnswer read;
    RkDeserialization in(answer.data, answer.size, 0);
    EXPECT_NE(in.ReadInteger(read.index), 0u);
    EXPECT_NE(in.ReadInteger(read.status), 0u);
    EXPECT_NE(in.ReadInteger(read.marker), 0u);
    return read;
}

}  // namespace

TEST_F(ServedItemRequests, TessellationAnswersFollowTheResultArray) {
    // No result array: one is lent for the write and taken back.
    {
        TessellationServing s;
        MarkerParameters parameters;
        // New parameters already come with an empty result array, which the later blocks rely on.
        // The case of no array at all has to be made by hand.
        parameters.Results = nullptr;
        Answer answer;
        answer.size = s.server.SerializeItem(0, 0, &parameters, 0.0, answer.data);
        ASSERT_GT(answer.size, 0u);
        const TessAnswer read = ReadTessAnswer(answer);
        EXPECT_EQ(read.index, 0);
        EXPECT_EQ(static_cast<std::uint32_t>(read.status), 0xFFFFFFFFu);
        EXPECT_EQ(read.marker, kMarker);
        EXPECT_TRUE(parameters.resultsWhenWritten);
        EXPECT_FALSE(parameters.Results);
        EXPECT_EQ(s.brep->calls, 0);
        EXPECT_EQ(s.server.WriteContext().TopoContexts().GetCurrentTable(), nullptr);
    }
    // Results already there are written as they are.
    {
        TessellationServing s;
        MarkerParameters parameters;
        RkArrayOfTessData* results = parameters.Results.GetPointer();
        results->Items.Append(RkgCountedPtr<RkTessData>(new RkSolidFaceTessData()));
        Answer answer;
        answer.size = s.server.SerializeItem(0, 0, &parameters, 0.0, answer.data);
        ASSERT_GT(answer.size, 0u);
        const TessAnswer read = ReadTessAnswer(answer);
        // One entry is enough to count as results: the status is 0, the tessellator is not called
        // and the same array with its single entry is still in place afterwards.
        EXPECT_EQ(read.status, 0);
        EXPECT_EQ(read.marker, kMarker);
        EXPECT_EQ(s.brep->calls, 0);
        EXPECT_EQ(parameters.Results.GetPointer(), results);
        EXPECT_EQ(results->Items.size, 1u);
    }
    // Empty results: the owning legacy B-rep tessellates a copy in its last
    // pass, and the faces' records go onto the entries of their positions.
    {
        TessellationServing s;
        MarkerParameters parameters;
        parameters.Options = RkGraphicParameters::kFirstPass;
        Answer answer;
        answer.size = s.server.SerializeItem(0, 0, &parameters, 0.0, answer.data);
        ASSERT_GT(answer.size, 0u);
        const TessAnswer read = ReadTessAnswer(answer);
        EXPECT_EQ(read.status, static_cast<std::int32_t>(CountingBrep::kStatus));
        EXPECT_EQ(read.marker, kMarker);
        EXPECT_EQ(s.brep->calls, 1);
        EXPECT_EQ(parameters.Results.GetPointer(), s.brep->made.GetPointer());
        EXPECT_EQ(s.brep->options, RkGraphicParameters::kFirstPass | RkGraphicParameters::kLastPass);
        // Only the results come back from the copy. The caller receives the new array, but the
        // last-pass option added for the tessellator does not show in the caller's own options.
        EXPECT_EQ(parameters.Options, RkGraphicParameters::kFirstPass);
        ASSERT_TRUE(parameters.Results);
        const RkgArray<RkgCountedPtr<RkTessData>>& entries = parameters.Results->Items;
        ASSERT_EQ(entries.size, 6u);
        // The type is checked before the static_cast below, which would not notice an entry of
        // another class.
        ASSERT_TRUE(entries.data[0]->IsOfType(kRkSolidFaceTessDataType));
        const auto& first = static_cast<const RkSolidFaceTessData&>(*entries.data[0]);
        const RkSpecificBaseData& record = *s.served.solids[0].faces.front()->GetSpecificBaseData();
        EXPECT_EQ(first.styleIndex, record.GetLineStyleIndex());
        // Comparing with the record alone could pass if both sides held defaults. The fixed
        // numbers 7, 100 and 200 show that real values were carried over.
        EXPECT_EQ(first.styleIndex, 7u);
        EXPECT_EQ(first.behaviour, record.GetBehaviour());
        EXPECT_EQ(first.identifiers[0], 100u);
        EXPECT_EQ(first.identifiers[1], 200u);
        EXPECT_EQ(first.identifiers[2], record.Identifiers().PrcUniqueIdentifier);
        ASSERT_TRUE(entries.data[1]->IsOfType(kRkSolidFaceTessDataType));
        const auto& second = static_cast<const RkSolidFaceTessData&>(*entries.data[1]);
        // The second face has no base data, so its entry keeps identifier 0 and does not pick up
        // the style index 7 of its neighbour.
        EXPECT_EQ(second.identifiers[0], 0u);
        EXPECT_NE(second.styleIndex, 7u);
    }
    // Data no legacy B-rep owns is not tessellated here.
    {
        TessellationServing s;
        MarkerParameters parameters;
        std::uint8_t stale = 0;
        std::uint8_t* out = &stale;
        // The answer is 0xFFFFFFFF although no buffer is handed out. For this kind a result other
        // than 0 is not always a size, so a caller must look at the pointer before reading.
        EXPECT_EQ(s.server.SerializeItem(1, 0, &parameters, 0.0, out), 0xFFFFFFFFu);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(parameters.Results->Items.size, 0u);
        EXPECT_EQ(s.server.WriteContext().TopoContexts().GetCurrentTable(), nullptr);
    }
}

namespace {

// The client's reader of a tessellation answer.
class TessAnswerReader : public RkDeserialization {
public:
    explicit TessAnswerReader(const Answer& answer) : RkDeserialization(answer.data, answer.size, 0) {
        // The context is a member of this class and is built after the base class. It can only be
        // handed over here in the body, not through the base constructor.
        SetReadContext(&context);
    }
    bool IsTessDeserialization() const override { return true; }

    RkDeserializationContext context{8227};
};

}  // namespace

TEST_F(ServedItemRequests, TessellationResultsTravelWithTheirParameters) {
    TessellationServing s;
    RkGraphicParameters parameters;
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints());
    // Nine floats make three points: (0, 0, 0), (1, 0, 0) and (0, 1, 0).
    for (const float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) {
        pool->Coordinates.Append(v);
    }
    // The count is in floats and not in points, so it is 9 here and not 3.
    pool->FirstPartCount = pool->Coordinates.size;
    parameters.Results->SetPoolOfPoints(pool.GetPointer());
    parameters.Results->Items.Append(RkgCountedPtr<RkTessData>(new RkSolidFaceTessData(pool.GetPointer(), 1, 0, 3)));
    Answer answer;
    answer.size = s.server.SerializeItem(0, 0, &parameters, 0.0, answer.data);
    ASSERT_GT(answer.size, 0u);

    TessAnswerReader in(answer);
    std::int32_t index = -1;
    std::int32_t status = -1;
    ASSERT_NE(in.ReadInteger(index), 0u);
    ASSERT_NE(in.ReadInteger(status), 0u);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(status, 0);
    RkGraphicParameters back;
    ASSERT_EQ(back.Deserialize(in), 1u);
    EXPECT_EQ(in.GetStatus(), 0u);
    ASSERT_TRUE(back.Results);
    ASSERT_EQ(back.Results->Items.size, 1u);
    ASSERT_TRUE(back.Results->PoolOfPoints);
    ASSERT_EQ(back.Results->PoolOfPoints->Coordinates.size, 9u);
    // Position 3 is the x of the second point, sent as 1. The comparison allows a difference of
    // 0.01, so the test does not ask for an exact value after the round trip.
    EXPECT_NEAR(back.Results->PoolOfPoints->Coordinates.data[3], 1.0f, 1e-2);
    EXPECT_EQ(s.brep->calls, 0);
}

// A served legacy B-rep of its own class tessellates its data: the answer
// carries status 0 and a face tessellation per face that the client reads
// back, and the data stays the B-rep item's.
TEST_F(ServedItemRequests, ALegacyPureBrepAnswersWithTheTessellationOfItsFaces) {
    ServedSolids served(TessellationServing::Cube());
    RkModelFileServer server(served.model.GetPointer());
    Answer stream;
    SerializeModel(server, true, stream);
    ASSERT_EQ(server.DelayedItems().size, 1u);
    RkOldPureBrep* const brep = served.items[0]->GetBrepItem();
    ASSERT_NE(brep, nullptr);
    // An empty result array asks the owning item for the tessellation.
    RkGraphicParameters parameters;
    parameters.Results = new RkArrayOfTessData();
    parameters.Options = RkGraphicParameters::kFirstPass;
    Answer answer;
    answer.size = server.SerializeItem(0, 0, &parameters, 0.0, answer.data);
    ASSERT_GT(answer.size, 0u);
    EXPECT_EQ(brep->GetBrepData()->GetOwner(), brep);
    TessAnswerReader in(answer);
    std::int32_t index = -1;
    std::int32_t status = -1;
    ASSERT_NE(in.ReadInteger(index), 0u);
    ASSERT_NE(in.ReadInteger(status), 0u);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(status, 0);
    RkGraphicParameters back;
    ASSERT_EQ(back.Deserialize(in), 1u);
    EXPECT_EQ(in.GetStatus(), 0u);
    ASSERT_TRUE(back.Results);
    ASSERT_EQ(back.Results->Items.size, 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        ASSERT_TRUE(back.Results->Items.data[i]) << i;
        EXPECT_TRUE(back.Results->Items.data[i]->IsOfType(kRkSolidFaceTessDataType)) << i;
    }
}

TEST_F(ServedItemRequests, CompressedGeometryIsProducedOnceAndCopiedAfterwards) {
    // A cache the item already holds is copied out, never replaced.
    {
        ServingSession s;
        RkgArray<std::uint8_t>& cache = s.server.DelayedItems().data[2].CachedBytes;
        // These five bytes are not a record the server would write. Getting exactly them back
        // shows that the cache was served and nothing was produced again.
        for (const std::uint8_t b : {1, 2, 3, 4, 5}) {
            cache.Append(b);
        }
        const std::vector<std::uint8_t> cached(cache.data, cache.data + cache.size);
        Answer first;
        Answer second;
        ASSERT_EQ(s.Request(2, 5, first), 5u);
        ASSERT_EQ(s.Request(2, 5, second), 5u);
        EXPECT_EQ(first.Bytes(), cached);
        EXPECT_EQ(second.Bytes(), cached);
        // Each answer must be a buffer of its own, because Answer frees it. Handing out the
        // cache's memory would free bytes that the item still holds, and the second request would
        // read freed memory.
        EXPECT_NE(first.data, second.data);
        EXPECT_NE(first.data, cache.data);
        EXPECT_EQ(std::vector<std::uint8_t>(cache.data, cache.data + cache.size), cached);
    }
    // An empty cache: the copy writes the index, the chord height and the
    // record; a later request with another chord height gets those bytes.
    {
        ServingSession s;
        RkGraphicParameters parameters;
        parameters.ChordHeight = 0.25;
        Answer first;
        ASSERT_GT(s.Request(1, 5, first, &parameters, 0.01), 0u);
        const RkgArray<std::uint8_t>& cache = s.server.DelayedItems().data[1].CachedBytes;
        EXPECT_EQ(std::vector<std::uint8_t>(cache.data, cache.data + cache.size), first.Bytes());
        RkDeserialization in(first.data, first.size, 0);
        std::int32_t index = -1;
        double value = 0.0;
        std::uint32_t type = 0;
        ASSERT_NE(in.ReadInteger(index), 0u);
        ASSERT_NE(in.ReadDouble(value), 0u);
        ASSERT_NE(in.ReadTypeId(type), 0u);
        EXPECT_EQ(index, 1);
        // The value in the stream is the chord height of the parameters, 0.25, and not the 0.01
        // passed as the last argument of the request.
        EXPECT_EQ(value, 0.25);
        EXPECT_EQ(type, kRkBrepDataType);
        // The copy's table follows the delayed items.
        ASSERT_GE(s.server.GeometryEntries().size, 2u);
        // Geometry entries are found under the index of the delayed item, so the cylinder's entry
        // is at 1 and at least two entries must exist.
        EXPECT_EQ(s.server.GeometryEntries().data[1].item.GetPointer(), s.served.solids[1].data.GetPointer());
        EXPECT_TRUE(s.server.GetBoundObject().IsNull());

        parameters.ChordHeight = 4.0;
        Answer again;
        ASSERT_EQ(s.Request(1, 5, again, &parameters, 0.01), first.size);
        EXPECT_EQ(again.Bytes(), first.Bytes());
        // Without parameters the value is 0.
        Answer bare;
        // Item 0 has a cache of its own, still empty, so this request produces new bytes and is
        // not answered from the cylinder's cache.
        ASSERT_GT(s.Request(0, 5, bare), 0u);
        RkDeserialization head(bare.data, bare.size, 0);
        ASSERT_NE(head.ReadInteger(index), 0u);
        ASSERT_NE(head.ReadDouble(value), 0u);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(value, 0.0);
    }
}

TEST_F(ServedItemRequests, ACompressedCopyReadBackIntoItsModelIsWhatTheItemServesAfterwards) {
    TessellationServing s;
    // The fixture in s.other still holds the old data, so its address cannot be reused. A
    // different pointer below therefore means that the data was really replaced.
    RkBrepData* const before = s.other.data.GetPointer();
    ASSERT_EQ(s.server.DelayedItems().data[1].Item, before);
    Answer compressed;
    ASSERT_GT(s.server.SerializeItem(1, 5, nullptr, 0.01, compressed.data), 0u);
    RkDelayedItem& item = s.server.DelayedItems().data[1];
    ASSERT_NE(item.Item, before);
    // Producing the compressed copy gave the B-rep model new data, and the delayed item has to
    // point to it as well. An item still pointing to the old data would serve something other than
    // what the model holds.
    EXPECT_EQ(item.Item, s.model->GetBrepData());
    EXPECT_EQ(item.TopoContextIndex, RkDelayedItem::kNoIndex);
    // The other forms now write the new data.
    Answer whole;
    whole.size = s.server.SerializeItem(1, 6, nullptr, 0.0, whole.data);
    EXPECT_GT(whole.size, 0u);
}

namespace {

// B-rep data and parameters whose write leaves the output failed.
struct FailingData : RkBrepData {
    void Serialize(RkSerialization& stream) override { stream.GetOutput()->SetStatus(kRkgOutputSystem); }
};

struct FailingParameters : RkGraphicParameters {
    // It answers 1 as if all went well while the output has failed. The server must therefore
    // check the output's status and not only the returned value.
    std::uint32_t Serialize(RkSerialization& stream) override {
        stream.GetOutput()->SetStatus(kRkgOutputSystem);
        return 1;
    }
};

// Parameters whose write says an entry could not be written, the output
// still fine.
struct RefusingParameters : RkGraphicParameters {
    // The opposite case: bytes are written and the output is fine, but the answer is 0. That alone
    // must make the server drop the buffer.
    std::uint32_t Serialize(RkSerialization& stream) override {
        stream.WriteInteger(0);
        return 0;
    }
};

}  // namespace

TEST_F(ServedItemRequests, AFailedItemStreamHandsOutNoBuffer) {
    ServingSession s;
    RkgCountedPtr<RkBrepData> failing(new FailingData());
    // The session already has items 0 to 2, so this one gets index 3 and the empty item added
    // further down gets index 4.
    s.server.DelayedItems().Append(
        RkDelayedItem(failing.GetPointer(), 0, RkDelayedItem::kNoIndex, RkDelayedItem::kNoIndex, 1.0, 1.0));
    for (const std::int32_t kind : {3, 4, 6}) {
        std::uint8_t stale = 0;
        std::uint8_t* out = &stale;
        EXPECT_EQ(s.server.SerializeItem(3, kind, nullptr, 0.0, out), 0u) << kind;
        EXPECT_EQ(out, nullptr) << kind;
    }
    // A delayed item without data has no record to write.
    s.server.DelayedItems().Append(RkDelayedItem());
    for (const std::int32_t kind : {3, 4, 6}) {
        std::uint8_t stale = 0;
        std::uint8_t* out = &stale;
        EXPECT_EQ(s.server.SerializeItem(4, kind, nullptr, 0.0, out), 0u) << kind;
        EXPECT_EQ(out, nullptr) << kind;
    }
    FailingParameters failed;
    RefusingParameters refused;
    for (RkGraphicParameters* parameters : {static_cast<RkGraphicParameters*>(&failed),
                                            static_cast<RkGraphicParameters*>(&refused)}) {
        // With an entry in place the results are not empty, so the server goes straight to the
        // parameters' write. Without it the request would ask for a tessellation first and could
        // fail for another reason.
        parameters->Results->Items.Append(RkgCountedPtr<RkTessData>(new RkSolidFaceTessData()));
        std::uint8_t stale = 0;
        std::uint8_t* out = &stale;
        EXPECT_EQ(s.server.SerializeItem(0, 0, parameters, 0.0, out), 0u);
        EXPECT_EQ(out, nullptr);
    }
}
