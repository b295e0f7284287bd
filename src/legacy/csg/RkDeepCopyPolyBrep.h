#pragma once
// Whether copies of the faceted legacy items and solids give the copy its own
// poly B-rep or share the source's.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// One process-wide byte, 0 (share) at load; nonzero makes every copy of a
// faceted item that holds a poly B-rep hold a duplicate of it. Without lock,
// like the library's other process-wide settings. The setter answers the
// value stored.
PALVEX_API std::uint8_t SetDeepCopyPolyBrep(std::uint8_t value) noexcept;
PALVEX_API std::uint8_t GetDeepCopyPolyBrep() noexcept;
