/*
 * Scales vectors to unit length, refusing those too short to give a direction.
 */
#include "iw/core/IwValues.h"

namespace {
constexpr double kSmallestLength = 1e-24;
constexpr double kUnitTolerance = 1e-12;
}  // namespace

std::uint32_t IwVector2d::Unitize() noexcept {
    const double length = Length();
    // Written so that NaN fails too.
    if (!(length >= kSmallestLength)) return 1007;
    if (std::fabs(length - 1.0) > kUnitTolerance) {
        x /= length;
        y /= length;
    }
    return 1000;
}

std::uint32_t IwVector3d::Unitize() noexcept {
    const double length = Length();
    if (!(length >= kSmallestLength)) return 1007;
    // Skipping the division keeps a nearly unit vector bit for bit, so repeated calls do not
    // drift. Otherwise (0,3,4) becomes (0,0.6,0.8).
    if (std::fabs(length - 1.0) > kUnitTolerance) {
        x /= length;
        y /= length;
        z /= length;
    }
    return 1000;
}
