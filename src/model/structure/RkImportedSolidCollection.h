#pragma once
// What the serializers gather from a definition's items: the imported solids
// and the product definitions they import.

#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkImportedSolid;
class RkProductDefinition;
class RkRepresentationItem;

// Appends each imported solid reachable from the definition's items that the
// list does not hold yet: inside the CSG trees of old pure CSG solids and the
// source trees of items (through the operands of boolean results) and,
// recursively, inside geometric sets. A bare imported solid among the items
// is not one. The list holds no
// reference. A null item raises RkStrongAssertFailed. 0.
PALVEX_API std::uint32_t CollectImportedSolids(const RkProductDefinition& definition,
                                               RkgArray<RkImportedSolid*>& solids);
// The same walk over any item list (a product's or a part definition's).
PALVEX_API std::uint32_t CollectImportedSolids(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items,
                                               RkgArray<RkImportedSolid*>& solids);
// The same walk, the entry of the model-file writers.
PALVEX_API std::uint32_t CollectImportedSolidsForWrite(const RkProductDefinition& definition,
                                                       RkgArray<RkImportedSolid*>& solids);
// The son definitions of the relationships the solids recorded, once each.
PALVEX_API void CollectImportedProductDefinitions(const RkProductDefinition& definition,
                                                  RkgArray<RkProductDefinition*>& definitions);
inline void CollectImportedDefinitions(const RkProductDefinition& definition,
                                       RkgArray<RkProductDefinition*>& definitions) {
    CollectImportedProductDefinitions(definition, definitions);
}
// The occurrences the items' imported solids import, once each, appended in
// the order of the solids. 0.
PALVEX_API std::uint32_t CollectImportedOccurrences(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items,
                                                    RkProductOccurenceList& occurrences);
