// The engine's memory from build to build: a large build peaks as high the
// tenth time as the first (nothing it kept lies under the next one's working
// arrays), a mid-sized one at little more than its records, and its large
// working blocks go back to the system when freed, whatever the heap did
// before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <malloc.h>

#include "DelaunayBenchInputs.h"

namespace {

// A field of /proc/self/status in bytes; -1 when unreadable.
long StatusBytes(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) {
        return -1;
    }
    char line[256];
    long kb = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, field, length) == 0) {
            kb = std::atol(line + length + 1);
        }
    }
    std::fclose(f);
    return kb < 0 ? -1 : kb * 1024;
}

// Sets the peak resident size back to the current one; false where the
// system does not offer it.
bool ResetPeak() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (f == nullptr) {
        return false;
    }
    const bool done = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && done;
}

// AddressSanitizer keeps freed heap blocks resident for a while: resident
// sizes then say nothing of what the engine kept.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kQuarantinedHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kQuarantinedHeap = true;
#else
constexpr bool kQuarantinedHeap = false;
#endif
#else
constexpr bool kQuarantinedHeap = false;
#endif

constexpr long kMiB = 1L << 20;

TEST(DelaunayMemory, ALargeBuildPeaksNoHigherAfterOthers) {
    if (kQuarantinedHeap) {
        GTEST_SKIP() << "resident sizes under AddressSanitizer";
    }
    palvex::detail::ReleaseKeptDelaunayBlocks();
    const delaunayinputs::Input in = delaunayinputs::Uniform(400000);
    RkPoolOfPoints pool;
    long peaks[10] = {};
    for (long& peak : peaks) {
        if (!ResetPeak()) {
            GTEST_SKIP() << "the peak resident size cannot be reset here";
        }
        ASSERT_GT(delaunayinputs::Triangulate(in, pool), 0);
        peak = StatusBytes("VmHWM:");
        ASSERT_GT(peak, 0);
    }
    for (int k = 1; k < 10; ++k) {
        EXPECT_LE(peaks[k], peaks[0] + 2 * kMiB) << "build " << k + 1 << " peaked at " << peaks[k] / kMiB
                                                  << " MiB, the first at " << peaks[0] / kMiB << " MiB";
    }
    palvex::detail::ReleaseKeptDelaunayBlocks();
}

// A build of 10^5 or 4 x 10^5 points peaks, its input included, at what its
// records take (24 bytes of input, 48 of vertex and 72 of triangles a point)
// and the construction's cut-order copies (12): the working arrays and the
// vertex index lie where the triangles go next. With them beside the
// triangles and 56-byte vertices, these builds took 281 and 196 bytes a point.
TEST(DelaunayMemory, ABuildPeaksAtItsRecords) {
    if (kQuarantinedHeap) {
        GTEST_SKIP() << "resident sizes under AddressSanitizer";
    }
    for (const long points : {100000L, 400000L}) {
        SCOPED_TRACE(points);
        // A small build first: the code's and the allocator's first pages
        // are not the build's.
        {
            RkPoolOfPoints pool;
            ASSERT_GT(delaunayinputs::Triangulate(delaunayinputs::Uniform(1000), pool), 0);
        }
        palvex::detail::ReleaseKeptDelaunayBlocks();
        malloc_trim(0);
        if (!ResetPeak()) {
            GTEST_SKIP() << "the peak resident size cannot be reset here";
        }
        const long before = StatusBytes("VmRSS:");
        {
            const delaunayinputs::Input in = delaunayinputs::Uniform(points);
            RkPoolOfPoints pool;
            ASSERT_GT(delaunayinputs::Triangulate(in, pool), 0);
        }
        const long peak = StatusBytes("VmHWM:");
        ASSERT_GT(before, 0);
        EXPECT_LE((peak - before) / points, 170) << "peak " << peak / kMiB << " MiB";
    }
    palvex::detail::ReleaseKeptDelaunayBlocks();
}

