#include "rkgeom/core/RkgMemory.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define RKG_ARENAS_SERVED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define RKG_ARENAS_SERVED 0
#endif
#endif
#ifndef RKG_ARENAS_SERVED
#define RKG_ARENAS_SERVED 1
#endif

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

// Arena chunks are slots of one address range reserved at the first arena,
// so that a free tells an arena block from a heap block by its address alone
// and finds its chunk's count at the start of its slot.
constexpr std::size_t kChunkBytes = palvex::detail::kObjectArenaChunkBytes;
// At most this much address space is reserved, and a quarter of a limit set
// on the process's address space, so that the heap keeps the rest; arenas
// whose range is full cut no more (their objects come from the heap).
constexpr std::size_t kLargestRange = std::size_t{1} << 34;
constexpr std::size_t kSmallestRange = std::size_t{1} << 26;
constexpr std::size_t kBlockGrain = 16;
// The count heads the chunk; blocks keep the allocator's 16-byte alignment.
constexpr std::size_t kHeaderBytes = 64;
// Blocks that would waste much of a chunk come from the heap.
constexpr std::size_t kLargestArenaBlock = kChunkBytes / 8;
// How far past the next block Take asks for the line it will write.
constexpr std::size_t kWriteAhead = 2048;
// Free chunks kept as they are for the next arena; the others are handed
// back to the system lazily (their pages stay until it needs them).
constexpr std::size_t kWarmChunks = 256;

// A chunk's live blocks, plus, while an arena cuts from it, one for each
// block it could still cut: the count reaches 0 only once both are over.
struct ChunkHeader {
    std::atomic<std::int64_t> holds;
};
static_assert(sizeof(ChunkHeader) <= kHeaderBytes);

std::atomic<std::uintptr_t> rangeStart{0};
std::atomic<std::size_t> rangeBytes{0};
std::atomic<std::uint64_t> chunksInUse{0};

struct ChunkPool {
    std::mutex lock;
    // Fixed room: a chunk given back warm asks the heap for nothing.
    std::array<std::uintptr_t, kWarmChunks> warm{};
    std::size_t warmCount = 0;
    std::vector<std::uintptr_t> cold;
    std::uintptr_t fresh = 0;
    std::uintptr_t end = 0;
};

// Never destroyed (blocks may be freed while the process exits) and not on
// the heap: the pool is no block of whoever makes the first arena.
ChunkPool& Pool() {
    alignas(ChunkPool) static unsigned char room[sizeof(ChunkPool)];
    static ChunkPool* const pool = new (room) ChunkPool();
    return *pool;
}

std::size_t RangeToReserve() noexcept {
    std::size_t bytes = kLargestRange;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::size_t quarter = static_cast<std::size_t>(limit.rlim_cur / 4) & ~(kChunkBytes - 1);
        bytes = quarter < bytes ? quarter : bytes;
    }
    return bytes;
}

bool ReserveRange() noexcept {
    static const bool reserved = [] {
        const std::size_t bytes = RangeToReserve();
        if (bytes < kSmallestRange) {
            return false;
        }
        void* const range = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED) {
            return false;
        }
        // Chunk slots start on a chunk boundary; the part before the first
        // is never used.
        const auto start = reinterpret_cast<std::uintptr_t>(range);
        ChunkPool& pool = Pool();
        pool.fresh = (start + kChunkBytes - 1) & ~(kChunkBytes - 1);
        pool.end = start + bytes;
        rangeBytes.store(bytes, std::memory_order_relaxed);
        rangeStart.store(start, std::memory_order_release);
        return true;
    }();
    return reserved;
}

bool InRange(const void* block) noexcept {
    const std::uintptr_t start = rangeStart.load(std::memory_order_acquire);
    return start != 0 &&
           reinterpret_cast<std::uintptr_t>(block) - start < rangeBytes.load(std::memory_order_relaxed);
}

ChunkHeader* ChunkOf(const void* block) noexcept {
    return reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(block) & ~(kChunkBytes - 1));
}

// Maps a chunk's pages in one call: an arena fills its chunk from end to
// end, and a page fault each (on some virtual machines several microseconds)
// cost a large read more than the read's own work. Kernels without the call
// leave the pages to fault one by one as before.
void MapChunkPages(std::uintptr_t chunk) noexcept {
#ifdef MADV_POPULATE_WRITE
    madvise(reinterpret_cast<void*>(chunk), kChunkBytes, MADV_POPULATE_WRITE);
#else
    (void)chunk;
#endif
}

