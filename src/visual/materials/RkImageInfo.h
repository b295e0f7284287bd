#pragma once
// A record describing one image of a picture.

#include <array>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// Starts with no format and no data; the picture code fills it.
class PALVEX_API RkImageInfo {
public:
    static constexpr std::uint32_t kNoFormat = 0xFFFFFFFFu;

    RkImageInfo() noexcept = default;
    RkImageInfo(const RkImageInfo&) noexcept = default;
    RkImageInfo& operator=(const RkImageInfo&) noexcept = default;
    virtual ~RkImageInfo();

    std::uint32_t format = kNoFormat;
    std::array<std::uint8_t, 8> bytes{};
};
