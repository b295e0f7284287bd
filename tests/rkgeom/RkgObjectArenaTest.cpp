// Arenas of the class allocator: which blocks they serve, and when their
// chunks go back, whichever of the arena and its blocks goes first. Builds
// without arenas serve every block from the heap, where the sanitizer
// watches it; the same checks then hold with no chunk in use.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgMemory.h"
#include "RkgCoreTestObjects.h"

using palvex::detail::IsObjectArenaBlock;
using palvex::detail::ObjectArena;
using palvex::detail::ObjectArenaChunksInUse;
using palvex::detail::ObjectArenaScope;
using palvex::detail::ObjectArenasServed;
using rkgtest::Probe;
using rkgtest::TrackedMemoryObject;

namespace {

TEST(ObjectArena, ServesTheClassAllocatorOfItsOwnScopeAndThreadOnly) {
    const bool served = ObjectArenasServed();
    ObjectArena* const arena = palvex::detail::NewObjectArena();
    EXPECT_EQ(arena != nullptr, served);
    Probe* const before = new Probe(1);
    Probe* inside = nullptr;
    TrackedMemoryObject* array = nullptr;
    Probe* nested = nullptr;
    Probe* otherThread = nullptr;
    void* large = nullptr;
    std::vector<int> plain;
    Probe* after = nullptr;
    {
        const ObjectArenaScope scope(arena);
        inside = new Probe(2);
        array = new TrackedMemoryObject[3];
        // The global allocator is not the class allocator.
        plain.assign(64, 7);
        {
            const ObjectArenaScope none(nullptr);
            nested = new Probe(3);
        }
        after = new Probe(4);
        std::thread([&otherThread] { otherThread = new Probe(5); }).join();
        large = RkgMemoryObject::operator new(std::size_t{1} << 20);
    }
    Probe* const outside = new Probe(6);
    ASSERT_TRUE(before && inside && array && nested && after && otherThread && large && outside);
    EXPECT_FALSE(IsObjectArenaBlock(before));
    EXPECT_EQ(IsObjectArenaBlock(inside), served);
    EXPECT_EQ(IsObjectArenaBlock(array), served) << "array blocks too";
    EXPECT_FALSE(IsObjectArenaBlock(plain.data()));
    EXPECT_FALSE(IsObjectArenaBlock(nested)) << "an inner scope without an arena serves from the heap";
    EXPECT_EQ(IsObjectArenaBlock(after), served) << "the outer arena serves again after the inner scope";
    EXPECT_FALSE(IsObjectArenaBlock(otherThread)) << "a scope serves its own thread only";
    EXPECT_FALSE(IsObjectArenaBlock(large)) << "a block too large for a chunk comes from the heap";
    EXPECT_FALSE(IsObjectArenaBlock(outside));
    EXPECT_FALSE(IsObjectArenaBlock(nullptr));
    for (Probe* probe : {before, inside, nested, after, otherThread, outside}) {
        delete probe;
    }
    delete[] array;
    RkgMemoryObject::operator delete(large);
    palvex::detail::ReleaseObjectArena(arena);
}

// Blocks of several chunks, each filled with its own byte; the chunks go
// back only when the arena is let go and their last block is freed.
TEST(ObjectArena, ChunksGoBackOnceTheArenaAndEveryBlockOfThemAreGone) {
    constexpr std::size_t kBlockBytes = 1000;
    constexpr std::size_t kBlocks = 1200;  // a little over four chunks
    struct Order {
        const char* name;
        bool arenaFirst;
    };
    for (const Order order : {Order{"blocks freed first", false}, Order{"arena let go first", true}}) {
        SCOPED_TRACE(order.name);
        const bool served = ObjectArenasServed();
        const std::uint64_t baseline = ObjectArenaChunksInUse();
        ObjectArena* arena = palvex::detail::NewObjectArena();
        std::vector<unsigned char*> blocks;
        Probe::census.Reset();
        RkgCountedPtr<Probe> probe;
        {
            const ObjectArenaScope scope(arena);
            for (std::size_t i = 0; i < kBlocks; ++i) {
                auto* const block = static_cast<unsigned char*>(RkgMemoryObject::operator new(kBlockBytes));
                ASSERT_NE(block, nullptr);
                std::memset(block, static_cast<int>(i & 0xFF), kBlockBytes);
                blocks.push_back(block);
            }
            probe = new Probe(42);
        }
        const std::uint64_t filled = ObjectArenaChunksInUse();
        if (served) {
            EXPECT_GE(filled, baseline + 4);
        } else {
            EXPECT_EQ(filled, baseline);
        }
        const auto intact = [&blocks](std::size_t i) {
            for (std::size_t b = 0; b < kBlockBytes; ++b) {
                if (blocks[i][b] != static_cast<unsigned char>(i & 0xFF)) {
                    return false;
                }
            }
            return true;
        };
        if (order.arenaFirst) {
            palvex::detail::ReleaseObjectArena(arena);
            arena = nullptr;
            EXPECT_EQ(ObjectArenaChunksInUse(), filled) << "live blocks keep their chunks";
        }
        // Every block but the last, which shares its chunk with the probe.
        for (std::size_t i = 0; i + 1 < kBlocks; ++i) {
            ASSERT_TRUE(intact(i)) << "block " << i << " was overwritten";
            RkgMemoryObject::operator delete(blocks[i]);
        }
        ASSERT_TRUE(intact(kBlocks - 1));
        if (served) {
            // The chunk of the last block and the probe stays (it is also
            // the open one while the arena lives); every other went back.
            EXPECT_EQ(ObjectArenaChunksInUse(), baseline + 1);
        }
        RkgMemoryObject::operator delete(blocks[kBlocks - 1]);
        EXPECT_EQ(probe->id, 42);
        probe = nullptr;
        EXPECT_EQ(Probe::census.live, 0) << "the probe's destructor ran";
        if (!order.arenaFirst) {
            if (served) {
                EXPECT_EQ(ObjectArenaChunksInUse(), baseline + 1) << "the arena still cuts from its open chunk";
            }
            palvex::detail::ReleaseObjectArena(arena);
        }
        EXPECT_EQ(ObjectArenaChunksInUse(), baseline);
    }
}

// A block freed on another thread than the one that cut it still counts
// against its chunk.
TEST(ObjectArena, BlocksFreedOnOtherThreadsStillReturnTheirChunks) {
    const std::uint64_t baseline = ObjectArenaChunksInUse();
    ObjectArena* const arena = palvex::detail::NewObjectArena();
    std::vector<Probe*> probes;
    {
        const ObjectArenaScope scope(arena);
        for (int i = 0; i < 20000; ++i) {
            probes.push_back(new Probe(i));
        }
    }
    palvex::detail::ReleaseObjectArena(arena);
    std::thread first([&probes] {
        for (std::size_t i = 0; i < probes.size(); i += 2) {
            delete probes[i];
        }
    });
    std::thread second([&probes] {
        for (std::size_t i = 1; i < probes.size(); i += 2) {
            delete probes[i];
        }
    });
    first.join();
    second.join();
    EXPECT_EQ(ObjectArenaChunksInUse(), baseline);
}

// An array scope serves AllocAligned alone, at the alignment asked, and
// FreeAligned gives its blocks back to their chunk; blocks too large for a
// chunk, and every block outside the scope, come from the heap.
TEST(ObjectArena, AnArrayScopeServesAlignedArrayStorageAndTakesItBack) {
    const bool served = ObjectArenasServed();
    const std::uint64_t baseline = ObjectArenaChunksInUse();
    ObjectArena* const arena = palvex::detail::NewObjectArena();
    struct Cut {
        std::size_t bytes;
        std::uint32_t alignMask;
        bool fromArena;
    };
    const Cut cuts[] = {{24, 15, true},   {100, 63, true},     {8, 15, true},  {640, 63, true},
                        {1, 127, true},   {std::size_t{1} << 20, 15, false}, {48, 31, true}};
    std::vector<void*> blocks;
    Probe* object = nullptr;
    void* outside = nullptr;
    {
        const palvex::detail::ArrayArenaScope scope(arena);
        for (const Cut& cut : cuts) {
            void* const block = AllocAligned(cut.bytes, cut.alignMask);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) & cut.alignMask, 0u) << cut.bytes;
            EXPECT_EQ(IsObjectArenaBlock(block), served && cut.fromArena) << cut.bytes;
            std::memset(block, static_cast<int>(blocks.size() + 1), cut.bytes);
            blocks.push_back(block);
        }
        object = new Probe(7);
    }
    outside = AllocAligned(64, 63);
    EXPECT_FALSE(IsObjectArenaBlock(object)) << "the class allocator is not the array scope's";
    EXPECT_FALSE(IsObjectArenaBlock(outside));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
        for (std::size_t b = 0; b < cuts[i].bytes; b += 7) {
            ASSERT_EQ(bytes[b], static_cast<unsigned char>(i + 1)) << "block " << i << " was overwritten";
        }
    }
    if (served) {
        EXPECT_GT(ObjectArenaChunksInUse(), baseline);
    }
    palvex::detail::ReleaseObjectArena(arena);
    for (void* block : blocks) {
        FreeAligned(block);
    }
    FreeAligned(outside);
    delete object;
    EXPECT_EQ(ObjectArenaChunksInUse(), baseline);
}

