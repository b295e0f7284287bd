/*
 * Copies a conversion record's type tables into lists of its own and compares two such sets byte
 * by byte, so a match depends on content and not on table addresses.
 */
#include "brepservices/models/RkCurveSurfaceTypesHolder.h"

namespace {

// The size test must come first, since the loop reads b up to a's size.
bool SameBytes(const RkgArray<std::uint8_t>& a, const RkgArray<std::uint8_t>& b) noexcept {
    if (a.size != b.size) return false;
    for (std::uint32_t i = 0; i < a.size; ++i) {
        if (a.data[i] != b.data[i]) return false;
    }
    return true;
}

}  // namespace

RkCurveSurfaceTypesHolder::RkCurveSurfaceTypesHolder(const RkConversionParameters& parameters) {
    if (parameters.typeTable2 != nullptr) typeTable2Copy = *parameters.typeTable2;
    if (parameters.typeTable1 != nullptr) typeTable1Copy = *parameters.typeTable1;
    if (parameters.typeTable3 != nullptr) typeTable3Copy = *parameters.typeTable3;
}

RkCurveSurfaceTypesHolder::~RkCurveSurfaceTypesHolder() {
    typeTable3Copy.Clear();
    typeTable1Copy.Clear();
    typeTable2Copy.Clear();
}

bool RkCurveSurfaceTypesHolder::HoldsSameTypes(const RkCurveSurfaceTypesHolder& other) const noexcept {
    // A null table and an empty one both leave a list of size 0, so they compare equal here.
    return SameBytes(typeTable2Copy, other.typeTable2Copy) && SameBytes(typeTable1Copy, other.typeTable1Copy) &&
           SameBytes(typeTable3Copy, other.typeTable3Copy);
}
