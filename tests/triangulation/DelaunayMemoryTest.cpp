// The engine's memory from build to build: a large build peaks as high the
// tenth time as the first (nothing it kept lies under the next one's working
// arrays), and its large working blocks go back to the system when freed,
// whatever the heap did before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
