// Replaces operator new and delete with malloc and free, counting every new.
#include "CountingNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};

}  // namespace

namespace palvex::bench {

long AllocationCount() noexcept { return allocations.load(std::memory_order_relaxed); }

void CountAllocation() noexcept { allocations.fetch_add(1, std::memory_order_relaxed); }

}  // namespace palvex::bench

void* operator new(std::size_t bytes) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) {
        return block;
    }
    throw std::bad_alloc();
}

// The replacement pair is malloc/free on both sides; the analysis cannot see
// that the two operators are replaced together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop
