#pragma once
// The toolkit's context: every toolkit object is made in one; it sizes the
// global evaluation caches and holds the memory pool.

#include <array>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class IwMemPool;

class PALVEX_API IwContext {
public:
    static constexpr std::uint32_t kCacheCount = 4;
    // The smallest size of each cache; a smaller request gets this one.
    static constexpr std::array<std::uint32_t, kCacheCount> kMinimumCacheSizes{100, 20, 20, 20};

    IwContext(std::uint32_t cache0, std::uint32_t cache1, std::uint32_t cache2, std::uint32_t cache3) noexcept;
    IwContext(const IwContext&) = delete;
    IwContext& operator=(const IwContext&) = delete;
    // The memory pool is its owner's to destroy first.
    virtual ~IwContext();

    std::uint32_t GetCacheSize(std::uint32_t cache) const noexcept;
    IwMemPool* GetMemoryPool() const noexcept { return memoryPool; }
    void SetMemoryPool(IwMemPool* pool) noexcept { memoryPool = pool; }

private:
    std::array<std::uint32_t, kCacheCount> cacheSizes;
    IwMemPool* memoryPool = nullptr;
};
