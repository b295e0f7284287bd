#pragma once
// The fit of a curve by a chain of points with tangents whose C1 cubic
// Hermite curve (the compressed Hermite curve's rebuild) stays within an
// accept tolerance A of it: the end points first, then recursive bisection
// of the parameter interval until every segment's cubic passes a test at
// its middle.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgGeometry.h"

// The Hermite record's node limit: a fit that passes it fails, so that the
// caller's next relaxation factor runs instead of a write that would fail.
constexpr std::uint32_t kXKHermiteNodeLimit = 16384;

// Points and tangents (appended) of the curve over the interval (null: its
// own), within A; E bounds the evaluations. With the reverse flag the chain
// runs from the curve's end to its start, tangents turned. 0, or -1 for a
// failed evaluation, an end tangent found inside whose point lies farther
// than A from the end, an unnormalisable tangent where a segment must be
// split, or a chain beyond kXKHermiteNodeLimit; the arrays then hold a
// partial chain.
PALVEX_API std::int32_t FitHermitePoints(const RkgCurve& curve, std::uint8_t reverse, const double* accept,
                                         const double* evaluation, RkgArray<Point3>& points,
                                         RkgArray<Point3>& tangents, const Interval* interval);

// Accepts or splits the segment [ta, tb] whose end point stands at `index`
// of the arrays: the right half is refined before the left, so the left
// half's indices stay valid. 0, or -1 as FitHermitePoints.
PALVEX_API std::int32_t RefineHermiteSegment(std::uint32_t index, double ta, double tb, const Point3& pa,
                                             const Point3& pb, const Point3& ta3, const Point3& tb3,
                                             const RkgCurve& curve, double accept, double evaluation,
                                             std::uint8_t winding, RkgArray<Point3>& points,
                                             RkgArray<Point3>& tangents);

// The unit tangents a curve lists itself, scaled by the chord after each
// point (before the last), the order and the tangents turned with the
// reverse flag. 0.
PALVEX_API std::int32_t ScaleListedTangents(std::uint8_t reverse, RkgArray<Point3>& points,
                                            RkgArray<Point3>& tangents);

// Set for a B-spline whose control polygon turns by more than a full turn
// in total, and for winding curves and curves on surfaces. 0.
PALVEX_API std::int32_t IsWindingCurve(const RkgCurve& curve, std::uint8_t& winding);
