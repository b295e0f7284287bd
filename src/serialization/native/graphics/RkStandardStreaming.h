#pragma once
// The factory that creates a standard while a standards table is read.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkNorme;
class RkStandard;

// The type id that stands for an entry without standard.
constexpr std::uint32_t kNoStandardTypeId = 10000;

// A type id, then the standard of that type. 10000 is an entry without
// standard: 1 with `out` null. The standard records are not read yet, so any
// other id fails with status 1 and a trace. 1 or 0.
PALVEX_API std::uint32_t ReadStandard(RkDeserialization& stream, RkgCountedPtr<RkStandard>& out);

// A type id, then the norm of that type: 10000 gives no norm (1, `out`
// null), 1001530 a norm read with its Deserialize; any other id fails with
// status 1 and a trace. 1 or 0.
PALVEX_API std::uint32_t CreateStandardFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkNorme>& out);
