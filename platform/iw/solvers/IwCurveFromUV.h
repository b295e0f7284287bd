#pragma once
// The steps of IwSurface::CreateCurveFromUVCurve, exposed for the toolkit's
// own tests: the iso-line shortcut and the combination of the pieces.

#include <cstdint>

#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "rkgeom/core/RkgDefs.h"

// The surface's own iso-curve for a straight UV segment along u or v =
// constant, trimmed to the segment, reversed when the segment runs towards
// smaller values, over the interval; error 0. False, leaving nothing
// behind, when the segment is not axis-parallel or the iso-curve cannot be
// had or is refused.
PALVEX_API bool CreateCurveFromIsoLine(IwContext* context, const IwSurface& surface, const IwExtent2d& domain,
                                       const IwCurve& uvCurve, const IwExtent1d& interval, double tolerance,
                                       double* error, IwCurve*& curve);

// The result from the pieces approximated over consecutive parts of the
// interval, which it takes (they are destroyed on every exit): no piece and
// allSkipped, the one-point curve at the middle of the interval; one piece,
// itself when it is a B-spline, else 1001 and no curve; several, one
// B-spline through them within the tolerance.
PALVEX_API std::uint32_t IwCombineUVCurvePieces(IwContext* context, const IwSurface& surface,
                                                const IwCurve& uvCurve, const IwExtent1d& interval,
                                                double tolerance, bool allSkipped, IwTA<IwCurve*>& pieces,
                                                IwCurve*& curve);
