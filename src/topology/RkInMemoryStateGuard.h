#pragma once
// Keeps a topological context in the in-memory state it had when the guard
// was made.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkTopoContext;

// Without a context the guard does nothing. Guarding a context (and putting
// it back on destruction) joins with the context swapping.
class PALVEX_API RkInMemoryStateGuard {
public:
    RkInMemoryStateGuard() noexcept = default;
    ~RkInMemoryStateGuard() = default;
    RkInMemoryStateGuard(const RkInMemoryStateGuard&) = delete;
    RkInMemoryStateGuard& operator=(const RkInMemoryStateGuard&) = delete;

    RkTopoContext* GetContext() const noexcept { return context; }
    std::uint8_t GetSavedFlags() const noexcept { return savedFlags; }

private:
    RkTopoContext* context = nullptr;
    std::uint8_t savedFlags = 0;
};
