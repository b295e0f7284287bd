#pragma once
// The writer's side of the B-spline faces: the knot simplification of the
// encoder, the exact surface a reader rebuilds from an encoded face, the
// B-spline data record and the iso B-spline face record. The encoder itself
// is RkXKBSplineSurface::EncodeSurface.
//
// Second names (one body each, the other name forwards):
//   RebuildEncodedBSplineSurface   BuildIsoBSplineSurface
//   RkXKBSplineSurface::EncodeSurface   RkXKBSplineSurface::FitSurface

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

class RkFace;
class RkXKBrepDataWriter;
class RkXKBSplineSurface;
class RkXKIsoBSplineSurface;
class RkXKSerialization;

// Merges neighbouring knots whose gap, relative to the whole range, is at
// most the tolerance: each pair into its midpoint with the summed
// multiplicity, left to right, a merged knot not compared again. The
// tolerance is first divided by 5 while a close pair would pass degree + 1;
// false, nothing merged, when it would have to fall below 1e-12, and for
// fewer than two knots or arrays of unequal size. The tolerance used is
// answered through its argument.
PALVEX_API bool MergeCloseKnots(std::uint32_t degree, double& tolerance, RkgArray<std::uint32_t>& multiplicities,
                                RkgArray<double>& knots);

// The exact B-spline surface of an encoded face, computed as the reader
// computes it from the written bits. False for a residual code outside 0..3,
// encoded fields that do not fit together, or a definition RKGEOM refuses.
PALVEX_API bool RebuildEncodedBSplineSurface(const RkXKBSplineSurface& face, RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::uint8_t BuildIsoBSplineSurface(const RkXKIsoBSplineSurface& face, RkgCountedPtr<RkgSurface>& out);

// The magnitude bits of the control values whose largest absolute component
// is `value` on the grid `step`: the smallest b >= 1 with 2^(b-1) at least
// trunc(value / step), and 31 beyond 30 (the written width is b + 1).
PALVEX_API std::uint32_t XKControlValueBits(double value, double step) noexcept;

// The B-spline data of an encoded face (degrees, multiplicities, closure
// flags from 5096, widths, the coded net, then from 3098 the knot values and
// the weights), in the layout the reader takes. 1, or 0 for a field out of
// range or fields that do not fit together (bits already written stay).
PALVEX_API std::uint32_t WriteXKBSplineData(const RkXKBSplineSurface& face, RkXKSerialization& writer);

// The iso B-spline face record after its type code: the base-data step, the
// face and loop senses, the side code, the B-spline data, the four sides and
// the corner vertices of two new sides. 1, or 0 (bits already written stay).
PALVEX_API std::uint32_t WriteXKIsoBSplineFace(RkXKIsoBSplineSurface& face, RkFace* brepFace, std::uint8_t sense,
                                               RkXKSerialization& writer, RkXKBrepDataWriter* brepWriter);