ChunkHeader* AcquireChunk() noexcept {
    ChunkPool& pool = Pool();
    std::uintptr_t chunk = 0;
    bool unmapped = true;
    {
        const std::lock_guard<std::mutex> guard(pool.lock);
        if (pool.warmCount != 0) {
            chunk = pool.warm[--pool.warmCount];
            unmapped = false;
        } else if (!pool.cold.empty()) {
            chunk = pool.cold.back();
            pool.cold.pop_back();
        } else if (pool.end - pool.fresh >= kChunkBytes) {
            chunk = pool.fresh;
            pool.fresh += kChunkBytes;
            if (mprotect(reinterpret_cast<void*>(chunk), kChunkBytes, PROT_READ | PROT_WRITE) != 0) {
                pool.fresh -= kChunkBytes;
                return nullptr;
            }
        } else {
            return nullptr;
        }
    }
    // A cold chunk's pages may have gone back to the system since it was
    // lent; where they did not, the call only walks them.
    if (unmapped) {
        MapChunkPages(chunk);
    }
    chunksInUse.fetch_add(1, std::memory_order_relaxed);
    return new (reinterpret_cast<void*>(chunk)) ChunkHeader{};
}

void ReturnChunk(ChunkHeader* header) noexcept {
    const auto chunk = reinterpret_cast<std::uintptr_t>(header);
    chunksInUse.fetch_sub(1, std::memory_order_acq_rel);
    ChunkPool& pool = Pool();
    bool warm = false;
    {
        const std::lock_guard<std::mutex> guard(pool.lock);
        warm = pool.warmCount < kWarmChunks;
        if (warm) {
            pool.warm[pool.warmCount++] = chunk;
        }
    }
    if (warm) {
        return;
    }
    void* const start = reinterpret_cast<void*>(chunk);
#ifdef MADV_FREE
    if (madvise(start, kChunkBytes, MADV_FREE) != 0)
#endif
    {
        madvise(start, kChunkBytes, MADV_DONTNEED);
    }
    const std::lock_guard<std::mutex> guard(pool.lock);
    try {
        pool.cold.push_back(chunk);
    } catch (...) {
        // Without room in the list the slot stays out of use: only its
        // address range is lost, the pages went back above.
    }
}

void ReleaseArenaBlock(void* block) noexcept {
    ChunkHeader* const header = ChunkOf(block);
    if (header->holds.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        ReturnChunk(header);
    }
}

void FreeBlock(void* block) noexcept {
    if (InRange(block)) {
        ReleaseArenaBlock(block);
    } else {
        std::free(block);
    }
}

}  // namespace

// The chunk an arena cuts from; used by one thread at a time.
class palvex::detail::ObjectArena {
public:
    // alignment: a power of two; chunks start on their own size, so any
    // alignment up to it is met by skipping bytes of the open chunk.
    void* Take(std::size_t bytes, std::size_t alignment = kBlockGrain) noexcept {
        const std::size_t size = bytes <= kBlockGrain ? kBlockGrain : (bytes + kBlockGrain - 1) & ~(kBlockGrain - 1);
        if (size + alignment - kBlockGrain > kLargestArenaBlock) {
            return nullptr;
        }
        if (Padded(size, alignment) > static_cast<std::size_t>(end - next) && !OpenChunk()) {
            return nullptr;
        }
        std::byte* const block = next + (Padded(size, alignment) - size);
        next = block + size;
        ++cut;
        // The lines a few blocks on are asked for ahead, for writing: a
        // large read makes its objects one after another in fresh memory,
        // and each line's first write otherwise waits for the line to come.
        if (kWriteAhead < static_cast<std::size_t>(end - next)) {
            __builtin_prefetch(next + kWriteAhead, 1, 3);
        }
        return block;
    }

