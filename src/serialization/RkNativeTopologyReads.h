#pragma once
// The native topology reads that old-form topology blocks are decoded with.
// The native formats are not read yet: both fail until their reader lands.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkTopoContext;
class RkTopoItem;

// The head of a topological context's block, read into the context: 1 on
// success. 0 until the native formats are read.
PALVEX_API std::uint32_t ReadTopoContextHeader(RkDeserialization& stream, RkTopoContext& context);
// One topology item written in full, made by the native factory: 1 with the
// item. 0 and no item until the native formats are read.
PALVEX_API std::uint32_t CreateNativeTopoItem(RkDeserialization& stream, RkgCountedPtr<RkTopoItem>& out);
