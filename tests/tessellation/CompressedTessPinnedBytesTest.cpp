// The compressed 3D tessellation writer's bits, pinned: a smooth sphere with
// coded normals, a noisy height field in shuffled point order read back with
// recomputed normals, a grid with faces, colours, styles, a texture and
// behaviours, and faceted hills whose points meet several normals. Each is
// written after one leading bit and compared with the stored section
// (tests/fixtures/tess/compressed). Speed work on the writer must leave these
// bits alone; a deliberate change of the coding rewrites them with
// PALVEX_REWRITE_TESS_FIXTURES=1 and says so.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "serialization/tessellation/RkCompressedTess3DReading.h"
#include "serialization/tessellation/RkCompressedTess3DWriting.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/TessellationStreaming.h"
#include "support/FileBytes.h"
#include "support/SerializedBits.h"
#include "tessellation/CompressedMeshBuilders.h"
#include "tessellation/CompressedMeshFixture.h"
#include "tessellation/compression/PrcTess3DWriter.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkBaseTessData.h"

namespace {

using CompressedTessPinnedBytes = palvex::test::CompressedMeshStateTest;

constexpr std::uint32_t kVersion = 8137;

// A small deterministic hash in [-1, 1): the same on every platform.
double Noise(std::uint32_t i) {
    std::uint32_t x = i * 2654435761u + 0x9E3779B9u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return static_cast<double>(x & 0xFFFFFu) / double{1u << 19} - 1.0;
}

using palvex::test::AppendOneFace;

// A UV sphere of radius 10 off the origin, one normal per point.
void Sphere(Rk3DTessData& tess) {
    tess.SetFlags(RkBaseTessData::kHasFaces);
    const palvex::test::UvSphereMesh sphere = palvex::test::MakeUvSphere(24);
    const double at[3] = {3.25, -1.5, 7.0};
    for (const auto& n : sphere.directions) {
        for (int k = 0; k < 3; ++k) {
            tess.Coordinates().Append(static_cast<float>(at[k] + 10 * n[k]));
            tess.normals.Append(static_cast<float>(n[k]));
        }
    }
    const std::vector<std::array<std::uint32_t, 3>>& triangles = sphere.triangles;
    AppendOneFace(tess, triangles, true);
}

// A faceless height field of 32 x 32 squares, its points stored in a
// scrambled order so that neighbours lie far apart in the arrays.
void ShuffledTerrain(Rk3DTessData& tess) {
    // 389 is prime to 33 x 33.
    palvex::test::AppendShuffledHeightField(tess, 33, 33, 389, 2.0, [](std::uint32_t i, std::uint32_t j) {
        return 3 * std::sin(i / 5.0) * std::cos(j / 7.0) + 0.05 * Noise(j * 33 + i);
    });
}

// Faceted hills: each corner carries its own triangle's normal, so every
// inner point meets several normals.
void FacetedHills(Rk3DTessData& tess) {
    tess.SetFlags(RkBaseTessData::kHasFaces);
    const std::uint32_t n = 16;
    const auto height = [](std::uint32_t i, std::uint32_t j) { return 1.5 * std::sin(0.5 * i) * std::sin(0.4 * j); };
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            tess.Coordinates().Append(static_cast<float>(i));
            tess.Coordinates().Append(static_cast<float>(j + 0.02 * Noise(i * 17 + j)));
            tess.Coordinates().Append(static_cast<float>(height(i, j)));
        }
    }
    const auto at = [&](std::uint32_t p, int k) { return double{tess.Coordinates().data[3 * p + k]}; };
    RkFaceTessData face;
    face.usedEntities = 0x0002;
    std::uint32_t count = 0;
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t p = j * (n + 1) + i;
            using Corners = std::array<std::uint32_t, 3>;
            for (const Corners& t : {Corners{p, p + 1, p + n + 2}, Corners{p, p + n + 2, p + n + 1}}) {
                const double u[3] = {at(t[1], 0) - at(t[0], 0), at(t[1], 1) - at(t[0], 1), at(t[1], 2) - at(t[0], 2)};
                const double v[3] = {at(t[2], 0) - at(t[0], 0), at(t[2], 1) - at(t[0], 1), at(t[2], 2) - at(t[0], 2)};
                const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
                const double l = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
                const std::uint32_t normal = tess.normals.size;
                for (const double x : c) {
                    tess.normals.Append(static_cast<float>(x / l));
                }
                for (const std::uint32_t q : t) {
                    tess.triangulatedIndices.Append(normal);
                    tess.triangulatedIndices.Append(3 * q);
                }
                ++count;
            }
        }
    }
    face.triangulatedSizes.Append(count);
    tess.faceRecords.Append(face);
}

