#pragma once
// Texture coordinates of triangle corners: a corner whose set was already
// met at its vertex is a reuse bit and the set's index; a new corner is a
// residual against the mean of the triangle's corners known so far. Both
// sides keep each vertex's distinct sets in the same order. A new corner
// records one set holding all its layers in layer order.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"
#include "tessellation/compression/PrcMeshRecords.h"

PALVEX_API bool UVListsEqual(const PrcUVNode* a, const PrcUVNode* b);
// 0 and the position of an equal set, or 0 and -1 with the list appended as a
// new set; -1 when no link can be had.
PALVEX_API std::int32_t FindOrAddUVSet(PrcMeshVertex& vertex, PrcUVNode* list, std::uint32_t& index);
PALVEX_API std::int32_t EncodeCornerUV(PrcCodedDoubleArray& array, PrcMeshVertex* a, PrcMeshVertex* b,
                                       PrcMeshVertex* d, const PrcMeshEdge& eAB, const PrcMeshEdge& eD,
                                       std::uint32_t t);
// Appends u, v per corner (A, B, D) and layer; -1 when bits, references or
// values run out or a set is missing.
PALVEX_API std::int32_t DecodeCornerUV(PrcCodedDoubleArray& array, PrcMeshVertex* a, PrcMeshVertex* b,
                                       PrcMeshVertex* d, std::uint32_t layers, std::uint32_t& indexCursor,
                                       std::uint32_t& valueCursor, RkgArray<double>& out);
