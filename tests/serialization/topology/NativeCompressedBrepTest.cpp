// The compressed form of the native B-rep data record: below 6300 its flag
// is a Boolean; from 6300 the field is an UnsignedInteger, 0 for a plain
// body and 156 for a compressed one whose PRC body part follows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "serialization/SerializationTestSupport.h"
#include "support/BrepSamples.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkTopoItemTable.h"
#include "streaming/RkXKSerialization.h"
#include "support/SerializedBits.h"
#include "support/TopologyBuilders.h"
#include "support/TopologyCounts.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkTopoContext.h"

namespace {

using palvex::test::NonManifoldBody;

std::vector<std::uint8_t> NativeRecord(RkBrepData& data, std::uint32_t version, bool compress) {
    RkSerializationWriteContext context(version);
    context.FileInfo().SetBrepCompressed(compress);
    data.PrepareSerialize(context);
    return palvex::test::SerializedBits(context, [&](RkSerialization& stream) { data.Serialize(stream); });
}

struct NativeRead {
    NativeRead(const std::vector<std::uint8_t>& bits, std::uint32_t version, bool compress) : reader(bits, version) {
        reader.context.FileInfo().SetBrepCompressed(compress);
        reader.context.FileInfo().CompressionVersion = GetXKWriteVersion();
        read = ReadTopoItem(reader.stream, item);
    }
    RkBrepData* Data() const {
        return item && item->IsOfType(kRkBrepDataType) ? static_cast<RkBrepData*>(item.GetPointer()) : nullptr;
    }
    PlainReader reader;
    RkgCountedPtr<RkTopoItem> item;
    std::uint32_t read = 0;
};

// The type id, the "topology follows" Boolean, then the compressed field.
std::uint32_t CompressedField(const std::vector<std::uint8_t>& bits, std::uint32_t version) {
    PlainReader reader(bits, version);
    std::uint32_t value = 0;
    EXPECT_EQ(reader.stream.ReadTypeId(value), 1u);
    EXPECT_EQ(value, kRkBrepDataType);
    EXPECT_EQ(reader.stream.ReadBoolean(value), 1u);
    EXPECT_EQ(value, 1u);
    if (version >= 6300) {
        EXPECT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
    } else {
        EXPECT_EQ(reader.stream.ReadBoolean(value), 1u);
    }
    return value;
}

}  // namespace