// A 12 x 12 grid in three faces: RGBA corner colours, a style per
// triangle, one texture layer on two faces, behaviour 2.
void AttributedGrid(Rk3DTessData& tess) {
    tess.SetFlags(RkBaseTessData::kHasFaces);
    const std::uint32_t n = 12;
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            tess.Coordinates().Append(static_cast<float>(i + 0.01 * Noise(j * 31 + i)));
            tess.Coordinates().Append(static_cast<float>(j));
            tess.Coordinates().Append(static_cast<float>(0.4 * std::sin(0.7 * i + 0.3 * j)));
            tess.textureCoordinates.Append(0.125f * static_cast<float>(i));
            tess.textureCoordinates.Append(0.0625f * static_cast<float>(j));
        }
    }
    const std::uint32_t normalCount = (n + 1) * (n + 1);
    for (std::uint32_t p = 0; p < normalCount; ++p) {
        const double nx = -0.28 * std::cos(0.7 * (p % (n + 1)) + 0.3 * (p / (n + 1)));
        const double l = std::sqrt(1 + nx * nx);
        tess.normals.Append(static_cast<float>(nx / l));
        tess.normals.Append(0);
        tess.normals.Append(static_cast<float>(1 / l));
    }
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t p = j * (n + 1) + i;
            triangles.push_back({p, p + 1, p + n + 2});
            triangles.push_back({p, p + n + 2, p + n + 1});
        }
    }
    const std::uint32_t faces = 3;
    for (std::uint32_t f = 0; f < faces; ++f) {
        const bool textured = f != 1;
        RkFaceTessData face;
        face.usedEntities = textured ? 0x0200 : 0x0002;
        face.textureIndexCount = textured ? 1 : 0;
        face.behaviour = 2;
        face.startTriangulated = tess.triangulatedIndices.size;
        face.vertexColors.Append(1);
        std::uint32_t count = 0;
        for (std::uint32_t t = 0; t < triangles.size(); ++t) {
            if (t * faces / triangles.size() != f) {
                continue;
            }
            ++count;
            for (const std::uint32_t p : triangles[t]) {
                tess.triangulatedIndices.Append(3 * p);
                if (textured) {
                    tess.triangulatedIndices.Append(2 * p);
                }
                tess.triangulatedIndices.Append(3 * p);
                for (const std::uint32_t c : {p * 7 % 256, f * 40 + 3, p % 13, 200 - p % 50}) {
                    face.vertexColors.Append(static_cast<std::uint8_t>(c));
                }
            }
            face.lineAttributes.Append(static_cast<std::uint16_t>(t % 3));
        }
        face.triangulatedSizes.Append(count);
        tess.faceRecords.Append(face);
    }
}

struct Written {
    std::int32_t result = 0;
    std::vector<std::uint8_t> bytes;
    std::uint64_t bitsBefore = 0;
    std::uint64_t bitsAfter = 0;
};

// The mesh written after `leading` one bits, at the tolerance given (0: the
// save's own).
Written Write(Rk3DTessData& tess, std::uint32_t leading, double tolerance) {
    Written out;
    RkSerializationWriteContext context(kVersion);
    out.bytes = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        for (std::uint32_t i = 0; i < leading; ++i) {
            s.WriteBool(1);
        }
        out.bitsBefore = s.GetOutput()->SectionBits()->BitCount();
        double t = tolerance;
        CompressedTessParameters p;
        p.recalculateNormals = tess.mustRecalculateNormals;
        p.creaseAngle = &tess.creaseAngle;
        p.toleranceOverride = tolerance > 0 ? &t : nullptr;
        out.result = WriteCompressedTess3D(s, tess, p);
        out.bitsAfter = s.GetOutput()->SectionBits()->BitCount();
        // Something after, so the entity's last bits are not the section's.
        s.WriteUnsignedInteger(0x5A5A);
    });
    return out;
}

