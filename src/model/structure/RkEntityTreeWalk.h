#pragma once
// The walk from an entity to the topological contexts below it, shared by
// the guards' marking and the swap-out of entity trees.

#include <functional>

#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkTopoContext;

namespace palvex::detail {

enum class EntityTreeWalk {
    // A context entity is visited itself (data null), in both walks.
    Mark,
    // Old feature-based entities are walked too.
    SwapOut,
};

// Visits, in order, the contexts reached from the entity: the items of part
// definitions, the sons and part of occurrences, the items and related
// definitions of product definitions (a null relationship raises
// RkStrongAssertFailed), the members of sets, and the B-rep data of the B-rep
// models of any other entity (with the data that leads there). A context is
// visited each time it is reached. Walks past the library's depth bound
// raise RkStrongAssertFailed.
PALVEX_API void WalkEntityTree(RkgCountedObjectWithType* entity, EntityTreeWalk kind,
                               const std::function<void(RkTopoContext&, RkBrepData*)>& visit);

}  // namespace palvex::detail
