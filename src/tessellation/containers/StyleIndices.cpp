/*
 * Reads a face's style from the front of its list, testing for emptiness first.
 */
#include "tessellation/containers/StyleIndices.h"

std::uint16_t GetFirstStyleIndex(const RkgArray<std::uint16_t>& styles) noexcept {
    return styles.size != 0 ? styles.data[0] : std::uint16_t{0xFFFF};
}
