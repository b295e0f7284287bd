// The serving side's serializer and streams (the served model, item
// answers), the plain key writer and the native factory of drawing entities.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/RkSourceForRkg.h"
#include "geometry/RkBrepModel.h"
#include "model/RkModellerInformation.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/structure/RkModelFileServer.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/native/drawings/CreateDrawingEntity.h"
#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "serialization/core/RkServerSerialization.h"
#include "serialization/SerializationTestSupport.h"
#include "support/PrcRoundTrip.h"
#include "support/ServingBuilders.h"
#include "support/SessionTest.h"
#include "topology/RkClientBrepData.h"
#include "visual/drawing/RkDrwEntity.h"

namespace {

TEST(RkServerSerialization, AnswersTheServerQueries) {
    // With no server there is no model and no bound object. The second argument sets the initial
    // delay, 1 here and 0 for `serving` below.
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
    // Counted after the server exists, so that whatever it holds is included. The count is the
    // same while the serializer lives and after it is gone: the serializer takes no reference, so
    // the model file has to outlive it.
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
    // The base class accepts the call but still answers false; delaying belongs to the serving
    // class.
    plain.SetDelayBrepData(true);
    EXPECT_FALSE(plain.DelaysBrepData());
    EXPECT_EQ(plain.GetServerModel(), nullptr);
}

TEST(RkSmallSerialization, WritesWithRkgeomsVersionAndNoContext) {
    RkSmallSerialization small;
    EXPECT_EQ(small.GetVersion(), 8227u);
}

std::vector<std::uint8_t> TypeIdThenBits(std::uint32_t type) {
    return PlainBits([type](RkgSerialization& out) {
        out.WriteUnsignedInteger(type);
        out.WriteUnsignedInteger(0);
    });
}

// 1000169 is left out of the run of ids because the factory does not create it; the next test
// expects it to fail.
TEST(CreateDrawingEntity, CreatesTheListedClassesByTypeId) {
    for (const std::uint32_t type : {1000165u, 1000166u, 1000167u, 1000168u, 1000170u}) {
        PlainReader reader(TypeIdThenBits(type));
        RkgCountedPtr<RkDrwEntity> out;
        const std::uint32_t answer = CreateDrawingEntity(reader.stream, out);
        ASSERT_NE(out.GetPointer(), nullptr) << type;
        EXPECT_EQ(out->GetType(), type);
        // The answer is the class's own read of what follows.
        PlainReader again(PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(0); }));
        // The created object reads the same bits once more, this time without the type id before
        // them. Comparing the two answers checks that the factory passes on the entity's result,
        // whether that is success or failure.
        EXPECT_EQ(answer, out->Deserialize(again.stream)) << type;
    }

    // Type id 0 is a valid record for no entity: the answer is success, with a null pointer and
    // status 0.
    PlainReader none(TypeIdThenBits(0));
    RkgCountedPtr<RkDrwEntity> out;
    EXPECT_EQ(CreateDrawingEntity(none.stream, out), 1u);
    EXPECT_EQ(out.GetPointer(), nullptr);
    EXPECT_EQ(none.stream.GetStatus(), 0u);
}

TEST(CreateDrawingEntity, OtherTypeIdsAndDamageFail) {
    for (const std::uint32_t type : {1000164u, 1000169u, 1000171u, 7u}) {
        PlainReader reader(TypeIdThenBits(type));
        RkgCountedPtr<RkDrwEntity> out;
        EXPECT_EQ(CreateDrawingEntity(reader.stream, out), 0u) << type;
        EXPECT_EQ(out.GetPointer(), nullptr);
        EXPECT_EQ(reader.stream.GetStatus(), 1u) << type;
    }

    // A type id cut short keeps the stream's own end-of-data status.
    std::vector<std::uint8_t> cut = TypeIdThenBits(1000165);
    // 1000165 needs 20 bits, so the one byte kept cannot hold the id and the read runs out of data
    // inside it.
    cut.resize(1);
    PlainReader shortened(cut);
    RkgCountedPtr<RkDrwEntity> out;
    EXPECT_EQ(CreateDrawingEntity(shortened.stream, out), 0u);
    EXPECT_EQ(shortened.stream.GetStatus(), kRkgInputEnd);

    PlainReader failed(TypeIdThenBits(7));
    // The stream has already failed with 3 when the factory gets it. Type 7 would give status 1,
    // so the 3 that remains shows that an earlier failure is not overwritten.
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
    Answer() = default;
    // The destructor frees the buffer, so a copy would free it a second time.
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    ~Answer() { FreeAligned(data); }
    std::vector<std::uint8_t> Bytes() const {
        return data != nullptr ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
    }

    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
};

void SerializeModel(RkModelFileServer& server, bool serverMode, Answer& answer) {
    answer.size = server.SerializeModel(serverMode, answer.data);
}

