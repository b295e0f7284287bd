#pragma once
// The twenty markup classes a semantic block may name: how each is made and
// how its native body is written after the block's markup base.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkMarkup;
class RkSerialization;

namespace palvex::detail {

using SemanticMarkupMake = RkMarkup* (*)();

// The maker of the class of `typeId`; null for any other id (the plain
// markup, the leader and the part ids among them).
PALVEX_API SemanticMarkupMake SemanticMarkupMaker(std::uint32_t typeId);
// The class's native body (what its Serialize writes after the type id);
// its answer, or 0 with the output marked failed for a markup of no class
// of the table.
PALVEX_API std::uint32_t WriteSemanticMarkupBody(RkSerialization& stream, RkMarkup& markup);

}  // namespace palvex::detail
