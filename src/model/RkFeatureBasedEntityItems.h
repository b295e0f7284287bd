#pragma once
// What a feature-based entity does with the grouping items of the model
// floor: pruning an item out of the geometric sets and sets among its
// results, and wrapping one item of a part in a new entity.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkFeature;
class RkGeometricSet;
class RkPartDefinition;
class RkSet;

// Takes the item out of the set: a point from the points, a curve from the
// curves, a surface B-rep model from the surfaces, anything else from the
// subsets; then out of every nested geometric set, each one emptied leaving
// its parent. True when the set holds nothing afterwards. A set nested in
// itself raises RkStrongAssertFailed at the walk bound.
PALVEX_API bool RemoveItemFromGeometricSet(const RkRepresentationItem* item, RkGeometricSet& set);
// The same for a set's items and its nested sets.
PALVEX_API bool RemoveItemFromSet(const RkRepresentationItem* item, RkSet& set);

// A new entity whose one feature (the given one, else a new feature) has a
// result reference to the item, held by a single parameter; the item is the
// entity's result and the entity takes a copy of the item's record. The
// part then lists the item and the entity. 0, or -1 with nothing changed for
// no item or one an entity cannot hold.
PALVEX_API std::int32_t WrapItemInFeatureBasedEntity(RkPartDefinition& part,
                                                     const RkgCountedPtr<RkRepresentationItem>& item,
                                                     RkFeature* feature);
