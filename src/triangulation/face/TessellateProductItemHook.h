#pragma once
// The process-wide hook with which a host takes over the tessellation of
// B-rep models and curves when the request asks for the callback output.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkGraphicParameters;
class RkRepresentationItem;

using RkTessellateProductItemFunction = std::uint32_t (*)(RkRepresentationItem* item,
                                                          RkGraphicParameters& parameters);

// The hook in place until a host installs another: does nothing and answers
// 0xFFFFFFFF.
PALVEX_API std::uint32_t DefaultTessellationHook(RkRepresentationItem* item, RkGraphicParameters& parameters);
// Installs the hook; null restores DefaultTessellationHook. The hook now
// installed.
PALVEX_API RkTessellateProductItemFunction SetTessellateProductItemHook(RkTessellateProductItemFunction function);
// Calls the installed hook and answers its result.
PALVEX_API std::uint32_t TessellateProductItemHook(RkRepresentationItem* item, RkGraphicParameters& parameters);
