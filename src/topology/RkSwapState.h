#pragma once
// The swap state that every topological context carries, and the flag
// operations through which the topology accessors read and mark it.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

class RkTopoContext;

// Swapping is off: the content of a context is always in memory, no file is
// written and no guard pins a context, so the name stays empty and the guard
// list null.
class PALVEX_API RkSwapState {
public:
    static constexpr std::uint8_t kInMemory = 0x01;
    static constexpr std::uint8_t kModified = 0x02;

    RkSwapState() noexcept = default;
    RkSwapState(const RkSwapState&) = delete;
    RkSwapState& operator=(const RkSwapState&) = delete;
    ~RkSwapState();

    const RkString& FileName() const noexcept { return fileName; }
    std::uint8_t Flags() const noexcept { return flags; }
    void SetFlags(std::uint8_t value) noexcept { flags = value; }
    // The last node of the guard list; null while no guard pins the context.
    const void* LastGuard() const noexcept { return lastGuard; }

private:
    RkString fileName;
    std::uint8_t flags = kInMemory;
    void* lastGuard = nullptr;
};

// Bit 0 of the context's swap flags.
PALVEX_API bool IsEntityInMemory(const RkTopoContext& context) noexcept;
// Sets or clears bit 0; nothing else.
PALVEX_API void SetEntityInMemoryFlag(RkTopoContext& context, bool inMemory) noexcept;
// Bit 1: changed since last written.
PALVEX_API bool IsEntityModified(const RkTopoContext& context) noexcept;
PALVEX_API void SetEntityModified(RkTopoContext& context, bool modified) noexcept;
// The whole flag byte.
PALVEX_API std::uint8_t GetEntitySwapFlags(const RkTopoContext& context) noexcept;

// The content is always present: the context is marked in memory and 0 is
// answered.
PALVEX_API std::int32_t SwapInEntity(RkTopoContext& context) noexcept;
// Swapping is off: nothing is written or released. 0.
PALVEX_API std::int32_t SwapOutEntity(RkTopoContext& context) noexcept;
// Brings bit 0 to bit 0 of the wanted flags by swapping in or out; the result
// is dropped.
PALVEX_API void SetEntityInMemory(RkTopoContext& context, std::uint8_t wanted) noexcept;
