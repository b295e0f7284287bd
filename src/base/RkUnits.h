#pragma once
// Length units of the source files: code, millimetres per unit, name.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

// Millimetres per unit of the code (0 points, 1 inch, 2 mm, 3 cm, 4 picas,
// 5 ft, 6 yd, 7 m, 8 km, 9 mi); 1.0 for any other code.
PALVEX_API double UnitToMillimetres(std::uint32_t unit);
// The name of the first unit whose factor is within 0.01 of `factor`; the
// null text when none is.
PALVEX_API RkString UnitNameOfFactor(double factor);
