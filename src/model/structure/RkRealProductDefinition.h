#pragma once
// The definition a reference definition stands for.

#include "rkgeom/core/RkgDefs.h"

class RkProductDefinition;

// Product-flag bit value of a reference definition, whose content is another
// definition held among its items.
constexpr unsigned kRkReferenceDefinitionFlag = 4;

// The definition itself when it is no reference definition; else the first
// definition without the flag reached depth first through its items that are
// definitions; null when none. A chain deeper than the walk bound raises
// RkStrongAssertFailed.
PALVEX_API RkProductDefinition* FindRealProductDefinition(RkProductDefinition* definition);