// A client's read of a served stream into a new model file.
struct ClientRead {
    // `image` has been moved from by the time the stream is made, so the stream takes its pointer
    // from `bytes`. That works because members are initialised in the order of their declaration,
    // with `bytes` ahead of `stream`; swapping them would hand the stream an address from a vector
    // not yet built.
    explicit ClientRead(std::vector<std::uint8_t> image)
        : bytes(std::move(image)),
          context(8227),
          stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0),
          model(new RkModelFile()) {
        context.FileStructureRecord().SetFileStructure(new RkFileStructure());
        stream.SetReadContext(&context);
        stream.SetOwner(model.GetPointer());
    }
    // The body runs before the members are destroyed, so the occurrences are cleared while model,
    // context and stream still exist.
    ~ClientRead() { model->ClearProductOccurences(); }
    std::uint32_t Read() { return model->Deserialize(stream); }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
    RkgCountedPtr<RkModelFile> model;
};

class ServedModelStream : public palvex::test::SessionTest {};

}  // namespace

// The same three solids go through two servers. Plain mode yields a PRC file that a client can
// read and delays nothing; server mode lists each body's data as a delayed item, and the client
// builds an object with the same index in its place.
TEST_F(ServedModelStream, ServerModeDelaysEachBrepDataPlainModeWritesPrc) {
    ServedSolids served(palvex::test::CubeCylinderGrid());
    {
        RkModelFileServer server(served.model.GetPointer());
        Answer plain;
        SerializeModel(server, false, plain);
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
    // 0x78 is the usual first byte of a zlib stream: the answer starts with compressed data and
    // has no PRC signature ahead of it.
    EXPECT_EQ(delayed.data[0], 0x78);
    EXPECT_NE(std::string(delayed.data, delayed.data + 3), "PRC");
    const RkgArray<RkDelayedItem>& items = server.DelayedItems();
    ASSERT_EQ(items.size, 3u);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        // The list keeps the order of the solids, and the client's index further down relies on
        // it.
        EXPECT_EQ(items.data[i].Item, served.solids[i].data.GetPointer()) << i;
        // From 6300 the native layout writes each body whole where its item
        // is, in no table of the write context.
        EXPECT_EQ(items.data[i].TopoContextIndex, RkDelayedItem::kNoIndex) << i;
    }
    EXPECT_EQ(server.WriteContext().TopoContexts().GetCurrentTable(), nullptr);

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
    const std::uint32_t faceCounts[] = {6, 3, 16};
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto* model = dynamic_cast<const RkBrepModel*>(part->RepresentationItems().data[i].GetPointer());
        ASSERT_NE(model, nullptr);
        const auto* data = dynamic_cast<const RkClientBrepData*>(model->GetBrepData());
        ASSERT_NE(data, nullptr);
        // The index ties the client's object i to entry i of the server's delayed list, and the
        // client's context holds the same object at that position.
        EXPECT_EQ(data->GetClientIndex(), static_cast<std::int32_t>(i));
        EXPECT_EQ(client.context.DelayedItems.data[i].Item, data);
        EXPECT_EQ(data->GetDescribedFaceCount(), faceCounts[i]);
        ASSERT_EQ(data->SourceRecords().size, faceCounts[i]);
        const RkSourceForRkg* first = data->SourceRecords().data[0].GetPointer();
        ASSERT_NE(first, nullptr);
        const RkSpecificBaseData* sent = served.solids[i].faces.front()->GetSpecificBaseData();
        EXPECT_EQ(RkString(first->BaseData().PRCName().GetText()), RkString(sent->PRCName().GetText()));
        EXPECT_EQ(first->BaseData().Identifiers().CadPersistentIdentifier, 200 + i);
        // A face sent without a record keeps a null slot, so that a record's position is still its
        // face's number: the first body has 6 slots for its 6 faces although this one is null.
        EXPECT_EQ(data->SourceRecords().data[1].GetPointer(), nullptr);
    }
}

namespace {

// A served model whose write leaves the output failed, as a sink that stops
// taking bytes does.
struct FailingWriteModel : RkModelFile {
    // The whole model is written first and the status is set afterwards, so there is real output
    // to discard when the failure shows.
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

    // The first two rows use the same model and differ in the mode alone: server mode fails on the
    // B-rep model and plain mode writes it. The last two fail in both modes, because the output's
    // status decides there.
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
        // This has to end the test and not merely note a failure: `answer` frees what it holds,
        // and the next line would give it the address of a local variable. A refused answer is
        // null with size 0.
        ASSERT_NE(out, &stale);
        answer.data = out;
        EXPECT_EQ(answer.size != 0, row.written);
        EXPECT_EQ(answer.data != nullptr, row.written);
    }
    withModel->ClearProductOccurences();
}
