#pragma once
// Pieces of an edge flip shared by vertex insertion and the periodic closing:
// corner tags from whole-period shifts and the relinking of the four outer
// edges of the flipped pair.

#include <cstdint>

#include "triangulation/engine/CornerPlace.h"
#include "triangulation/engine/DelaunayEngine.h"

namespace palvex::detail {

std::uint32_t TagBits(int su, int sv);

// A direction's bit set on all three corners says nothing: clear it.
void NormalizeTags(MeshTriangle* t);

void SetCorners(const TriangleHandle& h, MeshSlot origin, MeshSlot destination, MeshSlot apex);

// True when two shifts differ by at most one period in each direction.
bool WithinOnePeriod(Shift a, Shift b);

// The tags of a new triangle from shifts relative to one of its corners;
// a negative shift raises all three by one period.
void TagFromShifts(const TriangleHandle& h, MeshVertex* o, Shift so, MeshVertex* d, Shift sd, MeshVertex* a,
                   Shift sa);

// The new links of the four outer edges of a flipped pair: an outer edge that
// was one of the pair's own edges links to that edge's new place.
void RelinkFlip(const TriangleHandle (&oldEdges)[4], const TriangleHandle (&newEdges)[4]);

}  // namespace palvex::detail
