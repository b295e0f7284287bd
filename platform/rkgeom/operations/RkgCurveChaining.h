#pragma once
// Curves joined or merged by where they meet: one curve for two that lie on
// each other, composites for runs of curves that meet end to end.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

// A clone of the first curve when the two lie within the tolerance of each
// other, their ends paired by the sense (same sense: start with start);
// 9005 and a null out otherwise.
PALVEX_API std::int32_t MergeCurves(const RkgCurve& first, const RkgCurve& second, double tolerance,
                                    std::uint8_t sameSense, RkgCountedPtr<RkgCurve>& out);

// Runs of curves whose ends meet within the tolerance (null: 1e-6), each
// started by the first unused curve and grown at both ends, members reversed
// where needed. A run of several becomes a composite (closed when its ends
// meet) in chain order; a lone curve comes out as its clone.
PALVEX_API std::int32_t ChainCurves(const RkgArray<RkgCountedPtr<RkgCurve>>& curves, const double* tolerance,
                                    RkgArray<RkgCountedPtr<RkgCurve>>& out);
