#pragma once
// The swap data of a topological context carried in a stream: copied from the
// context's swap file into the stream, read back into a new swap file, and
// the topology loaded from them for an older stream version. Contexts are
// never swapped out yet, so each of these fails.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;
class RkTopoContext;

// Each answers a status, 0 on success; here always 1. The write also sets
// status 1 on the output, the read on the input with a trace.
PALVEX_API std::uint32_t WriteSwappedTopoContext(RkTopoContext& context, RkSerialization& stream);
PALVEX_API std::uint32_t ReadSwappedTopoContext(RkTopoContext& context, RkDeserialization& stream);
PALVEX_API std::uint32_t ReloadSwappedTopoContext(RkTopoContext& context, std::uint32_t streamVersion);
