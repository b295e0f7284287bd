#pragma once
// The native topology reads that old-form topology blocks are decoded with
// (defined with the topology item table).

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkTopoContext;
class RkTopoItem;

// The head of a topological context's block (the context's native record),
// read into the context: behaviour and tolerance; the swap state is left to
// the caller. 1 on success, 0 with the input status set.
PALVEX_API std::uint32_t ReadTopoContextHeader(RkDeserialization& stream, RkTopoContext& context);
// One topology item written in full, made by the native factory
// (ReadTopoItem): 1 with the item.
PALVEX_API std::uint32_t CreateNativeTopoItem(RkDeserialization& stream, RkgCountedPtr<RkTopoItem>& out);
