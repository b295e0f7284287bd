#include "iw/core/IwContext.h"

#include <algorithm>

IwContext::IwContext(std::uint32_t cache0, std::uint32_t cache1, std::uint32_t cache2, std::uint32_t cache3) noexcept
    : cacheSizes{std::max(cache0, kMinimumCacheSizes[0]), std::max(cache1, kMinimumCacheSizes[1]),
                 std::max(cache2, kMinimumCacheSizes[2]), std::max(cache3, kMinimumCacheSizes[3])} {}

IwContext::~IwContext() = default;

std::uint32_t IwContext::GetCacheSize(std::uint32_t cache) const noexcept {
    return cache < kCacheCount ? cacheSizes[cache] : 0;
}
