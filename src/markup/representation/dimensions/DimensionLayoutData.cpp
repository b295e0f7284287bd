// The dimension layout record's colour packing.

#include "markup/representation/dimensions/DimensionLayoutData.h"

namespace {

// Turns three fractional colour channels into one packed integer; a NaN channel fails the first
// comparison and becomes 0 before the cast.
std::uint32_t Channel(double value) {
    const double clamped = value >= 0.0 ? (value <= 1.0 ? value : 1.0) : 0.0;
    return static_cast<std::uint32_t>(static_cast<float>(clamped) * 255.0f);
}

}  // namespace

std::uint32_t DimensionLayoutColor::Packed() const noexcept {
    return Channel(red) | (Channel(green) << 8) | (Channel(blue) << 16);
}
