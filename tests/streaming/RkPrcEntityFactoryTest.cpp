// The entity factory by PRC type code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "rkgeom/curves/RkgLine.h"
#include "streaming/RkPrcEntityFactory.h"

namespace {

// A representation item's base content with every field at its default.
void WriteItemBaseContent(RkgSerialization& out) {
    out.WriteUnsignedInteger(0);
    out.WriteBool(1);
    for (int i = 0; i < 3; ++i) {
        out.WriteUnsignedInteger(0);
    }
    out.WriteBool(1);
    out.WriteUnsignedInteger(0);
    out.WriteUnsignedInteger(0);
}

TEST(RkPrcEntityFactoryTest, TheTableHoldsEveryCodeWhoseClassExists) {
    const std::vector<std::uint32_t> rows = {1,   2,   3,   141, 142, 145, 146, 147, 148, 149, 150, 151, 152, 153,
                                             154, 157, 171, 172, 202, 203, 204, 205, 206, 231, 232, 233, 236, 237, 239, 240,
                                             301, 302, 303, 304, 305, 306, 307, 310, 311, 320, 501, 502, 503, 504,
                                             505, 506, 701, 703, 711, 712, 721, 731, 732, 733, 734, 741, 742};
    for (std::uint32_t code : rows) {
        EXPECT_TRUE(IsFactoryPrcType(code)) << code;
        EXPECT_FALSE(palvex::detail::IsGeometryPrcType(code)) << code;
    }
    // Their classes join later; the geometry codes are RKGEOM's.
    for (std::uint32_t code : {143u, 144u, 174u, 175u, 176u, 201u, 234u, 235u, 238u, 702u, 713u,
                               722u, 723u, 724u, 725u, 726u, 0u, 155u, 156u, 173u, 11u, 26u, 76u, 94u, 300u}) {
        EXPECT_FALSE(IsFactoryPrcType(code)) << code;
    }
    for (std::uint32_t code : {0u, 11u, 26u, 76u, 94u, 155u, 156u, 173u}) {
        EXPECT_TRUE(palvex::detail::IsGeometryPrcType(code)) << code;
    }
    for (std::uint32_t code : {10u, 27u, 75u, 95u, 154u, 157u, 172u, 174u}) {
        EXPECT_FALSE(palvex::detail::IsGeometryPrcType(code)) << code;
    }
}

TEST(RkPrcEntityFactoryTest, AnUnknownCodeWithoutSchemaFailsTracedTwice) {
    PlainReader reader(PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(1); }));
    SchemaExecutorState state(reader.stream);
    std::uint64_t value = 0xFF;
    const std::uint64_t traced = palvex::detail::LastReadError().count;
    EXPECT_EQ(ReadPrcEntityByType(state, 999, &value), 0);
    EXPECT_EQ(palvex::detail::LastReadError().count, traced + 2);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
    EXPECT_EQ(value & 0xFF, 0u);
}

TEST(RkPrcEntityFactoryTest, GeometryCodesGoToRkgeom) {
    // Code 0 is RKGEOM's null entity: nothing to read.
    {
        PlainReader reader(PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(1); }));
        EXPECT_EQ(palvex::detail::SkipPrcEntity(reader.stream, 0), 1);
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
    }
    // 155, a compressed single-wire body, is none of RKGEOM's: the factory
    // fails with the input damaged and traces last.
    {
        PlainReader reader(PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(1); }));
        EXPECT_EQ(palvex::detail::SkipPrcEntity(reader.stream, 155), 0);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
        EXPECT_NE(std::string(palvex::detail::LastReadError().file).find("RkPrcEntityFactory"), std::string::npos);
        RkDeserialization direct(reader.bytes.data(), static_cast<std::uint32_t>(reader.bytes.size()), 1);
        std::uint8_t handled = 1;
        EXPECT_EQ(direct.DeserializeByPrcType(155, &handled), 0u);
        EXPECT_EQ(handled, 0);
    }
}

TEST(RkPrcEntityFactoryTest, ACurveEntityIsSkippedExactlyThroughRkgeom) {
    // A line entity as RKGEOM writes it, then a marker: the skip must consume
    // the line to the bit, so that the marker reads next.
    const RkgCountedPtr<RkgCurve> line(new RkgLine(Point3{0, 0, 0}, Point3{1, 2, 3}, Interval(0.0, 2.0)));
    std::uint32_t type = 0;
    PlainReader reader(PlainBits([&](RkgSerialization& out) {
        line.Get()->SerializePRC(out);
        out.WriteUnsignedInteger(0x5A5A);
    }));
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(type), 1u);
    EXPECT_EQ(palvex::detail::SkipPrcEntity(reader.stream, type), 1);
    std::uint32_t marker = 0;
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(marker), 1u);
    EXPECT_EQ(marker, 0x5A5Au);
}

TEST(RkPrcEntityFactoryTest, WhatTheFactoryMakesLivesAsLongAsTheContext) {
    PlainReader reader(PlainBits([](RkgSerialization& out) {
        WriteItemBaseContent(out);
        out.WriteUnsignedInteger(1);
    }));
    std::uint8_t handled = 0;
    // A representation item's base read succeeds.
    EXPECT_EQ(MakePrcEntityByType(reader.stream, 231, handled), 1);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(reader.context.GetFactoryEntityCount(), 1u);
    // The product occurrence's read is not there yet: it fails, and the
    // object stays with the context all the same.
    EXPECT_EQ(MakePrcEntityByType(reader.stream, 310, handled), 0);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(reader.context.GetFactoryEntityCount(), 2u);
    reader.stream.GetInput()->SetStatus(0);
    EXPECT_EQ(MakePrcEntityByType(reader.stream, 999, handled), 1);
    EXPECT_EQ(handled, 0);

    // Without a context the object dies with the call (its read, which needs
    // the context's schemas, fails).
    RkDeserialization bare(reader.bytes.data(), static_cast<std::uint32_t>(reader.bytes.size()), 1);
    EXPECT_EQ(MakePrcEntityByType(bare, 232, handled), 0);
}

TEST(RkPrcEntityFactoryTest, AFatherEntityOfTypeZeroIsNone) {
    PlainReader reader(PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(0);
        out.WriteUnsignedInteger(231);
        WriteItemBaseContent(out);
        out.WriteUnsignedInteger(77);
    }));
    std::uint32_t type = 5;
    RkgCountedPtr<RkPRCAllBase> entity;
    EXPECT_EQ(reader.stream.ReadFatherEntity(&type, entity), 1u);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(reader.stream.ReadFatherEntity(&type, entity), 1u);
    EXPECT_EQ(type, 231u);
    EXPECT_EQ(entity.GetPointer(), nullptr);
    std::uint32_t sentinel = 0;
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
    EXPECT_EQ(sentinel, 77u);
}

}  // namespace
