#pragma once
// The face driver of the stripe tessellator: one face of a B-rep body into
// one face tessellation data in the result array, over its surface's domain
// when it has no real boundary loops, else through its loop polygons.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkArrayOfTessData;
class RkBrepData;
class RkFace;
class RkGraphicParameters;
class RkPoolOfPoints;
class RkShell;
class RkTopoContext;

// Tessellates the face (indexInShell in the shell, faceIndex its slot in the
// result) into result->Items[faceIndex], its points into the pool, or into a
// normalized pool of the call's own (shrunk to fit) when pool is null. The
// parameters must carry an edge map. A loopless face, or a seam-only torus
// or sphere face, is sampled over its surface's domain; otherwise behaviour
// bit 0 of the context picks the loop-stripe driver (set) or the closed-face
// driver (clear), whose flat first attempt is retried once on a copy of the
// face with its parameters shifted. flag is not read.
// 0 with the face data stored. -1 for a face without surface, a failed
// domain tessellation, a null result, a face index outside it or an index
// in the shell outside the shell's faces; else the
// loop driver's status. A face that fails through a loop driver stores
// nothing and leaves no record of its edges in the edge map.
PALVEX_API std::int32_t TessellateFaceByStripes(RkFace& face, RkTopoContext& context, RkShell& shell,
                                                std::int32_t indexInShell, std::int32_t faceIndex,
                                                RkPoolOfPoints* pool, RkGraphicParameters& parameters,
                                                std::uint8_t flag, RkgCountedPtr<RkArrayOfTessData>& result,
                                                RkBrepData& data);

// The tolerance raised to the largest positive tolerance of the start and
// end vertices of the edges of the face's non-singular loops.
PALVEX_API double RaiseToVertexTolerance(double tolerance, const RkFace& face);

// Whether the face is bounded by seam edges only: a torus face of two loops
// or a sphere face of one whose edges, sorted, come in runs of exactly two
// (no coedge at all counts). Null edges never do.
PALVEX_API bool IsSeamOnlyFace(const RkFace& face);
