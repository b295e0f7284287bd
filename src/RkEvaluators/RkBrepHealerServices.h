#pragma once
// The B-rep healer's entries the refinement mesh reaches: the rebuild of a
// loopless face into B-rep data with boundary loops, and the coedges around
// a vertex. Until the healer is written the rebuild builds nothing (200), so
// a loopless face is meshed as it is.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkCoEdge;
class RkgSurface;

// 200: nothing built, out untouched.
PALVEX_API std::int32_t CreateBrepDataFromSurface(const RkgSurface& surface, double tolerance,
                                                  RkgCountedPtr<RkBrepData>& out, std::uint8_t withLoops);

// The coedges of the data, in walk order, whose start or end vertex in their
// own direction is the vertex the coedge's edge has at its end (which 1) or
// at its start (which 0); per coedge, 1 when it is that coedge's end vertex.
// A coedge without that vertex (or without edge) collects nothing. 0.
PALVEX_API std::int32_t CollectCoEdgesAtVertex(const RkBrepData& data, const RkCoEdge& coedge, std::uint8_t which,
                                               RkgArray<RkCoEdge*>& coedges, RkgArray<std::uint8_t>& atEnd);
