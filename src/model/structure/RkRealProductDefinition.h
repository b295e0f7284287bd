#pragma once
// The definition a reference definition stands for.

#include "model/structure/RkProductStatus.h"
#include "rkgeom/core/RkgDefs.h"

class RkProductDefinition;

// Product-flag value of a reference definition, whose content is another
// definition held among its items: the internal-definition bit (value 2) the
// tree build and the split definitions already use.
constexpr unsigned kRkReferenceDefinitionFlag = RkProductStatus::kInternalFlag;

// The definition itself when it is no reference definition; else the first
// definition without the flag reached depth first through its items that are
// definitions; null when none. A chain deeper than the walk bound raises
// RkStrongAssertFailed.
PALVEX_API RkProductDefinition* FindRealProductDefinition(RkProductDefinition* definition);