    // Settles the open chunk's count with the blocks cut from it.
    void CloseChunk() noexcept {
        if (open == nullptr) {
            return;
        }
        const std::int64_t unused = cut - reserved;
        ChunkHeader* const header = open;
        open = nullptr;
        next = end = nullptr;
        if (header->holds.fetch_add(unused, std::memory_order_acq_rel) + unused == 0) {
            ReturnChunk(header);
        }
    }

private:
    // The bytes a block of `size` takes from the open chunk's next byte on.
    std::size_t Padded(std::size_t size, std::size_t alignment) const noexcept {
        const auto at = reinterpret_cast<std::uintptr_t>(next);
        return size + (((at + alignment - 1) & ~(std::uintptr_t{alignment} - 1)) - at);
    }

    bool OpenChunk() noexcept {
        CloseChunk();
        ChunkHeader* const header = AcquireChunk();
        if (header == nullptr) {
            return false;
        }
        reserved = static_cast<std::int64_t>((kChunkBytes - kHeaderBytes) / kBlockGrain);
        cut = 0;
        header->holds.store(reserved, std::memory_order_relaxed);
        open = header;
        next = reinterpret_cast<std::byte*>(header) + kHeaderBytes;
        end = reinterpret_cast<std::byte*>(header) + kChunkBytes;
        return true;
    }

    ChunkHeader* open = nullptr;
    std::byte* next = nullptr;
    std::byte* end = nullptr;
    std::int64_t reserved = 0;
    std::int64_t cut = 0;
};

namespace {

// The arena the class allocator of this thread serves from; none by default.
// Looked at by every allocation of the class allocator: initial-exec makes
// it a load and not a call; its few bytes fit the static room glibc keeps
// for libraries opened later (a host may open the library itself).
[[gnu::tls_model("initial-exec")]] thread_local palvex::detail::ObjectArena* servingArena = nullptr;
// The arena AllocAligned of this thread serves from; none by default.
[[gnu::tls_model("initial-exec")]] thread_local palvex::detail::ObjectArena* arrayArena = nullptr;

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
    if (palvex::detail::ObjectArena* const arena = servingArena; arena != nullptr) {
        if (void* const block = arena->Take(bytes); block != nullptr) {
            return block;
        }
    }
    return std::malloc(bytes == 0 ? 1 : bytes);
}

}  // namespace

bool palvex::detail::ObjectArenasServed() noexcept {
    return RKG_ARENAS_SERVED != 0 && ReserveRange();
}

palvex::detail::ObjectArena* palvex::detail::NewObjectArena() noexcept {
    if (!ObjectArenasServed()) {
        return nullptr;
    }
    return new (std::nothrow) ObjectArena();
}

void palvex::detail::ReleaseObjectArena(ObjectArena* arena) noexcept {
    if (arena == nullptr) {
        return;
    }
    if (servingArena == arena) {
        servingArena = nullptr;
    }
    if (arrayArena == arena) {
        arrayArena = nullptr;
    }
    arena->CloseChunk();
    delete arena;
}

bool palvex::detail::IsObjectArenaBlock(const void* block) noexcept {
    return block != nullptr && InRange(block);
}

std::uint64_t palvex::detail::ObjectArenaChunksInUse() noexcept {
    return chunksInUse.load(std::memory_order_acquire);
}

palvex::detail::ObjectArena* palvex::detail::ServingObjectArena() noexcept { return servingArena; }

palvex::detail::ObjectArenaScope::ObjectArenaScope(ObjectArena* arena) noexcept : previous(servingArena) {
    servingArena = arena;
}

palvex::detail::ObjectArenaScope::~ObjectArenaScope() {
    servingArena = previous;
}

palvex::detail::ArrayArenaScope::ArrayArenaScope(ObjectArena* arena) noexcept : previous(arrayArena) {
    arrayArena = arena;
}

palvex::detail::ArrayArenaScope::~ArrayArenaScope() {
    arrayArena = previous;
}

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
    if (palvex::detail::ObjectArena* const arena = arrayArena; arena != nullptr && alignment <= kChunkBytes / 8) {
        if (void* const block = arena->Take(bytes, alignment); block != nullptr) {
            return block;
        }
    }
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
    FreeBlock(block);
}

void* RkgMemoryObject::operator new(std::size_t bytes) noexcept {
    return AllocateBlock(bytes);
}

void RkgMemoryObject::operator delete(void* block) noexcept {
    FreeBlock(block);
}

void* RkgMemoryObject::operator new[](std::size_t bytes) noexcept {
    return AllocateBlock(bytes);
}

void RkgMemoryObject::operator delete[](void* block) noexcept {
    FreeBlock(block);
}
