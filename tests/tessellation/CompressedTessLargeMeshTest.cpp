// Meshes large enough that the compressed 3D tessellation writer takes its
// vertex, edge and link records from large blocks instead of the pool's
// small ones: the written bits are pinned (size and hash, taken from the
// writer before it had large blocks), twice in a row in one process, and
// read back whole. The small pinned meshes never reach that path.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/tessellation/RkCompressedTess3DReading.h"
#include "serialization/tessellation/RkCompressedTess3DWriting.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/TessellationStreaming.h"
#include "support/SerializedBits.h"
#include "tessellation/CompressedMeshBuilders.h"
#include "tessellation/CompressedMeshFixture.h"
#include "tessellation/compression/PrcTess3DWriter.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkBaseTessData.h"

namespace {

using CompressedTessLargeMesh = palvex::test::CompressedMeshStateTest;

constexpr std::uint32_t kVersion = 8137;

using palvex::test::AppendOneFace;

// A UV sphere of 100 rings (39,800 triangles), one normal per point.
void Sphere(Rk3DTessData& tess) {
    tess.SetFlags(RkBaseTessData::kHasFaces);
    const palvex::test::UvSphereMesh sphere = palvex::test::MakeUvSphere(100);
    for (const auto& n : sphere.directions) {
        for (int k = 0; k < 3; ++k) {
            tess.Coordinates().Append(static_cast<float>(1.0 + 10 * n[k]));
            tess.normals.Append(static_cast<float>(n[k]));
        }
    }
    AppendOneFace(tess, sphere.triangles, true);
}

// A faceless wavy height field of 200 x 100 squares (40,000 triangles) with
// its points in a scrambled order, normals recomputed at a crease angle.
void ShuffledTerrain(Rk3DTessData& tess) {
    // 7919 is prime to 201 x 101.
    palvex::test::AppendShuffledHeightField(tess, 201, 101, 7919, 0.5, [](std::uint32_t i, std::uint32_t j) {
        return 2 * std::sin(i / 9.0) * std::cos(j / 13.0);
    });
}

std::vector<std::uint8_t> Write(Rk3DTessData& tess, double tolerance) {
    RkSerializationWriteContext context(kVersion);
    std::int32_t result = 0;
    std::vector<std::uint8_t> bytes = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        double t = tolerance;
        CompressedTessParameters p;
        p.recalculateNormals = tess.mustRecalculateNormals;
        p.creaseAngle = &tess.creaseAngle;
        p.toleranceOverride = tolerance > 0 ? &t : nullptr;
        result = WriteCompressedTess3D(s, tess, p);
    });
    return result == 1 ? bytes : std::vector<std::uint8_t>{};
}

std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint8_t b : bytes) {
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

struct Pinned {
    const char* name;
    std::function<void(Rk3DTessData&)> build;
    double tolerance;  // 0: the save's own
    std::size_t size;
    std::uint64_t hash;
};

TEST_F(CompressedTessLargeMesh, WritesThePinnedBitsTwiceAndReadsBackWhole) {
    const Pinned meshes[] = {
        {"sphere", Sphere, 22.0 / 4096, 167946, 0x6fd92cdd93744b04ull},
        {"shuffled_terrain", ShuffledTerrain, 0, 118129, 0x018ec08009d2cfc6ull},
    };
    for (const Pinned& m : meshes) {
        SCOPED_TRACE(m.name);
        Rk3DTessData tess;
        m.build(tess);
        ASSERT_GE(tess.GetNumberOfTriangles(), 32768u);
        const std::vector<std::uint8_t> first = Write(tess, m.tolerance);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.size(), m.size);
        EXPECT_EQ(Fnv1a(first), m.hash);
        EXPECT_TRUE(Write(tess, m.tolerance) == first);

        Rk3DTessData back;
        RkDeserializationContext context(kVersion);
        RkDeserialization in(first.data(), static_cast<std::uint32_t>(first.size()), 1);
        in.SetReadContext(&context);
        std::uint32_t code = 0;
        ASSERT_NE(in.ReadUnsignedInteger(code), 0u);
        ASSERT_EQ(code, kPrcTess3DCompressed);
        ASSERT_EQ(ReadCompressedTess3D(in, back), 0);
        EXPECT_EQ(back.GetNumberOfTriangles(), tess.GetNumberOfTriangles());
        EXPECT_EQ(back.Coordinates().size, tess.Coordinates().size);
    }
}

}  // namespace
