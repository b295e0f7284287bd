#pragma once
// Operations of RKGEOM that solve rather than evaluate: plane sections of
// surfaces, Hermite interpolation of a grid and the approximation a blend
// surface keeps. The surface members of the same family (parameter boxes of
// space boxes, projection through a lent solver, scale removal, the pole
// test) are declared on RkgSurface.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/core/RkgPoint.h"

// One end of a curve-surface solution: the three parameters in the solver's
// order, then vectors the solver may fill (zero otherwise).
struct PALVEX_API CurveSurfaceIntersectionEntry {
    double parameters[3];
    std::uint32_t reserved0;
    Point3 vectors[9];
    std::uint32_t reserved1;
    Point3 moreVectors[4];

    CurveSurfaceIntersectionEntry() noexcept
        : parameters{0.0, 0.0, 0.0}, reserved0(0), vectors(), reserved1(0), moreVectors() {}
};

// A solution of a curve-surface solve: value is the curve parameter; kind 1
// a point (start), 2 a segment from start to end.
struct PALVEX_API CurveSurfaceIntersection {
    double value;
    std::uint32_t kind;
    CurveSurfaceIntersectionEntry start;
    CurveSurfaceIntersectionEntry end;

    CurveSurfaceIntersection() noexcept : value(0.0), kind(0), start(), end() {}
};

// Solvers a caller lends to the plane section; 0 on success.
using RkgCurveSurfaceCallback = std::int32_t (*)(const RkgSurface& surface, const RkgCurve& curve,
                                                 const Interval& range, const double* tolerance,
                                                 RkgArray<CurveSurfaceIntersection>& out);
using RkgSurfaceSurfaceCallback = std::int32_t (*)(const RkgSurface& a, const Box2& domainA, const RkgSurface& b,
                                                   const Box2& domainB, std::uint8_t firstFlag,
                                                   std::uint8_t secondFlag, double firstValue, double secondValue,
                                                   RkgArray<RkgCountedPtr<RkgCurve>>& curves,
                                                   RkgArray<double>* values);

// Flags of plane-section results.
enum RkgSectionFlag : std::uint8_t {
    RkgSectionOpen = 0,
    RkgSectionClosed = 1,
    // The result is the surface itself: it lies in the plane.
    RkgSectionInPlane = 2,
};

// The section of the surface over the domain by the plane (a 15011 surface):
// results are 3D curves (or the surface restricted to the domain when it lies
// in the plane), one flag each; points are where the surface only touches the
// plane (kept when keepTouchPoints is 1); values, when given, receive each
// result's largest sampled distance from the surface and the plane.
// exactCurves 1 answers lines, circles and ellipses for planes, cylinders and
// spheres in similarity placements (0: B-splines); an extrusion whose sweep
// lies in the plane gives its rulings through the points where the profile
// crosses the plane (the curve-surface solver finds them when given: each
// record's value is the profile parameter). Other kinds go to the
// surface-surface solver when given (with the two flags and the two
// tolerances), else to RKGEOM's own. A curve along an earlier result (two
// domain bounds meeting on a seam) is answered once. tolerance (<= 0: 1e-6)
// bounds the distance of the results from the section; pointTolerance
// (<= 0: 1e-9) decides touching and coincidence.
// 9001 bad arguments, 9002 an empty domain, 9008 a solver failure; the
// outputs are emptied first.
PALVEX_API std::int32_t IntersectSurfaceWithPlane(const RkgSurface& surface, const Box2& domain, const RkgSurface& plane,
                                                  std::uint8_t exactCurves, std::uint8_t keepTouchPoints,
                                                  RkgCurveSurfaceCallback curveSolver,
                                                  RkgSurfaceSurfaceCallback surfaceSolver, double tolerance,
                                                  double pointTolerance,
                                                  RkgArray<RkgCountedPtr<RkgGeometry>>& results,
                                                  RkgArray<Point3>& points, RkgArray<std::uint8_t>& flags,
                                                  RkgArray<double>* values);

// A bicubic B-spline surface (degree 3 only, else 9006) through the grid at
// the parameters, with the given u and v tangents and twists at every node
// (C1 Hermite patches: double interior knots). The grid runs row by row: for
// each v, the u in order (entry j * |u| + i). Empty tangent or twist arrays
// are estimated from the neighbouring nodes. 9001 for fewer than two
// parameters per direction, parameters not strictly increasing, sizes that do
// not match the grid or non-finite values.
PALVEX_API std::int32_t RkgInterpolateBSplineSurface(std::uint32_t degree, const RkgArray<double>& uParameters,
                                                     const RkgArray<double>& vParameters,
                                                     const RkgArray<Point3>& points,
                                                     const RkgArray<Point3>& uTangents,
                                                     const RkgArray<Point3>& vTangents, const RkgArray<Point3>& twists,
                                                     RkgCountedPtr<RkgSurface>& out);

// Makes the B-spline that approximates the blend surface (15039, else 9006)
// within the tolerance over its domain, restricted in u to the range when
// one is given, and leaves it in the blend (RkgBlendSurface::GetApproximation;
// cleared on failure). 9001 for a tolerance <= 0, 9002 for an empty range or
// one outside the domain.
PALVEX_API std::int32_t RkgApproximateBlendSurface(RkgSurface& surface, double tolerance, const Interval* uRange);
