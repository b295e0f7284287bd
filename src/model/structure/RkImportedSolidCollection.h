#pragma once
// What the serializers gather from a definition's items: the imported solids
// and the product definitions they import. Items are listed through their
// own item walk; imported solids appear there once legacy CSG solids can
// hold them.

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkImportedSolid;
class RkProductDefinition;

PALVEX_API void CollectImportedSolids(const RkProductDefinition& definition, RkgArray<RkImportedSolid*>& solids);
// The son definitions of the relationships the solids recorded, once each.
PALVEX_API void CollectImportedProductDefinitions(const RkProductDefinition& definition,
                                                  RkgArray<RkProductDefinition*>& definitions);
