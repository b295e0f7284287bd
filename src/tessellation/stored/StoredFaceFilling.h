#pragma once
// Filling one stored face record from the tessellations it is made of.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkPolyBrepData;

// ---- Poly data ----

// The triangles, fans and strips of the triangulated poly faces of the
// source: t1, f1, s1 of the faces with per-vertex normals, t16, f16, s16 of
// the one-normal faces (each 0 when its kind's bit is clear). A poly face
// without triangulation adds nothing.
PALVEX_API void CountPolyFaceEntities(const RkPolyBrepData& source, std::uint32_t& t1, std::uint32_t& f1,
                                      std::uint32_t& s1, std::uint32_t& t16, std::uint32_t& f16,
                                      std::uint32_t& s16);

namespace palvex::detail {

// Raises RkStrongAssertFailed when a one-normal fan or strip of the source
// (kinds 64 and 128 in use) holds neither 3 normal floats nor 3 per vertex.
void CheckPolyBrepOneNormalArrays(const RkPolyBrepData& source);

}  // namespace palvex::detail
