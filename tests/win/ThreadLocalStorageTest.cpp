/*
 * Checks slot allocation, per-thread values and exit hooks with real threads. The hook reports
 * through two shared atomics, so a test that counts calls clears them before it starts a worker.
 * The counts are read only after the worker is joined, when its exit is complete.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "win/ThreadLocalStorage.h"

namespace {

std::atomic<int> exitCalls{0};
std::atomic<void*> exitValue{nullptr};

void RecordExit(void* value) {
    exitCalls.fetch_add(1);
    exitValue.store(value);
}

// Each test counts its own hook calls, whatever ran before it.
void ForgetExits() {
    exitCalls.store(0);
    exitValue.store(nullptr);
}

}  // namespace

TEST(ThreadLocalStorage, ValuesArePerThread) {
    const std::uint32_t slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int mine = 0;
    int theirs = 0;
    ASSERT_TRUE(TlsSetValue(slot, &mine));
    // Starts non-null, so the null expected below can only come from the worker's read of its own
    // empty slot.
    void* seenByThread = &mine;
    std::thread([&] {
        seenByThread = TlsGetValue(slot);
        TlsSetValue(slot, &theirs);
    }).join();
    EXPECT_EQ(seenByThread, nullptr);
    EXPECT_EQ(TlsGetValue(slot), &mine);
    EXPECT_TRUE(TlsFree(slot));
}

TEST(ThreadLocalStorage, ExitHookReceivesOnlyNonNullValues) {
    ForgetExits();
    const std::uint32_t slot = TlsAlloc(&RecordExit);
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int value = 0;
    std::thread([&] { TlsSetValue(slot, &value); }).join();
    EXPECT_EQ(exitCalls.load(), 1);
    EXPECT_EQ(exitValue.load(), &value);
    // Neither thread ends with a value, one having only read and the other having reset its slot
    // to null, so the count stays at 1.
    std::thread([&] { TlsGetValue(slot); }).join();
    std::thread([&] {
        TlsSetValue(slot, &value);
        TlsSetValue(slot, nullptr);
    }).join();
    EXPECT_EQ(exitCalls.load(), 1);
    TlsFree(slot);
}

// A value still held when the slot goes stays its thread's: no hook runs.
TEST(ThreadLocalStorage, FreedSlotCallsNoHook) {
    ForgetExits();
    const std::uint32_t slot = TlsAlloc(&RecordExit);
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    int value = 0;
    std::atomic<int> step{0};
    std::thread worker([&] {
        TlsSetValue(slot, &value);
        step.store(1);
        step.notify_all();
        // Blocks while step is 1, which keeps the worker alive and its value set until the main
        // thread has freed the slot and stored 2.
        step.wait(1);
    });
    step.wait(0);
    EXPECT_TRUE(TlsFree(slot));
    step.store(2);
    step.notify_all();
    worker.join();
    EXPECT_EQ(exitCalls.load(), 0);
}

TEST(ThreadLocalStorage, ExhaustedSlotsAnswerOutOfIndexes) {
    std::vector<std::uint32_t> taken;
    for (std::uint32_t slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc()) {
        taken.push_back(slot);
        // Ends the test if TlsAlloc never reports exhaustion, instead of looping forever.
        ASSERT_LT(taken.size(), 100000u);
    }
    EXPECT_FALSE(taken.empty());
    for (const std::uint32_t slot : taken) {
        EXPECT_TRUE(TlsFree(slot));
    }
    // Exhaustion must not be permanent: once slots are freed, allocation works again.
    const std::uint32_t again = TlsAlloc();
    EXPECT_NE(again, TLS_OUT_OF_INDEXES);
    TlsFree(again);
}

TEST(ThreadLocalStorage, InvalidIndexIsRefused) {
    EXPECT_EQ(TlsGetValue(TLS_OUT_OF_INDEXES), nullptr);
    int value = 0;
    EXPECT_FALSE(TlsSetValue(TLS_OUT_OF_INDEXES, &value));
    EXPECT_FALSE(TlsFree(TLS_OUT_OF_INDEXES));
}
