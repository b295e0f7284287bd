#pragma once
// Which of the surfaces an intersection curve or a blend's side carries is
// the face of a coedge, so that the curve sampler takes the face's UVs, and
// the neighbour face's, from the curve instead of projecting.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkStripe.h"

class RkCoEdge;
class RkgSurface;

// Surfaces are told apart by the CAD identifier of the base data kept under
// their work-object key; none, or 0, is missing, and each missing one stands
// for a different sentinel, so two missing identifiers never match.
//
// For an edge whose 3D curve is an intersection curve (RkgTypeSpineCurve,
// surfaces first and second) or a blend's side (RkgTypeBoundaryCurve: the
// blend is the support, first and second are the surfaces of the blend's
// centre when that is an intersection curve, exchanged when the side's
// intersection order is nonzero; a side whose bound index or intersection
// order is 0xFFFFFFFF, unset, gets no code):
// - neighbourSurfaceOut receives the surface of the neighbour coedge's loop
//   whenever the coedge has a neighbour whose loop has a surface;
// - when the face (`surface`) and the neighbour's face sit on the curve as
//   one row of the table below, *code receives the row's code, *codeOut the
//   address of code and *uvArrayOut uvArray, which the sampler fills with the
//   neighbour face's UVs. A missing neighbour matches any neighbour surface.
//     0  spine: face first, neighbour second   blend side: face on the blend, neighbour first
//     1  spine: face second, neighbour first   blend side: face on the blend, neighbour second (present)
//     2                                        blend side: face first, neighbour on the blend
//     3                                        blend side: face second, neighbour on the blend
// Without a 3D curve of those kinds nothing is written; without a code the
// code, code pointer and array outputs stay as they are.
PALVEX_API void ClassifyIntersectionCurveSide(const RkCoEdge& coedge, const RkgSurface* surface,
                                              RkgArray<UVFloatPair>* uvArray, std::uint8_t* code,
                                              std::uint8_t** codeOut, const RkgSurface** neighbourSurfaceOut,
                                              RkgArray<UVFloatPair>** uvArrayOut);

namespace palvex::detail {
// The CAD identifier under the surface's work-object key, or `missing`.
std::uint32_t SurfaceIdentifierOr(const RkgSurface* surface, std::uint32_t missing);
}  // namespace palvex::detail
