#include "legacy/csg/RkDeepCopyPolyBrep.h"

namespace {

std::uint8_t deepCopyPolyBrep = 0;

}  // namespace

std::uint8_t SetDeepCopyPolyBrep(std::uint8_t value) noexcept {
    deepCopyPolyBrep = value;
    return deepCopyPolyBrep;
}

std::uint8_t GetDeepCopyPolyBrep() noexcept { return deepCopyPolyBrep; }
