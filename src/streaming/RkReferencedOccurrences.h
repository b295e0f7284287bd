#pragma once
// The product occurrences that a part definition's content refers to, which
// the sub-file split places with the part definition.

#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgDefs.h"

class RkPartDefinition;

// The occurrences its imported solids import; `out` is emptied first.
PALVEX_API void CollectReferencedOccurrences(const RkPartDefinition& part, RkProductOccurenceList& out);
