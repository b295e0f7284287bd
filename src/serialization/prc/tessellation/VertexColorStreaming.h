#pragma once
// The vertex colour block of the PRC tessellations (face records, wires):
// the first colour, then per further colour a same-as-previous Boolean and,
// when false, the colour. A colour array is a flag byte, then c bytes per
// colour (c = 4 for RGBA, else 3).

#include <cstdint>

#include "rkgeom/core/RkgArray.h"

class RkDeserialization;
class RkSerialization;

namespace palvex::detail {

// How a tessellation read fails: input that ran out (status 4) or no status
// yet becomes status 1, a status already set stays. 0.
std::uint32_t FailTessRead(RkDeserialization& stream, const char* file = __builtin_FILE(),
                           std::uint32_t line = __builtin_LINE());

// The whole colours after the flag byte of an array of `size` bytes; 0 for
// an array of fewer than 1 + c bytes, which holds no colour and so is
// written as "no colours".
constexpr std::uint32_t CountWholeColors(std::uint32_t size, std::uint32_t c) noexcept {
    return size < 1 + c || c == 0 ? 0 : (size - 1) / c;
}

// Writes the block of the whole colours of `colours` (trailing bytes that
// fill no colour are not written); nothing for an array without one. 1.
std::uint32_t WriteVertexColors(RkSerialization& stream, std::uint32_t c, const RkgArray<std::uint8_t>& colours);

// Sizes `colours` for `count` colours of c bytes behind the flag byte
// `flag`: true, or false with status 1 when no colour is wanted (a block
// always holds its first colour) or the bits left cannot hold the block, and
// status 2 when memory runs out. `colours` changes only on success.
bool SizeVertexColors(RkDeserialization& stream, std::uint8_t flag, std::uint32_t count, std::uint32_t c,
                      RkgArray<std::uint8_t>& colours);

// Reads the block into `colours`, sized by the caller with byte 0 set: c
// Characters into bytes 1..c, then for each further colour a Boolean (true
// copies the previous colour) and, when false, c Characters. 1, or 0 with
// status 1 when a read fails or the array holds no whole colour (its bytes
// are then left alone).
std::uint32_t ReadVertexColors(RkDeserialization& stream, std::uint32_t c, RkgArray<std::uint8_t>& colours);

}  // namespace palvex::detail
