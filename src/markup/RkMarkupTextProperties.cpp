#include "markup/RkMarkupTextProperties.h"

#include <cmath>

namespace {

// The height unit of the height code.
constexpr double kHeightUnit = 0.27;

// The low byte of the truncated quotient. Stored files carry the wrapped
// code, so the wrap stays; a quotient that no 64-bit integer holds gives 0.
std::uint8_t HeightCodeOf(double height) {
    const double quotient = std::trunc(height / kHeightUnit);
    if (!std::isfinite(quotient) || quotient >= 9223372036854775808.0 || quotient < -9223372036854775808.0) {
        return 0;
    }
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(quotient)) & 0xFFu);
}

}  // namespace

RkMarkupTextProperties::~RkMarkupTextProperties() = default;

std::uint32_t RkMarkupTextProperties::SetCharacterMetrics(double height, double second, double width,
                                                          std::uint32_t value) {
    CharacterHeight = height;
    SecondMetric = second;
    CharacterWidth = width;
    MetricValue = value;
    HeightCode = HeightCodeOf(height);
    return value;
}

bool RkMarkupTextProperties::GetCharacterMetrics(double& height, double& second, double& width,
                                                 std::uint32_t& value) const {
    if (!HasCharacterMetrics()) {
        return false;
    }
    height = CharacterHeight;
    second = SecondMetric;
    width = CharacterWidth;
    value = MetricValue;
    return true;
}
