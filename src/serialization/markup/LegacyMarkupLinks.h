#pragma once
// Old layouts kept relationship items where markup links now stand; they are
// read back as old markup links.

#include "markup/RkOldMarkupLinkedItem.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkLinkedItem;

// A new old markup link for the item: a copy of its data, its target, and
// the chain of its nested links converted the same way (any other linked
// entity is shared). Links are no referable entities, so no read entity
// table entry changes. Null when memory runs out or the chain is deeper
// than 64 links.
PALVEX_API RkgCountedPtr<RkOldMarkupLinkedItem> ConvertProductRelationshipItem(const RkLinkedItem& source);
