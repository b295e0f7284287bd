#pragma once
// The process-wide callback that receives the items of a product
// tessellation when the request asks for the callback output.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkGraphicParameters;
class RkRepresentationItem;

using RkTessellateProductItemFunction = std::uint32_t (*)(RkRepresentationItem* item,
                                                          RkGraphicParameters& parameters);

// Installs the callback; null restores the default, which does nothing and
// answers 0xFFFFFFFF.
PALVEX_API void SetTessellateProductItemHook(RkTessellateProductItemFunction function);
// Calls the installed callback.
PALVEX_API std::uint32_t TessellateProductItemHook(RkRepresentationItem* item, RkGraphicParameters& parameters);