// A chunk's pages are mapped when the arena takes it, in one call: filling
// its blocks then faults on none of them (a fault a page cost a large read
// more than its work). Checked where the kernel can map pages ahead.
TEST(ObjectArena, FillingTheBlocksOfTakenChunksFaultsOnNoPage) {
    if (!ObjectArenasServed()) {
        GTEST_SKIP() << "no arenas in this build";
    }
#ifdef MADV_POPULATE_WRITE
    void* const probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(probe, MAP_FAILED);
    const bool mapsAhead = madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
    munmap(probe, 4096);
    if (!mapsAhead) {
        GTEST_SKIP() << "this kernel maps no pages ahead";
    }
#else
    GTEST_SKIP() << "this system maps no pages ahead";
#endif
    // About eight chunks of 16 KB blocks: in a process of its own every
    // chunk is a fresh one.
    constexpr std::size_t kBlockBytes = std::size_t{1} << 14;
    constexpr std::size_t kBlocks = 128;
    ObjectArena* const arena = palvex::detail::NewObjectArena();
    ASSERT_NE(arena, nullptr);
    std::vector<void*> blocks;
    {
        const ObjectArenaScope scope(arena);
        for (std::size_t i = 0; i < kBlocks; ++i) {
            void* const block = RkgMemoryObject::operator new(kBlockBytes);
            ASSERT_TRUE(IsObjectArenaBlock(block));
            blocks.push_back(block);
        }
    }
    const auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    };
    const long before = faults();
    for (void* block : blocks) {
        std::memset(block, 0x5A, kBlockBytes);
    }
    const long during = faults() - before;
    // Unmapped, the blocks' 512 pages would each fault once.
    EXPECT_LT(during, 64) << "pages faulted while the blocks were filled";
    for (void* block : blocks) {
        RkgMemoryObject::operator delete(block);
    }
    palvex::detail::ReleaseObjectArena(arena);
}

}  // namespace
