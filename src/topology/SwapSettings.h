#pragma once
// The process's one set of swap settings, a member of the session.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

// Swapping starts off (threshold 0xFFFFFFFF). The folder, made on first use,
// is the settings' own; the prefix is the host's pointer, kept unchanged.
class PALVEX_API SwapSettings {
public:
    static constexpr std::uint32_t kSwappingOff = 0xFFFFFFFFu;
    static constexpr std::uint32_t kDefaultMinimumBrepSize = 50;

    SwapSettings() noexcept = default;
    // Removes the cache folder when one was made.
    ~SwapSettings();
    SwapSettings(const SwapSettings&) = delete;
    SwapSettings& operator=(const SwapSettings&) = delete;

    std::uint32_t GetMemoryThreshold() const noexcept { return memoryThreshold; }
    std::uint32_t GetMinimumBrepSize() const noexcept { return minimumBrepSize; }
    // False until the folder is made.
    bool HasFolder() const noexcept { return !folder.IsEmpty(); }
    const RkWChar* GetPrefix() const noexcept { return prefix; }
    void SetPrefix(const RkWChar* text) noexcept { prefix = text; }

private:
    std::uint32_t memoryThreshold = kSwappingOff;
    std::uint32_t minimumBrepSize = kDefaultMinimumBrepSize;
    RkString folder;
    const RkWChar* prefix = nullptr;
};
