#pragma once
// The factory that makes a light from its PRC type code.

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkLight;

// The type code, then 731 to 734 make the light of that kind, which reads
// itself: `light` holds it before it reads, so a light that failed to read is
// still handed out. An entity of another code is passed over and gives no
// light. `light` is null first. 1 or 0.
PALVEX_API int ReadPRCLight(RkDeserialization& stream, RkgCountedPtr<RkLight>& light);
