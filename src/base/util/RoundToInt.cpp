#include "base/util/RoundToInt.h"

#include <climits>
#include <cmath>
#include <cstdint>

std::int32_t RoundToInt(double x) noexcept {
    // Values from a damaged file can lie beyond the integers: they saturate,
    // and NaN gives 0, rather than converting out of range.
    if (!(x > -2147483648.5)) {
        return x != x ? 0 : INT32_MIN;
    }
    if (x >= 2147483647.5) {
        return INT32_MAX;
    }
    const double low = std::floor(x);
    const double high = std::ceil(x);
    return static_cast<std::int32_t>(high - x > x - low ? low : high);
}
