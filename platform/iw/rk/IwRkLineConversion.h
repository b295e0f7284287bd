#pragma once
// Kit lines back to RKGEOM. The curve conversion proper refuses lines (the
// way back to library topology relies on that refusal); the services whose
// toolkit results are lines, plane sections among them, convert them here.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class IwCurve;
class RkgCurve;

// The RKGEOM degree-1 B-spline between the line's ends over the same kit
// interval; 200 for null, 20 for another kind, the evaluation's or the
// maker's status otherwise.
PALVEX_API std::int32_t ConvertKitLineToRkg(const IwCurve* line, RkgCountedPtr<RkgCurve>& out);
