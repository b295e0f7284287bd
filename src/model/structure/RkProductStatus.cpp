/*
 * Keeps one load status number and translates it to and from the PRC load codes. UpdateAfterLoad
 * records the level and reading mode a read reached, and NeedsLoading later compares them with
 * what a new read asks for. Error ranks above loaded, so a failed product is not read again.
 */
#include "model/structure/RkProductStatus.h"

#include "model/options/RkReadParameters.h"

namespace palvex::detail {

std::int32_t ProductLoadLevel(const RkReadParameters& parameters) noexcept {
    return parameters.StandardOptions.ResultMode;
}

std::uint32_t ProductReadingMode(const RkReadParameters& parameters) noexcept {
    return parameters.Tessellation.ReadMode;
}

}  // namespace palvex::detail

using palvex::detail::ProductLoadLevel;
using palvex::detail::ProductReadingMode;

std::uint8_t RkProductStatus::GetPRCLoadStatus() const noexcept {
    if ((flags & kNotLoadableFlag) != 0) {
        return 3;
    }
    if (status == kNotLoaded) {
        return 2;
    }
    if (status >= 0 && status <= kLoaded) {
        return 4;
    }
    return status == kError ? 1 : 0;
}

// Code 3 sets only the flag and leaves the status unknown; GetPRCLoadStatus still answers 3
// because it tests the flag first.
void RkProductStatus::SetFromPRC(std::uint8_t prcFlags, std::uint32_t prcLoadStatus) noexcept {
    flags = prcFlags;
    status = kUnknown;
    switch (prcLoadStatus) {
        case 1:
            status = kError;
            break;
        case 2:
            status = kNotLoaded;
            break;
        case 3:
            flags |= kNotLoadableFlag;
            break;
        case 4:
            status = kLoaded;
            break;
        default:
            break;
    }
}

void RkProductStatus::SetStatus(std::int32_t newStatus) noexcept {
    status = newStatus;
    if (newStatus == kUnknown || newStatus == kError) {
        readingMode = 3;
    }
}

void RkProductStatus::UpdateAfterLoad(const RkReadParameters& parameters) noexcept {
    const std::int32_t level = ProductLoadLevel(parameters);
    // Stored one above the level read, so the same level alone asks for no second load: level 0
    // gives 1, and level 1 asks again.
    if (status <= level) {
        status = level + 1;
    }
    if ((flags & kContainerFlag) != 0 && status != kError) {
        status = kLoaded;
    }
    readingMode = ProductReadingMode(parameters);
}

bool RkProductStatus::NeedsLoading(const RkReadParameters& parameters) const noexcept {
    if (status >= kLoaded) {
        return false;
    }
    if (ProductLoadLevel(parameters) >= status) {
        return true;
    }
    // A lower mode asks for more: stored 3 against 1 reloads, stored 1 against 0 does not.
    if (ProductReadingMode(parameters) >= readingMode) {
        return false;
    }
    return readingMode >= 2;
}
