#pragma once
// The factories that create a material while a material table is read.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkMaterial;

// Native: Integer kind (0 generic, 3 CATIA V5, 16 Pro/ENGINEER; the last two
// set `convertedKind`), then the material's own read. Another kind fails with
// status 1 and no material. A material that failed to read is still handed
// out. 1 or 0.
PALVEX_API int ReadLegacyMaterial(RkDeserialization& stream, RkgCountedPtr<RkMaterial>& material,
                                  bool& convertedKind);
// PRC: the type code, then 702 reads a generic material and 711 a texture
// application; an entity of another code is passed over and gives no
// material. 1 or 0.
PALVEX_API int ReadPRCMaterial(RkDeserialization& stream, RkgCountedPtr<RkMaterial>& material);
