#pragma once
// Tessellating all items of a part or product definition with one request:
// one new edge map per walk, and one guard per topological context met among
// the items' B-rep models, alive from before the first item to right after
// the last item using it (an exception through the walk deletes them all).
// Drawings follow the items, each through its sheets, views and clip frames.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkModelFile;
class RkPartDefinition;
class RkProductDefinition;
class RkProductTessellation;

// Empties and reserves the request's results, then asks every item for its
// poly form (force 0) in order, then every drawing. Answers 0.
PALVEX_API std::uint32_t TessellatePartDefinitionItems(RkProductTessellation& request, RkPartDefinition& part);

// The same for a definition; a sub-product (internal flag) is left to its
// parent's walk unless forced. Its parent's walk gives each sub-product below
// it a tessellation of its own (a copy of the request's record when it has
// none) and walks it forced. Answers 0.
PALVEX_API std::uint32_t TessellateProductDefinitionItems(RkProductTessellation& request,
                                                          RkProductDefinition& definition, std::uint8_t force);

namespace palvex::detail {
// Nothing outside a session (defined with the session accessors).
void SetSessionCurrentModelFile(RkModelFile* modelFile);
}  // namespace palvex::detail
