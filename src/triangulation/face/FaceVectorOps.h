#pragma once
// Small operations on parameter points shared by the face drivers.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// Reverses elements from .. to - 1 in place when from < size and to <= size;
// otherwise nothing.
PALVEX_API void ReversePoint2Range(RkgArray<Point2>& points, std::uint32_t from, std::uint32_t to);

PALVEX_API double Dot2(const Point2& a, const Point2& b);
