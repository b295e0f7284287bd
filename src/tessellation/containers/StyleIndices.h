#pragma once
// Style index lists of face records: one style for the whole face, or one
// per entity, 65535 standing for none.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// The face's style: entry 0, or 65535 for an empty list.
PALVEX_API std::uint16_t GetFirstStyleIndex(const RkgArray<std::uint16_t>& styles) noexcept;
