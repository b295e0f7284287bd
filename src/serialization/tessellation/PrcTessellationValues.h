#pragma once
// Value lists of the PRC tessellation entities: f32 arrays that travel as
// Doubles, and the vertex colour block with its same-as-previous coding.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkgDeserialization;
class RkgSerialization;

namespace palvex::detail {

// Ends a failed tessellation read: an entity that runs out before its end
// is damage (status 1, not the end-of-input status), any other status set
// stays; traces the caller's place. Answers 0.
PALVEX_API std::uint32_t FailTessellationRead(RkDeserialization& stream, const char* file = __builtin_FILE(),
                                              std::uint32_t line = __builtin_LINE());
// The nearest f32 of a double read from a file; beyond the f32 range the
// infinity of its sign (a plain cast would be undefined there).
PALVEX_API float NarrowToFloat(double value) noexcept;
// A checked count, then that many Doubles narrowed to floats, replacing
// `out`. Memory grows with the values read. False with a status set; `out`
// is then unchanged.
PALVEX_API bool ReadFloatsFromDoubles(RkgDeserialization& stream, RkgArray<float>& out);
// The count, then each float widened exactly.
PALVEX_API void WriteFloatsAsDoubles(RkgSerialization& stream, const RkgArray<float>& values);
// A checked count, then that many UnsignedIntegers, replacing `out`. False
// with a status set; `out` is then unchanged.
PALVEX_API bool ReadUnsignedList(RkgDeserialization& stream, RkgArray<std::uint32_t>& out);

}  // namespace palvex::detail

// The vertex colour block over the (size - 1) / c colours after byte 0 of
// `colors` (c = `components`, 3 or 4; trailing bytes short of a colour are
// not written): the first colour as c Characters, then per further colour a
// Boolean "same as the previous one" and, when false, its c Characters. 1,
// or 0 with nothing written when the array holds no whole colour (callers
// write has-colours false for it).
PALVEX_API std::uint32_t WriteVertexColors(RkgSerialization& stream, std::uint32_t components,
                                           const RkgArray<std::uint8_t>& colors);
// Reads the block into an array the caller sized (1 + n x c bytes) with
// byte 0 set. 1; 0 with status 1 when the array holds no whole colour
// (nothing is written into it) or a primitive fails.
PALVEX_API std::uint32_t ReadVertexColors(RkgDeserialization& stream, std::uint32_t components,
                                          RkgArray<std::uint8_t>& colors);
