#pragma once
// The demonstration model the host saves and reads back, built through the
// installed interface only: the tests build the same model from this source.

#include "model/RkModelFile.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::host {

// "Cube and cylinder": one flagged root "assembly" with the sons "cube" (the
// unit cube, coloured (1, 0, 0)) and "cylinder" (r = 1, h = 2, placed at
// (5, 0, 0), of a material of diffuse (0, 0, 1)). Needs a running session,
// whose tables take the styles. Null when a step of the build fails.
RkgCountedPtr<RkModelFile> BuildCubeAndCylinder();

}  // namespace palvex::host
