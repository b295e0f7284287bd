/*
 * Computes the next capacity of a full array, in fixed steps while it is small and proportionally
 * afterwards.
 */
#include "rkgeom/core/RkgArray.h"

namespace {

constexpr std::uint32_t kFirstCapacity = 5;
constexpr std::uint32_t kLinearStep = 5;
constexpr std::uint32_t kGeometricFrom = 50;
constexpr std::uint64_t kLargestCapacity = 0xFFFFFFFF;

}  // namespace

std::uint32_t NextArrayCapacity(std::uint32_t size, std::uint32_t capacity) {
    if (size < kFirstCapacity) {
        return kFirstCapacity;
    }
    if (size < kGeometricFrom) {
        return size + kLinearStep;
    }
    // Summed in 64 bits so the clamp sees the true value before narrowing; capacity 50 gives 55.
    const std::uint64_t grown = std::uint64_t{capacity} + capacity / 10;
    return static_cast<std::uint32_t>(grown < kLargestCapacity ? grown : kLargestCapacity);
}
