#pragma once
// The rules by which unloaded occurrences, and everything but the
// configurations of a model holding a loaded one, leave the product tree.
// Son and root lists are walked once, staying at a removed position: a kept
// occurrence has pruned its subtree already, so a restart would change
// nothing. Recursion deeper than the walk bound raises RkStrongAssertFailed.

#include "model/RkModelFile.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

// True when the occurrence is to leave its holder (its subtree is emptied);
// otherwise it has pruned its own sons. Sons taken from a prototype cannot
// leave and are passed.
PALVEX_API bool PruneUnloadedOccurrence(const RkgCountedPtr<RkProductOccurence>& occurrence);
// Reader type 2 unknown, 22 not loaded and 19 unknown non-configurations go;
// an occurrence without effective product information stays.
PALVEX_API bool IsOccurrenceKept(const RkgCountedPtr<RkProductOccurence>& occurrence);
// Empties the son lists of the whole subtree, prototypes' sons included.
PALVEX_API void ClearOccurrenceSubtree(const RkgCountedPtr<RkProductOccurence>& occurrence);
// The subtree holds a configuration of reader type 19 with status -1 or above.
PALVEX_API bool HasLoadedConfiguration(const RkgCountedPtr<RkProductOccurence>& occurrence);
PALVEX_API bool AnyRootHasLoadedConfiguration(RkModelFile* file);
// Configurations stay whole, containers keep their configurations, the
// rest leaves. True when the occurrence is to leave its holder.
PALVEX_API bool PruneToConfigurations(const RkgCountedPtr<RkProductOccurence>& occurrence);
// No effective sons and no item in the effective part, if any.
PALVEX_API bool IsEmptyLeafOccurrence(const RkgCountedPtr<RkProductOccurence>& occurrence);
