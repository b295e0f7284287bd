#pragma once
// One triangulated entry (a triangle, fan or strip) of a stored face record
// as a B-rep model whose triangles share edges and vertices, as the face maps
// of tessellated B-reps ask for it.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkAnySolidFaceTessData;
class RkBrepModel;
class RkStoredSTessData;

// Entry n of the face (the record's entity numbering, textured kinds
// included) in one open shell of one connex, one planar face per triangle
// (fans around their first vertex, strips alternating their winding) under a
// context of tolerance 0.0001; triangles meeting at equal point indices share
// the edge and the vertices. Triangles with a repeated index or collinear
// points are left out. out is null first and receives the model (count 0,
// the caller's). 0; -1 for an entry the face lacks, one of fewer than three
// vertices, entries or point indices past the tessellation's arrays, a point
// index that is not a multiple of 3, or no face made.
PALVEX_API std::int32_t MakeBrepModelFromFaceTessEntry(const RkAnySolidFaceTessData& face,
                                                       const RkStoredSTessData& tessellation, std::uint32_t entry,
                                                       RkBrepModel*& out);
