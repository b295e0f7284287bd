#include <gtest/gtest.h>

#include <vector>

#include "tessellation/prc/RkPointerQueue.h"

namespace {

// Pushes and pops interleaved: every pop gives the oldest pointer still in,
// an empty queue answers -1 and leaves the output alone, and nodes reused
// after pops keep the order (ASan sees every node freed once).
TEST(RkPointerQueue, TakesPointersOutOldestFirst) {
    int values[6] = {};
    RkPointerQueue queue;
    void* out = &values[5];
    EXPECT_EQ(queue.Pop(out), -1);
    EXPECT_EQ(out, &values[5]);
    EXPECT_TRUE(queue.IsEmpty());

    queue.Push(&values[0]);
    queue.Push(nullptr);
    queue.Push(&values[1]);
    ASSERT_EQ(queue.Pop(out), 0);
    EXPECT_EQ(out, &values[0]);
    queue.Push(&values[2]);
    std::vector<void*> rest;
    while (queue.Pop(out) == 0) {
        rest.push_back(out);
    }
    EXPECT_EQ(rest, (std::vector<void*>{nullptr, &values[1], &values[2]}));
    EXPECT_TRUE(queue.IsEmpty());

    // Again over the spare nodes, and more than were ever allocated.
    for (int i = 0; i < 6; ++i) {
        queue.Push(&values[i]);
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(queue.Pop(out), 0);
        EXPECT_EQ(out, &values[i]);
    }
    // Two still queued when the queue goes: the destructor frees them.
}

}  // namespace
