#pragma once
// The iterative numerics under the surface queries. They run on
// OpenCASCADE in platform/iw/occt; the filters, kinds, orders and records
// stay in the solvers room. Every entry answers a toolkit status and throws
// nothing.

#include <cstdint>
#include <vector>

#include "iw/core/IwValues.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"

// From the start, a point of the surface over the box related to the model
// point: with foot set a point where S - P is perpendicular to both
// partials, or the point where the iteration stopped against the box; else
// a minimum of the distance, or where that stopped against the box. done is
// false when the iteration did not converge.
std::uint32_t IwRefineSurfacePoint(const IwSurface& surface, const IwExtent2d& box, const IwVector3d& point,
                                   const IwVector2d& start, bool foot, bool& done, IwVector2d& uv);

// One meeting of a curve and a surface: a point (t, u, v), or an overlap
// from the first to the second triple.
struct IwCurveSurfaceMeeting {
    bool overlap;
    double t[2], u[2], v[2];
};

// Every meeting of the curve over the interval with the surface over the
// box, as the numerics report them.
std::uint32_t IwIntersectCurveSurface(const IwCurve& curve, const IwExtent1d& interval, const IwSurface& surface,
                                      const IwExtent2d& box, double tolerance,
                                      std::vector<IwCurveSurfaceMeeting>& meetings);

// One intersection curve of two surfaces, made in the context: its 3D curve
// and its UV curves on each surface, all over one parameter.
struct IwSurfaceSurfaceCurve {
    IwCurve* curve;
    IwCurve* uvOnFirst;
    IwCurve* uvOnSecond;
};

// The intersection curves of the first surface over its box with the second
// over its; on failure nothing is left in curves.
std::uint32_t IwIntersectSurfaces(IwContext* context, const IwSurface& first, const IwExtent2d& firstBox,
                                  const IwSurface& second, const IwExtent2d& secondBox, double tolerance,
                                  std::vector<IwSurfaceSurfaceCurve>& curves);

// A box that holds the surface over the box of its parameters.
std::uint32_t IwSurfaceExtent(const IwSurface& surface, const IwExtent2d& box, double tolerance, IwExtent3d& extent);
