/*
 * Ties a memory pool's lifetime to its context: the pool is created with the context and gone
 * before the base class is torn down.
 */
#include "iw/rk/IwRkContext.h"

#include <cstdlib>

IwRkMemPool::~IwRkMemPool() = default;

IwRkContext::IwRkContext(std::uint32_t cache0, std::uint32_t cache1, std::uint32_t cache2,
                         std::uint32_t cache3) noexcept
    : IwContext(cache0, cache1, cache2, cache3) {
    // A failed allocation leaves the context without a pool.
    SetMemoryPool(new (this) IwRkMemPool(this));
}

IwRkContext::~IwRkContext() {
    IwMemPool* const pool = GetMemoryPool();
    // Detached before it is destroyed, so the base destructor cannot reach a dead pool.
    SetMemoryPool(nullptr);
    if (pool != nullptr) pool->Destroy(1);
}

void* IwRkContext::operator new(std::size_t bytes) noexcept { return std::calloc(1, bytes); }

void IwRkContext::operator delete(void* block) noexcept { std::free(block); }
