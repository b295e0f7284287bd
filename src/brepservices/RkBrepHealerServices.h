#pragma once
// The B-rep healer's entries the refinement mesh reaches under their older
// names: the rebuild of a loopless face into B-rep data bounded by its
// surface's UV box, and the coedges around a vertex.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkCoEdge;
class RkgSurface;

// RkBrepHealer::CreateBrepDataFromSurface, vertices made unless the flag
// is 0.
PALVEX_API std::int32_t CreateBrepDataFromSurface(const RkgSurface& surface, double tolerance,
                                                  RkgCountedPtr<RkBrepData>& out, std::uint8_t withVertices);

// RkBrepHealer::GetCoEdgesAroundVertex for the vertex the coedge's edge has
// at its end (which 1) or at its start (which 0): the coedges in walk order,
// per coedge 1 when the vertex is at its end in its loop's order. The data
// is not read: the walk follows the rings and loops. 0.
PALVEX_API std::int32_t CollectCoEdgesAtVertex(const RkBrepData& data, const RkCoEdge& coedge, std::uint8_t which,
                                               RkgArray<RkCoEdge*>& coedges, RkgArray<std::uint8_t>& atEnd);
