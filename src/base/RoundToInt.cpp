#include "base/RoundToInt.h"

#include <cmath>

std::int32_t RoundToInt(double x) noexcept {
    const double low = std::floor(x);
    const double high = std::ceil(x);
    return static_cast<std::int32_t>(high - x > x - low ? low : high);
}
