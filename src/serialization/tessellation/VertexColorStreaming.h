#pragma once
// Sizing of the vertex colour block of the PRC tessellations (face records,
// wires); the block itself is written and read by WriteVertexColors and
// ReadVertexColors. A colour array is a flag byte, then c bytes per colour
// (c = 4 for RGBA, else 3).

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "serialization/tessellation/PrcTessellationValues.h"

class RkDeserialization;
class RkSerialization;

namespace palvex::detail {

// The whole colours after the flag byte of an array of `size` bytes; 0 for
// an array of fewer than 1 + c bytes, which holds no colour and so is
// written as "no colours".
constexpr std::uint32_t CountWholeColors(std::uint32_t size, std::uint32_t c) noexcept {
    return size < 1 + c || c == 0 ? 0 : (size - 1) / c;
}

// Sizes `colours` for `count` colours of c bytes behind the flag byte
// `flag`: true, or false with status 1 when no colour is wanted (a block
// always holds its first colour) or the bits left cannot hold the block, and
// status 2 when memory runs out. `colours` changes only on success.
bool SizeVertexColors(RkDeserialization& stream, std::uint8_t flag, std::uint32_t count, std::uint32_t c,
                      RkgArray<std::uint8_t>& colours);

}  // namespace palvex::detail
