#pragma once
// The load state a product definition or occurrence carries: the product
// flags of the PRC format, the load status and the reading mode of the read
// that loaded it.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkReadParameters;

class PALVEX_API RkProductStatus {
public:
    static constexpr std::uint32_t kDefaultFlag = 0x01;
    static constexpr std::uint32_t kInternalFlag = 0x02;
    static constexpr std::uint32_t kContainerFlag = 0x04;
    static constexpr std::uint32_t kConfigurationFlag = 0x08;
    static constexpr std::uint32_t kViewFlag = 0x10;
    static constexpr std::uint32_t kNotLoadableFlag = 0x20;

    static constexpr std::int32_t kUnknown = -2;
    static constexpr std::int32_t kNotLoaded = -1;
    static constexpr std::int32_t kLoaded = 4;
    static constexpr std::int32_t kError = 5;

    RkProductStatus() noexcept = default;

    // The PRC product load status: 0 unknown, 1 error, 2 not loaded, 3 not
    // loadable, 4 loaded.
    std::uint8_t GetPRCLoadStatus() const noexcept;
    void SetFromPRC(std::uint8_t prcFlags, std::uint32_t prcLoadStatus) noexcept;
    // Unknown and error bring the reading mode back to 3.
    void SetStatus(std::int32_t newStatus) noexcept;
    void SetLoaded() noexcept { status = kLoaded; }
    void UpdateAfterLoad(const RkReadParameters& parameters) noexcept;
    bool NeedsLoading(const RkReadParameters& parameters) const noexcept;

    std::uint32_t flags = 0;
    std::int32_t status = kUnknown;
    std::uint32_t readingMode = 3;
};

namespace palvex::detail {

// The product load level of a read and its reading mode, as the status
// compares and stores them.
std::int32_t ProductLoadLevel(const RkReadParameters& parameters) noexcept;
std::uint32_t ProductReadingMode(const RkReadParameters& parameters) noexcept;

}  // namespace palvex::detail
