#include "rkgeom/core/RkgMemory.h"

#include <cstddef>
#include <cstdlib>

namespace {

constexpr std::size_t kMinimumAlignment = 16;

palvex::detail::AllocAlignedObserver allocAlignedObserver = nullptr;

// The alignment of a mask: mask + 1, rounded up to a power of two, at least 16.
std::size_t AlignmentOf(std::uint32_t alignMask) {
    std::size_t alignment = kMinimumAlignment;
    while (alignment < std::size_t{alignMask} + 1) {
        alignment <<= 1;
    }
    return alignment;
}

// malloc(0) may answer null, which would read as a failure. The class
// operators are noexcept: an observer that refuses the block (a test making
// allocations fail) gives the null answer a failed malloc would.
void* AllocateBlock(std::size_t bytes) noexcept {
    if (allocAlignedObserver != nullptr) {
        try {
            allocAlignedObserver(bytes);
        } catch (...) {
            return nullptr;
        }
    }
    return std::malloc(bytes == 0 ? 1 : bytes);
}

}  // namespace

void palvex::detail::SetAllocAlignedObserver(AllocAlignedObserver observer) noexcept {
    allocAlignedObserver = observer;
}

void* AllocAligned(std::size_t bytes, std::uint32_t alignMask) {
    if (allocAlignedObserver != nullptr) {
        allocAlignedObserver(bytes);
    }
    if (bytes == 0) {
        return nullptr;
    }
    const std::size_t alignment = AlignmentOf(alignMask);
    // malloc already answers blocks of its own alignment, and more cheaply
    // than the aligned call (every array of a read comes through here).
    if (alignment <= alignof(std::max_align_t)) {
        return std::malloc(bytes);
    }
    void* block = nullptr;
    if (posix_memalign(&block, alignment, bytes) != 0) {
        return nullptr;
    }
    return block;
}

void FreeAligned(void* block) {
    std::free(block);
}

void* RkgMemoryObject::operator new(std::size_t bytes) noexcept {
    return AllocateBlock(bytes);
}

void RkgMemoryObject::operator delete(void* block) noexcept {
    std::free(block);
}

void* RkgMemoryObject::operator new[](std::size_t bytes) noexcept {
    return AllocateBlock(bytes);
}

void RkgMemoryObject::operator delete[](void* block) noexcept {
    std::free(block);
}
