#pragma once
// Box and array operations of the face services, beside RKGEOM's box helpers.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"

// With both boxes valid, a becomes their intersection; else a becomes
// empty. 0 when a is valid afterwards, else -1.
PALVEX_API std::int32_t Box2Intersect(Box2& a, const Box2& b);
// On every axis a's interval holds both ends of b's (closed test); strict
// also needs b strictly inside a on one side of one axis.
PALVEX_API bool Box3ContainsBox3(const Box3& a, const Box3& b, bool strict);
// The index of the first element exactly equal to the value, -1 when none.
PALVEX_API std::int32_t FindDoubleInArray(const RkgArray<double>& values, double value);
