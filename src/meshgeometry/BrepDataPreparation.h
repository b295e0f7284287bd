#pragma once
// Completes B-rep data for its compressed form: loop orientations, the outer
// loop of every face with loops, vertices, coedge orientations where a shell
// holds a face of undetermined sense, then the validity check.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkFace;
class RkShell;
class RkTopoContext;

// 0 when every face was worked through, the validity status (flag 4, the data
// marked modified) then in status. -1 otherwise with the reason in status: -1
// no topological context, 4 a loop orientation still undetermined, 14 a face's
// outer loop still unknown, or the failing status of the vertex building or
// of the coedge orientation. What was completed before a failure stays. The
// context's no-swap byte, and for faces of two or more loops the context's
// smallest thickness and granularity, are left set for the stripe tessellator.
PALVEX_API std::int32_t PrepareBrepDataForCompression(RkBrepData& data, std::int32_t& status);

// The outer-loop index of the face (index i in the shell): 65535 without
// loops, 0 for one loop, both at once; with more, whatever the stripe
// tessellator records while it tessellates the face at a chord height of 100
// times the larger of the face's and the body's tolerance (the tessellation
// is thrown away), 65535 until then. 0 or the tessellator's status.
PALVEX_API std::int32_t ComputeFaceOuterLoop(RkTopoContext& context, RkShell& shell,
                                             const RkgCountedPtr<RkFace>& face, std::uint32_t indexInShell,
                                             double bodyTolerance, RkBrepData& data);
