#pragma once
// Pieces the native records of the stored tessellations share: the choice of
// the vertex-colour block and the failure ending of their readers.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;

// Whether the same-as-previous block codes the whole colours after byte 0
// in fewer bits than the array's bytes as Characters (byte 0 counted).
// False for an array without a whole colour.
PALVEX_API bool CanOptimiseVertexColors(const RkgArray<std::uint8_t>& colours, bool rgba);

namespace palvex::detail {

// Status 1 unless the input holds one already; 0 for the reader to answer.
std::uint32_t StoredReadFailed(RkDeserialization& stream);

// The write's file-local index of a session style; -1 for none (0xFFFF) and
// for a style the write does not know.
std::int32_t FileLocalStyle(const RkSerialization& stream, std::uint16_t style);

}  // namespace palvex::detail
