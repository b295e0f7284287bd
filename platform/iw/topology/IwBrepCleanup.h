#pragma once
// Clean-up passes over a whole B-rep after its trim curves were made: vertex
// tolerances fitted to what meets at the vertex, and the UV gaps between
// consecutive trim curves closed.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class IwBrep;

// Every vertex tolerance is set to the largest distance from the vertex to
// the curve ends of its edges and, with trimCurves set, to the surface
// points of its edge-uses' trim-curve ends, the B-rep's tolerance at least.
// With allowLower 0 tolerances only grow. Out: the largest distance met, the mean over the ends measured
// and the number of vertices whose tolerance changed. 1000; 1006 without a
// B-rep; an evaluation's status (nothing measured after it is applied).
PALVEX_API std::uint32_t UpdateIwVertexTolerancesFromEdgeEnds(IwBrep* brep, std::uint32_t allowLower,
                                                              std::uint32_t trimCurves, double& largest,
                                                              double& mean, std::uint32_t& changed);

// At every vertex of every face's loops, the start of each edge-use's trim
// curve is moved onto the end of the previous use's (IwEdgeuse::CloseUVGap;
// on a strongly stretched surface only the less stretched coordinate
// moves). Uses without trim curve are passed over. 1000; 1006 without a
// B-rep; a failing evaluation's status; else the first failing closing's
// (the walk still closes the other gaps).
PALVEX_API std::uint32_t CloseIwBrepUVGaps(IwBrep* brep);
