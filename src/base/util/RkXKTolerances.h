#pragma once
// The process-wide tolerances of the compressed streams and the grid they
// quantise on. They sit on the ground floor because the tessellation codec,
// which rebuilds meshes on a lower floor than the stream readers, reads them
// too. One compressed read or write runs at a time in the process.

#include "rkgeom/core/RkgDefs.h"

PALVEX_API void SetXKTolerance(double tolerance) noexcept;
PALVEX_API void SetXKFineTolerance(double tolerance) noexcept;
// The address of the value: the mesh rebuild scales every residual by it.
PALVEX_API const double* GetXKTolerance() noexcept;
PALVEX_API const double* GetXKFineTolerance() noexcept;

// The nearest multiple of step, ties away from zero; n·step for value > 0,
// else −n·step (so 0 gives −0.0); the value unchanged beyond 4294967295 steps.
PALVEX_API double SnapToGrid(double value, double step) noexcept;
