#pragma once
// The wireframe of poly B-rep data as curve items of a geometric set.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkGeometricSet;
class RkgCurve;

// One untrimmed curve item per curve, in order, added to the set as a
// member it holds (its cached box cleared). 0; an empty array adds nothing.
PALVEX_API std::int32_t AddCurvesToGeometricSet(RkGeometricSet& set,
                                                const RkgArray<RkgCountedPtr<RkgCurve>>& curves);
