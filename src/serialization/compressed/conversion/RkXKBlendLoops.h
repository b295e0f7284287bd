#pragma once
// The u range of a blend face's loops, for approximating only the part of
// the blend surface that the face uses.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkFace;

// Gives every coedge of the face (on a blend surface) a UV curve, moves UV
// curves by whole jumps in u where a loop crosses the seam of a surface
// closed in u, and answers in interval (min, max) the u extent the loops
// then cover. Works on the face itself: curves made or moved stay when it
// fails. closed receives whether the surface closes in u within tolerance.
// 0; -1 for a surface of another kind, an edge curve that does not convert
// or project into one UV curve, a loop that cannot be made continuous, or
// a UV curve that is not flat (interval then untouched). A face without
// loops gives the empty interval (1, -1).
PALVEX_API std::int32_t UnwrapBlendFaceLoops(const double* tolerance, RkgCountedPtr<RkFace>* face,
                                             std::uint8_t& closed, double interval[2]);
