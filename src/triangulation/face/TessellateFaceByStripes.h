#pragma once
// The stripe tessellation of one face of B-rep data, which also finds the
// face's outer loop.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkArrayOfTessData;
class RkBrepData;
class RkFace;
class RkGraphicParameters;
class RkPoolOfPoints;
class RkShell;
class RkTopoContext;

// Tessellates the face (index j in its shell, k over the data) into the
// array, its points into the pool, and stores the outer loop index in the
// face; 0 on success. The stripe tessellator is not written yet: -1, the
// face untouched.
PALVEX_API std::int32_t TessellateFaceByStripes(RkFace& face, RkTopoContext& context, RkShell& shell,
                                                std::uint32_t indexInShell, std::uint32_t faceIndex,
                                                RkPoolOfPoints& pool, RkGraphicParameters& parameters, bool flag,
                                                RkArrayOfTessData& tessellations, RkBrepData& data);
