/*
 * Hands out aligned blocks by moving an offset through a chain of buffers, adding a larger buffer
 * when none has room. Blocks are not freed singly and no destructors run for what is stored in
 * them: Reset makes the whole chain reusable, and Release gives the memory back. After either,
 * earlier blocks must no longer be used.
 */
#include "triangulation/refinement/RefinementArena.h"

#include <new>

namespace {

constexpr std::uint64_t kAlign = RefinementArena::kBlockAlignment;

char* NewBuffer(std::uint64_t bytes) noexcept {
    // Where size_t is narrower than 64 bits, the cast would cut the size short.
    if (bytes > SIZE_MAX) {
        return nullptr;
    }
    return static_cast<char*>(::operator new(static_cast<std::size_t>(bytes), std::align_val_t{kAlign},
                                             std::nothrow));
}

void DeleteBuffer(char* buffer) noexcept {
    if (buffer != nullptr) {
        ::operator delete(buffer, std::align_val_t{kAlign});
    }
}

// used rounded up to the alignment; false when that passes the chunk.
bool AlignedOffset(std::uint64_t used, std::uint64_t chunk, std::uint64_t& out) noexcept {
    // An offset of 20 becomes 32, and 32 stays 32. Near the top of the range the sum wraps, which
    // the first test below catches.
    const std::uint64_t rounded = (used + (kAlign - 1)) & ~(kAlign - 1);
    if (rounded < used || rounded > chunk) {
        return false;
    }
    out = rounded;
    return true;
}

}  // namespace

std::uint64_t palvex::detail::NextArenaChunkSize(std::uint64_t current, std::uint64_t n) noexcept {
    std::uint64_t size = current < kAlign ? kAlign : current;
    constexpr std::uint64_t kLargest = std::uint64_t{1} << 63;
    // Doubles at least once: from 64 bytes, a request of 300 goes through 128 and 256 to 512.
    do {
        if (size >= kLargest) {
            size = UINT64_MAX & ~(kAlign - 1);
            break;
        }
        size *= 2;
    } while (size < n);
    return size >= n ? size : 0;
}

RefinementArena::RefinementArena(std::uint64_t size) : chunkSize(size < kAlign ? kAlign : size) {
    buffer = NewBuffer(chunkSize);
    if (buffer == nullptr) {
        chunkSize = 0;
    }
}

RefinementArena::~RefinementArena() { Release(); }

void* RefinementArena::Allocate(std::uint64_t n) {
    // Iterative: a chain grows by doubling, so it stays short, but no depth
    // of it should cost stack.
    for (RefinementArena* arena = this; arena != nullptr; arena = arena->next) {
        arena->last = nullptr;
        std::uint64_t offset = 0;
        // Comparing n with the room left avoids an overflowing offset + n; AlignedOffset has made
        // sure that the offset is within the chunk.
        if (arena->buffer != nullptr && AlignedOffset(arena->used, arena->chunkSize, offset) &&
            n <= arena->chunkSize - offset) {
            arena->last = arena->buffer + offset;
            arena->used = offset + n;
            return arena->last;
        }
        if (arena->next == nullptr) {
            const std::uint64_t size = palvex::detail::NextArenaChunkSize(arena->chunkSize, n);
            if (size == 0) {
                return nullptr;
            }
            // Made with a minimal buffer that is then swapped for the real one, so the arena is
            // linked only once it can hold n. The loop's next step serves the request from it.
            auto* added = new (std::nothrow) RefinementArena(kAlign);
            if (added == nullptr) {
                return nullptr;
            }
            DeleteBuffer(added->buffer);
            added->buffer = NewBuffer(size);
            if (added->buffer == nullptr) {
                added->chunkSize = 0;
                delete added;
                return nullptr;
            }
            added->chunkSize = size;
            arena->next = added;
        }
    }
    return nullptr;
}

void RefinementArena::Reset() noexcept {
    for (RefinementArena* arena = this; arena != nullptr; arena = arena->next) {
        arena->used = 0;
        arena->last = nullptr;
    }
}

void RefinementArena::Release() noexcept {
    RefinementArena* chain = next;
    next = nullptr;
    while (chain != nullptr) {
        RefinementArena* following = chain->next;
        // Unlinked before deletion, since the destructor calls Release and would otherwise recurse
        // down the chain.
        chain->next = nullptr;
        delete chain;
        chain = following;
    }
    DeleteBuffer(buffer);
    buffer = nullptr;
    used = 0;
    last = nullptr;
}
