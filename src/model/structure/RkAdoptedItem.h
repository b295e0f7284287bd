#pragma once
// The adoption mark of representation items that a part definition or a
// geometric set takes under its own care.

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::detail {

// The item to append under the mark: the item itself, marked, unless another
// holder marked it already; then a marked clone, so that each holder keeps
// its own adopted item. An item without a record gets an empty one first.
RkgCountedPtr<RkRepresentationItem> AdoptedItem(const RkgCountedPtr<RkRepresentationItem>& item);

}  // namespace palvex::detail
