#include "base/runtime/RkProgressCounter.h"

#include "base/output/RkOutputFunctions.h"

namespace {

constexpr std::uint64_t kPositions = 20;

// Formed in 64 bits: in 32 bits current x 20 wraps above about 214 million
// steps and the position would jump backwards.
// Steps past the total stay at the last position: the host set a range of
// twenty and a position beyond it means nothing.
std::uint64_t PositionAt(std::uint64_t steps, std::uint64_t total) {
    return steps >= total ? kPositions : steps * kPositions / total;
}

}  // namespace

void AdvanceProgress(RkProgressCounter& counter, std::uint8_t phase) {
    if (phase != counter.phase) {
        return;
    }
    const std::uint64_t current = counter.current;
    if (counter.total != 0 && counter.observer != nullptr && counter.observer->notify10 != nullptr) {
        const std::uint64_t next = PositionAt(current + 1, counter.total);
        if (PositionAt(current, counter.total) != next) {
            counter.observer->notify10(static_cast<std::uint32_t>(next));
        }
    }
    ++counter.current;
}
