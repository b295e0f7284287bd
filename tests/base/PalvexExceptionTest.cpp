/*
 * Checks that each thread has its own error block, holding a code, a detail and a flag, and that
 * raising throws a pointer to that very block. Because a raise writes into the block and the block
 * outlives the catch, tests that change the main thread's block hold a guard that puts the old
 * values back. The last test covers the separate assertion type of the geometry library.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/PalvexException.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"

namespace {

// The calling thread's block is the process's for all tests on that thread:
// a test that raises or marks it leaves it as it found it.
class ThreadBlockKept {
public:
    // Copies the three fields and remembers the block's address; with no block there is nothing to
    // save or restore.
    ThreadBlockKept() : block(GetThreadErrorState()) {
        if (block != nullptr) {
            code = block->code;
            detail = block->detail;
            flag = block->flag;
        }
    }
    ~ThreadBlockKept() {
        if (block != nullptr) {
            // Writes through the remembered pointer, so the guard must end while the thread that
            // owns the block is alive.
            block->code = code;
            block->detail = detail;
            block->flag = flag;
        }
    }
    ThreadBlockKept(const ThreadBlockKept&) = delete;
    ThreadBlockKept& operator=(const ThreadBlockKept&) = delete;

private:
    PalvexException* block;
    std::uint32_t code = 0;
    std::uint32_t detail = 0;
    std::uint8_t flag = 0;
};

}  // namespace

// Expects all three fields to be zero, which holds only if tests run earlier on this thread
// restored the block.
TEST(PalvexException, LoadingThreadHasItsBlockAndItLastsForTheThread) {
    PalvexException* const block = GetThreadErrorState();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->code, 0u);
    EXPECT_EQ(block->GetDetail(), 0u);
    EXPECT_EQ(block->flag, 0);
    EXPECT_EQ(GetThreadErrorState(), block);
}

TEST(PalvexException, NewThreadStartsWithFlagClearAndItsOwnBlock) {
    const ThreadBlockKept kept;
    PalvexException::SetFlag(5);
    const PalvexException* const mainBlock = GetThreadErrorState();
    // Starts at a value other than 0, so that a 0 afterwards must come from the new thread's read.
    std::uint8_t firstRead = 0xFF;
    const PalvexException* threadBlock = nullptr;
    std::thread([&] {
        firstRead = PalvexException::IsFlagSet();
        threadBlock = GetThreadErrorState();
    }).join();
    EXPECT_EQ(firstRead, 0);
    EXPECT_NE(threadBlock, nullptr);
    // Only the addresses are compared; the joined thread's block is not dereferenced.
    EXPECT_NE(threadBlock, mainBlock);
    EXPECT_EQ(PalvexException::IsFlagSet(), 5);
}

// Every thread holds its own value while all of them are alive at once; the
// blocks of the exited threads must be freed (LeakSanitizer checks at exit).
TEST(PalvexException, TwoHundredThreadsKeepTheirOwnFlags) {
    constexpr int kThreads = 200;
    // No thread reads its flag back until all 200 have set theirs, so a shared flag would show up
    // as a wrong value.
    std::barrier allSet(kThreads);
    // Each thread writes only its own element, and the main thread reads them after the joins, so
    // no lock is needed.
    std::vector<std::uint8_t> firstRead(kThreads, 0xFF);
    std::vector<std::uint8_t> lastRead(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            firstRead[i] = PalvexException::IsFlagSet();
            // Gives 1 for thread 0 and 200 for thread 199: distinct values, none equal to the
            // initial 0.
            PalvexException::SetFlag(static_cast<std::uint8_t>(i % 255 + 1));
            allSet.arrive_and_wait();
            lastRead[i] = PalvexException::IsFlagSet();
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(firstRead[i], 0) << "thread " << i;
        EXPECT_EQ(lastRead[i], i % 255 + 1) << "thread " << i;
    }
    EXPECT_EQ(PalvexException::IsFlagSet(), 0);
}

TEST(PalvexException, RaiseThrowsTheThreadBlockInPlace) {
    const ThreadBlockKept kept;
    PalvexException* const block = GetThreadErrorState();
    try {
        RaisePalvexException(7, 9);
        FAIL() << "no exception";
    } catch (PalvexException* raised) {
        EXPECT_EQ(raised, block);
        EXPECT_EQ(raised->code, 7u);
        EXPECT_EQ(raised->GetDetail(), 9u);
    }
    // A second raise reuses the same block and overwrites 7 and 9 with 3 and 4, so a caught
    // pointer shows only the latest raise.
    try {
        RaisePalvexException(3, 4);
        FAIL() << "no exception";
    } catch (PalvexException* raised) {
        EXPECT_EQ(raised, block);
        EXPECT_EQ(raised->code, 3u);
        EXPECT_EQ(raised->GetDetail(), 4u);
    }
}

TEST(PalvexException, RaiseIsCaughtAsVoidPointer) {
    const ThreadBlockKept kept;
    const void* caught = nullptr;
    try {
        RaisePalvexException(7, 9);
    } catch (void* raised) {
        caught = raised;
    }
    EXPECT_EQ(caught, GetThreadErrorState());
}

// A raise replaces code and detail but leaves the flag alone.
TEST(PalvexException, RaiseKeepsTheFlag) {
    const ThreadBlockKept kept;
    PalvexException::SetFlag(1);
    EXPECT_THROW(RaisePalvexException(1, 2), PalvexException*);
    EXPECT_EQ(PalvexException::IsFlagSet(), 1);
}

TEST(PalvexException, TwoArgumentFormStoresCodeAndDetail) {
    // A block built directly is independent of the thread's own, so no guard is needed here.
    const PalvexException block(11, 12);
    EXPECT_EQ(block.code, 11u);
    EXPECT_EQ(block.GetDetail(), 12u);
    EXPECT_EQ(block.flag, 0);
}

// The check fails inside librkgeom; the type must still match here.
TEST(RkStrongAssertFailed, IndexErrorRaisedInRkgeomIsCaughtByType) {
    RkgArray<int> empty;
    // Index 0 is already out of range for an array of size 0.
    EXPECT_THROW(empty[0], RkStrongAssertFailed);
    EXPECT_THROW(RaiseStrongAssert(), RkStrongAssertFailed);
}
