#pragma once
// The band between a face's loop and its grid. Edges that run along whole
// sides of adaptive-grid faces are sampled by their own sag and in a few
// pieces only (a straight patch edge in four), far sparser than the grids
// beside them; other edges of such faces (a face's own, a seam) keep the
// spacing of the surface's bend, which need not match the grid either.
// The face triangulation joins each side's samples to the grid's first line
// inside: in the strip between two parallel lines of a tensor grid's box,
// every Delaunay triangle has one side on a line and its apex at the point
// of the other line nearest that side's middle, whatever the scales of u and
// v. Those triangles are predicted here and the side segments under one that
// leaves the surface are split, on every face that holds them, before any
// fill point is written.

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkArrayOfTessData;
class RkFace;
class RkGraphicParameters;

// For the faces of the result (face i in slot i) that hold an edge sampled
// coarse since side edges were armed, and every other face the adaptive grid
// fills: places each face's adaptive grid, fitted to the loop's entries
// (FitAdaptiveGridToLoops, again whenever they change; kept for the fill
// pass), predicts the triangles between the samples along
// each side of its box and the grid's first line (each sample segment with
// the line points nearest its middle on either hand, each line segment with
// the samples nearest its middle, and the triangles at the corners), and
// splits a side segment under a triangle whose centroid or edge midpoint
// leaves the surface by more than the chord height into even pieces of the
// face's parameter, in the loop stripes of every face that holds it; then
// checks the faces it changed again, for at most eight rounds. A face still
// short of the chord height after them is flagged coarser. A face with a
// coarse edge whose grid has no line inside in some direction, or whose
// surface failed, has its side segments split to the spacing of the
// surface's bend instead; another such face is left as it is.
PALVEX_API void SplitCoarseSideBands(RkArrayOfTessData& result, const RkgArray<RkFace*>& faces,
                                     const RkGraphicParameters& parameters);
