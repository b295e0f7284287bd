// The serving side's serializer, the plain key writer and the native factory
// of drawing entities.

#include <gtest/gtest.h>

#include <cstdint>

#include "model/RkModelFile.h"
#include "model/structure/RkModelFileServer.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/native/drawings/CreateDrawingEntity.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkServerSerialization.h"
#include "serialization/SerializationTestSupport.h"
#include "visual/drawing/RkDrwEntity.h"

namespace {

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

TEST(CreateDrawingEntity, CreatesTheListedClassesByTypeId) {
    for (const std::uint32_t type : {1000165u, 1000166u, 1000167u, 1000168u, 1000170u}) {
        PlainReader reader(TypeIdThenBits(type));
        RkgCountedPtr<RkDrwEntity> out;
        const std::uint32_t answer = CreateDrawingEntity(reader.stream, out);
        ASSERT_NE(out.GetPointer(), nullptr) << type;
        EXPECT_EQ(out->GetType(), type);
        // The answer is the class's own read of what follows.
        PlainReader again(PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(0); }));
        EXPECT_EQ(answer, out->Deserialize(again.stream)) << type;
    }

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
    cut.resize(1);
    PlainReader shortened(cut);
    RkgCountedPtr<RkDrwEntity> out;
    EXPECT_EQ(CreateDrawingEntity(shortened.stream, out), 0u);
    EXPECT_EQ(shortened.stream.GetStatus(), kRkgInputEnd);

    PlainReader failed(TypeIdThenBits(7));
    failed.stream.Fail(3);
    EXPECT_EQ(CreateDrawingEntity(failed.stream, out), 0u);
    EXPECT_EQ(failed.stream.GetStatus(), 3u);
}

}  // namespace
