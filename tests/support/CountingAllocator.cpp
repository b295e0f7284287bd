#include "support/CountingAllocator.h"

#include <cstdlib>
#include <new>

#include "rkgeom/core/RkgMemory.h"

namespace {

bool gCounting = false;
std::size_t gLargest = 0;

void NoteBlock(std::size_t bytes) noexcept {
    if (gCounting && bytes > gLargest) {
        gLargest = bytes;
    }
}

}  // namespace

namespace palvex::test {

LargestBlockWatch::LargestBlockWatch() {
    palvex::detail::SetAllocAlignedObserver(&NoteBlock);
    gLargest = 0;
    gCounting = true;
}

LargestBlockWatch::~LargestBlockWatch() {
    gCounting = false;
    palvex::detail::SetAllocAlignedObserver(nullptr);
}

std::size_t LargestBlockWatch::Largest() const { return gLargest; }

}  // namespace palvex::test

// The replacements pair malloc with free; GCC's new/delete pairing check
// cannot see through that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t bytes) {
    NoteBlock(bytes);
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
void* operator new[](std::size_t bytes) { return operator new(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    NoteBlock(bytes);
    return std::malloc(bytes == 0 ? 1 : bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop
