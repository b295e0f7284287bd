// The progress of long reads and writes as the host's observer hears it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/output/RkOutputFunctions.h"
#include "base/runtime/RkProgressCounter.h"

namespace {

// The observer entry is a plain function pointer that receives only the position, so what it hears
// has to go to a variable outside of it.
std::vector<std::uint32_t> heard;

void Hear(std::uint32_t position) { heard.push_back(position); }

// Starts from the default table, so that the other entries stay usable and only the progress call
// is replaced. Building one also clears the positions an earlier test left in `heard`.
struct RecordingObserver {
    RecordingObserver() {
        table = DefaultOutputFunctions();
        table.notify10 = Hear;
        heard.clear();
    }
    RkOutputFunctions table{};
};

// The positions heard over `steps` steps of phase 1 with the given total.
std::vector<std::uint32_t> PositionsOver(std::uint32_t total, std::uint32_t steps, RkProgressCounter& counter) {
    // The observer lives only in this function while the counter belongs to the caller, which is
    // why its pointer is taken back before returning.
    RecordingObserver observer;
    counter.observer = &observer.table;
    counter.phase = 1;
    counter.total = total;
    for (std::uint32_t i = 0; i < steps; ++i) {
        AdvanceProgress(counter, 1);
    }
    counter.observer = nullptr;
    return heard;
}

std::vector<std::uint32_t> OneToTwenty() {
    std::vector<std::uint32_t> positions;
    for (std::uint32_t p = 1; p <= 20; ++p) {
        positions.push_back(p);
    }
    return positions;
}

TEST(AdvanceProgress, CallsTheObserverEachTimeThePositionPassesAnInteger) {
    struct Case {
        std::uint32_t total;
        std::uint32_t steps;
        std::vector<std::uint32_t> positions;
    };
    // The position is current x 20 / total, rounded down. With a total of 7, step 1 gives 20 / 7 =
    // 2 and step 2 gives 40 / 7 = 5. With 40, every second step reaches a new integer. With 1, the
    // single step jumps to 20 and is heard once, without the positions between.
    const Case cases[] = {
        {7, 7, {2, 5, 8, 11, 14, 17, 20}},
        {40, 40, OneToTwenty()},
        {20, 20, OneToTwenty()},
        {1, 1, {20}},
        // Steps beyond the total are not heard: the range is twenty.
        {7, 10, {2, 5, 8, 11, 14, 17, 20}},
        {40, 44, OneToTwenty()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        RkProgressCounter counter;
        EXPECT_EQ(PositionsOver(c.total, c.steps, counter), c.positions);
        // Steps past the total are silent but still counted.
        EXPECT_EQ(counter.current, c.steps);
    }
}

TEST(AdvanceProgress, WithoutTotalOrObserverOnlyCounts) {
    RkProgressCounter counter;
    // A total of 0 would be a division by zero, so no position is worked out and only the count
    // goes on.
    EXPECT_TRUE(PositionsOver(0, 5, counter).empty());
    EXPECT_EQ(counter.current, 5u);

    RkProgressCounter unobserved;
    unobserved.phase = 1;
    unobserved.total = 4;
    for (int i = 0; i < 3; ++i) {
        AdvanceProgress(unobserved, 1);
    }
    EXPECT_EQ(unobserved.current, 3u);
}

TEST(AdvanceProgress, AStepOfAnotherPhaseChangesNothing) {
    RecordingObserver observer;
    RkProgressCounter counter;
    counter.observer = &observer.table;
    counter.phase = 1;
    counter.total = 1;
    // The counter is in phase 1, so a step of phase 0 must neither count nor be heard, although
    // with a total of 1 it would reach 20 at once.
    AdvanceProgress(counter, 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(counter.current, 0u);
    AdvanceProgress(counter, 1);
    EXPECT_EQ(heard, std::vector<std::uint32_t>{20});
}

TEST(AdvanceProgress, HugeCountsMoveForwardOnlyThroughTheTwentyPositions) {
    // current x 20 passes 32 bits at about 214 million steps.
    constexpr std::uint32_t kSteps = 300000000;
    RkProgressCounter counter;
    // In 32 bits the product would start again from 0 after position 14 and the positions would be
    // heard twice. Done right, a new one comes every 15000000 steps.
    EXPECT_EQ(PositionsOver(kSteps, kSteps, counter), OneToTwenty());
    EXPECT_EQ(counter.current, kSteps);
}

}  // namespace