// The bits of the entity, one per entry, read past `leading` bits.
std::vector<std::uint8_t> EntityBits(const Written& w, std::uint32_t leading) {
    RkDeserializationContext context(kVersion);
    RkDeserialization in(w.bytes.data(), static_cast<std::uint32_t>(w.bytes.size()), 1);
    in.SetReadContext(&context);
    std::vector<std::uint8_t> bits;
    std::uint8_t bit = 0;
    for (std::uint32_t i = 0; i < leading; ++i) {
        if (in.ReadBool(bit) == 0) {
            return {};
        }
    }
    for (std::uint64_t i = w.bitsBefore; i < w.bitsAfter; ++i) {
        if (in.ReadBool(bit) == 0) {
            return {};
        }
        bits.push_back(bit);
    }
    return bits;
}

struct Pinned {
    const char* name;
    std::function<void(Rk3DTessData&)> build;
    double tolerance;  // 0: the save's own
};

const std::vector<Pinned>& PinnedMeshes() {
    static const std::vector<Pinned> meshes = {
        {"sphere_coded_normals", Sphere, 20.0 / 4096},
        {"shuffled_terrain_recomputed", ShuffledTerrain, 0},
        {"attributed_grid", AttributedGrid, 0.004},
        {"faceted_hills", FacetedHills, 0.002},
    };
    return meshes;
}

std::string FixturePath(const char* name) {
    return std::string(PALVEX_TEST_FIXTURES) + "/tess/compressed/" + name + ".bits";
}

TEST_F(CompressedTessPinnedBytes, EachMeshWritesTheStoredSection) {
    const char* rewrite = std::getenv("PALVEX_REWRITE_TESS_FIXTURES");
    for (const Pinned& m : PinnedMeshes()) {
        SCOPED_TRACE(m.name);
        Rk3DTessData tess;
        m.build(tess);
        const Written w = Write(tess, 1, m.tolerance);
        ASSERT_EQ(w.result, 1);
        if (rewrite != nullptr && std::string(rewrite) == "1") {
            std::ofstream(FixturePath(m.name), std::ios::binary)
                .write(reinterpret_cast<const char*>(w.bytes.data()), static_cast<std::streamsize>(w.bytes.size()));
        }
        const std::vector<std::uint8_t> stored = palvex::test::ReadFileBytes(FixturePath(m.name));
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(w.bytes.size(), stored.size());
        EXPECT_TRUE(w.bytes == stored);
        // What is pinned is a whole mesh, not a refusal.
        Rk3DTessData back;
        RkDeserializationContext context(kVersion);
        RkDeserialization in(stored.data(), static_cast<std::uint32_t>(stored.size()), 1);
        in.SetReadContext(&context);
        std::uint8_t lead = 0;
        std::uint32_t code = 0;
        ASSERT_NE(in.ReadBool(lead), 0u);
        ASSERT_NE(in.ReadUnsignedInteger(code), 0u);
        ASSERT_EQ(code, kPrcTess3DCompressed);
        ASSERT_EQ(ReadCompressedTess3D(in, back), 0);
        EXPECT_EQ(back.GetNumberOfTriangles(), tess.GetNumberOfTriangles());
    }
}

// Wherever the entity starts within a byte, it is the same run of bits, and
// the value written after it follows at once.
TEST_F(CompressedTessPinnedBytes, TheEntityIsTheSameBitsAtEveryStartingOffset) {
    for (const Pinned& m : PinnedMeshes()) {
        SCOPED_TRACE(m.name);
        Rk3DTessData tess;
        m.build(tess);
        const Written first = Write(tess, 1, m.tolerance);
        ASSERT_EQ(first.result, 1);
        const std::vector<std::uint8_t> reference = EntityBits(first, 1);
        ASSERT_EQ(reference.size(), first.bitsAfter - first.bitsBefore);
        for (const std::uint32_t leading : {0u, 3u, 8u, 13u}) {
            SCOPED_TRACE(leading);
            const Written w = Write(tess, leading, m.tolerance);
            ASSERT_EQ(w.result, 1);
            EXPECT_EQ(w.bitsBefore, leading);
            EXPECT_TRUE(EntityBits(w, leading) == reference);
            RkDeserializationContext context(kVersion);
            RkDeserialization in(w.bytes.data(), static_cast<std::uint32_t>(w.bytes.size()), 1);
            in.SetReadContext(&context);
            std::uint8_t bit = 0;
            for (std::uint64_t i = 0; i < w.bitsAfter; ++i) {
                ASSERT_NE(in.ReadBool(bit), 0u);
            }
            std::uint32_t after = 0;
            ASSERT_NE(in.ReadUnsignedInteger(after), 0u);
            EXPECT_EQ(after, 0x5A5Au);
        }
    }
}

}  // namespace
