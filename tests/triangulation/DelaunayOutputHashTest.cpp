// Pins the engine's output on the benchmark's inputs: a hash of every live
// triangle in pool order (its corners' point indices and tags, its infection
// mark), so that a change of record layout, pool reuse or memory handling
// that alters any triangle or the order they come in fails here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "DelaunayBenchInputs.h"
#include "session/RkStepSession.h"
#include "support/WordHash.h"

namespace {

using delaunayinputs::Input;

struct MeshHash : palvex::test::WordHash {
    std::int64_t triangles = 0;
};

void HashLiveTriangles(MeshHash& hash) {
    DelaunayEngineState& e = delaunayEngine;
    BeginPoolWalk(e.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        for (int k = 0; k < 3; ++k) {
            const MeshVertex* v = CornerVertex(t->corner[k]);
            hash.Add(v == nullptr ? 0xFFFFFFFFull : static_cast<std::uint32_t>(v->pointIndex));
            hash.Add(CornerTag(t->corner[k]));
        }
        hash.Add(IsInfected(t) ? 1 : 0);
        ++hash.triangles;
    }
}

MeshHash HashOf(const Input& in, MeshHash hash = {}) {
    RkPoolOfPoints pool;
    delaunayinputs::FillPool(in, pool);
    delaunayinputs::Triangulate(in, pool, [&] { HashLiveTriangles(hash); });
    return hash;
}

struct Case {
    const char* name;
    Input (*make)();
    std::uint64_t hash;
    std::int64_t triangles;
};

// The unconstrained build with both parameters multiplied by scale.
MeshHash HashOfScaled(const Input& in, double scale) {
    DelaunayEngineState& e = delaunayEngine;
    e.uScale = e.vScale = scale;
    e.uPeriodic = e.vPeriodic = 0;
    e.recentTriangle = nullptr;
    MeshHash hash;
    {
        StartDelaunayEngine(false);
        DelaunayEngineGuard stop;
        for (const DelaunayInputPoint& p : in.points) {
            AddVertexUV(p);
        }
        EXPECT_EQ(BuildDelaunay(), 0);
        HashLiveTriangles(hash);
    }
    e.uScale = e.vScale = 1.0;
    return hash;
}

}  // namespace

// The hashes were taken from the engine with 72-byte records and pools freed
// at every stop; any change of memory handling must leave them.
TEST(DelaunayOutputHash, BenchmarkInputsGiveTheSameTrianglesInTheSameOrder) {
    const Case cases[] = {
        {"uniform 100000", [] { return delaunayinputs::Uniform(100000); }, 0xba357fc8af668f27ull, 199970},
        {"uniform 1000000", [] { return delaunayinputs::Uniform(1000000); }, 0x8b195e6e86e8c0f6ull, 1999962},
        {"grid 316", [] { return delaunayinputs::Grid(316); }, 0xb4f67d135307414aull, 198450},
        {"grid 1000", [] { return delaunayinputs::Grid(1000); }, 0x08e78dc336f38459ull, 1996002},
        {"circle 1000 + 20000", [] { return delaunayinputs::CircleWithInterior(1000, 20000); },
         0x7f848f54d7c218c4ull, 40998},
        {"circle 10000 + 200000", [] { return delaunayinputs::CircleWithInterior(10000, 200000); },
         0xea4f665bfef2e296ull, 409998},
    };
    for (const Case& c : cases) {
        const MeshHash got = HashOf(c.make());
        EXPECT_EQ(got.value, c.hash) << c.name << std::hex << " got 0x" << got.value;
        EXPECT_EQ(got.triangles, c.triangles) << c.name;
    }
    // The many-small-faces case, one build after another as one stream: each
    // build starts from the blocks the one before left.
    MeshHash small;
    for (const Input& face : delaunayinputs::SmallFaces(10000)) {
        small = HashOf(face, small);
    }
    EXPECT_EQ(small.value, 0xd0d65ffdace9f2aaull) << std::hex << " got 0x" << small.value;
    EXPECT_EQ(small.triangles, 2094446);
}

