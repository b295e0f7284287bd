#pragma once
// The creating readers of the dimension parts and formats: each makes its
// object, stores it in `out` before it reads itself (no type id first, but
// for tolerance formats from 5357), and answers 1, or 0 with the input's
// status set (2 when the object cannot be made) and what was read left in
// `out`.

#include <cstdint>

#include "markup/dimension/RkDimensionFormats.h"
#include "markup/dimension/RkDimensionParts.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;

PALVEX_API std::uint32_t ReadDimValueFormat(RkDeserialization& stream, RkgCountedPtr<RkDimValueFormat>& out);
// From 5357 a type id: 1000638 a simple format, 1000639 a combined one, any
// other id status 1 and nothing made; below 5357 a simple format. Combined
// formats nested deeper than kMaxToleranceFormatNesting fail with status 1.
PALVEX_API std::uint32_t ReadToleranceFormat(RkDeserialization& stream, RkgCountedPtr<RkToleranceFormat>& out);
PALVEX_API std::uint32_t ReadDimLineSymbol(RkDeserialization& stream, RkgCountedPtr<RkDimLineSymbol>& out);
PALVEX_API std::uint32_t ReadDimExtentionLine(RkDeserialization& stream, RkgCountedPtr<RkDimExtentionLine>& out);
PALVEX_API std::uint32_t ReadDimLine(RkDeserialization& stream, RkgCountedPtr<RkDimLine>& out);
// A value is owned, not shared: `out` adopts it.
PALVEX_API std::uint32_t ReadDimValue(RkDeserialization& stream, RkgOwnedPtr<RkDimValue>& out);

namespace palvex::detail {
// How deep combined formats may hold combined formats in a stream: the
// reader recurses per level, and a real format nests once.
constexpr std::uint32_t kMaxToleranceFormatNesting = 16;
}  // namespace palvex::detail
