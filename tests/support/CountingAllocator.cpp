/*
 * Replaces the global operators new and delete with malloc and free and notes what passes through
 * them in variables shared by the whole file. A watch object zeroes its figure and raises its flag
 * when made, and lowers the flag when destroyed. The failing threshold is likewise set and cleared
 * by an object's lifetime. Because the state is shared, two watches of one kind must not overlap:
 * the second resets the figure, and the first to end stops both.
 */
#include "support/CountingAllocator.h"

#include <cstdlib>
#include <new>

#include "rkgeom/core/RkgMemory.h"

namespace {

// These start from constants, so an operator new that runs during static start-up already finds
// every watch off.
bool gCounting = false;
std::size_t gLargest = 0;
bool gBalancing = false;
long long gBalance = 0;
bool gCountingBlocks = false;
long long gBlocks = 0;
// Nonzero: blocks of at least this many bytes fail (throwing allocations only).
std::size_t gFailFrom = 0;

void NoteBlock(std::size_t bytes) noexcept {
    if (gCountingBlocks) {
        ++gBlocks;
    }
    if (gCounting && bytes > gLargest) {
        gLargest = bytes;
    }
}

// Null is left out, so a refused nothrow request does not raise the balance.
void* Take(void* block) noexcept {
    if (gBalancing && block != nullptr) {
        ++gBalance;
    }
    return block;
}

// Freeing a block handed out before the balance began still subtracts, so the net can be negative.
void Release(void* block) noexcept {
    if (gBalancing && block != nullptr) {
        --gBalance;
    }
    std::free(block);
}

void NoteOrFailBlock(std::size_t bytes) {
    NoteBlock(bytes);
    // With a threshold of 1024, a request for 1024 bytes throws and one for 1023 passes.
    if (gFailFrom != 0 && bytes >= gFailFrom) {
        throw std::bad_alloc();
    }
}

// Array storage comes from AllocAligned and objects of RKGEOM's root from its
// class operators, which the global operators do not see.
const bool gAlignedObserved = (palvex::detail::SetAllocAlignedObserver(&NoteOrFailBlock), true);

}  // namespace

namespace palvex::test {

LargestBlockWatch::LargestBlockWatch() {
    gLargest = 0;
    gCounting = true;
}

LargestBlockWatch::~LargestBlockWatch() { gCounting = false; }

std::size_t LargestBlockWatch::Largest() const { return gLargest; }

BlockBalance::BlockBalance() {
    gBalance = 0;
    gBalancing = true;
}

BlockBalance::~BlockBalance() { gBalancing = false; }

long long BlockBalance::Net() const { return gBalance; }

BlockCount::BlockCount() {
    gBlocks = 0;
    gCountingBlocks = true;
}

BlockCount::~BlockCount() { gCountingBlocks = false; }

long long BlockCount::Blocks() const { return gBlocks; }

FailingBlocksFrom::FailingBlocksFrom(std::size_t bytes) { gFailFrom = bytes; }

FailingBlocksFrom::~FailingBlocksFrom() { gFailFrom = 0; }

}  // namespace palvex::test

// The replacements pair malloc with free; GCC's new/delete pairing check
// cannot see through that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t bytes) {
    NoteOrFailBlock(bytes);
    // malloc(0) may answer null, which would be taken for exhausted memory below; the noted size
    // stays 0.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return Take(block);
}
void* operator new[](std::size_t bytes) { return operator new(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    NoteBlock(bytes);
    return Take(std::malloc(bytes == 0 ? 1 : bytes));
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
#pragma GCC diagnostic pop