// Points of one build's input, in the order its live triangles name them.
std::vector<std::int32_t> TriangleCorners(const delaunayinputs::Input& in, bool withBlockAhead) {
    DelaunayEngineState& e = delaunayEngine;
    e.uScale = e.vScale = 1.0;
    e.uPeriodic = e.vPeriodic = 0;
    StartDelaunayEngine(false);
    DelaunayEngineGuard stop;
    for (const DelaunayInputPoint& p : in.points) {
        AddVertexUV(p);
    }
    constexpr std::size_t kBytes = std::size_t{1} << 20;
    unsigned char* block = nullptr;
    if (withBlockAhead) {
        block = static_cast<unsigned char*>(palvex::detail::AllocateAheadOfTriangles(kBytes));
        EXPECT_NE(block, nullptr);
        if (block != nullptr) {
            std::memset(block, 0x5A, kBytes);
        }
    }
    std::vector<std::int32_t> corners;
    EXPECT_EQ(BuildDelaunay(), 0);
    BeginPoolWalk(e.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        const auto* at = reinterpret_cast<const unsigned char*>(t);
        EXPECT_FALSE(block != nullptr && at + sizeof(MeshTriangle) > block && at < block + kBytes);
        for (const MeshSlot corner : t->corner) {
            corners.push_back(CornerVertex(corner)->pointIndex);
        }
    }
    if (block != nullptr) {
        std::size_t changed = 0;
        for (std::size_t i = 0; i < kBytes; ++i) {
            changed += block[i] != 0x5A ? 1 : 0;
        }
        EXPECT_EQ(changed, 0u);
        // With live triangles the range takes no more working blocks.
        EXPECT_EQ(palvex::detail::AllocateAheadOfTriangles(kBytes), nullptr);
        EXPECT_TRUE(palvex::detail::FreeAheadOfTriangles(block));
        EXPECT_FALSE(palvex::detail::FreeAheadOfTriangles(block));
    }
    return corners;
}

// A working block laid ahead of the triangles stays as it was while the
// build makes them: the triangle blocks step over it (the build's triangles
// take some 1.4 MB beside it), and the mesh is the one made without it.
TEST(DelaunayMemory, TrianglesStepOverALiveWorkingBlock) {
    const delaunayinputs::Input in = delaunayinputs::Uniform(20000);
    const std::vector<std::int32_t> plain = TriangleCorners(in, false);
    const std::vector<std::int32_t> around = TriangleCorners(in, true);
    EXPECT_EQ(plain.size(), 3u * 39979u);
    EXPECT_EQ(around, plain);
}

// A heap that has seen a large block freed serves the next of that size
// itself and keeps its pages: the engine's large blocks do not come from it.
TEST(DelaunayMemory, LargeWorkingBlocksGoBackToTheSystemWhenFreed) {
    if (kQuarantinedHeap) {
        GTEST_SKIP() << "resident sizes under AddressSanitizer";
    }
    constexpr std::size_t kBytes = std::size_t{24} << 20;
    void* heap = std::malloc(kBytes);
    ASSERT_NE(heap, nullptr);
    std::memset(heap, 1, kBytes);
    std::free(heap);
    for (const std::size_t bytes : {std::size_t{9} << 20, kBytes}) {
        SCOPED_TRACE(bytes);
        void* block = palvex::detail::AllocateDelaunayScratch(bytes);
        ASSERT_NE(block, nullptr);
        // Large blocks start on a huge page.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (std::uintptr_t{2} << 20), 0u);
        std::memset(block, 1, bytes);
        const long held = StatusBytes("VmRSS:");
        palvex::detail::FreeDelaunayScratch(block);
        const long after = StatusBytes("VmRSS:");
        ASSERT_GT(held, 0);
        EXPECT_GE(held - after, static_cast<long>(bytes) - 2 * kMiB);
    }
}

}  // namespace
