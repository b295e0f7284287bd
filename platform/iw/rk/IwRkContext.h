#pragma once
// The library's toolkit context and its memory pool.

#include <cstddef>
#include <cstdint>

#include "iw/core/IwContext.h"
#include "iw/core/IwMemPool.h"
#include "rkgeom/core/RkgDefs.h"

// Keeps the toolkit pool's behaviour; the library's allocations route
// through it.
class PALVEX_API IwRkMemPool : public IwMemPool {
public:
    explicit IwRkMemPool(IwContext* madeIn) noexcept : IwMemPool(madeIn) {}
    ~IwRkMemPool() override;
};

// Adds no field to the toolkit context: it only makes its own pool at
// construction and destroys it first at destruction.
class PALVEX_API IwRkContext : public IwContext {
public:
    IwRkContext(std::uint32_t cache0, std::uint32_t cache1, std::uint32_t cache2, std::uint32_t cache3) noexcept;
    ~IwRkContext() override;

    // The context block comes zero-filled; null on failure.
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* block) noexcept;
};