TEST(NativeCompressedBrep, CompressedAndPlainBodiesRoundTripAtBothFieldForms) {
    struct Case {
        const char* what;
        std::uint32_t version;
        bool compress;
        std::uint32_t field;
    };
    const Case cases[] = {
        {"compressed at 5000: Boolean 1", 5000, true, 1},
        {"compressed at 8227: the code 156", 8227, true, 156},
        {"plain at 8227: UnsignedInteger 0", 8227, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        palvex::test::SolidFixture cube = palvex::test::UnitCube(true);
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        const std::vector<std::uint8_t> bits = NativeRecord(*cube.data, c.version, c.compress);
        EXPECT_EQ(CompressedField(bits, c.version), c.field);
        const NativeRead back(bits, c.version, c.compress);
        ASSERT_EQ(back.read, 1u);
        ASSERT_NE(back.Data(), nullptr);
        EXPECT_EQ(palvex::test::CountsOf(*back.Data()), palvex::test::CountsOf(*cube.data));
        // With PALVEX_WRITE_FUZZ_SEEDS set to a folder, the compressed record
        // at 8227 is saved there as a seed of the native_topology target
        // (version bytes 0x146b, mode 0: one item through the factory).
        const char* folder = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
        if (folder != nullptr && c.compress && c.version == 8227) {
            std::ofstream out(std::string(folder) + "/compressed-cube-8227", std::ios::binary);
            out.put(0x14).put(0x6b).put(0);
            out.write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
            EXPECT_TRUE(out.good());
        }
        ASSERT_TRUE(back.Data()->TopoContext());
        EXPECT_EQ(back.Data()->TopoContext()->GetNoSwapFlag(), c.compress ? 1 : 0);
    }
}

TEST(NativeCompressedBrep, ARefusedBodyIsWrittenPlainAfterOneFlag) {
    for (std::uint32_t version : {5000u, 8227u}) {
        SCOPED_TRACE(version);
        const palvex::test::BrepPtr body = NonManifoldBody();
        const std::vector<std::uint8_t> bits = NativeRecord(*body, version, true);
        EXPECT_EQ(CompressedField(bits, version), 0u);
        const NativeRead back(bits, version, true);
        ASSERT_EQ(back.read, 1u);
        ASSERT_NE(back.Data(), nullptr);
        EXPECT_EQ(back.Data()->FaceCount(), 3u);
        // The plain record is the one written without the option, but for the
        // flag the option adds below 6174.
        if (version >= 6174) {
            EXPECT_EQ(bits, NativeRecord(*body, version, false));
        }
    }
}

TEST(NativeCompressedBrep, From6300AFieldOtherThan0Or156IsDamaged) {
    for (std::uint32_t code : {1u, 155u, 157u, 300u}) {
        SCOPED_TRACE(code);
        const std::vector<std::uint8_t> bits = PlainBits([code](RkgSerialization& out) {
            out.WriteUnsignedInteger(kRkBrepDataType);
            out.WriteBoolean(1);
            out.WriteUnsignedInteger(code);
            for (int i = 0; i < 64; ++i) {
                out.WriteBoolean(0);
            }
        });
        const NativeRead back(bits, 8227, false);
        EXPECT_EQ(back.read, 0u);
        EXPECT_NE(back.reader.stream.GetStatus(), 0u);
    }
}

TEST(NativeCompressedBrep, AStreamReadWithoutHeaderReadsTheFormTheCompressedWriterWrites) {
    // No header recorded a compression version. Read as the oldest form (a
    // tolerance factor first), the body failed to read or read a form no
    // write gives back.
    for (std::uint32_t version : {5000u, 6220u, 8227u}) {
        SCOPED_TRACE(version);
        palvex::test::SolidFixture cube = palvex::test::UnitCube(true);
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        std::vector<std::uint8_t> bits = NativeRecord(*cube.data, version, true);
        std::vector<std::vector<std::uint8_t>> rewrites{bits};
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            PlainReader reader(bits, version);
            reader.context.FileInfo().SetBrepCompressed(true);
            ASSERT_EQ(reader.context.FileInfo().CompressionVersion, 0u);
            RkgCountedPtr<RkTopoItem> item;
            ASSERT_EQ(ReadTopoItem(reader.stream, item), 1u);
            ASSERT_TRUE(item && item->IsOfType(kRkBrepDataType));
            auto& back = static_cast<RkBrepData&>(*item);
            EXPECT_EQ(palvex::test::CountsOf(back), palvex::test::CountsOf(*cube.data));
            ASSERT_TRUE(back.TopoContext());
            EXPECT_EQ(back.TopoContext()->GetNoSwapFlag(), 1);
            bits = NativeRecord(back, version, true);
            EXPECT_EQ(CompressedField(bits, version), version >= 6300 ? 156u : 1u);
            rewrites.push_back(bits);
        }
        // The built body's write is the read body's, and stays so.
        EXPECT_EQ(rewrites[1], rewrites[0]);
        EXPECT_EQ(rewrites[2], rewrites[1]);
    }
}

