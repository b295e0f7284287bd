#pragma once
// Double comparison and the default frame, beside RKGEOM's vector functions.

#include <cstdint>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgDefs.h"

// Equal when |a - b| < 1e-12 * (1 + max(|a|, |b|)): the tolerance grows with
// the magnitude, so large coordinates compare as equal as small ones. Strict.
PALVEX_API bool AreDoublesEqual(const double& a, const double& b);

// The angle between two 2D vectors, in 0 to pi, into `angle`; 0xFFFFFFFF with
// `angle` untouched when either is shorter than 1e-12, else 0.
PALVEX_API std::uint32_t AngleBetween2dVectors(const double a[2], const double b[2], double& angle);

// Origin (0, 0, 0) and the three unit axes. Answers the placement.
PALVEX_API RkgAxis2Placement& Frame3InitDefault(RkgAxis2Placement& placement);
