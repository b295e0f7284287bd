#pragma once
// Keeps a topological context in the in-memory state it had when the guard
// was made.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "topology/swap/RkSwapState.h"

class RkTopoContext;

// Every reading accessor of the topology holds one on its body's context.
// Without a context the guard does nothing. At its end (or Reset) the held
// context's in-memory bit is brought back to the saved one: swapped in when
// it was in memory, swapped out (when the swap rules allow) when it was out.
class PALVEX_API RkInMemoryStateGuard {
public:
    RkInMemoryStateGuard() noexcept = default;
    // Keeps the context (null allowed: saved flags 0) and its swap flags.
    explicit RkInMemoryStateGuard(RkTopoContext* context) noexcept;
    ~RkInMemoryStateGuard();
    RkInMemoryStateGuard(const RkInMemoryStateGuard&) = delete;
    RkInMemoryStateGuard& operator=(const RkInMemoryStateGuard&) = delete;

    // Restores the held context first, then holds the new one.
    void Reset(RkTopoContext* newContext) noexcept;

    RkTopoContext* GetContext() const noexcept { return context; }
    std::uint8_t GetSavedFlags() const noexcept { return savedFlags; }

private:
    void Restore() noexcept;

    RkTopoContext* context = nullptr;
    std::uint8_t savedFlags = 0;
};

namespace palvex::detail {
// The opening of every reading accessor: the context's state is kept, then
// it is swapped in; the state comes back when the scope ends.
class ReadingScope {
public:
    explicit ReadingScope(RkTopoContext* context) noexcept : guard(context) {
        if (context != nullptr) {
            (void)SwapInEntity(*context);
        }
    }

private:
    RkInMemoryStateGuard guard;
};
}  // namespace palvex::detail
