#pragma once
// How the legacy CSG nodes move the items they hold: each item gets a local
// coordinate system made from a copy of the transformation.

#include "geometry/RkTransformation3d.h"

class RkRepresentationItem;

namespace palvex::detail {

// The item's coordinate system becomes one holding a copy of t (replacing
// the one it had, not combined with it); an identity leaves it none. A null
// item is skipped: a member the data model allows to be missing.
void PlaceItemBy(RkRepresentationItem* item, const RkCartesianTransformation3d& t);

}  // namespace palvex::detail