// The construction's working arrays and the vertex index of a build without
// live triangles lie in the triangle range, where its triangles go next: a
// mid-sized build keeps no mapping for them, and the next build, finding
// those pages resident with the last build's words, makes the same
// triangles. Kept bytes never pass their bound, and the session's end hands
// them back.
TEST(DelaunayOutputHash, WorkingArraysUnderTheTrianglesServeTheNextBuildUnchanged) {
    palvex::detail::ReleaseKeptDelaunayBlocks();
    ASSERT_EQ(palvex::detail::KeptDelaunayScratchBytes(), 0u);
    const Input mid = delaunayinputs::Uniform(100000);
    const MeshHash first = HashOf(mid);
    const std::size_t kept = palvex::detail::KeptDelaunayScratchBytes();
    // Less than the sorted entries alone (24 bytes a point).
    EXPECT_LT(kept, 24 * 100000u);
    // The triangle range's blocks stay for the next build, working pages
    // among them.
    const std::size_t keptBlocks = palvex::detail::KeptDelaunayBlockBytes();
    EXPECT_GE(keptBlocks, 36 * 2 * 100000u);
    EXPECT_LE(keptBlocks, palvex::detail::kMaxKeptBlockBytes);
    const MeshHash second = HashOf(mid);
    EXPECT_EQ(second.value, first.value);
    EXPECT_EQ(second.value, 0xba357fc8af668f27ull) << std::hex << " got 0x" << second.value;
    EXPECT_EQ(palvex::detail::KeptDelaunayScratchBytes(), kept);
    EXPECT_EQ(palvex::detail::KeptDelaunayBlockBytes(), keptBlocks);
    // Builds of other sizes, smaller and larger, keep within the bound.
    for (const std::int64_t n : {3000, 40000, 300000, 200000}) {
        (void)HashOf(delaunayinputs::Uniform(n));
        EXPECT_LE(palvex::detail::KeptDelaunayScratchBytes(), palvex::detail::kMaxKeptScratchBytes) << n;
    }
    EXPECT_GT(palvex::detail::KeptDelaunayScratchBytes(), 0u);
    // A build too large for kept arrays holds none of them at its peak: what
    // is kept afterwards is only what its own lookups left.
    MeshHash large;
    {
        RkPoolOfPoints pool;
        const Input big = delaunayinputs::Uniform(1000000);
        delaunayinputs::FillPool(big, pool);
        std::size_t keptDuringBuild = 1;
        delaunayinputs::Triangulate(big, pool, [&] {
            keptDuringBuild = palvex::detail::KeptDelaunayScratchBytes();
            HashLiveTriangles(large);
        });
        EXPECT_EQ(keptDuringBuild, 0u);
    }
    EXPECT_EQ(large.value, 0x8b195e6e86e8c0f6ull) << std::hex << " got 0x" << large.value;
    ASSERT_EQ(StartSession(0, nullptr), 0u);
    ASSERT_EQ(EndSession(), 0u);
    EXPECT_EQ(palvex::detail::KeptDelaunayScratchBytes(), 0u);
}

// Parameters scaled by 2^140 are exact doubles (every comparison and
// predicate sign is that of the unscaled build) but past the floats' range:
// the construction then reads its cut-order copies as doubles rather than as
// floats, and must make the triangles of the unscaled build (whose float
// copies the pinned hashes above hold to) in the same order.
TEST(DelaunayOutputHash, ParametersThatAreNotFloatsGiveTheSameTriangles) {
    const double scale = std::ldexp(1.0, 140);
    const struct {
        const char* name;
        Input in;
    } cases[] = {
        {"uniform 20000", delaunayinputs::Uniform(20000, 5)},
        {"grid 120", delaunayinputs::Grid(120)},
        {"circle points 300 + 3000", delaunayinputs::CircleWithInterior(300, 3000)},
    };
    for (const auto& c : cases) {
        std::size_t notFloats = 0;
        for (const DelaunayInputPoint& p : c.in.points) {
            const double u = static_cast<double>(p.u) * scale;
            notFloats += static_cast<double>(static_cast<float>(u)) != u ? 1 : 0;
        }
        ASSERT_GT(notFloats, 0u) << c.name << ": the scaled case must leave the float copies";
        const MeshHash floats = HashOfScaled(c.in, 1.0);
        const MeshHash doubles = HashOfScaled(c.in, scale);
        EXPECT_GT(floats.triangles, static_cast<std::int64_t>(c.in.points.size())) << c.name;
        EXPECT_EQ(doubles.triangles, floats.triangles) << c.name;
        EXPECT_EQ(doubles.value, floats.value) << c.name;
    }
}