TEST(NativeCompressedBrep, AFaceWithoutSurfaceIsWrittenCompressedAndReadsBackWithout) {
    // The generic face record reads a null surface; its writer met such a
    // face in the approximation, whose domain update raised.
    for (std::uint32_t version : {6220u, 8227u}) {
        SCOPED_TRACE(version);
        palvex::test::SolidFixture cube = palvex::test::UnitCube(true);
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        cube.faces[0]->SetSurface(RkgCountedPtr<RkgSurface>());
        const std::vector<std::uint8_t> bits = NativeRecord(*cube.data, version, true);
        ASSERT_EQ(CompressedField(bits, version), version >= 6300 ? 156u : 1u);
        const NativeRead back(bits, version, true);
        ASSERT_EQ(back.read, 1u);
        ASSERT_NE(back.Data(), nullptr);
        EXPECT_EQ(palvex::test::CountsOf(*back.Data()), palvex::test::CountsOf(*cube.data));
        RkBrepData::FaceList faces;
        back.Data()->GetFaces(faces, nullptr);
        std::uint32_t withoutSurface = 0;
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            withoutSurface += faces.data[i] && faces.data[i]->Surface().IsNull() ? 1 : 0;
        }
        EXPECT_EQ(withoutSurface, 1u);
        const NativeRead again(NativeRecord(*back.Data(), version, true), version, true);
        EXPECT_EQ(again.read, 1u);
    }
}

TEST(NativeCompressedBrep, TheFirstCompressedWriteOfABuiltBodyIsTheWriteOfItsReadBack) {
    // A read then a save is a fixed point from the first write on. The cube's
    // read-back faces carried the iso mark of their read as base data, one
    // more Bool and its record per face; the cylinder's seam vertices lie a
    // rounding below y = 0, written as a signed zero step that reads as -0.0.
    struct Case {
        const char* what;
        palvex::test::SolidFixture (*build)();
        bool dropFirstSurface;
    };
    const Case cases[] = {
        {"cube", [] { return palvex::test::UnitCube(true); }, false},
        {"closed cylinder", palvex::test::ClosedCylinder, false},
        {"sphere", palvex::test::UnitSphere, false},
        {"bicubic patch", [] { return palvex::test::SquareGrid(1, true); }, false},
        // Residuals coded freely read back along the local normal; one of a
        // single step along it falls under the code 0 bound by a rounding.
        {"2 x 2 bicubic patches", [] { return palvex::test::SquareGrid(2, true); }, false},
        {"3 x 3 bicubic patches", [] { return palvex::test::SquareGrid(3, true); }, false},
        {"cube with a face without surface", [] { return palvex::test::UnitCube(true); }, true},
    };
    for (const Case& c : cases) {
        for (std::uint32_t version : {6220u, 8227u}) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << version);
            palvex::test::SolidFixture body = c.build();
            ASSERT_EQ(body.data->BuildVertices(), 0);
            if (c.dropFirstSurface) {
                body.faces[0]->SetSurface(RkgCountedPtr<RkgSurface>());
            }
            const std::vector<std::uint8_t> first = NativeRecord(*body.data, version, true);
            ASSERT_EQ(CompressedField(first, version), version >= 6300 ? 156u : 1u);
            const NativeRead back(first, version, true);
            ASSERT_EQ(back.read, 1u);
            ASSERT_NE(back.Data(), nullptr);
            EXPECT_EQ(NativeRecord(*back.Data(), version, true), first);
        }
    }
}

TEST(NativeCompressedBrep, EverySaveOfAReadFreeFormBodyIsItsFirstSave) {
    // Saved, then read and saved again twice: S1 == S2 == S3. The patches'
    // nets used to lose a few bytes on each of the first two rounds.
    for (std::uint32_t n : {2u, 3u}) {
        for (std::uint32_t version : {6220u, 8227u}) {
            SCOPED_TRACE(testing::Message() << n << " x " << n << " patches at " << version);
            palvex::test::SolidFixture body = palvex::test::SquareGrid(n, true);
            ASSERT_EQ(body.data->BuildVertices(), 0);
            std::vector<std::vector<std::uint8_t>> saves{NativeRecord(*body.data, version, true)};
            for (int round = 0; round < 2; ++round) {
                const NativeRead back(saves.back(), version, true);
                ASSERT_EQ(back.read, 1u);
                ASSERT_NE(back.Data(), nullptr);
                EXPECT_EQ(palvex::test::CountsOf(*back.Data()), palvex::test::CountsOf(*body.data));
                saves.push_back(NativeRecord(*back.Data(), version, true));
            }
            EXPECT_EQ(saves[1], saves[0]);
            EXPECT_EQ(saves[2], saves[1]);
        }
    }
}
