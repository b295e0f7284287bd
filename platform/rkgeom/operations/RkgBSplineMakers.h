#pragma once
// B-spline makers from full knot vectors (each knot repeated by its
// multiplicity), as the published format and most fitting code hold them.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

// The distinct knots and their multiplicities of a full vector: 9003 when it
// decreases or holds a non-finite knot, 9001 when empty.
PALVEX_API std::int32_t SplitKnotVector(const RkgArray<double>& knots, RkgArray<double>& distinctOut,
                                        RkgArray<std::uint32_t>& multiplicitiesOut);

// As MakeBSplineCurve, from the full knot vector (points + degree + 1 knots).
PALVEX_API std::int32_t MakeBSplineCurveFromKnots(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                                  const RkgArray<double>& knots, std::uint32_t degree,
                                                  std::uint32_t dimension, RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t MakeBSplineCurveFromKnots(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                                  const RkgArray<double>& knots, std::uint32_t degree,
                                                  std::uint32_t dimension, RkgCurve*& out);

// As MakeBSplineSurface (u-major net), from the two full knot vectors.
PALVEX_API std::int32_t MakeBSplineSurfaceFromKnots(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                                    const RkgArray<double>& uKnots, const RkgArray<double>& vKnots,
                                                    std::uint32_t uDegree, std::uint32_t vDegree,
                                                    RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeBSplineSurfaceFromKnots(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                                    const RkgArray<double>& uKnots, const RkgArray<double>& vKnots,
                                                    std::uint32_t uDegree, std::uint32_t vDegree, RkgSurface*& out);
